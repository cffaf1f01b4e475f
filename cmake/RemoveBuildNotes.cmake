# Run by CPack on the files it is about to pack: takes the compiler's version notes (.comment and
# .note) out of every ELF file, as Debian's dh_strip does. They say nothing a user needs.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS files)
    if(IS_SYMLINK "${path}")
        continue()
    endif()
    file(READ "${path}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_VIDEOTEKA_OBJCOPY}" --remove-section=.comment
                                --remove-section=.note "${path}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
