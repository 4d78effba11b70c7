// VORD module libraries and the table of module instances: loading and checking ".cba"
// libraries, one library handle shared by all instances of a model, and the creation of an
// instance from a netlist call.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/compiled/vord.h"
#include "kernel/core/circuit.h"
#include "kernel/core/nametable.h"
#include "kernel/core/report.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "korva/files.h"
#include "korva/libraries.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/settings.h"
#include "korva/shell.h"
#include "platform/paths.h"

namespace {

// Each entry is its own heap block, so growing the table moves only the pointers, and a
// VORD_MODULE * already handed out stays valid until vord_UnloadModules frees it.
VORD_MODULE **sModules = nullptr;
// Entries in use, and the mIndex that the next new module receives.
int32_t sModuleCount = 0;
// Slots allocated in sModules. It grows by kVordGrowth, so it runs 0, 16, 32 and so on.
int32_t sModuleCapacity = 0;

constexpr int32_t kVordGrowth = 16;
// Version a library must report. The test against it is an exact floating-point comparison, which
// works because 5.5 has an exact binary representation.
constexpr double kVordVersion = 5.5;

// Releases a library until the loader's use count is exhausted.
void vordlibRelease(void *inLibrary) {
    // A single call may not be enough: vord_LoadModuleLibrary loads the library again for each
    // newly created instance of a model, and every load adds a use.
    while (inLibrary != nullptr && KORVA_FreeLibrary(inLibrary)) {
    }
}

// Version and revision of a loaded library; the warnings name the module as given.
bool vordlibCheckVersion(void *inLibrary, const char *inName, const char *inPath) {
    // Both failures and mismatches give a warning and false. The handle is left loaded on every
    // path, so the caller has to release it.
    auto version = reinterpret_cast<double (*)()>(KORVA_GetProcAddress(inLibrary, "GetVersion"));
    if (version == nullptr) {
        KORVA_TypedWarning(WARNING_MISC,
                           "%s: unable to load mandatory function '%s' from VORD model '%s' "
                           "(module will be recompiled)\n",
                           inName, "GetVersion", inPath);
        return false;
    }
    if (version() != kVordVersion) {
        KORVA_TypedWarning(WARNING_MISC,
                           "%s: unable to load VORD model '%s' (version consistency check "
                           "failed, module will be recompiled)\n",
                           inName, inPath);
        return false;
    }
    auto revision = reinterpret_cast<short (*)()>(KORVA_GetProcAddress(inLibrary, "GetRevision"));
    if (revision == nullptr) {
        KORVA_TypedWarning(WARNING_MISC,
                           "%s: unable to load mandatory function '%s' from VORD model '%s' "
                           "(module will be recompiled)\n",
                           inName, "GetRevision", inPath);
        return false;
    }
    // Unlike the version, the revision has no named constant: only 0 is accepted.
    if (revision() != 0) {
        KORVA_TypedWarning(WARNING_MISC,
                           "%s: unable to load VORD model '%s' (revision consistency check "
                           "failed, module will be recompiled)\n",
                           inName, inPath);
        return false;
    }
    return true;
}

// Copies the handle and the entry points of a freshly loaded library to the other instances with
// exactly the same model name (case matters). The copies add no use at the loader, so the handle
// is common property: whoever releases it must also clear it in the other instances, as
// vord_UnloadModuleLibrary does.
void vordlibShare(const VORD_MODULE *inSource) {
    for (int32_t i = 0; i < sModuleCount; i++) {
        VORD_MODULE *other = sModules[i];
        if (other == inSource || strcmp(other->mModelName, inSource->mModelName) != 0)
            continue;
        other->mLibrary = inSource->mLibrary;
        other->mGetBehavioralDevices = inSource->mGetBehavioralDevices;
        other->mGetProfile = inSource->mGetProfile;
        other->mInitial = inSource->mInitial;
        other->mFinal = inSource->mFinal;
        other->mDumpOP = inSource->mDumpOP;
        other->mDumpNoise = inSource->mDumpNoise;
        other->mCompute = inSource->mCompute;
        other->mPostConvergence = inSource->mPostConvergence;
    }
}

// Fills the entry points of one instance from its loaded library. It stops at the first missing
// function with the earlier slots already set, so callers must go by mLibrary, which
// vord_LoadModuleLibrary resets on failure, and not by the function pointers.
bool vordlibBind(VORD_MODULE *ioModule, const char *inPath) {
    void *library = ioModule->mLibrary;
    struct T_Binding {
        const char *mName;
        void **mSlot;
    };
    // The slots are function pointer fields of differing types, viewed as void ** so that one loop
    // can fill them all. A new entry point needs a line here and another in vordlibShare, or the
    // other instances of the model would not receive it.
    const T_Binding bindings[] = {
        {"GetBehavioralDevices", reinterpret_cast<void **>(&ioModule->mGetBehavioralDevices)},
        {"GetProfile", reinterpret_cast<void **>(&ioModule->mGetProfile)},
        {"Initial", reinterpret_cast<void **>(&ioModule->mInitial)},
        {"Final", reinterpret_cast<void **>(&ioModule->mFinal)},
        {"DumpOP", reinterpret_cast<void **>(&ioModule->mDumpOP)},
        {"DumpNoise", reinterpret_cast<void **>(&ioModule->mDumpNoise)},
        {"Compute", reinterpret_cast<void **>(&ioModule->mCompute)},
        {"PostConvergence", reinterpret_cast<void **>(&ioModule->mPostConvergence)}};
    for (const T_Binding &binding : bindings) {
        *binding.mSlot = KORVA_GetProcAddress(library, "%s", binding.mName);
        if (*binding.mSlot == nullptr) {
            KORVA_Error("%s: unable to load mandatory function '%s' from VORD model '%s' (please "
                        "recompile the module)\n",
                        ioModule->mModelName, binding.mName, inPath);
            return false;
        }
    }
    return true;
}

// Arrays that were never allocated are null, because vord_NewModule zeroes the structure, and free
// ignores null. The instance and model names are not freed here: the first belongs to the
// sub-circuit definition and the second comes from netlist_HashString.
void vordlibFreeArrays(VORD_MODULE *ioModule) {
    void *arrays[] = {ioModule->mDevices,    ioModule->mIONodes,   ioModule->mInternalNodes,
                      ioModule->mStateNodes, ioModule->mLinks,     ioModule->mStates,
                      ioModule->mParams,     ioModule->mStrParams, ioModule->gdouble,
                      ioModule->glong,       ioModule->gfile};
    for (void *array : arrays)
        free(array);
}

// Allocates a zeroed array of the count; null counts as done for an empty one.
template <typename T> bool vordlibAllocate(T *&outArray, int32_t inCount) {
    // An empty array still gets one element, since calloc of size 0 may return null and that would
    // read as out of memory.
    outArray = static_cast<T *>(calloc(inCount > 0 ? static_cast<size_t>(inCount) : 1, sizeof(T)));
    return outArray != nullptr;
}

// The instance fails from the pin step on: the model's library goes too.
int16_t vordlibFail(VORD_MODULE *ioModule, T_NetlistWord *ioWords) {
    // The unload also clears the handle in the other instances of the same model.
    // vord_ReloadModuleLibraries can load it again for them.
    vord_UnloadModuleLibrary(ioModule);
    free(ioWords);
    return 0;
}

// Where the parameter assignments of a call begin: the model word's index and the first
// assignment's (count when none); false for a wrong assignment syntax.
bool vordlibFindParameters(const T_NetlistWord *inWords, int32_t inCount, int32_t &outModel,
                           int32_t &outFirst) {
    // Without assignments the model is the last word: "X1 a b mod" has 4 words and gives model 3
    // and first 4.
    outModel = inCount - 1;
    outFirst = inCount;
    for (int32_t i = 1; i < inCount; i++) {
        // The keyword sits between model and assignments: in "X1 a b mod PARAMS: W = 2" it is word
        // 4, which gives model 3 and first 5.
        if (strcasecmp(inWords[i], "PARAMS:") == 0 || strcasecmp(inWords[i], "PARAM:") == 0) {
            outModel = i - 1;
            outFirst = i + 1;
            break;
        }
        // Without the keyword the first "=" decides, with the parameter name before it and the
        // model before that. In "X1 a b mod W = 2" the "=" is word 5, which gives model 3 and
        // first 4.
        if (strcmp(inWords[i], "=") == 0) {
            outModel = i - 2;
            outFirst = i - 1;
            break;
        }
    }
    // Assignments come as three words each (name, "=", value), so the rest must divide by 3. The
    // model index must be at least 1 because word 0 is the name of the call; "X1 = 2" gives -1 and
    // is rejected.
    return outModel >= 1 && (inCount - outFirst) % 3 == 0;
}

bool vordlibSetParameter(VORD_MODULE *ioModule, int32_t inIndex, const char *inContext,
                         const char *inText) {
    double value = 0.0;
    char reason[256] = "";
    if (!KORVA_ExtractValue(inContext, inText, &value, reason, sizeof reason)) {
        KORVA_Error("unable to extract behavioral module parameter value '%s' (%s)\n", inText,
                    reason);
        return false;
    }
    // All four members of the parameter entry start from the same value.
    ioModule->mParams[inIndex] = {value, value, value, value};
    return true;
}

// The node of a terminal named inside the module: a global net as it stands, else the
// instance's own net; -1 when none exists.
int32_t vordlibLocalNode(const VORD_MODULE *inModule, const char *inName) {
    if (globalnet_Contains(&gCircuit.mAnalogNodes, inName))
        return nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", inName);
    // With '.' as the hierarchy character, net "n1" of instance "X1" is looked up as "X1.n1". This
    // is a lookup only, so vordlibConnect has to create the internal nets first.
    return nametable_GetIndex(&gCircuit.mAnalogNodes, "%s%c%s", inModule->mInstanceName,
                              gCircuit.mOptions.mHierChar, inName);
}

// The local row of a kernel unknown among the pins and declared internal nodes; -1 for none.
int32_t vordlibLocalRow(const VORD_MODULE *inModule, int32_t inNode, int32_t inDeclared) {
    // Pins take rows 0 to mIOCount - 1 and the declared internal nets follow. With pins on nodes 5
    // and 7 and one internal net on node 9, node 9 gives row 2. If a node occurs more than once,
    // the last match wins.
    int32_t row = -1;
    for (int32_t i = 0; i < inModule->mIOCount; i++)
        if (inModule->mIONodes[i] == inNode)
            row = i;
    for (int32_t i = 0; i < inDeclared; i++)
        if (inModule->mInternalNodes[i] == inNode)
            row = inModule->mIOCount + i;
    return row;
}

// Device types that carry a branch current as an extra unknown. vord_CreateModuleInstance uses
// this test to size mInternalNodes and vordlibConnect uses it to fill the branch slots, so both
// must apply the same rule.
bool vordlibIsBranchDevice(char inType) {
    return inType == 'E' || inType == 'L' || inType == 'V';
}

// Steps 7 to 13 of an instance: its nodes, unknowns and device rows.
bool vordlibConnect(VORD_MODULE *ioModule, const T_NetlistWord *inWords, int32_t inModelWord,
                    const char *inLine, int32_t inBranchCount) {
    // The words between the call's name and the model are the pins. The comparison must come
    // before the loop below, because mIONodes was sized from the library's count and not from the
    // call.
    int32_t pins = inModelWord - 1;
    if (pins != ioModule->mIOCount) {
        KORVA_Error("behavioral module call is wrong (bad number of inputs/outputs)\n%s\n", inLine);
        return false;
    }
    for (int32_t i = 0; i < pins; i++) {
        int32_t node = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inWords[1 + i]);
        if (node < 0) {
            KORVA_Error("node name '%s' is not acceptable...\n%s\n", inWords[1 + i], inLine);
            return false;
        }
        ioModule->mIONodes[i] = node;
        logic_EnableSignalHistory(node);
    }
    char separator = gCircuit.mOptions.mHierChar;
    T_NetlistWord *names = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    const char *internals = "";
    // Only the names of the internal nets are wanted here, so the other outputs are null; the
    // counts were already taken in vord_CreateModuleInstance.
    ioModule->mGetProfile(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, &internals);
    if (!netlist_SplitLineExpandBuses(internals != nullptr ? internals : "", 0, &names, &capacity,
                                      &count)) {
        KORVA_Error("behavioral module call is wrong (internal error)\n%s\n", inLine);
        free(names);
        return false;
    }
    // mInternalCount already includes the branch currents, which the library does not list by
    // name, so they are taken off before comparing with the names.
    int32_t declared = ioModule->mInternalCount - inBranchCount;
    bool done = count == declared;
    if (!done)
        KORVA_Error("behavioral module call is wrong (bad number of internal nets)\n%s\n", inLine);
    // A failed creation clears done, which ends the loop and still lets the word list be freed
    // below.
    for (int32_t i = 0; done && i < count; i++) {
        ioModule->mInternalNodes[i] = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s%c%s",
                                                  ioModule->mInstanceName, separator, names[i]);
        done = ioModule->mInternalNodes[i] >= 0;
    }
    free(names);
    if (!done)
        return false;
    // The state devices must be the last mStateCount entries of the device list. With 6 devices
    // and 2 states they are devices 4 and 5, and device 5 is state 1.
    int32_t firstState = ioModule->mDeviceCount - ioModule->mStateCount;
    for (int32_t s = 0; s < ioModule->mStateCount; s++) {
        ioModule->mStateNodes[s] =
            node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s%c%s", ioModule->mInstanceName,
                        separator, ioModule->mDevices[firstState + s].localnamen1);
        if (ioModule->mStateNodes[s] < 0)
            return false;
    }
    // Counts the branch devices met so far, and so numbers their slots behind the declared
    // internal nets.
    int32_t branch = 0;
    for (int32_t d = 0; d < ioModule->mDeviceCount; d++) {
        VORD_DEVICE &device = ioModule->mDevices[d];
        // A state has a single unknown. Its row follows the pins and all internal unknowns,
        // branches included, so with 2 pins, 1 internal net, 1 branch and 1 state the state gets
        // row 4. The second terminal is node 0 without a row.
        if (device.type == 'S') {
            int32_t s = d - firstState;
            device.node1 = ioModule->mStateNodes[s];
            device.node2 = 0;
            device.row1 = ioModule->mIOCount + ioModule->mInternalCount + s;
            device.row2 = -1;
            continue;
        }
        // Pointers to the two node fields let one loop resolve both terminals and write straight
        // into the device.
        int32_t *nodes[] = {&device.node1, &device.node2};
        const int32_t conns[] = {device.conn1, device.conn2};
        const char *names2[] = {device.localnamen1, device.localnamen2};
        for (int32_t t = 0; t < 2; t++) {
            // A connection number within the pin range is an index into the pins, whatever net the
            // caller wired there. Any other value means that the terminal is found by its local
            // name.
            if (conns[t] >= 0 && conns[t] < ioModule->mIOCount) {
                *nodes[t] = ioModule->mIONodes[conns[t]];
                continue;
            }
            *nodes[t] = vordlibLocalNode(ioModule, names2[t]);
            if (*nodes[t] < 0) {
                KORVA_Error(
                    "behavioral module call is wrong (unable to find internal net %s)\n%s\n",
                    names2[t], inLine);
                return false;
            }
        }
        // Rows are local to the module, while nodes are kernel numbers. A node that is neither a
        // pin nor a declared internal net, such as a global net used only inside, gets row -1.
        device.row1 = vordlibLocalRow(ioModule, device.node1, declared);
        device.row2 = vordlibLocalRow(ioModule, device.node2, declared);
        if (vordlibIsBranchDevice(device.type)) {
            // The current unknown is a node of its own, named after instance and device: device
            // "L1" of instance "X1" gives "I.X1.L1" with '.' as the separator.
            device.branch = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "I%c%s%c%s", separator,
                                        ioModule->mInstanceName, separator, device.local_name);
            if (device.branch < 0)
                return false;
            // Branches fill the tail of mInternalNodes, and the row is the same position shifted
            // by the pins. With 2 pins and 1 declared net the first branch goes to slot 1 and row
            // 3 - 1 = 2 + 0 + 1, that is row 3.
            ioModule->mInternalNodes[declared + branch] = device.branch;
            device.rowBranch = ioModule->mIOCount + declared + branch;
            branch++;
        }
    }
    return true;
}

bool vordlibParameters(VORD_MODULE *ioModule, const T_SubcktDefinition *inDefinition,
                       const char *inContext, const T_NetlistWord *inWords, int32_t inCount,
                       int32_t inFirst, const char *inLine) {
    // mParams was sized from the library's count, while the loops below run over the definition's
    // count, so the two must agree before anything is written.
    if (ioModule->mParamCount != inDefinition->mParamCount) {
        KORVA_Error("behavioral module call is wrong (bad number of parameters)\n%s\n", inLine);
        return false;
    }
    // Every parameter first receives its default, or 0 when the definition has none. The call's
    // assignments then overwrite single entries: with defaults W=1 and L=2, a call with "L = 5"
    // ends with 1 and 5.
    for (int32_t i = 0; i < inDefinition->mParamCount; i++) {
        const char *text =
            inDefinition->mParamDefaults != nullptr && inDefinition->mParamDefaults[i] != nullptr
                ? inDefinition->mParamDefaults[i]
                : "0";
        if (!vordlibSetParameter(ioModule, i, inContext, text))
            return false;
    }
    // Steps through the name, "=" and value triples that vordlibFindParameters delimited. Names
    // match without regard to case, an unknown name fails the call, and a parameter assigned twice
    // keeps the later value.
    for (int32_t i = inFirst; i + 2 < inCount; i += 3) {
        int32_t index = -1;
        for (int32_t p = 0; p < inDefinition->mParamCount; p++)
            if (strcasecmp(inDefinition->mParamNames[p], inWords[i]) == 0)
                index = p;
        if (index < 0) {
            KORVA_Error("behavioral module call is wrong (bad parameter %s)\n%s\n", inWords[i],
                        inLine);
            return false;
        }
        if (!vordlibSetParameter(ioModule, index, inContext, inWords[i + 2]))
            return false;
    }
    return true;
}

} // namespace

// Test load of a library file that leaves the instance table untouched; returns 1 when version and
// revision fit.
int16_t vord_CheckModuleLibrary(const char *inDirectory, const char *inFileName) {
    std::string path = platform_JoinPath(inDirectory, inFileName);
    // The lower-case name without its extension serves the messages only; the path used for
    // loading keeps the spelling given.
    std::string name = inFileName;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    for (char &c : name)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    void *library = KORVA_LoadLibrary(path.c_str());
    if (library == nullptr) {
        KORVA_Error("%s: unable to dynamically load VORD model '%s' (error %ld)\n%s\n",
                    name.c_str(), path.c_str(), 0L, KORVA_GetLoadLibraryError());
        return 0;
    }
    bool checked = vordlibCheckVersion(library, name.c_str(), path.c_str());
    // One release for the one load above. vordlibRelease would be wrong here, since it would also
    // use up the loads held by instances that are running the same library.
    KORVA_FreeLibrary(library);
    return checked ? 1 : 0;
}

// Finds, loads, checks and binds the model's library for one instance, then passes the result to
// the other instances of that model. On each failure mLibrary ends as null, which is the mark of
// an unloaded module for the rest of the table.
int16_t vord_LoadModuleLibrary(VORD_MODULE *ioModule) {
    char path[KORVA_PATH_SIZE] = "";
    char description[KORVA_PATH_SIZE] = "";
    if (!KORVA_FindFileDirectory(ioModule->mModelName, ".cba", nullptr, path, description, nullptr,
                                 nullptr, nullptr)) {
        ioModule->mLibrary = nullptr;
        KORVA_Error("%s: unable to locate VORD model '%s.cba' in library\n", ioModule->mModelName,
                    ioModule->mModelName);
        return 0;
    }
    KORVA_Message("Processing library file: %s\n", description);
    ioModule->mLibrary = KORVA_LoadLibrary(path);
    if (ioModule->mLibrary == nullptr) {
        KORVA_Error("%s: unable to dynamically load VORD model '%s' (error %ld)\n%s\n",
                    ioModule->mModelName, path, 0L, KORVA_GetLoadLibraryError());
        return 0;
    }
    // The version test comes first, so that no entry point is bound from a library of another
    // version. Either failure gives the library back before returning.
    if (!vordlibCheckVersion(ioModule->mLibrary, ioModule->mModelName, path) ||
        !vordlibBind(ioModule, path)) {
        vordlibRelease(ioModule->mLibrary);
        ioModule->mLibrary = nullptr;
        return 0;
    }
    vordlibShare(ioModule);
    return 1;
}

// One successful load serves all instances of a model through vordlibShare. With three unloaded
// instances of the same model the first loads the library, and the other two are then skipped
// because their handle is set.
void vord_ReloadModuleLibraries() {
    for (int32_t i = 0; i < sModuleCount; i++)
        if (sModules[i]->mLibrary == nullptr)
            vord_LoadModuleLibrary(sModules[i]);
}

// Returns 0 when there is nothing to release. Otherwise the library goes for the whole model and
// not just for this instance.
int16_t vord_UnloadModuleLibrary(VORD_MODULE *ioModule) {
    if (ioModule == nullptr || ioModule->mLibrary == nullptr)
        return 0;
    vordlibRelease(ioModule->mLibrary);
    // The other instances hold copies of the released handle. Clearing them keeps them from
    // releasing it again and lets vord_ReloadModuleLibraries see that they need a load.
    for (int32_t i = 0; i < sModuleCount; i++)
        if (sModules[i] != ioModule && strcmp(sModules[i]->mModelName, ioModule->mModelName) == 0)
            sModules[i]->mLibrary = nullptr;
    ioModule->mLibrary = nullptr;
    return 1;
}

void vord_UnloadModuleLibraries() {
    // The first instance of each model does the release; the later ones find a null handle and do
    // nothing.
    for (int32_t i = 0; i < sModuleCount; i++)
        vord_UnloadModuleLibrary(sModules[i]);
}

void vord_UnloadModules() {
    for (int32_t i = 0; i < sModuleCount; i++) {
        vord_UnloadModuleLibrary(sModules[i]);
        vordlibFreeArrays(sModules[i]);
        free(sModules[i]);
    }
    // Resetting the pointer and both counts together lets vord_NewModule start again from nothing,
    // since realloc of null allocates.
    free(sModules);
    sModules = nullptr;
    sModuleCount = 0;
    sModuleCapacity = 0;
}

int32_t vord_GetModuleCount() {
    return sModuleCount;
}

// The index is used as it is and must lie between 0 and vord_GetModuleCount() - 1.
VORD_MODULE *vord_GetModule(int32_t inIndex) {
    return sModules[inIndex];
}

// Names are compared with regard to case. Entries without a name are skipped, because
// vord_NewModule puts a module into the table before its name is set.
VORD_MODULE *vord_FindModuleByInstance(const char *inInstanceName) {
    for (int32_t i = 0; i < sModuleCount; i++)
        if (sModules[i]->mInstanceName != nullptr &&
            strcmp(sModules[i]->mInstanceName, inInstanceName) == 0)
            return sModules[i];
    return nullptr;
}

// Ignores case in the model name and passes over instances whose library is not loaded; null when
// no instance qualifies.
VORD_MODULE *vord_FindLoadedModel(const char *inModelName) {
    for (int32_t i = 0; i < sModuleCount; i++)
        if (strcasecmp(sModules[i]->mModelName, inModelName) == 0 &&
            sModules[i]->mLibrary != nullptr)
            return sModules[i];
    return nullptr;
}

// Appends a zeroed module to the table and returns it, or null when memory runs out. The table
// keeps ownership, so callers must not free the result.
VORD_MODULE *vord_NewModule() {
    if (sModuleCount == sModuleCapacity) {
        int32_t capacity = sModuleCapacity + kVordGrowth;
        auto *grown = static_cast<VORD_MODULE **>(
            realloc(sModules, static_cast<size_t>(capacity) * sizeof(VORD_MODULE *)));
        // The old table is still intact when realloc fails, so sModules is replaced only after
        // this test.
        if (grown == nullptr)
            return nullptr;
        memset(grown + sModuleCapacity, 0, kVordGrowth * sizeof(VORD_MODULE *));
        sModules = grown;
        sModuleCapacity = capacity;
    }
    auto *module = static_cast<VORD_MODULE *>(calloc(1, sizeof(VORD_MODULE)));
    if (module == nullptr)
        return nullptr;
    module->mIndex = sModuleCount;
    sModules[sModuleCount++] = module;
    return module;
}

int16_t vord_CreateModuleInstance(const char *inContext, T_SubcktDefinition *ioDefinition, int16_t,
                                  const char *inLine, const T_NetlistWord *inWords,
                                  int32_t inCount) {
    int32_t model = 0;
    int32_t first = 0;
    // Syntax and duplicate names are tested before vord_NewModule, so a call rejected for either
    // adds no entry to the table.
    if (!vordlibFindParameters(inWords, inCount, model, first)) {
        KORVA_Error("behavioral module call is wrong (unexpected parameter syntax)\n%s\n", inLine);
        return 0;
    }
    const char *instance = ioDefinition->mInstancePath;
    if (vord_FindModuleByInstance(instance) != nullptr) {
        KORVA_Error("%s: duplicate module instance name\n%s\n", instance, inLine);
        return 0;
    }
    VORD_MODULE *module = vord_NewModule();
    if (module == nullptr) {
        KORVA_Error("%s: not enough memory for VORD module\n", instance);
        return 0;
    }
    // The finite-difference step is 1e-8 unless the "Transient" section of the preference file
    // sets vord_deltav.
    module->mDeltaV = 1e-8;
    KORVA_GetPrivateProfileDouble("Transient", "vord_deltav", 1e-8, &module->mDeltaV,
                                  KORVA_GetPreferenceFile());
    // Only the pointer is stored, so the definition's path string has to outlive the module.
    module->mInstanceName = instance;
    module->mModelName = netlist_HashString(0, "%s", inWords[model]);
    if (module->mModelName == nullptr) {
        KORVA_Error("unable to create VORD model name '%s' (hash table error)\n", inWords[model]);
        return 0;
    }
    if (!vord_LoadModuleLibrary(module)) {
        KORVA_Error("%s: unable to load VORD model\n", instance);
        return 0;
    }
    short counts[9] = {};
    const char *internals = nullptr;
    // Asks the library for its sizes. The order of the counts is fixed by the GetProfile interface
    // and must match the assignments below.
    module->mGetProfile(nullptr, &counts[0], &counts[1], &counts[2], &counts[3], &counts[4],
                        &counts[5], &counts[6], &counts[7], &counts[8], &internals);
    module->mDeviceCount = counts[0];
    module->mIOCount = counts[1];
    module->mParamCount = counts[2];
    module->mStrParamCount = counts[3];
    module->mGlobalDoubleCount = counts[4];
    module->mGlobalLongCount = counts[5];
    module->mGlobalFileCount = counts[6];
    module->mStateCount = counts[7];
    module->mInternalCount = counts[8];
    // The device list has to exist before the library can fill it, and the branch devices can be
    // counted only after that. The remaining arrays wait because mInternalCount depends on the
    // number of branches.
    bool allocated = vordlibAllocate(module->mDevices, module->mDeviceCount);
    int32_t branches = 0;
    if (allocated) {
        int devices = 0;
        module->mGetBehavioralDevices(module->mDevices, &devices);
        for (int32_t d = 0; d < module->mDeviceCount; d++)
            if (vordlibIsBranchDevice(module->mDevices[d].type))
                branches++;
        module->mInternalCount = static_cast<int16_t>(module->mInternalCount + branches);
    }
    // Number of local unknowns, with one link for each pair of them. 2 pins, 1 internal net, 1
    // branch and 1 state make 5 unknowns and 25 links.
    int32_t total = module->mIOCount + module->mInternalCount + module->mStateCount;
    allocated = allocated && vordlibAllocate(module->mIONodes, module->mIOCount) &&
                vordlibAllocate(module->mInternalNodes, module->mInternalCount) &&
                vordlibAllocate(module->mStateNodes, module->mStateCount) &&
                vordlibAllocate(module->mLinks, total * total) &&
                vordlibAllocate(module->mStates, module->mStateCount) &&
                vordlibAllocate(module->mParams, module->mParamCount) &&
                vordlibAllocate(module->mStrParams, module->mStrParamCount) &&
                vordlibAllocate(module->gdouble, module->mGlobalDoubleCount) &&
                vordlibAllocate(module->glong, module->mGlobalLongCount) &&
                vordlibAllocate(module->gfile, module->mGlobalFileCount);
    if (!allocated) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return 0;
    }
    // Nodes come first, then parameter values; a failure in either takes the model's library down
    // through vordlibFail.
    if (!vordlibConnect(module, inWords, model, inLine, branches) ||
        !vordlibParameters(module, ioDefinition, inContext, inWords, inCount, first, inLine))
        return vordlibFail(module, nullptr);
    return 1;
}

void vord_RenumberNodes(const int32_t *inNumbers) {
    // Node 0 keeps its number and negative entries mean no node, so both stay as they are. With
    // inNumbers[4] = 2, a stored 4 becomes 2.
    auto renumber = [inNumbers](int32_t &ioNode) {
        if (ioNode > 0)
            ioNode = inNumbers[ioNode];
    };
    for (int32_t i = 0; i < sModuleCount; i++) {
        VORD_MODULE *module = sModules[i];
        for (int32_t k = 0; k < module->mIOCount; k++)
            renumber(module->mIONodes[k]);
        for (int32_t k = 0; k < module->mInternalCount; k++)
            renumber(module->mInternalNodes[k]);
        for (int32_t k = 0; k < module->mStateCount; k++)
            renumber(module->mStateNodes[k]);
        // Devices hold their own copies of the node numbers, so they are renumbered separately
        // from the arrays above. Their row fields are positions within the module and do not
        // change.
        for (int32_t d = 0; d < module->mDeviceCount; d++) {
            renumber(module->mDevices[d].node1);
            renumber(module->mDevices[d].node2);
            renumber(module->mDevices[d].branch);
        }
    }
}
