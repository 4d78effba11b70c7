// Fuzz target: the VORD translator, which turns a behavioural sub-circuit's body (behavioural
// device lines, then the [INTERNAL], [STATIC], [STATE], [HEADER] and code sections) into the C
// file of its module. The first line of the input names the pins, a line "PARAMS:" then the
// parameters, as the definition reader leaves them; every other line is a body line.
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "kernel/compiled/vord.h"
#include "kernel/core/circuit.h"
#include "kernel/core/report.h"
#include "kernel/netlist/subckt.h"
#include "korva/messages.h"

// Messages go nowhere; the build after the translation, and the reading of a source file,
// are not reached.
T_Circuit gCircuit;
void KORVA_Error(const char *, ...) {}
void KORVA_Message(const char *, ...) {}
int16_t KORVA_TypedWarning(int32_t, const char *, ...) {
    return 0;
}
void KORVA_SetMessageInPromptBar(const char *, ...) {}
void viewer_ErrorDialog(const char *, int32_t) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *inData, size_t inSize) {
    static const T_FuzzFolder sFolder("vord");
    std::vector<std::string> lines;
    std::istringstream text(std::string(reinterpret_cast<const char *>(inData), inSize));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    if (lines.empty())
        return 0;
    std::vector<std::string> pins;
    std::vector<std::string> params;
    std::istringstream header(lines[0]);
    bool inParams = false;
    for (std::string word; header >> word;) {
        if (word == "PARAMS:")
            inParams = true;
        else
            (inParams ? params : pins).push_back(word);
    }
    std::vector<const char *> pinNames, paramNames;
    for (const std::string &pin : pins)
        pinNames.push_back(pin.c_str());
    for (const std::string &param : params)
        paramNames.push_back(param.c_str());
    std::vector<char *> body;
    for (size_t i = 1; i < lines.size(); i++)
        body.push_back(lines[i].data());
    T_SubcktDefinition definition = {};
    definition.mName = "VMOD";
    definition.mIsVordModule = 1;
    definition.mPinCount = static_cast<int32_t>(pinNames.size());
    definition.mPinNames = pinNames.data();
    definition.mParamCount = static_cast<int32_t>(paramNames.size());
    definition.mParamNames = paramNames.data();
    definition.mOtherLineCount = static_cast<int32_t>(body.size());
    definition.mOtherLines = body.data();
    vord_TranslateModule(&definition, sFolder.path());
    unlink((std::string(sFolder.path()) + "/vmod.c").c_str());
    return 0;
}
