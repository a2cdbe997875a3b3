# Run at every build (cmake -DSOURCE=demo -DDEST=build/<type>/demo -P this):
# each script of the demo tree in the build folder is a link to the
# repository's own file, so that an edit to demo/data/game.nut is what the
# game reads and reloads. A script edited in the build tree instead is moved
# aside (and said so) before its link replaces it, never silently kept or lost.
file(GLOB_RECURSE scripts LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/data/*.nut" "${SOURCE}/bin/*.nut")
foreach(rel ${scripts})
    set(source "${SOURCE}/${rel}")
    set(link "${DEST}/${rel}")
    if(IS_SYMLINK "${link}")
        file(READ_SYMLINK "${link}" target)
        if(target STREQUAL source)
            continue()
        endif()
        file(REMOVE "${link}")
    elseif(EXISTS "${link}")
        file(SHA256 "${link}" copied)
        file(SHA256 "${source}" original)
        if(NOT copied STREQUAL original)
            set(aside "${DEST}-edited/${rel}")
            get_filename_component(aside_folder "${aside}" DIRECTORY)
            file(MAKE_DIRECTORY "${aside_folder}")
            file(RENAME "${link}" "${aside}")
            message(WARNING "${link} differed from ${source}: it is kept as ${aside}, and the game now reads "
                            "${source}. Edit the scripts in the repository's demo/ folder.")
        endif()
        file(REMOVE "${link}")
    endif()
    get_filename_component(folder "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    # A file system without links gets a copy, made again at every build.
    file(CREATE_LINK "${source}" "${link}" SYMBOLIC COPY_ON_ERROR)
endforeach()
