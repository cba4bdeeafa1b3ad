# Our own targets compile warning-free with these; third-party headers come in as system includes.
function(lumtra_warnings target)
    # Designated initialisers that leave fields at their defaults are how wide calls read here.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()
