/*
 * Sends the items marked in the Navigator to the simulator as show or add commands, or writes a
 * help file and opens it in an editor. NavlinkMain starts the host, loads the design tree and lets
 * the arguments choose the mode. SendMarkedItems then walks the instances and after them the nets,
 * translating each marked name into the simulator's form and sending one message at a time. The
 * first message that cannot be delivered ends the walks.
 */
#include "crossprobe_tool.h"

#include <cctype>
#include <cstdio>
#include <strings.h>

#include "design_tree.h"
#include "host_startup.h"
#include "kit_build.h"
#include "kit_messages.h"
#include "kit_paths.h"
#include "platform/files.h"
#include "platform/ipc.h"
#include "tree_records.h"
#include "tree_transfer.h"
#include "tree_walks.h"

namespace {

// The Navigator marks an item by a value starting with "*" of this attribute.
constexpr int kMarkAttribute = 250;

bool marked(const char *inValue) {
    return inValue[0] == '*';
}

// "X" and the path, each "." becoming ".X" and each "-" becoming ".".
std::string spicePath(const std::string &inPath) {
    // "A.B-C" becomes "XA.XB.C": the "." starts a new X level, while the "-" becomes a plain
    // separator.
    std::string result = "X";
    for (char character : inPath) {
        if (character == '.')
            result += ".X";
        else
            result += character == '-' ? '.' : character;
    }
    return result;
}

// One command to the simulator; false after the message when it cannot be delivered.
bool sendCommand(const char *inCommand, const char *inItem, const std::string &inName,
                 T_ProbeMode inMode) {
    std::string text = std::string(inCommand) + " " + inItem + "=\"" + inName +
                       "\" action=" + (inMode == PROBE_ADD ? "add" : "show");
    uint32_t answer = 0;
    std::string reason;
    switch (platform_SendCopyData("crossprobe", kCrossProbeMessageTag, text, answer, reason)) {
    case COPYDATA_ANSWERED:
        return true;
    case COPYDATA_NO_RECEIVER:
        ShowError("simulator not running");
        return false;
    case COPYDATA_FAILED:
        break;
    }
    ShowError("Unable to send '" + text + "' to the simulator: " + reason);
    return false;
}

const char *const kHelpLines[] = {
    "",
    "First mark (Objects/Mark command or F3) the items to cross-probe",
    "in the navigator window, then activate the navlink.exe navigator process",
    "to display the marked items as waveforms in KORVA.",
    "",
    "For the navlink.exe proccess, one of the following command line flags must be specified",
    "  -help $(FileName) ; displays this short help file.",
    "  -show $(FileName) ; sends a 'show marked nets and instances' message to KORVA.",
    "  -add  $(FileName) ; sends a 'add marked nets and instances' message to KORVA.",
    "",
    "Options -show and -add have slightly different effects:",
    "  -add will try to add the waveform, or it will simply flash it if",
    "  already present in the displayed waveforms.",
    "   -show will try to add the waveform if not already present, and then display it using ",
    "  the full screen.",
};

} // namespace

// Flags are matched without case and other arguments are ignored. The last flag wins, so "-show
// -add" gives add, and no flag at all gives help.
T_ProbeMode ProbeModeOf(const std::vector<std::string> &inArguments) {
    T_ProbeMode mode = PROBE_HELP;
    for (const std::string &argument : inArguments) {
        if (strcasecmp(argument.c_str(), "-show") == 0)
            mode = PROBE_SHOW;
        else if (strcasecmp(argument.c_str(), "-add") == 0)
            mode = PROBE_ADD;
        else if (strcasecmp(argument.c_str(), "-help") == 0)
            mode = PROBE_HELP;
    }
    return mode;
}

// A name without a "." is returned unchanged. Otherwise the first character is dropped before the
// translation, so ".A.B-N" gives "XA.XB.N" in the SPICE form and "A.B.N" in the other.
std::string NetProbeName(const std::string &inNet, bool inSpiceForm) {
    if (inNet.find('.') == std::string::npos)
        return inNet;
    std::string path = inNet.substr(1);
    if (inSpiceForm)
        return spicePath(path);
    for (char &character : path)
        if (character == '-')
            character = '.';
    return path;
}

// Puts the device name in front of its path. For "A.B.M1" the joined text is "M1.XA.XB.XM1", and
// cutting at the last "." removes the repeated device, leaving "M1.XA.XB".
std::string DeviceProbeName(const std::string &inInstance) {
    size_t last = inInstance.rfind('.');
    if (last == std::string::npos)
        return inInstance;
    std::string joined = inInstance.substr(last + 1) + "." + spicePath(inInstance);
    return joined.substr(0, joined.rfind('.'));
}

bool SendMarkedItems(T_ProbeMode inMode) {
    bool delivered = true;
    int walked = ForEachInstance([&](T_TreeHandle inInstance) {
        if (!marked(Get_TIA(inInstance, kMarkAttribute)))
            return 0;
        delivered =
            sendCommand("showdev", "device", DeviceProbeName(Get_TIA(inInstance, 0)), inMode);
        return delivered ? 0 : 1;
    });
    // A nonzero result means that the instance walk was stopped by a failed send, so the nets are
    // not tried. With nothing marked, both walks finish and the result is true.
    if (walked != 0)
        return delivered;
    ForEachNet([&](T_TreeHandle inNet) {
        if (!marked(Get_TNA(inNet, kMarkAttribute)))
            return 0;
        std::string name = Get_TNA(inNet, 0);
        delivered = sendCommand("shownet", "network", NetProbeName(name, true), inMode);
        // A net name with a "." is sent a second time in the plain dotted form. Without one, both
        // forms are the same text, so a single message is enough.
        if (delivered && name.find('.') != std::string::npos &&
            marked(Get_TNA(inNet, kMarkAttribute)))
            delivered = sendCommand("shownet", "network", NetProbeName(name, false), inMode);
        return delivered ? 0 : 1;
    });
    return delivered;
}

void ShowProbeHelp(const std::string &inDesignPath) {
    std::string name = FileNamePart(inDesignPath) + ".cpb";
    // Only the file name is put in lower case; the directory keeps its spelling. The cast to
    // unsigned char is needed because tolower is undefined for negative values other than EOF.
    for (char &character : name)
        character = static_cast<char>(tolower(static_cast<unsigned char>(character)));
    std::string path = DirectoryOf(inDesignPath);
    path += (path.empty() || path.back() == '/' ? "" : "/") + name;
    T_FileReplacement help;
    if (!platform_BeginReplacement(path.c_str(), help)) {
        ShowError("Unable to write the help file '" + path + "'");
        return;
    }
    fprintf(help.mFile, "Cross-probing between KORVA %d.%d.%d%s (%s)\n", 5, 5, 0, "",
            "Jun 29 2005");
    fprintf(help.mFile, "  and %s %s\n", GetKitProductName(), GetKitVersion());
    fprintf(help.mFile, "Made by the Korva developers.\n");
    for (const char *line : kHelpLines)
        fprintf(help.mFile, "%s\n", line);
    // The editor is opened only after the replacement is committed, so it finds the complete file
    // under its final name.
    if (!platform_CommitReplacement(help)) {
        ShowError("Unable to write the help file '" + path + "'");
        return;
    }
    RunEditor(path);
}

int NavlinkMain(int inCount, const char *const *inWords) {
    SelectKitBuild(KIT_BUILD_CROSSPROBE);
    RegisterTapkeepWindow("HierNav Process");
    if (HostStartup(inCount, inWords) == 0)
        return RunFailedMark();
    // The path without its extension serves the Navigator notice, the tree loading and the help
    // file name alike.
    std::string path = FullPath(ChangeExtension(gHostState.mDesignName, ""));
    NotifyNavigator(kNavigatorDesignNamed, path.c_str());
    if (!GetDesignTree(path)) {
        FreeDesignTree();
        return RunFailedMark();
    }
    T_ProbeMode mode = ProbeModeOf(gHostState.mArguments);
    if (mode == PROBE_HELP)
        ShowProbeHelp(path);
    else
        SendMarkedItems(mode);
    // The tree must stay loaded until the marked items are sent, because the walks read names and
    // marks from it. It is freed before the message loop, which runs only if the main window is
    // open.
    FreeDesignTree();
    NotifyNavigator(kNavigatorToolFinished, nullptr);
    if (gHostState.mMainWindowOpen)
        RunMessageLoop();
    return RunFailedMark();
}
