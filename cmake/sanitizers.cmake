# A build with AddressSanitizer and UndefinedBehaviorSanitizer, for the readers' fuzz test and any
# other run: cmake -S . -B build-asan -DLUMTRA_SANITIZE=ON. Undefined behaviour aborts the test.
option(LUMTRA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(LUMTRA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
