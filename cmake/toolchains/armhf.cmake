# Cross-build for the newer Raspberry Pi boards (ARMv7 and later, 32-bit hard-float),
# with Debian's armhf port and its multiarch packages. Binaries run here under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUASTRON_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${QUASTRON_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUASTRON_CROSS_TRIPLET}-g++)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
