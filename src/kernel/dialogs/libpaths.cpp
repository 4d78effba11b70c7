// The Library paths dialog: the .LIB directives of a pattern file and the user's global library
// paths. OK stores the global list, catalogues every listed library with a report of what went
// wrong, and rewrites the .LIB lines of the pattern file when asked. Nothing is stored before
// OK, so there is no snapshot.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/compiled/libcatalog.h"
#include "kernel/core/file.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/design.h"
#include "kernel/dialogs/designres.h"
#include "kernel/netlist/pattern.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/directories.h"

namespace {

// Lets the user edit two lists of library paths, one read from the .LIB lines of a pattern file
// and one from numbered registry values. The init handler fills both list controls, which then
// hold the working state while entries are added and deleted. The close handler reads them back,
// stores and catalogues the global list first, and deals with the pattern list last. Pattern
// entries travel as one string, "path" or "path<section>", built at init and taken apart by
// libLine. A static record carries the pattern path from the entry function to the handlers.
constexpr const char *kLibraryPathsKey = "LibraryPaths";
constexpr int32_t kErrorBox = 0x10;

// The OK and Cancel buttons carry the general ids kSetupRun and kSetupCancel, which the command
// and close handlers test; a button moved to another id would no longer end the dialog.
constexpr T_DialogControl kLibraryPathsControls[] = {
    {kControlGroup, -1, "Pattern file library paths (.LIB directives)"},
    {kControlText, kLibPatternFile, ""},
    {kControlList, kLibPatternList, "", 0, 560, 140},
    {kControlButton, kLibPatternDelete, "Delete"},
    {kControlButton, kLibPatternAdd, "Add...", kLayoutSameRow},
    {kControlCheck, kSetupUpdatePattern, "Update the pattern file"},
    {kControlEnd, -1, nullptr},
    {kControlGroup, -1, "KORVA library paths (global preferences)"},
    {kControlList, kLibGlobalList, "", 0, 560, 140},
    {kControlButton, kLibGlobalDelete, "Delete"},
    {kControlButton, kLibGlobalAdd, "Add...", kLayoutSameRow},
    {kControlEnd, -1, nullptr},
    {kControlButton, kSetupCancel, "&Cancel"},
    {kControlButton, kSetupRun, "&OK"},
};

constexpr T_DialogResource kLibraryPathsResource = {
    kLibraryPathsDialog, "Library paths", kLibraryPathsControls,
    static_cast<int32_t>(sizeof kLibraryPathsControls / sizeof kLibraryPathsControls[0])};

// One static instance serves all openings. The pattern path is set anew before each run, while
// mPane is not reset here and so lives on between runs.
struct T_LibraryPathsDialog {
    T_SetupPane mPane = {nullptr, 0, -1};
    std::string mPattern; // empty without a pattern file
};

T_LibraryPathsDialog sLibraryPaths;

// Matches at the very start of the line, in any letter case. Init and the rewrite both use this
// test, so the lines shown in the list are the ones the rewrite replaces.
bool isLibLine(const char *inLine) {
    return strncasecmp(inLine, ".LIB", 4) == 0;
}

// A token of a .LIB line: quoted (up to the next quote of either kind) or up to white space.
const char *libToken(const char *inText, std::string &outToken) {
    // Returns the position after the token so that calls can be chained: for 'my models/a.lib' typ
    // the first call yields my models/a.lib and the second typ. At the end of the line the token
    // comes out empty, which is how a missing section is recognised.
    inText += strspn(inText, " \t");
    outToken.clear();
    if (*inText == '\'' || *inText == '"') {
        const char *end = strpbrk(inText + 1, "'\"");
        // Without a closing quote the token takes the rest of the line, short of the line end.
        size_t length = end != nullptr ? end - inText - 1 : strcspn(inText + 1, "\r\n");
        outToken.assign(inText + 1, length);
        return end != nullptr ? end + 1 : inText + 1 + length;
    }
    size_t length = strcspn(inText, " \t\r\n");
    outToken.assign(inText, length);
    return inText + length;
}

// Each value "Entry%d" of the registry list up to the first missing one, by name.
void forEachStoredEntry(const std::function<void(const char *inName, const char *inPath)> &inDo) {
    // Only a failed lookup ends the walk; a value that reads as empty is still handed to the
    // callback, so callbacks must expect empty paths.
    for (int32_t n = 0;; n++) {
        char name[32];
        char path[KORVA_PATH_SIZE];
        snprintf(name, sizeof name, "Entry%d", n);
        if (!KORVA_GetUserRegistryString(kLibraryPathsKey, name, "", path, sizeof path))
            return;
        inDo(name, path);
    }
}

// Skips the emptied slots that a shorter list leaves behind, so the result can hold fewer entries
// than there are stored values.
std::vector<std::string> globalEntries() {
    std::vector<std::string> entries;
    forEachStoredEntry([&](const char *, const char *inPath) {
        if (inPath[0] != '\0')
            entries.push_back(inPath);
    });
    return entries;
}

// The .LIB line of an entry: the path in double quotes, then the section of "path<section>".
std::string libLine(const std::string &inEntry) {
    // For bjt.lib<typ> the cut at '<' gives .LIB "bjt.lib" typ. If '>' is missing, all that
    // follows '<' is taken as the section.
    size_t open = inEntry.find('<');
    if (open == std::string::npos)
        return ".LIB \"" + inEntry + "\"\n";
    size_t close = inEntry.find('>', open);
    return ".LIB \"" + inEntry.substr(0, open) + "\" " +
           inEntry.substr(open + 1,
                          close == std::string::npos ? std::string::npos : close - open - 1) +
           "\n";
}

// Every .LIB line goes; the list takes the place of the first one, or goes before .END.
void rewriteLibLines(const std::string &inPattern, const std::vector<std::string> &inEntries) {
    // The editor's text is saved first because the rewrite works on the file; edits still in the
    // editor would otherwise be missing from it and then be lost when the editor is reloaded.
    pattern_SaveEditor(inPattern.c_str());
    bool placed = false;
    // Passed both as the reaction to a .LIB line and as the closing callback. The placed flag
    // makes the list come out once: with three .LIB lines in the file, the first is replaced by
    // the whole list and the other two vanish. An empty list simply removes them.
    auto place = [&](FILE *ioOut) {
        if (!placed)
            for (const std::string &entry : inEntries)
                fputs(libLine(entry).c_str(), ioOut);
        placed = true;
    };
    pattern_RewriteFile(inPattern.c_str(), {[&](FILE *ioOut, const char *inLine) {
                                                if (isLibLine(inLine))
                                                    place(ioOut);
                                                else
                                                    fputs(inLine, ioOut);
                                            },
                                            place});
    pattern_ReloadEditor(inPattern.c_str());
    pattern_KeepAsLoaded(inPattern.c_str());
}

// A negative selection means that no line is selected, so there is nothing to delete.
void enableDeletes(void *inDialog) {
    setup_Enable(inDialog, kLibPatternDelete,
                 gSetupUi->mListGetSelection(inDialog, kLibPatternList) >= 0);
    setup_Enable(inDialog, kLibGlobalDelete,
                 gSetupUi->mListGetSelection(inDialog, kLibGlobalList) >= 0);
}

// Falls back to "." so that callers have a usable folder even when the platform cannot tell the
// directory.
std::string workingDir() {
    std::string directory;
    return platform_GetWorkingDir(directory) ? directory : ".";
}

// The pattern list takes paths relative to the working directory when they lie below it.
void addEntry(void *inDialog, int32_t inList, bool inRelative) {
    // The buffer is both input and output of the folder chooser: it goes in with the starting
    // place, the pattern file's path or the working directory, and comes back with the choice.
    std::string directory = workingDir();
    char path[KORVA_PATH_SIZE];
    snprintf(path, sizeof path, "%s",
             inRelative && !sLibraryPaths.mPattern.empty() ? sLibraryPaths.mPattern.c_str()
                                                           : directory.c_str());
    if (!gSetupUi->mChooseFolder(path, inList == kLibPatternList))
        return;
    std::string entry = path;
    if (inRelative) {
        // With /home/work as working directory, /home/work/lib becomes lib and the directory
        // itself becomes ".". The test for '/' right after the prefix keeps /home/workshop/lib
        // absolute, though it begins with the same letters.
        if (entry == directory)
            entry = ".";
        else if (entry.compare(0, directory.size(), directory) == 0 &&
                 entry.size() > directory.size() + 1 && entry[directory.size()] == '/')
            entry = entry.substr(directory.size() + 1);
    }
    gSetupUi->mListAdd(inDialog, inList, entry.c_str());
}

// The entry now at the removed one's place is selected, or the last one.
void deleteEntry(void *inDialog, int32_t inList) {
    int32_t selected = gSetupUi->mListGetSelection(inDialog, inList);
    if (selected < 0)
        return;
    gSetupUi->mListDelete(inDialog, inList, selected);
    int32_t count = gSetupUi->mListCount(inDialog, inList);
    if (count > 0)
        gSetupUi->mListSetSelection(inDialog, inList, selected < count ? selected : count - 1, 1);
}

int16_t libraryPathsInit(void *inDialog) {
    T_LibraryPathsDialog &d = sLibraryPaths;
    setup_OpenPane(inDialog, d.mPane);
    gSetupUi->mSetText(inDialog, kLibPatternFile, d.mPattern.c_str());
    std::vector<std::string> patternEntries;
    // Without a pattern path, or when the file cannot be opened, the pattern list stays empty and
    // its controls are disabled below; the global half works all the same.
    FILE *pattern = d.mPattern.empty() ? nullptr : file_OpenText(d.mPattern.c_str());
    if (pattern != nullptr) {
        // The file is read with the same line mechanism as the rewrite, but with no output file
        // and an end callback that does nothing.
        T_PatternRewrite reader = {[&](FILE *, const char *inLine) {
                                       if (!isLibLine(inLine))
                                           return;
                                       std::string path, section;
                                       // The inner call reads the path after the four characters
                                       // of .LIB, the outer one goes on from there to the section.
                                       libToken(libToken(inLine + 4, path), section);
                                       if (!path.empty())
                                           patternEntries.push_back(
                                               section.empty() ? path : path + "<" + section + ">");
                                   },
                                   [](FILE *) {}};
        pattern_CopyLines(pattern, nullptr, reader);
        fclose(pattern);
    }
    setup_FillList(inDialog, kLibPatternList, patternEntries);
    setup_FillList(inDialog, kLibGlobalList, globalEntries());
    for (int32_t id : {kLibPatternList, kLibPatternAdd, kSetupUpdatePattern})
        setup_Enable(inDialog, id, pattern != nullptr);
    // Nothing is selected yet, so both Delete buttons start disabled until a list notification
    // reaches enableDeletes.
    setup_Enable(inDialog, kLibPatternDelete, false);
    setup_Enable(inDialog, kLibGlobalDelete, false);
    return 1;
}

// A result of 0 lets the dialog end, 1 keeps it open. OK needs no check here; its work is done in
// libraryPathsClose.
int16_t libraryPathsCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    switch (*ioId) {
    case kSetupRun:
    case kSetupCancel:
        return 0;
    case kLibPatternList:
    case kLibGlobalList:
        enableDeletes(inDialog);
        break;
    case kLibPatternAdd:
    case kLibGlobalAdd:
        if (inCode == kNotifyClick)
            addEntry(inDialog, *ioId == kLibPatternAdd ? kLibPatternList : kLibGlobalList,
                     *ioId == kLibPatternAdd);
        break;
    case kLibPatternDelete:
    case kLibGlobalDelete:
        if (inCode == kNotifyClick) {
            deleteEntry(inDialog, *ioId == kLibPatternDelete ? kLibPatternList : kLibGlobalList);
            // The deletion changes the selection, and the list may now be empty, so the buttons
            // are brought up to date here as well.
            enableDeletes(inDialog);
        }
        break;
    default:
        break;
    }
    return 1;
}

void libraryPathsClose(void *inDialog, int32_t inId) {
    // Leaving by anything but OK drops the edited lists with the dialog and leaves the registry
    // and the pattern file as they were.
    if (inId != kSetupRun)
        return;
    T_LibraryPathsDialog &d = sLibraryPaths;
    catalog_FreeLibraryList();
    std::string report;
    // The report must be open before the libraries are catalogued. On failure the handler stops
    // here, before the stored list is touched.
    if (catalog_OpenUserLibraryReport(report) <= 0) {
        KORVA_MessageBox(kErrorBox,
                         "Unable to open report file '%s' to preprocess global model libraies.",
                         report.c_str());
        return;
    }
    // The stored list emptied, then filled with the entries.
    forEachStoredEntry([](const char *inName, const char *inPath) {
        // Old values are blanked because the new list may be shorter: going from five entries to
        // three, Entry3 and Entry4 stay blank and globalEntries passes over them. This must come
        // before the new entries are written, or it would wipe them.
        if (inPath[0] != '\0')
            KORVA_SetUserRegistryString(kLibraryPathsKey, inName, "");
    });
    std::vector<std::string> global = setup_ListEntries(inDialog, kLibGlobalList);
    // Declared outside the loop so that one flag is shared by the calls for all libraries of this
    // OK.
    bool warned = false;
    for (size_t i = 0; i < global.size(); i++) {
        char name[32];
        snprintf(name, sizeof name, "Entry%zu", i);
        KORVA_SetUserRegistryString(kLibraryPathsKey, name, global[i].c_str());
        catalog_AddUserLibrary(global[i].c_str(), warned);
    }
    catalog_CloseUserLibraryReport(report);
    std::vector<std::string> local = setup_ListEntries(inDialog, kLibPatternList);
    // Pattern libraries are catalogued for the circuit, so this waits for a loaded one. The
    // section is cut off first, bjt.lib<typ> giving bjt.lib; an entry without '<' passes whole.
    if (KORVA_IsCircuitLoaded())
        for (const std::string &entry : local)
            catalog_CatalogDirectory(entry.substr(0, entry.find('<')).c_str(), CATALOG_CIRCUIT);
    // Init disables this check box when the pattern file could not be opened. Returning here
    // leaves the update choice in mPane untouched by a box the user could not set.
    if (!gSetupUi->mIsEnabled(inDialog, kSetupUpdatePattern))
        return;
    setup_ReadUpdatePattern(inDialog, d.mPane);
    if (d.mPane.mUpdatePattern && !d.mPattern.empty())
        rewriteLibLines(d.mPattern, local);
}

} // namespace

// A null path is taken as no pattern file. The path must be in the static record before the dialog
// runs, since init reads it from there. The result is nonzero when the dialog was left with OK.
int16_t setup_RunLibraryPathsDialog(const char *inPattern) {
    sLibraryPaths.mPattern = inPattern != nullptr ? inPattern : "";
    return setup_RunDialog(kLibraryPathsResource, libraryPathsInit, libraryPathsCommand,
                           libraryPathsClose) == kSetupRun;
}
