include_guard(GLOBAL)

# Installs `source` compressed as Debian wants its manuals and changelogs: gzip at its best
# compression and without a time stamp, so that the same source gives the same bytes.
#   pictomill_install_gzipped(SOURCE NAME DESTINATION)   NAME is the installed file's name
function(pictomill_install_gzipped source name destination)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
    string(MAKE_C_IDENTIFIER ${name} target)
    add_custom_target(gzip_${target} ALL DEPENDS ${output})
    set_property(GLOBAL APPEND PROPERTY PICTOMILL_GZIPPED_TARGETS gzip_${target})
    install(FILES ${output} DESTINATION ${destination})
endfunction()
