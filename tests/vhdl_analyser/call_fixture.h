// Architectures of concurrent procedure calls on FIX's declarations, analysed by the session, and
// what their stored calls hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design_fixture.h"
#include "vhdl_analyser/semantics_sm/arith.h"
#include "vhdl_analyser/vif/loader.h"

// Architectures of concurrent procedure calls on FIX's declarations.
class CallTest : public DesignUnitTest {
protected:
    // Wraps the statements, one per line in the given order, in architecture A of entity E.
    // storedCalls loads exactly the unit A/E, so these names must stay in step with it.
    static std::string calls(const std::vector<std::string> &inStatements) {
        std::string text = "use WORK.FIX.all;\nentity E is end;\narchitecture A of E is begin\n";
        for (const std::string &statement : inStatements)
            text += "  " + statement + "\n";
        return text + "end;\n";
    }

    // The procedure calls of the stored architecture, in order, with the names of the formals of
    // their associations and the static values of their actuals (none: "-").
    struct T_Call {
        std::string mProcedure;
        // The four vectors run in parallel: index 0 of each describes the first association of the
        // call, index 1 the second.
        std::vector<std::string> mFormals;
        std::vector<std::string> mActuals;
        std::vector<int> mKinds;         // of the actuals
        std::vector<std::string> mTypes; // of the actuals
    };
    // Reads the architecture back from the library on disk, so its text must have been analysed
    // into fx/WORK beforehand. A failed assertion leaves just the lambda it stands in; the
    // clean-up at the end still runs and the result is then empty.
    std::vector<T_Call> storedCalls() {
        std::vector<T_Call> found;
        captured([&] {
            ASSERT_NE(lib_OpenWorkLibrary(path("fx/WORK"), nullptr), nullptr);
            session_PrepareLoading();
            vifNode root = session_LoadUnitByName("WORK", "A/E");
            ASSERT_NE(root, kVifNullNode);
            vif_ForEachElement(vifGet_has_stm_s(vifGet_has_unit(root)), [&](vifNode inStatement) {
                if (vif_KindOf(inStatement) != va_concurrent_proc_call_stm)
                    return;
                vifNode call = vifGet_has_proc_call_stm(inStatement);
                T_Call stored;
                stored.mProcedure = name(vifGet_has_proc_name(call));
                vif_ForEachElement(vifGet_has_assoc_s(call), [&](vifNode inAssociation) {
                    stored.mFormals.push_back(
                        name(vifGet_has_obj_def(vifGet_has_formal(inAssociation))));
                    stored.mActuals.push_back(value(vifGet_has_actual(inAssociation)));
                    stored.mKinds.push_back(vif_KindOf(vifGet_has_actual(inAssociation)));
                    stored.mTypes.push_back(typeName(vifGet_has_actual(inAssociation)));
                });
                found.push_back(stored);
            });
        });
        // What the caller needs has been copied into strings and integers by now, since node
        // handles are of no use once the store is freed.
        vif_FreeStore();
        lib_CloseAllLibraries();
        return found;
    }
    static std::string name(vifNode inDeclaration) {
        return inDeclaration != kVifNullNode
                   ? vif_Text(vifGet_has_simple_name(vifGet_has_id(inDeclaration)))
                   : "?";
    }
    // The attribute is asked for before it is read, as a node kind may lack it. A null node, a
    // missing attribute and a null constraint all give "?".
    static std::string typeName(vifNode inActual) {
        if (inActual == kVifNullNode || !vif_HasAttribute(inActual, vifAttr_has_constraint))
            return "?";
        vifNode constraint = vifGet_has_constraint(inActual);
        return constraint != kVifNullNode ? name(vifGet_is_type(constraint)) : "?";
    }
    // Keeps three outcomes apart: "null" for an association without an actual, "-" for an actual
    // that has no locally static value or one that is neither string nor integer, and otherwise
    // the string's text or the integer in decimal, so a static 5 gives "5".
    static std::string value(vifNode inActual) {
        if (inActual == kVifNullNode)
            return "null";
        if (!vif_HasAttribute(inActual, vifAttr_has_value) ||
            vifGet_has_evaluation_time(inActual) != vifEnum::Locally_Static_Evaluation)
            return "-";
        vifNode value = vifGet_has_value(inActual);
        if (vif_KindOf(value) == va_string_value)
            return vif_Text(vifGet_has_str_rep(value));
        WideInteger integer = 0;
        return arith_IntegerOfValue(value, integer) ? std::to_string(integer) : "-";
    }
};
