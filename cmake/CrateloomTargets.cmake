# Helpers that give every target of ours the same warnings, tests and benchmarks.

# Strict warnings on one of our own targets (never on generated or third-party code).
function(crateloom_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(CRATELOOM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# crateloom_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; its cases are discovered by ctest. Qt tests run offscreen; paths a
# test needs are best passed as compile definitions.
function(crateloom_add_test name)
    if(NOT CRATELOOM_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    crateloom_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# crateloom_add_bench(<name> SOURCES <files...> LIBS <targets...>): a Google Benchmark program.
function(crateloom_add_bench name)
    if(NOT CRATELOOM_BUILD_BENCH)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    crateloom_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
