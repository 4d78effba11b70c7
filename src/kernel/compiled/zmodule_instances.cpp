// Analog C module libraries and the table of Z instances: loading and checking ".amd"
// libraries, one library shared by all instances of a model, and the creation of an instance
// from its Z line.
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/compiled/zmodule.h"
#include "kernel/core/circuit.h"
#include "kernel/core/nametable.h"
#include "kernel/devices/sources.h"
#include "kernel/devices/zline.h"
#include "kernel/netlist/instance.h"
#include "kernel/netlist/nodehistory.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "korva/files.h"
#include "korva/hash.h"
#include "korva/libraries.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// Table of the Z instances in creation order. It holds pointers, so growing it never moves an
// instance, and an instance's mIndex is its position here. The table owns the instances, and
// zmodule_FreeAll releases them.
FUNCMODEL **sZInstances = nullptr;
int32_t sZInstanceCount = 0;
int32_t sZInstanceCapacity = 0;
// Per instance, the ideal voltage source of each output (null for the other kinds).
std::vector<std::vector<T_DeviceInstance *>> sZOutputSources;

// Slots added when the table is full: with 16 of 16 in use, the next instance raises the capacity
// to 32.
constexpr int32_t kZGrowth = 16;
// Compared exactly with a module's GetVersion result. The test is reliable because 5.5 has an
// exact binary representation.
constexpr double kZVersion = 5.5;
// Bytes in each buffer handed to GetPrototype, one for the prototype and one for the internals.
// The call passes no length, so a module's text and its terminator have to fit.
constexpr int32_t kZPrototypeSize = 8192;

// Repeats the release until the call reports failure, because a model may have been loaded more
// than once: each new instance goes through KORVA_LoadLibrary with its own handle still null. A
// null handle is a no-op.
void zlibRelease(void *inLibrary) {
    while (inLibrary != nullptr && KORVA_FreeLibrary(inLibrary)) {
    }
}

// Copies the handle and both entry points to the instances whose model name matches exactly, case
// included. The source matches itself too, which changes nothing. Later instances of the model
// then need no load of their own in zmodule_ReloadModuleLibraries.
void zlibShare(const FUNCMODEL *inSource) {
    for (int32_t i = 0; i < sZInstanceCount; i++) {
        FUNCMODEL *other = sZInstances[i];
        if (strcmp(other->mModelName, inSource->mModelName) != 0)
            continue;
        other->mLibrary = inSource->mLibrary;
        other->mGetPrototype = inSource->mGetPrototype;
        other->mCompute = inSource->mCompute;
    }
}

// Version, revision and both entries; false after the message.
bool zlibBind(FUNCMODEL *ioInstance, void *inLibrary, const char *inPath) {
    const char *model = ioInstance->mModelName;
    // Both checks come before the working entries are looked up, so a module built for another
    // interface is rejected before its GetPrototype or Compute can be reached.
    auto version = reinterpret_cast<double (*)()>(KORVA_GetProcAddress(inLibrary, "GetVersion"));
    auto revision = reinterpret_cast<short (*)()>(KORVA_GetProcAddress(inLibrary, "GetRevision"));
    if (version == nullptr || revision == nullptr) {
        KORVA_Error("%s: unable to load mandatory function '%s' from AMD model '%s' (please "
                    "recompile the module)\n",
                    model, version == nullptr ? "GetVersion" : "GetRevision", inPath);
        return false;
    }
    if (version() != kZVersion) {
        KORVA_Error("%s: unable to load AMD model '%s' (version consistency check failed, please "
                    "recompile the module)\n",
                    model, inPath);
        return false;
    }
    if (revision() != 0) {
        KORVA_Error("%s: unable to load AMD model '%s' (revision consistency check failed, "
                    "please recompile the module)\n",
                    model, inPath);
        return false;
    }
    // Written straight into the instance, so a failure on Compute below leaves this pointer set.
    // The caller clears both pointers when binding fails.
    ioInstance->mGetPrototype =
        reinterpret_cast<ZA_GET_PROTOTYPE>(KORVA_GetProcAddress(inLibrary, "GetPrototype"));
    if (ioInstance->mGetPrototype == nullptr) {
        KORVA_Error("%s: unable to load prototype function of AMD module '%s' (please recompile "
                    "the module)\n",
                    model, inPath);
        return false;
    }
    ioInstance->mCompute = reinterpret_cast<ZA_COMPUTE>(KORVA_GetProcAddress(inLibrary, "Compute"));
    if (ioInstance->mCompute == nullptr) {
        KORVA_Error("%s: unable to load the main function of AMD module '%s' (please recompile "
                    "the module)\n",
                    model, inPath);
        return false;
    }
    return true;
}

// Arrays that were never allocated are null, since the instance itself is zero-filled, and free
// accepts null. An instance whose creation stopped halfway can therefore be passed here. The
// instance itself is freed by the caller.
void zlibFreeArrays(FUNCMODEL *ioInstance) {
    void *arrays[] = {
        ioInstance->mOutputs,      ioInstance->mInputs,     ioInstance->mSourceBranches,
        ioInstance->zs_r,          ioInstance->zs_r_init,   ioInstance->zs_c,
        ioInstance->zs_c_init,     ioInstance->icap,        ioInstance->icap_m1,
        ioInstance->param,         ioInstance->param_init,  ioInstance->strparam,
        ioInstance->strparam_init, ioInstance->g_dbl,       ioInstance->g_dbl_saved,
        ioInstance->g_int,         ioInstance->g_int_saved, ioInstance->g_boo,
        ioInstance->g_boo_saved,   ioInstance->mCurrentKind};
    for (void *array : arrays)
        free(array);
}

// Zero-filled array of inCount elements. A count of zero still gets one element, so that a null
// result means failure and not an empty array.
template <typename T> bool zlibAllocate(T *&outArray, int32_t inCount) {
    outArray = static_cast<T *>(calloc(inCount > 0 ? static_cast<size_t>(inCount) : 1, sizeof(T)));
    return outArray != nullptr;
}

// Sizes come from the nb_ counts, so GetPrototype must have filled them first. On failure the
// arrays already obtained stay attached to the instance for zlibFreeArrays.
bool zlibAllocateArrays(FUNCMODEL *ioInstance) {
    // Outputs and internals share one row numbering, outputs first. With 2 outputs and 3
    // internals, rows 0 and 1 are the outputs and rows 2 to 4 the internals.
    int32_t rows = ioInstance->nb_outputs + ioInstance->nb_internals;
    return zlibAllocate(ioInstance->mOutputs, rows) &&
           zlibAllocate(ioInstance->mInputs, ioInstance->nb_inputs) &&
           zlibAllocate(ioInstance->mSourceBranches, ioInstance->nb_outputs) &&
           zlibAllocate(ioInstance->zs_r, rows) && zlibAllocate(ioInstance->zs_r_init, rows) &&
           zlibAllocate(ioInstance->zs_c, rows) && zlibAllocate(ioInstance->zs_c_init, rows) &&
           zlibAllocate(ioInstance->icap, rows) && zlibAllocate(ioInstance->icap_m1, rows) &&
           zlibAllocate(ioInstance->param, ioInstance->nb_params) &&
           zlibAllocate(ioInstance->param_init, ioInstance->nb_params) &&
           zlibAllocate(ioInstance->strparam, ioInstance->nb_strparams) &&
           zlibAllocate(ioInstance->strparam_init, ioInstance->nb_strparams) &&
           zlibAllocate(ioInstance->g_dbl, ioInstance->nb_gdouble) &&
           zlibAllocate(ioInstance->g_dbl_saved, ioInstance->nb_gdouble) &&
           zlibAllocate(ioInstance->g_int, ioInstance->nb_ginteger) &&
           zlibAllocate(ioInstance->g_int_saved, ioInstance->nb_ginteger) &&
           zlibAllocate(ioInstance->g_boo, ioInstance->nb_gboolean) &&
           zlibAllocate(ioInstance->g_boo_saved, ioInstance->nb_gboolean) &&
           zlibAllocate(ioInstance->mCurrentKind, rows);
}

// The analog branch of one Z line, read into its parts by the Z-line reader.
struct T_ZReading {
    // A reference, so the parsed line must outlive the reading.
    const T_ZLine &mLine;
    FUNCMODEL *mInstance;
    // Net names in the order inputs, then outputs. zlineStructural passes them on in this order as
    // the connections of the sub-circuit call.
    std::vector<std::string> mConnections;
};

// Evaluates the text within the scope of the Z line, and reports the extractor's reason when it
// fails.
bool zlineValue(const T_ZReading &inZ, const std::string &inText, double *outValue) {
    char reason[256] = "";
    if (KORVA_ExtractValue(inZ.mLine.mScope, inText.c_str(), outValue, reason, sizeof reason))
        return true;
    KORVA_Error("unable to parse '%s' (%s)\n", inText.c_str(), reason);
    return false;
}

// Number of the analog node for a net name. A negative result means the name was refused and the
// message has been given.
int32_t zlineNode(const T_ZReading &inZ, const std::string &inNet) {
    int32_t node = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inNet.c_str());
    if (node < 0)
        KORVA_Error("node name '%s' is not acceptable...\n%s\n", inNet.c_str(), inZ.mLine.mText);
    return node;
}

// Needs exactly nb_inputs connections. Each net becomes a node number in mInputs and is also
// appended to mConnections, so this must run before zlineOutputs to keep the inputs first.
bool zlineInputs(T_ZReading &ioZ) {
    FUNCMODEL *z = ioZ.mInstance;
    long count = static_cast<long>(ioZ.mLine.mInputs.size());
    if (count > z->nb_inputs) {
        // The message shows the first surplus position, not the real count: 5 connections for 3
        // inputs read "4 > 3".
        KORVA_Error("number of input connections mismatch (%ld > %d)\n", z->nb_inputs + 1L,
                    z->nb_inputs);
        return false;
    }
    // Too many connections were handled above, so this catches too few: 2 connections for 3 inputs
    // read "2 <> 3".
    if (count != z->nb_inputs) {
        KORVA_Error("number of input connections mismatch (%ld <> %d)\n", count, z->nb_inputs);
        return false;
    }
    for (int32_t k = 0; k < count; k++) {
        const std::string &net = ioZ.mLine.mInputs[k];
        int32_t node = zlineNode(ioZ, net);
        if (node < 0)
            return false;
        z->mInputs[k] = node;
        logic_EnableSignalHistory(node);
        ioZ.mConnections.push_back(net);
    }
    return true;
}

// An output's resistance and capacitance from "/ZS=r[,c]".
bool zlineSeries(const T_ZReading &inZ, const T_ZLineOutput &inOutput, int32_t inRow) {
    // Each value is stored twice, as the working value and as its initial copy. When no
    // capacitance is given, both capacitance entries keep the zero from allocation.
    FUNCMODEL *z = inZ.mInstance;
    if (!zlineValue(inZ, inOutput.mSeriesR, &z->zs_r[inRow]))
        return false;
    z->zs_r_init[inRow] = z->zs_r[inRow];
    if (inOutput.mShuntC.empty())
        return true;
    if (!zlineValue(inZ, inOutput.mShuntC, &z->zs_c[inRow]))
        return false;
    z->zs_c_init[inRow] = z->zs_c[inRow];
    return true;
}

// The ideal voltage source of an output: "V$<Z name>(<net>)", with the scope after the
// hierarchy separator inside a sub-circuit.
bool zlineVoltageSource(T_ZReading &ioZ, const std::string &inNet, int32_t inRow) {
    const char *scope = ioZ.mLine.mScope;
    std::string zName = ioZ.mLine.mInstanceName;
    // The instance name ends with the separator and the scope, which are cut off here and put back
    // after the net. With '.' as separator, "Z1.X2" in scope "X2" shrinks from 5 to 2 characters,
    // and net "out" gives "V$Z1(out).X2". The size test keeps the subtraction from going below
    // zero.
    if (scope != nullptr && zName.size() > strlen(scope))
        zName.resize(zName.size() - strlen(scope) - 1);
    std::string name = "V$" + zName + "(" + inNet + ")";
    if (scope != nullptr)
        name += std::string(1, gCircuit.mOptions.mHierChar) + scope;
    // The source stands between the output net and node "0", the ground.
    T_DeviceInstance *source = vsource_CreateInternal("ZMODULE", name.c_str(), inNet.c_str(), "0");
    if (source == nullptr) {
        KORVA_Error("%s: unable to create voltage source for analog Z module (out of memory)\n",
                    ioZ.mInstance->mInstanceName);
        return false;
    }
    // The instance's list must already have been sized to nb_outputs, which zmodule_CreateInstance
    // does before it reads the connections.
    sZOutputSources[ioZ.mInstance->mIndex][inRow] = source;
    return true;
}

// Each output takes one of three paths. With an impedance, its values go to zs_r and zs_c; a
// voltage output without one gets an ideal source; a current output without one needs nothing
// more, and its zs_r stays zero.
bool zlineOutputs(T_ZReading &ioZ) {
    FUNCMODEL *z = ioZ.mInstance;
    long count = static_cast<long>(ioZ.mLine.mOutputs.size());
    if (count > z->nb_outputs) {
        KORVA_Error("number of output connections mismatch (%ld > %d)\n", z->nb_outputs + 1L,
                    z->nb_outputs);
        return false;
    }
    if (count != z->nb_outputs) {
        KORVA_Error("number of output connections mismatch (%ld <> %d)\n", count, z->nb_outputs);
        return false;
    }
    for (int32_t row = 0; row < count; row++) {
        const T_ZLineOutput &output = ioZ.mLine.mOutputs[row];
        int32_t node = zlineNode(ioZ, output.mNet);
        if (node < 0)
            return false;
        z->mOutputs[row] = node;
        ioZ.mConnections.push_back(output.mNet);
        // 1 marks a current output and 0 a voltage output. zmodule_CheckPrototypes later turns
        // these into the letters 'J' and 'V'.
        z->mCurrentKind[row] = output.mCurrent ? 1 : 0;
        if (output.mImpedance) {
            if (!zlineSeries(ioZ, output, row))
                return false;
        } else if (!output.mCurrent && !zlineVoltageSource(ioZ, output.mNet, row)) {
            return false;
        }
    }
    return true;
}

// Creates a node for each internal unknown from the text GetPrototype returned, and tells through
// outStructural whether the module comes with a sub-circuit.
bool zlineInternals(T_ZReading &ioZ, const char *inInternals, bool *outStructural) {
    FUNCMODEL *z = ioZ.mInstance;
    T_NetlistWord *names = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    bool split = netlist_SplitLine(inInternals, 0, &names, &capacity, &count) != 0;
    // The text carries one word more than there are internals, so even a module without internals
    // needs one. That last word decides the structural flag: "p q HSF" means two internals and a
    // sub-circuit.
    if (!split || count != z->nb_internals + 1) {
        free(names);
        KORVA_Error("incorrect number of internals '%s'\n", inInternals);
        return false;
    }
    *outStructural = strcmp(names[count - 1], "HSF") == 0;
    bool done = true;
    for (int32_t k = 0; done && k < z->nb_internals; k++) {
        int32_t row = z->nb_outputs + k;
        // Internal rows are marked like current outputs. The prototype check does not see them, as
        // it stops at nb_outputs.
        z->mCurrentKind[row] = 1;
        // Internal p of instance Z1 becomes node "XZ1_p". The prefix "X" plus instance name is
        // also the name zlineStructural gives the sub-circuit call, so the two have to change
        // together.
        z->mOutputs[row] =
            node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "X%s_%s", z->mInstanceName, names[k]);
        done = z->mOutputs[row] >= 0;
    }
    // The names are read while the nodes are created, so the word list can be released only after
    // the loop.
    free(names);
    return done;
}

// Numeric and string parameters must both match the prototype's counts exactly. Each one is stored
// as a working value and as an initial copy. A missing parameter section is an error only when the
// module expects parameters.
bool zlineParameters(T_ZReading &ioZ) {
    FUNCMODEL *z = ioZ.mInstance;
    const T_ZLine &line = ioZ.mLine;
    long count = static_cast<long>(line.mParams.size());
    if (!line.mHasParams && z->nb_params > 0) {
        KORVA_Error("number of parameters mismatch (%d < %d)\n", 0, z->nb_params);
        return false;
    }
    if (count != z->nb_params) {
        KORVA_Error("number of parameters mismatch (%ld <> %d)\n", count, z->nb_params);
        return false;
    }
    for (int32_t k = 0; k < count; k++) {
        if (!zlineValue(ioZ, line.mParams[k], &z->param[k]))
            return false;
        z->param_init[k] = z->param[k];
    }
    long strings = static_cast<long>(line.mStrings.size());
    if (!line.mHasStrings && z->nb_strparams > 0) {
        KORVA_Error("number of string parameters mismatch (%d < %d)\n", 0, z->nb_strparams);
        return false;
    }
    if (strings > z->nb_strparams) {
        KORVA_Error("number of string parameters mismatch (%ld > %d)\n", z->nb_strparams + 1L,
                    z->nb_strparams);
        return false;
    }
    if (strings != z->nb_strparams) {
        KORVA_Error("number of string parameters mismatch (%ld <> %d)\n", strings, z->nb_strparams);
        return false;
    }
    for (int32_t k = 0; k < strings; k++) {
        // Text longer than ZA_STRPARAM_SIZE - 1 characters is cut to fit, in the same way in both
        // copies.
        snprintf(z->strparam[k], ZA_STRPARAM_SIZE, "%s", line.mStrings[k].c_str());
        snprintf(z->strparam_init[k], ZA_STRPARAM_SIZE, "%s", line.mStrings[k].c_str());
    }
    return true;
}

// The structural sub-circuit the module's source declared, called as "X<instance>".
bool zlineStructural(const T_ZReading &inZ) {
    // For instance Z1 of model amp with inputs a and b and output c, the line reads "XZ1 a b c
    // Samp". It then goes through the ordinary device-line reader, so the sub-circuit "Samp" has
    // to be acceptable there.
    std::string line = std::string("X") + inZ.mInstance->mInstanceName + " ";
    for (const std::string &connection : inZ.mConnections)
        line += connection + " ";
    line += std::string("S") + inZ.mInstance->mModelName;
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    bool done = netlist_SplitLine(line.c_str(), 0, &words, &capacity, &count) != 0;
    if (!done)
        KORVA_Error("unable to parse '%s'\n", line.c_str());
    done = done && netlist_ReadDeviceLine(nullptr, line.c_str(), words, count) != 0;
    free(words);
    return done;
}

} // namespace

// Finds, loads and binds the model's library, then shares it with the other instances of the same
// model. Returns 1 at once when the instance already has a handle, and 0 after a message on
// failure.
int16_t zmodule_LoadModuleLibrary(FUNCMODEL *ioInstance) {
    if (ioInstance->mLibrary != nullptr)
        return 1;
    char path[KORVA_PATH_SIZE] = "";
    char description[KORVA_PATH_SIZE] = "";
    const char *model = ioInstance->mModelName;
    if (!KORVA_FindFileDirectory(model, ".amd", nullptr, path, description, nullptr, nullptr,
                                 nullptr)) {
        KORVA_Error("%s: unable to locate AMD model '%s.amd' in library\n", model, model);
        return 0;
    }
    KORVA_Message("Processing library file: %s\n", description);
    void *library = KORVA_LoadLibrary(path);
    if (library == nullptr) {
        KORVA_Error("%s: unable to dynamically load module '%s' (error %ld)\n%s\n", model, path, 0L,
                    KORVA_GetLoadLibraryError());
        return 0;
    }
    if (!zlibBind(ioInstance, library, path)) {
        zlibRelease(library);
        // Binding may have set one pointer before it failed, and that pointer would refer into the
        // library just released.
        ioInstance->mGetPrototype = nullptr;
        ioInstance->mCompute = nullptr;
        return 0;
    }
    // The handle is stored only after both entries are bound, so an instance with a non-null
    // mLibrary also has mGetPrototype and mCompute.
    ioInstance->mLibrary = library;
    zlibShare(ioInstance);
    return 1;
}

// The first successful load of a model fills in its other instances through zlibShare, so the null
// test then skips them. A failed load does not stop the loop.
void zmodule_ReloadModuleLibraries() {
    for (int32_t i = 0; i < sZInstanceCount; i++)
        if (sZInstances[i]->mLibrary == nullptr)
            zmodule_LoadModuleLibrary(sZInstances[i]);
}

void zmodule_UnloadModuleLibrary(FUNCMODEL *ioInstance) {
    if (ioInstance == nullptr || ioInstance->mLibrary == nullptr)
        return;
    zlibRelease(ioInstance->mLibrary);
    for (int32_t i = 0; i < sZInstanceCount; i++) {
        FUNCMODEL *other = sZInstances[i];
        // Instances of the same model hold the same handle and entry points, which are invalid
        // after the release. Clearing them here also keeps zmodule_UnloadModuleLibraries from
        // releasing that handle again when it reaches those instances.
        if (other == ioInstance || strcmp(other->mModelName, ioInstance->mModelName) == 0) {
            other->mLibrary = nullptr;
            other->mGetPrototype = nullptr;
            other->mCompute = nullptr;
        }
    }
}

void zmodule_UnloadModuleLibraries() {
    for (int32_t i = 0; i < sZInstanceCount; i++)
        zmodule_UnloadModuleLibrary(sZInstances[i]);
}

// First instance with a loaded library whose model name matches without regard to case, unlike the
// exact match used for sharing. Null when there is none.
FUNCMODEL *zmodule_FindLoadedModel(const char *inModelName) {
    for (int32_t i = 0; i < sZInstanceCount; i++)
        if (sZInstances[i]->mLibrary != nullptr &&
            strcasecmp(sZInstances[i]->mModelName, inModelName) == 0)
            return sZInstances[i];
    return nullptr;
}

// Appends a zero-filled instance and returns it, or null when memory runs out. The zeros matter: a
// null mLibrary makes the library load run, and null arrays can be freed.
FUNCMODEL *zmodule_NewInstance() {
    if (sZInstanceCount == sZInstanceCapacity) {
        int32_t capacity = sZInstanceCapacity + kZGrowth;
        auto *grown = static_cast<FUNCMODEL **>(
            realloc(sZInstances, static_cast<size_t>(capacity) * sizeof(FUNCMODEL *)));
        // A failed realloc leaves the old block valid, so the table and its capacity are replaced
        // only after this test.
        if (grown == nullptr)
            return nullptr;
        memset(grown + sZInstanceCapacity, 0, kZGrowth * sizeof(FUNCMODEL *));
        sZInstances = grown;
        sZInstanceCapacity = capacity;
    }
    auto *instance = static_cast<FUNCMODEL *>(calloc(1, sizeof(FUNCMODEL)));
    if (instance == nullptr)
        return nullptr;
    instance->mIndex = sZInstanceCount;
    sZInstances[sZInstanceCount++] = instance;
    // Keeps the source lists parallel to the table, so mIndex serves for both. The new list stays
    // empty until the number of outputs is known.
    sZOutputSources.emplace_back();
    return instance;
}

FUNCMODEL *zmodule_GetInstance(int32_t inIndex) {
    return inIndex >= 0 && inIndex < sZInstanceCount ? sZInstances[inIndex] : nullptr;
}

int32_t zmodule_GetCount() {
    return sZInstanceCount;
}

// Internal rows are not examined. Outputs read without an impedance still hold zero in zs_r and
// give false; with no instances the result is true.
bool zmodule_AllOutputsHaveImpedance() {
    for (int32_t i = 0; i < sZInstanceCount; i++) {
        const FUNCMODEL *z = zmodule_GetInstance(i);
        // NaN never compares equal to zero, so it needs its own test.
        for (int32_t j = 0; j < z->nb_outputs; j++)
            if (z->zs_r[j] == 0.0 || std::isnan(z->zs_r[j]))
                return false;
    }
    return true;
}

// The libraries go first, because unloading walks the table and compares the names in the
// instances. The reset afterwards lets zmodule_NewInstance start again from an empty table. The
// voltage sources are only forgotten here, not freed.
void zmodule_FreeAll() {
    zmodule_UnloadModuleLibraries();
    for (int32_t i = 0; i < sZInstanceCount; i++) {
        zlibFreeArrays(sZInstances[i]);
        free(sZInstances[i]);
    }
    free(sZInstances);
    sZInstances = nullptr;
    sZInstanceCount = 0;
    sZInstanceCapacity = 0;
    sZOutputSources.clear();
    zmodule_FreeWorkVectors();
}

// The list covers the real outputs, so the row of an internal unknown gives null, as does an
// instance whose outputs are not set up yet.
T_DeviceInstance *zmodule_GetOutputSource(int32_t inIndex, int32_t inOutput) {
    if (inIndex < 0 || inIndex >= sZInstanceCount ||
        inOutput >= static_cast<int32_t>(sZOutputSources[inIndex].size()))
        return nullptr;
    return sZOutputSources[inIndex][inOutput];
}

// Order matters: the library supplies the prototype, the prototype the counts, and the counts the
// array sizes that the line readers fill. On any failure it returns 0 and leaves the instance in
// the table, to be released by zmodule_FreeAll.
int16_t zmodule_CreateInstance(T_SubcktDefinition *, const T_ZLine &inLine) {
    const char *name = inLine.mInstanceName;
    FUNCMODEL *instance = zmodule_NewInstance();
    if (instance == nullptr) {
        KORVA_Error("unable to allocate memory for analog Z module '%s' (out of memory)\n", name);
        return 0;
    }
    // Ties the instance name to its table index.
    KORVA_HashSetData(gCircuit.mDeviceNames, instance->mIndex, "%s", name);
    T_ZReading z = {inLine, instance, {}};
    // Only the pointer is kept, so the name must live as long as the instance.
    instance->mInstanceName = name;
    instance->mModelName = netlist_HashString(0, "%s", inLine.mModel.c_str());
    if (instance->mModelName == nullptr) {
        KORVA_Error("unable to create analog Z module instance name '%s' (hash table error)\n",
                    inLine.mModel.c_str());
        return 0;
    }
    if (!zmodule_LoadModuleLibrary(instance)) {
        KORVA_Error("%s: analog Z module could not be loaded...\n%s\n", name, inLine.mText);
        return 0;
    }
    std::vector<char> proto(kZPrototypeSize, '\0');
    std::vector<char> internals(kZPrototypeSize, '\0');
    instance->mGetPrototype(proto.data(), &instance->nb_inputs, &instance->nb_outputs,
                            &instance->nb_internals, &instance->nb_params, &instance->nb_strparams,
                            &instance->nb_gdouble, &instance->nb_ginteger, &instance->nb_gboolean,
                            internals.data());
    if (!zlibAllocateArrays(instance)) {
        KORVA_Error("unable to allocate vectors for analog Z module '%s' (out of memory)\n", name);
        return 0;
    }
    sZOutputSources[instance->mIndex].assign(instance->nb_outputs, nullptr);
    bool structural = false;
    if (!zlineInputs(z) || !zlineOutputs(z) || !zlineInternals(z, internals.data(), &structural) ||
        !zlineParameters(z))
        return 0;
    // Runs after the readers, because it needs the complete connection list and the flag that
    // zlineInternals sets.
    if (structural && !zlineStructural(z))
        return 0;
    // Repeated for each instance, since the work vectors are shared and the new instance may be
    // the largest so far.
    if (!zmodule_AllocateWorkVectors()) {
        KORVA_Error("unable to allocate memory for analog Z module '%s' (out of memory)\n", name);
        return 0;
    }
    return 1;
}

int16_t zmodule_CheckPrototypes() {
    std::vector<char> proto(kZPrototypeSize, '\0');
    std::vector<char> internals(kZPrototypeSize, '\0');
    for (int32_t i = 0; i < sZInstanceCount; i++) {
        FUNCMODEL *z = sZInstances[i];
        if (z->mGetPrototype == nullptr)
            continue;
        // The counts go to scratch storage, leaving those in the instance alone, since its arrays
        // were sized from them.
        short counts[8] = {};
        proto.assign(kZPrototypeSize, '\0');
        z->mGetPrototype(proto.data(), &counts[0], &counts[1], &counts[2], &counts[3], &counts[4],
                         &counts[5], &counts[6], &counts[7], internals.data());
        // One letter per output, in order: a voltage, a current and a voltage output give "VJV",
        // which must equal the module's prototype text. The first mismatch ends the check with 0.
        std::string kinds;
        for (int32_t j = 0; j < z->nb_outputs; j++)
            kinds += z->mCurrentKind[j] ? 'J' : 'V';
        if (kinds != proto.data()) {
            KORVA_Error("analog behavioral module %s (type %s) call does not match prototype...\n",
                        z->mInstanceName, z->mModelName);
            return 0;
        }
    }
    return 1;
}

// Adds 2 for each output and internal row, so a node driven by two outputs gains 4. Inputs add
// nothing. ioCounts is indexed by node number and must reach the highest one in use.
void zmodule_CountNodeConnections(int32_t *ioCounts) {
    for (int32_t i = 0; i < sZInstanceCount; i++) {
        const FUNCMODEL *z = sZInstances[i];
        for (int32_t j = 0; j < z->nb_outputs + z->nb_internals; j++)
            ioCounts[z->mOutputs[j]] += 2;
    }
}

// Rewrites the stored numbers in place: with inNumbers[3] = 7, a 3 becomes 7. It must run once per
// renumbering, as a second pass would map the new numbers again.
void zmodule_RenumberNodes(const int32_t *inNumbers) {
    auto renumber = [inNumbers](int32_t &ioNode) {
        // Node 0, the ground, keeps its number whatever the map holds.
        if (ioNode > 0)
            ioNode = inNumbers[ioNode];
    };
    for (int32_t i = 0; i < sZInstanceCount; i++) {
        FUNCMODEL *z = sZInstances[i];
        for (int32_t k = 0; k < z->nb_inputs; k++)
            renumber(z->mInputs[k]);
        for (int32_t k = 0; k < z->nb_outputs + z->nb_internals; k++)
            renumber(z->mOutputs[k]);
    }
}
