/*
 * Keeps the instances of a device family in a growing table and calls their plug-ins' operations
 * on them. A device line is handled in two steps: creation registers the name, checks the
 * multiplicity, chooses a model, makes the nodes and adds the record; elaboration finds that
 * record again by name and lets the plug-in fill it from the evaluated values. The global name
 * table links the steps by holding each device's index. Instances also remember the line they came
 * from, so that a copy can be tried later, under a flag that stops plug-ins from adding devices.
 */
#include "kernel/devices/family.h"

#include <strings.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/core/formula.h"
#include "kernel/core/model.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/recovery.h"
#include "kernel/core/text.h"
#include "kernel/netlist/subckt.h"
#include "korva/hierarchy.h"
#include "korva/messages.h"
#include "korva/params.h"
#include "korva/preferences.h"

namespace {

// The number of slots a full table gains at a time.
constexpr int32_t kFamilyGrowth = 16;
constexpr int32_t kFamilyMessageSize = 1024;
constexpr const char *kListingRule =
    "* ----------------------------------------------------------------------\n";

// Calls the action on every instance of the kind (all of them for kAllKinds).
template <typename F> void forEach(const T_DeviceFamily &inFamily, int32_t inKind, F inAction) {
    // The count is read anew on each pass, and the action cannot end the walk; loops that must
    // stop early, such as the one in family_Link, are written out instead.
    for (int32_t i = 0; i < inFamily.mCount; i++) {
        T_DeviceInstance *instance = inFamily.mInstances[i];
        if (inKind == kAllKinds || instance->mKind == inKind)
            inAction(instance, device_GetOperations(instance));
    }
}

// The values of a device line evaluated in the instance's scope; false after a message.
bool evaluateLine(const char *inScope, T_ParamValueArray *ioParams) {
    // The evaluator sees this mode through the global, which goes back to 0 even when evaluation
    // fails. It is not restored to an earlier value, so calls must not be nested.
    gDeviceFormulaMode = 1;
    int16_t evaluated = paramarray_EvaluateAll(inScope, ioParams);
    gDeviceFormulaMode = 0;
    return evaluated != 0;
}

// The part of a record of the kind that the kernel writes before CreateInstance: the head and
// the nodes (and for K the inductors) that follow it.
size_t kernelPart(int32_t inKind) {
    // For families whose record goes on with plug-in data, the size ends at the first field that
    // the kernel does not fill. For K it stops before mCoefficient. An unknown kind gives just the
    // common head.
    switch (inKind) {
    case DEVICE_R:
    case DEVICE_C:
    case DEVICE_D:
        return sizeof(T_TwoNodeInstance);
    case DEVICE_L:
        return sizeof(T_InductorInstanceHead);
    case DEVICE_K:
        return offsetof(T_CouplingInstanceHead, mCoefficient);
    case DEVICE_V:
    case DEVICE_E:
    case DEVICE_H:
        return offsetof(T_VoltageSourceHead, mCurrent);
    case DEVICE_I:
    case DEVICE_F:
    case DEVICE_G:
        return offsetof(T_CurrentSourceHead, mCurrent);
    case DEVICE_J:
        return sizeof(T_ThreeNodeInstance);
    case DEVICE_Q:
    case DEVICE_S:
        return sizeof(T_FourNodeInstance);
    case DEVICE_M:
        return offsetof(T_MosInstanceHead, mRegion);
    default:
        return sizeof(T_DeviceInstance);
    }
}

// A copy of the instance made from the line (of the instance, without some value) and bound to
// the model passes its creation and its temperature update. The copy takes a slot the family
// leaves free and goes back to its plug-in after the trial.
bool copyPasses(const T_DeviceFamily &inFamily, const T_DeviceInstance *inInstance,
                const T_InstanceOrigin &inOrigin, T_ParamValueArray *ioLine, T_DeviceModel *inModel,
                double inKelvin) {
    // Evaluation writes into ioLine, so the caller must pass a line it can spare.
    if (!evaluateLine(inOrigin.mScope, ioLine))
        return false;
    // The operations come from the original instance even when inModel is another model, so
    // inModel has to be one that the same plug-in can handle.
    const T_DeviceModelOperations &ops = device_GetOperations(inInstance);
    // mCount is the index after the last instance. The copy is never appended, so table walks do
    // not meet it.
    T_DeviceInstance *copy = ops.mAllocInstance(inModel, inFamily.mCount);
    if (copy == nullptr)
        return false;
    // Brings over name, flags and nodes without running the creation steps again. The copied head
    // also holds the original's model and index, which is why both are set afterwards.
    memcpy(static_cast<void *>(copy), inInstance, kernelPart(inInstance->mKind));
    copy->mModel = inModel;
    copy->mIndex = inFamily.mCount;
    int16_t created = 0;
    auto work = [&] {
        // The update runs only after a creation that answered exactly 1, since it would otherwise
        // work on a half-filled record.
        created = ops.mCreateInstance(copy, inOrigin.mScope, ioLine, inOrigin.mMultiplicity);
        if (created == 1)
            ops.mInitInstance(copy, inKelvin);
    };
    // Passing takes both: the guard reports that the work ran to its end, and the plug-in accepted
    // the line. A trap in either call counts as a failed trial.
    bool passed = recovery_Guard(work) != 0 && created == 1;
    ops.mFreeInstance(copy);
    return passed;
}

// The instance's own line as kept past the load, with where it came from; null when not known.
const T_DeviceLine *keptLineOf(const T_DeviceFamily &inFamily, const T_DeviceInstance *inInstance,
                               const T_InstanceOrigin **outOrigin) {
    // The index is confirmed by looking the instance up in the table, because a record not held
    // there has no origin entry. A plug-in without mInitInstance is turned away too, since a trial
    // calls that operation without testing it.
    if (inInstance->mIndex < 0 || inInstance->mIndex >= inFamily.mCount ||
        inFamily.mInstances[inInstance->mIndex] != inInstance ||
        device_GetOperations(inInstance).mInitInstance == nullptr)
        return nullptr;
    *outOrigin = &inFamily.mOrigins[inInstance->mIndex];
    return subckt_GetKeptLine((*outOrigin)->mDefinition, (*outOrigin)->mLine);
}

// Compiles the wildcard for the name tests that follow; false after the message.
bool compileWildcard(const char *inPattern) {
    // The compiled pattern is shared state: text_MatchWildcard receives only the name, so it tests
    // against whatever was compiled last.
    if (text_CompileWildcard(inPattern, 1, 0))
        return true;
    KORVA_Error("unable to compile regular expression '%s'\n", inPattern);
    return false;
}

} // namespace

// Releases only the two arrays, not the records in them, so use family_FreeAll while the table has
// instances. The table must be zeroed before its first use, as free is called on its pointers.
void family_Init(T_DeviceFamily &ioFamily) {
    free(ioFamily.mInstances);
    free(ioFamily.mOrigins);
    ioFamily = {nullptr, nullptr, 0, 0};
}

// Each record goes back to the plug-in that allocated it. That operation is reached through the
// instance's model, so the models must still exist at this point.
void family_FreeAll(T_DeviceFamily &ioFamily) {
    for (int32_t i = 0; i < ioFamily.mCount; i++) {
        T_DeviceInstance *instance = ioFamily.mInstances[i];
        device_GetOperations(instance).mFreeInstance(instance);
        ioFamily.mInstances[i] = nullptr;
    }
    family_Init(ioFamily);
}

// Returns the new index, or -1 when memory runs out; the instance then still belongs to the
// caller. The two arrays run in parallel, one origin per instance, and share mCapacity.
int32_t family_Append(T_DeviceFamily &ioFamily, T_DeviceInstance *ioInstance) {
    if (ioFamily.mCount == ioFamily.mCapacity) {
        // With 16 of 16 slots used, the capacity becomes 32 and the pointers 16 to 31 are cleared.
        int32_t capacity = ioFamily.mCapacity + kFamilyGrowth;
        auto **instances = static_cast<T_DeviceInstance **>(realloc(
            ioFamily.mInstances, static_cast<size_t>(capacity) * sizeof(T_DeviceInstance *)));
        if (instances == nullptr)
            return -1;
        memset(instances + ioFamily.mCapacity, 0, kFamilyGrowth * sizeof(T_DeviceInstance *));
        // Stored before the second realloc because the old block may be gone already. If that one
        // fails, mCapacity keeps its old value, so the next call asks for the same size again.
        ioFamily.mInstances = instances;
        auto *origins = static_cast<T_InstanceOrigin *>(
            realloc(ioFamily.mOrigins, static_cast<size_t>(capacity) * sizeof(T_InstanceOrigin)));
        if (origins == nullptr)
            return -1;
        ioFamily.mOrigins = origins;
        ioFamily.mCapacity = capacity;
    }
    ioInstance->mIndex = ioFamily.mCount;
    ioFamily.mInstances[ioFamily.mCount] = ioInstance;
    // An origin that names no line, with multiplicity 1. device_CreateInstance replaces it for
    // instances made from a device line; companions keep it.
    ioFamily.mOrigins[ioFamily.mCount] = {-1, -1, nullptr, 1.0};
    return ioFamily.mCount++;
}

T_DeviceInstance *family_Find(const T_DeviceFamily &inFamily, int32_t inIndex) {
    if (inIndex < 0 || inIndex >= inFamily.mCount)
        return nullptr;
    return inFamily.mInstances[inIndex];
}

// Goes from the instance through its model and model entry to the library, so mModel must be set
// before any operation is looked up.
const T_DeviceModelOperations &device_GetOperations(const T_DeviceInstance *inInstance) {
    return inInstance->mModel->mEntry->mLibrary->mOps;
}

void family_InitInstances(const T_DeviceFamily &inFamily, double inKelvin) {
    forEach(inFamily, kAllKinds, [&](T_DeviceInstance *ioInstance, const auto &inOps) {
        if (inOps.mInitInstance == nullptr)
            return;
        // Names the instance at work, so that a trap inside the plug-in can be traced to it. The
        // subject is cleared after the walk, or a later trap would be put down to the last
        // instance.
        model_SetInstanceTrapSubject(inFamily, ioInstance, inKelvin);
        inOps.mInitInstance(ioInstance, inKelvin);
    });
    recovery_SetSubject(nullptr, nullptr);
}

// Stops at the first instance that fails to link and answers 0; instances before it stay linked. A
// plug-in without mSMLink counts as linked.
int16_t family_Link(const T_DeviceFamily &inFamily, int32_t inKind) {
    for (int32_t i = 0; i < inFamily.mCount; i++) {
        T_DeviceInstance *instance = inFamily.mInstances[i];
        if (inKind != kAllKinds && instance->mKind != inKind)
            continue;
        const T_DeviceModelOperations &ops = device_GetOperations(instance);
        if (ops.mSMLink != nullptr && !ops.mSMLink(instance))
            return 0;
    }
    return 1;
}

// mBim is called without a null test: unlike the small-signal, noise and temporal operations, a
// plug-in must provide it.
void family_Load(const T_DeviceFamily &inFamily, int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    forEach(inFamily, inKind, [&](T_DeviceInstance *ioInstance, const auto &inOps) {
        inOps.mBim(ioInstance, ioBim);
    });
}

void family_LoadForAC(const T_DeviceFamily &inFamily, int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    forEach(inFamily, inKind, [&](T_DeviceInstance *ioInstance, const auto &inOps) {
        if (inOps.mLoadForAC != nullptr)
            inOps.mLoadForAC(ioInstance, ioBim);
    });
}

void family_CurrentAC(const T_DeviceFamily &inFamily, int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    forEach(inFamily, inKind, [&](T_DeviceInstance *ioInstance, const auto &inOps) {
        if (inOps.mCurrentAC != nullptr)
            inOps.mCurrentAC(ioInstance, ioBim);
    });
}

void family_ComputeNoise(const T_DeviceFamily &inFamily, TRANS_PARAM_BIM *ioBim) {
    forEach(inFamily, kAllKinds, [&](T_DeviceInstance *ioInstance, const auto &inOps) {
        if (inOps.mComputeNoise != nullptr)
            inOps.mComputeNoise(ioInstance, ioBim);
    });
}

void family_AssignTemporal(const T_DeviceFamily &inFamily, int32_t inZero, double *inVt) {
    forEach(inFamily, kAllKinds, [&](T_DeviceInstance *ioInstance, const auto &inOps) {
        if (inOps.mAssignTemporalParameters != nullptr)
            inOps.mAssignTemporalParameters(ioInstance, inZero, inVt);
    });
}

void family_ShiftTemporal(const T_DeviceFamily &inFamily) {
    forEach(inFamily, kAllKinds, [&](T_DeviceInstance *ioInstance, const auto &inOps) {
        if (inOps.mShiftTemporalParameters != nullptr)
            inOps.mShiftTemporalParameters(ioInstance);
    });
}

// Returns the code of the first instance whose name matches, or 0 when none does or the pattern is
// bad. With kAllKinds as inCode the answer is that instance's own kind, which tells members of a
// shared family apart.
int32_t family_MatchesPattern(const T_DeviceFamily &inFamily, const char *inPattern,
                              int32_t inCode) {
    if (!compileWildcard(inPattern))
        return 0;
    for (int32_t i = 0; i < inFamily.mCount; i++) {
        const T_DeviceInstance *instance = inFamily.mInstances[i];
        if (text_MatchWildcard(instance->mName))
            return inCode != kAllKinds ? inCode : instance->mKind;
    }
    return 0;
}

// Hands over matching instances in table order. The sink runs between two name tests, so it must
// not compile another wildcard. A zero answer from it ends the walk with an out-of-memory message.
void family_CollectMatching(const T_DeviceFamily &inFamily, const char *inPattern,
                            T_InstanceSink inSink, void *ioContext) {
    if (!compileWildcard(inPattern))
        return;
    for (int32_t i = 0; i < inFamily.mCount; i++) {
        T_DeviceInstance *instance = inFamily.mInstances[i];
        if (!text_MatchWildcard(instance->mName))
            continue;
        if (!inSink(ioContext, instance)) {
            KORVA_Error("unable to add instance '%s' for regular expression '%s' (out of "
                        "memory)\n",
                        instance->mName, inPattern);
            return;
        }
    }
}

int16_t family_ListOperatingPoints(const T_DeviceFamily &inFamily, const char *inTitle,
                                   double *inVt, int16_t inOption, void (*inAfterTitle)()) {
    // An empty family prints nothing, not even its title.
    if (inFamily.mCount == 0)
        return 0;
    KORVA_Message("%s", kListingRule);
    KORVA_Message("%s", inTitle);
    KORVA_Message("%s", kListingRule);
    if (inAfterTitle != nullptr)
        inAfterTitle();
    forEach(inFamily, kAllKinds, [&](T_DeviceInstance *ioInstance, const auto &inOps) {
        if (inOps.mOutputOpInfo == nullptr)
            return;
        // A blank line sets off each instance from the one before; internal ones are printed
        // without it, directly below what precedes them.
        if ((ioInstance->mFlags & INSTANCE_INTERNAL) == 0)
            KORVA_Message("\n");
        inOps.mOutputOpInfo(ioInstance, inVt, inOption);
    });
    KORVA_Message("\n");
    return 1;
}

// Null values, which stand for an instance not found, answer 0 and leave outValue as it was.
int16_t device_GetFirstCoefficient(const double *inValues, double *outValue) {
    if (inValues == nullptr)
        return 0;
    *outValue = inValues[0];
    return 1;
}

int16_t device_SetFirstCoefficient(double *ioValues, double inValue) {
    if (ioValues == nullptr)
        return 0;
    ioValues[0] = inValue;
    return 1;
}

// ---- Creation and elaboration steps ----

T_LineStep device_BeginStep(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    T_LineStep step = {};
    // The context has to be in place before device_ContextMultiplicity reads it below. The key
    // stays null until device_RegisterKey or device_FindCreated sets it.
    step.mContext = ioContext;
    step.mLine = ioLine;
    step.mScope = ioContext != nullptr ? ioContext->mInstancePath : nullptr;
    step.mLetter = model_GetTypeName(ioLine->mKind);
    step.mMultiplicity = device_ContextMultiplicity(step);
    return step;
}

double device_ContextMultiplicity(const T_LineStep &inStep) {
    return inStep.mContext != nullptr ? inStep.mContext->mMultiplicity : 1.0;
}

// Must come first in a creation, because the later steps use the key in their messages.
bool device_RegisterKey(T_LineStep &ioStep) {
    const char *word = ioStep.mLine->mName;
    ioStep.mKey = KORVA_HashDeviceName(ioStep.mScope, word);
    if (ioStep.mKey == nullptr) {
        if (ioStep.mScope != nullptr)
            KORVA_Error("%s%c%s: unable to create %s instance name (hash table error)\n", word,
                        gCircuit.mOptions.mHierChar, ioStep.mScope, ioStep.mLetter);
        else
            KORVA_Error("%s: unable to create %s instance name (hash table error)\n", word,
                        ioStep.mLetter);
        return false;
    }
    // The key was entered just above, so its presence proves nothing; the data does. It stays -1
    // until device_Allocate stores an index, and anything else means that the name is taken.
    if (KORVA_HashGetData(gCircuit.mDeviceNames, "%s", ioStep.mKey) != -1) {
        KORVA_Error("%s: duplicate %s instance name already used by an other device\n", ioStep.mKey,
                    ioStep.mLetter);
        return false;
    }
    return true;
}

// On failure the evaluator's text is issued as a warning and outValue keeps its former value; the
// caller decides whether that ends the device.
bool device_EvaluateValue(const T_LineStep &inStep, T_ParamValue *ioValue, double *outValue) {
    char message[kFamilyMessageSize] = "";
    if (!paramvalue_EvaluateReal(inStep.mScope, ioValue, message, kFamilyMessageSize)) {
        KORVA_TypedWarning(WARNING_DIRECTIVE, "%s\n", message);
        return false;
    }
    *outValue = ioValue->mValue;
    return true;
}

// Looks for M on the line, in either case, and takes 1 when it is absent. If M is given more than
// once, the last value that evaluates counts.
T_StepOutcome device_CheckMultiplicity(T_LineStep &ioStep) {
    double multiplicity = 1.0;
    bool failed = false;
    T_ParamValueArray &values = ioStep.mLine->mParams;
    for (int32_t i = 0; i < values.mCount; i++) {
        T_ParamValue *value = values.mItems[i];
        bool numeric = value->mKind == PARAM_REAL || value->mKind == PARAM_PARAMETER ||
                       value->mKind == PARAM_FORMULA || value->mKind == PARAM_STATIC_FORMULA;
        // The loop goes on after a failed evaluation, so every bad M gets its own warning before
        // the one error below.
        if (numeric && value->mName != nullptr && strcasecmp(value->mName, "M") == 0 &&
            !device_EvaluateValue(ioStep, value, &multiplicity))
            failed = true;
    }
    if (failed) {
        KORVA_Error("%s: unable to create %s instance (parameter evaluation error)\n", ioStep.mKey,
                    ioStep.mLetter);
        return STEP_FAILED;
    }
    return device_TestMultiplicity(ioStep, multiplicity);
}

// The line's M is multiplied by that of the enclosing instance: M=2 inside a context of 3 gives 6.
// Zero or a negative product drops the device with a warning instead of failing the load.
T_StepOutcome device_TestMultiplicity(T_LineStep &ioStep, double inLineValue) {
    double product = inLineValue * device_ContextMultiplicity(ioStep);
    // Written so that a NaN is refused too.
    if (!(product > 0.0)) {
        KORVA_TypedWarning(WARNING_DEVGEO,
                           "%s: multiplicity parameter (M=%g) must be greater than 0 (%s "
                           "instance ignored)\n",
                           ioStep.mKey, product, ioStep.mLetter);
        return STEP_IGNORED;
    }
    return STEP_GO_ON;
}

// The first positional word may be a model name or already a value. In "C1 a b 1p" the word "1p"
// matches no model, so it stays a value and the default model is used.
T_DeviceModelEntry *device_OptionalModel(T_LineStep &ioStep) {
    T_ParamValueArray &values = ioStep.mLine->mParams;
    if (paramarray_CountPositional(&values) >= 1) {
        T_ParamValue *first = values.mItems[0];
        T_DeviceModelEntry *model =
            model_Find(&gCircuit.mModels, ioStep.mLine->mKind, ioStep.mScope, first->mText,
                       ioStep.mKey, -1.0, -1.0);
        if (model != nullptr) {
            // Marks the word as used, so that it is not taken for a device value later.
            first->mKind = PARAM_CONSUMED;
            return model;
        }
    }
    T_DeviceModelEntry *model = model_GetDefault(ioStep.mLine->mKind, ioStep.mLetter);
    if (model == nullptr)
        KORVA_Error("%s: no default %s model\n", ioStep.mKey, ioStep.mLetter);
    return model;
}

T_DeviceModelEntry *device_RequiredModel(T_LineStep &ioStep, const char *inName) {
    T_DeviceModelEntry *model = model_Find(&gCircuit.mModels, ioStep.mLine->mKind, ioStep.mScope,
                                           inName, ioStep.mKey, -1.0, -1.0);
    if (model == nullptr)
        KORVA_Error("%s: unknown %s model '%s'\n", ioStep.mKey, ioStep.mLetter, inName);
    return model;
}

// inSyntaxLines must end with a null pointer. The result is false in every case, so a caller can
// return it directly as its own failure.
bool device_SyntaxError(const T_LineStep &inStep, const char *const *inSyntaxLines) {
    KORVA_Error("%s: unexpected %s instance syntax\n", inStep.mKey, inStep.mLetter);
    KORVA_Message("Valid syntaxes are:\n");
    for (const char *const *line = inSyntaxLines; *line != nullptr; line++)
        KORVA_Message("%s", *line);
    return false;
}

// inCount may be 5 at most, the size of names. A self test needs at least two nets.
T_StepOutcome device_CreateNodes(T_LineStep &ioStep, const char *const *inNets, int32_t inCount,
                                 bool inSelfTest, int32_t *outNodes) {
    const char *names[5] = {};
    // All names are built before any node is created, so a name that fails or a self-connected
    // device adds no node to the circuit.
    for (int32_t i = 0; i < inCount; i++) {
        names[i] = hier_BuildNetName(ioStep.mContext, inNets[i]);
        if (names[i] == nullptr)
            return STEP_FAILED;
    }
    // Compares addresses, not text, and so relies on equal net names sharing one string. The
    // device is ignored whether or not the preference lets the warning through.
    if (inSelfTest && names[0] == names[1]) {
        if (KORVA_GetSpiceWarningDeviceShorted(0))
            KORVA_TypedWarning(WARNING_SHORT, "%s: self connected %s instance ignored\n",
                               ioStep.mKey, ioStep.mLetter);
        return STEP_IGNORED;
    }
    for (int32_t i = 0; i < inCount; i++) {
        outNodes[i] = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", names[i]);
        if (outNodes[i] == -1)
            return STEP_FAILED;
    }
    return STEP_GO_ON;
}

namespace {

// AllocInstance of the entry's plug-in, the entry marked used, the model written and the
// instance appended; null when either fails (an instance the table cannot take goes back to
// its plug-in).
T_DeviceInstance *allocateInFamily(T_DeviceFamily &ioFamily, T_DeviceModelEntry *ioModel) {
    const T_DeviceModelOperations &ops = ioModel->mLibrary->mOps;
    // The plug-in is told the index that family_Append will assign below, so nothing may be
    // appended in between.
    T_DeviceInstance *instance = ops.mAllocInstance(ioModel->mModel, ioFamily.mCount);
    if (instance == nullptr)
        return nullptr;
    ioModel->mFlags |= MODEL_IN_USE;
    // Has to be set before the record enters the table, since table walks reach the operations
    // through the model.
    instance->mModel = ioModel->mModel;
    if (family_Append(ioFamily, instance) == -1) {
        ops.mFreeInstance(instance);
        return nullptr;
    }
    return instance;
}

} // namespace

T_DeviceInstance *device_Allocate(T_LineStep &ioStep, T_DeviceFamily &ioFamily,
                                  T_DeviceModelEntry *ioModel) {
    T_DeviceInstance *instance = allocateInFamily(ioFamily, ioModel);
    if (instance == nullptr) {
        KORVA_Error("%s: unable to create %s instance (out of memory)\n", ioStep.mKey,
                    ioStep.mLetter);
        return nullptr;
    }
    // Storing the index is what makes the name findable: device_FindCreated and device_GetIndex
    // both depend on it.
    if (!KORVA_HashSetData(gCircuit.mDeviceNames, instance->mIndex, "%s", ioStep.mKey)) {
        KORVA_Error("%s: unable to create %s instance (hash data error)\n", ioStep.mKey,
                    ioStep.mLetter);
        return nullptr;
    }
    instance->mName = ioStep.mKey;
    return instance;
}

// Returns the model when creation may go on. Otherwise the result is null and outOutcome tells a
// device to be skipped from one that failed. The order matters: the key serves the messages of the
// checks after it, and no model is looked up for a device whose multiplicity drops it.
T_DeviceModelEntry *device_BeginCreation(T_LineStep &ioStep, T_ModelChoice inChooseModel,
                                         T_StepOutcome *outOutcome) {
    *outOutcome = STEP_FAILED;
    if (!device_RegisterKey(ioStep))
        return nullptr;
    *outOutcome = device_CheckMultiplicity(ioStep);
    if (*outOutcome != STEP_GO_ON)
        return nullptr;
    T_DeviceModelEntry *model = inChooseModel(ioStep);
    if (model == nullptr)
        *outOutcome = STEP_FAILED;
    return model;
}

// outInstance stays null unless a record was made, so a caller must test it before using the nodes
// or the record. The nodes are not written into the record here, because two-net families differ
// in their layout.
int16_t device_CreateTwoNets(T_DeviceFamily &ioFamily, T_SubcktDefinition *ioContext,
                             T_DeviceLine *ioLine, T_ModelChoice inChooseModel,
                             T_DeviceInstance **outInstance, int32_t *outNodes) {
    *outInstance = nullptr;
    T_LineStep step = device_BeginStep(ioContext, ioLine);
    T_StepOutcome outcome;
    T_DeviceModelEntry *model = device_BeginCreation(step, inChooseModel, &outcome);
    if (model == nullptr)
        return device_StepResult(outcome);
    outcome = device_CreateNodes(step, ioLine->mWords, 2, true, outNodes);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    *outInstance = device_Allocate(step, ioFamily, model);
    return *outInstance != nullptr ? 1 : 0;
}

int16_t device_CreateTwoTerminal(T_DeviceFamily &ioFamily, T_SubcktDefinition *ioContext,
                                 T_DeviceLine *ioLine, T_ModelChoice inChooseModel) {
    T_DeviceInstance *created = nullptr;
    int32_t nodes[2];
    int16_t result =
        device_CreateTwoNets(ioFamily, ioContext, ioLine, inChooseModel, &created, nodes);
    // A skipped or failed line leaves the nodes array unset, so it is read only when a record
    // exists.
    if (created != nullptr) {
        auto *instance = reinterpret_cast<T_TwoNodeInstance *>(created);
        instance->mNode1 = nodes[0];
        instance->mNode2 = nodes[1];
    }
    return result;
}

T_StepOutcome device_FindCreated(T_LineStep &ioStep, const T_DeviceFamily &inFamily,
                                 T_DeviceInstance **outInstance) {
    ioStep.mKey = KORVA_HashDeviceName(ioStep.mScope, ioStep.mLine->mName);
    int32_t index =
        ioStep.mKey != nullptr ? KORVA_HashGetData(gCircuit.mDeviceNames, "%s", ioStep.mKey) : -1;
    // No index under this name means that creation made no instance, for example because of M=0;
    // elaboration then skips the line quietly instead of failing it.
    if (index == -1)
        return STEP_IGNORED;
    *outInstance = family_Find(inFamily, index);
    // The name has an index but this family's table does not reach it, so the two no longer agree.
    if (*outInstance == nullptr) {
        KORVA_Error("%s: unable to elaborate %s instance (internal error)\n", ioStep.mKey,
                    ioStep.mLetter);
        return STEP_FAILED;
    }
    return STEP_GO_ON;
}

bool device_CreateInstance(T_LineStep &ioStep, T_DeviceFamily &ioFamily,
                           T_DeviceInstance *ioInstance) {
    // The values are evaluated before the plug-in sees them, in the scope of the enclosing
    // instance.
    if (!evaluateLine(ioStep.mScope, &ioStep.mLine->mParams))
        return false;
    const T_SubcktDefinition *definition =
        ioStep.mContext != nullptr ? ioStep.mContext : subckt_GetTopLevel();
    // Only a line that lies inside the definition's own array can be found again by position. The
    // third line, for instance, is kept as index 2, together with the scope and multiplicity that
    // a trial needs.
    if (definition != nullptr && ioStep.mLine >= definition->mDeviceLines &&
        ioStep.mLine < definition->mDeviceLines + definition->mDeviceLineCount)
        ioFamily.mOrigins[ioInstance->mIndex] = {
            definition->mPosition, static_cast<int32_t>(ioStep.mLine - definition->mDeviceLines),
            ioStep.mScope, device_ContextMultiplicity(ioStep)};
    const T_DeviceModelOperations &ops = device_GetOperations(ioInstance);
    int16_t created = 0;
    auto create = [&] {
        // Receives the multiplicity of the context alone; the line's own M is among the
        // parameters.
        created = ops.mCreateInstance(ioInstance, ioStep.mScope, &ioStep.mLine->mParams,
                                      device_ContextMultiplicity(ioStep));
    };
    // A trap inside the plug-in ends this device with a message. When the plug-in simply answers
    // 0, no message is added here.
    if (!recovery_Guard(create)) {
        KORVA_Error("%s: unable to elaborate %s instance\n", ioStep.mKey, ioStep.mLetter);
        return false;
    }
    return created != 0;
}

// The second step for a line: the record must have been made by the creation step, and both must
// see the same scope and name or the lookup misses.
int16_t device_Elaborate(T_DeviceFamily &ioFamily, T_SubcktDefinition *ioContext,
                         T_DeviceLine *ioLine) {
    T_LineStep step = device_BeginStep(ioContext, ioLine);
    T_DeviceInstance *instance = nullptr;
    T_StepOutcome outcome = device_FindCreated(step, ioFamily, &instance);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    return device_CreateInstance(step, ioFamily, instance);
}

// Finds which value of the line makes the plug-in trap, by trying copies of the instance on
// variants of its kept line. Null when the line is not known or no culprit is found.
const char *device_FindTrapValue(const T_DeviceFamily &inFamily, const T_DeviceInstance *inInstance,
                                 double inKelvin) {
    const T_InstanceOrigin *origin = nullptr;
    const T_DeviceLine *kept = keptLineOf(inFamily, inInstance, &origin);
    if (kept == nullptr)
        return nullptr;
    struct T_Trial {
        const T_DeviceFamily &mFamily;
        const T_DeviceInstance *mInstance;
        const T_InstanceOrigin &mOrigin;
        double mKelvin;
    } trial = {inFamily, inInstance, *origin, inKelvin};
    // Captures nothing and gets its data through the context pointer, as paramarray_FindCulprit
    // passes it on.
    auto passes = [](T_ParamValueArray *ioLine, void *inContext) {
        const T_Trial &t = *static_cast<const T_Trial *>(inContext);
        return copyPasses(t.mFamily, t.mInstance, t.mOrigin, ioLine, t.mInstance->mModel,
                          t.mKelvin);
    };
    // While this is set, device_CreateCompanion and the source-creating calls for plug-ins refuse
    // to work, so trial copies leave no devices behind.
    gDeviceTrial = true;
    const char *found = paramarray_FindCulprit(&kept->mParams, passes, &trial);
    gDeviceTrial = false;
    return found;
}

// Answers 1 when a copy passes on inModel, 0 when it does not or memory runs out, and -1 when the
// instance's line is not known and nothing could be tried.
int16_t device_TryOnModel(const T_DeviceFamily &inFamily, const T_DeviceInstance *inInstance,
                          T_DeviceModel *inModel, double inKelvin) {
    const T_InstanceOrigin *origin = nullptr;
    const T_DeviceLine *kept = keptLineOf(inFamily, inInstance, &origin);
    if (kept == nullptr)
        return -1;
    // Evaluation changes the values, so the trial works on a clone and the kept line stays fit for
    // further trials.
    T_ParamValueArray *line = KORVA_ParamValueArrayClone(&kept->mParams);
    if (line == nullptr)
        return 0;
    // Puts the earlier state back afterwards instead of clearing it, so that a call made within
    // another trial does not end that one.
    bool outer = gDeviceTrial;
    gDeviceTrial = true;
    bool passed = copyPasses(inFamily, inInstance, *origin, line, inModel, inKelvin);
    gDeviceTrial = outer;
    paramarray_Free(line);
    return passed ? 1 : 0;
}

bool device_InTrial() {
    return gDeviceTrial;
}

// Makes a two-terminal device on behalf of another one, with the default model and a single value.
// Creation and elaboration happen in one go, since there is no device line to come back to. Null
// during a trial or after a failure.
T_DeviceInstance *device_CreateCompanion(T_DeviceFamily &ioFamily, const T_CompanionTexts &inTexts,
                                         const char *inName, const char *inSuffix, int32_t inNode1,
                                         int32_t inNode2, double inValue) {
    if (gDeviceTrial)
        return nullptr;
    int16_t existed = 0;
    // Name and suffix are joined without a separator, so the suffix must bring its own.
    const char *key = KORVA_HashString(gCircuit.mDeviceNames, &existed, "%s%s", inName, inSuffix);
    if (key == nullptr) {
        KORVA_Error("unable to create %s %s instance name '%s%s' (hash table error)\n",
                    inTexts.mArrangement, inTexts.mLetter, inName, inSuffix);
        return nullptr;
    }
    // Stricter than device_RegisterKey: a name already in the table is refused even if no index
    // belongs to it.
    if (existed) {
        KORVA_Error("duplicate %s %s instance name '%s' already used by an other device\n",
                    inTexts.mArrangement, inTexts.mLetter, key);
        return nullptr;
    }
    T_DeviceModelEntry *model = model_GetDefault(inTexts.mKind, inTexts.mLetter);
    if (model == nullptr) {
        KORVA_Error("no default %s %s model\n", inTexts.mArrangement, inTexts.mLetter);
        return nullptr;
    }
    T_DeviceInstance *instance = allocateInFamily(ioFamily, model);
    if (instance == nullptr) {
        KORVA_Error("unable to create %s %s instance '%s' (out of memory)\n", inTexts.mArrangement,
                    inTexts.mLetter, key);
        return nullptr;
    }
    if (!KORVA_HashSetData(gCircuit.mDeviceNames, instance->mIndex, "%s", key)) {
        KORVA_Error("%s: unable to create %s instance (hash data error)\n", key, inTexts.mLetter);
        return nullptr;
    }
    // Marks the device as made by the program, which also changes its spacing in the
    // operating-point listing.
    instance->mFlags |= INSTANCE_INTERNAL;
    instance->mName = key;
    auto *terminals = reinterpret_cast<T_TwoNodeInstance *>(instance);
    terminals->mNode1 = inNode1;
    terminals->mNode2 = inNode2;
    T_ParamValueArray *values = paramarray_New();
    T_ParamValue *value = paramvalue_New();
    if (values == nullptr || value == nullptr || !paramarray_Append(values, value)) {
        paramvalue_Free(value);
        paramarray_Free(values);
        KORVA_Error("unable to create series %s instance '%s' (out of memory)\n", inTexts.mLetter,
                    key);
        return nullptr;
    }
    // The value is final already, so evaluateLine is not needed. For a capacitor of 1e-12 the list
    // holds one parameter named after "C" with that number.
    value->mKind = PARAM_REAL;
    value->mName = KORVA_HashModelParamName(inTexts.mLetter);
    value->mText = inTexts.mLetter;
    value->mValue = inValue;
    int16_t created =
        device_GetOperations(instance).mCreateInstance(instance, nullptr, values, 1.0);
    // The list is released as soon as the plug-in returns, so the plug-in has to take what it
    // needs during the call.
    paramarray_Free(values);
    return created ? instance : nullptr;
}
