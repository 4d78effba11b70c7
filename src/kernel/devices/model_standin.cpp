// STANDIN: the model store and the plug-in binding are not built yet; see model_standin.h.
// Models of a level key are bound to their plug-in library without the checks, the sharing of
// libraries and the dispersions of the real store.
#include "kernel/devices/model_standin.h"

#include <strings.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/core/paramvalue.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "korva/settings.h"
#include "korva/shell.h"

namespace {

// Keeps a flat list of device models, finds them by kind, scope and name, and binds new ones to
// plug-in libraries. Creating a model maps its letter and level to a path through levels.ini,
// loads that library, fetches its operations by name, lets it load the model and then adds the
// entry to the list. Lookup, initialisation and clean-up all walk this one list. Entries bound
// here are freed with it, while entries registered from outside are only forgotten.
struct T_Registered {
    T_DeviceModelEntry *mEntry;
    bool mOwned; // bound here, freed with the store
};

// Holds pointers to entries, so the entries keep their addresses when the list grows.
std::vector<T_Registered> sEntries;

// The order must be that of the fields of T_DeviceModelOperations, because bind stores the
// addresses by position. Two names swapped here would put each function into the other's field
// without any error.
constexpr const char *kOperationNames[] = {
    "GetVersion",     "GetRevision",     "GetVersionString",
    "LoadModel",      "FreeModel",       "InitModel",
    "DumpModel",      "GetInternalVariableIndex", "AllocInstance",
    "CreateInstance", "FreeInstance",    "InitInstance",
    "SMLink",         "Bim",             "AssignTemporalParameters",
    "ShiftTemporalParameters", "Current", "CurrentAC",
    "LoadForAC",      "ComputeNoise",    "GetInternalVariableValue",
    "OutputOpInfo",   "GetBreakTime",    "SourceDataGet",
    "SourceDataSet",
};
// Compares sizes only, 25 names against 25 pointers or 200 bytes on a 64-bit platform. It catches
// a name missing or added, but not a wrong order.
static_assert(sizeof(T_DeviceModelOperations) == sizeof(kOperationNames) / sizeof(char *) *
                                                      sizeof(void *),
              "one name per operation");

// Two null scopes are equal, and a null scope never equals a named one. Other scopes are compared
// without regard to case.
bool sameScope(const char *inFirst, const char *inSecond) {
    if (inFirst == nullptr || inSecond == nullptr)
        return inFirst == inSecond;
    return strcasecmp(inFirst, inSecond) == 0;
}

// The first match in order of registration wins, so a later entry with the same kind, scope and
// name stays hidden.
T_DeviceModelEntry *lookUp(int32_t inKind, const char *inScope, const char *inName) {
    for (const T_Registered &registered : sEntries) {
        T_DeviceModelEntry *entry = registered.mEntry;
        if (entry->mKind == inKind && sameScope(entry->mScope, inScope) &&
            strcasecmp(entry->mName, inName) == 0)
            return entry;
    }
    return nullptr;
}

// The library of a letter's level, loaded and bound by name; null after a message.
T_DeviceModelLibrary *bind(const char *inLetter, const char *inName, const char *inLevel) {
    char path[KORVA_PATH_SIZE];
    if (!model_GetLibraryIniValue(inLetter, inLevel, path, sizeof path)) {
        KORVA_Error("unable to load %s %s model level %s (no level to model mapping defined)\n",
                    inName, inLetter, inLevel);
        return nullptr;
    }
    // If the expansion gives nothing, the path is used as it was read.
    const char *expanded = KORVA_TclExpandPath(path);
    std::string file = expanded != nullptr ? expanded : path;
    void *module = KORVA_LoadLibrary(file.c_str());
    if (module == nullptr) {
        KORVA_Error("unable to load %s %s model level %s (error %d loading dll '%s')\n", inName,
                    inLetter, inLevel, 0, file.c_str());
        return nullptr;
    }
    auto *library = static_cast<T_DeviceModelLibrary *>(calloc(1, sizeof(T_DeviceModelLibrary)));
    if (library == nullptr) {
        // No record holds the handle yet, so it has to be released here.
        KORVA_FreeLibrary(module);
        return nullptr;
    }
    library->mModule = module;
    library->mUseCount = 1;
    // The operations are filled as a plain array of pointers. For letter "L" the first symbol
    // asked for is "L_GetVersion" and the fourth "L_LoadModel".
    auto *operations = reinterpret_cast<void **>(&library->mOperations);
    for (size_t i = 0; i < sizeof kOperationNames / sizeof kOperationNames[0]; i++)
        operations[i] = KORVA_GetProcAddress(module, "%s_%s", inLetter, kOperationNames[i]);
    // A library may export the dump function under the plural name instead, such as
    // "L_DumpModels".
    if (library->mOperations.mDumpModel == nullptr)
        library->mOperations.mDumpModel = reinterpret_cast<T_DumpModelFunc>(
            KORVA_GetProcAddress(module, "%s_DumpModels", inLetter));
    return library;
}

// The plug-in's model goes first, because the function that frees it lies in the module unloaded
// next. The library record is freed along with the entry, as each entry bound here has its own.
void release(T_DeviceModelEntry *ioEntry) {
    T_DeviceModelLibrary *library = ioEntry->mLibrary;
    if (ioEntry->mPluginModel != nullptr)
        library->mOperations.mFreeModel(ioEntry->mPluginModel);
    KORVA_FreeLibrary(library->mModule);
    free(library);
    free(ioEntry);
}

} // namespace

// STANDIN: no binning and no dispersions: a scoped name, then a global one.
T_DeviceModelEntry *model_Find(T_ModelStore *, int32_t inKind, const char *inScope,
                               const char *inName, const char *, double, double) {
    // Without a scope the first search would be the same as the second, so it is skipped.
    T_DeviceModelEntry *entry = inScope != nullptr ? lookUp(inKind, inScope, inName) : nullptr;
    return entry != nullptr ? entry : lookUp(inKind, nullptr, inName);
}

// STANDIN: no bin listing.
int32_t model_ReportMissing(T_ModelStore *, int32_t inKind, const char *inScope,
                            const char *inName) {
    KORVA_Message("No matching '.MODEL %s' statement found in netlist/pattern or library...\n",
                  inName);
    return model_Find(nullptr, inKind, inScope, inName, nullptr, -1.0, -1.0) != nullptr ? 0 : -1;
}

// The model is created once: model_Create adds it to the list, where the next call for the same
// kind finds it.
T_DeviceModelEntry *model_GetDefault(int32_t inKind, const char *inLetter) {
    T_DeviceModelEntry *entry = lookUp(inKind, nullptr, "default");
    if (entry != nullptr)
        return entry;
    entry = model_Create(inKind, nullptr, "default", inLetter, nullptr, nullptr);
    if (entry == nullptr)
        KORVA_Error("unable to create default %s model\n", inLetter);
    return entry;
}

// STANDIN: the level is the type word for the sources and "default" for the other letters;
// cards with parameters are not read yet.
T_DeviceModelEntry *model_Create(int32_t inKind, const char *inScope, const char *inName,
                                 const char *inType, T_ParamValueArray *inParams, void *) {
    const char *letter = model_GetTypeName(inKind);
    bool source = inKind == DEVICE_E || inKind == DEVICE_F || inKind == DEVICE_G ||
                  inKind == DEVICE_H || inKind == DEVICE_I || inKind == DEVICE_V;
    const char *level = source ? inType : "default";
    T_DeviceModelLibrary *library = bind(letter, inName, level);
    if (library == nullptr)
        return nullptr;
    auto *entry = static_cast<T_DeviceModelEntry *>(calloc(1, sizeof(T_DeviceModelEntry)));
    const char *name = KORVA_HashModelParamName(inName);
    // Lets the plug-in receive an empty array instead of a null pointer when there are no
    // parameters.
    T_ParamValueArray none = {0, 0, nullptr};
    T_DeviceModel *model =
        entry != nullptr && library->mOperations.mLoadModel != nullptr
            ? library->mOperations.mLoadModel(name, 0, level, inParams != nullptr ? inParams : &none)
            : nullptr;
    // Three failures meet here: no memory for the entry, a library without LoadModel, and a
    // LoadModel that returned null. free accepts the null entry of the first case.
    if (model == nullptr) {
        KORVA_Error("loading model %s level %s\n", inName, level);
        KORVA_FreeLibrary(library->mModule);
        free(library);
        free(entry);
        return nullptr;
    }
    entry->mKind = inKind;
    entry->mName = name;
    // Only the pointer is kept, so the caller's scope string must live as long as the entry.
    entry->mScope = inScope;
    entry->mLevel = KORVA_HashModelParamName(level);
    entry->mPluginModel = model;
    entry->mLibrary = library;
    // The link back lets code that holds only the plug-in's model reach its entry, as
    // mos_Elaborate does.
    model->mEntry = entry;
    // The entry joins the list only when complete, so a lookup cannot meet one without a library
    // or model.
    sEntries.push_back({entry, true});
    return entry;
}

// STANDIN: the installation's levels.ini alone, without dialect sections or preferences.
int16_t model_GetLibraryIniValue(const char *inLetter, const char *inKey, char *outPath,
                                 int32_t inSize) {
    std::string levels = std::string(KORVA_GetEtcDir()) + "/levels.ini";
    // For letter "L" the key is looked up in the section "L_models".
    std::string section = std::string(inLetter) + "_models";
    KORVA_GetPrivateProfileString(section.c_str(), inKey, "", outPath, inSize, levels.c_str());
    return outPath[0] != '\0';
}

// Entries without the MODEL_USED flag are passed over, and nothing in this code sets that flag.
// InitModel is optional for a plug-in, hence the null test.
void model_InitAll(double inKelvin) {
    for (const T_Registered &registered : sEntries) {
        T_DeviceModelEntry *entry = registered.mEntry;
        T_InitModelFunc initModel = entry->mLibrary->mOperations.mInitModel;
        if ((entry->mFlags & MODEL_USED) != 0 && initModel != nullptr)
            initModel(entry->mPluginModel, inKelvin);
    }
}

// STANDIN: the entries are found by name, in any order.
void model_Sort(T_ModelStore *) {}

// The caller keeps ownership and must keep the entry alive until model_ForgetEntries, as the list
// holds only its address.
void model_RegisterEntry(T_DeviceModelEntry *inEntry) {
    sEntries.push_back({inEntry, false});
}

// Pointers to entries bound here are invalid afterwards, so no instance may still use their
// models. A second call finds an empty list and does nothing.
void model_ForgetEntries() {
    for (const T_Registered &registered : sEntries)
        if (registered.mOwned)
            release(registered.mEntry);
    sEntries.clear();
}
