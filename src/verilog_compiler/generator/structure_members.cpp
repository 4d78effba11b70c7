// Members of a module's structure besides its instances: the delay object of a delayed
// continuous assignment, with its values in seconds at the module's time scale.
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/processes.h"
#include "verilog_compiler/tree/tree.h"

namespace {

long structure_DelayCount(const V2K_Delay &inDelay) {
    long count = 0;
    for (size_t i = 0; i < 3; i++)
        if (inDelay.childOrNull(i) != nullptr)
            count++;
    return count;
}

} // namespace

void V2K_Delay::declare(VERILOG_GenerationContext &ioContext) {
    long count = structure_DelayCount(*this);
    if (count > 0)
        PrintfContext(ioContext, "vbtDelays_%ld mDelay_%lx;\n", count, VERILOG_NodeKey(this));
}

void V2K_Delay::emitConstructor(VERILOG_GenerationContext &ioContext) {
    if (structure_DelayCount(*this) == 0)
        return;
    PrintfContext(ioContext, ", mDelay_%lx(", VERILOG_NodeKey(this));
    const char *separator = "";
    for (size_t i = 0; i < 3; i++) {
        V2K_Object *value = childOrNull(i);
        if (value == nullptr)
            continue;
        PrintfContext(ioContext, "%s", separator);
        separator = ", ";
        if (value->kind() == V2K_MINTYPEMAX_EXPR) {
            value->emitExpression(ioContext);
            continue;
        }
        PrintfContext(ioContext, "vbtMTM(");
        ioContext.printSeconds(value);
        PrintfContext(ioContext, ")");
    }
    PrintfContext(ioContext, ")\n");
}
