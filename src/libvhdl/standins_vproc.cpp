// Writers that processes, drivers and signals call and that are built elsewhere. Each fails the
// unit it would have written into, except the run-time error call, which is written plainly.
#include <cstdio>
#include <string>

#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

[[noreturn]] void standin_Refuse(vifNode inNode, const char *inWhat) {
    vhdl_FailUnsupported(inNode, (std::string(inWhat) + " not yet supported").c_str());
}

} // namespace

// STANDIN: built with vunits (run-time errors of generated code): the node's position is not
// added to the message.
void VHDL_Compiler::WriteRuntimeError(vifNode, const char *inMessage) {
    fprintf(mStream, "KORVA_VHDL_Error(\"%s\\n\");\n", vhdl_EscapeText(inMessage).c_str());
}

// STANDIN: built with vunits (object declarations as members, their initialisers and their
// values at Initialize).
void VHDL_Compiler::WriteObjectMember(vifNode, vifNode inDeclaration) {
    standin_Refuse(inDeclaration, "object declaration in a process");
}
void VHDL_Compiler::WriteObjectInitialiser(vifNode, vifNode inDeclaration) {
    standin_Refuse(inDeclaration, "object declaration in a process");
}
void VHDL_Compiler::WriteObjectInitialisation(vifNode inDeclaration, vifNode) {
    standin_Refuse(inDeclaration, "object declaration in a process");
}

// STANDIN: built with vtypes (type declarations, attributes and groups of processes).
void VHDL_Compiler::WriteTypeDeclaration(vifNode inDeclaration) {
    standin_Refuse(inDeclaration, "type declaration in a process");
}
void VHDL_Compiler::WriteAttributeDeclaration(vifNode inDeclaration) {
    standin_Refuse(inDeclaration, "attribute declaration in a process");
}
void VHDL_Compiler::WriteAttributeSpecification(vifNode inSpecification) {
    standin_Refuse(inSpecification, "attribute specification in a process");
}
void VHDL_Compiler::WriteGroupTemplateDeclaration(vifNode inDeclaration) {
    standin_Refuse(inDeclaration, "group template in a process");
}
void VHDL_Compiler::WriteGroupDeclaration(vifNode inDeclaration) {
    standin_Refuse(inDeclaration, "group in a process");
}
// STANDIN: built with vtypes (the default value of a scalar subtype).
void VHDL_Compiler::WriteTypeDefaultValue(vifNode inConstraintOrSubtype, vifNode) {
    standin_Refuse(inConstraintOrSubtype, "default value of a port");
}

// STANDIN: built with subprograms (subprogram declarations and bodies inside processes).
void VHDL_Compiler::WriteFunctionDeclaration(vifNode inDeclaration, bool) {
    standin_Refuse(inDeclaration, "subprogram declared in a process");
}
void VHDL_Compiler::WriteOperatorDeclaration(vifNode inDeclaration, bool) {
    standin_Refuse(inDeclaration, "subprogram declared in a process");
}
void VHDL_Compiler::WriteProcedureDeclaration(vifNode inDeclaration, bool) {
    standin_Refuse(inDeclaration, "subprogram declared in a process");
}
void VHDL_Compiler::WriteFunctionBody(vifNode inBody) {
    standin_Refuse(inBody, "subprogram declared in a process");
}
void VHDL_Compiler::WriteProcedureBody(vifNode inBody) {
    standin_Refuse(inBody, "subprogram declared in a process");
}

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
