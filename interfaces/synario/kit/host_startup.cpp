/*
 * Connects a tool to the Navigator over the message bus and launches other programs for it.
 * HostStartup loads the settings, splits the command line and finds or starts the Navigator.
 * RunMessageLoop then takes messages off the tool's own bus handle and dispatches them until one
 * closes the main window, the handle dies or the Navigator's process ends. These steps share
 * gHostState, so RegisterTapkeepWindow and a successful HostStartup must come before the loop. The
 * Run functions all end in startProgram, which shows an error and returns 0 on failure.
 */
#include "host_startup.h"

#include <cerrno>

#include "environment_settings.h"
#include "kit_messages.h"
#include "platform/directories.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "product_registry.h"

const char *const kNavigatorBusName = "Hierarchy Navigator";

T_HostState gHostState;

namespace {

constexpr const char *kNavigatorProgram = "HierNav";
// A started Navigator has 50 looks, 200 ms apart, to register.
constexpr int kNavigatorLooks = 50;
// Also the longest idle wait in RunMessageLoop, so raising it delays noticing that the Navigator
// has ended.
constexpr int kNavigatorLookMs = 200;
// Incoming messages are handled only in this class; the class below marks what NotifyNavigator
// sends.
constexpr int32_t kEnvironmentClass = 0;
constexpr int32_t kNavigatorClass = 9;

// Zero is excluded so that the scanning loops stop at the terminator. Bytes above 127 are not
// separators whether char is signed or not, which keeps UTF-8 names whole.
bool isSeparatorCode(char inChar) {
    return inChar >= 1 && inChar <= 32;
}

void showNavigatorMissing() {
    ShowError(std::string("This program requires the ") + kNavigatorBusName + " to be running.");
}

// The Navigator's program: in the product's bin directory, else on PATH; never in the working
// directory.
bool findNavigatorProgram(std::string &outPath) {
    std::string root = GetRootDirectory();
    if (!root.empty() &&
        platform_FindProgram(platform_JoinPath(platform_JoinPath(root, "bin"), kNavigatorProgram),
                             outPath))
        return true;
    return platform_FindProgramOnPath(kNavigatorProgram, outPath);
}

const char *startFailureReason(int inError) {
    switch (inError) {
    case ENOMEM:
        return "\nThe system is out of memory";
    case ENOEXEC:
        return "\nThe file is not a valid executable";
    case EACCES:
        return "\nYou do not have permission to run this program";
    case ENOENT:
        return "\nThe file or one of its components is missing";
    case ENOTDIR:
        return "\nThe path is invalid";
    // An empty reason is still a failure: startProgram tests for a null pointer, so an unlisted
    // error is reported without an explanation.
    default:
        return "";
    }
}

// What runs is given by inArguments, program first; inProgram only appears in the error text. An
// empty inDirectory skips the directory check.
pid_t startProgram(const std::string &inProgram, const std::vector<std::string> &inArguments,
                   const std::string &inDirectory) {
    const char *reason = nullptr;
    pid_t pid = 0;
    if (!inDirectory.empty() && !platform_IsDirectory(inDirectory))
        reason = "\nThe directory is invalid";
    else if (int error = platform_StartDetached(inArguments, inDirectory, &pid))
        reason = startFailureReason(error);
    if (reason == nullptr)
        return pid;
    ShowError("Failed to execute " + inProgram + reason);
    return 0;
}

} // namespace

TKAPP RegisterTapkeepWindow(const char *inBusName) {
    gHostState.mBusHandle = TKAppRegister_msg(inBusName);
    return gHostState.mBusHandle;
}

// Splits -p "a b" one two into "", -p, a b, one, two and takes two as the design name: the last
// word that is neither quoted nor an option wins. Each call replaces the earlier result.
void SplitToolCommandLine(const char *inLine) {
    // Index 0 is an empty placeholder, so the words count from 1 as in argv.
    gHostState.mArguments = {""};
    gHostState.mDesignName.clear();
    const char *p = inLine;
    for (;;) {
        while (isSeparatorCode(*p))
            p++;
        if (*p == '\0')
            return;
        const char *start = p;
        if (*p == '"') {
            start = ++p;
            while (*p != '\0' && *p != '"' && *p != '\n')
                p++;
            gHostState.mArguments.emplace_back(start, p);
            if (*p != '\0')
                p++;
        } else if (*p == '-') {
            while (*p != '\0' && !isSeparatorCode(*p))
                p++;
            gHostState.mArguments.emplace_back(start, p);
        } else {
            // A plain word ends only at a space or newline, while an option ends at any separator
            // code.
            while (*p != '\0' && *p != ' ' && *p != '\n')
                p++;
            gHostState.mArguments.emplace_back(start, p);
            gHostState.mDesignName = gHostState.mArguments.back();
        }
    }
}

int HostStartup(int inCount, const char *const *inWords) {
    LoadEnvironmentSettings(nullptr);
    SplitToolCommandLine(
        platform_JoinCommandLine(inCount > 1 ? inCount - 1 : 0, inWords + 1).c_str());

    gHostState.mNavigator = TKAppFindByName(kNavigatorBusName);
    bool found = gHostState.mNavigator != nullptr;
    gHostState.mNavigatorPid = found ? TKAppGetPID(gHostState.mNavigator) : 0;
    std::string program;
    if (!found && findNavigatorProgram(program)) {
        std::vector<std::string> arguments = {program};
        if (!gHostState.mDesignName.empty())
            arguments.push_back(gHostState.mDesignName);
        if (platform_StartDetached(arguments, "", &gHostState.mNavigatorPid) != 0)
            gHostState.mNavigatorPid = 0;
    }
    // Zero covers a Navigator on the bus without a process id, a program that was not found and a
    // failed start.
    if (gHostState.mNavigatorPid == 0) {
        showNavigatorMissing();
        return 0;
    }
    gHostState.mMainWindowOpen = true;
    gHostState.mMainWindowVisible = false;
    if (found)
        return 1;
    // Waiting on the process doubles as the pause between looks, at most 50 x 200 ms = 10 s in
    // all. A Navigator that exits early ends the wait at once.
    for (int look = 0; look < kNavigatorLooks; look++) {
        if (platform_WaitForProcessEnd(gHostState.mNavigatorPid, kNavigatorLookMs))
            break;
        gHostState.mNavigator = TKAppFindByName(kNavigatorBusName);
        if (gHostState.mNavigator != nullptr)
            return 1;
    }
    showNavigatorMissing();
    return 0;
}

// Once detail 1 has set mStopping, later messages have no effect; clearing mMainWindowOpen is what
// ends RunMessageLoop.
void DispatchBusMessage(int32_t inClass, int32_t inDetail, const char *) {
    if (gHostState.mStopping || inClass != kEnvironmentClass)
        return;
    switch (inDetail) {
    case 1:
        gHostState.mStopping = true;
        gHostState.mMainWindowOpen = false;
        break;
    case 2:
        gHostState.mMainWindowVisible = false;
        break;
    case 3:
    case 9:
        // A show request cannot make a window visible that is not open.
        gHostState.mMainWindowVisible = gHostState.mMainWindowOpen;
        break;
    default:
        break;
    }
}

// Handles at most one message and returns 1 if it did, 0 if the handle is dead or the queue empty.
int ProcessBusMessage() {
    TKAPP own = gHostState.mBusHandle;
    if (!TKAppIsAlive(own) || TKAppMsgDepth(own) == 0)
        return 0;
    TKMSG message = TKAppPopMsg(own);
    DispatchBusMessage(TKMessageGetClass(message), TKMessageGetDetail(message),
                       TKMessageGetData(message));
    // Destroyed only after dispatch, which is passed data obtained from the message.
    TKMessageDestroy(message);
    return 1;
}

void RunMessageLoop() {
    // Nobody could close a tool whose Navigator is gone: the loop ends with it, once what the
    // Navigator sent before it ended has been handled.
    while (gHostState.mMainWindowOpen && TKAppIsAlive(gHostState.mBusHandle)) {
        if (TKAppWaitMsg(gHostState.mBusHandle, kNavigatorLookMs))
            ProcessBusMessage();
        else if (platform_WaitForProcessEnd(gHostState.mNavigatorPid, 0))
            break;
    }
}

int NotifyNavigator(int32_t inDetail, const char *inData) {
    // Null data is sent as a null string, distinct from an empty one. A string created here is
    // destroyed here after the broadcast.
    TKSTR data = inData != nullptr ? TKStrCreate(inData) : nullptr;
    int sent = TKBroadcastAppMsg(gHostState.mNavigator, kNavigatorClass, inDetail, data);
    if (data != nullptr)
        TKStrDestroy(data);
    return sent;
}

pid_t RunProgram(const std::string &inProgram, const std::string &inArguments,
                 const std::string &inDirectory) {
    // The program is added unsplit, so a path with spaces stays one word; only inArguments is
    // split.
    std::vector<std::string> arguments = {inProgram};
    for (std::string &word : platform_SplitCommandLine(inArguments.c_str()))
        arguments.push_back(std::move(word));
    return startProgram(inProgram, arguments, inDirectory);
}

pid_t RunProgramShown(const std::string &inProgram, const std::string &inArguments) {
    return RunProgram(inProgram, inArguments, "");
}

// inWords must not be empty, since its first word is the program.
pid_t RunProgramShown(const std::vector<std::string> &inWords) {
    return startProgram(inWords.front(), inWords, "");
}

pid_t RunEditor(const std::string &inFile) {
    // The editor setting may carry options: "vi -R" with file a.txt runs vi, -R, a.txt. The file
    // name is appended after splitting, so its spaces survive.
    std::vector<std::string> arguments =
        platform_SplitCommandLine(gEnvironmentSettings.mEditor.c_str());
    if (arguments.empty())
        arguments.push_back("xdg-open");
    arguments.push_back(inFile);
    return startProgram(arguments.front(), arguments, "");
}
