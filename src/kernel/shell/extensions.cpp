/*
 * Builds the user's part of the Tools menu from the Extensions_Menu section of the preference file
 * and runs its commands. An entry is either a function in a shared library or a program to start.
 * Reading the menu fills one shared list and binds or checks each entry at once; the query, run
 * and help calls then look entries up there by command id. An id is the entry's position plus a
 * fixed base, so entries that fail stay in the list, marked unavailable. Libraries can be released
 * and bound again without changing the menu. A separate routine compiles and links one source file
 * into a shared library.
 */
#include "kernel/shell/extensions.h"

#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/file.h"
#include "kernel/shell/hooks.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/windowing.h"

namespace {

// The Tools menu, the seventh of the menu bar.
constexpr int32_t kExtensionToolsPopup = 6;
// Separators take no entry and do not count towards this limit.
constexpr size_t kExtensionMaxEntries = 101;

// An empty mFunction makes the entry a program, whose mLibrary and mEntry stay null.
struct T_ExtensionEntry {
    int32_t mCommand;
    std::string mLabel;
    std::string mPath;     // as written, before expansion
    std::string mFunction; // empty for a program
    // Owned by the entry; extension_UnloadAll and extension_FreeAll release it.
    void *mLibrary;
    void (*mEntry)();
    // Result of the last bind or program check; unloading sets it back to 0 for a function.
    int16_t mAvailable;
};

// Position gives the command id, so entries must not be reordered or removed singly. Pointers from
// extension_Find hold only until the list grows or is cleared.
std::vector<T_ExtensionEntry> sExtensions;

// With three entries, offsets 0 to 2 from the first command are found and offset 3 gives null.
const T_ExtensionEntry *extension_Find(int32_t inId) {
    if (inId < kExtensionFirstCommand ||
        inId >= kExtensionFirstCommand + static_cast<int32_t>(sExtensions.size()))
        return nullptr;
    return &sExtensions[static_cast<size_t>(inId - kExtensionFirstCommand)];
}

// Loads the library and finds the function; 0 after saying why not.
int16_t extension_Bind(T_ExtensionEntry &ioEntry) {
    const char *expanded = KORVA_TclExpandPath(ioEntry.mPath.c_str());
    if (expanded == nullptr) {
        KORVA_MessageBox(KORVA_BOX_ERROR,
                         "Unable to load '%s' for extension '%s' (path expansion error).\nPlease "
                         "check environment variables.",
                         ioEntry.mPath.c_str(), ioEntry.mLabel.c_str());
        return 0;
    }
    std::string path = expanded;
    void *library = KORVA_LoadLibrary(path.c_str());
    if (library == nullptr) {
        KORVA_MessageBox(KORVA_BOX_ERROR,
                         "Unable to load '%s' for extension '%s' (error %s).\nPlease check "
                         "existence and/or spelling.",
                         path.c_str(), ioEntry.mLabel.c_str(), KORVA_GetLoadLibraryError());
        return 0;
    }
    void *entry = KORVA_GetProcAddress(library, "%s", ioEntry.mFunction.c_str());
    if (entry == nullptr) {
        KORVA_MessageBox(KORVA_BOX_ERROR,
                         "Function '%s' does not exist in '%s' for extension '%s'.",
                         ioEntry.mFunction.c_str(), path.c_str(), ioEntry.mLabel.c_str());
        // Released here because the entry takes the handle only once the function is found too. A
        // failed bind leaves the entry's pointers unchanged.
        KORVA_FreeLibrary(library);
        return 0;
    }
    ioEntry.mLibrary = library;
    ioEntry.mEntry = reinterpret_cast<void (*)()>(entry);
    return 1;
}

// The program must exist; 0 after saying why not.
int16_t extension_FindProgram(const T_ExtensionEntry &inEntry) {
    const char *expanded = KORVA_TclExpandPath(inEntry.mPath.c_str());
    if (expanded == nullptr) {
        KORVA_MessageBox(KORVA_BOX_ERROR,
                         "Executable '%s' not found for extension '%s' (path expansion "
                         "error).\nPlease check environment variables.",
                         inEntry.mPath.c_str(), inEntry.mLabel.c_str());
        return 0;
    }
    if (!file_Exists(expanded)) {
        KORVA_MessageBox(KORVA_BOX_ERROR,
                         "Executable '%s' not found for extension '%s'. Please check existence "
                         "and/or spelling.",
                         expanded, inEntry.mLabel.c_str());
        return 0;
    }
    return 1;
}

} // namespace

// Reads each line as a label, a path and an optional function name, and appends the results to the
// menu in file order. A missing or empty section leaves the menu untouched.
void extension_ReadMenu() {
    T_IniEntries lines;
    // The whole section: every entry up to the last one allowed, however long the lines.
    if (!platform_ReadProfileSection("Extensions_Menu", KORVA_GetPreferenceFile(), lines) ||
        lines.empty())
        return;
    // Items by entry index, -1 for a separator; their texts are the entries' labels.
    std::vector<int32_t> items;
    for (const auto &[key, value] : lines) {
        if (sExtensions.size() >= kExtensionMaxEntries)
            break;
        // The line is put back together because the profile reader splits at "=", which may lie
        // inside a path. The label ends at the first of the listed delimiters.
        std::string line = (value.empty() ? key : key + "=" + value).substr(0, 1024);
        size_t labelEnd = line.find_first_of("=,;|\t");
        std::string label = line.substr(0, labelEnd).substr(0, 255);
        if (label == "-") {
            items.push_back(-1);
            continue;
        }
        std::vector<std::string> words =
            hook_ActionWords(labelEnd == std::string::npos ? "" : line.substr(labelEnd));
        // A label with no action is dropped and uses up no id.
        if (words.empty())
            continue;
        T_ExtensionEntry entry = {kExtensionFirstCommand + static_cast<int32_t>(sExtensions.size()),
                                  label,
                                  words[0].substr(0, 1023),
                                  words.size() > 1 ? words[1].substr(0, 257) : "",
                                  nullptr,
                                  nullptr,
                                  0};
        // A failure is reported by the call itself, and the entry is kept so that it can be
        // retried later.
        entry.mAvailable =
            entry.mFunction.empty() ? extension_FindProgram(entry) : extension_Bind(entry);
        // Taken before the entry is appended, so the size is still the index it will get.
        items.push_back(static_cast<int32_t>(sExtensions.size()));
        sExtensions.push_back(entry);
    }
    // Starts with a separator to set the extensions apart from what the menu already holds. It is
    // built only after the loop, because the label pointers would dangle if the list grew. Lines
    // A, "-", B give four entries: separator, A, separator, B.
    std::vector<T_MenuEntry> menu = {{0, nullptr}};
    for (int32_t item : items)
        if (item < 0)
            menu.push_back({0, nullptr});
        else
            menu.push_back({sExtensions[static_cast<size_t>(item)].mCommand,
                            sExtensions[static_cast<size_t>(item)].mLabel.c_str()});
    platform_AppendMenuEntries(kExtensionToolsPopup, menu.data(),
                               static_cast<int32_t>(menu.size()));
}

int16_t extension_IsCommand(int32_t inId) {
    return extension_Find(inId) != nullptr;
}

int16_t extension_IsAvailable(int32_t inId) {
    const T_ExtensionEntry *entry = extension_Find(inId);
    return entry != nullptr && entry->mAvailable;
}

// Returns 0 only when the id is not an extension's. An extension that could not be started still
// counts as handled and gives 1.
int16_t extension_Run(int32_t inId) {
    const T_ExtensionEntry *entry = extension_Find(inId);
    if (entry == nullptr)
        return 0;
    if (!entry->mFunction.empty()) {
        // Null while the function is unbound or its library unloaded; the command then does
        // nothing.
        if (entry->mEntry != nullptr)
            entry->mEntry();
        return 1;
    }
    // The program starts on its own, with no shell and no arguments.
    if (const char *expanded = KORVA_TclExpandPath(entry->mPath.c_str())) {
        int error = platform_SpawnDetached({expanded});
        if (error != 0)
            KORVA_SetMessageInPromptBar("Unable to start '%s' for extension '%s' (%s)", expanded,
                                        entry->mLabel.c_str(), strerror(error));
    }
    return 1;
}

int16_t extension_ShowHelp(int32_t inId) {
    const T_ExtensionEntry *entry = extension_Find(inId);
    if (entry == nullptr)
        return 0;
    if (!entry->mFunction.empty())
        KORVA_SetMessageInPromptBar("Calls function '%s' in '%s'...", entry->mFunction.c_str(),
                                    entry->mPath.c_str());
    else
        KORVA_SetMessageInPromptBar("Executes '%s'...", entry->mPath.c_str());
    return 1;
}

// Ends the list itself, so the ids are no longer recognised. extension_UnloadAll, in contrast,
// keeps the entries for a later reload.
void extension_FreeAll() {
    for (T_ExtensionEntry &entry : sExtensions)
        if (entry.mLibrary != nullptr)
            KORVA_FreeLibrary(entry.mLibrary);
    sExtensions.clear();
}

void extension_UnloadAll() {
    for (T_ExtensionEntry &entry : sExtensions) {
        if (!entry.mAvailable || entry.mFunction.empty())
            continue;
        if (entry.mLibrary != nullptr)
            KORVA_FreeLibrary(entry.mLibrary);
        // Clearing the handle prevents a second release, and clearing the function pointer keeps
        // extension_Run from jumping into unloaded code.
        entry.mLibrary = nullptr;
        entry.mEntry = nullptr;
        entry.mAvailable = 0;
    }
}

// Retries whatever is unavailable, including programs and functions that failed at start-up, and
// reports each failure again. Bound entries are skipped, so no library is loaded twice over its
// handle.
void extension_ReloadAll() {
    for (T_ExtensionEntry &entry : sExtensions)
        if (!entry.mAvailable)
            entry.mAvailable =
                entry.mFunction.empty() ? extension_FindProgram(entry) : extension_Bind(entry);
}

// Compiles the source, then links the object into a shared library named after it: "gain.cpp"
// gives "gain.so". Returns 0 at the first step that fails, so nothing is linked after a failed
// compile.
int16_t extension_CompileDll(const char *inSource) {
    char objectExtension[10] = "";
    // Only the object file's extension is wanted; the other options are passed as null.
    if (!KORVA_CompileGetOptions(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 objectExtension, nullptr, nullptr, sizeof objectExtension, nullptr,
                                 nullptr))
        return 0;
    std::string path;
    if (!platform_MakeAbsolute(inSource, path))
        path = inSource;
    std::string directory = platform_ParentDir(path);
    std::string name = path.substr(platform_FileNameStart(path));
    // A name without a dot is kept whole, as the search then yields the largest length.
    std::string base = name.substr(0, name.rfind('.'));
    KORVA_SetMessageInPromptBar("Compiling extension '%s'...", base.c_str());
    if (!KORVA_Compile(directory.c_str(), name.c_str(), nullptr)) {
        KORVA_Error("unable to compile '%s'\n", inSource);
        return 0;
    }
    KORVA_SetMessageInPromptBar("Linking extension '%s'...", base.c_str());
    std::string objects = base + "." + objectExtension;
    if (!KORVA_Link(directory.c_str(), base.c_str(), "so", objects.c_str(), nullptr, "")) {
        KORVA_Error("unable to link '%s/%s.%s'...\n", directory.c_str(), base.c_str(), "so");
        return 0;
    }
    KORVA_Message("\n");
    return 1;
}
