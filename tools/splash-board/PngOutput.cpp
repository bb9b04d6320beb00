#include "PngOutput.h"

#include <stdexcept>

#include "StbLibraries.h"

namespace splash::tool {

namespace {

void WriteTo(void* context, void* data, int size) {
    static_cast<std::ostream*>(context)->write(static_cast<const char*>(data), size);
}

}  // namespace

void WritePng(std::ostream& out, const RgbPicture& picture) {
    constexpr int kChannels = 3;
    const int width = static_cast<int>(picture.size.width);
    if (!stbi_write_png_to_func(WriteTo, &out, width, static_cast<int>(picture.size.height), kChannels,
                                picture.pixels.data(), width * kChannels)) {
        throw std::runtime_error("the PNG could not be encoded (out of memory)");
    }
}

}  // namespace splash::tool
