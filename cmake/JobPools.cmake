# Parallel jobs limited by memory as well as cores, for every way into the build (the scripts and
# a plain `cmake --build`): ninja's default of cores + 2 jobs would run as many of our heaviest
# units at once, and on a many-core machine of ordinary memory that exhausts it. The pools are
# sized when the tree is configured, from the machine's memory and the measured peaks of our
# units (GCC 12, either tree): a test program's unit takes up to 4.1 GB, nearly every other
# unit under 2 GB, a link up to 1.2 GB. The test programs' compiles have a pool of their own, so that the
# many light library units still run beside them.
if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    return()
endif()

set(CRATELOOM_TEST_COMPILE_JOB_MB 4200 CACHE STRING "Memory to allow one test program's compile (MB)")
set(CRATELOOM_COMPILE_JOB_MB 2000 CACHE STRING "Memory to allow any other compile (MB)")
set(CRATELOOM_LINK_JOB_MB 1200 CACHE STRING "Memory to allow one link (MB)")
set(CRATELOOM_BUILD_RESERVE_MB 3000 CACHE STRING "Memory the build leaves to the rest of the machine (MB)")

cmake_host_system_information(RESULT total_mb QUERY TOTAL_PHYSICAL_MEMORY)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR budget_mb "${total_mb} - ${CRATELOOM_BUILD_RESERVE_MB}")

function(crateloom_clamp_jobs var low high)
    if(${var} LESS ${low})
        set(${var} ${low} PARENT_SCOPE)
    elseif(${var} GREATER ${high})
        set(${var} ${high} PARENT_SCOPE)
    endif()
endfunction()

# Links are few and short; test compiles get half of the budget (they are the last units the
# build has left), the other compiles what remains. Each pool keeps at least one job, so a small machine still builds, one at a time.
math(EXPR link_jobs "${budget_mb} / (8 * ${CRATELOOM_LINK_JOB_MB})")
crateloom_clamp_jobs(link_jobs 1 2)
math(EXPR test_compile_jobs "${budget_mb} / (2 * ${CRATELOOM_TEST_COMPILE_JOB_MB})")
crateloom_clamp_jobs(test_compile_jobs 1 ${cores})
math(EXPR compile_jobs "(${budget_mb} - ${link_jobs} * ${CRATELOOM_LINK_JOB_MB} - ${test_compile_jobs} * ${CRATELOOM_TEST_COMPILE_JOB_MB}) / ${CRATELOOM_COMPILE_JOB_MB}")
math(EXPR max_jobs "${cores} + 2")
crateloom_clamp_jobs(compile_jobs 1 ${max_jobs})

set_property(GLOBAL PROPERTY JOB_POOLS
    crateloom_compile=${compile_jobs} crateloom_test_compile=${test_compile_jobs} crateloom_link=${link_jobs})
set(CMAKE_JOB_POOL_COMPILE crateloom_compile)
set(CMAKE_JOB_POOL_LINK crateloom_link)
message(STATUS "Build jobs: ${compile_jobs} compiles, ${test_compile_jobs} test compiles and ${link_jobs} links at once "
    "(${total_mb} MB of memory, ${cores} cores)")
