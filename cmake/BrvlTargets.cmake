# One static library per source folder; every .cpp under the folder belongs to it,
# so adding a source file needs no edit here (re-run happens through CONFIGURE_DEPENDS).
# EXCLUDE_DIRS names sub-folders that build libraries of their own.
# Parsing the standard library's headers was about half of a typical source's
# compile; each library and test program parses them once, as a precompiled
# header, with PRECOMPILED naming the layer's own headers that nearly every one
# of its sources includes. OWN_PRECOMPILED_HEADER is for a library whose
# options change what the standard headers say (and so cannot share one).
set(BRVL_STANDARD_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring>
    <functional> <limits> <map> <memory> <mutex> <optional> <span> <stdexcept> <string>
    <string_view> <utility> <vector>)
# What nearly every source of the interface layers includes: the window and
# drawing interfaces of the platform stand-in.
set(BRVL_INTERFACE_HEADERS ${CMAKE_SOURCE_DIR}/platform/mfc/afxwin.h
    ${CMAKE_SOURCE_DIR}/platform/gdiplus/gdiplus.h)

# A precompiled header takes 70-100 MB on disk, and each build of the test
# command made 26 of them (about 2.3 GB a build, and the builds together no
# longer fitted a CI machine's disk). Targets that precompile the same headers
# with the same options therefore share the first one's: GCC checks each use
# and, where a target's options would make the shared one wrong, parses the
# headers itself (-Winvalid-pch says so). Clang refuses a header whose language
# options (optimisation, sanitizers) or macros differ from the target's, but
# takes one built without the macros the target adds; within one kind the
# options agree and the owner (the first target of its kind) defines none of
# its own, so clang shares them too (each of its headers took 3-5 s to build).
function(brvl_precompile_headers target kind)
    get_property(owner GLOBAL PROPERTY BRVL_PCH_OWNER_${kind})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
        set_property(GLOBAL PROPERTY BRVL_PCH_OWNER_${kind} ${target})
    endif()
endfunction()

# Every target compiled in units, the add-ons' library too (its sources share
# units in the sanitizer and fuzzing builds), is held to file-level names of
# its own per source by scripts/check-unit-names.py. The check runs before any
# of them compiles, in every build, so a clash fails where it is made rather
# than once a new source shifts the batches.
function(brvl_check_unit_names target)
    set_property(GLOBAL APPEND PROPERTY BRVL_UNIT_TARGETS ${target})
endfunction()

# Called once every folder has added its sources: writes each target's list of
# sources and the one check of them all, which each of the targets waits for.
function(brvl_add_unit_name_check)
    get_property(targets GLOBAL PROPERTY BRVL_UNIT_TARGETS)
    set(lists)
    set(all_sources)
    foreach(target ${targets})
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        set(content "${target}\n")
        foreach(source ${sources})
            # CMake compiles a source with options of its own on its own.
            set(apart OFF)
            foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS
                    COMPILE_FLAGS INCLUDE_DIRECTORIES)
                get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
                if(value)
                    set(apart ON)
                endif()
            endforeach()
            if(source MATCHES "\\.cpp$" AND NOT apart)
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
                string(APPEND content "${source}\n")
                list(APPEND all_sources ${source})
            endif()
        endforeach()
        set(list_file ${CMAKE_BINARY_DIR}/unit_names/${target}.txt)
        file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}")
        list(APPEND lists ${list_file})
    endforeach()
    list(REMOVE_DUPLICATES all_sources)
    # The headers the units include count too: those of the folders that hold
    # the targets (the layers, and tests/ with its support).
    set(folders)
    foreach(target ${targets})
        get_target_property(source_dir ${target} SOURCE_DIR)
        cmake_path(RELATIVE_PATH source_dir BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
        string(REGEX REPLACE "/.*" "" folder "${source_dir}")
        list(APPEND folders ${folder})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(folder ${folders})
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
        list(APPEND all_sources ${headers})
    endforeach()
    set(stamp ${CMAKE_BINARY_DIR}/unit_names/checked.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-unit-names.py ${lists}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${CMAKE_SOURCE_DIR}/scripts/check-unit-names.py ${lists} ${all_sources}
        COMMENT "Checking that no two sources of a unit share a file-level name")
    add_custom_target(brvl_unit_names DEPENDS ${stamp})
    foreach(target ${targets})
        add_dependencies(${target} brvl_unit_names)
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL brvl_add_unit_name_check)

# A library's sources are compiled sixteen to a unit, as the test programs are:
# with the standard headers precompiled, most of what is left of a source's
# compile is the project's own headers and the inline code and templates they
# instantiate, which every unit optimises again; a unit does that once for
# sixteen sources (two units of eight built the same sources with a third more
# CPU, under GCC and under clang with the sanitizers alike). Every source
# shares a unit with others, and which others changes as sources come and go,
# so its file-level names (a colour, a size, a helper) differ from those of
# every other source of the library that is compiled in units, and its
# internal ones from what the headers its unit includes declare beside them;
# the check of brvl_check_unit_names keeps it so. A source with options of its
# own (COMPILE_OPTIONS) is left out of the units by CMake, and out of the check.
# OWN_UNITS keeps every source on its own, for a library whose code must not
# depend on what shares its unit.
# The sanitizer builds compile unoptimised: instrumented, clang compiled the
# window layers in half the CPU at -O0 that it took at -O1, and their tests,
# mostly set-up and drawing through the system's libraries, ran 3 % longer.
# SIGNAL_LOOPS keeps -O1 there for a library whose code runs sample by sample:
# the engine's, the add-ons' and the app's tests, which run that code, take
# most of the sanitizer build's test time, and that build's tests as a whole
# ran several times as long unoptimised. Such libraries share a precompiled
# header of their own, since clang takes none built at another optimisation.
function(brvl_folder_library name)
    cmake_parse_arguments(ARG "OWN_PRECOMPILED_HEADER;OWN_UNITS;SIGNAL_LOOPS" ""
        "PUBLIC_DEPS;PRIVATE_DEPS;EXCLUDE_DIRS;PRECOMPILED" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(dir ${ARG_EXCLUDE_DIRS})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
    endforeach()
    add_library(${name} STATIC ${sources})
    brvl_check_unit_names(${name})
    if(NOT ARG_OWN_UNITS)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
        # Inside a unit a source counts as a header, and a class of its header
        # holding a type from the source's anonymous namespace would warn.
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    set(kind "")
    if(ARG_SIGNAL_LOOPS AND (BRVL_SANITIZE OR BRVL_TSAN))
        target_compile_options(${name} PRIVATE -O1)
        set(kind _optimised)
    endif()
    if(ARG_OWN_PRECOMPILED_HEADER)
        target_precompile_headers(${name} PRIVATE ${BRVL_STANDARD_HEADERS} ${ARG_PRECOMPILED})
    elseif(ARG_PRECOMPILED)
        brvl_precompile_headers(${name} interface${kind} ${BRVL_STANDARD_HEADERS} ${ARG_PRECOMPILED})
    else()
        brvl_precompile_headers(${name} standard${kind} ${BRVL_STANDARD_HEADERS})
    endif()
endfunction()

# How every test program compiles, the folder programs below and the
# ThreadSanitizer build's own threaded ones alike. SIGNAL_LOOPS is for a
# program whose sources run the add-on kit's inline filters sample by sample.
function(brvl_test_program_options target)
    cmake_parse_arguments(ARG "SIGNAL_LOOPS" "" "" ${ARGN})
    # Every test source includes GoogleTest; parsing it once per program saves
    # a good part of the test build on small machines.
    brvl_precompile_headers(${target} tests <gtest/gtest.h> ${BRVL_STANDARD_HEADERS})
    # Most of a test source's compile is the code GoogleTest's macros and the
    # containers expand to, and every source expands much of it again; compiled
    # thirty-two to a unit, each program does that work a fraction as often.
    # In the optimised GCC build the test objects took 470 s of CPU, against
    # 590 s at sixteen to a unit (add-ons' 100 s against 150 s, engine's 80 s
    # against 110 s). Sixty-four to a unit was no steadier gain: the add-ons
    # took a quarter less again, the engine a seventh less, the controls a
    # quarter more, each unit needed up to 1.7 GB, and a two-core machine
    # waits longer on its last unit. So the file-level names of test sources
    # are unique within their program (brvl_check_unit_names keeps them so);
    # only GoogleTest's PrintTo overloads and aliases written alike repeat.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 32)
    brvl_check_unit_names(${target})
    # Inside a unit a test source counts as a header, and GoogleTest's test
    # classes deriving from a fixture in an anonymous namespace would warn.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # A test source is set-up and checks; the code it tests keeps its own
    # optimisation. Most of a test source's compile time is spent optimising
    # the code the test macros expand to, so the sanitizer builds compile them
    # unoptimised (about a third faster instrumented) and the others at -Og
    # (a fifth faster than -O1, itself a third faster than -O2). -Og inlines
    # little, and the add-ons' tests, whose loops call the kit's inline
    # filters per sample, ran nearly twice as long: they keep -O1.
    if(BRVL_SANITIZE OR BRVL_TSAN)
        target_compile_options(${target} PRIVATE -O0)
    elseif(ARG_SIGNAL_LOOPS AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        target_compile_options(${target} PRIVATE -O1)
    elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        target_compile_options(${target} PRIVATE -Og)
    endif()
endfunction()

# One test program per tests/ sub-folder; each test case is a CTest test labelled
# by the folder it tests. PROPERTIES (name value ...) go to every test case.
# With BRVL_TEST_SHARDS > 0 each program is instead that many CTest tests, each
# running its share of the cases in one process, unless PER_CASE is given.
# APART (a GoogleTest filter) names cases that then run as one CTest test of
# their own, <program>_apart, which the folder can give an environment of its
# own; the shards run the other cases.
function(brvl_folder_tests label)
    cmake_parse_arguments(ARG "PER_CASE;SIGNAL_LOOPS" "APART" "DEPS;PROPERTIES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(NOT sources)
        return()
    endif()
    set(target brvl_${label}_tests)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} brvl_test_support GTest::gtest GTest::gtest_main)
    if(ARG_SIGNAL_LOOPS)
        brvl_test_program_options(${target} SIGNAL_LOOPS)
    else()
        brvl_test_program_options(${target})
    endif()
    if(BRVL_TEST_SHARDS GREATER 0 AND NOT ARG_PER_CASE)
        # Starting a process (and the display and font set-up of the window
        # tests) costs more than most test cases, and several times more under
        # the sanitizers, so each program runs whole, split into shards that
        # keep the cores busy. Its cases therefore pass in any order and
        # beside each other in one process.
        set(rest)
        if(ARG_APART)
            add_test(NAME ${target}_apart COMMAND ${target})
            set_tests_properties(${target}_apart PROPERTIES
                LABELS ${label}
                ENVIRONMENT "GTEST_FILTER=${ARG_APART}")
            set(rest "GTEST_FILTER=-${ARG_APART}")
        endif()
        math(EXPR last "${BRVL_TEST_SHARDS} - 1")
        foreach(shard RANGE ${last})
            set(name ${target}_shard${shard})
            set(environment GTEST_TOTAL_SHARDS=${BRVL_TEST_SHARDS} GTEST_SHARD_INDEX=${shard} ${rest})
            add_test(NAME ${name} COMMAND ${target})
            set_tests_properties(${name} PROPERTIES LABELS ${label} ENVIRONMENT "${environment}")
        endforeach()
    else()
        gtest_discover_tests(${target}
            PROPERTIES LABELS ${label} ${ARG_PROPERTIES}
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
