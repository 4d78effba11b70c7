// The command executor: the command table, the library commands and the other commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/listing.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/library/paths.h"
#include "vhdl_analyser/library/units.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/inspect.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/semantics_sm/symtab.h"
#include "vhdl_analyser/session/compile.h"
#include "vhdl_analyser/session/help.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/session/standard_sources.h"
#include "vhdl_analyser/session/text.h"
#include "vhdl_analyser/vif/loader.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// On success the library stays open and the caller has to close it. On failure the command is not
// marked as failed here, which is left to the caller.
bool commands_ShowWorkLibrary(bool inShowPath, bool inGrouped) {
    const std::string &path = gSession.mCommand.mWorkLibrary;
    T_LibraryEntry *work =
        inGrouped ? lib_OpenWorkLibraryGrouped(path, nullptr) : lib_OpenWorkLibrary(path, nullptr);
    if (work != nullptr) {
        if (inShowPath)
            session_Print("Working library is : %s\n", work->mPath.c_str());
        return true;
    }
    // The missing default is reported here because there is no path that opening the library could
    // report on.
    if (path.empty())
        session_PrintError("No default working library specified: use the <set> command");
    return false;
}

// Opens the working library as a command's steps ask, or fails the command.
bool commands_OpenWork() {
    // The path is printed in verbose mode alone; commands that print it regardless call
    // commands_ShowWorkLibrary themselves.
    if (commands_ShowWorkLibrary(gSession.mCommand.mVerbose, false))
        return true;
    session_CommandFailed();
    return false;
}

// The check covers the first argument. Callers must stop on false, because session_CommandFailed
// returns when the session is not one-shot.
bool commands_Require(const char *inMissing) {
    if (!gSession.mFirstArgument.empty())
        return true;
    session_PrintError("%s", inMissing);
    session_CommandFailed();
    return false;
}

// Finds the unit the first argument names in the working library, or says why not and fails
// the command.
int commands_FindUnit(std::string &outName) {
    // lib_FindUnit gives an index from 0 up, -1 for no match, and lower values for several
    // matches. Example: -3 means -1 - (-3) = 2 matches.
    int found = lib_FindUnit(gSession.mFirstArgument.c_str(), outName);
    if (found >= 0)
        return found;
    // The library is closed before the failure is recorded, since session_CommandFailed aborts a
    // one-shot session.
    lib_CloseWorkLibrary();
    if (found == -1)
        session_PrintError("Unit %s not found", gSession.mFirstArgument.c_str());
    else
        session_PrintError("Ambiguous unit name %s (%d matchs)", gSession.mFirstArgument.c_str(),
                           -1 - found);
    session_CommandFailed();
    return -1;
}

// The unit a command names: its argument checked, the working library opened, the unit found
// and its name as stored; -1 after the command failed.
int commands_OpenUnit(const char *inMissing, std::string &outName) {
    // The argument is checked first, so a command without one does not open the library.
    if (!commands_Require(inMissing) || !commands_OpenWork())
        return -1;
    int index = commands_FindUnit(outName);
    // The user may type the name in another form than the library keeps, so later steps work with
    // the stored one. The library is still open then, and the caller closes it.
    if (index >= 0)
        outName = lib_WorkLibrary()->mUnitNames[index];
    return index;
}

// Creates the library at the absolute path and makes it the working library.
bool commands_CreateWork(const std::string &inPath) {
    // Both the session's defaults and the current command get the path, so the rest of this
    // command and later ones use the new library.
    gSession.mDefaults.mWorkLibrary = inPath;
    gSession.mCommand.mWorkLibrary = inPath;
    // 0 means created, a negative result an illegal name and a positive one a failure to create.
    int created = lib_CreateIndex(inPath);
    if (created != 0) {
        if (created < 0)
            session_PrintError("Illegal library name");
        else
            session_PrintError("QELT cannot create library %s", inPath.c_str());
        session_CommandFailed();
        return false;
    }
    if (lib_OpenWorkLibraryQuiet(inPath) == nullptr) {
        session_CommandFailed();
        return false;
    }
    // Saved after the library has been opened, so the settings do not record one that could not be
    // opened.
    lib_SaveSettings(inPath);
    return true;
}

void commands_Newlib() {
    if (!commands_Require("v new what? File name of library is missing"))
        return;
    std::vector<T_Mapping> copies;
    // The mappings are read before commands_CreateWork, which makes the new library the working
    // one and so puts the old mappings out of reach.
    if (gSession.mCommand.mCopyMappings) {
        if (!commands_ShowWorkLibrary(false, false))
            return;
        // WORK stands for the library itself, so copying it would point the new library's WORK at
        // the old one.
        for (const T_Mapping &pair : lib_WorkLibrary()->mMappings)
            if (pair.first != "WORK")
                copies.push_back(pair);
    }
    if (!commands_CreateWork(lib_MakeAbsolutePath(gSession.mFirstArgument.c_str())))
        return;
    for (const T_Mapping &pair : copies)
        lib_SetMapping(pair.first, pair.second);
    lib_CloseWorkLibrary();
}

void commands_Setlib() {
    if (!commands_Require("v set what? File name of library is missing"))
        return;
    // Opening the library first shows that the path really holds one. If that fails, the earlier
    // default stays in force.
    std::string path = lib_MakeAbsolutePath(gSession.mFirstArgument.c_str());
    if (lib_OpenWorkLibraryQuiet(path) == nullptr) {
        session_CommandFailed();
        return;
    }
    gSession.mDefaults.mWorkLibrary = path;
    lib_SaveSettings(path);
}

bool lib_IsValidLibraryName(const char *inName, bool inVhdl93) {
    // Bytes are taken as unsigned, so codes from 128 up compare as written and are valid arguments
    // for the character tests.
    const auto *name = reinterpret_cast<const unsigned char *>(inName);
    if (name[0] == '\0')
        return false;
    if (inVhdl93 && name[0] == '\\') {
        for (size_t i = 1; name[i] != '\0'; i++) {
            if (name[i] < 32)
                return false;
            if (name[i] == '\\') {
                if (name[i + 1] == '\\')
                    i++;
                else
                    return name[i + 1] == '\0';
            }
        }
        // The end came without a closing backslash.
        return false;
    }
    if (isdigit(name[0]) || name[0] == '_')
        return false;
    for (size_t i = 0; name[i] != '\0'; i++) {
        unsigned char c = name[i];
        // Under '93 rules bytes from 192 up, other than 215 and 247, count as letters.
        bool latin = inVhdl93 && c >= 192 && c != 215 && c != 247;
        // The bound at 128 keeps the answer independent of the C locale, in which isalnum may
        // accept higher codes.
        if (!(isalnum(c) && c < 128) && c != '_' && !latin)
            return false;
        // Underscores stand singly between other characters: my_lib passes, my__lib and lib_ do
        // not.
        if (c == '_' && (name[i + 1] == '_' || name[i + 1] == '\0'))
            return false;
    }
    return true;
}

void commands_Addlib() {
    if (!commands_Require("v add what? File name of library is missing"))
        return;
    const T_Options &options = gSession.mCommand;
    const char *typed = gSession.mFirstArgument.c_str();
    // The logical name must be a VHDL identifier because it is what a library clause will name.
    // The physical name is not held to this.
    if (!lib_IsValidLibraryName(typed, options.mLanguage == LANGUAGE_VHDL93)) {
        session_PrintError("%s is not a valid VHDL library name", typed);
        session_CommandFailed();
        return;
    }
    // With one argument the library's file name serves as its logical name too.
    std::string physical =
        gSession.mSecondArgument.empty() ? gSession.mFirstArgument : gSession.mSecondArgument;
    // Quoted names keep their case. commands_Remlib converts its argument in the same way, so that
    // both arrive at the same key.
    std::string logical = text_UpcaseUnquoted(typed);
    std::string absolute = lib_MakeAbsolutePath(physical.c_str());
    // A trial opening, so that no reference is made to a path without a library. It is closed
    // again because the real working library has to be opened next.
    if (lib_OpenWorkLibraryQuiet(absolute) == nullptr) {
        session_CommandFailed();
        return;
    }
    lib_CloseWorkLibrary();
    if (!commands_OpenWork())
        return;
    // This reference points into the open library's record, so it must not be used after
    // lib_CloseWorkLibrary.
    const std::string &workPath = lib_WorkLibrary()->mPath;
    // A global reference goes to the setting file, and the working library's own mappings stay as
    // they are.
    if (options.mSettingFile) {
        if (gSettingFilePath.empty()) {
            session_PrintError("No global setting file found; create one first");
            return;
        }
        // The setting file's paths are read back from its own directory.
        lib_SetGlobalMapping(logical, options.mAbsolutePaths
                                          ? absolute
                                          : lib_MakeRelativePath(absolute, gSettingFilePath));
        lib_SaveSettingsAll();
        session_Print("Reference to library %s (physical name : %s) added in file %s",
                      logical.c_str(), absolute.c_str(), gSettingFilePath.c_str());
        return;
    }
    // The added library's own references are taken over too, except its WORK and the logical name
    // being added, which gets its mapping below.
    if (options.mCopyMappings) {
        std::vector<T_Mapping> mappings;
        if (lib_ReadLibraryMappings(absolute, mappings))
            for (const T_Mapping &pair : mappings)
                if (pair.first != logical && pair.first != "WORK")
                    lib_AddReference(absolute, pair.first, pair.second);
    }
    // A relative path is taken from the working library's directory, so the two libraries can be
    // moved together.
    lib_SetMapping(logical,
                   options.mAbsolutePaths ? absolute : lib_MakeRelativePath(absolute, workPath));
    lib_CloseWorkLibrary();
    session_Print("Reference to library %s (physical name : %s) added", logical.c_str(),
                  absolute.c_str());
}

void commands_Remlib() {
    if (!commands_Require("v rem what? File name of library is missing"))
        return;
    // Removing the directory works on the path alone, so no working library is needed and
    // references to it are not touched.
    if (gSession.mCommand.mRemovePhysical) {
        std::string path = lib_MakeAbsolutePath(gSession.mFirstArgument.c_str());
        // 0 means removed, a negative result not found and a positive one that it could not be
        // removed.
        int removed = lib_RemoveLibraryDirectory(path);
        if (removed == 0) {
            session_Print("Physical library %s removed from disk", path.c_str());
            return;
        }
        if (removed < 0)
            session_PrintError("Library %s not found", path.c_str());
        else
            session_PrintError("Cannot remove physical library %s", path.c_str());
        session_CommandFailed();
        return;
    }
    if (!commands_OpenWork())
        return;
    std::string logical = text_UpcaseUnquoted(gSession.mFirstArgument.c_str());
    if (gSession.mCommand.mSettingFile) {
        if (lib_RemoveGlobalMapping(logical) == 0) {
            lib_SaveSettingsAll();
            session_Print("Reference to library %s removed from file %s", logical.c_str(),
                          gSettingFilePath.c_str());
        } else {
            std::string where = gSettingFilePath.empty() ? "" : " in file " + gSettingFilePath;
            session_PrintError("No global reference to library %s found%s", logical.c_str(),
                               where.c_str());
        }
        return;
    }
    // A negative result means no such reference. A positive one means that it comes from the
    // setting file, which this form of the command does not change.
    int removed = lib_RemoveMapping(logical);
    if (removed == 0) {
        lib_CloseWorkLibrary();
        session_Print("Reference to library %s removed from working library", logical.c_str());
    } else if (removed < 0) {
        session_PrintError("No reference to library %s found in working library", logical.c_str());
    } else {
        session_PrintError("Cannot remove global reference to library %s: use option -f",
                           logical.c_str());
    }
}

void commands_Getinfo() {
    // The path is printed whether or not verbose mode is set, as it is part of the information
    // asked for.
    if (!commands_ShowWorkLibrary(true, false)) {
        session_CommandFailed();
        return;
    }
    session_Print("INFO:");
    session_Print("  Working library is a %s", "directory");
    session_Print("REFERENCES:");
    for (const T_Mapping &pair : lib_WorkLibrary()->mMappings)
        session_Print("  logical : \"%s\" physical : \"%s\"", pair.first.c_str(),
                      pair.second.c_str());
}

void commands_Delete() {
    std::string name;
    int index = commands_OpenUnit("v delete what? Name of unit to be deleted is missing", name);
    if (index < 0)
        return;
    T_LibraryEntry *work = lib_WorkLibrary();
    // The sign of a stored kind marks an obsolete unit, so the absolute value gives the kind. 1 is
    // an entity and 3 a package, the two kinds whose secondary units can go with them.
    int kind = std::abs(work->mKinds[index]);
    bool withSecondaries = gSession.mCommand.mSecondaryUnits;
    if (withSecondaries && kind == 1)
        session_Print("ENTITY %s and its ARCHITECTURE(S) deleted", name.c_str());
    else if (withSecondaries && kind == 3)
        session_Print("PACKAGE %s and its BODY deleted", name.c_str());
    else
        session_Print("%s %s deleted", lib_UnitKindName(kind), name.c_str());
    if (lib_DeleteUnit(name, withSecondaries) > 0)
        session_PrintError("Cannot delete unit %s", name.c_str());
    lib_CloseWorkLibrary();
}

void commands_Last() {
    if (!commands_Require("v last what? Entity name is missing") || !commands_OpenWork())
        return;
    std::string name;
    // The lookup is made directly, not through commands_FindUnit, so a missing name, an ambiguous
    // one and a unit that is no entity all get the same message.
    int index = lib_FindUnit(gSession.mFirstArgument.c_str(), name);
    T_LibraryEntry *work = lib_WorkLibrary();
    // The index is tested first, so a negative one does not reach mKinds.
    if (index < 0 || std::abs(work->mKinds[index]) != 1) {
        session_PrintError("Entity %s not found", gSession.mFirstArgument.c_str());
        session_CommandFailed();
        return;
    }
    std::string entity = work->mUnitNames[index];
    std::string last = lib_LastCompiledArchitecture("WORK", entity);
    if (last.empty())
        session_Print("No architecture found for entity %s", entity.c_str());
    else
        session_Print("Last compiled architecture of %s is %s", entity.c_str(), last.c_str());
}

void commands_Update() {
    std::string script =
        gSession.mCommand.mOutputName.empty() ? "QELT_UP" : gSession.mCommand.mOutputName;
    T_FileReplacement file;
    // The script is begun before the library is opened, so each way out below has to commit or
    // abandon the replacement.
    if (!platform_BeginReplacement(lib_ExpandPathVariables(script.c_str()).c_str(), file)) {
        session_PrintError("Unable to open script file \"%s\" for write", script.c_str());
        session_CommandFailed();
        return;
    }
    if (!commands_ShowWorkLibrary(gSession.mCommand.mVerbose, false)) {
        // Abandoned rather than committed, since nothing has been written for a library that did
        // not open.
        platform_AbandonReplacement(file);
        session_CommandFailed();
        return;
    }
    // The star asks lib_UpdateLibrary for all units; a unit argument replaces it with the stored
    // name.
    std::string name = "*";
    if (gSession.mFirstArgument.empty()) {
        session_Print("Creating script file \"%s\" to update all units of working library",
                      script.c_str());
    } else {
        int index = lib_FindUnit(gSession.mFirstArgument.c_str(), name);
        if (index >= 0) {
            name = lib_WorkLibrary()->mUnitNames[index];
            session_Print("Creating script file \"%s\" to update %s %s", script.c_str(),
                          lib_UnitKindName(std::abs(lib_WorkLibrary()->mKinds[index])),
                          name.c_str());
        } else {
            // The script is still written, empty.
            platform_CommitReplacement(file);
            // The lookup is repeated for its message, for closing the library and for failing the
            // command. It follows the commit because the failure may abort the session.
            commands_FindUnit(name);
            return;
        }
    }
    // If the walk is cut short, the part already written is committed before the exception goes on
    // to the outer handler.
    try {
        lib_UpdateLibrary("WORK", name, file.mFile, false);
    } catch (...) {
        platform_CommitReplacement(file);
        throw;
    }
    if (!platform_CommitReplacement(file)) {
        session_PrintError("Unable to open script file \"%s\" for write", script.c_str());
        session_CommandFailed();
    }
}

void commands_Extract() {
    // The default name is used when no output option was given. Messages show the name as typed,
    // while the file is opened under the expanded path.
    std::string output =
        gSession.mCommand.mOutputName.empty() ? "QELT_SRC" : gSession.mCommand.mOutputName;
    std::string name;
    if (commands_OpenUnit("v extract what? Name of unit to be extracted is missing", name) < 0)
        return;
    // Going through c_str() ends the text at the first zero byte of the stored source.
    std::string source = lib_ReadStoredSource("WORK", name).c_str();
    std::string path = lib_ExpandPathVariables(output.c_str());
    if (!lib_ReplaceFile(path, source)) {
        session_PrintError("QELT is unable to open text file \"%s\" for write", output.c_str());
        session_CommandFailed();
        return;
    }
    if (!gSession.mCommand.mMore) {
        session_Print("Creating file \"%s\" including the original source of unit %s",
                      output.c_str(), name.c_str());
        return;
    }
    // The pager gets the file name as one argument; no shell sees it.
    pid_t pid = 0;
    // The command waits for the pager, so the next prompt does not mix with its output.
    int exitCode = 0;
    if (platform_SpawnInheriting({"more", path}, &pid) == 0)
        platform_WaitForExit(pid, &exitCode);
}

void commands_Version() {
    session_Print("%s - Version %c.%c.%c", kSessionTitle, kSessionMajor, kSessionMinor,
                  kSessionRevision);
    if (gSession.mCommand.mComments)
        session_Print("Internal Version %s - %s", "VHDL-AMS", kSessionBuildDate);
}

void commands_Options() {
    session_AdoptOptions(false);
    session_PrintOptions();
}

void commands_Recomp() {
    T_AnalysisSwitches switches;
    std::string name;
    int index = commands_OpenUnit("v recomp what? Name of unit to be recompiled is missing", name);
    if (index < 0)
        return;
    const char *kind = lib_UnitKindName(std::abs(lib_WorkLibrary()->mKinds[index]));
    // Tells the analysis which unit is being recompiled; cleared again at the end of the command
    // so that later compilations do not see it.
    gVifStore.mRecompiledUnit = name;
    // An error exit out of the analysis must not leave later runs storing only this unit.
    struct T_RequestedUnit {
        explicit T_RequestedUnit(const std::string &inName) { gLibactRequestedUnit = inName; }
        ~T_RequestedUnit() { gLibactRequestedUnit.clear(); }
    } requested(name);
    // The stored source is handed over as text and no design file is opened; the typed argument
    // then serves as the file name.
    if (gSession.mCommand.mStoredSource) {
        session_Print("Recompiling %s %s from source stored in binary", kind, name.c_str());
        std::string source = lib_ReadStoredSource("WORK", name).c_str();
        session_UseSourceText(source);
        session_CompileFile(gSession.mFirstArgument);
    } else {
        session_Print("Recompiling %s %s from source of original file", kind, name.c_str());
        std::string file;
        int32_t offset = 0, line = 0, column = 0;
        // The unit's record gives the file it was analysed from. If that file cannot be opened,
        // nothing is compiled, but the state below is still reset.
        lib_GetUnitInfo(true, "WORK", name, &file, offset, line, column);
        if (session_OpenDesignFile(file))
            session_CompileFile(gVifStore.mSourceName);
    }
    gVifStore.mRecompiledUnit.clear();
    gVifStore.mSourceName.clear();
    lib_CloseWorkLibrary();
}

// Whether the unit is older than what it uses: the update walk's check mode, with its script
// in a temporary file of our own that goes whatever the answer.
bool commands_NeedsUpdate(const std::string &inUnit) {
    std::string path;
    // The stream is null when the temporary file cannot be created or opened.
    FILE *script = platform_CreateTempFile(platform_GetTempDir(), "qelt", "", path)
                       ? fopen(path.c_str(), "w")
                       : nullptr;
    int needed = lib_UpdateLibrary("WORK", inUnit, script, true);
    // The file is closed before it is removed. The path alone decides on the removal, so a file
    // that was created but could not be opened goes as well.
    if (script != nullptr)
        fclose(script);
    if (!path.empty())
        unlink(path.c_str());
    return needed != 0;
}

// Runs the action under the parse driver's return point: a failure ends only the action.
template <typename F> bool commands_Guarded(F inAction) {
    // Restored however the action ends, an error exit of the run included.
    struct T_ReturnPoint {
        // The old value is kept because the action may run while a design file is already being
        // handled.
        bool mSaved = gMessages.mInDesignFile;
        T_ReturnPoint() {
            gMessages.mInDesignFile = true;
            lex_InsideUnit = true;
        }
        // mFatalGiven is cleared so that a fatal error in one unit does not carry over to the next
        // action. The destructor runs on normal return and while an exception unwinds.
        ~T_ReturnPoint() {
            lex_InsideUnit = false;
            gMessages.mInDesignFile = mSaved;
            gMessages.mFatalGiven = false;
        }
    } point;
    // T_FileAbort ends here and gives false. Other exceptions pass on to the outer handlers.
    try {
        inAction();
    } catch (const T_FileAbort &) {
        return false;
    }
    return true;
}

// The unit named by the word as a note when it is missing or ambiguous; -1 then.
int commands_FindNoted(const std::string &inWord, std::string &outName) {
    // Works like commands_FindUnit, but leaves the library open and the command unfailed, so that
    // commands_PromptUnit can ask again. Example: -3 prints 2 matches.
    int found = lib_FindUnit(inWord.c_str(), outName);
    if (found == -1)
        session_Print("Unit %s not found", inWord.c_str());
    else if (found < -1)
        session_Print("Ambiguous unit name %s (%d matchs)", inWord.c_str(), -found - 1);
    else
        outName = lib_WorkLibrary()->mUnitNames[found];
    return found;
}

// Prompts until a unit of the working library is named; false at an empty word or the end.
bool commands_PromptUnit(std::string &outName, int &outIndex) {
    std::string line;
    for (;;) {
        session_Prompt("Enter Unit to browse (<CR> to quit): ");
        // At the end of input a newline is printed, because the user typed none after the prompt.
        if (!session_ReadLine(line)) {
            session_Prompt("\n");
            return false;
        }
        std::vector<const char *> words;
        session_SplitWords(line.data(), words);
        if (words.empty())
            return false;
        // The first word is taken as the unit name and further words are ignored. A missing or
        // ambiguous name has been noted by now, and the loop prompts again.
        outIndex = commands_FindNoted(words[0], outName);
        if (outIndex >= 0)
            return true;
    }
}

void commands_Browser() {
    if (!commands_OpenWork())
        return;
    std::string name;
    int index = -1;
    // Without an argument the unit is asked for, and an empty answer fails the command.
    if (gSession.mFirstArgument.empty()) {
        if (!commands_PromptUnit(name, index)) {
            lib_CloseWorkLibrary();
            session_CommandFailed();
            return;
        }
    } else if ((index = commands_FindNoted(gSession.mFirstArgument, name)) < 0) {
        lib_CloseWorkLibrary();
        session_CommandFailed();
        return;
    }
    // A negative kind marks an obsolete unit, whose stored form may no longer agree with the units
    // it uses.
    if (lib_WorkLibrary()->mKinds[index] < 0) {
        session_Print("Cannot browse obsolete units");
        lib_CloseWorkLibrary();
        session_CommandFailed();
        return;
    }
    if (commands_NeedsUpdate(name)) {
        session_Print("Update of %s is required before browsing", name.c_str());
        lib_CloseWorkLibrary();
        return;
    }
    // Sets up fresh unit tables and library names before the first unit is loaded; further units
    // of the same session share them.
    session_PrepareLoading();
    for (;;) {
        // Reset before each walk, so the loop continues only if the walk that follows asks for
        // another unit.
        gBrowserAnotherUnit = false;
        // Loading or walking may abort. The guard ends that unit and still lets the command free
        // the store and close the library.
        commands_Guarded([&] {
            vifNode root = session_LoadUnitByName("WORK", name);
            if (root != kVifNullNode)
                browser_Walk(root);
        });
        if (!gBrowserAnotherUnit || !commands_PromptUnit(name, index))
            break;
    }
    session_Print("Quitting the browser\n");
    vif_FreeStore();
    lib_CloseWorkLibrary();
}

void commands_Reverse() {
    if (!commands_OpenWork())
        return;
    std::string output =
        gSession.mCommand.mOutputName.empty() ? "QELT_SRC" : gSession.mCommand.mOutputName;
    // 0 is the analog form, refused below; 1 asks for VHDL'87, 2 for as many '93 features as
    // possible and 3 for as few as possible.
    int16_t kind = gSession.mCommand.mReverseKind;
    // The library is closed before the failure is recorded, because session_CommandFailed may
    // abort.
    auto fail = [] {
        lib_CloseWorkLibrary();
        session_CommandFailed();
    };
    if (kind == 0) {
        session_PrintError("Cannot yet reverse to Analog");
        return fail();
    }
    const char *kindText = kind == 1   ? "(VHDL'87)"
                           : kind == 3 ? "(minimum number of VHDL'93 features)"
                           : kind == 2 ? "(maximum number of VHDL'93 features)"
                                       : "";
    T_LibraryEntry *work = lib_WorkLibrary();
    std::vector<std::string> units;
    // Without an argument all units are written, and the star lets a single check cover the whole
    // library before any output is made.
    if (gSession.mFirstArgument.empty()) {
        if (commands_NeedsUpdate("*")) {
            session_PrintError("Recompilation(s) are required before reverse analysis");
            return fail();
        }
        units = work->mUnitNames;
    } else {
        std::string name;
        int index = commands_FindUnit(name);
        // commands_FindUnit has already closed the library, so the fail helper, which would close
        // it again, is not used.
        if (index < 0)
            return session_CommandFailed();
        name = work->mUnitNames[index];
        if (work->mKinds[index] < 0) {
            session_PrintError("Cannot reverse analyze obsolete units");
            return fail();
        }
        if (commands_NeedsUpdate(name)) {
            session_Print("Update of %s is required before reverse analysis", name.c_str());
            return fail();
        }
        units.push_back(name);
    }
    std::string path = lib_ExpandPathVariables(output.c_str());
    // Opening for write empties an existing file, so it comes after the checks on the requested
    // units and a refused command leaves the old file alone.
    FILE *file = fopen(path.c_str(), "w");
    if (file == nullptr) {
        session_PrintError("QELT is unable to open text file \"%s\" for write", output.c_str());
        return fail();
    }
    if (!gSession.mCommand.mMore) {
        if (gSession.mFirstArgument.empty())
            session_Print("Creating file \"%s\" including the sources %s", output.c_str(),
                          kindText);
        else
            session_Print("Creating file \"%s\" including a source of unit %s %s", output.c_str(),
                          units[0].c_str(), kindText);
    }
    session_PrepareLoading();
    for (const std::string &unit : units) {
        // Needed for the run over all units, where the obsolete mark of each one has not been
        // looked at yet. The first obsolete unit ends the whole command, and the file keeps what
        // was written before it.
        T_UnitEntry *entry = lib_FindUnitEntry(work, unit);
        if (entry != nullptr && work->mKinds[entry->mIndex] < 0) {
            session_PrintError("Unit %s of WORK not reverse analyzed: cannot reverse analyze "
                               "obsolete units",
                               unit.c_str());
            fclose(file);
            vif_FreeStore();
            return fail();
        }
        // With the pager option the line starts with a VHDL comment mark, so that it can stand
        // among VHDL text.
        if (gSession.mFirstArgument.empty())
            session_Print(gSession.mCommand.mMore
                              ? "-- Reverse analyzed source of unit %s of library %s"
                              : "Generating reverse analyzed source of unit %s of library %s",
                          unit.c_str(), "WORK");
        int value = 0;
        // A unit that aborts is reported and the loop goes on with the next one.
        if (!commands_Guarded([&] { reverse_UnitToVhdl("WORK", unit, file, kind, value); }))
            session_PrintError("Could not reverse analyze unit %s of library %s", unit.c_str(),
                               "WORK");
    }
    vif_FreeStore();
    // Buffered text may be written out only at this point, so a full disk can show up as a failing
    // fclose.
    if (fclose(file) != 0)
        session_PrintError("Error during write operation of %s", output.c_str());
    lib_CloseWorkLibrary();
}

// Creates a standard library in the current directory, opens it as the working library with
// the mappings of the standard libraries up to it, and analyses its source file.
bool commands_InstallStandardLibrary(const char *inName, const char *inSource) {
    session_Print(">>> creating %s library", inName);
    std::string path = lib_MakeAbsolutePath(inName);
    if (lib_CreateIndex(path) != 0) {
        session_PrintError("QELT cannot create library %s", inName);
        session_CommandFailed();
        return false;
    }
    if (lib_OpenWorkLibrary(path, nullptr) == nullptr) {
        session_CommandFailed();
        return false;
    }
    // The loop stops after the library being created. Example: for STD it maps STD alone; for IEEE
    // it maps STD and then IEEE, so that ieee.vhd can refer to both.
    for (const char *mapped : {"STD", "IEEE"}) {
        lib_SetMapping(mapped, gSession.mCommand.mAbsolutePaths ? lib_MakeAbsolutePath(mapped)
                                                                : std::string(mapped));
        if (strcmp(mapped, inName) == 0)
            break;
    }
    // The mappings are saved before the source is analysed, so the stored index already holds them
    // when units are added.
    lib_SaveWorkIndex();
    session_Print(">>> compiling %s", inSource);
    if (session_OpenDesignFile(inSource))
        session_CompileFile(gVifStore.mSourceName);
    gVifStore.mSourceName.clear();
    lib_CloseWorkLibrary();
    return true;
}

void commands_Createstd() {
    std::string remembered;
    if (!gSession.mCommand.mWorkLibrary.empty()) {
        // The earlier working library may be missing here without that being an error, so the
        // report is switched off for this one opening.
        gLibReportNotFound = false;
        T_LibraryEntry *work = lib_OpenWorkLibrary(gSession.mCommand.mWorkLibrary, nullptr);
        gLibReportNotFound = true;
        if (work != nullptr) {
            if (gSession.mCommand.mVerbose)
                session_Print("Working library is : %s\n", work->mPath.c_str());
            // The path is copied before the library is closed, as its record is not to be relied
            // on afterwards.
            remembered = work->mPath;
            lib_CloseWorkLibrary();
        }
    }
    T_AnalysisSwitches switches;
    // The threshold is raised to errors while the standard sources are analysed and goes back to
    // warnings at the end.
    gSession.mCommand.mThreshold = SEVERITY_ERROR;
    session_Print(">>> creating std.vhd & ieee.vhd");
    // Has to come first: the two installations below read std.vhd and ieee.vhd.
    createstd_Run();
    // STD is built before IEEE, whose mappings refer to it. If STD fails, IEEE is not attempted.
    if (!commands_InstallStandardLibrary("STD", "std.vhd") ||
        !commands_InstallStandardLibrary("IEEE", "ieee.vhd"))
        return;
    if (!remembered.empty()) {
        session_Print(">>> resetting working library to %s", remembered.c_str());
        // Both installations close the library they worked on, so the one remembered at the start
        // is opened again.
        lib_OpenWorkLibrary(remembered, nullptr);
    }
    session_Print(">>> done");
    gSession.mCommand.mThreshold = SEVERITY_WARNING;
}

} // namespace

void session_ReportLibraryName(const char *inName, const char *, const char *inKind) {
    // Library names are entered as global symbols, where sem_LookupVisible looks for them after
    // the scopes. Reports of other kinds and empty names are passed over.
    if (strcmp(inKind, "L") == 0 && inName[0] != '\0')
        symtab_EnterGlobal(inName);
}

void session_PrepareLoading() {
    vif_InitUnitTables();
    // The symbol table is set up before any name goes in. WORK is entered by hand, and the other
    // library names arrive through the callback of lib_FindOpenLibrary.
    symtab_Init();
    symtab_EnterGlobal("WORK");
    lib_FindOpenLibrary("WORK", session_ReportLibraryName);
}

void session_CommandFailed() {
    // An interactive session records the failure and goes on, so callers still have to return
    // themselves. A one-shot session aborts with status 1, so callers release what they hold
    // before calling this.
    gSession.mFailed = true;
    if (gSession.mOneShot)
        session_Abort(1);
}

void session_ExecuteCommand() {
    std::string word = text_UpcaseCopy(gSession.mCommandWord.c_str());
    // The word may be an abbreviation. The result is an index into the command table, -1 for no
    // match, or a lower value for several matches.
    int command = lib_MatchName(word.c_str(), kHelpCommandWords);
    // The table holds SH and LS for prefix matching only: they have no action here.
    if (command < -1 || command == COMMAND_SH || command == COMMAND_LS) {
        session_PrintError("Ambiguous command %s", word.c_str());
        session_CommandFailed();
        return;
    }
    if (command == -1) {
        session_PrintError("Unknown command %s", word.c_str());
        session_CommandFailed();
        return;
    }
    switch (command) {
    case COMMAND_DIRECTORY:
        if (!commands_ShowWorkLibrary(true, true)) {
            session_CommandFailed();
            break;
        }
        session_Print("Design unit(s) of working library :");
        lib_ListMappings();
        break;
    case COMMAND_SETLIB:
        commands_Setlib();
        break;
    case COMMAND_NEWLIB:
        commands_Newlib();
        break;
    case COMMAND_ADDLIB:
        commands_Addlib();
        break;
    case COMMAND_REMLIB:
        commands_Remlib();
        break;
    case COMMAND_UNLOCK:
        // The unlock is tried only when an argument is present, and a nonzero result fails the
        // command.
        if (commands_Require("v unlock what? File name of library is missing") &&
            lib_Unlock(lib_MakeAbsolutePath(gSession.mFirstArgument.c_str())) != 0)
            session_CommandFailed();
        break;
    case COMMAND_GETINFO:
        commands_Getinfo();
        break;
    case COMMAND_PURGE:
        if (commands_OpenWork()) {
            lib_PurgeObsolete();
            lib_CloseWorkLibrary();
        }
        break;
    case COMMAND_DELETE:
        commands_Delete();
        break;
    case COMMAND_LAST:
        commands_Last();
        break;
    case COMMAND_UPDATE:
        commands_Update();
        break;
    case COMMAND_VERSION:
        commands_Version();
        break;
    case COMMAND_HELP:
        help_Run(gSession.mFirstArgument.c_str());
        break;
    case COMMAND_OPTIONS:
        commands_Options();
        break;
    case COMMAND_EXTRACT:
        commands_Extract();
        break;
    case COMMAND_VHDL:
    case COMMAND_COMP:
        // The full word from the table is passed on, not the abbreviation the user typed.
        session_Compile(kHelpCommandWords[command]);
        break;
    case COMMAND_RECOMP:
        commands_Recomp();
        break;
    case COMMAND_BROWSER:
        commands_Browser();
        break;
    case COMMAND_REVERSE:
        commands_Reverse();
        break;
    case COMMAND_QUIT:
    case COMMAND_EXIT:
    case COMMAND_BYE:
        // Nothing ends here: the flag asks the command loop to stop, and the cleanup below still
        // runs.
        gSession.mQuit = true;
        break;
    case COMMAND_CREATESTD:
        commands_Createstd();
        break;
    }
    // Units kept loaded for the design units of this command are not kept beyond it.
    vif_ForgetKeptUnits();
    gSession.mFurtherArguments.clear();
}
