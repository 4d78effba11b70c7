// The directive keywords and the handlers of plain-list directives.
#include "kernel/netlist/directives.h"

#include <strings.h>

#include "kernel/netlist/grammar.hpp"

namespace {

constexpr T_DirectiveKeyword kDirectivesKeywords[] = {
    {".AC", NETLIST_KW_AC},
    {".ARCHIVE", NETLIST_KW_ARCHIVE},
    {".BYPASS", NETLIST_KW_BYPASS},
    {".CALIBRATE", NETLIST_KW_CALIBRATE},
    {".CAPAMIN", NETLIST_KW_CAPAMIN},
    {".CHECK", NETLIST_KW_CHECK},
    {".CONNECT", NETLIST_KW_CONNECT},
    {".CREATEHISFILE", NETLIST_KW_CREATEHISFILE},
    {".CREATEICDFILE", NETLIST_KW_CREATEICDFILE},
    {".DELAYSHRINK", NETLIST_KW_DELAYSHRINK},
    {".DIGITS", NETLIST_KW_DIGITS},
    {".DV", NETLIST_KW_DV},
    {".END", NETLIST_KW_END},
    {".ENDL", NETLIST_KW_ENDL},
    {".ENDS", NETLIST_KW_ENDS},
    {".EPS", NETLIST_KW_EPS},
    {".ERC", NETLIST_KW_ERC},
    {".EXCLUSIVE", NETLIST_KW_EXCLUSIVE},
    {".FILT", NETLIST_KW_FILT},
    {".FLAVOR", NETLIST_KW_FLAVOR},
    {".GBDSMOS", NETLIST_KW_GBDSMOS},
    {".GDSMOS", NETLIST_KW_GDSMOS},
    {".GLOBAL", NETLIST_KW_GLOBAL},
    {".GMIN", NETLIST_KW_GMIN},
    {".GMINDC", NETLIST_KW_GMINDC},
    {".GMINJUNC", NETLIST_KW_GMINJUNC},
    {".H", NETLIST_KW_H},
    {".HIERCHAR", NETLIST_KW_HIERCHAR},
    {".HIST", NETLIST_KW_HIST},
    {".HIGHCAPA", NETLIST_KW_HIGHCAPA},
    {".HIGHLEVEL", NETLIST_KW_HIGHLEVEL},
    {".IC", NETLIST_KW_IC},
    {".IMAXJUNC", NETLIST_KW_IMAXJUNC},
    {".INC", NETLIST_KW_INC},
    {".INCLUDE", NETLIST_KW_INC},
    {".INFO", NETLIST_KW_INFO},
    {".INITIALTIME", NETLIST_KW_INITIALTIME},
    {".IMBALANCELOCATE", NETLIST_KW_IMBALANCELOCATE},
    {".ITERACC", NETLIST_KW_ITERACC},
    {".ITERMAX", NETLIST_KW_ITERMAX},
    {".LIB", NETLIST_KW_LIB},
    {".LOWCAPA", NETLIST_KW_LOWCAPA},
    {".LOWLEVEL", NETLIST_KW_LOWLEVEL},
    {".LPRINT", NETLIST_KW_LPRINT},
    {".LPRINTALL", NETLIST_KW_LPRINTALL},
    {".LRISEDUAL", NETLIST_KW_LRISEDUAL},
    {".LTIMESCALE", NETLIST_KW_TIMESCALE},
    {".LUFREQ", NETLIST_KW_LUFREQ},
    {".MAP", NETLIST_KW_MAP},
    {".MEAS", NETLIST_KW_MEAS},
    {".MEASURE", NETLIST_KW_MEAS},
    {".MC", NETLIST_KW_MC},
    {".MCMOD", NETLIST_KW_MCMOD},
    {".METHOD", NETLIST_KW_METHOD},
    {".MODEL", NETLIST_KW_MODEL},
    {".MONTECARLO", NETLIST_KW_MONTECARLO},
    {".NODESET", NETLIST_KW_NODESET},
    {".NOISE", NETLIST_KW_NOISE},
    {".OP", NETLIST_KW_OP},
    {".OPHELP", NETLIST_KW_OPHELP},
    {".OPTION", NETLIST_KW_OPTION},
    {".OPTIONS", NETLIST_KW_OPTION},
    {".PARAM", NETLIST_KW_PARAM},
    {".PARAMSWEEP", NETLIST_KW_PARAMSWEEP},
    {".PATTIMESCALE", NETLIST_KW_TIMESCALE},
    {".PIVMIN", NETLIST_KW_PIVMIN},
    {".PLOT", NETLIST_KW_PLOT},
    {".POWERUP", NETLIST_KW_POWERUP},
    {".PRINT", NETLIST_KW_PRINT},
    {".PRINTALL", NETLIST_KW_PRINTALL},
    {".RAND", NETLIST_KW_RAND},
    {".RELAX", NETLIST_KW_RELAX},
    {".RUNMONTECARLO", NETLIST_KW_MC},
    {".SELECTDELAY", NETLIST_KW_SELECTDELAY},
    {".SETVALUE", NETLIST_KW_SETVALUE},
    {".SMALLOPWINDOW", NETLIST_KW_SMALLOPWINDOW},
    {".SNR", NETLIST_KW_SNR},
    {".STEP", NETLIST_KW_STEP},
    {".SUBCKT", NETLIST_KW_SUBCKT},
    {".TEMP", NETLIST_KW_TEMP},
    {".TIMESCALE", NETLIST_KW_TIMESCALE},
    {".TOLERANCE", NETLIST_KW_TOLERANCE},
    {".TOGGLETEST", NETLIST_KW_TOGGLETEST},
    {".TRACE", NETLIST_KW_TRACE},
    {".TRAN", NETLIST_KW_TRAN},
    {".UNKZONE", NETLIST_KW_UNKZONE},
    {".USEOP", NETLIST_KW_USEOP},
    {".VHDLPRINT", NETLIST_KW_VHDLPRINT},
    {".VHDLPRINTALL", NETLIST_KW_VHDLPRINTALL},
    {".VIEWSPIKES", NETLIST_KW_VIEWSPIKES},
    {".VINRANGE", NETLIST_KW_VINRANGE},
    {".VSTART", NETLIST_KW_VSTART},
};

struct T_HandlerEntry {
    // Holding the token lets one row serve all synonyms: the row for NETLIST_KW_TIMESCALE covers
    // .TIMESCALE, .LTIMESCALE and .PATTIMESCALE.
    int32_t mToken;
    T_DirectiveHandler mHandler;
};

// Tokens without a row here, such as NETLIST_KW_END or NETLIST_KW_PRINT, have no fixed handler.
// Adding a row closes that directive to registration, because directive_RegisterHandler refuses a
// token that already has a handler.
constexpr T_HandlerEntry kHandlers[] = {
    {NETLIST_KW_AC, directive_Ac},
    {NETLIST_KW_BYPASS, directive_Bypass},
    {NETLIST_KW_CALIBRATE, directive_Calibrate},
    {NETLIST_KW_CAPAMIN, directive_Capamin},
    {NETLIST_KW_DELAYSHRINK, directive_DelayShrink},
    {NETLIST_KW_DIGITS, directive_Digits},
    {NETLIST_KW_DV, directive_Dv},
    {NETLIST_KW_EPS, directive_Eps},
    {NETLIST_KW_EXCLUSIVE, directive_Exclusive},
    {NETLIST_KW_FILT, directive_Filt},
    {NETLIST_KW_FLAVOR, directive_Flavor},
    {NETLIST_KW_GBDSMOS, directive_Gbdsmos},
    {NETLIST_KW_GDSMOS, directive_Gdsmos},
    {NETLIST_KW_GMIN, directive_Gmin},
    {NETLIST_KW_GMINDC, directive_Gmindc},
    {NETLIST_KW_GMINJUNC, directive_Gminjunc},
    {NETLIST_KW_H, directive_H},
    {NETLIST_KW_HIERCHAR, directive_HierChar},
    {NETLIST_KW_HIGHCAPA, directive_HighCapa},
    {NETLIST_KW_HIGHLEVEL, directive_HighLevel},
    {NETLIST_KW_IMAXJUNC, directive_Imaxjunc},
    {NETLIST_KW_IMBALANCELOCATE, directive_ImbalanceLocate},
    {NETLIST_KW_INFO, directive_Info},
    {NETLIST_KW_INITIALTIME, directive_InitialTime},
    {NETLIST_KW_ITERACC, directive_Iteracc},
    {NETLIST_KW_ITERMAX, directive_Itermax},
    {NETLIST_KW_LOWCAPA, directive_LowCapa},
    {NETLIST_KW_LOWLEVEL, directive_LowLevel},
    {NETLIST_KW_LRISEDUAL, directive_LRiseDual},
    {NETLIST_KW_LUFREQ, directive_Lufreq},
    {NETLIST_KW_MC, directive_RunMonteCarlo},
    {NETLIST_KW_METHOD, directive_Method},
    {NETLIST_KW_MONTECARLO, directive_MonteCarlo},
    {NETLIST_KW_OP, directive_Op},
    {NETLIST_KW_OPHELP, directive_OpHelp},
    {NETLIST_KW_PIVMIN, directive_Pivmin},
    {NETLIST_KW_POWERUP, directive_Powerup},
    {NETLIST_KW_RAND, directive_Rand},
    {NETLIST_KW_RELAX, directive_Relax},
    {NETLIST_KW_SELECTDELAY, directive_SelectDelay},
    {NETLIST_KW_SETVALUE, directive_SetValue},
    {NETLIST_KW_SMALLOPWINDOW, directive_SmallOpWindow},
    {NETLIST_KW_SNR, directive_Snr},
    {NETLIST_KW_TEMP, directive_Temp},
    {NETLIST_KW_TIMESCALE, directive_TimeScale},
    {NETLIST_KW_TOGGLETEST, directive_ToggleTest},
    {NETLIST_KW_TOLERANCE, directive_Tolerance},
    {NETLIST_KW_TRAN, directive_Tran},
    {NETLIST_KW_UNKZONE, directive_UnkZone},
    {NETLIST_KW_USEOP, directive_UseOp},
    {NETLIST_KW_VIEWSPIKES, directive_ViewSpikes},
    {NETLIST_KW_VINRANGE, directive_VinRange},
    {NETLIST_KW_VSTART, directive_Vstart},
};

// The handlers of the directives that rooms above the reader own; one slot per directive.
constexpr int32_t kMaxRegisteredHandlers = 32;
// Filled from the front and only ever appended to, so a registered handler stays in place until
// the program ends.
T_HandlerEntry gRegisteredHandlers[kMaxRegisteredHandlers];
// Both the number of rows in use and the index of the next free one, from 0 to
// kMaxRegisteredHandlers. Its constant initial value is set before any constructor of a global
// object runs, so a registration made from such a constructor is not wiped out later.
int32_t gRegisteredHandlerCount = 0;

} // namespace

// The result points into the constant table: it stays valid for the whole run and must not be
// freed. The text must be a non-null, terminated string.
const T_DirectiveKeyword *directive_FindKeyword(const char *inText) {
    // The comparison covers the whole string, dot included: ".include" finds the row of .INCLUDE,
    // while "INCLUDE" and ".INCL" find nothing.
    for (const T_DirectiveKeyword &keyword : kDirectivesKeywords)
        if (strcasecmp(keyword.mSpelling, inText) == 0)
            return &keyword;
    return nullptr;
}

// Needs the token and not the spelling, so a caller holding only text goes through
// directive_FindKeyword first.
T_DirectiveHandler directive_GetHandler(int32_t inToken) {
    // The fixed table is searched first, so a built-in handler would win over a registered one for
    // the same token.
    for (const T_HandlerEntry &entry : kHandlers)
        if (entry.mToken == inToken)
            return entry.mHandler;
    // Stops at the count and not at the array's size, as the rows beyond it are still zero-filled
    // and describe no directive.
    for (int32_t i = 0; i < gRegisteredHandlerCount; i++)
        if (gRegisteredHandlers[i].mToken == inToken)
            return gRegisteredHandlers[i].mHandler;
    // A known directive can end here too, so null does not mean that the keyword is unknown.
    return nullptr;
}

// Gives the caller no result: a registration that is turned down leaves the table unchanged
// without any message. Nothing here locks the table, so registrations must not run at the same
// time as each other or as lookups.
void directive_RegisterHandler(const char *inSpelling, T_DirectiveHandler inHandler) {
    const T_DirectiveKeyword *keyword = directive_FindKeyword(inSpelling);
    // The null test has to come first because the second test reads the token. Since that test
    // goes by token, registering .MEASURE after .MEAS changes nothing. The last test keeps the
    // write below inside the array: with 32 rows in use, the next index would be 32, one past the
    // end.
    if (keyword == nullptr || directive_GetHandler(keyword->mToken) != nullptr ||
        gRegisteredHandlerCount == kMaxRegisteredHandlers)
        return;
    // The row is written at the old count, which then grows by one: the first registration fills
    // row 0 and leaves the count at 1.
    gRegisteredHandlers[gRegisteredHandlerCount++] = {keyword->mToken, inHandler};
}
