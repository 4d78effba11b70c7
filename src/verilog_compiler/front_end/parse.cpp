// The parse entry.
#include "verilog_compiler/front_end/parse.h"

#include "verilog_compiler/front_end/console.h"
#include "verilog_compiler/front_end/lexer.h"
#include "verilog_compiler/front_end/session.h"

int V2K_ParseFile(V2K_Session &ioSession) {
    // STANDIN: there is no parser yet. Every token of the queued files is pulled, so that the
    // directives act and report and the dependency index is written, and then the parse fails.
    if (V2K_BeginScan(ioSession)) {
        V2K_TokenValue value = {};
        for (int token = V2K_Lex(&value); token != V2K_TOKEN_END_OF_INPUT; token = V2K_Lex(&value))
            V2K_ReleaseTokenValue(token, value);
        V2K_EndScan();
    }
    VERILOG_ReportError("unable to parse the design files: the Verilog parser is not available "
                        "in this release\n");
    return 0;
}
