/*
 * Turns one cell descriptor of the design tree into VHDL text: a heading, library clauses, an
 * entity and an architecture. The entity reads its generics and ports from the cell's first
 * instance, while the architecture is built from the nets and sub-blocks inside the cell: signals,
 * components, port assignments, then instantiations. Text goes out piece by piece through
 * WritePiece and EndLine, so the helpers must run in the order of the text. Two file-scope flags
 * tell each helper whether a list is already open, and a vector remembers the components declared
 * in the current architecture.
 */
#include "vhdl_writer.h"

#include <strings.h>
#include <utility>
#include <vector>

#include "cell_languages.h"
#include "design_tree.h"
#include "design_values.h"
#include "environment_settings.h"
#include "netlist_names.h"
#include "netlist_text.h"
#include "netlister_options.h"
#include "tree_walks.h"

namespace {

constexpr int kLibraryDefinitionAttribute = 79;
// Goes between the base name and the range, so bit 3 of bus Q becomes Q_internal(3). Declarations,
// port maps and port assignments must all use it, or they would name different signals.
constexpr const char *kInternalSuffix = "_internal";

// No port or association written yet in the current list.
bool sVhdlFirstItem = true;
// No generic written yet in the current list.
bool sVhdlNoGeneric = true;
// The components declared in the current architecture: descriptor and the name chosen.
std::vector<std::pair<T_TreeHandle, std::string>> sVhdlComponents;

// An unset use and "*" count as input too, so a pin with no stated direction is taken as a reader
// of its net.
bool useIsInput(const std::string &inUse) {
    return inUse.empty() || inUse == "*" || inUse == "I";
}

// Whether a pin on the net inside the block has the use the test asks for.
bool someInnerPin(T_TreeHandle inNet, bool inOutput) {
    return ForEachNetLocalPin(inNet, [&](T_TreeHandle inPin) {
               if (GlobalPin(inPin))
                   return 0;
               std::string use = PinUse(inPin);
               return (inOutput ? use == "O" : useIsInput(use)) ? 1 : 0;
           }) != 0;
}

// A port net driven inside the block, its port an input.
bool drivenInside(T_TreeHandle inNet) {
    if (NetLocExtGbl(inNet) != 1)
        return false;
    T_TreeHandle defining = PinDefiningNet(inNet);
    return defining != 0 && useIsInput(PinUse(defining)) && someInnerPin(inNet, true);
}

// A port net read inside the block, its port an output.
bool readInside(T_TreeHandle inNet) {
    if (NetLocExtGbl(inNet) != 1)
        return false;
    T_TreeHandle defining = PinDefiningNet(inNet);
    return defining != 0 && PinUse(defining) == "O" && someInnerPin(inNet, false);
}

// Tells whether instances must connect to a separate signal instead of the port. VHDL does not let
// an architecture drive an input port, and before VHDL-2008 it could not read an output port, so
// both cases use a signal that writePortAssignments ties to the port.
bool needsInternalSignal(T_TreeHandle inNet) {
    return drivenInside(inNet) || readInside(inNet);
}

// "(i)", "(first to last)" or "(first downto last)".
std::string rangeText(int inFirst, int inLast) {
    if (inFirst == inLast)
        return "(" + std::to_string(inFirst) + ")";
    return "(" + std::to_string(inFirst) + (inFirst < inLast ? " to " : " downto ") +
           std::to_string(inLast) + ")";
}

// The type of a bus: the attribute's text as it stands, else the option cut before its "("
// with the range.
std::string busType(const std::string &inAttribute, int inFirst, int inLast) {
    if (!inAttribute.empty())
        return inAttribute;
    std::string type = ReadOption(OPTION_BUS_TYPE);
    // With the option "std_logic_vector(3 downto 0)" and the range 7, 0 this leaves
    // "std_logic_vector", and the result is "std_logic_vector(7 downto 0)". Without a "(", find
    // returns npos and the whole option is kept.
    type = type.substr(0, type.find('('));
    return type + rangeText(inFirst, inLast);
}

void writeLibraryClauses(T_TreeHandle inDescriptor) {
    std::string definition = SymbolValue(inDescriptor, kLibraryDefinitionAttribute);
    if (definition.empty())
        definition = ReadOption(OPTION_USE_LIB_SECTION);
    for (const std::string &line : ReadDefinitionLines(definition)) {
        WritePiece("%s", line.c_str());
        EndLine();
    }
    // The empty line that ended the definition.
    EndLine();
}

// The generics of a symbol as the instance carries them: its values of the VHDL attributes
// that the environment names and that are no templates.
void writeGenerics(T_TreeHandle inInstance) {
    // Still true after the walk if no value qualified, which tells the code that follows that the
    // header line has not been ended.
    sVhdlNoGeneric = true;
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    ForEachTIA(inInstance, numbers.mVhdlFirst, numbers.mVhdlLast, 1,
               [](int inId, const char *, const char *inValue) {
                   if (IsTemplateAttribute(ATTRIBUTES_SYMBOL, inId) || !IsSet(inValue))
                       return 0;
                   // The separator is written before each later item, because VHDL allows no
                   // semicolon after the last generic.
                   if (sVhdlNoGeneric) {
                       EndLine();
                       WritePiece("\t\tgeneric (");
                   } else {
                       WritePiece(";");
                   }
                   EndLine();
                   WritePiece("\t\t\t%s", inValue);
                   sVhdlNoGeneric = false;
                   return 0;
               });
    if (!sVhdlNoGeneric) {
        WritePiece(" );");
        EndLine();
    }
}

const char *portClass(const std::string &inClass) {
    switch (inClass.empty() ? '\0' : inClass[0]) {
    case 'Q':
    case 'q':
        return "quantity ";
    case 'S':
    case 's':
        return "signal ";
    case 'T':
    case 't':
        return "terminal ";
    default:
        return "";
    }
}

void writePortClause(const T_PortEntry &inEntry) {
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    T_TreeHandle pin = inEntry.mPin;
    if (sVhdlFirstItem) {
        // If generics were written, their closing line has already ended; otherwise the entity or
        // component header is still open and must end before the port list.
        if (sVhdlNoGeneric)
            EndLine();
        WritePiece("\t\tport (");
    } else {
        WritePiece(";");
    }
    EndLine();
    WritePiece("\t\t\t");
    std::string objectClass = PinValue(pin, numbers.mVhdlPinClass);
    WritePiece("%s", portClass(objectClass));
    WritePiece("%10s : ", inEntry.mName.c_str());
    bool terminal = !objectClass.empty() && (objectClass[0] == 'T' || objectClass[0] == 't');
    // A VHDL-AMS terminal has no direction, so its mode is left out. For other ports an explicit
    // mode value wins over the pin's use, an unset use becomes "in", and "*" writes no mode, which
    // VHDL reads as "in".
    if (!terminal) {
        std::string mode = PinValue(pin, numbers.mVhdlPinUse);
        std::string use = PinUse(pin);
        if (!mode.empty())
            WritePiece("%s ", mode.c_str());
        else if (use.empty() || use == "I")
            WritePiece("in    ");
        else if (use == "B")
            WritePiece("inout ");
        else if (use == "O")
            WritePiece("out   ");
        else if (use != "*")
            WritePiece("%s ", use.c_str());
    }
    if (inEntry.mFirst < 0) {
        std::string type = PinValue(pin, numbers.mVhdlPinType);
        WritePiece("%s", type.empty() ? ReadOption(OPTION_NET_TYPE).c_str() : type.c_str());
    } else {
        WritePiece(
            "%s",
            busType(PinValue(pin, numbers.mVhdlBusPinType), inEntry.mFirst, inEntry.mLast).c_str());
    }
    std::string initial = PinValue(pin, numbers.mVhdlDefVal);
    if (!initial.empty())
        WritePiece(" := %s ", initial.c_str());
    sVhdlFirstItem = false;
}

// The pins are gathered before anything is written, because an entry can stand for a range of
// bits. If sVhdlFirstItem is still true at the end, no list was opened and none may be closed.
void writePorts(T_TreeHandle inInstance) {
    sVhdlFirstItem = true;
    std::vector<T_PortEntry> ports;
    for (T_TreeHandle pin = FirstPinOf(inInstance); pin != 0; pin = NextPin(pin))
        GeneratePort(ports, pin, gAttributeNumbers.mVhdlPinName);
    for (const T_PortEntry &entry : ports)
        writePortClause(entry);
    if (!sVhdlFirstItem) {
        WritePiece(" );");
        EndLine();
    }
}

void writeEntity(T_TreeHandle inDescriptor, const std::string &inUnit) {
    gWriterState.mContext = CONTEXT_VHDL_ENTITY;
    WritePiece("entity %s is", inUnit.c_str());
    T_TreeHandle first = FirstInstanceOf(inDescriptor);
    // Set here as well as in the helpers, because without an instance neither helper runs and the
    // test after the branch still reads both flags.
    sVhdlNoGeneric = true;
    sVhdlFirstItem = true;
    if (first == 0) {
        ReportError("missing instance for symbol '%s' to get attribute", inUnit.c_str());
    } else {
        writeGenerics(first);
        writePorts(first);
    }
    if (sVhdlNoGeneric && sVhdlFirstItem)
        EndLine();
    WritePiece("end %s ;", inUnit.c_str());
    EndLine();
    EndLine();
}

// An unset class gives "signal" here but nothing in portClass, because a declaration in an
// architecture needs its class word and a port does not. Class R turns the declaration into a
// comment line.
const char *signalClass(const std::string &inClass) {
    if (inClass.empty())
        return "\tsignal ";
    switch (inClass[0]) {
    case 'Q':
    case 'q':
        return "\tquantity ";
    case 'R':
    case 'r':
        return "\t-- reference terminal ";
    case 'S':
    case 's':
        return "\tsignal ";
    case 'T':
    case 't':
        return "\tterminal ";
    default:
        return "";
    }
}

void writeSignalDeclaration(const T_PortEntry &inEntry) {
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    T_TreeHandle net = inEntry.mNet;
    const char *suffix = "";
    // This test comes first because such a net is a port net, which the next test would drop. A
    // port net that needs no internal signal gets no declaration here, since the entity already
    // declares the port.
    if (needsInternalSignal(net))
        suffix = kInternalSuffix;
    else if (NetLocExtGbl(net) != 0)
        return;
    WritePiece("%s", signalClass(NetValue(net, numbers.mVhdlNetClass)));
    WritePiece("%10s%s : ", inEntry.mName.c_str(), suffix);
    if (inEntry.mFirst < 0) {
        std::string type = NetValue(net, numbers.mVhdlNetType);
        WritePiece("%s ", type.empty() ? ReadOption(OPTION_NET_TYPE).c_str() : type.c_str());
    } else {
        WritePiece(
            "%s",
            busType(NetValue(net, numbers.mVhdlBusType), inEntry.mFirst, inEntry.mLast).c_str());
    }
    WritePiece(";");
    EndLine();
}

// Declares a component once per pair of descriptor and chosen model, so two instances of one cell
// with different models get two declarations. Generics and ports come from the first instance met
// with that pair.
void writeComponentDeclaration(T_TreeHandle inInstance) {
    if (InstanceLanguage(inInstance) != 'V')
        return;
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    T_TreeHandle descriptor = DescriptorOfInstance(inInstance);
    std::string candidate;
    if (InstanceUsesModels(inInstance)) {
        std::string korvaModel = InstanceValue(inInstance, numbers.mKorvaModel);
        std::string vhdlModel = InstanceValue(inInstance, numbers.mVhdlModel);
        // "LIB" leaves the candidate empty, so the name falls back to the symbol's model name
        // without consulting the instance's VHDL model.
        if (!korvaModel.empty())
            candidate = korvaModel == "LIB" ? "" : korvaModel;
        else
            candidate = vhdlModel;
    }
    // Case is ignored because VHDL identifiers ignore it. An empty candidate is stored as it is,
    // so instances of one cell without a model of their own match each other.
    for (const auto &[declared, name] : sVhdlComponents)
        if (declared == descriptor && strcasecmp(name.c_str(), candidate.c_str()) == 0)
            return;
    sVhdlComponents.emplace_back(descriptor, candidate);
    std::string name =
        !candidate.empty() ? candidate : SymbolModelName(descriptor, numbers.mVhdlModel);
    WritePiece("\tcomponent %s ", name.c_str());
    writeGenerics(inInstance);
    writePorts(inInstance);
    WritePiece("\tend component;");
    EndLine();
    EndLine();
}

// A run of pin bits on consecutive bits of one net, written as one association.
struct T_Association {
    std::string mPinBase;
    int mPinFirst;
    int mPinLast;
    std::string mNetBase;
    int mNetFirst;
    int mNetLast;
    // The net of the run's first bit; it decides the internal suffix for the whole run.
    T_TreeHandle mNet;
};

// inPortCut says that the port is spread over several associations. Only then is the pin range
// written, as in "A(0 to 1) => N(0 to 1)"; a port covered by one run is named whole.
void writeAssociation(const T_Association &inAssociation, bool inPortCut) {
    if (sVhdlFirstItem) {
        if (sVhdlNoGeneric)
            EndLine();
        WritePiece("\t\tport map (");
    } else {
        WritePiece(",");
    }
    EndLine();
    const char *pin = inAssociation.mPinBase.c_str();
    if (inPortCut && inAssociation.mPinFirst >= 0) {
        WritePiece("\t\t\t %s%s => ", pin,
                   rangeText(inAssociation.mPinFirst, inAssociation.mPinLast).c_str());
    } else {
        WritePiece("\t\t\t %s => ", pin);
    }
    sVhdlFirstItem = false;
    std::string range = inAssociation.mNetFirst >= 0
                            ? rangeText(inAssociation.mNetFirst, inAssociation.mNetLast)
                            : std::string();
    WritePiece("%s%s%s", inAssociation.mNetBase.c_str(),
               needsInternalSignal(inAssociation.mNet) ? kInternalSuffix : "", range.c_str());
}

void writePortMap(T_TreeHandle inInstance) {
    std::vector<T_PinNetEntry> list;
    for (T_TreeHandle pin = FirstPinOf(inInstance); pin != 0; pin = NextPin(pin))
        GetPinNetList(list, pin);
    sVhdlFirstItem = true;
    bool open = false;
    bool portCut = false;
    T_Association group;
    for (const T_PinNetEntry &entry : list) {
        // A run grows only while both base names match and both indexes continue their ranges, so
        // A(0) to A(3) on N(0) to N(3) give the single "A => N(0 to 3)".
        if (open && entry.mPinBase == group.mPinBase && entry.mNetBase == group.mNetBase &&
            ContinuesRange(group.mPinFirst, group.mPinLast, entry.mPinIndex) &&
            ContinuesRange(group.mNetFirst, group.mNetLast, entry.mNetIndex)) {
            group.mPinLast = entry.mPinIndex;
            group.mNetLast = entry.mNetIndex;
            continue;
        }
        if (open) {
            // A port is cut if the next entry has the same pin base or an earlier run of it was
            // written. With A(0), A(1) on N(0), N(1) and A(2), A(3) on M(5), M(6), reaching A(2)
            // sets the flag and writes the first run. Reaching another port writes "A(2 to 3) =>
            // M(5 to 6)", still with its pin range, and then clears the flag.
            bool samePort = entry.mPinBase == group.mPinBase;
            portCut = portCut || samePort;
            writeAssociation(group, portCut);
            portCut = portCut && samePort;
        }
        group = {entry.mPinBase,  entry.mPinIndex, entry.mPinIndex, entry.mNetBase,
                 entry.mNetIndex, entry.mNetIndex, entry.mNet};
        open = true;
    }
    if (open)
        writeAssociation(group, portCut);
    if (!sVhdlFirstItem)
        WritePiece(" )");
}

void writeInstantiation(T_TreeHandle inInstance) {
    if (InstanceLanguage(inInstance) != 'V')
        return;
    const T_AttributeNumbers &numbers = gAttributeNumbers;
    T_TextFrame frame = SaveTextFrame();
    // A value starting with "0" keeps the instance in the text as a comment. The comment form is
    // also set for its further lines and must last until the saved frame is restored, or only the
    // first line would be commented out. An empty value leaves the instance active.
    if (InstanceValue(inInstance, numbers.mKorvaVisibility)[0] == '0') {
        WritePiece("-- ");
        SetContinuation(kContinueVhdlComment);
        SetLineEnd(kContinueVhdlComment);
    }
    WritePiece("\t");
    std::string name = InstanceNameOf(inInstance);
    std::string base;
    int index = -1;
    // A VHDL label cannot hold an index in parentheses, so the index is joined to the base: base U
    // and index 3 give "U3 : ".
    if (ParseBusBit(name, base, index))
        WritePiece("%s%d : ", base.c_str(), index);
    else
        WritePiece("%s : ", name.c_str());
    WritePiece("%s", InstanceModelName(inInstance, numbers.mVhdlModel).c_str());
    sVhdlNoGeneric = true;
    T_TreeHandle descriptor = DescriptorOfInstance(inInstance);
    for (int id = numbers.mVhdlFirst; id <= numbers.mVhdlLast; id++) {
        std::string value = Get_TIA(inInstance, id);
        // Only values that differ from the descriptor's are mapped; an instance whose values all
        // match or are unset gets no generic map.
        if (value == Get_TDA(descriptor, id) || !IsSet(value))
            continue;
        if (sVhdlNoGeneric) {
            EndLine();
            WritePiece("\t\tgeneric map (");
        } else {
            WritePiece(",");
        }
        EndLine();
        WritePiece("\t\t\t%s", value.c_str());
        sVhdlNoGeneric = false;
    }
    if (!sVhdlNoGeneric) {
        WritePiece(" )");
        EndLine();
    }
    writePortMap(inInstance);
    WritePiece(";");
    EndLine();
    RestoreTextFrame(frame);
    EndLine();
}

void writePortAssignments(T_TreeHandle inDescriptor) {
    std::string previous;
    ForEachBlockNet(inDescriptor, [&](T_TreeHandle inNet) {
        std::string base;
        int index = -1;
        // A bus is assigned as a whole, so its further bits are skipped. Only the previous base is
        // remembered, so this relies on the bits following each other in the walk. An input port Q
        // gives "Q_internal <= Q;", an output port "Q <= Q_internal;".
        bool bit = ParseBusBit(NetNameOf(inNet), base, index);
        if (bit && base == previous)
            return 0;
        if (drivenInside(inNet)) {
            WritePiece("\t%s%s <= %s;", base.c_str(), kInternalSuffix, base.c_str());
            EndLine();
        } else if (readInside(inNet)) {
            WritePiece("\t%s <= %s%s;", base.c_str(), base.c_str(), kInternalSuffix);
            EndLine();
        }
        previous = base;
        return 0;
    });
}

void writeArchitecture(T_TreeHandle inDescriptor, const std::string &inUnit) {
    gWriterState.mContext = CONTEXT_VHDL_ARCHITECTURE;
    std::string architecture = ReadOption(OPTION_ARCHI_NAME);
    WritePiece("architecture %s of %s is", architecture.c_str(), inUnit.c_str());
    EndLine();
    if (gWriterOptions.mGlobalNetAsSignal)
        ForEachGlobalNet([](const char *inName) {
            DeclareGlobalSignal(inName);
            return 0;
        });
    std::vector<T_PortEntry> nets;
    ForEachBlockNet(inDescriptor, [&](T_TreeHandle inNet) {
        CollectNet(nets, inNet, true);
        return 0;
    });
    for (const T_PortEntry &entry : nets)
        if (entry.mNet != 0)
            writeSignalDeclaration(entry);
    EndLine();
    // Components are declared per architecture, so entries left from the previous one would
    // suppress declarations needed here.
    sVhdlComponents.clear();
    ForEachSubBlock(inDescriptor, [](T_TreeHandle inInstance) {
        writeComponentDeclaration(inInstance);
        return 0;
    });
    WritePiece("begin");
    EndLine();
    writePortAssignments(inDescriptor);
    EndLine();
    ForEachSubBlock(inDescriptor, [](T_TreeHandle inInstance) {
        writeInstantiation(inInstance);
        return 0;
    });
    WritePiece("end %s ;", architecture.c_str());
    EndLine();
    EndLine();
}

} // namespace

void WriteVhdlUnit(T_TreeHandle inDescriptor) {
    std::string unit = SymbolModelName(inDescriptor, gAttributeNumbers.mVhdlModel);
    // The heading uses "//", which is no comment mark in VHDL, so it is finished before
    // SwitchSection starts the VHDL section.
    SetContinuation(kContinueComment);
    WritePiece("// --------------------------------------------- %8s ---", unit.c_str());
    EndLine();
    if (inDescriptor == kTopDescriptor)
        WritePiece("//    VHDL top-level description");
    else
        WritePiece("//    VHDL description (use %s KORVATYPE = V)",
                   CellLanguageIsDefault(inDescriptor) ? "default" : "symbol");
    EndLine();
    WritePiece("// %s", std::string(58, '-').c_str());
    EndLine();
    SwitchSection(SECTION_VHDL);
    writeLibraryClauses(inDescriptor);
    writeEntity(inDescriptor, unit);
    writeArchitecture(inDescriptor, unit);
    EndLine();
}

void DeclareGlobalSignal(const std::string &inName) {
    std::string type = ReadOption(OPTION_NET_TYPE);
    // The signal0 list is tested first, so a name in both lists starts at '0'; a name in neither
    // writes nothing. The net type must accept these character literals, as std_logic does.
    if (NameInOptionList(OPTION_SIGNAL0, inName)) {
        WritePiece("\tsignal %10s : %s := '0';", inName.c_str(), type.c_str());
        EndLine();
    } else if (NameInOptionList(OPTION_SIGNAL1, inName)) {
        WritePiece("\tsignal %10s : %s := '1';", inName.c_str(), type.c_str());
        EndLine();
    }
}
