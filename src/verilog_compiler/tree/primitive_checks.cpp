// The checks of user-defined primitives (ports, state table, initial value), of the terminals
// of gate instantiations, of specify blocks and their paths, and of the PLA system tasks.
#include <cstdio>
#include <cstring>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/tree/checks.h"
#include "verilog_compiler/tree/evaluation.h"
#include "verilog_compiler/tree/instance_binding.h"
#include "verilog_compiler/tree/sizing.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The characters of each symbol set, and the message for a character outside it.
struct primitive_SymbolSet {
    // Searched with strchr, so upper and lower case both have to be listed where both are legal.
    const char *mCharacters;
    // Passed to V2K_CheckReport together with the offending character as its text.
    int mMessage;
};

// The V2K_SYMBOLS_ constants index this table directly, so the rows must stay in the order of
// those constants; a row moved or inserted alone would pair a field with the wrong characters and
// message.
constexpr primitive_SymbolSet kSymbolSets[] = {
    {"01xX?bB", V2K_CHK_LEVEL_SYMBOL},
    {"01xX?bBrRfFpPnN*", V2K_CHK_LEVEL_OR_EDGE_SYMBOL},
    {"01xX-", V2K_CHK_NEXT_STATE_SYMBOL},
    {"01xX", V2K_CHK_OUTPUT_SYMBOL},
};

// Gate codes: the first and last of all.
constexpr int kFirstGate = V2K_KW_AND;
// Together with kFirstGate this bounds the range test in V2K_GateInstantiation::checkOperands,
// which relies on the gate keywords having contiguous codes.
constexpr int kLastGate = V2K_KW_PULLDOWN;

bool primitive_InSet(char inCharacter, int inSet) {
    // strchr also finds the terminating null of the searched string, so a null character has to be
    // ruled out first or it would count as a member of each set.
    return inCharacter != '\0' && strchr(kSymbolSets[inSet].mCharacters, inCharacter) != nullptr;
}

// Returns 0 so that a caller can report and fail in one return statement.
int primitive_ReportSymbol(int inSet, char inCharacter, const V2K_Object *inAt) {
    // The message takes a string, so the character is wrapped in a two-byte buffer that lives
    // until the report returns.
    char text[2] = {inCharacter, '\0'};
    V2K_CheckReport(V2K_SEVERITY_ERROR, kSymbolSets[inSet].mMessage, inAt, text);
    return 0;
}

// The primitive's input ports: identifier ports of direction input and the names of input
// declarations of its header.
int primitive_InputCount(const V2K_PrimitiveDecl *inPrimitive) {
    // The count is compared with the number of input fields in each table row, so a port left out
    // here would make correct rows fail.
    int count = 0;
    auto *ports = V2K_AsNode(inPrimitive->getPortList());
    // The ports come from one of two lists, and the definition list is consulted only when there
    // is no plain port list.
    if (ports == nullptr)
        ports = V2K_AsNode(inPrimitive->getPortDefList());
    for (size_t i = 0; ports != nullptr && i < ports->childCount(); i++) {
        auto *port = V2K_AsNode(ports->child(i));
        V2K_Object *expression = port != nullptr && port->kind() == V2K_PORT
                                     ? static_cast<V2K_Port *>(port)->getExpression()
                                     : nullptr;
        if (expression == nullptr)
            continue;
        if (expression->kind() == V2K_ID) {
            // An identifier in the header carries no direction itself; the direction comes from
            // its binding, and a port without a binding is not counted.
            V2K_Binding *binding = V2K_BindingOf(expression);
            if (binding != nullptr && binding->direction() == V2K_DIR_INPUT)
                count++;
        } else if (expression->kind() == V2K_INPUT_DECL) {
            // One input declaration may name several ports, so its names are counted rather than
            // the declaration: a header with "input a, b" adds 2.
            auto *names = V2K_AsNode(static_cast<V2K_Declaration *>(expression)->getItems());
            count += names != nullptr ? static_cast<int>(names->childCount()) : 0;
        }
    }
    return count;
}

// True only for an edge written as its own node with two characters; a single-character edge such
// as r is a table symbol and gives false here.
bool primitive_IsEdge(const V2K_Object *inField) {
    return inField != nullptr && inField->kind() == V2K_TABLE_EDGE;
}

// An edge is two characters of the level-or-edge set.
int primitive_CheckEdge(V2K_TableEdge *inEdge) {
    // Stops at the first illegal character, so an edge yields at most one report even when both of
    // its characters are wrong.
    for (char character : {inEdge->from(), inEdge->to()})
        if (!primitive_InSet(character, V2K_SYMBOLS_LEVEL_OR_EDGE))
            return primitive_ReportSymbol(V2K_SYMBOLS_LEVEL_OR_EDGE, character, inEdge);
    return 1;
}

// A field that must be one symbol of the set: 126 for any other node.
int primitive_CheckSymbolField(V2K_Object *inTable, V2K_Node *inEntry, V2K_Object *inField,
                               int inSet) {
    if (inField == nullptr || inField->kind() != V2K_TABLE_SYMBOL) {
        // Reported at the row and not at the field, because the field may be null.
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_SYMBOL_FORMAT, inEntry);
        return 0;
    }
    return V2K_CheckTableSymbol(inTable, inField, inSet);
}

// Checks one row. Child 0 holds the input fields; child 1 is the output of a combinational row or
// the current state of a sequential one, whose next state is child 2. Checking goes on after a
// failure, so one pass reports the problems of the whole row.
int primitive_CheckEntry(V2K_Table *inTable, V2K_Node *inEntry, int inInputs) {
    auto *inputs = V2K_AsNode(inEntry->child(0));
    size_t count = inputs != nullptr ? inputs->childCount() : 0;
    int result = 1;
    // A wrong field count fails the row but does not end it; the loops below run over the fields
    // that are present, not over the expected number.
    if (static_cast<int>(count) != inInputs) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_TABLE_INPUT_COUNT, inEntry);
        result = 0;
    }
    bool sequential = inEntry->kind() == V2K_SEQUENTIAL_ENTRY;
    // The row is scanned for an edge node before its symbols are judged, because an edge in a
    // later field also narrows the set allowed for earlier ones.
    bool edge = false;
    for (size_t i = 0; i < count; i++)
        edge = edge || primitive_IsEdge(inputs->child(i));
    // Beside an edge of a sequential row, only levels.
    int set = sequential && !edge ? V2K_SYMBOLS_LEVEL_OR_EDGE : V2K_SYMBOLS_LEVEL;
    for (size_t i = 0; i < count; i++) {
        V2K_Object *field = inputs->child(i);
        if (primitive_IsEdge(field)) {
            if (!primitive_CheckEdge(static_cast<V2K_TableEdge *>(field)))
                result = 0;
        } else if (!V2K_CheckTableSymbol(inTable, field, set)) {
            result = 0;
        }
    }
    // The output field is checked before result is consulted, so it is still reported when an
    // input field has already failed.
    if (!sequential)
        return primitive_CheckSymbolField(inTable, inEntry, inEntry->child(1),
                                          V2K_SYMBOLS_OUTPUT) &&
               result;
    // The current state takes levels, including ? and b, which the next state does not.
    if (!primitive_CheckSymbolField(inTable, inEntry, inEntry->child(1), V2K_SYMBOLS_LEVEL))
        result = 0;
    // The next state is the one field in which "-" is legal.
    if (!primitive_CheckSymbolField(inTable, inEntry, inEntry->child(2), V2K_SYMBOLS_NEXT_STATE))
        result = 0;
    return result;
}

// The initial statement of a sequential table: one blocking assignment of a legal value to the
// output port.
int primitive_CheckInitial(V2K_Table *inTable, V2K_Object *inInitial) {
    if (inInitial->kind() != V2K_INITIAL) {
        // A node of another kind is an internal error, not a mistake in the source, so it does not
        // make the table fail.
        V2K_ReportInternal(inInitial);
        return 1;
    }
    auto *initial = static_cast<V2K_Node *>(inInitial);
    V2K_Object *statement = initial->child(0);
    if (statement != nullptr && statement->kind() == V2K_SEQ_BLOCK) {
        // The block the parser wraps around the statement gives way to its first statement.
        auto *statements = V2K_AsNode(static_cast<V2K_BlockBase *>(statement)->getStatements());
        // The statement is taken out of the block's list before it becomes the child of the
        // initial node, so that it never hangs in two places of the tree. A block without a
        // statement list gives null, which the test below reports.
        V2K_Object *first = statements != nullptr ? statements->takeChild(0) : nullptr;
        // This changes the tree for good: later passes find the assignment directly under the
        // initial node.
        initial->replaceChild(first, 0);
        statement = first;
    }
    if (statement == nullptr || statement->kind() != V2K_ASSIGN) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UDP_INITIAL_ASSIGNMENT, inInitial);
        return 0;
    }
    auto *assignment = static_cast<V2K_Assign *>(statement);
    // The value is checked before the target, and a bad value ends the check, so the target is
    // examined only for a legal value. The call may also rewrite an integer value as a based one.
    if (!V2K_CheckUdpInitialValue(inTable, assignment->getRight()))
        return 0;
    V2K_Object *target = assignment->getLeft();
    // Only a plain identifier is looked up; a select or a concatenation leaves the binding null
    // and is reported as a wrong target.
    V2K_Binding *binding =
        target != nullptr && target->kind() == V2K_ID ? V2K_BindingOf(target) : nullptr;
    if (binding == nullptr || binding->bindingClass() != BC_PORT ||
        binding->direction() != V2K_DIR_OUTPUT) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UDP_INITIAL_TARGET, statement);
        return 0;
    }
    return 1;
}

// The terminals the gate drives: 1 output, 2 inout, 0 an input.
int primitive_TerminalRole(int inGate, size_t inIndex, size_t inCount) {
    // The labels formed by adding to a keyword code depend on the numbering of the keywords, so
    // renumbering them can silently move a gate to another role.
    switch (inGate) {
    case V2K_KW_BUF:
    case V2K_KW_NOT:
        // The last terminal is the input and those before it are outputs: with 3 terminals,
        // indexes 0 and 1 give 1 and index 2 gives 0.
        return inIndex + 1 < inCount ? 1 : 0;
    case V2K_KW_TRANIF0:
    case V2K_KW_TRANIF0 + 1:
    case V2K_KW_TRANIF0 + 2:
    case V2K_KW_RTRANIF1:
        // The first two terminals are the bidirectional pair and the third is the control input.
        return inIndex < 2 ? 2 : 0;
    case V2K_KW_TRAN:
    case V2K_KW_RTRAN:
        return 2;
    case V2K_KW_PULLUP:
    case V2K_KW_PULLUP + 1:
        return 1;
    default:
        // The remaining gates drive their first terminal and read the others.
        return inIndex == 0 ? 1 : 0;
    }
}

// The width of the instance array's range, 1 without one.
int32_t primitive_ArrayWidth(V2K_Object *inRange) {
    int32_t msb = 0;
    int32_t lsb = 0;
    // Bounds that cannot be determined are treated like a missing range, so the result is 1 in
    // both cases. The PLA check uses this function for the depth of a memory too.
    if (inRange == nullptr || !V2K_RangeBounds(inRange, &msb, &lsb))
        return 1;
    return V2K_RangeWidth(msb, lsb);
}

// The terminals of a path list: their names and selects, and the data of an edge-sensitive
// target.
int primitive_CheckTerminals(V2K_Object *inList, V2K_SymbolTable *inTable, int inRegion) {
    auto *list = V2K_AsNode(inList);
    int result = 1;
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++) {
        auto *terminal = V2K_AsNode(list->child(i));
        if (terminal == nullptr || terminal->kind() != V2K_SPECIFY_TERM_DESC) {
            // A foreign node is reported as an internal error and skipped; it does not change the
            // result.
            V2K_ReportInternal(list->child(i));
            continue;
        }
        // Only children 0 and 2 hold something to check, and either may be absent.
        for (size_t j : {size_t(0), size_t(2)})
            if (V2K_Object *part = terminal->childOrNull(j))
                if (!part->check(inTable, inRegion, 0))
                    result = 0;
    }
    return result;
}

size_t primitive_Count(V2K_Object *inList) {
    auto *list = V2K_AsNode(inList);
    return list != nullptr ? list->childCount() : 0;
}

// A path's description: a parallel path joins one source to one destination.
int primitive_CheckDescription(V2K_Node *inDescription, V2K_Object *inSources, int inConnection,
                               V2K_Object *inDestinations, V2K_SymbolTable *inTable, int inRegion) {
    if (inConnection == V2K_KW_PARALLEL_PATH &&
        (primitive_Count(inSources) > 1 || primitive_Count(inDestinations) > 1)) {
        V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_PARALLEL_PATH, inDescription);
        return 1;
    }
    // Both lists are checked before the results are combined, so a bad source does not hide the
    // reports for the destinations.
    int sources = primitive_CheckTerminals(inSources, inTable, inRegion);
    int destinations = primitive_CheckTerminals(inDestinations, inTable, inRegion);
    return sources && destinations;
}

// The word and bit widths that a PLA call's arguments must agree on.
int32_t primitive_Width(V2K_Object *inExpression) {
    int isSigned = 0;
    // The signedness is a required out-parameter of the call and is dropped, since only the width
    // is compared.
    return computeExprWidth(inExpression, &isSigned, V2K_SIZE_OWN);
}

// Accepts names made of three words, each led by a dollar sign, such as $async$and$array, and
// requires that nothing follows the third word.
bool primitive_IsPlaName(const char *inName) {
    // Seven letters and the terminating null; the %7 limits in the format below must stay in step
    // with this size.
    char first[8] = {};
    char second[8] = {};
    char third[8] = {};
    int length = 0;
    // The order of the tests matters: %n is stored only after the three words have matched, and it
    // is not counted in the result. For $async$and$array length becomes 16, the end of the string;
    // for $async$and$array1 scanning stops at the digit and the name is rejected.
    if (inName == nullptr ||
        sscanf(inName, "$%7[a-z]$%7[a-z]$%7[a-z]%n", first, second, third, &length) != 3 ||
        inName[length] != '\0')
        return false;
    auto oneOf = [](const char *inText, std::initializer_list<const char *> inWords) {
        for (const char *word : inWords)
            if (strcmp(inText, word) == 0)
                return true;
        return false;
    };
    return oneOf(first, {"async", "sync"}) && oneOf(second, {"and", "or", "nand", "nor"}) &&
           oneOf(third, {"array", "plane"});
}

} // namespace

// Shared by the row check for input fields and, through primitive_CheckSymbolField, for output and
// state fields. Edge nodes must be sorted out before the call, since they would count as an
// internal error here.
int V2K_CheckTableSymbol(V2K_Object *, V2K_Object *inSymbol, int inSet) {
    if (inSymbol == nullptr || inSymbol->kind() != V2K_TABLE_SYMBOL) {
        V2K_ReportInternal(inSymbol);
        return 0;
    }
    char character = static_cast<V2K_TableSymbol *>(inSymbol)->symbol();
    if (primitive_InSet(character, inSet))
        return 1;
    return primitive_ReportSymbol(inSet, character, inSymbol);
}

int V2K_CheckUdpInitialValue(V2K_Object *, V2K_Object *inValue) {
    if (inValue == nullptr || inValue->kind() != V2K_VALUE)
        return 0;
    auto *node = static_cast<V2K_Value *>(inValue);
    V2K_ConstValue *value = node->value();
    // A value node without a constant maps to -1 and so reaches the default branch instead of
    // being dereferenced.
    switch (value != nullptr ? value->valueKind() : -1) {
    case V2K_VALUE_BASED: {
        // 0, 1, or x as the language's initial values allow.
        int isSigned = 0;
        // The string belongs to this function and must be released with V2K_Free on both outcomes,
        // so legality is worked out before the release.
        char *bits = value->bits(&isSigned);
        size_t length = bits != nullptr ? strlen(bits) : 0;
        size_t zeros = bits != nullptr ? strspn(bits, "0") : 0;
        // Leading zeros are allowed before a single final digit. "0001" has 3 zeros and length 4
        // and ends in 1, so it is legal; "0010" has 2 zeros and 3 is not 4, so it is not. An empty
        // string fails on its length, before bits is read.
        bool legal =
            length > 0 && (zeros == length ||
                           (zeros + 1 == length && (bits[zeros] == '1' || bits[zeros] == 'x')));
        V2K_Free(bits);
        if (legal)
            return 1;
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UDP_INITIAL_VALUE, inValue, value->text());
        return 0;
    }
    case V2K_VALUE_INTEGER: {
        int32_t number = value->intValue();
        if (number == 0 || number == 1) {
            // The plain integer is replaced in the tree by a one-bit based constant, so later
            // users see a single form. A repeated check then takes the based branch and accepts
            // it. The old constant is not touched after this call.
            node->replaceValue(new V2K_BasedValue(number == 0 ? "1'b0" : "1'b1"));
            return 1;
        }
        // Large enough for the longest 32-bit number, -2147483648, which needs 12 bytes with its
        // null.
        char text[16];
        snprintf(text, sizeof text, "%d", static_cast<int>(number));
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UDP_INITIAL_VALUE, inValue, text);
        return 0;
    }
    default:
        V2K_ReportInternal(inValue);
        return 1;
    }
}

// Checks the header first and the items only when the header is good, because the table check
// counts the inputs from the same port list.
int V2K_PrimitiveDecl::check(V2K_SymbolTable *, int, int inAnalog) {
    auto *ports = V2K_AsNode(getPortList());
    if (ports == nullptr)
        ports = V2K_AsNode(getPortDefList());
    int result = 1;
    for (size_t i = 0; ports != nullptr && i < ports->childCount(); i++) {
        V2K_Object *port = ports->child(i);
        if (port == nullptr)
            continue;
        if (port->kind() == V2K_NAMED_PORT) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UDP_NAMED_PORT, port);
            result = 0;
            // The loop goes on after a bad port, so the header's faults are reported together.
            continue;
        }
        V2K_Object *expression =
            port->kind() == V2K_PORT ? static_cast<V2K_Port *>(port)->getExpression() : nullptr;
        // A port of another kind, or one without an expression, gets -1 and is reported like a
        // select.
        int kind = expression != nullptr ? expression->kind() : -1;
        if (kind != V2K_ID && kind != V2K_INPUT_DECL && kind != V2K_OUTPUT_DECL &&
            kind != V2K_INOUT_DECL) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_UDP_PORT_SELECT, port);
            result = 0;
        }
    }
    // With a bad header the input count would be unreliable, and the rows of the table would be
    // reported for faults they do not have.
    if (!result)
        return 0;
    // The items are checked in the primitive's own scope, not in the table passed by the caller.
    V2K_SymbolTable *own = getSymbolTable();
    for (size_t i = 0; i < childCount(); i++)
        if (V2K_Object *item = child(i); item != nullptr)
            if (!item->check(own, kRegionItems, inAnalog))
                result = 0;
    return result;
}

int V2K_PrimitiveDecl::checkOperands(V2K_SymbolTable *, int) {
    auto *ports = V2K_AsNode(getPortList());
    if (ports == nullptr)
        ports = V2K_AsNode(getPortDefList());
    int outputs = 0;
    for (size_t i = 0; ports != nullptr && i < ports->childCount(); i++) {
        auto *port = V2K_AsNode(ports->child(i));
        V2K_Object *expression = port != nullptr && port->kind() == V2K_PORT
                                     ? static_cast<V2K_Port *>(port)->getExpression()
                                     : nullptr;
        int kind = expression != nullptr ? expression->kind() : -1;
        // An inout port counts as an output here.
        bool output = kind == V2K_OUTPUT_DECL || kind == V2K_INOUT_DECL;
        if (kind == V2K_ID) {
            V2K_Binding *binding = V2K_BindingOf(expression);
            int direction = binding != nullptr ? binding->direction() : V2K_DIR_NONE;
            output = direction == V2K_DIR_OUTPUT || direction == V2K_DIR_INOUT;
        }
        // The counter rises only for outputs, and each one after the first gives a warning: three
        // output ports give two. The result is not affected.
        if (output && ++outputs > 1)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_UDP_OUTPUTS, this);
    }
    V2K_SymbolTable *own = getSymbolTable();
    int result = 1;
    for (size_t i = 0; i < childCount(); i++)
        if (V2K_Object *item = child(i); item != nullptr)
            if (!item->checkOperands(own, kRegionItems))
                result = 0;
    return result;
}

// Needs an enclosing primitive declaration, whose port list gives the number of inputs each row
// must have.
int V2K_Table::check(V2K_SymbolTable *, int, int) {
    auto *entries = V2K_AsNode(getEntries());
    auto *primitive = static_cast<V2K_PrimitiveDecl *>(findAncestor(V2K_PRIMITIVE_DECL));
    if (entries == nullptr || primitive == nullptr) {
        V2K_ReportInternal(this);
        return 0;
    }
    int inputs = primitive_InputCount(primitive);
    int result = 1;
    bool combinational = false;
    for (size_t i = 0; i < entries->childCount(); i++) {
        auto *entry = V2K_AsNode(entries->child(i));
        int kind = entry != nullptr ? entry->kind() : -1;
        if (kind != V2K_COMBINATIONAL_ENTRY && kind != V2K_SEQUENTIAL_ENTRY) {
            V2K_ReportInternal(entries->child(i));
            // An unknown row is an internal error; it is skipped without failing the table.
            continue;
        }
        // One combinational row is enough to make an initial statement an error below.
        combinational = combinational || kind == V2K_COMBINATIONAL_ENTRY;
        if (!primitive_CheckEntry(this, entry, inputs))
            result = 0;
    }
    V2K_Object *initial = getInitial();
    if (initial == nullptr)
        return result;
    if (combinational) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_COMBINATIONAL_INITIAL, initial);
        return 0;
    }
    // The initial statement is checked first and the result of the rows is applied afterwards, so
    // its faults are reported even if a row has failed.
    return primitive_CheckInitial(this, initial) && result;
}

int V2K_Table::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    auto *entries = V2K_AsNode(getEntries());
    for (size_t i = 0; entries != nullptr && i < entries->childCount(); i++) {
        auto *entry = V2K_AsNode(entries->child(i));
        auto *inputs = entry != nullptr ? V2K_AsNode(entry->child(0)) : nullptr;
        // Counted afresh for each row: a combinational row is warned about from the first edge
        // node, a sequential row from the second. These are warnings only and leave the result to
        // the base class.
        int edges = 0;
        for (size_t j = 0; inputs != nullptr && j < inputs->childCount(); j++)
            edges += primitive_IsEdge(inputs->child(j)) ? 1 : 0;
        if (entry->kind() == V2K_COMBINATIONAL_ENTRY && edges > 0)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_COMBINATIONAL_EDGE, entry);
        else if (entry->kind() == V2K_SEQUENTIAL_ENTRY && edges > 1)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_UDP_EDGES, entry);
    }
    return V2K_Node::checkOperands(inTable, inRegion);
}

// Checks that the terminals a gate drives can be driven, and that bidirectional ones fit the
// instance array. The base class then checks the operands as for other nodes.
int V2K_GateInstantiation::checkOperands(V2K_SymbolTable *inTable, int inRegion) {
    auto *terminals = V2K_AsNode(getConnections());
    size_t count = terminals != nullptr ? terminals->childCount() : 0;
    int result = 1;
    // The role table has a default branch that would accept a foreign code, so the code is tested
    // here before a role is asked for.
    bool known = mGateCode >= kFirstGate && mGateCode <= kLastGate;
    int32_t arrayWidth = primitive_ArrayWidth(getRange());
    for (size_t i = 0; i < count; i++) {
        V2K_Object *terminal = terminals->child(i);
        if (!known) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_ILLEGAL_GATE,
                            terminal != nullptr ? terminal : this);
            result = 0;
            continue;
        }
        int role = primitive_TerminalRole(mGateCode, i, count);
        // Inputs may be arbitrary expressions, so they need no check for being assignable.
        if (role == 0)
            continue;
        // A missing terminal in a driven position has no node to report at, so the message is
        // placed at the gate itself.
        if (terminal == nullptr || !V2K_CheckOutputConnection(terminal)) {
            if (terminal == nullptr)
                V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_NOT_ASSIGNABLE, this);
            result = 0;
            continue;
        }
        // Only inout terminals are measured; outputs get width 1 and pass. In an array with range
        // [3:0] an inout terminal of width 1 or 4 is accepted, while width 2 gives a warning.
        int32_t width = role == 2 ? primitive_Width(terminal) : 1;
        if (width != 1 && width != arrayWidth)
            V2K_CheckReport(V2K_SEVERITY_WARNING, V2K_CHK_GATE_INOUT_SIZE, terminal, getTypeName());
    }
    // The base class runs first, so its reports appear even when a terminal has already failed.
    return V2K_Node::checkOperands(inTable, inRegion) && result;
}

int V2K_SpecifyBlock::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    auto *items = V2K_AsNode(getItems());
    if (items == nullptr || items->kind() != V2K_SPECIFY_ITEM_LIST) {
        V2K_ReportInternal(this);
        return 0;
    }
    int result = 1;
    for (size_t i = 0; i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        // Path declarations go through V2K_CheckPathDeclaration, while the other items use their
        // own check. An unexpected item is reported as an internal error without failing the
        // block.
        switch (item != nullptr ? item->kind() : -1) {
        case V2K_SPECPARAM_DECL:
        case V2K_PULSESTYLE_DECL:
        case V2K_SHOWCANCELLED_DECL:
        case V2K_SYSTEM_TIMING_CHECK:
            if (!item->check(inTable, inRegion, inAnalog))
                result = 0;
            break;
        case V2K_PATH_DECL:
        case V2K_EDGE_SENSITIVE_PATH_DECL:
        case V2K_STATE_DEPEND_PATH_DECL:
            if (!V2K_CheckPathDeclaration(this, item, inTable, inRegion))
                result = 0;
            break;
        default:
            V2K_ReportInternal(item);
            break;
        }
    }
    return result;
}

// A conditional path is unwrapped by one recursive call on its inner path. The recursion cannot go
// deeper, because the inner path must be a simple or an edge-sensitive one.
int V2K_CheckPathDeclaration(V2K_Object *inBlock, V2K_Object *inPath, V2K_SymbolTable *inTable,
                             int inRegion) {
    auto *path = static_cast<V2K_Node *>(inPath);
    if (inPath->kind() == V2K_STATE_DEPEND_PATH_DECL) {
        auto *dependent = static_cast<V2K_StateDependPathDecl *>(inPath);
        int result = 1;
        // A faulty condition is remembered but does not stop the check of the path it guards.
        if (V2K_Object *condition = path->child(1))
            if (!condition->check(inTable, inRegion, 0))
                result = 0;
        V2K_Object *inner = path->child(2);
        int kind = inner != nullptr ? inner->kind() : -1;
        // ifnone accepts a simple path only, so this test comes before the wider one, which also
        // lets edge-sensitive paths through.
        if (dependent->getKeywordCode() == V2K_KW_IFNONE && kind != V2K_PATH_DECL) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_IFNONE_PATH, inPath);
            return 0;
        }
        if (kind != V2K_PATH_DECL && kind != V2K_EDGE_SENSITIVE_PATH_DECL) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_IF_PATH, inPath);
            return 0;
        }
        return V2K_CheckPathDeclaration(inBlock, inner, inTable, inRegion) && result;
    }
    bool edgeSensitive = inPath->kind() == V2K_EDGE_SENSITIVE_PATH_DECL;
    auto *description = V2K_AsNode(path->child(0));
    V2K_Object *delay = path->child(1);
    // The description must match the kind of its path, since the casts below rely on it.
    int wanted = edgeSensitive ? V2K_EDGE_PATH_DESC : V2K_PATH_DESC;
    if (delay == nullptr || delay->kind() != V2K_PATH_DELAY || description == nullptr ||
        description->kind() != wanted) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PATH_SYNTAX, inPath);
        return 0;
    }
    int result = delay->check(inTable, inRegion, 0);
    if (edgeSensitive) {
        auto *edge = static_cast<V2K_EdgePathDesc *>(description);
        // The destinations are child 3 of an edge-sensitive description but child 4 of a simple
        // one; the sources are child 1 in both.
        return primitive_CheckDescription(edge, edge->child(1), edge->getConnectionCode(),
                                          edge->child(3), inTable, inRegion) &&
               result;
    }
    auto *simple = static_cast<V2K_PathDesc *>(description);
    return primitive_CheckDescription(simple, simple->child(1), simple->getConnectionCode(),
                                      simple->child(4), inTable, inRegion) &&
           result;
}

int V2K_PlaSysTaskCall::check(V2K_SymbolTable *inTable, int inRegion, int inAnalog) {
    const char *name = getCalledName();
    auto *arguments = V2K_AsNode(getArguments());
    size_t count = arguments != nullptr ? arguments->childCount() : 0;
    // Exactly three arguments are needed before going on, because the children 0 to 2 are read
    // below without a further count.
    if (count != 3) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, count < 3 ? V2K_CHK_PLA_TOO_FEW : V2K_CHK_PLA_TOO_MANY,
                        this, name);
        return 0;
    }
    int result = 1;
    if (!primitive_IsPlaName(name)) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PLA_UNDEFINED, this, name);
        // An unknown name does not end the check, so faults in the arguments are reported in the
        // same run.
        result = 0;
    }
    V2K_Object *memory = arguments->child(0);
    V2K_Object *inputs = arguments->child(1);
    V2K_Object *outputs = arguments->child(2);
    if (memory == nullptr || inputs == nullptr || outputs == nullptr) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PLA_EMPTY, this, name);
        return 0;
    }
    // Set only once the memory has proved usable; while it is null the size comparisons at the end
    // are skipped.
    V2K_Object *dimension = nullptr;
    if (memory->kind() != V2K_ID) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PLA_MEMORY, this, name);
        result = 0;
    } else {
        // The memory's own check comes before its binding is read, and a failure ends the call's
        // check at once.
        if (!memory->check(inTable, inRegion, inAnalog))
            return 0;
        V2K_Binding *binding = V2K_BindingOf(memory);
        auto *dimensions =
            V2K_AsNode(binding != nullptr ? V2K_ArrayDimensionsOf(binding) : nullptr);
        // The memory must be a reg with exactly one array dimension, since that dimension supplies
        // the depth compared below.
        if (binding == nullptr || V2K_BindingTypeCode(binding) != V2K_TYPE_REG ||
            dimensions == nullptr || dimensions->childCount() != 1) {
            V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PLA_MEMORY, this, name);
            result = 0;
        } else {
            dimension = dimensions->child(0);
        }
    }
    if (!inputs->check(inTable, inRegion, inAnalog)) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PLA_SECOND, this, name);
        result = 0;
    }
    // The third argument receives the result, so it is checked as the target of a procedural
    // assignment and not as a value.
    if (!outputs->checkLValue(inTable, REGION_PROCEDURAL | REGION_BLOCK, nullptr, 0, 0, 0)) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PLA_THIRD, this, name);
        result = 0;
    }
    if (dimension == nullptr)
        return result;
    // The word of the memory spans the input terms, its words the output terms.
    if (V2K_DeclaredWidth(V2K_BindingOf(memory)) != primitive_Width(inputs)) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PLA_WIDTH, this, name);
        result = 0;
    }
    // Checked separately from the word width, so a call that is wrong in both gets both messages.
    if (primitive_ArrayWidth(dimension) != primitive_Width(outputs)) {
        V2K_CheckReport(V2K_SEVERITY_ERROR, V2K_CHK_PLA_DEPTH, this, name);
        result = 0;
    }
    return result;
}
