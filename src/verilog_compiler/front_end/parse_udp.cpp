// User-defined primitives and specify blocks as the grammar's actions build them: the primitive
// unit, the symbols and edges of its state table, specparams, module paths with their delays,
// pulse-style declarations and timing checks. A malformed table symbol is reported and dropped;
// the parse goes on.
#include <cstring>
#include <vector>

#include "verilog_compiler/front_end/parser.h"
#include "verilog_compiler/front_end/preprocessor.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/tree.h"

namespace {

enum { V2K_MSG_UNEXPECTED_EDGE_DESCRIPTOR = 56 };

// A path delay's first value stands before eleven empty entries; the others follow them.
constexpr size_t kPathDelayEntries = 12;

// The comparison is exact and case counts, so "X0" does not match "x0".
bool udp_IsOneOf(const char *inText, std::initializer_list<const char *> inTexts) {
    for (const char *text : inTexts)
        if (strcmp(inText, text) == 0)
            return true;
    return false;
}

} // namespace

// Completes a primitive and adds it to the library. Its scope must still be open, since the scope
// node is made from mScope before closeScope is called.
void V2K_Parser::closePrimitive(const V2K_SemanticValue &inKeyword, const char *inName,
                                V2K_Object *inAttributes, V2K_Object *inPorts,
                                V2K_ArrayNode *inDeclarations, V2K_Object *inTable) {
    V2K_Binding *binding = unitBinding(BC_PRIMITIVE, inName);
    // Without ports the primitive gets an empty port list instead of null.
    if (inPorts == nullptr)
        inPorts = located(mFactory.createPortList());
    V2K_Object *name = locatedAt(mFactory.createId(binding), inKeyword.line);
    V2K_Object *scope = locatedAt(mFactory.createScope(mScope), inKeyword.line);
    V2K_PrimitiveDecl *primitive =
        mFactory.createPrimitiveDecl(name, inPorts, inAttributes, inDeclarations, inTable, scope);
    setLocation(primitive, inKeyword.file, inKeyword.line);
    const V2K_DirectiveState &directives = V2K_Directives();
    // A default net type set by a directive wins; V2K_NET_DEFAULT means that none is set, and then
    // the session's default is used.
    primitive->setUnitWord(directives.mDefaultNetType != V2K_NET_DEFAULT
                               ? directives.mDefaultNetType
                               : mSession.defaultNetType());
    mPendingCell = false;
    // If the name cannot be claimed, the binding keeps its old declaration, yet the primitive is
    // still added to the library below.
    if (claimName(binding, inName, inKeyword.line))
        binding->setDeclaration(primitive);
    closeScope();
    // Runs after setLocation, because the primitive needs its own location before it can be passed
    // on.
    primitive->propagateLocation();
    mLibrary->addItem(primitive);
}

// Accepts x in either case, stored as lower case, and numbers worth 0 or 1. Anything else is
// reported and gives null.
V2K_Object *V2K_Parser::outputSymbol(const char *inText) {
    char symbol = 0;
    if (strcmp(inText, "x") == 0 || strcmp(inText, "X") == 0) {
        symbol = 'x';
    } else if (inText[0] >= '0' && inText[0] <= '9') {
        // An unsigned number of value 0 or 1, however many digits it is written with.
        size_t zeros = strspn(inText, "0");
        // "00" is all zeros and gives '0'; "001" leaves "1" after the zeros and gives '1'. "10"
        // has no leading zeros and is not "1", so symbol stays 0 and the text is reported below.
        if (inText[zeros] == '\0')
            symbol = '0';
        else if (strcmp(inText + zeros, "1") == 0)
            symbol = '1';
    }
    if (symbol == 0) {
        reportSyntax(inText, currentLine());
        return nullptr;
    }
    return located(mFactory.createTableSymbol(symbol));
}

// A state is exactly one character, passed on as written. A longer text such as "01" is reported
// and gives null.
V2K_Object *V2K_Parser::currentState(const char *inText) {
    if (strlen(inText) != 1) {
        reportSyntax(inText, currentLine());
        return nullptr;
    }
    return located(mFactory.createTableSymbol(inText[0]));
}

// An edge comes in three forms: two texts of one character each, one text of two characters, or a
// single character. The last is read as a change from 0, so "1" gives the edge from '0' to '1'.
V2K_Object *V2K_Parser::tableEdge(const char *inFirst, const char *inSecond) {
    size_t first = strlen(inFirst);
    size_t second = inSecond != nullptr ? strlen(inSecond) : 0;
    if (inSecond != nullptr && first == 1 && second == 1)
        return located(mFactory.createTableEdge(inFirst[0], inSecond[0]));
    if (inSecond == nullptr && first == 2)
        return located(mFactory.createTableEdge(inFirst[0], inFirst[1]));
    if (inSecond == nullptr && first == 1)
        return located(mFactory.createTableEdge('0', inFirst[0]));
    // Names the text that broke the form: for "0" and "12" it is "12", for "01" and "x" it is
    // "01".
    reportSyntax(inSecond != nullptr && first == 1 ? inSecond : inFirst, currentLine());
    return nullptr;
}

// A nonzero code means that the input already is a node; code 0 means plain text with one symbol
// per character, so "01x" adds three. A null node comes from a symbol that was rejected and is
// skipped, but the list exists even then.
V2K_ArrayNode *V2K_Parser::addTableInput(V2K_ArrayNode *ioInputs,
                                         const V2K_SemanticValue &inInput) {
    if (ioInputs == nullptr)
        ioInputs = located(mFactory.createSymEdgeList());
    if (inInput.code != 0) {
        if (inInput.node != nullptr)
            append(ioInputs, inInput.node);
        return ioInputs;
    }
    for (const char *symbol = inInput.text; *symbol != '\0'; symbol++)
        append(ioInputs, located(mFactory.createTableSymbol(*symbol)));
    return ioInputs;
}

V2K_Object *V2K_Parser::specparamAssignment(const char *inName, V2K_Object *inValue,
                                            V2K_Object *inDiscarded) {
    V2K_Binding *binding = localBinding(inName);
    V2K_NoteBindingUse(binding, currentLine());
    V2K_Object *assignment = mFactory.createAssign(mFactory.createId(binding), inValue);
    delete inDiscarded;
    // inDiscarded adds nothing to the tree but decides the place: if there was one and the value
    // has a known line, the assignment takes the value's location. Otherwise it gets the current
    // one.
    if (inDiscarded != nullptr && inValue != nullptr && inValue->line() > 0) {
        assignment->copyLocation(inValue);
        return assignment;
    }
    return located(assignment);
}

// Goes through declaringBinding, so outside a declaration a terminal may resolve to a name of an
// enclosing scope.
V2K_Object *V2K_Parser::specifyTerminal(const char *inName, V2K_PtrArray *inSelects) {
    return selectedReference(declaringBinding(inName), inSelects);
}

V2K_Object *V2K_Parser::terminalDescription(V2K_Object *inTerminal, V2K_Object *inPolarity,
                                            V2K_Object *inData) const {
    return located(mFactory.createSpecifyTermDesc(inTerminal, inPolarity, inData));
}

// Collects all values in one row and takes the children out of inRest before deleting it. If
// inFirst is null, the first child of inRest takes its place.
V2K_Object *V2K_Parser::pathDelay(V2K_Object *inFirst, V2K_ArrayNode *inRest) const {
    std::vector<V2K_Object *> values;
    if (inFirst != nullptr)
        values.push_back(inFirst);
    for (size_t i = 0; i < inRest->childCount(); i++)
        values.push_back(inRest->takeChild(i));
    delete inRest;
    // Needs at least one value, since begin() + 1 is not valid on an empty vector. From a, b and c
    // it makes a, eleven nulls, b, c: 14 entries, of which the first 12 go to createPathDelay and
    // b and c are appended after them.
    values.insert(values.begin() + 1, kPathDelayEntries - 1, nullptr);
    V2K_PathDelay *delay = mFactory.createPathDelay(values.data(), kPathDelayEntries);
    for (size_t i = kPathDelayEntries; i < values.size(); i++)
        delay->append(values[i]);
    return located(delay);
}

V2K_Object *V2K_Parser::stateDependentPath(int inKeyword, V2K_Object *inCondition,
                                           V2K_Object *inPath) const {
    return located(mFactory.createStateDependPathDecl(keyword(inKeyword), inCondition, inPath));
}

// The two pulsestyle keywords share one kind of node; any other keyword is taken as a
// showcancelled declaration.
V2K_Object *V2K_Parser::pulseStyle(int inKeyword, V2K_ArrayNode *inTerminals) const {
    if (inKeyword == V2K_KW_PULSESTYLE_ONEVENT || inKeyword == V2K_KW_PULSESTYLE_ONDETECT)
        return located(mFactory.createPulsestyleDecl(keyword(inKeyword), inTerminals));
    return located(mFactory.createShowcancelledDecl(keyword(inKeyword), inTerminals));
}

// Takes over inName and frees it after the name node has been made.
V2K_Object *V2K_Parser::timingCheck(char *inName, V2K_ArrayNode *inArguments) const {
    V2K_Object *name = mFactory.createName(inName);
    V2K_Free(inName);
    return located(mFactory.createSystemTimingCheck(name, inArguments));
}

V2K_Object *V2K_Parser::timingEvent(V2K_Object *inEdge, V2K_Object *inTerminal,
                                    V2K_Object *inCondition) const {
    V2K_Object *condition =
        inCondition != nullptr ? located(mFactory.createTimingCheckCond(inCondition)) : nullptr;
    V2K_Object *event = mFactory.createTimingCheckEvent(inEdge, inTerminal, condition);
    // Without an edge the event begins with its terminal and so takes the terminal's location,
    // provided that its line is known. With an edge it is placed at the current line.
    if (inEdge == nullptr && inTerminal->line() > 0) {
        event->copyLocation(inTerminal);
        return event;
    }
    return located(event);
}

// Builds the descriptor as a string value from a number, an identifier or both; at least one must
// be given. Unexpected text only causes a warning, and the value is created all the same.
V2K_Object *V2K_Parser::edgeDescriptor(const char *inNumber, const char *inIdentifier) {
    int32_t line = currentLine();
    auto warn = [&](const char *inText) {
        mSession.reportAtCurrentFile(V2K_SEVERITY_WARNING, V2K_MSG_UNEXPECTED_EDGE_DESCRIPTOR, line,
                                     inText);
    };
    // Two characters and the terminator, which the zero initialisation supplies.
    char joined[3] = {};
    const char *text = nullptr;
    if (inNumber != nullptr && inIdentifier != nullptr) {
        if (strlen(inIdentifier) != 1)
            warn(inIdentifier);
        // Only the first characters are joined: "0" and "x" give "0x". With "0" and "xz" there is
        // a warning about "xz", and "0x" is then accepted.
        joined[0] = inNumber[0];
        joined[1] = inIdentifier[0];
        text = joined;
        if (!udp_IsOneOf(text, {"0x", "1x", "0z", "1z"}))
            warn(text);
    } else if (inNumber != nullptr) {
        text = inNumber;
        if (!udp_IsOneOf(text, {"01", "10"}))
            warn(text);
    } else {
        text = inIdentifier;
        if (!udp_IsOneOf(text, {"x0", "x1", "z0", "z1"}))
            warn(text);
    }
    // stringValue frees its argument, so it gets a heap copy; text may point to the local array or
    // to the caller's string.
    return stringValue(V2K_StrDup(text));
}
