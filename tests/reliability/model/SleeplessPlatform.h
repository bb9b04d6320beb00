// The board's platform with one change: Sleep is recorded, not slept, so
// that hundreds of updates run in seconds. Every other call goes to the
// board unchanged.
#pragma once

#include <vector>

#include "system/platform/PlatformWrapper.h"

namespace splash::reliability {

class SleeplessPlatform : public PlatformWrapper {
public:
    using PlatformWrapper::PlatformWrapper;

    const std::vector<DWORD>& sleeps() const { return sleeps_; }

    void Sleep(DWORD milliseconds) override { sleeps_.push_back(milliseconds); }

private:
    std::vector<DWORD> sleeps_;
};

}  // namespace splash::reliability
