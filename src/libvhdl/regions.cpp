// Regions of the analysed units and the classes that implement them: an architecture is a
// class, a generate statement a class nested in its region's and reached from its code through
// mParent, a resumable procedure a class reached through mParent, a plain procedure or a
// function a function reached through its argument inParent; blocks and processes share their
// region's class.
#include <cstdio>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// The region that holds a node, the node itself when it is a region.
vifNode regions_OwnRegion(vifNode inNode) {
    // A region counts as its own holder, so a caller may pass either a region or something
    // declared or written inside one. Other nodes go through vhdl_EnclosingRegion, whose result
    // can be null.
    return vhdl_IsRegion(inNode) ? inNode : vhdl_EnclosingRegion(inNode);
}

// The path from the code of node from to the members of the region: "mParent->" for every
// class boundary crossed, "inParent->" for a function's.
std::string regions_PathTo(vifNode inFrom, vifNode inRegion) {
    // Walks outwards from inFrom and adds one step for each class or function left behind. For a
    // function inside a generate statement that reaches a signal of the architecture, the function
    // adds "inParent->", the generate statement adds "mParent->" and the architecture ends the
    // walk: "inParent->mParent->".
    std::string path;
    vifNode current = inFrom;
    // The walk also ends at an architecture, entity or package that is not the region asked for,
    // and at the null node that vhdl_EnclosingRegion may return. The steps gathered so far are
    // then the result. Blocks and processes pass through the loop without adding a step, since
    // they have no class of their own.
    while (current != kVifNullNode && current != inRegion &&
           !vhdl_IsKind(current,
                        {va_architecture_body, va_entity_decl, va_package_decl, va_package_body})) {
        if (vhdl_IsKind(current, {va_generate_stm})) {
            path += "mParent->";
        } else if (vhdl_IsKind(current, {va_proc_body, va_func_body})) {
            // The subprogram's own parameters and declarations are in reach.
            if (vifGet_has_name(current) == inRegion)
                break;
            // Only a procedure can be resumable, so the kind is tested before
            // vhdl_ProcedureHasConcurrency is asked and a function body takes "inParent->".
            bool resumable =
                vhdl_IsKind(current, {va_proc_body}) && vhdl_ProcedureHasConcurrency(current);
            path += resumable ? "mParent->" : "inParent->";
        }
        current = vhdl_EnclosingRegion(current);
    }
    return path;
}

} // namespace

// The list is wider than the regions that get a class: declarations of subprograms, components and
// libraries count too. Case, if, loop and wait statements are absent, so vhdl_EnclosingRegion
// looks through them.
bool vhdl_IsRegion(vifNode inNode) {
    return vhdl_IsKind(inNode, {va_architecture_body, va_block_stm, va_component_decl,
                                va_design_library, va_entity_decl, va_func_body, va_func_decl,
                                va_generate_stm, va_operator_decl, va_package_body, va_package_decl,
                                va_proc_body, va_proc_decl, va_process_stm});
}

// Gives the nearest region strictly outside the node. The result is null for scopes of the
// analogue kinds listed below, so callers that walk outwards must test for it.
vifNode vhdl_EnclosingRegion(vifNode inNode) {
    // A node without the scope attribute is an error of the caller, not a node without a region;
    // it fails here instead of giving null.
    if (!vif_HasAttribute(inNode, vifAttr_has_enclosing_scope))
        vhdl_FailBadNode(inNode, VHDL_HERE);
    vifNode scope = vifGet_has_enclosing_scope(inNode);
    if (vhdl_IsRegion(scope))
        return scope;
    // Sequential statements that hold others are skipped by recursion: an assignment in an if
    // statement in a loop of a process yields the process.
    if (vhdl_IsKind(scope, {va_case_stm, va_if_stm, va_loop_stm, va_wait_stm}))
        return vhdl_EnclosingRegion(scope);
    if (vhdl_IsKind(scope, {va_across_quantity_decl,
                            va_break_element,
                            va_break_stm,
                            va_concurrent_break_stm,
                            va_constrained_array_nature_decl,
                            va_free_quantity_decl,
                            va_general_subnature_decl,
                            va_nature_element_decl,
                            va_noise_source_quantity_decl,
                            va_record_nature_decl,
                            va_reference_terminal_decl,
                            va_scalar_nature_decl,
                            va_simple_simultaneous_stm,
                            va_simultaneous_case_stm,
                            va_simultaneous_if_stm,
                            va_simultaneous_null_stm,
                            va_simultaneous_procedural_stm,
                            va_spectrum_source_quantity_decl,
                            va_step_limit_spec,
                            va_terminal_decl,
                            va_through_quantity_decl,
                            va_unconstrained_array_nature_decl,
                            va_implicit_subnature_decl}))
        return kVifNullNode;
    // No return follows, so the function relies on vhdl_FailBadNode not coming back.
    vhdl_FailBadNode(scope, VHDL_HERE);
}

// Appends to ioText and leaves what is already there. Nothing is added when the declaration is
// reached without a prefix, so the caller can put the declaration's name straight after the text.
void vhdl_ParentPathString(std::string &ioText, vifNode inFrom, vifNode inDeclaration) {
    // Parameters are in reach, package objects are globals.
    if (vhdl_IsKind(inDeclaration, {va_subp_param_decl}))
        return;
    // The path leads to the region that holds the declaration, not to the declaration itself.
    vifNode region = vhdl_EnclosingRegion(inDeclaration);
    if (vhdl_IsKind(region, {va_package_decl, va_package_body}))
        return;
    ioText += regions_PathTo(inFrom, region);
}

void vhdl_WriteParentPath(FILE *inStream, vifNode inFrom, vifNode inDeclaration) {
    std::string path;
    vhdl_ParentPathString(path, inFrom, inDeclaration);
    fputs(path.c_str(), inStream);
}

// Writes the pointer to the object of the callee's region as an argument. For a callee in another
// kind of region, such as a package, nothing is written and ioWritten keeps its value; it is set
// here but not cleared, so the caller must initialise it.
void vhdl_WriteInstanceArgument(FILE *inStream, vifNode inContext, vifNode inCalleeRegion,
                                bool &ioWritten) {
    if (!vhdl_IsKind(inCalleeRegion,
                     {va_architecture_body, va_block_stm, va_generate_stm, va_process_stm}))
        return;
    vifNode caller = regions_OwnRegion(inContext);
    if (vhdl_IsKind(caller,
                    {va_architecture_body, va_block_stm, va_generate_stm, va_process_stm})) {
        // An empty path means the callee lives in the caller's own class, hence "this". Otherwise
        // the final "->" is cut off, because the pointer itself is passed: the 18 characters of
        // "mParent->mParent->" become the 16 of "mParent->mParent".
        std::string path = regions_PathTo(inContext, inCalleeRegion);
        if (path.empty())
            fputs("this", inStream);
        else
            fwrite(path.data(), 1, path.size() - 2, inStream);
    } else if (vhdl_IsKind(caller, {va_proc_body})) {
        // The choice of name must agree with regions_PathTo: a resumable procedure is a class with
        // a member, a plain one a function with a parameter.
        fputs(vhdl_ProcedureHasConcurrency(caller) ? "mParent" : "inParent", inStream);
    } else if (vhdl_IsKind(caller, {va_func_body})) {
        fputs("inParent", inStream);
    } else {
        vhdl_FailNotYetSupported(inContext, VHDL_HERE);
    }
    ioWritten = true;
}

// Finds a name for a node of nearly any kind by following the attribute that leads to one. The
// result is the plain name from the source, not the generated one.
std::string vhdl_NodeIdentifier(vifNode inNode) {
    switch (vif_KindOf(inNode)) {
    case va_assertion_stm:
    case va_block_stm:
    case va_case_stm:
    case va_comp_instantiate_stm:
    case va_concurrent_assertion_stm:
    case va_concurrent_proc_call_stm:
    case va_conditional_signal_assign_stm:
    case va_entity_instantiate_stm:
    case va_exit_stm:
    case va_generate_stm:
    case va_if_stm:
    case va_loop_stm:
    case va_next_stm:
    case va_null_stm:
    case va_proc_call_stm:
    case va_process_stm:
    case va_report_stm:
    case va_return_stm:
    case va_selected_signal_assign_stm:
    case va_signal_assign_stm:
    case va_variable_assign_stm:
    case va_wait_stm:
    case va_concurrent_break_stm:
    case va_break_stm:
    case va_simple_simultaneous_stm:
    case va_simultaneous_case_stm:
    case va_simultaneous_if_stm:
    case va_simultaneous_null_stm:
    case va_simultaneous_procedural_stm: {
        // An unlabelled statement borrows the name of its scope. The scope attribute is read
        // directly, not through vhdl_EnclosingRegion, so an unlabelled assignment inside a
        // labelled if statement takes the label of the if statement.
        vifNode label = vifGet_has_label(inNode);
        return label != kVifNullNode ? vhdl_SimpleName(label)
                                     : vhdl_NodeIdentifier(vifGet_has_enclosing_scope(inNode));
    }
    case va_vhdl_comment:
        return "";
    case va_attribute_spec:
        return vhdl_SimpleName(vifGet_has_attribute_def(inNode));
    case va_configuration_spec:
        return vhdl_SimpleName(vifGet_has_component(inNode));
    case va_design_unit:
        return vhdl_NodeIdentifier(vifGet_has_unit(inNode));
    case va_func_body:
    case va_proc_body:
    case va_package_body:
        return vhdl_SimpleName(vifGet_has_name(inNode));
    case va_use_clause:
        return vhdl_SimpleName(vifGet_has_library(inNode));
    default:
        // Kinds not listed above must carry an identifier of their own; one without it is refused.
        if (vif_HasAttribute(inNode, vifAttr_has_id))
            return vhdl_SimpleName(inNode);
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// Writes the prefix of a member defined outside its class, with a "::" after each class. Recursion
// writes the outer classes first: generate G2 in G1 in architecture A gives "A::G1::G2::", each
// part being the generated name.
void vhdl_WriteClassQualifier(FILE *inStream, vifNode inRegion) {
    switch (vif_KindOf(inRegion)) {
    case va_architecture_body:
        fprintf(inStream, "%s::", vhdl_GeneratedName(inRegion));
        return;
    case va_generate_stm:
        vhdl_WriteClassQualifier(inStream, vhdl_EnclosingRegion(inRegion));
        fprintf(inStream, "%s::", vhdl_GeneratedName(inRegion));
        return;
    case va_proc_body:
        // The class of a resumable procedure is named alone, without the classes around it; a
        // plain procedure has no class and adds nothing.
        if (vhdl_ProcedureHasConcurrency(inRegion))
            fprintf(inStream, "%s::", vhdl_GeneratedName(inRegion));
        return;
    case va_block_stm:
    case va_process_stm:
        vhdl_WriteClassQualifier(inStream, vhdl_EnclosingRegion(inRegion));
        return;
    default:
        if (vif_HasAttribute(inRegion, vifAttr_has_id) || vhdl_IsRegion(inRegion))
            return;
        vhdl_FailBadNode(inRegion, VHDL_HERE);
    }
}

// Names the class of a region without a trailing "::", unlike vhdl_WriteClassQualifier. With
// inOwnClassOnly a generate statement gives just its own name, without the classes it is nested
// in.
void vhdl_ScopedName(FILE *inStream, vifNode inNode, bool inOwnClassOnly) {
    switch (vif_KindOf(inNode)) {
    case va_architecture_body:
    case va_entity_decl:
        fputs(vhdl_GeneratedName(inNode), inStream);
        return;
    case va_generate_stm:
        if (!inOwnClassOnly) {
            vhdl_ScopedName(inStream, vhdl_EnclosingRegion(inNode), false);
            fputs("::", inStream);
        }
        fputs(vhdl_GeneratedName(inNode), inStream);
        return;
    case va_proc_body:
        if (vhdl_ProcedureHasConcurrency(inNode))
            fputs(vhdl_GeneratedName(inNode), inStream);
        return;
    case va_func_body:
        return;
    default:
        // A region with concurrent statements but no class of its own takes the name of the region
        // around it, and inOwnClassOnly is passed on unchanged.
        if (vif_HasAttribute(inNode, vifAttr_has_concurrent_stms)) {
            vhdl_ScopedName(inStream, vhdl_EnclosingRegion(inNode), inOwnClassOnly);
            return;
        }
        if (vif_HasAttribute(inNode, vifAttr_has_id) || vhdl_IsRegion(inNode))
            return;
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}

// The suffix goes on every level of the name, not just the last: generate G in architecture A with
// suffix "X" gives "A_X::G_X". The companion classes must therefore be nested the same way as the
// region classes.
void vhdl_WriteRegionSuffixedName(FILE *inStream, vifNode inNode, const char *inSuffix) {
    switch (vif_KindOf(inNode)) {
    case va_architecture_body:
        fprintf(inStream, "%s_%s", vhdl_GeneratedName(inNode), inSuffix);
        return;
    case va_proc_body:
        if (vhdl_ProcedureHasConcurrency(inNode))
            fprintf(inStream, "%s_%s", vhdl_GeneratedName(inNode), inSuffix);
        return;
    case va_func_body:
        return;
    case va_generate_stm:
        vhdl_WriteRegionSuffixedName(inStream, vhdl_EnclosingRegion(inNode), inSuffix);
        fprintf(inStream, "::%s_%s", vhdl_GeneratedName(inNode), inSuffix);
        return;
    default:
        if (vif_HasAttribute(inNode, vifAttr_has_concurrent_stms)) {
            vhdl_WriteRegionSuffixedName(inStream, vhdl_EnclosingRegion(inNode), inSuffix);
            return;
        }
        if (vif_HasAttribute(inNode, vifAttr_has_id) || vhdl_IsRegion(inNode))
            return;
        vhdl_FailBadNode(inNode, VHDL_HERE);
    }
}
