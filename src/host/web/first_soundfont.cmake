# Included by this folder's CMakeLists.txt where the build has the whole soundfont: the soundfont
# the page's synth starts on, start-GM.sf2, cut from it by tools/web/make_soundfont_subset (built
# for Node, as make_icon). It holds what the program plays from the start: program 0, the piano,
# for the student's notes (the program's start-up program on channel 1), and the standard drum
# kit, bank 128 preset 0, for the answers (patch 99 on channel 10, which FluidSynth takes from the
# standard kit where the soundfont has no kit 99, as TimGM6mb has none).
add_executable(make_soundfont_subset ${PROJECT_SOURCE_DIR}/tools/web/make_soundfont_subset.cpp
  ${PROJECT_SOURCE_DIR}/tools/web/soundfont_subset.cpp)
target_link_options(make_soundfont_subset PRIVATE -fexceptions -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(make_soundfont_subset PROPERTIES CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch")
add_custom_command(OUTPUT ${CLAVIMAR_SITE}/start-GM.sf2
  COMMAND make_soundfont_subset ${CLAVIMAR_WEB_SOUNDFONT} ${CLAVIMAR_SITE}/start-GM.sf2 0:0 128:0 "128:99?"
  DEPENDS make_soundfont_subset ${CLAVIMAR_WEB_SOUNDFONT}
  COMMENT "Cutting the synth's first soundfont from ${CLAVIMAR_WEB_SOUNDFONT}"
  VERBATIM)
add_custom_target(clavimar_first_soundfont ALL DEPENDS ${CLAVIMAR_SITE}/start-GM.sf2)
