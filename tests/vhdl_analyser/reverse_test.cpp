/*
 * Builds small VHDL unit trees node by node, has the reverse analyser print them as source text,
 * and compares that text down to spaces and line breaks. One group of helpers makes declarations,
 * references, operations and lists; the other prints into a temporary file and returns the text.
 * Pieces go through printed, which resets gReverse first, while whole units go through unit. The
 * tests on built trees call begin first, since the helpers take package P, the current region and
 * the standard types from gAnalysis. The last test instead runs tavik on files and compares two
 * generations of printed text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "analysis_fixture.h"
#include "program_run.h"
#include "vhdl_analyser/semantics_sm/reverse.h"

namespace {

// The reverse analyser on units built by code in package P of the analysis fixture, and on
// units that tavik stores and prints back.
class ReverseTest : public AnalysisTest {
protected:
    // What the action wrote into the output file it is given.
    static std::string capture(const std::function<void(FILE *)> &inAction) {
        // The printer writes to a FILE, so a temporary one stands between it and the string. It is
        // opened and closed within this call, so an action must not keep the pointer.
        FILE *file = tmpfile();
        inAction(file);
        fflush(file);
        std::string text;
        // A stream that was just written has to be repositioned before it can be read, and reading
        // must start at the first byte.
        rewind(file);
        // The character is kept as an int so that EOF stays distinct from each byte value; it is
        // narrowed to char only when appended.
        for (int c = fgetc(file); c != EOF; c = fgetc(file))
            text += static_cast<char>(c);
        fclose(file);
        return text;
    }
    // Pieces printed with the output state reset, for layout checks.
    static std::string printed(const std::function<void()> &inAction, int inKind = 3) {
        return capture([&](FILE *inFile) {
            // The printer keeps its state in this global. A fresh value drops the indentation,
            // scopes and use clauses of an earlier print, so the output file, the kind and the
            // scope must be set again after it, not before.
            gReverse = ReverseState();
            gReverse.output = inFile;
            gReverse.kind = inKind;
            // Printed inside package P, with what its context clause makes visible.
            gReverse.scopes.push_back(gAnalysis.libraryUnitNode);
            // The clauses are added after the reset and before the action runs. An action can
            // therefore push further clauses of its own, as the test on two packages with a common
            // name does.
            vif_ForEachElement(vifGet_has_import_s(gAnalysis.currentDesignUnit),
                               [](vifNode inClause) { gReverse.uses.push_back(inClause); });
            inAction();
        });
    }

    // Makes a declaration node that can be found by name. The symbol table entry and the node
    // point at each other, because the printer needs the name from the node and other code needs
    // the node from the entry. Without a region the name goes into the one currently being
    // analysed; entities, packages and component ports pass their own.
    static vifNode declare(int inKind, const char *inName, SymbolEntry inRegion = kVifNullNode) {
        vifNode node = vif_AllocPermanentNode(inKind);
        SymbolEntry entry =
            symtab_Enter(inRegion != kVifNullNode ? inRegion : gAnalysis.currentRegion, inName);
        vifSet_has_def(entry, node);
        vifSet_has_id(node, entry);
        return node;
    }
    // A bare type name in the place of a constraint. Type and subtype are the same node, so the
    // name prints with no range or index after it.
    static vifNode mark(vifNode inType) {
        vifNode node = vif_AllocPermanentNode(va_non_constraint);
        vifSet_is_type(node, inType);
        vifSet_is_subtype(node, inType);
        return node;
    }
    // Declares something that has a type. The value is left unset when none is given, so the
    // declaration prints without a ":=" part, as in "shared variable SV : INTEGER;".
    static vifNode object(int inKind, const char *inName, vifNode inType,
                          vifNode inValue = kVifNullNode) {
        vifNode node = declare(inKind, inName);
        vifSet_has_constraint(node, mark(inType));
        if (inValue != kVifNullNode)
            vifSet_has_value_exp(node, inValue);
        return node;
    }
    // A reference to a declared object, as it stands inside an expression. It takes over the
    // constraint of the declaration, so the object's type must be set before it is referenced.
    static vifNode used(vifNode inDeclaration) {
        vifNode node = vif_AllocPermanentNode(va_general_used_object);
        vifSet_has_obj_def(node, inDeclaration);
        vifSet_has_constraint(node, reverse_Attr(inDeclaration, vifAttr_has_constraint));
        return node;
    }
    // Builds an operation around its own implicit operator declaration. A null left operand
    // selects the unary node and leaves the left side unset. The operator name carries its quotes,
    // as in "\"+\"", which the printed form drops.
    static vifNode operation(const char *inOperator, vifNode inLeft, vifNode inRight) {
        vifNode function = declare(va_implicit_operator_decl, inOperator);
        vifNode node = vif_AllocPermanentNode(inLeft != kVifNullNode ? va_binary_operation
                                                                     : va_unary_operation);
        vifSet_has_func_name(node, function);
        if (inLeft != kVifNullNode)
            vifSet_has_left_exp(node, inLeft);
        vifSet_has_right_exp(node, inRight);
        return node;
    }
    // The text is stored exactly as passed, so the caller supplies the enclosing quotes as part of
    // it.
    static vifNode stringLiteral(const std::string &inQuoted) {
        vifNode literal = vif_AllocPermanentNode(va_string_literal);
        vifNode value = vif_AllocPermanentNode(va_string_value);
        vifSet_has_str_rep(value, vif_NewString(inQuoted.c_str()));
        vifSet_has_value(literal, value);
        return literal;
    }
    // Keeps the items in the order given, which is the order they are printed in. The element type
    // is used both to create the list and for each append, so it has to suit the attribute the
    // list is then attached to.
    static vifList listOf(std::initializer_list<vifNode> inItems, int inType = va_ITEM) {
        vifList list = vif_NewList(inType);
        for (vifNode item : inItems)
            vif_Append(list, inType, item);
        return list;
    }
    // The unit printed whole, with the context of the unit under analysis.
    static std::string unit(vifNode inUnit, int inKind = REVERSE_VHDL93_MIN,
                            int inAnalysedAs = vifEnum::VHDL93_Kind) {
        // Wraps the unit in a new design unit on each call, so one test can print the same tree
        // under several kinds. Context clauses and library references are borrowed from the
        // current unit; the analysed language is set here because REVERSE_SAME and the '87 file
        // modes depend on it.
        vifNode root = vif_AllocPermanentNode(va_design_unit);
        vifSet_has_import_s(root, vifGet_has_import_s(gAnalysis.currentDesignUnit));
        vifSet_has_referenced_lib_s(root, vifGet_has_referenced_lib_s(gAnalysis.currentDesignUnit));
        vifSet_has_hdl_kind(root, inAnalysedAs);
        vifSet_has_unit(root, inUnit);
        return capture([&](FILE *inFile) { reverse_PrintDesignUnit(root, inFile, inKind, 0); });
    }
    // Prints an expression with no statement around it, in the same reset state as other pieces,
    // so that outer brackets or line breaks in the result come from the expression itself.
    static std::string expression(vifNode inExpression, int inKind = REVERSE_VHDL93_MIN) {
        return printed([&] { reverse_ExpressionImage(inExpression, 0); }, inKind);
    }
};

TEST_F(ReverseTest, LongPiecesStartAFreshLineAndDeepIndentationFallsBack) {
    begin();
    // The length sits just at the edge: 127 characters still fit from column 0, but after the "x"
    // the line would need 128, so the piece moves to the next line.
    std::string fits(127, 'a');
    EXPECT_EQ(printed([&] { reverse_PrintText(fits); }), fits);
    // The piece is not split and no blank is put between it and the "x"; the line break alone
    // separates them.
    EXPECT_EQ(printed([&] {
                  reverse_Print("x");
                  reverse_PrintText(fits);
              }),
              "x\n" + fits);
    // A piece longer than a line stands alone, even from column 0.
    std::string longer(130, 'b');
    EXPECT_EQ(printed([&] { reverse_PrintText(longer); }), "\n" + longer);
    // An indentation of 80 columns is printed as four spaces, on both new lines. The state is
    // changed inside the action, since the reset would undo a change made earlier.
    EXPECT_EQ(printed([&] {
                  gReverse.indentation = 80;
                  reverse_NewLine();
                  reverse_Print("y");
                  reverse_NewLine();
              }),
              "\n    y\n    ");
}

TEST_F(ReverseTest, RealLiteralsKeepTheirValueInTheShortestDigits) {
    begin();
    struct Case {
        double value;
        const char *image;
    } cases[] = {{3.14159265358979, "3.14159265358979e+00"},
                 {1.0, "1.0e+00"},
                 {0.1, "1.0e-01"},
                 {1.0e300, "1.0e+300"},
                 {123456.789, "1.23456789e+05"},
                 {-2.5, "-2.5e+00"}};
    // Each image is checked twice: as text, and by reading it back. The form has one digit before
    // the point, at least one after it, and a signed exponent of two digits or more, so 123456.789
    // becomes 1.23456789e+05 and 1.0 keeps its zero.
    for (const Case &c : cases) {
        EXPECT_EQ(reverse_RealImage(c.value), c.image);
        EXPECT_EQ(std::strtod(reverse_RealImage(c.value).c_str(), nullptr), c.value);
    }
    // These values strain the digit count: the smallest and the largest double, and fractions with
    // no finite decimal form. The comparison is exact, so losing even the last bit fails.
    for (double value : {M_PI, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 299792458.0})
        EXPECT_EQ(std::strtod(reverse_RealImage(value).c_str(), nullptr), value) << value;
    EXPECT_EQ(expression(real(2.0)), "2.0e+00");
}

TEST_F(ReverseTest, ConstantsOfOneGroupStayTogetherAndOtherKindsGetABlankLine) {
    begin();
    // The package created by begin is reused as the unit to print; its declaration list is
    // replaced with the test's own.
    vifNode package = gAnalysis.libraryUnitNode;
    vifNode a = object(va_constant_decl, "A", gAnalysis.integerType, integer(1));
    // The value of B is a reference to A, so the name has to appear in the text and not the number
    // 1 behind it.
    vifNode b = object(va_constant_decl, "B", gAnalysis.integerType, used(a));
    vifNode s = object(va_signal_decl, "S", standard("BIT"));
    vifSet_has_decl_s(package, listOf({a, b, s}));
    // The two constants follow each other directly, while the change to a signal puts a separating
    // line between them. That line is not empty: it carries the two spaces of the current
    // indentation, which the expected text has to include.
    std::string text = unit(package);
    EXPECT_NE(text.find("\npackage P is \n\n  constant A : INTEGER := 1;\n"
                        "  constant B : INTEGER := A;\n  \n  signal S : BIT;\n  \nend P;\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("-- this VHDL unit was generated by OSKEN VERI*Vorozud reverse "
                        "analyzer --\n"),
              std::string::npos);
    // The clause for the standard package appears as a comment, so the text shows what is visible
    // without stating it again as code.
    EXPECT_NE(text.find("\n-- use STD.STANDARD.all;\n"), std::string::npos) << text;
    // The fuller '93 kind repeats the word package after end, where the default kind closes with
    // "end P;".
    EXPECT_NE(unit(package, REVERSE_VHDL93_MAX).find("\nend package P;"), std::string::npos);
}

TEST_F(ReverseTest, GenericsStandOnePerLineWithClassAndModeUnlessOmitted) {
    begin();
    // The entity is a library unit, so its name is entered in the work library and not inside
    // package P.
    vifNode entity = declare(va_entity_decl, "E", gAnalysis.workLibraryEntry);
    vifNode a = object(va_generic_param_decl, "A", gAnalysis.integerType);
    vifSet_has_class(a, vifEnum::Constant_Object);
    vifSet_has_mode(a, vifEnum::In_Mode);
    vifSet_has_default(a, integer(1));
    vifNode b = object(va_generic_param_decl, "B", gAnalysis.booleanType);
    vifSet_has_class(b, vifEnum::Constant_Object);
    vifSet_has_mode(b, vifEnum::In_Mode);
    // The semicolon separates the generics and does not end them, so A has one and B, the last in
    // the list, has none.
    vifSet_has_generic_s(entity, listOf({a, b}, va_generic_param_decl));
    vifNode port = object(va_port_decl, "Q", standard("BIT"));
    vifSet_has_class(port, vifEnum::Signal_Object);
    vifSet_has_mode(port, vifEnum::Out_Mode);
    vifSet_has_port_s(entity, listOf({port}, va_port_decl));
    std::string text = unit(entity);
    EXPECT_NE(text.find("\nentity E is \n\n  generic(\n    constant A : in INTEGER := 1;\n"
                        "    constant B : in BOOLEAN\n  );\n\n  port(\n"
                        "    signal Q : out BIT\n  );\n\nend E;\n"),
              std::string::npos)
        << text;
    // The setting is read while printing, so the same tree is printed again after the change. It
    // must come after the first text is taken, which expects the long form.
    gSession.mCommand.mExceptionRule = 1;
    text = unit(entity);
    // The class word and the mode in are left out here because VHDL takes constant and in as the
    // defaults for a generic.
    EXPECT_NE(text.find("    A : INTEGER := 1;\n    B : BOOLEAN\n"), std::string::npos) << text;
    // The mode out stays, since leaving it out would change the port to an input; just the word
    // signal goes.
    EXPECT_NE(text.find("    Q : out BIT\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("-- library"), std::string::npos) << text;
}

TEST_F(ReverseTest, OperationsAreParenthesisedAndLiteralsKeepTheirForms) {
    begin();
    vifNode x = object(va_constant_decl, "X", gAnalysis.integerType);
    vifNode y = object(va_constant_decl, "Y", gAnalysis.integerType);
    vifNode z = object(va_constant_decl, "Z", gAnalysis.integerType);
    // The product is built first and then used as an operand. Being nested, it gets brackets even
    // though "*" binds tighter than "+", while the outermost operation gets none.
    vifNode product = operation("\"*\"", used(y), used(z));
    EXPECT_EQ(expression(operation("\"+\"", used(x), product)), "X + (Y * Z)");
    // An operator sign stands directly before its operand, but one spelled as a word, such as abs,
    // needs a space to stay a separate token.
    EXPECT_EQ(expression(operation("\"-\"", kVifNullNode, used(x))), "-X");
    EXPECT_EQ(expression(operation("\"abs\"", kVifNullNode, used(x))), "abs X");
    // A negative literal on the right side is bracketed, because VHDL does not allow two operator
    // signs in a row as in "X + -5".
    EXPECT_EQ(expression(operation("\"+\"", used(x), integer(-5))), "X + (-5)");
    // A shift operator '87 cannot say leaves a note in place of the operation.
    vifNode shift = operation("\"sll\"", used(x), used(y));
    // The shift also gets its operator code on the function declaration, a step the other
    // operations here do without.
    vifSet_has_operator(vifGet_has_func_name(shift), vifEnum::Built_In_Sll);
    // The left operand is already written when the operator is refused, so X stays in front of the
    // note, and the note ends its own line.
    EXPECT_EQ(expression(shift, REVERSE_VHDL87), "X--  operator sll not allowed in VHDL'87\n");
    EXPECT_EQ(expression(shift), "X sll Y");

    // 2 to the power 40 does not fit in 32 bits and is written in base 16: it equals 16 to the
    // power 10, hence a 1 followed by ten zeros.
    EXPECT_EQ(expression(integer(WideInteger(1) << 40)), "16#10000000000#");
    // The sign stands in front of the based literal and not inside the number signs, where only
    // digits may appear.
    EXPECT_EQ(expression(integer(-(WideInteger(1) << 40))), "- 16#10000000000#");
    EXPECT_EQ(expression(boolean(true)), "TRUE");
    // The stored text holds a quote once; the printed literal doubles it.
    EXPECT_EQ(expression(stringLiteral("\"say \"hi\"\"")), "\"say \"\"hi\"\"\"");
    // The lengths decide the base. 96 bits of the pattern 0001 form 24 groups of four, each the
    // hex digit 1. 81 bits of 001 cannot be cut into fours but form 27 groups of three, each the
    // octal digit 1.
    std::string bits96, bits81;
    for (int i = 0; i < 96; i++)
        bits96 += i % 4 == 3 ? '1' : '0';
    for (int i = 0; i < 81; i++)
        bits81 += i % 3 == 2 ? '1' : '0';
    EXPECT_EQ(expression(stringLiteral("\"" + bits96 + "\"")), "X\"" + std::string(24, '1') + "\"");
    EXPECT_EQ(expression(stringLiteral("\"" + bits81 + "\"")), "O\"" + std::string(27, '1') + "\"");
    // With its quotes this literal needs 202 characters. It holds no bit pattern to shorten, so it
    // is moved whole to a fresh line and not cut.
    std::string longText(200, 'q');
    EXPECT_EQ(expression(stringLiteral("\"" + longText + "\"")), "\n\"" + longText + "\"");
}

TEST_F(ReverseTest, NamesTakeThePrefixThatTellsTwoUsedPackagesApart) {
    begin();
    SymbolEntry work = gAnalysis.workLibraryEntry;
    vifNode first = declare(va_package_decl, "PK1", work);
    vifNode second = declare(va_package_decl, "PK2", work);
    // C exists in both packages and D in just the first. Each is entered in the region of its own
    // package, so the two entries for C remain separate.
    vifNode c1 = declare(va_constant_decl, "C", vifGet_has_id(first));
    vifNode c2 = declare(va_constant_decl, "C", vifGet_has_id(second));
    vifNode d1 = declare(va_constant_decl, "D", vifGet_has_id(first));
    // The packages also list their declarations, so that what a use clause makes visible can be
    // found from the package node.
    vifSet_has_decl_s(first, listOf({c1, d1}));
    vifSet_has_decl_s(second, listOf({c2}));
    std::string text = printed([&] {
        // The clauses are pushed inside the action, after printed has reset the state. Each names
        // a design unit that holds the package, not the package node itself.
        for (vifNode package : {first, second}) {
            vifNode root = vif_AllocPermanentNode(va_design_unit);
            vifSet_has_unit(root, package);
            vifNode clause = vif_AllocPermanentNode(va_use_clause);
            vifSet_has_name(clause, root);
            gReverse.uses.push_back(clause);
        }
        // With both packages in use a plain C could mean either one, so each takes its package as
        // prefix. D has one possible meaning and stays bare.
        reverse_Print("%s %s %s", reverse_UnitQualifiedName(c1).c_str(),
                      reverse_UnitQualifiedName(c2).c_str(), reverse_UnitQualifiedName(d1).c_str());
    });
    EXPECT_EQ(text, "PK1.C PK2.C D");
}

TEST_F(ReverseTest, StatementsPrintTheirFramesAndRebuiltChoices) {
    begin();
    vifNode v = object(va_variable_decl, "V", gAnalysis.booleanType);
    vifNode s = object(va_signal_decl, "S", standard("BIT"));
    vifNode wait = vif_AllocPermanentNode(va_wait_stm);
    // The three parts of the wait are independent attributes; the printer puts them in the order
    // on, until, for. The time limit built from 10 comes out with its unit, as "10 fs".
    vifSet_has_sensitive_s(wait, listOf({used(s)}, va_NAME_EXP));
    vifSet_has_condition(wait, used(v));
    vifSet_has_time_limit(wait, time(10));
    vifNode assign = vif_AllocPermanentNode(va_signal_assign_stm);
    vifSet_has_signal_name(assign, used(s));
    vifSet_has_transport(assign, 1);
    vifNode element = vif_AllocPermanentNode(va_waveform_element);
    vifSet_has_waveform_value_exp(element, used(s));
    vifSet_has_waveform_s(assign, listOf({element}, va_WAVEFORM_ELEM));
    // case V is when FALSE to TRUE => null; over BOOLEAN's two literals
    vifNode caseStatement = vif_AllocPermanentNode(va_case_stm);
    vifSet_has_case_exp(caseStatement, used(v));
    vifNode alternative = vif_AllocPermanentNode(va_case_alternative_for_discrete);
    // An alternative stores just the position of its last choice. The range starts after the
    // previous alternative, or at the first literal when there is none: position 1 here covers 0
    // and 1, which gives FALSE to TRUE.
    vifSet_is_associated_up_to(alternative, sem_NewIntegerValue(1));
    vifSet_has_stm_s(alternative, listOf({vif_AllocPermanentNode(va_null_stm)}, va_STATEMENT));
    vifSet_has_alternative_s(caseStatement, listOf({alternative}, va_ALTERNATIVE));
    vifNode process = vif_AllocPermanentNode(va_process_stm);
    // A label that starts with an underscore is no legal VHDL identifier. It is left out of the
    // text, so both "process" and "end process" appear without a name.
    vifNode label = declare(va_label_decl, "_P1");
    vifSet_has_label(process, label);
    vifSet_has_stm_s(process, listOf({wait, assign, caseStatement}, va_STATEMENT));
    std::string text = printed([&] { reverse_PrintStatement(listOf({process}, va_STATEMENT), 0); });
    EXPECT_NE(text.find("\nprocess \nbegin \n  wait on S until V for 10 fs;\n"
                        "  S <= transport S;\n  case V is \n  when FALSE to TRUE => \n"
                        "    null;\n  end case;\nend process ;"),
              std::string::npos)
        << text;
    // Transport in every kind; inertial written out only with every '93 form.
    vifSet_has_transport(assign, 0);
    // The same assignment node is printed again with its transport flag cleared. As it now stands
    // alone and not in the process, it starts at the left margin.
    EXPECT_EQ(printed([&] { reverse_PrintStatement(listOf({assign}, va_STATEMENT), 0); },
                      REVERSE_VHDL93_MAX),
              "\nS <= inertial S;");
}

TEST_F(ReverseTest, ConcurrentStatementsPrintChoicesMapsAndWhatVhdl87Lacks) {
    begin();
    vifNode v = object(va_signal_decl, "V", gAnalysis.booleanType);
    vifNode s = object(va_signal_decl, "S", standard("BIT"));
    // Each call makes a new element and a new list, so no two statements or alternatives share a
    // waveform node.
    auto waveform = [&] {
        vifNode element = vif_AllocPermanentNode(va_waveform_element);
        vifSet_has_waveform_value_exp(element, used(s));
        return listOf({element}, va_WAVEFORM_ELEM);
    };
    vifNode selected = vif_AllocPermanentNode(va_selected_signal_assign_stm);
    vifSet_has_select_exp(selected, used(v));
    vifSet_has_signal_name(selected, used(s));
    vifNode first = vif_AllocPermanentNode(va_selected_waveform_alt_for_discrete);
    // The last position covered is 0, which is also the first, so the range shrinks to the single
    // choice FALSE. The second alternative needs no position because it is a node kind of its own.
    vifSet_is_associated_up_to(first, sem_NewIntegerValue(0));
    vifSet_has_waveform_s(first, waveform());
    vifNode others = vif_AllocPermanentNode(va_others_selected_waveform_alt);
    vifSet_has_waveform_s(others, waveform());
    vifSet_has_selected_waveform_s(selected, listOf({first, others}, va_SELECTED_ALTERNATIVE));
    // The second waveform is lined up under the first: two spaces of indentation plus the five
    // characters of "S <= " make seven.
    EXPECT_EQ(printed([&] { reverse_PrintStatement(listOf({selected}, va_STATEMENT), 0); }),
              "\nwith V select \n  S <= S when FALSE,\n       S when others;");

    vifNode component = declare(va_component_decl, "C");
    // The ports belong to the region of the component, so PA and PB are not entered among the
    // names of package P.
    vifNode pa = declare(va_port_decl, "PA", vifGet_has_id(component));
    vifNode pb = declare(va_port_decl, "PB", vifGet_has_id(component));
    // A pair of formal and actual. The formal is a declaration and is wrapped in a reference here,
    // while the actual must already be an expression.
    auto association = [](vifNode inFormal, vifNode inActual) {
        vifNode node = vif_AllocPermanentNode(va_complete_association_of_formal);
        vifSet_has_formal(node, used(inFormal));
        vifSet_has_actual(node, inActual);
        return node;
    };
    vifNode instance = vif_AllocPermanentNode(va_comp_instantiate_stm);
    vifSet_has_label(instance, declare(va_label_decl, "U1"));
    vifSet_has_component(instance, component);
    vifSet_has_port_assoc_s(instance,
                            listOf({association(pa, used(s)), association(pb, integer(1))},
                                   va_complete_association_of_formal));
    vifList statements = listOf({instance}, va_STATEMENT);
    // Further associations line up behind the opening bracket, eleven columns in. The literal 1 as
    // an actual is accepted by the default kind; the same list is printed once more for '87 below.
    EXPECT_EQ(printed([&] { reverse_PrintStatement(statements, 0); }),
              "\nU1 : C \n  port map(PA => S, \n           PB => 1);");
    // A port actual that is no signal is left out of '87 text.
    EXPECT_EQ(printed([&] { reverse_PrintStatement(statements, 0); }, REVERSE_VHDL87),
              "\nU1 : C \n  port map(PA => S);");

    vifNode assertion = vif_AllocPermanentNode(va_assertion_stm);
    vifSet_has_assert_exp(assertion, used(v));
    vifNode postponed = vif_AllocPermanentNode(va_concurrent_assertion_stm);
    vifSet_has_assertion_stm(postponed, assertion);
    // The flag sits on the concurrent wrapper and not on the assertion inside it, which is built
    // like a sequential one.
    vifSet_has_postponed(postponed, 1);
    vifNode plain = vif_AllocPermanentNode(va_conditional_signal_assign_stm);
    vifSet_has_signal_name(plain, used(s));
    vifNode alternative = vif_AllocPermanentNode(va_conditional_waveform_alt);
    vifSet_has_waveform_s(alternative, waveform());
    // A single alternative with no condition gives a plain assignment, with no "when" part.
    vifSet_has_conditional_waveform_s(plain, listOf({alternative}, va_conditional_waveform_alt));
    statements = listOf({postponed, plain}, va_STATEMENT);
    // The note takes the place of the whole postponed statement, and the assignment after it is
    // still printed. The default kind below writes both statements out.
    EXPECT_EQ(printed([&] { reverse_PrintStatement(statements, 0); }, REVERSE_VHDL87),
              "\n-- VIF Error: postponed statement cannot be expressed in VHDL'87\nS <= S;");
    EXPECT_EQ(printed([&] { reverse_PrintStatement(statements, 0); }),
              "\npostponed assert V;\nS <= S;");
}

TEST_F(ReverseTest, NamedAggregatesRebuildTheirChoicesFromPositions) {
    begin();
    vifNode aggregate = vif_AllocPermanentNode(va_named_array_agg);
    vifNode index = vif_AllocPermanentNode(va_index_constraint);
    // The bounds of the index are what the choices are counted from, so the aggregate must have
    // this constraint before it is printed.
    vifSet_has_index_range_s(index, listOf({range(integer(0), integer(3))}, va_CONSTRAINT));
    vifSet_has_constraint(aggregate, index);
    vifNode named = vif_AllocPermanentNode(va_named_agg_assoc);
    // Positions are turned back into ranges by carrying the end of one association into the next.
    // The first ends at 1 and starts at the lower bound, giving "0 to 1"; the second ends at 2 and
    // starts at 2, so it prints as the single choice 2. Index 3 is left to others.
    vifSet_is_associated_up_to(named, sem_NewIntegerValue(1));
    vifSet_has_associated_exp(named, integer(5));
    vifNode single = vif_AllocPermanentNode(va_named_agg_assoc);
    vifSet_is_associated_up_to(single, sem_NewIntegerValue(2));
    vifSet_has_associated_exp(single, integer(6));
    vifNode others = vif_AllocPermanentNode(va_others_agg_assoc);
    vifSet_has_associated_exp(others, integer(0));
    vifSet_has_assoc_s(aggregate, listOf({named, single, others}, va_AGG_ASSOC));
    EXPECT_EQ(expression(aggregate), "(0 to 1 => 5, 2 => 6, others => 0)");
}

TEST_F(ReverseTest, DisconnectionsFollowTheirList) {
    begin();
    vifNode package = gAnalysis.libraryUnitNode;
    vifNode signal = object(va_signal_decl, "G", standard("BIT"));
    vifSet_has_guarded_kind(signal, vifEnum::Bus);
    vifNode specification = vif_AllocPermanentNode(va_disconnection_spec);
    vifSet_has_value_exp(specification, time(5));
    // The time belongs to the specification, and this node ties a signal to it: the signal points
    // here and this points to the specification. The specification has no signal name set, so G
    // and its type in the printed line have to come through this link.
    vifNode whole = vif_AllocPermanentNode(va_signal_disconnect_spec);
    vifSet_has_disconnection_spec(whole, specification);
    vifSet_has_disconnect_specs(signal, whole);
    // The disconnection is an item of the declaration list, and its place there decides where it
    // is printed.
    vifSet_has_decl_s(package, listOf({signal, specification}));
    std::string text = unit(package);
    EXPECT_NE(text.find("\n  signal G : BIT bus;\n  \n  disconnect G : BIT after 5 fs;\n"),
              std::string::npos)
        << text;
}

TEST_F(ReverseTest, ConstructsOutsideTheOutputKindLeaveOneLineAndPrintingGoesOn) {
    begin();
    vifNode package = gAnalysis.libraryUnitNode;
    vifNode shared = object(va_shared_variable_decl, "SV", gAnalysis.integerType);
    // A terminal is a declaration kind the printer has no text for, in contrast to the shared
    // variable, which it knows but cannot express in '87.
    vifNode terminal = declare(va_terminal_decl, "T");
    vifNode after = object(va_constant_decl, "K", gAnalysis.integerType, integer(3));
    // The constant stands behind both refused items on purpose: its line appears only if printing
    // carries on after each note.
    vifSet_has_decl_s(package, listOf({shared, terminal, after}));
    std::string text = unit(package, REVERSE_VHDL87);
    EXPECT_NE(text.find("-- VIF Error: shared variable SV cannot be expressed in VHDL'87"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("-- VIF Error: Unexpected Declaration\n"), std::string::npos) << text;
    EXPECT_NE(text.find("constant K : INTEGER := 3;"), std::string::npos) << text;
    text = unit(package, REVERSE_VHDL93_MIN);
    EXPECT_NE(text.find("shared variable SV : INTEGER;"), std::string::npos) << text;
    // The same language as the unit was analysed in: '93 gives the fewest '93 forms.
    EXPECT_NE(unit(package, REVERSE_SAME).find("shared variable SV"), std::string::npos);
    // Here the kind passed for printing is unchanged and only the language the unit was analysed
    // in differs, which is enough to bring the note back.
    EXPECT_NE(unit(package, REVERSE_SAME, vifEnum::VHDL87_Kind).find("-- VIF Error: shared"),
              std::string::npos);
}

TEST_F(ReverseTest, TypeDeclarationsLayTheirPartsOut) {
    begin();
    vifNode package = gAnalysis.libraryUnitNode;
    auto enumeration = [&](const char *inName, int inCount) {
        vifNode type = declare(va_enum_type_decl, inName);
        vifList literals = vif_NewList(va_ENUMERATION_LITERAL);
        // Literals are numbered from 1 and take the name of the type as a prefix, so the two
        // enumerations never enter the same name in the region.
        for (int i = 1; i <= inCount; i++) {
            std::string literal = std::string(inName) + "_" + std::to_string(i);
            vif_Append(literals, va_ENUMERATION_LITERAL,
                       declare(va_enum_literal_decl, literal.c_str()));
        }
        vifSet_has_enumeral_s(type, literals);
        return type;
    };
    auto indicator = [&](vifNode inConstraint) {
        vifNode node = vif_AllocPermanentNode(va_subtype_indicator);
        vifSet_has_constraint(node, inConstraint);
        return node;
    };
    // Five literals stay on the line of the type. Twenty are broken into rows of eight, so the
    // last row holds the remaining four, and each full row ends with a comma and a space.
    vifNode small = enumeration("S", 5);
    vifNode large = enumeration("L", 20);
    // An open array keeps a bare type name per index, which prints as "NATURAL range <>". The
    // constrained one below has a range in its place.
    vifNode open = declare(va_unconstrained_array_type_decl, "BV");
    vifSet_has_index_range_s(open,
                             listOf({indicator(mark(standard("NATURAL")))}, va_subtype_indicator));
    vifSet_has_elem_subtype(open, indicator(mark(standard("BIT"))));
    vifNode fixed = declare(va_constrained_array_type_decl, "W");
    vifNode index = vif_AllocPermanentNode(va_index_constraint);
    // The index type is not set separately; the printed INTEGER comes with a range between two
    // integer literals.
    vifSet_has_index_range_s(index, listOf({range(integer(0), integer(7))}, va_CONSTRAINT));
    vifSet_has_constraint(fixed, index);
    vifSet_has_elem_subtype(fixed, indicator(mark(standard("BIT"))));
    vifSet_has_decl_s(package, listOf({small, large, open, fixed}));
    std::string text = unit(package);
    EXPECT_NE(text.find("\n  type S is (S_1, S_2, S_3, S_4, S_5);\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  type L is (\n    L_1, L_2, L_3, L_4, L_5, L_6, L_7, L_8, \n"
                        "    L_9, L_10, L_11, L_12, L_13, L_14, L_15, L_16, \n"
                        "    L_17, L_18, L_19, L_20\n  );\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n  type BV is array(NATURAL range <>) of BIT;\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n  type W is array(INTEGER range 0 to 7) of BIT;\n"), std::string::npos)
        << text;
    // With this setting the type name and the word range are dropped, leaving the bounds alone.
    // The tree is unchanged, so the difference comes from the setting.
    gSession.mCommand.mExceptionRule = 1;
    text = unit(package);
    EXPECT_NE(text.find("\n  type W is array(0 to 7) of BIT;\n"), std::string::npos) << text;
}

TEST_F(ReverseTest, ASubprogramDeclarationRightBeforeItsBodyIsPrintedOnce) {
    begin();
    vifNode package = gAnalysis.libraryUnitNode;
    vifNode function = declare(va_func_decl, "F");
    vifSet_has_constraint(function, mark(gAnalysis.integerType));
    vifNode body = vif_AllocPermanentNode(va_func_body);
    // The body has no symbol entry of its own. It points at the declaration, which supplies the
    // name and the return type for the printed heading.
    vifSet_has_name(body, function);
    vifNode result = vif_AllocPermanentNode(va_return_stm);
    vifSet_has_return_exp(result, integer(1));
    vifSet_has_stm_s(body, listOf({result}, va_STATEMENT));
    const char *bodyText = "\n  function F return INTEGER is \n  begin \n    return 1;\n  end F;";
    // The declaration stands directly before the body, so its own line would say nothing that the
    // heading of the body does not.
    vifSet_has_decl_s(package, listOf({function, body}));
    std::string text = unit(package);
    EXPECT_NE(text.find(bodyText), std::string::npos) << text;
    // The semicolon makes this search specific: the heading of the body continues with "is", so
    // only a separate declaration could match.
    EXPECT_EQ(text.find("return INTEGER;"), std::string::npos) << text;
    // With a constant in between, the two are no longer neighbours, and both the declaration and
    // the body have to be printed.
    vifNode between = object(va_constant_decl, "K", gAnalysis.integerType, integer(2));
    vifSet_has_decl_s(package, listOf({function, between, body}));
    text = unit(package);
    EXPECT_NE(text.find("\n  function F return INTEGER;\n"), std::string::npos) << text;
    EXPECT_NE(text.find(bodyText), std::string::npos) << text;
}

TEST_F(ReverseTest, StoredCommentsTrailTheirLineOrStandAloneAndAppearOnce) {
    begin();
    vifNode package = gAnalysis.libraryUnitNode;
    // A comment is a node in the declaration list with its source line and its text. The text
    // excludes the two dashes but keeps the blank after them.
    auto comment = [](int32_t inLine, const char *inText) {
        vifNode node = vif_AllocPermanentNode(va_vhdl_comment);
        vifSet_has_srcpos(node, static_cast<uint32_t>(inLine));
        vifSet_has_str_rep(node, vif_NewString(inText));
        return node;
    };
    vifNode a = object(va_constant_decl, "A", gAnalysis.integerType, integer(1));
    vifSet_has_srcpos(a, 3);
    vifNode b = object(va_constant_decl, "B", gAnalysis.integerType, integer(2));
    vifSet_has_srcpos(b, 5);
    vifSet_has_decl_s(package, listOf({comment(3, " trailing"), a, comment(4, " alone"), b}));
    gSession.mCommand.mComments = true;
    std::string text = unit(package);
    EXPECT_NE(text.find("\n  constant A : INTEGER := 1; -- trailing\n  -- alone\n"
                        "  constant B : INTEGER := 2;\n"),
              std::string::npos)
        << text;
    // Equal first and last positions mean the word occurs once, so the comment was not written
    // both before and after its declaration.
    EXPECT_EQ(text.find("trailing"), text.rfind("trailing"));
    gSession.mCommand.mComments = false;
    EXPECT_EQ(unit(package).find("--  alone"), std::string::npos);
}

TEST_F(ReverseTest, FileDeclarationsTakeTheFormsOfTheOutputKind) {
    begin();
    vifNode package = gAnalysis.libraryUnitNode;
    vifNode type = declare(va_file_type_decl, "FT");
    // Each call builds a new F and makes it the sole declaration of the package, so the cases do
    // not affect each other.
    auto file = [&](const char *inMode, bool inNamed) {
        vifNode node = object(va_file_decl, "F", type);
        if (inMode != nullptr) {
            vifNode mode = vif_AllocPermanentNode(va_general_used_object);
            vifNode literal = kVifNullNode;
            // The mode is an enumeration literal of the predefined open kind type and is looked up
            // by its printed name. A case must use one of those names, or the reference would be
            // left without a target.
            vif_ForEachElement(vifGet_has_enumeral_s(gAnalysis.fileOpenKindType),
                               [&](vifNode inLiteral) {
                                   if (reverse_SimpleName(inLiteral) == inMode)
                                       literal = inLiteral;
                               });
            vifSet_has_obj_def(mode, literal);
            vifSet_has_file_mode(node, mode);
        }
        if (inNamed)
            vifSet_has_logical_name(node, stringLiteral("\"data.txt\""));
        // The '87 style mode is out in each case, so the table can show when it counts. A unit
        // analysed as '87 prints "is out", or WRITE_MODE in '93 text. One analysed as '93 with no
        // open mode prints "is in", so there the attribute is ignored.
        vifSet_has_mode(node, vifEnum::Out_Mode);
        vifSet_has_decl_s(package, listOf({node}));
    };
    // Each row gives the open mode, whether there is a logical name, the output kind, the language
    // analysed in, and the line expected. A row with WRITE_MODE becomes "out" in '87 text, while
    // APPEND_MODE has no counterpart there and leaves a note.
    struct Case {
        const char *mode;
        bool named;
        int kind;
        int analysedAs;
        const char *text;
    } cases[] = {
        {"WRITE_MODE", true, REVERSE_VHDL93_MIN, vifEnum::VHDL93_Kind,
         "file F : FT open WRITE_MODE is \"data.txt\";"},
        {"WRITE_MODE", true, REVERSE_VHDL87, vifEnum::VHDL93_Kind,
         "file F : FT is out \"data.txt\";"},
        {nullptr, true, REVERSE_VHDL87, vifEnum::VHDL93_Kind, "file F : FT is in \"data.txt\";"},
        {nullptr, false, REVERSE_VHDL93_MIN, vifEnum::VHDL93_Kind, "file F : FT;"},
        {"APPEND_MODE", true, REVERSE_VHDL87, vifEnum::VHDL93_Kind,
         "-- VIF Error: file F of mode APPEND_MODE cannot be expressed in VHDL'87"},
        {nullptr, false, REVERSE_VHDL87, vifEnum::VHDL93_Kind,
         "-- VIF Error: file F without logical name cannot be expressed in VHDL'87"},
        {nullptr, true, REVERSE_VHDL87, vifEnum::VHDL87_Kind, "file F : FT is out \"data.txt\";"},
        {nullptr, true, REVERSE_VHDL93_MIN, vifEnum::VHDL87_Kind,
         "file F : FT open WRITE_MODE is \"data.txt\";"},
    };
    for (const Case &c : cases) {
        file(c.mode, c.named);
        std::string text = unit(package, c.kind, c.analysedAs);
        // The text is searched with the line breaks around it, so a longer line that merely
        // contains the expected one does not match.
        EXPECT_NE(text.find("\n  " + std::string(c.text) + "\n"), std::string::npos)
            << c.text << "\n"
            << text;
    }
}

TEST_F(ReverseTest, AttributeSpecificationsListTheItemsThatCarryThem) {
    begin();
    vifNode package = gAnalysis.libraryUnitNode;
    vifNode attribute = declare(va_attribute_decl, "A");
    vifSet_has_constraint(attribute, mark(gAnalysis.integerType));
    vifNode carrier = object(va_constant_decl, "C", gAnalysis.integerType, integer(1));
    vifNode other = object(va_constant_decl, "D", gAnalysis.integerType, integer(2));
    vifNode specification = vif_AllocPermanentNode(va_attribute_spec);
    vifSet_has_attribute_def(specification, attribute);
    vifSet_has_value_exp(specification, integer(3));
    // The link runs from the constant to the specification; the specification holds just the
    // attribute and its value. The names after "of" therefore have to be gathered from the items
    // that list it, which is why D, without the link, is absent.
    vifSet_has_user_att_s(carrier, listOf({specification}, va_attribute_spec));
    vifSet_has_decl_s(package, listOf({attribute, carrier, other, specification}));
    std::string text = unit(package);
    EXPECT_NE(text.find("\n  attribute A : INTEGER;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  attribute A of C: constant is 3;\n"), std::string::npos) << text;
    vifNode name = vif_AllocPermanentNode(va_simple_attribute_ref);
    vifNode prefix = vif_AllocPermanentNode(va_general_named_entity);
    // The prefix of an attribute name is a reference to a named entity, a different node kind from
    // the object references used in expressions.
    vifSet_has_named_entity_def(prefix, carrier);
    vifSet_has_attribute_prefix(name, prefix);
    vifSet_has_attribute(name, attribute);
    EXPECT_EQ(expression(name), "C'A");
}

TEST_F(ReverseTest, AConfigurationPrintsItsBlockAndComponentConfigurations) {
    begin();
    SymbolEntry work = gAnalysis.workLibraryEntry;
    vifNode entity = declare(va_entity_decl, "E", work);
    vifNode bound = declare(va_entity_decl, "E2", work);
    vifNode architecture = declare(va_architecture_body, "A", work);
    // The component and the label U1 belong to the architecture, so they are entered in its region
    // and not in the work library.
    vifNode component = declare(va_component_decl, "C", vifGet_has_id(architecture));
    vifSet_has_decl_s(architecture, listOf({component}));
    vifNode instance = vif_AllocPermanentNode(va_comp_instantiate_stm);
    vifSet_has_label(instance, declare(va_label_decl, "U1", vifGet_has_id(architecture)));
    vifSet_has_component(instance, component);
    vifNode binding = vif_AllocPermanentNode(va_binding_indication);
    vifSet_has_bound_entity(binding, bound);
    // The architecture of the bound entity is given by a symbol entry alone. No node is built for
    // RTL, so the printed E2(RTL) takes the name from the entry.
    vifSet_has_bound_body_name(binding, symtab_Enter(vifGet_has_id(bound), "RTL"));
    vifNode componentConfiguration = vif_AllocPermanentNode(va_component_config);
    vifSet_has_configured_CI_s(componentConfiguration, listOf({instance}, va_comp_instantiate_stm));
    vifSet_has_component(componentConfiguration, component);
    vifSet_has_binding(componentConfiguration, binding);
    vifNode block = vif_AllocPermanentNode(va_block_config);
    vifSet_has_block(block, architecture);
    // The levels nest as they will be printed: the block configuration for A contains the
    // component configuration for U1, and each closes with its own "end for".
    vifSet_has_next_level_s(block, listOf({componentConfiguration}, va_CONFIG_ITEM));
    vifNode configuration = declare(va_configuration_decl, "CFG", work);
    vifSet_has_entity_name(configuration, entity);
    vifSet_has_config(configuration, block);
    std::string text = unit(configuration);
    EXPECT_NE(text.find("\nconfiguration CFG of E is \n  for A \n"
                        "    for U1: C use entity WORK.E2(RTL) ;\n    end for;\n"
                        "  end for;\nend CFG;\n"),
              std::string::npos)
        << text;
}

TEST_F(ReverseTest, AConfigurationSpecificationWithoutInstancesBecomesANote) {
    begin();
    // Nothing is set on the node, and the statement list passed with it is empty, so there is no
    // instance the specification could apply to. A comment is printed in its place.
    vifNode specification = vif_AllocPermanentNode(va_configuration_spec);
    EXPECT_EQ(printed([&] { reverse_PrintConfigurationItem(specification, kVifEmptyList, 0); }),
              "\n-- here was a useless configuration specification with all or others");
}

// Units stored by tavik, printed, analysed again and printed again: the same text, which GHDL
// accepts too when it is installed. (A session run gives 1 when it succeeded.)
using ReverseRoundTripTest = TavikTest;

TEST_F(ReverseRoundTripTest, StoredUnitsReachAFixedPointInOneRound) {
    // The source has a comment ahead of the first unit and another that opens a statement part,
    // two places where a comment has no declaration or statement before it in its own part.
    writeFile(path("a.vhd"), "-- file header\n-- second line\nentity E is\nend E;\n"
                             "package P2 is\nend package P2;\n"
                             "architecture A of E is\n  signal s : bit;\nbegin\n"
                             "  -- drives s\n"
                             "  p : process begin null; s <= '1'; wait; end process p;\n"
                             "end A;\n");
    // The library folder is written first and the libraries are closed again before tavik runs on
    // that folder.
    captured([&] { fixture_WriteLibraries(path("first"), FIXTURE_VHDL93); });
    lib_CloseAllLibraries();
    std::string work = path("first/WORK");
    T_TavikRun compiled = run({"comp", "-i", "-w", work, "-k93", "a.vhd"});
    ASSERT_EQ(compiled.mResult, 1) << compiled.mOut << compiled.mErr;
    // The order matters: E is printed before A, since the second round for A needs the file
    // E1.vhd.
    for (const char *name : {"E", "P2", "A"}) {
        // Relative names: a word that starts with "/" is no option value.
        std::string first = std::string(name) + "1.vhd";
        std::string second = std::string(name) + "2.vhd";
        T_TavikRun printedRun = run({"reverse", "-i", "-w", work, name, "-o", first});
        ASSERT_EQ(printedRun.mResult, 1) << printedRun.mOut << printedRun.mErr;
        // Each unit gets a new set of libraries for its second round, so what is printed there
        // comes from the printed text and not from the units stored in the first round.
        std::string again = "fx" + std::string(name);
        captured([&] { fixture_WriteLibraries(path(again), FIXTURE_VHDL93); });
        lib_CloseAllLibraries();
        std::string secondWork = path(again + "/WORK");
        // An architecture can be analysed only when its entity is in the library, so the printed
        // entity goes into A's new library first.
        if (std::string(name) == "A") {
            ASSERT_EQ(run({"comp", "-i", "-w", secondWork, "-k93", path("E1.vhd")}).mResult, 1);
        }
        T_TavikRun analysed = run({"comp", "-i", "-w", secondWork, "-k93", first});
        ASSERT_EQ(analysed.mResult, 1) << analysed.mOut << analysed.mErr;
        ASSERT_EQ(run({"reverse", "-i", "-w", secondWork, name, "-o", second}).mResult, 1);
        // The first text need not equal the source file; what has to hold is that analysing and
        // printing it again changes nothing.
        EXPECT_EQ(readFile(path(first)), readFile(path(second))) << name;
    }
    std::string entity = readFile(path("E1.vhd"));
    EXPECT_NE(entity.find("\n-- file header\n-- second line\n"), std::string::npos) << entity;

    EXPECT_EQ(entity.find("file header"), entity.rfind("file header"));
    // A comment that opens a statement part keeps a line of its own.
    std::string architecture = readFile(path("A1.vhd"));
    EXPECT_NE(architecture.find("-- drives s\n"), std::string::npos) << architecture;
    // GHDL, when installed, analyses the printed texts in the test's folder.
    std::string ghdl;
    // The variable may be unset, and a std::string must not be built from a null pointer.
    std::string searchPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    // Walks the folders of the search path and stops at the first hit. With "/usr/bin:/bin" the
    // first entry ends at 8 and the second starts at 9 and ends at 13; start then becomes 14, past
    // the length, and the loop ends.
    for (size_t start = 0; ghdl.empty() && start <= searchPath.size();) {
        size_t end = searchPath.find(':', start);
        end = end == std::string::npos ? searchPath.size() : end;
        std::string candidate = searchPath.substr(start, end - start) + "/ghdl";
        if (access(candidate.c_str(), X_OK) == 0)
            ghdl = candidate;
        start = end + 1;
    }
    // Without GHDL this part is skipped and the test still counts. With it, the entity is listed
    // before its architecture, because the files are analysed in the order given.
    if (!ghdl.empty()) {
        T_ProgramRun checked =
            runProgram(mDir, "", {ghdl, "-a", "--std=93", "E1.vhd", "P21.vhd", "A1.vhd"});
        EXPECT_EQ(checked.mStatus, 0) << checked.mErr;
    }
}

} // namespace
