// The classes of scalar types, subtypes and natures written from analysed units: the text of an
// enumeration class, the text of every region's declarations compiled against the run time,
// and a program built from the written classes that prints what VHDL code would read of them
// (the values GHDL gives for the same declarations, the clamps, reports and printed values).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "analysed_units.h"

namespace {

// A program calling into the kernel links the sanitizers' build of it without their run time,
// which must come first in a program: there it builds but cannot run.
#ifdef KORVA_SANITIZED
#define SKIP_KERNEL_PROGRAM_RUN() GTEST_SKIP() << "a program of the instrumented kernel cannot run"
#else
// An empty statement, so the macro can be used with a semicolon in both builds. In the other build
// it leaves the test, so everything placed before it is still checked there.
#define SKIP_KERNEL_PROGRAM_RUN() (void)0
#endif

// What a writer wrote: the declarations (the current output) and the definitions (the middle
// and last fragments of the unit's source).
struct WrittenText {
    // Kept apart from the definitions, because declarations may be placed inside a class while the
    // definitions have to follow outside of it.
    std::string mDeclarations;
    std::string mDefinitions;
    std::string mLast;
};

// Takes analysed VHDL to written C++ text with write or writeAll, then to a program with build and
// to its output with run. A test may stop at any of these stages: some compare the text, others
// what the program prints.
class TypeClasses : public AnalysedUnits {
protected:
    void SetUp() override {
        AnalysedUnits::SetUp();
        // The export macro in the written classes is made from this name, work_t_export, which
        // build defines as empty.
        mCompiler->mBaseName = "work_t";
    }

    WrittenText write(vifNode inDeclaration) {
        WrittenText text;
        // Memory streams set a buffer and its size when they are flushed or closed, so neither may
        // be read while the stream is open.
        char *buffers[2] = {};
        size_t sizes[2] = {};
        // Slot 0 stands for fragment 1, the definitions, and slot 1 for fragment 2, the last part.
        for (int slot = 0; slot < 2; slot++)
            mCompiler->mFragments[slot + 1] = open_memstream(&buffers[slot], &sizes[slot]);
        // The fragments are closed and freed also when the writer refuses the declaration.
        auto release = [&] {
            for (int slot = 0; slot < 2; slot++) {
                fclose(mCompiler->mFragments[slot + 1]);
                // A closed stream must not stay in the compiler, which keeps its fragments from
                // one call to the next.
                mCompiler->mFragments[slot + 1] = nullptr;
            }
        };
        try {
            text.mDeclarations = written([&] { mCompiler->WriteTypeDeclaration(inDeclaration); });
        } catch (...) {
            // Closing comes first, since it may still write to the buffers. The exception is
            // passed on, because some tests expect a refusal and read its message.
            release();
            free(buffers[0]);
            free(buffers[1]);
            throw;
        }
        // Closing completes both buffers and sizes, so it has to come before they are copied.
        release();
        text.mDefinitions.assign(buffers[0], sizes[0]);
        text.mLast.assign(buffers[1], sizes[1]);
        // The buffers come from the C library's allocator and are owned by the caller of
        // open_memstream, hence free. The texts were copied above.
        free(buffers[0]);
        free(buffers[1]);
        return text;
    }
    // The declarations of the region, written in order; the definitions follow all of them.
    WrittenText writeAll(vifNode inRegion, std::initializer_list<const char *> inNames) {
        // The three parts are gathered separately over all names. The order of the names matters:
        // a subtype's text may refer to the class of its type, which has to be written before.
        WrittenText all;
        for (const char *name : inNames) {
            WrittenText one = write(declaration(inRegion, name));
            all.mDeclarations += one.mDeclarations;
            all.mDefinitions += one.mDefinitions;
            all.mLast += one.mLast;
        }
        return all;
    }

    // Builds the program with the warnings of -Wall and -Wextra as errors; "" when it built,
    // else the compiler's messages and the program.
    std::string build(const std::string &inCode, const std::string &inProgram) {
        std::string source = mDir / "program.cpp";
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the compiler reads it.
        std::ofstream(source) << "#define work_t_export\n#include \"std_standard.hpp\"\nusing "
                                 "namespace STD;\n"
                              << inCode;
        std::string log = mDir / "program.log";
        // The paths are quoted because they may hold blanks. The run paths let the program find
        // its shared libraries without settings in the environment. Both output streams of the
        // compiler go to the log.
        std::string command =
            "g++ -std=gnu++17 -Wall -Wextra -Werror -I\"" VHDL_INCLUDE_DIR "\" \"" + source +
            "\" \"" VHDL_STD_STANDARD "\" -L\"" VHDL_LIBRARY_DIR
            "\" -lkorva -Wl,-rpath,\"" VHDL_LIBRARY_DIR "\" -Wl,-rpath,\"" VHDL_STD_STANDARD_DIR
            "\" -o \"" +
            inProgram + "\" > \"" + log + "\" 2>&1";
        int status = std::system(command.c_str());
        std::string messages = readFile(log);
        // The code follows the messages, so a failed test shows what was compiled. When the
        // compiler left no message, a fixed text takes its place.
        return status == 0 ? "" : (messages.empty() ? "g++ failed" : messages) + "\n" + inCode;
    }
    // The program's output, both streams; the exit status in outStatus.
    std::string run(const std::string &inProgram, int &outStatus) {
        std::string output = mDir / "program.out";
        int status = std::system(("\"" + inProgram + "\" > \"" + output + "\" 2>&1").c_str());
        // std::system returns a wait status and not the exit code. A program ended by a signal has
        // no exit code and gives -1.
        outStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return readFile(output);
    }
};

TEST_F(TypeClasses, AnEnumerationClassInAPackage) {
    // The literals get the positions 0, 1 and 2, in the order written. One of them is a character
    // literal, which brings the conversion from char into the class.
    analyse("package P is\n  type COLOR is (RED, 'x', BLUE);\nend P;\n");
    WrittenText text = write(declaration(unit("P"), "COLOR"));
    // The bounds come from the positions: 0 on the left and 2 on the right, ascending. SUCC, PRED,
    // LEFTOF and RIGHTOF go through VAL, so they stay within the range: the successor of 2 is
    // VAL(3), which gives 2. The assignment from char is a template limited to char itself, so
    // that an int, as in an assignment of 3, is not taken for a character.
    EXPECT_EQ(text.mDeclarations, R"(class work_t_export P_COLOR {
public:
T_Z3AVSigIndex mIndex;
protected:
int32_t mValue;
int32_t mLastEventValue;
int32_t mLastEventDeltaCycle;
double mLastEventTime;
double mTimeLastActive;
unsigned mDenseArray : 1;
public:
P_COLOR();
P_COLOR(const P_COLOR&);
P_COLOR(long);
P_COLOR& operator =(const P_COLOR&);
P_COLOR& operator =(long);
template <typename C, typename std::enable_if<std::is_same<C, char>::value, int>::type = 0>
P_COLOR& operator =(C inCharacter) { return operator =(FromCharacter(inCharacter)); }
static long FromCharacter(char);
operator long() const { return mValue; }
bool STABLE(double) const;
bool QUIET(double) const;
bool EVENT(void) const;
double LAST_EVENT_TIME(void) const;
double LAST_EVENT_REAL(void) const;
double LAST_ACTIVE(void) const;
long LAST_VALUE(void) const { return mLastEventValue; };
bool Assign(long);
long GetValue(void) const { return mValue; };
unsigned long GetValue(char *, unsigned long) const;
bool IsDense(void) const { return mDenseArray; };
};
inline long P_COLOR_LEFT(void) {
return 0L;
}
inline long P_COLOR_RIGHT(void) {
return 2L;
}
inline long P_COLOR_HIGH(void) {
return 2L;
}
inline long P_COLOR_LOW(void) {
return 0L;
}
inline bool P_COLOR_ASCENDING(void) { return true; }
work_t_export const char *P_COLOR_IMAGE(long);
work_t_export long P_COLOR_VALUE(const char *);
inline long P_COLOR_POS(long inValue) { return inValue; }
work_t_export long P_COLOR_VAL(long);
inline long P_COLOR_SUCC(long inValue) { return P_COLOR_VAL(inValue + 1); }
inline long P_COLOR_PRED(long inValue) { return P_COLOR_VAL(inValue - 1); }
inline long P_COLOR_LEFTOF(long inValue) { return P_COLOR_VAL(inValue - 1); }
inline long P_COLOR_RIGHTOF(long inValue) { return P_COLOR_VAL(inValue + 1); }
class work_t_export P_COLOR_RANGE {
public:
static long LEFT(void) {
return 0L;
}
static long RIGHT(void) {
return 2L;
}
static bool ASCENDING(void) { return true; }
};
typedef T_Z3AVHandle P_COLOR_DriverHandle;
work_t_export short P_COLOR_Assign(T_Z3AVHandle,   T_Z3AVValue);
work_t_export short P_COLOR_GetValue(T_Z3AVHandle, T_Z3AVValue *);
work_t_export short P_COLOR_GetStringValue(T_Z3AVHandle, char *, int32_t);
inline bool P_eq_COLOR_COLOR_BOOLEAN(const P_COLOR& inArg1, const P_COLOR& inArg2) { return (inArg1 == inArg2); }
inline bool P_ne_COLOR_COLOR_BOOLEAN(const P_COLOR& inArg1, const P_COLOR& inArg2) { return (inArg1 != inArg2); }
inline bool P_gt_COLOR_COLOR_BOOLEAN(const P_COLOR& inArg1, const P_COLOR& inArg2) { return (inArg1 > inArg2); }
inline bool P_ge_COLOR_COLOR_BOOLEAN(const P_COLOR& inArg1, const P_COLOR& inArg2) { return (inArg1 >= inArg2); }
inline bool P_lt_COLOR_COLOR_BOOLEAN(const P_COLOR& inArg1, const P_COLOR& inArg2) { return (inArg1 < inArg2); }
inline bool P_le_COLOR_COLOR_BOOLEAN(const P_COLOR& inArg1, const P_COLOR& inArg2) { return (inArg1 <= inArg2); }
)");
    // Assign records activity even when the value stays the same, but an event just on a change;
    // QUIET and STABLE rest on this difference. Code 120 is 'x', the one character literal, and
    // other characters give -1, which the assignment then reports. A reported value is stored all
    // the same. GetValue needs room for the terminator: "BLUE" takes a size of 5, and a smaller
    // one gives "+", or nothing below 2.
    EXPECT_EQ(text.mDefinitions, R"(P_COLOR::P_COLOR()
: mIndex(-1),
mValue(0L),
mLastEventValue(0L),
mLastEventDeltaCycle(0),
mLastEventTime(0.0),
mTimeLastActive(0.0),
mDenseArray(false)
{
}
P_COLOR::P_COLOR(const P_COLOR& inX)
: mIndex(-1),
mValue(inX.mValue),
mLastEventValue(inX.mLastEventValue),
mLastEventDeltaCycle(inX.mLastEventDeltaCycle),
mLastEventTime(inX.mLastEventTime),
mTimeLastActive(inX.mTimeLastActive),
mDenseArray(false)
{
}
P_COLOR::P_COLOR(long inValue)
: mIndex(-1),
mValue(inValue),
mLastEventValue(inValue),
mLastEventDeltaCycle(0),
mLastEventTime(0.0),
mTimeLastActive(0.0),
mDenseArray(false)
{
}
P_COLOR& P_COLOR::operator =(const P_COLOR& inX)
{
if (&inX == this) { return *this; }
if ((inX < 0L) || (inX > 2L)) {
KORVA_VHDL_Error("P_COLOR: value %ld out of range [%ld, %ld]\n",
static_cast<long>(inX.mValue), 0L, 2L);
}
mValue = inX.mValue;
return *this;
}
P_COLOR& P_COLOR::operator =(long inValue)
{
if ((inValue < 0L) || (inValue > 2L)) {
KORVA_VHDL_Error("P_COLOR: value %ld out of range [%ld, %ld]\n",
inValue, 0L, 2L);
}
mValue = inValue;
return *this;
}
long P_COLOR::FromCharacter(char inCharacter)
{
switch (static_cast<unsigned char>(inCharacter)) {
case 120: return 1L;
}
return -1L;
}
bool P_COLOR::STABLE(double inT) const
{
return (mLastEventTime < (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - (inT * 1e-15)));
}
bool P_COLOR::QUIET(double inT) const
{
return (mTimeLastActive < (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - (inT * 1e-15)));
}
bool P_COLOR::EVENT(void) const
{
return ((mLastEventDeltaCycle == KORVA_DeltaCycleCount) && (fabs(mLastEventTime - KORVA_ACTIVE_SOLVER_SIMULATION_TIME) < DBL_EPSILON));
}
double P_COLOR::LAST_EVENT_TIME(void) const
{
return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mLastEventTime) * 1e15;
}
double P_COLOR::LAST_EVENT_REAL(void) const
{
return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mLastEventTime);
}
double P_COLOR::LAST_ACTIVE(void) const
{
return (KORVA_ACTIVE_SOLVER_SIMULATION_TIME - mTimeLastActive) * 1e15;
}
bool P_COLOR::Assign(long inValue)
{
mTimeLastActive = KORVA_ACTIVE_SOLVER_SIMULATION_TIME;
if (mValue == inValue) {
return false;
}
mLastEventTime = KORVA_ACTIVE_SOLVER_SIMULATION_TIME;
mLastEventDeltaCycle = KORVA_DeltaCycleCount;
mLastEventValue = mValue;
mValue = inValue;
return true;
}
unsigned long P_COLOR::GetValue(char *outString, unsigned long inSize) const
{
if (outString == NULL) { return 0; }
const char *theImage = P_COLOR_IMAGE(mValue);
unsigned long theLength = strlen(theImage);
if (inSize > theLength) {
strcpy(outString, theImage);
return theLength;
} else if (inSize > 1) {
strcpy(outString, "+");
return 1;
}
return 0;
}
const char *P_COLOR_IMAGE(long inValue)
{
switch (inValue) {
case 0L: return "RED";
case 1L: return "x";
case 2L: return "BLUE";
}
KORVA_VHDL_Warning("P_COLOR: IMAGE unable to convert %ld\n", inValue);
return "RED";
}
long P_COLOR_VALUE(const char *inValue)
{
if (strcasecmp("RED", inValue) == 0) { return 0L; }
if (strcasecmp("x", inValue) == 0) { return 1L; }
if (strcasecmp("BLUE", inValue) == 0) { return 2L; }
return 0L;
}
long P_COLOR_VAL(long inValue)
{
if (inValue < 0L) { return 0L; }
if (inValue > 2L) { return 2L; }
return inValue;
}
short P_COLOR_Assign(T_Z3AVHandle inSignal, T_Z3AVValue inValue)
{
if (inValue.mZ3AVType != Z3AV_ENUM) {
KORVA_VHDL_Error("P_COLOR: unable to assign a value of kind %d\n", inValue.mZ3AVType);
return 0;
}
P_COLOR *theSignal = static_cast<P_COLOR *>(inSignal);
return (theSignal != NULL) && theSignal->Assign(inValue._Z3AV_INT);
}
short P_COLOR_GetValue(T_Z3AVHandle inSignal, T_Z3AVValue *outValue)
{
P_COLOR* theSignal = static_cast<P_COLOR *>(inSignal);
if ((theSignal == NULL) || (outValue == NULL)) { return false; }
outValue->mZ3AVType = Z3AV_ENUM;
outValue->_Z3AV_INT = theSignal->GetValue();
return true;
}
short P_COLOR_GetStringValue(T_Z3AVHandle inSignal, char *outString, int32_t inSize)
{
P_COLOR *theSignal = static_cast<P_COLOR *>(inSignal);
return (theSignal != NULL) && (inSize > 0) && theSignal->GetValue(outString, inSize);
}
)");
    // An enumeration has nothing to place in the last fragment.
    EXPECT_EQ(text.mLast, "");
}

// The value kind of the hooks is the kernel's: logic values for std_ulogic.
TEST_F(TypeClasses, TheHooksOfStdULogicCarryLogicValues) {
    // The package is analysed here under the standard's name with just four literals, so the test
    // doesn't depend on an installed IEEE library.
    analyse("package STD_LOGIC_1164 is\n  type STD_ULOGIC is ('U', 'X', '0', '1');\nend;\n");
    WrittenText text = write(declaration(unit("STD_LOGIC_1164"), "STD_ULOGIC"));
    // The tag and the member of the value must change together. COLOR above uses Z3AV_ENUM with
    // _Z3AV_INT, while these lines need Z3AV_LOG with _Z3AV_LOG, in the assigning hook as well as
    // in the reading one.
    for (const char *line :
         {"if (inValue.mZ3AVType != Z3AV_LOG) {\n", "theSignal->Assign(inValue._Z3AV_LOG);\n",
          "outValue->mZ3AVType = Z3AV_LOG;\n", "outValue->_Z3AV_LOG = theSignal->GetValue();\n"})
        EXPECT_NE(text.mDefinitions.find(line), std::string::npos) << line;
}

// Each region places a type and a subtype of it: members of the architecture's class (also for
// a process, a block and a procedure that waits), functions of a package header, static
// functions of a package body or function.
TEST_F(TypeClasses, TheDeclarationsOfEveryRegionCompileWhereTheirRegionsPutThem) {
    // The two procedures differ in one point: WAITER has a wait statement and PLAIN has none. The
    // names are unique over all regions, so each printed value can be traced to one declaration.
    analyse(R"(
package P is
  type PT is range 0 to 9;
  subtype PS is PT range 1 to 2;
  type PT_VECTOR is array (natural range <>) of PT;
  function RESOLVED (V : PT_VECTOR) return PT;
  subtype RPT is RESOLVED PT;
  function F return integer;
  procedure PLAIN;
end P;
package body P is
  function RESOLVED (V : PT_VECTOR) return PT is begin return V(V'left); end;
  type BT is (B1, B2);
  subtype BS is BT range B2 to B2;
  function F return integer is
    type FT is range 1.0 to 2.0;
    subtype FS is FT range 1.5 to 2.0;
  begin
    return 1;
  end;
  procedure PLAIN is
    type QT is range 0 to 1 units QU; QV = 10 QU; end units;
    subtype QS is QT range 0 QU to 1 QU;
  begin
  end;
end P;
entity E is end E;
architecture A of E is
  type AT is (A1, A2, A3);
  subtype ASUB is AT range A2 to A3;
  procedure WAITER is
    type WT is range -5 to 5;
    subtype WS is WT range 5 downto -5;
  begin
    wait for 1 ns;
  end;
begin
  process
    type RT is range 10 downto 0;
    subtype RS is RT range 3 to 4;
  begin
    wait;
  end process;
  B1 : block
    type KT is range 0 to 3;
  begin
  end block;
end A;
)");
    vifNode package = unit("P");
    // Secondary units are asked for by both names: BODY/P for the package body, A/E for
    // architecture A of E.
    vifNode body = unit("BODY/P");
    vifNode architecture = unit("A/E");
    // The local declarations belong to the subprogram's body, so the walk goes from its
    // declaration in the region to that node.
    vifNode function = vifGet_has_body_decl(declaration(body, "F"));
    vifNode plain = vifGet_has_body_decl(declaration(body, "PLAIN"));
    vifNode waiter = vifGet_has_body_decl(declaration(architecture, "WAITER"));
    // Statements are taken by position: the process is written first and the block second.
    vifNode process = statement(vifGet_has_stm_s(architecture), 0);
    vifNode block = statement(vifGet_has_stm_s(architecture), 1);
    // The whole layout below depends on this answer: a procedure that waits gets a class of its
    // own, and one that doesn't gets static functions. If it changed, the assertions would fail
    // here and not as a puzzling compile error.
    ASSERT_TRUE(vhdl_ProcedureHasConcurrency(waiter));
    ASSERT_FALSE(vhdl_ProcedureHasConcurrency(plain));

    std::string code = "namespace WORK {\n";
    std::string definitions;
    // Declarations go where the code has got to, which may be inside an open class, and
    // definitions are held back until all classes are closed.
    auto place = [&](const WrittenText &inText) {
        code += inText.mDeclarations;
        definitions += inText.mDefinitions + inText.mLast;
    };
    place(writeAll(package, {"PT", "PS", "RPT"}));
    place(writeAll(body, {"BT", "BS"}));
    place(writeAll(function, {"FT", "FS"}));
    place(writeAll(plain, {"QT", "QS"}));
    // The procedure's class is opened under the generated name, so the qualified names in the
    // written definitions fit it.
    code += std::string("class ") + vhdl_GeneratedName(waiter) + " {\npublic:\n";
    place(writeAll(waiter, {"WT", "WS"}));
    // Architecture, process and block share one class, because their types are all written as
    // members of the architecture.
    code += "};\nclass E_A {\npublic:\n";
    place(writeAll(architecture, {"AT", "ASUB"}));
    place(writeAll(process, {"RT", "RS"}));
    place(writeAll(block, {"KT"}));
    // The definitions come after both classes but still inside the namespace.
    code += "};\n" + definitions + "}\n";
    // The names the attribute writers call, each reached as generated code reaches it.
    auto name = [&](vifNode inRegion, const char *inName) {
        return std::string(vhdl_GeneratedName(declaration(inRegion, inName)));
    };
    // Functions of the package, its body and its subprograms are called directly, those of the
    // waiting procedure and the architecture through their class. One call is made for each of ten
    // types, and its result tells whether it is the right one.
    code += "#include <cstdio>\nint main() {\nusing namespace WORK;\nT_Z3AVValue v = "
            "T_Z3AVValue();\nprintf(\"%ld %ld %g %g %g %ld %ld %ld %ld %d\\n\", " +
            name(package, "PS") + "_VAL(9), " + name(body, "BS") + "_HIGH(), " +
            name(function, "FS") + "_LEFT(), " + name(plain, "QT") + "_QV(1.0), " +
            name(plain, "QS") + "_HIGH(), " + vhdl_GeneratedName(waiter) +
            "::" + name(waiter, "WS") + "_SUCC(5), E_A::" + name(architecture, "ASUB") +
            "_LOW(), E_A::" + name(process, "RS") + "_PRED(3), E_A::" + name(block, "KT") +
            "_HIGH(), " + name(package, "RPT") + "_Solve(&v, v));\nreturn 0;\n}\n";
    std::string program = mDir / "regions";
    // The build is checked before the run may be skipped, so the text is compiled in every
    // configuration.
    ASSERT_EQ(build(code, program), "");
    SKIP_KERNEL_PROGRAM_RUN();
    int status = -1;
    // In order: PS limits 9 to its upper bound 2; B2 has position 1; FS starts at 1.5; one QV is
    // 10 QU; QS ends at 1. WS limits the successor of 5 to 5, since its range ends there. A2 has
    // position 1, RS limits the predecessor of 3 to 3, and KT ends at 3. The last is the 0 that
    // the resolution of RPT returns.
    EXPECT_EQ(run(program, status), "2 1 1.5 10 1 5 1 3 3 0\n");
    EXPECT_EQ(status, 0);
}

// The values GHDL gives for the same declarations (the attributes, 'POS through 'VAL, units and
// the bounds of a subtype of an architecture's type), then the cases where the classes differ
// from a VHDL checker: 'VAL clamps into the range, a subtype's variable takes any value of its
// base type, an assignment outside the type's range is reported and carried out.
TEST_F(TypeClasses, AProgramReadsTheValuesVhdlGivesThroughTheWrittenClasses) {
    // The types cover the cases that are written differently: literals, a descending range,
    // physical units, floating bounds, a single literal and the characters that need escaping in
    // C++. DIST has 1000 UM to the MM and 1000 MM to the M, so 3 M are 3000000 UM.
    analyse(R"(
package P is
  type COLOR is (RED, GREEN, BLUE);
  subtype SMALL is integer range 7 downto 0;
  type DIST is range 0 to 1000000000 units UM; MM = 1000 UM; M = 1000 MM; end units;
  type VOLTS is range -10.0 to 10.0;
  type DIGIT is range 0 to 9;
  type DOWN is range 5 downto 1;
  type ONE is (ONLY);
  type CHARS is ('a', 'A', '"', '\');
end P;
entity E is end E;
architecture A of E is
  type STATE is (IDLE, RUN, STOP, HALT);
  subtype MID is STATE range RUN to STOP;
begin
end A;
)");
    // SMALL runs from 7 down to 0, so its left neighbour is the larger one: LEFTOF(3) is 4 and
    // RIGHTOF(3) is 2, while SUCC and PRED follow the position, giving 4 and 2. For ONE each
    // attribute comes to 0, since it has a single position.
    WrittenText package =
        writeAll(unit("P"), {"COLOR", "SMALL", "DIST", "VOLTS", "DIGIT", "DOWN", "ONE", "CHARS"});
    // MID covers the positions 1 and 2 of STATE. Its VAL keeps to them, so 0 gives 1 and 3 gives
    // 2, but its images are those of the whole type: MID_IMAGE(3) is still HALT.
    WrittenText architecture = writeAll(unit("A/E"), {"STATE", "MID"});
    // The package's classes are used straight from the namespace, the architecture's through E_A.
    // In the program, standard output is unbuffered because the reports and the printed lines end
    // up in one file and their order is compared. The image table is allocated before the first
    // image is asked for and freed last, as the images of numbers are looked up in it.
    std::string code = "namespace WORK {\n" + package.mDeclarations + package.mDefinitions +
                       package.mLast + "class E_A {\npublic:\n" + architecture.mDeclarations +
                       "};\n" + architecture.mDefinitions + architecture.mLast + "}\n" + R"(
#include <cstdio>
using namespace WORK;
static char b[512];
static void show(const char *inName, unsigned long inLength) {
    printf("%s [%s] %lu\n", inName, b, inLength);
    b[0] = '\0';
}
int main() {
    setvbuf(stdout, NULL, _IONBF, 0);
    // The image table, as the package's elaboration makes it.
    STD_ImageHashTable = KORVA_HashTableAlloc(0, 10240, 1, 0);
    printf("small %ld %ld %ld %ld\n", P_SMALL_LEFT(), P_SMALL_RIGHT(), P_SMALL_HIGH(), P_SMALL_LOW());
    printf("small %ld %ld %ld %ld\n", P_SMALL_LEFTOF(3), P_SMALL_RIGHTOF(3), P_SMALL_SUCC(3),
           P_SMALL_PRED(3));
    printf("color %ld %ld %ld %ld\n", P_COLOR_POS(2), P_COLOR_POS(P_COLOR_VAL(1)),
           P_COLOR_POS(P_COLOR_SUCC(0)), P_COLOR_POS(P_COLOR_PRED(2)));
    printf("dist %.0f %.0f %.0f\n", P_DIST_MM(2), P_DIST_M(3), P_DIST_HIGH());
    printf("mid %ld %ld\n", E_A::MID_LEFT(), E_A::MID_RIGHT());
    printf("integer %ld %ld %ld\n", (long)STANDARD_INTEGER(3.0), (long)STANDARD_INTEGER(2.5),
           (long)STANDARD_INTEGER(-2.5));
    printf("val %ld %ld %ld %ld %ld %ld %ld %ld\n", P_SMALL_VAL(9), P_SMALL_VAL(-1), P_COLOR_VAL(5),
           P_COLOR_VAL(-3), P_COLOR_SUCC(2), P_COLOR_PRED(0), E_A::MID_VAL(0), E_A::MID_VAL(3));
    printf("one %ld %ld %ld %ld %ld %ld\n", P_ONE_LEFT(), P_ONE_RIGHT(), P_ONE_HIGH(), P_ONE_LOW(),
           P_ONE_VAL(4), P_ONE_SUCC(0));
    printf("down %d %ld %ld %ld %ld %ld\n", P_DOWN_ASCENDING(), P_DOWN_HIGH(), P_DOWN_LOW(),
           P_DOWN_LEFTOF(3), P_DOWN_RIGHTOF(3), P_DOWN_VAL(9));
    P_DOWN down;
    down = 3L;
    P_SMALL small = 3L;
    small = 100L;
    printf("assigned %ld %ld\n", (long)down, (long)small);
    P_DIGIT digit;
    digit = 12L;
    P_DIGIT copy(15L);
    digit = copy;
    printf("digit %ld\n", (long)digit);
    printf("image %s %s %s\n", P_COLOR_IMAGE(1), P_CHARS_IMAGE(2), P_CHARS_IMAGE(3));
    printf("image %s\n", P_COLOR_IMAGE(7));
    printf("value %ld %ld %ld\n", P_COLOR_VALUE("blue"), P_CHARS_VALUE("A"), P_COLOR_VALUE("pink"));
    printf("mid %s %ld\n", E_A::MID_IMAGE(3), E_A::MID_VALUE("halt"));
    VHDL_CharArray<P_CHARS, STANDARD_NATURAL_RANGE> text(0L, 3L, true, "\\\"Aa");
    printf("string %ld %ld %ld %ld\n", (long)text[0L], (long)text[1L], (long)text[2L],
           (long)text[3L]);
    P_CHARS character;
    character = 'b';
    character = 3;
    char *five = STANDARD_STRING_to_string(P_DIGIT_IMAGE(5));
    STANDARD_STRING again = P_DIGIT_IMAGE(5);
    int16_t found = 0;
    KORVA_HashString(static_cast<T_HashTable *>(STD_ImageHashTable), &found, "%s", "5");
    char *tiny = STANDARD_STRING_to_string(P_VOLTS_IMAGE(1e-20));
    printf("interned %s %d %s\n", five, found, tiny);
    STANDARD_STRING_delete(five);
    STANDARD_STRING_delete(tiny);
    P_DIGIT five2 = 5L;
    show("digit 13", five2.GetValue(b, 13));
    show("digit 12", five2.GetValue(b, 12));
    show("digit 1", five2.GetValue(b, 1));
    show("digit null", five2.GetValue(NULL, 100));
    P_COLOR blue = 2L;
    show("color 5", blue.GetValue(b, 5));
    show("color 4", blue.GetValue(b, 4));
    P_DIST length = 2000.0;
    show("dist 21", length.GetValue(b, 21));
    show("dist 20", length.GetValue(b, 20));
    P_VOLTS huge(1e300);
    printf("huge %lu\n", huge.GetValue(b, sizeof b));
    show("huge 301", huge.GetValue(b, 301));
    P_COLOR signal;
    T_Z3AVValue value;
    value.mZ3AVType = Z3AV_ENUM;
    value._Z3AV_INT = 2;
    int first = P_COLOR_Assign(&signal, value);
    int second = P_COLOR_Assign(&signal, value);
    printf("assign %d %d %d %ld\n", first, second, signal.EVENT(), signal.LAST_VALUE());
    value.mZ3AVType = Z3AV_INT;
    printf("assign %d\n", P_COLOR_Assign(&signal, value));
    T_Z3AVValue read;
    int got = P_COLOR_GetValue(&signal, &read);
    printf("get %d %d %d\n", got, read.mZ3AVType, read._Z3AV_INT);
    show("print", P_COLOR_GetStringValue(&signal, b, 1024));
    KORVA_HashTableFree(static_cast<T_HashTable *>(STD_ImageHashTable));
    return 0;
}
)";
    // The program is built in the test's own directory.
    std::string program = mDir / "values";
    ASSERT_EQ(build(code, program), "");
    SKIP_KERNEL_PROGRAM_RUN();
    int status = -1;
    // A small buffer gives "+" with length 1, and one of size 1 stays empty. The size asked for is
    // more than the text needs: the digit 5 takes 13. DIST pads 2000 to 20 characters and takes
    // 21, and 1e300 has 301 digits, so 301 is too small. STANDARD_INTEGER rounds halves away from
    // zero: 2.5 gives 3 and -2.5 gives -3. The constructor takes 15 without a report, and the
    // assignment of that copy reports it. The second Assign of 2 returns 0, as nothing changed,
    // yet the event of the first still shows.
    EXPECT_EQ(run(program, status), R"(small 7 0 7 0
small 4 2 4 2
color 2 1 1 1
dist 2000 3000000 1000000000
mid 1 2
integer 3 3 -3
val 7 0 2 0 2 0 1 2
one 0 0 0 0 0 0
down 0 5 1 4 2 5
assigned 3 100
ERROR: P_DIGIT: value 12 out of range [0, 9]
ERROR: P_DIGIT: value 15 out of range [0, 9]
digit 15
image GREEN " \
WARNING: P_COLOR: IMAGE unable to convert 7
image RED
value 2 0 0
mid HALT 3
string 3 2 1 0
ERROR: P_CHARS: value -1 out of range [0, 3]
interned 5 1 1E-20
digit 13 [5] 1
digit 12 [+] 1
digit 1 [] 0
digit null [] 0
color 5 [BLUE] 4
color 4 [+] 1
dist 21 [                2000] 20
dist 20 [+] 1
huge 301
huge 301 [+] 1
assign 1 0 1 0
ERROR: P_COLOR: unable to assign a value of kind 5
assign 0
get 1 4 2
print [BLUE] 1
)");
    EXPECT_EQ(status, 0);
}

// A terminal never equals another terminal, itself included; numbers assigned to it change
// nothing; subnatures and floating subtypes share their classes and matrix pointers.
TEST_F(TypeClasses, TerminalsOfANatureHaveFixedAnswers) {
    // Natures and terminals belong to VHDL-AMS, so the analyser has to be switched before it reads
    // this text.
    TAVIK_SetLanguageKind("ams");
    analyse(R"(
package N is
  nature ELECTRICAL is REAL across REAL through GROUND reference;
  subnature WIRE is ELECTRICAL;
  subtype VOLTAGE is REAL range -1.0 to 1.0;
end N;
entity E is end E;
architecture A of E is
  nature LOCAL is REAL across REAL through LOCAL_REF reference;
begin
end A;
)");
    // Set back right after the analysis, so that the writing and what follows run with the usual
    // language.
    TAVIK_SetLanguageKind("93");
    // WIRE is a subnature and VOLTAGE a subtype of REAL. The program assigns a matrix pointer of
    // one to a pointer of the other, which compiles only if both are the same type.
    WrittenText package = writeAll(unit("N"), {"ELECTRICAL", "WIRE", "VOLTAGE"});
    WrittenText architecture = writeAll(unit("A/E"), {"LOCAL"});
    // LOCAL becomes a member of the architecture's class, so the program reaches its reference
    // name through E_A.
    std::string code = "namespace WORK {\n" + package.mDeclarations + package.mDefinitions +
                       package.mLast + "class E_A {\npublic:\n" + architecture.mDeclarations +
                       "};\n" + architecture.mDefinitions + "}\n" + R"(
#include <cstdio>
using namespace WORK;
int main() {
    N_ELECTRICAL t;
    N_WIRE w(t);
    printf("%d %d %d %d %d %d\n", t == t, t != t, t < t, t <= t, t >= t, t > t);
    t = 5L;
    char b[16] = "unchanged";
    printf("%d %d %d %d %d %s\n", t.mIndex, t.mSpiceIndex, t.mRowIndex == NULL,
           t.mAcross == NULL, t.EVENT(), t.LAST_VALUE() == w ? "equal" : "unequal");
    printf("%lu %s %s %s\n", t.GetValue(b, sizeof b), b, N_ELECTRICAL::mReferenceName,
           E_A::LOCAL::mReferenceName);
    N_VOLTAGE_MatrixPointer cell = NULL;
    N_WIRE_MatrixPointer node = cell;
    N_VOLTAGE_QDELAYED_LIST history;
    printf("%g %g %d\n", N_VOLTAGE_LOW(), N_VOLTAGE_HIGH(), node == NULL);
    return 0;
}
)";
    std::string program = mDir / "terminals";
    ASSERT_EQ(build(code, program), "");
    SKIP_KERNEL_PROGRAM_RUN();
    int status = -1;
    // First line: t == t is false and t != t is true, and the order comparisons are false too.
    // Second: after the assignment of 5 both indexes are still -1, both pointers are null and
    // there is no event. Third: GetValue returns 0 and leaves the buffer as it was; the reference
    // names follow. Last: the bounds of VOLTAGE and the null pointer.
    EXPECT_EQ(run(program, status), "0 1 0 0 0 0\n-1 -1 1 1 0 unequal\n0 unchanged GROUND "
                                    "LOCAL_REF\n-1 1 1\n");
    EXPECT_EQ(status, 0);
}

// Kinds that reach no class writer, and declarations the generator does not translate.
TEST_F(TypeClasses, DeclarationsWithoutAClassFailTheUnit) {
    // CELL is declared twice, first incomplete and then as a record, with an access type in
    // between that makes the first declaration necessary.
    analyse(R"(
package P is
  type CELL;
  type LINK is access CELL;
  type CELL is record V : integer; end record;
  subtype S is integer range 0 to 1;
end P;
)");
    vifNode package = unit("P");
    // The package declares no integer type of its own. S leads through its constraint to the type
    // INTEGER, a real declaration node of a kind that the writers below do not accept.
    vifNode integer = vifGet_is_type(vifGet_has_constraint(declaration(package, "S")));
    vifNode cell = declaration(package, "CELL");
    // The look-up by name must find the first CELL. With the record, the check of the message
    // would test something else.
    ASSERT_TRUE(vhdl_IsKind(cell, {va_incomplete_type_decl})) << vhdl_KindName(cell);
    // An unsupported VHDL construct has its own exception type, apart from the internal error that
    // a wrong node kind raises below.
    std::string incomplete = failure<VHDL_Unsupported>([&] { write(cell); });
    EXPECT_NE(incomplete.find("incomplete type declaration not yet supported"), std::string::npos)
        << incomplete;
    // The calls capture local variables by reference and run within this test, while those are
    // alive.
    struct Case {
        std::function<void()> mWriter;
        const char *mGot;
    } cases[] = {
        {[&] { mCompiler->WriteTypeDeclaration(kVifNullNode); }, "got null"},
        {[&] { mCompiler->WriteTypeDeclaration(package); }, "got va_package_decl"},
        {[&] { mCompiler->WriteSubtypeDeclaration(integer); }, "got va_integer_type_decl"},
        {[&] { mCompiler->WriteEnumerationType(integer); },
         "expected va_enum_type_decl, got va_integer_type_decl"},
    };
    // Each writer has to name what it got, also for a null node. The one for enumerations names
    // the kind it expected as well. The message gives the place in the generator's source, of
    // which just the directory is compared, so that moving code between its files doesn't break
    // the test.
    for (const Case &c : cases) {
        std::string message = failure<VHDL_BadNodeType>(c.mWriter);
        EXPECT_NE(message.find("bad node type (internal error in src/libvhdl/"), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.mGot), std::string::npos) << message;
    }
}

// A subtype of a composite type names its class; arrays of REAL also carry the analog types.
TEST_F(TypeClasses, CompositeSubtypesAreTypedefsOfTheirTypes) {
    // The two arrays differ in their element type alone, so a difference between the two texts
    // comes from REAL.
    analyse(R"(
package P is
  type RV is array (natural range <>) of real;
  subtype RV4 is RV(0 to 3);
  type IV is array (natural range <>) of integer;
  subtype IV4 is IV(0 to 3);
end P;
)");
    vifNode package = unit("P");
    // The bounds 0 to 3 do not appear: the constrained subtype is the same class as its type, and
    // the length is no part of the C++ type. The matrix pointer and the list for delayed values
    // are renamed too, because the array of REAL has them.
    EXPECT_EQ(write(declaration(package, "RV4")).mDeclarations,
              "typedef P_RV P_RV4;\ntypedef P_RV_MatrixPointer P_RV4_MatrixPointer;\n"
              "typedef P_RV_QDELAYED_LIST P_RV4_QDELAYED_LIST;\n"
              "typedef P_RV_DriverHandle P_RV4_DriverHandle;\n");
    // An array of integers has neither of the analog types, so naming them here would not compile.
    // The class and the driver handle remain.
    EXPECT_EQ(write(declaration(package, "IV4")).mDeclarations,
              "typedef P_IV P_IV4;\ntypedef P_IV_DriverHandle P_IV4_DriverHandle;\n");
}

// Attribute declarations and specifications write nothing; group templates and groups leave a
// note each in the generator's report.
TEST_F(TypeClasses, AttributesAndGroupsWriteNoCode) {
    // The group needs its template, and the specification needs both the attribute and the
    // constant, so the declarations have to stand in this order.
    analyse(R"(
package P is
  attribute SIZE : integer;
  constant C : integer := 1;
  attribute SIZE of C : constant is 4;
  group PAIR is (constant, constant);
  group BOTH : PAIR (C, C);
end P;
)");
    vifNode package = unit("P");
    // The nodes are collected before the output is captured, so the captured part holds nothing
    // but calls of the writers.
    std::vector<vifNode> items;
    vifList declarations = vifGet_has_decl_s(package);
    for (vifItem item = vifListFirst(declarations); item != 0; item = vifItemNext(item))
        items.push_back(vifItemNode(item));
    std::string text = written([&] {
        for (vifNode item : items) {
            // Each kind goes to its own writer. The constant C matches none of the branches and is
            // passed over, since it would write code.
            if (vhdl_IsKind(item, {va_attribute_decl}))
                mCompiler->WriteAttributeDeclaration(item);
            else if (vhdl_IsKind(item, {va_attribute_spec}))
                mCompiler->WriteAttributeSpecification(item);
            else if (vhdl_IsKind(item, {va_group_template_decl}))
                mCompiler->WriteGroupTemplateDeclaration(item);
            else if (vhdl_IsKind(item, {va_group_decl}))
                mCompiler->WriteGroupDeclaration(item);
        }
    });
    // Text from any of the four writers would show here, because all of them run within one
    // capture.
    EXPECT_EQ(text, "");
    std::vector<int16_t> categories;
    // A category counts if it holds exactly one note. A missing or a repeated note drops its
    // category from the list, so the comparison fails in both cases.
    for (const auto &[category, notes] : mCompiler->mReportNotes)
        if (notes.size() == 1)
            categories.push_back(category);
    // The two group declarations report under different categories, and the attributes add none.
    EXPECT_EQ(categories, (std::vector<int16_t>{5, 6}));
}

} // namespace
