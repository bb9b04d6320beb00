#include "targets/board/RegistryHive.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "os/HostFile.h"
#include "targets/board/AtomicFile.h"
#include "targets/board/BoardError.h"
#include "targets/board/CaseFold.h"

namespace splash::board {

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// A line without its ending.
std::string_view Content(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool Blank(std::string_view line) {
    return Content(line).find_first_not_of(" \t") == std::string_view::npos;
}

// The key a section header names under HKEY_CURRENT_USER; none for any
// other line, or a header of another root or of a deletion ("[-...]").
std::optional<std::string> HeaderKey(std::string_view line) {
    std::string_view text = Content(line);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    const std::optional<std::size_t> root = PrefixIgnoringCase(text, kRoot);
    if (!root) return std::nullopt;
    if (*root == text.size()) return std::string();
    if (text[*root] != '\\') return std::nullopt;
    return std::string(text.substr(*root + 1));
}

bool IsHeader(std::string_view line) {
    const std::string_view text = Content(line);
    return !text.empty() && text.front() == '[';
}

// The name of a value line (`"Name"=...` or `@=...`), unescaped, with the
// offset of what follows its '='; none for any other line.
std::optional<std::pair<std::string, std::size_t>> ValueName(std::string_view line) {
    const std::string_view text = Content(line);
    if (text.size() >= 2 && text[0] == '@' && text[1] == '=') return std::pair{std::string(), std::size_t{2}};
    if (text.empty() || text[0] != '"') return std::nullopt;
    std::string name;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            name += text[++i];
        } else if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '=') return std::pair{name, i + 2};
            return std::nullopt;
        } else {
            name += text[i];
        }
    }
    return std::nullopt;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string NameText(std::string_view name) { return name.empty() ? std::string("@") : Quoted(name); }

// A value whose line ends in a backslash goes on in the next line.
bool Continues(std::string_view line) {
    const std::string_view text = Content(line);
    return !text.empty() && text.back() == '\\';
}

// The end of the value whose line is lines[at]: past its continuation lines.
std::size_t ValueEnd(const std::vector<std::string>& lines, std::size_t at) {
    std::size_t end = at + 1;
    while (end < lines.size() && Continues(lines[end - 1])) ++end;
    return end;
}

bool KeyAtOrBelow(std::string_view sectionKey, std::string_view key) {
    if (key.empty()) return true;
    const std::optional<std::size_t> matched = PrefixIgnoringCase(sectionKey, key);
    return matched && (*matched == sectionKey.size() || sectionKey[*matched] == '\\');
}

}  // namespace

RegistryHive::RegistryHive(std::filesystem::path file) : path_(std::move(file)) {}

RegistryHive RegistryHive::Load(const std::filesystem::path& file) {
    RegistryHive hive(file);
    // Only nothing at all is an empty registry: a link, even one that points
    // nowhere, is refused by the read rather than replaced.
    if (!os::AnythingAt(file)) {
        hive.preamble_ = {"REGEDIT4\n", "\n"};
        return hive;
    }
    hive.onDisk_ = ReadTextFile(file, kMaxFileBytes);
    hive.Parse(*hive.onDisk_);
    return hive;
}

void RegistryHive::Parse(const std::string& text) {
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd != std::string::npos && firstEnd > 0 && text[firstEnd - 1] == '\r') lineEnding_ = "\r\n";

    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, next - start);
        start = next;
        if (IsHeader(line)) {
            sections_.push_back(Section{HeaderKey(line), {}});
        }
        (sections_.empty() ? preamble_ : sections_.back().lines).push_back(std::move(line));
    }
    if (preamble_.empty() && sections_.empty()) preamble_ = {"REGEDIT4\n", "\n"};
}

std::string RegistryHive::Terminated(std::string line) const { return line + lineEnding_; }

bool RegistryHive::KeyExists(std::string_view key) const {
    if (key.empty()) return true;
    for (const Section& section : sections_) {
        if (section.key && KeyAtOrBelow(*section.key, key)) return true;
    }
    return false;
}

RegistryHive::Section& RegistryHive::SectionFor(std::string_view key) {
    for (Section& section : sections_) {
        if (section.key && SameIgnoringCase(*section.key, key)) return section;
    }
    // The last line so far must end before another can follow it, and a
    // blank line parts two sections.
    std::vector<std::string>& last = sections_.empty() ? preamble_ : sections_.back().lines;
    if (!last.empty() && last.back().back() != '\n') last.back() += lineEnding_;
    if (!last.empty() && !Blank(last.back())) last.push_back(lineEnding_);
    const std::string header = key.empty() ? std::string(kRoot) : std::string(kRoot) + "\\" + std::string(key);
    sections_.push_back(Section{std::string(key), {Terminated("[" + header + "]")}});
    return sections_.back();
}

bool RegistryHive::CreateKey(std::string_view key) {
    if (KeyExists(key)) return false;
    SectionFor(key);
    return true;
}

void RegistryHive::SetValueLine(std::string_view key, std::string_view name, const std::string& valueText) {
    Section& section = SectionFor(key);
    const std::string line = NameText(name) + "=" + valueText;
    // A reader takes the last line of a value, in whichever section of the
    // key it stands: the first line found gets the new value, every later
    // one (a duplicate) goes, so that one line is left in their place.
    bool placed = false;
    for (Section& each : sections_) {
        if (!each.key || !SameIgnoringCase(*each.key, key)) continue;
        std::vector<std::string>& lines = each.lines;
        for (std::size_t i = 1; i < lines.size();) {
            const std::size_t end = ValueEnd(lines, i);
            const auto found = ValueName(lines[i]);
            if (!found || !SameIgnoringCase(found->first, name)) {
                i = end;
                continue;
            }
            const auto first = lines.begin() + static_cast<std::ptrdiff_t>(i);
            if (placed) {
                lines.erase(first, lines.begin() + static_cast<std::ptrdiff_t>(end));
                continue;
            }
            const bool terminated = lines[end - 1].back() == '\n';
            lines.erase(first + 1, lines.begin() + static_cast<std::ptrdiff_t>(end));
            lines[i] = terminated ? Terminated(line) : line;
            placed = true;
            ++i;
        }
    }
    if (placed) return;
    // After the section's last value, before the blank lines that end it, but
    // never where the line would be read as the last value's continuation.
    std::vector<std::string>& lines = section.lines;
    std::size_t at = lines.size();
    while (at > 1 && Blank(lines[at - 1]) && !Continues(lines[at - 2])) --at;
    if (lines[at - 1].back() != '\n') lines[at - 1] += lineEnding_;
    if (Continues(lines[at - 1])) {
        // A value that runs on to the end: an empty line ends it first.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lineEnding_);
        ++at;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Terminated(line));
}

void RegistryHive::SetDword(std::string_view key, std::string_view name, std::uint32_t value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
    SetValueLine(key, name, std::string("dword:") + digits);
}

void RegistryHive::SetString(std::string_view key, std::string_view name, std::string_view value) {
    SetValueLine(key, name, Quoted(value));
}

std::optional<std::string> RegistryHive::ValueText(std::string_view key, std::string_view name) const {
    // As a reader takes it: the last line of that name in any section of the key.
    std::optional<std::string> text;
    for (const Section& section : sections_) {
        if (!section.key || !SameIgnoringCase(*section.key, key)) continue;
        for (std::size_t i = 1; i < section.lines.size(); i = ValueEnd(section.lines, i)) {
            const auto found = ValueName(section.lines[i]);
            if (found && SameIgnoringCase(found->first, name)) {
                text = std::string(Content(section.lines[i]).substr(found->second));
            }
        }
    }
    return text;
}

std::string RegistryHive::Text() const {
    std::string text;
    for (const std::string& line : preamble_) text += line;
    for (const Section& section : sections_) {
        for (const std::string& line : section.lines) text += line;
    }
    return text;
}

void RegistryHive::Save() {
    std::string text = Text();
    if (text == onDisk_) return;
    WriteFileAtomically(path_, text);
    onDisk_ = std::move(text);
}

}  // namespace splash::board
