# Parallel jobs limited by memory as well as cores, for every way into the build (the scripts and
# a plain `cmake --build`): ninja's default of cores + 2 jobs runs as many of our heaviest units at
# once, and on a many-core machine of ordinary memory that exhausts it. Sized when the tree is
# configured, from the memory the machine has and the measured peak of our heaviest units.
if(NOT CMAKE_GENERATOR MATCHES "Ninja")
    return()
endif()

set(CRATELOOM_COMPILE_JOB_MB 2500 CACHE STRING
    "Memory to allow one compile job (MB): our heaviest units peak at about 2 GB")
set(CRATELOOM_LINK_JOB_MB 3000 CACHE STRING
    "Memory to allow one link job (MB): the sanitizer test programs peak at about 2.5 GB")
set(CRATELOOM_BUILD_RESERVE_MB 3000 CACHE STRING
    "Memory the build leaves to the rest of the machine (MB)")

cmake_host_system_information(RESULT total_mb QUERY TOTAL_PHYSICAL_MEMORY)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR budget_mb "${total_mb} - ${CRATELOOM_BUILD_RESERVE_MB}")
# Links run beside compiles: a few of them are set aside first, the rest goes to compiles.
math(EXPR link_jobs "${budget_mb} / (4 * ${CRATELOOM_LINK_JOB_MB})")
if(link_jobs LESS 1)
    set(link_jobs 1)
endif()
math(EXPR compile_jobs "(${budget_mb} - ${link_jobs} * ${CRATELOOM_LINK_JOB_MB}) / ${CRATELOOM_COMPILE_JOB_MB}")
if(compile_jobs LESS 1)
    set(compile_jobs 1)
endif()
# Never more than ninja's own default would run.
math(EXPR max_jobs "${cores} + 2")
if(compile_jobs GREATER max_jobs)
    set(compile_jobs ${max_jobs})
endif()
if(link_jobs GREATER cores)
    set(link_jobs ${cores})
endif()

set_property(GLOBAL PROPERTY JOB_POOLS crateloom_compile=${compile_jobs} crateloom_link=${link_jobs})
set(CMAKE_JOB_POOL_COMPILE crateloom_compile)
set(CMAKE_JOB_POOL_LINK crateloom_link)
message(STATUS "Build jobs: ${compile_jobs} compiles and ${link_jobs} links at once "
    "(${total_mb} MB of memory, ${cores} cores)")
