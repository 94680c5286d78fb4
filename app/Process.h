#pragma once
// What the process sets up about itself before the window opens, one file per
// platform.

namespace mirtal {

/// Makes the system report failures to the program instead of ending it or
/// asking the user in its own dialogs.
void prepareProcess();

}  // namespace mirtal
