#include <cstring>

#include "system/flash/FlashMedia.h"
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
        ctx.LogPrintf(u"The input parameter should be like <\\usbdisk\\xxx.bmp>\n");
        return FALSE;
    }
    // A command line can be longer than any path; it must not reach the working copy.
    if (length > MAX_PATH - 1) {
        ctx.LogPrintf(u"The input parameter is required to be at most 259 characters long\n");
        return FALSE;
    }

    char16_t working[MAX_PATH];
    WideLower(path);
    std::memcpy(working, path, (length + 1) * sizeof(char16_t));

    if (WideFind(working, kPrefix) != working) {
        ctx.LogPrintf(u"The input parameter is required to begin with <\\usbdisk\\******>\n");
        return FALSE;
    }
    if (!WideEqual(working + length - kExtensionChars, kExtension)) {
        ctx.LogPrintf(u"The input parameter is required to end with <******.bmp>\n");
        return FALSE;
    }

    if (!Nand_Init(ctx)) {
        ctx.LogPrintf(u"Make sure that BinFS is installed, which is reuired by the program!\n");
        return FALSE;
    }
    ctx.LogPrintf(u"start to update splash...\n");
    if (!Nand_UpdateSplash(ctx, working)) {
        ctx.LogPrintf(u"splash upadte failed!\n");
        return FALSE;
    }
    ctx.LogPrintf(u"Update is done, reset the system please.\n");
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
