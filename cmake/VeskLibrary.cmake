# Test files per compiler run in a unity build of a test executable.
set(VESK_TEST_UNITY_BATCH 6 CACHE STRING "Test files compiled together in one unit (0: one unit per target)")

# vesk_library(<folder> DEPS <targets...>)
# Builds every .cpp under src/<folder>/ into the static library vesk_<folder>.
function(vesk_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(vesk_${name} STATIC ${sources})
    target_include_directories(vesk_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vesk_${name} PUBLIC ${ARG_DEPS})
endfunction()

# vesk_test(<area> DEPS <targets...>)
# One test executable per area: every .cpp under tests/unit/<area>/ and tests/integration/<area>/,
# compiled a few files at a time (unity build): most of a test file's compile time goes into the
# headers (GoogleTest, the JSON codec, the services) that the files of a batch then share. Helpers
# in anonymous namespaces therefore need names that are unique within the area.
function(vesk_test area)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/tests/unit/${area}/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/integration/${area}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(test_${area} ${sources})
    target_link_libraries(test_${area} PRIVATE vesk_test_support ${ARG_DEPS} GTest::gtest_main GTest::gmock)
    # The tests start these programs.
    add_dependencies(test_${area} veskora veskora-xdbgen)
    set_target_properties(test_${area} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VESK_TEST_UNITY_BATCH})
    # A unity file includes the test files, so GCC takes each for a header and reports fixtures in
    # anonymous namespaces as an ODR hazard; no test file is ever included elsewhere.
    target_compile_options(test_${area} PRIVATE -Wno-subobject-linkage)
    gtest_discover_tests(test_${area} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "VESK_SOURCE_DIR=${PROJECT_SOURCE_DIR};ODBCSYSINI=${VESK_ODBCSYSINI}")
endfunction()
