// The signals that statements drive.
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

// STANDIN: the driver collection of processes and procedure calls is not built yet; this walks
// signal assignments (through if, case and loop statements) only, adding the declaration at the
// root of each target.
void VHDL_Compiler::CollectDrivenSignals(vifNode inStatement, std::vector<vifNode> &ioSignals) {
    auto walk = [&](vifList inStatements) {
        for (vifItem item = inStatements != kVifEmptyList ? vifListFirst(inStatements) : 0;
             item != 0; item = vifItemNext(item))
            CollectDrivenSignals(vifItemNode(item), ioSignals);
    };
    switch (vif_KindOf(inStatement)) {
    case va_signal_assign_stm: {
        vifNode target = vifGet_has_signal_name(inStatement);
        while (vhdl_IsKind(target, {va_indexed, va_selected_element, va_slice, va_allocated}))
            target = vifGet_has_prefix(target);
        if (!vhdl_IsKind(target, {va_general_used_object}))
            vhdl_FailNotYetSupported(inStatement, VHDL_HERE);
        vifNode declaration = vifGet_has_obj_def(target);
        if (vhdl_IsKind(declaration, {va_signal_decl, va_port_decl}))
            ioSignals.push_back(declaration);
        return;
    }
    case va_if_stm:
    case va_case_stm: {
        vifList alternatives = vifGet_has_alternative_s(inStatement);
        for (vifItem item = alternatives != kVifEmptyList ? vifListFirst(alternatives) : 0;
             item != 0; item = vifItemNext(item))
            walk(vifGet_has_stm_s(vifItemNode(item)));
        return;
    }
    case va_loop_stm:
        walk(vifGet_has_stm_s(inStatement));
        return;
    default:
        return;
    }
}
