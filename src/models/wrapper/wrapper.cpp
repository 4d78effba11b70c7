/*
 * Stands between the simulator's kernel and a device plug-in. It loads the plug-in chosen by
 * SUBLEVEL on the model card, returns the plug-in's own model and instance pointers to the kernel,
 * and keeps the wrapper's data beside them in two registries. Later calls find their record from
 * those pointers, do nothing for an unknown device, and go to the plug-in directly or through the
 * hooks of gWrapper, which the device family defines. Models must be loaded before their instances
 * and freed after them, because releasing an instance still uses the model's bound operations.
 */
#include "models/wrapper/wrapper.h"

#include "models/common/noise.h"

#include <strings.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "korva/analyses.h"
#include "korva/files.h"
#include "korva/matching.h"
#include "korva/messages.h"
#include "korva/models.h"
#include "korva/params.h"
#include "korva/random.h"
#include "models/common/release.h"

namespace {

// Growth in steps spares a reallocation for most added records.
constexpr int32_t kRegistryStep = 16;

// A growable array of records: slots, capacity, records put in and taken out. Freed when every
// record put in was taken out, so a later circuit starts from empty.
struct T_Registry {
    void **mSlots;
    int32_t mCapacity;
    // For models this is also the next free slot, so a slot given back is not used again until the
    // registry is reset.
    int32_t mIn;
    int32_t mOut;
};

// Filled in loading order and searched by the pointer of the wrapped model.
T_Registry sModels;
// Indexed by the device's family index, which makes the lookup in wrapper_Find direct.
T_Registry sInstances;

// Makes inIndex a usable slot, rounding the capacity up to a multiple of 16: index 15 needs 16
// slots, index 16 needs 32 and index 35 needs 48. On failure the registry is untouched, since
// realloc leaves the old block in place. The index must not be negative.
bool wrapper_Reserve(T_Registry &ioRegistry, int32_t inIndex) {
    if (inIndex < ioRegistry.mCapacity)
        return true;
    int32_t capacity = (inIndex / kRegistryStep + 1) * kRegistryStep;
    auto **slots = static_cast<void **>(
        realloc(ioRegistry.mSlots, static_cast<size_t>(capacity) * sizeof(void *)));
    if (slots == nullptr)
        return false;
    // realloc does not clear the added part, and a null slot is how the lookups recognize an empty
    // one.
    for (int32_t i = ioRegistry.mCapacity; i < capacity; i++)
        slots[i] = nullptr;
    ioRegistry.mSlots = slots;
    ioRegistry.mCapacity = capacity;
    return true;
}

// Empties a slot; the record itself stays with the caller, who frees it. After three records in,
// the third one out also frees the array, so no slot may be touched after this call without
// checking the capacity again.
void wrapper_TakeOut(T_Registry &ioRegistry, int32_t inIndex) {
    ioRegistry.mSlots[inIndex] = nullptr;
    if (++ioRegistry.mOut == ioRegistry.mIn) {
        free(ioRegistry.mSlots);
        // Resets the capacity and both counts together with the pointer, so the next
        // wrapper_Reserve allocates anew and model slots start at 0.
        ioRegistry = {};
    }
}

// The binding table of the wrapped plug-in, in binding order.
struct T_Binding {
    const char *mName;
    // Byte position of the function pointer within T_WrappedOperations, which lets one loop fill
    // differently typed members.
    size_t mOffset;
    // A missing mandatory function fails the load; others stay null and are tested before they are
    // called.
    bool mMandatory;
};

// One name gives both the export suffix and the member, so they cannot drift apart: BINDING(Bim,
// true) pairs the text "Bim" with the offset of mBim.
#define BINDING(name, mandatory)                                                                   \
    { #name, offsetof(T_WrappedOperations, m##name), mandatory }
const T_Binding kBindings[] = {
    BINDING(LoadModel, true),
    BINDING(FreeModel, true),
    BINDING(AllocInstance, true),
    BINDING(FreeInstance, true),
    BINDING(GetVersion, true),
    BINDING(GetRevision, true),
    BINDING(GetVersionString, false),
    BINDING(InitModel, false),
    BINDING(OutputOpInfo, false),
    BINDING(Current, true),
    BINDING(ShiftTemporalParameters, false),
    BINDING(AssignTemporalParameters, false),
    BINDING(LoadForAC, false),
    BINDING(CurrentAC, false),
    BINDING(GetInternalVariableIndex, true),
    BINDING(GetInternalVariableValue, true),
    BINDING(CreateInstance, true),
    BINDING(InitInstance, false),
    BINDING(Bim, true),
    BINDING(CreateLookupTable, false),
    BINDING(ComputeNoise, false),
    BINDING(SMLink, true),
    BINDING(DumpModels, false),
};
#undef BINDING

// Ignores case; returns -1 for a name that is not the wrapper's. The table must end with a null
// name.
int wrapper_ParameterIndex(const char *inName) {
    for (int k = 0; gWrapper.mParameters[k].mName != nullptr; k++)
        if (strcasecmp(gWrapper.mParameters[k].mName, inName) == 0)
            return k;
    return -1;
}

// Undoes a load from whatever point it has reached, which is why card and library are tested for
// null. It does not free the wrapped model: the caller must do that first, while the library
// holding that code is still loaded.
void wrapper_Discard(T_NoiseWrapperModel *ioModel) {
    for (int32_t i = 0; i < sModels.mCapacity; i++)
        if (sModels.mSlots[i] == ioModel) {
            // The array may be gone after this call, so the loop has to stop here.
            wrapper_TakeOut(sModels, i);
            break;
        }
    if (ioModel->mCard != nullptr)
        KORVA_ParamValueArrayFree(ioModel->mCard);
    if (ioModel->mLibrary != nullptr)
        KORVA_FreeLibrary(ioModel->mLibrary);
    free(ioModel);
}

// The wrapper's parameters taken from the card copy; false after an error that fails the load.
bool wrapper_ReadCard(T_NoiseWrapperModel *ioModel, const char *inName) {
    // Defaults go in first, so a parameter absent from the card still has a defined value.
    for (int k = 0; gWrapper.mParameters[k].mName != nullptr; k++)
        ioModel->mParameters[k] = gWrapper.mParameters[k].mDefault;
    // Limits the warning about the old spelling to one for each card, however often it appears.
    bool flikerWarned = false;
    for (int32_t i = 0; i < ioModel->mCard->mCount; i++) {
        T_ParamValue *value = ioModel->mCard->mItems[i];
        // Entries already used or emptied elsewhere carry nothing to read.
        if (value->mKind == PARAM_EMPTY || value->mKind == PARAM_CONSUMED)
            continue;
        if (value->mName == nullptr) {
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "parameter '%s' in .MODEL %s statement ignored (expected "
                               "<name>=<value>)\n",
                               value->mText, inName);
            continue;
        }
        // Tested before the name is looked up, so a formula fails the load even for a parameter
        // meant for the wrapped model.
        if (value->mKind == PARAM_FORMULA) {
            KORVA_Error("parameter '%s' in .MODEL %s statement ignored (unexpected dynamic "
                        "formula value \"%s\")\n",
                        value->mName, inName, value->mText);
            return false;
        }
        if (strcasecmp(value->mName, "SUBLEVEL") == 0) {
            // The size includes the terminating zero, hence the limit of one character less in the
            // message. A cut-off name could select a different plug-in, so the load fails instead.
            if (strlen(value->mText) >= kWrapperSublevelSize) {
                KORVA_Error("%s: unable to load %s model level %s (SUBLEVEL '%s' is longer than "
                            "%d characters)\n",
                            inName, gWrapper.mLetter, gWrapper.mKindName, value->mText,
                            kWrapperSublevelSize - 1);
                return false;
            }
            snprintf(ioModel->mSublevel, sizeof ioModel->mSublevel, "%s", value->mText);
            // Emptying the entry hides it from the wrapped model, which is loaded from this same
            // card copy.
            value->mKind = PARAM_EMPTY;
            continue;
        }
        const char *name = value->mName;
        bool fliker = gWrapper.mAcceptsFliker && strcasecmp(name, "FLIKER") == 0;
        // The old spelling is looked up as FLICKER, so both fill the same parameter; if a card has
        // both, the later one stands.
        int k = wrapper_ParameterIndex(fliker ? "FLICKER" : name);
        // Left on the card for the wrapped model, which may know the parameter.
        if (k < 0)
            continue;
        // A word or string has no number to store; the default or an earlier value stays.
        if (value->mKind == PARAM_NAME || value->mKind == PARAM_TEXT) {
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "parameter '%s' in .MODEL %s statement ignored (unexpected %s "
                               "value)\n",
                               name, inName, value->mKind == PARAM_NAME ? "identifier" : "string");
            continue;
        }
        // Switches become whole numbers, so later code can compare them exactly: 0.7 turns into 1
        // and 0.4 into 0.
        ioModel->mParameters[k] = gWrapper.mParameters[k].mSwitch
                                      ? static_cast<double>(std::lround(value->mValue))
                                      : value->mValue;
        // The flicker coefficient and exponent are the wrapped model's too: taken from it, its
        // small-signal noise would lose its flicker part.
        if (strcasecmp(name, "KF") != 0 && strcasecmp(name, "AF") != 0)
            value->mKind = PARAM_EMPTY;
        if (fliker && !flikerWarned) {
            flikerWarned = true;
            KORVA_TypedWarning(WARNING_MODPARAM,
                               "%s: 'FLIKER' parameter is obsolete and will be removed in a "
                               "future release (use 'FLICKER' instead)\n",
                               inName);
        }
    }
    return true;
}

// Binds the wrapped plug-in's operations; false when the load fails.
bool wrapper_Bind(T_NoiseWrapperModel *ioModel, const char *inName, const char *inPath) {
    // Collected instead of failing at once, so that one load attempt can name several missing
    // functions.
    bool missing = false;
    const char *letter = gWrapper.mLetter;
    for (const T_Binding &binding : kBindings) {
        // Skipped unless the device family asks for it; the pointer then keeps the null from
        // calloc.
        if (binding.mOffset == offsetof(T_WrappedOperations, mCreateLookupTable) &&
            !gWrapper.mBindsLookupTable)
            continue;
        // Exports are named by letter and operation, for example Q_Bim.
        void *function = KORVA_GetProcAddress(ioModel->mLibrary, "%s_%s", letter, binding.mName);
        // Copies the address as raw bytes because the members have different function types. A
        // function not found is stored as null, which the later tests rely on.
        memcpy(reinterpret_cast<char *>(&ioModel->mOps) + binding.mOffset, &function,
               sizeof function);
        if (function == nullptr && binding.mMandatory) {
            char operation[64];
            snprintf(operation, sizeof operation, "_%s", binding.mName);
            KORVA_Error("%s: unable to load mandatory function '%s%s' from model '%s'\n", inName,
                        letter, operation, inPath);
            missing = true;
        }
        // Checked as soon as the function is bound, and before a model is loaded through the
        // plug-in: a plug-in built for another interface version might disagree on the layout of
        // the shared structures.
        if (function != nullptr && binding.mOffset == offsetof(T_WrappedOperations, mGetVersion) &&
            ioModel->mOps.mGetVersion() != KORVA_PLUGIN_VERSION) {
            KORVA_Error("%s: unable to load %s model '%s' level %s (version consistency check "
                        "failed %g != %g)\n",
                        inName, letter, inPath, ioModel->mSublevel, ioModel->mOps.mGetVersion(),
                        KORVA_PLUGIN_VERSION);
            return false;
        }
        if (function != nullptr && binding.mOffset == offsetof(T_WrappedOperations, mGetRevision) &&
            ioModel->mOps.mGetRevision() != KORVA_PLUGIN_REVISION) {
            KORVA_Error("%s: unable to load %s model '%s' (revision consistency check failed %d "
                        "!= %d)\n",
                        inName, letter, inPath, ioModel->mOps.mGetRevision(),
                        KORVA_PLUGIN_REVISION);
            return false;
        }
    }
    if (missing) {
        KORVA_Error("%s: unable to load %s model '%s' (mandatory functions are missing)\n", inName,
                    letter, inPath);
        return false;
    }
    return true;
}

// Returns null unless the index is in range, the slot is filled and the record wraps this very
// instance. The last test keeps a device of another wrapper with the same index from being given a
// foreign record.
T_NoiseWrapperInstance *wrapper_Find(T_DeviceInstance *inInstance) {
    int32_t index = inInstance->mIndex;
    if (index < 0 || index >= sInstances.mCapacity)
        return nullptr;
    auto *wrapper = static_cast<T_NoiseWrapperInstance *>(sInstances.mSlots[index]);
    return wrapper != nullptr && wrapper->mWrapped == inInstance ? wrapper : nullptr;
}

// Counts the names before the NEXT_INDEX entry, which must be present or the loop would run past
// the array. The resistor's wrapped list gives 0, the bipolar transistor's 7.
int wrapper_CountOf(const char *const *inNames) {
    int count = 0;
    while (strcasecmp(inNames[count], "NEXT_INDEX") != 0)
        count++;
    return count;
}

} // namespace

T_NoiseWrapperInstance *wrapper_Instance(T_DeviceInstance *inInstance) {
    return wrapper_Find(inInstance);
}

// Searches the slots one by one, skipping those of freed models; null means the model was not
// loaded here.
T_NoiseWrapperModel *wrapper_Model(T_DeviceModel *inModel) {
    for (int32_t i = 0; i < sModels.mCapacity; i++) {
        auto *model = static_cast<T_NoiseWrapperModel *>(sModels.mSlots[i]);
        if (model != nullptr && model->mWrapped == inModel)
            return model;
    }
    return nullptr;
}

double wrapper_Parameter(const T_NoiseWrapperModel *inModel, int inIndex) {
    return inModel->mParameters[inIndex];
}

double wrapper_InstanceParameter(const T_NoiseWrapperInstance *inWrapper, int inIndex) {
    return wrapper_Parameter(inWrapper->mModel, inIndex);
}

const char *wrapper_Name(const T_NoiseWrapperInstance *inWrapper) {
    return inWrapper->mWrapped->mName;
}

int16_t wrapper_Polarity(const T_NoiseWrapperInstance *inWrapper) {
    return inWrapper->mModel->mWrapped->mPolarity;
}

// inPosition counts in the family's list of wrapped names; the number the plug-in gave that name
// at load time is kept in mVariables.
double wrapper_WrappedValue(const T_NoiseWrapperInstance *inWrapper, int inPosition) {
    return inWrapper->mModel->mOps.mGetInternalVariableValue(
        inWrapper->mWrapped, inWrapper->mModel->mVariables[inPosition], ANALYSIS_TRAN);
}

bool wrapper_Randomized() {
    return KORVA_RandomizedGetRunType() != 0;
}

// Draws a deviation with standard deviation inSigma / sqrt(inSize), scaled by the device's
// matching coefficient: a sigma of 0.02 and a size of 4 give 0.01. inSize must be positive.
// Outside randomized runs it returns 0 without using a random number.
double wrapper_Draw(const T_NoiseWrapperInstance *inWrapper, double inSigma, double inSize,
                    bool (*inAccept)(double inDeviation, double inBase), double inBase) {
    if (!wrapper_Randomized())
        return 0.0;
    // Rejected values are drawn again, not clipped, so none gather at the limit. The loop ends
    // just when inAccept takes a value; the test must therefore admit values the distribution can
    // produce, including 0 when sigma or coefficient is 0.
    for (;;) {
        double deviation = KORVA_MatchingGetCoefficient(inWrapper->mMatching) *
                           KORVA_Gaussian(inSigma) / std::sqrt(inSize);
        if (inAccept == nullptr || inAccept(deviation, inBase))
            return deviation;
    }
}

// Both are needed: a positive gain on the model card and a transient-noise run. The time domain is
// left out so that sources can be prepared before loading starts.
bool wrapper_NoiseAsked(double inGain) {
    return inGain > 0.0 && noise_TransientRequested();
}

// Adds the time-domain condition, so other analyses are loaded without random currents.
bool wrapper_NoiseActive(const T_NoiseWrapperInstance *, double inGain,
                         const TRANS_PARAM_BIM *inBim) {
    return inBim->mTimeDomain != 0 && wrapper_NoiseAsked(inGain);
}

// Changes one vector element for a while and notes its old value on a stack. Each series of shifts
// must be followed by wrapper_Restore, and must fit the saved arrays, since the count is not
// tested here.
void wrapper_Shift(T_NoiseWrapperInstance *ioWrapper, double *ioVector, int32_t inNode,
                   double inBy) {
    int32_t k = ioWrapper->mSavedCount++;
    ioWrapper->mSavedVector[k] = ioVector;
    ioWrapper->mSavedNode[k] = inNode;
    // The value is saved, not the step, because subtracting the step later could leave a rounding
    // error. Shifting 1.0 by 0.1 and then 0.2 saves 1.0 and 1.1; the restore writes 1.1, then 1.0.
    ioWrapper->mSavedValue[k] = ioVector[inNode];
    ioVector[inNode] += inBy;
}

void wrapper_Restore(T_NoiseWrapperInstance *ioWrapper) {
    // Backwards, so that an element shifted twice gets its first value back.
    while (ioWrapper->mSavedCount > 0) {
        int32_t k = --ioWrapper->mSavedCount;
        ioWrapper->mSavedVector[k][ioWrapper->mSavedNode[k]] = ioWrapper->mSavedValue[k];
    }
}

void wrapper_PrintHeader(const T_NoiseWrapperInstance *inWrapper, const char *inType) {
    // Stays empty for a family without types, so the header then shows just the kind name.
    char type[32] = "";
    if (inType != nullptr)
        snprintf(type, sizeof type, "type %s, ", inType);
    // Matching indexes count from 0 inside and from 1 in print. A coefficient of 0 makes the draws
    // 0, which is printed as no dispersion.
    KORVA_Message("%s (%s, %s%s, locate = %ld/%ld, dispersion = %s):\n", wrapper_Name(inWrapper),
                  inWrapper->mModel->mWrapped->mName, type, gWrapper.mKindName,
                  static_cast<long>(inWrapper->mMatching + 1),
                  static_cast<long>(KORVA_MatchingGetCount()),
                  KORVA_MatchingGetCoefficient(inWrapper->mMatching) != 0.0 ? "yes" : "no");
}

double wrapper_GetVersion() {
    return KORVA_PLUGIN_VERSION;
}

int16_t wrapper_GetRevision() {
    return KORVA_PLUGIN_REVISION;
}

// Gives the wrapper's version and, if an instance exists, the version text of the plug-in behind
// the first one found. The buffer is static, so the next call overwrites the text.
const char *wrapper_GetVersionString() {
    static char sVersion[512];
    release_FormatVersion(sVersion, sizeof sVersion, gWrapper.mKindName);
    // The counts are compared first because there is nothing to search once the instances taken
    // out equal those put in.
    for (int32_t i = 0; sInstances.mIn > sInstances.mOut && i < sInstances.mCapacity; i++) {
        auto *wrapper = static_cast<T_NoiseWrapperInstance *>(sInstances.mSlots[i]);
        if (wrapper == nullptr || wrapper->mWrapped == nullptr)
            continue;
        if (wrapper->mModel != nullptr && wrapper->mModel->mOps.mGetVersionString != nullptr) {
            size_t used = strlen(sVersion);
            // Writes behind the existing text and passes the space left, so a long text is cut and
            // not written past the buffer.
            snprintf(sVersion + used, sizeof sVersion - used, "\n        -> %s",
                     wrapper->mModel->mOps.mGetVersionString());
        }
        // One plug-in is enough for the text; further instances are not asked.
        break;
    }
    return sVersion;
}

// Returns the plug-in's model, not the wrapper's record, so the kernel holds the same kind of
// pointer as without a wrapper. A failure undoes the steps done so far and returns null.
T_DeviceModel *wrapper_LoadModel(const char *inName, int16_t inPolarity, const char *inLevel,
                                 T_ParamValueArray *inParams) {
    const char *letter = gWrapper.mLetter;
    // Cleared memory matters: wrapper_Discard and the tests of optional operations take null as
    // not present.
    auto *model = static_cast<T_NoiseWrapperModel *>(calloc(1, sizeof(T_NoiseWrapperModel)));
    if (model == nullptr || !wrapper_Reserve(sModels, sModels.mIn)) {
        // Not yet in the registry, so a plain free is enough here; later failures go through
        // wrapper_Discard.
        free(model);
        KORVA_Error("%s: unable to load %s model level %s (out of memory)\n", inName, letter,
                    inLevel);
        return nullptr;
    }
    sModels.mSlots[sModels.mIn++] = model;
    // The wrapper empties entries it has used, so it works on a copy and leaves the kernel's card
    // intact.
    model->mCard = KORVA_ParamValueArrayClone(inParams);
    if (model->mCard == nullptr) {
        KORVA_Error("%s: unable to load %s model level %s (error duplicating model "
                    "parameters)\n",
                    inName, letter, inLevel);
        wrapper_Discard(model);
        return nullptr;
    }
    if (!wrapper_ReadCard(model, inName)) {
        wrapper_Discard(model);
        return nullptr;
    }
    if (model->mSublevel[0] == '\0') {
        KORVA_Error("%s: unable to load %s model level %s (missing SUBLEVEL parameter)\n", inName,
                    letter, inLevel);
        wrapper_Discard(model);
        return nullptr;
    }
    char path[KORVA_PATH_SIZE];
    if (!KORVA_GetModelLibraryPath(letter, model->mSublevel, path, sizeof path)) {
        KORVA_Error("%s: unable to load %s model level %s (no level to model mapping defined)\n",
                    inName, letter, model->mSublevel);
        wrapper_Discard(model);
        return nullptr;
    }
    model->mLibrary = KORVA_LoadLibrary(path);
    if (model->mLibrary == nullptr) {
        KORVA_Error("%s: unable to load model dll '%s'\n", inName, path);
        wrapper_Discard(model);
        return nullptr;
    }
    if (!wrapper_Bind(model, inName, path)) {
        wrapper_Discard(model);
        return nullptr;
    }
    // Placed after the wrapper has read its parameters and before the plug-in sees the card, so
    // the family can still adjust what the plug-in receives.
    if (gWrapper.mPrepareCard != nullptr)
        gWrapper.mPrepareCard(model->mCard);
    model->mWrapped = model->mOps.mLoadModel(inName, inPolarity, inLevel, model->mCard);
    if (model->mWrapped == nullptr) {
        wrapper_Discard(model);
        return nullptr;
    }
    // Translates the names once, so later reads need no text search. NEXT_INDEX is itself resolved
    // before the loop ends and lands just behind the wrapped names.
    for (int k = 0;; k++) {
        const char *name = gWrapper.mWrappedVariables[k];
        int16_t index = model->mOps.mGetInternalVariableIndex(model->mWrapped, name);
        if (index == -1) {
            KORVA_Error("%s: unable to load %s model '%s' (mandatory internal variable %s is "
                        "missing)\n",
                        inName, letter, path, name);
            // Must come before the discard, which unloads the library containing mFreeModel.
            model->mOps.mFreeModel(model->mWrapped);
            wrapper_Discard(model);
            return nullptr;
        }
        model->mVariables[k] = index;
        if (strcmp(name, "NEXT_INDEX") == 0)
            break;
    }
    return model->mWrapped;
}

void wrapper_FreeModel(T_DeviceModel *ioModel) {
    T_NoiseWrapperModel *model = wrapper_Model(ioModel);
    if (model == nullptr)
        return;
    // Frees the wrapped model while its library is loaded; the discard then drops the card, the
    // library and the record.
    model->mOps.mFreeModel(ioModel);
    wrapper_Discard(model);
}

void wrapper_InitModel(T_DeviceModel *ioModel, double inTemperature) {
    T_NoiseWrapperModel *model = wrapper_Model(ioModel);
    if (model != nullptr && model->mOps.mInitModel != nullptr)
        model->mOps.mInitModel(ioModel, inTemperature);
}

// Prints the wrapper's parameters first, then the plug-in's if it can dump them. Returns 1 for a
// model of this wrapper and 0 otherwise.
int32_t wrapper_DumpModels(T_DeviceModel *inModel) {
    T_NoiseWrapperModel *model = wrapper_Model(inModel);
    if (model == nullptr)
        return 0;
    gWrapper.mDumpModel(model);
    if (model->mOps.mDumpModels != nullptr)
        model->mOps.mDumpModels(inModel);
    return 1;
}

// Numbers the wrapper's variables from the plug-in's NEXT_INDEX upward: if that is 40, the third
// name of the wrapper's list gets 42. The wrapper's names are searched first and hide equal names
// of the plug-in. Asking for NEXT_INDEX gives the number behind the wrapper's last variable.
int16_t wrapper_GetInternalVariableIndex(T_DeviceModel *inModel, const char *inName) {
    T_NoiseWrapperModel *model = wrapper_Model(inModel);
    if (model == nullptr)
        return -1;
    int wrappedCount = wrapper_CountOf(gWrapper.mWrappedVariables);
    int16_t base = model->mVariables[wrappedCount];
    for (int k = 0;; k++) {
        if (strcasecmp(gWrapper.mVariables[k], inName) == 0)
            return static_cast<int16_t>(base + k);
        if (strcasecmp(gWrapper.mVariables[k], "NEXT_INDEX") == 0)
            break;
    }
    // A wrapped variable numbered beyond the wrapped count would read as one of the wrapper's.
    int16_t index = model->mOps.mGetInternalVariableIndex(inModel, inName);
    return index < base ? index : -1;
}

// Splits by the same base: smaller numbers go to the plug-in unchanged, the others become a
// position in the wrapper's list. With base 40, number 42 is position 2.
double wrapper_GetInternalVariableValue(T_DeviceInstance *inInstance, int16_t inIndex,
                                        int32_t inAnalysis) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(inInstance);
    if (wrapper == nullptr)
        return 0.0;
    int16_t base = wrapper->mModel->mVariables[wrapper_CountOf(gWrapper.mWrappedVariables)];
    if (inIndex < base)
        return wrapper->mModel->mOps.mGetInternalVariableValue(inInstance, inIndex, inAnalysis);
    int position = inIndex - base;
    // Numbers past the last variable, NEXT_INDEX included, read as 0.
    if (position >= wrapper_CountOf(gWrapper.mVariables))
        return 0.0;
    return gWrapper.mVariable(wrapper, position);
}

// inCount is the family index and the slot. A negative index or an occupied slot is refused, so an
// existing record cannot be overwritten and lost.
T_DeviceInstance *wrapper_AllocInstance(T_DeviceModel *inModel, int32_t inCount) {
    if (inCount < 0 || !wrapper_Reserve(sInstances, inCount) ||
        sInstances.mSlots[inCount] != nullptr)
        return nullptr;
    auto *wrapper =
        static_cast<T_NoiseWrapperInstance *>(calloc(1, sizeof(T_NoiseWrapperInstance)));
    if (wrapper == nullptr)
        return nullptr;
    // Registered before the plug-in allocates; a failure below has to take the record out again.
    sInstances.mSlots[inCount] = wrapper;
    sInstances.mIn++;
    wrapper->mMatching = KORVA_MatchingGetNextIndex(gWrapper.mDeviceKind, inCount);
    wrapper->mModel = wrapper_Model(inModel);
    T_DeviceInstance *wrapped = nullptr;
    if (wrapper->mModel != nullptr && wrapper->mModel->mOps.mAllocInstance != nullptr)
        wrapped = wrapper->mModel->mOps.mAllocInstance(inModel, inCount);
    if (wrapped == nullptr) {
        // Restores the balance of records in and out, without which the registry would not be
        // freed.
        wrapper_TakeOut(sInstances, inCount);
        free(wrapper);
        return nullptr;
    }
    // The kernel writes the family index after the call; the registry needs it before.
    wrapped->mIndex = inCount;
    wrapper->mWrapped = wrapped;
    return wrapped;
}

// The order is fixed: the pre-create hook reads the line first, the plug-in then builds the
// device, and the post-create hook changes the finished device. A result other than 1 goes back to
// the kernel unchanged and skips the last step.
int16_t wrapper_CreateInstance(T_DeviceInstance *ioInstance, const char *inScope,
                               T_ParamValueArray *inParams, double inMultiplicity) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    if (wrapper == nullptr || wrapper->mModel->mOps.mCreateInstance == nullptr)
        return 0;
    if (gWrapper.mPreCreate != nullptr && !gWrapper.mPreCreate(wrapper, inScope, inParams))
        return 0;
    int16_t created =
        wrapper->mModel->mOps.mCreateInstance(ioInstance, inScope, inParams, inMultiplicity);
    if (created != 1)
        return created;
    return gWrapper.mPostCreate(wrapper);
}

// Releases the wrapper's additions first and the plug-in's instance near the end, since the hook
// may still need it.
void wrapper_FreeInstance(T_DeviceInstance *ioInstance) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    if (wrapper == nullptr)
        return;
    // Reads the index while the instance still exists; the record stays valid because just its
    // slot is cleared.
    wrapper_TakeOut(sInstances, ioInstance->mIndex);
    if (gWrapper.mFreeInstance != nullptr)
        gWrapper.mFreeInstance(wrapper);
    KORVA_FreeSpectrumNoise(wrapper->mSpectrum);
    for (T_WhiteNoise *source : wrapper->mWhite)
        KORVA_FreeWhiteNoise(source);
    if (wrapper->mModel != nullptr)
        wrapper->mModel->mOps.mFreeInstance(ioInstance);
    free(wrapper);
}

void wrapper_InitInstance(T_DeviceInstance *ioInstance, double inTemperature) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    if (wrapper == nullptr || wrapper->mModel->mOps.mInitInstance == nullptr)
        return;
    // The hook has to call the plug-in's own initialization, because nothing here does; this lets
    // it write parameters before the plug-in derives values from them.
    gWrapper.mInitInstance(wrapper, inTemperature);
}

int16_t wrapper_SMLink(T_DeviceInstance *ioInstance) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    return wrapper != nullptr ? wrapper->mModel->mOps.mSMLink(ioInstance) : 0;
}

void wrapper_Bim(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    // The plug-in is called from within the hook, which can change its input before and add
    // currents after.
    if (wrapper != nullptr)
        gWrapper.mBim(wrapper, ioBim);
}

void wrapper_AssignTemporalParameters(T_DeviceInstance *ioInstance, int32_t inZero, double *inVt) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    // Without the plug-in's operation the hook is skipped too, so hooks can forward to it without
    // a test of their own.
    if (wrapper == nullptr || wrapper->mModel->mOps.mAssignTemporalParameters == nullptr)
        return;
    gWrapper.mAssignTemporal(wrapper, inZero, inVt);
}

// The plug-in shifts its stored values first; the family's hook follows if there is one. Either
// may be absent without stopping the other.
void wrapper_ShiftTemporalParameters(T_DeviceInstance *ioInstance) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    if (wrapper == nullptr)
        return;
    if (wrapper->mModel->mOps.mShiftTemporalParameters != nullptr)
        wrapper->mModel->mOps.mShiftTemporalParameters(ioInstance);
    if (gWrapper.mShift != nullptr)
        gWrapper.mShift(wrapper);
}

void wrapper_Current(T_DeviceInstance *ioInstance, double *inVt) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    if (wrapper != nullptr)
        gWrapper.mCurrent(wrapper, inVt);
}

void wrapper_CurrentAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    if (wrapper != nullptr && wrapper->mModel->mOps.mCurrentAC != nullptr)
        wrapper->mModel->mOps.mCurrentAC(ioInstance, ioBim);
}

void wrapper_LoadForAC(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    if (wrapper == nullptr || wrapper->mModel->mOps.mLoadForAC == nullptr)
        return;
    // The plug-in goes first, and the hook then adds the mismatch terms to the matrix cells.
    wrapper->mModel->mOps.mLoadForAC(ioInstance, ioBim);
    if (gWrapper.mLoadForAC != nullptr)
        gWrapper.mLoadForAC(wrapper, ioBim);
}

// Small-signal noise is the plug-in's alone; the wrapper's random sources belong to transient runs
// and add nothing here.
void wrapper_ComputeNoise(T_DeviceInstance *ioInstance, TRANS_PARAM_BIM *ioBim) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(ioInstance);
    if (wrapper != nullptr && wrapper->mModel->mOps.mComputeNoise != nullptr)
        wrapper->mModel->mOps.mComputeNoise(ioInstance, ioBim);
}

void wrapper_OutputOpInfo(T_DeviceInstance *inInstance, double *inVt, int16_t inLevel) {
    T_NoiseWrapperInstance *wrapper = wrapper_Find(inInstance);
    if (wrapper == nullptr || wrapper->mModel->mOps.mOutputOpInfo == nullptr)
        return;
    // The hook prints the wrapper's lines and forwards to the plug-in, whose operation was tested
    // above.
    gWrapper.mOutputOpInfo(wrapper, inVt, inLevel);
}
