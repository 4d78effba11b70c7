// The text interface of hosts, scripts and cross-probing peers: menu commands by word, and one
// netlist or pattern line read into the loaded circuit.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "kernel/core/text.h"
#include "kernel/elaboration/interpret.h"
#include "kernel/netlist/parse.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/session.h"
#include "korva/messages.h"
#include "korva/shell.h"

namespace {

// Takes text from outside the menus and turns it into kernel actions through two entry points.
// KORVA_RunMenuCommand looks a word up in kCommandWords and hands the id it finds to
// frame_DispatchCommand. KORVA_ReadDirective sends a line to netlist_ParseEntry or
// netlist_InterpretDirective, as commandwords_ForParser decides from the start of the line, and
// needs a loaded circuit before it does either. The two report differently: the first passes on
// the dispatcher's result, with 0 for an unknown word, while the second returns 0 when the line
// was read and 1 when it was not.
struct T_CommandWord {
    // Compared with strcmp, so case counts: "close" is found and "Close" is not. Should a word
    // ever be listed twice, the first row wins.
    const char *mWord;
    // The id given to frame_DispatchCommand. Ids need not be unique here: "poweruprun" and
    // "powerupparms" both lead to 277.
    int32_t mCommand;
};

// Searched in this order; the word must match exactly.
constexpr T_CommandWord kCommandWords[] = {
    {"close", 249},
    {"save", 250},
    {"closeall", 244},
    {"print", 254},
    {"loadcircuit", 384},
    {"loadwaves", 315},
    {"loadlibrary", 246},
    {"directives", 298},
    {"operatingpointrun", 520},
    {"operatingpointparams", 518},
    {"operatingpointmc", 528},
    {"operatingpointsweep", 533},
    {"dcrun", 291},
    {"dcparms", 292},
    {"dcmc", 529},
    {"dcsweep", 534},
    {"poweruprun", 277},
    {"powerupparms", 277},
    {"transientrun", 278},
    {"transientparms", 279},
    {"transientmc", 530},
    {"transientsweep", 535},
    {"acrun", 283},
    {"acparms", 284},
    {"acmc", 531},
    {"acsweep", 536},
    {"noiserun", 287},
    {"noiseparms", 288},
    {"noisemc", 532},
    {"noisesweep", 537},
    {"abort", 296},
    {"pause", 447},
    {"analogsources", 273},
    {"his2pat", 379},
    {"saveanalog", 382},
    {"savelogic", 381},
    {"savevhdl", 380},
    {"asciitable", 383},
    {"zoomarea", 321},
    {"zoomx", 540},
    {"zoomy", 541},
    {"zoomout", 324},
    {"measure", 335},
    {"fullfit", 325},
    {"hfit", 326},
    {"vfit", 331},
    {"patternfit", 332},
    {"logxscale", 348},
    {"useasxaxis", 347},
    {"newgraph", 349},
    {"remove", 260},
    {"statistics", 373},
    {"showpoints", 374},
    {"getrun", 376},
    {"singleview", 346},
    {"enlarge", 329},
    {"reduce", 330},
    {"addanalog", 363},
    {"addformula", 364},
    {"addlogic", 365},
    {"addbus", 366},
    {"addrect", 358},
    {"add3drect", 359},
    {"addline", 356},
    {"addarrow", 357},
    {"addtext", 360},
    {"addframedtext", 361},
    {"snrthd", 372},
    {"shownetlist", 320},
    {"showreport", 318},
    {"showpattern", 319},
    {"showop", 317},
    {"showoptran", 314},
    {"showdc", 313},
    {"showac", 312},
    {"shownoise", 311},
    {"showtransient", 310},
    {"showfft", 309},
    {"showmath", 308},
    {"showgeneric", 307},
    {"circuitwizard", 297},
};

// Lines that the netlist grammar reads; any other goes to the directive interpreter. Each is a
// prefix compared without case, so ".H" takes every line beginning with ".H". The measurement
// lines are the grammar's too.
constexpr const char *kParserDirectives[] = {".AC",
                                             ".ARCHIVE",
                                             ".BYPASS",
                                             ".CALIBRATE",
                                             ".CHECK",
                                             ".CAPAMIN",
                                             ".CONNECT",
                                             ".CREATEHISFILE",
                                             ".CREATEICDFILE",
                                             ".DELAYSHRINK",
                                             ".DIGITS",
                                             ".DV",
                                             ".END",
                                             ".EPS",
                                             ".ERC",
                                             ".EXCLUSIVE",
                                             ".FILT",
                                             ".FLAVOR",
                                             ".GBDSMOS",
                                             ".GDSMOS",
                                             ".GLOBAL",
                                             ".GMIN",
                                             ".GMINDC",
                                             ".GMINJUNC",
                                             ".H",
                                             ".HIERCHAR",
                                             ".HIGHCAPA",
                                             ".HIGHLEVEL",
                                             ".IC",
                                             ".IMAXJUNC",
                                             ".INITIALTIME",
                                             ".INCLUDE",
                                             ".INFO",
                                             ".IMBALANCELOCATE",
                                             ".ITERACC",
                                             ".ITERMAX",
                                             ".LIB",
                                             ".LOWCAPA",
                                             ".LOWLEVEL",
                                             ".LPRINT",
                                             ".LPRINTALL",
                                             ".LRISEDUAL",
                                             ".LTIMESCALE",
                                             ".LUFREQ",
                                             ".MAP",
                                             ".MC",
                                             ".MCMOD",
                                             ".MODEL",
                                             ".METHOD",
                                             ".MONTECARLO",
                                             ".NODESET",
                                             ".NOISE",
                                             ".OP",
                                             ".OPHELP",
                                             ".OPTION",
                                             ".OPTIONS",
                                             ".PARAM",
                                             ".PARAMSWEEP",
                                             ".PATTIMESCALE",
                                             ".PIVMIN",
                                             ".POWERUP",
                                             ".PRINT",
                                             ".PRINTALL",
                                             ".RAND",
                                             ".RELAX",
                                             ".RUNMONTECARLO",
                                             ".SELECTDELAY",
                                             ".SETVALUE",
                                             ".SMALLOPWINDOW",
                                             ".SNR",
                                             ".STEP",
                                             ".TEMP",
                                             ".TIMESCALE",
                                             ".TOGGLETEST",
                                             ".TOLERANCE",
                                             ".TRAN",
                                             ".UNKZONE",
                                             ".USEOP",
                                             ".VHDL",
                                             ".VHDLPRINT",
                                             ".VHDLPRINTALL",
                                             ".VIEWSPIKES",
                                             ".VINRANGE",
                                             ".VSTART",
                                             ".MEAS"};

// Compares from the very first character, so a line with a blank before the dot matches nothing,
// and neither does an empty line. A match needs no word end after the prefix: ".options x=1"
// matches ".OPTION", and ".ends" matches ".END". The line must not be null; KORVA_ReadDirective
// checks that first.
bool commandwords_ForParser(const char *inLine) {
    // The answer is a plain yes or no, so the order of the prefixes does not matter, and an entry
    // that extends another, such as ".OPTIONS" after ".OPTION", changes nothing. A new short
    // prefix does matter: it takes every line that begins with it away from the interpreter.
    for (const char *prefix : kParserDirectives)
        if (strncasecmp(inLine, prefix, strlen(prefix)) == 0)
            return true;
    return false;
}

} // namespace

// For a listed word the result is whatever frame_DispatchCommand returns. A null or unlisted word
// runs no command, leaves a message in the prompt bar and gives 0.
int16_t KORVA_RunMenuCommand(const char *inStrItem) {
    if (inStrItem != nullptr)
        for (const T_CommandWord &word : kCommandWords)
            if (strcmp(inStrItem, word.mWord) == 0)
                return frame_DispatchCommand(word.mCommand, 0);
    // Null is shown as an empty string, because passing a null pointer for %s is undefined.
    KORVA_SetMessageInPromptBar("KORVA_RunMenuCommand: don't know how to handle '%s'",
                                inStrItem != nullptr ? inStrItem : "");
    return 0;
}

// Both readers return nonzero for success, and the result is turned round here: 0 means the line
// was read, 1 that it was not. A null line and a missing circuit also give 1, so the caller cannot
// tell these cases apart by the result.
int16_t KORVA_ReadDirective(const char *inLine) {
    // Without a loaded circuit there are no tables to read the line into.
    if (inLine == nullptr || !gSession.mLoaded)
        return 1;
    // The parser gets the line alone, with null for its other three arguments. Its verdict is
    // final: a line it rejects is not offered to the interpreter afterwards.
    if (commandwords_ForParser(inLine))
        return netlist_ParseEntry(nullptr, nullptr, nullptr, inLine) ? 0 : 1;
    // The word buffer starts as null with capacity and count 0. The interpreter receives the
    // addresses of all three, so it can allocate the buffer and report its size, but ownership
    // stays with this function.
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int16_t read = netlist_InterpretDirective(inLine, &words, &capacity, &count);
    // Freed whether or not the line was read, which is why the result is held in a variable first.
    // When no buffer was allocated the pointer is still null, and free accepts that.
    free(words);
    return read ? 0 : 1;
}
