// Signal drivers: every concurrent statement that assigns a signal owns one kernel driver per
// scalar element of it, so that the kernel resolves the statements' contributions. The driven
// signals are collected per statement before anything is written; each driver is then declared,
// instantiated, reset and deleted, and each waveform element schedules one transaction per
// scalar element of its target.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "korva/messages.h"

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// The codes are compared with vifGet_has_class and vifGet_has_mode. Class 2 picks signals among
// ports and parameters, and modes 2 and 4 pick the formals through which a procedure can drive its
// actual.
enum : int32_t { kDriverSignalClass = 2 };
enum : int32_t { kDriverInoutMode = 2, kDriverOutMode = 4 };

// Calls the action on the node of each list item, in list order. The empty-list marker is tested
// first, so vifListFirst is not called on it, and item 0 ends the loop. Inside an action written
// as a lambda, a return only moves on to the next item.
template <typename Action> void drivers_Each(vifList inList, Action inAction) {
    for (vifItem item = inList != kVifEmptyList ? vifListFirst(inList) : 0; item != 0;
         item = vifItemNext(item))
        inAction(vifItemNode(item));
}

// These are the kinds at which the type walks stop and write code for one element.
// WriteWaveformElement declares theValue as long or double for the same four kinds and uses this
// test to choose the closing text, so a kind added here needs a declaration there too.
bool drivers_IsScalar(vifNode inType) {
    return vhdl_IsKind(inType, {va_enum_type_decl, va_integer_type_decl, va_floating_type_decl,
                                va_physical_type_decl});
}

bool drivers_IsArray(vifNode inType) {
    return vhdl_IsKind(inType, {va_constrained_array_type_decl, va_unconstrained_array_type_decl});
}

// Refuses the types a driver cannot carry.
void drivers_CheckType(vifNode inDeclaration, vifNode inType) {
    // Access, file and incomplete types get a message that names the type. The second test catches
    // a node that is no scalar, array or record, which the walks have no branch for.
    if (vhdl_IsKind(inType, {va_access_type_decl, va_file_type_decl, va_incomplete_type_decl}))
        vhdl_FailUnsupported(
            inDeclaration, ("driver not yet supported for type " + vhdl_KindName(inType)).c_str());
    if (!drivers_IsScalar(inType) && !drivers_IsArray(inType) &&
        !vhdl_IsKind(inType, {va_record_type_decl}))
        vhdl_FailBadNode(inType, VHDL_HERE);
}

// The declared object at the root of a name; null for an aggregate or another expression.
vifNode drivers_NameObject(vifNode inName) {
    vifNode name = inName;
    // Peels indices, record fields, slices and dereferences from the outside in. For a name such
    // as a(3).f it steps from the field to the indexed name and then to a, whose declaration is
    // returned.
    while (vhdl_IsKind(name, {va_indexed, va_selected_element, va_slice, va_allocated}))
        name = vifGet_has_prefix(name);
    return vhdl_IsKind(name, {va_general_used_object}) ? vifGet_has_obj_def(name) : kVifNullNode;
}

// Adds the declaration of a driven name to the list, by the place of its declaration.
void drivers_AddTarget(vifNode inStatement, vifNode inTarget, std::vector<vifNode> &ioSignals) {
    // Whatever part of a signal is assigned, the whole declaration is recorded, so s(3) and s(5)
    // in one process lead to the same entry, which drivers_Unique later reduces to one.
    vifNode declaration = drivers_NameObject(inTarget);
    if (declaration == kVifNullNode)
        vhdl_FailNotYetSupported(inStatement, VHDL_HERE);
    // A signal parameter has no driver of its own to declare. The caller passes one in, and
    // CollectDrivenSignals records the actual at the call.
    if (vhdl_IsKind(declaration, {va_subp_param_decl}))
        return;
    // The owner of the declaration must be one of these regions. A signal declared elsewhere stops
    // the compilation here, before any driver text is written for it.
    if (!vhdl_IsKind(vhdl_EnclosingRegion(declaration),
                     {va_architecture_body, va_block_stm, va_entity_decl, va_generate_stm,
                      va_package_decl, va_process_stm}))
        vhdl_FailNotYetSupported(declaration, VHDL_HERE);
    ioSignals.push_back(declaration);
}

// Calls whose procedure bodies are being walked, so that a recursive procedure is walked once.
std::vector<vifNode> sCallsBeingWalked;

// Keeps the first of repeated declarations, in order.
void drivers_Unique(std::vector<vifNode> &ioSignals) {
    // Repeats are found by node identity, and order is kept so that the drivers are written in the
    // order in which the statements first name their signals. A repeat left in would declare the
    // same driver variable twice.
    std::vector<vifNode> unique;
    for (vifNode signal : ioSignals)
        if (std::find(unique.begin(), unique.end(), signal) == unique.end())
            unique.push_back(signal);
    ioSignals.swap(unique);
}

} // namespace

// ---- Collection ----

void VHDL_Compiler::ExtractDrivers(vifNode inRegion, DriverGroups &outGroups) {
    // Groups are appended to outGroups, which is not cleared here. A region of another kind is
    // reported with its position and then refused.
    if (!vhdl_IsKind(inRegion, {va_architecture_body, va_generate_stm, va_entity_decl})) {
        KORVA_Error("%s", vifFormatNodeMessage(inRegion, "%s", "not yet supported"));
        vhdl_FailInternalNode(inRegion, VHDL_HERE);
    }
    // Makes the group of a statement that wraps one driving statement. The wrapper is the scope,
    // because its name becomes part of the driver's name, while the signals come from the inner
    // statement.
    auto group = [&](vifNode inScope, vifNode inDriving) {
        DriverGroup added;
        added.mScope = inScope;
        CollectDrivenSignals(inDriving, added.mSignals);
        drivers_Unique(added.mSignals);
        outGroups.push_back(added);
    };
    // A std::function, because the walk calls itself for blocks. Statements inside a block add
    // groups to the same result, each with its own statement as scope, so the block itself owns no
    // driver.
    std::function<void(vifList)> walk = [&](vifList inStatements) {
        drivers_Each(inStatements, [&](vifNode inStatement) {
            switch (vif_KindOf(inStatement)) {
            case va_block_stm:
                walk(vifGet_has_stm_s(inStatement));
                return;
            case va_process_stm: {
                // One group covers the whole process, however many of its statements assign the
                // signal, so two assignments to s in one process share a driver while two
                // processes assigning s get one each. A process that assigns nothing still adds a
                // group, with an empty list.
                DriverGroup added;
                added.mScope = inStatement;
                drivers_Each(vifGet_has_stm_s(inStatement), [&](vifNode inInner) {
                    CollectDrivenSignals(inInner, added.mSignals);
                });
                drivers_Unique(added.mSignals);
                outGroups.push_back(added);
                return;
            }
            case va_concurrent_proc_call_stm:
                group(inStatement, vifGet_has_proc_call_stm(inStatement));
                return;
            case va_conditional_signal_assign_stm:
            case va_selected_signal_assign_stm: {
                // These statements have a single target, so there is nothing to make unique. The
                // list stays empty when the target is a signal parameter.
                DriverGroup added;
                added.mScope = inStatement;
                drivers_AddTarget(inStatement, vifGet_has_signal_name(inStatement), added.mSignals);
                outGroups.push_back(added);
                return;
            }
            case va_comp_instantiate_stm:
            case va_entity_instantiate_stm:
            case va_concurrent_assertion_stm:
            // A generate statement inside the region adds nothing to this result. It is accepted
            // as a region itself, so its drivers are collected by a call made for it.
            case va_generate_stm:
            case va_break_stm:
            case va_concurrent_break_stm:
            case va_simple_simultaneous_stm:
            case va_simultaneous_case_stm:
            case va_simultaneous_if_stm:
            case va_simultaneous_null_stm:
            case va_simultaneous_procedural_stm:
                return;
            default:
                KORVA_Error("%s", vifFormatNodeMessage(inStatement, "%s", "not yet supported"));
                vhdl_FailInternalNode(inStatement, VHDL_HERE);
            }
        });
    };
    walk(vifGet_has_stm_s(inRegion));
}

// Gathers the signals a sequential statement may drive by descending into branches, loops and
// called procedures. Conditions are not considered: an assignment in a branch that never runs
// still gets its driver. Order and repeats are left as met, and the callers apply drivers_Unique.
// Statement kinds not listed add nothing.
void VHDL_Compiler::CollectDrivenSignals(vifNode inStatement, std::vector<vifNode> &ioSignals) {
    auto walk = [&](vifList inStatements) {
        drivers_Each(inStatements,
                     [&](vifNode inInner) { CollectDrivenSignals(inInner, ioSignals); });
    };
    switch (vif_KindOf(inStatement)) {
    case va_signal_assign_stm:
        drivers_AddTarget(inStatement, vifGet_has_signal_name(inStatement), ioSignals);
        return;
    case va_if_stm:
    case va_case_stm:
        drivers_Each(vifGet_has_alternative_s(inStatement),
                     [&](vifNode inAlternative) { walk(vifGet_has_stm_s(inAlternative)); });
        return;
    case va_loop_stm:
        walk(vifGet_has_stm_s(inStatement));
        return;
    case va_proc_call_stm: {
        // Looks at the call from outside: an actual bound to a signal formal of mode out or inout
        // is driven by the calling statement, even if the body is not walked below. Only
        // associations of a whole formal are accepted. The switch relies on the failure calls not
        // returning, as the cases have no break.
        drivers_Each(vifGet_has_assoc_s(inStatement), [&](vifNode inAssociation) {
            switch (vif_KindOf(inAssociation)) {
            case va_complete_association_of_formal:
                break;
            case va_partial_association_of_formal:
                vhdl_FailUnsupported(inStatement, "partial association not yet supported");
            default:
                vhdl_FailUnsupported(inStatement, "aggregate on association not yet supported");
            }
            vifNode formal = vifGet_has_formal(inAssociation);
            if (vhdl_IsKind(formal, {va_conversion_function_on_partial_formal}))
                vhdl_FailUnsupported(inStatement,
                                     "conversion function on association not yet supported");
            if (vhdl_IsKind(formal, {va_type_conversion_on_partial_formal}))
                vhdl_FailUnsupported(inStatement,
                                     "type conversion on association not yet supported");
            // The return skips just this association. Formals of mode in and those that are not
            // signals need no driver.
            if (!vhdl_IsKind(formal, {va_subp_param_decl}) ||
                vifGet_has_class(formal) != kDriverSignalClass ||
                (vifGet_has_mode(formal) != kDriverOutMode &&
                 vifGet_has_mode(formal) != kDriverInoutMode))
                return;
            // An actual without a root object is skipped rather than refused, unlike in
            // drivers_AddTarget. An actual that is itself a parameter is skipped as well, since
            // its driver comes from the caller one level further out.
            vifNode object = drivers_NameObject(vifGet_has_actual(inAssociation));
            if (object != kVifNullNode && !vhdl_IsKind(object, {va_subp_param_decl}))
                ioSignals.push_back(object);
        });
        // Now the call is looked at from inside: a body can also assign signals it sees directly,
        // without a parameter, and those belong to the calling statement. The body is entered only
        // when it is found and stands directly in one of the listed regions, and when this call is
        // not already being walked.
        vifNode callee = vifGet_has_proc_name(inStatement);
        vifNode body =
            vhdl_IsKind(callee, {va_proc_decl}) ? vhdl_ProcedureBody(callee) : kVifNullNode;
        if (body == kVifNullNode ||
            !vhdl_IsKind(vhdl_EnclosingRegion(body),
                         {va_architecture_body, va_block_stm, va_entity_decl, va_generate_stm,
                          va_process_stm}) ||
            std::find(sCallsBeingWalked.begin(), sCallsBeingWalked.end(), inStatement) !=
                sCallsBeingWalked.end())
            return;
        sCallsBeingWalked.push_back(inStatement);
        // The destructor removes the mark on every way out, including an exception. Nested calls
        // have removed theirs by then, so the last entry is this call's.
        struct Unmark {
            ~Unmark() { sCallsBeingWalked.pop_back(); }
        } unmark;
        walk(vifGet_has_stm_s(body));
        return;
    }
    default:
        return;
    }
}

// ---- Driver phases ----

namespace {

// The element loop over the array of the signal expression at depth d: i<d> runs over its
// index range in its own direction, d<d> is the 0-based position.
void drivers_OpenElementLoop(FILE *inStream, int32_t inDepth, const std::string &inSignal,
                             bool inParenthesisedPosition) {
    // Two braces are opened, one around the direction flag and one for the loop body. For a signal
    // of range 7 downto 0, i0 runs 7, 6, ... 0 and d0 is 7 - i0, so i0 = 5 gives d0 = 2. A null
    // range such as 0 downto 1 fails the first comparison, 0 >= 1, and the body does not run.
    const char *s = inSignal.c_str();
    int d = inDepth;
    fprintf(inStream, "{\nbool ascending%d = %s.ASCENDING();\nfor (long i%d = %s.LEFT();\n", d, s,
            d, s);
    fprintf(inStream, "(ascending%d ? (i%d <= %s.RIGHT()) : (i%d >= %s.RIGHT()));\n", d, d, s, d,
            s);
    fprintf(inStream, "(ascending%d ? ++i%d : --i%d))\n{\n", d, d, d);
    // Both forms compute the same position and differ only in the outer parentheses of the
    // generated text.
    if (inParenthesisedPosition)
        fprintf(inStream, "long d%d = (ascending%d ? (i%d - %s.LEFT()) : (%s.LEFT() - i%d));\n", d,
                d, d, s, s, d);
    else
        fprintf(inStream, "long d%d = ascending%d ? (i%d - %s.LEFT()) : (%s.LEFT() - i%d);\n", d, d,
                d, s, s, d);
}

// Closes both braces of drivers_OpenElementLoop, so the two must be called in pairs. The outer
// brace is what lets two array fields of one record each declare their own ascending0.
void drivers_CloseElementLoop(FILE *inStream) {
    fputs("}\n}\n", inStream);
}

// The phases of one driver, as the walk goes down the signal's type.
struct DriverWalk {
    VHDL_Compiler &mCompiler;
    // 1 allocates the arrays and instantiates the drivers, 2 sets the array pointers to NULL, and
    // 3 deletes the arrays. Phase 0, the declaration, is finished in WriteDriver, which returns
    // before it creates a walk.
    int16_t mPhase;
    vifNode mDeclaration;

    // inDriver and inSignal are C++ expressions that grow in step and denote the same element: the
    // driver side is indexed by position d, the signal side by VHDL index i. inRemaining counts
    // the dimensions of the current array still to open, with 0 meaning that the type has just
    // been entered. inDepth numbers the loop variables so that nested loops do not hide each
    // other's.
    void Walk(vifNode inType, int32_t inRemaining, std::string inDriver, std::string inSignal,
              int32_t inDepth) {
        FILE *out = mCompiler.mStream;
        drivers_CheckType(mDeclaration, inType);
        if (drivers_IsScalar(inType)) {
            // A scalar driver owns no array, so there is nothing to reset or delete. In phase 3
            // the loops around it are still written, with an empty body.
            if (mPhase != 1)
                return;
            fprintf(out, "%s = Z3AV_InstantiateDriver(%s.mIndex, Z3AV_VHDL);\n", inDriver.c_str(),
                    inSignal.c_str());
            fprintf(out, "if (%s == NULL) {\n", inDriver.c_str());
            mCompiler.WriteRuntimeError(mDeclaration, "unable to instantiate driver");
            fprintf(out,
                    "KORVA_VHDL_Error(\"unable to instantiate driver of target '%%s'\\n\", "
                    "\"%s\");\nreturn false;\n}\n",
                    vhdl_EscapeText(inSignal).c_str());
            return;
        }
        if (vhdl_IsKind(inType, {va_record_type_decl})) {
            if (mPhase == 0)
                return;
            fputs("{\n", out);
            // Fields are reached by the same member name in the driver handle as in the signal.
            // The depth is passed on unchanged because a record opens no loop, so an array field
            // of a top-level record still counts as depth 0 and is reset in phase 2.
            drivers_Each(vifGet_has_element_s(inType), [&](vifNode inElement) {
                std::string element = std::string(".") + vhdl_GeneratedName(inElement);
                Walk(vhdl_BaseType(vifGet_has_constraint(inElement)), 0, inDriver + element,
                     inSignal + element, inDepth);
            });
            fputs("}\n", out);
            return;
        }
        int32_t remaining = inRemaining > 0 ? inRemaining : vifGet_has_dimension(inType);
        vifNode element = vhdl_BaseType(vifGet_has_elem_subtype(inType));
        // Inner arrays live in storage that phase 1 allocates, so before that only the outermost
        // pointers exist to be set. The return keeps the loop below from being written, as its
        // body would index those pointers.
        if (mPhase == 2) {
            if (inDepth == 0)
                fprintf(out, "%s = NULL;\n", inDriver.c_str());
            return;
        }
        if (mPhase == 1) {
            // Each dimension is an array of its own. For a two-dimensional type T with elements E,
            // the first pass has remaining 2 and allocates T_d1_DriverHandle entries, one per row;
            // inside the loop remaining is 1 and each row allocates E_DriverHandle entries. The
            // allocation has to come before the loop, which stores into it.
            if (remaining == 1)
                fprintf(out, "%s = new %s_DriverHandle[%s.LENGTH()];\n", inDriver.c_str(),
                        vhdl_GeneratedName(element), inSignal.c_str());
            else
                fprintf(out, "%s = new %s_d%d_DriverHandle[%s.LENGTH()];\n", inDriver.c_str(),
                        vhdl_GeneratedName(inType), remaining - 1, inSignal.c_str());
            fprintf(out, "if (%s == NULL) {\n", inDriver.c_str());
            mCompiler.WriteRuntimeError(mDeclaration, "");
            fprintf(out,
                    "KORVA_VHDL_Error(\"unable to allocate driver array '%%s'\\n\", "
                    "\"%s\");\nreturn false;\n}\n",
                    vhdl_EscapeText(inSignal).c_str());
        }
        drivers_OpenElementLoop(out, inDepth, inSignal, false);
        std::string driver = inDriver + "[d" + std::to_string(inDepth) + "]";
        std::string signal = inSignal + "[i" + std::to_string(inDepth) + "]";
        // The last dimension moves on to the element type, where the count starts again at 0.
        // Otherwise the same array type is walked with one dimension less.
        if (remaining == 1)
            Walk(element, 0, driver, signal, inDepth + 1);
        else
            Walk(inType, remaining - 1, driver, signal, inDepth + 1);
        drivers_CloseElementLoop(out);
        // Written after the loop has closed, so the inner arrays are deleted while the outer array
        // that holds their pointers still exists.
        if (mPhase == 3)
            fprintf(out, "if (%s != NULL) { delete[] %s; }\n", inDriver.c_str(), inDriver.c_str());
    }
};

} // namespace

// Writes one phase for all groups. The region is derived from each group's scope, so the caller
// passes just the phase and the same groups each time.
void VHDL_Compiler::WriteDriverGroups(int16_t inPhase, DriverGroups &inGroups) {
    for (DriverGroup &group : inGroups)
        for (vifNode signal : group.mSignals)
            WriteDriver(inPhase, vhdl_EnclosingRegion(group.mScope), group.mScope, signal);
}

void VHDL_Compiler::WriteDriver(int16_t inPhase, vifNode inRegion, vifNode inScope,
                                vifNode inDeclaration) {
    // A delayed signal attribute is no declaration with a class and a constraint, so it takes its
    // own route before the tests below read those.
    if (vhdl_IsKind(inDeclaration, {va_indexed_attribute_ref})) {
        WriteDelayedSignalDriver(inPhase, inRegion, inScope, inDeclaration);
        return;
    }
    bool signal = vhdl_IsKind(inDeclaration, {va_signal_decl}) ||
                  (vhdl_IsKind(inDeclaration, {va_port_decl, va_subp_param_decl}) &&
                   vifGet_has_class(inDeclaration) == kDriverSignalClass);
    if (!signal)
        vhdl_FailUnsupported(inDeclaration,
                             ("driver for object other than signal or port not yet supported (" +
                              vhdl_KindName(inDeclaration) + ")")
                                 .c_str());
    // With scope P and signal S the variable is P_S_driver, and without a scope it is S_driver.
    // WriteDriverName builds the same names again when a transaction is scheduled, so a change to
    // the pattern has to be made in both.
    std::string driver = vhdl_GeneratedName(inDeclaration);
    if (inScope != kVifNullNode)
        driver = std::string(vhdl_GeneratedName(inScope)) + "_" + driver;
    driver += "_driver";
    vifNode type = vhdl_BaseType(vifGet_has_constraint(inDeclaration));
    if (inPhase == 0) {
        // The declaration does not walk the type, since the generated handle type already
        // describes the nesting. The type is still checked first, so that no handle is declared
        // for an unsupported one.
        drivers_CheckType(inDeclaration, type);
        fprintf(mStream, "%s_DriverHandle %s;\n", vhdl_GeneratedName(type), driver.c_str());
        return;
    }
    std::string path;
    // The path leads from the place where the code is written to the object that holds the signal.
    // The driver variable itself is used without a path.
    vhdl_ParentPathString(path, inScope != kVifNullNode ? inScope : inRegion, inDeclaration);
    DriverWalk walk{*this, inPhase, inDeclaration};
    walk.Walk(type, 0, driver, path + vhdl_GeneratedName(inDeclaration), 0);
}

void VHDL_Compiler::WriteDriverName(vifNode inStatement, vifNode inTarget, vifNode inSignal,
                                    std::string &outName) {
    // A port or signal declaration can be passed in place of a name, as WriteWaveformElement does
    // for port defaults. It has no prefix to peel, so it is used directly.
    vifNode declaration = vhdl_IsKind(inTarget, {va_port_decl, va_signal_decl})
                              ? inTarget
                              : drivers_NameObject(inTarget);
    if (declaration == kVifNullNode)
        vhdl_FailBadNode(inTarget, VHDL_HERE);
    const char *name = vhdl_GeneratedName(declaration);
    // The driver belongs to the concurrent statement the assignment stands in, or to the
    // procedure whose body holds it.
    vifNode scope = inStatement;
    // Climbs to the nearest scope that can own a driver. A procedure body ends the climb before
    // the process around it is reached, because inside the body the driver is known by the body's
    // own name for it.
    while (scope != kVifNullNode &&
           !vhdl_IsKind(scope, {va_process_stm, va_concurrent_proc_call_stm,
                                va_conditional_signal_assign_stm, va_selected_signal_assign_stm,
                                va_proc_body, va_entity_decl}))
        scope = vifGet_has_enclosing_scope(scope);
    // A parameter is tested first, as its driver has the plain name wherever the assignment
    // stands. In a procedure body, signals seen directly get the prefix m if the procedure has
    // concurrency and io otherwise, so s becomes ms_driver or ios_driver. The last branch matches
    // the scoped name made by WriteDriver.
    if (vhdl_IsKind(declaration, {va_subp_param_decl}))
        outName = std::string(name) + "_driver";
    else if (vhdl_IsKind(scope, {va_proc_body}))
        outName = std::string(vhdl_ProcedureHasConcurrency(scope) ? "m" : "io") + name + "_driver";
    else if (scope == kVifNullNode || vhdl_IsKind(scope, {va_entity_decl}))
        outName = std::string(name) + "_driver";
    else
        outName = std::string(vhdl_GeneratedName(scope)) + "_" + name + "_driver";
    (void)inSignal;
}

// ---- Waveform elements ----

namespace {

// What the writer writes for an expression, as text.
std::string drivers_Text(VHDL_Compiler &inCompiler, const std::function<void()> &inWrite) {
    // Redirects mStream into memory while inWrite runs, so the ordinary writers can be reused
    // where text is needed for later insertion. Calls may nest, as each one puts back the stream
    // it found.
    char *buffer = nullptr;
    size_t size = 0;
    FILE *text = open_memstream(&buffer, &size);
    if (text == nullptr)
        vhdl_FailOutOfMemory(VHDL_HERE);
    FILE *saved = inCompiler.mStream;
    inCompiler.mStream = text;
    struct Restore {
        VHDL_Compiler &mCompiler;
        FILE *mSaved;
        FILE *mText;
        char *&mBuffer;
        // Runs on an exception too, so the compiler is not left writing to a closed stream. fclose
        // comes before free because the stream may still update the buffer until it is closed, and
        // mBuffer is a reference so that the final pointer is freed.
        ~Restore() {
            mCompiler.mStream = mSaved;
            fclose(mText);
            free(mBuffer);
        }
    } restore{inCompiler, saved, text, buffer};
    inWrite();
    // The buffer and size of a memory stream are valid only after a flush or close. The string is
    // copied out before the destructor frees the buffer.
    fflush(text);
    return std::string(buffer, size);
}

// The scheduling of one waveform element, as the writer walks the target's subtype.
struct WaveformWalk {
    VHDL_Compiler &mCompiler;
    vifNode mStatement;
    bool mEvaluated;    // the value is in theValue
    bool mDelay;        // the element has an after clause
    bool mReject;       // the first element of an inertial assignment
    int32_t mSlice = 0; // the number of the target's slice, 0 for none

    // Works like the driver walk with a third expression for the value. The loop bounds come from
    // the signal side, while driver and value are reached from the position d within it.
    void Walk(vifNode inType, int32_t inRemaining, const std::string &inDriver,
              const std::string &inValue, const std::string &inSignal, int32_t inDepth) {
        FILE *out = mCompiler.mStream;
        drivers_CheckType(mStatement, inType);
        if (drivers_IsScalar(inType)) {
            // The code selects the member that receives the value and is also written as the
            // value's type, so the two must stay in agreement.
            int16_t code = vhdl_ValueTypeCode(inType);
            const char *field = code == 3 ? "_Z3AV_LOG" : code == 6 ? "_Z3AV_REAL" : "_Z3AV_INT";
            fprintf(out, "T_Z3AVValue theZ3AVValue;\ntheZ3AVValue.%s = %s;\n", field,
                    inValue.c_str());
            fprintf(out, "theZ3AVValue.mZ3AVType = %d;\n", code);
            // theDelay and theReject are named only when the flags say that WriteWaveformElement
            // has declared them; otherwise a literal 0.0 is written. The flags and those
            // declarations have to change together.
            fprintf(out,
                    "Z3AV_ScheduleDriverEvent(%s,\nTIME_REL, \n%s,\ntheZ3AVValue, \n%s, \n0);\n",
                    mDelay ? "theDelay" : "0.0", inDriver.c_str(), mReject ? "theReject" : "0.0");
            return;
        }
        if (vhdl_IsKind(inType, {va_record_type_decl})) {
            fputs("{\n", out);
            drivers_Each(vifGet_has_element_s(inType), [&](vifNode inElement) {
                std::string element = std::string(".") + vhdl_GeneratedName(inElement);
                Walk(vhdl_BaseType(vifGet_has_constraint(inElement)), 0, inDriver + element,
                     inValue + element, inSignal + element, inDepth);
            });
            fputs("}\n", out);
            return;
        }
        int32_t remaining = inRemaining > 0 ? inRemaining : vifGet_has_dimension(inType);
        int d = inDepth;
        drivers_OpenElementLoop(out, d, inSignal, true);
        std::string driver;
        // The driver array covers the whole prefix, but the loop runs over the slice, so the
        // position is shifted by the slice's start and stepped by its sign. With s of 7 downto 0
        // and target s(5 downto 2), ds1 is 7 - 5 = 2 and d0 = 0..3 reaches drivers 2 to 5. The
        // sign turns to -1 when slice and prefix run in opposite directions. Deeper dimensions are
        // not sliced and use the plain position.
        if (mSlice != 0 && d == 0) {
            int k = mSlice;
            fprintf(out, "if (ascending%d != ascending_ds%d) {\nsign_ds%d = -1;\n}\n", d, k, k);
            driver = inDriver + "[ds" + std::to_string(k) + " + (sign_ds" + std::to_string(k) +
                     " * d" + std::to_string(d) + ")]";
        } else {
            driver = inDriver + "[d" + std::to_string(d) + "]";
        }
        const char *v = inValue.c_str();
        // Elements are matched by position from the left, not by index, since the value may have
        // other bounds or another direction. For a target of 7 downto 4 and a value of 0 to 3, i0
        // = 7 gives d0 = 0 and e0 = 0. For a value of 3 downto 0, d0 = 1 gives e0 = 3 - 1 = 2.
        fprintf(out, "long e%d = %s.ASCENDING() ? (d%d + %s.LEFT()) : (%s.LEFT() - d%d);\n", d, v,
                d, v, v, d);
        std::string value = inValue + "[e" + std::to_string(d) + "]";
        std::string signal = inSignal + "[i" + std::to_string(d) + "]";
        if (remaining == 1)
            Walk(vhdl_BaseType(vifGet_has_elem_subtype(inType)), 0, driver, value, signal, d + 1);
        else
            Walk(inType, remaining - 1, driver, value, signal, d + 1);
        drivers_CloseElementLoop(out);
    }
};

} // namespace

void VHDL_Compiler::WriteWaveformElement(vifNode inStatement, vifNode inElement, bool inFirst) {
    FILE *out = mStream;
    // The element may also be a port declaration, whose default value is then scheduled on the
    // port's own driver. In that case there is no assignment to ask for a target, a delay or a
    // transport flag.
    bool entity = vhdl_IsKind(inElement, {va_port_decl});
    vifNode target = entity ? inElement : vifGet_has_signal_name(inStatement);
    vifNode valueExpression =
        entity ? vifGet_has_default(inElement) : vifGet_has_waveform_value_exp(inElement);
    vifNode timeExpression = entity ? kVifNullNode : vifGet_has_time_exp(inElement);
    bool transport = !entity && vifGet_has_transport(inStatement);
    // The block gives each waveform element its own theTarget, theValue and theDelay, so several
    // elements can be written one after another.
    fputs("{\n", out);
    // The target and the expression that names the signal object.
    std::string signal;
    vifNode subtype = kVifNullNode;
    switch (vif_KindOf(target)) {
    case va_port_decl:
    case va_signal_decl:
    case va_general_used_object: {
        // A whole object is addressed by its path and needs no local. A port or signal declaration
        // yields null from drivers_NameObject and stands for itself.
        vifNode declaration = drivers_NameObject(target);
        if (declaration == kVifNullNode)
            declaration = target;
        vhdl_ParentPathString(signal, inStatement, declaration);
        signal += vhdl_GeneratedName(declaration);
        subtype = vifGet_has_constraint(target);
        break;
    }
    case va_indexed:
    case va_selected_element:
    case va_allocated:
    case va_slice: {
        // A part of an object is bound to theTarget once, so that the loops can ask it for its
        // bounds by a short name. A slice is constructed as an object of the array type, while the
        // other parts are bound by reference.
        subtype = GetTargetSubtype(target, false, false);
        bool slice = vhdl_IsKind(target, {va_slice});
        fprintf(out, slice ? "%s theTarget(" : "const %s &theTarget = ",
                vhdl_GeneratedName(vhdl_BaseType(subtype)));
        WriteTarget(target, inStatement, false, false);
        fputs(slice ? ");\n" : ";\n", out);
        signal = "theTarget";
        break;
    }
    case va_positional_array_agg:
    case va_named_array_agg:
    case va_record_agg:
        vhdl_FailUnsupported(inStatement, "'aggregate' target not yet supported");
    default:
        vhdl_FailBadNode(target, VHDL_HERE);
    }
    vifNode type = vhdl_BaseType(subtype);
    drivers_CheckType(inStatement, type);
    // The value: names and numbers are read where they are; anything else is evaluated once.
    std::string value;
    // The value text is pasted into the code of each scalar element and into the bounds of each
    // loop. A function call or an operator expression would be evaluated again at each of these
    // places, so its result is stored in theValue first.
    bool evaluated =
        !vhdl_IsKind(valueExpression, {va_general_used_object, va_indexed, va_selected_element,
                                       va_allocated, va_numeric_value});
    if (evaluated) {
        if (vhdl_IsKind(type, {va_enum_type_decl, va_integer_type_decl}))
            fputs("long theValue = ", out);
        else if (vhdl_IsKind(type, {va_floating_type_decl, va_physical_type_decl}))
            fputs("double theValue = ", out);
        else
            fprintf(out, "%s theValue(", vhdl_GeneratedName(type));
        WriteExpression(valueExpression, inStatement, subtype);
        // Ends what was begun above: scalars are initialised with an equals sign, other types by a
        // constructor call that needs its parenthesis closed.
        fputs(drivers_IsScalar(type) ? ";\n" : ");\n", out);
        value = "theValue";
        // The loops run over the target's range and would read past a shorter value, so the
        // generated code compares the lengths first and returns false if they differ.
        if (drivers_IsArray(type)) {
            fprintf(out, "if (theValue.LENGTH() != %s.LENGTH()) {\n", signal.c_str());
            WriteRuntimeError(inStatement, "");
            fprintf(out,
                    "KORVA_VHDL_Message(\"unable to assign signal, target and waveform have "
                    "different size (%%ld / %%ld)\\n\", (long)%s.LENGTH(), "
                    "(long)theValue.LENGTH());\nreturn false;\n}\n",
                    signal.c_str());
        }
    } else {
        value =
            drivers_Text(*this, [&] { WriteExpression(valueExpression, inStatement, subtype); });
    }
    // The delay, in seconds; a negative one is reported and taken as 0.
    bool reject = false;
    // The time expression counts femtoseconds: 5 ns is 5000000, which times 1e-15 gives 5e-9
    // seconds. Without an after clause theDelay is not declared, and the walk writes 0.0.
    if (timeExpression != kVifNullNode) {
        fputs("double theDelay = ", out);
        WriteExpression(timeExpression, inStatement, kVifNullNode);
        fputs(" * 1e-15;\nif (theDelay < 0.0) {\n", out);
        fputs("STANDARD_REPORT(\"RUNTIME\", \"\", \"\", \"negative value not allowed in waveform "
              "element time expression\", 2); \n",
              out);
        WriteRuntimeError(inStatement, "");
        fputs("theDelay = 0.0;\n}\n", out);
        // Pulse rejection applies to the first element alone and not to transport assignments.
        // Without a reject clause the limit equals the delay, and it is read after the correction
        // above, so a negative delay gives 0 here as well.
        if (inFirst && !transport) {
            reject = true;
            vifNode rejectTime = vifGet_has_reject_time(inStatement);
            fputs("double theReject = ", out);
            if (rejectTime != kVifNullNode) {
                WriteExpression(rejectTime, inStatement, kVifNullNode);
                fputs(" * 1e-15;\n", out);
            } else {
                fputs("theDelay;\n", out);
            }
        }
    }
    // The driver and the offsets of the target's indices and slice within it.
    std::string driver;
    WriteDriverName(inStatement, target, kVifNullNode, driver);
    int32_t slice = 0;
    if (!entity) {
        int32_t counter = 0;
        // Handles the prefix before the name itself, so suffixes are appended from left to right:
        // a(3).f(2) becomes the driver of a followed by [di1].f[di2]. It does two things at once,
        // writing the offset variables to the output and extending the driver text that uses them,
        // and must therefore finish before the walk writes its code.
        std::function<void(vifNode)> offsets = [&](vifNode inName) {
            if (!vhdl_IsKind(inName, {va_indexed, va_selected_element, va_slice, va_allocated}))
                return;
            vifNode prefix = vifGet_has_prefix(inName);
            offsets(prefix);
            std::string p =
                drivers_Text(*this, [&] { WriteExpression(prefix, inStatement, kVifNullNode); });
            if (vhdl_IsKind(inName, {va_indexed})) {
                vifNode base = drivers_NameObject(inName);
                drivers_Each(vifGet_has_index_exp_s(inName), [&](vifNode inIndex) {
                    // Indices and slices share one counter, which starts at 1. Their numbers never
                    // coincide, and 0 remains free to mean no slice.
                    long k = ++counter;
                    std::string x = drivers_Text(
                        *this, [&] { WriteExpression(inIndex, inStatement, kVifNullNode); });
                    // Turns the VHDL index into a position from the left: for s of 7 downto 0,
                    // s(5) gives 7 - 5 = 2.
                    fprintf(out,
                            "long di%ld = %s.ASCENDING()  ? (%s - %s.LEFT()) : (%s.LEFT() - %s);\n",
                            k, p.c_str(), x.c_str(), p.c_str(), p.c_str(), x.c_str());
                    // The actual bound to a parameter may be a slice, whose driver array is passed
                    // whole together with a start offset. The first index into the parameter adds
                    // that offset, and later indices lie inside an element and need none.
                    if (k == 1 && vhdl_IsKind(base, {va_subp_param_decl}))
                        driver += "[di" + std::to_string(k) + " + " + vhdl_GeneratedName(base) +
                                  "_slice]";
                    else
                        driver += "[di" + std::to_string(k) + "]";
                });
            } else if (vhdl_IsKind(inName, {va_selected_element})) {
                driver += std::string(".") + vhdl_GeneratedName(vifGet_has_suffix(inName));
            } else if (vhdl_IsKind(inName, {va_slice})) {
                // A slice adds nothing to the driver text. Its start and direction go into ds and
                // sign_ds, and the walk combines them with its loop position. The start is counted
                // in the direction of the prefix.
                long k = ++counter;
                slice = static_cast<int32_t>(k);
                fprintf(out, "bool ascending_ds%ld = %s.ASCENDING();\nshort sign_ds%ld = 1;\n", k,
                        p.c_str(), k);
                fprintf(out,
                        "long ds%ld = ascending_ds%ld ? (%s.LEFT() - %s.LEFT()) : (%s.LEFT() - "
                        "%s.LEFT());\n",
                        k, k, signal.c_str(), p.c_str(), p.c_str(), signal.c_str());
            }
        };
        offsets(target);
    }
    WaveformWalk walk{*this, inStatement, evaluated, timeExpression != kVifNullNode, reject, slice};
    walk.Walk(type, 0, driver, value, signal, 0);
    fputs("}\n", out);
}

// Writes two arguments for a signal actual: the driver, and the offset at which a slice begins.
// The driver is found from the calling statement's scope, so the procedure drives on behalf of its
// caller.
void VHDL_Compiler::WriteDriverActual(vifNode inCall, vifNode inActual) {
    std::string driver;
    WriteDriverName(inCall, inActual, kVifNullNode, driver);
    fputs(driver.c_str(), mStream);
    std::function<void(vifNode)> suffix = [&](vifNode inName) {
        if (!vhdl_IsKind(inName, {va_indexed, va_selected_element, va_slice, va_allocated}))
            return;
        vifNode prefix = vifGet_has_prefix(inName);
        suffix(prefix);
        // The same position formula as in WriteWaveformElement, but written in place, since the
        // text stands inside an argument list where no variable can be declared.
        if (vhdl_IsKind(inName, {va_indexed})) {
            drivers_Each(vifGet_has_index_exp_s(inName), [&](vifNode inIndex) {
                auto p = [&] { WriteExpression(prefix, inCall, kVifNullNode); };
                auto x = [&] { WriteExpression(inIndex, inCall, kVifNullNode); };
                fputs("[", mStream);
                p();
                fputs(".ASCENDING()  ? (", mStream);
                x();
                fputs(" - ", mStream);
                p();
                fputs(".LEFT()) : (", mStream);
                p();
                fputs(".LEFT() - ", mStream);
                x();
                fputs(")]", mStream);
            });
        } else if (vhdl_IsKind(inName, {va_selected_element})) {
            fprintf(mStream, ".%s", vhdl_GeneratedName(vifGet_has_suffix(inName)));
        }
    };
    // An outermost slice is left out of the driver expression, so the array of its prefix is
    // passed and the slice is expressed by the offset alone.
    vifNode name = inActual;
    if (vhdl_IsKind(name, {va_slice}))
        suffix(vifGet_has_prefix(name));
    else
        suffix(name);
    if (!vhdl_IsKind(name, {va_slice})) {
        fputs(", 0", mStream);
        return;
    }
    // Only the left bound matters for the start. With s of 7 downto 0, the actual s(5 downto 2)
    // passes the offset 7 - 5 = 2. A range given as a subtype keeps its bounds in its constraint,
    // so that is fetched first.
    vifNode prefix = vifGet_has_prefix(name);
    vifNode range = vifGet_has_index_range(name);
    vifNode bounds =
        vhdl_IsKind(range, {va_subtype_indicator}) ? vifGet_has_constraint(range) : range;
    auto p = [&] { WriteExpression(prefix, inCall, kVifNullNode); };
    auto left = [&] { WriteConstraintLeft(bounds, inCall); };
    fputs(", (", mStream);
    p();
    fputs(".ASCENDING()  ? (", mStream);
    left();
    fputs(" - ", mStream);
    p();
    fputs(".LEFT()) : (", mStream);
    p();
    fputs(".LEFT() - ", mStream);
    left();
    fputs("))", mStream);
}
