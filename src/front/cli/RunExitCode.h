// The exit code of a run that reached the board.
#pragma once

#include "front/cli/ProgramHelp.h"

namespace splash::cli {

// The system's own exit code, unless the host failed a read or write of the
// board's flash image meanwhile, or the image stopped being the board's
// (BoardPlatform::HostFailed): the system saw only a request that was not
// served and may have gone on as for a failing chip, but the board cannot be
// trusted to show the picture, so the run failed. A registry value the host
// would not save is no such failure: the picture shows all the same.
inline int RunExitCode(int systemExitCode, bool hostFailed) {
    return hostFailed && systemExitCode == 0 ? kExitUpdateFailed : systemExitCode;
}

}  // namespace splash::cli
