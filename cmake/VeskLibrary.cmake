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
# One test executable per area: every .cpp under tests/unit/<area>/ and tests/integration/<area>/.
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
    gtest_discover_tests(test_${area} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "VESK_SOURCE_DIR=${PROJECT_SOURCE_DIR};ODBCSYSINI=${VESK_ODBCSYSINI}")
endfunction()
