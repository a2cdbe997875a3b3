# Writes the CTest registration of one GoogleTest binary, run after each link:
#   cmake -DBINARY=<exe> -DPREFIX=<name> -DOUT=<file> -DWORKDIR=<folder> -DSOURCE_DIR=<folder>
#         -DALONE=<regex> -DSHARD_CASES=<n> -P PendrelTestShards.cmake
# Each sanitized process costs about a second to start, so the cases are not one CTest test each:
# cases whose full name (Suite.Case) matches ALONE run one per CTest test, so the long ones still
# run in parallel and a failure names them; the rest of the binary runs as GoogleTest shards of
# about SHARD_CASES cases each, named <PREFIX>.shard<i>of<n>. A shard's output names every case
# that failed. New files and cases are picked up at the next link.

execute_process(COMMAND "${BINARY}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKDIR}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${BINARY} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
endif()

# The listing is "Suite." lines followed by indented "  Case" lines; parameterised rows carry a
# "  # GetParam() = ..." comment that is not part of the name.
set(alone)
set(shared_count 0)
set(suite "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*\\.)$")
        set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  +([^ ]+)$")
        set(name "${suite}${CMAKE_MATCH_1}")
        if(NOT ALONE STREQUAL "" AND name MATCHES "${ALONE}")
            list(APPEND alone "${name}")
        else()
            math(EXPR shared_count "${shared_count} + 1")
        endif()
    endif()
endforeach()

set(properties "WORKING_DIRECTORY [==[${WORKDIR}]==]")
set(environment "PENDREL_SOURCE_DIR=${SOURCE_DIR}")
set(script "")
foreach(name IN LISTS alone)
    string(APPEND script
        "add_test([==[${name}]==] [==[${BINARY}]==] [==[--gtest_filter=${name}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES ${properties} ENVIRONMENT [==[${environment}]==])\n")
endforeach()

if(shared_count GREATER 0)
    math(EXPR shards "(${shared_count} + ${SHARD_CASES} - 1) / ${SHARD_CASES}")
    # The shards run everything but the cases registered alone.
    set(filter "*")
    if(alone)
        list(JOIN alone ":" excluded)
        set(filter "*-${excluded}")
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        set(name "${PREFIX}.shard${number}of${shards}")
        string(APPEND script
            "add_test([==[${name}]==] [==[${BINARY}]==] [==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${name}]==] PROPERTIES ${properties} ENVIRONMENT "
            "[==[${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}]==])\n")
    endforeach()
endif()

file(WRITE "${OUT}" "${script}")
