// The diode (D), junction FET (J) and bipolar transistor (Q) families: each needs a model
// card, and its one optional positional value is the area.
#include <string>

#include "kernel/core/model.h"
#include "kernel/core/paramvalue.h"
#include "kernel/devices/families.h"
#include "kernel/devices/steps.h"
#include "kernel/netlist/subckt.h"
#include "korva/messages.h"

namespace {

// Turns D, J and Q lines into instances, with one table for each letter. Diodes take the shared
// two-terminal creation, while J and Q go through createMultiTerminal, which calls the family's
// model chooser, creates the nodes and only then allocates the record. For Q the chooser also
// settles whether the fourth word is a net: it marks the positional value that named the model as
// consumed, and bjtSubstrate reads that mark afterwards, so the two must run in this order.
T_DeviceFamily sDiodes = {};
T_DeviceFamily sJfets = {};
T_DeviceFamily sBjts = {};

constexpr const char *kDiodeSyntax[] = {
    "    D<instance> <net> <net> <model> [<area>] [{name = value}*]\n",
    nullptr,
};
constexpr const char *kJfetSyntax[] = {
    "    J<instance> <net> <net> <net> <model> [<area>] [{name = value}*]\n",
    nullptr,
};
constexpr const char *kBjtSyntax[] = {
    "    Q<instance> <net> <net> <net> <model> {<name> = <value>}*\n",
    "    Q<instance> <net> <net> <net> <model> <area> {<name> = <value>}*\n",
    "    Q<instance> <net> <net> <net> <net> <model> {<name> = <value>}*\n",
    "    Q<instance> <net> <net> <net> <net> <model> <area> {<name> = <value>}*\n",
    nullptr,
};

// The model word that follows the nets, with at most the area as positional value.
T_DeviceModelEntry *modelAfterNets(T_LineStep &ioStep, int32_t inNetCount,
                                   const char *const *inSyntax) {
    // The values are counted before the model is looked up, so a line with too many of them gets
    // the syntax message whatever its model word is.
    if (paramarray_CountPositional(&ioStep.mLine->mParams) > 1) {
        device_SyntaxError(ioStep, inSyntax);
        return nullptr;
    }
    // Words count from 0, so the net count is also the index of the model: in "D1 a k dmod" the
    // nets are words 0 and 1 and the model is word 2.
    return device_RequiredModel(ioStep, ioStep.mLine->mWords[inNetCount]);
}

T_DeviceModelEntry *diodeModel(T_LineStep &ioStep) {
    return modelAfterNets(ioStep, 2, kDiodeSyntax);
}

T_DeviceModelEntry *jfetModel(T_LineStep &ioStep) {
    return modelAfterNets(ioStep, 3, kJfetSyntax);
}

// The fourth word of a Q line is its model unless a positional value names the model; then
// it is the substrate net.
T_DeviceModelEntry *bjtModel(T_LineStep &ioStep) {
    T_ParamValueArray &values = ioStep.mLine->mParams;
    const char *fourth = ioStep.mLine->mWords[3];
    // The count of positional values separates the four Q forms. "Q1 c b e mod" has none and "Q1 c
    // b e sub mod 2" has two, but "Q1 c b e mod 2" and "Q1 c b e sub mod" both have one and need a
    // model lookup to be told apart.
    switch (paramarray_CountPositional(&values)) {
    case 0:
        return device_RequiredModel(ioStep, fourth);
    case 1: {
        // Uses model_Find and not device_RequiredModel because a miss is no failure yet: it means
        // the fourth word is the substrate net and the positional value is the model. On a hit the
        // positional value stays unconsumed as the area.
        T_DeviceModelEntry *model =
            model_Find(&gCircuit.mModels, DEVICE_Q, ioStep.mScope, fourth, ioStep.mKey, -1.0, -1.0);
        if (model != nullptr)
            return model;
        break;
    }
    case 2:
        // With two positional values the first has to be the model name and the second the area,
        // and a formula cannot be a name.
        if (values.mItems[0]->mKind == PARAM_FORMULA ||
            values.mItems[0]->mKind == PARAM_STATIC_FORMULA) {
            KORVA_Error("%s: invalid %s model name\n", ioStep.mKey, ioStep.mLetter);
            device_SyntaxError(ioStep, kBjtSyntax);
            return nullptr;
        }
        break;
    default:
        device_SyntaxError(ioStep, kBjtSyntax);
        return nullptr;
    }
    T_DeviceModelEntry *model = device_RequiredModel(ioStep, values.mItems[0]->mText);
    // The mark does two jobs: it separates the model name from the area, and it tells bjtSubstrate
    // that the fourth word is a net.
    if (model != nullptr)
        values.mItems[0]->mKind = PARAM_CONSUMED;
    return model;
}

// The substrate net: the fourth word when a positional value is the model, else ground; a
// bracketed name loses its brackets.
std::string bjtSubstrate(const T_DeviceLine *inLine) {
    const T_ParamValueArray &values = inLine->mParams;
    // No value, or a first value that is not consumed, means the fourth word was the model, so the
    // substrate goes to net "0".
    if (values.mCount == 0 || values.mItems[0]->mKind != PARAM_CONSUMED)
        return "0";
    std::string net = inLine->mWords[3];
    // The size test comes first because front and back may not be called on an empty string.
    // "[sub]" has 5 characters and gives the 3 from index 1, "sub"; a name with only one of the
    // brackets stays as it is.
    if (net.size() >= 2 && net.front() == '[' && net.back() == ']')
        net = net.substr(1, net.size() - 2);
    return net;
}

// The creation of J and Q: the model, then the nets in order without the self-connection test.
int16_t createMultiTerminal(T_DeviceFamily &ioFamily, T_SubcktDefinition *ioContext,
                            T_DeviceLine *ioLine, T_ModelChoice inChooseModel, int32_t inNetCount) {
    T_LineStep step = device_BeginStep(ioContext, ioLine);
    T_StepOutcome outcome;
    T_DeviceModelEntry *model = device_BeginCreation(step, inChooseModel, &outcome);
    if (model == nullptr)
        return device_StepResult(outcome);
    // Must follow device_BeginCreation, whose model choice sets the mark that bjtSubstrate reads.
    // The string is a local of this method because nets[3] points into it until the nodes are
    // created.
    std::string substrate = ioLine->mKind == DEVICE_Q ? bjtSubstrate(ioLine) : "";
    const char *nets[4] = {ioLine->mWords[0], ioLine->mWords[1], ioLine->mWords[2],
                           substrate.c_str()};
    int32_t nodes[4];
    outcome = device_CreateNodes(step, nets, inNetCount, false, nodes);
    if (outcome != STEP_GO_ON)
        return device_StepResult(outcome);
    T_DeviceInstance *instance = device_Allocate(step, ioFamily, model);
    if (instance == nullptr)
        return 0;
    // J and Q records both begin with their nodes after the head.
    auto *terminals = reinterpret_cast<T_FourNodeInstance *>(instance);
    // The loop stops at the family's own net count: a J fills three nodes and must not write the
    // fourth slot of this view, since only the leading nodes are common to both records.
    for (int32_t i = 0; i < inNetCount; i++)
        terminals->mNodes[i] = nodes[i];
    return 1;
}

} // namespace

DEVICE_FAMILY_DEFINE_BASE(diode, sDiodes)
DEVICE_FAMILY_DEFINE_INIT(diode, sDiodes)
DEVICE_FAMILY_DEFINE_MATCH(diode, sDiodes, DEVICE_D)
DEVICE_FAMILY_DEFINE_LOADS(diode, sDiodes)
DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(diode, sDiodes)
DEVICE_FAMILY_DEFINE_LINK(diode, sDiodes)
DEVICE_FAMILY_DEFINE_LISTING(diode, sDiodes, "* (D) Diodes\n")

double diode_GetArea(int32_t inIndex) {
    // The index goes straight into the table, so the caller must pass one from 0 up to, but not
    // including, the instance count.
    return reinterpret_cast<T_DiodeInstanceHead *>(sDiodes.mInstances[inIndex])->mArea;
}

int16_t diode_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_CreateTwoTerminal(sDiodes, ioContext, ioLine, diodeModel);
}

int16_t diode_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sDiodes, ioContext, ioLine);
}

DEVICE_FAMILY_DEFINE_BASE(jfet, sJfets)
DEVICE_FAMILY_DEFINE_INIT(jfet, sJfets)
DEVICE_FAMILY_DEFINE_MATCH(jfet, sJfets, DEVICE_J)
DEVICE_FAMILY_DEFINE_LOADS(jfet, sJfets)
DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(jfet, sJfets)
DEVICE_FAMILY_DEFINE_LINK(jfet, sJfets)
DEVICE_FAMILY_DEFINE_LISTING(jfet, sJfets, "* (J) Jfet transistors\n")

double jfet_GetArea(int32_t inIndex) {
    return reinterpret_cast<T_JfetInstanceHead *>(sJfets.mInstances[inIndex])->mArea;
}

int16_t jfet_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    // With 3 nets the fourth entry of the net list, which is empty for a J line, is not used.
    return createMultiTerminal(sJfets, ioContext, ioLine, jfetModel, 3);
}

int16_t jfet_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sJfets, ioContext, ioLine);
}

DEVICE_FAMILY_DEFINE_BASE(bjt, sBjts)
DEVICE_FAMILY_DEFINE_INIT(bjt, sBjts)
DEVICE_FAMILY_DEFINE_MATCH(bjt, sBjts, DEVICE_Q)
DEVICE_FAMILY_DEFINE_LOADS(bjt, sBjts)
DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(bjt, sBjts)
DEVICE_FAMILY_DEFINE_LINK(bjt, sBjts)
DEVICE_FAMILY_DEFINE_LISTING(bjt, sBjts, "* (Q) Bipolar transistors\n")

double bjt_GetArea(int32_t inIndex) {
    return reinterpret_cast<T_BipolarInstanceHead *>(sBjts.mInstances[inIndex])->mArea;
}

int16_t bjt_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    // A transistor is given 4 nodes even when its line names three nets: "Q1 c b e mod" connects
    // c, b, e and "0".
    return createMultiTerminal(sBjts, ioContext, ioLine, bjtModel, 4);
}

int16_t bjt_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sBjts, ioContext, ioLine);
}
