// The external C/C++ tool chain: which chain and mode, its directories on PATH, and compile and
// link commands built from the templates of compilation.ini. A template is split into words
// and each word expanded alone, so no name (of a directory, a source or a library) can add,
// drop or split an argument; the words $INCLUDEPATHS, $LIBPATHS, $OBJS and $LIBS give one
// argument per entry.
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korva/services.h"
#include "platform/directories.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "services/process.h"

namespace {

// Builds compile and link commands from templates in an initialisation file and runs them with an
// external tool chain. The chosen chain, root, section, mode and verbosity sit in one file-wide
// record that the setters fill and later calls read. A compile or link enters its directory,
// publishes its variables to the Tcl interpreter, expands and runs the template, then removes the
// variables and goes back. The interpreter and the application directories must be set up
// beforehand, and the mode must be chosen before SERVICE_SetCompiler, which turns it into a
// section name.
constexpr int16_t kModeOptimized = 0;
constexpr int16_t kModePlain = 1;
constexpr int16_t kModeDebug = 2;

struct T_ToolChain {
    std::string mName;
    // Empty when the chain needs no directory of its own on PATH; otherwise its bin directory is
    // added there.
    std::string mRoot;
    // Section holding the command templates; the option and extension entries are read from the
    // section named mName instead.
    std::string mSection;
    int16_t mMode = kModeOptimized;
    int16_t mVerbose = 0;
};

T_ToolChain sToolChain;

// A call's variables, each with the arguments it stands for when a word is exactly "$NAME".
struct T_ToolVariable {
    const char *mName;
    // The text Tcl substitutes when the variable is only part of a word.
    std::string mValue;
    std::vector<std::string> mArguments;
    // Set for variables that may stand for several arguments or none; the others always go through
    // Tcl expansion.
    bool mList = false;
};

std::string toolConfigurationFile() {
    return platform_JoinPath(SERVICE_GetEtcDir(), "compilation.ini");
}

// The lookup's outcome is not passed on: callers take an empty value for a missing entry.
std::string toolOption(const char *inSection, const char *inKey) {
    std::string value;
    platform_IniLookup(toolConfigurationFile(), inSection, inKey, value);
    return value;
}

void toolCopy(char *outBuffer, const std::string &inValue, int16_t inSize) {
    if (outBuffer == nullptr || inSize <= 0)
        return;
    strncpy(outBuffer, inValue.c_str(), static_cast<size_t>(inSize) - 1);
    outBuffer[inSize - 1] = '\0';
}

void toolError(const ExecuteProcessCallbacks *inCallbacks, const char *inFormat, ...)
    __attribute__((format(printf, 2, 3)));

void toolError(const ExecuteProcessCallbacks *inCallbacks, const char *inFormat, ...) {
    // inCallbacks itself must not be null here; the public functions that lead here check it
    // first.
    if (inCallbacks->error == nullptr)
        return;
    char text[4096];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    // The finished text goes out through "%s" because a path in it may contain percent signs.
    inCallbacks->error("%s", text);
}

// The search path of INCLUDEPATHS or LIBPATHS: one argument per directory, the option glued to
// it; the variable's text quotes each directory.
T_ToolVariable toolSearchPath(const char *inName, const std::string &inOption,
                              const std::string &inFirst, const char *const *inList) {
    // With option -I and directory "/a b", the text gains -I"/a b" while the argument is -I/a b
    // without quotes, since the argument vector is not split again.
    T_ToolVariable variable{inName, "", {}, true};
    std::vector<std::string> directories = {inFirst};
    // The list ends at a null pointer, and a null list is allowed; inFirst then stands alone.
    // Otherwise it precedes the caller's directories in the search.
    for (const char *const *entry = inList; entry != nullptr && *entry != nullptr; entry++)
        directories.emplace_back(*entry);
    for (const std::string &directory : directories) {
        variable.mValue += inOption + "\"" + directory + "\" ";
        variable.mArguments.push_back(inOption + directory);
    }
    return variable;
}

// "a.o b.o" yields two arguments; null or empty text is meant to add nothing to the command.
T_ToolVariable toolListVariable(const char *inName, const char *inText) {
    const char *text = inText != nullptr ? inText : "";
    return {inName, text, platform_SplitCommandLine(text), true};
}

// Changes into the expanded directory, keeping the current one; false after reporting.
bool toolEnterDirectory(const ExecuteProcessCallbacks *inCallbacks, const char *inDirectory,
                        std::string &outSaved) {
    // Saved before anything changes, so that toolLeaveDirectory can return there.
    if (!platform_GetWorkingDir(outSaved)) {
        toolError(inCallbacks, "unable to get current directory (%s)", strerror(errno));
        return false;
    }
    // When expansion fails, the directory is tried as written. Either way it is copied at once,
    // because the expanded text belongs to the interpreter.
    const char *expanded = SERVICE_TclExpandPath(inCallbacks, inDirectory);
    std::string directory = expanded != nullptr      ? expanded
                            : inDirectory != nullptr ? inDirectory
                                                     : "";
    if (!platform_SetWorkingDir(directory)) {
        toolError(inCallbacks, "unable to change directory to %s (%s)\n", directory.c_str(),
                  strerror(errno));
        return false;
    }
    return true;
}

bool toolLeaveDirectory(const ExecuteProcessCallbacks *inCallbacks, const std::string &inSaved) {
    if (platform_SetWorkingDir(inSaved))
        return true;
    toolError(inCallbacks, "unable to change directory to %s (%s)\n", inSaved.c_str(),
              strerror(errno));
    return false;
}

// Expands the template word by word and runs it; false after reporting, or when the command
// ended with a non-zero exit code.
bool toolRun(const ExecuteProcessCallbacks *inCallbacks, const std::string &inTemplate,
             const std::vector<T_ToolVariable> &inVariables) {
    std::vector<std::string> arguments;
    // Splitting comes before expansion: with BASENAME set to "my file", the word $BASENAME.o
    // becomes the single argument "my file.o".
    for (const std::string &word : platform_SplitCommandLine(inTemplate.c_str())) {
        const T_ToolVariable *list = nullptr;
        for (const T_ToolVariable &variable : inVariables) {
            // Only a word that is exactly the reference is replaced by the list. In a longer word
            // such as x$OBJS, Tcl inserts the variable's whole text and the result stays one
            // argument.
            if (variable.mList && word == std::string("$") + variable.mName)
                list = &variable;
        }
        if (list != nullptr) {
            arguments.insert(arguments.end(), list->mArguments.begin(), list->mArguments.end());
            continue;
        }
        const char *expanded = SERVICE_TclExpand(inCallbacks, word.c_str());
        if (expanded == nullptr) {
            toolError(inCallbacks, "unable to expand command %s\n", inTemplate.c_str());
            return false;
        }
        // Copied now, because the next expansion overwrites the interpreter's result.
        arguments.emplace_back(expanded);
    }
    // This joined line serves only display and error messages. Arguments with spaces are not
    // quoted in it, so it cannot be split back into the vector that is run.
    std::string command;
    for (const std::string &argument : arguments)
        command += (command.empty() ? "" : " ") + argument;
    if (sToolChain.mVerbose && inCallbacks->message != nullptr)
        inCallbacks->message("   %s\n", command.c_str());
    return service_RunArguments(inCallbacks, arguments, command.c_str()) == 1;
}

// The names are global in the interpreter: a caller's variable of the same name is overwritten
// here and gone after toolUnsetVariables.
void toolSetVariables(const ExecuteProcessCallbacks *inCallbacks,
                      const std::vector<T_ToolVariable> &inVariables) {
    for (const T_ToolVariable &variable : inVariables)
        SERVICE_SetTclVariable(inCallbacks, variable.mName, variable.mValue.c_str());
}

void toolUnsetVariables(const ExecuteProcessCallbacks *inCallbacks,
                        const std::vector<T_ToolVariable> &inVariables) {
    for (const T_ToolVariable &variable : inVariables)
        SERVICE_UnsetTclVariable(inCallbacks, variable.mName);
}

// Puts a directory in front of PATH; false after reporting.
bool toolPrependPath(const ExecuteProcessCallbacks *inCallbacks, const std::string &inDirectory) {
    // All checks come before setenv, so a refused directory leaves PATH as it was. stat follows
    // links, so a link to a directory is accepted.
    struct stat status;
    if (stat(inDirectory.c_str(), &status) != 0) {
        toolError(inCallbacks,
                  "unable to add compiler directory '%s' to the PATH environment variable (%s).",
                  inDirectory.c_str(), strerror(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        toolError(inCallbacks,
                  "unable to add compiler directory '%s' to the PATH environment variable (not a "
                  "directory).",
                  inDirectory.c_str());
        return false;
    }
    const char *path = getenv("PATH");
    if (path == nullptr) {
        toolError(inCallbacks,
                  "unable to add compiler directory to inexistant PATH environment variable.");
        return false;
    }
    // PATH /usr/bin with directory /x/bin becomes /x/bin:/usr/bin. Nothing looks for an existing
    // entry, so repeated calls add it again.
    std::string value = inDirectory + ":" + path;
    if (setenv("PATH", value.c_str(), 1) != 0) {
        toolError(inCallbacks, "unable to add compiler to the PATH environment variable.");
        return false;
    }
    return true;
}

// For chain gcc this is the gcc directory under lib. It serves both as a PATH entry and as the
// first library search directory when linking.
std::string toolLibraryDirectory() {
    return platform_JoinPath(SERVICE_GetLibDir(), sToolChain.mName);
}

} // namespace

// Replaces a section or, for the chain names tested below, a root set earlier, so
// SERVICE_SetCompilerSection and SERVICE_SetCompilerDirectory belong after it. Any other name
// keeps the present root.
void SERVICE_SetCompiler(const char *inName) {
    sToolChain.mName = inName != nullptr ? inName : "gcc";
    // The gcc chain is the system's own, found on PATH; a chain shipped with the installation
    // lies in its gcc directory.
    if (sToolChain.mName == "gcc" || sToolChain.mName == "msvc6" || sToolChain.mName == "msvc71")
        sToolChain.mRoot.clear();
    else if (sToolChain.mName == "mingw")
        sToolChain.mRoot = platform_JoinPath(SERVICE_GetInstallDir(), "gcc");
    // For gcc, modes 0, 1 and 2 give gcc-Optimized, gcc and gcc-Debug; any other mode leaves the
    // section as it was.
    if (sToolChain.mMode == kModeOptimized)
        sToolChain.mSection = sToolChain.mName + "-Optimized";
    else if (sToolChain.mMode == kModePlain)
        sToolChain.mSection = sToolChain.mName;
    else if (sToolChain.mMode == kModeDebug)
        sToolChain.mSection = sToolChain.mName + "-Debug";
}

void SERVICE_SetCompilerDirectory(const char *inDirectory) {
    if (inDirectory != nullptr)
        sToolChain.mRoot = inDirectory;
}

void SERVICE_SetCompilerSection(const char *inSection) {
    if (inSection != nullptr)
        sToolChain.mSection = inSection;
}

// Only stores the mode: the section name follows at the next SERVICE_SetCompiler.
void SERVICE_SetCompilerMode(int16_t inMode) {
    sToolChain.mMode = inMode;
}

void SERVICE_SetCompilerVerbose(int16_t inVerbose) {
    sToolChain.mVerbose = inVerbose;
}

// All buffers share inSize, so it must not exceed the smallest one passed. Null pointers are
// skipped, and the result is 1 even when an option has no entry.
int16_t SERVICE_CompileGetOptions(char *outFile, char *outSection, char *outOptionInclude,
                                  char *outOptionLibpath, char *outOptionLibsearch,
                                  char *outPrefixLiblink, char *outExtensionObj,
                                  char *outExtensionLib, char *outExtensionLibsearch,
                                  int16_t inSize, int16_t *outDebug, int16_t *outVerbose) {
    const char *name = sToolChain.mName.c_str();
    toolCopy(outFile, toolConfigurationFile(), inSize);
    toolCopy(outSection, sToolChain.mSection, inSize);
    const std::pair<char *, const char *> options[] = {
        {outOptionInclude, "option-include"},
        {outOptionLibpath, "option-libpath"},
        {outOptionLibsearch, "option-libsearch"},
        {outPrefixLiblink, "prefix-liblink"},
        {outExtensionObj, "extension-obj"},
        {outExtensionLib, "extension-lib"},
        {outExtensionLibsearch, "extension-libsearch"}};
    for (const auto &[buffer, key] : options) {
        if (buffer != nullptr)
            toolCopy(buffer, toolOption(name, key), inSize);
    }
    if (outDebug != nullptr)
        *outDebug = sToolChain.mMode == kModeDebug ? 1 : 0;
    if (outVerbose != nullptr)
        *outVerbose = sToolChain.mVerbose;
    return 1;
}

int16_t SERVICE_SetCompilerEnvironment(const ExecuteProcessCallbacks *inCallbacks) {
    if (inCallbacks == nullptr)
        return 0;
    // The library directory is added second and so ends up in front: root /r gives the library
    // directory, then /r/bin, then the old PATH. If the second step fails, /r/bin stays on PATH.
    if (!sToolChain.mRoot.empty() &&
        !toolPrependPath(inCallbacks, platform_JoinPath(sToolChain.mRoot, "bin")))
        return 0;
    return toolPrependPath(inCallbacks, toolLibraryDirectory()) ? 1 : 0;
}

int16_t SERVICE_Compile(const ExecuteProcessCallbacks *inCallbacks, const char *inDirectory,
                        const char *inSource, const char *const *inIncludeDirs) {
    if (inCallbacks == nullptr || inSource == nullptr)
        return 0;
    std::string saved;
    if (!toolEnterDirectory(inCallbacks, inDirectory, saved))
        return 0;
    std::string name = inSource;
    size_t prefix = inDirectory != nullptr ? strlen(inDirectory) : 0;
    // Directory src and source src/a.c leave a.c, as the command runs inside that directory. The
    // extra character removed is the separator, so the directory must come without a trailing one.
    // The comparison uses the directory as written, before expansion.
    if (prefix > 0 && name.compare(0, prefix, inDirectory) == 0 && name.size() > prefix)
        name.erase(0, prefix + 1);
    size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The last dot splits the name: a.b.c gives base a.b and extension c. Without a dot, npos
    // makes the base the whole name.
    std::string base = name.substr(0, dot);
    std::vector<T_ToolVariable> variables = {
        {"BASENAME", base, {}},
        {"EXTENSION", extension, {}},
        toolSearchPath("INCLUDEPATHS", toolOption(sToolChain.mName.c_str(), "option-include"),
                       SERVICE_GetIncludeDir(), inIncludeDirs),
        {"CCDIR", sToolChain.mRoot, {}}};
    toolSetVariables(inCallbacks, variables);
    // Case is ignored, so .C also counts as C; any other extension, or none, takes the C++
    // template.
    const char *key = strcasecmp(extension.c_str(), "c") == 0 ? "compile-c" : "compile-cpp";
    if (sToolChain.mVerbose && inCallbacks->message != nullptr)
        inCallbacks->message("Compiling %s\n", inSource);
    std::string command = toolOption(sToolChain.mSection.c_str(), key);
    bool done = false;
    if (command.empty())
        toolError(inCallbacks, "unable to find '%s' entry in section '%s' of %s\n", key,
                  sToolChain.mSection.c_str(), toolConfigurationFile().c_str());
    else
        done = toolRun(inCallbacks, command, variables);
    // Reached whether the command ran, failed or had no template, so the variables do not outlast
    // the call.
    toolUnsetVariables(inCallbacks, variables);
    // Leaving stands first in the condition: with done in front, a failed command would skip it
    // and leave the process in the wrong directory. A failed return also makes the call fail.
    return toolLeaveDirectory(inCallbacks, saved) && done ? 1 : 0;
}

int16_t SERVICE_Link(const ExecuteProcessCallbacks *inCallbacks, const char *inDirectory,
                     const char *inBaseName, const char *inExtension, const char *inObjects,
                     const char *const *inLibraryDirs, const char *inLibraries) {
    if (inCallbacks == nullptr)
        return 0;
    std::string saved;
    if (!toolEnterDirectory(inCallbacks, inDirectory, saved))
        return 0;
    // BASENAME and EXTENSION must stay the first two entries, because the message below reads them
    // by position.
    std::vector<T_ToolVariable> variables = {
        {"BASENAME", inBaseName != nullptr ? inBaseName : "", {}},
        {"EXTENSION", inExtension != nullptr ? inExtension : "", {}},
        toolListVariable("OBJS", inObjects),
        toolSearchPath("LIBPATHS", toolOption(sToolChain.mName.c_str(), "option-libpath"),
                       toolLibraryDirectory(), inLibraryDirs),
        toolListVariable("LIBS", inLibraries),
        {"CCDIR", sToolChain.mRoot, {}},
        {"LIBDIR", SERVICE_GetLibDir(), {}}};
    toolSetVariables(inCallbacks, variables);
    if (sToolChain.mVerbose && inCallbacks->message != nullptr)
        inCallbacks->message("Linking %s.%s\n", variables[0].mValue.c_str(),
                             variables[1].mValue.c_str());
    std::string command = toolOption(sToolChain.mSection.c_str(), "link1-cpp");
    bool done = false;
    if (command.empty()) {
        toolError(inCallbacks, "unable to find 'link1-cpp' entry in section '%s' of %s\n",
                  sToolChain.mSection.c_str(), toolConfigurationFile().c_str());
    } else if (toolRun(inCallbacks, command, variables)) {
        // The second step is optional: it runs only after the first has succeeded, and a chain
        // without this entry is done after one command.
        std::string second = toolOption(sToolChain.mSection.c_str(), "link2-cpp");
        done = second.empty() || toolRun(inCallbacks, second, variables);
    }
    toolUnsetVariables(inCallbacks, variables);
    return toolLeaveDirectory(inCallbacks, saved) && done ? 1 : 0;
}
