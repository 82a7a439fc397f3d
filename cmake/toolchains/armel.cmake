# Cross-build for every Raspberry Pi (Pi 1, Zero, Zero W: ARMv6, 32-bit) from Debian.
# Debian's armel port (soft-float EABI) runs on ARMv6; Debian's armhf needs ARMv7.
# Target libraries come from Debian's multiarch packages (package:armel); where a package
# cannot be co-installed with the host's, scripts/setup-cross.sh unpacks it under
# QUASTRON_CROSS_SYSROOT. Binaries run here under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUASTRON_CROSS_TRIPLET arm-linux-gnueabi)
set(CMAKE_C_COMPILER ${QUASTRON_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUASTRON_CROSS_TRIPLET}-g++)
set(CMAKE_C_FLAGS_INIT "-march=armv6 -marm")
set(CMAKE_CXX_FLAGS_INIT "-march=armv6 -marm")
# Test programs run on the Pi Zero's and Pi 1's own core, not qemu's default CPU, which also
# executes ARMv7 instructions an ARMv6 core does not have.
set(QUASTRON_CROSS_CPU arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
