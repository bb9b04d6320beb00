// Debian's header-only stb libraries, as the tool uses them: pictures decoded
// from memory and PNG files encoded to memory, so that every file is opened
// by the tool itself, with its own paths (UTF-8 on Windows too) and its own
// error messages. StbImplementation.cpp compiles their code, once.
#pragma once

#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
// Its reasons for a picture it cannot decode in words for a person ("Corrupt PNG").
#define STBI_FAILURE_USERMSG
// The kinds `picture` takes; the others that stb_image reads (TGA, PSD, HDR,
// PIC, PNM) are left out.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>
