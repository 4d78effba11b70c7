// The netlister's run: where its configuration lies, the options that start the option editor
// and make backups, the netlist file with its header and closing counts, the pattern-file
// updates after a netlist without errors, and the files shown at the end.
#pragma once

#include <string>
#include <vector>

// Paths of the run, settled by LocateConfiguration.
struct T_RunPaths {
    std::string mRoot;
    std::string mBin;
    std::string mConfiguration;
    std::string mSettingsFile;
    std::string mPreferenceFile;
};

extern T_RunPaths gRunPaths;

// The program's entry with its arguments after the program name; the exit code: 1 once a
// message box was shown, else 0.
int NetlisterMain(int inCount, const char *const *inWords);
// Resets the writers, fills the run's paths from the default product and the bus bracket style
// from the environment's RetainParentheses control.
void LocateConfiguration();
// Settles the option file ("-ini=" among the arguments), starts the option editor when asked
// and makes the backups; 0 to go on, 1 to stop.
int ReadNetlisterOptions(const std::vector<std::string> &inArguments);
// Writes "<design>.nsx" and, when it holds no error, brings "<design>.pat" up to date.
void WriteNetlist(const std::string &inDesignName);
void ShowNetlistResults(const std::string &inDesignName);
