#include "system/platform/TargetMapping.h"

#include "system/platform/Platform.h"

namespace splash {

TargetMapping::TargetMapping(Platform& platform, const void* buffer, std::size_t bytes)
    : platform_(platform),
      address_(buffer == nullptr ? 0 : platform.MapTargetBuffer(buffer, bytes)) {}

TargetMapping::~TargetMapping() {
    if (address_ != 0) platform_.UnmapTargetBuffer(address_);
}

}  // namespace splash
