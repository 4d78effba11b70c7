// The parse of the session's queued design files into its current library, and what the
// grammar's actions share: the token values, the syntax-error report, locations, scopes and the
// lists the rules collect.
#include "verilog_compiler/front_end/parse.h"

#include "verilog_compiler/front_end/lexer.h"
#include "verilog_compiler/front_end/parser.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/tree.h"

// Runs the grammar over a session's source and supplies the helpers its actions share. The free
// functions have no parser argument, so they reach the live parser through this pointer, which the
// constructor sets and the destructor clears; one parser can be live at a time. Tokens pass
// through lex, which turns scanner values into semantic values, and the actions then build lists
// and move the current scope. Syntax errors clear the session's parse flag, from which
// V2K_ParseFile takes its result.
V2K_Parser *V2K_Parser::sCurrent = nullptr;

namespace {

// A name that the library level holds as a discipline is scanned as a discipline name.
bool parse_IsDisciplineName(const char *inName) {
    V2K_Parser *parser = V2K_Parser::current();
    return parser != nullptr && parser->isDisciplineName(inName);
}

} // namespace

// Needs a current library, because the parser uses it without a check. The result comes from the
// session's flag and not from parseSource, so an error the grammar recovered from still gives 0.
int V2K_ParseFile(V2K_Session &ioSession) {
    if (ioSession.currentLibrary() == nullptr || !V2K_BeginScan(ioSession))
        return 0;
    {
        // The inner block destroys the parser, and with it the discipline test, before the scan is
        // ended.
        V2K_Parser parser(ioSession);
        parser.parseSource();
    }
    V2K_EndScan();
    return ioSession.parseOk() ? 1 : 0;
}

// Returns 1, the failure value of a generated parser, when no parser is live.
int V2K_ParseSource() {
    V2K_Parser *parser = V2K_Parser::current();
    return parser != nullptr ? parser->parseSource() : 1;
}

// The grammar's own message is ignored; the report shows the scanner's current text and line
// instead.
int V2K_ParseError(const char *) {
    if (V2K_Parser *parser = V2K_Parser::current())
        parser->reportSyntax(V2K_LexText(), V2K_LexLine());
    return 1;
}

void V2K_BeginDeclaration() {
    if (V2K_Parser *parser = V2K_Parser::current())
        parser->beginDeclaration();
}

void V2K_EndDeclaration() {
    if (V2K_Parser *parser = V2K_Parser::current())
        parser->endDeclaration();
}

int V2K_InDeclaration() {
    V2K_Parser *parser = V2K_Parser::current();
    return parser != nullptr && parser->inDeclaration() ? 1 : 0;
}

V2K_Parser::V2K_Parser(V2K_Session &ioSession)
    : mSession(ioSession), mFactory(*ioSession.factory()), mLibrary(ioSession.currentLibrary()) {
    sCurrent = this;
    // Only Verilog-AMS declares disciplines.
    if (mSession.isAmsMode())
        V2K_SetDisciplineTest(parse_IsDisciplineName);
}

V2K_Parser::~V2K_Parser() {
    // A nature that a syntax error cut short was never filed.
    delete mNature;
    // Takes the test back from the scanner so that it does not outlast the parser it asks.
    V2K_SetDisciplineTest(nullptr);
    sCurrent = nullptr;
}

// Searches the outermost table, where libraryBinding declares disciplines, so the answer does not
// depend on the scope being read.
bool V2K_Parser::isDisciplineName(const char *inName) const {
    V2K_SymbolTable *library = mLibrary->getSymbolTable()->outermost();
    return findOfClass(library, BC_DISCIPLINE, inName) != nullptr;
}

int V2K_Parser::lex(V2K_SemanticValue *outValue) {
    V2K_TokenValue token;
    // Seeds the token with the previous text, so a token for which the scanner sets no text hands
    // that text on.
    token.mText = mLastToken.text;
    int code = V2K_Lex(&token);
    // A token that carries nothing leaves the first word as the token before it set it.
    mLastToken = {};
    switch (V2K_TokenValueOf(code)) {
    case V2K_TokenValueKind::LINE:
        mLastToken.number = token.mLine;
        mLastToken.line = token.mLine;
        break;
    case V2K_TokenValueKind::FUNCTION:
        mLastToken.number = token.mFunction;
        break;
    case V2K_TokenValueKind::LINES:
        mLastToken.array = token.mLines;
        break;
    default:
        mLastToken.text = token.mText;
        break;
    }
    *outValue = mLastToken;
    return code;
}

// Besides printing, this clears the parse flag, so the whole parse ends with 0 even if the grammar
// reads on.
void V2K_Parser::reportSyntax(const char *inText, int32_t inLine) {
    mSession.reportAtCurrentFile(V2K_SEVERITY_ERROR, V2K_MSG_ILLEGAL_SYNTAX, inLine, inText);
    mSession.setParseOk(false);
}

int32_t V2K_Parser::currentLine() const {
    return V2K_LexLine();
}

int32_t V2K_Parser::currentFile() const {
    return mSession.currentFile();
}

// A node takes file and line, while a select that is not a node takes the line alone. Other
// objects and null are passed over without effect.
void V2K_Parser::setLocation(V2K_Object *inNode, int32_t inFile, int32_t inLine) {
    if (V2K_Node *node = V2K_AsNode(inNode))
        node->setLocation(inFile, inLine);
    else if (inNode != nullptr && inNode->kind() == V2K_SELECT)
        inNode->setLine(inLine);
}

// Records the file along with the line, so a construct that is finished later can still be placed
// where its keyword stood.
V2K_SemanticValue V2K_Parser::keywordAt(int32_t inLine, int32_t inCode) const {
    V2K_SemanticValue value = {};
    value.line = inLine;
    value.file = currentFile();
    value.code = inCode;
    return value;
}

// Puts the scope back to the library's own table and clears the declaration flag, so nothing is
// left over from a source that was cut short.
void V2K_Parser::beginSource() {
    mScope = mLibrary->getSymbolTable();
    mInDeclaration = false;
}

void V2K_Parser::openScope(int inKind) {
    mScope = mScope->createChild(inKind);
}

// At the outermost table there is no parent and the scope stays, so a surplus close cannot make it
// null.
void V2K_Parser::closeScope() {
    if (V2K_SymbolTable *parent = mScope->getParent())
        mScope = parent;
}

// Maps a list kind to its factory call and gives the new list a location. A kind added to the
// grammar needs a case here.
V2K_ArrayNode *V2K_Parser::newList(int inKind) const {
    V2K_ArrayNode *list = nullptr;
    switch (inKind) {
    case V2K_PORT_LIST:
        list = mFactory.createPortList();
        break;
    case V2K_PORT_DEF_LIST:
        list = mFactory.createPortDefList();
        break;
    case V2K_DECL_LIST:
        list = mFactory.createDeclList();
        break;
    case V2K_ID_LIST:
        list = mFactory.createIdList();
        break;
    case V2K_ASSIGN_LIST:
        list = mFactory.createAssignList();
        break;
    case V2K_MODULE_ITEM_LIST:
        list = mFactory.createModuleItemList();
        break;
    case V2K_EXPR_LIST:
        list = mFactory.createExprList();
        break;
    case V2K_PARAM_DECL_LIST:
        list = mFactory.createParamDeclList();
        break;
    case V2K_TASK_FUNCTION_DECL_LIST:
        list = mFactory.createTaskFunctionDeclList();
        break;
    case V2K_RANGE_LIST:
        list = mFactory.createRangeList();
        break;
    case V2K_STMT_LIST:
        list = mFactory.createStmtList();
        break;
    case V2K_GENERATE_ITEM_LIST:
        list = mFactory.createGenerateItemList();
        break;
    case V2K_NAMED_PARAM_ASSIGN_LIST:
        list = mFactory.createNamedParamAssignList();
        break;
    case V2K_POS_PARAM_ASSIGN_LIST:
        list = mFactory.createPosParamAssignList();
        break;
    case V2K_NAMED_PORT_CONN_LIST:
        list = mFactory.createNamedPortConnList();
        break;
    case V2K_POS_PORT_CONN_LIST:
        list = mFactory.createPosPortConnList();
        break;
    case V2K_INSTANCE_LIST_INT:
        list = mFactory.createInstanceListInt();
        break;
    case V2K_CASE_ITEM_LIST:
        list = mFactory.createCaseItemList();
        break;
    case V2K_EVENT_EXPR_LIST:
        list = mFactory.createEventExprList();
        break;
    case V2K_ATTR_SPEC_LIST:
        list = mFactory.createAttrSpecList();
        break;
    case V2K_CONNECT_SPEC_ITEM_LIST:
        list = mFactory.createConnectSpecItemList();
        break;
    case V2K_SPECIFY_ITEM_LIST:
        list = mFactory.createSpecifyItemList();
        break;
    case V2K_PATH_LIST:
        list = mFactory.createPathList();
        break;
    default:
        // An unknown kind is an internal error, but the caller still gets a list it can append to.
        V2K_ReportInternal(nullptr);
        list = mFactory.createExprList();
        break;
    }
    return located(list);
}

V2K_ArrayNode *V2K_Parser::newList(int inKind, V2K_Object *inFirst) const {
    return append(newList(inKind), inFirst);
}

// Returns the list it was given, so that calls can be nested in an action.
V2K_ArrayNode *V2K_Parser::append(V2K_ArrayNode *ioList, V2K_Object *inItem) {
    ioList->append(inItem);
    return ioList;
}

V2K_PtrArray *V2K_Parser::newArray(void *inFirst) const {
    auto *array = new V2K_PtrArray(2);
    array->append(inFirst);
    return array;
}

// Takes over the attributes in every case: the item keeps them or they are deleted here. The
// caller must not use them afterwards except through the item.
V2K_Object *V2K_Parser::attach(V2K_Object *ioItem, V2K_Object *inAttributes) {
    if (inAttributes == nullptr)
        return ioItem;
    if (ioItem != nullptr)
        ioItem->setAttributes(inAttributes);
    // Asking the item back shows whether it kept the attributes. One that did not store them, or a
    // missing item, leaves them without an owner.
    if (ioItem == nullptr || ioItem->getAttributes() != inAttributes)
        delete inAttributes;
    return ioItem;
}

V2K_Object *V2K_Parser::keyword(int inCode) const {
    return mFactory.createKeyword(inCode);
}
