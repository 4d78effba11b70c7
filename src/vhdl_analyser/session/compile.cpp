// Design files: loading one into memory, analysing it with its optional error listing, and the
// vhdl/comp command that analyses the files it names or asks for them.
#include "vhdl_analyser/session/compile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vhdl_analyser/library/index.h"
#include "vhdl_analyser/library/open.h"
#include "vhdl_analyser/scanner/parser.h"
#include "vhdl_analyser/scanner/scanner.h"
#include "vhdl_analyser/semantics_sm/listing.h"
#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/session/help.h"
#include "vhdl_analyser/session/session.h"
#include "vhdl_analyser/vif/store.h"

namespace {

// Loads VHDL design files into the scanner's buffer and analyses them, for names given with the
// command or typed at a prompt. Each name passes through session_OpenDesignFile, which fills the
// scanner and records the opened name in gVifStore.mSourceName, and then session_CompileFile,
// which parses whatever the scanner holds, so loading must come first. session_Compile wraps this
// in a T_AnalysisSwitches object and an open work library. The scanner switches and
// gCompileListing are globals that this object sets and puts back.
bool gCompileListing = false;

// "src.d/top.vhd" is listed in "src.d/top.lis": the name's own first '.' starts the suffix.
std::string compile_ListingName(const std::string &inSource) {
    size_t base = inSource.rfind('/');
    base = base == std::string::npos ? 0 : base + 1;
    // Searching from base keeps a dot in a directory name out of it. "src.d/top.v1.vhd" gives
    // "src.d/top.lis", and a name without a dot gives npos, so substr keeps it whole and "top"
    // becomes "top.lis".
    size_t dot = inSource.find('.', base);
    return inSource.substr(0, dot) + ".lis";
}

// A file that cannot be loaded has already been reported, so this just returns and the caller goes
// on with its next name.
void compile_AnalyseNamed(const std::string &inName, bool inAnnounce) {
    if (!session_OpenDesignFile(inName))
        return;
    if (inAnnounce)
        session_Print("-- Compiling Source File %s\n", inName.c_str());
    // Passes the name that was really opened, extension included: "top" may have been found as
    // "top.vhd".
    session_CompileFile(gVifStore.mSourceName);
    // Units analysed later come from another source.
    gVifStore.mSourceName.clear();
}

// Reads a design file once, into the scanner's own buffer when its size is known (a long file is
// copied no further); a pipe or device is read whole first.
bool compile_ReadSource(int inDescriptor) {
    struct stat file = {};
    if (fstat(inDescriptor, &file) != 0)
        return false;
    // st_size tells the length of the contents only for a regular file, so other kinds take the
    // path that needs no size.
    if (!S_ISREG(file.st_mode)) {
        std::string bytes;
        if (!lib_ReadDescriptor(inDescriptor, 0, bytes))
            return false;
        lex_SetSource(bytes.data(), bytes.size());
        return true;
    }
    auto capacity = static_cast<size_t>(file.st_size);
    char *text = lex_PrepareSource(capacity);
    if (text == nullptr)
        return false;
    size_t done = 0;
    if (!lib_ReadInto(inDescriptor, text, capacity, done))
        return false;
    // The length set is the number of bytes counted in done, not the size that fstat gave earlier.
    lex_SetSourceLength(done);
    return true;
}

} // namespace

// The initialiser list saves the old values before the body overwrites them. AMS turns on both
// scanner switches, VHDL'93 only the first, and any other language neither.
T_AnalysisSwitches::T_AnalysisSwitches()
    : mVhdl93(lex_Vhdl93Switch), mAms(lex_AmsSwitch), mListing(gCompileListing) {
    int16_t language = gSession.mCommand.mLanguage;
    lex_Vhdl93Switch = language == LANGUAGE_AMS || language == LANGUAGE_VHDL93;
    lex_AmsSwitch = language == LANGUAGE_AMS;
    gCompileListing = gSession.mCommand.mListing;
}

// Runs on every way out of the owning scope, so an early return restores the switches too.
T_AnalysisSwitches::~T_AnalysisSwitches() {
    lex_Vhdl93Switch = mVhdl93;
    lex_AmsSwitch = mAms;
    gCompileListing = mListing;
}

bool session_OpenDesignFile(const std::string &inName) {
    // The empty extension comes first, so a name that opens exactly as typed wins over "top.vhd"
    // and the rest.
    static const char *const kExtensions[] = {"", ".vhd", ".vhdl", ".v", ".VHD", ".VHDL", ".V"};
    for (const char *extension : kExtensions) {
        std::string name = inName + extension;
        int opened = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        // A name that does not open moves on to the next extension, whereas one that opens but
        // cannot be read ends the search with an error.
        if (opened < 0)
            continue;
        bool read = compile_ReadSource(opened);
        close(opened);
        if (!read) {
            session_PrintError("QELT is unable to open file %s", name.c_str());
            return false;
        }
        gVifStore.mSourceName = name;
        return true;
    }
    msg_EmitErrorText("[Error] Can't open input file %s (tried extensions .vhd, .vhdl, .v - upper "
                      "& lower cases)",
                      inName.c_str());
    return false;
}

bool session_UseSourceText(const std::string &inText) {
    lex_SetSource(inText.data(), inText.size());
    return true;
}

void session_FileStartHook() {
    lex_Init();
}

// Returns 1 only when writing the listing failed; what the analysis finds in the source is not
// part of the result. If the listing file cannot be opened, the error is printed and the analysis
// still runs, without a listing.
int session_CompileFile(const std::string &inSource) {
    FILE *listing = nullptr;
    std::string name;
    if (gCompileListing) {
        name = compile_ListingName(inSource);
        listing = fopen(name.c_str(), "w");
        if (listing == nullptr)
            session_PrintError("QELT is unable to open file %s", name.c_str());
        else
            listing_Start(listing, name);
    }
    lex_ParseDesignFile(session_FileStartHook, lex_FreeTables, nullptr);
    if (listing == nullptr)
        return 0;
    listing_Finish();
    if (ferror(listing) != 0 || fclose(listing) != 0) {
        session_PrintError("Error during write operation of %s", name.c_str());
        return 1;
    }
    return 0;
}

void session_Compile(const char *inWord) {
    T_AnalysisSwitches switches;
    T_LibraryEntry *work = lib_OpenWorkLibrary(gSession.mCommand.mWorkLibrary, nullptr);
    if (work == nullptr) {
        if (gSession.mCommand.mWorkLibrary.empty())
            session_PrintError("No default working library specified: use the <set> command");
        session_CommandFailed();
        return;
    }
    if (gSession.mCommand.mVerbose)
        session_Print("Working library is : %s\n", work->mPath.c_str());
    if (!gSession.mFirstArgument.empty()) {
        compile_AnalyseNamed(gSession.mFirstArgument, !gSession.mFurtherArguments.empty());
        for (const std::string &name : gSession.mFurtherArguments)
            compile_AnalyseNamed(name, true);
    } else {
        // mConsole is set just below, so a later prompt in the same session skips the banner.
        if (!gSession.mConsole) {
            session_PrintBanner();
            session_Print("Welcome to %s\n", kSessionTitle);
        }
        session_Print("\nJust type the name of the VHDL file to be compiled followed by <CR>.\n");
        session_Print("Repeat this step for all VHDL files, and just type <CR> to quit.\n\n");
        gSession.mConsole = true;
        // With "comp" as the command word the prompt reads "VHDL comp> ".
        std::string prompt = std::string("VHDL ") + inWord + "> ";
        std::string line;
        for (;;) {
            session_Prompt(prompt.c_str());
            // The end of the input ends the prompt as an empty line does.
            if (!session_ReadLine(line)) {
                session_Prompt("\n");
                break;
            }
            std::vector<const char *> words;
            session_SplitWords(line.data(), words);
            if (words.empty())
                break;
            // One line may name several files; each is announced only when there is more than one.
            for (const char *word : words)
                compile_AnalyseNamed(word, words.size() > 1);
        }
    }
    lib_CloseWorkLibrary();
}
