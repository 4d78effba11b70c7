// Fuzz target: VHDL text through the analyser's scanner and the parse driver that runs the
// design-unit rule once per unit, in each language (VHDL'87, VHDL'93, VHDL-AMS), with its
// error listing written for half of the inputs.
#include <cstdint>
#include <cstdio>
#include <string>

#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/listing.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/compile.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    // The first byte picks the language and whether a listing is written; the rest is the
    // design file.
    if (inSize == 0)
        return 0;
    gSession.mCommand = T_Options();
    gSession.mDefaults = T_Options();
    gSession.mCommand.mLanguage = static_cast<int16_t>(inData[0] % 3);
    gMessages = T_MessageState();
    std::string text(reinterpret_cast<const char *>(inData) + 1, inSize - 1);
    vif_InitUnitTables();
    {
        T_AnalysisSwitches switches;
        FILE *listing = (inData[0] & 4) != 0 ? fopen("/dev/null", "w") : nullptr;
        if (listing != nullptr)
            listing_Start(listing, "fuzz.lis");
        session_UseSourceText(text);
        lex_ParseDesignFile(session_FileStartHook, lex_FreeTables, nullptr);
        if (listing != nullptr) {
            listing_Finish();
            fclose(listing);
        }
    }
    vif_FreeStore();
    return 0;
}
