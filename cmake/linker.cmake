# LLVM's linker where it is installed: it links the program and each test executable in a third of
# the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld LUMTRA_HAVE_LLD)
if(LUMTRA_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# A change inside a shared library does not relink the executables that load it: they are linked
# again only when their own objects change, which every change to a header they include causes.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
