// The code generator's shared frame: the one context of a generation run that every pass
// receives, the exceptions that end a build, the generator's printf into the current output or a
// capture string, the temporary files that let a pass write text that belongs at the end of the
// implementation file, the time units, and the escaping of source texts pasted into C++ literals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "verilog_compiler/front_end/allocation.h"
#include "verilog_compiler/front_end/console.h"

class V2K_Binding;
class V2K_Lib;
class V2K_Node;
class V2K_Object;

// Thrown when a design unit's build fails, after the cause was reported; it ends the build.
class VERILOG_Exception {
public:
    virtual ~VERILOG_Exception() = default;
};
class VERILOG_InternalError : public VERILOG_Exception {};
class VERILOG_Unsupported : public VERILOG_Exception {};
class VERILOG_BadNodeType : public VERILOG_Exception {};
class VERILOG_Semantic : public VERILOG_Exception {};

// One process waiting on a signal: the node whose member function runs, the node waited on
// (an event control, a wait, a continuous or procedural continuous assignment, an output reg),
// the edge's keyword code and the fork branch (-1 outside a fork).
struct VERILOG_SensitivityItem {
    V2K_Object *mProcess;
    V2K_Object *mEvent;
    int mEdge;
    long mBranch;
    bool operator==(const VERILOG_SensitivityItem &) const = default;
};

// A signal that wakes processes, and the items that wait on it, in the order found.
struct VERILOG_DispatcherRecord {
    V2K_Binding *mSignal;
    std::vector<VERILOG_SensitivityItem> mItems;
};

class VERILOG_GenerationContext : public V2K_Allocated {
public:
    // The output directory of every generated and built file.
    explicit VERILOG_GenerationContext(const char *inOutputDir);
    ~VERILOG_GenerationContext();
    VERILOG_GenerationContext(const VERILOG_GenerationContext &) = delete;
    VERILOG_GenerationContext &operator=(const VERILOG_GenerationContext &) = delete;

    char *mOutputDir;
    // The unit's implementation and header, the first temporary file of a module build, and
    // the stream the passes write to.
    FILE *mCppFile = nullptr;
    FILE *mHppFile = nullptr;
    FILE *mTempFile = nullptr;
    FILE *mOutput = nullptr;
    // Temporary files opened since the last merge; the next one gets this number.
    long mTempCount = 0;

    const char *mLibraryName = "";
    const char *mClassName = "";
    const char *mModuleName = "";
    // Library and module name joined by an underscore: the base of the unit's files.
    std::string mUnitName;

    // Generated identifiers of the unit count on from 0; the prefix of the next bound name.
    unsigned long mNameCounter = 0;
    const char *mNamePrefix = nullptr;

    // While set, PrintfContext appends to this string instead of writing to mOutput.
    std::string *mCapture = nullptr;

    // References print in static form inside the static functions of a class.
    unsigned char mStaticAccess = 0;
    // References print no object path (the module constructor).
    unsigned char mNoObjectPath = 0;
    // Code of a task whose body can suspend is being written; with it, object paths start at
    // the module through mParent.
    unsigned char mInConcurrentTask = 0;
    unsigned char mUseParentPath = 1;
    // Port references print the port object instead of an output reg's variable.
    unsigned char mPortObjects = 0;
    // The process, task or fork branch whose code is being written: its waiting points name
    // their state member and static callback after it. Null between them.
    const char *mProcessName = nullptr;
    // A function is being written (nothing in it may wait or schedule); the class holding a
    // task's or function's local objects is being written; a fork block is being declared.
    unsigned char mInFunction = 0;
    unsigned char mInTaskStorage = 0;
    unsigned char mInFork = 0;
    // The analog block or an analog event's expression is being written.
    unsigned char mInAnalogEvent = 0;
    // The member of the equation whose quantities the analog elaboration lists, empty outside
    // one; the kind the next listed quantity takes (2 for a contribution's target, else 0);
    // set while a condition or an assigned value is elaborated, whose quantities join no
    // equation.
    std::string mEquationName;
    int mContribKind = 0;
    unsigned char mInEventElaborate = 0;
    // Analog code under an if or an event control is being loaded: the quantities' own
    // equations were loaded before the condition, since they hold whatever the condition.
    unsigned char mInAnalogCondition = 0;
    // Part selects print as signals over the selected bits (connections of instances).
    unsigned char mSignalForm = 0;

    // For modules without their own `timescale, as "1ns/1fs"; null when none was given.
    const char *mDefaultTimeScale = nullptr;
    // The module's time unit and precision as indexes of the time-unit table.
    int16_t mTimeUnit = -1;
    int16_t mTimePrecision = -1;
    unsigned char mAms = 0;
    int16_t mIp = 1;
    // The library of the unit being built.
    V2K_Lib *mLibrary = nullptr;
    // The tool chain named on the command line; it fills the units' release string.
    const char *mCompiler = "gcc";

    // The module's dispatcher table and its analog cross events, filled before any text of the
    // module is written; and the state of their extraction, copied into every item recorded.
    std::vector<VERILOG_DispatcherRecord> mDispatchers;
    std::vector<V2K_Object *> mAnalogEvents;
    V2K_Object *mDispProcess = nullptr;
    V2K_Object *mDispEvent = nullptr;
    int mDispEdge = 3;
    long mDispBranch = -1;
    // Set while a concurrent task's process registers its dispatchers, clear while it removes
    // them.
    unsigned char mDispatcherAdd = 0;

    // The expression as a plain C++ value: 0 a string, 2 a long, 3 a double; a literal is
    // printed as its value.
    void printScalar(V2K_Object *inExpression, int inTarget);
    // A delay or time expression in seconds as a C++ double, by the module's time unit and
    // precision; a literal is rounded to the precision here.
    void printSeconds(V2K_Object *inExpression);
};

// printf into the context's capture string when one is set, else into its current output; the
// number of characters written.
int PrintfContext(VERILOG_GenerationContext &ioContext, const char *inFormat, ...)
    VERILOG_PRINTF(2, 3);

// Temporary files "<output dir>/<unit>.<nnnnn>.tmp": open the next one for writing, close one,
// append all of them in number order to the implementation file and remove them, or remove them
// unread after a failed build. A failure is reported and throws VERILOG_InternalError.
FILE *VERILOG_OpenTempFile(VERILOG_GenerationContext &ioContext);
void VERILOG_CloseTempFile(FILE *inFile);
void VERILOG_MergeTempFiles(VERILOG_GenerationContext &ioContext);
void VERILOG_DiscardTempFiles(VERILOG_GenerationContext &ioContext);

// The index of "1s", "100ms" ... "1fs" (0 to 15: the negated decimal exponent); a text outside
// the table is reported and throws VERILOG_InternalError.
int16_t VERILOG_ParseTimeUnit(const char *inText);
// The text of an index of that table ("1s" ... "1fs").
const char *VERILOG_TimeUnitText(int16_t inIndex);

// The width of the value the expression's text gives at run time, 0 when it is not a vector
// or an integer of a known width.
int32_t VERILOG_TextWidth(V2K_Object *inExpression);

// The nearest integer, halves away from zero.
double VERILOG_RoundHalfAway(double inValue);

// The text as the contents of a C string literal: backslash and double quote escaped, control
// and non-ASCII characters as octal escapes, and with the format flag '%' doubled so that the
// literal can stand in a printf format. Interned: valid for the whole run.
const char *VERILOG_EscapeText(const char *inText, bool inFormat = false);

// The generated name of a scope-owning node (a module, task, function or block), its name as
// written when it has none, or the empty text.
const char *VERILOG_ScopeName(const V2K_Object *inNode);

// True for an assignment whose second member is a repeat, event or delay control (an
// intra-assignment control).
bool VERILOG_HasIntraControl(const V2K_Node *inAssignment);

// Warns "unsupported module item" at the node; generation goes on.
void VERILOG_ReportUnsupportedItem(const char *inFileName, int inLine, const V2K_Object *inNode);

// Reports message 1398 and "not yet supported" at the node (or without location) and throws
// VERILOG_Unsupported.
[[noreturn]] void VERILOG_NotSupported(const V2K_Object *inNode);

// Reports the error at the node's file and line: "%s(%d): " and the text, which ends its line.
void VERILOG_ReportAt(const V2K_Object *inNode, const char *inText);

// Reports the error at the node and throws the exception.
template <class E> [[noreturn]] void VERILOG_Fail(const V2K_Object *inNode, const char *inText) {
    VERILOG_ReportAt(inNode, inText);
    throw E();
}
