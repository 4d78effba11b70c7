// "Update Analog Stimuli": the source lines of the pattern file that the netlister wrote for the
// schematic's sources, as the user has edited them since, back into the parts' attributes, so
// that the next netlist writes them again.
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/profile.h"
#include "toolbar_session.h"

void UpdateAnalogSourcesFromPattern(T_Toolbar &ioToolbar) {
    const std::string design = toolbar_DesignPath(ioToolbar);
    const std::string patternPath = powerlogic_DesignFile(design, ".pat");
    const std::string nameMapPath = powerlogic_DesignFile(design, ".cfg");
    std::ifstream pattern(patternPath);
    if (!pattern)
        throw std::runtime_error("Cannot read the pattern file '" + patternPath +
                                 "': " + strerror(errno));
    T_IniFile nameMap;
    if (!std::ifstream(nameMapPath) || !platform_IniLoad(nameMapPath, nameMap))
        return;
    const T_PowerLogic &link = ioToolbar.mPowerLogic;
    std::string line;
    while (std::getline(pattern, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        T_SourceUpdate update;
        std::string value;
        if (!toolbar_SourceUpdate(line, update) ||
            !platform_IniFindValue(nameMap, "SchToPat", update.mInstance.c_str(), value))
            continue;
        std::string part = update.mInstance;
        if (platform_IniFindValue(nameMap, "CmpKORVAtoSCH", update.mInstance.c_str(), value))
            part = value;
        const uint32_t parts = toolbar_Query(ioToolbar, kPowerLogicPart, part, false);
        if (parts == 0 || powerlogic_GetNumber(link, parts, PL_COLLECTION_COUNT) == 0)
            continue;
        const uint32_t attributes =
            powerlogic_GetObject(link, powerlogic_Item(link, parts, 1), PL_PART_ATTRIBUTES);
        for (const auto &[name, text] : update.mAttributes)
            powerlogic_Invoke(link, attributes, PL_ATTRIBUTES_SET, PL_METHOD,
                              {T_PowerLogicValue::Text(name), T_PowerLogicValue::Text(text)});
    }
}
