/*
 * Checks the rules that tie an actual to a formal: modes, classes, formals left without an actual,
 * and the texts that name them. The tests build declarations and expression nodes by hand instead
 * of parsing a source, hand them to one check at a time, and compare the text that reported
 * returns with the expected message. Each test calls begin first, because the declarations use the
 * predefined types and the current region in gAnalysis. The larger tests are tables in which a
 * null message means that the case is accepted.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "type_fixture.h"
#include "vhdl_analyser/semantics_sm/lstasso1.h"
#include "vhdl_analyser/semantics_sm/visibility.h"

namespace {

// The association rules of formals, on generics, ports and parameters declared in package P.
class AssociationCheckTest : public TypeTest {
protected:
    // A port gets the signal class and anything else the constant class, so a test that needs a
    // variable, file or terminal formal sets has_class afterwards. The type is integer unless one
    // is given.
    static vifNode interfaceObject(int inKind, const char *inName, int inMode,
                                   vifNode inType = kVifNullNode) {
        vifNode object =
            declareObject(inKind, inName, inType != kVifNullNode ? inType : gAnalysis.integerType);
        vifSet_has_mode(object, inMode);
        vifSet_has_class(object, inKind == va_port_decl ? vifEnum::Signal_Object
                                                        : vifEnum::Constant_Object);
        return object;
    }
    // A declaration of the kind entered under the name, without type.
    static vifNode named(int inKind, const char *inName) {
        vifNode node = vif_AllocPermanentNode(inKind);
        SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, inName);
        vifSet_has_def(entry, node);
        vifSet_has_id(node, entry);
        return node;
    }
    static void giveDefault(vifNode inFormal) {
        vifSet_has_default(inFormal, vif_AllocPermanentNode(va_int_32_value));
    }
};

TEST_F(AssociationCheckTest, ModesOfFormalAndActual) {
    begin();
    // Parameters are matched more loosely than ports. An INOUT port refuses an IN actual, while an
    // INOUT parameter takes one; an OUT port refuses a BUFFER actual, while an OUT parameter takes
    // it. A BUFFER port refuses even INOUT, and a LINKAGE port takes even an OUT actual.
    struct T_Case {
        int mFormalKind, mFormalMode, mActualKind, mActualMode;
        const char *mMessage; // null when accepted
    } const cases[] = {
        {va_port_decl, vifEnum::In_Mode, va_port_decl, vifEnum::Buffer_Mode, nullptr},
        {va_port_decl, vifEnum::In_Mode, va_port_decl, vifEnum::Out_Mode,
         "Formal port F is of mode IN: actual port X must be of mode IN, INOUT or BUFFER"},
        {va_port_decl, vifEnum::Inout_Mode, va_port_decl, vifEnum::In_Mode,
         "Formal port F is of mode INOUT: actual port X must be of mode INOUT"},
        {va_subp_param_decl, vifEnum::Inout_Mode, va_subp_param_decl, vifEnum::In_Mode, nullptr},
        {va_subp_param_decl, vifEnum::Inout_Mode, va_subp_param_decl, vifEnum::Linkage_Mode,
         "Formal parameter F is of mode INOUT: actual parameter X must be of mode IN, INOUT, "
         "OUT or BUFFER"},
        {va_port_decl, vifEnum::Buffer_Mode, va_port_decl, vifEnum::Inout_Mode,
         "Formal port F is of mode BUFFER: actual port X must be of mode BUFFER"},
        {va_port_decl, vifEnum::Out_Mode, va_port_decl, vifEnum::Inout_Mode, nullptr},
        {va_port_decl, vifEnum::Out_Mode, va_port_decl, vifEnum::Buffer_Mode,
         "Formal port F is of mode OUT: actual port X must be of mode OUT or INOUT"},
        {va_subp_param_decl, vifEnum::Out_Mode, va_port_decl, vifEnum::Buffer_Mode, nullptr},
        {va_subp_param_decl, vifEnum::Out_Mode, va_subp_param_decl, vifEnum::In_Mode,
         "Formal parameter F is of mode OUT: actual parameter X must be of mode OUT, INOUT or "
         "BUFFER"},
        // A generic as actual of a formal that writes is named by the bare word.
        {va_port_decl, vifEnum::Out_Mode, va_generic_param_decl, vifEnum::In_Mode,
         "Formal port F is of mode OUT: actual parameter must be of mode OUT, INOUT or BUFFER"},
        {va_port_decl, vifEnum::Linkage_Mode, va_port_decl, vifEnum::Out_Mode, nullptr},
    };
    int n = 0;
    for (const T_Case &c : cases) {
        // All cases declare into the same region, so the running number keeps the names apart:
        // case 1 declares F1 and X1.
        std::string suffix = std::to_string(n++);
        vifNode formal = interfaceObject(c.mFormalKind, ("F" + suffix).c_str(), c.mFormalMode);
        vifNode actual = interfaceObject(c.mActualKind, ("X" + suffix).c_str(), c.mActualMode);
        std::string text = reported([&] { lstasso1_CheckModes(formal, actual, 0); });
        if (c.mMessage == nullptr) {
            EXPECT_EQ(text, "") << suffix;
            continue;
        }
        std::string expected = c.mMessage;
        // The table writes plain F and X; here they get the number of the case. In case 1, "Formal
        // port F" turns into "Formal port F1". The blanks around the letter keep the F of Formal
        // from matching.
        expected.replace(expected.find(" F "), 3, " F" + suffix + " ");
        // The message for a generic actual does not name X, and replace with npos as its position
        // would throw.
        if (expected.find(" X ") != std::string::npos)
            expected.replace(expected.find(" X "), 3, " X" + suffix + " ");
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // While a formal part is resolved the check waits.
    vifNode in = interfaceObject(va_port_decl, "A", vifEnum::In_Mode);
    vifNode out = interfaceObject(va_port_decl, "B", vifEnum::Out_Mode);
    // An IN port with an OUT actual is a refused pair, so silence here comes from the suspension.
    // The switch stays set until it is turned off, and the same call then reports again.
    lstasso1_SuspendModeChecks(true);
    EXPECT_EQ(reported([&] { lstasso1_CheckModes(in, out, 0); }), "");
    lstasso1_SuspendModeChecks(false);
    EXPECT_NE(reported([&] { lstasso1_CheckModes(in, out, 0); }), "");
}

TEST_F(AssociationCheckTest, FormalsLeftWithoutActual) {
    begin();
    vifNode unconstrained = arrayOf(gAnalysis.bitType);
    vifNode parameter = interfaceObject(va_subp_param_decl, "B", vifEnum::In_Mode);
    vifNode withDefault = interfaceObject(va_subp_param_decl, "Y", vifEnum::In_Mode);
    giveDefault(withDefault);
    vifNode inPort = interfaceObject(va_port_decl, "I", vifEnum::In_Mode);
    vifNode outPort = interfaceObject(va_port_decl, "O", vifEnum::Out_Mode);
    // V is of mode OUT like O, which may stay open, but its array type has no bounds. They would
    // have to come from an actual, so V is refused for that reason and not for a missing default.
    vifNode openArray = interfaceObject(va_port_decl, "V", vifEnum::Out_Mode, unconstrained);
    vifNode terminal = interfaceObject(va_port_decl, "T", vifEnum::In_Mode);
    // interfaceObject made T a signal port; the class alone turns it into a terminal. It gets its
    // own message when unassociated, but the common one about the default value when OPEN is
    // written.
    vifSet_has_class(terminal, vifEnum::Terminal_Object);

    // Two ways to leave out an actual are tried on each formal: not mentioning it, and writing
    // OPEN. The same formals pass both, but the messages differ.
    struct T_Case {
        vifNode mFormal;
        const char *mUnassociated; // null when the formal may stay unassociated
        const char *mOpen;         // null when OPEN is allowed
    } const cases[] = {
        {parameter, "Formal parameter B has not been associated and has no default value",
         "Illegal unconnected element: formal parameter B has no default value"},
        {withDefault, nullptr, nullptr},
        {inPort, "Formal port I has not been associated and has no default value",
         "Illegal unconnected element: formal port I has no default value"},
        {outPort, nullptr, nullptr},
        {openArray, "Formal port V has not been associated and is unconstrained",
         "Illegal unconnected element: formal port V is unconstrained"},
        {terminal, "Terminal port T has not been associated",
         "Illegal unconnected element: formal port T has no default value"},
    };
    for (const T_Case &c : cases) {
        // Starts as neither answer, so the 0 or 1 compared below must have come from the check.
        int allowed = -1;
        std::string text =
            reported([&] { allowed = lstasso1_CheckUnassociated(c.mFormal, 0, true); });
        EXPECT_EQ(allowed, c.mUnassociated == nullptr ? 1 : 0) << text;
        if (c.mUnassociated != nullptr) {
            EXPECT_NE(text.find(c.mUnassociated), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
        text = reported([&] { allowed = lstasso1_CheckOpenElement(c.mFormal, 0, true); });
        EXPECT_EQ(allowed, c.mOpen == nullptr ? 1 : 0) << text;
        if (c.mOpen != nullptr) {
            EXPECT_NE(text.find(c.mOpen), std::string::npos) << text;
        }
        // Quietly when not asked to report.
        EXPECT_EQ(reported([&] { lstasso1_CheckUnassociated(c.mFormal, 0, false); }), "");
    }
    // The follow-up lines stand at the formal.
    std::string text = reported([&] { lstasso1_CheckUnassociated(parameter, 0, true); });
    EXPECT_NE(text.find("Formal parameter B has no default value: it cannot be unassociated..."),
              std::string::npos)
        << text;
    text = reported([&] { lstasso1_CheckUnassociated(terminal, 0, true); });
    EXPECT_NE(text.find("The terminal declared at this line must be associated"), std::string::npos)
        << text;
    text = reported([&] { lstasso1_CheckOpenElement(openArray, 0, true); });
    EXPECT_NE(text.find("Formal port V is unconstrained: it cannot be unconnected..."),
              std::string::npos)
        << text;
}

TEST_F(AssociationCheckTest, ClassesOfActuals) {
    begin();
    vifNode integerType = gAnalysis.integerType;
    vifNode signal = declareObject(va_signal_decl, "S", integerType);
    vifNode variable = declareObject(va_variable_decl, "V", integerType);
    vifNode constant = declareObject(va_constant_decl, "C", integerType);
    vifNode conversion = named(va_func_decl, "CONV");
    vifSet_has_constraint(conversion, vifGet_has_constraint(integerType));
    // The evaluation time is set by hand, as no analysis runs over these nodes. It decides cases
    // below: a generic takes the static constant C but refuses the dynamic signal S.
    auto use = [](vifNode inObject) {
        vifNode node = sem_NewUsedObject(inObject, 0);
        vifSet_has_evaluation_time(node, vif_KindOf(inObject) == va_constant_decl
                                             ? vifEnum::Locally_Static_Evaluation
                                             : vifEnum::Dynamic_Evaluation);
        return node;
    };
    // Builds CONV applied to the actuals. Their number matters: with one signal the call can serve
    // as a conversion function for an IN port, with two it stays an ordinary call and is refused.
    auto call = [&](std::initializer_list<vifNode> inActuals) {
        vifNode node = vif_AllocPermanentNode(va_func_call);
        vifSet_has_func_name(node, conversion);
        vifSet_has_constraint(node, vifGet_has_constraint(integerType));
        vifSet_has_evaluation_time(node, vifEnum::Dynamic_Evaluation);
        vifList associations = kVifEmptyList;
        for (vifNode actual : inActuals) {
            vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
            vifSet_has_actual(association, actual);
            vif_Append(associations, va_complete_association_of_formal, association);
        }
        vifSet_has_assoc_s(node, associations);
        return node;
    };
    auto typeConversion = [&](vifNode inOperand) {
        vifNode node = vif_AllocPermanentNode(va_type_conversion);
        vifSet_has_constraint(node, vifGet_has_constraint(integerType));
        vifSet_has_converted_exp(node, inOperand);
        vifSet_has_evaluation_time(node, vifEnum::Dynamic_Evaluation);
        return node;
    };
    auto parameter = [&](const char *inName, int inClass, int inMode) {
        vifNode node = interfaceObject(va_subp_param_decl, inName, inMode);
        vifSet_has_class(node, inClass);
        return node;
    };
    vifNode signalParameter = parameter("X", vifEnum::Signal_Object, vifEnum::In_Mode);
    vifNode variableParameter = parameter("W", vifEnum::Variable_Object, vifEnum::Inout_Mode);
    vifNode fileParameter = parameter("FL", vifEnum::File_Object, vifEnum::In_Mode);
    vifNode quantityParameter = parameter("Q", vifEnum::Quantity_Object, vifEnum::In_Mode);
    vifNode constantParameter = parameter("K", vifEnum::Constant_Object, vifEnum::In_Mode);
    vifNode generic = interfaceObject(va_generic_param_decl, "G", vifEnum::In_Mode);
    vifNode inPort = interfaceObject(va_port_decl, "I", vifEnum::In_Mode);
    vifNode outPort = interfaceObject(va_port_decl, "O", vifEnum::Out_Mode);

    // The class of the formal chooses the rule. A signal parameter wants a signal itself, a
    // variable parameter a variable or a type conversion of one, and a file parameter a file; a
    // constant parameter takes even a signal. An IN port takes a signal or a static expression, so
    // the constant C passes and the variable V does not.
    struct T_Case {
        vifNode mFormal;
        vifNode mActual;
        const char *mMessage; // null when accepted
        // The check may rewrite the actual: an accepted type conversion or one-argument call comes
        // back as the kind ending in _on_assoc. A message does not settle the kind. The conversion
        // of a signal for a signal parameter is refused yet rewritten, while the one for a
        // variable parameter is refused and keeps its kind.
        int mResultKind;      // the kind of the returned node
    } const cases[] = {
        {signalParameter, use(signal), nullptr, va_general_used_object},
        {signalParameter, use(constant),
         "Actual must be a signal or port (or a type conversion on a signal or port)",
         va_general_used_object},
        {signalParameter, typeConversion(use(signal)),
         "Type conversion is not allowed when formal is a subprogram signal parameter",
         va_type_conversion_on_assoc},
        {variableParameter, use(variable), nullptr, va_general_used_object},
        {variableParameter, typeConversion(use(variable)), nullptr, va_type_conversion_on_assoc},
        {variableParameter, typeConversion(use(signal)),
         "Illegal type conversion: converted object should be a variable", va_type_conversion},
        {fileParameter, use(variable), "Actual must be a file", va_general_used_object},
        {quantityParameter, use(constant),
         "Quantities and terminals are not allowed as parameter for subprogram calls",
         va_general_used_object},
        {constantParameter, use(signal), nullptr, va_general_used_object},
        {generic, use(constant), nullptr, va_general_used_object},
        {generic, use(signal), "Expression must be static", va_general_used_object},
        {inPort, use(constant), nullptr, va_general_used_object},
        {inPort, use(variable), "Actual must be a signal (or port) or a globally static expression",
         va_general_used_object},
        {inPort, call({use(signal)}), nullptr, va_conversion_function_on_assoc},
        {inPort, call({use(signal), use(signal)}),
         "Illegal conversion function: expecting single parameter of class signal or port",
         va_func_call},
        {outPort, call({use(signal)}),
         "Illegal conversion function on actual: formal port O should be of mode IN, INOUT or "
         "LINKAGE",
         va_conversion_function_on_assoc},
        {outPort, vif_AllocPermanentNode(va_unconnected), nullptr, va_unconnected},
        {inPort, vif_AllocPermanentNode(va_unconnected),
         "Illegal unconnected element: formal port I has no default value", va_unconnected},
    };
    int n = 0;
    for (const T_Case &c : cases) {
        vifNode result = kVifNullNode;
        std::string text = reported([&] { result = lstasso1_CheckActual(c.mFormal, c.mActual); });
        if (c.mMessage == nullptr) {
            EXPECT_EQ(text, "") << n;
        } else {
            EXPECT_NE(text.find(c.mMessage), std::string::npos) << n << ": " << text;
        }
        EXPECT_EQ(vif_KindOf(result), c.mResultKind) << n;
        n++;
    }
    // A conversion node keeps the function and what it converts.
    vifNode converted = use(signal);
    // Both fields are compared by node and not by content: the conversion refers to the
    // declaration of CONV and holds the very node that was the argument of the call.
    vifNode node = lstasso1_CheckActual(inPort, call({converted}));
    EXPECT_EQ(vifGet_has_convert_func_name(node), conversion);
    EXPECT_EQ(vifGet_has_converted_exp(node), converted);
    // The object is found beneath one layer of call or conversion, and the answer is the
    // declaration, not the node that uses it.
    EXPECT_EQ(lstasso1_ActualObject(call({converted})), signal);
    EXPECT_EQ(lstasso1_ActualObject(typeConversion(use(variable))), variable);
    EXPECT_EQ(lstasso1_ActualObject(use(constant)), constant);
}

TEST_F(AssociationCheckTest, VhdlEightySevenRefusesExpressionsAndTypeConversions) {
    // This edition accepts less: the previous test lets the same kind of static constant through
    // to an IN port without a message.
    begin(FIXTURE_VHDL87);
    vifNode constant = declareObject(va_constant_decl, "C", gAnalysis.integerType);
    vifNode actual = sem_NewUsedObject(constant, 0);
    vifSet_has_evaluation_time(actual, vifEnum::Locally_Static_Evaluation);
    vifNode inPort = interfaceObject(va_port_decl, "I", vifEnum::In_Mode);
    std::string text = reported([&] { lstasso1_CheckActual(inPort, actual); });
    EXPECT_NE(text.find("[Legal in VHDL'93] Expression as actual of port map is illegal in "
                        "VHDL'87"),
              std::string::npos)
        << text;
    vifNode conversion = vif_AllocPermanentNode(va_type_conversion);
    vifSet_has_converted_exp(conversion, actual);
    text = reported([&] { lstasso1_CheckActualClass(vifEnum::Signal_Object, inPort, conversion); });
    EXPECT_NE(text.find("[Legal in VHDL'93] Actual type conversion with type mark is illegal in "
                        "VHDL'87"),
              std::string::npos)
        << text;
}

TEST_F(AssociationCheckTest, EveryFormalIsAccountedFor) {
    begin();
    vifNode a = interfaceObject(va_subp_param_decl, "A", vifEnum::In_Mode);
    vifNode b = interfaceObject(va_subp_param_decl, "B", vifEnum::In_Mode);
    vifNode d = interfaceObject(va_subp_param_decl, "D", vifEnum::In_Mode);
    giveDefault(d);
    vifList formals = kVifEmptyList;
    // The formals are listed in the order of their declaration. D has a default, so only A and B
    // need an actual.
    for (vifNode formal : {a, b, d})
        vif_Append(formals, va_ITEM, formal);
    // The associations carry a formal but no actual, which is enough here: the check is about
    // which formals are named.
    auto associationsOf = [](std::initializer_list<vifNode> inFormals) {
        vifList list = kVifEmptyList;
        for (vifNode formal : inFormals) {
            vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
            vifSet_has_formal(association, sem_NewUsedObject(formal, 0));
            vif_Append(list, va_complete_association_of_formal, association);
        }
        return list;
    };
    vifList onlyA = associationsOf({a});
    // Preset to the answer that is not expected, so the 0 has to come from the check. The later
    // call expects 1 while the variable still holds 0.
    int passed = 1;
    std::string text =
        reported([&] { passed = sem_CheckAllFormalsAssociated(formals, onlyA, 0, true); });
    EXPECT_EQ(passed, 0);
    EXPECT_NE(text.find("Formal parameter B has not been associated and has no default value"),
              std::string::npos)
        << text;
    // Silence about A and D matters as much as the message about B: A is associated and D falls
    // back on its default.
    EXPECT_EQ(text.find("parameter A"), std::string::npos) << text;
    EXPECT_EQ(text.find("parameter D"), std::string::npos) << text;
    // Candidates of an overloaded call are tried quietly.
    EXPECT_EQ(reported([&] { sem_CheckAllFormalsAssociated(formals, onlyA, 0, false); }), "");
    // B stands before A here, so a formal must be matched by what its association names and not by
    // position.
    vifList both = associationsOf({b, a});
    text = reported([&] { passed = sem_CheckAllFormalsAssociated(formals, both, 0, true); });
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(text, "");
}

TEST_F(AssociationCheckTest, TextsNamingFormalsAndOwners) {
    begin();
    vifNode generic = interfaceObject(va_generic_param_decl, "G", vifEnum::In_Mode);
    // The text is the same for a declaration and for a use of it, so a caller can pass either.
    EXPECT_EQ(lstasso1_InterfaceText(generic), "generic G");
    EXPECT_EQ(lstasso1_InterfaceText(sem_NewUsedObject(generic, 0)), "generic G");
    EXPECT_EQ(lstasso1_InterfaceText(interfaceObject(va_port_decl, "P1", vifEnum::In_Mode)),
              "port P1");
    EXPECT_EQ(lstasso1_RegionText(named(va_proc_decl, "PROC")), "procedure PROC");
    EXPECT_EQ(lstasso1_RegionText(named(va_func_decl, "FN")), "function FN");
    // Unlike the subprograms above, a block is named through its label, so it is the label that is
    // entered in the region and the block node itself has no entry.
    vifNode block = vif_AllocPermanentNode(va_block_stm);
    vifSet_has_label(block, named(va_label_decl, "B1"));
    EXPECT_EQ(lstasso1_RegionText(block), "block B1");
}

} // namespace
