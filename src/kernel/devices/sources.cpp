// The source families: V, E and H in the voltage-type table, I, F and G in the current-type
// table. A source line names its model by a model card, by a level key of the source plug-ins
// or not at all (the default of its kind); a V or I line may give its level after a DC value.
#include <algorithm>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "kernel/core/model.h"
#include "kernel/core/paramvalue.h"
#include "kernel/devices/sources.h"
#include "kernel/devices/steps.h"
#include "kernel/netlist/subckt.h"
#include "korva/circuit.h"
#include "korva/files.h"
#include "korva/messages.h"
#include "korva/params.h"

namespace {

T_DeviceFamily sVoltageSources = {};
T_DeviceFamily sCurrentSources = {};

constexpr double kBreakTolerance = 2.220446049250313e-16; // 2^-52
constexpr double kDefaultVoltageRange = 100.0;

const char *defaultModelName(int32_t inKind) {
    switch (inKind) {
    case DEVICE_E:
        return "VCVS";
    case DEVICE_H:
        return "CCVS";
    case DEVICE_F:
        return "CCCS";
    case DEVICE_G:
        return "VCCS";
    default:
        return "DC";
    }
}

bool isLevelKey(const char *inLetter, const char *inName) {
    char path[KORVA_PATH_SIZE];
    return model_GetLibraryIniValue(inLetter, inName, path, sizeof path) != 0;
}

T_DeviceModelEntry *findGlobal(int32_t inKind, const char *inName, const char *inInstance) {
    return model_Find(&gCircuit.mModels, inKind, nullptr, inName, inInstance, -1.0, -1.0);
}

// Source models are always global: the model of that name, else one created from the level
// key of that name. Null when neither exists (outKnown false) or after the creation failed.
T_DeviceModelEntry *sourceModel(const T_LineStep &inStep, const char *inName, bool *outKnown) {
    int32_t kind = inStep.mLine->mKind;
    *outKnown = true;
    T_DeviceModelEntry *model = findGlobal(kind, inName, inStep.mKey);
    if (model != nullptr)
        return model;
    if (!isLevelKey(inStep.mLetter, inName)) {
        *outKnown = false;
        return nullptr;
    }
    model = model_Create(kind, nullptr, inName, inName, nullptr, nullptr);
    if (model == nullptr)
        KORVA_Error("%s: %s model '%s' not found\n", inStep.mKey, inStep.mLetter, inName);
    return model;
}

T_DeviceModelEntry *defaultModel(const T_LineStep &inStep) {
    const char *name = defaultModelName(inStep.mLine->mKind);
    bool known = false;
    T_DeviceModelEntry *model = sourceModel(inStep, name, &known);
    if (!known)
        KORVA_Error("%s: %s model '%s' not found\n", inStep.mKey, inStep.mLetter, name);
    return model;
}

bool isUnnamedIdentifier(const T_ParamValue *inValue) {
    return inValue->mName == nullptr && KORVA_ParamIsIdentifier(nullptr, inValue);
}

bool isNumeric(const T_ParamValue *inValue) {
    return inValue->mKind == PARAM_REAL || inValue->mKind == PARAM_FORMULA ||
           inValue->mKind == PARAM_STATIC_FORMULA;
}

// An item of the DC and small-signal part of a V or I line: a value, DC or AC named, or their
// keyword.
bool isDcOrAcItem(const T_ParamValue *inValue) {
    const char *word = inValue->mName;
    if (word == nullptr && isUnnamedIdentifier(inValue))
        word = inValue->mText;
    else if (word == nullptr)
        return isNumeric(inValue);
    return strcasecmp(word, "DC") == 0 || strcasecmp(word, "AC") == 0;
}

// The value that may name the model: an E, F, G or H line's first value; a V or I line's
// word after its DC and AC values, else its second value when the first is a named or numeric
// value or an identifier that names neither a model nor a level.
T_ParamValue *modelCandidate(const T_LineStep &inStep) {
    const T_ParamValueArray &values = inStep.mLine->mParams;
    if (values.mCount == 0)
        return nullptr;
    T_ParamValue *first = values.mItems[0];
    int32_t kind = inStep.mLine->mKind;
    if (kind != DEVICE_V && kind != DEVICE_I)
        return first;
    // "DC 0 AC 1 PULSE(...)": the waveform word stands after the values it follows.
    int32_t after = 0;
    while (after < values.mCount && isDcOrAcItem(values.mItems[after]))
        after++;
    if (after > 0 && after < values.mCount && isUnnamedIdentifier(values.mItems[after]))
        return values.mItems[after];
    bool unknownWord = isUnnamedIdentifier(first) &&
                       findGlobal(kind, first->mText, inStep.mKey) == nullptr &&
                       !isLevelKey(inStep.mLetter, first->mText);
    if (first->mName != nullptr || isNumeric(first) || unknownWord)
        return values.mCount > 1 ? values.mItems[1] : nullptr;
    return first;
}

T_DeviceModelEntry *sourcesChooseModel(T_LineStep &ioStep) {
    T_ParamValue *candidate = modelCandidate(ioStep);
    if (candidate == nullptr || !isUnnamedIdentifier(candidate))
        return defaultModel(ioStep);
    bool known = false;
    T_DeviceModelEntry *model = sourceModel(ioStep, candidate->mText, &known);
    if (model != nullptr) {
        candidate->mKind = PARAM_CONSUMED;
        return model;
    }
    // A V or I candidate must name its model; another kind's first word is then a value.
    int32_t kind = ioStep.mLine->mKind;
    if (known)
        return nullptr;
    if (kind == DEVICE_V || kind == DEVICE_I) {
        KORVA_Error("%s: %s model '%s' not found\n", ioStep.mKey, ioStep.mLetter, candidate->mText);
        return nullptr;
    }
    return defaultModel(ioStep);
}

int16_t createSource(T_DeviceFamily &ioFamily, T_SubcktDefinition *ioContext,
                     T_DeviceLine *ioLine) {
    T_DeviceInstance *created = nullptr;
    int32_t nodes[2];
    int16_t result =
        device_CreateTwoNets(ioFamily, ioContext, ioLine, sourcesChooseModel, &created, nodes);
    if (created != nullptr) {
        // Both source heads begin with the waveform word and the two nodes.
        auto *source = reinterpret_cast<T_CurrentSourceHead *>(created);
        source->mNodePlus = nodes[0];
        source->mNodeMinus = nodes[1];
    }
    return result;
}

// The DC values of the independent sources; null for another kind or index.
T_SourceValues *sourceValues(const T_DeviceFamily &inFamily, int32_t inIndex,
                             int32_t inIndependentKind) {
    T_DeviceInstance *instance = family_Find(inFamily, inIndex);
    if (instance == nullptr || instance->mKind != inIndependentKind)
        return nullptr;
    if (inIndependentKind == DEVICE_V)
        return &reinterpret_cast<T_VSourceInstance *>(instance)->mValues;
    return &reinterpret_cast<T_ISourceInstance *>(instance)->mValues;
}

int16_t getDc(const T_DeviceFamily &inFamily, int32_t inIndex, int32_t inKind, double *outValue) {
    const T_SourceValues *values = sourceValues(inFamily, inIndex, inKind);
    if (values == nullptr)
        return 0;
    *outValue = values->mDcGiven;
    return 1;
}

// A swept value takes effect at once, without a temperature update.
int16_t setDc(T_DeviceFamily &ioFamily, int32_t inIndex, int32_t inKind, double inValue) {
    T_SourceValues *values = sourceValues(ioFamily, inIndex, inKind);
    if (values == nullptr)
        return 0;
    values->mDcGiven = inValue;
    values->mDc = inValue;
    return 1;
}

T_DeviceInstance *sourcesFindByName(const T_DeviceFamily &inFamily, const char *inKey) {
    const char *key = KORVA_HashFindString(gCircuit.mDeviceNames, "%s", inKey);
    if (key == nullptr)
        return nullptr;
    T_DeviceInstance *instance =
        family_Find(inFamily, KORVA_HashGetData(gCircuit.mDeviceNames, "%s", key));
    // The index may belong to a device of another family.
    return instance != nullptr && instance->mName == key ? instance : nullptr;
}

int16_t hasAcSource(const T_DeviceFamily &inFamily) {
    for (int32_t i = 0; i < inFamily.mCount; i++)
        if ((inFamily.mInstances[i]->mFlags & INSTANCE_HAS_AC) != 0)
            return 1;
    return 0;
}

void nextBreakTime(const T_DeviceFamily &inFamily, double inTime, double *ioEarliest,
                   int16_t *outFlag) {
    double candidate = *ioEarliest;
    for (int32_t i = 0; i < inFamily.mCount; i++) {
        T_DeviceInstance *instance = inFamily.mInstances[i];
        T_GetBreakTimeFunc getBreakTime = device_GetOperations(instance).mGetBreakTime;
        if (getBreakTime == nullptr)
            continue;
        int16_t flag = 0;
        if (getBreakTime(instance, inTime, &candidate, &flag) &&
            candidate < *ioEarliest + kBreakTolerance) {
            *ioEarliest = candidate;
            *outFlag = flag;
        }
    }
}

} // namespace

DEVICE_FAMILY_DEFINE_BASE(vsource, sVoltageSources)
DEVICE_FAMILY_DEFINE_INIT(vsource, sVoltageSources)
DEVICE_FAMILY_DEFINE_MATCH(vsource, sVoltageSources, kAllKinds)

void vsource_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim) {
    family_ComputeNoise(sVoltageSources, ioBim);
}

// Every branch unknown is written before the kind's instances link, so that a source controlled
// by one linked later (an F or H by an H) already finds its branch.
int16_t vsource_LinkKind(int32_t inKind) {
    for (int32_t i = 0; i < sVoltageSources.mCount; i++)
        reinterpret_cast<T_VoltageSourceHead *>(sVoltageSources.mInstances[i])->mBranch =
            gCircuit.mNodeCount + 1 + i;
    for (int32_t i = 0; i < sVoltageSources.mCount; i++) {
        T_DeviceInstance *instance = sVoltageSources.mInstances[i];
        if (instance->mKind != inKind)
            continue;
        T_SMLinkFunc link = device_GetOperations(instance).mSMLink;
        if (link != nullptr && !link(instance))
            return 0;
    }
    return 1;
}

void vsource_LoadKind(int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    family_Load(sVoltageSources, inKind, ioBim);
}

void vsource_CurrentACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    family_CurrentAC(sVoltageSources, inKind, ioBim);
}

void vsource_LoadForACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    family_LoadForAC(sVoltageSources, inKind, ioBim);
}

int16_t vsource_GetValue(int32_t inIndex, double *outValue) {
    return getDc(sVoltageSources, inIndex, DEVICE_V, outValue);
}

int16_t vsource_SetValue(int32_t inIndex, double inValue) {
    return setDc(sVoltageSources, inIndex, DEVICE_V, inValue);
}

T_DeviceInstance *vsource_FindByName(const char *inKey) {
    return sourcesFindByName(sVoltageSources, inKey);
}

// Exported for plug-ins that bind controlling sources by name. Only V, E and H instances are
// found: another family's index would name a record here.
T_DeviceInstance *KORVA_GetVInstanceByName(const char *inName) {
    return inName != nullptr ? vsource_FindByName(inName) : nullptr;
}

int16_t vsource_HasAcSource() {
    return hasAcSource(sVoltageSources);
}

void vsource_GetNextBreakTime(double inTime, double *ioEarliest, int16_t *outFlag) {
    nextBreakTime(sVoltageSources, inTime, ioEarliest, outFlag);
}

// Only V sources carry a DC value: a grounded E or H counts as 0, which the range holds
// already.
void vsource_GetVoltageRange(double *outLowest, double *outHighest) {
    *outLowest = 0.0;
    *outHighest = 0.0;
    for (int32_t i = 0; i < sVoltageSources.mCount; i++) {
        const auto *source = reinterpret_cast<T_VoltageSourceHead *>(sVoltageSources.mInstances[i]);
        double value = 0.0;
        if (!vsource_GetValue(i, &value))
            continue;
        if (source->mNodeMinus != 0 && source->mNodePlus != 0)
            continue;
        if (source->mNodeMinus != 0)
            value = -value;
        *outLowest = std::min(*outLowest, value);
        *outHighest = std::max(*outHighest, value);
    }
    if (*outLowest == 0.0 && *outHighest == 0.0) {
        *outLowest = -kDefaultVoltageRange;
        *outHighest = kDefaultVoltageRange;
    }
}

int16_t vsource_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return createSource(sVoltageSources, ioContext, ioLine);
}

int16_t vsource_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sVoltageSources, ioContext, ioLine);
}

DEVICE_FAMILY_DEFINE_BASE(isource, sCurrentSources)
DEVICE_FAMILY_DEFINE_INIT(isource, sCurrentSources)
DEVICE_FAMILY_DEFINE_MATCH(isource, sCurrentSources, kAllKinds)

void isource_ComputeNoiseAll(TRANS_PARAM_BIM *ioBim) {
    family_ComputeNoise(sCurrentSources, ioBim);
}

int16_t isource_LinkKind(int32_t inKind) {
    return family_Link(sCurrentSources, inKind);
}

void isource_LoadKind(int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    family_Load(sCurrentSources, inKind, ioBim);
}

void isource_CurrentACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    family_CurrentAC(sCurrentSources, inKind, ioBim);
}

void isource_LoadForACKind(int32_t inKind, TRANS_PARAM_BIM *ioBim) {
    family_LoadForAC(sCurrentSources, inKind, ioBim);
}

int16_t isource_GetValue(int32_t inIndex, double *outValue) {
    return getDc(sCurrentSources, inIndex, DEVICE_I, outValue);
}

int16_t isource_SetValue(int32_t inIndex, double inValue) {
    return setDc(sCurrentSources, inIndex, DEVICE_I, inValue);
}

T_DeviceInstance *isource_FindByName(const char *inKey) {
    return sourcesFindByName(sCurrentSources, inKey);
}

int16_t isource_HasAcSource() {
    return hasAcSource(sCurrentSources);
}

void isource_GetNextBreakTime(double inTime, double *ioEarliest, int16_t *outFlag) {
    nextBreakTime(sCurrentSources, inTime, ioEarliest, outFlag);
}

int16_t isource_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return createSource(sCurrentSources, ioContext, ioLine);
}

int16_t isource_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sCurrentSources, ioContext, ioLine);
}

T_DeviceInstance *vsource_CreateInternal(const char *inLevelKey, const char *inName,
                                         const char *inNetA, const char *inNetB) {
    T_LineStep step = {};
    step.mLetter = "V";
    step.mKey = KORVA_HashString(gCircuit.mDeviceNames, nullptr, "%s", inName);
    if (step.mKey == nullptr) {
        KORVA_Error("%s: unable to create %s instance name (hash table error)\n", inName, "V");
        return nullptr;
    }
    if (KORVA_HashGetData(gCircuit.mDeviceNames, "%s", step.mKey) != -1) {
        KORVA_Error("%s: duplicate %s instance name already used by an other device\n", step.mKey,
                    "V");
        return nullptr;
    }
    T_DeviceModelEntry *model = findGlobal(DEVICE_V, inLevelKey, step.mKey);
    if (model == nullptr)
        model = model_Create(DEVICE_V, nullptr, inLevelKey, inLevelKey, nullptr, nullptr);
    if (model == nullptr) {
        KORVA_Error("%s: %s model '%s' not found\n", step.mKey, "V", inLevelKey);
        return nullptr;
    }
    int32_t nodeA = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inNetA);
    int32_t nodeB = node_Create(&gCircuit.mAnalogNodes, NODE_SPICE, "%s", inNetB);
    if (nodeA == -1 || nodeB == -1)
        return nullptr;
    auto *source =
        reinterpret_cast<T_VoltageSourceHead *>(device_Allocate(step, sVoltageSources, model));
    if (source == nullptr)
        return nullptr;
    source->mHead.mFlags |= INSTANCE_INTERNAL;
    source->mNodePlus = nodeA;
    source->mNodeMinus = nodeB;
    T_DeviceInstance *instance = &source->mHead;
    return device_GetOperations(instance).mCreateInstance(instance, nullptr, nullptr, 1.0)
               ? instance
               : nullptr;
}
