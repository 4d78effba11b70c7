// The kernel's compile and link: the service library's command builder, fed with the tool
// chain, mode, root and verbosity the preferences choose and with the kernel's reporters; and
// the environment a tool chain's programs need.
#include "kernel/shell/compiler.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "kernel/core/report.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/tcl.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/services.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/directories.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"

namespace {

// Runs the service library's compile and link with the tool chain the preferences name, sets the
// environment variables a chain needs, and finds out which release a compiler is. KORVA_Compile,
// KORVA_Link and KORVA_CompileGetOptions each call compiler_Configure first, so the builder works
// with the choice current at that call. compiler_SetEnvironment applies a chain's "-vars" section
// to the process environment, with sSavedVariables holding the earlier values.
// compiler_CheckRelease answers from sReleases, then from a per-user file, and otherwise by
// starting the release command.
int compiler_Message(const char *inFormat, ...) KORVA_PRINTF(1, 2);
int compiler_Message(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vMessage(inFormat, args);
    va_end(args);
    return 0;
}

int compiler_Warning(const char *inFormat, ...) KORVA_PRINTF(1, 2);
int compiler_Warning(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vWarning(inFormat, args);
    va_end(args);
    return 0;
}

int compiler_Error(const char *inFormat, ...) KORVA_PRINTF(1, 2);
int compiler_Error(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    KORVA_vError(inFormat, args);
    va_end(args);
    return 0;
}

// What the programs write goes to the report and the prompt bar.
int compiler_Output(const char *inFormat, ...) KORVA_PRINTF(1, 2);
int compiler_Output(const char *inFormat, ...) {
    char text[4096];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    // The text is already formatted, so it goes through "%s"; a percent sign in a program's output
    // would otherwise be read as a conversion. Text beyond 4095 characters has been cut by
    // vsnprintf.
    report_MessageAndPromptBar("%s", text);
    return 0;
}

// The entries are matched to the structure's fields by position, and compiler_Message fills both
// the first and the fifth. The four reporters share one signature, so exchanging two of them would
// still compile and send text to the wrong place.
const ExecuteProcessCallbacks kCompilerCallbacks = {compiler_Message, compiler_Warning,
                                                    compiler_Error,   compiler_Output,
                                                    compiler_Message, frame_PumpPaintMessages};

std::string compiler_IniPath() {
    return platform_JoinPath(KORVA_GetEtcDir(), "compilation.ini");
}

// The section call in compiler_Active is given no buffer size, so mSection must stay large enough
// for whatever it writes.
struct T_ActiveChain {
    char mName[16];
    char mSection[32];
    int16_t mMode;
};

// Name and mode are fetched before the section, because the section is chosen from both.
T_ActiveChain compiler_Active() {
    T_ActiveChain chain = {};
    KORVA_GetKernelCompiler(chain.mName, sizeof chain.mName, 0);
    chain.mMode = KORVA_GetKernelCompilerOptimize(0);
    KORVA_GetKernelCompilerSection(chain.mName, chain.mMode, chain.mSection);
    return chain;
}

// Hands the preferences' choice to the service library's builder.
void compiler_Configure() {
    // Read once, so that the mode, name, section and root passed on below all belong to the same
    // choice.
    T_ActiveChain chain = compiler_Active();
    // The installation is the service library's, beside the kernel.
    SERVICE_SetApplicationDirectories("korva_services.so", nullptr, 0);
    SERVICE_CreateTclInterpreter(&kCompilerCallbacks);
    SERVICE_SetCompilerMode(chain.mMode);
    SERVICE_SetCompiler(chain.mName);
    SERVICE_SetCompilerSection(chain.mSection);
    char root[1024];
    KORVA_GetKernelCompilerDirectory(chain.mName, root, sizeof root);
    SERVICE_SetCompilerDirectory(root);
    SERVICE_SetCompilerVerbose(KORVA_GetKernelCompilerVerbose(0));
}

// A variable a "-vars" section set: its value before the kernel first changed it, so that a
// value built on the variable itself starts from there at every change.
struct T_SavedEnvVariable {
    std::string mName;
    // Tells a variable that was unset from one that was set to nothing; mInitial is empty for
    // both, but the first must be restored with unsetenv.
    bool mInitiallySet;
    std::string mInitial;
};

// Holds one entry per variable name, added at the first change and kept from then on. Dropping an
// entry would make the next change record the kernel's own value as the initial one.
std::list<T_SavedEnvVariable> sSavedVariables;

void compiler_WarningBox(const char *inFormat, ...) KORVA_PRINTF(1, 2);
void compiler_WarningBox(const char *inFormat, ...) {
    char text[4096];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    KORVA_MessageBox(KORVA_BOX_WARNING, "%s", text);
}

// Restores, expands, then sets. Suppose a variable starts as "/usr/bin" and its value puts
// "/opt/bin:" before the present content. Each call then gives "/opt/bin:/usr/bin"; without the
// restore the second would give "/opt/bin:/opt/bin:/usr/bin".
int16_t compiler_SetVariable(const std::string &inName, const std::string &inValue,
                             const char *inChain) {
    T_SavedEnvVariable *saved = nullptr;
    for (T_SavedEnvVariable &variable : sSavedVariables)
        if (variable.mName == inName)
            saved = &variable;
    if (saved == nullptr) {
        // Must be read before the setenv below. The content is copied into the list, since the
        // pointer from getenv may not outlive a later change of the environment.
        const char *present = getenv(inName.c_str());
        sSavedVariables.push_front({inName, present != nullptr, present != nullptr ? present : ""});
        saved = &sSavedVariables.front();
    } else {
        int restored = saved->mInitiallySet ? setenv(inName.c_str(), saved->mInitial.c_str(), 1)
                                            : unsetenv(inName.c_str());
        // A failed restore warns but does not end the call; the result still depends on the
        // expansion and the final setenv.
        if (restored != 0)
            compiler_WarningBox("Unable to restore initial environment variable value:\n%s=%s\n"
                                "Compilations with %s compiler may fail.",
                                inName.c_str(), saved->mInitial.c_str(), inChain);
    }
    // Comes after the restore, so a value that refers to its own variable sees the initial
    // content. The COMPILER_ROOT set by compiler_SetEnvironment is available to it too.
    const char *expanded = KORVA_TclExpand(inValue.c_str());
    if (expanded == nullptr) {
        compiler_WarningBox("Unable to expand environment variable %s value:\n%s\nCompilations "
                            "with %s compiler may fail.",
                            inName.c_str(), inValue.c_str(), inChain);
        return 0;
    }
    std::string value = expanded;
    if (setenv(inName.c_str(), value.c_str(), 1) != 0) {
        compiler_WarningBox("Unable to set environment variable %s value to:\n%s\nCompilations "
                            "with %s compiler may fail.",
                            inName.c_str(), value.c_str(), inChain);
        return 0;
    }
    return 1;
}

} // namespace

// A null tool chain or root is taken from the preferences. One variable that fails makes the
// result 0, but the remaining ones are still set. A section that cannot be read leaves the result
// at 1.
int16_t compiler_SetEnvironment(const char *inToolChain, const char *inRoot) {
    char name[16];
    if (inToolChain != nullptr)
        snprintf(name, sizeof name, "%s", inToolChain);
    else
        KORVA_GetKernelCompiler(name, sizeof name, 0);
    char root[1024];
    if (inRoot != nullptr)
        snprintf(root, sizeof root, "%s", inRoot);
    else
        KORVA_GetKernelCompilerDirectory(name, root, sizeof root);
    // Has to be set before the loop, because the values may refer to it while they are expanded;
    // it is removed again once the last one is done.
    tcl_SetVariable("COMPILER_ROOT", root);
    T_IniEntries entries;
    int16_t result = 1;
    if (platform_ReadProfileSection((std::string(name) + "-vars").c_str(),
                                    compiler_IniPath().c_str(), entries))
        for (const auto &[key, value] : entries)
            if (!compiler_SetVariable(key, value, name))
                result = 0;
    tcl_UnsetVariable("COMPILER_ROOT");
    return result;
}

namespace {

// The release each compiler reported, remembered per user under the program its command starts
// (the path with every link resolved) with the program's time of modification: a load lists
// the release without starting the compiler, and a replaced or rebuilt compiler is asked again.
constexpr const char *kReleaseFile = "compiler_releases.ini";

// mProgram is also the section name in the release file, and mModified is compared as text, so any
// change in its format makes the remembered releases miss.
struct T_ReleaseKey {
    std::string mProgram;
    std::string mModified;
};

// Only the first word of the command decides the key; its arguments are compared separately by
// rememberedRelease. False means the program could not be identified, and the release is then
// neither looked up nor remembered.
bool releaseKey(const char *inCommand, T_ReleaseKey *outKey) {
    std::vector<std::string> words = platform_SplitCommandLine(inCommand);
    std::string found;
    struct stat status;
    // The order matters: words[0] exists only when the list is not empty, and stat needs the path
    // that the step before it resolved.
    if (words.empty() || !platform_FindProgram(words[0], found) ||
        !platform_ResolvePath(found, outKey->mProgram) ||
        stat(outKey->mProgram.c_str(), &status) != 0)
        return false;
    char modified[64];
    // The nanoseconds are padded to nine digits: 12 seconds and 5000 nanoseconds give
    // "12.000005000".
    snprintf(modified, sizeof modified, "%lld.%09ld", static_cast<long long>(status.st_mtim.tv_sec),
             static_cast<long>(status.st_mtim.tv_nsec));
    outKey->mModified = modified;
    return true;
}

// The release remembered for the command, this process's own answers first.
std::map<std::string, std::string> sReleases;

// The command is part of the key because one program can be asked with different arguments and
// answer differently.
std::string memoryKey(const T_ReleaseKey &inKey, const char *inCommand) {
    return inKey.mProgram + "\n" + inKey.mModified + "\n" + inCommand;
}

bool rememberedRelease(const T_ReleaseKey &inKey, const char *inCommand, std::string *outRelease) {
    auto found = sReleases.find(memoryKey(inKey, inCommand));
    if (found != sReleases.end()) {
        *outRelease = found->second;
        return true;
    }
    std::string path = platform_ProfilePath(kReleaseFile);
    const char *section = inKey.mProgram.c_str();
    std::string modified;
    std::string command;
    // The time and the command must both equal the stored ones, otherwise the entry counts as
    // missing and the compiler is asked again.
    if (!platform_IniLookup(path, section, "modified", modified) || modified != inKey.mModified ||
        !platform_IniLookup(path, section, "command", command) || command != inCommand ||
        !platform_IniLookup(path, section, "release", *outRelease))
        return false;
    // Copied into memory, so the next lookup in this process does not read the file.
    sReleases[memoryKey(inKey, inCommand)] = *outRelease;
    return true;
}

// A release that cannot be written down is still remembered by this process.
void rememberRelease(const T_ReleaseKey &inKey, const char *inCommand,
                     const std::string &inRelease) {
    sReleases[memoryKey(inKey, inCommand)] = inRelease;
    const char *section = inKey.mProgram.c_str();
    // The file has one section per program, so a second command for the same program replaces the
    // first one's entry there, while sReleases keeps both.
    platform_WriteProfileString(section, "modified", inKey.mModified.c_str(), kReleaseFile);
    platform_WriteProfileString(section, "command", inCommand, kReleaseFile);
    platform_WriteProfileString(section, "release", inRelease.c_str(), kReleaseFile);
}

// The first line the release command prints; otherwise why it could not run, or nothing new when
// it ran and failed.
bool runReleaseCommand(const char *inCommand, std::string *ioRelease) {
    std::string output;
    // Output arrives in pieces and is joined here; what the program writes to its error stream is
    // dropped.
    T_RunHandlers handlers = {[&output](const char *inChunk, bool inError) {
                                  if (!inError)
                                      output += inChunk;
                              },
                              nullptr};
    int exitCode = 0;
    T_RunStep step = RUN_START;
    int error =
        platform_RunProcess(platform_SplitCommandLine(inCommand), handlers, &exitCode, &step);
    if (error != 0) {
        *ioRelease = platform_RunFailureMessage(step, inCommand, error);
        return false;
    }
    // Leaves ioRelease alone, so the caller's general "unable to obtain" text stands.
    if (exitCode != 0)
        return false;
    // Without a newline find returns npos, and erase would throw for that position; the minimum
    // turns it into the end of the text, where nothing is erased. "12.2 \nmore" becomes "12.2 ",
    // and the loop below removes the blank.
    output.erase(std::min(output.find('\n'), output.size()));
    while (!output.empty() && output.back() == ' ')
        output.pop_back();
    *ioRelease = output;
    return true;
}

} // namespace

// On 1 outRelease holds the release, on 0 the reason there is none, so it can be shown either way.
// inRoot is only checked to be an existing directory; the command comes from the chain's section
// of the ini file.
int16_t compiler_CheckRelease(const char *inToolChain, const char *inRoot, std::string &outRelease,
                              T_ReleaseLookup inLookup) {
    std::string ini = compiler_IniPath();
    struct stat status;
    if (stat(inRoot, &status) != 0) {
        outRelease = "compiler directory does not exist";
        return 0;
    }
    if (!S_ISDIR(status.st_mode)) {
        outRelease = "compiler directory is not a directory";
        return 0;
    }
    // Set ahead of the lookups, so that the returns below for a missing command or a failed run
    // already carry a reason.
    outRelease = "unable to obtain release information";
    char command[1024];
    if (KORVA_GetPrivateProfileString(inToolChain, "release", "", command, sizeof command,
                                      ini.c_str()) == 0)
        return 0;
    T_ReleaseKey key;
    bool known = releaseKey(command, &key);
    std::string release;
    // Evaluated left to right: an unidentified program has no usable key, and RELEASE_RUN skips
    // the remembered answer. A fresh answer is still stored, so a forced run also renews what
    // later lookups find.
    if (!known || inLookup == RELEASE_RUN || !rememberedRelease(key, command, &release)) {
        if (!runReleaseCommand(command, &outRelease))
            return 0;
        release = outRelease;
        if (known)
            rememberRelease(key, command, release);
    }
    outRelease = release;
    return 1;
}

// The description is filled in even when the release cannot be found; the result speaks for the
// release alone, and outRelease then holds the reason, cut to its size.
int16_t compiler_GetDescription(char *outDescription, size_t inDescriptionSize, char *outRelease,
                                size_t inReleaseSize, T_ReleaseLookup inLookup) {
    char name[16];
    KORVA_GetKernelCompiler(name, sizeof name, 0);
    KORVA_GetPrivateProfileString(name, "description", "", outDescription,
                                  static_cast<int32_t>(inDescriptionSize),
                                  compiler_IniPath().c_str());
    char root[1024];
    KORVA_GetKernelCompilerDirectory(name, root, sizeof root);
    std::string release;
    int16_t done = compiler_CheckRelease(name, root, release, inLookup);
    snprintf(outRelease, inReleaseSize, "%s", release.c_str());
    return done;
}

int16_t KORVA_CompileGetOptions(char *outIniPath, char *outSection, char *outOptionInclude,
                                char *outOptionLibpath, char *outOptionLibsearch,
                                char *outPrefixLiblink, char *outExtensionObj,
                                char *outExtensionLib, char *outExtensionLibsearch, int16_t inSize,
                                int16_t *outDebug, int16_t *outVerbose) {
    // Needed here as well, since the options returned are those of the chain configured last.
    compiler_Configure();
    return SERVICE_CompileGetOptions(outIniPath, outSection, outOptionInclude, outOptionLibpath,
                                     outOptionLibsearch, outPrefixLiblink, outExtensionObj,
                                     outExtensionLib, outExtensionLibsearch, inSize, outDebug,
                                     outVerbose);
}

int16_t KORVA_Compile(const char *inDirectory, const char *inSourceFile,
                      const char *const *inIncludeDirs) {
    compiler_Configure();
    return SERVICE_Compile(&kCompilerCallbacks, inDirectory, inSourceFile, inIncludeDirs);
}

int16_t KORVA_Link(const char *inDirectory, const char *inBaseName, const char *inExtension,
                   const char *inObjs, const char *const *inLibDirs, const char *inLibs) {
    compiler_Configure();
    return SERVICE_Link(&kCompilerCallbacks, inDirectory, inBaseName, inExtension, inObjs,
                        inLibDirs, inLibs);
}
