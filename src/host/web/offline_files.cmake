# Writes the page's service worker, SITE/sw.js: the worker's lines (WORKER) after the list of every
# other file in the site folder with its SHA-256, and the build's digest that names its cache; and
# before it SITE/sizes.json, each file's size in bytes, which the loading bar measures against
# where the host sends a file compressed. The .gz copies are the same files sent compressed, in
# no list. Run after everything else of the build is in the folder:
#   cmake -DSITE=build-web/site -DWORKER=src/host/web/sw.js -P src/host/web/offline_files.cmake
# A changed, added or removed file gives another digest, so another worker, which browsers take.
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${WORKER}")
  message(FATAL_ERROR "offline_files.cmake needs -DSITE=FOLDER and -DWORKER=sw.js")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/write_if_changed.cmake")
file(GLOB_RECURSE names RELATIVE "${SITE}" LIST_DIRECTORIES false "${SITE}/*")
list(FILTER names EXCLUDE REGEX "\\.gz$")
list(REMOVE_ITEM names sw.js sizes.json)
list(SORT names)

set(sizes "{")
set(comma "")
foreach(name IN LISTS names)
  file(SIZE "${SITE}/${name}" size)
  string(REPLACE "\\" "\\\\" quoted "${name}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(APPEND sizes "${comma}\n  \"${quoted}\": ${size}")
  set(comma ",")
endforeach()
string(APPEND sizes "\n}\n")
write_if_changed("${SITE}/sizes.json" "${sizes}")
list(APPEND names sizes.json)
list(SORT names)
file(SHA256 "${WORKER}" worker_digest)
set(everything "sw.js ${worker_digest}\n")
set(list "")
foreach(name IN LISTS names)
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND everything "${name} ${digest}\n")
  string(REPLACE "\\" "\\\\" quoted "${name}")
  string(REPLACE "'" "\\'" quoted "${quoted}")
  string(APPEND list "  ['${quoted}', '${digest}'],\n")
endforeach()
string(SHA256 build "${everything}")
string(SUBSTRING "${build}" 0 16 build)
file(READ "${WORKER}" worker)
set(text "// Made by the web build from the site folder's files (src/host/web/offline_files.cmake).\n")
string(APPEND text "const build = '${build}';\nconst keptFiles = [\n${list}];\n\n${worker}")
# Written only when it changed: an unchanged build keeps its worker, byte for byte.
write_if_changed("${SITE}/sw.js" "${text}")
