# Every folder's sources are picked up by globbing, so adding a unit never
# means editing a list; CONFIGURE_DEPENDS re-runs the glob on each build.

# pendrel_library(<target> [DEPS <targets>...])
# A static library of the .cpp and .c files below the calling folder.
function(pendrel_library target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# pendrel_test_pch(<target>)
# A good part of a test source's compile time goes to reading gtest.h: with PENDREL_TEST_PCH each
# test binary precompiles it once. Each binary makes its own copy because their definitions differ
# (some libraries' flags set _FILE_OFFSET_BITS) and the compiler ignores a copy made with others.
function(pendrel_test_pch target)
    if(PENDREL_TEST_PCH)
        target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    endif()
endfunction()

# pendrel_test_unity(<target>)
# Under the sanitizers most of a test source's compile time goes to generating the same inline
# template code (GoogleTest's, the standard library's) once per source: with PENDREL_TEST_UNITY
# the test sources compile a few to one unit, so each unit generates it once.
function(pendrel_test_unity target)
    if(PENDREL_TEST_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PENDREL_TEST_UNITY})
        # In a unit each source is an included file, and GCC then warns of a test's class whose base
        # sits in the source's anonymous namespace, as it would in a header shared between units.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# pendrel_test(<folder> [DEPS <targets>...] [ALONE <regex>] [SHARD_CASES <n>])
# One GoogleTest binary for the test sources of a folder, registered with CTest in shards of about
# SHARD_CASES cases (default 40); cases whose Suite.Case name matches ALONE are each a CTest test
# of their own (cmake/PendrelTestShards.cmake says why).
function(pendrel_test folder)
    cmake_parse_arguments(ARG "" "ALONE;SHARD_CASES" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    if(NOT ARG_SHARD_CASES)
        set(ARG_SHARD_CASES 40)
    endif()
    set(target test_${folder})
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} pendrel_testsupport GTest::gtest GTest::gtest_main)
    # Tests find the sources (fixtures) and the build (the executable, the demo
    # tree) through these, as compile definitions and in the environment.
    target_compile_definitions(${target} PRIVATE
        PENDREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PENDREL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    pendrel_test_pch(${target})
    pendrel_test_unity(${target})

    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    add_custom_command(TARGET ${target} POST_BUILD
        BYPRODUCTS "${tests_file}"
        COMMAND "${CMAKE_COMMAND}" -D "BINARY=$<TARGET_FILE:${target}>" -D "PREFIX=${folder}"
                -D "OUT=${tests_file}" -D "WORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
                -D "SOURCE_DIR=${PROJECT_SOURCE_DIR}" -D "ALONE=${ARG_ALONE}"
                -D "SHARD_CASES=${ARG_SHARD_CASES}"
                -P "${PROJECT_SOURCE_DIR}/cmake/PendrelTestShards.cmake"
        VERBATIM)
    # A changed registration script registers again at the next build.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/PendrelTestShards.cmake")
    file(WRITE "${include_file}"
        "if(EXISTS \"${tests_file}\")\n"
        "  include(\"${tests_file}\")\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
