# One static library per source folder. Sources are picked up from the folder
# so that adding a module means adding its files, nothing else; with
# SUBFOLDERS, from the folders below it too, which group its modules by
# concern within the one library.
function(zentrovo_library target folder)
    cmake_parse_arguments(ARG "SUBFOLDERS" "" "DEPS" ${ARGN})
    set(glob GLOB)
    if(ARG_SUBFOLDERS)
        set(glob GLOB_RECURSE)
    endif()
    file(${glob} sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
        ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    # A folder whose first files are still to come links as its dependencies.
    if(NOT sources)
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per source folder, every test registered with CTest.
function(zentrovo_tests folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    string(REPLACE "/" "_" name ${folder})
    file(GLOB sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/${folder}/*.h)
    if(NOT sources)
        return()
    endif()
    add_executable(test_${name} ${sources})
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} zentrovo_testsupport GTest::gtest GTest::gmock)
    # Not position independent: a sanitized test program is started once for
    # each of its test suites, and applying its 3.6 million relocations was a
    # sixth of that start's time.
    target_link_options(test_${name} PRIVATE -no-pie)
    # One CTest test per test suite, listed once the executable is linked.
    set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake)
    add_custom_command(TARGET test_${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
                -D TEST_EXECUTABLE=$<TARGET_FILE:test_${name}>
                -D TEST_PREFIX=test_${name}
                -D CTEST_FILE=${suites_file}
                -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
                -D TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data
                -P ${PROJECT_SOURCE_DIR}/cmake/TestSuitesDiscovery.cmake
        BYPRODUCTS ${suites_file}
        VERBATIM)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
    file(WRITE ${include_file}
        "if(EXISTS \"${suites_file}\")\n"
        "    include(\"${suites_file}\")\n"
        "else()\n"
        "    add_test(test_${name}_NOT_BUILT test_${name}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
