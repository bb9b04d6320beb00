// Sending one FlashRequest down the kernel route.
#pragma once

#include "protocol/FlashRecords.h"
#include "platform/Platform.h"

namespace splash {

// Every kernel request goes the same way: the record as input, no output
// buffer; results come back through the record's addresses.
BOOL SendKernelRequest(Platform& os, FlashRequest& request);

}  // namespace splash
