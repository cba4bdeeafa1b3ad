# A build with AddressSanitizer and UndefinedBehaviorSanitizer, for the unit tests (scripts/test)
# and any other run: cmake -S . -B build-asan -DLUMTRA_SANITIZE=ON. Undefined behaviour aborts the
# test. -O1 (after the build type's own level) keeps building and running it quick, and line tables
# (-g1) are all the reports' stack traces need.
option(LUMTRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(LUMTRA_SANITIZE)
    add_compile_options(-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
