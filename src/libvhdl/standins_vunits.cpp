// STANDIN: the writers that other generator work builds, each in its least form so that units
// without the construct generate and build: collectors gather nothing and writers write nothing,
// so that a type or subprogram left out fails the unit's build where it is used; a unit holding
// statements, signals, instances, blocks, generate statements or analog objects, which would
// simulate without them, is refused instead. Each is marked with the area that builds it.
#include "korva/messages.h"
#include "libvhdl/compiler.h"
#include "libvhdl/units.h"

namespace {

// Completes the sentence, so inWhat must be a plural: "block statements" gives "block statements
// are not generated yet". Callers rely on it not returning and write nothing after it.
[[noreturn]] void standins_Refuse(vifNode inNode, const char *inWhat) {
    std::string text = std::string(inWhat) + " are not generated yet";
    vhdl_FailUnsupported(inNode, text.c_str());
}

} // namespace

// STANDIN: built with the implicit signals of 'DELAYED.
void VHDL_Compiler::CollectDelayedSignals(vifNode, AmsAttributes &, DriverGroups &,
                                          SensitivityMap &) {}
// Writes nothing in whichever phase it is called, so the stream is the same after each call.
void VHDL_Compiler::WriteDelayedSignal(EntryPhase, vifNode, AmsAttributes &) {}
void VHDL_Compiler::WriteDelayedSignalCode(vifNode, AmsAttributes &) {}
void VHDL_Compiler::WriteDelayedSignalMembers(vifNode, AmsAttributes &) {}

// STANDIN: built with vtypes.
void VHDL_Compiler::WriteTypeConversionFunctions() {}

// STANDIN: built with component and entity instances.
void VHDL_Compiler::CheckActualsAtFinalize(vifNode) {}
// Leaves both the stream and the attribute collection as they were.
void VHDL_Compiler::WriteAttributeModelInstances(AmsAttributes &) {}
// The instance node itself is handed on, so the refusal is tied to that statement and not to the
// whole unit.
void VHDL_Compiler::WriteInstantiation(vifNode inNode, vifNode, vifList) {
    standins_Refuse(inNode, "component and entity instances");
}
void VHDL_Compiler::WriteSliceIndexBindings(vifNode) {}

// STANDIN: built with blocks and generate statements.
void VHDL_Compiler::WriteBlockConfigurationDeclarations(vifNode inNode, vifNode) {
    standins_Refuse(inNode, "block statements");
}
// Refuses with the same text as the configuration writer, so a block gives the same message
// whichever of the two is reached first.
void VHDL_Compiler::WriteBlockElaboration(vifNode inNode, vifNode, vifList) {
    standins_Refuse(inNode, "block statements");
}
// The generate calls write nothing and do not refuse; the refusal for generate statements sits in
// WriteGenerateConfigurationClass.
void VHDL_Compiler::WriteGenerateAmsBimCall(vifNode) {}
void VHDL_Compiler::WriteGenerateAmsConvergeCall(vifNode) {}
void VHDL_Compiler::WriteGenerateAmsLinkCall(vifNode) {}
void VHDL_Compiler::WriteGenerateConfigurationClass(vifNode inNode, vifNode) {
    standins_Refuse(inNode, "generate statements");
}
// Like the AMS calls above, this adds no call to the generated code, and neither does its
// initialize counterpart.
void VHDL_Compiler::WriteGenerateFinalizeCall(vifNode) {}
void VHDL_Compiler::WriteGenerateInitializeCall(vifNode) {}

// STANDIN: built with subprograms.
void VHDL_Compiler::WriteFunctionBody(vifNode) {}
// The flag makes no difference here: both values write nothing, as in the operator and procedure
// declarations.
void VHDL_Compiler::WriteFunctionDeclaration(vifNode, bool) {}
void VHDL_Compiler::WriteOperatorDeclaration(vifNode, bool) {}
void VHDL_Compiler::WriteProcedureBody(vifNode) {}
void VHDL_Compiler::WriteProcedureDeclaration(vifNode, bool) {}

// STANDIN: built with the VHDL-AMS writers.
void VHDL_Compiler::CollectAnalogUses(vifNode, AnalogUses &) {}
// The collection stays exactly as the caller passed it, so a caller that starts with an empty one
// still has an empty one afterwards.
void VHDL_Compiler::CollectAttributeUses(vifNode, AmsAttributes &) {}
void VHDL_Compiler::CollectTerminalPorts(vifNode, TerminalTable &) {}
void VHDL_Compiler::CollectTerminals(vifNode, TerminalTable &) {}
void VHDL_Compiler::CollectToleranceGroups(vifNode, StatementList &, ToleranceList &) {}
void VHDL_Compiler::ExtractBreakElements(vifNode, BreakList &) {}
// Despite its name, this is the gate that stops analog units: it looks at declarations, entity
// ports and statements, and never touches the statement list. Emptying it like its neighbours
// would let such units pass here without a refusal.
void VHDL_Compiler::ExtractMatrixPointers(vifNode inUnit, StatementList &) {
    bool analog = false;
    // The flag only ever goes from false to true, so a quantity found here still counts after the
    // two later scans, whatever they meet.
    units_ForEach(vifGet_has_decl_s(inUnit),
                  [&](vifNode inItem) { analog = analog || units_IsQuantityOrTerminal(inItem); });
    // Ports are taken from the entity that the unit names, so inUnit has to be a node with an
    // entity link, such as an architecture.
    units_ForEach(vifGet_has_port_s(vifGet_has_entity_name(inUnit)), [&](vifNode inPort) {
        // A port counts only by its class, 5 or 6; ports of other classes leave the flag as it
        // was.
        analog = analog || vifGet_has_class(inPort) == 5 || vifGet_has_class(inPort) == 6;
    });
    // Statements are judged by their own kind, and one simultaneous statement of the four kinds is
    // enough.
    units_ForEach(vifGet_has_stm_s(inUnit), [&](vifNode inStatement) {
        analog = analog ||
                 vhdl_IsKind(inStatement, {va_simple_simultaneous_stm, va_simultaneous_case_stm,
                                           va_simultaneous_if_stm, va_simultaneous_procedural_stm});
    });
    // Decided once after all three scans, so the message names all the analog constructs together
    // and does not tell which one was found.
    if (analog)
        standins_Refuse(inUnit, "VHDL-AMS quantities, terminals and simultaneous statements");
}
// False comes with an untouched list, so callers must not expect entries in it.
bool VHDL_Compiler::GetQuantityTolerances(vifNode, ToleranceList &) {
    return false;
}
// Answers false for either value of the flag and adds nothing to the list.
bool VHDL_Compiler::GetTerminalTolerances(vifNode, ToleranceList &, bool) {
    return false;
}
void VHDL_Compiler::WriteAboveCalls(int16_t) {}
void VHDL_Compiler::WriteAboveDrivers(int16_t) {}
void VHDL_Compiler::WriteAboveFunctions(vifNode) {}
void VHDL_Compiler::WriteAboveMembers() {}
// Section and phase are both ignored, so no combination of them produces text.
void VHDL_Compiler::WriteAcrossQuantities(CodeSection, EntryPhase, vifNode, ToleranceList &) {}
void VHDL_Compiler::WriteAmsBimUpdates(vifNode, bool) {}
void VHDL_Compiler::WriteAnalogAttributeUses(int16_t, vifNode, AmsAttributes &) {}
void VHDL_Compiler::WriteAttributeUsePhase(int16_t, AmsAttributes &) {}
// Neither flag changes the result: nothing is written and the attributes stay as they are.
void VHDL_Compiler::WriteAttributeValueUpdates(vifNode, AmsAttributes &, bool, bool) {}
void VHDL_Compiler::WriteBreakFlagResets(AnalogUses &) {}
void VHDL_Compiler::WriteBreakPreviousValues(vifNode, BreakList &, bool) {}
void VHDL_Compiler::WriteCharacteristicCounts(vifNode) {}
void VHDL_Compiler::WriteDelayedQuantityHistories(int16_t, AmsAttributes &) {}
void VHDL_Compiler::WriteDotIntegToleranceInstantiation(const char *, const char *,
                                                        ToleranceList &) {}
void VHDL_Compiler::WriteExpressionMatrixPointerTypes(StatementList &) {}
void VHDL_Compiler::WriteNoiseSourceQuantities(CodeSection, EntryPhase, vifNode, ToleranceList &) {}
// Declarations and definitions both write nothing, which keeps the two sides in step; a definition
// emitted without its declaration could fail the generated build.
void VHDL_Compiler::WritePackageToleranceDeclarations(const char *, const char *, ToleranceList &) {
}
void VHDL_Compiler::WritePackageToleranceDefinitions(const char *, const char *, ToleranceList &) {}
void VHDL_Compiler::WritePortThroughQuantities(vifNode, CodeSection, EntryPhase, TerminalTable &,
                                               ToleranceList &) {}
// All three collections are passed by reference and left unchanged.
void VHDL_Compiler::WriteQuantityAttributes(CodeSection, AmsAttributes &, ToleranceList &,
                                            BreakList &) {}
void VHDL_Compiler::WriteQuantityAttributesLoad(EntryPhase, AmsAttributes &, BreakList &) {}
// Writes no initial value and takes no tolerance from the list.
void VHDL_Compiler::WriteQuantityInitialValue(vifNode, const char *, int16_t, vifNode,
                                              ToleranceList &) {}
void VHDL_Compiler::WriteReferenceTerminalInit(vifNode) {}
// The Bim, Converge and Link writers for simultaneous statements all leave the statement list
// alone and write nothing.
void VHDL_Compiler::WriteSimultaneousStatementsBim(int16_t, StatementList &) {}
void VHDL_Compiler::WriteSimultaneousStatementsConverge(int16_t, StatementList &) {}
void VHDL_Compiler::WriteSimultaneousStatementsLink(CodeSection, vifNode, StatementList &) {}
void VHDL_Compiler::WriteSpectrumSourceQuantities(CodeSection, EntryPhase, vifNode,
                                                  ToleranceList &) {}
// The terminal table is neither read nor changed by the three coupling writers.
void VHDL_Compiler::WriteSpiceCouplingBim(TerminalTable &) {}
void VHDL_Compiler::WriteSpiceCouplingConverge(TerminalTable &) {}
void VHDL_Compiler::WriteSpiceCouplingLink(TerminalTable &) {}
void VHDL_Compiler::WriteTerminalDelete(vifNode, const char *) {}
// Neither node is examined, so this does not refuse a terminal; ExtractMatrixPointers does that
// for the unit's declarations and ports.
void VHDL_Compiler::WriteTerminalInstantiation(vifNode, vifNode, const char *) {}
void VHDL_Compiler::WriteTerminalPortBinding(vifNode, const char *) {}
void VHDL_Compiler::WriteThroughQuantities(CodeSection, EntryPhase, TerminalTable &, vifNode,
                                           ToleranceList &) {}
// Members, their definitions and the statics are all left out together, so none of them refers to
// a name that another should have written.
void VHDL_Compiler::WriteToleranceMemberDefinitions(ToleranceList &, const char *) {}
void VHDL_Compiler::WriteToleranceMembers(ToleranceList &) {}
void VHDL_Compiler::WriteToleranceStatics(ToleranceList &, const char *) {}
