// The design-unit rule: a unit must begin with a context clause or a library unit.
#include "vhdl_analyser/semantics_sm/design_file.h"

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/analysis.h"
#include "vhdl_analyser/semantics_sm/messages.h"

namespace {

constexpr int16_t kDesignArchitecture = 36;
constexpr int16_t kDesignConfiguration = 45;
constexpr int16_t kDesignEntity = 52;
constexpr int16_t kDesignLibrary = 68;
constexpr int16_t kDesignPackage = 86;
constexpr int16_t kDesignUse = 117;

const int16_t kDesignUnitStarts[] = {
    TOKEN_COMMENT,  kDesignArchitecture, kDesignConfiguration, kDesignEntity,
    kDesignLibrary, kDesignPackage,      kDesignUse,           0};

} // namespace

void sem_ParseDesignFile() {
    if (lex_TokenCode == TOKEN_COMMENT) {
        lex_NextToken();
        return;
    }
    gParse.mNothingAnalysed = false;
    for (const int16_t *code = kDesignUnitStarts + 1; *code != 0; code++)
        if (lex_TokenCode == *code) {
            // STANDIN: the analysis of the context clause and the library unit, and storing
            // the unit, wait for the semantic core; the unit's tokens are read outside a unit
            // and nothing is stored.
            gMessages.mEnabled = true;
            lex_InsideUnit = false;
            while (!lex_EndOfInputFlag)
                lex_NextToken();
            sem_RuleNotImplemented();
            return;
        }
    lex_SyntaxError(lex_TokenCode, nullptr, 0, kDesignUnitStarts);
}
