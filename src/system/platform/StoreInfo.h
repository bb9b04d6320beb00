// The storage manager's store-information record, as the store search fills it.
#pragma once

#include <cstddef>

#include "system/platform/PlatformTypes.h"

namespace splash {

inline constexpr std::size_t DEVICENAMESIZE = 8;
inline constexpr std::size_t STORENAMESIZE = 32;

// 240 bytes on the board. The system reads only the size and the two names;
// the rest of the record (device class, sizes, times, counts) is carried as is.
struct STOREINFO {
    DWORD cbSize;
    char16_t szDeviceName[DEVICENAMESIZE];
    char16_t szStoreName[STORENAMESIZE];
    BYTE rest[156];
};

static_assert(sizeof(STOREINFO) == 240);
static_assert(offsetof(STOREINFO, szDeviceName) == 4);
static_assert(offsetof(STOREINFO, szStoreName) == 20);

}  // namespace splash
