/*
 * Carries one netlister run from the host's arguments to the finished files. NetlisterMain starts
 * the host, lets ReadNetlisterOptions settle paths and option file, loads the design tree, and
 * calls WriteNetlist, which writes the netlist and then updates the pattern file. The steps share
 * gRunPaths, gOptionFile, gWriterOptions and gNetlistText, which LocateConfiguration resets, so it
 * has to run before anything reads them. The tree must stay loaded until WriteNetlist returns,
 * because both the header and the pattern file look up nets in it.
 */
#include "netlister_run.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cell_languages.h"
#include "cell_scan.h"
#include "design_tree.h"
#include "design_values.h"
#include "environment_settings.h"
#include "host_startup.h"
#include "kit_build.h"
#include "kit_messages.h"
#include "kit_paths.h"
#include "netlist_text.h"
#include "netlister_options.h"
#include "pattern_update.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "product_registry.h"
#include "tree_transfer.h"

// The paths derived from the product root stay empty when no root is found, so code using them has
// to allow for that.
T_RunPaths gRunPaths;

namespace {

constexpr const char *kOptionFileName = "korvanet.ini";

bool fileExists(const std::string &inPath) {
    struct stat status;
    return stat(inPath.c_str(), &status) == 0;
}

std::string profileString(const char *inSection, const char *inKey, const std::string &inFile) {
    if (inFile.empty())
        return "";
    char value[512];
    platform_GetProfileString(inSection, inKey, "", value, sizeof value, inFile.c_str());
    return value;
}

// Copies the file to the backup name, replacing an older backup; a file that cannot be read
// or written leaves no backup and says nothing.
void makeBackup(const std::string &inFile, const std::string &inBackup) {
    // The old backup goes first, so a copy that fails cannot leave an outdated file that looks
    // like the current backup.
    unlink(inBackup.c_str());
    FILE *source = fopen(inFile.c_str(), "rb");
    if (source == nullptr)
        return;
    T_FileReplacement copy;
    if (!platform_BeginReplacement(inBackup.c_str(), copy)) {
        fclose(source);
        return;
    }
    char buffer[8192];
    size_t length;
    bool written = true;
    while (written && (length = fread(buffer, 1, sizeof buffer, source)) > 0)
        written = fwrite(buffer, 1, length, copy.mFile) == length;
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it has to be asked before the stream is closed.
    written = written && !ferror(source);
    fclose(source);
    if (written)
        platform_CommitReplacement(copy);
    else
        platform_AbandonReplacement(copy);
}

// Each text begins with a blank because the header's format has none after its colon. The default
// case stands for all three languages; ReadWriterOptions has already replaced an empty mask.
const char *styleText(unsigned inLanguages) {
    switch (inLanguages) {
    case LANGUAGE_SPICE:
        return " Spice only";
    case LANGUAGE_VERILOG:
        return " Verilog only";
    case LANGUAGE_VHDL:
        return " VHDL only";
    case LANGUAGE_SPICE | LANGUAGE_VERILOG:
        return " mixed (Spice/Verilog)";
    case LANGUAGE_SPICE | LANGUAGE_VHDL:
        return " mixed (Spice/VHDL)";
    case LANGUAGE_VERILOG | LANGUAGE_VHDL:
        return " mixed (Verilog/VHDL)";
    default:
        return " mixed (Spice/Verilog/VHDL)";
    }
}

const char *languageName(char inLanguage) {
    switch (inLanguage) {
    case 'A':
        return "(Spice)";
    case 'D':
        return "(Verilog)";
    case 'V':
        return "(VHDL)";
    default:
        return "";
    }
}

// Needs gWriterOptions filled and the design tree loaded. A header line that grows too long goes
// on behind "\n// ", so the overflow remains a comment.
void writeHeader(const std::string &inDesignName) {
    SetContinuation(kContinueHeader);
    SetLineEnd("\n");
    const T_WriterOptions &options = gWriterOptions;
    WritePiece("// Netlist extraction for %s", "KORVA");
    EndLine();
    // __DATE__ is the day this source was compiled, not the day of the run, which follows further
    // down. The product is a piece of its own so that a break can fall before it.
    WritePiece("//   %s %d.%d.%d%s (%s)", "Korvanet", 5, 5, 0, "", __DATE__);
    WritePiece("  for %s %s", GetKitProductName(), GetKitVersion());
    EndLine();
    WritePiece("//   Written by the Korva netlister; edit the design, not this file.");
    EndLine();
    EndLine();
    WritePiece("// Design: %s", inDesignName.c_str());
    EndLine();
    time_t now = time(nullptr);
    struct tm local;
    char date[64];
    // asctime_r needs room for at least 26 characters, which the 64 of the buffer cover.
    localtime_r(&now, &local);
    asctime_r(&local, date);
    // The date's own newline makes the empty line that follows it.
    WritePiece("// Date  : %s", date);
    EndLine();
    WritePiece("// Configuration: %s", gOptionFile.c_str());
    EndLine();
    WritePiece("// Netlist extraction style:%s", styleText(options.mLanguages));
    if (options.mFlatNetlist)
        WritePiece(", flattened");
    // The add_unit setting is mentioned only when SPICE is among the allowed languages.
    if ((options.mLanguages & LANGUAGE_SPICE) != 0 && options.mAddUnit)
        WritePiece(", add_unit");
    EndLine();
    WritePiece("// Default value for KORVATYPE attribute: %c %s", options.mDefaultLanguage,
               languageName(options.mDefaultLanguage));
    EndLine();
    WritePiece("// Global (used) nets:");
    EndLine();
    // Names without a net in the loaded design are passed over, which is what "(used)" in the
    // heading refers to.
    ForEachGlobalNet([](const char *inName) {
        if (FindNetNamed(inName) != 0) {
            WritePiece("//  %s%s", inName, strcmp(inName, "GND") == 0 ? " (== 0)" : "");
            EndLine();
        }
        return 0;
    });
}

// Each count is preceded by a line end rather than followed by one, and a count of zero is left
// out altogether.
void writeClosing() {
    EndLine();
    if (gNetlistText.mLastUnconnected > 0) {
        EndLine();
        WritePiece("// %d unconnected pins", gNetlistText.mLastUnconnected);
    }
    if (gNetlistText.mErrorCount > 0) {
        EndLine();
        WritePiece("// %d errors", gNetlistText.mErrorCount);
    }
}

// Both switches are read from the option file at this moment, not from gWriterOptions. The library
// lines depend on no switch; without any library path they add nothing.
void updatePatternFile(const std::string &inPatternPath) {
    if (OptionIsYes(OPTION_ADD_GLOBAL))
        WriteGlobalDirective(inPatternPath);
    if (OptionIsYes(OPTION_ADD_DC_SOURCES))
        AddDcSources(inPatternPath);
    AddLibraryLines(inPatternPath);
}

} // namespace

// Everything is put back to its defaults before the product is consulted, so without a product the
// option file is the bare "korvanet.ini" and the paths are empty.
void LocateConfiguration() {
    gWriterOptions = T_WriterOptions();
    gWriterState = T_WriterState();
    gNetlistText = T_NetlistText();
    gOptionFile = kOptionFileName;
    gRunPaths = T_RunPaths();
    T_Product *product = OpenProductRegistry();
    if (product != nullptr) {
        std::string root;
        GetProductPath(*product, "Root", root);
        root = platform_NormalizeSeparators(root.c_str());
        // Trailing slashes are dropped, but a root of "/" keeps its only character: "/opt/korva//"
        // becomes "/opt/korva".
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        if (!root.empty()) {
            gRunPaths.mRoot = root;
            gRunPaths.mBin = platform_JoinPath(root, "bin");
            gRunPaths.mConfiguration = platform_JoinPath(root, "config");
            gRunPaths.mSettingsFile = platform_JoinPath(gRunPaths.mConfiguration, "ecs.ini");
            gOptionFile = platform_JoinPath(gRunPaths.mConfiguration, kOptionFileName);
        }
        std::string preferences;
        GetProductSymbol(*product, "PreferenceFile", preferences);
        gRunPaths.mPreferenceFile = platform_NormalizeSeparators(preferences.c_str());
        ReleaseProductRegistry(product);
    }
    // The user's preference file wins; the settings file is asked only when the first gives
    // nothing. If both are silent, the style is BRACKETS_NONE.
    std::string brackets =
        profileString("Controls", "RetainParentheses", gRunPaths.mPreferenceFile);
    if (brackets.empty())
        brackets = profileString("Controls", "RetainParentheses", gRunPaths.mSettingsFile);
    // Has to come after the reset of gNetlistText above; OpenNetlistText later carries the style
    // over.
    gNetlistText.mBracketStyle = BracketStyleFromText(brackets);
}

int ReadNetlisterOptions(const std::vector<std::string> &inArguments) {
    LocateConfiguration();
    // Only the first "-ini=" argument counts. For "-ini=lab.ini" the name "lab.ini" is tried as
    // given and then in the configuration directory. An empty name, or one found in neither place,
    // stops the run with a message.
    for (const std::string &argument : inArguments) {
        if (argument.compare(0, 5, "-ini=") != 0)
            continue;
        std::string name = argument.substr(5);
        std::string inConfiguration = platform_JoinPath(gRunPaths.mConfiguration, name);
        if (!name.empty() && fileExists(name)) {
            gOptionFile = name;
        } else if (!name.empty() && !gRunPaths.mConfiguration.empty() &&
                   fileExists(inConfiguration)) {
            gOptionFile = inConfiguration;
        } else {
            ShowError("Unable to open the configuration file '" + name +
                      "' (even in Cohesion 'config' directory).\nCheck the argument value");
            return 1;
        }
        break;
    }
    // The generate option is read after the editor was started, so a change made there can be
    // seen. It is consulted only on this path: without the dialog, "generate=no" does not stop the
    // run.
    if (OptionIsYes(OPTION_OPEN_CONFIG_DIALOG)) {
        // The editor gets the option file as one argument, whatever characters its path holds.
        RunProgramShown({platform_JoinPath(gRunPaths.mBin, "netsetup"), gOptionFile});
        if (OptionIsNo(OPTION_GENERATE))
            return 1;
    }
    if (!OptionIsYes(OPTION_CREATE_BACKUP_FILE))
        return 0;
    // Backups are taken here because WriteNetlist later replaces both files. With design "adder"
    // and the default extension, "adder.nsx" is copied to "adder.nsx.bak".
    std::string extension = ReadOption(OPTION_BACKUP_EXTENSION);
    std::string design =
        gHostState.mDesignName.empty() ? "" : ChangeExtension(gHostState.mDesignName, "");
    makeBackup(design + ".nsx", design + ".nsx" + extension);
    makeBackup(design + ".pat", design + ".pat" + extension);
    return 0;
}

// A failure to open or write ends in a message and leaves the pattern file alone.
void WriteNetlist(const std::string &inDesignName) {
    ReadWriterOptions();
    ReadAttributeNumbers(gRunPaths.mPreferenceFile, gRunPaths.mSettingsFile);
    std::string netlist = inDesignName + ".nsx";
    // The netlist is written under a temporary name and takes its own only when complete.
    T_FileReplacement replacement;
    if (!platform_BeginReplacement(netlist.c_str(), replacement)) {
        ShowError("Unable to open file '" + netlist + "'");
        return;
    }
    OpenNetlistText(replacement.mFile);
    writeHeader(inDesignName);
    WriteNetlistBody();
    writeClosing();
    // From here on put drops its text, so nothing more goes to the stream once the replacement is
    // committed or abandoned.
    gNetlistText.mFile = nullptr;
    // The first failed write takes precedence, and the commit is tried only without one; errno is
    // then taken at once, before another call can change it.
    int writeError = gNetlistText.mWriteError;
    if (writeError != 0) {
        platform_AbandonReplacement(replacement);
    } else if (!platform_CommitReplacement(replacement)) {
        writeError = errno;
    }
    if (writeError != 0) {
        ShowError("Unable to write file '" + netlist + "' (" + strerror(writeError) + ")");
        return;
    }
    // By now the netlist has its final name, so the user can look up the error blocks in it; only
    // the pattern update is held back.
    if (gNetlistText.mErrorCount > 0) {
        ShowError("Errors occurred ; please check file " + netlist);
        return;
    }
    updatePatternFile(inDesignName + ".pat");
}

// Runs after a failed netlist too, so the files named here need not come from this run.
void ShowNetlistResults(const std::string &inDesignName) {
    if (OptionIsYes(OPTION_SHOW_PAT))
        RunEditor(inDesignName + ".pat");
    if (OptionIsYes(OPTION_SHOW_NSX))
        RunEditor(inDesignName + ".nsx");
}

// Every exit returns RunFailedMark, so a step that stops the run need not pass on a code of its
// own. Stopping through "generate=no" takes the same way out as a bad "-ini=" argument.
int NetlisterMain(int inCount, const char *const *inWords) {
    RegisterTapkeepWindow("HierNav Process");
    if (HostStartup(inCount, inWords) == 0)
        return RunFailedMark();
    std::string design = ChangeExtension(gHostState.mDesignName, "");
    std::string path = FullPath(design);
    NotifyNavigator(kNavigatorDesignNamed, path.c_str());
    if (ReadNetlisterOptions(gHostState.mArguments) != 0)
        return RunFailedMark();
    if (!GetDesignTree(path)) {
        FreeDesignTree();
        return RunFailedMark();
    }
    WriteNetlist(design);
    // The tree is released before the editors are started; showing the files needs only the
    // design's name.
    FreeDesignTree();
    ShowNetlistResults(design);
    NotifyNavigator(kNavigatorToolFinished, nullptr);
    return RunFailedMark();
}
