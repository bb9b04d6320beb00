// How the dialog looks while an update runs on its one thread: the wait
// cursor, and controls that show they take no input.
#pragma once

#include <vector>

#include "front/dialog/windows/Win32Calls.h"

namespace splash::dialog::windows {

// While it lives: the wait cursor, and each of `controls` that was enabled
// disabled; the dialog painted at once, so that the look shows before the
// work begins. On its end the input that came in meanwhile is dropped (the
// thread handed none of it on, and a click queued on Update would run the
// update again), and all is as it was, the focus included.
class BusyLook {
public:
    BusyLook(calls::WindowHandle dialog, const std::vector<calls::WindowHandle>& controls);
    ~BusyLook();
    BusyLook(const BusyLook&) = delete;
    BusyLook& operator=(const BusyLook&) = delete;

private:
    std::vector<calls::WindowHandle> disabled_;
    calls::WindowHandle focus_;
    calls::CursorHandle cursor_;
};

}  // namespace splash::dialog::windows
