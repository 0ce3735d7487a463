#pragma once
#include "platform/hostapp/CommandLine.h"

// One export from the command line: loads the scene as the active document, loads and starts
// the plug-in, runs its export command and drives the export dialog as a user would (the
// option changes, then OK), runs the main loop until the export has ended, and ends the
// plug-in. Answers the exit status of CommandLineHelp.
namespace hostapp {

int RunHeadlessExport(const CommandLine& options);

}  // namespace hostapp
