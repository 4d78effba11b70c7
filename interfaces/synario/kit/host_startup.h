// Start-up of a tool in the environment: its registration on the message bus, the split of its
// command line, finding (or starting) the Hierarchy Navigator, the environment's messages to
// the tool, and the launch of auxiliary programs. The tools have no windows: the "main window"
// is the state the environment's messages change, and the tool's loop polls the bus.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "nttapkp.h"

// The name under which the Hierarchy Navigator registers on the bus.
extern const char *const kNavigatorBusName;

struct T_HostState {
    // Argument 0 is "", then the words of the command line.
    std::vector<std::string> mArguments = {""};
    // The last word that is neither quoted nor an option.
    std::string mDesignName;
    TKAPP mBusHandle = nullptr;
    TKAPP mNavigator = nullptr;
    pid_t mNavigatorPid = 0;
    bool mMainWindowOpen = false;
    bool mMainWindowVisible = false;
    // Set by the environment's quit message: every later message is ignored.
    bool mStopping = false;
};

extern T_HostState gHostState;

// Registers the tool on the bus under the name (the tools use "HierNav Process"); null when
// it cannot.
TKAPP RegisterTapkeepWindow(const char *inBusName);
// Loads the environment settings, splits the command line (the program's arguments after its
// name), finds the Hierarchy Navigator or starts it and waits for it to register. 1 to go on;
// 0 to end the run, after a message.
int HostStartup(int inCount, const char *const *inWords);
// Splits a command line into gHostState's arguments and design name: blanks and control
// characters separate words; a word in double quotes loses its quotes; a word that starts with
// "-" is an option; any other word, an absolute path too, names the design.
void SplitToolCommandLine(const char *inLine);

// Acts on one message of the environment (class 0: 1 quit, 2 hide, 3 show, 9 raise).
void DispatchBusMessage(int32_t inClass, int32_t inDetail, const char *inData);
// Takes and dispatches one waiting message; 1 when there was one.
int ProcessBusMessage();
// Handles the environment's messages until it closes the tool or the Hierarchy Navigator ends.
void RunMessageLoop();
// Sends class 9 with the detail and the text (or none) to the Hierarchy Navigator; 1 when
// sent.
int NotifyNavigator(int32_t inDetail, const char *inData);

// Starts the program with the arguments (split into words once), in the directory when one is
// given, without waiting: its process id, or 0 after "Failed to execute ..." with the reason.
pid_t RunProgram(const std::string &inProgram, const std::string &inArguments,
                 const std::string &inDirectory);
pid_t RunProgramShown(const std::string &inProgram, const std::string &inArguments);
// The same with the program and its arguments as words, passed on as they are.
pid_t RunProgramShown(const std::vector<std::string> &inWords);
// Opens the file with the Editor program of the settings.
pid_t RunEditor(const std::string &inFile);
