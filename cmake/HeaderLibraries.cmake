# The header-only Debian libraries (JSON, command-line options), each through an
# include directory of its own. Their headers live one directory deep in the
# host's /usr/include, and -isystem /usr/include would put the host's C headers
# before a cross compiler's own (mingw's): the include root given to the
# compiler is a directory in the build tree that holds only a link to the
# library's directory.
function(splash_header_library target header)
  string(MAKE_C_IDENTIFIER "${target}_INCLUDE_DIR" root)
  find_path(${root} ${header} REQUIRED)
  get_filename_component(top ${header} DIRECTORY)
  set(linked ${CMAKE_BINARY_DIR}/header-libraries/${target})
  file(MAKE_DIRECTORY ${linked})
  if(NOT IS_SYMLINK ${linked}/${top})
    file(CREATE_LINK ${${root}}/${top} ${linked}/${top} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${linked})
endfunction()

splash_header_library(splash_nlohmann_json nlohmann/json.hpp)
splash_header_library(splash_cli11 CLI/CLI.hpp)
