// System and mathematical functions inside expressions: each supported call becomes one fixed
// C++ text over the run time's conversions, the simulation time or the C library; argument
// counts and types are checked here, so a unit never meets a call it cannot compile.
#include <cstring>
#include <string>

#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The values and their order carry no meaning, since they are only compared by name. kUnknown has
// no row in kSystemFunctions; it is the answer for a name not found there. A new function needs an
// enumerator here, a row in the table and a case in V2K_SysFunctionCall::emitExpression.
enum sysfunc_Kind {
    kFopen,
    kTime,
    kRealtime,
    kAbstime,
    kStime,
    kBitsToReal,
    kRealToBits,
    kItor,
    kRtoi,
    kSigned,
    kUnsigned,
    kTemperature,
    kVt,
    kUnknown
};

// Names are stored with their leading dollar sign, as getCalledName has to deliver them for a
// match. The search is linear and the names are distinct, so the row order is free.
const struct {
    const char *mName;
    sysfunc_Kind mKind;
} kSystemFunctions[] = {
    {"$fopen", kFopen},
    {"$time", kTime},
    {"$realtime", kRealtime},
    {"$abstime", kAbstime},
    {"$stime", kStime},
    {"$bitstoreal", kBitsToReal},
    {"$realtobits", kRealToBits},
    {"$itor", kItor},
    {"$rtoi", kRtoi},
    {"$signed", kSigned},
    {"$unsigned", kUnsigned},
    {"$temperature", kTemperature},
    {"$vt", kVt},
};

// The match is exact and case-sensitive: $Time is not $time.
sysfunc_Kind sysfunc_KindOf(const char *inName) {
    // strcmp must not be given a null pointer, so a call without a name falls through to kUnknown
    // and is reported with an empty name.
    if (inName != nullptr)
        for (const auto &entry : kSystemFunctions)
            if (std::strcmp(entry.mName, inName) == 0)
                return entry.mKind;
    return kUnknown;
}

// Counts the places in the list, so an element left empty still counts. When there is no list node
// the result is 0, the same as for an empty list.
size_t sysfunc_Count(V2K_Object *inArguments) {
    V2K_Node *list = V2K_AsNode(inArguments);
    return list != nullptr ? list->childCount() : 0;
}

// Null stands for three cases alike: no list, an empty list, and a first element that was left
// empty. Callers that must tell them apart look at the list pointer or the count first.
V2K_Object *sysfunc_First(V2K_Object *inArguments) {
    V2K_Node *list = V2K_AsNode(inArguments);
    return list != nullptr && list->childCount() > 0 ? list->childOrNull(0) : nullptr;
}

// E picks the exception class, and with it whether the source is wrong or merely not supported. As
// the function does not return, callers use the checked value right after it without an else
// branch.
template <class E>
[[noreturn]] void sysfunc_Fail(const V2K_Object *inCall, const std::string &inText) {
    VERILOG_Fail<E>(inCall, (inText + "\n").c_str());
}

// A call of exactly one argument: the messages for a missing list and for more than one
// element.
V2K_Object *sysfunc_OneArgument(V2K_SysFunctionCall *inCall, const char *inName,
                                const char *inMissing, const char *inMore) {
    // The order matters for the message: a missing list first, then too many elements, and last a
    // single element that is empty. What comes back is never null, so callers dereference it
    // without a test.
    V2K_Object *arguments = inCall->getArguments();
    if (arguments == nullptr)
        sysfunc_Fail<VERILOG_Semantic>(inCall, std::string(inName) + ": " + inMissing);
    if (sysfunc_Count(arguments) > 1)
        sysfunc_Fail<VERILOG_Semantic>(inCall, std::string(inName) + ": " + inMore);
    V2K_Object *argument = sysfunc_First(arguments);
    if (argument == nullptr)
        sysfunc_Fail<VERILOG_Semantic>(inCall, std::string(inName) + ": " + inMissing);
    return argument;
}

V2K_Object *sysfunc_Single(V2K_SysFunctionCall *inCall, const char *inName) {
    return sysfunc_OneArgument(inCall, inName, "a parameter is expected",
                               "only one parameter is expected");
}

// Tests the pointer and not the count, so a list object without elements is refused as well.
void sysfunc_NoArgument(V2K_SysFunctionCall *inCall, const char *inName) {
    if (inCall->getArguments() != nullptr)
        sysfunc_Fail<VERILOG_Semantic>(inCall,
                                       std::string(inName) + ": does not expect any argument");
}

// Each caller here has already ruled out a null node with a message of its own; the test is a last
// guard before the dereference.
void sysfunc_Emit(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    if (inNode == nullptr)
        VERILOG_NotSupported(nullptr);
    inNode->emitExpression(ioContext);
}

// Writes two closing parentheses: one for vbtScaleFromSec and one for the wrapper that the caller
// has left open. A caller must therefore have written exactly one opening, such as "vdtTime(", and
// must add nothing after it.
void sysfunc_ScaledTime(VERILOG_GenerationContext &ioContext, int inUnit, int inPrecision) {
    PrintfContext(ioContext, "vbtScaleFromSec(KORVA_ACTIVE_SOLVER_SIMULATION_TIME, %d, %d))",
                  inUnit, inPrecision);
}

// Without an argument the time is scaled by the module's own unit and precision; with one, the
// constant's text gives the unit. The argument has to be a literal value because the unit is
// worked out here, during generation, and not in the generated code.
void sysfunc_Realtime(VERILOG_GenerationContext &ioContext, V2K_SysFunctionCall *inCall) {
    PrintfContext(ioContext, "vdtRealTime(");
    V2K_Object *arguments = inCall->getArguments();
    if (arguments == nullptr) {
        sysfunc_ScaledTime(ioContext, ioContext.mTimeUnit, ioContext.mTimePrecision);
        return;
    }
    if (sysfunc_Count(arguments) > 1)
        sysfunc_Fail<VERILOG_Semantic>(inCall, "$realtime: does not expect more than one argument");
    V2K_Object *argument = sysfunc_First(arguments);
    if (argument == nullptr || argument->kind() != V2K_VALUE)
        sysfunc_Fail<VERILOG_Semantic>(inCall, "$realtime: unexpected argument type");
    // A constant without text becomes an empty string, because a std::string must not be built
    // from a null pointer.
    const V2K_ConstValue *value = static_cast<V2K_Value *>(argument)->value();
    std::string text = value != nullptr && value->text() != nullptr ? value->text() : "";
    int16_t unit = 0;
    // Only VERILOG_InternalError is turned into a message at the call; other exceptions pass
    // through unchanged.
    try {
        unit = VERILOG_ParseTimeUnit(text.c_str());
    } catch (const VERILOG_InternalError &) {
        // The conversion's own message names no place in the source.
        sysfunc_Fail<VERILOG_Semantic>(inCall, "$realtime: '" + text + "' is not a time unit");
    }
    // The module's precision is not used on this path: it goes with the module's unit, and here
    // the call has named its own.
    sysfunc_ScaledTime(ioContext, unit, 15);
}

// Maps functionCode() to the C++ function to write. The names can differ from the Verilog ones:
// code 79 is ln in the source and becomes log, while 80 is log in the source and becomes log10.
// The first matching row decides, so a code may appear only once.
const struct {
    int mCode;
    const char *mFunction;
    // The message of a wrong argument count.
    const char *mCountError;
    // The exact count wanted. It has to be 1 or 2, as V2K_MathFuncCall::emitExpression can write
    // only these two shapes.
    int mArguments;
} kMathFunctions[] = {
    {73, "fabs", "abs function needs 1 parameter", 1},
    {74, "ceil", "ceil function needs 1 parameter", 1},
    {75, "exp", "exp function needs 1 parameter", 1},
    {76, "floor", "floor function needs 1 parameter", 1},
    {79, "log", "ln function needs 1 parameter", 1},
    {80, "log10", "log function needs 1 parameter", 1},
    {84, "sqrt", "sqrt function needs 1 parameter", 1},
    {85, "acos", "acos function needs 1 parameter", 1},
    {87, "asin", "asin function needs 1 parameter", 1},
    {89, "atan", "atan function needs 1 parameter", 1},
    {92, "cos", "cos function needs 1 parameter", 1},
    {93, "cosh", "cosh function needs 1 parameter", 1},
    {94, "sin", "sin function needs 1 parameter", 1},
    {95, "sinh", "sinh function needs 1 parameter", 1},
    {96, "tan", "tan function needs 1 parameter", 1},
    {97, "tanh", "tanh function needs 1 parameter", 1},
    {77, "_hypot", "_hypot function needs 2 parameters", 2},
    {81, "__max", "Max function needs 2 parameters", 2},
    {82, "__min", "Min function needs 2 parameters", 2},
    {83, "pow", "Pow function needs 2 parameters", 2},
    {90, "atan2", "atan2 function needs 2 parameters", 2},
};

// Consulted only after kMathFunctions has no row for the code, so that these functions are refused
// by name instead of as an internal error.
const struct {
    int mCode;
    const char *mName;
} kUnsupportedMath[] = {{86, "acosh"}, {88, "asinh"}, {91, "atanh"}};

} // namespace

void V2K_SysFunctionCall::emitExpression(VERILOG_GenerationContext &ioContext) {
    const char *name = getCalledName();
    V2K_Object *arguments = getArguments();
    // Each case either returns after writing its text or fails, and only kUnknown breaks out to
    // the failure after the switch. A new case that forgets its return would run on into the next
    // one or into that failure.
    switch (sysfunc_KindOf(name)) {
    case kFopen:
        PrintfContext(ioContext, "vdtInteger(vbtSystTF::smFopen(");
        ioContext.printScalar(sysfunc_Single(this, "$fopen"), 0);
        PrintfContext(ioContext, "))");
        return;
    case kItor:
        PrintfContext(ioContext, "vdtReal(");
        ioContext.printScalar(sysfunc_Single(this, "$itor"), 2);
        PrintfContext(ioContext, ")");
        return;
    case kRtoi: {
        V2K_Object *argument = sysfunc_Single(this, "$rtoi");
        // An integer is refused rather than converted: $rtoi of it is a mistake in the source.
        if (!argument->isReal())
            sysfunc_Fail<VERILOG_Semantic>(this, "$rtoi: only real parameters are allowed");
        // The inner parentheses make mToDouble apply to the whole argument: for a + b the text is
        // vdtInteger((a + b).mToDouble(), TRUNC), where without them only b would be converted.
        PrintfContext(ioContext, "vdtInteger((");
        sysfunc_Emit(ioContext, argument);
        PrintfContext(ioContext, ").mToDouble(), TRUNC)");
        return;
    }
    case kRealToBits: {
        V2K_Object *argument = sysfunc_OneArgument(this, "$realtobits", "one parameter is expected",
                                                   "only one parameter is expected");
        if (!argument->isReal())
            sysfunc_Fail<VERILOG_Semantic>(this, "$realtobits: only real parameter is allowed");
        PrintfContext(ioContext, "vbtSystTF::smRealToBits(");
        ioContext.printScalar(argument, 3);
        PrintfContext(ioContext, ")");
        return;
    }
    case kBitsToReal: {
        V2K_Object *argument = sysfunc_Single(this, "$bitstoreal");
        PrintfContext(ioContext, "vbtSystTF::smBitsToReal(");
        sysfunc_Emit(ioContext, argument);
        PrintfContext(ioContext, ".mToInt64())");
        return;
    }
    case kSigned:
    case kUnsigned: {
        // Both labels share this code, so the kind is looked up again; it decides the name used in
        // messages and the last constructor argument.
        bool isSigned = sysfunc_KindOf(name) == kSigned;
        V2K_Object *argument = sysfunc_Single(this, isSigned ? "$signed" : "$unsigned");
        PrintfContext(ioContext, "vdtLogicVector<vdtLogic>(");
        sysfunc_Emit(ioContext, argument);
        PrintfContext(ioContext, isSigned ? ", SIGNED)" : ", UNSIGNED)");
        return;
    }
    case kTime:
    case kStime:
        sysfunc_NoArgument(this, name);
        // The wrapper opened here is closed by sysfunc_ScaledTime.
        PrintfContext(ioContext, sysfunc_KindOf(name) == kTime ? "vdtTime(" : "vdtSTime(");
        sysfunc_ScaledTime(ioContext, ioContext.mTimeUnit, ioContext.mTimePrecision);
        return;
    case kRealtime:
        sysfunc_Realtime(ioContext, this);
        return;
    case kAbstime:
        sysfunc_NoArgument(this, name);
        // Unlike $time, the simulation time is passed on as it is, without scaling to the module's
        // unit.
        PrintfContext(ioContext, "vdtReal(KORVA_ACTIVE_SOLVER_SIMULATION_TIME)");
        return;
    case kTemperature:
        // The sum is formed in the generated code, so it follows the temperature at run time: 27
        // from KORVA_GetTemperature gives 300.15.
        PrintfContext(ioContext, "vdtReal(KORVA_GetTemperature() + 273.15)");
        return;
    case kVt:
        // The two constants have a ratio of about 8.617e-5. Without an argument a temperature of
        // 27 gives 300.15 times that, about 0.02586. With an argument no 273.15 is added, so the
        // caller has to pass 300.15 for the same result.
        if (arguments == nullptr) {
            PrintfContext(ioContext, "vdtReal((KORVA_GetTemperature() + 273.15) * 1.3806226e-23 "
                                     "/ 1.6021918e-19)");
            return;
        }
        if (sysfunc_Count(arguments) != 1 || sysfunc_First(arguments) == nullptr)
            sysfunc_Fail<VERILOG_Unsupported>(this,
                                              "argument number of $vt system function is 0 or 1");
        sysfunc_Emit(ioContext, sysfunc_First(arguments));
        PrintfContext(ioContext, " * vdtReal(1.3806226e-23 / 1.6021918e-19)");
        return;
    case kUnknown:
        break;
    }
    sysfunc_Fail<VERILOG_Unsupported>(this, std::string("system function '") +
                                                (name != nullptr ? name : "") +
                                                "' not yet supported");
}

void V2K_MathFuncCall::emitExpression(VERILOG_GenerationContext &ioContext) {
    // This opening is closed by the last parenthesis of either shape below.
    PrintfContext(ioContext, "vdtReal(");
    int code = functionCode();
    for (const auto &entry : kMathFunctions) {
        if (entry.mCode != code)
            continue;
        V2K_Object *arguments = getArguments();
        V2K_Node *list = V2K_AsNode(arguments);
        size_t count = sysfunc_Count(arguments);
        // A list of more than one element is refused here rather than left to the unit's C++
        // compiler, which would report it against generated text.
        if (count != static_cast<size_t>(entry.mArguments))
            sysfunc_Fail<VERILOG_Semantic>(this, entry.mCountError);
        // An element left empty is part of the count, so it needs its own test. The list cannot be
        // null here, since the count has just matched 1 or 2.
        for (size_t i = 0; i < count; i++)
            if (list->childOrNull(i) == nullptr)
                sysfunc_Fail<VERILOG_Semantic>(this, entry.mCountError);
        if (count == 1) {
            PrintfContext(ioContext, "%s(", entry.mFunction);
            ioContext.printScalar(list->childOrNull(0), 3);
            PrintfContext(ioContext, "))");
            return;
        }
        // Code 83 with a and b gives vdtReal(pow((a).mToDouble(), (b).mToDouble())); the last two
        // parentheses close pow and vdtReal.
        PrintfContext(ioContext, "%s((", entry.mFunction);
        sysfunc_Emit(ioContext, list->childOrNull(0));
        PrintfContext(ioContext, ").mToDouble(), (");
        sysfunc_Emit(ioContext, list->childOrNull(1));
        PrintfContext(ioContext, ").mToDouble()))");
        return;
    }
    for (const auto &entry : kUnsupportedMath)
        if (entry.mCode == code)
            sysfunc_Fail<VERILOG_Unsupported>(this, std::string(entry.mName) +
                                                        " function: not yet supported");
    // A code in neither table does not come from a mistake in the Verilog source, hence the
    // different exception class.
    sysfunc_Fail<VERILOG_InternalError>(this, "internal error : Bad node type");
}
