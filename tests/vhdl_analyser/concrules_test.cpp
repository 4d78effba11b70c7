/*
 * Analyses designs made of concurrent statements and checks that legal ones are stored, that
 * illegal ones are refused with a given message, and that stored architectures hold the expected
 * nodes. The table of legal texts and the list of illegal ones each serve two tests, one running
 * the analyser and one running GHDL, so an entry added to either is put to both and they must
 * agree on it. Tests that call work themselves must first call standard for the same library and
 * language version. The node tests then read the architecture back with load and walk its
 * statements.
 */
#include <gtest/gtest.h>

#include <string>

#include "declaration_fixture.h"

namespace {

// An entity with the statements given, and its architecture with the declarations and
// statements given.
std::string entityWith(const std::string &inArchitecture, const std::string &inDeclarations = "",
                       const std::string &inEntityStatements = "") {
    // The order matters: the package comes before its body and before the entity that uses it. The
    // three inserted parts go in unchanged, so each must bring its own semicolons and newlines.
    // The port bs is a bus of the resolved subtype rbit and serves as the guarded target in the
    // cases, while s is a plain bit signal and serves as the unguarded one.
    return "package p is\n"
           "  function inc (x : integer) return integer;\n"
           "  function wired (v : bit_vector) return bit;\n"
           "  subtype rbit is wired bit;\n"
           "  function rose (signal c : bit) return boolean;\n"
           "end p;\n"
           "package body p is\n"
           "  function inc (x : integer) return integer is begin return x + 1; end inc;\n"
           "  function wired (v : bit_vector) return bit is begin return v(v'left); end wired;\n"
           "  function rose (signal c : bit) return boolean is\n"
           "  begin return c'event and c = '1'; end rose;\n"
           "end p;\n"
           "use work.p.all;\n"
           "entity e is\n"
           "  generic (w : integer := 4);\n"
           "  port (clk, a, b : in bit; sel : in integer range 0 to 3; q, r, t : out bit;\n"
           "        n : out integer; bs : inout rbit bus);\n"
           "begin\n" +
           inEntityStatements +
           "end e;\n"
           "architecture rtl of e is\n"
           "  signal s, u : bit;\n"
           "  signal cnt : integer := 0;\n" +
           inDeclarations + "begin\n" + inArchitecture + "end rtl;\n";
}

// The node test ConcurrentStatementsBuildTheirNodes depends on the exact make-up of this text: at
// the top level one labelled and three unlabelled processes, one selected and one conditional
// assignment, and one guarded block holding one inner block. A process added here changes the
// labels expected there, and a second block at the top level would change which one is examined.
const std::string kEveryConcurrentStatement =
    entityWith("  clocked: process (clk)\n"
               "    variable v : integer := 0;\n"
               // A nested subprogram leaves the specification of the one around it intact.
               "    procedure drive is\n"
               "      impure function pick return bit is begin return a; end function pick;\n"
               "    begin s <= pick; end procedure drive;\n"
               "  begin\n"
               "    if clk'event and clk = '1' then v := v + 1; drive; end if;\n"
               "  end process clocked;\n"
               "  process (cnt) begin n <= inc(cnt); end process;\n"
               "  process is begin wait on clk; end process;\n"
               // A function with a signal parameter takes the signal as its actual.
               "  process begin wait until rose(clk); end process;\n"
               "  q <= a when sel = 0 else b when sel = 1 else '0';\n"
               "  with sel select r <= a when 0, b when 1 | 2, '1' when others;\n"
               "  postponed assert s = a report \"mismatch\" severity note;\n"
               "  g: block (clk = '1' and not clk'stable)\n"
               "    signal gs : bit;\n"
               "  begin\n"
               "    gs <= guarded a;\n"
               "    t <= guarded gs after 1 ns;\n"
               "    bs <= guarded null;\n"
               "    inner: block begin u <= guarded transport b; end block inner;\n"
               "  end block g;\n",
               "",
               "  check: assert w > 0 report \"bad width\" severity failure;\n"
               "  watch: process (clk) begin assert clk = '0' or clk = '1'; end process;\n");

// Processes, assignments, an assertion, a guarded block, generate statements with declarations
// and instances of a component and of an entity, together.
const char *const kMilestoneDesign =
    "package p is\n"
    "  function inc (x : integer) return integer;\n"
    "end p;\n"
    "package body p is\n"
    "  function inc (x : integer) return integer is begin return x + 1; end inc;\n"
    "end p;\n"
    "entity leaf is\n"
    "  generic (k : integer := 1);\n"
    "  port (i : in bit; o : out bit);\n"
    "end leaf;\n"
    "architecture a of leaf is begin o <= i; end a;\n"
    "use work.p.all;\n"
    "entity top is\n"
    "  generic (w : integer := 4);\n"
    "  port (clk, a, b : in bit; sel : in integer range 0 to 3; q, r, t, z : out bit; n : out "
    "integer);\n"
    "end top;\n"
    "architecture rtl of top is\n"
    "  signal s, u : bit;\n"
    "  signal v : bit_vector(0 to w - 1);\n"
    "  signal cnt : integer := 0;\n"
    "  component leaf generic (k : integer := 1); port (i : in bit; o : out bit); end component;\n"
    "begin\n"
    "  clocked: process (clk) begin\n"
    "    if clk'event and clk = '1' then s <= a; cnt <= inc(cnt); end if;\n"
    "  end process clocked;\n"
    "  process (cnt) begin n <= inc(cnt); end process;\n"
    "  q <= a when sel = 0 else b when sel = 1 else '0';\n"
    "  with sel select r <= a when 0, b when 1 | 2, '1' when others;\n"
    "  assert w > 0 report \"bad width\" severity failure;\n"
    "  g: block (clk = '1' and not clk'stable) begin\n"
    "    t <= guarded s;\n"
    "  end block g;\n"
    "  gen: for j in 0 to w - 1 generate\n"
    "    signal x : bit;\n"
    "  begin\n"
    "    x <= a;\n"
    "    v(j) <= x;\n"
    "  end generate gen;\n"
    "  cond: if w > 2 generate\n"
    "    constant c : bit := '1';\n"
    "  begin\n"
    "    u <= c;\n"
    "  end generate cond;\n"
    "  c1: leaf port map (i => a, o => z);\n"
    "  c2: entity work.leaf(a) generic map (k => 2) port map (i => b, o => open);\n"
    "end rtl;\n";

// A row gives the text, whether it is read as VHDL-87, whether it is accepted, and the message,
// which is null here because all rows are accepted. The first row takes a pointer into
// kEveryConcurrentStatement, so that string must be defined earlier in the same file: objects at
// namespace scope are initialised in the order of their definitions, and c_str() on a string not
// yet built would be undefined.
const T_Verdict kStoredDesigns[] = {
    {kEveryConcurrentStatement.c_str(), false, true, nullptr},
    {kMilestoneDesign, false, true, nullptr},
    // A generate body may open with a function, further declarations following it.
    {"entity e is end e;\n"
     "architecture a of e is signal s : bit; begin\n"
     "  g: for i in 0 to 1 generate\n"
     "    impure function f return bit is begin return s; end f;\n"
     "    signal t : bit;\n"
     "  begin\n"
     "    t <= f;\n"
     "  end generate;\n"
     "end a;\n",
     false, true, nullptr},
    // An aggregate target of out ports is written, not read.
    {"entity e is port (y0, y1 : out bit); end e;\n"
     "architecture a of e is begin (y0, y1) <= bit_vector'(\"01\"); end a;\n",
     false, true, nullptr},
    // An aggregate for an array whose range is an attribute of a port; a named association
    // with an implicit procedure's formals.
    {"entity e is port (vec : out bit_vector(15 downto 0)); end e;\n"
     "architecture a of e is\n"
     "  type integer_file is file of integer;\n"
     "begin\n"
     "  process is\n"
     "    variable result : bit_vector(vec'range);\n"
     "    file f : integer_file;\n"
     "  begin\n"
     "    result := (others => '0');\n"
     "    file_open(f, external_name => \"values\", open_kind => read_mode);\n"
     "    vec <= result;\n"
     "    wait;\n"
     "  end process;\n"
     "end a;\n",
     false, true, nullptr},
    // A block's ports without map are associated with the same names around the block.
    {"entity e is end e;\n"
     "architecture a of e is signal x, s : bit; begin\n"
     "  b: block port (x : in bit; y : out bit); port map (x => s, y => open); begin end block;\n"
     "end a;\n",
     false, true, nullptr},
    {"entity e is port (a : in bit; o : out bit); end e;\n"
     "architecture a of e is begin\n"
     "  o <= a; p: process (a) begin null; end process p;\n"
     "  b: block begin end block b;\n"
     "end a;\n",
     true, true, nullptr},
};

TEST_F(DeclarationTest, ConcurrentStatementsAreStored) {
    checkVerdicts(kStoredDesigns);
}

TEST_F(DeclarationTest, ConcurrentStatementsAreAcceptedByGhdl) {
    // The same rows go to GHDL, so a text stays in the table only while an independent analyser
    // also takes it as legal.
    checkGhdlVerdicts(kStoredDesigns);
}

// Refused statements, one per text, with the message each gives; GHDL refuses them too.
struct T_ConcurrentRefusal {
    std::string mText;
    // True for the forms that came with VHDL-93 and are tried under VHDL-87, such as "process is"
    // or a conditional assignment without a final else. These rows expect the message that tells
    // the user the form is legal in the later version.
    bool m87;
    // Looked for as a part of the output, so a row may leave out the severity tag in front and any
    // text that follows.
    const char *mMessage;
};

std::vector<T_ConcurrentRefusal> concurrentRefusals() {
    // The place of a statement decides which rule is tested: the first argument of entityWith goes
    // into the architecture, the second into its declarations and the third into the entity's
    // statement part, where passive statements alone are allowed. Most texts are complete but for
    // one broken rule. For example, "with a select q <= '1' when '0'" names one of the two values
    // of the bit a, so '1' is left without a choice.
    return {
        {entityWith("", "", "  p: process begin t <= '1'; wait; end process;\n"), false,
         "Only passive statements are allowed in the entity statement part"},
        // Local procedures calling each other are checked once each.
        {entityWith("", "",
                    "  p: process\n"
                    "    procedure x;\n"
                    "    procedure y is begin x; t <= '1'; end y;\n"
                    "    procedure x is begin y; end x;\n"
                    "  begin x; wait; end process;\n"),
         false, "Only passive statements are allowed in the entity statement part"},
        {"package q is procedure drive (signal x : inout bit); end q;\n"
         "package body q is\n"
         "  procedure drive (signal x : inout bit) is begin x <= '1'; end drive;\n"
         "end q;\n"
         "use work.q.all;\n"
         "entity e is port (s : inout bit); begin drive(s); end e;\n",
         false,
         "Concurrent call of procedure DRIVE is not passive: signal parameter X is of mode OUT or "
         "INOUT"},
        {entityWith("", "", "  blk: block begin end block;\n"), false,
         "No block statement may appear in the entity statement part"},
        {entityWith("  s <= guarded '1';\n"), false,
         "Illegal guarded signal assignment: no boolean signal guard is visible"},
        {entityWith("  blk: block begin end block c;\n"), false,
         "Block labels do not match : C & BLK"},
        {entityWith("  pb: postponed block begin end block;\n"), false,
         "Concurrent statement block may not be postponed"},
        {entityWith("  g: block (true) begin guard <= false; end block;\n"), false,
         "Implicit signal GUARD must not have a source"},
        {entityWith("  g: block (true) begin s <= guarded null; end block;\n"), false,
         "Illegal null waveform assignment to unguarded target"},
        {entityWith("  bs <= a;\n"), false,
         "Illegal unguarded signal assignment to guarded target"},
        {entityWith("  process (clk) begin wait on clk; end process;\n"), false,
         "Illegal wait statement: cannot appear inside process with sensitivity list"},
        {entityWith("  p: process begin wait; end process q;\n"), false,
         "Process labels do not match : Q & P"},
        {entityWith("  process begin wait; end postponed process;\n"), false,
         "Process was not postponed"},
        {entityWith("  process begin wait; end process x;\n"), false,
         "Process has end label X but no begin label"},
        {entityWith("  process (cnt) variable v : bit; begin null; end process;\n"
                    "  process (s) signal z : bit; begin null; end process;\n"),
         false, "Signal declaration is not allowed in a process declarative part"},
        {entityWith("  with a select q <= '1' when '0';\n"), false,
         "Choices do not cover all cases"},
        {entityWith("  q <= a when sel = 0;\n"), true, "[Legal in VHDL'93] Syntax error"},
        {entityWith("  process is begin wait; end process;\n"), true,
         "[Legal in VHDL'93] Syntax error"},
        {entityWith("  u: inc generic map (1);\n"), false,
         "Generic Map invalid here (not a component)"},
        {entityWith("  if a = '1' generate end generate;\n"), false,
         "Syntax error : received 'if'\n          while expecting : LABEL"},
        {entityWith("", "", "  g: for i in 0 to 1 generate end generate;\n"), false,
         "No generate statement may appear in the entity statement part"},
        {entityWith("  g: for i in 0 to 1 generate end generate h;\n"), false,
         "Block labels do not match : H & G"},
        {entityWith("  g: postponed for i in 0 to 1 generate end generate;\n"), false,
         "Concurrent statement generate statement may not be postponed"},
        {"entity f is end f;\narchitecture x of f is begin end x;\n"
         "entity e is end e;\narchitecture y of e is begin u: entity work.f(x); end y;\n",
         true, "[Legal in VHDL'93] Syntax error"},
        {entityWith("  g: for i in 0 to 1 generate signal x : bit; begin x <= a; end generate;\n"),
         true, "[Legal in VHDL'93] Syntax error"},
        // A parameter whose range failed is hidden in the body.
        {entityWith("  g: for i in 0 to nowhere generate q <= a after i * 1 ns; end generate;\n"),
         false, "Name I is unknown"},
        {entityWith("  u: pr generic map (1);\n", "  procedure pr (v : integer) is begin end;\n"),
         false, "Generic Map invalid here (not a component)"},
        {entityWith("  u: pr port map (1);\n", "  procedure pr is begin end;\n"), false,
         "Port Map invalid here (not a component)"},
        {entityWith("  u: component pr;\n", "  procedure pr is begin end;\n"), false,
         "Illegal name: expecting component name"},
        {entityWith("  u: entity work.p;\n"), false,
         "Illegal name WORK.P: expecting entity name instead of package_decl"},
        {entityWith("  u: s;\n"), false,
         "Illegal name: expecting component instantiation or procedure call"},
    };
}

TEST_F(DeclarationTest, IllegalConcurrentStatementsAreRefusedWithTheirMessage) {
    // Both libraries are prepared before the loop, because each case picks one by its m87 flag.
    // The result 1 is success, so a failure to set up stops the test here instead of showing as a
    // row of refusals.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(standard("k87", {"-k", "87"}).mResult, 1);
    for (const T_ConcurrentRefusal &r : concurrentRefusals()) {
        SCOPED_TRACE(r.mText);
        // The library name and the -k option must go together: a text read as VHDL-87 needs the
        // library that was prepared with the same version.
        T_TavikRun result =
            r.m87 ? work("k87", r.mText, {"-k", "87"}) : work("k93", r.mText, {"-k", "93"});
        // A result of 0 alone would not show that the intended rule was broken, so the message is
        // checked as well. The two output streams are joined because the test does not care which
        // of them carries it.
        EXPECT_EQ(result.mResult, 0) << result.mOut << result.mErr;
        EXPECT_TRUE(contains(result.mOut + result.mErr, r.mMessage)) << result.mOut << result.mErr;
    }
}

TEST_F(DeclarationTest, IllegalConcurrentStatementsAreRefusedByGhdl) {
    // The verdicts built from this vector hold pointers into its strings, not copies, so it must
    // stay alive and unchanged until the loop over them ends.
    std::vector<T_ConcurrentRefusal> cases = concurrentRefusals();
    std::vector<T_Verdict> verdicts;
    for (const T_ConcurrentRefusal &r : cases)
        verdicts.push_back({r.mText.c_str(), r.m87, false, r.mMessage});
    std::string ghdl = onPath("ghdl");
    // Without GHDL on the path the test is reported as skipped, not passed, and no directory is
    // created.
    if (ghdl.empty())
        GTEST_SKIP() << "ghdl is not installed";
    // Numbers the working directories g0, g1 and so on. Many cases define the same units, P and E,
    // and a directory of its own keeps a case from seeing units that an earlier one left in the
    // library.
    int number = 0;
    for (const T_Verdict &v : verdicts) {
        SCOPED_TRACE(v.mText);
        std::string directory = path("g" + std::to_string(number++));
        mkdir(directory.c_str(), 0777);
        writeFile(directory + "/t.vhd", v.mText);
        // The option -a stops after analysis, which is where these rules are checked; nothing is
        // elaborated or run.
        T_ProgramRun run = runProgram(mDir, "",
                                      {ghdl, "-a", v.m87 ? "--std=87" : "--std=93",
                                       "--workdir=" + directory, directory + "/t.vhd"});
        // Status 1 is GHDL's refusal of the text. Its wording is not compared, since the message
        // in the row is that of this analyser.
        EXPECT_EQ(run.mStatus, 1) << run.mErr;
    }
}

// A 'null' inside a labelled process is the process's own statement: the architecture holds the
// process alone.
TEST_F(DeclarationTest, NullInsideALabelledProcessStaysInTheProcess) {
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    const char *text = "entity e is end e;\n"
                       "architecture a of e is begin\n"
                       "  p : process begin null; wait; end process p;\n"
                       "end a;\n";
    // Analysis must succeed before anything can be loaded, so a failure is fatal here.
    ASSERT_EQ(work("k93", text, {"-k", "93"}).mResult, 1);
    // An architecture is stored under its own name followed by that of its entity, both in upper
    // case whatever the source used.
    vifNode root = load("A/E");
    ASSERT_NE(root, kVifNullNode);
    std::vector<int> kinds;
    vif_ForEachElement(vifGet_has_stm_s(vifGet_has_unit(root)),
                       [&](vifNode inStatement) { kinds.push_back(vif_KindOf(inStatement)); });
    // Comparing the whole list checks the number of statements as well as their kinds: a null or
    // wait statement that had slipped out of the process would appear as a further entry.
    EXPECT_EQ(kinds, std::vector<int>({va_process_stm}));
}

// With no configuration specification, each component instance, in a generate statement too, is
// noted as unbound; an entity instance names its entity and needs none.
TEST_F(DeclarationTest, UnboundComponentInstancesAreNoted) {
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    const char *text =
        "entity leaf is generic (k : integer := 1); port (i : in bit; o : out bit); end leaf;\n"
        "architecture a of leaf is begin o <= i; end a;\n"
        "entity top is port (a : in bit; z, y : out bit); end top;\n"
        "architecture rtl of top is\n"
        "  component leaf generic (k : integer := 1); port (i : in bit; o : out bit);\n"
        "  end component;\n"
        "begin\n"
        "  c1: leaf port map (i => a, o => z);\n"
        "  g: for j in 0 to 1 generate c2: leaf port map (a, open); end generate;\n"
        "  c3: entity work.leaf(a) generic map (k => 2) port map (i => a, o => y);\n"
        "end rtl;\n";
    // The notes looked for below have the severity named in this option.
    T_TavikRun run = work("k93", text, {"-k", "93", "-s", "NOTE"});
    std::string out = run.mOut + run.mErr;
    // An instance without a configuration is no error: the analysis still succeeds and the units
    // are stored.
    EXPECT_EQ(run.mResult, 1) << out;
    const struct {
        const char *mInstance;
        bool mNoted;
    } cases[] = {{"C1", true}, {"C2", true}, {"C3", false}};
    // The full message is composed for each instance, so the note about C1 cannot satisfy the row
    // for C2. The row for C3 expects its message to be absent, which a search for the general
    // wording would not show.
    for (const auto &c : cases)
        EXPECT_EQ(contains(out, std::string("No configuration has been specified for instance ") +
                                    c.mInstance + " of component LEAF"),
                  c.mNoted)
            << c.mInstance << "\n"
            << out;
}

// The nodes of the stored architecture: generated process labels, the implicit GUARD of a
// guarded block inherited by the block inside it, and the waveform alternatives.
TEST_F(DeclarationTest, ConcurrentStatementsBuildTheirNodes) {
    // The library for STANDARD must be ready before the design is analysed, and the design stored
    // before it can be loaded.
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    ASSERT_EQ(work("k93", kEveryConcurrentStatement, {"-k", "93"}).mResult, 1);
    vifNode root = load("RTL/E");
    ASSERT_NE(root, kVifNullNode);
    std::vector<std::string> labels;
    vifNode guarded = kVifNullNode;
    vifNode selected = kVifNullNode;
    vifNode conditional = kVifNullNode;
    // For the block and the two assignments the last statement of the kind is kept. The text has
    // one of each at this level, so that is the one meant; the inner block is not visited here,
    // because nested statements belong to the block that holds them.
    vif_ForEachElement(vifGet_has_stm_s(vifGet_has_unit(root)), [&](vifNode inStatement) {
        int kind = vif_KindOf(inStatement);
        if (kind == va_process_stm)
            labels.push_back(
                vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_label(inStatement)))));
        if (kind == va_block_stm)
            guarded = inStatement;
        if (kind == va_selected_signal_assign_stm)
            selected = inStatement;
        if (kind == va_conditional_signal_assign_stm)
            conditional = inStatement;
    });
    // Unlabelled processes are numbered from 1 in the order of the text. CLOCKED has a label of
    // its own and uses up no number, and neither does the labelled process WATCH in the entity.
    EXPECT_EQ(labels, std::vector<std::string>({"CLOCKED", "_P1", "_P2", "_P3"}));
    ASSERT_NE(guarded, kVifNullNode);
    vifNode guard = vifGet_has_guard(guarded);
    ASSERT_EQ(vif_KindOf(guard), va_signal_decl);
    EXPECT_STREQ(vif_Text(vifGet_has_simple_name(vifGet_has_id(guard))), "GUARD");
    // The block's guard and the first of its implicit declarations must be one and the same node,
    // not two that look alike, since references to GUARD are compared by node.
    EXPECT_EQ(vif_FirstElement(vifGet_has_implicit_decl_s(guarded)), guard);
    vifNode inner = kVifNullNode;
    vif_ForEachElement(vifGet_has_stm_s(guarded), [&](vifNode inStatement) {
        if (vif_KindOf(inStatement) == va_block_stm)
            inner = inStatement;
    });
    ASSERT_NE(inner, kVifNullNode);
    // The inner block has no guard expression, so it declares no signal of its own and refers to
    // the node of the block around it. That is what lets the guarded assignment inside it find a
    // guard.
    EXPECT_EQ(vifGet_has_guard(inner), guard);
    EXPECT_EQ(vifGet_has_guard_exp(inner), kVifNullNode);
    // sel is 0 to 3: 0, 1, 2 by their choices, 3 by others.
    ASSERT_NE(selected, kVifNullNode);
    std::vector<int> kinds;
    vif_ForEachElement(vifGet_has_selected_waveform_s(selected),
                       [&](vifNode inAlternative) { kinds.push_back(vif_KindOf(inAlternative)); });
    // The three written choices give five alternatives. "0" gives one and "1 | 2" is split into
    // two; "others" gives one for the remaining value 3 and then a closing node of its own kind,
    // so 1 + 2 + 2 = 5. The order is checked too, with the others node last.
    EXPECT_EQ(kinds,
              std::vector<int>(
                  {va_selected_waveform_alt_for_discrete, va_selected_waveform_alt_for_discrete,
                   va_selected_waveform_alt_for_discrete, va_selected_waveform_alt_for_discrete,
                   va_others_selected_waveform_alt}));
    ASSERT_NE(conditional, kVifNullNode);
    int conditions = 0;
    vif_ForEachElement(vifGet_has_conditional_waveform_s(conditional), [&](vifNode inAlternative) {
        // The text has three waveforms: a when sel = 0, b when sel = 1, and a final '0' without a
        // condition. The final one is stored with a null condition, so two of the three are
        // counted.
        if (vifGet_has_condition(inAlternative) != kVifNullNode)
            conditions++;
        // Checked on every alternative, the final one included: a missing condition is legal, a
        // missing waveform is not.
        EXPECT_NE(vif_FirstElement(vifGet_has_waveform_s(inAlternative)), kVifNullNode);
    });
    EXPECT_EQ(conditions, 2);
}

// The labels of unlabelled processes count on from those of the entity's statement part.
TEST_F(DeclarationTest, UnlabelledProcessesContinueTheEntitysNumbering) {
    ASSERT_EQ(standard("k93", {"-k", "93"}).mResult, 1);
    // The unlabelled process in the entity takes _P1, so the first one in the architecture becomes
    // _P2. Starting again from 1 would give two processes of the same design unit pair the same
    // label.
    std::string text =
        "entity e is port (s : in bit); begin process (s) begin end process; end e;\n"
        "architecture a of e is begin\n"
        "  process (s) begin end process;\n"
        "  process (s) begin end process;\n"
        "end a;\n";
    ASSERT_EQ(work("k93", text, {"-k", "93"}).mResult, 1);
    vifNode root = load("A/E");
    ASSERT_NE(root, kVifNullNode);
    std::vector<std::string> labels;
    // No kind is tested before the label is read, because this architecture holds nothing but
    // processes.
    vif_ForEachElement(vifGet_has_stm_s(vifGet_has_unit(root)), [&](vifNode inStatement) {
        labels.push_back(
            vif_Text(vifGet_has_simple_name(vifGet_has_id(vifGet_has_label(inStatement)))));
    });
    // The entity's own process is not in this list: the architecture stores its two processes and
    // merely continues the count.
    EXPECT_EQ(labels, std::vector<std::string>({"_P2", "_P3"}));
}

} // namespace
