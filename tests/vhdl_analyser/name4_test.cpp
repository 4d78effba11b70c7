/*
 * Compiles short lists of procedure calls and checks either the association lists that were stored
 * or the messages given for a refusal. The texts pass through calls() to comp(), whose mResult is
 * 1 for an accepted compile and 0 for a refused one. After an acceptance, storedCalls() or a walk
 * over unit A/E of library WORK reads the tree back, so the compile must come first and succeed. A
 * test that walks the tree itself also frees the store and closes the libraries. The last test
 * holds similar calls against GHDL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_fixture.h"

namespace {

// Each call holds its whole association list in formal order: named actuals in their formal's
// place, a left-out formal with a copy of its default; static conversions are folded.
TEST_F(CallTest, CallsStoreCompleteAssociationListsInFormalOrder) {
    // The second call names b before a and the eleventh names Y before X, so a list kept in
    // written order would not match the table. The tenth leaves out Y, which must still appear
    // with its default, 5.
    T_TavikRun run =
        comp(calls({"P(1 + 2, TRUE);", "P(b => K > 3, a => F(2) ** 2);", "Q(K - 1);",
                    "Q(INTEGER(2.5));", "Q(INTEGER(-2.5));", "Q(IV(2));", "PV(IV(0 to 3));",
                    "Q(R.A);", "PSIG(S);", "PD(1);", "PD(Y => 2, X => K);", "PSIG(X => S);"}));
    // A refused compile leaves no calls worth reading, so the test stops here and prints the
    // output of the compiler.
    ASSERT_EQ(run.mResult, 1) << run.mOut << run.mErr;
    std::vector<T_Call> stored = storedCalls();
    // The loop below uses one index for both stored and expected, so the count is settled first:
    // with a thirteenth stored call it would read past the twelve rows.
    ASSERT_EQ(stored.size(), 12u);
    using Words = std::vector<std::string>;
    // Row n describes call n of the text above. The values fix K as 3, since K - 1 is stored as 2
    // and K > 3 as 0. A BOOLEAN is stored by its position, so TRUE is 1 and FALSE is 0. A
    // conversion from a real rounds a half away from zero: 2.5 gives 3 and -2.5 gives -3.
    const struct {
        const char *mProcedure;
        Words mFormals;
        // A dash marks an actual that has no folded value, such as the signal S, the element
        // IV(2), or F(2) ** 2, which depends on a function call.
        Words mActuals;
    } expected[] = {
        {"P", {"A", "B"}, {"3", "1"}},
        {"P", {"A", "B"}, {"-", "0"}},
        {"Q", {"X"}, {"2"}},
        {"Q", {"X"}, {"3"}},
        {"Q", {"X"}, {"-3"}},
        {"Q", {"X"}, {"-"}},
        {"PV", {"V"}, {"-"}},
        {"Q", {"X"}, {"-"}},
        {"PSIG", {"X"}, {"-"}},
        {"PD", {"X", "Y"}, {"1", "5"}},
        {"PD", {"X", "Y"}, {"3", "2"}},
        {"PSIG", {"X"}, {"-"}},
    };
    for (size_t c = 0; c < stored.size(); c++) {
        SCOPED_TRACE(c);
        EXPECT_EQ(stored[c].mProcedure, expected[c].mProcedure);
        EXPECT_EQ(stored[c].mFormals, expected[c].mFormals);
        EXPECT_EQ(stored[c].mActuals, expected[c].mActuals);
    }
}

// Subelement associations of one formal gather in the order of their indexes; an unconstrained
// formal takes the bounds they cover.
TEST_F(CallTest, SubelementAssociationsGatherInIndexOrder) {
    // The indexes 2, 0, 1 of the first call must come back as 0, 1, 2. In the second call the
    // slice V(1 to 2) is written last but belongs in front of V(3), and it stays one entry instead
    // of being split into two.
    T_TavikRun run = comp(calls(
        {"PV3(V(2) => 1, V(0) => K, V(1) => 3);", "PV(V(3) => 2, V(1 to 2) => IV(0 to 1));"}));
    ASSERT_EQ(run.mResult, 1) << run.mOut << run.mErr;
    std::vector<std::vector<int32_t>> places;
    std::vector<std::string> bounds;
    // An ASSERT inside a lambda returns from that lambda only. The results are therefore collected
    // in the vectors outside it, and a failed load shows up again below as vectors that are too
    // short.
    captured([&] {
        ASSERT_NE(lib_OpenWorkLibrary(path("fx/WORK"), nullptr), nullptr);
        session_PrepareLoading();
        vifNode root = session_LoadUnitByName("WORK", "A/E");
        ASSERT_NE(root, kVifNullNode);
        vif_ForEachElement(vifGet_has_stm_s(vifGet_has_unit(root)), [&](vifNode inStatement) {
            vifNode call = vifGet_has_proc_call_stm(inStatement);
            // The subelements of V share a single association of the call, so its first
            // association already leads to all of them.
            vifNode association = vif_FirstElement(vifGet_has_assoc_s(call));
            EXPECT_EQ(name(vifGet_has_obj_def(vifGet_has_formal(association))), "V");
            vifNode gathered = vifGet_has_actual(association);
            // The kind is checked before the entries are read, because the gathered list and its
            // constraint are asked of this kind of node.
            ASSERT_EQ(vif_KindOf(gathered), va_gathered_partial_associations);
            std::vector<int32_t> entries;
            vif_ForEachElement(vifGet_has_gathered_assoc_s(gathered), [&](vifNode inEntry) {
                vifNode place = vifGet_has_formal_subelement(inEntry);
                // A slice has a range as its place and is represented here by its low bound, while
                // a single element has a plain integer. V(1 to 2) is thus recorded as 1 and V(3)
                // as 3.
                entries.push_back(vif_KindOf(place) == va_int_32_range ? vifGet_has_low_bound(place)
                                                                       : vifGet_has_int_32(place));
            });
            places.push_back(entries);
            // The constraint runs from the lowest to the highest index associated. For V(3) and
            // V(1 to 2) that is 1 to 3, although V(3) was written first.
            vifNode range = vifGet_has_constraint(gathered);
            bounds.push_back(value(vifGet_has_left_bound(range)) + " to " +
                             value(vifGet_has_right_bound(range)));
        });
    });
    // This stands outside the lambda so that it also runs after an ASSERT in there has given up
    // early. Otherwise the loaded nodes and the open library would remain for the next test.
    vif_FreeStore();
    lib_CloseAllLibraries();
    EXPECT_EQ(places, (std::vector<std::vector<int32_t>>{{0, 1, 2}, {1, 3}}));
    EXPECT_EQ(bounds, (std::vector<std::string>{"0 to 2", "1 to 3"}));
}

// A parenthesis after G holds the actuals of G (X : BOOLEAN) or the index of the result of the
// parameterless G: the elements decide which; a range slices a parameterless result.
TEST_F(CallTest, ElementsChooseBetweenACallAndAnIndexedResult) {
    // G(1) and G(TRUE) differ only in the type of the element, and that alone must separate an
    // index from an actual. G(X => TRUE) can only be a call, since an index has no formal name. A
    // bare G is a call without actuals.
    T_TavikRun run =
        comp(calls({"Q(G(1));", "Q(G(TRUE));", "Q(G(X => TRUE));", "PV(G);", "PV(H(0 to 1));"}));
    ASSERT_EQ(run.mResult, 1) << run.mOut << run.mErr;
    std::vector<T_Call> stored = storedCalls();
    ASSERT_EQ(stored.size(), 5u);
    // mKinds holds the kind of each actual, so comparing with a vector of one element also checks
    // that the call has exactly one.
    EXPECT_EQ(stored[0].mKinds, std::vector<int>{va_indexed});
    EXPECT_EQ(stored[1].mKinds, std::vector<int>{va_func_call});
    EXPECT_EQ(stored[2].mKinds, std::vector<int>{va_func_call});
    EXPECT_EQ(stored[3].mKinds, std::vector<int>{va_func_call});
    // Of the parameterless functions H, the range chooses the one whose result is indexed by an
    // integer type (GHDL 2.0 fails on this file).
    EXPECT_EQ(stored[4].mKinds, std::vector<int>{va_slice});
}

// What the analyser reports for each call it refuses.
TEST_F(CallTest, RefusedCallsSayWhy) {
    // Each call is compiled alone, and every text of its row has to appear among the messages.
    // Rows with two texts check a headline together with the detail that follows it. The option
    // matters where the language versions differ: Q(INTEGER(X) => 1) is refused under both, but
    // for the mode of X under -k93 and for the conversion itself under -k87.
    const struct {
        const char *mCall;
        const char *mOption;
        std::vector<const char *> mTexts;
    } cases[] = {
        {"P(a => 1, TRUE);",
         "-k93",
         {"[Error] Illegal positional association: only named associations may follow a named "
          "association"}},
        {"P(1, TRUE, 3);",
         "-k93",
         {"[Error] All formals of procedure P have been associated: current actual is illegal",
          "        procedure P is used with an illegal association list..."}},
        {"P(a => 1, a => 2, b => TRUE);",
         "-k93",
         {"[Error] Formal parameter A of procedure P has already been associated"}},
        {"P(1);",
         "-k93",
         {"[Error] Formal parameter B has not been associated and has no default value",
          "Formal parameter B has no default value: it cannot be unassociated..."}},
        {"PSIG('1');",
         "-k93",
         {"[Error] Actual must be a signal or port (or a type conversion on a signal or port)"}},
        {"Q(INTEGER(TRUE));",
         "-k93",
         {"[Error] Illegal type conversion: STD.STANDARD.INTEGER and STD.STANDARD.BOOLEAN are "
          "not closely related types"}},
        {"Q(INTEGER(1, 2));",
         "-k93",
         {"[Error] The operand of a type conversion cannot be "
          "multi-dimensional"}},
        {"PV(IV(3 downto 0));",
         "-k93",
         {"[Error] Direction of slice index range must be the same as direction of prefix "
          "subtype"}},
        {"Q(IV(1, 2));",
         "-k93",
         {"[Error] Wrong number of dimensions: the array type WORK.FIX.IVEC has 1 dimension(s)"}},
        {"Q(IV(TRUE));",
         "-k93",
         {"[Error] Type check error: index expression is not of type STD.STANDARD.INTEGER"}},
        {"Q(PROC(1));",
         "-k93",
         {"[Error] Illegal function call: cannot find any matching function "
          "PROC"}},
        {"PROC(1);",
         "-k93",
         {"[Error] Illegal procedure call: there is no such procedure PROC declared with "
          "parameter(s)"}},
        {"K(1);", "-k93", {"[Error] Unexpected parenthesis: prefix should be a procedure name"}},
        {"Q(K(1));",
         "-k93",
         {"[Error] Prefix of parenthesis must be function, array object, type mark, or indexed "
          "attribute"}},
        {"Q(X => 1, X => 2);",
         "-k93",
         {"[Error] Formal parameter X of procedure Q has already "
          "been associated"}},
        {"Q(K => 1);",
         "-k93",
         {"[Error] Illegal formal in named association: K is not a parameter of procedure Q"}},
        {"Q(F(1.5));", "-k93", {"[Error] Several subprograms named F exist, but no-one matches"}},
        {"Q(G(1, 2));",
         "-k93",
         {"[Error] Several functions exist, but no match for function call or indexed name"}},
        {"Q(INTEGER(1 to 2));",
         "-k93",
         {"[Error] Illegal type conversion: unexpected keyword 'to'"}},
        {"PV(H('a' to 'b'));",
         "-k93",
         {"[Error] Several functions exist, but no match for prefix of current slice"}},
        {"Q(INTEGER(X) => 1);",
         "-k93",
         {"[Error] Illegal type conversion on formal: formal parameter X should be of mode other "
          "than IN"}},
        {"Q(INTEGER(X) => 1);",
         "-k87",
         {"[Error] [Legal in VHDL'93] Formal type conversion with type mark is illegal in "
          "VHDL'87"}},
        {"PB(F(X) => 1);",
         "-k93",
         {"[Error] Illegal conversion function on formal: formal parameter X should be of mode "
          "other than IN"}},
        {"Q(INTEGER(K) => 1);",
         "-k93",
         {"[Error] Formal must be a parameter (or a type conversion on a parameter ) of "
          "procedure Q"}},
        {"P(1 to 2, TRUE);", "-k93", {"[Error] Illegal association list: unexpected keyword 'to'"}},
    };
    // V of PV3 covers 0 to 2, so V(0) alone leaves V(1 to 2) missing, and V(0) with V(2) leaves
    // V(1). Of two associations that overlap, the later one is reported: an index after a slice
    // gives the subelement message, a slice after an index gives the slice message. V(K - 3) is
    // accepted because K is 3 and the index folds to 0, whereas the index IV(0) is not locally
    // static.
    const struct {
        const char *mCall;
        // Null marks a call that must be accepted, and then no message is looked for.
        const char *mText;
    } subelementCases[] = {
        {"PV3(V(1) => K, V(1) => K);",
         "[Error] Current subelement of formal parameter V has already been associated"},
        {"PV3(V(0) => K);", "[Error] Missing association of subelement V(1 to 2) of formal V"},
        {"PV3(V(0) => K, V(2) => K);",
         "[Error] Missing association of subelement V(1) of formal V"},
        {"PV3(V(0 to 1) => IV(0 to 1), V(1) => 3);",
         "[Error] Current subelement of formal parameter V has already been associated"},
        {"PV3(V(1) => 3, V(0 to 1) => IV(0 to 1));",
         "[Error] Current slice of formal parameter V (or part of this slice) has already been "
         "associated"},
        {"PV3(V(K - 3) => 3, V(1 to 2) => IV(0 to 1));", nullptr},
        {"PV3(V(IV(0)) => 3, V(1 to 2) => IV(0 to 1));",
         "[Error] Subelement must identify formal parameter V with a locally static name"},
        {"PV3(V(1 to 0) => IV(0 to 1), V(0 to 2) => IV(0 to 2));",
         "[Error] Illegal formal in named association: current slice of formal parameter V is a "
         "null slice"},
        {"PV3(V(0) => 1, K => 2, V(1 to 2) => IV(0 to 1));",
         "[Error] Illegal formal in named association: K is not a parameter of procedure PV3"},
        {"PV3(V(0) => open, V(1 to 2) => IV(0 to 1));",
         "[Error] Subelement of formal parameter V cannot be unconnected"},
        // A conversion of a subelement takes its place among the subelements.
        {"PV3(F(V(0)) => K, V(1 to 2) => IV(0 to 1));",
         "[Error] Illegal conversion function on formal: formal parameter V should be of mode "
         "other than IN"},
        {"PV3(INTEGER(V(0)) => K, V(1 to 2) => IV(0 to 1));",
         "[Error] Illegal type conversion on formal: formal parameter V should be of mode other "
         "than IN"},
        {"PV3(F(V(1)) => K, V(0 to 1) => IV(0 to 1));",
         "[Error] Current slice of formal parameter V (or part of this slice) has already been "
         "associated"},
        {"PV3(F(V(0)) => K);", "[Error] Missing association of subelement V(1 to 2) of formal V"},
    };
    // These calls run with the default options of comp(), unlike the ones in the next loop, which
    // name their own. One compile per call keeps a message from being credited to the wrong row.
    for (const auto &c : subelementCases) {
        SCOPED_TRACE(c.mCall);
        T_TavikRun run = comp(calls({c.mCall}));
        EXPECT_EQ(run.mResult, c.mText == nullptr ? 1 : 0) << run.mErr;
        if (c.mText != nullptr) {
            EXPECT_TRUE(says(run, c.mText)) << run.mErr;
        }
    }
    // EXPECT is used throughout, so one row that goes wrong does not keep the later ones from
    // being tried.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mCall);
        T_TavikRun run = comp(calls({c.mCall}), c.mOption);
        EXPECT_EQ(run.mResult, 0);
        for (const char *text : c.mTexts)
            EXPECT_TRUE(says(run, text)) << run.mErr;
    }
    // Under '87 rules a slice against its prefix's direction is a null slice.
    writeFixture("f87", FIXTURE_VHDL87);
    // The same call is refused under -k93 in the table above. Here it is compiled against the
    // library just written for '87, and it must be accepted.
    T_TavikRun null = comp(calls({"PV(IV(3 downto 0));"}), "-k87", "f87/WORK");
    EXPECT_EQ(null.mResult, 1) << null.mErr;
}

// An element of the record that one of the parameterless functions RF returns: the formal's type
// chooses the function, and the element name is fixed from the call outward.
TEST_F(CallTest, FormalTypeChoosesTheFunctionOfAnElementName) {
    // The three calls use the same text RF.A with different demands: Q needs an INTEGER and PB a
    // BOOLEAN. In the third the demand has to pass through the operator "and" to reach both
    // operands.
    T_TavikRun run = comp(calls({"Q(RF.A);", "PB(RF.A);", "PB(RF.A and RF.A);"}));
    ASSERT_EQ(run.mResult, 1) << run.mOut << run.mErr;
    std::vector<T_Call> stored = storedCalls();
    ASSERT_EQ(stored.size(), 3u);
    using Words = std::vector<std::string>;
    EXPECT_EQ(stored[0].mKinds, std::vector<int>{va_selected_element});
    EXPECT_EQ(stored[0].mTypes, Words{"INTEGER"});
    EXPECT_EQ(stored[1].mKinds, std::vector<int>{va_selected_element});
    EXPECT_EQ(stored[1].mTypes, Words{"BOOLEAN"});
    // The actual is the whole operation, so its kind is that of the operator and not of the
    // element names below it.
    EXPECT_EQ(stored[2].mKinds, std::vector<int>{va_binary_operation});
    EXPECT_EQ(stored[2].mTypes, Words{"BOOLEAN"});
}

// A second parenthesis indexes the result of one of the functions AF, which differ only in the
// array they return: the type of the index chooses the function.
TEST_F(CallTest, IndexTypeChoosesTheFunctionOfAnIndexedCall) {
    // An INTEGER index such as 2 or 0 picks one function AF, and a BOOLEAN index such as TRUE or K
    // > 2 picks another. The third call needs both within one sum, so the choice has to be made
    // separately for each operand.
    T_TavikRun run =
        comp(calls({"Q(AF(1)(2));", "Q(AF(K)(TRUE));", "Q(AF(1)(K > 2) + AF(2)(0));"}));
    ASSERT_EQ(run.mResult, 1) << run.mOut << run.mErr;
    std::vector<T_Call> stored = storedCalls();
    ASSERT_EQ(stored.size(), 3u);
    // Only the first two calls have an indexed name as their actual. The third has a sum, and for
    // it the accepted compile is the check.
    for (size_t c = 0; c < 2; c++) {
        EXPECT_EQ(stored[c].mKinds, std::vector<int>{va_indexed});
        EXPECT_EQ(stored[c].mTypes, std::vector<std::string>{"INTEGER"});
    }
    // A character fits the index of neither array, so no function is left to choose.
    T_TavikRun refused = comp(calls({"Q(AF(1)('a'));"}));
    EXPECT_EQ(refused.mResult, 0);
    EXPECT_TRUE(says(refused, "no match for function call or indexed name")) << refused.mErr;
    // Once the function is chosen its index range checks a static index, as for an object.
    T_TavikRun outside = comp(calls({"Q(AF(1)(-1));"}));
    // The index -1 is an INTEGER, so choosing the function succeeds and the refusal comes from the
    // range check after it. The message therefore differs from the one for 'a'.
    EXPECT_EQ(outside.mResult, 0) << outside.mErr;
    EXPECT_TRUE(says(outside, "[Error] Expression is equal to -1 and is out of the range of "
                              "current constraint"))
        << outside.mErr;
}

// A conversion function on a subelement of an OUT formal: the subelement's place is wrapped in
// the conversion, and the other subelements still gather around it.
TEST_F(CallTest, ConvertedSubelementsGatherWithTheOthers) {
    T_TavikRun run = comp(calls({"PVO(F(V(0)) => SV(0), V(1 to 2) => SV(1 to 2));"}));
    ASSERT_EQ(run.mResult, 1) << run.mOut << run.mErr;
    // The two vectors are filled in step: entry n of kinds tells in what form the place was
    // stored, and entry n of places where it begins.
    std::vector<int> places;
    std::vector<int> kinds;
    captured([&] {
        ASSERT_NE(lib_OpenWorkLibrary(path("fx/WORK"), nullptr), nullptr);
        session_PrepareLoading();
        vifNode root = session_LoadUnitByName("WORK", "A/E");
        ASSERT_NE(root, kVifNullNode);
        // The text holds one call, so the first statement of the unit is the one wanted.
        vifNode statement = vif_FirstElement(vifGet_has_stm_s(vifGet_has_unit(root)));
        vifNode call = vifGet_has_proc_call_stm(statement);
        vifNode gathered = vifGet_has_actual(vif_FirstElement(vifGet_has_assoc_s(call)));
        ASSERT_EQ(vif_KindOf(gathered), va_gathered_partial_associations);
        vif_ForEachElement(vifGet_has_gathered_assoc_s(gathered), [&](vifNode inEntry) {
            vifNode place = vifGet_has_formal_subelement(inEntry);
            kinds.push_back(vif_KindOf(place));
            // The wrapper holds the name of the function and the subelement it converts. It is
            // taken off here so that the code below finds an integer or a range, as it does for a
            // place without a conversion.
            if (vif_KindOf(place) == va_conversion_function_on_partial_formal) {
                EXPECT_EQ(name(vifGet_has_convert_func_name(place)), "F");
                place = vifGet_has_converted_subelement(place);
            }
            places.push_back(vif_KindOf(place) == va_int_32_range ? vifGet_has_low_bound(place)
                                                                  : vifGet_has_int_32(place));
        });
    });
    vif_FreeStore();
    lib_CloseAllLibraries();
    // F(V(0)) comes first as a wrapped place at 0, followed by the slice V(1 to 2), which is
    // recorded by its low bound 1.
    EXPECT_EQ(kinds, (std::vector<int>{va_conversion_function_on_partial_formal, va_int_32_range}));
    EXPECT_EQ(places, (std::vector<int>{0, 1}));
}

// The same files are accepted by GHDL, or refused at the same first line.
TEST_F(CallTest, CallsAgreeWithGhdl) {
    // All of these share one text, because an accepted file must be free of errors as a whole.
    // Refusals cannot be joined in this way, since only the first refused line is compared.
    static const std::string stores = calls({"P(1 + 2, TRUE);",
                                             "P(b => K > 3, a => F(2) ** 2);",
                                             "Q(K - 1);",
                                             "Q(INTEGER(2.5));",
                                             "Q(INTEGER(-2.5));",
                                             "Q(IV(2));",
                                             "PV(IV(0 to 3));",
                                             "Q(R.A);",
                                             "PSIG(S);",
                                             "PD(1);",
                                             "Q(F(TRUE));",
                                             "PD(Y => 2, X => K);",
                                             "PV3(V(0) => K, V(2) => 1, V(1) => 3);",
                                             "PV3(V(0 to 1) => IV(0 to 1), V(2) => 3);",
                                             "PV(V(0) => K, V(1) => 2);",
                                             "Q(G(1));",
                                             "Q(G(TRUE));",
                                             "Q(G(X => TRUE));",
                                             "PV(G(0 to 1));",
                                             "PV(G(1 downto 0));",
                                             "Q(RF.A);",
                                             "PB(RF.A);",
                                             "Q(AF(1)(2));",
                                             "Q(AF(K)(TRUE));"});
    // This call stands apart from the others because it is compared under '93 rules only, while
    // the list above is also tried under '87 rules.
    static const std::string stores93 = calls({"PVO(F(V(0)) => SV(0), V(1 to 2) => SV(1 to 2));"});
    // One text for each refusal, with the faulty call last. Only the second has a valid call in
    // front, which moves its error down by a line.
    static const std::string refusals[] = {
        calls({"P(a => 1, TRUE);"}),
        calls({"PROC;", "P(1, TRUE, 3);"}),
        calls({"P(a => 1, a => 2, b => TRUE);"}),
        calls({"P(1);"}),
        calls({"PSIG('1');"}),
        calls({"Q(INTEGER(TRUE));"}),
        calls({"PV(IV(3 downto 0));"}),
        calls({"Q(IV(1, 2));"}),
        calls({"Q(PROC(1));"}),
        calls({"PROC(1);"}),
        calls({"Q(K => 1);"}),
        calls({"Q(IV(TRUE));"}),
        calls({"PV3(V(1) => K, V(1) => K);"}),
        calls({"PV3(V(0) => K);"}),
        calls({"Q(G(1, 2));"}),
        calls({"Q(G('1'));"}),
        calls({"Q(INTEGER(1 to 2));"}),
        calls({"Q(INTEGER(X) => 1);"}),
        calls({"Q(F(X) => 1);"}),
        calls({"Q(AF(1)('a'));"}),
        calls({"PV3(F(V(0)) => K, V(1 to 2) => IV(0 to 1));"}),
        calls({"PV3(INTEGER(V(0)) => K, V(1 to 2) => IV(0 to 1));"}),
    };
    // The second member is the line of the first error, with 0 for a file that must be accepted,
    // and a third member of true asks for '87 rules.
    std::vector<T_GhdlCase> cases = {
        {stores.c_str(), 0}, {stores.c_str(), 0, true}, {stores93.c_str(), 0}};
    for (const std::string &refused : refusals) {
        int line = refused.find("PROC;") != std::string::npos ? 5 : 4;
        cases.push_back({refused.c_str(), line});
        // Under '87 rules a slice against its prefix's direction is a null slice, where GHDL
        // refuses it.
        if (refused.find("downto") == std::string::npos)
            cases.push_back({refused.c_str(), line, true});
    }
    // The 22 refusals give 43 cases, since the one with downto is left out under '87 rules, and
    // the three accepted ones bring the total to 46.
    compareWithGhdl(cases);
}

} // namespace
