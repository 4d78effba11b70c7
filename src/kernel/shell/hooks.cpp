// Hook points and their actions: a function of a user library, or a program, run at fixed
// points of loading and analysing.
#include "kernel/shell/hooks.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/shell/frame.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/services.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/profile.h"

namespace {

struct T_HookAction {
    // 0 after unloading: the action stays in its list but is skipped until a reload finds its
    // target again.
    int16_t mInstalled;
    // Kept unexpanded because it is expanded again at each reload and each program run, and
    // compared when a hook is added.
    std::string mPath;     // as written, before expansion
    std::string mFunction; // empty for a program
    // Null for a program, and for a function whose library is unloaded.
    void *mLibrary;
    void (*mEntry)();
};

struct T_HookPoint {
    const char *mName;
    std::vector<T_HookAction> mActions;
};

// A name's position is the number of its hook point, which hook_Run takes. Reordering the names
// without the matching numbers would run actions at the wrong moment.
constexpr const char *kHookNames[kHookPointCount] = {
    "on_init_korva",      "on_pre_load",      "on_post_load",         "on_pre_analysis",
    "on_analysis_step",   "on_post_analysis", "on_pre_transient",     "on_transient_timepoint",
    "on_post_transient",  "on_pre_ac",        "on_ac_freqpoint",      "on_post_ac",
    "on_pre_dc",          "on_dc_point",      "on_post_dc",           "on_pre_noise",
    "on_noise_freqpoint", "on_post_noise",    "on_pre_math",          "on_math_point",
    "on_post_math",       "on_pre_powerup",   "on_powerup_timepoint", "on_post_powerup",
    "on_pre_sweep",       "on_sweep_step",    "on_post_sweep",
};

std::vector<T_HookPoint> sHookPoints; // empty until created

void hook_Box(int32_t inFlags, const char *inFormat, ...) KORVA_PRINTF(2, 3);
void hook_Box(int32_t inFlags, const char *inFormat, ...) {
    char text[2048];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in a path is not read as a format
    // again. Text beyond 2047 characters is cut.
    KORVA_MessageBox(inFlags, "%s", text);
}

void hook_InvalidName(const char *inName) {
    hook_Box(KORVA_BOX_ERROR, "Invalid hook name '%s'. Please check existence and/or spelling.",
             inName);
}

// Loads the library and finds the function; 0 after reporting.
int16_t hook_Bind(T_HookAction &ioAction, const char *inPoint) {
    const char *expanded = KORVA_TclExpandPath(ioAction.mPath.c_str());
    if (expanded == nullptr)
        hook_Box(KORVA_BOX_ERROR,
                 "Unable to load '%s' for hook '%s' (path expansion error).\nPlease check "
                 "environment variables.",
                 ioAction.mPath.c_str(), inPoint);
    std::string path = expanded != nullptr ? expanded : "";
    void *library = expanded != nullptr ? KORVA_LoadLibrary(path.c_str()) : nullptr;
    if (library == nullptr) {
        hook_Box(KORVA_BOX_ERROR,
                 "Unable to load '%s' for hook '%s'. Please check existence "
                 "and/or spelling.",
                 path.c_str(), inPoint);
        return 0;
    }
    void *entry = KORVA_GetProcAddress(library, "%s", ioAction.mFunction.c_str());
    if (entry == nullptr) {
        hook_Box(KORVA_BOX_ERROR, "Function '%s' does not exist in '%s' for hook '%s'.",
                 ioAction.mFunction.c_str(), path.c_str(), inPoint);
        // A library without the function is released at once, so a failed bind leaves nothing
        // loaded.
        KORVA_FreeLibrary(library);
        return 0;
    }
    // The action is changed only after both steps succeeded; on failure it keeps its null pointers
    // and can be tried again.
    ioAction.mLibrary = library;
    ioAction.mEntry = reinterpret_cast<void (*)()>(entry);
    return 1;
}

// The program must exist; 0 after reporting.
int16_t hook_FindProgram(const T_HookAction &inAction, const char *inPoint) {
    // The expanded path is used for this check only; hook_RunProgram expands it anew when the hook
    // runs.
    const char *expanded = KORVA_TclExpandPath(inAction.mPath.c_str());
    if (expanded == nullptr) {
        hook_Box(KORVA_BOX_ERROR,
                 "Executable '%s' not found for hook '%s' (path expansion error).\nPlease check "
                 "environment variables.",
                 inAction.mPath.c_str(), inPoint);
        return 0;
    }
    if (!file_Exists(expanded)) {
        hook_Box(KORVA_BOX_ERROR,
                 "Executable '%s' not found for hook '%s'. Please check existence and/or "
                 "spelling.",
                 expanded, inPoint);
        return 0;
    }
    return 1;
}

// Needs a valid point number, since it indexes the list unchecked. A null or empty function means
// a program. Only an action whose target was found is added, so one that fails here is not retried
// by a later reload.
int16_t hook_Install(int16_t inPoint, const char *inPath, const char *inFunction) {
    T_HookAction action = {0, inPath, inFunction != nullptr ? inFunction : "", nullptr, nullptr};
    const char *name = sHookPoints[static_cast<size_t>(inPoint)].mName;
    int16_t found =
        action.mFunction.empty() ? hook_FindProgram(action, name) : hook_Bind(action, name);
    if (!found)
        return 0;
    action.mInstalled = 1;
    // The list stores a copy, and the library handle goes on living there: the local action has no
    // destructor that would free it.
    sHookPoints[static_cast<size_t>(inPoint)].mActions.push_back(action);
    return 1;
}

int hook_Prompt(const char *inFormat, ...) KORVA_PRINTF(1, 2);
// Formats the text itself because the runner calls back with a format and arguments; longer text
// is cut at 1023 characters. The result is 0 in each case.
int hook_Prompt(const char *inFormat, ...) {
    char text[1024];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    KORVA_SetMessageInPromptBar("%s", text);
    return 0;
}

int hook_ErrorBox(const char *inFormat, ...) KORVA_PRINTF(1, 2);
int hook_ErrorBox(const char *inFormat, ...) {
    char text[1024];
    va_list args;
    va_start(args, inFormat);
    vsnprintf(text, sizeof text, inFormat, args);
    va_end(args);
    KORVA_MessageBox(KORVA_BOX_ERROR, "%s", text);
    return 0;
}

// A command line that the runner splits back into the one argument given: quoted, quotes
// doubled, and backslashes doubled where they precede a quote.
std::string hook_QuoteArgument(const std::string &inArgument) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : inArgument) {
        if (c == '\\') {
            // Backslashes are only counted here, as whether they must be doubled depends on the
            // character that follows.
            backslashes++;
            continue;
        }
        // Before a quote the waiting backslashes are written twice, before other characters once:
        // a\b stays a\b.
        quoted.append(c == '"' ? 2 * backslashes : backslashes, '\\');
        backslashes = 0;
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    // Backslashes at the end stand before the closing quote, so they are doubled too; otherwise
    // the last would escape it.
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

void hook_RunProgram(const T_HookAction &inAction) {
    const char *expanded = KORVA_TclExpandPath(inAction.mPath.c_str());
    if (expanded == nullptr)
        return;
    // The runner's messages go to the prompt bar and its errors to a box, while the last callback
    // repaints windows that wait for it.
    static const ExecuteProcessCallbacks kCallbacks = {
        hook_Prompt, hook_Prompt, hook_ErrorBox, hook_Prompt, hook_Prompt, frame_PumpPaintMessages};
    // Quoted so that a path with blanks arrives as one program name and is not split into a name
    // and arguments.
    SERVICE_ExecuteProcess(&kCallbacks, hook_QuoteArgument(expanded).c_str());
}

} // namespace

// Splits at runs of separators, so no empty words arise: "=lib.so|start" and "= lib.so , start"
// both give "lib.so" and "start". Blanks separate as well, so a path containing one becomes two
// words.
std::vector<std::string> hook_ActionWords(const std::string &inText) {
    auto separator = [](char inChar) {
        // strchr also matches the terminating null of its list, so a null character has to be
        // ruled out first.
        return inChar != '\0' && strchr(" =,;|\t", inChar) != nullptr;
    };
    std::vector<std::string> words;
    size_t i = 0;
    while (i < inText.size()) {
        while (i < inText.size() && separator(inText[i]))
            i++;
        size_t start = i;
        while (i < inText.size() && !separator(inText[i]))
            i++;
        // False only when the text ended in separators, which would otherwise add an empty word.
        if (i > start)
            words.push_back(inText.substr(start, i - start));
    }
    return words;
}

// Creates the points once; a second call leaves them and their actions alone. Before the first
// call no name is found and hook_Run does nothing.
void hook_InitPoints() {
    if (sHookPoints.empty())
        for (const char *name : kHookNames)
            sHookPoints.push_back({name, {}});
}

void hook_ReadIniSection() {
    if (sHookPoints.empty())
        return;
    // The user's file lists every point, so that the section "Hooks" can be written from it.
    for (const char *name : kHookNames)
        KORVA_WritePrivateProfileString("Possible_Hooks", name, "dll|function",
                                        KORVA_GetPreferenceFile());
    T_IniEntries entries;
    if (!platform_ReadProfileSection("Hooks", KORVA_GetPreferenceFile(), entries))
        return;
    // The whole section is read, however long.
    for (const auto &[key, value] : entries) {
        // Key and value are joined again so that one split handles the whole entry, limited to
        // 1024 characters.
        std::string line = (key + "=" + value).substr(0, 1024);
        // For "on_pre_ac=lib.so|start" the end is 9: the name is "on_pre_ac" and the rest gives
        // the words "lib.so" and "start". A blank does not end the name, though it does separate
        // the words after it.
        size_t end = line.find_first_of("=,;|\t");
        std::string name = line.substr(0, end);
        std::vector<std::string> words = hook_ActionWords(line.substr(end));
        if (words.empty())
            return;
        int16_t point = hook_FindPoint(name.c_str());
        if (point < 0) {
            hook_InvalidName(name.c_str());
            // An unknown name is reported and skipped; the entries after it are still read.
            continue;
        }
        // One word installs a program, two a library and its function; further words are ignored.
        hook_Install(point, words[0].c_str(), words.size() > 1 ? words[1].c_str() : nullptr);
    }
}

// Runs the point's actions in the order they were installed. A number out of range is ignored, as
// is a call before the points exist.
void hook_Run(int16_t inPoint) {
    if (inPoint < 0 || static_cast<size_t>(inPoint) >= sHookPoints.size())
        return;
    // An action may install others: walk by index over what was there at the start.
    size_t count = sHookPoints[static_cast<size_t>(inPoint)].mActions.size();
    for (size_t i = 0; i < count; i++) {
        // A copy, not a reference: an action that installs another at this point can make the
        // vector move its elements while it is still running.
        T_HookAction action = sHookPoints[static_cast<size_t>(inPoint)].mActions[i];
        if (!action.mInstalled)
            continue;
        if (action.mFunction.empty())
            hook_RunProgram(action);
        else if (action.mEntry != nullptr)
            action.mEntry();
    }
}

// Frees the libraries but keeps the actions, so that hook_ReloadAll can bind them again from their
// stored path and function.
void hook_UnloadAll() {
    for (T_HookPoint &point : sHookPoints)
        for (T_HookAction &action : point.mActions) {
            // Actions already unloaded are passed over, so a second call frees nothing twice.
            if (!action.mInstalled)
                continue;
            if (action.mLibrary != nullptr)
                KORVA_FreeLibrary(action.mLibrary);
            action.mLibrary = nullptr;
            // Cleared together with the library, since the function's address means nothing once
            // its library is unloaded.
            action.mEntry = nullptr;
            // Programs are marked too, although they hold no library, so a reload checks that they
            // still exist.
            action.mInstalled = 0;
        }
}

// Touches only actions that are not installed, so a loaded library is not loaded a second time.
// One that fails is reported, stays at 0 and is tried again at the next reload.
void hook_ReloadAll() {
    for (T_HookPoint &point : sHookPoints)
        for (T_HookAction &action : point.mActions)
            if (!action.mInstalled)
                action.mInstalled = action.mFunction.empty() ? hook_FindProgram(action, point.mName)
                                                             : hook_Bind(action, point.mName);
}

int16_t hook_FindPoint(const char *inName) {
    // Upper and lower case count as equal, so "On_Pre_AC" finds "on_pre_ac".
    for (size_t i = 0; i < sHookPoints.size(); i++)
        if (strcasecmp(sHookPoints[i].mName, inName) == 0)
            return static_cast<int16_t>(i);
    return -1;
}

int16_t KORVA_AddHook(const char *inHookName, const char *inPath, const char *inFunction) {
    // A null name takes the same way as an unknown one: it is reported, and the answer is 0.
    int16_t point = inHookName != nullptr ? hook_FindPoint(inHookName) : -1;
    if (point < 0) {
        hook_InvalidName(inHookName != nullptr ? inHookName : "");
        return 0;
    }
    // The function must be given even for a program, as an empty string; null is refused without a
    // message.
    if (inPath == nullptr || inFunction == nullptr)
        return 0;
    for (const T_HookAction &action : sHookPoints[static_cast<size_t>(point)].mActions)
        if (action.mPath == inPath && action.mFunction == inFunction)
            return 1;
    return hook_Install(point, inPath, inFunction);
}
