// The Z line that places a behavioural C module:
//   Z<name> IN( <net> ... ) OUT( <net>[/I][/ZS=r[,c]] ... ) [PAR( <value> ... )]
//   [STRPAR( <string> ... )] <model>
// read once into its parts, then handed to the digital or the analog module branch by the kind
// of module the catalogue holds for the model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/core/text.h"

struct T_SubcktDefinition;

// One OUT( word: its net and the analog options written after its first slash.
struct T_ZLineOutput {
    std::string mNet;
    bool mCurrent;        // "/I": the module gives the output's current
    bool mImpedance;      // "/ZS=r[,c]" given
    std::string mSeriesR; // r as written
    std::string mShuntC;  // c as written, empty without
};

struct T_ZLine {
    const char *mText;         // the line, shown under messages
    const char *mInstanceName; // interned in the device names: "%s%c%s" of Z name and scope
    const char *mScope;        // the enclosing instance path, null at the top level
    std::string mModel;        // the last word
    std::vector<std::string> mInputs;
    std::vector<T_ZLineOutput> mOutputs;
    bool mHasParams;
    std::vector<std::string> mParams;
    bool mHasStrings;
    std::vector<std::string> mStrings;
};

// Reads the words after the Z name (word 0) into the line's parts; false after the message
// naming what is wrong. Only the grammar is checked: the counts belong to the module.
bool zline_ReadWords(const char *inLine, const T_NetlistWord *inWords, int32_t inCount,
                     T_ZLine *outLine);

// The Z line of the netlist reader, top level (null context) or a sub-circuit's body, whose
// pin words are already the parent's nets: names the instance, reads the line and creates the
// module instance. 1 done, 0 failed after a message.
int16_t zline_Instantiate(T_SubcktDefinition *ioContext, const char *inLine,
                          const T_NetlistWord *inWords, int32_t inCount);

// The two module branches, each given a line read and named by zline_Instantiate.
int16_t udg_CreateInstance(T_SubcktDefinition *ioContext, const T_ZLine &inLine);
int16_t zmodule_CreateInstance(T_SubcktDefinition *ioContext, const T_ZLine &inLine);
