// Members of a module's structure besides its instances: the delay object of a delayed
// continuous assignment, with its values in seconds at the module's time scale; one gate object
// per gate instance, of the run time's class for the gate and its terminal count; and one
// timing-check object per system timing check of a specify block, with the functions that
// evaluate its events.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/processes.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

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
        bool connection =
            list->kind() == V2K_POS_PORT_CONN_LIST || list->kind() == V2K_NAMED_PORT_CONN_LIST;
        terminals.push_back(connection && item != nullptr
                                ? static_cast<V2K_ConnectionList *>(list)->getActual(i)
                                : item);
    }
    return terminals;
}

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
    if (structure_IsOneOf(inWord, {"and", "nand", "or", "nor", "xor", "xnor"})) {
        if (inCount < 3)
            structure_Fail<VERILOG_InternalError>(&inGate, "less than 3 terminals on %s gate\n",
                                                  inWord);
        return inCount > 3;
    }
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
    if (structure_IsOneOf(inWord, {"tran", "rtran", "tranif0", "tranif1", "rtranif0", "rtranif1"}))
        VERILOG_Fail<VERILOG_Unsupported>(&inGate,
                                          "bidirectional switches are not yet supported\n");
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
    case V2K_SELECT:
        VERILOG_DeclarePartSelectConnection(ioContext, static_cast<V2K_Select *>(inTerminal));
        break;
    case V2K_ID:
        break;
    default:
        VERILOG_Fail<VERILOG_InternalError>(&inGate, "unexpected type of terminal\n");
    }
    switch (V2K_GetExpressionType(inTerminal)) {
    case V2K_DOMAIN_VECTOR: {
        int32_t width = VERILOG_TextWidth(inTerminal);
        if (!array && width != 1)
            VERILOG_Fail<VERILOG_InternalError>(&inGate, "only scalar terminals expected here\n");
        if (array && width == 1)
            VERILOG_Fail<VERILOG_InternalError>(&inGate, "scalar terminals not expected here\n");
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

const char *structure_GateName(const V2K_GateInstantiation &inGate) {
    V2K_Binding *binding = inGate.getInstanceBinding();
    if (binding == nullptr)
        VERILOG_Fail<VERILOG_InternalError>(&inGate, "internal error during generation\n");
    return binding->getGeneratedName();
}

// The timing checks by their numbers: 1 $setup ... 8 $setuphold, 9 to 12 the Verilog-2001
// checks; 0 for another name.
int structure_CheckKind(const char *inName) {
    static const char *const kChecks[] = {"$setup",    "$hold",     "$period",   "$width",
                                          "$skew",     "$recovery", "$nochange", "$setuphold",
                                          "$fullskew", "$recrem",   "$removal",  "$timeskew"};
    for (size_t i = 0; i < sizeof kChecks / sizeof kChecks[0]; i++)
        if (inName != nullptr && std::strcmp(inName, kChecks[i]) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

enum { kPeriod = 3, kWidth = 4, kNochange = 7, kSetuphold = 8 };

bool structure_CountFits(int inKind, size_t inCount) {
    switch (inKind) {
    case kPeriod:
        return inCount == 2 || inCount == 3;
    case kWidth:
        return inCount == 2 || inCount == 4;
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

} // namespace

void V2K_GateInstantiation::declare(VERILOG_GenerationContext &ioContext) {
    const char *word = getTypeName();
    const char *name = structure_GateName(*this);
    std::vector<V2K_Object *> terminals = structure_Terminals(*this);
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
    PrintfContext(ioContext, "%s%s%s m%s;\n",
                  structure_IsArray(*this) ? "T_GATE_ARRAY_" : "T_GATE_", word, many ? "_N" : "",
                  name);
}

void V2K_GateInstantiation::emitConstructor(VERILOG_GenerationContext &ioContext) {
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
    V2K_Node *items = V2K_AsNode(childOrNull(0));
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        switch (item != nullptr ? item->kind() : -1) {
        case V2K_SPECPARAM_DECL:
        case V2K_SYSTEM_TIMING_CHECK:
            item->declare(ioContext);
            break;
        case V2K_PATH_DECL:
        case V2K_EDGE_SENSITIVE_PATH_DECL:
        case V2K_STATE_DEPEND_PATH_DECL:
        case V2K_PULSESTYLE_DECL:
        case V2K_SHOWCANCELLED_DECL:
        case -1:
            break;
        default:
            V2K_ReportInternal(item);
            VERILOG_Fail<VERILOG_BadNodeType>(item, "bad node type\n");
        }
    }
}

void V2K_SpecifyBlock::emitConstructor(VERILOG_GenerationContext &ioContext) {
    V2K_Node *items = V2K_AsNode(childOrNull(0));
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        switch (item != nullptr ? item->kind() : -1) {
        case V2K_SPECPARAM_DECL:
            item->emitConstructor(ioContext);
            break;
        case V2K_SYSTEM_TIMING_CHECK:
        case V2K_PATH_DECL:
        case V2K_EDGE_SENSITIVE_PATH_DECL:
        case V2K_STATE_DEPEND_PATH_DECL:
        case V2K_PULSESTYLE_DECL:
        case V2K_SHOWCANCELLED_DECL:
        case -1:
            break;
        default:
            V2K_ReportInternal(item);
            VERILOG_Fail<VERILOG_BadNodeType>(item, "bad node type\n");
        }
    }
}

void V2K_SystemTimingCheck::declare(VERILOG_GenerationContext &ioContext) {
    V2K_Node *arguments = V2K_AsNode(getArguments());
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
    std::string className = check + 1;
    className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    const char *name = getGeneratedName();
    PrintfContext(ioContext, "vprTchk%s m%s;\n", className.c_str(), name);
    // $period has one event; $width waits on its reference twice.
    std::vector<size_t> events = {0};
    if (kind != kPeriod)
        events.push_back(kind == kWidth ? 0 : 1);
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
    if (count > 0)
        PrintfContext(ioContext, "vbtDelays_%ld mDelay_%lx;\n", count, VERILOG_NodeKey(this));
}

void V2K_Delay::emitConstructor(VERILOG_GenerationContext &ioContext) {
    if (structure_DelayCount(*this) == 0)
        return;
    PrintfContext(ioContext, ", mDelay_%lx(", VERILOG_NodeKey(this));
    const char *separator = "";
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
