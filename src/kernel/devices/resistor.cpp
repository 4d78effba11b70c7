// The resistor family (R).
#include "kernel/core/paramvalue.h"
#include "kernel/devices/families.h"
#include "kernel/devices/steps.h"
#include "kernel/netlist/subckt.h"
#include "korva/devices.h"
#include "korva/messages.h"

namespace {

// Keeps the R instances in one table and supplies their creation, elaboration and value access.
// Creation runs the two-terminal steps shared with the diodes and passes them chooseModel, which
// works out from the positional values whether the line names a model. The records hold a
// conductance, not a resistance, so the value methods convert in both directions.
T_DeviceFamily sResistors = {};

constexpr const char *kResistorSyntax[] = {
    "    R<instance> <net> <net> [{name = value}*]\n",
    "    R<instance> <net> <net> <value> [{name = value}*]\n",
    "    R<instance> <net> <net> <model> [{name = value}*]\n",
    "    R<instance> <net> <net> <model> <value> [{name = value}*]\n",
    nullptr,
};

constexpr T_CompanionTexts kSeries = {DEVICE_R, "R", "series"};

// The cast holds only while each record in sResistors begins with T_ResistorInstanceHead. Callers
// must test for null before they touch the record.
T_ResistorInstanceHead *resistorAt(int32_t inIndex) {
    return reinterpret_cast<T_ResistorInstanceHead *>(family_Find(sResistors, inIndex));
}

// A lone positional value is a model or the resistance; of two, the first must be a model.
T_DeviceModelEntry *chooseModel(T_LineStep &ioStep) {
    T_ParamValueArray &values = ioStep.mLine->mParams;
    int32_t positional = paramarray_CountPositional(&values);
    if (positional <= 1)
        return device_OptionalModel(ioStep);
    // No form of the syntax has three positional values, so "R1 a b rmod 1k 5" is refused here
    // before a model is looked up.
    if (positional > 2) {
        device_SyntaxError(ioStep, kResistorSyntax);
        return nullptr;
    }
    T_ParamValue *first = values.mItems[0];
    if (first->mKind == PARAM_FORMULA || first->mKind == PARAM_STATIC_FORMULA) {
        KORVA_Error("%s: invalid %s model name\n", ioStep.mKey, ioStep.mLetter);
        device_SyntaxError(ioStep, kResistorSyntax);
        return nullptr;
    }
    T_DeviceModelEntry *model = device_RequiredModel(ioStep, first->mText);
    // Marks the name as used, so that in "R1 a b rmod 1k" only 1k is left as a positional value.
    // When the lookup fails, the value keeps its kind.
    if (model != nullptr)
        first->mKind = PARAM_CONSUMED;
    return model;
}

} // namespace

DEVICE_FAMILY_DEFINE_BASE(resistor, sResistors)
DEVICE_FAMILY_DEFINE_INIT(resistor, sResistors)
DEVICE_FAMILY_DEFINE_MATCH(resistor, sResistors, DEVICE_R)
DEVICE_FAMILY_DEFINE_LOADS(resistor, sResistors)
DEVICE_FAMILY_DEFINE_SMALL_SIGNAL(resistor, sResistors)
DEVICE_FAMILY_DEFINE_LINK(resistor, sResistors)
DEVICE_FAMILY_DEFINE_LISTING(resistor, sResistors, "* (R) Resistors\n")

int16_t resistor_GetValue(int32_t inIndex, double *outValue) {
    T_ResistorInstanceHead *instance = resistorAt(inIndex);
    if (instance == nullptr)
        return 0;
    *outValue = instance->mConductance != 0.0 ? 1.0 / instance->mConductance : 0.0;
    return 1;
}

int16_t resistor_SetValue(int32_t inIndex, double inValue) {
    T_ResistorInstanceHead *instance = resistorAt(inIndex);
    if (instance == nullptr)
        return 0;
    // Zero is stored as a conductance of 0 instead of being divided by, and resistor_GetValue
    // reads it back as 0; 50 is stored as 0.02.
    instance->mConductance = inValue != 0.0 ? 1.0 / inValue : 0.0;
    return 1;
}

int16_t resistor_Create(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_CreateTwoTerminal(sResistors, ioContext, ioLine, chooseModel);
}

int16_t resistor_Elaborate(T_SubcktDefinition *ioContext, T_DeviceLine *ioLine) {
    return device_Elaborate(sResistors, ioContext, ioLine);
}

T_DeviceInstance *KORVA_CreateResistor(const char *inName, const char *inSuffix, int32_t inNode1,
                                       int32_t inNode2, double inValue) {
    return device_CreateCompanion(sResistors, kSeries, inName, inSuffix, inNode1, inNode2, inValue);
}
