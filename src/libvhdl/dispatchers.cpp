// Dispatchers: for every signal something in a region is sensitive to, the region's class gets a
// member that the kernel calls on the signal's events. It runs each statement armed for the
// signal, once, and the waiting procedures of the signal's dynamic list. Only the architecture
// registers with the kernel; a generate statement's class is reached through its parent's.
#include <cstdio>

#include "korva/messages.h"

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// The answer decides who owns the dynamic lists, the static entry points and the registration. A
// generate statement's class gets just the mD_ members.
bool dispatchers_IsTopRegion(vifNode inRegion) {
    return !vhdl_IsKind(inRegion, {va_generate_stm});
}

// The region whose class holds the node's members: blocks are flattened.
vifNode dispatchers_ClassRegion(vifNode inNode) {
    // Processes are skipped along with blocks, so a wait in a process in a block of a generate
    // statement resolves to that generate statement.
    vifNode region = vhdl_EnclosingRegion(inNode);
    while (vhdl_IsKind(region, {va_block_stm, va_process_stm}))
        region = vhdl_EnclosingRegion(region);
    return region;
}

// The process whose statements hold the wait directly; null inside a procedure body.
vifNode dispatchers_WaitProcess(vifNode inWait) {
    // A null result makes WriteDispatchers write no armed call for the wait.
    vifNode region = vhdl_EnclosingRegion(inWait);
    return vhdl_IsKind(region, {va_process_stm}) ? region : kVifNullNode;
}

void dispatchers_WriteArmedCall(FILE *inStream, long inFlag, long inMember) {
    // The flag is cleared before the call, so a statement can arm itself again while it runs;
    // clearing it afterwards would lose that. Flag 5 with member 3 is a wait of process 3. A false
    // result ends the dispatcher at once, and later statements do not run.
    fprintf(inStream, "if (mF%ld) { mF%ld = false; if (!mP%ld()) { return false; } }\n", inFlag,
            inFlag, inMember);
}

} // namespace

void VHDL_Compiler::WriteDispatcherDeclarations(vifNode inRegion, SensitivityMap &inTable) {
    for (const SensitivityEntry &entry : inTable) {
        const char *signal = vhdl_GeneratedName(entry.mKey);
        // The kernel is given a plain function and an instance pointer, so the top region needs a
        // static member that forwards to mD_ on that instance.
        if (dispatchers_IsTopRegion(inRegion)) {
            fprintf(mStream, "static short smD_%s(", signal);
            vhdl_ScopedName(mStream, inRegion, true);
            fputs(" *inInstance);\n", mStream);
        }
        fprintf(mStream, "short mD_%s();\n", signal);
    }
}

void VHDL_Compiler::WriteDispatchers(vifNode inRegion, SensitivityMap &inTable) {
    // For an empty table CreateDispatchers and DeleteDispatchers are not written either.
    if (inTable.empty())
        return;
    FILE *out = mStream;
    bool top = dispatchers_IsTopRegion(inRegion);
    auto className = [&] { vhdl_ScopedName(out, inRegion, false); };
    for (const SensitivityEntry &entry : inTable) {
        const char *signal = vhdl_GeneratedName(entry.mKey);
        if (top) {
            fputs("short ", out);
            className();
            fprintf(out, "::smD_%s(", signal);
            className();
            fprintf(out, " *inInstance)\n{\nreturn inInstance->mD_%s();\n}\n", signal);
        }
        fputs("short ", out);
        className();
        fprintf(out, "::mD_%s()\n{\n", signal);
        // Waits armed while this runs land in a fresh list, for the next event.
        if (top)
            fprintf(out, "VHDL_Dispatcher *theDL = %s_dispatchers;\n%s_dispatchers = NULL;\n",
                    signal, signal);
        vifNode previousProcess = kVifNullNode;
        for (vifNode owner : entry.mOwners) {
            vifNode process = kVifNullNode;
            switch (vif_KindOf(owner)) {
            case va_concurrent_assertion_stm:
            case va_concurrent_proc_call_stm:
            case va_conditional_signal_assign_stm:
            case va_process_stm:
            case va_selected_signal_assign_stm:
            case va_concurrent_break_stm:
                // A statement whose members belong to another region's class is skipped, since its
                // mF and mP members could not be reached from here.
                if (dispatchers_ClassRegion(owner) == inRegion)
                    dispatchers_WriteArmedCall(out, vhdl_GeneratedIndex(owner),
                                               vhdl_GeneratedIndex(owner));
                break;
            case va_generate_stm: {
                if (dispatchers_ClassRegion(owner) != inRegion)
                    break;
                const char *generate = vhdl_GeneratedName(owner);
                vifNode scheme = vifGet_has_scheme(owner);
                if (vhdl_IsKind(scheme, {va_for_generation})) {
                    // For i in 3 to 5 of g the loop calls mI_g[(g_i - 3)].mD_ for the signal on
                    // the elements 0 to 2. The loop head may have opened an extra block, closed
                    // below by the same test the head used.
                    WriteGenerateLoopHead(owner);
                    fprintf(out, "if (!mI_%s[", generate);
                    WriteRangeExtent(scheme);
                    fprintf(out, "].mD_%s()) { return false; }\n}\n", signal);
                    if (!vhdl_StatementHasConcurrency(owner))
                        fputs("}\n", out);
                } else {
                    // The condition member is tested first because mI_ is a pointer here and is
                    // dereferenced only when the generate statement's condition holds.
                    fprintf(out, "if (mC_%s) {\nif (!mI_%s->mD_%s()) { return false; }\n}\n",
                            generate, generate, signal);
                }
                break;
            }
            case va_indexed_attribute_ref:
                if (top)
                    dispatchers_WriteArmedCall(out, vhdl_GeneratedIndex(owner),
                                               vhdl_GeneratedIndex(owner));
                break;
            case va_proc_call_stm:
                break;
            case va_wait_stm:
                // The else always has an if before it: waits of one process share a class region,
                // so an earlier wait of that process passed the same test and wrote its call.
                process = dispatchers_WaitProcess(owner);
                if (process == kVifNullNode || dispatchers_ClassRegion(owner) != inRegion)
                    break;
                // One event resumes a process at most once through the waits of its that follow
                // each other here.
                if (process == previousProcess)
                    fputs("else ", out);
                dispatchers_WriteArmedCall(out, vhdl_GeneratedIndex(owner),
                                           vhdl_GeneratedIndex(process));
                break;
            default:
                // A new kind of owner in the sensitivity table needs a case here, or translation
                // stops.
                vhdl_FailInternalNode(owner, VHDL_HERE);
            }
            // For owners other than waits this stores null, which breaks the chain and keeps an
            // else from attaching to another statement's if.
            previousProcess = process;
        }
        if (top)
            fputs("VHDL_DispatchListLoop(theDL);\n", out);
        fputs("return true;\n}\n", out);
    }
    if (!top)
        return;
    fputs("void ", out);
    className();
    // The lists must be set to NULL before the first event, since mD_ reads them on entry.
    fputs("::CreateDispatchers()\n{\n", out);
    for (const SensitivityEntry &entry : inTable)
        fprintf(out, "%s_dispatchers = NULL;\n", vhdl_GeneratedName(entry.mKey));
    fputs("}\nvoid ", out);
    className();
    fputs("::DeleteDispatchers()\n{\n", out);
    for (const SensitivityEntry &entry : inTable)
        fprintf(out, "VHDL_DispatchListDelete(%s_dispatchers);\n", vhdl_GeneratedName(entry.mKey));
    // Resetting the lists after deletion leaves no stale pointers, so a later event or a second
    // deletion finds them empty.
    fputs("CreateDispatchers();\n}\n", out);
}

void VHDL_Compiler::WriteDispatcherInstantiation(vifNode inRegion, SensitivityMap &inTable) {
    if (!dispatchers_IsTopRegion(inRegion))
        return;
    // The text belongs in a member function that returns a status, as it uses this and returns
    // false at the first signal that cannot be registered; the signals after it are then not
    // tried.
    for (const SensitivityEntry &entry : inTable) {
        const char *signal = vhdl_GeneratedName(entry.mKey);
        fprintf(mStream,
                "if (!Z3AV_InstantiateProcess(%s.mIndex, this, (T_Z3AVCbHandle)smD_%s))\n{\n",
                signal, signal);
        fprintf(mStream,
                "KORVA_VHDL_Error(\"unable to instantiate dispatcher of signal '%s'\\n\");\n"
                "return false;\n}\n",
                vhdl_EscapeText(signal).c_str());
    }
}
