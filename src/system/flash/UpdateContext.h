// What the flash and splash operations need of the object they work for.
#pragma once

#include <span>

#include "system/flash/NandContext.h"
#include "system/platform/MessageFormat.h"
#include "system/platform/Platform.h"

namespace splash {

// The update dialog is this context: it owns the NandContext and the message
// log. The operations take it as their first argument.
class UpdateContext {
public:
    // printf-style reporting; see system/platform/MessageFormat.h for the conversions.
    template <typename... Args>
    int LogPrintf(const char16_t* format, const Args&... args) {
        const FormatArg packed[] = {FormatArg(args)..., FormatArg(0)};
        return LogFormatted(format, std::span<const FormatArg>(packed, sizeof...(Args)));
    }

    virtual int LogFormatted(const char16_t* format, std::span<const FormatArg> args) = 0;
    virtual NandContext& Nand() = 0;
    virtual Platform& TargetPlatform() = 0;

protected:
    ~UpdateContext() = default;
};

}  // namespace splash
