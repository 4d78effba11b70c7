// Initialize and Finalize in generated code. At Initialize an instance gives its objects their
// initial values, resets its processes and runs each once; at Finalize it finalizes its children
// and deletes its drivers and analog objects, and the export deletes the instance. Package
// objects get their share of both phases through the package's entry points.
#include <cstdio>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// IsAttributeModel compares these exactly, so an attribute name in lower case would not match.
const char *const kAttributeModels[] = {"ZOH", "LTF", "ZTF", "RAMP", "SLEW"};

// Statements that WriteProcessStarts starts through a numbered function of their own. The
// concurrent assertions, calls, assignments and breaks count here because VHDL defines each as an
// equivalent process.
bool initialize_IsProcessLike(vifNode inStatement) {
    return vhdl_IsKind(inStatement, {va_concurrent_assertion_stm, va_concurrent_proc_call_stm,
                                     va_conditional_signal_assign_stm, va_process_stm,
                                     va_selected_signal_assign_stm, va_concurrent_break_stm});
}

// Statements for which the initialize and finalize walks write nothing. A kind that is neither
// here nor handled by a case of its own ends in vhdl_FailBadNode, so a new statement kind has to
// be entered in one of the two places.
bool initialize_IsQuiet(vifNode inStatement) {
    return initialize_IsProcessLike(inStatement) ||
           vhdl_IsKind(inStatement, {va_break_stm, va_simple_simultaneous_stm,
                                     va_simultaneous_case_stm, va_simultaneous_if_stm,
                                     va_simultaneous_null_stm, va_simultaneous_procedural_stm});
}

// The imports hang on the root of the design unit and not on the unit node, hence the step up to
// the root.
vifList initialize_ContextClause(vifNode inUnit) {
    return vifGet_has_import_s(vifGet_has_root(inUnit));
}

} // namespace

// Whether the attribute use is one of the attributes built-in model units implement.
bool VHDL_Compiler::IsAttributeModel(const AmsAttribute &inUse) {
    std::string name = vhdl_SimpleName(inUse.mAttribute);
    for (const char *model : kAttributeModels)
        if (name == model)
            return true;
    return false;
}

// An entity has no behaviour of its own: its export passes the call on through the callback table
// cb<entity>, which must have been filled in before. If the table or its entry is missing, the
// generated function reports an error and returns false.
void VHDL_Compiler::WriteEntityInitialize(vifNode inEntity, const char *) {
    const char *library = mCurrentLibrary->mName.c_str();
    const char *entity = vhdl_GeneratedName(inEntity);
    fprintf(mStream,
            "short %s_%s_Initialize(T_Z3AVHandle inInstance, int32_t inStamp, double *ioVt)\n{\n",
            library, entity);
    fprintf(mStream, "if ((cb%s == NULL) || (cb%s->mInitialize == NULL)) {\n", entity, entity);
    fprintf(mStream, "KORVA_VHDL_Error(\"unable to initialize instance '%s'\\n\");\n", entity);
    fprintf(mStream, "return false;\n}\nreturn cb%s->mInitialize(inInstance, inStamp, ioVt);\n}\n",
            entity);
}

// Forwards in the same way as WriteEntityInitialize; the instance itself is deleted by the export
// that the callback leads to.
void VHDL_Compiler::WriteEntityFinalize(vifNode inEntity, const char *) {
    const char *library = mCurrentLibrary->mName.c_str();
    const char *entity = vhdl_GeneratedName(inEntity);
    fprintf(mStream, "short %s_%s_Finalize(T_Z3AVHandle inInstance)\n{\n", library, entity);
    fprintf(mStream, "if ((cb%s == NULL) || (cb%s->mFinalize == NULL)) {\n", entity, entity);
    fprintf(mStream, "KORVA_VHDL_Error(\"unable to finalize instance '%s'\\n\");\n", entity);
    fprintf(mStream, "return false;\n}\nreturn cb%s->mFinalize(inInstance);\n}\n", entity);
}

// Without a configuration this writes the member function and its export. With one it writes the
// export alone, which forwards to the export of the plain architecture, so the member function
// exists once however many configurations there are.
void VHDL_Compiler::WriteArchitectureInitialize(vifNode inArchitecture, vifNode inConfiguration,
                                                vifList inItems, SensitivityMap &inDispatchers,
                                                AmsAttributes &inAttributeUses,
                                                AnalogUses &inAnalogUses) {
    vifNode entity = vifGet_has_entity_name(inArchitecture);
    const char *architectureClass = vhdl_GeneratedName(inArchitecture);
    vifList statements = vifGet_has_stm_s(inArchitecture);
    if (inConfiguration == kVifNullNode) {
        fprintf(mStream, "short %s::Initialize(long inStamp, double *ioVt)\n{\n",
                architectureClass);
        // The generated theOk starts at 1 and gathers the results of the steps below, so one
        // failing child does not keep the others from being initialized. The cast of vt to void
        // avoids a warning where no later text uses it.
        fputs("double *vt = ioVt;\nshort theOk = 1;\n(void)vt;\n", mStream);
        // The packages used by the entity come before those used by the architecture;
        // WriteArchitectureFinalize goes through both in the opposite order.
        units_ForEach(initialize_ContextClause(entity),
                      [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_INITIALIZE, inItem); });
        WriteUnmappedPortDefaults(entity);
        // The call is written only if the architecture has dispatchers, and it stands ahead of the
        // process starts, so these do not meet dispatchers left from before.
        if (!inDispatchers.empty())
            fputs("DeleteDispatchers();\n", mStream);
        WriteAttributeUsePhase(PHASE_INITIALIZE, inAttributeUses);
        units_ForEach(initialize_ContextClause(inArchitecture),
                      [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_INITIALIZE, inItem); });
        WriteUseClauses(PHASE_INITIALIZE, inArchitecture);
        // Shared by all declarations of the architecture: the first step limit declares the
        // generated variable theMaxTimeStep, the later ones reuse it. A second declaration in the
        // same function would not compile.
        bool firstStepLimit = true;
        units_ForEach(vifGet_has_decl_s(inArchitecture), [&](vifNode inItem) {
            WriteDeclarationInitialization(inItem, inArchitecture, firstStepLimit);
        });
        // The state of all processes is reset in a pass of its own, before the first of them is
        // started at the end.
        units_ForEach(statements,
                      [&](vifNode inStatement) { WriteProcessStateReset(inStatement); });
        WriteBreakFlagResets(inAnalogUses);
        WriteAnalogAttributeUses(PHASE_INITIALIZE, inArchitecture, inAttributeUses);
        WriteAmsBimUpdates(entity, false);
        WriteAmsBimUpdates(inArchitecture, false);
        WriteDelayedSignal(PHASE_INITIALIZE, inArchitecture, inAttributeUses);
        WriteAttributeModelInitialize(inAttributeUses);
        WriteAboveCalls(2);
        // Children are initialized in one pass and the processes started in the next, so a process
        // that stands before an instance in the source text still runs after that instance has
        // been initialized.
        units_ForEach(statements, [&](vifNode inStatement) {
            WriteStatementInitialize(inStatement, inConfiguration, inItems);
        });
        units_ForEach(statements, [&](vifNode inStatement) { WriteProcessStarts(inStatement); });
        fputs("return theOk;\n}\n", mStream);
    }
    // Written in both cases. WriteUnitExport uses the body text without a configuration and the
    // argument list at the end with one.
    WriteUnitExport(inArchitecture, inConfiguration, "Initialize",
                    "(T_Z3AVHandle inInstance, int32_t inStamp, double *ioVt)",
                    "(T_Z3AVHandle, int32_t, double *)",
                    "return (theInstance != NULL) && theInstance->Initialize(inStamp, ioVt);\n",
                    "(inInstance, inStamp, ioVt)");
}

// Undoes the work of an instance from the outside in: dispatchers, attribute models and children
// go first, then drivers and quantities, then the declared objects, and the packages last. As in
// WriteArchitectureInitialize, a configuration gets only the export.
void VHDL_Compiler::WriteArchitectureFinalize(vifNode inArchitecture, vifNode inConfiguration,
                                              vifList inItems, SensitivityMap &inDispatchers,
                                              DriverGroups &inDrivers, StatementList &,
                                              AmsAttributes &inAttributeUses,
                                              TerminalTable &inPortTerminals,
                                              TerminalTable &inTerminals) {
    vifNode entity = vifGet_has_entity_name(inArchitecture);
    const char *architectureClass = vhdl_GeneratedName(inArchitecture);
    if (inConfiguration == kVifNullNode) {
        fprintf(mStream, "short %s::Finalize()\n{\nshort theOk = 1;\n", architectureClass);
        if (!inDispatchers.empty())
            fputs("DeleteDispatchers();\n", mStream);
        WriteAttributeModelFinalize(inAttributeUses);
        // The children are finalized while the drivers and objects of this instance still exist;
        // these are taken down only by the steps after this one.
        units_ForEach(vifGet_has_stm_s(inArchitecture), [&](vifNode inStatement) {
            WriteStatementFinalize(inStatement, inConfiguration, inItems);
        });
        WriteDriverGroups(3, inDrivers);
        WriteAttributeUsePhase(PHASE_FINALIZE, inAttributeUses);
        WriteAboveDrivers(3);
        // The quantity writers take these lists as arguments; this method needs nothing from them
        // afterwards.
        ToleranceList tolerances;
        BreakList breaks;
        WriteQuantityAttributes(SECTION_FINALIZE, inAttributeUses, tolerances, breaks);
        WriteSpectrumSourceQuantities(SECTION_FINALIZE, PHASE_NONE, inArchitecture, tolerances);
        WriteNoiseSourceQuantities(SECTION_FINALIZE, PHASE_NONE, inArchitecture, tolerances);
        WriteAcrossQuantities(SECTION_FINALIZE, PHASE_NONE, inArchitecture, tolerances);
        WritePortThroughQuantities(inArchitecture, SECTION_FINALIZE, PHASE_NONE, inPortTerminals,
                                   tolerances);
        WriteThroughQuantities(SECTION_FINALIZE, PHASE_NONE, inTerminals, inArchitecture,
                               tolerances);
        units_ForEach(vifGet_has_decl_s(inArchitecture), [&](vifNode inItem) {
            WriteDeclarationFinalization(inItem, inArchitecture);
        });
        WriteUseClauses(PHASE_FINALIZE, inArchitecture);
        // Last in, first out: the architecture's packages in reverse order, then the entity's,
        // mirroring the order at Initialize.
        units_ForEachReversed(initialize_ContextClause(inArchitecture), [&](vifNode inItem) {
            WriteUsedPackageCalls(PHASE_FINALIZE, inItem);
        });
        units_ForEachReversed(initialize_ContextClause(entity), [&](vifNode inItem) {
            WriteUsedPackageCalls(PHASE_FINALIZE, inItem);
        });
        fputs("return theOk;\n}\n", mStream);
    }
    // The generated result is kept in theOk because the delete has to come between the call of
    // Finalize and the return. A null handle gives 0 and deletes nothing. After this call the
    // handle is dead, which is why callers set their pointer to NULL.
    WriteUnitExport(inArchitecture, inConfiguration, "Finalize", "(T_Z3AVHandle inInstance)",
                    "(T_Z3AVHandle inInstance)",
                    "short theOk = 1;\n"
                    "theOk = (theInstance != NULL) && theInstance->Finalize();\n"
                    "if (theInstance != NULL) { delete theInstance; }\nreturn theOk;\n",
                    "(inInstance)");
}

// Writes the C entry point of one phase. For library WORK and a generated name COUNTER_RTL it is
// WORK_COUNTER_RTL_Initialize; with a configuration CFG it becomes
// WORK_COUNTER_RTL_CFG_Initialize, which just calls the first one.
void VHDL_Compiler::WriteUnitExport(vifNode inArchitecture, vifNode inConfiguration,
                                    const char *inOperation, const char *inHead,
                                    const char *inDeclaration, const char *inBody,
                                    const char *inForward) {
    const char *library = mCurrentLibrary->mName.c_str();
    std::string unitClass = vhdl_GeneratedName(inArchitecture);
    // From here on the name with the configuration serves only as part of the function name; no
    // class of that name is used, as the cast below belongs to the other branch.
    if (inConfiguration != kVifNullNode)
        unitClass += "_" + vhdl_EncodeIdentifier(vhdl_SimpleName(inConfiguration));
    // The declaration in the header gives C linkage and the export macro. The definition below
    // repeats neither and relies on the source having included that header.
    Print(mHeaderStream, "extern \"C\" %s_export short %s_%s_%s%s;\n", mBaseName.c_str(), library,
          unitClass.c_str(), inOperation, inDeclaration);
    fprintf(mStream, "short %s_%s_%s%s\n{\n", library, unitClass.c_str(), inOperation, inHead);
    if (inConfiguration == kVifNullNode) {
        // The handle is untyped, so it is cast back to the architecture's class; the body passed
        // in then works on theInstance, a name it has to match.
        fprintf(mStream, "%s *theInstance = static_cast<%s*>(inInstance);\n%s", unitClass.c_str(),
                unitClass.c_str(), inBody);
    } else {
        std::string entity = vhdl_SimpleName(vifGet_has_entity_name(inArchitecture));
        // inForward holds only argument names, and they must agree with the parameter names in
        // inHead.
        fprintf(mStream, "return %s_%s_%s%s;\n", LookUpComponentLibrary(entity.c_str(), true),
                vhdl_GeneratedName(inArchitecture), inOperation, inForward);
    }
    fputs("}\n", mStream);
}

// Only the signatures differ between the two configuration exports; the argument names in the last
// string have to match those of the head.
void VHDL_Compiler::WriteConfigurationInitialize(vifNode inConfiguration) {
    WriteConfigurationExport(inConfiguration, "Initialize",
                             "(T_Z3AVHandle inInstance, int32_t inStamp, double *ioVt)",
                             "(T_Z3AVHandle, int32_t, double *)", "(inInstance, inStamp, ioVt)");
}

void VHDL_Compiler::WriteConfigurationFinalize(vifNode inConfiguration) {
    WriteConfigurationExport(inConfiguration, "Finalize", "(T_Z3AVHandle inInstance)",
                             "(T_Z3AVHandle inInstance)", "(inInstance)");
}

// Writes an export that returns the result of the function selected by the block configuration, so
// a configuration adds no code of its own to the phase.
void VHDL_Compiler::WriteConfigurationExport(vifNode inConfiguration, const char *inOperation,
                                             const char *inHead, const char *inDeclaration,
                                             const char *inCall) {
    vhdl_CheckNodeKind(inConfiguration, va_configuration_decl, VHDL_HERE);
    const char *library = mCurrentLibrary->mName.c_str();
    std::string entity =
        vhdl_EncodeIdentifier(vhdl_SimpleName(vifGet_has_entity_name(inConfiguration)));
    std::string configuration = vhdl_EncodeIdentifier(vhdl_SimpleName(inConfiguration));
    Print(mHeaderStream, "extern \"C\" %s_export short %s_%s_%s_%s%s;\n", mBaseName.c_str(),
          library, entity.c_str(), configuration.c_str(), inOperation, inDeclaration);
    // Set before the first fprintf, because the text here and that of ApplyBlockConfiguration have
    // to land in the same fragment, in sequence.
    mStream = mFragments[1];
    fprintf(mStream, "short %s_%s_%s_%s%s\n{\nreturn ", library, entity.c_str(),
            configuration.c_str(), inOperation, inHead);
    // Has to write the front part of the called function's name: the text before it ends in
    // "return " and the text after it goes on with the operation, so nothing else may be written
    // in between.
    ApplyBlockConfiguration(vifGet_has_config(inConfiguration), nullptr);
    fprintf(mStream, "%s%s;\n}\n", inOperation, inCall);
}

// Descends into blocks, whose instances are initialized in the same generated function. Processes
// write nothing here, since WriteProcessStarts takes them in a later pass.
void VHDL_Compiler::WriteStatementInitialize(vifNode inStatement, vifNode inConfiguration,
                                             vifList inItems) {
    switch (vif_KindOf(inStatement)) {
    case va_block_stm:
        units_ForEach(vifGet_has_stm_s(inStatement), [&](vifNode inNested) {
            WriteStatementInitialize(inNested, inConfiguration, inItems);
        });
        return;
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
        WriteInstanceInitialize(inStatement);
        return;
    case va_generate_stm:
        WriteGenerateInitializeCall(inStatement);
        return;
    default:
        if (!initialize_IsQuiet(inStatement))
            vhdl_FailBadNode(inStatement, VHDL_HERE);
    }
}

// A missing instance is an error at Initialize, while WriteInstanceFinalize passes over it
// silently.
void VHDL_Compiler::WriteInstanceInitialize(vifNode inInstantiation) {
    const char *label = vhdl_GeneratedName(vifGet_has_label(inInstantiation));
    fprintf(mStream, "if (%s != NULL) {\n", label);
    // The && turns the child's result into 0 or 1 before the &= applies. A child returning 2 thus
    // counts as success, whereas 1 & 2 taken directly would give 0. Once theOk is 0 it stays 0,
    // yet the later children are still called.
    fprintf(mStream,
            "theOk &= (cb%s->mInitialize != NULL) && cb%s->mInitialize(%s, inStamp, ioVt);\n",
            label, label, label);
    fprintf(mStream,
            "} else {\nKORVA_VHDL_Error(\"unable to initialize component '%s'\\n\");\ntheOk = "
            "0;\n}\n",
            label);
}

// The counterpart of WriteStatementInitialize, with the same descent into blocks and the same
// failure on an unexpected kind.
void VHDL_Compiler::WriteStatementFinalize(vifNode inStatement, vifNode inConfiguration,
                                           vifList inItems) {
    switch (vif_KindOf(inStatement)) {
    case va_block_stm:
        units_ForEach(vifGet_has_stm_s(inStatement), [&](vifNode inNested) {
            WriteStatementFinalize(inNested, inConfiguration, inItems);
        });
        return;
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
        WriteInstanceFinalize(inStatement);
        return;
    case va_generate_stm:
        WriteGenerateFinalizeCall(inStatement);
        return;
    default:
        if (!initialize_IsQuiet(inStatement))
            vhdl_FailBadNode(inStatement, VHDL_HERE);
    }
}

void VHDL_Compiler::WriteInstanceFinalize(vifNode inInstantiation) {
    CheckActualsAtFinalize(inInstantiation);
    const char *label = vhdl_GeneratedName(vifGet_has_label(inInstantiation));
    fprintf(mStream, "if (%s != NULL) {\n", label);
    fprintf(mStream,
            "theOk &= (cb%s != NULL) && (cb%s->mFinalize != NULL) && cb%s->mFinalize(%s);\n", label,
            label, label, label);
    // The child's Finalize export deletes the instance, so the pointer is cleared. A second
    // Finalize then finds NULL and skips the child instead of finalizing it twice.
    fprintf(mStream, "%s = NULL;\n}\n", label);
}

// Starts the processes in source order, those of nested blocks included. A statement with index 7
// gives the call mP7();. Instances and generate statements are accepted without output because the
// pass before has dealt with them.
void VHDL_Compiler::WriteProcessStarts(vifNode inStatement) {
    if (initialize_IsProcessLike(inStatement)) {
        // The cast makes the index fit %ld whatever integer type it has.
        fprintf(mStream, "mP%ld();\n", static_cast<long>(vhdl_GeneratedIndex(inStatement)));
        return;
    }
    if (vhdl_IsKind(inStatement, {va_block_stm})) {
        units_ForEach(vifGet_has_stm_s(inStatement),
                      [&](vifNode inNested) { WriteProcessStarts(inNested); });
        return;
    }
    if (!initialize_IsQuiet(inStatement) &&
        !vhdl_IsKind(inStatement,
                     {va_comp_instantiate_stm, va_entity_instantiate_stm, va_generate_stm}))
        vhdl_FailBadNode(inStatement, VHDL_HERE);
}

// Handles the attribute uses that IsAttributeModel accepts much like child instances; all other
// uses are skipped.
void VHDL_Compiler::WriteAttributeModelInitialize(AmsAttributes &inAttributeUses) {
    for (const AmsAttribute &use : inAttributeUses) {
        if (!IsAttributeModel(use))
            continue;
        const char *name = vhdl_GeneratedName(use.mReference);
        // The generated tests are joined by ||, so the call is reached only after both pointers
        // and the table entry have been found non-null. A failure sets theOk to false and goes on
        // with the next model.
        fprintf(mStream,
                "if ((mI_%s == NULL) || (cb%s == NULL) || (cb%s->mInitialize == NULL) || "
                "!cb%s->mInitialize(mI_%s, inStamp, ioVt)) {\n",
                name, name, name, name, name);
        fprintf(mStream,
                "KORVA_VHDL_Error(\"unable to initialize component '%s'\\n\");\ntheOk = "
                "false;\n}\n",
                name);
    }
}

// Follows WriteInstanceFinalize: a null pointer is skipped, the result is joined to theOk, and the
// pointer is cleared so that the model is not finalized again.
void VHDL_Compiler::WriteAttributeModelFinalize(AmsAttributes &inAttributeUses) {
    for (const AmsAttribute &use : inAttributeUses) {
        if (!IsAttributeModel(use))
            continue;
        const char *name = vhdl_GeneratedName(use.mReference);
        fprintf(mStream, "if (mI_%s != NULL) {\n", name);
        fprintf(mStream,
                "theOk &= (cb%s != NULL) && (cb%s->mFinalize != NULL) && cb%s->mFinalize(mI_%s);\n",
                name, name, name, name);
        fprintf(mStream, "mI_%s = NULL;\n}\n", name);
    }
}

// Writes the part of Initialize for one declaration. ioFirstStepLimit must be the same variable
// for all declarations of a unit, as it decides who declares theMaxTimeStep.
void VHDL_Compiler::WriteDeclarationInitialization(vifNode inItem, vifNode inUnit,
                                                   bool &ioFirstStepLimit) {
    if (units_IsObjectItem(inItem)) {
        WriteObjectInitialisation(inItem, inUnit);
        return;
    }
    if (vhdl_IsKind(inItem,
                    {va_across_quantity_decl, va_free_quantity_decl, va_through_quantity_decl})) {
        const char *name = vhdl_GeneratedName(inItem);
        fprintf(mStream, "mM1_%s = %s;\n", name, name);
        return;
    }
    if (vhdl_IsKind(inItem, {va_step_limit_spec})) {
        vifNode value = vifGet_has_value_exp(inItem);
        if (value == kVifNullNode)
            vhdl_FailBadNode(value, VHDL_HERE);
        // The variable is declared outside the generated if, so later limits compare against the
        // value already lowered. From a maximum of 1e-2, limits of 1e-3, 5e-3 and 1e-6 give 1e-3,
        // then no change, then 1e-6: the smallest one wins.
        if (ioFirstStepLimit) {
            ioFirstStepLimit = false;
            fputs("double theMaxTimeStep;\ntheMaxTimeStep = KORVA_GetTransientMaximumTimestep();\n",
                  mStream);
        }
        fputs("if ((", mStream);
        // The expression is written twice, once for the comparison and once for the assignment, so
        // the generated code evaluates it again when the limit applies.
        WriteExpression(value, inUnit, kVifNullNode);
        fputs(") < theMaxTimeStep) {\ntheMaxTimeStep = ", mStream);
        WriteExpression(value, inUnit, kVifNullNode);
        // A negative limit lies below any positive maximum and so gets into this branch, where it
        // ends Initialize with false before the kernel's time step is changed. Zero passes this
        // test.
        fputs(";\nif (theMaxTimeStep < 0.0) {\n", mStream);
        WriteRuntimeError(inItem, "expression of step limit specification cannot be negative");
        fputs("return false;\n}\nKORVA_SetTransientMaximumTimestep(theMaxTimeStep);\n"
              "KORVA_SetTransientDisplayStep(theMaxTimeStep);\n}\n",
              mStream);
        return;
    }
    // Quantities and terminals not handled above are accepted without output. A null node or an
    // unknown kind fails, so that no declaration is dropped unnoticed.
    if (inItem == kVifNullNode ||
        !(units_IsSilentItem(inItem) || units_IsQuantityOrTerminal(inItem)))
        vhdl_FailBadNode(inItem, VHDL_HERE);
}

// Terminals are finalized along with the objects, while step limits are accepted without output.
void VHDL_Compiler::WriteDeclarationFinalization(vifNode inItem, vifNode inUnit) {
    if (units_IsObjectItem(inItem) ||
        vhdl_IsKind(inItem, {va_reference_terminal_decl, va_terminal_decl})) {
        WriteObjectFinalisation(inItem, inUnit);
        return;
    }
    if (inItem == kVifNullNode ||
        !(units_IsSilentItem(inItem) || units_IsQuantityOrTerminal(inItem) ||
          vhdl_IsKind(inItem, {va_step_limit_spec})))
        vhdl_FailBadNode(inItem, VHDL_HERE);
}

// Decides what a package declaration contributes to each of the two phases. Called for any other
// phase, it returns before even checking the kind.
void VHDL_Compiler::WritePackageItemPhase(EntryPhase inPhase, vifNode inItem, vifNode inPackage) {
    if (inPhase != PHASE_INITIALIZE && inPhase != PHASE_FINALIZE)
        return;
    bool terminal = vhdl_IsKind(inItem, {va_reference_terminal_decl, va_terminal_decl});
    // Of the package's objects only constants and terminals are initialized here; other object
    // kinds fall through to the check at the end and write nothing.
    if (inPhase == PHASE_INITIALIZE && (terminal || vhdl_IsKind(inItem, {va_constant_decl}))) {
        WriteObjectInitialisation(inItem, inPackage);
        return;
    }
    // Constants, though initialized above, need no text at Finalize and pass on to the check
    // below.
    if (inPhase == PHASE_FINALIZE && terminal) {
        WriteObjectFinalisation(inItem, inPackage);
        return;
    }
    // Groups are named ahead of the accepted kinds, so in a package they fail even if
    // units_IsSilentItem would let them through.
    if (inItem == kVifNullNode || vhdl_IsKind(inItem, {va_group_decl, va_group_template_decl}) ||
        !(units_IsSilentItem(inItem) || units_IsObjectItem(inItem) ||
          units_IsQuantityOrTerminal(inItem) || vhdl_IsKind(inItem, {va_step_limit_spec})))
        vhdl_FailBadNode(inItem, VHDL_HERE);
}
