// STANDIN: writers that later generator work builds, each in its least form so that units
// without the construct generate and build: collectors gather nothing and writers write nothing,
// so that a type or subprogram left out fails the unit's build where it is used; a unit holding
// a construct that would simulate without its code (instances, blocks, generate statements,
// analog objects, composite, access and file types) is refused instead. Each is marked with the
// area that builds it.
#include <cstdio>
#include <string>

#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"
#include "libvhdl/units.h"

namespace {

[[noreturn]] void standin_Refuse(vifNode inNode, const char *inWhat) {
    vhdl_FailUnsupported(inNode, (std::string(inWhat) + " not yet supported").c_str());
}

} // namespace

// STANDIN: built with the implicit signals of 'DELAYED.
void VHDL_Compiler::CollectDelayedSignals(vifNode, AmsAttributes &, DriverGroups &,
                                          SensitivityMap &) {}
void VHDL_Compiler::WriteDelayedSignal(EntryPhase, vifNode, AmsAttributes &) {}
void VHDL_Compiler::WriteDelayedSignalCode(vifNode, AmsAttributes &) {}
void VHDL_Compiler::WriteDelayedSignalMembers(vifNode, AmsAttributes &) {}

// STANDIN: built with the type conversion functions of subprograms.
void VHDL_Compiler::WriteTypeConversionFunctions() {}

// STANDIN: built with component and entity instances.
void VHDL_Compiler::CheckActualsAtFinalize(vifNode) {}
void VHDL_Compiler::WriteAttributeModelInstances(AmsAttributes &) {}
void VHDL_Compiler::WriteInstantiation(vifNode inNode, vifNode, vifList) {
    standin_Refuse(inNode, "component and entity instances");
}
void VHDL_Compiler::WriteSliceIndexBindings(vifNode) {}

// STANDIN: built with blocks and generate statements.
void VHDL_Compiler::WriteBlockConfigurationDeclarations(vifNode inNode, vifNode) {
    standin_Refuse(inNode, "block statements");
}
void VHDL_Compiler::WriteBlockElaboration(vifNode inNode, vifNode, vifList) {
    standin_Refuse(inNode, "block statements");
}
void VHDL_Compiler::WriteGenerateAmsBimCall(vifNode) {}
void VHDL_Compiler::WriteGenerateAmsConvergeCall(vifNode) {}
void VHDL_Compiler::WriteGenerateAmsLinkCall(vifNode) {}
void VHDL_Compiler::WriteGenerateConfigurationClass(vifNode inNode, vifNode) {
    standin_Refuse(inNode, "generate statements");
}
void VHDL_Compiler::WriteGenerateFinalizeCall(vifNode) {}
void VHDL_Compiler::WriteGenerateInitializeCall(vifNode) {}

// STANDIN: built with subprograms.
void VHDL_Compiler::WriteFunctionBody(vifNode) {}
void VHDL_Compiler::WriteFunctionDeclaration(vifNode, bool) {}
void VHDL_Compiler::WriteOperatorDeclaration(vifNode, bool) {}
void VHDL_Compiler::WriteProcedureBody(vifNode) {}
void VHDL_Compiler::WriteProcedureDeclaration(vifNode, bool) {}

// STANDIN: built with the VHDL-AMS writers.
void VHDL_Compiler::CollectAnalogUses(vifNode, AnalogUses &) {}
void VHDL_Compiler::CollectAttributeUses(vifNode, AmsAttributes &) {}
void VHDL_Compiler::CollectTerminalPorts(vifNode, TerminalTable &) {}
void VHDL_Compiler::CollectTerminals(vifNode, TerminalTable &) {}
void VHDL_Compiler::CollectToleranceGroups(vifNode, StatementList &, ToleranceList &) {}
void VHDL_Compiler::ExtractBreakElements(vifNode, BreakList &) {}
void VHDL_Compiler::ExtractMatrixPointers(vifNode inUnit, StatementList &) {
    bool analog = false;
    units_ForEach(vifGet_has_decl_s(inUnit),
                  [&](vifNode inItem) { analog = analog || units_IsQuantityOrTerminal(inItem); });
    units_ForEach(vifGet_has_port_s(vifGet_has_entity_name(inUnit)), [&](vifNode inPort) {
        analog = analog || vifGet_has_class(inPort) == 5 || vifGet_has_class(inPort) == 6;
    });
    units_ForEach(vifGet_has_stm_s(inUnit), [&](vifNode inStatement) {
        analog = analog ||
                 vhdl_IsKind(inStatement, {va_simple_simultaneous_stm, va_simultaneous_case_stm,
                                           va_simultaneous_if_stm, va_simultaneous_procedural_stm});
    });
    if (analog)
        standin_Refuse(inUnit, "VHDL-AMS quantities, terminals and simultaneous statements");
}
bool VHDL_Compiler::GetQuantityTolerances(vifNode, ToleranceList &) {
    return false;
}
bool VHDL_Compiler::GetTerminalTolerances(vifNode, ToleranceList &, bool) {
    return false;
}
void VHDL_Compiler::WriteAboveCalls(int16_t) {}
void VHDL_Compiler::WriteAboveDrivers(int16_t) {}
void VHDL_Compiler::WriteAboveFunctions(vifNode) {}
void VHDL_Compiler::WriteAboveMembers() {}
void VHDL_Compiler::WriteAcrossQuantities(CodeSection, EntryPhase, vifNode, ToleranceList &) {}
void VHDL_Compiler::WriteAmsBimUpdates(vifNode, bool) {}
void VHDL_Compiler::WriteAnalogAttributeUses(int16_t, vifNode, AmsAttributes &) {}
void VHDL_Compiler::WriteAttributeUsePhase(int16_t, AmsAttributes &) {}
void VHDL_Compiler::WriteAttributeValueUpdates(vifNode, AmsAttributes &, bool, bool) {}
void VHDL_Compiler::WriteBreakFlagResets(AnalogUses &) {}
void VHDL_Compiler::WriteBreakPreviousValues(vifNode, BreakList &, bool) {}
void VHDL_Compiler::WriteCharacteristicCounts(vifNode) {}
void VHDL_Compiler::WriteDelayedQuantityHistories(int16_t, AmsAttributes &) {}
void VHDL_Compiler::WriteDotIntegToleranceInstantiation(const char *, const char *,
                                                        ToleranceList &) {}
void VHDL_Compiler::WriteExpressionMatrixPointerTypes(StatementList &) {}
void VHDL_Compiler::WriteNoiseSourceQuantities(CodeSection, EntryPhase, vifNode, ToleranceList &) {}
void VHDL_Compiler::WritePackageToleranceDeclarations(const char *, const char *, ToleranceList &) {
}
void VHDL_Compiler::WritePackageToleranceDefinitions(const char *, const char *, ToleranceList &) {}
void VHDL_Compiler::WritePortThroughQuantities(vifNode, CodeSection, EntryPhase, TerminalTable &,
                                               ToleranceList &) {}
void VHDL_Compiler::WriteQuantityAttributes(CodeSection, AmsAttributes &, ToleranceList &,
                                            BreakList &) {}
void VHDL_Compiler::WriteQuantityAttributesLoad(EntryPhase, AmsAttributes &, BreakList &) {}
void VHDL_Compiler::WriteQuantityInitialValue(vifNode, const char *, int16_t, vifNode,
                                              ToleranceList &) {}
void VHDL_Compiler::WriteReferenceTerminalInit(vifNode) {}
void VHDL_Compiler::WriteSimultaneousStatementsBim(int16_t, StatementList &) {}
void VHDL_Compiler::WriteSimultaneousStatementsConverge(int16_t, StatementList &) {}
void VHDL_Compiler::WriteSimultaneousStatementsLink(CodeSection, vifNode, StatementList &) {}
void VHDL_Compiler::WriteSpectrumSourceQuantities(CodeSection, EntryPhase, vifNode,
                                                  ToleranceList &) {}
void VHDL_Compiler::WriteSpiceCouplingBim(TerminalTable &) {}
void VHDL_Compiler::WriteSpiceCouplingConverge(TerminalTable &) {}
void VHDL_Compiler::WriteSpiceCouplingLink(TerminalTable &) {}
void VHDL_Compiler::WriteTerminalDelete(vifNode, const char *) {}
void VHDL_Compiler::WriteTerminalInstantiation(vifNode, vifNode, const char *) {}
void VHDL_Compiler::WriteTerminalPortBinding(vifNode, const char *) {}
void VHDL_Compiler::WriteThroughQuantities(CodeSection, EntryPhase, TerminalTable &, vifNode,
                                           ToleranceList &) {}
void VHDL_Compiler::WriteToleranceMemberDefinitions(ToleranceList &, const char *) {}
void VHDL_Compiler::WriteToleranceMembers(ToleranceList &) {}
void VHDL_Compiler::WriteToleranceStatics(ToleranceList &, const char *) {}

// STANDIN: built with instances (slice members of port actuals, their checks, and the extra
// arguments of signal parameters in procedure calls).
void VHDL_Compiler::WriteSliceMembers(vifNode) {}
void VHDL_Compiler::WriteSliceInitialisers(vifNode) {}
void VHDL_Compiler::CheckActualsAtInitialize(vifNode) {}
void VHDL_Compiler::WriteSignalActualExtras(vifNode inAssociation, vifNode, bool) {
    vifNode formal = vifGet_has_formal(inAssociation);
    if (vhdl_IsKind(formal, {va_subp_param_decl}) && vifGet_has_class(formal) == 2)
        standin_Refuse(inAssociation, "signal parameter");
}

// STANDIN: built with blocks and generate statements (their classes and code).
void VHDL_Compiler::WriteGenerateClass(vifNode inGenerate) {
    standin_Refuse(inGenerate, "generate statement");
}
void VHDL_Compiler::WriteGenerateStatementCode(vifNode inGenerate) {
    standin_Refuse(inGenerate, "generate statement");
}
void VHDL_Compiler::WriteBlockNestedRegions(vifNode inBlock, vifNode, vifList) {
    standin_Refuse(inBlock, "block statement");
}

// STANDIN: built with 'DELAYED signals (their drivers).
void VHDL_Compiler::WriteDelayedSignalDriver(int16_t, vifNode, vifNode, vifNode inAttribute) {
    standin_Refuse(inAttribute, "'DELAYED signal");
}

// STANDIN: the class writers of array and record types and natures, and of access and file
// types, are not built yet; a declaration of one of those kinds is refused as not supported.
void VHDL_Compiler::WriteArrayType(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteArrayDelayedList(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteRecordType(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteRecordDelayedList(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteArrayNature(vifNode inNature) {
    vhdl_FailNotYetSupported(inNature, VHDL_HERE);
}

void VHDL_Compiler::WriteRecordNature(vifNode inNature) {
    vhdl_FailNotYetSupported(inNature, VHDL_HERE);
}

void VHDL_Compiler::WriteAccessType(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}

void VHDL_Compiler::WriteFileType(vifNode inType) {
    vhdl_FailNotYetSupported(inType, VHDL_HERE);
}
