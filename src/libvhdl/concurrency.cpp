// Whether code can suspend. A statement has concurrency when it is a concurrent statement or
// when running it can reach a wait: directly, through nested if, case and loop statements, or
// through the procedures it calls however deeply. Such code is written in the resumable form
// (procedures as classes, loop parameters as members). Answers are cached in the nodes.
//
// A call of a body that is still being examined (a recursive call) answers no for the time
// being: that answer, and every no that depends on it, is not cached until the body's own
// answer is known, so a recursive procedure that waits elsewhere is not taken for a plain one.
#include <algorithm>
#include <climits>
#include <cstring>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

enum : int32_t { kNotKnown = 0, kNo = 1, kYes = 2 };

// The bodies being examined, by depth (their mark holds it), and the lowest depth of one of
// them that the current walk met: its answers that are no are not final.
int32_t sBodyDepth = 0;
int32_t sLowestPending = INT_MAX;

// The cached answer of a node, kNotKnown when there is none.
int32_t concurrency_Cached(vifNode inNode) {
    return vifGet_has_concurrent_stms(inNode);
}

// Runs the computation of a node's answer and caches it unless it rests on a body still being
// examined.
template <typename Compute> bool concurrency_Answer(vifNode inNode, Compute inCompute) {
    int32_t saved = sLowestPending;
    sLowestPending = INT_MAX;
    bool answer = inCompute();
    if (answer || sLowestPending == INT_MAX)
        vifSet_has_concurrent_stms(inNode, answer ? kYes : kNo);
    sLowestPending = std::min(saved, sLowestPending);
    return answer;
}

// Whether the test holds for one node of the list; the walk stops at the first that has.
template <typename Test> bool concurrency_Any(vifList inNodes, Test inTest) {
    if (inNodes == kVifEmptyList)
        return false;
    for (vifItem item = vifListFirst(inNodes); item != 0; item = vifItemNext(item))
        if (inTest(vifItemNode(item)))
            return true;
    return false;
}

bool concurrency_AnyStatement(vifList inStatements) {
    return concurrency_Any(inStatements, vhdl_StatementHasConcurrency);
}

bool concurrency_Alternative(vifNode inAlternative) {
    vhdl_CheckNodeKindIn(inAlternative,
                         {va_case_alternative_for_discrete, va_case_alternative_for_string,
                          va_cond_alternative, va_others_case_alternative},
                         VHDL_HERE);
    int32_t cached = concurrency_Cached(inAlternative);
    if (cached != kNotKnown)
        return cached == kYes;
    return concurrency_Answer(
        inAlternative, [&] { return concurrency_AnyStatement(vifGet_has_stm_s(inAlternative)); });
}

// The callee of a procedure call: predefined procedures never suspend.
bool concurrency_Callee(vifNode inDeclaration) {
    if (vhdl_IsKind(inDeclaration, {va_implicit_proc_decl}))
        return false;
    if (vhdl_IsKind(inDeclaration, {va_proc_decl}))
        return vhdl_NodeHasConcurrency(inDeclaration);
    vhdl_FailBadNode(inDeclaration, VHDL_HERE);
}

bool concurrency_Sequential(vifNode inStatement) {
    switch (vif_KindOf(inStatement)) {
    case va_wait_stm:
        return true;
    case va_if_stm:
    case va_case_stm:
        return concurrency_Any(vifGet_has_alternative_s(inStatement), concurrency_Alternative);
    case va_loop_stm:
        return concurrency_AnyStatement(vifGet_has_stm_s(inStatement));
    case va_proc_call_stm:
        return concurrency_Callee(vifGet_has_proc_name(inStatement));
    default:
        return false;
    }
}

// A subprogram body; a body already being examined further up the call chain answers no for the
// time being, which ends recursive calls.
bool concurrency_Body(vifNode inBody) {
    if (!vhdl_IsKind(inBody, {va_func_body, va_proc_body}))
        vhdl_FailBadNode(inBody, VHDL_HERE);
    int32_t cached = concurrency_Cached(inBody);
    if (cached != kNotKnown)
        return cached == kYes;
    int32_t mark = vifGet_has_tmp(inBody);
    if (mark != 0) {
        sLowestPending = std::min(sLowestPending, mark);
        return false;
    }
    int32_t depth = ++sBodyDepth;
    vifSet_has_tmp(inBody, depth);
    int32_t saved = sLowestPending;
    sLowestPending = INT_MAX;
    bool answer = false;
    try {
        // Functions cannot suspend.
        answer = vhdl_IsKind(inBody, {va_proc_body}) &&
                 concurrency_AnyStatement(vifGet_has_stm_s(inBody));
    } catch (...) {
        sBodyDepth--;
        vifSet_has_tmp(inBody, 0);
        sLowestPending = saved;
        throw;
    }
    sBodyDepth--;
    vifSet_has_tmp(inBody, 0);
    // Its own recursive calls are settled by its answer.
    if (sLowestPending >= depth)
        sLowestPending = INT_MAX;
    if (answer || sLowestPending == INT_MAX)
        vifSet_has_concurrent_stms(inBody, answer ? kYes : kNo);
    sLowestPending = std::min(saved, sLowestPending);
    return answer;
}

// Whether the package's subprograms are the run time's own, without bodies to read.
bool concurrency_IsRunTimePackage(const std::string &inLibrary, const std::string &inPackage) {
    if (inLibrary == "STD")
        return inPackage == "STANDARD" || inPackage == "TEXTIO" || inPackage == "KORVA";
    if (inLibrary == "KORVA")
        return inPackage == "PRAXO" || inPackage == "FOREIGN";
    return false;
}

} // namespace

bool vhdl_StatementHasConcurrency(vifNode inStatement) {
    if (inStatement == kVifNullNode)
        vhdl_FailBadNode(inStatement, VHDL_HERE);
    // A break statement leaves its cache untouched.
    if (vhdl_IsKind(inStatement, {va_break_stm}))
        return false;
    switch (vif_KindOf(inStatement)) {
    case va_block_stm:
    case va_comp_instantiate_stm:
    case va_concurrent_assertion_stm:
    case va_concurrent_proc_call_stm:
    case va_conditional_signal_assign_stm:
    case va_entity_instantiate_stm:
    case va_generate_stm:
    case va_selected_signal_assign_stm:
    case va_concurrent_break_stm:
    case va_process_stm:
    case va_assertion_stm:
    case va_case_stm:
    case va_exit_stm:
    case va_if_stm:
    case va_loop_stm:
    case va_next_stm:
    case va_null_stm:
    case va_proc_call_stm:
    case va_report_stm:
    case va_return_stm:
    case va_signal_assign_stm:
    case va_variable_assign_stm:
    case va_wait_stm:
    case va_vhdl_comment:
    case va_simple_simultaneous_stm:
    case va_simultaneous_case_stm:
    case va_simultaneous_if_stm:
    case va_simultaneous_null_stm:
    case va_simultaneous_procedural_stm:
        break;
    default:
        vhdl_FailBadNode(inStatement, VHDL_HERE);
    }
    int32_t cached = concurrency_Cached(inStatement);
    if (cached != kNotKnown)
        return cached == kYes;
    return concurrency_Answer(inStatement, [&] {
        switch (vif_KindOf(inStatement)) {
        case va_process_stm:
            return concurrency_AnyStatement(vifGet_has_stm_s(inStatement));
        case va_simple_simultaneous_stm:
        case va_simultaneous_case_stm:
        case va_simultaneous_if_stm:
        case va_simultaneous_null_stm:
        case va_simultaneous_procedural_stm:
            return false;
        case va_block_stm:
        case va_comp_instantiate_stm:
        case va_concurrent_assertion_stm:
        case va_concurrent_proc_call_stm:
        case va_conditional_signal_assign_stm:
        case va_entity_instantiate_stm:
        case va_generate_stm:
        case va_selected_signal_assign_stm:
        case va_concurrent_break_stm:
            return true;
        default:
            return concurrency_Sequential(inStatement);
        }
    });
}

bool vhdl_ProcedureHasConcurrency(vifNode inBody) {
    vhdl_CheckNodeKind(inBody, va_proc_body, VHDL_HERE);
    return concurrency_Body(inBody);
}

bool vhdl_NodeHasConcurrency(vifNode inDeclaration) {
    vifNode body = vhdl_ProcedureBody(inDeclaration);
    return body != kVifNullNode && concurrency_Body(body);
}

vifNode vhdl_ProcedureBody(vifNode inDeclaration) {
    vhdl_CheckNodeKind(inDeclaration, va_proc_decl, VHDL_HERE);
    vifNode body = vifGet_has_body_decl(inDeclaration);
    if (body != kVifNullNode)
        return body;
    vifNode package = vifGet_has_enclosing_scope(inDeclaration);
    vhdl_CheckNodeKind(package, va_package_decl, VHDL_HERE);
    vhdl_CheckNodeKind(vifGet_has_enclosing_scope(package), va_design_library, VHDL_HERE);
    std::string libraryName = vhdl_LibraryName(package);
    std::string packageName = vhdl_SimpleName(package);
    if (concurrency_IsRunTimePackage(libraryName, packageName))
        return kVifNullNode;
    // The body of a package of another unit: its package body, which stays open.
    std::string unitName = "BODY/" + packageName;
    vifUnitHandle *handle = nullptr;
    int32_t status = 0;
    try {
        vifOpenLibraryUnit(libraryName.c_str(), unitName.c_str(), kVifReadMode, handle, status);
    } catch (const vifSessionStop &stop) {
        status = stop.mStatus;
    }
    if ((status != VIF_STATUS_OK && status != VIF_UNIT_ALREADY_OPEN) || handle == nullptr) {
        KORVA_Error("unable to open library '%s' unit '%s' \nto find the procedure body '%s'\n",
                    libraryName.c_str(), unitName.c_str(), vhdl_SimpleName(inDeclaration).c_str());
        throw VHDL_Exception();
    }
    vifNode packageBody = vifGet_has_unit(vifUnitRoot(handle));
    vifList declarations = vifGet_has_decl_s(packageBody);
    vifNode entry = vifGet_has_id(inDeclaration);
    if (declarations == kVifEmptyList)
        return kVifNullNode;
    for (vifItem item = vifListFirst(declarations); item != 0; item = vifItemNext(item)) {
        vifNode declaration = vifItemNode(item);
        if (vhdl_IsKind(declaration, {va_proc_body}) &&
            vifGet_has_id(vifGet_has_name(declaration)) == entry)
            return declaration;
    }
    return kVifNullNode;
}
