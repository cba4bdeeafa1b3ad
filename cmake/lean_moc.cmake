# Every automoc target runs moc through lean_moc, which leaves out the compiler's own include
# folders (see cmake/lean_moc.in).
get_target_property(LUMTRA_MOC Qt6::moc LOCATION)
set(LUMTRA_MOC_SKIPPED_INCLUDES "")
foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(APPEND LUMTRA_MOC_SKIPPED_INCLUDES "-I${folder}")
endforeach()
list(JOIN LUMTRA_MOC_SKIPPED_INCLUDES "|" LUMTRA_MOC_SKIPPED_INCLUDES)
configure_file("${CMAKE_CURRENT_LIST_DIR}/lean_moc.in" "${CMAKE_BINARY_DIR}/lean_moc" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)

# Call once all targets exist: sets lean_moc on every target below `folder` that runs automoc.
function(lumtra_use_lean_moc folder)
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${CMAKE_BINARY_DIR}/lean_moc")
        endif()
    endforeach()
    get_property(folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${folders})
        lumtra_use_lean_moc("${subfolder}")
    endforeach()
endfunction()
