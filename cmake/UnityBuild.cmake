# Unity builds: each target's sources are compiled together as one unit, so that the headers
# they share (the standard library's, GoogleTest's, Qt's, the JSON and option libraries) are
# read, and their inline code compiled, once per target rather than once per file; a build
# costs a fraction of the CPU time. One unit per target rather than CMake's default of eight
# files: the larger targets' second and third units read those headers again, about a tenth of
# a build's CPU time, and a two-core machine has no use for the extra units' parallelism. A name kept private to one file (an unnamed namespace, a static) must therefore be
# unique in its target, and a file that includes <windows.h> is compiled on its own: the
# project keeps that header and the system's own names (HANDLE, the message constants) in
# separate files, and a unit would join them.
option(SPLASH_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(CMAKE_UNITY_BUILD ${SPLASH_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)  # 0: all of a target's sources in one unit

# Called once every target is defined: marks the sources that include <windows.h>, in the
# targets of `directory` and the directories below it, to be compiled on their own.
function(splash_keep_windows_sources_apart directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.cpp$" OR source MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE file)
      file(STRINGS ${file} includes REGEX "^#include <windows\\.h>")
      if(includes)
        set_source_files_properties(${file} TARGET_DIRECTORY ${target}
                                    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    splash_keep_windows_sources_apart(${subdirectory})
  endforeach()
endfunction()
