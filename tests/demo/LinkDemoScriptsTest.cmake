# Runs cmake/LinkDemoScripts.cmake (SCRIPT) on a small tree under WORK, as
# every build does: each script becomes a link to the repository's own file;
# a copy edited in the build tree is moved aside with a warning, never kept
# silently newer than the source; an unchanged copy is replaced quietly.
set(root "${WORK}/link-demo-scripts")
file(REMOVE_RECURSE "${root}")
file(WRITE "${root}/source/data/game.nut" "source game\n")
file(WRITE "${root}/source/data/enums.nut" "source enums\n")
file(WRITE "${root}/source/bin/state.nut" "source state\n")
file(WRITE "${root}/source/data/notes.txt" "no script\n")
file(WRITE "${root}/dest/data/game.nut" "edited in the build tree\n")
file(WRITE "${root}/dest/data/enums.nut" "source enums\n")

function(link_scripts said)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${root}/source -DDEST=${root}/dest -P ${SCRIPT}
                    RESULT_VARIABLE result ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the script failed: ${output}")
    endif()
    # Warnings come wrapped to the terminal's width.
    string(REGEX REPLACE "[ \n]+" " " output "${output}")
    set(${said} "${output}" PARENT_SCOPE)
endfunction()

function(expect_link rel)
    if(NOT IS_SYMLINK "${root}/dest/${rel}")
        message(FATAL_ERROR "${rel} is no link")
    endif()
    file(READ_SYMLINK "${root}/dest/${rel}" target)
    if(NOT target STREQUAL "${root}/source/${rel}")
        message(FATAL_ERROR "${rel} links to ${target}")
    endif()
endfunction()

link_scripts(said)
foreach(rel data/game.nut data/enums.nut bin/state.nut)
    expect_link(${rel})
endforeach()
file(READ "${root}/dest-edited/data/game.nut" aside)
if(NOT aside STREQUAL "edited in the build tree\n")
    message(FATAL_ERROR "the edited copy was not kept aside: '${aside}'")
endif()
if(NOT said MATCHES "dest/data/game.nut differed from")
    message(FATAL_ERROR "the edited copy was replaced without a word: '${said}'")
endif()
if(EXISTS "${root}/dest-edited/data/enums.nut" OR EXISTS "${root}/dest/data/notes.txt")
    message(FATAL_ERROR "an unchanged copy was kept aside, or a file that is no script was linked")
endif()

# A second build finds every link in place and says nothing.
link_scripts(said)
expect_link(data/game.nut)
if(NOT said STREQUAL "" AND NOT said STREQUAL " ")
    message(FATAL_ERROR "the second run said: '${said}'")
endif()
file(REMOVE_RECURSE "${root}")
