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

# Compiles a QML module's compiled QML in groups (see compile_groups.cmake): every file keeps a
# namespace of its own, so grouping them changes nothing in the code. Call after the module's QML
# files are added.
function(lumtra_group_compiled_qml target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "/\\.rcc/qmlcache/${target}_.+_(qml|js|mjs)\\.cpp$")
    lumtra_compile_in_groups(${target} "${target}_qml" ${sources})
endfunction()
