// Reading a .SUBCKT definition: its header (pins and parameter defaults), then its body twice,
// once to count the lines of each kind and once to store them, device lines parsed. A
// Verilog part goes into a generated module file, a VORD body into a module.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/core/file.h"
#include "kernel/core/paramvalue.h"
#include "kernel/core/session.h"
#include "kernel/core/sweep.h"
#include "kernel/core/text.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/parse.h"
#include "kernel/netlist/reader_services.h"
#include "kernel/netlist/subckt.h"
#include "korva/messages.h"

namespace {

// Turns a header line and the open file behind it into a filled entry of the store. The header is
// split into words, an entry is created under its name, and pins and parameters are taken from the
// remaining words. One T_BodyReader then carries the file, line buffer and mode through the body.
// walkBody drives both passes and handles mode switches itself, and between the passes file, mode
// and line origin are set back, so both see the same lines. The first pass sizes the arrays that
// the second fills, so the two must sort lines alike.
constexpr int32_t kLineBufferSize = 1024;

// Each pass starts in MODE_SPICE. controlLine switches to SPICE or VERILOG, while MODE_VORD is
// entered by the pass itself on a behavioural section line and lasts until the next switch or
// .ENDS.
enum T_BodyMode { MODE_SPICE, MODE_VERILOG, MODE_VORD };

enum T_LineKind { LINE_DEVICE, LINE_MODEL, LINE_PARAM, LINE_OTHER };

// The generated module bears the name of the definition, so openModuleFile refuses these names,
// whatever their case.
constexpr const char *kVerilogPrimitives[] = {
    "AND",    "NAND",   "OR",       "NOR",    "XOR",   "XNOR", "NOT",       "BUF",
    "BUFIF1", "BUFIF0", "NOTIF1",   "NOTIF0", "NMOS",  "PMOS", "CMOS",      "RNMOS",
    "RPMOS",  "RCMOS",  "PULLDOWN", "PULLUP", "SETUP", "HOLD", "SETUPHOLD", "WIDTH"};

bool beginsWith(const char *inLine, const char *inPrefix) {
    // Tests the prefix only, so what follows it does not matter: ".PARAMS" also begins with
    // ".PARAM". A line shorter than the prefix does not match.
    return strncasecmp(inLine, inPrefix, strlen(inPrefix)) == 0;
}

bool isVerilogPrimitive(const char *inName) {
    for (const char *primitive : kVerilogPrimitives)
        if (strcasecmp(inName, primitive) == 0)
            return true;
    return false;
}

// What a line of the body in SPICE mode is.
T_LineKind classify(const char *inLine) {
    // Asked first, because a behavioural line may begin with a letter that would otherwise make it
    // a device.
    if (netlist_ReaderServices().mIsBehavioralSubckt(inLine))
        return LINE_OTHER;
    // strchr also finds the terminating zero of its text, so an empty line would pass for a device
    // without the second test. "R1 a b 1k" is a device line, while X is not among the letters and
    // "X1 a b SUB" falls through to LINE_OTHER.
    if (strchr("ACDEFGHIJKLMNQRSV", toupper(static_cast<unsigned char>(inLine[0]))) != nullptr &&
        inLine[0] != '\0')
        return LINE_DEVICE;
    if (beginsWith(inLine, ".CONNECT"))
        return LINE_DEVICE;
    if (beginsWith(inLine, ".MODEL"))
        return LINE_MODEL;
    if (beginsWith(inLine, ".PARAM"))
        return LINE_PARAM;
    return LINE_OTHER;
}

// One body being read: the file, the line buffer, the counts and the mode switches.
struct T_BodyReader {
    T_SubcktDefinition *mEntry;
    const char *mHeader;
    FILE *mFile;
    T_LineOrigin *mOrigin; // null: lines not counted
    int16_t mDollar;
    T_BodyMode mMode;
    // Allocated with malloc, since getline may reallocate it. The buffer can move on any read, so
    // pointers into it do not outlast the line.
    char *mLine;
    int32_t mCapacity;
    // Open only during the first pass; readBody closes it and sets it back to null.
    FILE *mModule;    // the Verilog module file while it is written
    bool mModuleKept; // an up-to-date module file is not written again
};

// READ_END means that the input ran out; .ENDS is an ordinary line at this level and is recognised
// by controlLine.
enum T_Read { READ_LINE, READ_END, READ_FAILED };

// Physical line of a Verilog or VORD part: trailing line ends stripped, empty lines skipped,
// case and comments kept.
T_Read readRawText(T_BodyReader &ioReader) {
    // getline wants a size_t, while the reader keeps the int32_t that netlist_ReadLine takes, so
    // the capacity is converted here and written back after each read.
    size_t capacity = static_cast<size_t>(ioReader.mCapacity);
    for (;;) {
        ssize_t length = getline(&ioReader.mLine, &capacity, ioReader.mFile);
        ioReader.mCapacity = static_cast<int32_t>(capacity);
        if (length < 0) {
            // getline returns -1 both at the end of the file and on an error; only the end-of-file
            // flag tells them apart.
            if (feof(ioReader.mFile))
                return READ_END;
            KORVA_Error("unable to load sub-circuit (out of memory)\n%s\n", ioReader.mHeader);
            return READ_FAILED;
        }
        // Handles both kinds of line end: "a\r\n" goes from length 3 to 1. A line that shrinks to
        // 0 sends the loop on to the next one.
        while (length > 0 &&
               (ioReader.mLine[length - 1] == '\n' || ioReader.mLine[length - 1] == '\r'))
            ioReader.mLine[--length] = '\0';
        if (length > 0)
            return READ_LINE;
    }
}

T_Read readBodyLine(T_BodyReader &ioReader) {
    // The mode is looked at for every line, so the line right after a switch is already read in
    // the new way.
    if (ioReader.mMode != MODE_SPICE)
        return readRawText(ioReader);
    int16_t result = netlist_ReadLine(ioReader.mFile, &ioReader.mLine, &ioReader.mCapacity, 0,
                                      ioReader.mDollar, -1, -1, ioReader.mOrigin);
    if (result == NETLIST_LINE_READ)
        return READ_LINE;
    if (result == NETLIST_LINE_NO_MEMORY) {
        KORVA_Error("unable to load sub-circuit (out of memory)\n%s\n", ioReader.mHeader);
        return READ_FAILED;
    }
    // Any result other than a line or lack of memory ends the input.
    return READ_END;
}

bool isLine(const char *inLine, const char *inText) {
    // Blanks are allowed before and after the text but nothing else. For ">>> SPICE" length is 9:
    // "  >>> spice " matches, while ">>> SPICE2" fails because '2' stands where the line should
    // end.
    inLine += strspn(inLine, " \t");
    size_t length = strlen(inText);
    return strncasecmp(inLine, inText, length) == 0 &&
           inLine[length + strspn(inLine + length, " \t")] == '\0';
}

// Opens the module file of a mixed definition and writes its header; false after a message.
bool openModuleFile(T_BodyReader &ioReader, const char *inModuleDirectory) {
    T_SubcktDefinition *entry = ioReader.mEntry;
    if (isVerilogPrimitive(entry->mName)) {
        KORVA_Error("name '%s' not allowed for mixed .SUBCKT because it is the name of a Verilog "
                    "primitive\n",
                    entry->mName);
        return false;
    }
    // The name becomes a file name below, so it has to pass as a plain one.
    if (!file_CheckPlainName(entry->mName, "mixed .SUBCKT module"))
        return false;
    std::string directory;
    if (inModuleDirectory != nullptr) {
        directory = inModuleDirectory;
    } else {
        // Without a given directory the module goes beside the source: "lib/amp.cir" gives "lib"
        // and "amp.cir" gives ".". For "/amp.cir" the directory is empty, and the '/' put in front
        // of the file name makes the path right again.
        directory = entry->mSourcePath;
        size_t slash = directory.find_last_of("/\\");
        directory = slash == std::string::npos ? "." : directory.substr(0, slash);
    }
    snprintf(entry->mModulePath, sizeof entry->mModulePath, "%s%c%s.v", directory.c_str(), '/',
             entry->mName);
    // Set before the file is looked at, so that countBody calls this method once per body, even
    // when the existing module file is kept.
    entry->mHasVerilog = 1;
    int32_t moduleTime = file_GetModificationTime(entry->mModulePath);
    // The file is kept only if it is strictly newer than the source; with equal times it is
    // written again. mModule then stays null and countBody drops the Verilog lines.
    if (moduleTime >= 0 && moduleTime > file_GetModificationTime(entry->mSourcePath)) {
        ioReader.mModuleKept = true;
        return true;
    }
    FILE *file = fopen(entry->mModulePath, "w");
    if (file == nullptr) {
        KORVA_Error("unable to create Verilog module file '%s' for mixed .SUBCKT %s\n",
                    entry->mModulePath, entry->mName);
        return false;
    }
    fprintf(file, "`line 2 \"%s\"\n", entry->mModulePath);
    fprintf(file, "// Verilog part of SPICE sub-circuit %s from '%s'\n", entry->mName,
            entry->mSourcePath);
    // The backslash starts an escaped Verilog identifier, which lets SPICE names with unusual
    // characters through. Such an identifier ends at white space, so the blank after each name has
    // to stay.
    fprintf(file, "module \\%s (", entry->mName);
    for (int32_t i = 0; i < entry->mPinCount; i++) {
        fprintf(file, "\\%s ", entry->mPinNames[i]);
        if (i != entry->mPinCount - 1)
            fputs(", ", file);
        // Breaks the list after pins 0, 8, 16 and so on, to keep lines short.
        if (i % 8 == 0)
            fputc('\n', file);
    }
    fputs(");\n", file);
    for (int32_t i = 0; i < entry->mParamCount; i++) {
        // Names given in the "\" form have no default text, but a Verilog parameter needs a value,
        // so they get 0.
        if (entry->mDefaultsGiven)
            fprintf(file, "parameter \\%s = %s ;\n", entry->mParamNames[i],
                    entry->mParamDefaults[i]);
        else
            fprintf(file, "parameter \\%s = 0;\n", entry->mParamNames[i]);
    }
    // SPICE pins have no direction, so all of them are declared inout.
    for (int32_t i = 0; i < entry->mPinCount; i++)
        fprintf(file, "inout \\%s ;\n", entry->mPinNames[i]);
    ioReader.mModule = file;
    return true;
}

// A line that switches modes or ends the body, in either pass; false after a refusal.
enum T_Control { CONTROL_NONE, CONTROL_DONE, CONTROL_END, CONTROL_FAILED };

// Runs before the pass handles a line and in every mode, so .ENDS and the switches also work
// inside Verilog and VORD parts.
T_Control controlLine(T_BodyReader &ioReader) {
    const char *line = ioReader.mLine;
    const char *name = ioReader.mEntry->mName;
    if (beginsWith(line, ".SUBCKT")) {
        KORVA_Error("SUBCKT definition not supported in SUBCKT '%s' definition\n%s\n", name, line);
        return CONTROL_FAILED;
    }
    // Whatever follows .ENDS is ignored; a name there is not compared with that of the definition.
    if (beginsWith(line, ".ENDS"))
        return CONTROL_END;
    if (isLine(line, ">>> SPICE")) {
        ioReader.mMode = MODE_SPICE;
        return CONTROL_DONE;
    }
    if (isLine(line, ">>> VERILOG")) {
        ioReader.mMode = MODE_VERILOG;
        return CONTROL_DONE;
    }
    if (isLine(line, ">>> VHDL")) {
        KORVA_Error("VHDL switch not supported in SUBCKT '%s' definition\n%s\n", name, line);
        return CONTROL_FAILED;
    }
    return CONTROL_NONE;
}

// Only lines that will be stored are counted. Verilog lines go to the module file and .PARAM lines
// to the parser, while X lines and VORD lines count among mOthers.
struct T_Counts {
    int32_t mDevices;
    int32_t mModels;
    int32_t mOthers;
};

// Reads the body up to .ENDS, handing every line that is not a mode switch to the handler.
// True at .ENDS (outEnded set) or at the end of the input; false after a refusal.
template <typename F> bool walkBody(T_BodyReader &ioReader, bool &outEnded, F inHandle) {
    outEnded = false;
    T_Read read;
    while ((read = readBodyLine(ioReader)) == READ_LINE) {
        T_Control control = controlLine(ioReader);
        if (control == CONTROL_FAILED)
            return false;
        if (control == CONTROL_END) {
            outEnded = true;
            return true;
        }
        // Mode switches are used up here and never reach the handler, so they are neither counted
        // nor stored.
        if (control == CONTROL_NONE && !inHandle())
            return false;
    }
    // Running out of input is not a failure here: outEnded stays false and readBody reports the
    // missing .ENDS.
    return read == READ_END;
}

// First pass: counts the lines of each kind and writes the Verilog part.
bool countBody(T_BodyReader &ioReader, const char *inModuleDirectory, T_Counts &outCounts,
               bool &outEnded) {
    return walkBody(ioReader, outEnded, [&]() {
        // Tested before the mode, so a section line starts a VORD part from any mode. The line
        // itself is counted because storeBody stores it too.
        if (netlist_ReaderServices().mIsBehavioralSection(ioReader.mLine)) {
            ioReader.mEntry->mIsVordModule = 1;
            ioReader.mMode = MODE_VORD;
            outCounts.mOthers++;
        } else if (ioReader.mMode == MODE_VERILOG) {
            // The module file is opened by the first Verilog line, not by the switch, so an empty
            // Verilog part creates no module.
            if (!ioReader.mEntry->mHasVerilog && !openModuleFile(ioReader, inModuleDirectory))
                return false;
            if (ioReader.mModule != nullptr)
                fprintf(ioReader.mModule, "%s\n", ioReader.mLine);
        } else if (ioReader.mMode == MODE_VORD) {
            outCounts.mOthers++;
        } else {
            switch (classify(ioReader.mLine)) {
            case LINE_DEVICE:
                outCounts.mDevices++;
                break;
            case LINE_MODEL:
                outCounts.mModels++;
                break;
            case LINE_PARAM:
                break;
            case LINE_OTHER:
                outCounts.mOthers++;
                break;
            }
        }
        return true;
    });
}

bool reportLineCount(const char *inHeader) {
    KORVA_Error("unable to read sub-circuit (internal error in line count)\n");
    KORVA_Message("This error is often due to Unix line terminated files loaded under "
                  "Windows.\n%s\n",
                  inHeader);
    return false;
}

// Stores a copy of a line in one of the text arrays, within its counted size.
bool subcktReadStoreText(char **ioTexts, int32_t *ioNumbers, int32_t &ioCount, int32_t inReserved,
                         const char *inText, const T_BodyReader &inReader) {
    // The array has exactly the counted size. A further line would mean that the two passes read
    // the body differently, so it is refused before it can be written past the end.
    if (ioCount >= inReserved)
        return reportLineCount(inReader.mHeader);
    // Without an origin the number stays 0 from the allocation, which stands for a line that was
    // not counted.
    if (inReader.mOrigin != nullptr) {
        ioNumbers[ioCount] = inReader.mOrigin->mLine;
        snprintf(inReader.mEntry->mBodyFile, sizeof inReader.mEntry->mBodyFile, "%s",
                 inReader.mOrigin->mFile);
    }
    ioTexts[ioCount] = strdup(inText);
    if (ioTexts[ioCount] == nullptr) {
        KORVA_Error("unable to load sub-circuit (out of memory)\n%s\n", inReader.mHeader);
        return false;
    }
    // Raised only after the copy exists, so that freeing the entry touches filled slots only.
    ioCount++;
    return true;
}

// An X line is stored with its parameter assignments spread into words.
std::string spreadAssignments(const char *inLine) {
    // As an example, "X1 a b SUB PARAMS: W=1,L=2" becomes "X1 a b SUB PARAMS: W = 1 L = 2". Commas
    // are blanked only if the line has one of the two markers, written in capitals.
    std::string line = inLine;
    if (strstr(inLine, "PARAMS:") != nullptr || strstr(inLine, "PARAM:") != nullptr)
        KORVA_str_replace_with_space(line.data(), ",");
    if (line.find('=') == std::string::npos)
        return line;
    // Room for the worst case, where every character is '=' and grows to three, plus the
    // terminating zero. "W=1" has 3 characters, gets a buffer of 10 and uses 5.
    std::string spread(line.size() * 3 + 1, '\0');
    KORVA_str_add_space_around(spread.data(), line.c_str(), "=");
    // Cuts the string back to the text written, as the rest of the buffer is still zeros.
    spread.resize(strlen(spread.c_str()));
    return spread;
}

// Second pass: stores the lines counted, device and .PARAM lines parsed.
bool storeBody(T_BodyReader &ioReader, const T_Counts &inCounts, bool &outEnded) {
    T_SubcktDefinition *entry = ioReader.mEntry;
    // Lines counted are known by their own file and line; others by the definition's file.
    const char *source = ioReader.mOrigin != nullptr ? nullptr : entry->mSourcePath;
    auto other = [&](const char *inText) {
        return subcktReadStoreText(entry->mOtherLines, entry->mOtherLineNumbers,
                                   entry->mOtherLineCount, inCounts.mOthers, inText, ioReader);
    };
    return walkBody(ioReader, outEnded, [&]() {
        const char *line = ioReader.mLine;
        // Mirrors the first test of countBody, so that the section line takes the place counted
        // for it. The entry was already marked as a VORD module in the first pass.
        if (netlist_ReaderServices().mIsBehavioralSection(line)) {
            ioReader.mMode = MODE_VORD;
            return other(line);
        }
        // The first pass has already dealt with the Verilog lines.
        if (ioReader.mMode == MODE_VERILOG)
            return true;
        // Behavioural lines are stored as they stand; caught here, one that starts with X is not
        // spread into words.
        if (ioReader.mMode == MODE_VORD || netlist_ReaderServices().mIsBehavioralSubckt(line))
            return other(line);
        switch (classify(line)) {
        case LINE_DEVICE:
            // A device line that cannot be parsed ends the reading of the whole definition, unlike
            // a .PARAM line.
            return netlist_ParseEntry(source, nullptr, entry, line) != 0;
        case LINE_MODEL:
            return subcktReadStoreText(entry->mModelLines, entry->mModelLineNumbers,
                                       entry->mModelLineCount, inCounts.mModels, line, ioReader);
        case LINE_PARAM:
            // A refused .PARAM line has been reported by the parser: the body goes on.
            netlist_ParseEntry(source, nullptr, entry, line);
            return true;
        case LINE_OTHER:
            break;
        }
        if (toupper(static_cast<unsigned char>(line[0])) == 'X')
            return other(spreadAssignments(line).c_str());
        return other(line);
    });
}

// The header's words: commas outside quotes blanked, blanks inside quotes dropped, "="
// standing apart.
bool splitHeader(const char *inHeader, T_NetlistWord **ioWords, int32_t *ioCapacity,
                 int32_t *outCount) {
    size_t length = strlen(inHeader);
    // Each '=' may take three characters once blanks are put around it.
    std::string compact(inHeader);
    KORVA_str_replace_with_space_outside_remove_space_inside(compact.data(), ",", "'");
    // Dropping blanks inside quotes may shorten the text in place, so the string is cut to its new
    // end.
    compact.resize(strlen(compact.c_str()));
    std::string spread(length * 3 + 1, '\0');
    KORVA_str_add_space_around(spread.data(), compact.c_str(), "=");
    // Two words are the least a header can have, the keyword and the name; createEntry takes its
    // name from word 1. The word array belongs to the caller, who frees it after a failure as
    // well.
    if (!netlist_SplitLine(spread.c_str(), 0, ioWords, ioCapacity, outCount) || *outCount < 2) {
        KORVA_Error("unable to load sub-circuit (out of memory)\n%s\n", inHeader);
        return false;
    }
    // The marker of a behavioural definition is neither a pin nor a parameter.
    if (*outCount > 2 && netlist_ReaderServices().mIsBehavioralSubckt((*ioWords)[*outCount - 1]))
        (*outCount)--;
    return true;
}

// The circuit's own name, which no definition may take.
bool isCircuitName(const char *inName) {
    // Directory and last extension are removed: "/work/my.amp.cir" gives "my.amp". The directory
    // goes first, so that a dot in it is not taken for the extension. An empty result matches no
    // name.
    std::string base = gSession.mNetlist;
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base = base.substr(0, dot);
    return !base.empty() && strcasecmp(base.c_str(), inName) == 0;
}

// Asks for at least one zeroed element, so a null result means lack of memory and never an empty
// list.
template <typename T> bool allocate(T **outArray, int32_t inCount) {
    *outArray = static_cast<T *>(calloc(inCount > 0 ? inCount : 1, sizeof(T)));
    return *outArray != nullptr;
}

// Pins and parameters of the header, from word 2 on.
bool readPinsAndParameters(T_SubcktDefinition *ioEntry, const T_NetlistWord *inWords,
                           int32_t inCount, const char *inHeader) {
    // Three forms share this scan. With ".SUBCKT AMP IN OUT W = 1 L = 2" the first "=" is word 5,
    // so pins end and parameters start at word 4: two pins, six parameter words, two parameters.
    // With "PARAMS:" or "\" as word 4 the pins end there too, but the parameters start at word 5.
    int32_t pinEnd = inCount; // pins are the words from 2 up to here
    int32_t paramStart = inCount;
    bool triples = true;
    for (int32_t k = 2; k < inCount; k++) {
        const char *word = inWords[k];
        if (strcmp(word, "\\") == 0) {
            pinEnd = k;
            paramStart = k + 1;
            triples = false;
            ioEntry->mDefaultsGiven = 0;
            break;
        }
        if (strcmp(word, "PARAMS:") == 0 || strcmp(word, "PARAM:") == 0) {
            pinEnd = k;
            paramStart = k + 1;
            break;
        }
        // The word before "=" is already a parameter name, hence the step back by one.
        if (strcmp(word, "=") == 0) {
            pinEnd = k - 1;
            paramStart = k - 1;
            break;
        }
    }
    int32_t paramWords = inCount - paramStart;
    // A marker was found but nothing follows it. Without a marker pinEnd equals inCount, and
    // having no parameters is fine.
    if (pinEnd < inCount && paramWords == 0) {
        KORVA_Error("unable to read sub-circuit definition (missing parameter)\n%s\n", inHeader);
        return false;
    }
    // Each parameter takes three words: name, "=" and value. This also keeps the reads at at + 1
    // and at + 2 below within the words.
    if (triples && paramWords % 3 != 0) {
        KORVA_Error("unable to read sub-circuit definition (bad format in parameter "
                    "assignment)\n%s\n",
                    inHeader);
        return false;
    }
    int32_t pinCount = pinEnd - 2;
    // Happens when "=" directly follows the name: in ".SUBCKT AMP = 1" it is word 2, so pinEnd is
    // 1 and the count -1.
    if (pinCount < 0) {
        KORVA_Error("unable to read sub-circuit definition (bad format in parameter "
                    "assignment)\n%s\n",
                    inHeader);
        return false;
    }
    int32_t paramCount = triples ? paramWords / 3 : paramWords;
    if (!allocate(&ioEntry->mPinNames, pinCount) || !allocate(&ioEntry->mActualNets, pinCount) ||
        !allocate(&ioEntry->mParamNames, paramCount) ||
        !allocate(&ioEntry->mParamDefaults, paramCount)) {
        KORVA_Error("unable to read sub-circuit definition (out of memory)\n%s\n", inHeader);
        return false;
    }
    for (int32_t i = 0; i < pinCount; i++) {
        const char *pin = netlist_HashString(0, "%s", inWords[2 + i]);
        if (pin == nullptr) {
            KORVA_Error("unable to read sub-circuit definition (out of memory)\n%s\n", inHeader);
            return false;
        }
        for (int32_t j = 0; j < i; j++) {
            // Pin names are interned, so equal names have equal pointers.
            if (ioEntry->mPinNames[j] == pin) {
                KORVA_Error("double declaration of I/O %s in sub-circuit definition\n%s\n", pin,
                            inHeader);
                return false;
            }
        }
        // Raised pin by pin, so that the count covers filled names only, even when a later pin is
        // refused.
        ioEntry->mPinNames[ioEntry->mPinCount++] = pin;
    }
    for (int32_t i = 0; i < paramCount; i++) {
        // Continuing the example, parameter 1 starts at 4 + 3 * 1 = 7, with its "=" at word 8 and
        // its value at word 9. In the "\" form names follow one another directly.
        int32_t at = paramStart + (triples ? 3 * i : i);
        // The scan above stopped at the first marker, so each "=" still has to be checked.
        if (triples && strcmp(inWords[at + 1], "=") != 0) {
            KORVA_Error("unable to read sub-circuit definition (bad format in parameter "
                        "assignment)\n%s\n",
                        inHeader);
            return false;
        }
        ioEntry->mParamNames[i] = netlist_HashString(0, "%s", inWords[at]);
        ioEntry->mParamDefaults[i] =
            triples ? netlist_HashString(0, "%s", inWords[at + 2]) : nullptr;
        // A null default is normal in the "\" form and means lack of memory only with triples.
        if (ioEntry->mParamNames[i] == nullptr ||
            (triples && ioEntry->mParamDefaults[i] == nullptr)) {
            KORVA_Error("unable to read sub-circuit definition (out of memory)\n%s\n", inHeader);
            return false;
        }
        ioEntry->mParamCount++;
    }
    return true;
}

// Creates the entry of a definition named by the header; null after a message.
T_SubcktDefinition *createEntry(const char *inName, const char *inHeader, const char *inPath,
                                int16_t inSkipNameCheck, const char *inOrigin) {
    // Comes before the registration, so that a duplicate is not registered. Only unmapped
    // definitions are searched; a mapped one of the same name is no obstacle.
    if (subckt_FindDefinition(inName) != nullptr) {
        KORVA_Error("duplicate SUBCKT name '%s' already used by another sub-circuit\n%s", inName,
                    inHeader);
        return nullptr;
    }
    if (inOrigin != nullptr &&
        !netlist_ReaderServices().mRegisterDefinition(inPath, inName, ".ckt", inOrigin))
        return nullptr;
    if (!inSkipNameCheck && isCircuitName(inName)) {
        KORVA_Error("name '%s' is not allowed for a .SUBCKT because it is the name of the "
                    "circuit.\n%s\n",
                    inName, inHeader);
        return nullptr;
    }
    T_SubcktDefinition *entry = subckt_AllocEntry();
    // Interned in the table that subckt_FindDefinition searches by pointer; a name from another
    // table would never be found.
    const char *name = KORVA_HashString(gCircuit.mDefinitionNames, nullptr, "%s", inName);
    if (entry == nullptr || name == nullptr) {
        KORVA_Error("unable to create sub-circuit instance (out of memory)\n%s\n", inHeader);
        return nullptr;
    }
    entry->mName = name;
    if (gRunMode == RUNMODE_PLAIN)
        KORVA_SetMessageInPromptBar("Processing sub-circuit #%3d: %s", subckt_GetCount(), name);
    snprintf(entry->mSourcePath, sizeof entry->mSourcePath, "%s", inPath);
    // The usual case; readPinsAndParameters clears it when the header has the "\" form.
    entry->mDefaultsGiven = 1;
    entry->mMultiplicity = 1.0;
    return entry;
}

// Reads the body of a definition whose header has been read: both passes.
bool readBody(T_BodyReader &ioReader, const char *inModuleDirectory) {
    T_SubcktDefinition *entry = ioReader.mEntry;
    // The body is read twice from here, so the file has to be one that can be positioned.
    int64_t bodyStart = ftello(ioReader.mFile);
    T_LineOrigin bodyOrigin = {};
    if (ioReader.mOrigin != nullptr)
        bodyOrigin = *ioReader.mOrigin;
    T_Counts counts = {0, 0, 0};
    bool ended = false;
    bool counted = countBody(ioReader, inModuleDirectory, counts, ended);
    // The module is finished and closed even after a failed count, so that the file does not stay
    // open.
    if (ioReader.mModule != nullptr) {
        fputs("\nendmodule\n", ioReader.mModule);
        // fclose stands on the left so that it runs even when counted is already false. Its result
        // matters because buffered text may fail to reach the disk only at this point.
        counted = fclose(ioReader.mModule) == 0 && counted;
        ioReader.mModule = nullptr;
    }
    if (!counted)
        return false;
    // Done for a kept module file as well, since only its writing was skipped.
    if (entry->mHasVerilog) {
        char outputDirectory[KORVA_PATH_SIZE] = ".";
        file_BuildOutputDirName(outputDirectory);
        if (!netlist_ReaderServices().mCompileVerilogBody(outputDirectory, entry->mModulePath))
            return false;
    }
    // If the first pass met no .ENDS, nothing is stored and the error below is reported.
    if (ended && counts.mDevices + counts.mModels + counts.mOthers > 0) {
        if (fseeko(ioReader.mFile, bodyStart, SEEK_SET) != 0 ||
            !allocate(&entry->mDeviceLines, counts.mDevices) ||
            !allocate(&entry->mModelLines, counts.mModels) ||
            !allocate(&entry->mOtherLines, counts.mOthers) ||
            !allocate(&entry->mModelLineNumbers, counts.mModels) ||
            !allocate(&entry->mOtherLineNumbers, counts.mOthers)) {
            KORVA_Error("unable to load sub-circuit (out of memory)\n%s\n", ioReader.mHeader);
            return false;
        }
        // A named definition may not grow, so subckt_AddDeviceLine refuses any device line beyond
        // this number.
        entry->mDeviceLineCapacity = counts.mDevices;
        // The first pass may have ended in a Verilog or VORD part, while the body starts again in
        // SPICE.
        ioReader.mMode = MODE_SPICE;
        // The origin belongs to the caller and moved on during the first pass. Setting it back
        // gives the stored lines their own numbers and leaves the caller with the body counted
        // once.
        if (ioReader.mOrigin != nullptr)
            *ioReader.mOrigin = bodyOrigin;
        if (!storeBody(ioReader, counts, ended))
            return false;
    }
    if (!ended) {
        KORVA_Error("no .ENDS statement found for .SUBCKT %s definition...\n", entry->mName);
        return false;
    }
    // A VORD body is compiled last, when all its lines are stored in the entry handed over.
    return !entry->mIsVordModule || netlist_ReaderServices().mCompileBehavioralBody(entry);
}

} // namespace

T_SubcktDefinition *subckt_ReadDefinitions(const char *inHeader, FILE *ioFile,
                                           T_LineOrigin *ioOrigin, const char *inPath,
                                           const char *inModuleDirectory, int16_t inSkipNameCheck,
                                           const char *inOrigin, int16_t inDollar) {
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    T_SubcktDefinition *entry = nullptr;
    if (splitHeader(inHeader, &words, &capacity, &count))
        entry = createEntry(words[1], inHeader, inPath, inSkipNameCheck, inOrigin);
    // mLine starts null, so the free at the end is valid even when the header was refused and no
    // buffer was allocated.
    T_BodyReader reader = {entry,      inHeader, ioFile, ioOrigin, inDollar,
                           MODE_SPICE, nullptr,  0,      nullptr,  false};
    bool done = entry != nullptr && readPinsAndParameters(entry, words, count, inHeader);
    // Names and defaults have been interned by now, so the entry no longer needs the words.
    free(words);
    if (done) {
        reader.mCapacity = kLineBufferSize;
        reader.mLine = static_cast<char *>(malloc(kLineBufferSize));
        done = reader.mLine != nullptr && readBody(reader, inModuleDirectory);
    }
    // Freed through the reader, because reading a long line may have replaced the buffer allocated
    // above.
    free(reader.mLine);
    return done ? entry : nullptr;
}
