// Formula parsing: the parse state, the name tables of functions and electrical references,
// and the rule actions that build the expression tree. Messages of the rules and of the
// scanner overwrite the error buffer; the parser's own syntax errors only fill an empty one, so
// the most precise message wins.
#include "kernel/core/formula_parse.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <strings.h>

#include "kernel/core/circuit.h"
#include "korva/messages.h"

// Turns formula text into an expression tree. formula_ParseText fills gFormulaParse, starts the
// scanner and runs the parser; the rule actions then read scope, bindings and text from that
// global, look names up in the tables and allocate nodes around operands that are already built.
// formula_Accept leaves the finished Formula in mResult, where formula_ParseText picks it up
// before clearing the state. Because the state is global, one parse must end before the next
// begins.
T_FormulaParse gFormulaParse;

namespace {

constexpr int32_t kInternalErrorSize = 1024;
char sInternalError[kInternalErrorSize];

struct T_FunctionName {
    const char *mName;
    T_FormulaCode mCode;
};

// LOG is not here: its meaning depends on the SPICE dialect.
const T_FunctionName kFunctions[] = {
    {"AND", FORMULA_AND},
    {"OR", FORMULA_OR},
    {"NOT", FORMULA_NOT},
    {"ABS", FORMULA_ABS},
    {"ACOS", FORMULA_ACOS},
    {"ARCCOS", FORMULA_ACOS},
    {"AGAUSS", FORMULA_AGAUSS},
    {"ASIN", FORMULA_ASIN},
    {"ARCSIN", FORMULA_ASIN},
    {"ATAN", FORMULA_ATAN},
    {"ARCTAN", FORMULA_ATAN},
    {"AUNIF", FORMULA_AUNIF},
    {"CONJ", FORMULA_CONJ},
    {"COS", FORMULA_COS},
    {"COSH", FORMULA_COSH},
    {"D", FORMULA_DERIV},
    {"DDT", FORMULA_DERIV},
    {"DERIV", FORMULA_DERIV},
    {"DB", FORMULA_DB},
    {"MAGDB", FORMULA_DB},
    {"EVAL", FORMULA_EVAL},
    {"EXP", FORMULA_EXP},
    {"FREQ", FORMULA_FREQ},
    {"G", FORMULA_GROUPDELAY},
    {"GROUPDELAY", FORMULA_GROUPDELAY},
    {"GAUSS", FORMULA_GAUSS},
    {"IM", FORMULA_IMAG},
    {"IMG", FORMULA_IMAG},
    {"IMAG", FORMULA_IMAG},
    {"INT", FORMULA_INT},
    {"LN", FORMULA_LN},
    {"LOG10", FORMULA_LOG10},
    {"MIN", FORMULA_MIN},
    {"DMIN", FORMULA_MIN},
    {"M", FORMULA_MAG},
    {"MAG", FORMULA_MAG},
    {"MAGNITUDE", FORMULA_MAG},
    {"MAX", FORMULA_MAX},
    {"DMAX", FORMULA_MAX},
    {"MOD", FORMULA_MOD},
    {"FMOD", FORMULA_MOD},
    {"P", FORMULA_PHASE},
    {"PHASE", FORMULA_PHASE},
    {"P10", FORMULA_P10},
    {"POW", FORMULA_POW},
    {"PWR", FORMULA_PWR},
    {"R", FORMULA_REAL},
    {"RE", FORMULA_REAL},
    {"REAL", FORMULA_REAL},
    {"S", FORMULA_INTEGRAL},
    {"IDT", FORMULA_INTEGRAL},
    {"SGN", FORMULA_SGN},
    {"SIGN", FORMULA_SIGN},
    {"SIN", FORMULA_SIN},
    {"SINH", FORMULA_SINH},
    {"SQR", FORMULA_SQR},
    {"SQRT", FORMULA_SQRT},
    {"TAN", FORMULA_TAN},
    {"TANH", FORMULA_TANH},
    {"TIME", FORMULA_TIME},
    {"TRUNC", FORMULA_TRUNC},
    {"UNIF", FORMULA_UNIF},
    {"VALIF", FORMULA_VALIF},
    {"X", FORMULA_X},
};

// The position in this array is the kind that formula_LookupElectrical returns, and one past the
// end, 9, means no match. kVoltage, kInternalVariable and the test against 9 in scanName rely on
// that, so they must change together with the array.
const char *const kElectrical[] = {"V", "I", "IB", "IC", "ID", "IE", "IG", "IS", "IN"};
constexpr int32_t kVoltage = 0;
constexpr int32_t kInternalVariable = 8;

void outOfMemory() {
    formula_ParseError("unable to parse formula '%s' (out of memory)\n", gFormulaParse.mText);
}

// Builds a node with new, reporting when memory ran out.
template <typename T, typename... A> FormulaNode *make(A... inArguments) {
    // With nothrow a failed allocation gives null and the constructor does not run, so the
    // operands still belong to the caller, which has to delete them.
    FormulaNode *node = new (std::nothrow) T(inArguments...);
    if (node == nullptr)
        outOfMemory();
    return node;
}

void deleteAll(int inCount, FormulaNode **inNodes) {
    for (int i = 0; i < inCount; i++)
        delete inNodes[i];
}

// The node a call builds with its argument count; null when memory ran out (after a message) or
// when the count does not fit the function (outFits false).
FormulaNode *callNode(T_FormulaCode inCode, int inCount, FormulaNode **inArguments, bool *outFits) {
    FormulaNode **a = inArguments;
    *outFits = true;
    // Each accepted count places exactly that many arguments in the node, so none is left without
    // an owner. A count that fits no branch breaks out to the shared exit, and the arguments
    // remain the caller's to delete.
    switch (inCode) {
    case FORMULA_AND:
    case FORMULA_OR:
    case FORMULA_MIN:
    case FORMULA_MAX:
    case FORMULA_POW:
    case FORMULA_PWR:
        if (inCount == 2)
            return make<FormulaBinaryNode>(static_cast<int32_t>(inCode), a[0], a[1]);
        break;
    // One or two arguments under the same code; the node class tells the forms apart. MOD(a,b)
    // becomes a binary node, MOD(a) a unary one.
    case FORMULA_MOD:
    case FORMULA_SIGN:
        if (inCount == 2)
            return make<FormulaBinaryNode>(static_cast<int32_t>(inCode), a[0], a[1]);
        if (inCount == 1)
            return make<FormulaUnaryNode>(static_cast<int32_t>(inCode), a[0]);
        break;
    case FORMULA_AGAUSS:
    case FORMULA_GAUSS:
        if (inCount == 3)
            return make<FormulaTernaryNode>(static_cast<int32_t>(inCode), a[0], a[1], a[2]);
        if (inCount == 4)
            return make<FormulaQuaternaryNode>(static_cast<int32_t>(inCode), a[0], a[1], a[2],
                                               a[3]);
        break;
    case FORMULA_AUNIF:
    case FORMULA_UNIF:
        if (inCount == 2)
            return make<FormulaBinaryNode>(static_cast<int32_t>(inCode), a[0], a[1]);
        if (inCount == 3)
            return make<FormulaTernaryNode>(static_cast<int32_t>(inCode), a[0], a[1], a[2]);
        break;
    case FORMULA_DERIV:
    case FORMULA_GROUPDELAY:
    case FORMULA_PHASE:
    case FORMULA_INTEGRAL:
        if (inCount == 1)
            return make<FormulaPhaseNode>(static_cast<int32_t>(inCode), a[0]);
        break;
    case FORMULA_EVAL:
    case FORMULA_VALIF:
        if (inCount == 3)
            return make<FormulaTernaryFunctionNode>(a[0], a[1], a[2]);
        break;
    case FORMULA_FREQ:
    case FORMULA_TIME:
    case FORMULA_X:
        if (inCount == 0)
            return make<FormulaOperatorNode>(static_cast<int32_t>(inCode));
        break;
    // The remaining codes take a single argument, so a new function with another count needs its
    // own case. FORMULA_UNKNOWN does not get here, because formula_BuildCall handles it first.
    default:
        if (inCount == 1)
            return make<FormulaUnaryNode>(static_cast<int32_t>(inCode), a[0]);
        break;
    }
    *outFits = false;
    return nullptr;
}

void argumentCountError(const char *inName) {
    formula_ParseError("unexpected or invalid number of arguments for function '%s' in formula "
                       "'%s'",
                       inName, gFormulaParse.mText);
}

// Abandons the parse when a reference does not resolve, naming what it is and its text.
FormulaNode *resolved(FormulaNode *inNode, const char *inWhat, const char *inText) {
    if (inNode == nullptr || inNode->IsValid())
        return inNode;
    formula_ParseError("unknown %s '%s' in formula '%s'", inWhat, inText, gFormulaParse.mText);
    delete inNode;
    return nullptr;
}

// Kept outside gFormulaParse, which is cleared before formula_ParseText returns, so that it can be
// read afterwards. The next formula_ParseText call resets it.
bool sUnknownFunction = false;

void unknownFunction(const char *inName) {
    sUnknownFunction = true;
    formula_ParseError("unknown function '%s' in formula '%s'", inName, gFormulaParse.mText);
}

} // namespace

int16_t formula_LastParseMetUnknownFunction() {
    return sUnknownFunction ? 1 : 0;
}

void formula_ParseError(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    vsnprintf(gFormulaParse.mErrorBuffer, static_cast<size_t>(gFormulaParse.mErrorSize), inFormat,
              args);
    va_end(args);
}

// After the scanner stops, the parser sees an early end of the text and may report that too; the
// test for an empty buffer keeps the scanner's own message.
void formula_SyntaxError(const char *inMessage) {
    if (gFormulaParse.mErrorBuffer[0] == '\0')
        formula_ParseError("unable to parse formula '%s' (%s)", gFormulaParse.mText, inMessage);
}

// The table belongs to gCircuit and not to the parse, so nodes can keep the returned pointer after
// the parse has ended and its strings are freed.
const char *formula_InternName(const char *inFormat, ...) {
    if (gCircuit.mFormulaNames == nullptr)
        gCircuit.mFormulaNames = KORVA_HashTableAlloc(0, 2048, 0, 0);
    va_list args;
    va_start(args, inFormat);
    const char *name = KORVA_vHashString(gCircuit.mFormulaNames, nullptr, inFormat, args);
    va_end(args);
    return name;
}

// LOG is settled before the table search because its code depends on the flavor. Other names are
// compared whole and without case, so the order of kFunctions does not matter.
T_FormulaCode formula_LookupFunction(const char *inName) {
    if (strcasecmp(inName, "LOG") == 0) {
        switch (gCircuit.mOptions.mFlavor) {
        case FLAVOR_ELDO:
        case FLAVOR_HSPICE:
            return FORMULA_LN;
        case FLAVOR_PSPICE:
        case FLAVOR_KORVA:
            return FORMULA_LOG10;
        default:
            if (KORVA_TypedWarning(WARNING_MISC,
                                   "Depending on the selected flavor 'LOG(VAL)' can be the "
                                   "decimal logarithm of 'VAL', or the neperian logarithm of "
                                   "'VAL'.\n"))
                KORVA_Message("    By default 'LOG(VAL)' is the decimal logarithm of 'VAL'.\n");
            return FORMULA_LOG10;
        }
    }
    for (const T_FunctionName &function : kFunctions) {
        if (strcasecmp(inName, function.mName) == 0)
            return function.mCode;
    }
    return FORMULA_UNKNOWN;
}

// 'ib' gives 2, since case is ignored. When nothing matches, kind has been counted up to the array
// length, so 9 comes back.
int32_t formula_LookupElectrical(const char *inName) {
    int32_t kind = 0;
    for (const char *name : kElectrical) {
        if (strcasecmp(inName, name) == 0)
            return kind;
        kind++;
    }
    return kind;
}

FormulaNode *formula_BuildUnary(int32_t inCode, FormulaNode *inOperand) {
    FormulaNode *node = make<FormulaUnaryNode>(inCode, inOperand);
    if (node == nullptr)
        delete inOperand;
    return node;
}

FormulaNode *formula_BuildBinary(int32_t inCode, FormulaNode *inLeft, FormulaNode *inRight) {
    FormulaNode *node = make<FormulaBinaryNode>(inCode, inLeft, inRight);
    if (node == nullptr) {
        delete inLeft;
        delete inRight;
    }
    return node;
}

FormulaNode *formula_BuildChoice(FormulaNode *inCondition, FormulaNode *inThen,
                                 FormulaNode *inElse) {
    FormulaNode *node = make<FormulaTernaryFunctionNode>(inCondition, inThen, inElse);
    if (node == nullptr) {
        delete inCondition;
        delete inThen;
        delete inElse;
    }
    return node;
}

// Only the value enters the tree. The text is freed first, so it is released whether or not the
// node can be allocated.
FormulaNode *formula_BuildNumber(T_FormulaNumber inNumber) {
    free(inNumber.mText);
    return make<FormulaNumberNode>(inNumber.mValue);
}

// A parameter found from the scope wins over a binding, and a binding array, when given, replaces
// the circuit lookup completely. inName is freed last because the message in resolved still needs
// it.
FormulaNode *formula_BuildName(char *inName) {
    const T_FormulaParse &parse = gFormulaParse;
    FormulaNode *node = nullptr;
    int32_t index = param_GetIndex(&gCircuit.mParams, parse.mScope, inName, 1);
    if (index != -1) {
        node = make<FormulaParamNode>(index);
    } else if (parse.mBindings != nullptr) {
        // A bare OUT matches a binding called either V(OUT) or OUT; the first such entry in the
        // array wins, whichever spelling it has.
        const char *text = formula_InternName("V(%s)", inName);
        const char *plain = formula_InternName("%s", inName);
        if (text == nullptr || plain == nullptr)
            outOfMemory();
        else
            node = make<FormulaIdentifierNode>(parse.mBindings, text, plain);
    } else {
        const char *text = formula_InternName("%s", inName);
        if (text == nullptr)
            outOfMemory();
        else
            node = make<FormulaElectricalNode>(parse.mAnalysis, parse.mScope, text, inName, nullptr,
                                               true);
    }
    node = resolved(node, "parameter or signal", inName);
    free(inName);
    return node;
}

// An unknown name, a count that does not fit and a lack of memory all end with a null node. In
// each case no node has adopted the arguments, so one deleteAll serves them all; the name is freed
// on every path.
FormulaNode *formula_BuildCall(char *inName, int inCount, FormulaNode **inArguments) {
    T_FormulaCode code = formula_LookupFunction(inName);
    FormulaNode *node = nullptr;
    bool fits = true;
    if (code == FORMULA_UNKNOWN)
        unknownFunction(inName);
    else
        node = callNode(code, inCount, inArguments, &fits);
    // fits stays true for an unknown function, so the message about the argument count does not
    // overwrite that one.
    if (!fits)
        argumentCountError(inName);
    if (node == nullptr)
        deleteAll(inCount, inArguments);
    free(inName);
    return node;
}

// Two nodes are accepted for V alone: V(A,B) is a difference, while I(A,B) is reported as a wrong
// argument count. After that error, or when interning fails, text stays null, which skips the node
// and leads straight to freeing the three strings.
FormulaNode *formula_BuildReference(char *inFunction, char *inFirstNode, char *inSecondNode) {
    const T_FormulaParse &parse = gFormulaParse;
    int32_t kind = formula_LookupElectrical(inFunction);
    FormulaNode *node = nullptr;
    const char *text = nullptr;
    if (inSecondNode != nullptr && kind != kVoltage) {
        argumentCountError(inFunction);
    } else {
        text = inSecondNode != nullptr
                   ? formula_InternName("%s(%s,%s)", inFunction, inFirstNode, inSecondNode)
                   : formula_InternName("%s(%s)", inFunction, inFirstNode);
        if (text == nullptr)
            outOfMemory();
    }
    if (text != nullptr) {
        bool voltage = kind == kVoltage;
        // A binding named like the node stands for its voltage, never for a current or a
        // difference.
        const char *alternative =
            voltage && inSecondNode == nullptr ? formula_InternName("%s", inFirstNode) : nullptr;
        // The raw node names are freed at the end of this function, so the node is given the
        // interned text to keep, and mResolve may use the raw names only while the constructor
        // runs.
        if (parse.mBindings != nullptr)
            node = make<FormulaIdentifierNode>(parse.mBindings, text, alternative);
        else
            node = make<FormulaElectricalNode>(parse.mAnalysis, parse.mScope, text, inFirstNode,
                                               inSecondNode, voltage);
        const char *what = inSecondNode != nullptr     ? "voltage difference"
                           : voltage                   ? "voltage"
                           : kind == kInternalVariable ? "internal variable"
                                                       : "current";
        node = resolved(node, what, text);
    }
    free(inFunction);
    free(inFirstNode);
    free(inSecondNode);
    return node;
}

// No argument nodes arrive here, so the name alone decides the message: if it is known, the count
// must have been wrong. Looking up LOG can also issue its flavor warning on this path.
void formula_CallError(char *inName) {
    if (formula_LookupFunction(inName) == FORMULA_UNKNOWN)
        unknownFunction(inName);
    else
        argumentCountError(inName);
    free(inName);
}

void formula_ReferenceError(char *inFunction) {
    argumentCountError(inFunction);
    free(inFunction);
}

// On success the Formula has the tree; on failure the tree is deleted and mResult is null. Either
// way inRoot is no longer the grammar's.
bool formula_Accept(FormulaNode *inRoot) {
    gFormulaParse.mResult = new (std::nothrow) Formula(inRoot);
    if (gFormulaParse.mResult != nullptr)
        return true;
    outOfMemory();
    delete inRoot;
    return false;
}

// The caller owns the returned Formula. Scope, text and bindings are borrowed for the run, but
// inBindings must also outlive the result, because each resolved FormulaIdentifierNode points into
// that array. A null inText gives null without touching ioError.
Formula *formula_ParseText(int32_t inAnalysis, const char *inScope, const char *inText,
                           const FormulaBinding *inBindings, char *ioError, int32_t inErrorSize) {
    sUnknownFunction = false;
    if (inText == nullptr)
        return nullptr;
    if (ioError == nullptr || inErrorSize <= 0) {
        ioError = sInternalError;
        inErrorSize = kInternalErrorSize;
    }
    // This has to come before the scan: a message left from an earlier call would make
    // formula_SyntaxError keep silent.
    ioError[0] = '\0';
    // The values are positional and must follow the member order of T_FormulaParse. mResult starts
    // null, so a parse that does not reach formula_Accept yields null.
    gFormulaParse = {inAnalysis, inScope, inText, inBindings, ioError, inErrorSize, nullptr};
    Formula *result = nullptr;
    if (formula_BeginScan(inText)) {
        int status = formula_ParseTokens();
        result = gFormulaParse.mResult;
        // A scan that stopped at an unexpected character fails the parse even when the text
        // before it was a whole formula.
        if (status != 0 || formula_ScanFailed()) {
            delete result;
            result = nullptr;
        }
        formula_EndScan();
    }
    gFormulaParse = {};
    return result;
}
