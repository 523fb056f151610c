# Read by CTest as it starts: one test for each suite of the test binary. A process for each case
# spends most of its time starting (a tenth of a second, four times that under the sanitizers), a
# process for each suite a fraction of it. Set before: CLAVIMAR_TESTS (the binary),
# CLAVIMAR_TEST_ENVIRONMENT and CLAVIMAR_TEST_WORK (a folder for the listing).
set(listing "${CLAVIMAR_TEST_WORK}/clavimar_tests_list.json")
file(REMOVE "${listing}")
execute_process(COMMAND "${CLAVIMAR_TESTS}" --gtest_list_tests "--gtest_output=json:${listing}"
  OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0 OR NOT EXISTS "${listing}")
  # A test that fails says why, rather than no tests at all.
  add_test(clavimar_tests.listing "${CMAKE_COMMAND}" -E echo "the test binary did not list its tests: ${result} ${error}")
  set_tests_properties(clavimar_tests.listing PROPERTIES WILL_FAIL TRUE)
  return()
endif()
file(READ "${listing}" json)
string(JSON suites LENGTH "${json}" testsuites)
math(EXPR last "${suites} - 1")
foreach(index RANGE ${last})
  string(JSON suite GET "${json}" testsuites ${index} name)
  add_test("${suite}" "${CLAVIMAR_TESTS}" "--gtest_filter=${suite}.*")
  set_tests_properties("${suite}" PROPERTIES ENVIRONMENT "${CLAVIMAR_TEST_ENVIRONMENT}")
  # The suites that hear the listener's recordings wait for them to be made.
  if(suite MATCHES "ListenCorpus")
    set_tests_properties("${suite}" PROPERTIES FIXTURES_REQUIRED listen_corpus)
  endif()
endforeach()
