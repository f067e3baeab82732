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
    # each of its tests, and applying its 3.6 million relocations was a sixth
    # of that start's time.
    target_link_options(test_${name} PRIVATE -no-pie)
    gtest_discover_tests(test_${name}
        # Listing the tests of a sanitized program can take long on a loaded
        # machine: a slow listing must not fail the build.
        DISCOVERY_TIMEOUT 600
        # One variable per property: the discovery script splits a list value.
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   ENVIRONMENT_MODIFICATION "ZENTROVO_TEST_DATA=set:${PROJECT_SOURCE_DIR}/tests/data"
                   TIMEOUT 300)
endfunction()
