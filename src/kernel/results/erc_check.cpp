// The check-expression language of device rules: a hand-written scanner and recursive-descent
// parser building a tree of nodes, and the evaluation of that tree for one device.
#include "kernel/results/erc_check.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "kernel/core/circuit.h"
#include "kernel/core/params.h"
#include "kernel/core/runstate.h"
#include "kernel/devices/families.h"
#include "kernel/results/output.h"
#include "korva/circuit.h"
#include "korva/messages.h"
#include "korva/numbers.h"

namespace {

using T_NodePtr = std::unique_ptr<ErcNode>;

// Ties a function name of the check language to the code its node evaluates.
struct T_ErcName {
    const char *mName;
    int32_t mCode;
};

// The plain numbers 17 to 33 are the case labels in ErcOperatorNode::function, so both places must
// change together. LOG and LOG10 share one calculation, as do SGN and SIGN. The order of entries
// does not matter to the lookup.
constexpr T_ErcName kErcFunctions[] = {
    {"POWER", ERC_POWER}, {"TIME", ERC_TIME}, {"X", ERC_X},     {"ABS", ERC_ABS}, {"ASIN", 17},
    {"ACOS", 18},         {"ATAN", 19},       {"COS", 20},      {"COSH", 21},     {"EXP", 22},
    {"LN", 23},           {"LOG", 24},        {"LOG10", 25},    {"P10", 26},      {"SGN", 27},
    {"SIGN", 28},         {"SIN", 29},        {"SINH", 30},     {"SQR", 31},      {"SQRT", 32},
    {"TAN", 33},          {"TANH", ERC_TANH}, {"MAX", ERC_MAX}, {"MIN", ERC_MIN}, {"MOD", ERC_MOD},
    {"VALIF", ERC_VALIF},
};

// Codes of the functions that read a device. They are handed as they are to output_IsAllowed and
// device_GetCurrent, so they cannot be renumbered here alone. The currents IA to IS must stay in
// front of the voltages, because ercDeviceValue tells them apart by comparing with FN_IS. Some
// values coincide with operator codes: FN_VB is 17, like ASIN.
enum T_ErcDeviceCode : int32_t {
    FN_IA = 6,
    FN_IB,
    FN_IC,
    FN_ID,
    FN_IE,
    FN_IG,
    FN_IK,
    FN_IR,
    FN_IS,
    FN_VA,
    FN_VAK,
    FN_VB,
    FN_VBC,
    FN_VBD,
    FN_VBE,
    FN_VBS,
    FN_VC,
    FN_VCE,
    FN_VCS,
    FN_VD,
    FN_VDS,
    FN_VE,
    FN_VES,
    FN_VG,
    FN_VGB,
    FN_VGD,
    FN_VGS,
    FN_VHIGH,
    FN_VR,
    FN_VK,
    FN_VLOW,
    FN_VS,
    FN_IN,
};

// Same order as the enumeration above, because the name is found by position: FN_VB is 17, and 17
// - 6 gives entry 11, "VB".
constexpr const char *kErcDeviceFunctions[] = {
    "IA",  "IB",  "IC",  "ID",  "IE",  "IG",    "IK",  "IR",  "IS",   "VA",  "VAK",
    "VB",  "VBC", "VBD", "VBE", "VBS", "VC",    "VCE", "VCS", "VD",   "VDS", "VE",
    "VES", "VG",  "VGB", "VGD", "VGS", "VHIGH", "VR",  "VK",  "VLOW", "VS",  "IN",
};

const char *ercDeviceFunctionName(int32_t inCode) {
    return kErcDeviceFunctions[inCode - FN_IA];
}

std::string ercFormat(const char *inFormat, ...) KORVA_PRINTF(1, 2);
// Formats twice: the first pass only measures the length, the second writes into a string of that
// size.
std::string ercFormat(const char *inFormat, ...) {
    va_list args;
    va_start(args, inFormat);
    va_list again;
    // The first vsnprintf uses up its argument list, so the second pass needs a copy made
    // beforehand.
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, inFormat, args);
    va_end(args);
    // A formatting error gives a negative length and ends as an empty string.
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    // The extra byte is the terminator, which lands on the string's own closing null.
    vsnprintf(text.data(), text.size() + 1, inFormat, again);
    va_end(again);
    return text;
}

// Returns a string because the text must outlive the local buffer.
std::string ercValueText(double inValue) {
    char text[64];
    return KORVA_ConvertE3toK(inValue, text, -1);
}

// ---- nodes ----

class ErcOperatorNode : public ErcNode {
public:
    // Either operand may be null: functions of one argument have no right side, a sign has no left
    // side, and TIME and X have neither.
    ErcOperatorNode(int32_t inCode, T_NodePtr inLeft, T_NodePtr inRight)
        : mCode(inCode), mLeft(std::move(inLeft)), mRight(std::move(inRight)) {}

    double Evaluate(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX,
                    uint8_t *ioFlag) override {
        // A missing operand counts as 0, which is how a sign works: -5 is evaluated as 0 - 5.
        auto value = [&](const T_NodePtr &inNode) {
            return inNode != nullptr ? inNode->Evaluate(inDevice, inAnalysis, inX, ioFlag) : 0.0;
        };
        // OR stops at a left side that is not 0, so a right side that could not give a value does
        // no harm then. AND, further down, evaluates both sides, and a failure on either one fails
        // the check.
        if (mCode == ERC_OR) {
            if (value(mLeft) != 0.0)
                return 1.0;
            return value(mRight) != 0.0 ? 1.0 : 0.0;
        }
        // Both names give the position of the check point: the time in a transient analysis,
        // otherwise the swept value passed in.
        if (mCode == ERC_TIME || mCode == ERC_X)
            return inX;
        double a = value(mLeft);
        double b = value(mRight);
        switch (mCode) {
        case ERC_AND:
            return a != 0.0 && b != 0.0 ? 1.0 : 0.0;
        case ERC_GT:
            return a > b ? 1.0 : 0.0;
        case ERC_GE:
            return a >= b ? 1.0 : 0.0;
        case ERC_LT:
            return a < b ? 1.0 : 0.0;
        case ERC_LE:
            return a <= b ? 1.0 : 0.0;
        // Equality is exact, without a tolerance, which matters for voltages that come out of an
        // iteration.
        case ERC_EQ:
            return a == b ? 1.0 : 0.0;
        case ERC_NE:
            return a != b ? 1.0 : 0.0;
        case ERC_PLUS:
            return a + b;
        case ERC_MINUS:
            return a - b;
        case ERC_TIMES:
            return a * b;
        case ERC_DIVIDE:
            // Division by zero gives a large finite value with the sign of the dividend, so -5/0
            // is -1e12; 0/0 gives 1. The evaluation does not count as failed.
            if (b == 0.0)
                return a == 0.0 ? 1.0 : (a < 0.0 ? -1e12 : 1e12);
            return a / b;
        case ERC_MODULO:
            return modulo(a, b, ioFlag);
        case ERC_MOD:
            // MOD with one argument divides by 2, so MOD(7) is 1. The test is on the node, because
            // a missing operand would otherwise read as 0.
            return modulo(a, mRight != nullptr ? b : 2.0, ioFlag);
        case ERC_POWER:
            return pow(a, b);
        case ERC_MAX:
            return a > b ? a : b;
        case ERC_MIN:
            return a < b ? a : b;
        // The codes left over are the functions of one argument, which need just the left value.
        default:
            return function(a);
        }
    }

    // Prints nothing for the operator itself; the leaves below print the values they read, left
    // before right.
    void Print(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX) override {
        if (mLeft != nullptr)
            mLeft->Print(inDevice, inAnalysis, inX);
        if (mRight != nullptr)
            mRight->Print(inDevice, inAnalysis, inX);
    }

    // Relies on the logical and comparison codes forming one unbroken range from ERC_AND to
    // ERC_NE.
    bool IsLogical() const override { return mCode >= ERC_AND && mCode <= ERC_NE; }

private:
    // Both sides rounded half away from zero; the remainder keeps the dividend's sign. A
    // divisor that rounds to 0 gives no value.
    static double modulo(double inA, double inB, uint8_t *ioFlag) {
        // The test is on the rounded divisor, so 0.4 counts as 0 and fails the evaluation. For
        // -7.5 and 3 the dividend rounds to -8 and the result is -2.
        double divisor = round(inB);
        if (divisor == 0.0) {
            *ioFlag = 0;
            return 0.0;
        }
        return fmod(round(inA), divisor);
    }

    double function(double inA) const {
        switch (mCode) {
        case ERC_ABS:
            return fabs(inA);
        case 17:
            return asin(inA);
        case 18:
            return acos(inA);
        case 19:
            return atan(inA);
        case 20:
            return cos(inA);
        case 21:
            return cosh(inA);
        case 22:
            // The exponent is held within 85 either way, so large arguments give about 8e36 at
            // most instead of infinity.
            return exp(std::clamp(inA, -85.0, 85.0));
        case 23:
            // Arguments of 0 or less are replaced by 1e-12, so the logarithm stays finite; the
            // decimal one below gives -12 for them.
            return log(inA > 0.0 ? inA : 1e-12);
        case 24:
        case 25:
            return log10(inA > 0.0 ? inA : 1e-12);
        case 26:
            return pow(10.0, inA);
        case 27:
        case 28:
            return inA > 0.0 ? 1.0 : (inA < 0.0 ? -1.0 : 0.0);
        case 29:
            return sin(inA);
        case 30:
            return sinh(inA);
        case 31:
            return inA * inA;
        case 32:
            // Negative arguments give 0 instead of a NaN.
            return inA < 0.0 ? 0.0 : sqrt(inA);
        case 33:
            return tan(inA);
        case ERC_TANH:
            return tanh(inA);
        default:
            return 0.0;
        }
    }

    int32_t mCode;
    T_NodePtr mLeft;
    T_NodePtr mRight;
};

// Serves both the ?: operator and VALIF. All three nodes must be present, since they are used
// without a null test.
class ErcConditionalNode : public ErcNode {
public:
    ErcConditionalNode(T_NodePtr inCondition, T_NodePtr inThen, T_NodePtr inElse)
        : mCondition(std::move(inCondition)), mThen(std::move(inThen)), mElse(std::move(inElse)) {}

    double Evaluate(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX,
                    uint8_t *ioFlag) override {
        double condition = mCondition->Evaluate(inDevice, inAnalysis, inX, ioFlag);
        // Without a usable condition neither branch may be chosen; the cleared flag tells the
        // caller to ignore the 0.
        if (!*ioFlag)
            return 0.0;
        // Only the chosen branch is evaluated, so a value that is not available in the other
        // branch does not fail the check.
        return (condition != 0.0 ? mThen : mElse)->Evaluate(inDevice, inAnalysis, inX, ioFlag);
    }

    void Print(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX) override {
        mCondition->Print(inDevice, inAnalysis, inX);
        // Evaluates the condition again with its own flag, so that just the branch that was taken
        // is printed; after a failed condition neither is.
        uint8_t flag = 1;
        double condition = mCondition->Evaluate(inDevice, inAnalysis, inX, &flag);
        if (flag)
            (condition != 0.0 ? mThen : mElse)->Print(inDevice, inAnalysis, inX);
    }

    // The choice is a logical value only if both outcomes are.
    bool IsLogical() const override { return mThen->IsLogical() && mElse->IsLogical(); }

private:
    T_NodePtr mCondition;
    T_NodePtr mThen;
    T_NodePtr mElse;
};

// Reads the solution of the current point from the run state, so a check must be evaluated while
// that solution still stands.
double ercVoltage(int32_t inNode) {
    return runstate_ReadUnknown(gRunState.mSolution, inNode);
}

// A terminal voltage or current of the device; false when the kind does not provide it.
bool ercDeviceValue(int32_t inCode, const T_DeviceInstance *inDevice, double *outValue) {
    int32_t kind = inDevice->mKind;
    // Internal variables are read by ErcInternalVariableNode, so IN has no value here.
    if (inCode == FN_IN || !output_IsAllowed(inCode, static_cast<int16_t>(kind)))
        return false;
    // The currents the plug-in left at its last load, read as the output names read them (the
    // function codes are the output item kinds).
    if (inCode <= FN_IS) {
        // The imaginary part is required by the call but not used: checks work on the real part.
        double imaginary = 0.0;
        return device_GetCurrent(inDevice, inCode, 0, outValue, &imaginary) != 0;
    }
    // Terminals in record order: C, R, D 1 and 2; J drain, gate, source; M drain, gate,
    // source, bulk; Q collector, base, emitter, substrate.
    int32_t nodes[4] = {0, 0, 0, 0};
    // The kind decides which record layout the instance pointer really has, so each cast is valid
    // only within its own branch.
    if (kind == DEVICE_C || kind == DEVICE_R || kind == DEVICE_D) {
        const auto *two = reinterpret_cast<const T_TwoNodeInstance *>(inDevice);
        nodes[0] = two->mNode1;
        nodes[1] = two->mNode2;
    } else if (kind == DEVICE_J) {
        std::copy_n(reinterpret_cast<const T_ThreeNodeInstance *>(inDevice)->mNodes, 3, nodes);
    } else if (kind == DEVICE_M) {
        const auto *mos = reinterpret_cast<const T_MosInstanceHead *>(inDevice);
        nodes[0] = mos->mDrain;
        nodes[1] = mos->mGate;
        nodes[2] = mos->mSource;
        nodes[3] = mos->mBulk;
    } else {
        // The remaining kinds are read as records with four nodes, in the order given above for Q.
        std::copy_n(reinterpret_cast<const T_FourNodeInstance *>(inDevice)->mNodes, 4, nodes);
    }
    double v[4];
    for (int32_t i = 0; i < 4; i++)
        v[i] = ercVoltage(nodes[i]);
    // Some names mean different terminals by kind. VB is the base in place 1 for Q and the bulk in
    // place 3 for M; VS is the substrate for Q and the source otherwise.
    bool q = kind == DEVICE_Q;
    // Names that fall on the same places share a case, as VDS and VCE do. For a MOS with drain 5,
    // gate 3, source 1 and bulk 0, VGS is 2, VGD is -2 and VBS is -1.
    switch (inCode) {
    case FN_VA:
    case FN_VD:
        *outValue = v[0];
        break;
    case FN_VK:
    case FN_VG:
        *outValue = v[1];
        break;
    case FN_VAK:
    case FN_VR:
        *outValue = v[0] - v[1];
        break;
    // For Q this is the collector voltage; for a device with two terminals it is the voltage
    // across it.
    case FN_VC:
        *outValue = q ? v[0] : v[0] - v[1];
        break;
    case FN_VHIGH:
        *outValue = std::max(v[0], v[1]);
        break;
    case FN_VLOW:
        *outValue = std::min(v[0], v[1]);
        break;
    case FN_VS:
        *outValue = q ? v[3] : v[2];
        break;
    case FN_VB:
        *outValue = q ? v[1] : v[3];
        break;
    case FN_VE:
        *outValue = v[2];
        break;
    case FN_VDS:
    case FN_VCE:
        *outValue = v[0] - v[2];
        break;
    case FN_VGS:
    case FN_VBE:
        *outValue = v[1] - v[2];
        break;
    case FN_VGD:
    case FN_VBC:
        *outValue = v[1] - v[0];
        break;
    case FN_VGB:
        *outValue = v[1] - v[3];
        break;
    case FN_VBS:
        *outValue = v[3] - v[2];
        break;
    case FN_VBD:
        *outValue = v[3] - v[0];
        break;
    case FN_VCS:
        *outValue = v[0] - v[3];
        break;
    case FN_VES:
        *outValue = v[2] - v[3];
        break;
    default:
        return false;
    }
    return true;
}

// A leaf that reads one terminal voltage or current, written as a function of "@". The device is
// not stored: the same node serves each device of the rule in turn.
class ErcDeviceFunctionNode : public ErcNode {
public:
    explicit ErcDeviceFunctionNode(int32_t inCode) : mCode(inCode) {}

    double Evaluate(T_DeviceInstance *inDevice, int32_t, double, uint8_t *ioFlag) override {
        double value = 0.0;
        // The flag is only cleared, not set, so a failure elsewhere in the tree is kept.
        if (!ercDeviceValue(mCode, inDevice, &value))
            *ioFlag = 0;
        return value;
    }

    // Evaluates again with a flag of its own, so the value that failed shows as <error> next to
    // the readable ones.
    void Print(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX) override {
        uint8_t flag = 1;
        double value = Evaluate(inDevice, inAnalysis, inX, &flag);
        KORVA_Message("%s(%s) = %s ; ", ercDeviceFunctionName(mCode), inDevice->mName,
                      flag ? ercValueText(value).c_str() : "<error>");
    }

private:
    int32_t mCode;
};

// A leaf that reads an internal variable of the device by name, as written in IN(@.name).
class ErcInternalVariableNode : public ErcNode {
public:
    explicit ErcInternalVariableNode(std::string inName) : mName(std::move(inName)) {}

    double Evaluate(T_DeviceInstance *inDevice, int32_t inAnalysis, double,
                    uint8_t *ioFlag) override {
        // The index is looked up again only when the model differs from the last device's, which
        // saves a name search at each point. This takes the index to be the same for all devices
        // of one model.
        if (inDevice->mModel != mModel) {
            mModel = inDevice->mModel;
            mIndex = device_GetInternalVariableIndex(inDevice, mName.c_str());
        }
        // The model has no variable of that name: the check fails at evaluation and not when it is
        // parsed.
        if (mIndex < 0) {
            *ioFlag = 0;
            return 0.0;
        }
        return device_GetInternalVariableValue(inDevice, mIndex, inAnalysis);
    }

    void Print(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX) override {
        uint8_t flag = 1;
        double value = Evaluate(inDevice, inAnalysis, inX, &flag);
        KORVA_Message("IN(%s%s) = %s ; ", inDevice->mName, mName.c_str(),
                      flag ? ercValueText(value).c_str() : "<error>");
    }

private:
    std::string mName;
    T_DeviceModel *mModel = nullptr;
    int16_t mIndex = -1;
};

// A leaf for a bare name, taken as a circuit parameter. Parsing accepts any such name; whether it
// exists shows at evaluation.
class ErcParamNode : public ErcNode {
public:
    explicit ErcParamNode(std::string inName) : mName(std::move(inName)) {}

    double Evaluate(T_DeviceInstance *, int32_t, double, uint8_t *ioFlag) override {
        // Looked up at every evaluation, so a change in the parameter table is followed and no old
        // index is used.
        mIndex = param_GetIndex(&gCircuit.mParams, nullptr, mName.c_str(), 0);
        mUnresolved = mIndex < 0;
        if (mUnresolved) {
            *ioFlag = 0;
            return 0.0;
        }
        return KORVA_GetDotParamValue(mIndex);
    }

    void Print(T_DeviceInstance *inDevice, int32_t inAnalysis, double inX) override {
        uint8_t flag = 1;
        double value = Evaluate(inDevice, inAnalysis, inX, &flag);
        // The name is taken from the parameter table through the index that Evaluate has just
        // stored, so it must not be read before that call.
        if (flag)
            KORVA_Message("%s = %s ; ", KORVA_GetDotParamName(mIndex), ercValueText(value).c_str());
        else
            KORVA_Message("%s = <error> ; ", mName.c_str());
    }

    bool IsLogical() const override { return mUnresolved; }
    // Lets ercBuildCall see that an argument is a bare name: the scanner delivers "@.gm" as a
    // name, and IN needs its text and not a value.
    const char *GetName() const override { return mName.c_str(); }

private:
    std::string mName;
    bool mUnresolved = true;
    int32_t mIndex = -1;
};

class ErcNumberNode : public ErcNode {
public:
    explicit ErcNumberNode(double inValue) : mValue(inValue) {}
    double Evaluate(T_DeviceInstance *, int32_t, double, uint8_t *) override { return mValue; }
    // A constant is already visible in the text of the check, so it is not printed.
    void Print(T_DeviceInstance *, int32_t, double) override {}

private:
    double mValue;
};

// ---- scanner ----

enum T_ErcToken {
    TOKEN_END,
    TOKEN_NUMBER,
    TOKEN_NAME,
    // An "@" standing alone, which means the device under check; "@" followed by a name character
    // is scanned as a name.
    TOKEN_AT,
    TOKEN_AND,
    TOKEN_OR,
    TOKEN_POWER, // ^ and **
    TOKEN_GE,
    TOKEN_LE,
    TOKEN_EQ,
    TOKEN_NE,
    TOKEN_GT,
    TOKEN_LT,
    TOKEN_PLUS,
    TOKEN_MINUS,
    TOKEN_TIMES,
    TOKEN_DIVIDE,
    TOKEN_MODULO,
    TOKEN_OPEN,
    TOKEN_CLOSE,
    TOKEN_COMMA,
    TOKEN_QUESTION,
    TOKEN_COLON,
    TOKEN_ERROR, // an unexpected character: the message is written
};

// Nesting deeper than this is refused, so that the parse never exhausts the process stack.
constexpr int32_t kErcMaxDepth = 1000;

// The dot is a name character, which makes "@.gm" one token. The cast is needed because isalnum is
// undefined for negative char values.
bool ercNameChar(char inC) {
    return isalnum(static_cast<unsigned char>(inC)) || inC == '_' || inC == '.' || inC == '$';
}

struct T_ErcScale {
    const char *mSuffix;
    double mFactor;
};

// Tried in order without regard to case, so MEG has to stand before M: 2MEG is 2e6, while 2M is
// 0.002. F means 1e-15.
constexpr T_ErcScale kErcScales[] = {{"MEG", 1e6}, {"F", 1e-15}, {"P", 1e-12},
                                     {"N", 1e-9},  {"U", 1e-6},  {"M", 1e-3},
                                     {"K", 1e3},   {"G", 1e9},   {"T", 1e12}};

// The parse of one check: scanner position, the current token, and the one message.
struct T_ErcParser {
    // Needed while parsing, to refuse functions that this kind of device does not provide.
    int32_t mDeviceKind = 0;
    const char *mText = nullptr; // the check as given, for messages
    char *mBuffer = nullptr;     // the scanner's own copy
    // Points into mBuffer at the first character after the current token.
    const char *mNext = nullptr;
    T_ErcToken mToken = TOKEN_END;
    double mValue = 0.0;
    // Text of the last name token, overwritten by the next one, so callers copy it before they
    // move on.
    std::string mName;
    std::string mMessage;
    bool mFailed = false;
    bool mSyntax = false; // the message is a syntax error, which a call may still refine
    int32_t mDepth = 0;
};

// The first message wins: later failures are consequences of it and only confirm the failed state.
void ercFail(T_ErcParser &ioParser, std::string inMessage) {
    if (!ioParser.mFailed)
        ioParser.mMessage = std::move(inMessage);
    ioParser.mFailed = true;
}

void ercSyntaxError(T_ErcParser &ioParser) {
    if (ioParser.mFailed)
        return;
    ercFail(ioParser, ercFormat("unable to parse erc check '%s' (syntax error)", ioParser.mText));
    // Set only when this message was really stored, so ercCall replaces just generic syntax
    // errors.
    ioParser.mSyntax = true;
}

// The length of a number at the text, its value in the out-parameter.
size_t ercScanNumber(const char *inText, double *outValue) {
    const char *p = inText;
    while (isdigit(static_cast<unsigned char>(*p)))
        p++;
    if (*p == '.') {
        p++;
        while (isdigit(static_cast<unsigned char>(*p)))
            p++;
    }
    // Remembered because an "e" without digits after it belongs neither to the mantissa nor to an
    // exponent.
    const char *mantissaEnd = p;
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            q++;
        // Taken as an exponent only when a digit follows: "2e-3" is read whole, while "2e" gives 2
        // and leaves the "e" as the next name.
        if (isdigit(static_cast<unsigned char>(*q))) {
            while (isdigit(static_cast<unsigned char>(*q)))
                q++;
            *outValue = strtod(std::string(inText, q).c_str(), nullptr);
            // Returns before the scale factors are tried, so a number with an exponent takes no
            // suffix.
            return static_cast<size_t>(q - inText);
        }
    }
    double factor = 1.0;
    for (const T_ErcScale &scale : kErcScales) {
        size_t length = strlen(scale.mSuffix);
        if (strncasecmp(mantissaEnd, scale.mSuffix, length) == 0) {
            factor = scale.mFactor;
            // The suffix is part of the number: "2.2MEG" has a mantissa of 3 characters, a length
            // of 6 and the value 2.2e6.
            p = mantissaEnd + length;
            break;
        }
    }
    *outValue = strtod(std::string(inText, mantissaEnd).c_str(), nullptr) * factor;
    return static_cast<size_t>(p - inText);
}

// Reads one token and moves mNext past it. At the end of the text and at an unexpected character
// it does not move, so a further call gives the same token again.
void ercNextToken(T_ErcParser &ioParser) {
    // A reference, so every step below advances the parser itself.
    const char *&p = ioParser.mNext;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    struct T_Operator {
        const char *mText;
        T_ErcToken mToken;
    };
    // Compared from the top, so the operators of two characters must come before their first
    // characters: with ">" ahead of ">=", the "=" would be left over. A single "=", "&", "|" or
    // "!" is not in the table and is refused.
    static constexpr T_Operator kOperators[] = {
        {"&&", TOKEN_AND},  {"||", TOKEN_OR},   {"**", TOKEN_POWER},   {">=", TOKEN_GE},
        {"<=", TOKEN_LE},   {"==", TOKEN_EQ},   {"!=", TOKEN_NE},      {"+", TOKEN_PLUS},
        {"-", TOKEN_MINUS}, {"*", TOKEN_TIMES}, {"/", TOKEN_DIVIDE},   {"%", TOKEN_MODULO},
        {"^", TOKEN_POWER}, {">", TOKEN_GT},    {"<", TOKEN_LT},       {"(", TOKEN_OPEN},
        {")", TOKEN_CLOSE}, {",", TOKEN_COMMA}, {"?", TOKEN_QUESTION}, {":", TOKEN_COLON},
    };
    if (*p == '\0') {
        ioParser.mToken = TOKEN_END;
        return;
    }
    // Tells "@.gm", a name, from the lone "@" in "VGS(@)", where the next character cannot belong
    // to a name.
    bool atName = *p == '@' && ercNameChar(p[1]);
    if (atName || isalpha(static_cast<unsigned char>(*p)) || *p == '_') {
        const char *start = p++;
        while (ercNameChar(*p))
            p++;
        // The name keeps its leading "@", which ercBuildCall looks for.
        ioParser.mName.assign(start, p);
        ioParser.mToken = TOKEN_NAME;
        return;
    }
    if (*p == '@') {
        p++;
        ioParser.mToken = TOKEN_AT;
        return;
    }
    // A leading dot counts only with a digit after it, so ".5" is a number and a lone "." is
    // refused.
    if (isdigit(static_cast<unsigned char>(*p)) ||
        (*p == '.' && isdigit(static_cast<unsigned char>(p[1])))) {
        p += ercScanNumber(p, &ioParser.mValue);
        ioParser.mToken = TOKEN_NUMBER;
        return;
    }
    for (const T_Operator &op : kOperators) {
        size_t length = strlen(op.mText);
        if (strncmp(p, op.mText, length) == 0) {
            p += length;
            ioParser.mToken = op.mToken;
            return;
        }
    }
    ercFail(ioParser,
            ercFormat("unexpected character '%c' found in erc check '%s'", *p, ioParser.mText));
    ioParser.mToken = TOKEN_ERROR;
}

// ---- parser ----

T_NodePtr ercConditional(T_ErcParser &ioParser);

// Consumes the wanted token or records a syntax error without moving on.
bool ercExpect(T_ErcParser &ioParser, T_ErcToken inToken) {
    if (ioParser.mToken != inToken) {
        ercSyntaxError(ioParser);
        return false;
    }
    ercNextToken(ioParser);
    return true;
}

// Takes over both operands; null is allowed where the operator does without one.
T_NodePtr ercOperator(int32_t inCode, T_NodePtr inLeft, T_NodePtr inRight) {
    return std::make_unique<ErcOperatorNode>(inCode, std::move(inLeft), std::move(inRight));
}

// The call of a function once its argument list is read: the node, or null after the message.
T_NodePtr ercBuildCall(T_ErcParser &ioParser, const std::string &inName, bool inAt,
                       T_NodePtr *ioArguments, int32_t inCount) {
    const char *name = inName.c_str();
    const char *text = ioParser.mText;
    int32_t device = 0;
    // The two results are kept apart because their ranges overlap: code says which sort of
    // function it is, device says which device function.
    int32_t code = erc_LookupFunction(name, &device);
    if (code < 0) {
        ercFail(ioParser, ercFormat("unknown function '%s' in erc check '%s'", name, text));
        return nullptr;
    }
    // "@" is accepted for device functions alone, and only for those the rule's device kind
    // provides; a wrong pairing is thus refused when the check is parsed and not at a check point.
    if (inAt) {
        if (code != kErcDeviceFunction) {
            ercFail(ioParser,
                    ercFormat("bad argument '@' for function '%s' in erc check '%s'", name, text));
        } else if (!output_IsAllowed(device, static_cast<int16_t>(ioParser.mDeviceKind))) {
            ercFail(ioParser, ercFormat("invalid function '%s' in erc check '%s' for %s device",
                                        name, text, erc_DeviceLetter(ioParser.mDeviceKind)));
        } else {
            return std::make_unique<ErcDeviceFunctionNode>(device);
        }
        return nullptr;
    }
    // Without a lone "@", the single argument a device function accepts is a name for IN.
    // "IN(@.gm)" passes "gm" on; "IN(@.)" is refused because nothing follows the dot.
    if (code == kErcDeviceFunction && inCount == 1) {
        const char *argument = ioArguments[0]->GetName();
        if (device == kErcInternalFunction && argument != nullptr && strlen(argument) > 2 &&
            strncmp(argument, "@.", 2) == 0)
            return std::make_unique<ErcInternalVariableNode>(argument + 2);
        if (device == kErcInternalFunction && argument != nullptr)
            ercFail(ioParser, ercFormat("bad argument '%s' for function '%s' in erc check '%s' "
                                        "(expected '@.<internal variable>')",
                                        argument, name, text));
        else
            ercFail(ioParser, ercFormat("bad argument for device function '%s' in erc check '%s'",
                                        name, text));
        return nullptr;
    }
    // Relies on the codes of the functions of one argument lying between ERC_ABS and ERC_TANH,
    // which must cover 17 to 33. MOD is in both groups because its divisor may be left out.
    bool oneOperand = (code >= ERC_ABS && code <= ERC_TANH) || code == ERC_MOD;
    bool twoOperands = code == ERC_POWER || code == ERC_MAX || code == ERC_MIN || code == ERC_MOD;
    // TIME() and X() need their empty parentheses: without them ercPrimary takes the word for a
    // parameter name.
    if (inCount == 0 && (code == ERC_TIME || code == ERC_X))
        return ercOperator(code, nullptr, nullptr);
    if (inCount == 1 && oneOperand)
        return ercOperator(code, std::move(ioArguments[0]), nullptr);
    if (inCount == 2 && twoOperands)
        return ercOperator(code, std::move(ioArguments[0]), std::move(ioArguments[1]));
    if (inCount == 3 && code == ERC_VALIF)
        return std::make_unique<ErcConditionalNode>(
            std::move(ioArguments[0]), std::move(ioArguments[1]), std::move(ioArguments[2]));
    // Also reached by a device function with no argument or with more than one.
    ercFail(ioParser, ercFormat("invalid number of arguments for function '%s' in erc check '%s'",
                                name, text));
    return nullptr;
}

// A call, the scanner on the token after its "(". A syntax error inside the parentheses
// refuses the call as a whole once its ")" is found.
T_NodePtr ercCall(T_ErcParser &ioParser, const std::string &inName) {
    // Three places are enough for VALIF, the function with the most arguments; the loop below must
    // not go beyond them.
    T_NodePtr arguments[3];
    int32_t count = 0;
    bool at = false;
    bool wellFormed = true;
    if (ioParser.mToken == TOKEN_AT) {
        at = true;
        ercNextToken(ioParser);
    } else if (ioParser.mToken != TOKEN_CLOSE) {
        for (;;) {
            arguments[count++] = ercConditional(ioParser);
            // Stops after the third argument even at a comma. A fourth one leaves that comma as
            // the current token, and the call is refused below.
            if (arguments[count - 1] == nullptr || ioParser.mToken != TOKEN_COMMA || count == 3)
                break;
            ercNextToken(ioParser);
        }
        wellFormed = arguments[count - 1] != nullptr;
    }
    if (wellFormed && ioParser.mToken == TOKEN_CLOSE) {
        ercNextToken(ioParser);
        // The token after the ")" may already be an unexpected character; its message then stands
        // and no node is built.
        if (ioParser.mFailed)
            return nullptr;
        return ercBuildCall(ioParser, inName, at, arguments, count);
    }
    // A message other than a syntax error stands; a syntax error waits for the ")".
    if (ioParser.mFailed && !ioParser.mSyntax)
        return nullptr;
    // Clears the general syntax error so that a message naming the function can take its place.
    ioParser.mFailed = false;
    ioParser.mSyntax = false;
    // Skips to the next ")", whatever nesting it belongs to. It must stop at TOKEN_ERROR because
    // the scanner does not move past a bad character and the loop would not end.
    while (ioParser.mToken != TOKEN_CLOSE && ioParser.mToken != TOKEN_END &&
           ioParser.mToken != TOKEN_ERROR)
        ercNextToken(ioParser);
    // Without a closing parenthesis the general syntax error is all that can be said.
    if (ioParser.mToken == TOKEN_END)
        ercSyntaxError(ioParser);
    if (ioParser.mToken != TOKEN_CLOSE)
        return nullptr;
    int32_t device = 0;
    // For "ABS(1 2)" this gives "invalid arguments for function 'ABS'". An unknown name is
    // reported first, since its arguments do not matter then.
    ercFail(ioParser, erc_LookupFunction(inName.c_str(), &device) < 0
                          ? ercFormat("unknown function '%s' in erc check '%s'", inName.c_str(),
                                      ioParser.mText)
                          : ercFormat("invalid arguments for function '%s' in erc check '%s'",
                                      inName.c_str(), ioParser.mText));
    return nullptr;
}

T_NodePtr ercUnary(T_ErcParser &ioParser);

T_NodePtr ercPrimary(T_ErcParser &ioParser) {
    // After a failure no further nodes are built, so the recursion unwinds with the first message
    // kept.
    if (ioParser.mFailed)
        return nullptr;
    if (ioParser.mToken == TOKEN_NUMBER) {
        // Saved before the scanner moves on, because the next token may be a number too.
        double value = ioParser.mValue;
        ercNextToken(ioParser);
        return std::make_unique<ErcNumberNode>(value);
    }
    if (ioParser.mToken == TOKEN_NAME) {
        std::string name = ioParser.mName;
        ercNextToken(ioParser);
        // Only a "(" as the very next token makes a call; any other name becomes a parameter.
        if (ioParser.mToken != TOKEN_OPEN)
            return std::make_unique<ErcParamNode>(name);
        ercNextToken(ioParser);
        return ercCall(ioParser, name);
    }
    if (ioParser.mToken == TOKEN_OPEN) {
        ercNextToken(ioParser);
        T_NodePtr inner = ercConditional(ioParser);
        if (inner == nullptr || !ercExpect(ioParser, TOKEN_CLOSE))
            return nullptr;
        return inner;
    }
    // For TOKEN_ERROR the scanner has already written its message.
    if (ioParser.mToken != TOKEN_ERROR)
        ercSyntaxError(ioParser);
    return nullptr;
}

// Powers group from the right; their right operand may carry a sign (a^-b).
T_NodePtr ercPower(T_ErcParser &ioParser) {
    T_NodePtr base = ercPrimary(ioParser);
    if (base == nullptr || ioParser.mToken != TOKEN_POWER)
        return base;
    ercNextToken(ioParser);
    // Reading the exponent as a signed power makes 2^3^2 equal 2^9, or 512. The sign in front of a
    // base is handled outside, so -2^2 is -4.
    T_NodePtr exponent = ercUnary(ioParser);
    if (exponent == nullptr)
        return nullptr;
    return ercOperator(ERC_POWER, std::move(base), std::move(exponent));
}

// Every nesting passes here and through the conditional: their depth is bounded.
bool ercEnter(T_ErcParser &ioParser) {
    // Counts the current nesting and not the total; ercUnary and ercConditional take their step
    // back when they finish.
    if (++ioParser.mDepth <= kErcMaxDepth)
        return true;
    ercFail(ioParser,
            ercFormat("unable to parse erc check '%s' (parser stack overflow)", ioParser.mText));
    return false;
}

T_NodePtr ercUnary(T_ErcParser &ioParser) {
    if (!ercEnter(ioParser))
        return nullptr;
    T_NodePtr result;
    if (ioParser.mToken != TOKEN_PLUS && ioParser.mToken != TOKEN_MINUS) {
        result = ercPower(ioParser);
    } else {
        int32_t code = ioParser.mToken == TOKEN_PLUS ? ERC_PLUS : ERC_MINUS;
        ercNextToken(ioParser);
        T_NodePtr operand = ercUnary(ioParser);
        // The sign becomes a sum or difference with no left operand, which evaluates as 0.
        if (operand != nullptr)
            result = ercOperator(code, nullptr, std::move(operand));
    }
    ioParser.mDepth--;
    return result;
}

// Pairs an operator token with its node code, for the operators that share one level of
// precedence.
struct T_ErcLevel {
    T_ErcToken mToken;
    int32_t mCode;
};

// One left-grouping level of two-operand operators over the next higher level.
template <size_t N>
T_NodePtr ercLeftGrouping(T_ErcParser &ioParser, const T_ErcLevel (&inOperators)[N],
                          T_NodePtr (*inHigher)(T_ErcParser &)) {
    // Each result becomes the left side of the next operator, so 10 - 4 - 3 is (10 - 4) - 3, which
    // is 3. The loop ends at the first token that is not in this level's table and leaves it to
    // the caller.
    T_NodePtr left = inHigher(ioParser);
    while (left != nullptr) {
        const T_ErcLevel *found = nullptr;
        for (const T_ErcLevel &level : inOperators)
            if (level.mToken == ioParser.mToken)
                found = &level;
        if (found == nullptr)
            break;
        ercNextToken(ioParser);
        T_NodePtr right = inHigher(ioParser);
        // A missing right side drops the left tree too; the message has been recorded by then.
        if (right == nullptr)
            return nullptr;
        left = ercOperator(found->mCode, std::move(left), std::move(right));
    }
    return left;
}

// Times, divide and modulo have equal rank: 7 * 4 % 5 is 28 % 5, which is 3.
T_NodePtr ercProduct(T_ErcParser &ioParser) {
    static constexpr T_ErcLevel kLevel[] = {
        {TOKEN_TIMES, ERC_TIMES}, {TOKEN_DIVIDE, ERC_DIVIDE}, {TOKEN_MODULO, ERC_MODULO}};
    return ercLeftGrouping(ioParser, kLevel, ercUnary);
}

T_NodePtr ercSum(T_ErcParser &ioParser) {
    static constexpr T_ErcLevel kLevel[] = {{TOKEN_PLUS, ERC_PLUS}, {TOKEN_MINUS, ERC_MINUS}};
    return ercLeftGrouping(ioParser, kLevel, ercProduct);
}

T_NodePtr ercConjunction(T_ErcParser &ioParser) {
    static constexpr T_ErcLevel kLevel[] = {{TOKEN_AND, ERC_AND}};
    return ercLeftGrouping(ioParser, kLevel, ercSum);
}

T_NodePtr ercDisjunction(T_ErcParser &ioParser) {
    static constexpr T_ErcLevel kLevel[] = {{TOKEN_OR, ERC_OR}};
    return ercLeftGrouping(ioParser, kLevel, ercConjunction);
}

T_NodePtr ercComparison(T_ErcParser &ioParser) {
    static constexpr T_ErcLevel kLevel[] = {{TOKEN_EQ, ERC_EQ}, {TOKEN_NE, ERC_NE},
                                            {TOKEN_LT, ERC_LT}, {TOKEN_LE, ERC_LE},
                                            {TOKEN_GT, ERC_GT}, {TOKEN_GE, ERC_GE}};
    return ercLeftGrouping(ioParser, kLevel, ercDisjunction);
}

// Conditionals group from the left; the middle branch is a whole conditional.
T_NodePtr ercConditional(T_ErcParser &ioParser) {
    if (!ercEnter(ioParser))
        return nullptr;
    T_NodePtr condition = ercComparison(ioParser);
    // A finished conditional becomes the condition of the next: 1 ? 0 : 1 ? 5 : 6 first gives 0
    // and then chooses 6.
    while (condition != nullptr && ioParser.mToken == TOKEN_QUESTION) {
        ercNextToken(ioParser);
        T_NodePtr then = ercConditional(ioParser);
        if (then == nullptr || !ercExpect(ioParser, TOKEN_COLON))
            return nullptr;
        // Read one level lower than the middle branch, so that a following "?" is left to this
        // loop.
        T_NodePtr otherwise = ercComparison(ioParser);
        if (otherwise == nullptr)
            return nullptr;
        condition = std::make_unique<ErcConditionalNode>(std::move(condition), std::move(then),
                                                         std::move(otherwise));
    }
    ioParser.mDepth--;
    return condition;
}

} // namespace

int32_t erc_LookupFunction(const char *inName, int32_t *outDeviceFunction) {
    *outDeviceFunction = 0;
    // Operators and functions are searched before the device functions; both searches ignore case.
    for (const T_ErcName &function : kErcFunctions)
        if (strcasecmp(function.mName, inName) == 0)
            return function.mCode;
    // Runs over the codes themselves, which needs the enumeration to stay without gaps.
    for (int32_t code = FN_IA; code <= FN_IN; code++) {
        if (strcasecmp(ercDeviceFunctionName(code), inName) == 0) {
            *outDeviceFunction = code;
            return kErcDeviceFunction;
        }
    }
    return -1;
}

const char *erc_DeviceLetter(int32_t inDeviceKind) {
    static constexpr const char *kLetters[] = {"C", "D", "E", "F", "G", "H", "I",
                                               "J", "K", "L", "M", "Q", "R", "V"};
    // Kind 1 is the first letter, so the index is one less: kind 11 gives "M".
    return inDeviceKind >= 1 && inDeviceKind <= 14 ? kLetters[inDeviceKind - 1] : "unknown";
}

// Returns a tree the caller must delete, or null with the reason in outMessage; on success
// outMessage is not written.
ErcNode *erc_ParseCheck(int32_t inDeviceKind, const char *inText, char *outMessage,
                        int32_t inSize) {
    T_ErcParser parser;
    parser.mDeviceKind = inDeviceKind;
    parser.mText = inText;
    size_t length = strlen(inText);
    parser.mBuffer = static_cast<char *>(malloc(length + 1));
    T_NodePtr root;
    if (parser.mBuffer == nullptr) {
        ercFail(parser, ercFormat("unable to parse erc check '%s' (out of memory)", parser.mText));
    } else {
        memcpy(parser.mBuffer, inText, length + 1);
        parser.mNext = parser.mBuffer;
        // Loads the first token, since each parse function expects its token to be current
        // already.
        ercNextToken(parser);
        root = ercConditional(parser);
        // A complete expression followed by more text, such as "1 2", is refused as a whole.
        if (root != nullptr && parser.mToken != TOKEN_END) {
            if (parser.mToken != TOKEN_ERROR)
                ercSyntaxError(parser);
            root.reset();
        }
        // The tree keeps its own copies of names and numbers, so the buffer can go before the tree
        // is used.
        free(parser.mBuffer);
    }
    // Written with the given size as the bound, so a long message is cut and still terminated.
    if (root == nullptr)
        snprintf(outMessage, static_cast<size_t>(inSize), "%s", parser.mMessage.c_str());
    return root.release();
}

int32_t KORVA_GetNumberOfVerilogGates() {
    // A constant answer that does not depend on the loaded circuit.
    return 0;
}
