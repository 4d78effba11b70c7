// Names and expressions read by the real scanner, rules and messages in package P of the fixture,
// with package FIX made visible as "use WORK.FIX.all;" makes it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "analysis_fixture.h"
#include "vhdl_analyser/semantics_sm/implicit.h"
#include "vhdl_analyser/semantics_sm/libact.h"
#include "vhdl_analyser/semantics_sm/name_rules.h"
#include "vhdl_analyser/semantics_sm/useelem.h"
#include "vhdl_analyser/session/session.h"

class ExpressionTest : public AnalysisTest {
protected:
    struct T_Parsed {
        vifNode mNode = kVifNullNode;
        int mClass = 0;
        vifList mCandidates = kVifEmptyList;
        std::string mMessages;
        bool mFatal = false;
        int16_t mStop = 0; // the token the rule stopped on
    };
    using T_Rule = void (*)(vifList &, vifNode &, int &);

    void beginWithFix(FixtureLanguage inLanguage = FIXTURE_VHDL93) {
        begin(inLanguage);
        vifNode fix = kVifNullNode;
        vifNode root = kVifNullNode;
        captured([&] { libact_LoadUnitForName(gAnalysis.workLibraryEntry, "FIX", fix, root); });
        ASSERT_NE(fix, kVifNullNode);
        useelem_PushRegion(vifGet_has_id(fix));
    }

    // Reads the text (followed by ';') with the rule; a fatal message ends the rule as it ends a
    // design file.
    T_Parsed parse(const std::string &inText, T_Rule inRule = sem_ParseExpression,
                   int inMode = MODE_EXPRESSION) {
        T_Parsed parsed;
        parsed.mClass = inMode;
        scan(inText);
        gMessages.mInDesignFile = true;
        parsed.mMessages = reported([&] {
            try {
                inRule(parsed.mCandidates, parsed.mNode, parsed.mClass);
            } catch (const T_FileAbort &) {
                parsed.mFatal = true;
            }
        });
        gMessages.mInDesignFile = false;
        parsed.mStop = lex_TokenCode;
        return parsed;
    }

    // A function "+" (L, R : INTEGER) return INTEGER declared by the user in a package that a
    // use clause makes visible.
    static vifNode declareUserPlus() {
        SymbolEntry package = symtab_Enter(gAnalysis.currentRegion, "USER_OPS");
        vifNode integerType = gAnalysis.integerType;
        vifNode plus = vif_AllocPermanentNode(va_operator_decl);
        vifList collected = kVifEmptyList;
        vifList parameters = kVifEmptyList;
        for (int i = 0; i < 2; i++) {
            vifNode parameter = vif_AllocPermanentNode(va_subp_param_decl);
            vifSet_has_class(parameter, vifEnum::Constant_Object);
            vifSet_has_mode(parameter, vifEnum::In_Mode);
            vifSet_has_constraint(parameter, vifGet_has_constraint(integerType));
            vif_Append(parameters, va_subp_param_decl, parameter);
            vif_AppendVolatile(collected, va_symbol_entry_in_table, vifGet_has_id(integerType));
        }
        vif_AppendVolatile(collected, va_symbol_entry_in_table, kVifNullNode);
        vif_AppendVolatile(collected, va_symbol_entry_in_table, vifGet_has_id(integerType));
        vifSet_has_param_s(plus, parameters);
        vifSet_has_constraint(plus, vifGet_has_constraint(integerType));
        vifSet_has_evaluation_time(plus, vifEnum::Dynamic_Evaluation);
        SymbolEntry entry = symtab_EnterOverloaded(package, "\"+\"", sem_BuildProfile(collected));
        vif_FreeVolatileList(collected);
        vifSet_has_def(entry, plus);
        vifSet_has_id(plus, entry);
        // The name's entry lists its overloads.
        SymbolEntry name = symtab_Enter(package, "\"+\"");
        vifList overloads = vifGet_has_def_s(name);
        vif_Append(overloads, va_ITEM, plus);
        vifSet_has_def_s(name, overloads);
        useelem_PushRegion(package);
        return plus;
    }

    // An object of the kind declared in P with the type's subtype.
    static vifNode declareObject(int inKind, const char *inName, vifNode inType) {
        vifNode object = vif_AllocPermanentNode(inKind);
        SymbolEntry entry = symtab_Enter(gAnalysis.currentRegion, inName);
        vifSet_has_def(entry, object);
        vifSet_has_id(object, entry);
        vifSet_has_constraint(object, vifGet_has_constraint(inType));
        vifSet_has_evaluation_time(object, vifEnum::Dynamic_Evaluation);
        return object;
    }

    static int count(vifList inList) {
        int n = 0;
        vif_ForEachElement(inList, [&](vifNode) { n++; });
        return n;
    }
    static vifNode first(vifList inList) {
        vifNode found = kVifNullNode;
        vif_ForEachElement(inList, [&](vifNode inNode) {
            if (found == kVifNullNode)
                found = inNode;
        });
        return found;
    }
    static vifNode typeOf(vifNode inNode) {
        vifNode constraint = vifGet_has_constraint(inNode);
        return constraint != kVifNullNode ? vifGet_is_type(constraint) : kVifNullNode;
    }
};
