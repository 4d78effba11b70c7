// Processes, their sequential statements, drivers, sensitivity, dispatchers and signal
// registrations written from analysed architectures: the text of each writer, and a class put
// together from them that compiles against the run time's headers as a generated unit does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "analysed_units.h"

namespace {

// The processes cover different shapes: clock suspends at a wait with only a timeout, counter and
// check have sensitivity lists, and slices assigns parts of V. check drives nothing. The tests
// find processes by label and their statements by position.
constexpr const char *kCounter = R"(
entity M1 is end M1;
architecture A of M1 is
  signal clk : bit := '0';
  signal count : integer range 0 to 9 := 0;
  signal q : bit := '0';
  signal v : bit_vector(7 downto 0);
begin
  clock: process begin wait for 5 ns; clk <= not clk; end process;
  counter: process (clk) begin
    if clk = '1' then
      if count = 9 then count <= 0; q <= not q; else count <= count + 1; end if;
    end if;
  end process;
  check: process (count) begin
    assert count /= 5 report "count reached five" severity note;
  end process;
  slices: process (q) begin
    v(3 downto 0) <= v(7 downto 4) after 1 ns;
    v(7) <= q;
  end process;
end A;
)";

// In waits the positions 0 to 3 are the wait with a condition and a timeout, the wait on a, the
// wait on a and b, and the assignment with the negative delay. loops is sensitive to a and b, yet
// it reads i in its case statement.
constexpr const char *kControl = R"(
entity C is end C;
architecture A of C is
  signal s, a, b : bit;
  signal i : integer range 0 to 7;
  signal n : integer;
  signal w : bit_vector(7 downto 0);
  alias sa : bit is s;
begin
  waits: process begin
    wait until s = '1' for 20 ns;
    wait on a;
    wait on a, b;
    n <= -1 after -1 ns;
  end process;
  loops: process (a, b) begin
    outer: for j in 0 to 3 loop
      inner: for k in 0 to 3 loop
        next outer when k = j;
        exit outer when j = 3;
        exit when k = 2;
      end loop inner;
    end loop outer;
    case i is
      when 1 | 3 => n <= 1;
      when others => n <= 2;
    end case;
  end process;
  aliased: process (sa) begin n <= 3; end process;
  indexed: n <= 4 when w(i) = '1' else 5;
  endless: process begin
    if a = '1' then wait; end if;
  end process;
  stepping: process begin
    for k in 0 to 3 loop
      wait for 1 ns;
      w(k) <= '1';
    end loop;
    w(3 downto 0) <= "0101";
    wait on s for 5 ns;
  end process;
end A;
)";

// Lets the tests write parts of an architecture and compile them. text and declaration are public
// because assemble, a free function, calls them.
class Processes : public AnalysedUnits {
public:
    std::string text(const std::function<void()> &inAction) { return written(inAction); }
    using AnalysedUnits::declaration;

protected:
    // The architecture's concurrent statement with that label.
    vifNode process(vifNode inArchitecture, const char *inLabel) {
        // The comparison ignores case, so tests can write labels in upper case. A label that is
        // not found is a recorded failure and gives the null node.
        vifList statements = vifGet_has_stm_s(inArchitecture);
        for (vifItem item = vifListFirst(statements); item != 0; item = vifItemNext(item)) {
            vifNode statement = vifItemNode(item);
            if (strcasecmp(vhdl_SimpleName(vifGet_has_label(statement)).c_str(), inLabel) == 0)
                return statement;
        }
        ADD_FAILURE() << inLabel;
        return kVifNullNode;
    }
    // The owners of each key of a map, by the keys' and owners' names.
    static std::string owners(const VHDL_Compiler::SensitivityMap &inMap) {
        std::string text;
        // One line per key, in the map's order. A wait statement is shown by its generated number,
        // other owners by their label.
        for (const VHDL_Compiler::SensitivityEntry &entry : inMap) {
            text += vhdl_SimpleName(entry.mKey) + ":";
            for (vifNode owner : entry.mOwners)
                text += " " + (vhdl_IsKind(owner, {va_wait_stm})
                                   ? "wait" + std::to_string(vhdl_GeneratedIndex(owner))
                                   : vhdl_SimpleName(vifGet_has_label(owner)));
            text += "\n";
        }
        return text;
    }
    // "" when the text compiles as generated units do, else the compiler's messages.
    std::string compile(const std::string &inCode) {
        // The writers print names such as STANDARD_BIT without a namespace, hence the using line.
        // Checking the syntax involves no linking, so members may be declared and not defined.
        std::string source = mDir / "unit.cpp";
        std::ofstream(source) << "#include \"std_standard.hpp\"\nusing "
                                 "namespace STD;\n"
                              << inCode;
        std::string log = mDir / "unit.log";
        std::string command = "g++ -std=gnu++17 -fsyntax-only -I\"" VHDL_INCLUDE_DIR "\" \"" +
                              source + "\" > \"" + log + "\" 2>&1";
        // Warnings do not matter as long as g++ succeeds. When it fails without a message a fixed
        // text is returned, since an empty one would pass for success; otherwise the code follows
        // the messages.
        int status = std::system(command.c_str());
        std::string messages = readFile(log);
        return status == 0 ? "" : messages.empty() ? "g++ failed" : messages + "\n" + inCode;
    }
};

TEST_F(Processes, AProcessWithAWaitResumesBehindItsLabelAndLoopsBackToItsStart) {
    analyse(kCounter);
    vifNode clock = process(unit("A/M1"), "CLOCK");
    std::string text = written([&] { mCompiler->WriteProcessBody(clock); });
    // Asked for after the writing, which works because a node keeps the number it was given.
    long p = vhdl_GeneratedIndex(clock);
    long w = vhdl_GeneratedIndex(statement(vifGet_has_stm_s(clock), 0));
    char head[400];
    // The static function is the callback handed to the scheduler: it forwards to the member
    // function of the instance. The member function jumps to the label saved in mCG when there is
    // one, else it begins at start.
    snprintf(head, sizeof head,
             "short M1_A::smP%ld(M1_A *inInstance)\n{\nreturn inInstance->mP%ld();\n}\n"
             "short M1_A::mP%ld()\n{\nshort theLoopCount = 0;\n"
             "if (mCG%ld != NULL) { GOTO(mCG%ld); }\nstart:;\n",
             p, p, p, p, p);
    EXPECT_EQ(text.substr(0, strlen(head)), head);
    // The order counts: the resume label is saved in mCG before the return, and the next call
    // jumps to it, just behind the wait.
    char wait[300];
    // A wait with only a timeout keeps no event and no flag.
    snprintf(wait, sizeof wait,
             "Z3AV_ScheduleProcessEvent(theDelay, TIME_REL, this, (T_Z3AVCbHandle)smP%ld, false, "
             "Z3AV_EVENT_LOGIC);\n}\nGET_LABEL(mCG%ld, l%ld);\nreturn true;\nl%ld:;\n{\n",
             p, p, w, w);
    EXPECT_NE(text.find(wait), std::string::npos) << text;
    EXPECT_EQ(text.find("mPE"), std::string::npos) << text;
    // The run-time error names the process's place; the activation then ends.
    const char *guard = "++theLoopCount;\nif (theLoopCount > 1000) {\nKORVA_VHDL_Error(\"process "
                        "with no sensitivity list and no active wait statement is an infinite "
                        "loop";
    // theLoopCount is local and starts at 0 in each activation, so the limit of 1000 applies to
    // passes made without suspending, not to the process's whole life.
    EXPECT_NE(text.find(guard), std::string::npos) << text;
    const char *tail = "return false;\n}\ngoto start;\nreturn false;\n}\n";
    EXPECT_EQ(text.substr(text.size() - strlen(tail)), tail);
}

TEST_F(Processes, AProcessWithASensitivityListSuspendsAtItsEndArmed) {
    analyse(kCounter);
    vifNode counter = process(unit("A/M1"), "COUNTER");
    std::string text = written([&] { mCompiler->WriteProcessBody(counter); });
    // With a sensitivity list the suspension sits at the end: mF is set, the resume label is saved
    // and the function returns true. On the next call the flag is cleared and the process runs
    // again from start.
    long p = vhdl_GeneratedIndex(counter);
    char tail[300];
    snprintf(tail, sizeof tail,
             "mF%ld = true;\nGET_LABEL(mCG%ld, end%ld);\nreturn true;\nend%ld:\nmF%ld = "
             "false;\ngoto start;\nreturn false;\n}\n",
             p, p, p, p, p);
    EXPECT_EQ(text.substr(text.size() - strlen(tail)), tail) << text;
    std::string members = written([&] { mCompiler->WriteProcessMembers(counter); });
    char expected[200];
    snprintf(expected, sizeof expected,
             "void *mCG%ld;\nunsigned mF%ld : 1;\nshort mP%ld();\nstatic short smP%ld(M1_A *);\n",
             p, p, p, p);
    EXPECT_EQ(members, expected);
}

TEST_F(Processes, EachProcessOwnsOneDriverPerSignalItAssigns) {
    analyse(kCounter);
    VHDL_Compiler::DriverGroups groups;
    mCompiler->ExtractDrivers(unit("A/M1"), groups);
    std::string text = written([&] { mCompiler->WriteDriverGroups(0, groups); });
    const char *labels[] = {"CLOCK", "COUNTER", "CHECK", "SLICES"};
    std::string expected;
    // A row ends at its first null pointer, so the empty row of CHECK adds no line. V stands once
    // although SLICES assigns both a slice and an element of it, and COUNT has the type under its
    // range, STANDARD_INTEGER.
    const char *driven[][3] = {{"CLK"}, {"COUNT", "Q"}, {}, {"V"}};
    const char *types[][2] = {
        {"STANDARD_BIT"}, {"STANDARD_INTEGER", "STANDARD_BIT"}, {}, {"STANDARD_BIT_VECTOR"}};
    for (int index = 0; index < 4; index++) {
        long p = vhdl_GeneratedIndex(process(unit("A/M1"), labels[index]));
        for (int signal = 0; signal < 2 && driven[index][signal] != nullptr; signal++)
            expected += std::string(types[index][signal]) + "_DriverHandle p" + std::to_string(p) +
                        "_" + driven[index][signal] + "_driver;\n";
    }
    EXPECT_EQ(text, expected);
}

TEST_F(Processes, ASliceTargetSchedulesItsPositionsInTheWholeSignalsDriverArray) {
    analyse(kCounter);
    vifNode slices = process(unit("A/M1"), "SLICES");
    vifNode assignment = statement(vifGet_has_stm_s(slices), 0);
    std::string text = written([&] {
        mCompiler->WriteWaveformElement(
            assignment, vifItemNode(vifListFirst(vifGet_has_waveform_s(assignment))), true);
    });
    // Traced for the target V(3 downto 0): ds1 is 4 and the directions agree, so d0 from 0 to 3
    // reaches drivers 4 to 7, the places of V(3) to V(0). With opposite directions sign_ds1 would
    // be -1 and the places would run backwards from ds1.
    long p = vhdl_GeneratedIndex(slices);
    // S(3 downto 0) of S(7 downto 0): offset 7 - 3 = 4, running forwards.
    const char *pieces[] = {
        "STANDARD_BIT_VECTOR theTarget(",
        "bool ascending_ds1 = V.ASCENDING();\nshort sign_ds1 = 1;\n",
        ("long ds1 = ascending_ds1 ? (theTarget.LEFT() - V.LEFT()) : (V.LEFT() - "
         "theTarget.LEFT());\n"),
        "if (ascending0 != ascending_ds1) {\nsign_ds1 = -1;\n}\n",
        "double theReject = theDelay;\n",
    };
    for (const char *piece : pieces)
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    std::string driver =
        "p" + std::to_string(p) + "_V_driver[ds1 + (sign_ds1 * d0)],\ntheZ3AVValue, \ntheReject";
    EXPECT_NE(text.find(driver), std::string::npos) << text;
}

TEST_F(Processes, SignalsAreRegisteredElementByElementUnderTheirIndexedNames) {
    analyse(kCounter);
    vifNode architecture = unit("A/M1");
    // The whole signal comes first, because each element passes V.mIndex, which that first
    // registration sets. The whole has no assign or value callback, just the one for its string;
    // the elements have all three.
    std::string text = written(
        [&] { mCompiler->WriteSignalInstantiation(declaration(architecture, "V"), nullptr); });
    const char *pieces[] = {
        "theHashName = Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, inHierName, \"V\");\n"
        "V.mIndex = Z3AV_InstantiateSignal(theHashName,\n&(V),\nNULL,\nNULL,\nNULL,\n"
        "(T_Z3AVCbHandle)STANDARD_BIT_VECTOR_GetStringValue,\n(T_Z3AVSigIndex)ULONG_MAX, 0, "
        "Z3AV_VHDL);\n",
        "theHashName = Z3AV_HashNamedEntity(Z3AV_SIGNAL_DECL, inHierName, \"V[%ld]\", i0);\n"
        "V[i0].mIndex = Z3AV_InstantiateSignal(theHashName,\n&(V[i0]),\nNULL,\n"
        "(T_Z3AVCbHandle)STANDARD_BIT_Assign,\n(T_Z3AVCbHandle)STANDARD_BIT_GetValue,\n"
        "(T_Z3AVCbHandle)STANDARD_BIT_GetStringValue,\nV.mIndex, 0, Z3AV_VHDL);\n",
    };
    for (const char *piece : pieces)
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
}

TEST_F(Processes, SensitivityMapsListOwnersInTheOrderTheyAreMet) {
    analyse(kControl);
    vifNode architecture = unit("A/C");
    VHDL_Compiler::SensitivityMap map;
    mCompiler->ComputeSensitivity(architecture, map);
    vifList waits = vifGet_has_stm_s(process(architecture, "WAITS"));
    long w1 = vhdl_GeneratedIndex(statement(waits, 0));
    long w2 = vhdl_GeneratedIndex(statement(waits, 1));
    long w3 = vhdl_GeneratedIndex(statement(waits, 2));
    vifList stepping = vifGet_has_stm_s(process(architecture, "STEPPING"));
    // The third statement of stepping is its wait on s. The wait inside its loop has a timeout and
    // no signal, so it owns no key.
    long w4 = vhdl_GeneratedIndex(statement(stepping, 2));
    // The condition's S wakes the first wait; the alias wakes as S; W(I) wakes on W and on I.
    std::string expected = "S: wait" + std::to_string(w1) + " ALIASED wait" + std::to_string(w4) +
                           "\nA: wait" + std::to_string(w2) + " wait" + std::to_string(w3) +
                           " LOOPS\nB: wait" + std::to_string(w3) +
                           " LOOPS\nW: INDEXED\nI: "
                           "INDEXED\n";
    // LOOPS is missing under I, which it reads without listing it, and the plain wait of ENDLESS
    // owns no key.
    EXPECT_EQ(owners(map), expected);
}

TEST_F(Processes, ConsecutiveWaitsOfOneProcessResumeItOncePerEvent) {
    analyse(kControl);
    vifNode architecture = unit("A/C");
    VHDL_Compiler::SensitivityMap map;
    mCompiler->ComputeSensitivity(architecture, map);
    std::string text = written([&] { mCompiler->WriteDispatchers(architecture, map); });
    vifNode waits = process(architecture, "WAITS");
    // When A changes, a process waiting at the second wait resumes, goes on to the third and arms
    // that flag. The else keeps the same event from waking it again there. Each flag is cleared
    // before the process is called, so that one set during the call survives.
    long p = vhdl_GeneratedIndex(waits);
    long w2 = vhdl_GeneratedIndex(statement(vifGet_has_stm_s(waits), 1));
    long w3 = vhdl_GeneratedIndex(statement(vifGet_has_stm_s(waits), 2));
    char expected[300];
    snprintf(expected, sizeof expected,
             "short C_A::mD_A()\n{\nVHDL_Dispatcher *theDL = A_dispatchers;\nA_dispatchers = "
             "NULL;\nif (mF%ld) { mF%ld = false; if (!mP%ld()) { return false; } }\nelse if "
             "(mF%ld) { mF%ld = false; if (!mP%ld()) { return false; } }\n",
             w2, w2, p, w3, w3, p);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(Processes, AWaitWithATimeoutAndAConditionEndsAtTheTimeout) {
    analyse(kControl);
    vifNode waits = process(unit("A/C"), "WAITS");
    vifNode wait = statement(vifGet_has_stm_s(waits), 0);
    std::string text = written([&] { mCompiler->WriteSequentialStatement(waits, wait); });
    long p = vhdl_GeneratedIndex(waits);
    // The label d follows the scheduling, so when the condition is false the jump back arms the
    // flag again and keeps the one timeout that is already running. The dispatcher clears the flag
    // before it calls the process, which is how the code at l tells the signal from the timeout.
    long w = vhdl_GeneratedIndex(wait);
    char expected[600];
    // Armed still: the timeout woke it; disarmed: the signal did, the condition decides, and
    // only then is the pending timeout withdrawn.
    snprintf(expected, sizeof expected,
             "mPE%ld = Z3AV_ScheduleProcessEvent(theDelay, TIME_REL, this, (T_Z3AVCbHandle)smP%ld, "
             "false, Z3AV_EVENT_LOGIC);\n}\nd%ld:\nmF%ld = true;\nGET_LABEL(mCG%ld, l%ld);\nreturn "
             "true;\nl%ld:;\nif (mF%ld) { mF%ld = false; } else {\nif (!((S == 1L))) { goto d%ld; "
             "}\nZ3AV_RemoveEvent(mPE%ld);\n}\n",
             w, p, w, w, p, w, w, w, w, w, w);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(Processes, LabelledExitAndNextReachTheNamedLoop) {
    analyse(kControl);
    vifNode loops = process(unit("A/C"), "LOOPS");
    vifNode outer = statement(vifGet_has_stm_s(loops), 0);
    std::string text = written([&] { mCompiler->WriteSequentialStatement(loops, outer); });
    // Both jumps come from inside the inner loop, so they need labels of the outer one. The next
    // label stands before the closing brace, which lets the outer loop still step its parameter;
    // the exit label stands behind it. The exit without a label leaves its own loop, where break
    // is enough.
    long o = vhdl_GeneratedIndex(outer);
    struct Case {
        std::string mPiece;
    } cases[] = {
        {"goto next" + std::to_string(o) + ";\n"},
        {"goto exit" + std::to_string(o) + ";\n"},
        {"break;\n"},
        {"next" + std::to_string(o) + ":;\n}\n"},
        {"exit" + std::to_string(o) + ":;\n"},
    };
    for (const Case &test : cases)
        EXPECT_NE(text.find(test.mPiece), std::string::npos) << test.mPiece << "\n" << text;
    EXPECT_EQ(text.find("continue;"), std::string::npos) << text;
}

TEST_F(Processes, ChoicesSharingStatementsJumpToTheFirstHolder) {
    analyse(kControl);
    vifNode loops = process(unit("A/C"), "LOOPS");
    vifNode choice = statement(vifGet_has_stm_s(loops), 1);
    std::string text = written([&] { mCompiler->WriteSequentialStatement(loops, choice); });
    // The choice 1 | 3 shares one statement list. An alternative that refers to another through
    // has_same_stm is written as a jump to that holder's alt label. The count of jumps keeps the
    // test from passing when nothing is shared.
    vifList alternatives = vifGet_has_alternative_s(choice);
    long first = 0;
    int gotos = 0;
    for (vifItem item = vifListFirst(alternatives); item != 0; item = vifItemNext(item)) {
        vifNode alternative = vifItemNode(item);
        vifNode shared = vif_HasAttribute(alternative, vifAttr_has_same_stm)
                             ? vifGet_has_same_stm(alternative)
                             : kVifNullNode;
        if (shared != kVifNullNode) {
            EXPECT_NE(text.find("goto alt" + std::to_string(vhdl_GeneratedIndex(shared)) + ";"),
                      std::string::npos)
                << text;
            gotos++;
        } else if (first == 0) {
            first = vhdl_GeneratedIndex(alternative);
        }
    }
    EXPECT_GT(gotos, 0) << text;
    EXPECT_NE(text.find("end" + std::to_string(vhdl_GeneratedIndex(choice)) + ":;\n"),
              std::string::npos);
}

TEST_F(Processes, WrongProcessesAndDelaysAreReported) {
    analyse(kControl);
    vifNode architecture = unit("A/C");
    // A wait that is never reached still makes the process one that can suspend: the guard
    // ends its activation at run time.
    std::string endless =
        written([&] { mCompiler->WriteProcessBody(process(architecture, "ENDLESS")); });
    EXPECT_NE(endless.find("if (theLoopCount > 1000) {\n"), std::string::npos) << endless;
    // Position 3 is the assignment with the delay of -1 ns. It is still translated: the generated
    // code reports the negative delay at run time and goes on with 0.
    vifNode waits = process(architecture, "WAITS");
    std::string text = written(
        [&] { mCompiler->WriteSequentialStatement(waits, statement(vifGet_has_stm_s(waits), 3)); });
    EXPECT_NE(text.find("STANDARD_REPORT(\"RUNTIME\", \"\", \"\", \"negative value not allowed in "
                        "waveform element time expression\", 2); \n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("theDelay = 0.0;\n"), std::string::npos);
}

TEST_F(Processes, AProcessThatNeverWaitsIsRefused) {
    analyse(R"(
entity L is end L;
architecture A of L is signal s : bit; begin
  forever: process begin s <= '1'; end process;
end A;
)");
    // The architecture has just this one statement, so the first in the list is the process.
    // Unlike ENDLESS it contains no wait at all, so it is refused while being written, not stopped
    // at run time.
    vifNode forever = vifItemNode(vifListFirst(vifGet_has_stm_s(unit("A/L"))));
    std::string message = failure<VHDL_Exception>([&] { mCompiler->WriteProcessBody(forever); });
    EXPECT_NE(message.find("processes without sensitivity list or wait statement are infinite "
                           "loops"),
              std::string::npos)
        << message;
}

// A class of the architecture's signals, drivers, processes and dispatchers, with an elaboration
// that registers the signals and drivers and a reset that puts the processes back.
std::string assemble(Processes &inTest, VHDL_Compiler &inCompiler, vifNode inArchitecture,
                     const char *inClass, const char *inMembers,
                     std::initializer_list<const char *> inSignals) {
    VHDL_Compiler::DriverGroups drivers;
    VHDL_Compiler::SensitivityMap map;
    return inTest.text([&] {
        // Both collections are filled before the class is opened, since its members are written
        // from them and the later definitions use them again.
        inCompiler.ExtractDrivers(inArchitecture, drivers);
        inCompiler.ComputeSensitivity(inArchitecture, map);
        // The same stream the writers use, so the lines printed here and theirs come out in one
        // order.
        FILE *out = inCompiler.mStream;
        fprintf(out, "class %s {\npublic:\nconst char *mInstanceName;\n%s", inClass, inMembers);
        for (const char *signal : inSignals)
            fprintf(out, "VHDL_Dispatcher *%s_dispatchers;\n", signal);
        // Part 0 declares the handles inside the class. Parts 2 and 1 go into Elaborate after the
        // signals are registered, and part 3 into Reset.
        inCompiler.WriteDriverGroups(0, drivers);
        vifList statements = vifGet_has_stm_s(inArchitecture);
        // The statements are walked three times, for their members, their function definitions and
        // their reset code, since these belong in different places of the text.
        for (vifItem item = vifListFirst(statements); item != 0; item = vifItemNext(item))
            inCompiler.WriteProcessMembers(vifItemNode(item));
        inCompiler.WriteDispatcherDeclarations(inArchitecture, map);
        fputs("void CreateDispatchers(void);\nvoid DeleteDispatchers(void);\n", out);
        fputs("short Elaborate(const char *inHierName);\nvoid Reset();\n};\n", out);
        for (vifItem item = vifListFirst(statements); item != 0; item = vifItemNext(item))
            inCompiler.WriteConcurrentStatement(vifItemNode(item));
        inCompiler.WriteDispatchers(inArchitecture, map);
        // theHashName and inHierName have to bear these names, because the text of the signal
        // registration uses them.
        fprintf(out, "short %s::Elaborate(const char *inHierName)\n{\nconst char *theHashName;\n",
                inClass);
        for (const char *signal : inSignals)
            inCompiler.WriteSignalInstantiation(Processes::declaration(inArchitecture, signal),
                                                nullptr);
        inCompiler.WriteDriverGroups(2, drivers);
        inCompiler.WriteDriverGroups(1, drivers);
        inCompiler.WriteDispatcherInstantiation(inArchitecture, map);
        fprintf(out, "return true;\n}\nvoid %s::Reset()\n{\n", inClass);
        for (vifItem item = vifListFirst(statements); item != 0; item = vifItemNext(item))
            inCompiler.WriteProcessStateReset(vifItemNode(item));
        inCompiler.WriteDriverGroups(3, drivers);
        fputs("}\n", out);
    });
}

TEST_F(Processes, ClassesPutTogetherFromTheWritersCompileAgainstTheRunTime) {
    analyse(kCounter);
    analyse(kControl);
    // The class name must be the one the writers put before ::, entity and architecture joined as
    // M1_A. The members are declared by hand under upper-case names, as the writers spell signals.
    std::string counter =
        assemble(*this, *mCompiler, unit("A/M1"), "M1_A",
                 "STANDARD_BIT CLK, Q;\nSTANDARD_INTEGER COUNT;\nSTANDARD_BIT_VECTOR V;\n",
                 {"CLK", "Q", "COUNT", "V"});
    EXPECT_EQ(compile(counter), "");
    // The alias sa is a reference to S and is left out of the signal list, since a process
    // sensitive to it is dispatched under S.
    std::string control = assemble(*this, *mCompiler, unit("A/C"), "C_A",
                                   "STANDARD_BIT S, A, B;\nSTANDARD_BIT &SA = S;\nSTANDARD_INTEGER "
                                   "I, N;\nSTANDARD_BIT_VECTOR W;\n",
                                   {"S", "A", "B", "I", "N", "W"});
    EXPECT_EQ(compile(control), "");
}

} // namespace
