// navlink: reads the design tree from the Hierarchy Navigator and asks the running simulator
// to show (or add) the waveforms of the nets and instances marked in the Navigator's window;
// without a flag it writes and opens a short help file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum T_ProbeMode { PROBE_HELP, PROBE_SHOW, PROBE_ADD };

// The tag of the simulator's cross-probe messages: "TARS" read backwards.
constexpr uint32_t kCrossProbeMessageTag = 0x54415253;

// The last of "-show", "-add", "-help" among the arguments (case ignored); help without any.
T_ProbeMode ProbeModeOf(const std::vector<std::string> &inArguments);
// A marked net's names as the simulator knows them: ".U1.U2-N1" gives "XU1.XU2.N1" (the
// SPICE form) and "U1.U2.N1"; a top-level net is its own name in both.
std::string NetProbeName(const std::string &inNet, bool inSpiceForm);
// A marked instance's device name: "U1.U2.R5" gives "R5.XU1.XU2".
std::string DeviceProbeName(const std::string &inInstance);
// Sends the commands of the marked items, instances first; false after the message that says
// why they could not all be sent.
bool SendMarkedItems(T_ProbeMode inMode);
// Writes the help file beside the design and opens it.
void ShowProbeHelp(const std::string &inDesignPath);
// The program's entry with its arguments after the program name; 1 once a message box was
// shown, else 0.
int NavlinkMain(int inCount, const char *const *inWords);
