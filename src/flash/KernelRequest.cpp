#include "flash/KernelRequest.h"

#include "protocol/IoControlCodes.h"

namespace splash {

BOOL SendKernelRequest(Platform& os, FlashRequest& request) {
    return os.KernelIoControl(IOCTL_HAL_NAND_REQUEST, &request, sizeof(request), nullptr, 0,
                              nullptr);
}

}  // namespace splash
