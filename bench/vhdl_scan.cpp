// Runs the VHDL analyser's scanner alone over design files and prints the lexical messages of
// each, followed by a line naming the file when it had errors. The analysis rules stop at the
// first fault they meet; the scanner reads every token, so a corpus is checked file by file.
//   korva_vhdl_scan -k93|-kAMS file...
// Exit status 1 when a file could not be read or gave an error, else 0.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// The worst severity of the file's messages, or -1 when it cannot be read.
int scanFile(const char *inPath) {
    std::ifstream in(inPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        fprintf(stderr, "%s: cannot be read\n", inPath);
        return -1;
    }
    std::string bytes = text.str();
    gMessages = T_MessageState();
    vif_InitUnitTables();
    lex_SetSource(bytes.data(), bytes.size());
    lex_Init();
    while (!lex_EndOfInputFlag)
        lex_NextToken();
    lex_FreeTables();
    vif_FreeStore();
    return gMessages.mWorstSeverity;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3 || (strcmp(argv[1], "-k93") != 0 && strcmp(argv[1], "-kAMS") != 0)) {
        fprintf(stderr, "usage: %s -k93|-kAMS file...\n", argv[0]);
        return 1;
    }
    bool ams = strcmp(argv[1], "-kAMS") == 0;
    lex_Vhdl93Switch = true;
    lex_AmsSwitch = ams;
    gSession.mCommand = T_Options();
    gSession.mCommand.mLanguage = ams ? LANGUAGE_AMS : LANGUAGE_VHDL93;
    gSession.mCommand.mThreshold = SEVERITY_ERROR;
    // Every fault of the file is shown, however many.
    gSession.mCommand.mMessageLimit = 0x7fffffff;
    int status = 0;
    for (int i = 2; i < argc; i++) {
        int worst = scanFile(argv[i]);
        if (worst >= SEVERITY_ERROR)
            printf("%s: lexical errors\n", argv[i]);
        if (worst < 0 || worst >= SEVERITY_ERROR)
            status = 1;
    }
    return status;
}
