// The MOS transistor family (M): models chosen by the instance's width and length among the
// bins of a name, and instances checked against the bin they got.
#include <strings.h>

#include <algorithm>

#include "kernel/core/model.h"
#include "kernel/core/paramvalue.h"
#include "kernel/devices/families.h"
#include "kernel/devices/steps.h"
#include "kernel/netlist/subckt.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

// Creates and elaborates MOS transistors, counts their operating regions and reports or changes
// their sizes. Creation evaluates W, L and M first, because the multiplicity test and the search
// for a model bin depend on them, then settles the model and the nodes and allocates the instance
// last. Elaboration finds that instance again, builds it, and warns if its size lies outside the
// limits of a binned model. All of this works on the one table sMos.
T_DeviceFamily sMos = {};

// An absolute margin in the unit of W and L. For a width of 1e-6 it allows about two parts in ten
// billion, enough to absorb rounding in an evaluated size.
constexpr double kSizeTolerance = 2.220446049250313e-16; // 2^-52
// Start value of the searches for the smallest and largest size. Without any transistor it comes
// back unchanged: 1e99 for a minimum, -1e99 for a maximum.
constexpr double kNoExtreme = 1e99;

// The two forms differ by an optional fifth net before the model. The null entry ends the list.
constexpr const char *kSyntax[] = {
    "    M<instance> <net> <net> <net> <net> <model> {<name> = <value>}*\n",
    "    M<instance> <net> <net> <net> <net> <net> <model> {<name> = <value>}*\n",
    nullptr,
};

// Indexes the table directly, so the caller must pass an index from 0 to the instance count less
// one.
T_MosInstanceHead *mosAt(int32_t inIndex) {
    return reinterpret_cast<T_MosInstanceHead *>(sMos.mInstances[inIndex]);
}

// What a line gets when it leaves a value out. A missing W or L is searched for as 0, which is not
// the negative size that turns binning off.
struct T_Geometry {
    double mWidth = 0.0;
    double mLength = 0.0;
    double mMultiplicity = 1.0;
};

// W, L and M of the line, each its last value; false after the evaluation error.
bool evaluateGeometry(const T_LineStep &inStep, T_Geometry &outGeometry) {
    bool failed = false;
    T_ParamValueArray &values = inStep.mLine->mParams;
    // The loop goes on after a failed value, so one pass covers all the bad ones. A repeated name
    // overwrites the earlier value: "W=1 W=2" gives 2.
    for (int32_t i = 0; i < values.mCount; i++) {
        T_ParamValue *value = values.mItems[i];
        // Values without a name are the fifth net and the model, which mos_Create handles.
        if (value->mName == nullptr || value->mKind == PARAM_EMPTY || value->mKind == PARAM_TEXT)
            continue;
        double *target = strcasecmp(value->mName, "W") == 0   ? &outGeometry.mWidth
                         : strcasecmp(value->mName, "L") == 0 ? &outGeometry.mLength
                         : strcasecmp(value->mName, "M") == 0 ? &outGeometry.mMultiplicity
                                                              : nullptr;
        if (target != nullptr && !device_EvaluateValue(inStep, value, target))
            failed = true;
    }
    if (failed)
        KORVA_Error("%s: unable to create %s instance (parameter evaluation error)\n", inStep.mKey,
                    inStep.mLetter);
    return !failed;
}

// The bin of the named model that fits the geometry; null after the messages and the listing
// of the bins of that name.
T_DeviceModelEntry *findBin(T_LineStep &ioStep, T_ParamValue *ioModel, const T_Geometry &inSize,
                            bool inWithSize) {
    T_DeviceModelEntry *model =
        model_Find(&gCircuit.mModels, DEVICE_M, ioStep.mScope, ioModel->mText, ioStep.mKey,
                   inSize.mWidth, inSize.mLength);
    if (model != nullptr) {
        // Marks the value as used up by the model name, so that it is not taken for a parameter
        // later.
        ioModel->mKind = PARAM_CONSUMED;
        return model;
    }
    if (inWithSize) {
        // Each size has its own buffer because both texts are needed in the same message.
        char width[64];
        char length[64];
        KORVA_Error("%s: unknown %s model '%s' for device (w = %s, l = %s)\n", ioStep.mKey,
                    ioStep.mLetter, ioModel->mText, KORVA_ConvertE3toK(inSize.mWidth, width, -1),
                    KORVA_ConvertE3toK(inSize.mLength, length, -1));
    } else {
        KORVA_Error("%s: unknown %s model '%s'\n", ioStep.mKey, ioStep.mLetter, ioModel->mText);
    }
    model_ReportMissing(&gCircuit.mModels, DEVICE_M, ioStep.mScope, ioModel->mText);
    return nullptr;
}

// Passed to the operating point listing as a callback. It counts anew on each call, so the totals
// match the regions at that moment.
void writeRegionCounts() {
    int32_t off = 0;
    int32_t sub = 0;
    int32_t lin = 0;
    int32_t sat = 0;
    mos_CountRegions(&off, &sub, &lin, &sat);
    KORVA_Message("\n");
    KORVA_Message("OFF: %4d\n", off);
    KORVA_Message("SUB: %4d\n", sub);
    KORVA_Message("LIN: %4d\n", lin);
    KORVA_Message("SAT: %4d\n", sat);
}

// Both ends belong to the bin. With limits of 1e-6 and 1e-5 a width of 1e-5 fits, while 1.1e-5
// lies outside.
bool outsideBin(const T_MosInstanceHead *inInstance, const T_MosModelHead *inModel) {
    return inInstance->mWGiven < inModel->mWmin - kSizeTolerance ||
           inInstance->mWGiven > inModel->mWmax + kSizeTolerance ||
           inInstance->mLGiven < inModel->mLmin - kSizeTolerance ||
           inInstance->mLGiven > inModel->mLmax + kSizeTolerance;
}

void reportSizeMismatch(const T_LineStep &inStep, const T_MosInstanceHead *inInstance,
                        const T_DeviceModelEntry *inEntry) {
    const auto *model = reinterpret_cast<const T_MosModelHead *>(inEntry->mModel);
    // The result tells whether the warning was issued; if not, the lines with the sizes are left
    // out too.
    if (!KORVA_TypedWarning(WARNING_DEVGEO, "%s: size mismatch using %s model '%s'\n", inStep.mKey,
                            inStep.mLetter, inEntry->mName))
        return;
    char text[6][64];
    KORVA_Message("      w    = %-10s l    = %-10s\n",
                  KORVA_ConvertE3toK(inInstance->mWGiven, text[0], -1),
                  KORVA_ConvertE3toK(inInstance->mLGiven, text[1], -1));
    KORVA_Message("      wmin = %-10s wmax = %-10s lmin = %-10s lmax = %-10s\n",
                  KORVA_ConvertE3toK(model->mWmin, text[2], -1),
                  KORVA_ConvertE3toK(model->mWmax, text[3], -1),
                  KORVA_ConvertE3toK(model->mLmin, text[4], -1),
                  KORVA_ConvertE3toK(model->mLmax, text[5], -1));
}

// Carries a running result through the table. For widths 2 and 5 the minimum goes from 1e99 to 2
// and stays there.
template <typename F> double extreme(double inStart, F inPick) {
    double result = inStart;
    for (int32_t i = 0; i < sMos.mCount; i++)
        result = inPick(result, mosAt(i));
    return result;
}

} // namespace

DEVICE_FAMILY_DEFINE_BASE(mos, sMos)
DEVICE_FAMILY_DEFINE_INIT(mos, sMos)
DEVICE_FAMILY_DEFINE_MATCH(mos, sMos, DEVICE_M)
DEVICE_FAMILY_DEFINE_LOADS(mos, sMos)
DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(mos, sMos)
DEVICE_FAMILY_DEFINE_LINK(mos, sMos)

int16_t mos_ListOperatingPoints(double *inVt, int16_t inOption) {
    return family_ListOperatingPoints(sMos, "* (M) Mos transistors\n", inVt, inOption,
                                      writeRegionCounts);
}

double mos_GetWidth(int32_t inIndex) {
    return mosAt(inIndex)->mWGiven;
}

double mos_GetLength(int32_t inIndex) {
    return mosAt(inIndex)->mLGiven;
}

// Changes the size in the instance only. The model bin chosen at creation stays, and the size
// check of mos_Elaborate is not repeated.
void mos_SetWidth(int32_t inIndex, double inWidth) {
    mosAt(inIndex)->mWGiven = inWidth;
}

void mos_SetLength(int32_t inIndex, double inLength) {
    mosAt(inIndex)->mLGiven = inLength;
}

double mos_GetMinWidth() {
    return extreme(kNoExtreme, [](double inSoFar, const T_MosInstanceHead *inMos) {
        return std::min(inSoFar, inMos->mWGiven);
    });
}

double mos_GetMaxWidth() {
    return extreme(-kNoExtreme, [](double inSoFar, const T_MosInstanceHead *inMos) {
        return std::max(inSoFar, inMos->mWGiven);
    });
}

double mos_GetMinLength() {
    return extreme(kNoExtreme, [](double inSoFar, const T_MosInstanceHead *inMos) {
        return std::min(inSoFar, inMos->mLGiven);
    });
}

double mos_GetMaxLength() {
    return extreme(-kNoExtreme, [](double inSoFar, const T_MosInstanceHead *inMos) {
        return std::max(inSoFar, inMos->mLGiven);
    });
}

// All four pointers are written at once, so none may be null.
void mos_CountRegions(int32_t *outOff, int32_t *outSub, int32_t *outLin, int32_t *outSat) {
    *outOff = *outSub = *outLin = *outSat = 0;
    for (int32_t i = 0; i < sMos.mCount; i++) {
        switch (mosAt(i)->mRegion) {
        case MOS_REGION_OFF:
            (*outOff)++;
            break;
        case MOS_REGION_LIN:
            (*outLin)++;
            break;
        case MOS_REGION_SUB:
            (*outSub)++;
            break;
        case MOS_REGION_SAT:
            (*outSat)++;
            break;
        // A transistor with another region value is in none of the totals, so their sum can be
        // less than the number of transistors.
        default:
            break;
        }
    }
}

int16_t mos_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    T_LineStep step = device_BeginStep(ioContext, ioLine);
    if (!device_RegisterKey(step))
        return 0;
    T_Geometry size;
    if (!evaluateGeometry(step, size))
        return 0;
    // Comes before the nodes and the instance, so a line that stops here leaves neither behind.
    T_StepOutcome outcome = device_TestMultiplicity(step, size.mMultiplicity);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    T_ParamValueArray &values = ioLine->mParams;
    // The four regular nets are words of the line and do not count here. "M1 d g s b nmos W=1" has
    // one positional value, the model; "M1 d g s b t nmos W=1" has two, the fifth net and the
    // model.
    int32_t positional = paramarray_CountPositional(&values);
    if (positional != 1 && positional != 2)
        return device_SyntaxError(step, kSyntax);
    // The model is the last positional value, at index 0 or 1. Its sizes appear in an error
    // message only in the form with four nets.
    T_DeviceModelEntry *model = findBin(step, values.mItems[positional - 1], size, positional == 1);
    if (model == nullptr)
        return 0;
    const char *nets[5] = {ioLine->mWords[0], ioLine->mWords[1], ioLine->mWords[2],
                           ioLine->mWords[3], nullptr};
    if (positional == 2) {
        nets[4] = values.mItems[0]->mText;
        values.mItems[0]->mKind = PARAM_CONSUMED;
    }
    // The fifth entry stays -1 in the form with four nets, which marks the missing node in
    // mFifthNode.
    int32_t nodes[5] = {-1, -1, -1, -1, -1};
    // The nodes are created only after a model was found, so an unknown model adds none to the
    // circuit.
    outcome = device_CreateNodes(step, nets, positional == 2 ? 5 : 4, false, nodes);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    auto *instance = reinterpret_cast<T_MosInstanceHead *>(device_Allocate(step, sMos, model));
    if (instance == nullptr)
        return 0;
    // The nodes come in the order of the nets on the line, so "M1 d g s b nmos" makes d the drain
    // and b the bulk.
    instance->mDrain = nodes[0];
    instance->mGate = nodes[1];
    instance->mSource = nodes[2];
    instance->mBulk = nodes[3];
    instance->mFifthNode = nodes[4];
    return 1;
}

int16_t mos_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    T_LineStep step = device_BeginStep(ioContext, ioLine);
    T_DeviceInstance *instance = nullptr;
    T_StepOutcome outcome = device_FindCreated(step, sMos, &instance);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    // Must precede the size check, which reads the given width and length; mos_Create does not set
    // them.
    if (!device_CreateInstance(step, sMos, instance))
        return 0;
    const T_DeviceModelEntry *entry = instance->mModel->mEntry;
    auto *mos = reinterpret_cast<T_MosInstanceHead *>(instance);
    // The flag is tested first, so the limits are read only from a binned model. A mismatch is
    // just a warning, and the step still succeeds.
    if ((entry->mFlags & MODEL_BINNED) != 0 &&
        outsideBin(mos, reinterpret_cast<const T_MosModelHead *>(entry->mModel)))
        reportSizeMismatch(step, mos, entry);
    return 1;
}
