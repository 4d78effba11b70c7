// The three analog entry points every unit carries: AmsLink once when the solver matrix is
// linked, AmsBim for every Newton iteration and AC or noise frequency, AmsConverge when
// convergence is tested. An architecture gets the members and their exports, a configured
// variant only the exports, an entity and a configuration exports that forward. The members
// declare the locals the analog writers use by name and reach the used packages, the component
// instances and the hidden attribute-model instances.
//
// The kernel hands the row cursor over as a pointer; the members walk it through a pointer to
// that pointer, as the package entry points do.
#include <cstdio>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// Generates the C++ text of the analog entry points from one table of signatures and argument
// lists, so that a member, its export, the forwarding exports and the calls to instances agree on
// their parameters. The enumerators index that table and have to stay in its order. Unless a
// variant is given, an architecture writer emits the member first, with the equations ahead of the
// nested statements and the attribute models last, and then the export. The statement walk
// descends into blocks and writes calls through the cb pointers of the instances. In the generated
// members theOk gathers failures and ioExpRow is the row cursor.
enum AnalogEntry { kLink, kBim, kConverge };

// The fields are pasted into the generated text as they stand, so their punctuation matters.
// mForward brings both of its parentheses, while mInstanceArguments starts with a comma and brings
// only the closing one, because the caller has already written the opening one and the handle. A
// changed parameter has to be changed in every field that spells the list, the types-only
// mDeclaration included.
struct AnalogEntryText {
    const char *mName;
    const char *mMemberHead; // after "short <Class>::"
    const char *mExportHead; // after "short <lib>_<wrap>_"
    const char *mDeclaration;
    const char *mMemberCall;        // the call of the member from the export
    const char *mForward;           // the arguments of a forwarding export
    const char *mInstanceArguments; // after the instance handle
    const char *mVerb;
};

// Exports and members differ in their types, and the argument lists bridge the gap. An export
// receives the cursor as int32_t * and passes &ioExpRow to a member that expects int32_t **; a
// member calling an instance's entry goes back with *ioExpRow. The analysis is likewise cast to
// ANALYSISTYPE on the way in and to int32_t on the way out.
const AnalogEntryText kAnalogEntries[] = {
    {"AmsLink", "AmsLink(long inStamp, int32_t **ioExpRow)",
     "AmsLink(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioExpRow)",
     "AmsLink(T_Z3AVHandle, int32_t, int32_t *)", "AmsLink(inStamp, &ioExpRow)",
     "(inInstance, inStamp, ioExpRow)", ", inStamp, *ioExpRow)", "link"},
    {"AmsBim", "AmsBim(long inStamp, TRANS_PARAM_BIM *inBim, int32_t **ioExpRow)",
     "AmsBim(T_Z3AVHandle inInstance, int32_t inStamp, TRANS_PARAM_BIM *inBim, int32_t "
     "*ioExpRow)",
     "AmsBim(T_Z3AVHandle, int32_t, TRANS_PARAM_BIM *, int32_t *)",
     "AmsBim(inStamp, inBim, &ioExpRow)", "(inInstance, inStamp, inBim, ioExpRow)",
     ", inStamp, inBim, *ioExpRow)", "bim"},
    {"AmsConverge",
     "AmsConverge(long inStamp, int32_t **ioExpRow, double *ires, unsigned char *ioFv, "
     "ANALYSISTYPE inAnalysis)",
     "AmsConverge(T_Z3AVHandle inInstance, int32_t inStamp, int32_t *ioExpRow, double *ires, "
     "uint8_t *ioFv, int32_t inAnalysis)",
     "AmsConverge(T_Z3AVHandle, int32_t, int32_t *, double *, uint8_t *, int32_t)",
     "AmsConverge(inStamp, &ioExpRow, ires, ioFv, static_cast<ANALYSISTYPE>(inAnalysis))",
     "(inInstance, inStamp, ioExpRow, ires, ioFv, inAnalysis)",
     ", inStamp, *ioExpRow, ires, ioFv, static_cast<int32_t>(inAnalysis))", "check convergence of"},
};

// The context items are reached through the unit's root node, not through the unit itself, so an
// entity and its architecture have to be asked separately.
vifList analog_ContextClause(vifNode inUnit) {
    return vifGet_has_import_s(vifGet_has_root(inUnit));
}

} // namespace

// Writes the declaration to the header stream and the body to whatever mStream points at, which
// the architecture writers set beforehand. For library work and unit rtl the link export is
// work_rtl_AmsLink; a variant encoded as fast makes it work_rtl_fast_AmsLink.
void VHDL_Compiler::WriteAnalogExport(vifNode inUnit, vifNode inVariant, int inEntry) {
    const AnalogEntryText &text = kAnalogEntries[inEntry];
    const char *library = mCurrentLibrary->mName.c_str();
    std::string wrap = vhdl_GeneratedName(inUnit);
    if (inVariant != kVifNullNode)
        wrap += "_" + vhdl_EncodeIdentifier(vhdl_SimpleName(inVariant));
    Print(mHeaderStream, "extern \"C\" %s_export short %s_%s_%s;\n", mBaseName.c_str(), library,
          wrap.c_str(), text.mDeclaration);
    fprintf(mStream, "short %s_%s_%s\n{\n", library, wrap.c_str(), text.mExportHead);
    if (inVariant == kVifNullNode) {
        fprintf(mStream, "%s *theInstance = static_cast<%s*>(inInstance);\n", wrap.c_str(),
                wrap.c_str());
        // The && tests the handle before the member is called and reduces the result to 0 or 1.
        // The member gets the address of the export's own parameter, so the rows it steps over
        // move that copy and not the caller's pointer.
        fprintf(mStream, "return (theInstance != NULL) && theInstance->%s;\n", text.mMemberCall);
    } else {
        // The call goes to the architecture's plain export, under the library that the lookup
        // gives for the entity's simple name, which need not be the library being written. The
        // handle is passed on untested, because the null test is made in the export that is
        // called.
        std::string entity = vhdl_SimpleName(vifGet_has_entity_name(inUnit));
        fprintf(mStream, "return %s_%s_%s%s;\n", LookUpComponentLibrary(entity.c_str(), true),
                vhdl_GeneratedName(inUnit), text.mName, text.mForward);
    }
    fputs("}\n", mStream);
}

// Writes the link member, which also gathers the characteristic counts, and then the export. The
// equation writers come in the same sequence here as in the other two members: port through
// quantities, through quantities, couplings, attributes, spectrum and noise sources, across
// quantities, simultaneous statements. As the generated code walks one row cursor, a change of
// order in one member has to be made in all three.
void VHDL_Compiler::WriteArchitectureAmsLink(vifNode inUnit, vifNode inVariant,
                                             StatementList &inStatements,
                                             AmsAttributes &inAttributes,
                                             TerminalTable &inTerminals,
                                             TerminalTable &inPortTerminals, BreakList &inBreaks) {
    vhdl_CheckNodeKind(inUnit, va_architecture_body, VHDL_HERE);
    // The writers called from here on print to mStream, so the fragment has to be selected before
    // the first of them runs, for a variant as well.
    mStream = mFragments[1];
    if (inVariant == kVifNullNode) {
        vifNode entity = vifGet_has_entity_name(inUnit);
        const char *unitClass = vhdl_GeneratedName(inUnit);
        fprintf(mStream, "short %s::%s\n{\n", unitClass, kAnalogEntries[kLink].mMemberHead);
        fputs("short theOk = 1;\nint32_t *theSauvExpRow = NULL;\nint32_t *theSauvPortExpRow = "
              "NULL;\nint32_t *thePortExpRow = NULL;\nint32_t *theTermSauvExpRow = NULL;\nlong "
              "theIfCaseExpCount = 0;\nlong theCounter = 0;\nshort thePlusStm = 0;\n"
              "STD_STANDARD_CHARACTERISTIC theCharac = { 0, 0, 0, 0, 0 };\n",
              mStream);
        // Which of these names the later writers use depends on the unit, so the casts to void
        // keep the C++ compiler from warning about those that a given design leaves unused.
        fputs("(void)inStamp;\n(void)ioExpRow;\n(void)theSauvExpRow;\n(void)theSauvPortExpRow;\n"
              "(void)thePortExpRow;\n(void)theTermSauvExpRow;\n(void)theIfCaseExpCount;\n"
              "(void)theCounter;\n(void)thePlusStm;\n",
              mStream);
        units_ForEach(analog_ContextClause(inUnit),
                      [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_AMS_LINK, inItem); });
        WriteUseClauses(PHASE_AMS_LINK, inUnit);
        // The list starts empty for each member and is handed to the quantity writers in turn, so
        // nothing in it carries over from one entry point to the next.
        ToleranceList tolerances;
        WritePortThroughQuantities(inUnit, SECTION_ANALOG, PHASE_AMS_LINK, inPortTerminals,
                                   tolerances);
        WriteThroughQuantities(SECTION_ANALOG, PHASE_AMS_LINK, inTerminals, inUnit, tolerances);
        WriteSpiceCouplingLink(inPortTerminals);
        WriteSpiceCouplingLink(inTerminals);
        WriteQuantityAttributes(SECTION_ANALOG, inAttributes, tolerances, inBreaks);
        WriteSpectrumSourceQuantities(SECTION_ANALOG, PHASE_AMS_LINK, inUnit, tolerances);
        WriteNoiseSourceQuantities(SECTION_ANALOG, PHASE_AMS_LINK, inUnit, tolerances);
        WriteAcrossQuantities(SECTION_ANALOG, PHASE_AMS_LINK, inUnit, tolerances);
        WriteCharacteristicCounts(entity);
        WriteCharacteristicCounts(inUnit);
        WriteSimultaneousStatementsLink(SECTION_ANALOG, inUnit, inStatements);
        bool generate = false;
        units_ForEach(vifGet_has_stm_s(inUnit), [&](vifNode inStatement) {
            // The call stands on the left of the || on purpose. With the operands swapped, the
            // first generate statement would make generate true and the short circuit would leave
            // the link calls of all later statements unwritten.
            generate = WriteStatementsAmsLink(inStatement) || generate;
        });
        // The check of the characteristic numbers is written only when the walk met no generate
        // statement, not even one nested in a block. The generated &= still makes the call after
        // an earlier failure, but its result cannot bring theOk back from 0 to 1.
        if (!generate)
            fprintf(mStream,
                    "theOk &= STD_STANDARD_CharacteristicNumber(mInstanceName, \"%s\", \"%s\", "
                    "theCharac, theOk);\n",
                    vhdl_GeneratedName(entity), unitClass);
        WriteAttributeModelsAmsLink(inAttributes);
        fputs("return theOk;\n}\n", mStream);
    }
    WriteAnalogExport(inUnit, inVariant, kLink);
}

// Writes the member that loads the matrix, then the export. Refreshing code is emitted ahead of
// the equation writers, so that at run time it has been executed before the equations are
// evaluated.
void VHDL_Compiler::WriteArchitectureAmsBim(vifNode inUnit, vifNode inVariant,
                                            StatementList &inStatements,
                                            AmsAttributes &inAttributes, TerminalTable &inTerminals,
                                            TerminalTable &inPortTerminals, BreakList &inBreaks) {
    vhdl_CheckNodeKind(inUnit, va_architecture_body, VHDL_HERE);
    mStream = mFragments[1];
    if (inVariant == kVifNullNode) {
        vifNode entity = vifGet_has_entity_name(inUnit);
        fprintf(mStream, "short %s::%s\n{\n", vhdl_GeneratedName(inUnit),
                kAnalogEntries[kBim].mMemberHead);
        // The later writers always refer to vt, and the choice of array is made once here: in AC
        // and noise analysis vt points at vtdc, in every other analysis at the vt of inBim.
        // Generated expressions therefore need no test of their own for the frequency domain.
        fputs("const ANALYSISTYPE theAnalysis = "
              "static_cast<ANALYSISTYPE>(inBim->mAnalysis);\nconst bool theFrequencyDomain "
              "= ((theAnalysis == ANALYSIS_AC) || (theAnalysis == ANALYSIS_NOISE));\nshort theOk "
              "= 1;\nint32_t *theSauvExpRow = NULL;\nint32_t *theSauvPortExpRow = NULL;\nint32_t "
              "*thePortExpRow = NULL;\nint32_t *theTermSauvExpRow = NULL;\nlong theCounter = "
              "0;\ndouble *vt = (theFrequencyDomain ? inBim->vtdc : inBim->vt);\ndouble "
              "*vt_react = inBim->vt_react;\ndouble *vtm1 = inBim->vtm1;\ndouble *ires = "
              "inBim->ires;\ndouble theDelayedTime = 0.0;\n",
              mStream);
        fputs("(void)inStamp;\n(void)ioExpRow;\n(void)theSauvExpRow;\n(void)theSauvPortExpRow;\n"
              "(void)thePortExpRow;\n(void)theTermSauvExpRow;\n(void)theCounter;\n(void)vt;\n"
              "(void)vt_react;\n(void)vtm1;\n(void)ires;\n(void)theDelayedTime;\n",
              mStream);
        // In a transient analysis the flag of each break element, such as mB12 for generated index
        // 12, is cleared while Z3AV_GetAnalogBreak reports no break. This comes first so that the
        // code below sees the cleared flags. Without break elements the whole test is left out.
        if (!inBreaks.empty()) {
            fputs("if (theAnalysis == ANALYSIS_TRAN) {\nif (!Z3AV_GetAnalogBreak()) {\n", mStream);
            for (const BreakEntry &entry : inBreaks)
                fprintf(mStream, "mB%ld = false;\n",
                        static_cast<long>(vhdl_GeneratedIndex(entry.mElement)));
            fputs("}\n}\n", mStream);
        }
        // The entity's context clause comes before the architecture's own, since in VHDL an
        // architecture also sees what its entity's clause makes visible.
        units_ForEach(analog_ContextClause(entity),
                      [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_AMS_BIM, inItem); });
        units_ForEach(analog_ContextClause(inUnit),
                      [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_AMS_BIM, inItem); });
        WriteUseClauses(PHASE_AMS_BIM, inUnit);
        // These four writers put out the updates of the attribute values, the entity, the
        // architecture and the previous values of breaks. They stay above the quantity writers,
        // whose generated code runs after them in each evaluation.
        WriteAttributeValueUpdates(inUnit, inAttributes, false, true);
        WriteAmsBimUpdates(entity, true);
        WriteAmsBimUpdates(inUnit, true);
        WriteBreakPreviousValues(inUnit, inBreaks, true);
        ToleranceList tolerances;
        WritePortThroughQuantities(inUnit, SECTION_ANALOG, PHASE_AMS_BIM, inPortTerminals,
                                   tolerances);
        WriteThroughQuantities(SECTION_ANALOG, PHASE_AMS_BIM, inTerminals, inUnit, tolerances);
        WriteSpiceCouplingBim(inPortTerminals);
        WriteSpiceCouplingBim(inTerminals);
        WriteDelayedQuantityHistories(1, inAttributes);
        WriteAboveCalls(1);
        WriteQuantityAttributesLoad(PHASE_AMS_BIM, inAttributes, inBreaks);
        WriteSpectrumSourceQuantities(SECTION_ANALOG, PHASE_AMS_BIM, inUnit, tolerances);
        WriteNoiseSourceQuantities(SECTION_ANALOG, PHASE_AMS_BIM, inUnit, tolerances);
        WriteAcrossQuantities(SECTION_ANALOG, PHASE_AMS_BIM, inUnit, tolerances);
        // The statement list is gone through twice, first with 0 and then with 1. The convergence
        // member makes the same two passes in the same order, and the two have to stay in step.
        WriteSimultaneousStatementsBim(0, inStatements);
        WriteSimultaneousStatementsBim(1, inStatements);
        // Whether a generate statement was met matters only to the characteristic check of the
        // link member, so the wrapper used here drops that result.
        units_ForEach(vifGet_has_stm_s(inUnit),
                      [&](vifNode inStatement) { WriteStatementsAmsBim(inStatement); });
        WriteAttributeModelsAmsBim(inAttributes);
        fputs("return theOk;\n}\n", mStream);
    }
    WriteAnalogExport(inUnit, inVariant, kBim);
}

// Writes the convergence member and its export. It has no inBim, so it declares none of the
// solution arrays that the load member takes from there; ires, ioFv and the analysis arrive as
// parameters.
void VHDL_Compiler::WriteArchitectureAmsConverge(
    vifNode inUnit, vifNode inVariant, StatementList &inStatements, AmsAttributes &inAttributes,
    TerminalTable &inTerminals, TerminalTable &inPortTerminals, BreakList &inBreaks) {
    vhdl_CheckNodeKind(inUnit, va_architecture_body, VHDL_HERE);
    mStream = mFragments[1];
    if (inVariant == kVifNullNode) {
        vifNode entity = vifGet_has_entity_name(inUnit);
        fprintf(mStream, "short %s::%s\n{\nshort theOk = 1;\n", vhdl_GeneratedName(inUnit),
                kAnalogEntries[kConverge].mMemberHead);
        fputs("(void)inStamp;\n(void)ioExpRow;\n(void)ires;\n(void)ioFv;\n(void)inAnalysis;\n",
              mStream);
        units_ForEach(analog_ContextClause(entity),
                      [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_AMS_CONVERGE, inItem); });
        units_ForEach(analog_ContextClause(inUnit),
                      [&](vifNode inItem) { WriteUsedPackageCalls(PHASE_AMS_CONVERGE, inItem); });
        WriteUseClauses(PHASE_AMS_CONVERGE, inUnit);
        ToleranceList tolerances;
        WritePortThroughQuantities(inUnit, SECTION_ANALOG, PHASE_AMS_CONVERGE, inPortTerminals,
                                   tolerances);
        WriteThroughQuantities(SECTION_ANALOG, PHASE_AMS_CONVERGE, inTerminals, inUnit, tolerances);
        WriteSpiceCouplingConverge(inPortTerminals);
        WriteSpiceCouplingConverge(inTerminals);
        // The same writer serves the load and the convergence member, and the phase argument alone
        // selects which text it puts out.
        WriteQuantityAttributesLoad(PHASE_AMS_CONVERGE, inAttributes, inBreaks);
        WriteSpectrumSourceQuantities(SECTION_ANALOG, PHASE_AMS_CONVERGE, inUnit, tolerances);
        WriteNoiseSourceQuantities(SECTION_ANALOG, PHASE_AMS_CONVERGE, inUnit, tolerances);
        WriteAcrossQuantities(SECTION_ANALOG, PHASE_AMS_CONVERGE, inUnit, tolerances);
        WriteSimultaneousStatementsConverge(0, inStatements);
        WriteSimultaneousStatementsConverge(1, inStatements);
        units_ForEach(vifGet_has_stm_s(inUnit),
                      [&](vifNode inStatement) { WriteStatementsAmsConverge(inStatement); });
        WriteAttributeModelsAmsConverge(inAttributes);
        fputs("return theOk;\n}\n", mStream);
    }
    WriteAnalogExport(inUnit, inVariant, kConverge);
}

// Writes an entity's export, which reaches the architecture through the pointer cb followed by the
// entity's name. Unlike the architecture and configuration writers it selects no fragment and
// declares nothing in the header, so the caller has to have set mStream.
void VHDL_Compiler::WriteInstanceAmsEntry(vifNode inEntity, int inEntry) {
    vhdl_CheckNodeKind(inEntity, va_entity_decl, VHDL_HERE);
    const AnalogEntryText &text = kAnalogEntries[inEntry];
    const char *entity = vhdl_GeneratedName(inEntity);
    fprintf(mStream, "short %s_%s_%s\n{\n", mCurrentLibrary->mName.c_str(), entity,
            text.mExportHead);
    // The generated test checks the pointer before the entry behind it, and both before the call.
    // For entity counter and the link entry it reads cbcounter == NULL, then cbcounter->mAmsLink
    // == NULL; either one reports an error and returns false, which is 0 in a short.
    fprintf(mStream, "if ((cb%s == NULL) || (cb%s->m%s == NULL)) {\n", entity, entity, text.mName);
    fprintf(mStream, "KORVA_VHDL_Error(\"unable to %s instance '%s'\\n\");\nreturn false;\n}\n",
            text.mVerb, entity);
    fprintf(mStream, "return cb%s->m%s%s;\n}\n", entity, text.mName, text.mForward);
}

void VHDL_Compiler::WriteInstanceAmsLink(vifNode inEntity) {
    WriteInstanceAmsEntry(inEntity, kLink);
}

void VHDL_Compiler::WriteInstanceAmsBim(vifNode inEntity) {
    WriteInstanceAmsEntry(inEntity, kBim);
}

void VHDL_Compiler::WriteInstanceAmsConverge(vifNode inEntity) {
    WriteInstanceAmsEntry(inEntity, kConverge);
}

// Writes an export that hands its arguments to the unit chosen by the configuration. For library
// work, entity counter and configuration cfg the link export is work_counter_cfg_AmsLink.
void VHDL_Compiler::WriteConfigurationAmsEntry(vifNode inConfiguration, int inEntry) {
    vhdl_CheckNodeKind(inConfiguration, va_configuration_decl, VHDL_HERE);
    const AnalogEntryText &text = kAnalogEntries[inEntry];
    const char *library = mCurrentLibrary->mName.c_str();
    std::string entity =
        vhdl_EncodeIdentifier(vhdl_SimpleName(vifGet_has_entity_name(inConfiguration)));
    std::string configuration = vhdl_EncodeIdentifier(vhdl_SimpleName(inConfiguration));
    Print(mHeaderStream, "extern \"C\" %s_export short %s_%s_%s_%s;\n", mBaseName.c_str(), library,
          entity.c_str(), configuration.c_str(), text.mDeclaration);
    mStream = mFragments[1];
    fprintf(mStream, "short %s_%s_%s_%s\n{\nreturn ", library, entity.c_str(),
            configuration.c_str(), text.mExportHead);
    // The return statement is still open at this point. ApplyBlockConfiguration has to put the
    // front part of the callee's name into mStream, and the next print adds the entry name and the
    // arguments. Anything else printed in between would end up inside the call.
    ApplyBlockConfiguration(vifGet_has_config(inConfiguration), nullptr);
    fprintf(mStream, "%s%s;\n}\n", text.mName, text.mForward);
}

void VHDL_Compiler::WriteConfigurationAmsLink(vifNode inConfiguration) {
    WriteConfigurationAmsEntry(inConfiguration, kLink);
}

void VHDL_Compiler::WriteConfigurationAmsBim(vifNode inConfiguration) {
    WriteConfigurationAmsEntry(inConfiguration, kBim);
}

void VHDL_Compiler::WriteConfigurationAmsConverge(vifNode inConfiguration) {
    WriteConfigurationAmsEntry(inConfiguration, kConverge);
}

// Writes the calls for one concurrent statement and tells whether it is, or holds, a generate
// statement. A block has no entry of its own: its statements are written in place into the
// enclosing member.
bool VHDL_Compiler::WriteStatementsAmsEntry(vifNode inStatement, int inEntry) {
    switch (vif_KindOf(inStatement)) {
    case va_block_stm: {
        bool generate = false;
        units_ForEach(vifGet_has_stm_s(inStatement), [&](vifNode inNested) {
            // The recursion comes before the || so that the statements after a generate are still
            // written.
            generate = WriteStatementsAmsEntry(inNested, inEntry) || generate;
        });
        return generate;
    }
    case va_comp_instantiate_stm:
    case va_entity_instantiate_stm:
        WriteComponentAmsEntry(inStatement, inEntry);
        return false;
    case va_generate_stm:
        if (inEntry == kLink)
            WriteGenerateAmsLinkCall(inStatement);
        else if (inEntry == kBim)
            WriteGenerateAmsBimCall(inStatement);
        else
            WriteGenerateAmsConvergeCall(inStatement);
        return true;
    // These kinds add no call to an instance. Simultaneous statements get their equations from the
    // collected statement list instead, so writing something for them here would count them twice.
    // A kind missing from the switch ends in the failure below, so a new one has to be listed.
    case va_concurrent_assertion_stm:
    case va_concurrent_proc_call_stm:
    case va_conditional_signal_assign_stm:
    case va_process_stm:
    case va_selected_signal_assign_stm:
    case va_break_stm:
    case va_concurrent_break_stm:
    case va_simple_simultaneous_stm:
    case va_simultaneous_case_stm:
    case va_simultaneous_if_stm:
    case va_simultaneous_null_stm:
    case va_simultaneous_procedural_stm:
        return false;
    default:
        vhdl_FailBadNode(inStatement, VHDL_HERE);
    }
}

bool VHDL_Compiler::WriteStatementsAmsLink(vifNode inStatement) {
    return WriteStatementsAmsEntry(inStatement, kLink);
}

void VHDL_Compiler::WriteStatementsAmsBim(vifNode inStatement) {
    WriteStatementsAmsEntry(inStatement, kBim);
}

void VHDL_Compiler::WriteStatementsAmsConverge(vifNode inStatement) {
    WriteStatementsAmsEntry(inStatement, kConverge);
}

// Writes the call of one component's entry, with the label serving both as the handle and as the
// tail of the cb name. A null handle reports an error and clears theOk, yet the member goes on to
// the next statement, so one run can report several components.
void VHDL_Compiler::WriteComponentAmsEntry(vifNode inInstantiation, int inEntry) {
    const AnalogEntryText &text = kAnalogEntries[inEntry];
    const char *label = vhdl_GeneratedName(vifGet_has_label(inInstantiation));
    fprintf(mStream, "if (%s != NULL) {\n", label);
    // For label U1 and the link entry this gives theOk &= (cbU1->mAmsLink != NULL) &&
    // cbU1->mAmsLink(U1, inStamp, *ioExpRow). The && turns any nonzero result into 1, so a return
    // of 2 does not clear theOk. The cursor goes by value, so the component cannot move the
    // member's own.
    fprintf(mStream, "theOk &= (cb%s->m%s != NULL) && cb%s->m%s(%s%s;\n", label, text.mName, label,
            text.mName, label, text.mInstanceArguments);
    fprintf(mStream,
            "} else {\nKORVA_VHDL_Error(\"unable to %s component '%s'\\n\");\ntheOk = 0;\n}\n",
            text.mVerb, label);
}

void VHDL_Compiler::WriteComponentAmsLink(vifNode inInstantiation) {
    WriteComponentAmsEntry(inInstantiation, kLink);
}

void VHDL_Compiler::WriteComponentAmsBim(vifNode inInstantiation) {
    WriteComponentAmsEntry(inInstantiation, kBim);
}

void VHDL_Compiler::WriteComponentAmsConverge(vifNode inInstantiation) {
    WriteComponentAmsEntry(inInstantiation, kConverge);
}

// Attribute uses that have no model instance are skipped. For the others the handle is mI_ and the
// callback pointer cb, each followed by the generated name of the attribute reference.
void VHDL_Compiler::WriteAttributeModelsAmsLink(AmsAttributes &inAttributes) {
    for (const AmsAttribute &use : inAttributes) {
        if (!IsAttributeModel(use))
            continue;
        const char *name = vhdl_GeneratedName(use.mReference);
        // The terms of the || run from left to right, so the handle, the pointer and the entry are
        // tested before the call. A failing call takes the same branch as a missing instance: an
        // error and theOk set to false.
        fprintf(mStream,
                "if ((mI_%s == NULL) || (cb%s == NULL) || (cb%s->mAmsLink == NULL) || "
                "!cb%s->mAmsLink(mI_%s, inStamp, *ioExpRow)) {\n",
                name, name, name, name, name);
        fprintf(mStream,
                "KORVA_VHDL_Error(\"unable to link component '%s'\\n\");\ntheOk = false;\n}\n",
                name);
    }
}

// Follows the pattern of the link calls, with inBim as the extra argument.
void VHDL_Compiler::WriteAttributeModelsAmsBim(AmsAttributes &inAttributes) {
    for (const AmsAttribute &use : inAttributes) {
        if (!IsAttributeModel(use))
            continue;
        const char *name = vhdl_GeneratedName(use.mReference);
        fprintf(mStream,
                "if ((mI_%s == NULL) || (cb%s == NULL) || (cb%s->mAmsBim == NULL) || "
                "!cb%s->mAmsBim(mI_%s, inStamp, inBim, *ioExpRow)) {\n",
                name, name, name, name, name);
        fprintf(mStream,
                "KORVA_VHDL_Error(\"unable to bim component '%s'\\n\");\ntheOk = false;\n}\n",
                name);
    }
}

// Here the call is kept apart from the null tests, unlike in the link and load writers, because a
// model that has not converged is a normal outcome. It clears theOk without a message; only a
// missing instance or entry is reported as an error.
void VHDL_Compiler::WriteAttributeModelsAmsConverge(AmsAttributes &inAttributes) {
    for (const AmsAttribute &use : inAttributes) {
        if (!IsAttributeModel(use))
            continue;
        const char *name = vhdl_GeneratedName(use.mReference);
        fprintf(mStream,
                "if ((mI_%s == NULL) || (cb%s == NULL) || (cb%s->mAmsConverge == NULL)) {\n", name,
                name, name);
        fprintf(mStream,
                "KORVA_VHDL_Error(\"unable to check convergence of component '%s'\\n\");\ntheOk = "
                "false;\n}\nelse {\n",
                name);
        // The result is and-ed in as it comes, with no && to reduce it, so an entry has to return
        // 1 for success. The exports written for architectures do so.
        fprintf(mStream,
                "theOk &= cb%s->mAmsConverge(mI_%s, inStamp, *ioExpRow, ires, ioFv, "
                "static_cast<int32_t>(inAnalysis));\n}\n",
                name, name);
    }
}
