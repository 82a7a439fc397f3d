# Shared by the ARM toolchain files: where target libraries are found and how target
# programs are run on the build machine.
set(QUASTRON_CROSS_SYSROOT "" CACHE PATH "Extra root holding unpacked target packages")
set(CMAKE_FIND_ROOT_PATH /usr/${QUASTRON_CROSS_TRIPLET} /usr)
if(QUASTRON_CROSS_SYSROOT)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${QUASTRON_CROSS_SYSROOT} ${QUASTRON_CROSS_SYSROOT}/usr)
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${QUASTRON_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Test programs run under user-mode emulation, with the target's loader and libraries.
if(QUASTRON_CROSS_CPU)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-cpu;${QUASTRON_CROSS_CPU};-L;/usr/${QUASTRON_CROSS_TRIPLET})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-L;/usr/${QUASTRON_CROSS_TRIPLET})
endif()
# GCC notes that the passing of some std::vector iterators changed in GCC 7.1; everything here is
# built by one compiler, so the note only buries real warnings.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
