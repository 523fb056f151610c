# Writes the page's service worker, SITE/sw.js: the worker's lines (WORKER) after the list of every
# other file in the site folder with its SHA-256, and the build's digest that names its cache.
# Run after everything else of the build is in the folder:
#   cmake -DSITE=build-web/site -DWORKER=src/host/web/sw.js -P src/host/web/offline_files.cmake
# A changed, added or removed file gives another digest, so another worker, which browsers take.
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${WORKER}")
  message(FATAL_ERROR "offline_files.cmake needs -DSITE=FOLDER and -DWORKER=sw.js")
endif()
file(GLOB_RECURSE names RELATIVE "${SITE}" LIST_DIRECTORIES false "${SITE}/*")
list(REMOVE_ITEM names sw.js)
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
set(old "")
if(EXISTS "${SITE}/sw.js")
  file(READ "${SITE}/sw.js" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${SITE}/sw.js" "${text}")
endif()
