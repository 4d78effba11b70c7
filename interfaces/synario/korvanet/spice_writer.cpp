/*
 * Writes the analog part of the netlist: primitive element lines, sub-circuit calls, .SUBCKT
 * bodies, the SPICE top level and the call of the digital top level. For a primitive, the prefix
 * letter gives a kind, the kind picks a row of the rule table, and the pins are filed into four
 * slots whose order is the node order on the line; the values follow. The writers of whole levels
 * set the section and context in the shared writer state before they hand their sub-blocks to
 * WriteInstance. Element and call lines save the text frame first and restore it last, because a
 * hidden instance changes the continuation.
 */
#include "spice_writer.h"

#include <array>
#include <cctype>
#include <strings.h>

#include "cell_languages.h"
#include "cell_scan.h"
#include "design_values.h"
#include "environment_settings.h"
#include "netlist_names.h"
#include "netlist_text.h"
#include "netlister_options.h"
#include "tree_walks.h"
#include "verilog_writer.h"

namespace {

// Attribute number of the ZO= value of a transmission line. It is fixed here, while the other
// attribute numbers used for values come from gAttributeNumbers.
constexpr int kZoAttribute = 34;

// Letters that share a pin rule and a value layout share a kind. ELEMENT_MODULE and
// ELEMENT_INVALID have no row in kRules, so WriteSpiceElement must branch on them before it
// searches the table.
enum T_ElementKind {
    ELEMENT_TRANSISTOR,
    ELEMENT_BIPOLAR,
    ELEMENT_INTERFACE,
    ELEMENT_LINE,
    ELEMENT_DIODE,
    ELEMENT_SOURCE,
    ELEMENT_VOLTAGE_CONTROLLED,
    ELEMENT_CURRENT_CONTROLLED,
    ELEMENT_TWO_TERMINAL,
    ELEMENT_MODULE,
    ELEMENT_INVALID
};

// Knows capital letters only. X is invalid here too, since calls are written by
// WriteSubcircuitCall. Where letters of one kind differ, as M does from B and J, the later code
// looks at the prefix again.
T_ElementKind elementKind(char inLetter) {
    switch (inLetter) {
    case 'B':
    case 'J':
    case 'M':
        return ELEMENT_TRANSISTOR;
    case 'C':
    case 'L':
    case 'R':
        return ELEMENT_TWO_TERMINAL;
    case 'D':
        return ELEMENT_DIODE;
    case 'E':
    case 'G':
        return ELEMENT_VOLTAGE_CONTROLLED;
    case 'F':
    case 'H':
        return ELEMENT_CURRENT_CONTROLLED;
    case 'I':
    case 'V':
        return ELEMENT_SOURCE;
    case 'N':
        return ELEMENT_INTERFACE;
    case 'Q':
        return ELEMENT_BIPOLAR;
    case 'T':
        return ELEMENT_LINE;
    case 'Z':
        return ELEMENT_MODULE;
    default:
        return ELEMENT_INVALID;
    }
}

// The element being written: its prefix, name and the nets its pin rule filed.
struct T_Element {
    T_TreeHandle mInstance;
    // The first character is the element letter that decides the kind; the whole text is what
    // writeElementName puts before the name.
    std::string mPrefix;
    std::string mName;
    // Nets in the order they appear on the line, for a transistor drain, gate, source, substrate.
    // Zero means that no net was filed, which is an error below the rule's mNeeded and otherwise
    // leaves the node out or, in slot 3 of a transistor, calls for the default substrate.
    std::array<T_TreeHandle, 4> mSlots{};
};

// What a pin rule found: go on with the next pin, or stop the visit after an error.
enum T_PinStep { PIN_NEXT, PIN_STOP };

// A name that already starts with the prefix letter is not prefixed again unless the options ask
// for it. With prefix "M", the name "M12" stays "M12" and "12" becomes "M12", but the single
// letter "M" becomes "MM", since a name needs more than its letter. With a one-letter prefix both
// branches fill nine columns.
void writeElementName(const T_Element &inElement) {
    const std::string &name = inElement.mName;
    if (!gWriterOptions.mAddAlwaysPrefix && name.size() > 1 && name[0] == inElement.mPrefix[0])
        WritePiece("%-9s", name.c_str());
    else
        WritePiece("%s%-8s", inElement.mPrefix.c_str(), name.c_str());
}

// The value after its label (" " for most), when set.
void writeValue(const char *inLabel, const std::string &inValue) {
    // An unset attribute drops its label as well, so that no bare " NRS=" is left on the line.
    if (!inValue.empty())
        WritePiece("%s%s", inLabel, inValue.c_str());
}

void writeSpiceLines(T_TreeHandle inInstance) {
    writeValue(" ", InstanceValue(inInstance, gAttributeNumbers.mSpiceLine));
    writeValue(" ", InstanceValue(inInstance, gAttributeNumbers.mSpiceLine2));
}

// A dimension with its unit letter when the options add units, else a blank.
void writeDimension(const char *inLabel, const std::string &inValue, char inUnit) {
    // The length 2 becomes " L= 2U" with units and " L= 2 " without. The letter is put directly
    // behind the text of the attribute, which is not parsed.
    if (!inValue.empty())
        WritePiece("%s%s%c", inLabel, inValue.c_str(), gWriterOptions.mAddUnit ? inUnit : ' ');
}

void writeNode(T_TreeHandle inNet, bool inBracketed) {
    WritePiece(inBracketed ? " [%s]" : " %s", SpiceNodeName(inNet).c_str());
}

// The fourth node of a transistor without a substrate pin, from DEFSUBSTRATE.
void writeSubstrate(const T_Element &inElement, bool inBipolar) {
    // The instance path is saved around the lookups, so each way through this function has to
    // reach RestoreInstancePath at its end; an early return would leave the path unrestored.
    SaveInstancePath();
    std::string value = RawInstanceValue(inElement.mInstance, gAttributeNumbers.mDefSubstrate);
    char letter = inElement.mPrefix[0];
    T_TreeHandle net = 0;
    // For M a value of "=D", "=G" or "=S" ties the substrate to the element's own drain, gate or
    // source: "=S" takes slot 2, the source net. A lone "=" or another letter gives -1, leaves the
    // net at zero and falls to the tests below. For other letters the "=" has no special meaning
    // and the text is looked up as a net name.
    if (letter == 'M' && !value.empty() && value[0] == '=') {
        int slot = value.size() < 2  ? -1
                   : value[1] == 'D' ? 0
                   : value[1] == 'G' ? 1
                   : value[1] == 'S' ? 2
                                     : -1;
        if (slot >= 0)
            net = inElement.mSlots[static_cast<size_t>(slot)];
    } else if (!value.empty()) {
        net = FindNetNamed(value.c_str());
    }
    // A net found in the design wins over a global name. An empty default is an error for M alone;
    // for the other letters it writes no node, as their fourth node is optional. A value that
    // names neither a net nor a global net is reported.
    if (net != 0)
        writeNode(net, inBipolar);
    else if (value.empty() && letter == 'M')
        ReportError("missing substrate pin or default substrate for %s", inElement.mName.c_str());
    else if (!value.empty() && IsGlobalNet(value.c_str()))
        WritePiece(inBipolar ? " [%s]" : " %s", value.c_str());
    else if (!value.empty())
        ReportError("unrecognized default substrate %s for %s", value.c_str(),
                    inElement.mName.c_str());
    RestoreInstancePath();
}

// One row drives a whole primitive: mKind selects the pin mapping in fileSlots and the layout in
// writeValues, while mNeeded is counted from slot 0, so an optional node can only sit behind the
// required ones.
struct T_ElementRule {
    T_ElementKind mKind;
    // Slots that must hold nets.
    int mNeeded;
    // What the pin messages and the missing-node message call the element.
    const char *mPinNoun;
    const char *mElementNoun;
};

// Transistors need three slots because the fourth can come from writeSubstrate. Keep one row per
// kind: WriteSpiceElement does not stop at the first match, so a second row would write the
// element twice.
const T_ElementRule kRules[] = {
    {ELEMENT_TRANSISTOR, 3, "transistor", "transistor"},
    {ELEMENT_BIPOLAR, 3, "bipolar transistor", "bipolar transistor"},
    {ELEMENT_INTERFACE, 3, "interface device", "interface device"},
    {ELEMENT_LINE, 4, "transmission line", "transmission line"},
    {ELEMENT_DIODE, 2, "diode", "diode"},
    {ELEMENT_SOURCE, 2, "independent source", "independent source"},
    {ELEMENT_VOLTAGE_CONTROLLED, 4, "controled source", "controled source"},
    {ELEMENT_CURRENT_CONTROLLED, 3, "controled source", "controled source"},
    {ELEMENT_TWO_TERMINAL, 2, "device", "device instance"},
};

// Files the instance's pins into the slots by the element's rule, which may end the visit
// after its error.
void fileSlots(T_Element &ioElement, const T_ElementRule &inRule) {
    T_ElementKind inKind = inRule.mKind;
    // Used for two-terminal devices, whose pins are told apart by visiting order and not by name.
    bool firstConnected = true;
    ForEachInstancePin(ioElement.mInstance, [&](T_TreeHandle inPin) {
        std::string name = PinNameOf(inPin);
        T_TreeHandle net = NetContainingPin(inPin);
        char first = name.empty() ? '\0' : name[0];
        auto &slots = ioElement.mSlots;
        // Reports the pin and yields PIN_STOP, so that a rule can end the visit with a single
        // return. Slots not yet filed then stay zero, and writePrimitive may add its own message
        // about them.
        auto refuse = [&](const char *inWhat) {
            ReportError("%s pin '%s' on %s", inWhat, name.c_str(), inRule.mPinNoun);
            return PIN_STOP;
        };
        // The kinds handled in this first switch deal with an unconnected pin themselves. The
        // others leave by the default and share the test for a missing net that follows.
        switch (inKind) {
        case ELEMENT_TRANSISTOR:
            if (first == 'B') {
                // An unconnected B pin has to be caught here. Slot 3 at zero means that there is
                // no substrate pin, so writePrimitive would go on to take the default substrate
                // instead of seeing an error.
                if (net == 0) {
                    ReportError("unconnected pin 'B' on transistor");
                    return PIN_STOP;
                }
                slots[3] = net;
            } else if (first == 'D' || first == 'G' || first == 'S') {
                // The net may be zero here; the count of needed slots in writePrimitive catches
                // that.
                slots[first == 'D' ? 0 : first == 'G' ? 1 : 2] = net;
            } else {
                return refuse("unrecognized");
            }
            return PIN_NEXT;
        // Unlike the transistor rule, this one goes on after a message, so the remaining pins are
        // still filed. An unconnected C, B or E is stored as zero and found by writePrimitive.
        case ELEMENT_BIPOLAR:
            if (first == 'C' || first == 'B' || first == 'E')
                slots[first == 'C' ? 0 : first == 'B' ? 1 : 2] = net;
            else if (first == 'S' && net == 0)
                ReportError("unconnected pin 'S' on bipolar transistor");
            else if (first == 'S')
                slots[3] = net;
            else
                ReportError("unrecognized pin '%s' on bipolar transistor", name.c_str());
            return PIN_NEXT;
        case ELEMENT_LINE: {
            // Two characters decide the slot, so a pin called "I2A" files like "I2", in slot 2.
            // The line order is I1, R1, I2, R2, and all four are needed.
            std::string start = name.substr(0, 2);
            int slot = start == "I1"   ? 0
                       : start == "R1" ? 1
                       : start == "I2" ? 2
                       : start == "R2" ? 3
                                       : -1;
            if (slot < 0)
                return refuse("unrecognized");
            slots[static_cast<size_t>(slot)] = net;
            return PIN_NEXT;
        }
        default:
            break;
        }
        if (net == 0)
            return refuse("unconnected");
        switch (inKind) {
        // The other pin comes first on the line, then "-", then "+", since the slots are written
        // from 0 upwards.
        case ELEMENT_INTERFACE:
            slots[first == '+' ? 2 : first == '-' ? 1 : 0] = net;
            break;
        case ELEMENT_DIODE:
        case ELEMENT_SOURCE:
            slots[first == '+' ? 0 : 1] = net;
            break;
        // The output nodes lead and the controlling ones follow: "+" in slot 0, a name that starts
        // with neither "+", "N" nor "P" in slot 1, then P and N.
        case ELEMENT_VOLTAGE_CONTROLLED:
            slots[first == '+' ? 0 : first == 'N' ? 3 : first == 'P' ? 2 : 1] = net;
            break;
        // A pin that starts with neither sign takes slot 2 and is written after the two output
        // nodes.
        case ELEMENT_CURRENT_CONTROLLED:
            slots[first == '+' ? 0 : first == '-' ? 1 : 2] = net;
            break;
        // The first pin visited takes slot 0 and later ones take slot 1.
        default:
            slots[firstConnected ? 0 : 1] = net;
            firstConnected = false;
            break;
        }
        return PIN_NEXT;
    });
}

// Writes what follows the nodes, in the fixed order of the kind. Positional values such as the
// model must stay ahead of the labelled ones, and the free text of the two SPICE line attributes
// closes the line.
void writeValues(const T_Element &inElement, T_ElementKind inKind) {
    T_TreeHandle instance = inElement.mInstance;
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    auto value = [&](int inNumber) { return InstanceValue(instance, inNumber); };
    switch (inKind) {
    case ELEMENT_TRANSISTOR:
        writeValue(" ", value(numbers.mSpiceModel));
        writeDimension(" L= ", value(numbers.mLength), 'U');
        writeDimension(" W= ", value(numbers.mWidth), 'U');
        // Areas, perimeters and squares belong to M; B and J share the rest of this layout but
        // skip them.
        if (inElement.mPrefix[0] == 'M') {
            writeDimension(" AS= ", value(numbers.mAreaS), 'P');
            writeDimension(" AD= ", value(numbers.mAreaD), 'P');
            writeDimension(" PS= ", value(numbers.mPeriS), 'U');
            writeDimension(" PD= ", value(numbers.mPeriD), 'U');
            writeValue(" NRS=", value(numbers.mNrs));
            writeValue(" NRD=", value(numbers.mNrd));
        }
        // The multiplier is either labelled, as in " M=4", or written bare as " 4", depending on
        // the option.
        writeValue(gWriterOptions.mAddMosMultiPrefix ? " M=" : " ", value(numbers.mMulti));
        break;
    case ELEMENT_BIPOLAR:
    case ELEMENT_DIODE:
        writeValue(" ", value(numbers.mSpiceModel));
        writeValue(" ", value(numbers.mMulti));
        break;
    case ELEMENT_INTERFACE:
        writeValue(" ", value(numbers.mSpiceModel));
        // Returns instead of breaking, so an interface device gets no text from the SPICE line
        // attributes.
        return;
    case ELEMENT_LINE:
        writeValue(" ZO=", value(kZoAttribute));
        writeValue(" TD=", value(numbers.mValue));
        break;
    case ELEMENT_TWO_TERMINAL:
        if (value(numbers.mValue).empty())
            ReportError("missing value attribute");
        else
            writeValue(" ", value(numbers.mValue));
        break;
    default:
        writeValue(" ", value(numbers.mValue));
        break;
    }
    writeSpiceLines(instance);
}

// The pins are filed and checked before the name is written, so an element that lacks a node
// leaves a message and no half-written name and nodes.
void writePrimitive(T_Element &ioElement, const T_ElementRule &inRule) {
    fileSlots(ioElement, inRule);
    for (int slot = 0; slot < inRule.mNeeded; slot++)
        if (ioElement.mSlots[static_cast<size_t>(slot)] == 0) {
            ReportError("unconnected pin on %s %s", inRule.mElementNoun, ioElement.mName.c_str());
            return;
        }
    writeElementName(ioElement);
    bool bipolar = inRule.mKind == ELEMENT_BIPOLAR;
    // Empty slots behind the needed ones are skipped, except slot 3 of the transistor kinds, which
    // falls back on the default substrate. The brackets mark the substrate of a bipolar: nets c,
    // b, e and s give " c b e [s]".
    for (size_t slot = 0; slot < 4; slot++) {
        if (ioElement.mSlots[slot] != 0)
            writeNode(ioElement.mSlots[slot], bipolar && slot == 3);
        else if (slot == 3 && (bipolar || inRule.mKind == ELEMENT_TRANSISTOR))
            writeSubstrate(ioElement, bipolar);
    }
    writeValues(ioElement, inRule.mKind);
    EndLine();
}

// The pin's node with its KORVAPINPAR text when it is an output.
void writeModulePin(T_TreeHandle inPin, bool inOutputs) {
    // An empty use, "*" and "I" count as input and "O" as output; a pin with another use appears
    // in neither list. The KORVAPINPAR text follows the node without a blank, so it has to bring
    // its own separator.
    std::string use = PinUse(inPin);
    bool output = use == "O";
    bool input = use.empty() || use == "*" || use == "I";
    if (inOutputs ? !output : !input)
        return;
    WritePiece(" %s", SpiceNodeName(NetContainingPin(inPin)).c_str());
    if (inOutputs)
        writeValue("", PinValue(inPin, gAttributeNumbers.mKorvaPinPar));
}

// Builds one statement over several lines: the name with " IN( a b )", then "+ OUT( y )", "+ PAR(
// ... )" and "+ model". The "+" is SPICE's mark for a continued line, and a part that is empty is
// left out.
void writeBehaviouralModule(T_Element &ioElement) {
    T_TreeHandle instance = ioElement.mInstance;
    writeElementName(ioElement);
    int inputs = 0;
    int outputs = 0;
    int total = 0;
    int unconnected = 0;
    ForEachInstancePin(instance, [&](T_TreeHandle inPin) {
        std::string use = PinUse(inPin);
        if (use.empty() || use == "*" || use == "I")
            inputs++;
        else if (use == "O")
            outputs++;
        // Counts pins of every use, because it also bounds the order numbers searched below.
        total++;
        T_TreeHandle net = NetContainingPin(inPin);
        if (net == 0 || SpiceNodeName(net).empty())
            unconnected++;
        return 0;
    });
    // This test must come before the lists are written, as writeModulePin asks for the node name
    // without checking the net.
    if (unconnected > 0) {
        ReportError("unconnected pin on behavioral module %s", ioElement.mName.c_str());
        return;
    }
    int order = gAttributeNumbers.mKorvaPinOrder;
    // A pin numbered "0" switches the whole module to ordered pins. The numbers then have to lie
    // between 0 and the pin count less one: with four pins, 0 to 3 are looked up, a gap is passed
    // over, and a pin without a number is not written.
    bool ordered = FindPinWithAttribute(instance, order, "0") != 0;
    auto writeList = [&](bool inOutputs) {
        if (ordered) {
            for (int k = 0; k < total; k++) {
                T_TreeHandle pin = FindPinWithAttribute(instance, order, std::to_string(k).c_str());
                if (pin != 0)
                    writeModulePin(pin, inOutputs);
            }
        } else {
            for (T_TreeHandle pin = FirstPinOf(instance); pin != 0; pin = NextPin(pin))
                writeModulePin(pin, inOutputs);
        }
    };
    if (inputs > 0) {
        WritePiece(" IN(");
        writeList(false);
        WritePiece(" )");
    }
    if (outputs > 0) {
        EndLine();
        WritePiece("+ OUT(");
        writeList(true);
        WritePiece(" )");
    }
    std::string parameters = InstanceValue(instance, gAttributeNumbers.mSpiceLine);
    if (!parameters.empty()) {
        EndLine();
        WritePiece("+ PAR( %s )", parameters.c_str());
    }
    EndLine();
    std::string model = InstanceValue(instance, gAttributeNumbers.mSpiceModel);
    if (!model.empty())
        WritePiece("+ %s", model.c_str());
    EndLine();
}

// The fault lies with the symbol when its own prefix is the invalid one: reported once, at its
// first instance.
void reportInvalidPrefix(const T_Element &inElement) {
    T_TreeHandle descriptor = DescriptorOfInstance(inElement.mInstance);
    const char *own = Get_TDA(descriptor, gAttributeNumbers.mPrefix);
    // Compares first letters only. Two empty prefixes match as well, through their terminating
    // zero, and count as the symbol's fault.
    if (own[0] == inElement.mPrefix[0]) {
        if (FirstInstanceOf(descriptor) == inElement.mInstance)
            ReportError("invalid prefix on element %s", SymbolName(descriptor).c_str());
        return;
    }
    ReportError("invalid prefix on element %s", inElement.mName.c_str());
}

// An element or call whose KORVAVISIBILITY starts with 0 is written as a comment.
void commentOutElement(T_TreeHandle inInstance) {
    // Without the attribute the string is empty and its first character is zero, so the element
    // stays visible.
    if (InstanceValue(inInstance, gAttributeNumbers.mKorvaVisibility)[0] != '0')
        return;
    WritePiece("* ");
    // A long line that wraps must stay a comment on its next line too. The callers save the text
    // frame before this call and restore it once the element is written.
    SetContinuation(kContinueSpiceComment);
}

// The ways in which parameter text can be written, used both for a model's declaration and for the
// values of a call.
enum T_ParameterForm {
    PARAMETERS_NONE,
    PARAMETERS_BACKSLASH,
    PARAMETERS_KEYWORD,
    PARAMETERS_NAMED,
    PARAMETERS_PLAIN
};

// The order of the tests matters: "PARAMS: W=2" also contains "=", so the keyword is tested before
// the named form, and a backslash decides before both. "W=2" is named and "10 20" is plain. The
// keyword must stand at the very start, in capitals.
T_ParameterForm parameterForm(const std::string &inText) {
    if (inText.empty())
        return PARAMETERS_NONE;
    if (inText.find('\\') != std::string::npos)
        return PARAMETERS_BACKSLASH;
    if (inText.compare(0, 7, "PARAMS:") == 0)
        return PARAMETERS_KEYWORD;
    if (inText.find('=') != std::string::npos)
        return PARAMETERS_NAMED;
    return PARAMETERS_PLAIN;
}

// Keyword and named values are interchangeable. A plain declaration also takes backslash values,
// but not the other way round. A model without a declaration accepts whatever the call gives,
// while a declared one does not accept a call without values.
bool parametersFit(T_ParameterForm inDeclaration, T_ParameterForm inValues) {
    bool byName = inValues == PARAMETERS_KEYWORD || inValues == PARAMETERS_NAMED;
    switch (inDeclaration) {
    case PARAMETERS_BACKSLASH:
        return inValues == PARAMETERS_BACKSLASH;
    case PARAMETERS_KEYWORD:
    case PARAMETERS_NAMED:
        return byName;
    case PARAMETERS_PLAIN:
        return inValues == PARAMETERS_PLAIN || inValues == PARAMETERS_BACKSLASH;
    case PARAMETERS_NONE:
        break;
    }
    return true;
}

void writeDashedHeader(const std::string &inName, const char *inTitle) {
    // The comment continuation stays set on return; the callers switch the section straight after
    // the header.
    SetContinuation(kContinueComment);
    WritePiece("// --------------------------------------------- %8s ---", inName.c_str());
    EndLine();
    WritePiece("%s", inTitle);
    EndLine();
    WritePiece("// %s", std::string(58, '-').c_str());
    EndLine();
}

void writeChildren(T_TreeHandle inDescriptor) {
    ForEachSubBlock(inDescriptor, [](T_TreeHandle inInstance) {
        WriteInstance(inInstance);
        return 0;
    });
}

} // namespace

std::string SpiceNodeName(T_TreeHandle inNet) {
    // SPICE takes node 0 as its ground reference, so the ground net must get that name on element
    // lines, calls and module pins alike.
    std::string name = NetNameOf(inNet);
    return strcasecmp(name.c_str(), "GND") == 0 ? "0" : name;
}

void WriteSpiceElement(T_TreeHandle inInstance, const std::string &inPrefix) {
    // Taken before the comment mark can change the continuation. The writers below may return
    // early after an error, but they return to here, so the frame is restored in those cases too.
    T_TextFrame frame = SaveTextFrame();
    commentOutElement(inInstance);
    T_Element element{inInstance, inPrefix, InstanceNameOf(inInstance), {}};
    char letter = inPrefix.empty() ? '\0' : inPrefix[0];
    T_ElementKind kind =
        isupper(static_cast<unsigned char>(letter)) ? elementKind(letter) : ELEMENT_INVALID;
    if (kind == ELEMENT_MODULE) {
        writeBehaviouralModule(element);
    } else if (kind == ELEMENT_INVALID) {
        reportInvalidPrefix(element);
    } else {
        for (const T_ElementRule &rule : kRules)
            if (rule.mKind == kind)
                writePrimitive(element, rule);
    }
    RestoreTextFrame(frame);
}

void WriteSubcircuitCall(T_TreeHandle inInstance, T_TreeHandle inDescriptor) {
    T_TextFrame frame = SaveTextFrame();
    commentOutElement(inInstance);
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    // The declaration is the same symbol attribute that WriteSpiceSubcircuit puts on the .SUBCKT
    // line, so the check compares the call with what the model really declares.
    std::string declaration = SymbolValue(inDescriptor, numbers.mSpiceLine2);
    std::string values = InstanceValue(inInstance, numbers.mSpiceLine);
    T_ParameterForm valueForm = parameterForm(values);
    std::string name = InstanceNameOf(inInstance);
    // A mismatch is reported, but the call is still written with the values as given.
    if (!parametersFit(parameterForm(declaration), valueForm))
        ReportError("parameters format of instance '%s' do not match with parameters declaration "
                    "of model '%s'",
                    name.c_str(), SymbolName(inDescriptor).c_str());
    if (!gWriterOptions.mAddAlwaysPrefix && name.size() >= 2 && name[0] == 'X')
        WritePiece("%-8s", name.c_str());
    else
        WritePiece("X%-8s", name.c_str());
    // SPICE binds nodes by position, so the call must use the same order attribute as the .SUBCKT
    // line. An unconnected pin gets a fresh name rather than nothing, which would shift the nodes
    // after it.
    WritePinsInOrder(inInstance, numbers.mKorvaPinOrder, [](T_TreeHandle inPin) {
        T_TreeHandle net = NetContainingPin(inPin);
        WritePiece(" %s", net != 0 ? SpiceNodeName(net).c_str() : NewUnconnectedName().c_str());
    });
    // The instance can name another model; otherwise the symbol name is used, which is the name on
    // the .SUBCKT line.
    std::string model = RawInstanceValue(inInstance, numbers.mSpiceModel);
    if (model.empty())
        model = SymbolName(inDescriptor);
    // Plain and backslash values stand before the model, named ones after it: " 10 20 RES" against
    // " RES W=2".
    if (valueForm == PARAMETERS_BACKSLASH || valueForm == PARAMETERS_PLAIN)
        WritePiece(" %s %s", values.c_str(), model.c_str());
    else if (valueForm == PARAMETERS_NONE)
        WritePiece(" %s", model.c_str());
    else
        WritePiece(" %s %s", model.c_str(), values.c_str());
    EndLine();
    RestoreTextFrame(frame);
}

void WriteSpiceSubcircuit(T_TreeHandle inDescriptor) {
    std::string name = SymbolName(inDescriptor);
    writeDashedHeader(name, CellLanguageIsDefault(inDescriptor)
                                ? "//    SPICE description (use default KORVATYPE = A)"
                                : "//    SPICE description (use symbol KORVATYPE = A)");
    SwitchSection(SECTION_SPICE);
    // The pins are read from an instance, so a symbol without one cannot be given a node list.
    T_TreeHandle first = FirstInstanceOf(inDescriptor);
    if (first == 0) {
        ReportError("missing symbol for %s", name.c_str());
        return;
    }
    WritePiece(".SUBCKT %s", name.c_str());
    WritePinsInOrder(first, gAttributeNumbers.mKorvaPinOrder,
                     [](T_TreeHandle inPin) { WritePiece(" %s ", PinNameOf(inPin).c_str()); });
    writeValue(" ", SymbolValue(inDescriptor, gAttributeNumbers.mSpiceLine2));
    EndLine();
    EndLine();
    gWriterState.mContext = CONTEXT_SPICE_SUBCIRCUIT;
    // Cleared before the children are written, so that the test after them speaks for this
    // sub-circuit alone.
    gWriterState.mDigitalInsideSpice = false;
    writeChildren(inDescriptor);
    if (gWriterOptions.mGlobalNetAsSupply && gWriterState.mDigitalInsideSpice)
        ForEachGlobalNet([](const char *inName) {
            DeclareSupply(inName);
            return 0;
        });
    // DeclareSupply enters the Verilog section, so the SPICE section must be entered again or
    // .ENDS would land in the wrong one.
    EnterSection(SECTION_SPICE);
    WritePiece(".ENDS %s", name.c_str());
    EndLine();
    EndLine();
}

void WriteSpiceTopLevel(T_TreeHandle inTop) {
    writeDashedHeader(SymbolName(inTop), "//    Spice Analog top-level description");
    SwitchSection(SECTION_SPICE);
    // Set before the children are written, as the context is shared state that other writers test.
    // The elements stand directly in the section, without a .SUBCKT around them.
    gWriterState.mContext = CONTEXT_SPICE_TOP;
    writeChildren(inTop);
    EndLine();
}

void WriteTopLevelCall(T_TreeHandle inTop, unsigned inDigitalLanguages) {
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    bool vhdl = (inDigitalLanguages & LANGUAGE_VHDL) != 0;
    bool verilog = (inDigitalLanguages & LANGUAGE_VERILOG) != 0;
    std::string vhdlModel = SymbolValue(inTop, numbers.mVhdlModel);
    // With VHDL the name comes from the VHDL model if the symbol has one; otherwise Verilog uses
    // the HILO model, and without either no attribute is consulted.
    int languageModel = vhdl && !vhdlModel.empty() ? numbers.mVhdlModel
                        : verilog                  ? numbers.mHiloModel
                                                   : kNoAttribute;
    std::string name = SymbolModelName(inTop, languageModel);
    SwitchSection(SECTION_SPICE);
    SetContinuation(kContinueComment);
    WritePiece("// --- top-level instance: %8s", name.c_str());
    EndLine();
    // The heading was a comment, while the call may wrap and needs SPICE continuation lines from
    // here on.
    SetContinuation(kContinueSpice);
    WritePiece("X%s", name.c_str());
    T_TreeHandle first = FirstInstanceOf(inTop);
    if (first == 0) {
        ReportError("missing instance for symbol '%s'", name.c_str());
        return;
    }
    int portName = vhdl ? numbers.mVhdlPinName : numbers.mKorvaPinName;
    for (T_TreeHandle pin = FirstPinOf(first); pin != 0; pin = NextPin(pin)) {
        // Global pins are left out of the call's node list.
        if (GlobalPin(pin))
            continue;
        std::string port = PinValue(pin, portName);
        WritePiece(" %s", port.empty() ? PinNameOf(pin).c_str() : port.c_str());
    }
    // Nets local to the top level follow its pins, as they do in the port list of the Verilog top
    // level; the call binds by position.
    ForEachBlockNet(inTop, [](T_TreeHandle inNet) {
        if (NetLocExtGbl(inNet) == 0)
            WritePiece(" %s", NetNameOf(inNet).c_str());
        return 0;
    });
    WritePiece(" %s", name.c_str());
    EndLine();
}
