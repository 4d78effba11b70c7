// Names as the parser binds them while it reads: declaring identifiers, declared variables and
// local identifiers of declarations, and the references of expressions and targets, simple or
// dotted. Every name the parser meets is entered in a symbol table unclassified; the checks
// classify it later.
#include "verilog_compiler/front_end/parser.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/text_sinks.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// A null select is given kind -1 and so counts as no range, which spares callers a null test.
bool names_IsRange(const V2K_Object *inSelect) {
    int kind = inSelect != nullptr ? inSelect->kind() : -1;
    return kind == V2K_RANGE || kind == V2K_ADDCOLON_RANGE || kind == V2K_SUBCOLON_RANGE;
}

} // namespace

// Does nothing for a null binding, without a session or for a plain name, so callers can pass
// whatever binding they have. The downcast relies on the isHierarchical test before it.
void V2K_NoteBindingUse(V2K_Binding *inBinding, int32_t inLine) {
    V2K_Session *session = V2K_GetSession();
    // Only a dotted name keeps where it is used: its messages point there.
    if (inBinding != nullptr && session != nullptr && inBinding->isHierarchical())
        static_cast<V2K_HierarchicalBinding *>(inBinding)->setUseLocation(session->currentFile(),
                                                                          inLine);
}

// Inside a declaration only the current scope is searched, so a declared name hides an equal name
// further out instead of reusing its binding. Elsewhere a name that is already known in an outer
// scope is reused. If the search finds nothing, the name is entered in the current scope.
V2K_Binding *V2K_Parser::declaringBinding(const char *inName) {
    V2K_Binding *binding = mInDeclaration ? mScope->findLocal(BC_UNRESOLVED, inName)
                                          : mScope->lookupAny(BC_UNRESOLVED, inName);
    return binding != nullptr ? binding : mScope->declare(BC_UNRESOLVED, inName, 0);
}

V2K_Object *V2K_Parser::declaringIdentifier(const char *inName) {
    return mFactory.createId(declaringBinding(inName));
}

// Searches the current scope alone whatever mInDeclaration says, which is how it differs from
// declaringBinding. Subprogram names, ports and specparams depend on this.
V2K_Binding *V2K_Parser::localBinding(const char *inName) {
    V2K_Binding *binding = mScope->findLocal(BC_UNRESOLVED, inName);
    return binding != nullptr ? binding : mScope->declare(BC_UNRESOLVED, inName, 0);
}

// Outside a declaration there is no search at all and the name goes straight to declare. Inside
// one, an entry already in this scope is reused, so a port that is declared again as a variable
// shares one binding.
V2K_Object *V2K_Parser::declaredVariable(const char *inName) {
    V2K_Binding *binding = mInDeclaration ? mScope->findLocal(BC_UNRESOLVED, inName) : nullptr;
    if (binding == nullptr)
        binding = mScope->declare(BC_UNRESOLVED, inName, 0);
    return mFactory.createId(binding);
}

V2K_Object *V2K_Parser::initialisedVariable(const char *inName, V2K_Object *inValue) {
    return located(mFactory.createAssign(declaredVariable(inName), inValue));
}

V2K_Object *V2K_Parser::arrayVariable(const char *inName, V2K_ArrayNode *inDimensions) {
    // An array's binding keeps its position in the declaration's list.
    V2K_Binding *binding = mInDeclaration ? mScope->findLocal(BC_UNRESOLVED, inName) : nullptr;
    if (binding == nullptr)
        binding = mScope->declare(BC_UNRESOLVED, inName, 1);
    return located(mFactory.createArrayId(mFactory.createId(binding), inDimensions));
}

// Arrays must be added through here to learn their position. The index is the count before the
// append, so in "reg a, m [0:3]" the array m gets index 1.
void V2K_Parser::addDeclaredItem(V2K_ArrayNode *ioList, V2K_Object *inItem) const {
    if (inItem != nullptr && inItem->kind() == V2K_ARRAY_ID) {
        auto *indexed =
            dynamic_cast<V2K_IndexedBinding *>(static_cast<V2K_ArrayId *>(inItem)->getBinding());
        // A name bound earlier may have a binding of another class. The dynamic_cast then gives
        // null and no index is stored.
        if (indexed != nullptr)
            indexed->setIndex(static_cast<int32_t>(ioList->childCount()));
    }
    ioList->append(inItem);
}

V2K_PtrArray *V2K_Parser::addSelect(V2K_PtrArray *ioSelects, V2K_Object *inSelect) const {
    if (ioSelects == nullptr)
        return newArray(inSelect);
    ioSelects->append(inSelect);
    return ioSelects;
}

// Uses up inSelects: the array is deleted here, so the caller must not touch it afterwards. Null
// means a bare name, whose line is left as createReference set it.
V2K_Object *V2K_Parser::selectedReference(V2K_Binding *inBinding, V2K_PtrArray *inSelects) {
    V2K_CheckSelectRanges(inSelects);
    V2K_Object *reference = mFactory.createReference(inBinding, inSelects);
    if (inSelects != nullptr) {
        reference->setLine(currentLine());
        delete inSelects;
    }
    return reference;
}

V2K_Object *V2K_Parser::simpleName(const char *inName, V2K_PtrArray *inSelects) {
    // A name that no scope knows yet is declared where it is used.
    V2K_Binding *binding = mScope->lookupAny(BC_UNRESOLVED, inName);
    if (binding == nullptr)
        binding = mScope->declare(BC_UNRESOLVED, inName, 0);
    return selectedReference(binding, inSelects);
}

// A dotted name is collected as name texts and select lists, in pairs, until it ends.
V2K_PtrArray *V2K_Parser::startDottedName(const char *inFirst, V2K_PtrArray *inFirstSelects,
                                          const char *inSecond, V2K_PtrArray *inSecondSelects) {
    auto *components = new V2K_PtrArray(8);
    addNameComponent(components, inFirst, inFirstSelects);
    addNameComponent(components, inSecond, inSecondSelects);
    return components;
}

// Appends exactly two entries, even when there are no selects, because dottedName finds names at
// even and selects at odd positions. The name text is not copied here, so it must stay valid until
// dottedName has read it.
void V2K_Parser::addNameComponent(V2K_PtrArray *ioComponents, const char *inName,
                                  V2K_PtrArray *inSelects) {
    V2K_CheckSelectRanges(inSelects);
    ioComponents->append(const_cast<char *>(inName));
    ioComponents->append(inSelects);
}

// Turns the collected pairs into one reference and deletes them. For "a.b[1].c[2]" there are three
// pairs: a becomes a reference, b[1] a select and c a bare select. These three form the path, and
// [2] is then applied to the reference to that path.
V2K_Object *V2K_Parser::dottedName(V2K_PtrArray *inComponents) {
    // startDottedName stores two pairs at once, so the count is at least 2. The accesses at count
    // - 1 below need it to be above zero.
    size_t count = inComponents->count() / 2;
    auto nameAt = [&](size_t i) { return static_cast<const char *>(inComponents->at(2 * i)); };
    auto selectsAt = [&](size_t i) {
        return static_cast<V2K_PtrArray *>(inComponents->at(2 * i + 1));
    };
    int32_t line = currentLine();
    auto *parts = new V2K_PtrArray(count);
    for (size_t i = 0; i + 1 < count; i++) {
        V2K_PtrArray *selects = selectsAt(i);
        V2K_Object *part = nullptr;
        if (i == 0) {
            // The first part is bound when a scope knows it; the others wait for the checks.
            V2K_Binding *binding = mScope->lookupAny(BC_UNRESOLVED, nameAt(0));
            part = binding != nullptr ? mFactory.createReference(binding, selects)
                                      : mFactory.createReference(nameAt(0), selects);
        } else {
            part = mFactory.createSelect(nameAt(i), selects);
        }
        part->setLine(line);
        parts->append(part);
        bool partSelect = false;
        for (size_t j = 0; selects != nullptr && j < selects->count(); j++)
            partSelect = partSelect || names_IsRange(static_cast<V2K_Object *>(selects->at(j)));
        // Only the last component may select a range. In "a[3:0].b" the range stands on an inner
        // part, so an error with the text of that part is reported and the parse is marked as
        // failed. The part stays in the path, and reading goes on.
        if (partSelect) {
            V2K_StringSink text;
            part->write(text, 0);
            mSession.reportAtCurrentFile(V2K_SEVERITY_ERROR, V2K_MSG_ILLEGAL_HIER_INDEX, line,
                                         text.text() != nullptr ? text.text() : nameAt(i));
            mSession.setParseOk(false);
        }
        delete selects;
    }
    // The last part is a bare name: its selects select from the whole reference.
    V2K_Object *last = mFactory.createSelect(nameAt(count - 1), nullptr);
    last->setLine(line);
    parts->append(last);
    V2K_Binding *path = mScope->makeHierarchicalBinding(parts);
    mScope->insertEntry(path);
    // The path is a hierarchical binding, so this call stores the file and line of the use for
    // later messages.
    V2K_NoteBindingUse(path, line);
    V2K_PtrArray *selects = selectsAt(count - 1);
    V2K_Object *reference = mFactory.createReference(path, selects);
    if (selects != nullptr)
        reference->setLine(line);
    delete selects;
    delete parts;
    delete inComponents;
    return reference;
}

// A port is bound in the current scope only. An equal name in an outer scope is not picked up, as
// simpleName would do.
V2K_Object *V2K_Parser::portReference(const char *inName, V2K_PtrArray *inSelects) {
    V2K_Binding *binding = localBinding(inName);
    V2K_NoteBindingUse(binding, currentLine());
    return selectedReference(binding, inSelects);
}

// Attribute names are entered without any search and with BC_NOT_SOUGHT instead of BC_UNRESOLVED,
// so this function does not tie them to a variable of the same name.
V2K_Object *V2K_Parser::attributeSpec(const char *inName, V2K_Object *inValue) {
    V2K_Object *name = mFactory.createId(mScope->declare(BC_NOT_SOUGHT, inName, 0));
    return located(inValue != nullptr ? mFactory.createAttrSpec(name, inValue)
                                      : mFactory.createAttrSpec(name));
}
