// The parse entry.
#include "verilog_compiler/front_end/parse.h"

#include "verilog_compiler/front_end/console.h"
#include "verilog_compiler/front_end/session.h"

int V2K_ParseFile(V2K_Session &ioSession) {
    // STANDIN: there is no lexer or parser yet. The queued files are checked and named as the
    // lexer would take them, and then the parse fails.
    const V2K_PtrArray *sources = ioSession.sourceList();
    for (size_t i = 0; sources != nullptr && i < sources->count(); i++) {
        auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(sources->at(i)));
        ioSession.checkSourceFile(ioSession.fileNames()->name(index), true, true);
    }
    VERILOG_ReportError("unable to parse the design files: the Verilog parser is not available "
                        "in this release\n");
    return 0;
}
