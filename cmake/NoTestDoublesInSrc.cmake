# Fails when the program's sources declare a class or struct whose name says
# it is a test double (a stand-in, a stub or a fake): those live in
# tests/support, and the program has the real thing or a plain "not
# available" one. Run as: cmake -DSOURCE_DIR=<src> -P NoTestDoublesInSrc.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" declarations REGEX "(class|struct)[ \t]+[A-Za-z0-9_]*(StandIn|Stub|Fake)[A-Za-z0-9_]*[ \t]*[:{]")
    foreach(declaration IN LISTS declarations)
        string(STRIP "${declaration}" declaration)
        string(APPEND found "\n  ${source}: ${declaration}")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Test doubles in the program's sources:${found}")
endif()
message(STATUS "No test doubles among ${SOURCE_DIR}'s sources")
