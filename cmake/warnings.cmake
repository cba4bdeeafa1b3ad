# Our own targets compile warning-free with these; third-party headers come in as system includes.
# scripts/test turns LUMTRA_WERROR on, so a new warning fails the build there.
option(LUMTRA_WERROR "Treat compiler warnings in our own targets as errors" OFF)

function(lumtra_warnings target)
    # Designated initialisers that leave fields at their defaults are how wide calls read here.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    # Shadowed names only in the files we write: the QML compiler's generated C++ shadows its own.
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" generated)
        if(NOT generated)
            set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS -Wshadow)
        endif()
    endforeach()
    if(LUMTRA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
