// A live buffer named by a target address for the length of one request.
#pragma once

#include <cstddef>

#include "system/platform/TargetAddress.h"

namespace splash {

class Platform;

// Maps a live buffer to a target address for as long as the object lives,
// so that a request record can name it. A null buffer maps to the null address.
class TargetMapping {
public:
    TargetMapping(Platform& platform, const void* buffer, std::size_t bytes);
    ~TargetMapping();
    TargetMapping(const TargetMapping&) = delete;
    TargetMapping& operator=(const TargetMapping&) = delete;

    TargetAddress address() const { return address_; }

private:
    Platform& platform_;
    TargetAddress address_;
};

}  // namespace splash
