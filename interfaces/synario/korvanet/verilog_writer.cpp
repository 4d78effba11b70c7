/*
 * Writes the Verilog part of the netlist: modules with their directives, ports, nets and supplies,
 * and the instance and gate lines inside them. WriteVerilogModule writes the frame of a module and
 * passes its sub-blocks to WriteInstance; WriteVerilogGate turns known models into primitives and
 * hands the rest to WriteVerilogInstance. The list writers share file-level flags for separators
 * and braces, so sFirstItem has to be reset before a new list begins. The context in the shared
 * writer state decides how bus bits are spelled, since Verilog instances can also stand inside a
 * SPICE sub-circuit.
 */
#include "verilog_writer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <strings.h>
#include <vector>

#include "cell_languages.h"
#include "cell_scan.h"
#include "design_tree.h"
#include "design_values.h"
#include "environment_settings.h"
#include "netlist_names.h"
#include "netlist_text.h"
#include "netlister_options.h"
#include "tree_walks.h"

namespace {

// The kind selects how the terminals are found: logic gates sort their pins by PINUSE, the other
// kinds look for named pins in a fixed order.
enum T_GateKind { GATE_LOGIC, GATE_SWITCH, GATE_TRISTATE, GATE_CMOS };

struct T_Gate {
    const char *mModel;
    const char *mKeyword;
    T_GateKind mKind;
};

// Several models may share a keyword, as MOVEIF1 and NMOS both give "nmos". findGate ignores case
// and takes the first match.
const T_Gate kGates[] = {
    {"AND", "and", GATE_LOGIC},
    {"NAND", "nand", GATE_LOGIC},
    {"OR", "or", GATE_LOGIC},
    {"NOR", "nor", GATE_LOGIC},
    {"NOT", "not", GATE_LOGIC},
    {"BUF", "buf", GATE_LOGIC},
    {"XOR", "xor", GATE_LOGIC},
    {"XNOR", "xnor", GATE_LOGIC},
    {"NMOS", "nmos", GATE_SWITCH},
    {"MOVEIF1", "nmos", GATE_SWITCH},
    {"PMOS", "pmos", GATE_SWITCH},
    {"MOVEIF0", "pmos", GATE_SWITCH},
    {"RNMOS", "rnmos", GATE_SWITCH},
    {"RPMOS", "rpmos", GATE_SWITCH},
    {"NOTIF0", "notif0", GATE_TRISTATE},
    {"NOTIF1", "notif1", GATE_TRISTATE},
    {"BUFIF0", "bufif0", GATE_TRISTATE},
    {"BUFIF1", "bufif1", GATE_TRISTATE},
    {"CMOS", "cmos", GATE_CMOS},
    {"RCMOS", "rcmos", GATE_CMOS},
};

// A gate's input pin: the pin whose KORVAPINNAME is the first name, else the pin named by the
// second.
struct T_NamedPin {
    const char *mPortName;
    const char *mPinName;
};

// The order in these three lists is the terminal order of the Verilog primitive after its output:
// data, then control, and for cmos the n control before the p control. These primitives bind by
// position, so the entries must not be rearranged.
const std::vector<T_NamedPin> kSwitchPins = {{"IN", "DATA"}, {"GN", "CONTROL"}};
const std::vector<T_NamedPin> kTristatePins = {{"IN", "DATA"}, {"EN", "CONTROL"}};
const std::vector<T_NamedPin> kCmosPins = {{"IN", "DATA"}, {"GN", "NCONTROL"}, {"GP", "PCONTROL"}};

// No item of the current list written yet.
bool sFirstItem = true;
// The actual of the current named port is a concatenation of several nets.
bool sConcatenation = false;
// The opening brace of the current concatenation is still to be written.
bool sBracePending = false;

// A net of a named connection with the range of its bits joined so far (-1 without bits).
struct T_Actual {
    std::string mBase;
    // A single bit has both ends equal and is written as "A[3]"; ends that differ give a range
    // such as "A[3:1]".
    int mFirst;
    int mLast;
};

bool insideSpiceSubcircuit() {
    return gWriterState.mContext == CONTEXT_SPICE_SUBCIRCUIT;
}

void writeListItem(const std::string &inText) {
    if (!sFirstItem)
        WritePiece(", ");
    WritePiece("%s", inText.c_str());
    sFirstItem = false;
}

// A net name of a positional list, or a new unconnected-pin name without one. Bits of busses
// inside a SPICE sub-circuit are escaped identifiers.
void writePositionalNet(const std::optional<std::string> &inName) {
    if (!sFirstItem)
        WritePiece(", ");
    if (!inName) {
        WritePiece("%s", NewUnconnectedName().c_str());
    } else {
        std::string name = ApplyNameCase(*inName);
        std::string base;
        int index = -1;
        // A Verilog escaped identifier runs from the backslash to the next white space, so the
        // blank after the name is part of the syntax; without it the following comma would join
        // the name.
        if (insideSpiceSubcircuit() && ParseBusBit(name, base, index))
            WritePiece("\\%s ", name.c_str());
        else
            WritePiece("%s", name.c_str());
    }
    sFirstItem = false;
}

// A pin without a net is passed on as an absent name, which keeps its place in the positional list
// through a generated one.
void writePinNet(T_TreeHandle inPin) {
    T_TreeHandle net = ConnectedNet(inPin);
    writePositionalNet(net != 0 ? std::optional<std::string>(NetNameOf(net)) : std::nullopt);
}

// A name as a declaration: a bus range or bit as "[first:last] base".
std::string declarationName(const std::string &inName) {
    std::string base;
    int first = -1;
    int last = -1;
    if (!ParseBusRange(inName, base, first, last)) {
        if (!ParseBusBit(inName, base, first))
            return ApplyNameCase(inName);
        last = first;
    }
    return ApplyNameCase("[" + std::to_string(first) + ":" + std::to_string(last) + "] " + base);
}

// A bus range makes an array of instances, as in "U[3:0]". A single bit is not an array, so it
// becomes the escaped name "\U[3] ", whose closing blank ends the identifier.
void writeInstanceName(T_TreeHandle inInstance) {
    std::string name = ApplyNameCase(InstanceNameOf(inInstance));
    std::string base;
    int first = -1;
    int last = -1;
    if (ParseBusRange(name, base, first, last))
        WritePiece("\t%s[%d:%d]", base.c_str(), first, last);
    else if (ParseBusBit(name, base, first))
        WritePiece("\t\\%s[%d] ", base.c_str(), first);
    else
        WritePiece("\t%s", name.c_str());
}

// An instance whose KORVAVISIBILITY starts with 0 is written as a comment.
void commentOutWhenHidden(T_TreeHandle inInstance) {
    // An unset attribute reads as a zero character, so the instance stays visible.
    if (InstanceValue(inInstance, gAttributeNumbers.mKorvaVisibility)[0] != '0')
        return;
    WritePiece("// ");
    // Keeps the wrapped part of a long line inside the comment. The caller has saved the text
    // frame and restores it after the instance.
    SetContinuation(kContinueComment);
}

const char *directionKeyword(const std::string &inUse) {
    if (inUse.empty() || inUse == "*" || inUse == "I")
        return "\tinput  ";
    if (inUse == "B")
        return "\tinout  ";
    if (inUse == "O")
        return "\toutput ";
    return "";
}

// Within a concatenation the first actual opens the brace and the later ones put a comma before
// themselves; the closing brace is left to the code that ends the port.
void writeActual(const T_Actual &inActual) {
    if (sConcatenation) {
        WritePiece(sBracePending ? "{" : ", ");
        sBracePending = false;
    }
    std::string base = ApplyNameCase(inActual.mBase);
    bool escaped = insideSpiceSubcircuit();
    if (inActual.mFirst >= 0 && inActual.mFirst != inActual.mLast)
        WritePiece(escaped ? "\\%s[%d:%d] " : "%s[%d:%d]", base.c_str(), inActual.mFirst,
                   inActual.mLast);
    else if (inActual.mFirst >= 0)
        WritePiece(escaped ? "\\%s[%d] " : "%s[%d]", base.c_str(), inActual.mFirst);
    else
        WritePiece("%s", base.c_str());
}

// ".PORT(actual), ..." over the instance's pins: the bits of a pin bus on consecutive bits of
// one net bus become one range, other nets a concatenation. True when a port was opened.
bool writeNamedConnections(T_TreeHandle inInstance) {
    std::vector<T_PinNetEntry> list;
    for (T_TreeHandle pin = FirstPinOf(inInstance); pin != 0; pin = NextPin(pin))
        GetPinNetList(list, pin);
    bool portOpen = false;
    std::string port;
    T_Actual actual{"", -1, -1};
    for (const T_PinNetEntry &entry : list) {
        // Entries are joined to a port only while they follow each other with the same pin base; a
        // change closes the port and opens the next.
        if (!portOpen || entry.mPinBase != port) {
            if (portOpen) {
                writeActual(actual);
                if (sConcatenation)
                    WritePiece("}");
                WritePiece("), ");
            }
            WritePiece(".%s(", ApplyNameCase(entry.mPinBase).c_str());
            sBracePending = true;
            sFirstItem = false;
            port = entry.mPinBase;
            portOpen = true;
            actual = {entry.mNetBase, entry.mNetIndex, entry.mNetIndex};
            // Reset only after the previous port is closed, since its closing brace depends on the
            // old value.
            sConcatenation = false;
        } else if (entry.mNetBase == actual.mBase && !insideSpiceSubcircuit() &&
                   ContinuesRange(actual.mFirst, actual.mLast, entry.mNetIndex)) {
            ExtendContiguous(entry.mNetIndex, actual.mFirst, actual.mLast);
        } else {
            // Must be set before writeActual, which writes the brace or comma only for a
            // concatenation.
            sConcatenation = true;
            writeActual(actual);
            actual = {entry.mNetBase, entry.mNetIndex, entry.mNetIndex};
        }
    }
    // The last actual is written here, but its brace and bracket are left to writeConnections.
    if (portOpen)
        writeActual(actual);
    return portOpen;
}

void writeConnections(T_TreeHandle inInstance) {
    sFirstItem = true;
    if (gWriterOptions.mUseNamedPort) {
        // The flag still describes the last port after the call returns, which tells whether a
        // brace has to be closed before the bracket. Without pins no port was opened and nothing
        // is closed.
        if (writeNamedConnections(inInstance)) {
            if (sConcatenation)
                WritePiece("}");
            WritePiece(")");
        }
        return;
    }
    WritePinsInOrder(inInstance, gAttributeNumbers.mKorvaPinOrder, writePinNet);
}

// Returns a pointer into the static table, or null for a model that is no gate, which
// WriteVerilogGate takes as the sign to write an ordinary instance.
const T_Gate *findGate(const std::string &inModel) {
    for (const T_Gate &gate : kGates)
        if (strcasecmp(gate.mModel, inModel.c_str()) == 0)
            return &gate;
    return nullptr;
}

// Follows the order Verilog demands: keyword, drive strength, delay, name. The strength is put in
// lower case because Verilog keywords are case-sensitive.
void writeGateHead(T_TreeHandle inInstance, const T_Gate &inGate) {
    WritePiece("%-9s ", inGate.mKeyword);
    std::string strength = InstanceValue(inInstance, gAttributeNumbers.mKorvaStrength);
    if (!strength.empty()) {
        for (char &character : strength)
            character = static_cast<char>(tolower(static_cast<unsigned char>(character)));
        WritePiece("(%s) ", strength.c_str());
    }
    std::string times = InstanceValue(inInstance, gAttributeNumbers.mKorvaTimes);
    if (!times.empty())
        WritePiece("#(%s) ", times.c_str());
    writeInstanceName(inInstance);
}

void writeLogicGate(T_TreeHandle inInstance, const T_Gate &inGate) {
    writeGateHead(inInstance, inGate);
    WritePiece(" ( ");
    // Reset after the head and before the first terminal, or the list would begin with a comma.
    // Pins A (input), Y (output) and B (input) give "Y, A, B"; global pins are left out.
    sFirstItem = true;
    // Outputs first, then the other pins, each group in pin order.
    for (bool outputs : {true, false})
        for (T_TreeHandle pin = FirstPinOf(inInstance); pin != 0; pin = NextPin(pin))
            if (!GlobalPin(pin) && (PinUse(pin) == "O") == outputs)
                writePinNet(pin);
    WritePiece(" );");
    EndLine();
}

void writeSwitchGate(T_TreeHandle inInstance, const T_Gate &inGate) {
    std::string name = InstanceNameOf(inInstance);
    // The output is looked up and its net checked before the gate head is written, so a failure
    // does not leave a started primitive behind.
    T_TreeHandle output = FindPinWithAttribute(inInstance, kPinUseAttribute, "O");
    if (output == 0) {
        ReportError("unable to generate instance '%s': the pin with attribute PINUSE=O is not "
                    "found",
                    name.c_str());
        return;
    }
    T_TreeHandle outputNet = ConnectedNet(output);
    if (outputNet == 0) {
        ReportError("unable to generate instance '%s': the pin with attribute PINUSE=O is "
                    "unconnected",
                    name.c_str());
        return;
    }
    writeGateHead(inInstance, inGate);
    WritePiece(" ( ");
    sFirstItem = true;
    writePositionalNet(NetNameOf(outputNet));
    const std::vector<T_NamedPin> &named = inGate.mKind == GATE_SWITCH     ? kSwitchPins
                                           : inGate.mKind == GATE_TRISTATE ? kTristatePins
                                                                           : kCmosPins;
    // The inputs are written in table order, not in pin order, because the position alone tells
    // the primitive which is data and which is control.
    for (const T_NamedPin &input : named) {
        T_TreeHandle pin =
            FindPinWithAttribute(inInstance, gAttributeNumbers.mKorvaPinName, input.mPortName);
        if (pin == 0)
            pin = FindPinWithAttribute(inInstance, kNameAttribute, input.mPinName);
        if (pin == 0)
            ReportError("unable to generate instance '%s': missing pin Named: (%s / %s)",
                        name.c_str(), input.mPortName, input.mPinName);
        else
            writePinNet(pin);
    }
    WritePiece(" );");
    EndLine();
}

// The module's port list: its pins in connection order when they are ordered (those that
// stand for external nets), else its ports with their bus bits gathered.
void writePortList(T_TreeHandle inFirstInstance) {
    if (inFirstInstance == 0)
        return;
    // A pin numbered "0" marks the symbol as ordered, the same test as for behavioural modules in
    // the SPICE writer. Instances connect by position in that order, so the port list has to
    // follow it.
    if (FindPinWithAttribute(inFirstInstance, gAttributeNumbers.mKorvaPinOrder, "0") != 0) {
        WritePinsInOrder(inFirstInstance, gAttributeNumbers.mKorvaPinOrder, [](T_TreeHandle pin) {
            T_TreeHandle net = NetDefinedByPin(pin);
            if (net != 0 && NetLocExtGbl(net) == 1)
                writePositionalNet(PinNameOf(pin));
        });
        return;
    }
    std::vector<T_PortEntry> ports;
    // Gathers the bits of a bus into one entry, so the list names the bus once and its range
    // appears in the port declarations.
    for (T_TreeHandle pin = FirstPinOf(inFirstInstance); pin != 0; pin = NextPin(pin))
        GeneratePort(ports, pin, gAttributeNumbers.mKorvaPinName);
    for (const T_PortEntry &entry : ports)
        writeListItem(ApplyNameCase(entry.mName));
}

void writePortDeclarations(T_TreeHandle inFirstInstance) {
    if (inFirstInstance == 0)
        return;
    // Built by the same calls as the unordered port list, so that names and ranges agree between
    // the two.
    std::vector<T_PortEntry> ports;
    for (T_TreeHandle pin = FirstPinOf(inFirstInstance); pin != 0; pin = NextPin(pin))
        GeneratePort(ports, pin, gAttributeNumbers.mKorvaPinName);
    for (const T_PortEntry &entry : ports) {
        // The direction comes from the one pin kept in the entry and stands for the whole bus.
        WritePiece("%s", directionKeyword(PinUse(entry.mPin)));
        // A negative first bit means that no range was gathered; the pin's own name is then
        // parsed, which may still yield a range.
        if (entry.mFirst >= 0)
            WritePiece("[%d:%d] %s;", entry.mFirst, entry.mLast,
                       ApplyNameCase(entry.mName).c_str());
        else
            WritePiece("%s ;", declarationName(PinNameOf(entry.mPin)).c_str());
        EndLine();
    }
}

// The top level uses this list twice, for its port list and for its declarations, which therefore
// name the same nets.
std::vector<T_PortEntry> localNets(T_TreeHandle inDescriptor) {
    std::vector<T_PortEntry> nets;
    ForEachBlockNet(inDescriptor, [&](T_TreeHandle inNet) {
        CollectNet(nets, inNet, false);
        return 0;
    });
    return nets;
}

// The local nets: a cell's wires, the top level's ports beside its pins.
void writeNetDeclarations(T_TreeHandle inDescriptor, bool inTop) {
    for (const T_PortEntry &entry : localNets(inDescriptor)) {
        // At the top level these nets are ports, so they need a direction instead of a net kind.
        // In a cell the net's attribute may name another kind, and an empty one means wire.
        std::string kind = inTop ? "inout" : NetValue(entry.mNet, kVerilogNetKindAttribute);
        if (kind.empty())
            kind = "wire";
        if (entry.mFirst >= 0)
            WritePiece("\t%s [%d:%d] %s;", kind.c_str(), entry.mFirst, entry.mLast,
                       ApplyNameCase(entry.mName).c_str());
        else
            WritePiece("\t%s %s;", kind.c_str(), declarationName(NetNameOf(entry.mNet)).c_str());
        EndLine();
    }
}

void writeParameters(T_TreeHandle inDescriptor) {
    std::string parameters = SymbolValue(inDescriptor, gAttributeNumbers.mKorvaParam);
    // Splits at commas and drops empty pieces: "W=4,,D=2" gives "parameter W=4 ;" and "parameter
    // D=2 ;". The last piece ends at the end of the text, and start then passes the size and stops
    // the loop. A comma inside a value would split it too.
    for (size_t start = 0; start < parameters.size();) {
        size_t end = std::min(parameters.find(',', start), parameters.size());
        if (end > start) {
            WritePiece("\tparameter %s ;", parameters.substr(start, end - start).c_str());
            EndLine();
        }
        start = end + 1;
    }
}

// Called before the module line, because `timescale is not allowed inside a module. A directive
// takes a line of its own, hence the line ends around them.
void writeDirectives() {
    const T_WriterOptions &options = gWriterOptions;
    if (options.mUseTimescale) {
        EndLine();
        WritePiece("`timescale %s / %s", options.mTimescaleUnit.c_str(),
                   options.mTimescalePrecision.c_str());
        EndLine();
    }
    if (options.mUseCapacitor) {
        EndLine();
        WritePiece("`scale_capacitor %s", options.mCapacitorScale.c_str());
        EndLine();
        WritePiece("`scale_marginal_delay_coefficient %s",
                   options.mCapacitorDelayCoefficient.c_str());
        EndLine();
    }
}

} // namespace

void WriteVerilogModule(T_TreeHandle inDescriptor) {
    bool top = inDescriptor == kTopDescriptor;
    // The heading is made of comments, so a wrapped long name must continue as one; the module
    // continuation is set once the section has been switched.
    SetContinuation(kContinueComment);
    std::string name = ApplyNameCase(SymbolModelName(inDescriptor, gAttributeNumbers.mHiloModel));
    WritePiece("// --------------------------------------------- %8s ---", name.c_str());
    EndLine();
    if (top)
        WritePiece("//    Verilog-HDL top-level description");
    else
        WritePiece("//    Verilog-HDL description (use %s KORVATYPE = D)",
                   CellLanguageIsDefault(inDescriptor) ? "default" : "symbol");
    EndLine();
    WritePiece("// %s", std::string(58, '-').c_str());
    EndLine();
    SwitchSection(SECTION_VERILOG);
    // Set before ports and instances are written: it keeps bus bits in their plain form, as
    // opposed to the escaped names used inside a SPICE sub-circuit.
    gWriterState.mContext = top ? CONTEXT_VERILOG_TOP : CONTEXT_VERILOG_MODULE;
    SetContinuation(kContinueModule);

    T_TreeHandle first = FirstInstanceOf(inDescriptor);
    // After this message the module is still written, without pins in its port list; the port
    // writers accept a zero instance.
    if (first == 0)
        ReportError("missing instance for symbol '%s'", name.c_str());
    writeDirectives();
    WritePiece("module %s (", name.c_str());
    sFirstItem = true;
    writePortList(first);
    // The local nets of the top level join the port list behind the pins. The list is not
    // restarted, so the comma between the two groups comes by itself.
    if (top)
        for (const T_PortEntry &entry : localNets(inDescriptor))
            writeListItem(ApplyNameCase(entry.mName) + " ");
    WritePiece(");");
    EndLine();
    writeParameters(inDescriptor);
    writePortDeclarations(first);
    writeNetDeclarations(inDescriptor, top);
    // The supplies are declared ahead of the instances that may use them.
    if (gWriterOptions.mGlobalNetAsSupply)
        ForEachGlobalNet([](const char *inName) {
            DeclareSupply(inName);
            return 0;
        });
    EndLine();
    ForEachSubBlock(inDescriptor, [](T_TreeHandle inInstance) {
        WriteInstance(inInstance);
        return 0;
    });
    WritePiece("endmodule");
    EndLine();
    EndLine();
}

// The order is fixed by the Verilog grammar: module name, parameter values in "#( )", instance
// name, then the connections, named or positional by option.
void WriteVerilogInstance(T_TreeHandle inInstance) {
    T_TextFrame frame = SaveTextFrame();
    commentOutWhenHidden(inInstance);
    WritePiece("\t");
    WritePiece("%-9s ",
               ApplyNameCase(InstanceModelName(inInstance, gAttributeNumbers.mHiloModel)).c_str());
    std::string parameters = InstanceValue(inInstance, gAttributeNumbers.mKorvaParamValue);
    if (!parameters.empty())
        WritePiece("#( %s ) ", parameters.c_str());
    writeInstanceName(inInstance);
    WritePiece(" (");
    writeConnections(inInstance);
    WritePiece(");");
    EndLine();
    RestoreTextFrame(frame);
}

void WriteVerilogGate(T_TreeHandle inInstance, const std::string &inModel) {
    const T_Gate *gate = findGate(inModel);
    if (gate == nullptr) {
        // Leaves before the frame is saved and the comment mark written, since
        // WriteVerilogInstance does both itself.
        WriteVerilogInstance(inInstance);
        return;
    }
    T_TextFrame frame = SaveTextFrame();
    commentOutWhenHidden(inInstance);
    WritePiece("\t");
    if (gate->mKind == GATE_LOGIC)
        writeLogicGate(inInstance, *gate);
    else
        writeSwitchGate(inInstance, *gate);
    RestoreTextFrame(frame);
}

void DeclareSupply(const std::string &inName) {
    // This may be called while a SPICE sub-circuit is being written, so it enters the Verilog
    // section itself; the caller there has to go back to the SPICE section.
    EnterSection(SECTION_VERILOG);
    std::string name = ApplyNameCase(inName);
    // A name in both option lists becomes supply0, and a name in neither writes no declaration.
    if (NameInOptionList(OPTION_SUPPLY0, name)) {
        WritePiece("\tsupply0 %s;", name.c_str());
        EndLine();
    } else if (NameInOptionList(OPTION_SUPPLY1, name)) {
        WritePiece("\tsupply1 %s;", name.c_str());
        EndLine();
    }
}
