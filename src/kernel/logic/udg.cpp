/*
 * Keeps the digital C module instances in one growing table and ties each to the library that
 * supplies its code. Creation from a netlist line or from compiled code appends a record, loads
 * the library, checks pins and parameters against the module's prototype, then makes drivers for
 * outputs and processes for inputs and initialises the module. From then on the process calls
 * udg_Compute, which runs the module at the logic time. Instances of one module share a library
 * handle, so loading and unloading act on all of them, and a null mLibrary marks entry points that
 * must not be called.
 */
#include "kernel/logic/udg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/compiled/catalog.h"
#include "kernel/core/circuit.h"
#include "kernel/devices/zline.h"
#include "kernel/logic/clock.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/parse.h"
#include "korva/files.h"
#include "korva/libraries.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

constexpr int32_t kUdgTableStep = 16;

// The table holds pointers, so growing it moves the pointers but not the records. Drivers and
// processes can therefore keep an instance's address.
RKORVAUDG **sUdgInstances = nullptr;
int32_t sUdgCount = 0;
int32_t sUdgCapacity = 0;

// Releases until the system no longer holds the library.
void udgRelease(void *inLibrary) {
    // Each new instance of a module loads the file again, and the system can count those loads.
    // One release per load would be hard to track, so the loop runs until a release fails.
    while (inLibrary != nullptr && KORVA_FreeLibrary(inLibrary)) {
    }
}

// Gives null for a missing symbol. Nothing checks that T matches the function's real signature, so
// the caller must name the right type.
template <typename T> T udgBind(void *inLibrary, const char *inName) {
    return reinterpret_cast<T>(KORVA_GetProcAddress(inLibrary, "%s", inName));
}

// The four entry points after the release check, into the instance; false after a message.
bool udgBindEntries(RKORVAUDG *ioInstance, void *inLibrary, const char *inPath) {
    const char *module = ioInstance->mModuleName;
    // The release is checked before the other entries are looked up, because their signatures and
    // the instance layout are relied on only for a module built for this same release.
    auto release = udgBind<T_DmdGetReleaseString>(inLibrary, "DMD_GetReleaseString");
    if (release == nullptr) {
        KORVA_Error("%s: unable to load mandatory function '%s' from DMD model '%s' (please "
                    "recompile the module)\n",
                    module, "DMD_GetReleaseString", inPath);
        return false;
    }
    char text[256] = "";
    release(text);
    text[sizeof text - 1] = '\0';
    if (strcmp(text, catalog_KernelRelease()) != 0) {
        KORVA_Error("%s: unable to load DMD model '%s' (release consistency check failed, please "
                    "recompile the module)\n",
                    module, inPath);
        return false;
    }
    const char *names[] = {"DMD_GetPrototype", "DMD_Initialize", "DMD_Compute", "DMD_Finalize"};
    // The addresses are gathered here first, so a missing entry leaves the instance's own pointers
    // as they were.
    void *entries[4] = {};
    for (int i = 0; i < 4; i++) {
        entries[i] = KORVA_GetProcAddress(inLibrary, "%s", names[i]);
        if (entries[i] == nullptr) {
            KORVA_Error("%s: unable to load mandatory function '%s' from DMD module '%s' (please "
                        "recompile the module)\n",
                        module, names[i], inPath);
            return false;
        }
    }
    // The indices follow the order of names above; a change to one list needs the same change
    // here.
    ioInstance->mGetPrototype = reinterpret_cast<T_DmdGetPrototype>(entries[0]);
    ioInstance->mInitialize = reinterpret_cast<T_DmdInstanceEntry>(entries[1]);
    ioInstance->mCompute = reinterpret_cast<T_DmdCompute>(entries[2]);
    ioInstance->mFinalize = reinterpret_cast<T_DmdInstanceEntry>(entries[3]);
    return true;
}

// The module's prototype: one letter per pin, with its parameter count.
struct T_UdgPrototype {
    // 'O' marks an output; any other letter is handled as an input.
    std::string mPins;
    int16_t mParamCount;
};

T_UdgPrototype udgPrototype(const RKORVAUDG *inInstance) {
    // One byte more than the length passed to the module, so that a full set of pin letters still
    // has room for its terminator.
    char text[DMD_MAX_PINS + 1] = "";
    short params = 0;
    short pins = 0;
    inInstance->mGetPrototype(&params, &pins, text, DMD_MAX_PINS);
    text[DMD_MAX_PINS] = '\0';
    T_UdgPrototype prototype = {text, params};
    if (pins >= 0 && static_cast<size_t>(pins) < prototype.mPins.size())
        prototype.mPins.resize(pins);
    else if (pins >= 0)
        prototype.mPins.append(pins - prototype.mPins.size(), '?');
    return prototype;
}

// The table's limits on one instance; false after a message.
bool udgWithinLimits(size_t inPinCount, size_t inParamCount) {
    // A caller that knows just one of the two counts passes 0 for the other. The check must come
    // before udgConnect, which indexes the instance's arrays by pin and parameter without a check
    // of its own.
    if (inPinCount > DMD_MAX_PINS) {
        KORVA_Error("unable to create digital Z module, number of pin must be lower than %i\n",
                    DMD_MAX_PINS);
        return false;
    }
    if (inParamCount > DMD_MAX_PARAMS) {
        KORVA_Error(
            "unable to create digital Z module, number of parameters must be lower than %i\n",
            DMD_MAX_PARAMS);
        return false;
    }
    return true;
}

bool udgMismatch(const RKORVAUDG *inInstance) {
    KORVA_Error("%s: digital Z module %s call does not match prototype...\n",
                inInstance->mInstanceName, inInstance->mModuleName);
    return false;
}

// Steps shared by both ways of creating an instance once its pins' signals are known: the
// parameters, drivers for the outputs, the process on the inputs, the initialisation.
bool udgConnect(RKORVAUDG *ioInstance, const std::string &inPins, const int32_t *inSignals,
                const double *inParams, int16_t inParamCount) {
    ioInstance->mPinCount = static_cast<int16_t>(inPins.size());
    ioInstance->mParamCount = inParamCount;
    for (int16_t i = 0; i < inParamCount; i++)
        ioInstance->param[i] = inParams[i];
    for (size_t pin = 0; pin < inPins.size(); pin++) {
        ioInstance->node[pin] = inSignals[pin];
        if (inPins[pin] != 'O')
            continue;
        // Input pins skip this and keep the null driver of the zeroed record.
        ioInstance->driver[pin] = Z3AV_InstantiateDriver(inSignals[pin], LANG_VERILOG);
        if (ioInstance->driver[pin] == nullptr)
            return false;
    }
    memset(ioInstance->internal, 0, sizeof ioInstance->internal);
    memset(ioInstance->scratch, 0, sizeof ioInstance->scratch);
    // A second pass over the pins, so that a process is attached only when every output has its
    // driver and the module's memory is zeroed. Each input pin gets its own call, even when two
    // pins share a signal.
    for (size_t pin = 0; pin < inPins.size(); pin++)
        if (inPins[pin] != 'O' && !Z3AV_InstantiateProcess(inSignals[pin], ioInstance, udg_Compute))
            return false;
    // Initialisation comes last because the module may read its parameters, nodes and drivers
    // here.
    ioInstance->mInitialize(ioInstance);
    return true;
}

// A new record of the module with its library loaded; null after a message.
RKORVAUDG *udgCreate(const char *inModule, const char *inInstance) {
    RKORVAUDG *instance = udg_NewInstance();
    if (instance == nullptr) {
        KORVA_Error("There is not enough memory available to continue.\n");
        return nullptr;
    }
    // The pointer is stored, not the text, so the caller's string must live as long as the
    // instance.
    instance->mInstanceName = inInstance;
    instance->mModuleName = netlist_HashString(0, "%s", inModule);
    if (instance->mModuleName == nullptr) {
        KORVA_Error("unable to create digital Z module instance name '%s' (hash table error)\n",
                    inModule);
        return nullptr;
    }
    // After a failure the record stays in the table, which owns it; callers must not free it.
    return dmd_LoadModuleLibrary(instance) ? instance : nullptr;
}

// The logic signal of a net: one that exists, else a new Verilog STRENGTH signal as stimuli
// make them, so that clocks, waveforms, modules and interface devices meet on it.
int32_t udgNetSignal(const std::string &inNet) {
    return clock_GetStimulusSignal(inNet.c_str());
}

} // namespace

RKORVAUDG *udg_NewInstance() {
    if (sUdgCount == sUdgCapacity) {
        int32_t capacity = sUdgCapacity + kUdgTableStep;
        auto **table = static_cast<RKORVAUDG **>(
            realloc(sUdgInstances, static_cast<size_t>(capacity) * sizeof(RKORVAUDG *)));
        // The result goes to a local first: when realloc fails, the old table is still valid and
        // still referenced.
        if (table == nullptr)
            return nullptr;
        sUdgInstances = table;
        sUdgCapacity = capacity;
    }
    auto *instance = static_cast<RKORVAUDG *>(calloc(1, sizeof(RKORVAUDG)));
    if (instance == nullptr)
        return nullptr;
    // The index equals the record's position in the table, which holds because records are only
    // appended and are freed all together.
    instance->mIndex = sUdgCount;
    sUdgInstances[sUdgCount++] = instance;
    return instance;
}

void udg_FreeInstances() {
    // Unloading must come first, as it calls each module's finalise entry on records that are
    // freed just below.
    dmd_UnloadAllModuleLibraries();
    for (int32_t i = 0; i < sUdgCount; i++)
        free(sUdgInstances[i]);
    free(sUdgInstances);
    sUdgInstances = nullptr;
    sUdgCount = 0;
    sUdgCapacity = 0;
}

int32_t udg_GetInstanceCount() {
    return sUdgCount;
}

RKORVAUDG *udg_GetInstance(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sUdgCount ? sUdgInstances[inIndex] : nullptr;
}

RKORVAUDG *udg_FindLoadedInstance(const char *inModuleName) {
    // Names are compared by their text, so the argument need not come from the hash table.
    for (int32_t i = 0; i < sUdgCount; i++)
        if (sUdgInstances[i]->mLibrary != nullptr &&
            strcmp(sUdgInstances[i]->mModuleName, inModuleName) == 0)
            return sUdgInstances[i];
    return nullptr;
}

int16_t dmd_LoadModuleLibrary(RKORVAUDG *ioInstance) {
    // A second call for a loaded instance does nothing, so callers need not check first.
    if (ioInstance->mLibrary != nullptr)
        return 1;
    const char *module = ioInstance->mModuleName;
    char path[KORVA_PATH_SIZE] = "";
    char description[KORVA_PATH_SIZE] = "";
    if (!KORVA_FindFileDirectory(module, ".dmd", nullptr, path, description, nullptr, nullptr,
                                 nullptr)) {
        KORVA_Error("%s: unable to locate DMD model '%s.dmd' in library\n", module, module);
        return 0;
    }
    KORVA_Message("Processing library file: %s\n", description);
    void *library = KORVA_LoadLibrary(path);
    if (library == nullptr) {
        KORVA_Error("%s: unable to dynamically load module '%s' (error %ld)\n%s\n", module, path,
                    0L, KORVA_GetLoadLibraryError());
        return 0;
    }
    // The instance's mLibrary is still null here, so after a failed bind it goes on counting as
    // not loaded.
    if (!udgBindEntries(ioInstance, library, path)) {
        udgRelease(library);
        return 0;
    }
    // The other instances of the module take over the same entry points and handle, including
    // those that were already loaded, so that one unload can later find them all by that handle.
    for (int32_t i = 0; i < sUdgCount; i++) {
        RKORVAUDG *other = sUdgInstances[i];
        if (other == ioInstance || strcmp(other->mModuleName, module) != 0)
            continue;
        other->mGetPrototype = ioInstance->mGetPrototype;
        other->mInitialize = ioInstance->mInitialize;
        other->mCompute = ioInstance->mCompute;
        other->mFinalize = ioInstance->mFinalize;
        other->mLibrary = library;
    }
    ioInstance->mLibrary = library;
    return 1;
}

void dmd_LoadAllModuleLibraries() {
    // The test is made afresh at each step: with three unloaded instances of one module, loading
    // the first fills in the other two and they are skipped. A failed load gives its message and
    // the loop goes on.
    for (int32_t i = 0; i < sUdgCount; i++)
        if (sUdgInstances[i]->mLibrary == nullptr)
            dmd_LoadModuleLibrary(sUdgInstances[i]);
}

void dmd_UnloadModuleLibrary(RKORVAUDG *ioInstance) {
    // The scratch memory is cleared even when no library is loaded.
    memset(ioInstance->scratch, 0, sizeof ioInstance->scratch);
    void *library = ioInstance->mLibrary;
    if (library == nullptr)
        return;
    // Every instance of the module shares the library: each ends what it began before the
    // library goes, or what the others allocated would stay behind.
    for (int32_t i = 0; i < sUdgCount; i++) {
        RKORVAUDG *instance = sUdgInstances[i];
        if (instance->mLibrary != library)
            continue;
        memset(instance->scratch, 0, sizeof instance->scratch);
        // The finalise code lives in the library, so this must run before the release below.
        instance->mFinalize(instance);
    }
    udgRelease(library);
    // The entry pointers keep their old addresses after this, which is why mLibrary has to be
    // tested before one is called.
    for (int32_t i = 0; i < sUdgCount; i++)
        if (strcmp(sUdgInstances[i]->mModuleName, ioInstance->mModuleName) == 0)
            sUdgInstances[i]->mLibrary = nullptr;
}

void dmd_UnloadAllModuleLibraries() {
    // The first instance of a module unloads it for all of them; the later ones then find a null
    // library, so no instance is finalised twice.
    for (int32_t i = 0; i < sUdgCount; i++)
        dmd_UnloadModuleLibrary(sUdgInstances[i]);
}

int16_t udg_Compute(void *ioInstance) {
    auto *instance = static_cast<RKORVAUDG *>(ioInstance);
    // Tested at each call, since the load at the start of an analysis may have failed without
    // stopping it there.
    if (instance->mLibrary == nullptr) {
        KORVA_Error("%s: digital Z module %s is not loaded\n", instance->mInstanceName,
                    instance->mModuleName);
        return 0;
    }
    instance->mCompute(instance, KORVA_SimulationLogicTime);
    return 1;
}

RKORVAUDG *KORVA_InstantiateUdg(const char *inModule, const char *inInstance, const int32_t *inPins,
                                int32_t inPinCount, const double *inParams, int32_t inParamCount) {
    int16_t found = 0;
    // The hashed copy of the name is what the instance keeps, so the caller's text may go away
    // after the call.
    const char *name = KORVA_HashString(gCircuit.mInstancePaths, &found, "%s", inInstance);
    if (name == nullptr) {
        KORVA_Error("unable to create digital Z module instance name '%s' (hash table error)\n",
                    inInstance);
        return nullptr;
    }
    if (found) {
        KORVA_Error("duplicate digital Z module instance name '%s' already used by an other "
                    "device\n",
                    inInstance);
        return nullptr;
    }
    // Negative counts are raised to 0 before the cast, as -1 would turn into a huge size_t. A
    // negative pin count then fails the prototype comparison below.
    if (!udgWithinLimits(static_cast<size_t>(std::max(inPinCount, 0)),
                         static_cast<size_t>(std::max(inParamCount, 0))))
        return nullptr;
    RKORVAUDG *instance = udgCreate(inModule, name);
    if (instance == nullptr)
        return nullptr;
    T_UdgPrototype prototype = udgPrototype(instance);
    if (static_cast<int32_t>(prototype.mPins.size()) != inPinCount ||
        prototype.mParamCount != inParamCount) {
        udgMismatch(instance);
        return nullptr;
    }
    return udgConnect(instance, prototype.mPins, inPins, inParams,
                      static_cast<int16_t>(inParamCount))
               ? instance
               : nullptr;
}

int16_t udg_CreateInstance(T_SubcktDefinition *, const T_ZLine &inLine) {
    // Only the parameters can be checked yet: the pin count comes from the prototype, after the
    // library is loaded. This also keeps the loop below inside params.
    if (!udgWithinLimits(0, inLine.mParams.size()))
        return 0;
    double params[DMD_MAX_PARAMS] = {};
    for (size_t i = 0; i < inLine.mParams.size(); i++) {
        char reason[KORVA_PATH_SIZE] = "";
        if (!KORVA_ExtractValue(inLine.mScope, inLine.mParams[i].c_str(), &params[i], reason,
                                sizeof reason)) {
            KORVA_Error("unable to parse '%s' (%s)\n%s\n", inLine.mParams[i].c_str(), reason,
                        inLine.mText);
            netlist_ReportOrigin();
            return 0;
        }
    }
    RKORVAUDG *instance = udgCreate(inLine.mModel.c_str(), inLine.mInstanceName);
    if (instance == nullptr)
        return 0;
    // The k-th IN net is the k-th input pin, the k-th OUT net the k-th output pin.
    T_UdgPrototype prototype = udgPrototype(instance);
    // A module may claim more pins than an instance holds.
    if (!udgWithinLimits(prototype.mPins.size(), 0))
        return 0;
    // -1 stands for a pin that has no signal yet.
    std::vector<int32_t> signals(prototype.mPins.size(), -1);
    size_t input = 0;
    size_t output = 0;
    // Inputs and outputs are counted separately while the pins are walked in prototype order. With
    // the prototype "IOI", inputs a and b and output q, the signals become a, q, b.
    for (size_t pin = 0; pin < prototype.mPins.size(); pin++) {
        bool isOutput = prototype.mPins[pin] == 'O';
        const std::string *net = nullptr;
        if (isOutput && output < inLine.mOutputs.size())
            net = &inLine.mOutputs[output].mNet;
        else if (!isOutput && input < inLine.mInputs.size())
            net = &inLine.mInputs[input];
        (isOutput ? output : input)++;
        // The counter has already moved past the end of its list, so stopping here makes the
        // comparison below fail: two input pins with one net leave input at 2 against a size of 1.
        // Surplus nets fail it the other way, with the counter too low.
        if (net == nullptr)
            break;
        signals[pin] = udgNetSignal(*net);
        if (signals[pin] < 0) {
            KORVA_Error("%s: unable to create logic signal '%s' for digital Z module\n",
                        inLine.mInstanceName, net->c_str());
            return 0;
        }
    }
    if (input != inLine.mInputs.size() || output != inLine.mOutputs.size() ||
        prototype.mParamCount != static_cast<int16_t>(inLine.mParams.size())) {
        udgMismatch(instance);
        netlist_ReportOrigin();
        return 0;
    }
    return udgConnect(instance, prototype.mPins, signals.data(), params, prototype.mParamCount);
}
