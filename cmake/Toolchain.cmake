# Compiler settings shared by every target: warnings, ccache, sanitizers.

find_program(ZELK_CCACHE ccache)
if(ZELK_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${ZELK_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${ZELK_CCACHE}")
endif()

add_compile_options(-Wall -Wextra)

if(ZELK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ZELK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZELK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZELK_SANITIZE must be empty, address or thread")
endif()
