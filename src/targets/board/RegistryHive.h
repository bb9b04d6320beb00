// registry.reg: the registry values the program has written, as REGEDIT4 text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace splash::board {

// The part of the registry under HKEY_CURRENT_USER that lives in one file.
// Key paths are relative to HKEY_CURRENT_USER ("Software\Microsoft\Shell",
// "" for the root) and compared without regard to case (CaseFold.h); value
// names likewise ("" is the key's default value, written @).
//
// The file is kept line for line: every line that is not changed is written
// back byte for byte, keys of other roots and values of types this class
// does not write included, in the file's own line endings.
class RegistryHive {
public:
    // The program writes one value; a hive of this size is far beyond any
    // board's, and a larger file is refused before it is read.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{16} << 20;

    // A missing file is an empty registry. Throws BoardError when the file
    // exists but cannot be read, or holds more than kMaxFileBytes.
    static RegistryHive Load(const std::filesystem::path& file);

    const std::filesystem::path& path() const { return path_; }

    // A key exists when a section names it or a key below it.
    bool KeyExists(std::string_view key) const;
    // Adds an empty section for a key that does not exist yet, after all
    // others. True when it was created, false when it existed already.
    bool CreateKey(std::string_view key);

    // `"Name"=dword:0000000a`, in place of the value of that name: the first
    // line of it (in any section of the key) takes the new value and every
    // later one, which a reader would take instead, is removed.
    void SetDword(std::string_view key, std::string_view name, std::uint32_t value);
    // `"Name"="text"`, with backslashes and quotes escaped.
    void SetString(std::string_view key, std::string_view name, std::string_view value);

    // What follows the '=' of a value as the file has it, e.g. "dword:00000001";
    // of the last line of that name, as a reader takes it.
    std::optional<std::string> ValueText(std::string_view key, std::string_view name) const;

    // The whole file as it would be written.
    std::string Text() const;
    // Replaces the file atomically (a temporary in the same directory,
    // synced, then renamed), unless it already holds exactly Text(): a value
    // set to what it was leaves the file, its inode and the disk alone.
    // Throws BoardError when it cannot.
    void Save();

private:
    struct Section {
        std::optional<std::string> key;  // none for a root other than HKEY_CURRENT_USER
        std::vector<std::string> lines;  // the header first; each line with its own ending
    };

    explicit RegistryHive(std::filesystem::path file);
    void Parse(const std::string& text);
    Section& SectionFor(std::string_view key);
    void SetValueLine(std::string_view key, std::string_view name, const std::string& valueText);
    std::string Terminated(std::string line) const;

    std::filesystem::path path_;
    // The file's text as last loaded or saved; none while there is no file.
    std::optional<std::string> onDisk_;
    std::string lineEnding_ = "\n";
    std::vector<std::string> preamble_;  // the lines before the first section
    std::vector<Section> sections_;
};

}  // namespace splash::board
