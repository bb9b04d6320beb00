#include <cstring>

#include "system/flash/FlashMedia.h"
#include "system/protocol/IoControlCodes.h"
#include "system/flash/KernelRequest.h"
#include "system/platform/LogMessages.h"
#include "system/platform/TargetMapping.h"

namespace splash {

namespace {

BOOL ReadInfoByKernel(Platform& platform, FlashInfo* info) {
    std::uint32_t infoSize = sizeof(FlashInfo);
    const TargetMapping data(platform, info, sizeof(FlashInfo));
    const TargetMapping aux(platform, &infoSize, sizeof(infoSize));
    FlashRequest request{};
    request.Opcode = FLASH_OP_GET_INFO;
    request.DataBuffer = data.address();
    request.AuxBuffer = aux.address();
    return SendKernelRequest(platform, request);
}

}  // namespace

BOOL FMD_GetInfo(UpdateContext& ctx, FlashInfo* out) {
    NandContext& nand = ctx.Nand();
    Platform& platform = ctx.TargetPlatform();

    if (nand.CachedFlashInfo == nullptr) {
        nand.CachedFlashInfo = static_cast<FlashInfo*>(platform.Allocate(sizeof(FlashInfo)));
        if (nand.CachedFlashInfo == nullptr) {
            ctx.LogPrintf(kGetInfoAllocateFailed);
            ReleaseFlashRoute(ctx);
            return FALSE;
        }
        if (!ReadInfoByKernel(platform, nand.CachedFlashInfo)) {
            // No kernel route on this board: the NAND driver is the other way.
            nand.DriverHandle = OpenNandDriver(ctx);
            if (nand.DriverHandle == NULL_HANDLE) {
                ctx.LogPrintf(kGetInfoNoDriver);
                ReleaseFlashRoute(ctx);
                return FALSE;
            }
            if (!platform.DeviceIoControl(nand.DriverHandle, IOCTL_NAND_GET_INFO, nullptr, 0,
                                    nand.CachedFlashInfo, sizeof(FlashInfo), nullptr, nullptr)) {
                ctx.LogPrintf(kGetInfoDriverFailed, platform.GetLastError());
                ReleaseFlashRoute(ctx);
                return FALSE;
            }
        }
        ctx.LogPrintf(kGetInfoDone);
    }

    if (out != nullptr) std::memcpy(out, nand.CachedFlashInfo, sizeof(FlashInfo));
    return TRUE;
}

void ReleaseFlashRoute(UpdateContext& ctx) {
    NandContext& nand = ctx.Nand();
    if (IsOpenHandle(nand.DriverHandle)) {
        ctx.TargetPlatform().CloseHandle(nand.DriverHandle);
        nand.DriverHandle = NULL_HANDLE;
    }
    if (nand.CachedFlashInfo != nullptr) {
        ctx.TargetPlatform().Release(nand.CachedFlashInfo);
        nand.CachedFlashInfo = nullptr;
    }
}

}  // namespace splash
