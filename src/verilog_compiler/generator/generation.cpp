// The generation context and the build of the design tree's root.
#include "verilog_compiler/generator/generation.h"

#include "verilog_compiler/front_end/console.h"
#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/tree/tree.h"

VERILOG_GenerationContext::VERILOG_GenerationContext(const char *inOutputDir)
    : mOutputDir(V2K_StrDup(inOutputDir)) {}

VERILOG_GenerationContext::~VERILOG_GenerationContext() {
    V2K_Free(mOutputDir);
}

void V2K_Root::build(VERILOG_GenerationContext &) {
    // STANDIN: no code generator yet, so no unit library can be built.
    VERILOG_ReportError("unable to build the design: the Verilog code generator is not "
                        "available in this release\n");
    throw VERILOG_Exception();
}
