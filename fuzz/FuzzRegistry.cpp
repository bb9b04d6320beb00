// registry.reg's reader on any text, and a write-back of what the program
// writes at every start: an unchanged file comes back byte for byte, the
// value set reads back, and the saved file reads back the same.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTempDir.h"
#include "targets/board/RegistryHive.h"

namespace {

constexpr const char* kKeys[] = {
    "Software\\Microsoft\\Shell",
    "Software\\Microsoft\\Shell\\FileExplorer",
    "Software\\Microsoft\\Shell\\FileExplorer\\Settings",
};

// A name or value as a caller might give one: printable, without line breaks.
std::string Printable(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) text += static_cast<char>(0x20 + b % 0x5F);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace splash::board;
    splash::fuzz::FuzzInput in(data, size);
    const std::uint8_t mode = in.Byte();
    const std::string name = Printable(in.Take(in.Byte() % 16));
    const std::string value = Printable(in.Take(in.Byte() % 32));
    const std::span<const std::uint8_t> body = in.Rest();
    const std::string text(body.begin(), body.end());

    const std::filesystem::path file = splash::fuzz::FuzzTempDir() / "registry.reg";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    RegistryHive hive = RegistryHive::Load(file);
    FUZZ_CHECK(hive.Text() == (text.empty() ? std::string("REGEDIT4\n\n") : text),
               "an unchanged registry is not kept byte for byte");

    // As the program does at start: open or create each key, then set ShowExt.
    for (const char* key : kKeys) {
        hive.CreateKey(key);
        FUZZ_CHECK(hive.KeyExists(key), "a created key does not exist");
    }
    const std::uint32_t dword = (mode & 1) ? 1u : static_cast<std::uint32_t>(size);
    hive.SetDword(kKeys[2], "ShowExt", dword);
    char expected[32];
    std::snprintf(expected, sizeof expected, "dword:%08x", static_cast<unsigned>(dword));
    FUZZ_CHECK(hive.ValueText(kKeys[2], "showext") == std::string(expected), "the value set does not read back");
    if (mode & 2) {
        hive.SetString(kKeys[mode >> 6 & 1], name, value);
        FUZZ_CHECK(hive.ValueText(kKeys[mode >> 6 & 1], name).has_value(), "a string value set does not read back");
    }

    const std::string written = hive.Text();
    hive.Save();
    const RegistryHive reread = RegistryHive::Load(file);
    FUZZ_CHECK(reread.Text() == written, "the saved registry reads back as other text");
    FUZZ_CHECK(reread.ValueText(kKeys[2], "ShowExt") == std::string(expected), "the saved value does not read back");
    for (const char* key : kKeys) FUZZ_CHECK(reread.KeyExists(key), "a saved key does not read back");
    if (mode & 2) {
        FUZZ_CHECK(reread.ValueText(kKeys[mode >> 6 & 1], name) == hive.ValueText(kKeys[mode >> 6 & 1], name),
                   "a saved string value reads back otherwise");
    }
    return 0;
}
