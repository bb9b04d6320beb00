#include <cstring>

#include "system/flash/FlashMedia.h"
#include "system/platform/LogMessages.h"
#include "system/platform/Utf16Strings.h"
#include "system/splash/SplashUpdate.h"

namespace splash {

namespace {

constexpr char16_t kPrefix[] = u"\\usbdisk\\";
constexpr char16_t kExtension[] = u".bmp";
constexpr std::size_t kExtensionChars = 4;

// Checks the path and writes it. The caller tears the context down.
BOOL ValidateAndWrite(UpdateContext& ctx, char16_t* path) {
    const std::size_t length = WideLength(path);
    if (length < MIN_PICTURE_PATH_CHARS) {
        ctx.LogPrintf(kPathTooShort);
        return FALSE;
    }
    // A command line can be longer than any path; it must not reach the working copy.
    if (length > MAX_PATH - 1) {
        ctx.LogPrintf(kPathTooLong);
        return FALSE;
    }

    char16_t working[MAX_PATH];
    WideLower(path);
    std::memcpy(working, path, (length + 1) * sizeof(char16_t));

    if (WideFind(working, kPrefix) != working) {
        ctx.LogPrintf(kPathWithoutPrefix);
        return FALSE;
    }
    if (!WideEqual(working + length - kExtensionChars, kExtension)) {
        ctx.LogPrintf(kPathWithoutExtension);
        return FALSE;
    }

    if (!Nand_Init(ctx)) {
        ctx.LogPrintf(kFlashNotReady);
        return FALSE;
    }
    ctx.LogPrintf(kUpdateStarts);
    if (!Nand_UpdateSplash(ctx, working)) {
        ctx.LogPrintf(kUpdateFailed);
        return FALSE;
    }
    ctx.LogPrintf(kUpdateDone);
    // Give the flash layer time to settle before the user resets the board.
    ctx.TargetPlatform().Sleep(100);
    return TRUE;
}

}  // namespace

BOOL RunSplashUpdate(UpdateContext& ctx, char16_t* path) {
    const BOOL result = ValidateAndWrite(ctx, path);
    ReleaseNandBuffers(ctx);
    ReleaseFlashRoute(ctx);
    ctx.Nand().Initialized = FALSE;
    return result;
}

}  // namespace splash
