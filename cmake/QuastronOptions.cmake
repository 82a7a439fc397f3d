# Compiler settings shared by every target of the project.
# quastron_options: warnings as errors (and the sanitizers when asked for).
add_library(quastron_options INTERFACE)
target_compile_options(quastron_options INTERFACE -Wall -Wextra -Werror)
if(QUASTRON_SANITIZE)
  target_compile_options(quastron_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(quastron_options INTERFACE -fsanitize=address,undefined)
endif()
