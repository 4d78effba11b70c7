#include "kernel/elaboration/passes.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/report.h"
#include "kernel/core/session.h"
#include "kernel/core/text.h"
#include "kernel/elaboration/interpret.h"
#include "kernel/logic/waveform.h"
#include "kernel/netlist/instance.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/macro.h"
#include "kernel/netlist/map.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/subckt.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"
#include "korva/messages.h"
#include "korva/numbers.h"
#include "korva/vhdlgen.h"

namespace {

constexpr int32_t kPassesLineSize = 1024;

bool passesBeginsWith(const char *inLine, const char *inName) {
    return strncasecmp(inLine, inName, strlen(inName)) == 0;
}

bool passesIsBlank(char inCharacter) {
    return inCharacter == ' ' || inCharacter == '\t';
}

// The name followed by white space.
bool beginsWithWord(const char *inLine, const char *inName) {
    return passesBeginsWith(inLine, inName) && passesIsBlank(inLine[strlen(inName)]);
}

// ".END" alone or followed by white space ends the passes that apply the stop rule; ".ENDS"
// and ".ENDL" do not.
bool isEnd(const char *inLine) {
    return passesBeginsWith(inLine, ".END") && (inLine[4] == '\0' || passesIsBlank(inLine[4]));
}

bool beginsAnyOf(const char *inLine, const char *const *inNames) {
    for (const char *const *name = inNames; *name != nullptr; name++)
        if (passesBeginsWith(inLine, *name))
            return true;
    return false;
}

// An open file and its line buffer, released on every exit of a pass.
class PassFile {
public:
    PassFile(const char *inPath, int16_t inDollar) : mPath(inPath), mDollar(inDollar) {
        mFile = fopen(inPath, "rb");
        mLine = static_cast<char *>(malloc(kPassesLineSize));
        netlist_BeginOrigin(&mOrigin, inPath);
    }
    ~PassFile() {
        if (mFile != nullptr)
            fclose(mFile);
        free(mLine);
        free(mWords);
    }
    PassFile(const PassFile &) = delete;
    PassFile &operator=(const PassFile &) = delete;

    bool isOpen() const { return mFile != nullptr; }
    bool hasBuffer() const { return mLine != nullptr; }
    FILE *file() { return mFile; }
    const char *line() const { return mLine; }
    char *buffer() { return mLine; }
    int32_t capacity() const { return mCapacity; }

    // Joined logical lines (from the offset when not -1); false at the end of the file and
    // when the reader ran out of memory, which outOfMemory tells apart.
    bool readJoined(int16_t inKeepCase, int64_t inStart = -1) {
        int16_t result =
            netlist_ReadLine(mFile, &mLine, &mCapacity, inKeepCase, mDollar, inStart, -1, &mOrigin);
        mOutOfMemory = result == NETLIST_LINE_NO_MEMORY;
        return result == NETLIST_LINE_READ;
    }
    bool readPhysical(int16_t inKeepCase) {
        int16_t result =
            netlist_ReadRawLine(mFile, &mLine, &mCapacity, inKeepCase, mDollar, &mOrigin);
        mOutOfMemory = result == NETLIST_RAW_NO_MEMORY;
        return result == NETLIST_RAW_READ;
    }
    bool outOfMemory() const { return mOutOfMemory; }

    // The directive interpreter on the current line, with the pass's word array.
    bool interpret() {
        return netlist_InterpretDirective(mLine, &mWords, &mWordCapacity, &mWordCount) != 0;
    }
    // The current line split into words, buses expanded.
    bool splitExpandingBuses(const char *inText) {
        return netlist_SplitLineExpandBuses(inText, 0, &mWords, &mWordCapacity, &mWordCount) != 0;
    }
    T_NetlistWord *words() { return mWords; }
    int32_t wordCount() const { return mWordCount; }
    void rewind() {
        ::rewind(mFile);
        netlist_BeginOrigin(&mOrigin, mPath.c_str());
    }
    // Where the current line comes from; a copy restored puts the reader back where it was.
    T_LineOrigin *origin() { return &mOrigin; }

    // Skips a stimulus block up to and including its closing line.
    void skipBlock(int16_t inKeepCase, bool inFinishAnywhere) {
        while (readPhysical(inKeepCase)) {
            bool closing = inFinishAnywhere ? strstr(mLine, "FINISH") != nullptr
                                            : passesBeginsWith(mLine, "FINISH") ||
                                                  passesBeginsWith(mLine, ".FINISH");
            if (closing)
                return;
        }
    }

private:
    std::string mPath;
    FILE *mFile = nullptr;
    char *mLine = nullptr;
    int32_t mCapacity = kPassesLineSize;
    int16_t mDollar;
    bool mOutOfMemory = false;
    T_NetlistWord *mWords = nullptr;
    int32_t mWordCapacity = 0;
    int32_t mWordCount = 0;
    T_LineOrigin mOrigin;
};

// Which lines of a pass are inside a .SUBCKT ... .ENDS body.
class BodyTracker {
public:
    // True for every line from .SUBCKT to .ENDS, both included.
    bool inBody(const char *inLine) {
        if (passesBeginsWith(inLine, ".SUBCKT"))
            mInside = true;
        bool inside = mInside;
        if (mInside && passesBeginsWith(inLine, ".ENDS"))
            mInside = false;
        return inside;
    }

private:
    bool mInside = false;
};

bool parse(const char *inLine) {
    return netlist_ParseEntry(nullptr, nullptr, nullptr, inLine) != 0;
}

bool loadKindPlain() {
    return gRunMode == RUNMODE_PLAIN;
}

// ---- Fork split ----

enum T_Language { LANGUAGE_SPICE, LANGUAGE_VERILOG, LANGUAGE_VHDL };

struct T_Fork {
    char mPath[KORVA_PATH_SIZE];
    FILE *mFile;
    int16_t mWritten;
    T_OriginTrack mOrigin;
};

// The forks of an earlier split that are not older than the preprocessed netlist.
bool forksUpToDate(const char *inPath, T_Fork *inForks) {
    bool any = false;
    for (int32_t i = 0; i < 3; i++) {
        if (!file_Exists(inForks[i].mPath))
            continue;
        any = true;
        if (file_IsOlderThan(inForks[i].mPath, inPath))
            return false;
    }
    return any;
}

bool openForks(T_Fork *ioForks) {
    for (int32_t i = 0; i < 3; i++) {
        ioForks[i].mFile = fopen(ioForks[i].mPath, "wb");
        if (ioForks[i].mFile == nullptr) {
            KORVA_Error(i == 0   ? "unable to append to pre-processed SPICE fork '%s'\n"
                        : i == 1 ? "unable to create pre-processed Verilog-AMS fork '%s'\n"
                                 : "unable to create pre-processed VHDL-AMS fork '%s'\n",
                        ioForks[i].mPath);
            return false;
        }
    }
    return true;
}

bool writeLine(T_Fork &ioFork, const char *inLine) {
    ioFork.mWritten = 1;
    return fprintf(ioFork.mFile, "%s\n", inLine) >= 0;
}

// A SPICE line, known to the passes over the fork by its file and line in the sources.
bool writeSpiceLine(T_Fork &ioFork, const T_LineOrigin &inOrigin, const char *inLine) {
    ioFork.mWritten = 1;
    return netlist_WriteLineAt(ioFork.mFile, ioFork.mOrigin, inOrigin, inLine);
}

// An HDL line as it stands, only its line end removed.
bool readHdlLine(FILE *ioFile, char **ioLine, size_t *ioCapacity) {
    ssize_t length = getline(ioLine, ioCapacity, ioFile);
    if (length < 0)
        return false;
    while (length > 0 && ((*ioLine)[length - 1] == '\n' || (*ioLine)[length - 1] == '\r'))
        (*ioLine)[--length] = '\0';
    return true;
}

// A ">>>" line selects the language of the lines after it, compared whole and with case.
bool languageSwitch(const char *inLine, T_Language *ioLanguage) {
    if (strcmp(inLine, ">>> SPICE") == 0)
        *ioLanguage = LANGUAGE_SPICE;
    else if (strcmp(inLine, ">>> VERILOG") == 0)
        *ioLanguage = LANGUAGE_VERILOG;
    else if (strcmp(inLine, ">>> VHDL") == 0)
        *ioLanguage = LANGUAGE_VHDL;
    else {
        KORVA_Error("unable to interpret the language switch in the following line\n%s", inLine);
        return false;
    }
    return true;
}

// A SPICE line outside sub-circuit bodies: macro definitions and calls, or the line itself.
bool splitSpiceLine(PassFile &ioInput, T_Fork &ioSpice, int16_t inDollar) {
    const char *line = ioInput.line();
    if (passesBeginsWith(line, "DEFINE_MACRO") || passesBeginsWith(line, ".DEFINE_MACRO")) {
        ioSpice.mWritten = 1;
        return macro_Define(line, ioInput.file(), inDollar, nullptr, ioInput.origin());
    }
    if (passesBeginsWith(line, "EXPAND_MACRO") || passesBeginsWith(line, ".EXPAND_MACRO")) {
        ioSpice.mWritten = 1;
        char *call = nullptr;
        int32_t capacity = 0;
        // The expansion's lines are counted from the call's line.
        bool done =
            netlist_WriteOrigin(ioSpice.mFile, ioInput.origin()->mFile, ioInput.origin()->mLine) &&
            macro_PrepareCall(line, &call, &capacity) && macro_Expand(call, ioSpice.mFile);
        ioSpice.mOrigin.mLine = 0;
        free(call);
        if (!done)
            netlist_ReportOrigin();
        return done;
    }
    return writeSpiceLine(ioSpice, *ioInput.origin(), line);
}

bool splitLines(PassFile &ioInput, T_Fork *ioForks, int16_t inDollar) {
    T_Language language = LANGUAGE_SPICE;
    BodyTracker bodies;
    char *hdlLine = nullptr;
    size_t hdlCapacity = 0;
    bool done = true;
    for (;;) {
        const char *line;
        if (language == LANGUAGE_SPICE) {
            if (!ioInput.readPhysical(1)) {
                done = !ioInput.outOfMemory();
                break;
            }
            line = ioInput.line();
        } else {
            if (!readHdlLine(ioInput.file(), &hdlLine, &hdlCapacity))
                break;
            ioInput.origin()->mNextLine++;
            line = hdlLine;
        }
        bool body = language == LANGUAGE_SPICE && bodies.inBody(line);
        if (!body && strncmp(line, ">>>", 3) == 0) {
            if (!(done = languageSwitch(line, &language)))
                break;
            continue;
        }
        if (body)
            done = writeSpiceLine(ioForks[0], *ioInput.origin(), line);
        else if (language == LANGUAGE_SPICE)
            done = splitSpiceLine(ioInput, ioForks[0], inDollar);
        else
            done = writeLine(ioForks[language], line);
        if (!done)
            break;
    }
    free(hdlLine);
    return done;
}

} // namespace

int16_t netlist_SplitLanguageForks(const char *inPath, int16_t inDollar, int16_t *outSpice,
                                   int16_t *outVerilog, int16_t *outVhdl) {
    T_Fork forks[3] = {};
    file_BuildOutputFileName(forks[0].mPath, ".spi");
    file_BuildOutputFileName(forks[1].mPath, ".v");
    file_BuildOutputFileName(forks[2].mPath, ".vhd");
    int16_t *flags[3] = {outSpice, outVerilog, outVhdl};
    if (forksUpToDate(inPath, forks)) {
        for (int32_t i = 0; i < 3; i++)
            *flags[i] = file_Exists(forks[i].mPath);
        return 1;
    }
    for (int16_t *flag : flags)
        *flag = 0;
    PassFile input(inPath, inDollar);
    // The preprocessed text keeps the netlist's lines but where it marks others.
    netlist_BeginOrigin(input.origin(), gSession.mNetlist);
    if (!input.isOpen()) {
        KORVA_Error("unable to read pre-processed netlist file '%s'\n", inPath);
        return 0;
    }
    if (!input.hasBuffer()) {
        KORVA_Error("unable to read pre-processed netlist file '%s' (out of memory)\n", inPath);
        return 0;
    }
    bool done = openForks(forks) && splitLines(input, forks, inDollar);
    if (input.outOfMemory())
        KORVA_Error("unable to read pre-processed netlist file '%s' (out of memory)\n", inPath);
    for (T_Fork &fork : forks)
        if (fork.mFile != nullptr && fclose(fork.mFile) != 0)
            done = false;
    if (!done)
        return 0;
    for (int32_t i = 0; i < 3; i++) {
        *flags[i] = forks[i].mWritten;
        if (!forks[i].mWritten)
            remove(forks[i].mPath);
    }
    return 1;
}

namespace {

// ---- First pass ----

constexpr const char *kSweepBGrammar[] = {
    ".HIERCHAR", ".HIGHCAPA", ".HIGHLEVEL",   ".LOWCAPA", ".LOWLEVEL", ".LRISEDUAL", ".OPTION",
    ".OPTIONS",  ".RAND",     ".SELECTDELAY", ".UNKZONE", ".VINRANGE", nullptr,
};
constexpr const char *kSweepBInterpreted[] = {
    ".RTOLOW_", ".RTOHIGH_", ".VHDLRTOLOW_", ".VHDLRTOHIGH_", nullptr,
};

bool openPass(PassFile &inFile) {
    if (!inFile.isOpen()) {
        KORVA_Error("unable to open pre-processed pattern file\n");
        return false;
    }
    if (!inFile.hasBuffer()) {
        KORVA_Error("unable to read directives (out of memory)\n");
        return false;
    }
    return true;
}

// Parameters first, then the archive, the dialect and the libraries; a refused .PARAM line
// does not end the pass, so that every refused line is reported, but it fails the load.
bool sweepParametersAndLibraries(PassFile &ioFile) {
    BodyTracker bodies;
    bool parameters = true;
    while (ioFile.readJoined(1)) {
        const char *line = ioFile.line();
        if (bodies.inBody(line))
            continue;
        if (isEnd(line))
            break;
        if (beginsWithWord(line, ".PARAM"))
            parameters = parse(line) && parameters;
        else if ((passesBeginsWith(line, ".ARCHIVE") || passesBeginsWith(line, ".FLAVOR") ||
                  passesBeginsWith(line, ".LIB")) &&
                 !parse(line))
            return false;
    }
    return parameters && !ioFile.outOfMemory();
}

bool addGlobalNets(PassFile &ioFile) {
    bool done = ioFile.splitExpandingBuses(ioFile.line());
    for (int32_t i = 1; done && i < ioFile.wordCount(); i++)
        done = globalnet_Add(&gCircuit.mAnalogNodes, ioFile.words()[i]);
    return done;
}

// Reads a definition whose header line starts at the offset, with its continuation lines.
bool readDefinition(PassFile &ioFile, int64_t inStart, const T_LineOrigin &inStartOrigin,
                    int16_t inDollar) {
    *ioFile.origin() = inStartOrigin;
    if (!ioFile.readJoined(1, inStart))
        return false;
    char outputDirectory[KORVA_PATH_SIZE] = ".";
    file_BuildOutputDirName(outputDirectory);
    std::string header = ioFile.line();
    return subckt_ReadDefinitions(header.c_str(), ioFile.file(), ioFile.origin(), gSession.mNetlist,
                                  outputDirectory, 0, ".nsx", inDollar) != nullptr;
}

// Definitions, options, global nets and mappings, wherever they stand.
bool sweepDefinitionsAndOptions(PassFile &ioFile, int16_t inDollar) {
    ioFile.rewind();
    for (;;) {
        int64_t start = ftello(ioFile.file());
        T_LineOrigin startOrigin = *ioFile.origin();
        if (!ioFile.readPhysical(1))
            return !ioFile.outOfMemory();
        const char *line = ioFile.line();
        bool done = true;
        if (beginsWithWord(line, ".SUBCKT"))
            done = readDefinition(ioFile, start, startOrigin, inDollar);
        else if (beginsAnyOf(line, kSweepBGrammar))
            done = parse(line);
        else if (beginsAnyOf(line, kSweepBInterpreted))
            done = ioFile.interpret();
        else if (passesBeginsWith(line, ".GLOBAL"))
            done = addGlobalNets(ioFile);
        else if (passesBeginsWith(line, ".MAP"))
            done = directive_Map(line);
        else if (passesBeginsWith(line, "WAVEFORM") || passesBeginsWith(line, ".WAVEFORM"))
            ioFile.skipBlock(1, true);
        if (!done)
            return false;
    }
}

// ---- Model pass ----

bool openWithDialog(PassFile &inFile, const char *inPath) {
    if (!inFile.isOpen()) {
        viewer_ErrorDialog(inPath, VIEWER_TEXT_FILE_OPEN);
        return false;
    }
    if (!inFile.hasBuffer()) {
        viewer_ErrorDialog(nullptr, VIEWER_TEXT_OUT_OF_MEMORY);
        return false;
    }
    return true;
}

// The words keep their case: a source path names a file of a case-sensitive file system, and
// the generator compares verbs, keys and names without case itself.
bool useVhdlOption(const char *inLine) {
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    bool done = netlist_SplitLine(inLine, 1, &words, &capacity, &count) &&
                VHDL_UseOption(gSession.mDependency, gSession.mPattern, inLine, words, count);
    free(words);
    return done;
}

// The readers drop trailing blanks, so a bare opening line ends right after the keyword.
bool isStimulusBlock(const char *inLine) {
    for (const char *keyword : {"WAVEFORM", ".WAVEFORM"}) {
        size_t length = strlen(keyword);
        if (passesBeginsWith(inLine, keyword) &&
            (inLine[length] == '\0' || passesIsBlank(inLine[length])))
            return true;
    }
    return false;
}

// ---- Second pass ----

// Directives that the earlier passes took.
constexpr const char *kReadEarlier[] = {
    ".LIB",       ".FLAVOR",   ".GLOBAL",    ".ARCHIVE",     ".MAP",
    ".HIERCHAR",  ".HIGHCAPA", ".HIGHLEVEL", ".LOWCAPA",     ".LOWLEVEL",
    ".LRISEDUAL", ".OPTION",   ".OPTIONS",   ".SELECTDELAY", ".RAND",
    ".UNKZONE",   ".RTOLOW_",  ".RTOHIGH_",  ".VHDLRTOLOW_", ".VHDLRTOHIGH_",
    ".VINRANGE",  ".MCMOD",    ".MODEL",     ".CONNECT",     nullptr,
};

// Directives the grammar reads; each name is its own prefix (".H" takes every line that
// begins with those two characters).
constexpr const char *kGrammarDirectives[] = {
    ".AC",
    ".BYPASS",
    ".CALIBRATE",
    ".CHECK",
    ".CAPAMIN",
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
    ".GBDSMOS",
    ".GDSMOS",
    ".GMIN",
    ".GMINDC",
    ".GMINJUNC",
    ".H",
    ".IC",
    ".IMAXJUNC",
    ".INITIALTIME",
    // Takes both spellings of the include directive.
    ".INC",
    ".INFO",
    ".IMBALANCELOCATE",
    ".ITERACC",
    ".ITERMAX",
    ".LPRINT",
    ".LPRINTALL",
    ".LTIMESCALE",
    ".LUFREQ",
    ".MEAS",
    ".MEASURE",
    ".MC",
    ".METHOD",
    ".MONTECARLO",
    ".NODESET",
    ".NOISE",
    ".OP",
    ".OPHELP",
    ".PARAMSWEEP",
    ".PATTIMESCALE",
    ".PIVMIN",
    ".POWERUP",
    ".PRINT",
    ".PRINTALL",
    ".RELAX",
    ".RUNMONTECARLO",
    ".SETVALUE",
    ".SMALLOPWINDOW",
    ".SNR",
    ".STEP",
    ".TEMP",
    ".TIMESCALE",
    ".TOGGLETEST",
    ".TOLERANCE",
    ".TRAN",
    ".USEOP",
    ".VHDLPRINT",
    ".VHDLPRINTALL",
    ".VIEWSPIKES",
    ".VSTART",
    nullptr,
};

bool readEarlier(const char *inLine) {
    return beginsAnyOf(inLine, kReadEarlier) || beginsWithWord(inLine, ".PARAM") ||
           beginsWithWord(inLine, ".VHDL");
}

// A side file named like the netlist: its lines of the one directive, each read by the
// grammar; any other line is warned about.
bool readSideFile(const char *inExtension, const char *inDirective, int16_t inDollar) {
    char path[KORVA_PATH_SIZE];
    if (file_BuildCircuitFileName(path, inExtension) != 0 || !file_Exists(path))
        return true;
    PassFile side(path, inDollar);
    if (!openWithDialog(side, path))
        return false;
    while (side.readJoined(1)) {
        const char *line = side.line();
        if (!beginsWithWord(line, inDirective))
            KORVA_TypedWarning(WARNING_MISC, "%s: unexpected line '%s' ignored\n", path, line);
        else if (!parse(line))
            return false;
    }
    return !side.outOfMemory();
}

// The side files are read once per load, whichever file the second pass reads first.
int32_t sSideFilesLoad = -1;

} // namespace

int16_t netlist_FirstPass(const char *inPath, int16_t inDollar) {
    PassFile file(inPath, inDollar);
    if (!openPass(file))
        return 0;
    return sweepParametersAndLibraries(file) && sweepDefinitionsAndOptions(file, inDollar);
}

int16_t netlist_ReadModelDirectives(const char *inPath, int16_t inDollar) {
    PassFile file(inPath, inDollar);
    if (!openWithDialog(file, inPath))
        return 0;
    BodyTracker bodies;
    while (file.readJoined(1)) {
        const char *line = file.line();
        // A body's .CONNECT belongs to its instances, never to the top level.
        bool body = bodies.inBody(line);
        if (isEnd(line))
            break;
        bool done = true;
        if (passesBeginsWith(line, ".TEM") || passesBeginsWith(line, ".MODEL") ||
            passesBeginsWith(line, ".MCMOD") || (!body && passesBeginsWith(line, ".CONNECT")))
            done = parse(line);
        else if (beginsWithWord(line, ".VHDL"))
            done = useVhdlOption(line);
        else if (isStimulusBlock(line))
            file.skipBlock(1, false);
        if (!done)
            return 0;
    }
    return !file.outOfMemory();
}

int16_t netlist_ReadTopLevel(const char *inPath, int16_t inDollar) {
    PassFile file(inPath, inDollar);
    if (!file.isOpen() || !file.hasBuffer())
        return 0;
    if (loadKindPlain())
        KORVA_SetMessageInPromptBar("Elaborating circuit (top-level)...");
    BodyTracker bodies;
    bool done = true;
    while (done && file.readJoined(0)) {
        const char *line = file.line();
        if (bodies.inBody(line))
            continue;
        if (isEnd(line))
            break;
        if (isStimulusBlock(line)) {
            file.skipBlock(0, false);
            continue;
        }
        if (passesBeginsWith(line, "`line ") || line[0] == '.')
            continue;
        // Source lines go whole, so that their formulas are not split.
        if (strchr("IVEFGH", line[0]) != nullptr) {
            done = netlist_ReadDeviceLine(nullptr, line, nullptr, 0);
            continue;
        }
        std::string text = line;
        if (text[0] == 'X' &&
            (text.find('=') != std::string::npos || text.find("PARAMS:") != std::string::npos ||
             text.find("PARAM:") != std::string::npos)) {
            KORVA_str_replace_with_space(text.data(), ",");
            std::string spread(3 * text.size() + 1, '\0');
            KORVA_str_add_space_around(spread.data(), text.c_str(), "=");
            text = spread.c_str();
        }
        KORVA_str_replace_with_space_outside_remove_space_inside(text.data(), "", "{}");
        text.resize(strlen(text.c_str()));
        done = file.splitExpandingBuses(text.c_str()) &&
               netlist_ReadDeviceLine(nullptr, text.c_str(), file.words(), file.wordCount());
    }
    return done && !file.outOfMemory();
}

int16_t netlist_ReadDirectives(const char *inPath, int16_t inDollar) {
    PassFile file(inPath, inDollar);
    if (!openWithDialog(file, inPath))
        return 0;
    if (sSideFilesLoad != gLoadCounter) {
        sSideFilesLoad = gLoadCounter;
        if (!readSideFile(".ic", ".IC", inDollar) ||
            !readSideFile(".nodeset", ".NODESET", inDollar))
            return 0;
    }
    BodyTracker bodies;
    while (file.readJoined(1)) {
        const char *line = file.line();
        if (bodies.inBody(line))
            continue;
        if (isEnd(line))
            break;
        bool done = true;
        if (isStimulusBlock(line))
            done = waveform_ReadBlock(file.file(), inDollar);
        else if (line[0] != '.' || readEarlier(line))
            continue;
        else if (beginsAnyOf(line, kGrammarDirectives))
            done = parse(line);
        else
            done = file.interpret();
        if (!done)
            return 0;
    }
    return !file.outOfMemory();
}

int16_t trace_ListNeedsRedraw(int32_t inAnalysis) {
    if (inAnalysis < 0 || inAnalysis >= kTraceResultKinds)
        return 0;
    for (const ViewerTrace *trace = gResultLists.mTraces[inAnalysis]; trace != nullptr;
         trace = trace->mNext)
        if (trace->mOutput != nullptr && trace->mOutput->mKind == OUTPUT_FORMULA &&
            (trace->mFlags & TRACE_REFERENCE) != 0)
            return 1;
    return 0;
}
