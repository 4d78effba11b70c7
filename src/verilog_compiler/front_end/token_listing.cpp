// The token listing.
#include "verilog_compiler/front_end/token_listing.h"

#include "verilog_compiler/front_end/lexer.h"
#include "verilog_compiler/front_end/session.h"

namespace {

// A protected block shows as it was written, one line after another.
void listing_WriteProtected(const V2K_PtrArray &inLines, FILE *outStream) {
    fputs("`protected\n", outStream);
    for (size_t i = 0; i < inLines.count(); i++)
        fprintf(outStream, "%s\n", static_cast<const char *>(inLines.at(i)));
    // No line end follows here: V2K_WriteTokens writes the separator before the next token, or the
    // final line end.
    fputs("`endprotected", outStream);
}

} // namespace

int V2K_WriteTokens(V2K_Session &ioSession, FILE *outStream) {
    if (!V2K_BeginScan(ioSession))
        return ioSession.parseOk() ? 1 : 0;
    // A file of -1 means that no token has been written yet, so the first one gets no separator
    // and an empty listing no line end.
    int32_t file = -1;
    int32_t line = 0;
    V2K_TokenValue value = {};
    for (int token = V2K_Lex(&value); token != V2K_TOKEN_END_OF_INPUT; token = V2K_Lex(&value)) {
        // Compares the new token's place with the previous one's, so this must run before file and
        // line are updated.
        if (file >= 0)
            fputc(file == ioSession.currentFile() && line == V2K_LexLine() ? ' ' : '\n', outStream);
        file = ioSession.currentFile();
        line = V2K_LexLine();
        if (token == V2K_TOKEN_PROTECTED_BLOCK)
            listing_WriteProtected(*value.mLines, outStream);
        else
            fputs(V2K_LexText(), outStream);
        // Strings and protected blocks own memory, and no parser takes them here, so each token is
        // released once written.
        V2K_ReleaseTokenValue(token, value);
    }
    if (file >= 0)
        fputc('\n', outStream);
    V2K_EndScan();
    return ioSession.parseOk() ? 1 : 0;
}
