// What both jobs read of the design, and the simulator's names for its gates and nets.
#include "netxfer.h"

#include <cstring>
#include <strings.h>

// Reads part attributes through the link and turns gate and net names into names the simulator
// accepts. The kind text from "KORVA PREFIX" goes through netxfer_Classify, which picks how the
// writer treats the gate, and netxfer_KindLetter, which picks the first letter of its instance
// name. The mapping functions share the run's counter, message list and name map, so a call that
// changes a name also records the change there. An absent attribute and an absent attribute
// collection look the same to callers: false, with the output text cleared.
bool netxfer_Attribute(const T_NetxferRun &inRun, uint32_t inAttributes, const std::string &inName,
                       std::string &outValue) {
    outValue.clear();
    if (inAttributes == 0)
        return false;
    uint32_t attribute = powerlogic_GetObject(inRun.mLink, inAttributes, PL_DEFAULT,
                                              {T_PowerLogicValue::Text(inName)});
    if (attribute == 0)
        return false;
    outValue = powerlogic_GetText(inRun.mLink, attribute, PL_DEFAULT);
    return true;
}

bool netxfer_IsHidden(const T_NetxferRun &inRun, uint32_t inAttributes) {
    static const char *const kHidden[] = {"0",    "NO",     "FALSE", "HIDDEN",
                                          "HIDE", "MASKED", "MASK",  "OFF"};
    std::string value;
    netxfer_Attribute(inRun, inAttributes, "KORVA VISIBILITY", value);
    // A part without the attribute leaves the text empty, which matches none of these words, so it
    // stays visible.
    for (const char *hidden : kHidden)
        if (strcasecmp(value.c_str(), hidden) == 0)
            return true;
    return false;
}

std::string netxfer_Kind(const T_NetxferRun &inRun, uint32_t inAttributes) {
    std::string kind;
    if (!netxfer_Attribute(inRun, inAttributes, "KORVA PREFIX", kind) || kind.empty())
        return "X";
    kind[0] = static_cast<char>(toupper(static_cast<unsigned char>(kind[0])));
    return kind;
}

T_ElementKind netxfer_Classify(const std::string &inKind) {
    struct T_Named {
        const char *mText;
        T_ElementKind mKind;
    };
    static const T_Named kWhole[] = {
        {"R", ELEMENT_PASSIVE},           {"L", ELEMENT_PASSIVE},
        {"C", ELEMENT_PASSIVE},           {"D", ELEMENT_SEMICONDUCTOR},
        {"Q", ELEMENT_SEMICONDUCTOR},     {"J", ELEMENT_SEMICONDUCTOR},
        {"M", ELEMENT_SEMICONDUCTOR},     {"VSRC", ELEMENT_DC_SOURCE},
        {"ISRC", ELEMENT_DC_SOURCE},      {"VSIN", ELEMENT_SINE_SOURCE},
        {"ISIN", ELEMENT_SINE_SOURCE},    {"VPWL", ELEMENT_PWL_SOURCE},
        {"IPWL", ELEMENT_PWL_SOURCE},     {"VPULSE", ELEMENT_PULSE_SOURCE},
        {"IPULSE", ELEMENT_PULSE_SOURCE},
    };
    for (const T_Named &named : kWhole)
        if (strcasecmp(inKind.c_str(), named.mText) == 0)
            return named.mKind;
    // These tests look at one letter, so a kind such as E2 still counts as voltage controlled.
    // They compare with capitals because netxfer_Kind has already raised the first character.
    const char first = inKind.empty() ? '\0' : inKind[0];
    if (first == 'E' || first == 'G')
        return ELEMENT_VOLTAGE_CONTROLLED;
    if (first == 'F' || first == 'H')
        return ELEMENT_CURRENT_CONTROLLED;
    if (strcasecmp(inKind.c_str(), ".CLK") == 0)
        return ELEMENT_CLOCK;
    if (strcasecmp(inKind.c_str(), ".TRACE") == 0 || strcasecmp(inKind.c_str(), ".LTRACE") == 0 ||
        strcasecmp(inKind.c_str(), ".VHDLTRACE") == 0)
        return ELEMENT_TRACE;
    if (first == 'K')
        return ELEMENT_COUPLING;
    // Whatever matched nothing above, such as RX or an empty kind, is a subcircuit.
    return ELEMENT_SUBCIRCUIT;
}

char netxfer_KindLetter(const std::string &inKind) {
    // An empty kind classifies as a subcircuit, so the index is reached with at least one
    // character.
    return netxfer_Classify(inKind) == ELEMENT_SUBCIRCUIT ? 'X' : inKind[0];
}

namespace {

bool isMappedCharacter(char inChar) {
    // strchr also finds the terminating zero, hence the separate test for it.
    return inChar != '\0' && strchr("+-*/,;:=", inChar) != nullptr;
}

} // namespace

void netxfer_AddOnce(std::vector<std::string> &ioList, const std::string &inLine) {
    for (const std::string &line : ioList)
        if (line == inLine)
            return;
    ioList.push_back(inLine);
}

// A leading special character is dropped, a leading digit gets "I_" in front, and special
// characters further on become underscores: +A gives A, 1R gives I_1R, U1-A gives U1_A. A name
// that is just one special character has nothing left to keep, so it takes a number from the run,
// as in I_0.
std::string MapInstanceName(T_NetxferRun &ioRun, const std::string &inName) {
    std::string result = inName;
    if (!result.empty() && isMappedCharacter(result[0])) {
        if (result.size() == 1)
            result = "I_" + std::to_string(ioRun.mInstances++);
        else
            result.erase(0, 1);
    }
    if (!inName.empty() && isdigit(static_cast<unsigned char>(inName[0])))
        result = "I_" + inName;
    for (char &c : result)
        if (isMappedCharacter(c))
            c = '_';
    if (result != inName)
        netxfer_AddOnce(ioRun.mMappings, "// Instance " + inName + " mapped to " + result + "\n");
    return result;
}

std::string MapNetName(T_NetxferRun &ioRun, const std::string &inName) {
    std::string result = inName;
    // A sign in front is kept behind a prefix, so +5V becomes N_+5V and stays distinct from -5V.
    if (!result.empty() && (result[0] == '+' || result[0] == '-'))
        result = "N_" + result;
    if (result == "GND")
        result = "0";
    if (result != inName) {
        netxfer_AddOnce(ioRun.mMappings, "// Net " + inName + " mapped to " + result + "\n");
        // The key is the simulator's name and the value the schematic's, for the way back.
        platform_IniSetValue(ioRun.mNameMap, "NetKORVAtoSCH", result.c_str(), inName.c_str());
    }
    return result;
}

std::string netxfer_InstanceName(T_NetxferRun &ioRun, const std::string &inGateName,
                                 char inLetter) {
    std::string name = MapInstanceName(ioRun, inGateName);
    // The test uses the gate's own name, not the mapped one: with letter X, U1-A becomes XU1_A,
    // while R1 with letter R stays R1.
    if (!inGateName.empty() && inGateName[0] == inLetter)
        return name;
    return std::string(1, inLetter) + name;
}

void netxfer_ShowStatus(const T_NetxferRun &inRun, const std::string &inText) {
    powerlogic_Put(inRun.mLink, inRun.mApplication, PL_APP_STATUS_TEXT,
                   T_PowerLogicValue::Text(inText));
}

void netxfer_ShowProgress(const T_NetxferRun &inRun, int inPercent) {
    powerlogic_Put(inRun.mLink, inRun.mApplication, PL_APP_PROGRESS,
                   T_PowerLogicValue::Short(static_cast<int16_t>(inPercent)));
}
