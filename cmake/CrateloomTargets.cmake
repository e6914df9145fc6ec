# Helpers that give every target of ours the same warnings, tests and benchmarks.

# Strict warnings on one of our own targets (never on generated or third-party code).
function(crateloom_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(CRATELOOM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The App's largest targets spend much of each unit in the same Qt, coroutine and state-container
# templates; twice the batch compiles those once for sixteen files (a fifth to a quarter less
# compile time for these targets in the sanitizer tree, at up to 4.1 GB a unit: the services'
# tests, 149 s instead of 196 s for their first 32 files on one core; the voice library's tests
# 169 s instead of 186 s). The files of such a target must not share file-scope names.
function(crateloom_wide_batches target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
endfunction()

# Test and benchmark code. In the sanitizer tree it is compiled without optimisation and with
# AddressSanitizer alone: it is most of the compile time there, the code it exercises (our
# libraries, at -Og with both sanitizers) is what sets the tests' speed, and UBSan's checks of
# the tests' own code cost about a third of their compile time. The shared precompiled headers
# get the same flags, or no test could use them.
function(crateloom_test_code target)
    crateloom_warnings(${target})
    target_compile_options(${target} PRIVATE $<$<CONFIG:Sanitize>:-O0 -fno-sanitize=undefined>)
endfunction()

# Headers that nearly every test includes, parsed once for all test executables: one
# precompiled header without Qt and one with it (Qt code is built position-independent with
# Qt's definitions, and a precompiled header serves only code built with the same flags).
set(CRATELOOM_TEST_PCH_HEADERS
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <filesystem> <fstream> <functional>
    <limits> <map> <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string> <thread>
    <vector>)
if(CRATELOOM_BUILD_TESTS)
    add_executable(crateloom_test_pch EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch/test_pch.cpp)
    target_link_libraries(crateloom_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(crateloom_test_pch PRIVATE ${CRATELOOM_TEST_PCH_HEADERS})
    crateloom_test_code(crateloom_test_pch)

    add_executable(crateloom_qt_test_pch EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch/test_pch.cpp)
    target_link_libraries(crateloom_qt_test_pch PRIVATE GTest::gtest GTest::gmock
        Qt6::Core Qt6::Gui Qt6::Widgets)
    target_precompile_headers(crateloom_qt_test_pch PRIVATE ${CRATELOOM_TEST_PCH_HEADERS}
        <QtCore> <QtGui> <QtWidgets>)
    crateloom_test_code(crateloom_qt_test_pch)

    # The checksum ccache hashes instead of each header (CCACHE_PCH_EXTSUM, top CMakeLists.txt),
    # written whenever the header has been made again: the tests' units wait for these targets.
    # Of the content alone, so that another clone's checksum is the same.
    if(CCACHE_PROGRAM)
        foreach(pch crateloom_test_pch crateloom_qt_test_pch)
            set(gch ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${pch}.dir/cmake_pch.hxx.gch)
            add_custom_command(TARGET ${pch} POST_BUILD
                COMMAND sh -c "sha256sum < \"$1\" > \"$1.sum\"" sh ${gch} VERBATIM)
        endforeach()
    endif()
endif()

# crateloom_test_runs(<program> [SHARDS <n>] [TIMEOUT <s>] [PREFIX <p>] [EACH_CASE]
#                     [HOST_LOCK <name>] [PROPERTIES <ctest...>])
# The ctest tests of a GoogleTest program: the program whole, in one process, or in <n> shards
# (GoogleTest's GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX: each runs every n-th case, in sequence in
# one process), so that two cores are not left waiting on one long program at the end. TIMEOUT
# is that of the whole program or of one shard (default 600 s, several times what a program
# takes on two busy cores); the tests with the longest start first. With CRATELOOM_TEST_EACH_CASE,
# or EACH_CASE for a program that cannot yet run whole, each case is a test of its own instead,
# named <p><Suite>.<Case> (with TIMEOUT per case, when given). HOST_LOCK: the program runs alone
# among the tests of that lock, of this run (RESOURCE_LOCK) and of every other run on the machine
# (a lock file in /var/tmp): for programs that bind fixed ports.
function(crateloom_test_runs name)
    cmake_parse_arguments(ARG "EACH_CASE" "SHARDS;TIMEOUT;PREFIX;HOST_LOCK" "PROPERTIES" ${ARGN})
    if(ARG_HOST_LOCK)
        list(APPEND ARG_PROPERTIES RESOURCE_LOCK ${ARG_HOST_LOCK})
    endif()
    if(CRATELOOM_TEST_EACH_CASE OR ARG_EACH_CASE)
        if(ARG_TIMEOUT)
            list(APPEND ARG_PROPERTIES TIMEOUT ${ARG_TIMEOUT})
        endif()
        gtest_discover_tests(${name} TEST_PREFIX "${ARG_PREFIX}" DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
        return()
    endif()
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set(command ${name})
    if(ARG_HOST_LOCK)
        # Half the time-out at most for another run's turn, the rest for the program's own. The
        # file is in /var/tmp, not /tmp: runs that each have a /tmp of their own (a mount
        # namespace, as a fresh-machine check makes) still share the ports and must meet here.
        math(EXPR most_wait "${ARG_TIMEOUT} / 2")
        set(command sh ${CMAKE_SOURCE_DIR}/cmake/with_host_lock.sh -w ${most_wait} /var/tmp/${ARG_HOST_LOCK}.lock
            $<TARGET_FILE:${name}>)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        if(ARG_SHARDS EQUAL 1)
            set(test ${name})
            set(environment "QT_QPA_PLATFORM=offscreen")
        else()
            math(EXPR number "${index} + 1")
            set(test ${name}.shard${number}of${ARG_SHARDS})
            set(environment
                "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
        endif()
        add_test(NAME ${test} COMMAND ${command})
        # A fresh tree has no measured times (ctest keeps them after a run): the longest
        # time-out, a long program's, orders it.
        set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}"
            TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT} ${ARG_PROPERTIES})
    endforeach()
endfunction()

# crateloom_add_test(<name> SOURCES <files...> LIBS <targets...> [QT] [ISOLATED] [SHARDS <n>]
#                    [TIMEOUT <s>] [HOST_LOCK <name>] [EACH_CASE])
# One GoogleTest executable and its ctest tests (crateloom_test_runs). QT: the test builds
# against Qt (directly or through a library of ours). Qt tests run offscreen; paths a test needs
# are best passed as compile definitions. ISOLATED (with QT): the whole program runs with the
# user's home, config, data and cache folders in a temporary folder
# (engine/testing/temporary_user_folders.h).
function(crateloom_add_test name)
    if(NOT CRATELOOM_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "QT;ISOLATED;EACH_CASE" "SHARDS;TIMEOUT;HOST_LOCK" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    crateloom_test_code(${name})
    # Test programs hold our heaviest units: their compiles have a pool of their own.
    if(CMAKE_GENERATOR MATCHES "Ninja")
        set_target_properties(${name} PROPERTIES JOB_POOL_COMPILE crateloom_test_compile)
    endif()
    if(ARG_ISOLATED)
        set(test_main crateloom_isolated_test_main)
    else()
        set(test_main GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${test_main})
    if(ARG_QT)
        target_precompile_headers(${name} REUSE_FROM crateloom_qt_test_pch)
        # Where widget tests save screenshots of what they show, for a person to look at.
        target_compile_definitions(${name} PRIVATE
            CRATELOOM_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
    else()
        target_precompile_headers(${name} REUSE_FROM crateloom_test_pch)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # A position-dependent program starts without relocating its data (about 1.3 million
    # relocations in an App test under the sanitizers, a third of each start).
    target_link_options(${name} PRIVATE -no-pie)
    if(ARG_EACH_CASE)
        set(each_case EACH_CASE)
    else()
        set(each_case "")
    endif()
    crateloom_test_runs(${name} SHARDS "${ARG_SHARDS}" TIMEOUT "${ARG_TIMEOUT}" ${each_case}
        HOST_LOCK "${ARG_HOST_LOCK}" PROPERTIES ${ARG_PROPERTIES})
endfunction()

# crateloom_add_bench(<name> SOURCES <files...> LIBS <targets...>): a Google Benchmark program.
function(crateloom_add_bench name)
    if(NOT CRATELOOM_BUILD_BENCH)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    crateloom_test_code(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
