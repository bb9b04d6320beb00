// What GetLastError tells over a double that answers some calls itself and
// sends the rest to the board under it: its own error after a failure it
// answered, the board's after a call the board answered.
#pragma once

#include <optional>

#include "system/platform/Platform.h"

namespace splash::testing {

class LastError {
public:
    explicit LastError(Platform& board) : board_(board) {}

    // A failure the double answered itself.
    void Fail(DWORD error) { own_ = error; }
    // A call that goes to the board, whose error counts from now on.
    template <class Call>
    auto Forwarded(Call call) {
        own_.reset();
        return call();
    }
    DWORD Get() const { return own_ ? *own_ : board_.GetLastError(); }

private:
    Platform& board_;
    std::optional<DWORD> own_;
};

}  // namespace splash::testing
