// The submission phase: the simulator named by the library file is started once per
// simulation of the information file, without a shell, and waited for.
#pragma once

#include <string>
#include <vector>

// Runs every simulation at the nice value asked for (0 to 19); false when one could not run.
bool QuassoSubmissionPhase(int inPriority);
// Runs the simulator on "<name>.<extension>" with the batch options, its output going to
// "<name>.log"; false after the message when it could not start or ended with a non-zero code.
bool QuassoSubmit(const std::string &inName, const char *inExtension,
                  const std::vector<std::string> &inOptions);
