#!/usr/bin/env bash
# The Debian package, made from this build with CPack and checked without installing it: lintian
# finds no error, the desktop entry and the AppStream file validate, the manual page renders
# without a warning, the program extracted from the package runs (--version, --help, a scripted
# session), and the package holds only the program's own files under /usr.
#
#   tests/packaging/deb_test.sh BUILD_DIR SOURCE_DIR
#
# Exit 0 on success, 1 on a failure, 77 (skipped) when a checking tool is missing.
set -u

build=$1 source=$2
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (Debian: apt-get install lintian desktop-file-utils appstream man-db)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack could not make the package: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/out/clavimar_*_amd64.deb "$work"/out/clavimar_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package was made"
version=$(dpkg-deb -f "$deb" Version)
echo "ok: made $(basename "$deb")"

# Errors only: lintian's warnings and notes are advice.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(grep '^E:' "$work/lintian.log")"
echo "ok: lintian finds no error"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/clavimar.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/"*.metainfo.xml >"$work/appstream.log" 2>&1 ||
  fail "the AppStream file does not validate: $(cat "$work/appstream.log")"
echo "ok: the desktop entry and the AppStream file validate"

warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l \
  "$work/root/usr/share/man/man1/clavimar.1.gz" 2>&1 >"$work/man.txt")
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
for option in $("$work/root/usr/bin/clavimar" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -qF -- "$option" "$work/man.txt" || fail "the manual page does not list $option"
done
for word in $("$work/root/usr/bin/clavimar" --help | sed -n '/^Words without --/,$p' | awk 'NR > 1 {print $1}'); do
  grep -qF -- "$word" "$work/man.txt" || fail "the manual page does not list the word $word"
done
grep -q "EXIT STATUS" "$work/man.txt" && grep -q "clavimar.conf" "$work/man.txt" || fail "the manual page lacks its sections"
echo "ok: the manual page renders without warnings and lists every option and word"

program="$work/root/usr/bin/clavimar"
[ "$("$program" --version)" = "clavimar $version" ] || fail "--version says $("$program" --version), not clavimar $version"
"$program" --help | grep -q -- "--host=" || fail "--help does not list the options"
"$program" --script="$source/tests/sessions/esc_in_range_menu.script" >/dev/null 2>"$work/script.err" ||
  fail "a scripted session of the extracted program failed: $(cat "$work/script.err")"
echo "ok: the extracted program runs: --version, --help and a scripted session"

# Only the program's own files, all under /usr but not /usr/local.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$work/files"
stray=$(grep -vE '^usr/(bin/clavimar$|bin/$|share/(applications|doc/clavimar|icons/hicolor|man/man1|metainfo)(/|$)|share/$|share/icons/$|share/man/$|share/doc/$|$)' "$work/files")
[ -z "$stray" ] || fail "the package holds files that are not the program's: $stray"
grep -q '^usr/local' "$work/files" && fail "the package holds files under /usr/local"
grep -qE 'CMake|\.o$|clavimar_tests|bench_' "$work/files" && fail "the package holds files of the build tree"
echo "ok: the package holds only the program's files under /usr"
