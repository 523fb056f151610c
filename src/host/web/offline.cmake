# Included by this folder's CMakeLists.txt: what makes the page an app that starts with the network
# off and that a browser can install: its manifest, its icons (drawn as the window's, made into
# PNGs by tools/web/make_icon under Node), the script that registers the service worker, and the
# worker itself with the list of every file in the site folder, made after all the rest.
foreach(file manifest.webmanifest offline.js)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${file} ${CLAVIMAR_SITE}/${file} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/clavimar.svg ${CLAVIMAR_SITE}/icon.svg COPYONLY)

add_executable(make_icon ${PROJECT_SOURCE_DIR}/tools/web/make_icon.cpp ${CLAVIMAR_HOST_SRC}/picture/app_icon.cpp)
target_include_directories(make_icon PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_options(make_icon PRIVATE -fexceptions -sNODERAWFS=1)
set_target_properties(make_icon PROPERTIES CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch")
set(CLAVIMAR_ICONS "")
foreach(size 192 512)
  add_custom_command(OUTPUT ${CLAVIMAR_SITE}/icon-${size}.png
    COMMAND make_icon ${size} ${CLAVIMAR_SITE}/icon-${size}.png
    DEPENDS make_icon
    COMMENT "Drawing the page's icon at ${size} pixels")
  list(APPEND CLAVIMAR_ICONS ${CLAVIMAR_SITE}/icon-${size}.png)
endforeach()
# The same drawing inside the safe zone, for systems that cut icons into a shape of their own.
add_custom_command(OUTPUT ${CLAVIMAR_SITE}/icon-maskable-512.png
  COMMAND make_icon 512 ${CLAVIMAR_SITE}/icon-maskable-512.png maskable
  DEPENDS make_icon
  COMMENT "Drawing the page's maskable icon")
list(APPEND CLAVIMAR_ICONS ${CLAVIMAR_SITE}/icon-maskable-512.png)
add_custom_target(clavimar_icons ALL DEPENDS ${CLAVIMAR_ICONS})

# Runs at every build, after every other target of the build (which may put files in the site
# folder); it rewrites sw.js only when a file changed. Then each file's gzipped copy, made again
# where the file changed, and the sizes measured (site-sizes.txt).
find_program(CLAVIMAR_GZIP gzip)
set(CLAVIMAR_SITE_SIZES ${CMAKE_BINARY_DIR}/site-sizes.txt)
add_custom_target(clavimar_offline ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${CLAVIMAR_SITE} -DWORKER=${CMAKE_CURRENT_LIST_DIR}/sw.js
          -P ${CMAKE_CURRENT_LIST_DIR}/offline_files.cmake
  COMMAND ${CMAKE_COMMAND} -DSITE=${CLAVIMAR_SITE} -DGZIP=${CLAVIMAR_GZIP} -DSIZES=${CLAVIMAR_SITE_SIZES}
          -DSOUNDFONT=default-GM.sf2,start-GM.sf2 -DFIRST_SOUNDFONT=start-GM.sf2 -DSYNTH=js-synthesizer.js,js-synthesizer.worklet.js,libfluidsynth.js
          -P ${CMAKE_CURRENT_LIST_DIR}/compressed_files.cmake
  COMMENT "Listing the site's files for the service worker, compressing and measuring them")
function(clavimar_offline_after_the_rest)
  get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  list(REMOVE_ITEM targets clavimar_offline)
  add_dependencies(clavimar_offline ${targets})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL clavimar_offline_after_the_rest)
