/*
 * Parses expression texts, or hands hand-built nodes to the semantic checks, and pins down
 * operator grammar, aggregates, physical literals, operator resolution, read access, purity and
 * object references. A parse yields a T_Parsed holding the stop token, a name class, a node and
 * the collected messages; for direct calls, reported() collects the messages instead. The language
 * flags, the current region and the scope stack are globals in gAnalysis and gScopes, so
 * beginWithFix comes before a test changes them. Tests that vary the flags in a loop either
 * rebuild the fixture with TearDown and SetUp or put the changed fields back at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/semantics_sm/constrnt.h"
#include "vhdl_analyser/semantics_sm/exptype.h"
#include "vhdl_analyser/semantics_sm/operators.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

class ExpressionRuleTest : public ExpressionTest {
protected:
    // A node without an integer value fails the test here but does not stop it: the caller goes on
    // to compare whatever value holds, which is 0 unless arith_IntegerOfValue wrote to it.
    static WideInteger integerValue(vifNode inExpression) {
        WideInteger value = 0;
        EXPECT_TRUE(arith_IntegerOfValue(vifGet_has_value(inExpression), value));
        return value;
    }
    // Shows which overload was chosen: the "+" of universal integers and the one of INTEGER share
    // a designator and differ in the type of their parameters, so the first one tells them apart.
    static vifNode firstParameterType(vifNode inSubprogram) {
        return sem_TypeOfNode(first(vifGet_has_param_s(inSubprogram)));
    }
    // Searches for the text anywhere in the collected messages, so a position or further messages
    // around it do not matter.
    static bool says(const T_Parsed &inParsed, const char *inText) {
        return inParsed.mMessages.find(inText) != std::string::npos;
    }
};

// A rule that cannot take the next operator returns and leaves that token in mStop, while an
// operator without a proper operand is a fatal syntax error. The two outcomes are checked through
// different fields.
TEST_F(ExpressionRuleTest, OperatorLevelsStopWhereTheGrammarEnds) {
    beginWithFix();
    struct T_Case {
        const char *mText;
        bool mFatal;
        int16_t mStop;         // for a rule that returned
        const char *mReceived; // for a syntax error
    };
    // Different logical operators do not mix without parentheses, and nand does not chain, so the
    // first two rows stop at their second operator. xor does chain, so the third row is read up to
    // the semicolon. A sign is allowed only in front of the first term, which makes "K * -K" and
    // "K + - K" errors, and the operand of ** cannot begin with abs.
    const T_Case cases[] = {
        {"TRUE and FALSE or TRUE", false, TOKEN_OR, nullptr},
        {"TRUE nand FALSE nand TRUE", false, TOKEN_NAND, nullptr},
        {"TRUE xor FALSE xor TRUE", false, TOKEN_SEMICOLON, nullptr},
        {"- - K", true, 0, "Syntax error: received '-'"},
        {"K * -K", true, 0, "Syntax error: received '-'"},
        {"K + - K", true, 0, "Syntax error: received '-'"},
        {"K ** abs K", true, 0, "Syntax error: received 'abs'"},
        {"K sll", true, 0, "Syntax error: received ';'"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_Parsed parsed = parse(c.mText);
        EXPECT_EQ(parsed.mFatal, c.mFatal) << parsed.mMessages;
        if (c.mFatal) {
            EXPECT_TRUE(says(parsed, c.mReceived)) << parsed.mMessages;
        } else {
            // What was read before the stop is a complete expression, so the class is
            // NAME_EXPRESSION and no message is expected, even where text is left over, as after
            // "TRUE and FALSE".
            EXPECT_EQ(parsed.mStop, c.mStop);
            EXPECT_EQ(parsed.mClass, NAME_EXPRESSION) << parsed.mMessages;
            EXPECT_EQ(parsed.mMessages, "");
        }
    }
}

TEST_F(ExpressionRuleTest, AnUnknownNameReadsItsSuffixesWithoutFurtherMessages) {
    beginWithFix();
    // Strings together an argument list with a named association, open and a range, then a
    // selected name, an attribute with an argument, .all and further operators. Reaching the
    // semicolon shows that all of it was consumed although the prefix has no declaration.
    T_Parsed parsed = parse("NOPE(1, K => open, 1 to 2).X'Y(2).all + K * 2");
    EXPECT_FALSE(parsed.mFatal) << parsed.mMessages;
    EXPECT_EQ(parsed.mStop, TOKEN_SEMICOLON);
    EXPECT_EQ(parsed.mClass, NAME_ERROR);
    EXPECT_TRUE(says(parsed, "[Error] Name NOPE is unknown")) << parsed.mMessages;
    // The first and last occurrence coincide, so there is exactly one error. The check before it
    // rules out that both searches found nothing.
    EXPECT_EQ(parsed.mMessages.find("[Error]"), parsed.mMessages.rfind("[Error]"))
        << parsed.mMessages;
}

TEST_F(ExpressionRuleTest, ParenthesesAndAggregates) {
    beginWithFix();
    struct T_Case {
        const char *mText;
        const char *mMessage; // null: the aggregate or expression is built
    };
    // The association rules are about order: nothing follows others, and nothing positional
    // follows a named association. The last row therefore reports its second others as an
    // association after others, not as a duplicate choice.
    const T_Case refused[] = {
        {"(1, others => 0, 2)",
         "[Error] Aggregate error: no association allowed after \"others\" association"},
        {"(1 => K, K)",
         "[Error] Aggregate error: positional association may not follow named association"},
        {"(1 | others => 0)",
         "[Error] Aggregate error: \"others\" allowed as unique choice in element association"},
        {"(others => 0, others => 1)",
         "[Error] Aggregate error: no association allowed after \"others\" association"},
    };
    for (const T_Case &c : refused) {
        SCOPED_TRACE(c.mText);
        T_Parsed parsed = parse(c.mText);
        // These refusals are semantic, not syntactic: the parse runs to its end and hands back
        // NAME_ERROR with a null node.
        EXPECT_FALSE(parsed.mFatal);
        EXPECT_EQ(parsed.mClass, NAME_ERROR);
        EXPECT_EQ(parsed.mNode, kVifNullNode);
        EXPECT_TRUE(says(parsed, c.mMessage)) << parsed.mMessages;
    }

    T_Parsed ranged = parse("(0 to 3 => '1', others => '0')");
    ASSERT_EQ(ranged.mClass, NAME_EXPRESSION) << ranged.mMessages;
    ASSERT_EQ(vif_KindOf(ranged.mNode), va_named_array_agg);
    // An aggregate takes its type from its context, which is not known while it is parsed, so it
    // carries the general sem_AggregateType for now.
    EXPECT_EQ(typeOf(ranged.mNode), sem_AggregateType);
    vifList associations = vifGet_has_assoc_s(ranged.mNode);
    ASSERT_EQ(count(associations), 2);
    vifNode named = first(associations);
    ASSERT_EQ(vif_KindOf(named), va_named_agg_assoc);
    // The choices of a named association are kept as a list in has_tmp, hence the cast from a
    // node.
    vifList choices = static_cast<vifList>(vifGet_has_tmp(named));
    ASSERT_EQ(count(choices), 1);
    vifNode range = first(choices);
    ASSERT_EQ(vif_KindOf(range), va_ascending_range_constraint);
    EXPECT_EQ(integerValue(vifGet_has_left_bound(range)), 0);
    EXPECT_EQ(integerValue(vifGet_has_right_bound(range)), 3);
    EXPECT_NE(vifGet_has_associated_exp(named), kVifNullNode);
    // The lambda overwrites this variable for each association, so it ends up holding the last
    // one, here the second of two.
    vifNode others = kVifNullNode;
    vif_ForEachElement(associations, [&](vifNode inAssociation) { others = inAssociation; });
    EXPECT_EQ(vif_KindOf(others), va_others_agg_assoc);

    T_Parsed record = parse("(X => 1, Y | Z => 2)");
    ASSERT_EQ(record.mClass, NAME_EXPRESSION) << record.mMessages;
    // A choice that is a simple name may mean a record element, which cannot be looked up before
    // the type is known. It is kept as a string literal whose text is the name, so X comes back as
    // "X".
    vifNode element =
        first(static_cast<vifList>(vifGet_has_tmp(first(vifGet_has_assoc_s(record.mNode)))));
    ASSERT_EQ(vif_KindOf(element), va_string_literal);
    EXPECT_STREQ(vif_Text(vifGet_has_str_rep(vifGet_has_value(element))), "X");

    T_Parsed positional = parse("(K, 2 * K)");
    // A purely positional aggregate uses the same node kind as one with named associations; the
    // difference shows in the kind of the associations.
    ASSERT_EQ(vif_KindOf(positional.mNode), va_named_array_agg);
    EXPECT_EQ(vif_KindOf(first(vifGet_has_assoc_s(positional.mNode))), va_positional_agg_assoc);

    // A parenthesised expression builds no association list.
    T_Parsed parenthesised = parse("(K + K)");
    EXPECT_EQ(vif_KindOf(parenthesised.mNode), va_binary_operation);
    // Nested parentheses around a single value leave no trace in the tree: the node of the literal
    // itself comes out.
    EXPECT_EQ(vif_KindOf(parse("((1))").mNode), va_numeric_value);
}

TEST_F(ExpressionRuleTest, PhysicalLiteralsNeedAUnit) {
    beginWithFix();
    // S is declared so that its name is found, and the refusal of "3 S" comes from what the name
    // denotes rather than from an unknown name.
    declareObject(va_signal_decl, "S", gAnalysis.integerType);
    T_Parsed signal = parse("3 S");
    EXPECT_EQ(signal.mClass, NAME_ERROR);
    EXPECT_TRUE(says(signal, "[Error] Name is not a physical unit")) << signal.mMessages;
    T_Parsed time = parse("3 NS");
    EXPECT_EQ(time.mClass, NAME_EXPRESSION) << time.mMessages;
    EXPECT_EQ(typeOf(time.mNode), gAnalysis.timeType);
}

TEST_F(ExpressionRuleTest, OperatorsAreResolvedByTheirOperands) {
    beginWithFix();
    T_Parsed universal = parse("1 + 2");
    ASSERT_EQ(vif_KindOf(universal.mNode), va_binary_operation);
    // One meaning fits, so the parse has already settled the operation and has_func_name holds the
    // chosen operator. Had several fitted, sem_IsOverloaded would be true and the choice left to
    // the context.
    EXPECT_FALSE(sem_IsOverloaded(universal.mNode));
    EXPECT_EQ(firstParameterType(vifGet_has_func_name(universal.mNode)),
              gAnalysis.universalIntegerType);
    EXPECT_EQ(integerValue(universal.mNode), 3);
    T_Parsed typed = parse("K + 2");
    // The literal 2 is universal and would fit several integer types; the operand K is what
    // selects the "+" of INTEGER.
    EXPECT_EQ(firstParameterType(vifGet_has_func_name(typed.mNode)), gAnalysis.integerType);
    EXPECT_EQ(typeOf(typed.mNode), gAnalysis.integerType);
    EXPECT_EQ(vifGet_has_evaluation_time(typed.mNode), vifEnum::Locally_Static_Evaluation);

    // −(−2147483648) leaves the 32-bit range.
    T_Parsed negated = parse("-(-2147483648)");
    ASSERT_EQ(negated.mClass, NAME_EXPRESSION) << negated.mMessages;
    // The largest 32-bit value is 2147483647, one less than this result, so folding has to move to
    // the 64-bit node kind instead of wrapping around to the negative number.
    EXPECT_EQ(vif_KindOf(vifGet_has_value(negated.mNode)), va_int_64_value);
    EXPECT_EQ(integerValue(negated.mNode), WideInteger(2147483648));
    // abs binds more tightly than the addition: 7 + 1 gives 8, whereas abs applied to the whole
    // sum would give 6.
    EXPECT_EQ(integerValue(parse("abs (-7) + 1").mNode), 8);
    // Chains of ** are accepted and grouped from the left: (2 ** 3) ** 2.
    T_Parsed power = parse("2 ** 3 ** 2");
    ASSERT_EQ(power.mClass, NAME_EXPRESSION) << power.mMessages;
    // A left operand that is itself an operation shows the grouping, and the value confirms it: 8
    // ** 2 is 64, while grouping from the right would give 2 ** 9, which is 512.
    EXPECT_EQ(vif_KindOf(vifGet_has_left_exp(power.mNode)), va_binary_operation);
    EXPECT_EQ(integerValue(power.mNode), 64);
    T_Parsed relation = parse("K = 3 and not FALSE");
    EXPECT_EQ(typeOf(relation.mNode), gAnalysis.booleanType);
    // A folded BOOLEAN is held as its position in the type, FALSE 0 and TRUE 1. The result 1 also
    // relies on the fixture's K having the value 3.
    EXPECT_EQ(integerValue(relation.mNode), 1);
    T_Parsed mismatch = parse("K + TRUE");
    EXPECT_EQ(mismatch.mClass, NAME_ERROR);
    EXPECT_TRUE(says(mismatch, "[Error] Expression error: no corresponding \"+\" operator "
                               "defined for operand types"))
        << mismatch.mMessages;
}

TEST_F(ExpressionRuleTest, AUserOperatorBesideThePredefinedOneIsAmbiguousButUnderTheExtendedKinds) {
    // The user "+" and the predefined one both accept K + K with an INTEGER result, so the
    // expected type cannot separate them. Under the extended kinds the user operator wins;
    // otherwise the expression is refused and both meanings are listed.
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        beginWithFix();
        // Set before the operator is declared and the text is parsed, so that both happen under
        // the same language rules.
        gAnalysis.languageExtended = extended;
        vifNode plus = declareUserPlus();
        T_Parsed parsed = parse("K + K");
        ASSERT_EQ(parsed.mClass, NAME_EXPRESSION) << parsed.mMessages;
        // Both candidates survive the parse, and the choice is put off until sem_ResolveExpression
        // supplies the expected type.
        ASSERT_TRUE(sem_IsOverloaded(parsed.mNode));
        vifNode settled = kVifNullNode;
        std::string messages =
            reported([&] { settled = sem_ResolveExpression(parsed.mNode, gAnalysis.integerType); });
        if (extended) {
            // Resolution settles the node in place: the same node comes back, now with the user
            // operator in has_func_name.
            EXPECT_EQ(settled, parsed.mNode);
            EXPECT_EQ(vifGet_has_func_name(settled), plus);
            EXPECT_EQ(messages, "");
        } else {
            EXPECT_EQ(settled, kVifNullNode);
            size_t group = messages.find(
                "[Error] Expression using \"+\" is ambiguous; all possible meanings are:");
            EXPECT_NE(group, std::string::npos) << messages;
            EXPECT_NE(messages.find("1) ", group), std::string::npos) << messages;
            EXPECT_NE(messages.find("2) ", group), std::string::npos) << messages;
            // The searches start at the heading, so numbers in earlier messages do not count. A
            // third entry would mean that a candidate was listed twice or that an unrelated "+"
            // slipped in.
            EXPECT_EQ(messages.find("3) ", group), std::string::npos) << messages;
        }
        // Gives the next round a fresh analysis. Ending on SetUp also leaves the fixture in the
        // state that the framework's own TearDown expects after the body.
        TearDown();
        SetUp();
    }
}

TEST_F(ExpressionRuleTest, ADeclarationReachedTwiceIsAmbiguousOnlyUnderThe87Rules) {
    for (FixtureLanguage language : {FIXTURE_VHDL93, FIXTURE_VHDL87}) {
        SCOPED_TRACE(language);
        beginWithFix(language);
        vifNode plus = declareUserPlus();
        // Built by hand to control the candidates exactly: the same declaration stands twice in
        // the has_tmp list. The '93 rules treat the two as one meaning, the '87 rules count them
        // as two.
        vifNode operation = vif_AllocPermanentNode(va_binary_operation);
        vifList twice = kVifEmptyList;
        vif_AppendVolatile(twice, va_ITEM, plus);
        vif_AppendVolatile(twice, va_ITEM, plus);
        vifSet_has_tmp(operation, twice);
        vifNode chosen = kVifNullNode;
        std::string messages =
            reported([&] { chosen = sem_ResolveForType(operation, gAnalysis.integerType); });
        if (language == FIXTURE_VHDL93) {
            EXPECT_EQ(chosen, plus);
            EXPECT_EQ(messages, "");
        } else {
            EXPECT_EQ(chosen, kVifNullNode);
            EXPECT_NE(messages.find("is ambiguous; all possible meanings are:"), std::string::npos)
                << messages;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(ExpressionRuleTest, ReadAccessAndOperatorSymbols) {
    beginWithFix();
    struct T_Case {
        int mKind;
        int mClass;
        int mMode;
        const char *mMessage; // null: readable
    };
    // For ports and parameters the mode decides, but not for each class: an OUT quantity is
    // readable while an OUT signal is not. A terminal has no value to read, so it is refused even
    // with mode IN and gets the message for an illegal expression rather than a read error.
    const T_Case cases[] = {
        {va_port_decl, vifEnum::Signal_Object, vifEnum::Out_Mode,
         "[Error] Read error: trying to read port of mode OUT"},
        {va_port_decl, vifEnum::Signal_Object, vifEnum::Inout_Mode, nullptr},
        {va_subp_param_decl, vifEnum::Variable_Object, vifEnum::Linkage_Mode,
         "[Error] Read error: trying to read parameter of mode LINKAGE"},
        {va_subp_param_decl, vifEnum::Constant_Object, vifEnum::In_Mode, nullptr},
        {va_port_decl, vifEnum::Quantity_Object, vifEnum::Out_Mode, nullptr},
        {va_port_decl, vifEnum::Terminal_Object, vifEnum::In_Mode,
         "[Error] Expression error: illegal VHDL expression"},
        {va_terminal_decl, 0, 0, "[Error] Expression error: illegal VHDL expression"},
    };
    for (const T_Case &c : cases) {
        vifNode object = vif_AllocPermanentNode(c.mKind);
        // A terminal declaration is given no class or mode; the zeros in its row are unused.
        if (c.mKind != va_terminal_decl) {
            vifSet_has_class(object, c.mClass);
            vifSet_has_mode(object, c.mMode);
        }
        int readable = 0;
        std::string messages = reported([&] {
            readable = sem_CheckReadAccess(sem_NewUsedObject(object, 0), gAnalysis.currentPosition);
        });
        EXPECT_EQ(readable, c.mMessage == nullptr ? 1 : 0) << messages;
        if (c.mMessage != nullptr) {
            EXPECT_NE(messages.find(c.mMessage), std::string::npos) << messages;
        }
    }

    // An impure function called in a pure one, under '93 rules only.
    vifNode impure = vif_AllocPermanentNode(va_func_decl);
    vifSet_has_pureness(impure, vifEnum::Impure);
    vifSet_has_id(impure, symtab_Enter(gAnalysis.currentRegion, "RANDOM"));
    vifNode pure = vif_AllocPermanentNode(va_func_body);
    // The region's name carries a number before the dollar sign, and the messages below show just
    // the part after it, G.
    SymbolEntry region = symtab_Enter(gAnalysis.currentRegion, "_S9$G");
    vifSet_has_def(region, pure);
    // The check finds the pure function through the innermost scope's enclosingSubprogram, so the
    // region is planted there instead of pushing a scope for it.
    gScopes.scopes[static_cast<size_t>(gScopes.depth)].enclosingSubprogram = region;
    vifNode call = vif_AllocPermanentNode(va_func_call);
    vifSet_has_func_name(call, impure);
    struct T_Purity {
        bool m93;
        SymbolEntry mCurrent;
        const char *mMessage;
    };
    // The wording depends on where the call stands: "current" when the current region is the
    // function's own, "first enclosing" when it is another region. The third row repeats the first
    // without the '93 flag and is accepted.
    const T_Purity purities[] = {
        {true, region, "[Error] Illegal call to impure function RANDOM in current pure function G"},
        {true, gAnalysis.currentRegion,
         "[Error] Illegal call to impure function RANDOM in first enclosing pure function G"},
        {false, region, nullptr},
    };
    SymbolEntry unitRegion = gAnalysis.currentRegion;
    for (const T_Purity &p : purities) {
        gAnalysis.languageIs93 = p.m93;
        gAnalysis.currentRegion = p.mCurrent;
        // Neither outcome of the check is -1, so the comparison below would also notice if the
        // call had not been made.
        int allowed = -1;
        std::string messages = reported([&] { allowed = sem_CheckImpureCall(call, 0); });
        EXPECT_EQ(allowed, p.mMessage == nullptr ? 1 : 0) << messages;
        if (p.mMessage != nullptr) {
            EXPECT_NE(messages.find(p.mMessage), std::string::npos) << messages;
        }
    }
    // The last row leaves languageIs93 false, so the region and the flag are put back before the
    // symbols are checked.
    gAnalysis.currentRegion = unitRegion;
    gAnalysis.languageIs93 = true;

    struct T_Symbol {
        const char *mText;
        int mReport;
        const char *mNormalised; // null: refused
        const char *mMessage;
    };
    const T_Symbol symbols[] = {
        {"\"xor\"", 1, "\"XOR\"", nullptr},
        {"\"/=\"", 0, "\"/=\"", nullptr},
        {"\"Ror\"", 1, "\"ROR\"", nullptr},
        {"\"abc\"", 1, nullptr, "[Error] \"abc\" is an illegal operator literal"},
        {"\"abc\"", 0, nullptr, nullptr},
        {"\"xnorxx\"", 1, nullptr, nullptr}, // longer than any operator symbol: quietly refused
    };
    for (const T_Symbol &s : symbols) {
        SCOPED_TRACE(s.mText);
        std::string text = s.mText;
        int report = s.mReport;
        // Both arguments are read and written. report goes in as the wish for a message and comes
        // out as the verdict, so "/=" passed with 0 returns 1. The text is changed to upper case
        // when accepted and left as it was when refused.
        std::string messages = reported([&] { sem_CheckOperatorSymbol(text, report); });
        EXPECT_EQ(report, s.mNormalised != nullptr ? 1 : 0);
        EXPECT_EQ(text, s.mNormalised != nullptr ? s.mNormalised : s.mText);
        if (s.mMessage != nullptr) {
            EXPECT_NE(messages.find(s.mMessage), std::string::npos) << messages;
        } else {
            EXPECT_EQ(messages, "");
        }
    }
}

// From inside a pure function, signals and variables are read only when the function declares
// them, files never ('93); an impure function may read anything.
TEST_F(ExpressionRuleTest, PureFunctionsReadOnlyWhatTheyDeclare) {
    beginWithFix();
    SymbolEntry unitRegion = gAnalysis.currentRegion;
    vifNode pure = vif_AllocPermanentNode(va_func_decl);
    vifSet_has_pureness(pure, vifEnum::Pure);
    SymbolEntry function = symtab_Enter(unitRegion, "_S9$G");
    vifSet_has_def(function, pure);
    gScopes.scopes[static_cast<size_t>(gScopes.depth)].enclosingSubprogram = function;
    // Enters the object in the given region; its identifier's entry is what ties it to the unit or
    // to the function. The has_def of the entry stays unset.
    auto object = [](int inKind, SymbolEntry inRegion, const char *inName) {
        vifNode node = vif_AllocPermanentNode(inKind);
        vifSet_has_id(node, symtab_Enter(inRegion, inName));
        return node;
    };
    vifNode outsideSignal = object(va_signal_decl, unitRegion, "S");
    vifNode outsideVariable = object(va_shared_variable_decl, unitRegion, "SV");
    vifNode outsideConstant = object(va_constant_decl, unitRegion, "K");
    vifNode outsideFile = object(va_file_decl, unitRegion, "F");
    vifNode insideVariable = object(va_variable_decl, function, "V");
    // A parameter is judged like other objects: entered in the unit's region, it counts as foreign
    // to G, and its class makes it a signal in the message.
    vifNode signalParameter = object(va_subp_param_decl, unitRegion, "P");
    vifSet_has_class(signalParameter, vifEnum::Signal_Object);
    // The access value comes from a function call, so there is no declared object whose region
    // could be compared, and the reference is accepted.
    vifNode dereference = vif_AllocPermanentNode(va_allocated);
    vifSet_has_prefix(dereference, vif_AllocPermanentNode(va_func_call));
    struct T_Reference {
        vifNode mObject;
        bool m93;
        SymbolEntry mCurrent;
        const char *mMessage; // null: legal
    };
    // The signal and variable rule does not depend on the '93 flag, as the SV row shows, while the
    // file rule does: F is refused with the flag and accepted without it. Constants are free to
    // read from outside. The current region again decides between "current" and "first enclosing".
    const T_Reference references[] = {
        {outsideSignal, true, function,
         "[Error] Illegal reference to signal object S: object not declared within current "
         "function G"},
        {outsideVariable, false, unitRegion,
         "[Error] Illegal reference to variable object SV: object not declared within first "
         "enclosing function G"},
        {signalParameter, true, function,
         "[Error] Illegal reference to signal object P: object not declared within current "
         "function G"},
        {outsideFile, true, function,
         "[Error] Illegal reference to a file object F in current pure function G"},
        {outsideFile, false, function, nullptr},
        {outsideConstant, true, function, nullptr},
        {insideVariable, true, function, nullptr},
        {dereference, true, function, nullptr},
    };
    for (const T_Reference &r : references) {
        gAnalysis.languageIs93 = r.m93;
        gAnalysis.currentRegion = r.mCurrent;
        int allowed = -1;
        std::string messages = reported([&] { allowed = sem_CheckObjectReference(r.mObject, 0); });
        EXPECT_EQ(allowed, r.mMessage == nullptr ? 1 : 0) << messages;
        if (r.mMessage != nullptr) {
            EXPECT_NE(messages.find(r.mMessage), std::string::npos) << messages;
        } else {
            EXPECT_EQ(messages, "");
        }
    }
    // Changing the same function node to impure is enough to accept the signal that was refused in
    // the first row, with the region and flag still as the last row set them.
    vifSet_has_pureness(pure, vifEnum::Impure);
    EXPECT_EQ(sem_CheckObjectReference(outsideSignal, 0), 1);
    gAnalysis.currentRegion = unitRegion;
    gAnalysis.languageIs93 = true;
}

} // namespace
