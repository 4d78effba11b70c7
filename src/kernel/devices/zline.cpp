/*
 * Parses a Z line into a T_ZLine and passes it to one of two module branches. zline_Instantiate
 * names the instance, refuses a duplicate, lets zline_ReadWords split the words into sections,
 * claims the name and then picks udg_CreateInstance or zmodule_CreateInstance by what the
 * catalogue holds for the model. The list readers move one shared word index forward, so sections
 * are accepted only in the order IN(, OUT(, PAR(, STRPAR(, model. zline_Create belongs to the step
 * interface instead: it registers the line's key and answers with the syntax text.
 */
#include "kernel/devices/zline.h"

#include <cstring>

#include "kernel/core/circuit.h"
#include "kernel/devices/family.h"
#include "kernel/devices/steps.h"
#include "kernel/netlist/linereader.h"
#include "kernel/netlist/subckt.h"
#include "korva/hash.h"
#include "korva/libraries.h"
#include "korva/messages.h"

namespace {

// The null entry ends the table, which is handed over without a count.
const char *const kZLineSyntax[] = {"    Z<instance>\n",
                                    "    + IN    ( { <net> }* )\n",
                                    "    + OUT   ( { <net>[/I][/ZS=r[,c]] }* )\n",
                                    "    + PAR   ( { <name> }* )\n",
                                    "    + STRPAR( { <string> }* )\n",
                                    "    + <model>\n",
                                    nullptr};

// Returns false so that a caller can report and fail in a single return statement.
bool zlineRefuse(const char *inMessage, const char *inLine) {
    KORVA_Error("%s\n%s\n", inMessage, inLine);
    netlist_ReportOrigin();
    return false;
}

// The words of a bracketed list from the word after its opening one up to ")"; false when the
// words run out first.
bool zlineReadList(const T_NetlistWord *inWords, int32_t inLast, int32_t *ioWord,
                   std::vector<std::string> *outList) {
    // inLast is inclusive. Callers pass last - 1, so the model name is never taken for a list
    // item. On success the index stands one past the ")", where the next keyword is looked for; an
    // empty list succeeds with no items.
    for (; *ioWord <= inLast; (*ioWord)++) {
        if (strcmp(inWords[*ioWord], ")") == 0) {
            (*ioWord)++;
            return true;
        }
        outList->push_back(inWords[*ioWord]);
    }
    return false;
}

// One OUT( word: the net before the first slash, then the options, with ':' and '/' as blanks.
bool zlineReadOutput(const char *inWord, T_ZLineOutput *outOutput) {
    // "OUT1/I/ZS=50,1p" gives net "OUT1" and the options "I" and "ZS=50,1p", which then set
    // mCurrent, mSeriesR "50" and mShuntC "1p".
    const char *slash = strchr(inWord, '/');
    *outOutput = {};
    outOutput->mNet.assign(inWord, slash != nullptr ? slash - inWord : strlen(inWord));
    if (outOutput->mNet.empty())
        return false;
    std::vector<std::string> options;
    // A run of separators counts as one, so "A//I" reads like "A/I" and a trailing slash adds no
    // option. Without a slash p is null and the loop is skipped.
    for (const char *p = slash; p != nullptr && *p != '\0';) {
        p += strspn(p, "/:");
        size_t length = strcspn(p, "/:");
        if (length > 0)
            options.emplace_back(p, length);
        p += length;
    }
    size_t next = 0;
    // The options are matched in upper case and in this order only: "I" first, then "ZS=".
    if (next < options.size() && options[next] == "I") {
        outOutput->mCurrent = true;
        next++;
    }
    if (next < options.size() && options[next].compare(0, 3, "ZS=") == 0) {
        std::string value = options[next].substr(3);
        size_t comma = value.find(',');
        outOutput->mImpedance = true;
        outOutput->mSeriesR = value.substr(0, comma);
        if (comma != std::string::npos)
            outOutput->mShuntC = value.substr(comma + 1);
        // "ZS=", "ZS=,1p" and "ZS=50," are refused, while "ZS=50" is complete without a second
        // value.
        if (outOutput->mSeriesR.empty() ||
            (comma != std::string::npos && outOutput->mShuntC.empty()))
            return false;
        next++;
    }
    // An option left over, such as a second "I" or an "I" after "ZS=", fails the whole word.
    return next == options.size();
}

// The model's kind of module: a digital one when only a ".dmd" is catalogued under its name.
bool zlineIsDigital(const char *inModel) {
    auto catalogued = [inModel](const char *inKind) {
        return KORVA_FindFileDirectory(inModel, inKind, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr) == 1;
    };
    // A name catalogued as both kinds, or as neither, counts as analog and goes to
    // zmodule_CreateInstance.
    return catalogued(".dmd") && !catalogued(".amd");
}

// A digital module's pins are logic signals: the analog output options mean nothing to it.
bool zlineRefuseAnalogWords(const T_ZLine &inLine) {
    // The flag is tested rather than the list, so even an empty STRPAR( ) is refused.
    bool analog = inLine.mHasStrings;
    for (const T_ZLineOutput &output : inLine.mOutputs)
        analog = analog || output.mCurrent || output.mImpedance;
    if (!analog)
        return true;
    KORVA_Error(
        "%s: digital Z module '%s' takes no /I, /ZS= or STRPAR( (analog module syntax)\n%s\n",
        inLine.mInstanceName, inLine.mModel.c_str(), inLine.mText);
    netlist_ReportOrigin();
    return false;
}

} // namespace

bool zline_ReadWords(const char *inLine, const T_NetlistWord *inWords, int32_t inCount,
                     T_ZLine *outLine) {
    int32_t last = inCount - 1;
    // Two words are the least that leave a model after the name; a ")" at the end means the last
    // list has no model behind it.
    if (inCount < 2 || strcmp(inWords[last], ")") == 0)
        return zlineRefuse("type name (last word) is missing or incorrect...", inLine);
    outLine->mText = inLine;
    outLine->mModel = inWords[last];
    // For "Z1 IN( A ) OUT( B ) M" last is 7 and the index goes 1, 2, 4, 5, 7, ending on the model.
    int32_t word = 1;
    if (strcmp(inWords[word], "IN(") != 0)
        return zlineRefuse("IN( keyword expected...", inLine);
    word++;
    if (word >= last)
        return zlineRefuse("closing parenthesis expected to indicate end of IN( section...",
                           inLine);
    if (!zlineReadList(inWords, last - 1, &word, &outLine->mInputs))
        return zlineRefuse("output connections list is missing...", inLine);
    if (word >= last || strcmp(inWords[word], "OUT(") != 0)
        return zlineRefuse("OUT( keyword expected...", inLine);
    std::vector<std::string> outputs;
    word++;
    if (!zlineReadList(inWords, last - 1, &word, &outputs))
        return zlineRefuse("closing parenthesis expected to indicate end of OUT( section...",
                           inLine);
    for (const std::string &text : outputs) {
        T_ZLineOutput output;
        if (!zlineReadOutput(text.c_str(), &output)) {
            KORVA_Error("unable to parse '%s'\n%s\n", text.c_str(), inLine);
            netlist_ReportOrigin();
            return false;
        }
        outLine->mOutputs.push_back(output);
    }
    if (word < last && strcmp(inWords[word], "PAR(") == 0) {
        word++;
        // Kept apart from the list, so that an empty PAR( ) can be told from none at all.
        outLine->mHasParams = true;
        if (!zlineReadList(inWords, last - 1, &word, &outLine->mParams))
            return zlineRefuse("closing parenthesis expected to indicate end of PAR( section...",
                               inLine);
    }
    if (word < last && strcmp(inWords[word], "STRPAR(") == 0) {
        word++;
        outLine->mHasStrings = true;
        if (!zlineReadList(inWords, last - 1, &word, &outLine->mStrings))
            return zlineRefuse("closing parenthesis expected to indicate end of STRPAR( section...",
                               inLine);
    }
    // Words left between the last section and the model end here, for example a PAR( written after
    // STRPAR(.
    if (word != last)
        return zlineRefuse("type name (last word) is missing or incorrect...", inLine);
    return true;
}

int16_t zline_Instantiate(T_SubcktDefinition *ioContext, const char *inLine,
                          const T_NetlistWord *inWords, int32_t inCount) {
    if (inCount < 1)
        return 0;
    T_ZLine line = {};
    line.mScope = ioContext != nullptr ? ioContext->mInstancePath : nullptr;
    line.mInstanceName = KORVA_HashDeviceName(line.mScope, inWords[0]);
    if (line.mInstanceName == nullptr) {
        if (line.mScope != nullptr)
            KORVA_Error("unable to create Z instance name '%s%c%s' (hash table error)\n",
                        inWords[0], gCircuit.mOptions.mHierChar, line.mScope);
        else
            KORVA_Error("unable to create Z instance name '%s' (hash table error)\n", inWords[0]);
        return 0;
    }
    // Names are stored with the value 0, so a free one is recognised by -1 and not by zero.
    if (KORVA_HashGetData(gCircuit.mDeviceNames, "%s", line.mInstanceName) != -1) {
        KORVA_Error("%s: duplicate Z instance name already used by an other device\n",
                    line.mInstanceName);
        netlist_ReportOrigin();
        return 0;
    }
    // A line refused here leaves its name free, because the name is entered only after a
    // successful read.
    if (!zline_ReadWords(inLine, inWords, inCount, &line))
        return 0;
    // The name is taken from here on, whatever the branch makes of the line.
    if (!KORVA_HashSetData(gCircuit.mDeviceNames, 0, "%s", line.mInstanceName)) {
        KORVA_Error("unable to create Z instance name '%s' (hash table error)\n",
                    line.mInstanceName);
        return 0;
    }
    if (zlineIsDigital(line.mModel.c_str()))
        return zlineRefuseAnalogWords(line) && udg_CreateInstance(ioContext, line);
    return zmodule_CreateInstance(ioContext, line);
}

int16_t zline_Create(T_SubcktDefinition *ioContext, T_DeviceLine *inLine) {
    T_LineStep step = device_BeginStep(ioContext, inLine);
    // A key that cannot be registered ends the step before the syntax text is given.
    if (!device_RegisterKey(step))
        return 0;
    return device_SyntaxError(step, kZLineSyntax);
}

// Never reached: the creation step refuses every such line.
int16_t zline_Elaborate(T_SubcktDefinition *, T_DeviceLine *) {
    return 1;
}
