# write_if_changed(PATH TEXT): the file gets TEXT, written only where it holds something else, so
# that an unchanged build leaves its files, and their times, as they were.
function(write_if_changed path text)
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${path}" "${text}")
  endif()
endfunction()
