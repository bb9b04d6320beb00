// The platform's basic types, with the widths they have on the board.
#pragma once

#include <cstdint>

namespace splash {

using BOOL = std::int32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using UINT = std::uint32_t;
using REGSAM = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A handle is an opaque word. Null and INVALID_HANDLE_VALUE are two different
// "no handle" values: some calls answer a failure with one, some with the other.
enum class HANDLE : std::uintptr_t {};
inline constexpr HANDLE NULL_HANDLE{0};
inline constexpr HANDLE INVALID_HANDLE_VALUE{~std::uintptr_t{0}};

// True for a handle that refers to something open.
constexpr bool IsOpenHandle(HANDLE handle) {
    return handle != NULL_HANDLE && handle != INVALID_HANDLE_VALUE;
}

// The handle's value as a 32-bit word, as it is shown in messages.
constexpr std::uint32_t HandleValue(HANDLE handle) {
    return static_cast<std::uint32_t>(static_cast<std::uintptr_t>(handle));
}

enum class HKEY : std::uintptr_t {};
inline constexpr HKEY NULL_HKEY{0};
inline constexpr HKEY HKEY_CURRENT_USER{0x80000001u};

// File access.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Error codes.
inline constexpr DWORD NO_ERROR = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;

// Registry.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003Fu;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

}  // namespace splash
