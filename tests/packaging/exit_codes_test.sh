#!/usr/bin/env bash
# The manual page's exit statuses are the README's table of exit codes, code for code and word
# for word (the manual's fonts and a capital first letter aside).
set -u
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
readme=$root/README.md
manual=$root/packaging/linux/clavimar.1

# "code<TAB>meaning" a line, the meaning in plain words.
plain() { sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/`//g' -e 's/\.$//' -e 's/^\(.\)/\L\1/'; }
from_readme() {
  sed -n '/^## Exit codes/,/^## /p' "$readme" | grep -E '^\| [0-9]' |
    sed -E 's/^\| ([0-9, ]+) \| (.*) \|$/\1\t\2/' | while IFS=$'\t' read -r code meaning; do
      printf '%s\t%s\n' "$code" "$(printf '%s' "$meaning" | plain)"; done
}
from_manual() {
  sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$manual" | sed '1d;$d' | awk '
    /^\.TP/ { if (code != "") print code "\t" text; code = ""; text = ""; next }
    /^\.BR? / { sub(/^\.BR? /, ""); gsub(/"/, ""); gsub(/ +/, " "); gsub(/ ,/, ","); code = $0; next }
    { text = text (text == "" ? "" : " ") $0 }
    END { if (code != "") print code "\t" text }' | while IFS=$'\t' read -r code meaning; do
      printf '%s\t%s\n' "$code" "$(printf '%s' "$meaning" | plain)"; done
}
readme_codes=$(from_readme)
manual_codes=$(from_manual)
if [ -z "$readme_codes" ] || [ "$readme_codes" != "$manual_codes" ]; then
  echo "FAIL: the manual page's exit statuses differ from the README's exit codes:"
  diff <(echo "$readme_codes") <(echo "$manual_codes")
  exit 1
fi
echo "ok: the manual page gives the README's $(echo "$readme_codes" | wc -l) exit codes, word for word"
