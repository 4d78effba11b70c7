// Writes the grammar file that bison reads: a %token line for each named token of tokens.def,
// with its code and its text as the alias the rules use, then the grammar's parts in order.
// The token codes thus come from the one table that the lexer uses as well.
//     grammar_assembler <output> <part>...
#include <cstdio>

namespace {

bool assembler_Copy(const char *inPath, FILE *ioOut) {
    FILE *in = fopen(inPath, "rb");
    if (in == nullptr) {
        fprintf(stderr, "grammar_assembler: cannot read %s\n", inPath);
        return false;
    }
    char buffer[65536];
    size_t count = 0;
    bool ok = true;
    while ((count = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = ok && fwrite(buffer, 1, count, ioOut) == count;
    ok = ok && ferror(in) == 0;
    fclose(in);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: grammar_assembler <output> <part>...\n");
        return 1;
    }
    FILE *out = fopen(argv[1], "wb");
    if (out == nullptr) {
        fprintf(stderr, "grammar_assembler: cannot write %s\n", argv[1]);
        return 1;
    }
    fprintf(out, "/* Made from tokens.def and the grammar's parts: edit those. */\n");
#define V2K_TOKEN(inCode, inName, inText, inValue)                                                 \
    fprintf(out, "%%token %s %d %s\n", #inName, inCode, #inText);
#define V2K_KEYWORD(inCode, inName, inText, inGroups) V2K_TOKEN(inCode, inName, inText, 0)
#define V2K_AMS_FUNCTION(inText, inToken, inFunction)
#include "verilog_compiler/front_end/tokens.def"
#undef V2K_TOKEN
#undef V2K_KEYWORD
#undef V2K_AMS_FUNCTION
    bool ok = true;
    for (int i = 2; i < argc && ok; i++)
        ok = assembler_Copy(argv[i], out);
    if (fclose(out) != 0 || !ok) {
        fprintf(stderr, "grammar_assembler: cannot write %s\n", argv[1]);
        remove(argv[1]);
        return 1;
    }
    return 0;
}
