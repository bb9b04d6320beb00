#include "system/flash/FlashMedia.h"
#include "system/platform/LogMessages.h"
#include "system/platform/Utf16Strings.h"

namespace splash {

namespace {

constexpr char16_t kNandStoreName[] = u"NANDFS";

}  // namespace

HANDLE OpenNandDriver(UpdateContext& ctx) {
    Platform& platform = ctx.TargetPlatform();

    STOREINFO info{};
    info.cbSize = sizeof(STOREINFO);
    const HANDLE search = platform.FindFirstStore(&info);
    if (search == INVALID_HANDLE_VALUE) {
        ctx.LogPrintf(kFindFirstStoreFailed);
        return NULL_HANDLE;
    }

    // The first store of exactly this name is taken; the record is refilled in place.
    while (!WideEqual(info.szStoreName, kNandStoreName)) {
        if (!platform.FindNextStore(search, &info)) {
            platform.CloseHandle(search);
            ctx.LogPrintf(kNandStoreNotFound);
            return NULL_HANDLE;
        }
    }

    ctx.LogPrintf(kNandStoreDevice, info.szDeviceName);
    const HANDLE store = platform.OpenStore(info.szDeviceName);
    if (store == INVALID_HANDLE_VALUE) {
        ctx.LogPrintf(kOpenStoreFailed, info.szDeviceName);
        platform.CloseHandle(search);
        return NULL_HANDLE;
    }
    // Opening the store only proves the device is there.
    platform.CloseHandle(store);
    platform.CloseHandle(search);

    const HANDLE driver = platform.CreateFileW(info.szDeviceName, GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, NULL_HANDLE);
    if (driver == INVALID_HANDLE_VALUE) {
        ctx.LogPrintf(kDriverOpenFailed, info.szDeviceName);
        return NULL_HANDLE;
    }
    ctx.LogPrintf(kDriverOpened, info.szDeviceName, HandleValue(driver));
    return driver;
}

}  // namespace splash
