// Writers that processes, drivers and signals call and that are built elsewhere. Each fails the
// unit it would have written into, or writes nothing where nothing is needed without it.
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
