/*
 * Checks which targets an assignment accepts, how the two sides of a simultaneous statement find
 * their types, and how ranges and waveform elements are parsed. Targets are mostly node trees
 * built by hand, while ranges and waveforms go through the parser as text. The routines under test
 * exchange data through globals such as gAssignment, gSimultaneous and gPendingRange, so a test
 * fills or reads these around the call. Each test starts with beginWithFix, because the predefined
 * types in gAnalysis are needed to build the nodes.
 */
#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "vhdl_analyser/semantics_sm/chkvar.h"
#include "vhdl_analyser/semantics_sm/range_rules.h"
#include "vhdl_analyser/semantics_sm/rrange.h"
#include "vhdl_analyser/semantics_sm/simultaneous.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// Variable targets, simultaneous statements, discrete ranges and waveform elements on nodes
// built by code in package P.
class TargetTest : public ExpressionTest {
protected:
    // A variable of a one-dimensional INTEGER array type 0 to 7, named by a used object.
    vifNode arrayVariable(const char *inName) {
        vifNode type = vif_AllocPermanentNode(va_constrained_array_type_decl);
        vifNode index = vif_AllocPermanentNode(va_index_constraint);
        // Type and subtype both point back to the array type itself, as no separate subtype is
        // declared.
        vifSet_is_type(index, type);
        vifSet_is_subtype(index, type);
        vifList ranges = kVifEmptyList;
        vif_Append(ranges, va_subtype_indicator, range(integer(0), integer(7)));
        vifSet_has_index_range_s(index, ranges);
        vifSet_has_constraint(type, index);
        return used(declareObject(va_variable_decl, inName, type));
    }
    static vifNode used(vifNode inObject) { return sem_NewUsedObject(inObject, 0); }
    static vifNode indexed(vifNode inPrefix, int inIndex) {
        vifNode node = vif_AllocPermanentNode(va_indexed);
        vifSet_has_prefix(node, inPrefix);
        vifList indexes = kVifEmptyList;
        vif_Append(indexes, va_NAME_EXP, integer(inIndex));
        vifSet_has_index_exp_s(node, indexes);
        return node;
    }
    static vifNode slice(vifNode inPrefix, int inLeft, int inRight) {
        vifNode node = vif_AllocPermanentNode(va_slice);
        vifSet_has_prefix(node, inPrefix);
        vifSet_has_index_range(node, range(integer(inLeft), integer(inRight)));
        return node;
    }
    // Elements are associated by position. Passing va_named_sub_agg as the kind makes the node one
    // dimension of a larger aggregate.
    static vifNode aggregate(std::initializer_list<vifNode> inElements,
                             int inKind = va_named_array_agg) {
        vifNode node = vif_AllocPermanentNode(inKind);
        vifList associations = kVifEmptyList;
        for (vifNode element : inElements) {
            vifNode association = vif_AllocPermanentNode(va_positional_agg_assoc);
            vifSet_has_associated_exp(association, element);
            vif_Append(associations, va_AGG_ASSOC, association);
        }
        vifSet_has_assoc_s(node, associations);
        return node;
    }
    // Sets just the class and the mode, which are what decides whether a parameter may be
    // assigned.
    static vifNode parameter(int inClass, int inMode) {
        vifNode node = vif_AllocPermanentNode(va_subp_param_decl);
        vifSet_has_class(node, inClass);
        vifSet_has_mode(node, inMode);
        return used(node);
    }
};

TEST_F(TargetTest, WhatAVariableAssignmentMayAssign) {
    beginWithFix();
    vifNode a = used(declareObject(va_variable_decl, "A", gAnalysis.integerType));
    vifNode b = used(declareObject(va_variable_decl, "B", gAnalysis.integerType));
    vifNode v = arrayVariable("V");
    vifNode quantity = used(declareObject(va_free_quantity_decl, "Q", gAnalysis.realType));
    // A bare node is enough for the call, as it is refused for its kind alone.
    vifNode call = vif_AllocPermanentNode(va_func_call);
    struct T_Case {
        const char *mName;
        vifNode mTarget;
        const char *mMessage; // null: accepted
    };
    const char *const illegal = "[Error] Assignment error: %s is illegal target of variable "
                                "assignment";
    // Puts the refused kind of object into the shared message text, so that the wording stands in
    // one place.
    auto refused = [&](const char *inWord) {
        std::string text = illegal;
        return text.replace(text.find("%s"), 2, inWord);
    };
    // These strings need names of their own: the table keeps bare pointers from c_str(), which
    // would dangle if the strings were temporaries.
    const std::string constant = refused("constant"), signal = refused("signal"),
                      file = refused("file"), function = refused("function call"),
                      operation = refused("operation"), modeIn = refused("parameter of mode IN"),
                      expression = refused("expression"),
                      linkage = refused("parameter of mode LINKAGE");
    // The overlap rows work on the bounds: element 0 and slice 1 to 3 share nothing, element 1
    // lies in slice 1 to 2, and slices 1 to 2 and 0 to 3 share elements 1 and 2.
    const T_Case cases[] = {
        {"variable", a, nullptr},
        {"element", indexed(v, 3), nullptr},
        {"slice", slice(v, 1, 2), nullptr},
        {"constant", used(declareObject(va_constant_decl, "C", gAnalysis.integerType)),
         constant.c_str()},
        {"signal", used(declareObject(va_signal_decl, "S", gAnalysis.integerType)), signal.c_str()},
        {"file", used(declareObject(va_file_decl, "F1", gAnalysis.integerType)), file.c_str()},
        {"call", call, function.c_str()},
        {"operation", vif_AllocPermanentNode(va_binary_operation), operation.c_str()},
        {"in parameter", parameter(vifEnum::Variable_Object, vifEnum::In_Mode), modeIn.c_str()},
        {"linkage parameter", parameter(vifEnum::Variable_Object, vifEnum::Linkage_Mode),
         linkage.c_str()},
        {"out parameter", parameter(vifEnum::Variable_Object, vifEnum::Out_Mode), nullptr},
        {"quantity", quantity, expression.c_str()},
        {"distinct", aggregate({a, b}), nullptr},
        {"element and slice apart", aggregate({indexed(v, 0), slice(v, 1, 3)}), nullptr},
        {"twice", aggregate({a, a}),
         "[Error] Aggregate assignment error: multiple assignments to the same identified "
         "variable"},
        {"element in slice", aggregate({indexed(v, 1), slice(v, 1, 2)}),
         "[Error] Aggregate assignment error: multiple assignments"},
        {"slices", aggregate({slice(v, 1, 2), slice(v, 0, 3)}),
         "[Error] Aggregate assignment error: multiple assignments"},
        {"two dimensions", aggregate({aggregate({a, b}, va_named_sub_agg), indexed(v, 0)}),
         "[Error] Assignment error : aggregate with multiple dimensions cannot be target of "
         "assignments"},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mName);
        // The start value -1 is neither verdict, so a check that did not return cannot pass for a
        // refusal.
        int legal = -1;
        std::string messages = reported([&] { legal = chkvar_CheckVariableTarget(c.mTarget, 0); });
        EXPECT_EQ(legal, c.mMessage == nullptr ? 1 : 0) << messages;
        // Accepted targets must be silent. For refused ones a part of the text suffices, which
        // lets several overlap rows share a shorter message.
        if (c.mMessage == nullptr) {
            EXPECT_EQ(messages, "");
        } else {
            EXPECT_NE(messages.find(c.mMessage), std::string::npos) << messages;
        }
    }
    // Inside a simultaneous procedural statement a quantity may be assigned.
    gAnalysis.currentConstruct = vif_AllocPermanentNode(va_simultaneous_procedural_stm);
    EXPECT_EQ(chkvar_CheckVariableTarget(quantity, 0), 1);
    // The assignment takes source and target when the target is legal.
    gAssignment.statement = vif_AllocPermanentNode(va_variable_assign_stm);
    gAssignment.target = a;
    vifNode source = integer(1);
    // The source comes back as the result and is also stored in the statement together with the
    // target.
    EXPECT_EQ(chkvar_EndVariableAssignment(source), source);
    EXPECT_EQ(vifGet_has_variable_name(gAssignment.statement), a);
    EXPECT_EQ(vifGet_has_assigned_exp(gAssignment.statement), source);
}

TEST_F(TargetTest, SimpleSimultaneousStatementsTypeEachSideByTheOther) {
    beginWithFix(FIXTURE_AMS);
    vifNode x = used(declareObject(va_free_quantity_decl, "X", gAnalysis.realType));
    T_Parsed zero = parse("0.0");
    // The status describes what kind of name was parsed, and it decides whether a statement is
    // made at all.
    int status = NAME_EXPRESSION;
    vifNode statement = sem_BeginSimpleSimultaneous(status);
    ASSERT_NE(statement, kVifNullNode);
    // Both sides and the tolerance are handed over in the global state; the calls below move them
    // into the statement.
    gSimultaneous.left = x;
    gSimultaneous.right = zero.mNode;
    gSimultaneous.tolerance = integer(1);
    sem_SetSimultaneousTolerance(statement);
    // X is of type REAL and the literal is to take its type from X, which should work without a
    // message.
    std::string messages = reported([&] { sem_CheckSimpleSimultaneous(statement, status); });
    EXPECT_EQ(messages, "");
    EXPECT_EQ(vifGet_has_left_exp(statement), x);
    EXPECT_EQ(vifGet_has_right_exp(statement), zero.mNode);
    EXPECT_EQ(vifGet_has_tolerance(statement), gSimultaneous.tolerance);
    // The statement is also entered into the current statement list.
    EXPECT_EQ(first(gAnalysis.currentStatementList), statement);

    // Two parameterless calls of several meanings each.
    auto open = [&] {
        vifNode node = vif_AllocPermanentNode(va_general_used_object);
        vifList meanings = kVifEmptyList;
        // Adding the same function twice is enough to give the node two meanings. With both sides
        // open like this, neither can settle the type of the other.
        vif_AppendVolatile(meanings, va_ITEM, gAnalysis.realNegation);
        vif_AppendVolatile(meanings, va_ITEM, gAnalysis.realNegation);
        vifSet_has_tmp(node, meanings);
        return node;
    };
    gSimultaneous.left = open();
    gSimultaneous.right = open();
    messages = reported([&] { sem_CheckSimpleSimultaneous(statement, status); });
    EXPECT_NE(messages.find("[Error] Left and right expressions are ambiguous"), std::string::npos)
        << messages;
    // After a failed name no statement is created, so callers have to expect null.
    int failed = NAME_ERROR;
    EXPECT_EQ(sem_BeginSimpleSimultaneous(failed), kVifNullNode);
}

TEST_F(TargetTest, DiscreteRanges) {
    beginWithFix();
    struct T_Case {
        const char *mText;
        int mKind; // of the pending range; 0: an error
        vifNode mType;
        bool mBox;
    };
    // The table copies types out of gAnalysis and must therefore stand after beginWithFix. NATURAL
    // is expected as INTEGER, since a subtype is compared by its base type, and K alone is refused
    // because a constant is not a range.
    const T_Case cases[] = {
        {"1 to 10", va_ascending_range_constraint, gAnalysis.integerType, false},
        {"K downto 0", va_descending_range_constraint, gAnalysis.integerType, false},
        {"INTEGER range 0 to 3", va_ascending_range_constraint, gAnalysis.integerType, false},
        {"NATURAL range <>", va_non_constraint, gAnalysis.integerType, true},
        {"BOOLEAN", 0, gAnalysis.booleanType, false},
        {"K", 0, kVifNullNode, false},
        {"TRUE to 3", 0, kVifNullNode, false},
    };
    for (const T_Case &c : cases) {
        SCOPED_TRACE(c.mText);
        T_Parsed parsed =
            parse(c.mText, [](vifList &, vifNode &, int &) { sem_ParseRangeConstraint(); });
        // Even the wrong ranges are well formed as text: they are read up to the semicolon and
        // reported without ending the parse.
        EXPECT_FALSE(parsed.mFatal) << parsed.mMessages;
        EXPECT_EQ(parsed.mStop, TOKEN_SEMICOLON);
        EXPECT_EQ(gPendingRange.box, c.mBox);
        // A null type marks the rows that must fail. They are done after this, as there is no
        // range to inspect.
        if (c.mType == kVifNullNode) {
            EXPECT_TRUE(gPendingRange.error) << parsed.mMessages;
            EXPECT_NE(parsed.mMessages, "");
            continue;
        }
        EXPECT_FALSE(gPendingRange.error) << parsed.mMessages;
        EXPECT_EQ(parsed.mMessages, "");
        // Kind 0 also stands in the BOOLEAN row, which is accepted. There it means that the kind
        // of node is left unchecked, while the type is still compared.
        if (c.mKind != 0) {
            EXPECT_EQ(vif_KindOf(gPendingRange.range), c.mKind);
        }
        EXPECT_EQ(vifGet_is_type(gPendingRange.range), c.mType);
    }
}

TEST_F(TargetTest, WaveformElementsAfterAnInvalidTargetAreReadOnly) {
    beginWithFix();
    // A null target means that the target was already refused, so checking the waveform against it
    // would just add follow-up messages.
    gAssignment.target = kVifNullNode;
    // K + 1 has no after clause and unaffected has no value, so the three texts cover different
    // forms of an element.
    for (const char *text : {"K after 10 ns", "unaffected", "K + 1"}) {
        SCOPED_TRACE(text);
        T_Parsed parsed = parse(text, sem_ParseWaveformElement);
        EXPECT_FALSE(parsed.mFatal) << parsed.mMessages;
        EXPECT_EQ(parsed.mStop, TOKEN_SEMICOLON);
        EXPECT_EQ(parsed.mMessages, "");
    }
    // Syntax is still enforced without a target. The text stops before the delay, so the parser
    // meets the closing semicolon where a time expression is due.
    T_Parsed dangling = parse("K after", sem_ParseWaveformElement);
    EXPECT_TRUE(dangling.mFatal);
    EXPECT_NE(dangling.mMessages.find("Syntax error: received ';'"), std::string::npos)
        << dangling.mMessages;
}

} // namespace
