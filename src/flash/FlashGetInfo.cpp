#include <cstring>

#include "flash/FlashMedia.h"
#include "protocol/IoControlCodes.h"
#include "flash/KernelRequest.h"
#include "platform/TargetMapping.h"

namespace splash {

namespace {

BOOL ReadInfoByKernel(Platform& os, FlashInfo* info) {
    std::uint32_t infoSize = sizeof(FlashInfo);
    const TargetMapping data(os, info, sizeof(FlashInfo));
    const TargetMapping aux(os, &infoSize, sizeof(infoSize));
    FlashRequest request{};
    request.Opcode = FLASH_OP_GET_INFO;
    request.DataBuffer = data.address();
    request.AuxBuffer = aux.address();
    return SendKernelRequest(os, request);
}

}  // namespace

BOOL FMD_GetInfo(UpdateContext& ctx, FlashInfo* out) {
    NandContext& nand = ctx.Nand();
    Platform& os = ctx.Os();

    if (nand.CachedFlashInfo == nullptr) {
        nand.CachedFlashInfo = static_cast<FlashInfo*>(os.Allocate(sizeof(FlashInfo)));
        if (nand.CachedFlashInfo == nullptr) {
            ctx.LogPrintf(u"FMD_GetInfo: allocate FlashInfo failed!\r\n");
            ReleaseFlashRoute(ctx);
            return FALSE;
        }
        if (!ReadInfoByKernel(os, nand.CachedFlashInfo)) {
            // No kernel route on this board: the NAND driver is the other way.
            nand.DriverHandle = OpenNandDriver(ctx);
            if (nand.DriverHandle == NULL_HANDLE) {
                ctx.LogPrintf(u"FMD_GetInfo: No NandFlash Driver\r\n");
                ReleaseFlashRoute(ctx);
                return FALSE;
            }
            if (!os.DeviceIoControl(nand.DriverHandle, IOCTL_NAND_GET_INFO, nullptr, 0,
                                    nand.CachedFlashInfo, sizeof(FlashInfo), nullptr, nullptr)) {
                ctx.LogPrintf(u"FMD_GetInfo: Get NandFlash Info Failed %d\r\n", os.GetLastError());
                ReleaseFlashRoute(ctx);
                return FALSE;
            }
        }
        ctx.LogPrintf(u"FMD_GetInfo: Get NandFlash Info successfully\r\n");
    }

    if (out != nullptr) std::memcpy(out, nand.CachedFlashInfo, sizeof(FlashInfo));
    return TRUE;
}

void ReleaseFlashRoute(UpdateContext& ctx) {
    NandContext& nand = ctx.Nand();
    if (IsOpenHandle(nand.DriverHandle)) {
        ctx.Os().CloseHandle(nand.DriverHandle);
        nand.DriverHandle = NULL_HANDLE;
    }
    if (nand.CachedFlashInfo != nullptr) {
        ctx.Os().Release(nand.CachedFlashInfo);
        nand.CachedFlashInfo = nullptr;
    }
}

}  // namespace splash
