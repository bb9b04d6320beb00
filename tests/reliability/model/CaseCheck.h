// Runs one board case through the real system and holds every byte and
// every message against the layout model.
#pragma once

#include <filesystem>

#include "BoardCase.h"
#include "HostTestSupport.h"
#include "LayoutModel.h"

namespace splash::reliability {

struct CaseReport {
    Plan plan;
    bool flashCoversRegion = false;  // the flash is at least as large as the reserved region
    bool bootLoaderRead = false;     // a written picture was read back as the boot loader does
};

// Lays the board down in `dir` (which must not exist yet), runs the update
// and checks it with gtest assertions; `report` says what the case came to.
void CheckCase(const BoardCase& boardCase, const std::filesystem::path& dir, CaseReport& report);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDirectory : public splash::testing::FreshDirectory {
public:
    TempDirectory() : FreshDirectory("splash-reliability") {}
};

}  // namespace splash::reliability
