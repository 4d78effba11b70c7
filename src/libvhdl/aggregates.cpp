// Aggregates in expressions.
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"

namespace {

// STANDIN: the aggregate functions and their calls are not written yet; an aggregate that the
// analyser did not fold ends the unit's generation with this message.
[[noreturn]] void aggregates_Refuse(vifNode inAggregate) {
    vhdl_FailUnsupported(inAggregate, "aggregate not yet supported");
}

} // namespace

void VHDL_Compiler::WriteNamedArrayAggregate(vifNode inAggregate, vifNode) {
    aggregates_Refuse(inAggregate);
}

void VHDL_Compiler::WritePositionalArrayAggregate(vifNode inAggregate, vifNode) {
    aggregates_Refuse(inAggregate);
}

void VHDL_Compiler::WriteNamedSubAggregate(vifNode inAggregate, vifNode) {
    aggregates_Refuse(inAggregate);
}

void VHDL_Compiler::WritePositionalSubAggregate(vifNode inAggregate, vifNode) {
    aggregates_Refuse(inAggregate);
}

void VHDL_Compiler::WriteNonStaticAggregate(vifNode inAggregate, vifNode) {
    aggregates_Refuse(inAggregate);
}

void VHDL_Compiler::WriteRecordAggregate(vifNode inAggregate, vifNode) {
    aggregates_Refuse(inAggregate);
}
