// The Verilog-AMS constructs as the grammar's actions build them: natures and disciplines with
// their items, connect rules and connect modules, net discipline and branch declarations,
// analog functions, contributions and indirect branch assignments, analog events and parameter
// value ranges. Natures, disciplines, connect-rule sets and connect modules are named at the
// library level, whatever the scope being read.
#include "verilog_compiler/front_end/parser.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The texts of the messages that name a construct.
constexpr const char *kDisciplineSyntax = "Discipline ";
constexpr const char *kContributionSyntax = "Branch Contribution";
// Shared by indirectAssignment and indirectCall, which pass it to reportSyntax where a token's
// text would otherwise stand.
constexpr const char *kIndirectSyntax = "Indirect branch assignment";

// The argument of the list at the index, taken out of it, or null.
V2K_Object *ams_TakeArgument(V2K_ArrayNode *ioArguments, size_t inIndex) {
    // A missing list and an index past its end both give null, so a call with fewer arguments
    // needs no special case.
    if (ioArguments == nullptr || inIndex >= ioArguments->childCount())
        return nullptr;
    return ioArguments->takeChild(inIndex);
}

} // namespace

// Starts the array when there is none yet. The caller must keep the returned pointer, since it is
// a new one for the first item.
V2K_PtrArray *V2K_Parser::addItem(V2K_PtrArray *ioItems, void *inItem) {
    if (ioItems == nullptr)
        ioItems = new V2K_PtrArray(4);
    ioItems->append(inItem);
    return ioItems;
}

// Finds the name at the outermost table or declares it there. A use that comes before the
// definition therefore creates the binding, and the definition then finds the same one.
V2K_Binding *V2K_Parser::libraryBinding(int inClass, const char *inName) {
    V2K_SymbolTable *library = mScope->outermost();
    V2K_Binding *binding = findOfClass(library, inClass, inName);
    return binding != nullptr ? binding : library->declare(inClass, inName, 0);
}

V2K_Object *V2K_Parser::openNature(int32_t inLine, const char *inName, V2K_Object *inParent) {
    V2K_Binding *binding = libraryBinding(BC_NATURE, inName);
    // The open nature is remembered so that its attributes can be added one by one, and so that
    // the parser's destructor can delete it if the source breaks off.
    mNature = locatedAt(mFactory.createNature(mFactory.createId(binding), inParent), inLine);
    return mNature;
}

void V2K_Parser::addNatureAttribute(const char *inName, V2K_Object *inValue) {
    if (mNature == nullptr || static_cast<V2K_Nature *>(mNature)->addAttribute(inName, inValue))
        return;
    // A second value for the name: the first stays.
    delete inValue;
    // No message is printed here; the cleared flag alone makes the parse end with 0.
    mSession.setParseOk(false);
}

void V2K_Parser::closeNature(V2K_Object *inNature) {
    // Cleared because the node is handed to the library on the next line. Left set, the destructor
    // would delete a node that is in the tree.
    mNature = nullptr;
    mLibrary->addItem(inNature);
}

// Once the binding is in the library table, isDisciplineName answers true for the name, even while
// the items of the discipline are still being read.
V2K_Binding *V2K_Parser::disciplineName(const char *inName) {
    V2K_Binding *binding = libraryBinding(BC_DISCIPLINE, inName);
    binding->setBindingClass(BC_DISCIPLINE);
    return binding;
}

// The keyword is the first child and the nature's id the second. closeDiscipline reads them by
// these positions, so the order must stay the same in both.
V2K_Object *V2K_Parser::natureBinding(int inKeyword, const char *inNature) {
    V2K_Binding *nature = libraryBinding(BC_NATURE, inNature);
    nature->setBindingClass(BC_NATURE);
    return located(mFactory.createNatureBindingInt(keyword(inKeyword), mFactory.createId(nature)));
}

V2K_Object *V2K_Parser::domainBinding(int inKeyword, int32_t inLine) const {
    return locatedAt(mFactory.createDomainBindingInt(keyword(inKeyword)), inLine);
}

// Builds an ordinary assignment to a dotted name, such as flow.abstol = 1u. closeDiscipline tells
// an override from the other items by this node kind.
V2K_Object *V2K_Parser::attributeOverride(const char *inAccess, const char *inAttribute,
                                          int32_t inLine, V2K_Object *inValue) {
    V2K_Object *target = dottedName(startDottedName(inAccess, nullptr, inAttribute, nullptr));
    return assignment(V2K_ASSIGN, inLine, target, inValue);
}

// Sorts the collected items into a potential nature, a flow nature, a domain and a list of
// overrides, then files one discipline in the library. A second potential, flow or domain is a
// syntax error, as is an item of another kind. The item array and what is in it are taken over; a
// null array means a discipline without items.
void V2K_Parser::closeDiscipline(int32_t inLine, V2K_Binding *inName, V2K_PtrArray *inItems) {
    V2K_Object *potential = nullptr;
    V2K_Object *flow = nullptr;
    int domain = V2K_KW_NONE;
    V2K_ArrayNode *overrides = nullptr;
    bool fault = false;
    size_t count = inItems != nullptr ? inItems->count() : 0;
    // Stops at the first fault, since the result is thrown away then. The items not reached are
    // still deleted below.
    for (size_t i = 0; i < count && !fault; i++) {
        auto *item = static_cast<V2K_Object *>(inItems->at(i));
        switch (item->kind()) {
        case V2K_ASSIGN:
            overrides =
                overrides == nullptr ? newList(V2K_ASSIGN_LIST, item) : append(overrides, item);
            // The override now belongs to the list, so its slot is emptied to keep the clean-up
            // loop from deleting it.
            inItems->set(nullptr, i);
            break;
        case V2K_NATURE_BINDING_INT: {
            auto *binding = static_cast<V2K_NatureBindingInt *>(item);
            // The reference picks which of the two variables this item fills: the potential
            // keyword selects potential, any other keyword flow.
            V2K_Object *&slot =
                V2K_KeywordCodeOf(binding->child(0)) == V2K_KW_POTENTIAL ? potential : flow;
            fault = slot != nullptr;
            // The nature's id is taken out of the item, so it survives when the emptied item is
            // deleted below. On a fault it stays inside and goes with the item.
            if (!fault)
                slot = binding->takeChild(1);
            break;
        }
        case V2K_DOMAIN_BINDING_INT:
            // V2K_KW_NONE stands for no domain seen yet. A second domain overwrites the first,
            // which does no harm because the fault discards both.
            fault = domain != V2K_KW_NONE;
            domain = static_cast<V2K_DomainBindingInt *>(item)->getKeywordCode();
            break;
        default:
            fault = true;
            break;
        }
    }
    // Runs on both paths, because bindings and domains have given up their content by now and are
    // not needed in the tree.
    for (size_t i = 0; i < count; i++)
        delete static_cast<V2K_Object *>(inItems->at(i));
    delete inItems;
    // The parts already taken out of the items have no other owner, so they are deleted here. No
    // discipline is filed, but the name's binding stays.
    if (fault) {
        delete potential;
        delete flow;
        delete overrides;
        reportSyntax(kDisciplineSyntax, inLine);
        return;
    }
    V2K_Object *discipline =
        mFactory.createDiscipline(mFactory.createId(inName), potential, flow, domain, overrides);
    mLibrary->addItem(locatedAt(discipline, inLine));
}

// An unknown name is declared at the library level, so a discipline may be referred to before it
// is defined. The use is recorded with the current line only when the caller asks for it.
V2K_Object *V2K_Parser::disciplineReference(const char *inName, bool inNoteUse) {
    V2K_Binding *binding = libraryBinding(BC_DISCIPLINE, inName);
    if (inNoteUse)
        V2K_NoteBindingUse(binding, currentLine());
    return mFactory.createId(binding);
}

V2K_Object *V2K_Parser::connectInsertion(V2K_Object *inModule, V2K_Object *inMode,
                                         V2K_Object *inParameters, int inFirstDirection,
                                         V2K_Object *inFirst, int inSecondDirection,
                                         V2K_Object *inSecond) const {
    return located(mFactory.createConnectInsertion(inModule, inMode, inParameters, inFirstDirection,
                                                   inFirst, inSecondDirection, inSecond));
}

V2K_Object *V2K_Parser::connectResolution(int32_t inLine, V2K_ArrayNode *inDisciplines,
                                          V2K_Object *inResolved) const {
    return locatedAt(mFactory.createConnectResolution(inDisciplines, inResolved), inLine);
}

// The binding is looked up first, so a rule set whose name was already used elsewhere is joined to
// that earlier binding.
void V2K_Parser::closeConnectRules(int32_t inLine, const char *inName, V2K_ArrayNode *inRules) {
    V2K_Binding *binding = libraryBinding(BC_CONNECTRULES, inName);
    mLibrary->addItem(
        locatedAt(mFactory.createConnectSpec(mFactory.createId(binding), inRules), inLine));
}

// Builds the module from the parts the grammar has collected and leaves the module's scope. It
// must be called while that scope is still current, because the node records it.
void V2K_Parser::closeConnectModule(const V2K_SemanticValue &inKeyword, const char *inName,
                                    V2K_Object *inParameters, V2K_Object *inPorts,
                                    V2K_ArrayNode *inItems) {
    V2K_Binding *binding = unitBinding(BC_CONNECTMODULE, inName);
    // Missing parameters or ports become empty lists, so the module is built with both lists
    // present.
    if (inParameters == nullptr)
        inParameters = located(mFactory.createParamDeclList());
    if (inPorts == nullptr)
        inPorts = located(mFactory.createPortList());
    V2K_Module *module = mFactory.createConnectModule(
        mFactory.createId(binding), inParameters, inPorts, inItems, mFactory.createScope(mScope));
    // A connect module is never a cell.
    mPendingCell = false;
    copyTimescaleSettings(module, inKeyword, binding);
    binding->setDeclaration(module);
    // Comes after createScope has been given the module's table; closing earlier would record the
    // enclosing scope instead.
    closeScope();
    // Runs once the module has its children, so that they are there to be reached.
    module->propagateLocation();
    mLibrary->addItem(module);
}

// A name found in no scope is declared as unresolved in the current one, so the call can be built
// before the name is known. The argument list holds the name first and the value second.
V2K_Object *V2K_Parser::driverUpdate(int inCode, const char *inName, V2K_Object *inValue) {
    V2K_Binding *binding = mScope->lookupAny(BC_UNRESOLVED, inName);
    if (binding == nullptr)
        binding = mScope->declare(BC_UNRESOLVED, inName, 0);
    V2K_NoteBindingUse(binding, currentLine());
    V2K_ArrayNode *arguments = newList(V2K_EXPR_LIST, mFactory.createId(binding));
    append(arguments, inValue);
    return located(mFactory.createDriverAccessFunc(inCode, arguments));
}

// The discipline is bound at the library level even when the declaration stands inside a module;
// the nets come in ready made from the grammar.
V2K_Object *V2K_Parser::netDisciplineDeclaration(const char *inDiscipline, V2K_Object *inRange,
                                                 V2K_ArrayNode *inNets) {
    V2K_Binding *discipline = libraryBinding(BC_DISCIPLINE, inDiscipline);
    return located(
        mFactory.createNetDisciplineDecl(mFactory.createId(discipline), inRange, inNets));
}

// Turns a net name into a plain id, or into an array id when selects follow it. In "electrical a,
// b[0:3];" the net a gives an id, and b gives an array id with one dimension.
V2K_Object *V2K_Parser::disciplineNet(const char *inName, V2K_PtrArray *inSelects) {
    // A new array of nets keeps its place in the declaration, where its dimensions are.
    V2K_Binding *binding = mScope->lookupAny(BC_UNRESOLVED, inName);
    if (binding == nullptr)
        binding = mScope->declare(BC_UNRESOLVED, inName, inSelects != nullptr ? 1 : 0);
    if (inSelects == nullptr)
        return mFactory.createId(binding);
    // An array of nets: its dimensions are the selects.
    V2K_ArrayNode *dimensions = newList(V2K_RANGE_LIST);
    for (size_t i = 0; i < inSelects->count(); i++)
        append(dimensions, static_cast<V2K_Object *>(inSelects->at(i)));
    // Deletes the array alone; the selects in it now belong to the list of dimensions.
    delete inSelects;
    return located(mFactory.createArrayId(mFactory.createId(binding), dimensions));
}

V2K_Object *V2K_Parser::branchTerminal(const char *inName, V2K_PtrArray *inSelects) {
    // Looks the name up with lookupInUnit, where disciplineNet uses lookupAny. A name not found is
    // declared as unresolved in the current scope, to be settled later.
    V2K_Binding *binding = mScope->lookupInUnit(BC_UNRESOLVED, inName);
    if (binding == nullptr)
        binding = mScope->declare(BC_UNRESOLVED, inName, 0);
    V2K_NoteBindingUse(binding, currentLine());
    return selectedReference(binding, inSelects);
}

V2K_Object *V2K_Parser::branchItem(V2K_Object *inFirst, V2K_Object *inSecond, const char *inName) {
    return located(mFactory.createBranchDeclItemInt(inFirst, inSecond, declaredVariable(inName)));
}

// Adds a further name to a branch declaration, as b2 in "branch (p, n) b1, b2;". The terminals
// were written once, but every item has its own, so they are copied from the item before. The
// array must already hold an item, because the index of the last one is the count less one.
V2K_PtrArray *V2K_Parser::addBranchName(V2K_PtrArray *ioItems, const char *inName) {
    auto *before = static_cast<V2K_BranchDeclItemInt *>(ioItems->at(ioItems->count() - 1));
    V2K_CopyMap map(V2K_IdentityEqual, V2K_IdentityHash, 1);
    // A missing terminal stays null in the copy, so a branch with one terminal keeps that form for
    // its later names.
    V2K_Object *first = before->child(0) != nullptr ? before->child(0)->clone(&map) : nullptr;
    V2K_Object *second = before->child(1) != nullptr ? before->child(1)->clone(&map) : nullptr;
    return addItem(ioItems, branchItem(first, second, inName));
}

// Unlike natures and connect modules, the function is not filed in the library but returned to the
// grammar. As there, the scope must still be open, since the node records it before closeScope
// leaves it.
V2K_Object *V2K_Parser::closeAnalogFunction(const V2K_SemanticValue &inKeyword, int inTypeCode,
                                            V2K_Binding *inName, V2K_ArrayNode *inItems,
                                            V2K_Object *inBody) {
    V2K_Object *node = mFactory.createAnalogFuncDecl(inTypeCode, mFactory.createId(inName), inItems,
                                                     inBody, mFactory.createScope(mScope));
    // Placed at the keyword that began the function, as the scanner has moved past the body by
    // now.
    setLocation(node, inKeyword.file, inKeyword.line);
    inName->setDeclaration(node);
    closeScope();
    return node;
}

V2K_Object *V2K_Parser::rangedParameter(const char *inName, V2K_Object *inValue,
                                        V2K_ArrayNode *inRanges) {
    // A Verilog-AMS form: reported outside that mode, but built all the same.
    if (!mSession.isAmsMode())
        mSession.reportAtCurrentFile(V2K_SEVERITY_ERROR, V2K_MSG_ILLEGAL_SYNTAX, currentLine(),
                                     "Parameter");
    // The parameter's name is declared here, after its value and ranges have been read.
    return located(mFactory.createParamDeclInit(declaredVariable(inName), inValue, inRanges));
}

V2K_Object *V2K_Parser::excludeRange(V2K_Object *inLow, V2K_Object *inHigh, int inLowOpen,
                                     int inHighOpen) const {
    return located(mFactory.createExcludeRange(inLow, inHigh, inLowOpen, inHighOpen));
}

// Negative infinity is a unary minus over the keyword node, so code that reads range ends must
// expect this form and not a number.
V2K_Object *V2K_Parser::minusInfinity() const {
    return located(mFactory.createUnarySub(keyword(V2K_KW_INFINITY), nullptr));
}

// Rebuilds a parsed name and its argument list as an access function call and takes over both. The
// new id is made from the name's text and not from a binding.
V2K_Object *V2K_Parser::accessCall(V2K_Object *inName, V2K_ArrayNode *inArguments) {
    const char *text = V2K_NameOf(inName);
    // Made before inName is deleted, since the text may belong to that object.
    V2K_Object *name = mFactory.createId(text != nullptr ? text : "");
    delete inName;
    // Arguments beyond the second are dropped.
    V2K_Object *first = ams_TakeArgument(inArguments, 0);
    // Index 1 still means the second argument, so taking out the first must not shift the others.
    V2K_Object *second = ams_TakeArgument(inArguments, 1);
    // Deletes the list with the arguments left in it; the two taken out above are no longer part
    // of it.
    delete inArguments;
    return located(mFactory.createAccessFuncCall(name, first, second));
}

V2K_Object *V2K_Parser::contribution(V2K_Object *inName, V2K_ArrayNode *inArguments,
                                     V2K_Object *inValue) {
    V2K_Object *call = accessCall(inName, inArguments);
    // The name is child 0, so child 1 is the first argument. A call without one, as in "V() <+
    // 1;", is reported, yet the node is still built so that the parse can go on.
    if (static_cast<V2K_Node *>(call)->childOrNull(1) == nullptr)
        reportSyntax(kContributionSyntax, call->line());
    return locatedAt(mFactory.createBranchContribution(call, inValue), call->line());
}

// In "V(out): V(in) == 0;" the target is V(out), and the rest becomes an equality with V(in) on
// the left and 0 on the right. The target must have an argument, as in a contribution.
V2K_Object *V2K_Parser::indirectAssignment(V2K_Object *inName, V2K_ArrayNode *inArguments,
                                           V2K_Object *inCall, V2K_Object *inValue) {
    V2K_Object *target = accessCall(inName, inArguments);
    if (static_cast<V2K_Node *>(target)->childOrNull(1) == nullptr)
        reportSyntax(kIndirectSyntax, target->line());
    V2K_Object *equation = binary(V2K_LOGEQUALITY, inCall, nullptr, inValue);
    return locatedAt(mFactory.createIndirectAssign(target, equation), target->line());
}

V2K_Object *V2K_Parser::indirectCall(V2K_Object *inName, V2K_ArrayNode *inArguments) {
    // Counted before accessCall, which deletes the list and drops arguments beyond the second.
    // Afterwards a call with three could not be told from one with two.
    size_t count = inArguments != nullptr ? inArguments->childCount() : 0;
    V2K_Object *call = accessCall(inName, inArguments);
    // One or two arguments pass; none, a missing list, or three and more are reported. The call is
    // returned either way.
    if (count == 0 || count > 2)
        reportSyntax(kIndirectSyntax, call->line());
    return call;
}

// The event is kept as a keyword node with its arguments beside it, so its kind is read from that
// keyword.
V2K_Object *V2K_Parser::analogEvent(int inKeyword, V2K_Object *inArguments) const {
    return located(mFactory.createAnalogEventExpr(keyword(inKeyword), inArguments));
}
