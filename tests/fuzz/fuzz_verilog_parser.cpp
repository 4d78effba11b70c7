// Fuzz target: Verilog source through the compiler's analysis as mixcomp runs it: the lexer and
// preprocessor, the parser with its grammar actions (scopes, bindings, dotted names, grouping
// nodes split into items), and the checks that follow; an analysed design is walked and written
// back as Verilog text; then the release of the design.
#include <cstdint>

#include "fuzz_input.h"
#include "fuzz_verilog_world.h"
#include "verilog_compiler/front_end/preprocessor.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/tree.h"

namespace {

class fuzz_CountingVisitor : public V2K_Visitor {
public:
    int visit(V2K_Object *) override {
        ++mCount;
        return DESCEND;
    }
    size_t mCount = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    if (inSize == 0)
        return 0;
    T_FuzzInput design("verilog-parser", ".v", inData + 1, inSize - 1);
    if (!design.written())
        return 0;
    V2K_ResetDirectives();
    // Small enough to keep each input within the fuzzer's time limit.
    V2K_SetExpansionLimits(20000, size_t(2) << 20);
    auto *session = new V2K_Session(nullptr, nullptr, nullptr, true);
    // The first byte chooses Verilog-AMS, whose words are keywords then.
    session->setAmsMode((inData[0] & 1) != 0);
    const char *arguments[] = {design.path()};
    try {
        if (session->analyse(1, arguments) == 1 && session->root() != nullptr) {
            fuzz_CountingVisitor visitor;
            V2K_TraverseTree(session->root(), visitor);
            V2K_StringSink text;
            session->root()->write(text, 0);
        }
    } catch (const T_ScannerFatal &) {
    }
    delete session;
    return 0;
}
