# QML modules compile their files to C++ through stable_qmlcachegen, which makes qmlcachegen's
# output the same on every run, so ccache can reuse the objects across checkouts.
get_target_property(LUMTRA_QMLCACHEGEN Qt6::qmlcachegen LOCATION)
configure_file("${CMAKE_CURRENT_LIST_DIR}/stable_qmlcachegen.in" "${CMAKE_BINARY_DIR}/stable_qmlcachegen"
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)

# The sanitizer build runs the QML from source: the compiled QML is C++ that qmlcachegen writes, the
# unit tests do not need it, and compiling it again with the sanitizers was a large share of the build.
if(LUMTRA_SANITIZE)
    set(LUMTRA_QML_CACHEGEN NO_CACHEGEN)
else()
    set(LUMTRA_QML_CACHEGEN "")
endif()

# Call before qt_add_qml_module(target ...), which reads the property.
function(lumtra_stable_qml_cache target)
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE "${CMAKE_BINARY_DIR}/stable_qmlcachegen")
endfunction()

# Compiles a QML module's compiled QML in groups of eight files per compiler run: each file spends
# most of its compile time parsing the same Qt headers. Every file keeps a namespace of its own, so
# grouping them changes nothing in the code. The group files name their members relative to
# themselves, so ccache still shares them between checkouts. Call after the module's QML files are
# added.
function(lumtra_group_compiled_qml target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "/\\.rcc/qmlcache/${target}_.+_(qml|js|mjs)\\.cpp$")
    list(SORT sources)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/.rcc/qmlcache_groups")
    list(LENGTH sources count)
    set(index 0)
    set(start 0)
    while(start LESS count)
        list(SUBLIST sources ${start} 8 members)
        set(content "// Made by the build: compiles these files of ${target}'s compiled QML in one run.\n")
        foreach(member IN LISTS members)
            file(RELATIVE_PATH relative "${folder}" "${member}")
            string(APPEND content "#include \"${relative}\"\n")
        endforeach()
        set(group "${folder}/${target}_qml_group_${index}.cpp")
        file(CONFIGURE OUTPUT "${group}" CONTENT "${content}")
        target_sources(${target} PRIVATE "${group}")
        set_source_files_properties("${group}" PROPERTIES SKIP_AUTOGEN ON)
        math(EXPR index "${index} + 1")
        math(EXPR start "${start} + 8")
    endwhile()
    set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()
