/*
 * Recognises a picture by its first bytes, then has stb_image decode it from memory into four
 * bytes a pixel. Each failure becomes a PictureDecodeError whose text names the kind once it is
 * known, and the library's buffer is copied into the result and then freed.
 */
#include "PictureDecoding.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

#include "StbLibraries.h"

namespace splash::tool {

namespace {

// The kind a file's first bytes name, by the same signatures stb_image goes by.
const char* KindOf(std::span<const std::uint8_t> file) {
    // The length is compared first, so a file shorter than the signature is never read past its
    // end.
    const auto startsWith = [file](std::initializer_list<std::uint8_t> signature) {
        return file.size() >= signature.size() && std::equal(signature.begin(), signature.end(), file.begin());
    };
    if (startsWith({0x89, 'P', 'N', 'G'})) return "PNG";
    if (startsWith({0xFF, 0xD8})) return "JPEG";
    if (startsWith({'G', 'I', 'F', '8'})) return "GIF";
    if (startsWith({'B', 'M'})) return "BMP";
    return nullptr;
}

}  // namespace

RgbaPicture DecodePicture(std::span<const std::uint8_t> file) {
    const char* kind = KindOf(file);
    if (kind == nullptr) throw PictureDecodeError("not a PNG, JPEG, GIF or BMP picture");
    // stb_image takes the length as an int, so a larger file must be refused before the cast
    // below.
    if (file.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw PictureDecodeError(std::string("a ") + kind + " file too large to decode (" +
                                 std::to_string(file.size()) + " bytes)");
    }
    int width = 0, height = 0, channels = 0;
    // The 4 asks for red, green, blue and alpha whatever the file stores; `channels` receives the
    // file's own count and is not used. The deleter frees the buffer on every way out, even if the
    // copy below throws.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw PictureDecodeError(std::string("a ") + kind + " picture that cannot be decoded" +
                                 (reason != nullptr && *reason != '\0' ? std::string(": ") + reason : std::string()));
    }
    RgbaPicture picture;
    picture.size = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    // Widened before multiplying, so the product is not cut to 32 bits where size_t is wider.
    const std::size_t bytes = std::size_t{picture.size.width} * picture.size.height * 4;
    picture.pixels.assign(pixels.get(), pixels.get() + bytes);
    return picture;
}

}  // namespace splash::tool
