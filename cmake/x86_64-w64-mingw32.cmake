# Cross build for 64-bit Windows with mingw-w64, POSIX threads (std::thread and std::mutex
# need them). The programs and tests run under Wine (cmake/WineEmulator.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
# The header-only libraries (JSON, options, UTF-8) are the host's and serve any target.
# They are found in directories of their own: /usr/include itself would put the host's C
# headers before mingw's.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Each program carries the compiler's run-time libraries (C++, gcc, winpthreads) inside
# itself, so that it runs without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
