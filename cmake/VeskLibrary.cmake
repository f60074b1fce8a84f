# Test files per compiler run in the unity build of a test executable.
set(VESK_TEST_UNITY_BATCH 6 CACHE STRING "Test files compiled together in one unit (1: each file alone)")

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
# in anonymous namespaces therefore need names that are unique within the area. DEPS names the test
# support library the area may use and the libraries under test.
function(vesk_test area)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/tests/unit/${area}/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/integration/${area}/*.cpp)
    if(NOT sources)
        return()
    endif()
    # The unit files include the test files by their path under tests/ (not CMake's UNITY_BUILD,
    # which writes absolute paths), so that a clone in another folder hits the compiler cache.
    list(SORT sources)
    set(units)
    set(content "")
    list(LENGTH sources left)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/tests ${source})
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR left "${left} - 1")
        string(REGEX MATCHALL "\n" lines "${content}")
        list(LENGTH lines in_unit)
        if(in_unit GREATER_EQUAL VESK_TEST_UNITY_BATCH OR left EQUAL 0)
            list(LENGTH units n)
            set(unit ${CMAKE_CURRENT_BINARY_DIR}/unity/test_${area}_${n}.cpp)
            file(CONFIGURE OUTPUT ${unit} CONTENT "${content}")
            list(APPEND units ${unit})
            set(content "")
        endif()
    endforeach()
    add_executable(test_${area} ${units})
    target_link_libraries(test_${area} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
    # The tests start these programs.
    add_dependencies(test_${area} veskora veskora-xdbgen)
    # A unity file includes the test files, so GCC takes each for a header and reports fixtures in
    # anonymous namespaces as an ODR hazard; no test file is ever included elsewhere.
    target_compile_options(test_${area} PRIVATE -Wno-subobject-linkage)
    gtest_discover_tests(test_${area} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "VESK_SOURCE_DIR=${PROJECT_SOURCE_DIR};ODBCSYSINI=${VESK_ODBCSYSINI}")
endfunction()
