// The netlist, the pattern-file lines and the name map of the design open in PowerLogic.
#include <cstring>
#include <ctime>
#include <strings.h>

#include "netxfer.h"
#include "platform/files.h"

namespace {

// One gate and what the writer reads of it.
struct T_Gate {
    uint32_t mGate = 0;
    uint32_t mPart = 0;
    // Zero when the part has no attributes; netxfer_Attribute then reports each name as absent.
    uint32_t mAttributes = 0;
    // The name in the schematic, such as U1-A; its ending also selects the gate number for pin
    // cross-references.
    std::string mName;
    std::string mKind;
    // Filled by writeGate before the element is written; stays empty for clocks and traces, which
    // have no instance name.
    std::string mInstance;
};

// A pin of the part: its number, whether it lies in a gate, and its net's simulator name.
struct T_PartPin {
    int32_t mNumber = 0;
    // False marks a power pin that belongs to the part as a whole and not to one of its gates.
    bool mInGate = false;
    // When false, mNet is empty and the pin needs a placeholder name or is left out.
    bool mConnected = false;
    std::string mNet;
};

// What the helpers of one netlist job share. The run and the netlist stream are borrowed:
// NetxferWriteNetlist opens the stream and commits or abandons it, so no helper may close it.
struct T_Writer {
    T_NetxferRun &mRun;
    FILE *mNetlist;
    std::string mPatternPath;
    std::string mQuilletRoot;
};

// Stands in for the net list when the pins cannot be read, so the gate still shows up in the
// netlist with the reason. It starts with a blank, as a net list does.
const char *const kNetsUnusable = " <ERROR - can't retrieve list of nets>";

std::string partType(const T_NetxferRun &inRun, uint32_t inPart) {
    return powerlogic_GetText(inRun.mLink, inPart, PL_PART_TYPE,
                              {T_PowerLogicValue::Boolean(true), T_PowerLogicValue::Boolean(true)});
}

// The attribute field: a blank, the lead and the value (or the default); empty when both are
// missing, which outMissing tells.
std::string field(const T_NetxferRun &inRun, const T_Gate &inGate, const char *inName,
                  const char *inLead, const char *inDefault, bool *outMissing = nullptr) {
    std::string value;
    // An attribute that is there but empty counts as missing and takes the default.
    bool present = netxfer_Attribute(inRun, inGate.mAttributes, inName, value) && !value.empty();
    // A default is enough to clear this flag, so it can be true just for callers that pass none.
    if (outMissing != nullptr)
        *outMissing = !present && inDefault == nullptr;
    if (!present) {
        if (inDefault == nullptr)
            return "";
        value = inDefault;
    }
    // With the lead "DC " and the value 5 the result is " DC 5"; a lead that is itself a blank
    // gives two blanks before the value.
    return std::string(" ") + inLead + value;
}

// Appends one entry of a net list text, with the continuation before the 10th, 20th ... one.
void addNet(std::string &ioNets, int inPosition, const std::string &inEntry) {
    // The remainder is zero at positions 10, 19 and 28, so a line break and the "+" of a
    // continuation come after each nine entries. Position 1 is excluded because it would otherwise
    // break before the first net.
    if (inPosition > 1 && (inPosition - 1) % 9 == 0)
        ioNets += "\n+        ";
    ioNets += inEntry;
}

// The counter runs through the whole netlist, so no two open pins share a name and thus a net: the
// first is UNCONN_0, the next UNCONN_1. Its final value is also the count the footer reports.
std::string unconnected(T_NetxferRun &ioRun) {
    return " UNCONN_" + std::to_string(ioRun.mUnconnected++);
}

// The name comes back without the leading blank that net lists need. Reading it goes through
// MapNetName, so a changed name is recorded in the messages and the name map at the same time.
std::string netOfPin(T_NetxferRun &ioRun, uint32_t inPin, bool &outConnected) {
    uint32_t net = powerlogic_GetObject(ioRun.mLink, inPin, PL_PIN_NET);
    outConnected = net != 0;
    if (net == 0)
        return "";
    return MapNetName(ioRun, powerlogic_GetText(ioRun.mLink, net, PL_DEFAULT));
}

// Collects the pins of the whole part, including those of its other gates. False means the
// collection could not be read; a part with no pins gives true and an empty list.
bool partPins(T_NetxferRun &ioRun, uint32_t inPart, std::vector<T_PartPin> &outPins) {
    outPins.clear();
    std::vector<uint32_t> pins;
    if (!powerlogic_Items(ioRun.mLink, powerlogic_GetObject(ioRun.mLink, inPart, PL_PART_PINS),
                          pins))
        return false;
    for (uint32_t pin : pins) {
        T_PartPin entry;
        entry.mNumber = powerlogic_GetNumber(ioRun.mLink, pin, PL_PIN_NUMBER);
        entry.mInGate = powerlogic_GetObject(ioRun.mLink, pin, PL_PIN_GATE) != 0;
        entry.mNet = netOfPin(ioRun, pin, entry.mConnected);
        outPins.push_back(entry);
    }
    return true;
}

// The gate's nets in the symbol's order, then the power pins outside every gate.
bool netsInGateOrder(T_NetxferRun &ioRun, const T_Gate &inGate, std::string &outNets) {
    outNets.clear();
    std::vector<uint32_t> pins;
    if (!powerlogic_Items(ioRun.mLink,
                          powerlogic_GetObject(ioRun.mLink, inGate.mGate, PL_GATE_PINS), pins))
        return false;
    int position = 0;
    for (uint32_t pin : pins) {
        bool connected = false;
        std::string net = netOfPin(ioRun, pin, connected);
        // An open pin must still fill its place, or the nets after it would move to the wrong
        // terminals.
        addNet(outNets, ++position, connected ? " " + net : unconnected(ioRun));
    }
    std::vector<T_PartPin> all;
    if (!partPins(ioRun, inGate.mPart, all))
        return false;
    // The count starts again for the power pins, so their line breaks are reckoned from the first
    // power pin and not from the start of the list.
    position = 0;
    for (const T_PartPin &pin : all)
        if (!pin.mInGate && pin.mConnected)
            addNet(outNets, ++position, " " + pin.mNet);
    return true;
}

// Writes one entry per listed number, in list order: with net A on pin 1 and B on pin 3, the list
// 3, 1 gives " B A". Pins that the list does not name are left out, power pins included, so a list
// has to name those the model needs.
bool netsByPinNumbers(T_NetxferRun &ioRun, const T_Gate &inGate,
                      const std::vector<int16_t> &inNumbers, std::string &outNets) {
    outNets.clear();
    std::vector<T_PartPin> all;
    if (!partPins(ioRun, inGate.mPart, all))
        return false;
    int position = 0;
    for (int16_t number : inNumbers) {
        const T_PartPin *found = nullptr;
        for (const T_PartPin &pin : all)
            if (pin.mNumber == number) {
                // If two pins carry the same number, the first in the part's order is taken.
                found = &pin;
                break;
            }
        std::string entry;
        // A number the part does not have gets a marked name in its place, which keeps the
        // following nets aligned. It draws on the same counter as the open pins, so the footer
        // counts it among them.
        if (found == nullptr)
            entry = " XRF_ERROR_" + std::to_string(ioRun.mUnconnected++);
        else
            entry = found->mConnected ? " " + found->mNet : unconnected(ioRun);
        addNet(outNets, ++position, entry);
    }
    return true;
}

// "KORVA MODEL" as the model name, with the messages for a missing or empty one.
std::string modelName(T_NetxferRun &ioRun, const T_Gate &inGate) {
    // Without an attribute collection the attribute's own name stands in for the model, and no
    // message is added.
    if (inGate.mAttributes == 0)
        return "KORVA MODEL";
    std::string model;
    if (!netxfer_Attribute(ioRun, inGate.mAttributes, "KORVA MODEL", model)) {
        // The message names the part type and not the instance, so many gates of one type give a
        // single line.
        netxfer_AddOnce(ioRun.mErrors, "// Missing KORVA MODEL attribute for instances of type " +
                                           partType(ioRun, inGate.mPart) +
                                           " (KORVA cannot load this netlist)\n");
        return "KORVA MODEL";
    }
    if (model.empty()) {
        netxfer_AddOnce(ioRun.mErrors,
                        "// Value of KORVA MODEL attribute is undefined for instance " +
                            partType(ioRun, inGate.mPart) + " (KORVA cannot load this netlist)\n");
        return "KORVA MODEL";
    }
    return netxfer_ModelName(model, partType(ioRun, inGate.mPart));
}

// The nets of a semiconductor or subcircuit in the order "KORVA XRF" or the cross-reference
// file gives, else the symbol's.
bool netsInModelOrder(T_NetxferRun &ioRun, const T_Gate &inGate, const std::string &inModel,
                      std::string &outNets) {
    const int gate = GateNumberOf(inGate.mName);
    std::string xrf;
    std::vector<int16_t> numbers;
    // The attribute takes precedence even when it cannot be used: if it has no list for this gate,
    // the symbol's order applies and the cross-reference file is not consulted.
    if (netxfer_Attribute(ioRun, inGate.mAttributes, "KORVA XRF", xrf)) {
        if (ParseXrfAttribute(xrf, gate, numbers))
            return netsByPinNumbers(ioRun, inGate, numbers, outNets);
        return netsInGateOrder(ioRun, inGate, outNets);
    }
    // The file is searched by the final model name, after marker expansion and replacement, so
    // modelName has to run first.
    const T_PinCrossReference *record = FindCrossReference(ioRun.mCrossReferences, inModel, gate);
    if (record != nullptr)
        return netsByPinNumbers(ioRun, inGate, record->mPins, outNets);
    return netsInGateOrder(ioRun, inGate, outNets);
}

// Pads short names with blanks to eight columns. A name of eight or more characters is returned
// whole and without a trailing blank, so what follows must bring its own; that limit also keeps
// the padded text within the buffer.
std::string nameField(const std::string &inName) {
    char field[16];
    snprintf(field, sizeof field, "%-8s", inName.c_str());
    return inName.size() >= 8 ? inName : field;
}

std::string powerLogicDirectory(const T_NetxferRun &inRun) {
    std::string path = powerlogic_GetText(inRun.mLink, inRun.mApplication, PL_APP_PATH);
    // Cuts at the last separator of either kind, so C:\PL\app.exe gives C:\PL; a path without one
    // gives an empty text.
    size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "" : path.substr(0, separator);
}

void writeLibraryLine(T_Writer &ioWriter, const T_Gate &inGate, const std::string &inModel) {
    std::string libref;
    if (!netxfer_Attribute(ioWriter.mRun, inGate.mAttributes, "KORVA LIBREF", libref) ||
        libref.empty())
        return;
    // The markers are replaced in the value before the line is built, so for the model AMP the
    // value <MODEL>.lib ends as .LIB "AMP.lib".
    netxfer_ReplaceMarker(libref, "<MODEL>", inModel);
    netxfer_ReplaceMarker(libref, "<QUILLET>", ioWriter.mQuilletRoot);
    netxfer_ReplaceMarker(libref, "<SIMLIB>", ioWriter.mQuilletRoot);
    // The directory has to be asked of PowerLogic, so this is done just for values that use the
    // marker.
    if (strcasestr(libref.c_str(), "<POWERLOGIC>") != nullptr)
        netxfer_ReplaceMarker(libref, "<POWERLOGIC>", powerLogicDirectory(ioWriter.mRun));
    std::string line = ".LIB \"" + libref + "\"";
    // The whole line serves as its own key, so gates that share a library leave one line between
    // them, and a later run finds it again.
    UpdatePatternLine(ioWriter.mPatternPath, line, line);
}

// " KORVA PARAMETERS" and the KV_ attributes of a semiconductor or subcircuit.
std::string parameterText(const T_NetxferRun &inRun, const T_Gate &inGate) {
    std::string text;
    std::string parameters;
    if (netxfer_Attribute(inRun, inGate.mAttributes, "KORVA PARAMETERS", parameters) &&
        !parameters.empty())
        text += " " + parameters;
    int32_t count = powerlogic_GetNumber(inRun.mLink, inGate.mAttributes, PL_ATTRIBUTES_COUNT);
    // Attributes are numbered from 1, and the last is number count.
    for (int32_t i = 1; i <= count; i++) {
        uint32_t attribute = powerlogic_Item(inRun.mLink, inGate.mAttributes, i);
        if (attribute == 0)
            break;
        std::string name = powerlogic_GetText(inRun.mLink, attribute, PL_ATTRIBUTE_NAME);
        // The name must have something after the three-character prefix, since that rest becomes
        // the parameter's name.
        if (name.size() <= 3 || strncasecmp(name.c_str(), "KV_", 3) != 0)
            continue;
        std::string value = powerlogic_GetText(inRun.mLink, attribute, PL_DEFAULT);
        // KV_AREA with the value 2 gives " AREA=2". Name and value are each cut to 255 characters,
        // and an attribute without a value adds nothing.
        if (!value.empty())
            text += " " + name.substr(3, 255) + "=" + value.substr(0, 255);
    }
    return text;
}

// Follows the source's own values in each source kind; with neither attribute set it gives " AC
// 0.0  0.0", so the magnitude and the phase are written out in any case.
std::string acPart(const T_NetxferRun &inRun, const T_Gate &inGate) {
    return field(inRun, inGate, "AC MAGNITUDE", "AC ", "0.0") +
           field(inRun, inGate, "AC PHASE", " ", "0.0");
}

// Builds what comes after the nets on a source's pattern line. The values are positional, so each
// missing attribute must be filled with its default: leaving one out would shift those after it.
// The caller puts a blank in front, since most of these texts start with a keyword.
std::string sourceText(const T_NetxferRun &inRun, const T_Gate &inGate, T_ElementKind inKind) {
    switch (inKind) {
    case ELEMENT_DC_SOURCE:
        return field(inRun, inGate, "DC MAGNITUDE", "DC ", "0.0") + acPart(inRun, inGate);
    case ELEMENT_SINE_SOURCE:
        return "SIN" + field(inRun, inGate, "OFFSET", " ", "0.0") +
               field(inRun, inGate, "AMPLITUDE", " ", "1.0") +
               field(inRun, inGate, "FREQUENCY", " ", "1K") +
               field(inRun, inGate, "DELAY", " ", "0.0") +
               field(inRun, inGate, "DAMPING FACTOR", " ", "0.0") +
               field(inRun, inGate, "PHASE", " ", "0.0") + acPart(inRun, inGate);
    case ELEMENT_PWL_SOURCE: {
        // Voltage and current sources share a kind, and the first letter of the prefix tells which
        // attribute holds the pairs.
        const bool voltage = toupper(static_cast<unsigned char>(inGate.mKind[0])) == 'V';
        // The period has no default here, so a source without one gets no .REP part and its pairs
        // are not repeated.
        return "PWL" + field(inRun, inGate, voltage ? "T/V PAIRS" : "T/I PAIRS", " ", "0.0 0.0") +
               field(inRun, inGate, "PERIOD", " .REP ", nullptr) + acPart(inRun, inGate);
    }
    // writeElement calls this for the four source kinds alone, so what is left here is the pulse
    // source, for voltage and current alike.
    default:
        return "PULSE" + field(inRun, inGate, "INITIAL VOLTAGE", " ", "0.0") +
               field(inRun, inGate, "PULSE VOLTAGE", " ", "1.0") +
               field(inRun, inGate, "DELAY", " ", "0.0") +
               field(inRun, inGate, "RISE TIME", " ", "1n") +
               field(inRun, inGate, "FALL TIME", " ", "1n") +
               field(inRun, inGate, "PULSE WIDTH", " ", "500n") +
               field(inRun, inGate, "PERIOD", " ", "1u") + acPart(inRun, inGate);
    }
}

// The clock line its model chooses; empty for a model that is no clock. Each time is a field
// without lead, so it brings its own blank.
std::string clockLine(const T_NetxferRun &inRun, const T_Gate &inGate, const std::string &inModel,
                      const std::string &inNets) {
    auto time = [&](const char *inName, const char *inDefault) {
        return field(inRun, inGate, inName, "", inDefault);
    };
    const std::string head = ".CLK " + inNets;
    // With default times this reads 0 S0, 50 S1, 100 S0: low, high from 50 to 100, then low again.
    // The model name must match exactly, including case.
    if (inModel == "DIGRESET" || inModel == "DIGSET")
        return head + " 0 S0 " + time("REDGE TIME", "50") + " S1 " + time("FEDGE TIME", "100") +
               " S0";
    // The inverse of the case above: the falling edge comes first and so takes the earlier
    // default, 50, while the rising edge takes 100.
    if (inModel == "DIGNRESET" || inModel == "DIGNSET")
        return head + " 0 S1 " + time("FEDGE TIME", "50") + " S0 " + time("REDGE TIME", "100") +
               " S1";
    // The same pulse with a repeat; the default period of 100 equals the default time of the
    // second edge.
    if (inModel == "DIGCLOCK")
        return head + " 0 S0 " + time("REDGE TIME", "50") + " S1 " + time("FEDGE TIME", "100") +
               " S0 .REP " + time("PERIOD", "100");
    if (inModel == "DIGNCLOCK")
        return head + " 0 S1 " + time("FEDGE TIME", "50") + " S0 " + time("REDGE TIME", "100") +
               " S1 .REP " + time("PERIOD", "100");
    // The power models hold one level from time 0 and read no time attributes.
    if (inModel == "DIGPOWER1")
        return head + " 0 S1";
    if (inModel == "DIGPOWER0")
        return head + " 0 S0";
    if (inModel == "DIGSTEP1")
        return head + " 0 S0 " + time("REDGE TIME", "50") + " S1";
    if (inModel == "DIGSTEP0")
        return head + " 0 S1 " + time("FEDGE TIME", "50") + " S0";
    // The empty text tells the caller that the model is unknown, which it reports and also uses to
    // remove an old line.
    return "";
}

void writeTraces(T_Writer &ioWriter, const T_Gate &inGate, const std::string &inNets) {
    // The kernel takes V(N1), not V( N1): the probe names the net without the list's blank.
    const std::string net = inNets.empty() ? inNets : inNets.substr(1);
    std::vector<std::string> lines;
    if (inGate.mKind == ".LTRACE")
        lines = {".LTRACE TRAN" + inNets};
    else if (inGate.mKind == ".VHDLTRACE")
        lines = {".VHDLTRACE TRAN" + inNets};
    else if (inGate.mKind == ".TRACE")
        lines = {".TRACE TRAN V(" + net + ")", ".TRACE DC V(" + net + ")",
                 ".TRACE AC VDB(" + net + ")", ".TRACE AC VP(" + net + ")"};
    // Each line is its own key, so a trace that is already in the pattern file is rewritten in
    // place and not added twice.
    for (const std::string &line : lines)
        UpdatePatternLine(ioWriter.mPatternPath, line, line);
}

// The gate's netlist line without its newline (empty for kinds the netlist does not hold), and
// its pattern-file lines.
std::string writeElement(T_Writer &ioWriter, T_Gate &ioGate) {
    T_NetxferRun &run = ioWriter.mRun;
    const T_ElementKind kind = netxfer_Classify(ioGate.mKind);
    const std::string &name = ioGate.mInstance;
    std::string nets;
    switch (kind) {
    case ELEMENT_PASSIVE: {
        bool usable = netsInGateOrder(run, ioGate, nets);
        std::string value;
        if (!netxfer_Attribute(run, ioGate.mAttributes, "VALUE", value) || value.empty())
            value = "VALUE_UNDEFINED";
        // The netlist refers to a parameter and the value sits in the pattern file: R1 with the
        // value 1K puts R1_VALUE at the end of its netlist line and .PARAM R1_VALUE=1K in the
        // pattern file. The key stops before the "=", so a changed value replaces the old line.
        UpdatePatternLine(ioWriter.mPatternPath, ".PARAM " + name + "_VALUE",
                          ".PARAM " + name + "_VALUE=" + value);
        // The tolerance line is keyed up to the blank after the parameter name, so a new tolerance
        // or distribution replaces the old one.
        UpdatePatternLine(ioWriter.mPatternPath, ".MONTECARLO " + name + "_VALUE ",
                          ".MONTECARLO " + name + "_VALUE TOL" +
                              field(run, ioGate, "TOLERANCE", " ", "10%") +
                              field(run, ioGate, "DISTRIBUTION", " ", "UNIFORM"));
        return nameField(name) + " " + (usable ? nets : kNetsUnusable) + " " + name + "_VALUE";
    }
    case ELEMENT_SEMICONDUCTOR:
    case ELEMENT_SUBCIRCUIT: {
        std::string model = modelName(run, ioGate);
        // The model name comes first because it selects the cross-reference record and also fills
        // the <MODEL> marker of the library line.
        bool usable = netsInModelOrder(run, ioGate, model, nets);
        writeLibraryLine(ioWriter, ioGate, model);
        return nameField(name) + (usable ? nets : kNetsUnusable) + " " + model +
               parameterText(run, ioGate);
    }
    case ELEMENT_DC_SOURCE:
    case ELEMENT_SINE_SOURCE:
    case ELEMENT_PWL_SOURCE:
    case ELEMENT_PULSE_SOURCE:
        // A source's full line goes to the pattern file under its instance name, and the netlist
        // gets nothing. When its pins cannot be read, the pattern line is left as it was.
        if (netsInGateOrder(run, ioGate, nets))
            UpdatePatternLine(ioWriter.mPatternPath, name,
                              nameField(name) + " " + nets + " " + sourceText(run, ioGate, kind));
        return "";
    case ELEMENT_VOLTAGE_CONTROLLED: {
        bool usable = netsInGateOrder(run, ioGate, nets);
        return nameField(name) + (usable ? nets : kNetsUnusable) +
               field(run, ioGate, "GAIN", " ", "1.0");
    }
    case ELEMENT_CURRENT_CONTROLLED: {
        bool usable = netsInGateOrder(run, ioGate, nets);
        bool missing = false;
        std::string control = field(run, ioGate, "CONTROL SOURCE", " ", nullptr, &missing);
        // A missing control source has no sensible default, so the line carries a visible marker
        // in its place.
        return nameField(name) + (usable ? nets : kNetsUnusable) + (missing ? "<ERROR>" : control) +
               field(run, ioGate, "GAIN", " ", "1.0");
    }
    case ELEMENT_COUPLING:
        // A coupling joins two inductors and no nets, so no pins are read. A missing inductor
        // leaves its attribute name in angle brackets in the line.
        return nameField(name) + field(run, ioGate, "L_SELF1", " ", "<L_SELF1>") +
               field(run, ioGate, "L_SELF2", " ", "<L_SELF2>") +
               field(run, ioGate, "COUPLING FACTOR", " ", "0.99");
    case ELEMENT_CLOCK: {
        if (!netsInGateOrder(run, ioGate, nets))
            return "";
        std::string model = modelName(run, ioGate);
        std::string line = clockLine(run, ioGate, model, nets);
        if (line.empty())
            netxfer_AddOnce(run.mErrors,
                            "// Value of KORVA MODEL attribute is not valid for instance " +
                                partType(run, ioGate.mPart) + " (can't netlist this component)\n");
        // A clock has no instance name, so its nets identify the line; the closing blank keeps net
        // N1 from matching N10. For an unknown model the line is empty, and the update then
        // removes the clock an earlier run wrote for these nets.
        UpdatePatternLine(ioWriter.mPatternPath, ".CLK " + nets + " ", line);
        return "";
    }
    case ELEMENT_TRACE:
        if (netsInGateOrder(run, ioGate, nets))
            writeTraces(ioWriter, ioGate, nets);
        return "";
    }
    return "";
}

// These kinds have pattern lines that can be found again from the instance name alone, which
// tidySchematicSources depends on. Clock, trace and library lines are keyed by other text, so they
// are not tracked. A kind added here needs a matching removal there.
bool ownsPatternLines(T_ElementKind inKind) {
    return inKind == ELEMENT_PASSIVE || inKind == ELEMENT_DC_SOURCE ||
           inKind == ELEMENT_SINE_SOURCE || inKind == ELEMENT_PWL_SOURCE ||
           inKind == ELEMENT_PULSE_SOURCE;
}

void writeGate(T_Writer &ioWriter, T_Gate &ioGate, bool inHidden) {
    T_NetxferRun &run = ioWriter.mRun;
    const T_ElementKind kind = netxfer_Classify(ioGate.mKind);
    // Has to come before writeElement, which uses the instance name for both the netlist line and
    // the pattern keys.
    if (kind != ELEMENT_CLOCK && kind != ELEMENT_TRACE)
        ioGate.mInstance =
            netxfer_InstanceName(run, ioGate.mName, netxfer_KindLetter(ioGate.mKind));
    // Runs for hidden gates too, so their pattern lines and messages are kept up to date; hiding
    // affects the netlist line alone.
    std::string line = writeElement(ioWriter, ioGate);
    if (inHidden)
        fprintf(ioWriter.mNetlist, "* %s (not visible for simulation)\n", line.c_str());
    else if (!line.empty())
        fprintf(ioWriter.mNetlist, "%s\n", line.c_str());
    // "0" means seen in this run and overwrites the "1" an earlier run left, which saves the
    // element's pattern lines from tidySchematicSources.
    if (ownsPatternLines(kind))
        platform_IniSetValue(run.mNameMap, "SchToPat", ioGate.mInstance.c_str(), "0");
    // Just the names that differ are stored, so a reader of the map has to take a name that is not
    // in it as unchanged.
    if (kind != ELEMENT_CLOCK && kind != ELEMENT_TRACE && ioGate.mInstance != ioGate.mName)
        platform_IniSetValue(run.mNameMap, "CmpKORVAtoSCH", ioGate.mInstance.c_str(),
                             ioGate.mName.c_str());
}

void writeHeader(T_Writer &ioWriter, const std::string &inDesign) {
    const T_NetxferRun &run = ioWriter.mRun;
    std::string application = powerlogic_GetText(run.mLink, run.mApplication, PL_DEFAULT);
    std::string version = powerlogic_GetText(run.mLink, run.mApplication, PL_APP_VERSION_TEXT);
    time_t now = time(nullptr);
    // The text asctime_r writes ends in a newline of its own, and the starting value is one as
    // well, so the date line has the same shape if the local time cannot be had. The function
    // needs 26 bytes.
    char date[64] = "\n";
    tm local = {};
    if (localtime_r(&now, &local) != nullptr)
        asctime_r(&local, date);
    fprintf(ioWriter.mNetlist,
            "// Netlist extraction for KORVA\n"
            "//   netxfer %d.%d.%d%s (%s) for %s %s\n"
            "// Written by netxfer from the design open in PowerLogic; edits are lost on the "
            "next run.\n"
            "// Design: %s\n"
            "// Date  : %s\n\n",
            5, 5, 0, "", "Jun 29 2005", application.c_str(), version.c_str(), inDesign.c_str(),
            date);
}

// Must follow the last gate, since the messages, the mappings and the count of open pins grow
// while gates are written. The stored lines bring their own newlines and are written as they are;
// a section with nothing to tell is left out.
void writeFooter(T_Writer &ioWriter, int32_t inGates) {
    const T_NetxferRun &run = ioWriter.mRun;
    FILE *out = ioWriter.mNetlist;
    if (!run.mErrors.empty()) {
        fputs("\n// Errors and warnings:\n", out);
        for (const std::string &line : run.mErrors)
            fputs(line.c_str(), out);
    }
    if (run.mUnconnected == 1)
        fputs("\n// Unconnected pins:\n"
              "// There is 1 unconnected pin. This should be checked prior to simulating.\n",
              out);
    else if (run.mUnconnected > 1)
        fprintf(out,
                "\n// Unconnected pins:\n"
                "// There are %d unconnected pins. This should be checked prior to simulating.\n",
                run.mUnconnected);
    if (!run.mMappings.empty()) {
        fputs("\n// Net and instance mappings:\n"
              "// (some netnames were mapped to acceptable KORVA netnames)\n",
              out);
        for (const std::string &line : run.mMappings)
            fputs(line.c_str(), out);
    }
    fprintf(out, "\n// Netlist contains %d gates.\n", inGates);
}

// Elements of an earlier run that this run did not see lose their pattern lines; the rest are
// marked for the next run.
void tidySchematicSources(T_Writer &ioWriter) {
    T_IniFile &map = ioWriter.mRun.mNameMap;
    T_IniEntries entries;
    // Works over two runs. A resistor R1 seen in run one is stored as "0" and turned to "1" here.
    // If run two sees it, writeGate sets it back to "0" and it survives; if not, it is still "1"
    // and its lines are removed.
    platform_IniSectionEntries(map, "SchToPat", entries);
    for (const auto &[name, value] : entries) {
        if (value != "1") {
            platform_IniSetValue(map, "SchToPat", name.c_str(), "1");
            continue;
        }
        const char letter = static_cast<char>(toupper(static_cast<unsigned char>(name[0])));
        if (letter == 'R' || letter == 'L' || letter == 'C') {
            // The keys must be the ones writeElement used, and the empty line means removal
            // without a replacement.
            UpdatePatternLine(ioWriter.mPatternPath, ".PARAM " + name + "_VALUE", "");
            UpdatePatternLine(ioWriter.mPatternPath, ".MONTECARLO " + name + "_VALUE ", "");
        } else {
            UpdatePatternLine(ioWriter.mPatternPath, name, "");
        }
        // With its lines gone the element is forgotten, so the next run does not look for them
        // again.
        platform_IniDeleteKey(map, "SchToPat", name.c_str());
    }
}

} // namespace

bool NetxferWriteNetlist(T_NetxferRun &ioRun) {
    const std::string design = powerlogic_GetText(ioRun.mLink, ioRun.mDocument, PL_DOC_FULL_NAME);
    const std::string nameMapPath = powerlogic_DesignFile(design, ".cfg");
    T_FileReplacement netlist;
    // The new netlist is opened before the name map or the pattern file is touched, so a failure
    // here returns with both unchanged.
    if (!platform_BeginReplacement(powerlogic_DesignFile(design, ".nsx").c_str(), netlist))
        return false;
    T_Writer writer{ioRun, netlist.mFile, powerlogic_DesignFile(design, ".pat"),
                    netxfer_Setting("quillet_root_directory")};
    // The old map is loaded because its "SchToPat" section carries the marks of the previous run.
    // The two name sections are emptied and filled afresh, so gates and nets that were renamed or
    // deleted do not linger.
    platform_IniLoad(nameMapPath, ioRun.mNameMap);
    platform_IniDeleteSection(ioRun.mNameMap, "CmpKORVAtoSCH");
    platform_IniDeleteSection(ioRun.mNameMap, "NetKORVAtoSCH");
    try {
        writeHeader(writer, design);
        uint32_t gates = powerlogic_GetObject(ioRun.mLink, ioRun.mDocument, PL_DOC_GATES);
        int32_t count =
            gates == 0 ? 0 : powerlogic_GetNumber(ioRun.mLink, gates, PL_COLLECTION_COUNT);
        int progress = 0;
        for (int32_t i = 1; i <= count; i++) {
            T_Gate gate;
            gate.mGate = powerlogic_Item(ioRun.mLink, gates, i);
            if (gate.mGate == 0)
                break;
            gate.mPart = powerlogic_GetObject(ioRun.mLink, gate.mGate, PL_GATE_PART);
            if (gate.mPart == 0)
                break;
            gate.mName = powerlogic_GetText(ioRun.mLink, gate.mGate, PL_DEFAULT);
            netxfer_ShowStatus(ioRun, "Netlisting " + gate.mName);
            netxfer_ShowProgress(ioRun, progress);
            // Shown when the next gate starts, so the bar gives the share already finished: after
            // 3 of 8 gates it is 37, from 37.5 cut to a whole number.
            progress = static_cast<int>(100.0 / count * i);
            gate.mAttributes = powerlogic_GetObject(ioRun.mLink, gate.mPart, PL_PART_ATTRIBUTES);
            gate.mKind = netxfer_Kind(ioRun, gate.mAttributes);
            writeGate(writer, gate, netxfer_IsHidden(ioRun, gate.mAttributes));
        }
        writeFooter(writer, count);
        // Must come after the whole loop: a gate not yet written would still carry "1" and lose
        // its pattern lines.
        tidySchematicSources(writer);
    } catch (...) {
        // On a failure the earlier netlist stays in place and the name map is not saved. The
        // exception goes on to NetxferMain, which reports it and ends the job. Pattern-file
        // updates made up to this point remain, since each one is committed by itself.
        platform_AbandonReplacement(netlist);
        throw;
    }
    platform_IniSave(nameMapPath, ioRun.mNameMap);
    // Until this commit the new netlist is not in place, so its result is the result of the job.
    return platform_CommitReplacement(netlist);
}
