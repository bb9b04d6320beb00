// The code of the stb libraries, in a file of its own: CMakeLists.txt
// compiles it without the project's warnings (it is the library's code, not
// the project's) and outside the unity build, whose other files must not see
// the libraries' private names.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "StbLibraries.h"
