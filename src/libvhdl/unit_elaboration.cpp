// Elaboration in generated code: the members through which an architecture instance registers
// its name, creates its objects and elaborates its statements depth first, the exports that
// create an instance, the entity's exports that reach the architecture analysed last and take
// the generics and ports of a new instance, and a configuration's Elaborate.
#include <cstdio>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// The context clause of the design unit that holds the node.
vifList elaborate_ContextClause(vifNode inUnit) {
    // The context clause hangs on the root of the design unit, not on the entity or architecture
    // node, so the root is fetched first.
    return vifGet_has_import_s(vifGet_has_root(inUnit));
}

} // namespace

// Without a configuration the class declares Elaborate, ElaborateDrivers and
// ElaborateConfiguration. With one, only the nested block and generate declarations and
// ElaborateConfiguration are written. The configured class therefore has to inherit Elaborate,
// which reaches the configured override through the virtual call.
void VHDL_Compiler::WriteElaborateDeclarations(vifNode inArchitecture, vifNode inConfiguration) {
    if (inConfiguration == kVifNullNode) {
        fputs("short Elaborate(const char *, long);\nshort ElaborateDrivers(void);\n", mStream);
    } else {
        units_ForEach(vifGet_has_stm_s(inArchitecture), [&](vifNode inStatement) {
            switch (vif_KindOf(inStatement)) {
            case va_block_stm:
                WriteBlockConfigurationDeclarations(inStatement, inConfiguration);
                return;
            case va_generate_stm:
                WriteGenerateConfigurationClass(inStatement, inConfiguration);
                return;
            // This kind is reported with a message and passed over, so generation goes on with the
            // next statement.
            case va_simultaneous_procedural_stm:
                KORVA_Message("INTEGRATION AMS/VHDL: AMS node not yet handled in VHDL code %s\n",
                              vhdl_KindName(inStatement).c_str());
                return;
            // Nothing needs declaring for these kinds. Naming them keeps the default free to
            // report an unexpected node.
            case va_comp_instantiate_stm:
            case va_entity_instantiate_stm:
            case va_process_stm:
            case va_concurrent_assertion_stm:
            case va_concurrent_proc_call_stm:
            case va_conditional_signal_assign_stm:
            case va_selected_signal_assign_stm:
            case va_concurrent_break_stm:
            case va_break_stm:
            case va_simple_simultaneous_stm:
            case va_simultaneous_case_stm:
            case va_simultaneous_if_stm:
            case va_simultaneous_null_stm:
                return;
            default:
                vhdl_FailBadNode(inStatement, VHDL_HERE);
            }
        });
    }
    // Declared in both forms, and virtual so that the Elaborate of the plain architecture calls
    // the version of the configured class.
    fputs("virtual short ElaborateConfiguration(const char *, long);\n", mStream);
}

// The second argument is the region that owns the item: the architecture for its own declarations,
// or the process statement for those of a process. Objects, quantities and terminals produce code,
// the silent kinds and step limits produce none, and anything else is a bad node.
void VHDL_Compiler::WriteDeclarationElaboration(vifNode inItem, vifNode inUnit) {
    if (units_IsObjectItem(inItem) || units_IsQuantityOrTerminal(inItem)) {
        WriteObjectElaboration(inItem, inUnit);
        return;
    }
    if (inItem == kVifNullNode ||
        !(units_IsSilentItem(inItem) || vhdl_IsKind(inItem, {va_step_limit_spec})))
        vhdl_FailBadNode(inItem, VHDL_HERE);
}

// Writes Elaborate and ElaborateDrivers for the plain architecture only, and
// ElaborateConfiguration and the exported creator for both forms. Generated control runs from the
// creator to Elaborate, from there to ElaborateConfiguration, which elaborates the statements, and
// at last to ElaborateDrivers.
void VHDL_Compiler::WriteArchitectureElaborate(
    vifNode inArchitecture, vifNode inConfiguration, vifList inItems, SensitivityMap &inDispatchers,
    DriverGroups &inDrivers, AmsAttributes &inAttributeUses, StatementList &inMatrixPointers,
    TerminalTable &inPortTerminals, TerminalTable &inTerminals, ToleranceList &inTolerances,
    AnalogUses &) {
    vifNode entity = vifGet_has_entity_name(inArchitecture);
    std::string entityName = vhdl_GeneratedName(entity);
    std::string architectureClass = vhdl_GeneratedName(inArchitecture);
    // The plain class keeps the architecture's generated name. For architecture rtl and
    // configuration cfg, if encoding leaves the name unchanged, the configured class is rtl_cfg.
    std::string unitClass = architectureClass;
    if (inConfiguration != kVifNullNode)
        unitClass += "_" + vhdl_EncodeIdentifier(vhdl_SimpleName(inConfiguration));
    const char *name = unitClass.c_str();
    mStream = mFragments[1];
    if (inConfiguration == kVifNullNode) {
        fprintf(mStream, "short %s::Elaborate(const char *inHierName, long inStamp)\n{\n", name);
        fputs("const char *theHashName = NULL;\n", mStream);
        // The instance's hashed name is set before any other generated step, so code written for
        // the declarations can rely on mInstanceName. The casts to void keep the generated code
        // free of unused variable warnings when nothing reads the local.
        fputs("mInstanceName = Z3AV_HashNamedEntity(Z3AV_ENTITY_DECL, inHierName, NULL, NULL);\n",
              mStream);
        fputs("theHashName = mInstanceName;\n(void)theHashName;\n", mStream);
        WriteAttributeUsePhase(PHASE_ELABORATE, inAttributeUses);
        WriteToleranceMemberDefinitions(inTolerances, name);
        // Declared objects are elaborated before the delayed signals, the driver groups and the
        // analog sections that follow.
        units_ForEach(vifGet_has_decl_s(inArchitecture),
                      [&](vifNode inItem) { WriteDeclarationElaboration(inItem, inArchitecture); });
        WriteDelayedSignal(PHASE_ELABORATE, inArchitecture, inAttributeUses);
        WriteDriverGroups(2, inDrivers);
        WritePortThroughQuantities(inArchitecture, SECTION_ELABORATE, PHASE_NONE, inPortTerminals,
                                   inTolerances);
        WriteAboveDrivers(2);
        WriteAnalogAttributeUses(SECTION_ELABORATE, inArchitecture, inAttributeUses);
        BreakList breaks;
        WriteQuantityAttributes(SECTION_ELABORATE, inAttributeUses, inTolerances, breaks);
        WriteSpectrumSourceQuantities(SECTION_ELABORATE, PHASE_NONE, inArchitecture, inTolerances);
        WriteNoiseSourceQuantities(SECTION_ELABORATE, PHASE_NONE, inArchitecture, inTolerances);
        WriteAcrossQuantities(SECTION_ELABORATE, PHASE_NONE, inArchitecture, inTolerances);
        WriteThroughQuantities(SECTION_ELABORATE, PHASE_NONE, inTerminals, inArchitecture,
                               inTolerances);
        WriteSimultaneousStatementsLink(SECTION_ELABORATE, inArchitecture, inMatrixPointers);
        // The statements below this instance are elaborated at this point through the virtual
        // call, after the instance's own objects and before its dispatchers. A false result is
        // reported with the instance's name and passed up.
        fputs("if (!ElaborateConfiguration(inHierName, inStamp)) {\n", mStream);
        // Written with fputs, so the %s reaches the generated code unchanged and is filled in at
        // run time. The fprintf calls in this file have to double the percent sign for the same
        // effect.
        fputs("KORVA_VHDL_Error(\"unable to elaborate configuration of instance '%s'\\n\", "
              "inHierName);\nreturn false;\n}\n",
              mStream);
        WriteDispatcherInstantiation(inArchitecture, inDispatchers);
        fputs("return true;\n}\n", mStream);
    }

    fprintf(mStream, "short %s::ElaborateConfiguration(const char *inHierName, long inStamp)\n{\n",
            name);
    fputs("short theOk = 1;\nlong theIndex = -1;\nconst char *theHashName = NULL;\n", mStream);
    fputs("(void)inStamp;\n(void)theIndex;\n(void)theHashName;\n", mStream);
    // The writer gets a copy of the table, so whatever it does to it cannot reach the caller,
    // which goes on to use the original for the remaining members.
    AmsAttributes attributeUses = inAttributeUses;
    WriteAttributeModelInstances(attributeUses);
    // Code for the statements comes in source order, and the drivers are elaborated only after all
    // of it, once the instances below exist.
    units_ForEach(vifGet_has_stm_s(inArchitecture), [&](vifNode inStatement) {
        WriteStatementElaboration(inStatement, inConfiguration, inItems);
    });
    fputs("if (!ElaborateDrivers()) {\n", mStream);
    fputs("KORVA_VHDL_Error(\"unable to elaborate drivers of instance '%s'\\n\", inHierName);\n"
          "return false;\n}\nreturn theOk;\n}\n",
          mStream);

    // A configured class gets no ElaborateDrivers of its own, so the call written above resolves
    // to the inherited one.
    if (inConfiguration == kVifNullNode) {
        fprintf(mStream, "short %s::ElaborateDrivers(void)\n{\n", name);
        WriteDriverGroups(1, inDrivers);
        WriteAboveDrivers(1);
        fputs("return true;\n}\n", mStream);
    }

    const char *library = mCurrentLibrary->mName.c_str();
    // Print takes its stream as an argument, so mStream stays on the fragment. C linkage has no
    // namespaces or overloads to tell functions apart, so the name carries library and class: work
    // and rtl give work_rtl_Elaborate. The definition repeats no linkage and takes it from this
    // declaration, which must be seen first.
    Print(mHeaderStream,
          "extern \"C\" %s_export short %s_%s_Elaborate(T_Z3AVHandle *, const char *, int32_t);\n",
          mBaseName.c_str(), library, name);
    fprintf(mStream,
            "short %s_%s_Elaborate(T_Z3AVHandle *outInstance, const char *inHierName, int32_t "
            "inStamp)\n{\n%s *theInstance;\n",
            library, name, name);
    // The packages used by the entity are called before those of the architecture, and both before
    // the instance is created.
    units_ForEach(elaborate_ContextClause(entity),
                  [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_ELABORATE, inItem); });
    units_ForEach(elaborate_ContextClause(inArchitecture),
                  [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_ELABORATE, inItem); });
    WriteUseClauses(PHASE_ELABORATE, inArchitecture);
    std::string simpleEntity = vhdl_SimpleName(entity);
    // The entity's library is looked up by its simple name, while the calls below are built from
    // the generated name.
    const char *entityLibrary = LookUpComponentLibrary(simpleEntity.c_str(), true);
    // Unmapped ports are instantiated before the constructor runs, and the creator gives up if
    // that fails.
    fprintf(mStream, "if (!%s_%s_InstantiateUnmappedPort(inHierName)) { return false; }\n",
            entityLibrary, entityName.c_str());
    // The nothrow form yields NULL instead of an exception, which the test in the generated code
    // depends on. The result is stored for the caller before that test, so a failed allocation
    // leaves NULL in outInstance.
    fprintf(mStream, "theInstance = new (std::nothrow) %s();\n*outInstance = theInstance;\n", name);
    fprintf(mStream,
            "if (theInstance == NULL) {\nKORVA_VHDL_Error(\"unable to allocate an instance of "
            "'%s'\\n\");\nreturn false;\n}\n",
            architectureClass.c_str());
    fputs("if (!theInstance->Elaborate(inHierName, inStamp)) return false;\n", mStream);
    // The entity's static generics and ports are reset only after the new instance has been
    // elaborated, so that the next instance does not start with the values of this one.
    fprintf(mStream, "%s_%s_InitStaticGenericPort();\nreturn true;\n}\n", entityLibrary,
            entityName.c_str());
}

// The entity's Elaborate does not name the architecture's function. It looks the model up in the
// catalog at run time and calls it through a callback table, with only the architecture's name
// fixed in the text. The remaining exports serve the setting and resetting of generics and ports
// around the creation of an instance.
void VHDL_Compiler::WriteEntityEntryPoints(vifNode inEntity, const char *inLatestArchitecture,
                                           ToleranceList &inTolerances) {
    const char *library = mCurrentLibrary->mName.c_str();
    const char *entity = vhdl_GeneratedName(inEntity);
    mStream = mHeaderStream;
    WriteComponentDeclarations(inEntity);
    mStream = mFragments[1];
    // One static pointer for each entity, named after it: amp gives cbamp. The generated Elaborate
    // fills it from the catalog.
    fprintf(mStream, "static T_Z3AVModelCallbacks *cb%s = NULL;\n", entity);
    fprintf(mStream,
            "short %s_%s_Elaborate(T_Z3AVHandle *outInstance, const char *inHierName, int32_t "
            "inStamp)\n{\nlong theIndex = -1;\n",
            library, entity);
    WriteUseClauses(PHASE_ELABORATE, inEntity);
    WriteDotIntegToleranceInstantiation(library, entity, inTolerances);
    // The names end up inside string literals of the generated code, so they are escaped first.
    // The entity is given by its simple name here, not its generated one.
    std::string names[] = {vhdl_EscapeText(library), vhdl_EscapeText(vhdl_SimpleName(inEntity)),
                           vhdl_EscapeText(inLatestArchitecture)};
    fprintf(mStream, "theIndex = KORVA_FindCatalogModel(\"%s\", \"%s\", \"%s\");\n",
            names[0].c_str(), names[1].c_str(), names[2].c_str());
    // An index of -1 means that no model was found. The doubled percent sign becomes a single one
    // in the output, so the library, entity and unit are filled in now and the instance's name at
    // run time.
    fprintf(mStream,
            "if (theIndex == -1) {\nKORVA_VHDL_Error(\"unable to find library '%s' entity '%s' "
            "unit '%s' for instance '%%s'\\n\", inHierName);\nreturn false;\n}\n",
            names[0].c_str(), names[1].c_str(), names[2].c_str());
    fprintf(mStream,
            "if (!KORVA_GetCatalogModelCallbacks(theIndex, &cb%s) || (cb%s == NULL)) {\nreturn "
            "false;\n}\n",
            entity, entity);
    // The callback is tested before it is called. The outInstance pointer is handed on as
    // received, so it is the callee that stores the new instance.
    fprintf(mStream,
            "if ((cb%s->mElaborate == NULL) || !cb%s->mElaborate(outInstance, inHierName, "
            "inStamp)) {\nKORVA_VHDL_Error(\"unable to elaborate instance '%s'\\n\");\nreturn "
            "false;\n}\nreturn true;\n}\n",
            entity, entity, entity);
    fprintf(mStream, "const char *%s_%s_GetPortName(short inIndex)\n{\n", library, entity);
    WritePortNameSwitch(inEntity);
    fprintf(mStream, "}\nvoid %s_%s_InitStaticGenericPort(void)\n{\n", library, entity);
    WriteStaticsReset(inEntity, entity);
    // A generic's value may arrive as a long, a double or a pointer. The casts below silence
    // warnings for parameters that a given entity does not use. No return is written after the
    // body, so WriteSetGenericBody has to supply it.
    fprintf(mStream,
            "}\nshort %s_%s_SetGeneric(const char *inHierName, const char *inName, const char "
            "*inType, int32_t inLong, double inDouble, void *inVoid)\n{\n",
            library, entity);
    fputs("(void)inLong;\n(void)inDouble;\n(void)inVoid;\n", mStream);
    WriteSetGenericBody(inEntity, entity);
    fprintf(mStream,
            "}\nshort %s_%s_SetPort(short inLang, const char *inHierName, const char *inName, "
            "const char *inType, const char *inActualName, void *inValue, int32_t inLong, double "
            "inDouble, short inFlags, short inMode)\n{\n",
            library, entity);
    fputs("(void)inActualName;\n(void)inValue;\n(void)inLong;\n(void)inDouble;\n(void)inMode;\n"
          "(void)inType;\n",
          mStream);
    // A port set from another language without any flag is marked foreign. A VHDL caller keeps
    // PORT_FLAG_NONE, and a flag that is already set is kept for every language. This must precede
    // the body, which works with the adjusted flag.
    fputs("if ((inLang != LANG_VHDL) && (inFlags == PORT_FLAG_NONE)) {\n"
          "inFlags = PORT_FLAG_FOREIGN;\n}\n",
          mStream);
    WriteSetPortBody(inEntity, entity);
    fprintf(mStream,
            "}\nshort %s_%s_InstantiateUnmappedPort(const char *inHierName)\n{\nconst char "
            "*theHashName = NULL;\n(void)theHashName;\n(void)inHierName;\n",
            library, entity);
    // The architecture's creator calls this function directly, without passing through the
    // entity's Elaborate, so the tolerances are instantiated in both places.
    WriteDotIntegToleranceInstantiation(library, entity, inTolerances);
    WriteUnmappedPortInstantiation(inEntity, entity);
    fputs("return true;\n}\n", mStream);
}

// The configuration's export only forwards its arguments to the Elaborate function that the block
// configuration selects, and returns that function's result.
void VHDL_Compiler::WriteConfigurationElaborate(vifNode inConfiguration) {
    vhdl_CheckNodeKind(inConfiguration, va_configuration_decl, VHDL_HERE);
    const char *library = mCurrentLibrary->mName.c_str();
    std::string entity =
        vhdl_EncodeIdentifier(vhdl_SimpleName(vifGet_has_entity_name(inConfiguration)));
    std::string configuration = vhdl_EncodeIdentifier(vhdl_SimpleName(inConfiguration));
    // Library WORK and entity Amp give "work_amp.hpp".
    std::string include = vhdl_Lower(mCurrentLibrary->mName + "_" + entity) + ".hpp";
    RecordInclude(include.c_str());
    // The library's namespace is closed around the include and opened again afterwards. Otherwise
    // the declarations of the included header would be nested inside this namespace.
    Print(mHeaderStream, "}\n#include \"%s\"\nnamespace %s\n{\n", include.c_str(), library);
    Print(mHeaderStream,
          "extern \"C\" %s_export short %s_%s_%s_Elaborate(T_Z3AVHandle *, const char *, "
          "int32_t);\n",
          mBaseName.c_str(), library, entity.c_str(), configuration.c_str());
    mStream = mFragments[1];
    // The statement is left open after "return ". ApplyBlockConfiguration has to write just the
    // front of the function's name, and the last line adds "Elaborate" with the arguments: a front
    // of work_rtl_cfg_ gives a call to work_rtl_cfg_Elaborate. Nothing else may be written to this
    // stream in between.
    fprintf(mStream,
            "short %s_%s_%s_Elaborate(T_Z3AVHandle *outInstance, const char *inHierName, int32_t "
            "inStamp)\n{\nreturn ",
            library, entity.c_str(), configuration.c_str());
    ApplyBlockConfiguration(vifGet_has_config(inConfiguration), configuration.c_str());
    fputs("Elaborate(outInstance, inHierName, inStamp);\n}\n", mStream);
}

// Writes what one statement adds to ElaborateConfiguration. The text goes into the body of that
// function and uses its inHierName and inStamp, so it cannot be placed elsewhere.
void VHDL_Compiler::WriteStatementElaboration(vifNode inStatement, vifNode inConfiguration,
                                              vifList inItems) {
    switch (vif_KindOf(inStatement)) {
    case va_block_stm:
        WriteBlockElaboration(inStatement, inConfiguration, inItems);
        return;
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
        WriteSliceIndexBindings(inStatement);
        WriteInstantiation(inStatement, inConfiguration, inItems);
        return;
    case va_generate_stm:
        // The generate statement is elaborated by a function named after its label, so label g
        // gives g_Elaborate. A false result makes the whole instance fail.
        fprintf(mStream, "if (!%s_Elaborate(inHierName, inStamp)) {\n",
                vhdl_GeneratedName(vifGet_has_label(inStatement)));
        fputs("KORVA_VHDL_Error(\"unable to elaborate generate instance '%s' \\n\", "
              "inHierName);\nreturn false;\n}\n",
              mStream);
        return;
    case va_process_stm:
        // A process first elaborates its own declarations, with the process as their owner, and
        // then falls through to be counted like the other concurrent statements.
        units_ForEach(vifGet_has_decl_s(inStatement),
                      [&](vifNode inItem) { WriteDeclarationElaboration(inItem, inStatement); });
        [[fallthrough]];
    case va_concurrent_assertion_stm:
    case va_concurrent_proc_call_stm:
    case va_conditional_signal_assign_stm:
    case va_selected_signal_assign_stm:
    case va_concurrent_break_stm:
        // One count is written for each statement, so two processes and one concurrent assertion
        // give three calls.
        fputs("Z3AV_ProcessCount(Z3AV_VHDL);\n", mStream);
        return;
    // Nothing is written here for simultaneous statements; Elaborate covers them through
    // WriteSimultaneousStatementsLink.
    case va_break_stm:
    case va_simple_simultaneous_stm:
    case va_simultaneous_case_stm:
    case va_simultaneous_if_stm:
    case va_simultaneous_null_stm:
    case va_simultaneous_procedural_stm:
        return;
    default:
        vhdl_FailBadNode(inStatement, VHDL_HERE);
    }
}
