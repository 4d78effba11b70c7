// Operating-point results from <design>.opsba into attributes of the parts and nets.
#include <unistd.h>

#include "netxfer.h"

namespace {

// Writes "KORVA <key>" for every key of the section with a value.
void annotate(const T_NetxferRun &inRun, const std::string &inResults, const std::string &inSection,
              uint32_t inAttributes) {
    T_IniEntries entries;
    // An object without attributes, or one the results have no section for, is passed over quietly
    // and does not stop the run.
    if (inAttributes == 0 ||
        !platform_ReadProfileSection(inSection.c_str(), inResults.c_str(), entries))
        return;
    for (const auto &[key, value] : entries) {
        if (value.empty())
            continue;
        const std::string name = "KORVA " + key;
        // Values are cut to their first 255 characters before they are written.
        const T_PowerLogicValue text = T_PowerLogicValue::Text(value.substr(0, 255));
        // The attribute is looked up by name first: one that exists gets its value replaced, and
        // only a missing one is added. Running the annotation again thus updates the earlier
        // values.
        uint32_t attribute = powerlogic_GetObject(inRun.mLink, inAttributes, PL_DEFAULT,
                                                  {T_PowerLogicValue::Text(name)});
        if (attribute != 0)
            powerlogic_Put(inRun.mLink, attribute, PL_DEFAULT, text);
        else
            powerlogic_CallForObject(inRun.mLink, inAttributes, PL_ATTRIBUTES_ADD,
                                     {T_PowerLogicValue::Text(name), text});
    }
}

} // namespace

// False means that the results file cannot be read or the gate query gave no object, and nothing
// has been written then. Failed calls throw PowerLogicFailure through this method, leaving the
// attributes written so far in place.
bool NetxferBackAnnotate(T_NetxferRun &ioRun) {
    const T_PowerLogic &link = ioRun.mLink;
    const std::string design = powerlogic_GetText(link, ioRun.mDocument, PL_DOC_FULL_NAME);
    const std::string results = powerlogic_DesignFile(design, ".opsba");
    if (access(results.c_str(), R_OK) != 0)
        return false;
    // Asks for gates of any name that are selected; the final true is the selected-only flag.
    uint32_t selected =
        powerlogic_CallForObject(link, ioRun.mDocument, PL_DOC_QUERY,
                                 {T_PowerLogicValue::Long(kPowerLogicGate),
                                  T_PowerLogicValue::Text(""), T_PowerLogicValue::Boolean(true)});
    if (selected == 0)
        return false;
    // With no gate selected, the whole design is annotated and the selection checks in both loops
    // are skipped. Otherwise each gate and each net must be selected itself.
    const bool everything = powerlogic_GetNumber(link, selected, PL_COLLECTION_COUNT) < 1;
    uint32_t gates = powerlogic_GetObject(link, ioRun.mDocument, PL_DOC_GATES);
    uint32_t nets = powerlogic_GetObject(link, ioRun.mDocument, PL_DOC_NETS);
    const int32_t gateCount =
        gates == 0 ? 0 : powerlogic_GetNumber(link, gates, PL_COLLECTION_COUNT);
    const int32_t netCount = nets == 0 ? 0 : powerlogic_GetNumber(link, nets, PL_COLLECTION_COUNT);
    // Gates and nets share one scale up to 100. With 30 gates and 20 nets the step is 2.0, so the
    // gates end at 60 and the nets run from there to 100. The test avoids a division by zero in an
    // empty design.
    const double step = gateCount + netCount > 0 ? 100.0 / (gateCount + netCount) : 0.0;
    int progress = 0;
    for (int32_t i = 1; i <= gateCount; i++) {
        uint32_t gate = powerlogic_Item(link, gates, i);
        // An item that cannot be had ends this loop only; the nets are still annotated.
        if (gate == 0)
            break;
        if (!everything && !powerlogic_GetBoolean(link, gate, PL_GATE_SELECTED))
            continue;
        const std::string name = powerlogic_GetText(link, gate, PL_DEFAULT);
        netxfer_ShowStatus(ioRun, "Backannotating " + name);
        // Shows the value set by the item annotated before, so the bar counts finished work and
        // starts at 0.
        netxfer_ShowProgress(ioRun, progress);
        progress = static_cast<int>(step * i);
        uint32_t part = powerlogic_GetObject(link, gate, PL_GATE_PART);
        if (part == 0)
            break;
        // Attributes belong to the part and not to the gate, so gates of one part write into the
        // same set.
        uint32_t attributes = powerlogic_GetObject(link, part, PL_PART_ATTRIBUTES);
        if (netxfer_IsHidden(ioRun, attributes))
            continue;
        const std::string kind = netxfer_Kind(ioRun, attributes);
        // The section is found by the instance name, which is built from the gate's name and the
        // letter of its kind, and not by the gate's name alone. Nets below use their own name
        // unchanged.
        const std::string instance = netxfer_InstanceName(ioRun, name, netxfer_KindLetter(kind));
        annotate(ioRun, results, "Instance " + instance, attributes);
    }
    for (int32_t j = 1; j <= netCount; j++) {
        uint32_t net = powerlogic_Item(link, nets, j);
        if (net == 0)
            break;
        if (!everything && !powerlogic_GetBoolean(link, net, PL_NET_SELECTED))
            continue;
        const std::string name = powerlogic_GetText(link, net, PL_DEFAULT);
        netxfer_ShowStatus(ioRun, "Backannotating " + name);
        netxfer_ShowProgress(ioRun, progress);
        progress = static_cast<int>(step * (gateCount + j));
        annotate(ioRun, results, "Net " + name, powerlogic_GetObject(link, net, PL_NET_ATTRIBUTES));
    }
    uint32_t view = powerlogic_GetObject(link, ioRun.mDocument, PL_DOC_VIEW);
    // A document without a view has nothing to redraw, and the run still counts as done.
    if (view != 0)
        powerlogic_Call(link, view, PL_VIEW_REFRESH);
    return true;
}
