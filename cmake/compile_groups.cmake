# Compiles a target's sources eight to a compiler run. Most of a file's compile time goes to
# parsing the Qt headers that its neighbours include as well; a group parses them once. The group
# files name their members relative to themselves, so ccache shares them between checkouts.
function(lumtra_compile_in_groups target name)
    set(sources ${ARGN})
    list(SORT sources)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/compile_groups")
    list(LENGTH sources count)
    set(index 0)
    set(start 0)
    while(start LESS count)
        list(SUBLIST sources ${start} 8 members)
        set(content "// Made by the build: compiles these files of ${target} in one run.\n")
        foreach(member IN LISTS members)
            file(RELATIVE_PATH relative "${folder}" "${member}")
            string(APPEND content "#include \"${relative}\"\n")
        endforeach()
        set(group "${folder}/${name}_${index}.cpp")
        file(CONFIGURE OUTPUT "${group}" CONTENT "${content}")
        target_sources(${target} PRIVATE "${group}")
        # The warning is about headers: in a group, a member file's coroutine frames that hold
        # its own file-local types count as declared in a header.
        set_source_files_properties("${group}" PROPERTIES SKIP_AUTOGEN ON COMPILE_OPTIONS -Wno-subobject-linkage)
        math(EXPR index "${index} + 1")
        math(EXPR start "${start} + 8")
    endwhile()
    set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()
