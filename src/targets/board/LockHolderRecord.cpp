#include "targets/board/LockHolderRecord.h"

#include <charconv>
#include <utility>
#include <vector>

#include "text/EscapedInput.h"

namespace splash::board {

namespace {

// A program's name and a 64-bit number, with room to spare.
constexpr std::size_t kMaxRecordBytes = 128;

std::string& HolderProgram() {
    static std::string program = "splash-update";
    return program;
}

}  // namespace

void NameLockHolder(std::string program) { HolderProgram() = std::move(program); }

LockHolder ThisLockHolder() { return {HolderProgram(), os::CurrentProcessId()}; }

std::string HolderRecord(const LockHolder& holder) {
    return holder.program + " " + std::to_string(holder.processId) + "\n";
}

std::optional<LockHolder> ParseHolderRecord(std::string_view text) {
    // The line ending comes last: a record without it is one cut short.
    if (text.size() > kMaxRecordBytes || !text.ends_with('\n')) return std::nullopt;
    text.remove_suffix(1);
    if (text.find('\n') != std::string_view::npos) return std::nullopt;
    const std::size_t space = text.rfind(' ');
    if (space == std::string_view::npos || space == 0) return std::nullopt;
    const std::string_view digits = text.substr(space + 1);
    LockHolder holder{std::string(text.substr(0, space)), 0};
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), holder.processId);
    if (error != std::errc() || end != digits.data() + digits.size() || holder.processId == 0) return std::nullopt;
    return holder;
}

std::string HolderText(const LockHolder& holder) {
    return text::Abbreviated(holder.program) + " (process " + std::to_string(holder.processId) + ")";
}

bool WriteHolderRecord(os::HostFile& file) {
    std::error_code error;
    const std::optional<std::uint64_t> size = file.Size(error);
    if (!size || *size > kMaxRecordBytes) return false;
    // Emptied first: a program that reads it meanwhile finds no record, never
    // a mix of the last holder's and this one's.
    const std::string record = HolderRecord(ThisLockHolder());
    if (!file.SetSize(0, error)) return false;
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    if (!file.WriteAt(bytes, 0, error)) {
        file.SetSize(0, error);
        return false;
    }
    return true;
}

void ClearHolderRecord(os::HostFile& file) noexcept {
    std::error_code ignored;
    file.SetSize(0, ignored);
}

std::optional<LockHolder> ReadHolderRecord(const os::HostFile& file) {
    std::error_code error;
    const std::optional<std::uint64_t> size = file.Size(error);
    if (!size || *size == 0 || *size > kMaxRecordBytes) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
    // A file cut meanwhile reads short: no record then either.
    if (!file.ReadAt(bytes, 0, error)) return std::nullopt;
    return ParseHolderRecord(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace splash::board
