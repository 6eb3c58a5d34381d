# Run by ctest (a test folder's TEST_INCLUDE_FILES, written by trevok_test):
# lists the cases of one GoogleTest binary and registers a ctest test per
# suite, "<binary>/<suite>" running --gtest_filter=<suite>.*, or per case,
# "<suite>.<case>", when the binary's cases are each long. Names come from
# the suites' name generators, never from the comments in which GoogleTest
# prints a parameter's bytes. The list is made again when the binary changes.
# In: SUITES_EXE, SUITES_DIR, SUITES_LABELS, SUITES_PER_CASE, SUITES_FILE (the
# tests written) and SUITES_INCLUDE (the file that set these).

function(trevok_write_suite_tests)
  execute_process(COMMAND "${SUITES_EXE}" --gtest_list_tests WORKING_DIRECTORY "${SUITES_DIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 30)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${SUITES_EXE} --gtest_list_tests failed (${status}):\n${listing}${errors}")
  endif()
  get_filename_component(binary "${SUITES_EXE}" NAME)
  set(out "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "  #.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(SUITES_PER_CASE)
        continue()
      endif()
      set(name "${binary}/${suite}")
      set(filter "${suite}.*")
    elseif(line MATCHES "^  (.+)$" AND SUITES_PER_CASE)
      set(name "${suite}.${CMAKE_MATCH_1}")
      set(filter "${name}")
    else()
      continue()
    endif()
    string(APPEND out
      "add_test([==[${name}]==] [==[${SUITES_EXE}]==] [==[--gtest_filter=${filter}]==] --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${SUITES_DIR}]==] LABELS [==[${SUITES_LABELS}]==])\n")
  endforeach()
  file(WRITE "${SUITES_FILE}" "${out}")
endfunction()

if(NOT EXISTS "${SUITES_EXE}")
  get_filename_component(binary "${SUITES_EXE}" NAME)
  add_test(${binary}_NOT_BUILT ${binary}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS "${SUITES_FILE}" OR NOT "${SUITES_FILE}" IS_NEWER_THAN "${SUITES_EXE}"
   OR NOT "${SUITES_FILE}" IS_NEWER_THAN "${SUITES_INCLUDE}"
   OR NOT "${SUITES_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  trevok_write_suite_tests()
endif()
include("${SUITES_FILE}")
