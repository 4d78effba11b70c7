// The table of korva/automation_methods.h expanded into records.
#include "hosts/automation/methods.h"

#include <strings.h>

#include <cstring>

#include "korva/automation.h"

namespace {

#define KA_DIRECTION_IN PARAMETER_IN
#define KA_DIRECTION_OUT PARAMETER_OUT
#define KA_DIRECTION_INOUT PARAMETER_INOUT
#define KA_DIRECTION_RESULT PARAMETER_RESULT
// Turns one table entry into an initializer: IN, SHORT and a name x give {PARAMETER_IN,
// KIND_SHORT, "x"} and a comma. The kind's word in the table must therefore match an enumerator.
#define KA_RECORD(direction, kind, name) {KA_DIRECTION_##direction, KIND_##kind, #name},

// First pass over the table: one array of records per method. The closing record keeps the array
// legal for a method without parameters.
#define KORVA_AUTOMATION_METHOD(dispid, name, help, ...)                                           \
    const T_AutomationParameter kParameters_##name[] = {                                           \
        KORVA_AUTOMATION_FOR_EACH(KA_RECORD, __VA_ARGS__){PARAMETER_IN, KIND_SHORT, nullptr}};
#include "korva/automation_methods.h"
#undef KORVA_AUTOMATION_METHOD

// The sentinel each parameter list ends with is not counted.
#define KORVA_AUTOMATION_METHOD(dispid, name, help, ...)                                           \
    {dispid, #name, help, kParameters_##name,                                                      \
     static_cast<int32_t>(sizeof kParameters_##name / sizeof kParameters_##name[0]) - 1},
// Second pass over the same table, pointing each method at its array. Two parameters make three
// records, so mCount becomes 2.
const T_AutomationMethod kMethods[] = {
#include "korva/automation_methods.h"
};
#undef KORVA_AUTOMATION_METHOD

constexpr int32_t kMethodCount = static_cast<int32_t>(sizeof kMethods / sizeof kMethods[0]);

} // namespace

const T_AutomationMethod *automation_Methods() {
    return kMethods;
}

int32_t automation_MethodCount() {
    return kMethodCount;
}

// The DISPID is used directly as the index, so the table must list its methods in DISPID order
// from 0 without gaps.
const T_AutomationMethod *automation_MethodOf(int32_t inDispid) {
    return inDispid >= 0 && inDispid < kMethodCount ? &kMethods[inDispid] : nullptr;
}

// Tries the names one after the other; inName must not be null.
const T_AutomationMethod *automation_FindMethod(const char *inName) {
    for (const T_AutomationMethod &method : kMethods)
        if (strcasecmp(method.mName, inName) == 0)
            return &method;
    return nullptr;
}

bool automation_IsInput(const T_AutomationParameter &inParameter) {
    return inParameter.mDirection == PARAMETER_IN || inParameter.mDirection == PARAMETER_INOUT;
}

// Everything but a plain [in] comes back, the result included. An [in,out] parameter counts as
// both input and output.
bool automation_IsOutput(const T_AutomationParameter &inParameter) {
    return inParameter.mDirection != PARAMETER_IN;
}

// The role is recognised by the exact parameter name, so renaming one of these in the table would
// cut the arrays off from their length.
bool automation_IsSize(const T_AutomationParameter &inParameter) {
    return inParameter.mDirection == PARAMETER_IN &&
           (strcmp(inParameter.mName, "inBufferSize") == 0 ||
            strcmp(inParameter.mName, "inMaxLen") == 0 || strcmp(inParameter.mName, "inSize") == 0);
}

// The first match counts if a method has several.
int32_t automation_SizeIndex(const T_AutomationMethod &inMethod) {
    for (int32_t i = 0; i < inMethod.mCount; i++)
        if (automation_IsSize(inMethod.mParameters[i]))
            return i;
    return -1;
}

const char *automation_DirectionName(T_ParameterDirection inDirection) {
    // Indexed by the enumerator, so the order must follow T_ParameterDirection. The result reads
    // as "out" like any other output.
    static const char *const kNames[] = {"in", "out", "in,out", "out"};
    return kNames[inDirection];
}

const char *automation_KindName(T_ParameterKind inKind) {
    // In the order of T_ParameterKind; a new kind needs its name at the same position.
    static const char *const kNames[] = {"short", "long",   "double",  "byte",
                                         "text",  "handle", "double[]"};
    return kNames[inKind];
}
