// Sending one FlashRequest down the kernel route.
#pragma once

#include "system/platform/Platform.h"
#include "system/protocol/FlashRecords.h"
#include "system/protocol/IoControlCodes.h"

namespace splash {

// Every kernel request goes the same way: the record as input, no output
// buffer; results come back through the record's addresses.
inline BOOL SendKernelRequest(Platform& platform, FlashRequest& request) {
    return platform.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &request, sizeof(request), nullptr, 0, nullptr);
}

}  // namespace splash
