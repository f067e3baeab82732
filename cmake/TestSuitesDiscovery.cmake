# Run after a test executable is linked (cmake -P): lists its tests and writes
# one CTest test per test suite, which runs that suite's tests in one process.
# A sanitized test program costs a third to three quarters of a second to start
# and to end (its globals registered, its heap searched for leaks), about as
# much as a test itself: started once per suite instead of once per test, the
# suite runs in half the time and no test is left out.
#
# Inputs: TEST_EXECUTABLE, TEST_PREFIX (the name's first part), CTEST_FILE (the
# file to write), WORKING_DIRECTORY, TEST_DATA (the tests' data folder).

execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    # Listing the tests of a sanitized program can take long on a loaded
    # machine: a slow listing must not fail the build.
    TIMEOUT 600
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

# "Suite." (typed suites add "  # TypeParam = ..."), then "  Test" lines
# (parameterised ones add "  # GetParam() = ...").
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
        set(enabled_${suite} 0)
    elseif(line MATCHES "^  ([^ ]+)")
        math(EXPR count_${suite} "${count_${suite}} + 1")
        if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
            math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
        endif()
    endif()
endforeach()

# Skipped when every test was skipped: the summary ends in the skipped
# tests' list, with no failure after it (a failure or a leak report would).
set(nl "\n")
set(all_skipped "\\[  PASSED  \\] 0 tests\\.${nl}(\\[  SKIPPED \\] [^${nl}]*${nl})+$")

set(script "")
foreach(suite IN LISTS suites)
    set(name "${TEST_PREFIX}.${suite}")
    # Each test keeps the five minutes it had alone.
    math(EXPR timeout "300 * ${count_${suite}}")
    string(APPEND script
        "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES\n"
        "    WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]\n"
        "    ENVIRONMENT QT_QPA_PLATFORM=offscreen\n"
        "    ENVIRONMENT_MODIFICATION [==[ZENTROVO_TEST_DATA=set:${TEST_DATA}]==]\n"
        "    SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==]\n"
        "    TIMEOUT ${timeout})\n")
    if(enabled_${suite} EQUAL 0)
        string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
