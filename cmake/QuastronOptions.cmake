# Compiler settings shared by every target of the project.
# quastron_options: warnings as errors (and the sanitizers when asked for).
add_library(quastron_options INTERFACE)
target_compile_options(quastron_options INTERFACE -Wall -Wextra -Werror)
if(QUASTRON_SANITIZE)
  target_compile_options(quastron_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(quastron_options INTERFACE -fsanitize=address,undefined)
endif()

# A static build links every program with -static. Nothing of the C library that needs the
# dynamic loader at run time (name services, dlopen, iconv modules) may be used then: the link
# fails on such a call (-Werror turns glibc's "statically linked applications requires at
# runtime the shared libraries" warning into an error).
if(QUASTRON_STATIC)
  if(QUASTRON_SANITIZE)
    message(FATAL_ERROR "QUASTRON_STATIC and QUASTRON_SANITIZE do not go together: the sanitizers' runtimes are shared libraries")
  endif()
  target_link_options(quastron_options INTERFACE -static LINKER:--fatal-warnings)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    # Every BCM2835 core (ARM1176JZF-S) has a VFPv2 unit. With a soft-float toolchain (armel),
    # softfp keeps its calling convention, so its C library links in, while floating point
    # runs on the unit instead of in library routines. A hard-float toolchain uses it already.
    include(CheckCSourceCompiles)
    check_c_source_compiles("#ifdef __ARM_PCS_VFP\n#error hard-float calling convention\n#endif\nint main(void) { return 0; }"
                            QUASTRON_SOFT_FLOAT_ABI)
    if(QUASTRON_SOFT_FLOAT_ABI)
      target_compile_options(quastron_options INTERFACE -mfpu=vfp -mfloat-abi=softfp)
    endif()
  endif()
endif()
