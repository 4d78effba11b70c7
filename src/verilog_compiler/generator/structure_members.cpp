// Members of a module's structure besides its instances: the delay object of a delayed
// continuous assignment, with its values in seconds at the module's time scale; one gate object
// per gate instance, of the run time's class for the gate and its terminal count; and one
// timing-check object per system timing check of a specify block, with the functions that
// evaluate its events. In mElaborate each gate object is bound to its terminal signals and given
// its strength and delays, and each timing check to the signals and edges of its events, its
// limits in seconds and its notifier.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/processes.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The count picks the run-time class vbtDelays_1 to vbtDelays_3 and decides whether a member
// exists at all. Gaps are skipped, not treated as the end: a first and third value with no second
// count as 2, which matches the two arguments that V2K_Delay::emitConstructor writes for them.
long structure_DelayCount(const V2K_Delay &inDelay) {
    long count = 0;
    for (size_t i = 0; i < 3; i++)
        if (inDelay.childOrNull(i) != nullptr)
            count++;
    return count;
}

// Reports the message, its "%s" replaced by the word, at the node and throws.
template <class E>
[[noreturn]] void structure_Fail(const V2K_Object *inNode, const char *inMessage,
                                 const char *inWord) {
    // The word is put into a copy of the message before VERILOG_Fail sees it, so the callers can
    // pass constant texts. The first "%s" is the one replaced; a null word leaves an empty gap in
    // the text, and a message without "%s" goes through as it is.
    std::string text = inMessage;
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, inWord != nullptr ? inWord : "");
    VERILOG_Fail<E>(inNode, text.c_str());
}

// The terminals of a gate, in order; null positions are kept.
std::vector<V2K_Object *> structure_Terminals(const V2K_GateInstantiation &inGate) {
    std::vector<V2K_Object *> terminals;
    V2K_Node *list = V2K_AsNode(inGate.getConnections());
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++) {
        V2K_Object *item = list->child(i);
        // A port connection list wraps its expressions, so the actual is taken out of it; in a
        // plain list the item is the terminal itself. A null item is pushed as null, because the
        // later code goes by position: the index tells an output from an input.
        bool connection =
            list->kind() == V2K_POS_PORT_CONN_LIST || list->kind() == V2K_NAMED_PORT_CONN_LIST;
        terminals.push_back(connection && item != nullptr
                                ? static_cast<V2K_ConnectionList *>(list)->getActual(i)
                                : item);
    }
    return terminals;
}

// Declaration and constructor both ask this question, and their answers must agree: an array gets
// a T_GATE_ARRAY_ class and two bounds as constructor arguments, a single gate a T_GATE_ class and
// none. A range node of another kind than V2K_RANGE counts as no array.
bool structure_IsArray(const V2K_GateInstantiation &inGate) {
    return inGate.getRange() != nullptr && inGate.getRange()->kind() == V2K_RANGE;
}

bool structure_IsOneOf(const char *inWord, std::initializer_list<const char *> inWords) {
    for (const char *word : inWords)
        if (std::strcmp(inWord, word) == 0)
            return true;
    return false;
}

// Checks the terminal count of the gate; true when its class takes more terminals than the
// basic form (the "_N" classes).
bool structure_CheckTerminalCount(const V2K_GateInstantiation &inGate, const char *inWord,
                                  size_t inCount) {
    // These gates have one output followed by inputs, so 3 terminals are the two-input basic form
    // and 4 or more need the "_N" class. The limit must stay the same as the "count > 3" test in
    // emitElaborate, which writes the calls that go with that class.
    if (structure_IsOneOf(inWord, {"and", "nand", "or", "nor", "xor", "xnor"})) {
        if (inCount < 3)
            structure_Fail<VERILOG_InternalError>(&inGate, "less than 3 terminals on %s gate\n",
                                                  inWord);
        return inCount > 3;
    }
    // Here the input is the last terminal and the rest are outputs. Two terminals are the basic
    // form; from 3 on the gate has several outputs and takes the "_N" class, in step with "count >
    // 2" in emitElaborate.
    if (structure_IsOneOf(inWord, {"buf", "not"})) {
        if (inCount < 2)
            structure_Fail<VERILOG_InternalError>(
                &inGate, "less than 2 terminals on %s gates are not yet supported\n", inWord);
        return inCount > 2;
    }
    if (structure_IsOneOf(
            inWord, {"nmos", "pmos", "rnmos", "rpmos", "bufif0", "bufif1", "notif0", "notif1"})) {
        if (inCount != 3)
            structure_Fail<VERILOG_InternalError>(&inGate, "%s gate expects 3 terminals\n", inWord);
        return false;
    }
    if (structure_IsOneOf(inWord, {"cmos", "rcmos"})) {
        if (inCount != 4)
            structure_Fail<VERILOG_InternalError>(&inGate, "%s gate expects 4 terminals\n", inWord);
        return false;
    }
    // Bidirectional switches are known words but have no code generated for them, so they stop
    // here as unsupported rather than falling through to the undefined gate at the end.
    if (structure_IsOneOf(inWord, {"tran", "rtran", "tranif0", "tranif1", "rtranif0", "rtranif1"}))
        VERILOG_Fail<VERILOG_Unsupported>(&inGate,
                                          "bidirectional switches are not yet supported\n");
    // Zero terminals need no test here, because declare refuses an empty terminal list before it
    // calls this function.
    if (structure_IsOneOf(inWord, {"pullup", "pulldown"})) {
        if (inCount > 1)
            structure_Fail<VERILOG_InternalError>(&inGate, "%s gate expect only 1 terminal\n",
                                                  inWord);
        return false;
    }
    VERILOG_Fail<VERILOG_InternalError>(&inGate, "undefined type of gate\n");
}

// A terminal must be a scalar of a single gate, a vector of an array of gates.
void structure_CheckTerminal(VERILOG_GenerationContext &ioContext,
                             const V2K_GateInstantiation &inGate, V2K_Object *inTerminal) {
    bool array = structure_IsArray(inGate);
    switch (inTerminal->kind()) {
    case V2K_VALUE:
        VERILOG_Fail<VERILOG_Unsupported>(&inGate, "constant terminal are not yet supported\n");
    // A select needs a connection object of its own. It is declared here, and the gate's
    // emitConstructor makes the matching construct call, so both have to pick out the same
    // terminals: those that are not null and of kind V2K_SELECT.
    case V2K_SELECT:
        VERILOG_DeclarePartSelectConnection(ioContext, static_cast<V2K_Select *>(inTerminal));
        break;
    case V2K_ID:
        break;
    default:
        VERILOG_Fail<VERILOG_InternalError>(&inGate, "unexpected type of terminal\n");
    }
    // The kind of node has been accepted by now; what is left to settle is whether its type can be
    // spread over the gate or gates. Integers and strings are refused in either case, and the
    // array test merely chooses the exception and the message.
    switch (V2K_GetExpressionType(inTerminal)) {
    case V2K_DOMAIN_VECTOR: {
        int32_t width = VERILOG_TextWidth(inTerminal);
        if (!array && width != 1)
            VERILOG_Fail<VERILOG_InternalError>(&inGate, "only scalar terminals expected here\n");
        // A scalar terminal is shared by the gates of an array, a vector has a bit per gate.
        int32_t msb = 0;
        int32_t lsb = 0;
        // With a range of [3:0] there are 4 gates: a terminal of 4 bits passes, one of 1 bit
        // passes as shared, and one of 2 bits is refused. When V2K_RangeBounds returns false the
        // widths are not compared and the terminal is let through.
        if (array && width > 1 && V2K_RangeBounds(inGate.getRange(), &msb, &lsb) &&
            width != V2K_RangeWidth(msb, lsb)) {
            std::string text = "terminal of " + std::to_string(width) + " bits on an array of " +
                               std::to_string(V2K_RangeWidth(msb, lsb)) + " gates\n";
            VERILOG_Fail<VERILOG_Semantic>(&inGate, text.c_str());
        }
        return;
    }
    case V2K_DOMAIN_INTEGER:
        if (array)
            VERILOG_Fail<VERILOG_Unsupported>(&inGate, "integer type terminal not yet supported\n");
        VERILOG_Fail<VERILOG_InternalError>(&inGate, "only scalar terminals expected\n");
    case V2K_DOMAIN_STRING:
        if (array)
            VERILOG_Fail<VERILOG_Unsupported>(&inGate, "constant terminal are not yet supported\n");
        VERILOG_Fail<VERILOG_InternalError>(&inGate, "only scalar terminals expected here\n");
    default:
        VERILOG_Fail<VERILOG_InternalError>(&inGate, "unexpected type of terminal\n");
    }
}

// The generated name is what ties the output together: the member declaration, its initializer and
// the elaboration calls all write "m" followed by it. It comes from the binding of the instance,
// so a gate without a binding cannot be generated.
const char *structure_GateName(const V2K_GateInstantiation &inGate) {
    V2K_Binding *binding = inGate.getInstanceBinding();
    if (binding == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(&inGate, "internal error during generation\n");
    return binding->getGeneratedName();
}

// The timing checks by their numbers: 1 $setup ... 8 $setuphold, 9 to 12 the Verilog-2001
// checks; 0 for another name.
int structure_CheckKind(const char *inName) {
    // The position in this table is the check's number, less one: "$period" stands at index 2 and
    // gives 3, which is kPeriod. An entry put in or moved among the first eight would therefore
    // shift the enum constants below, and declare refuses whatever comes after kSetuphold.
    static const char *const kChecks[] = {"$setup",    "$hold",     "$period",   "$width",
                                          "$skew",     "$recovery", "$nochange", "$setuphold",
                                          "$fullskew", "$recrem",   "$removal",  "$timeskew"};
    for (size_t i = 0; i < sizeof kChecks / sizeof kChecks[0]; i++)
        if (inName != nullptr && std::strcmp(inName, kChecks[i]) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

enum { kPeriod = 3, kWidth = 4, kNochange = 7, kSetuphold = 8 };

// The count includes the events. $period has one event, a limit and an optional notifier, hence 2
// or 3; $width adds an optional second time, hence 2 to 4; $nochange and $setuphold have two
// events, two times and an optional notifier, hence 4 or 5. Other checks are not counted here:
// declare refuses them if an event is absent, and emitElaborate fills in later arguments that are
// missing.
bool structure_CountFits(int inKind, size_t inCount) {
    switch (inKind) {
    case kPeriod:
        return inCount == 2 || inCount == 3;
    case kWidth:
        return inCount >= 2 && inCount <= 4;
    case kNochange:
    case kSetuphold:
        return inCount == 4 || inCount == 5;
    default:
        return true;
    }
}

// Refuses an event without the edge its position needs: the reference of $period and $width
// needs one, every event of $nochange posedge or negedge.
void structure_CheckEdge(const V2K_SystemTimingCheck &inCheck, int inKind, bool inReference,
                         V2K_Object *inEdge) {
    // A null edge stands for a bare signal as well as for an event written without an edge.
    // $period and $width accept any kind of edge on the reference, including an edge list. The
    // second event of $nochange may have no edge, but if it has one it must be posedge or negedge,
    // as for the reference.
    const char *name = inCheck.getCheckName();
    bool edgeWord = inEdge != nullptr && inEdge->kind() == V2K_KEYWORD &&
                    (V2K_KeywordCodeOf(inEdge) == V2K_KW_POSEDGE ||
                     V2K_KeywordCodeOf(inEdge) == V2K_KW_NEGEDGE);
    if (inReference && inEdge == nullptr && (inKind == kPeriod || inKind == kWidth))
        structure_Fail<VERILOG_Semantic>(&inCheck, "'%s' expects edge specification on reference\n",
                                         name);
    if (inKind == kNochange &&
        ((inReference && inEdge == nullptr) || (inEdge != nullptr && !edgeWord)))
        structure_Fail<VERILOG_Semantic>(
            &inCheck, "'%s' expects posedge or negedge specification on reference\n", name);
}

// The line is that of the generator's own source, passed as __LINE__ by the caller, so the message
// tells which test refused the node. V2K_ReportInternal gets the node first, since the message
// itself does not name it.
[[noreturn]] void structure_BadNode(const V2K_Object *inNode, int inLine) {
    V2K_ReportInternal(inNode);
    VERILOG_ReportError("bad node type (internal error in %s:%d)\n", "verilog_elaboration", inLine);
    throw VERILOG_BadNodeType();
}

// A terminal left unconnected still takes its place in the argument list, as NULL, so that the
// ones after it keep their positions. Others are passed by address.
void structure_Terminal(VERILOG_GenerationContext &ioContext, V2K_Object *inTerminal) {
    if (inTerminal == nullptr) {
        PrintfContext(ioContext, "NULL");
        return;
    }
    PrintfContext(ioContext, "&");
    VERILOG_WriteElaborationTarget(ioContext, inTerminal);
}

// The range test relies on the order of the keyword codes: whatever lies between V2K_KW_NMOS and
// V2K_KW_RPMOS is taken for a MOS switch. The two complementary switches are tested by themselves.
bool structure_IsMos(int inCode) {
    return (inCode >= V2K_KW_NMOS && inCode <= V2K_KW_RPMOS) || inCode == V2K_KW_CMOS ||
           inCode == V2K_KW_RCMOS;
}

// A signal of a timing check: its kernel name and index.
void structure_CheckSignal(VERILOG_GenerationContext &ioContext, V2K_Object *inSignal) {
    // The signal is written twice, once for each field. If its reference is written as R, the
    // output is "R.mName, R.mIndex, ", with the closing comma included because the edge argument
    // always follows. An identifier goes through its binding; a select, or an identifier without a
    // binding, is written as an expression.
    for (const char *field : {".mName, ", ".mIndex, "}) {
        if (V2K_Binding *binding = inSignal->kind() == V2K_ID ? V2K_BindingOf(inSignal) : nullptr)
            binding->writeReference(ioContext);
        else
            inSignal->emitExpression(ioContext);
        PrintfContext(ioContext, "%s", field);
    }
}

// Whether argument k (counted from the first after the events) is a time rather than the
// notifier.
bool structure_IsTime(int inKind, size_t inArgument) {
    // The number is the position in the whole argument list, where the events hold 0 or 0 and 1.
    // So $width has times at 1 and 2, $period at 1, $setup at 2, and $setuphold at 2 and 3. The
    // position after the last time is the notifier's.
    if (inArgument == 1)
        return inKind == kPeriod || inKind == kWidth;
    if (inArgument == 2)
        return inKind != kPeriod;
    if (inArgument == 3)
        return inKind == kNochange || inKind == kSetuphold;
    return false;
}

// The last argument position a check's run-time object takes.
size_t structure_LastArgument(int inKind) {
    // This is the notifier's position, and the loop in emitElaborate runs up to and including it.
    // The run-time call thus gets a fixed number of arguments for a given check, whatever the
    // source left out at the end.
    switch (inKind) {
    case kPeriod:
        return 2;
    case kNochange:
    case kSetuphold:
        return 4;
    default:
        return 3;
    }
}

// The event numbers of a check and the argument each reads: $period has one event; $width
// waits on its reference twice.
std::vector<size_t> structure_EventArguments(int inKind) {
    // The index in the result is the event number used in the names smEval0 and smEval1, and the
    // value is the argument to read: {0} for $period, {0, 0} for $width, {0, 1} for the rest.
    // Declaration, elaboration and process code all loop over this list, which keeps their
    // functions in step.
    std::vector<size_t> events = {0};
    if (inKind != kPeriod)
        events.push_back(inKind == kWidth ? 0 : 1);
    return events;
}

// The edge mask of an edge-descriptor list, "vpiNoEdge" when it names none.
std::string structure_EdgeMask(V2K_Object *inSpec) {
    static const char *const kEdges[][2] = {{"01", "vpiEdge01"}, {"10", "vpiEdge10"},
                                            {"0x", "vpiEdge0x"}, {"1x", "vpiEdge1x"},
                                            {"x0", "vpiEdgex0"}, {"x1", "vpiEdgex1"}};
    // The names are joined in source order: descriptors 01 and x1 give "vpiEdge01 | vpiEdgex1". A
    // text that is not in the table adds nothing to the mask, while a descriptor that is not a
    // value node is refused.
    std::string mask;
    V2K_Node *descriptors = V2K_AsNode(static_cast<V2K_Node *>(inSpec)->childOrNull(0));
    for (size_t i = 0; descriptors != nullptr && i < descriptors->childCount(); i++) {
        V2K_Object *descriptor = descriptors->child(i);
        if (descriptor == nullptr || descriptor->kind() != V2K_VALUE)
            VERILOG_Fail<VERILOG_BadNodeType>(inSpec, "bad node type\n");
        const char *text = static_cast<V2K_Value *>(descriptor)->value()->text();
        for (const auto &edge : kEdges)
            if (text != nullptr && std::strcmp(text, edge[0]) == 0)
                mask += (mask.empty() ? "" : " | ") + std::string(edge[1]);
    }
    return mask.empty() ? "vpiNoEdge" : mask;
}

// The test of one event of a check: the edge of its terminal, then its condition.
void structure_EventTest(VERILOG_GenerationContext &ioContext, const V2K_SystemTimingCheck &inCheck,
                         int inKind, size_t inNumber, V2K_Node &inEvent) {
    // What is written is a C++ condition that emitProcess has already opened with "if (". For a
    // terminal T and a condition C, posedge with a condition gives "T.mEdge(vpiPosedge) &&
    // (C).mToBool()", a condition alone "(C).mToBool()", and neither of them "true".
    V2K_Object *edge = inEvent.childOrNull(0);
    V2K_Object *terminal = inEvent.childOrNull(1);
    V2K_Object *condition = inEvent.childOrNull(2);
    if (edge != nullptr) {
        // The edge is tested by a call on the terminal's own expression, so the terminal must be
        // something that can stand before ".mEdge": an identifier, a value or a select. The kind
        // -1 makes a null terminal fail the same test.
        int terminalKind = terminal != nullptr ? terminal->kind() : -1;
        if (terminalKind != V2K_ID && terminalKind != V2K_VALUE && terminalKind != V2K_SELECT)
            VERILOG_Fail<VERILOG_BadNodeType>(&inCheck, "bad node type\n");
        terminal->emitExpression(ioContext);
        int code = edge->kind() == V2K_KEYWORD ? V2K_KeywordCodeOf(edge) : -1;
        // The second event of $width is the reference's opposite edge.
        if (inKind == kWidth && inNumber == 1 && code == V2K_KW_POSEDGE)
            code = V2K_KW_NEGEDGE;
        else if (inKind == kWidth && inNumber == 1 && code == V2K_KW_NEGEDGE)
            code = V2K_KW_POSEDGE;
        // For the reference of $nochange the edge is not fixed in the generated text. It is read
        // from the check object's mExpectedRefEdge whenever the function runs, so the run-time
        // object decides which edge is awaited. This test must come before the posedge and negedge
        // ones, which would otherwise take the event.
        if (inKind == kNochange && inNumber == 0)
            PrintfContext(ioContext, ".mEdge(m%s.mExpectedRefEdge)", inCheck.getGeneratedName());
        else if (code == V2K_KW_POSEDGE)
            PrintfContext(ioContext, ".mEdge(vpiPosedge) ");
        else if (code == V2K_KW_NEGEDGE)
            PrintfContext(ioContext, ".mEdge(vpiNegedge) ");
        else if (edge->kind() == V2K_EDGE_CONTROL_SPEC)
            PrintfContext(ioContext, ".mEdge(%s) ", structure_EdgeMask(edge).c_str());
        else
            VERILOG_Fail<VERILOG_BadNodeType>(&inCheck, "bad node type\n");
    }
    // The condition node is a wrapper, and its first child is the expression. A wrapper without a
    // child is treated like no condition.
    V2K_Object *expression =
        condition != nullptr ? static_cast<V2K_Node *>(condition)->childOrNull(0) : nullptr;
    if (expression != nullptr) {
        PrintfContext(ioContext, edge != nullptr ? "&& (" : "(");
        expression->emitExpression(ioContext);
        PrintfContext(ioContext, ").mToBool()");
    } else if (edge == nullptr) {
        PrintfContext(ioContext, "true");
    }
}

// Visits the items of a specify block of the kinds given; paths and the other known items are
// passed over, an unknown item is refused (by default as a bad node at it).
void structure_EachSpecifyItem(
    const V2K_SpecifyBlock &inBlock, std::initializer_list<int> inKinds,
    const std::function<void(V2K_Object *)> &inVisit,
    const std::function<void(V2K_Object *)> &inUnknown = [](V2K_Object *inItem) {
        V2K_ReportInternal(inItem);
        VERILOG_Fail<VERILOG_BadNodeType>(inItem, "bad node type\n");
    }) {
    // The kinds asked for can be specparams and timing checks; naming another kind in the list has
    // no effect, because the switch passes it over or refuses it first. A null item gets the kind
    // -1 and is skipped, and a block without items visits nothing.
    V2K_Node *items = V2K_AsNode(inBlock.getItems());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        int kind = item != nullptr ? item->kind() : -1;
        switch (kind) {
        case V2K_SPECPARAM_DECL:
        case V2K_SYSTEM_TIMING_CHECK:
            if (std::find(inKinds.begin(), inKinds.end(), kind) != inKinds.end())
                inVisit(item);
            break;
        case V2K_PATH_DECL:
        case V2K_EDGE_SENSITIVE_PATH_DECL:
        case V2K_STATE_DEPEND_PATH_DECL:
        case V2K_PULSESTYLE_DECL:
        case V2K_SHOWCANCELLED_DECL:
        case -1:
            break;
        default:
            inUnknown(item);
        }
    }
}

} // namespace

void V2K_GateInstantiation::declare(VERILOG_GenerationContext &ioContext) {
    const char *word = getTypeName();
    const char *name = structure_GateName(*this);
    std::vector<V2K_Object *> terminals = structure_Terminals(*this);
    // The empty list is caught first, with a message that names the gate and the instance. The
    // null test of the word must in turn come before structure_CheckTerminalCount, which compares
    // the word with strcmp.
    if (terminals.empty()) {
        VERILOG_ReportError("%s(%d): unable to instantiate gate '%s' for instance '%s' (no "
                            "connection)\n",
                            fileName(), line(), word != nullptr ? word : "",
                            getInstanceName() != nullptr ? getInstanceName() : "");
        throw VERILOG_InternalError();
    }
    if (word == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(this, "undefined type of gate\n");
    bool many = structure_CheckTerminalCount(*this, word, terminals.size());
    for (V2K_Object *terminal : terminals)
        if (terminal != nullptr)
            structure_CheckTerminal(ioContext, *this, terminal);
    // The class name is put together from the array test, the gate word and the terminal count. A
    // nand with 4 terminals and a range becomes "T_GATE_ARRAY_nand_N", one with 3 terminals and no
    // range "T_GATE_nand".
    PrintfContext(ioContext, "%s%s%s m%s;\n",
                  structure_IsArray(*this) ? "T_GATE_ARRAY_" : "T_GATE_", word, many ? "_N" : "",
                  name);
}

void V2K_GateInstantiation::emitConstructor(VERILOG_GenerationContext &ioContext) {
    // The text starts with a comma, so it must follow an earlier entry of the constructor's
    // initializer list. An array passes its two bounds in source order; a single gate has empty
    // parentheses.
    PrintfContext(ioContext, ",m%s(", structure_GateName(*this));
    if (structure_IsArray(*this)) {
        auto *range = static_cast<V2K_Node *>(getRange());
        VERILOG_WriteBound(ioContext, range->childOrNull(0));
        PrintfContext(ioContext, ", ");
        VERILOG_WriteBound(ioContext, range->childOrNull(1));
    }
    PrintfContext(ioContext, ")\n");
    for (V2K_Object *terminal : structure_Terminals(*this))
        if (terminal != nullptr && terminal->kind() == V2K_SELECT)
            VERILOG_ConstructPartSelectConnection(ioContext, static_cast<V2K_Select *>(terminal));
}

void V2K_SpecifyBlock::declare(VERILOG_GenerationContext &ioContext) {
    structure_EachSpecifyItem(*this, {V2K_SPECPARAM_DECL, V2K_SYSTEM_TIMING_CHECK},
                              [&](V2K_Object *inItem) { inItem->declare(ioContext); });
}

void V2K_SpecifyBlock::emitConstructor(VERILOG_GenerationContext &ioContext) {
    // Timing checks are left out here: their members are declared without arguments and take their
    // data later, in mElaborate.
    structure_EachSpecifyItem(*this, {V2K_SPECPARAM_DECL},
                              [&](V2K_Object *inItem) { inItem->emitConstructor(ioContext); });
}

void V2K_SystemTimingCheck::declare(VERILOG_GenerationContext &ioContext) {
    V2K_Node *arguments = V2K_AsNode(getArguments());
    // A check without arguments writes no member at all. emitElaborate and emitProcess return on
    // the same test, so no generated code refers to a member that does not exist.
    if (arguments == nullptr)
        return;
    const char *check = getCheckName();
    int kind = structure_CheckKind(check);
    if (kind > kSetuphold)
        VERILOG_Fail<VERILOG_Unsupported>(this, "unsupported syntax (verilog 2001)\n");
    if (kind == 0)
        VERILOG_Fail<VERILOG_BadNodeType>(this, "bad node type\n");
    if (!structure_CountFits(kind, arguments->childCount()))
        VERILOG_Fail<VERILOG_Semantic>(this, "unexpected number of argument\n");
    // The class name is the check's name without the "$" and with a capital: "$setuphold" gives
    // "vprTchkSetuphold". The name cannot be null here, since a null one has the kind 0 and was
    // refused above.
    std::string className = check + 1;
    className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    const char *name = getGeneratedName();
    PrintfContext(ioContext, "vprTchk%s m%s;\n", className.c_str(), name);
    std::vector<size_t> events = structure_EventArguments(kind);
    for (size_t number = 0; number < events.size(); number++) {
        V2K_Object *event = arguments->childOrNull(events[number]);
        bool reference = number == 0;
        switch (event != nullptr ? event->kind() : -1) {
        case V2K_ID:
        case V2K_SELECT:
            structure_CheckEdge(*this, kind, reference, nullptr);
            break;
        case V2K_TIMING_CHECK_EVENT:
            structure_CheckEdge(*this, kind, reference,
                                static_cast<V2K_Node *>(event)->childOrNull(0));
            // An event node gets two functions: a static one whose address can be handed to the
            // check object, and a member that does the test. For $width both events read argument
            // 0, so two pairs are declared from the one event. A bare signal gets none, and
            // emitElaborate passes NULL for it.
            PrintfContext(ioContext,
                          "static bool smEval%ld%s(vprModule *);\nbool mEval%ld%s(void);\n",
                          static_cast<long>(number), name, static_cast<long>(number), name);
            break;
        default:
            VERILOG_Fail<VERILOG_Semantic>(this, "unexpected type of argument\n");
        }
    }
}

void V2K_Delay::declare(VERILOG_GenerationContext &ioContext) {
    long count = structure_DelayCount(*this);
    // The member's name is made from the node's key, so emitConstructor finds the same name again
    // without storing it. A delay without values has neither member nor initializer.
    if (count > 0)
        PrintfContext(ioContext, "vbtDelays_%ld mDelay_%lx;\n", count, VERILOG_NodeKey(this));
}

void V2K_Delay::emitConstructor(VERILOG_GenerationContext &ioContext) {
    if (structure_DelayCount(*this) == 0)
        return;
    PrintfContext(ioContext, ", mDelay_%lx(", VERILOG_NodeKey(this));
    const char *separator = "";
    // Absent values are skipped, so that the number of arguments equals the count in the class
    // name. A min:typ:max expression writes its own object, while a single value is converted to
    // seconds and wrapped in vbtMTM; two single values give "vbtMTM(a), vbtMTM(b)".
    for (size_t i = 0; i < 3; i++) {
        V2K_Object *value = childOrNull(i);
        if (value == nullptr)
            continue;
        PrintfContext(ioContext, "%s", separator);
        separator = ", ";
        if (value->kind() == V2K_MINTYPEMAX_EXPR) {
            value->emitExpression(ioContext);
            continue;
        }
        PrintfContext(ioContext, "vbtMTM(");
        ioContext.printSeconds(value);
        PrintfContext(ioContext, ")");
    }
    PrintfContext(ioContext, ")\n");
}

void V2K_GateInstantiation::emitElaborate(VERILOG_GenerationContext &ioContext) {
    V2K_Binding *binding = getInstanceBinding();
    if (binding == nullptr)
        structure_BadNode(this, __LINE__);
    const char *name = binding->getGeneratedName();
    std::vector<V2K_Object *> terminals = structure_Terminals(*this);
    auto count = static_cast<long>(terminals.size());
    int code = gateCode();
    // The strength and delay rules are checked before any text is written, so a refused gate
    // leaves no half-finished call in the output.
    if (structure_IsMos(code) && getGateStrength() != nullptr)
        VERILOG_Fail<VERILOG_Semantic>(this, "strength may not be supplied with MOS switches\n");
    if (code >= V2K_KW_TRANIF0 && code <= V2K_KW_RTRAN && getGateStrength() != nullptr)
        VERILOG_Fail<VERILOG_Semantic>(
            this, "strength may not be supplied with bidirectional switches\n");
    if ((code == V2K_KW_PULLUP || code == V2K_KW_PULLDOWN) && getGateDelay() != nullptr)
        VERILOG_Fail<VERILOG_Semantic>(this, "delay may not be supplied with pull up/down gates\n");
    // The "ok = ok &&" form makes the generated code skip the remaining calls chained this way
    // once one has failed.
    PrintfContext(ioContext, "ok = ok && m%s.mElaborate(", name);
    // The flag is set while the terminals are written and put back after them, so the strength and
    // the delays below are generated under the caller's setting.
    unsigned char ports = ioContext.mPortObjects;
    ioContext.mPortObjects = 1;
    if (code >= V2K_KW_AND && code <= V2K_KW_XNOR && count > 3) {
        // For terminals o, a, b and c the code writes "mElaborate(&o, 3);" and then one mSetInput
        // call for a, b and c in that order. With 3 terminals the last branch is used instead, and
        // the signals are passed in a single call.
        structure_Terminal(ioContext, terminals[0]);
        PrintfContext(ioContext, ", %ld);\n", count - 1);
        for (long i = 1; i < count; i++) {
            PrintfContext(ioContext, "ok = ok && m%s.mSetInput(", name);
            structure_Terminal(ioContext, terminals[i]);
            PrintfContext(ioContext, ");\n");
        }
    } else if ((code == V2K_KW_BUF || code == V2K_KW_NOT) && count > 2) {
        // The input is last in the source but goes first into the call: for o1, o2 and i the code
        // writes "mElaborate(&i, 2);" and then mSetOutput for o2 and for o1.
        structure_Terminal(ioContext, terminals[count - 1]);
        PrintfContext(ioContext, ", %ld);\n", count - 1);
        // The outputs are set from the last back to the first. The counter has to be signed, since
        // the loop ends when it falls below 0.
        for (long i = count - 2; i >= 0; i--) {
            PrintfContext(ioContext, "ok = ok && m%s.mSetOutput(", name);
            structure_Terminal(ioContext, terminals[i]);
            PrintfContext(ioContext, ");\n");
        }
    } else {
        for (long i = 0; i < count; i++) {
            if (i > 0)
                PrintfContext(ioContext, ", ");
            structure_Terminal(ioContext, terminals[i]);
        }
        PrintfContext(ioContext, ");\n");
    }
    ioContext.mPortObjects = ports;
    // The strength and the delay each write the rest of a statement that starts with a dot, so the
    // object's name is put before them here.
    if (V2K_Object *strength = getGateStrength()) {
        PrintfContext(ioContext, "m%s", name);
        strength->emitElaborate(ioContext);
    }
    if (V2K_Object *delay = getGateDelay()) {
        PrintfContext(ioContext, "m%s", name);
        delay->emitElaborate(ioContext);
    }
}

void V2K_DriveStrength::emitElaborate(VERILOG_GenerationContext &ioContext) {
    // The text continues a statement: the caller must have written the name of the driven object
    // just before it.
    PrintfContext(ioContext, ".mAddStrength(");
    emitExpression(ioContext);
    PrintfContext(ioContext, ");\n");
}

void V2K_Delay::emitElaborate(VERILOG_GenerationContext &ioContext) {
    // The object needs at least a first delay, and the loop below stops at the first one that is
    // absent. As with the strength, the caller has written the object's name already.
    if (childOrNull(0) == nullptr) {
        VERILOG_ReportError("internal error on delay expression (%s:%d)\n", "verilog_elaboration",
                            __LINE__);
        throw VERILOG_InternalError();
    }
    PrintfContext(ioContext, ".mAddDelays(");
    for (size_t i = 0; i < 3 && childOrNull(i) != nullptr; i++) {
        V2K_Object *value = childOrNull(i);
        if (i > 0)
            PrintfContext(ioContext, ", ");
        if (value->kind() == V2K_MINTYPEMAX_EXPR) {
            value->emitExpression(ioContext);
            continue;
        }
        PrintfContext(ioContext, "vbtMTM(");
        ioContext.printSeconds(value);
        PrintfContext(ioContext, ")");
    }
    PrintfContext(ioContext, ");\n");
}

void V2K_SpecifyBlock::emitElaborate(VERILOG_GenerationContext &ioContext) {
    structure_EachSpecifyItem(
        *this, {V2K_SYSTEM_TIMING_CHECK},
        [&](V2K_Object *inItem) { inItem->emitElaborate(ioContext); },
        [](V2K_Object *inItem) { structure_BadNode(inItem, __LINE__); });
}

void V2K_SystemTimingCheck::emitElaborate(VERILOG_GenerationContext &ioContext) {
    V2K_Node *arguments = V2K_AsNode(getArguments());
    if (arguments == nullptr)
        return;
    int kind = structure_CheckKind(getCheckName());
    if (kind == 0)
        structure_BadNode(this, __LINE__);
    const char *name = getGeneratedName();
    // For $setup with data d, clock event posedge c, a limit and notifier n, the call gets this,
    // the source line, then d.mName, d.mIndex, vpiNoEdge, NULL, then c.mName, c.mIndex,
    // vpiPosedge, &smEval1 with the check's name, then the limit in seconds and &n. An event thus
    // fills four arguments: name, index, edge and function.
    PrintfContext(ioContext, "m%s.mElaborate(this, %dL, ", name, line());
    std::vector<size_t> events = structure_EventArguments(kind);
    for (size_t number = 0; number < events.size(); number++) {
        V2K_Object *event = arguments->childOrNull(events[number]);
        switch (event != nullptr ? event->kind() : -1) {
        case V2K_ID:
        case V2K_SELECT:
            structure_CheckSignal(ioContext, event);
            PrintfContext(ioContext, "vpiNoEdge, NULL, ");
            break;
        case V2K_TIMING_CHECK_EVENT:
            // The event writes its signal and its edge; the function's address is added here,
            // because the event does not know its number or the check's name.
            event->emitElaborate(ioContext);
            PrintfContext(ioContext, "&smEval%ld%s, ", static_cast<long>(number), name);
            break;
        default:
            structure_BadNode(this, __LINE__);
        }
    }
    // The limits and the notifier, numbered from the first argument after the events; $width's
    // events both read its first argument. Absent optional ones are a zero time and no notifier.
    size_t first = kind == kWidth ? 1 : events.size();
    const char *separator = "";
    for (size_t k = first; k <= structure_LastArgument(kind); k++) {
        PrintfContext(ioContext, "%s", separator);
        separator = ", ";
        V2K_Object *argument = arguments->childOrNull(k);
        if (structure_IsTime(kind, k)) {
            if (argument != nullptr)
                ioContext.printSeconds(argument);
            else
                PrintfContext(ioContext, "0.0");
        } else if (argument == nullptr) {
            PrintfContext(ioContext, "NULL");
        } else {
            // The notifier is passed by address, so the run-time object is given the signal itself
            // and not its present value.
            PrintfContext(ioContext, "&");
            if (V2K_Binding *binding =
                    argument->kind() == V2K_ID ? V2K_BindingOf(argument) : nullptr)
                binding->writeReference(ioContext);
            else
                argument->emitExpression(ioContext);
        }
    }
    PrintfContext(ioContext, ");\n");
}

void V2K_TimingCheckEvent::emitElaborate(VERILOG_GenerationContext &ioContext) {
    if (V2K_Object *terminal = childOrNull(1))
        structure_CheckSignal(ioContext, terminal);
    V2K_Object *edge = childOrNull(0);
    // An event can be here for its condition alone. It then has no edge to name, but its function
    // is still passed by the caller and tests the condition.
    if (edge == nullptr) {
        PrintfContext(ioContext, "vpiNoEdge, ");
        return;
    }
    if (edge->kind() == V2K_EDGE_CONTROL_SPEC) {
        edge->emitElaborate(ioContext);
        return;
    }
    int code = edge->kind() == V2K_KEYWORD ? V2K_KeywordCodeOf(edge) : -1;
    if (code == V2K_KW_POSEDGE)
        PrintfContext(ioContext, "vpiPosedge, ");
    else if (code == V2K_KW_NEGEDGE)
        PrintfContext(ioContext, "vpiNegedge, ");
    else
        VERILOG_Fail<VERILOG_BadNodeType>(this, "bad node type\n");
}

void V2K_EdgeControlSpec::emitElaborate(VERILOG_GenerationContext &ioContext) {
    // The mask is built by the same function as the one in the event's test, so the edge given to
    // the check object and the edge tested in the evaluation function agree.
    PrintfContext(ioContext, "(%s), ", structure_EdgeMask(this).c_str());
}

void V2K_SpecifyBlock::emitProcess(VERILOG_GenerationContext &ioContext) {
    structure_EachSpecifyItem(*this, {V2K_SYSTEM_TIMING_CHECK},
                              [&](V2K_Object *inItem) { inItem->emitProcess(ioContext); });
}

void V2K_SystemTimingCheck::emitProcess(VERILOG_GenerationContext &ioContext) {
    V2K_Node *arguments = V2K_AsNode(getArguments());
    if (arguments == nullptr)
        return;
    int kind = structure_CheckKind(getCheckName());
    const char *cls = ioContext.mClassName;
    const char *name = getGeneratedName();
    std::vector<size_t> events = structure_EventArguments(kind);
    for (size_t number = 0; number < events.size(); number++) {
        V2K_Object *event = arguments->childOrNull(events[number]);
        // These are the events for which declare wrote no functions, so defining them here would
        // not match the class.
        if (event == nullptr || event->kind() != V2K_TIMING_CHECK_EVENT)
            continue;
        auto j = static_cast<long>(number);
        // The static function has no object of its own and gets the module as its argument. A null
        // module yields false; otherwise it is cast to the generated class, which is valid only if
        // the pointer is to an object of that class, and the member function is called.
        PrintfContext(ioContext,
                      "bool c%s::smEval%ld%s(vprModule *inModule) {\nif (inModule == NULL ) {\n"
                      "return false;\n}\nc%s *theModule = static_cast<c%s * > (inModule);\n"
                      "return theModule->mEval%ld%s();\n}\n",
                      cls, j, name, cls, cls, j, name);
        PrintfContext(ioContext, "bool c%s::mEval%ld%s(void) {\nif (", cls, j, name);
        // For $width on posedge, mEval0 tests vpiPosedge and mEval1 tests vpiNegedge on the same
        // terminal, as the event number is passed along with the event. The text written here
        // fills the parentheses of the "if" opened just before.
        structure_EventTest(ioContext, *this, kind, number, *static_cast<V2K_Node *>(event));
        PrintfContext(ioContext, ") {\nreturn true;\n}\nreturn false;\n}\n");
    }
}
