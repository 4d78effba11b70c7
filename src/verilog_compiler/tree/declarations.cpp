// Declarations, ranges, tasks and functions, attributes.
#include "verilog_compiler/tree/declarations.h"

#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/bindings.h"
#include "verilog_compiler/tree/factory.h"
#include "verilog_compiler/tree/statements.h"
#include "verilog_compiler/tree/values.h"

namespace {

// A task's or function's body as a block that carries the body's own file and line.
V2K_Object *declarations_WrapBody(V2K_Object *inBody, int32_t inLine) {
    V2K_Object *block = V2K_WrapBody(inBody, inLine);
    // Getting the body itself back means that no block was added and its location already stands;
    // a null body has no location to copy.
    if (block != inBody && inBody != nullptr) {
        // Child 3 of the new block gets the body's location as well as the block itself, so that
        // neither keeps the 0 passed in.
        static_cast<V2K_Node *>(block)->childOrNull(3)->copyLocation(inBody);
        block->copyLocation(inBody);
    }
    return block;
}

} // namespace

// Packs the flag and the code into one word: type code 5 with signed set gives 1 | (5 << 1) = 11,
// and typeCode() reads back (11 >> 1) & 0x3F = 5. The mask keeps codes within 0 to 63, so bit 7
// starts clear until markImpliedRange() sets it.
V2K_Declaration::V2K_Declaration(int inTypeCode, int inSigned,
                                 std::initializer_list<V2K_Object *> inChildren)
    : V2K_ArrayNode(inChildren.size()),
      mWord((inSigned != 0 ? 1u : 0u) | ((static_cast<uint32_t>(inTypeCode) & 0x3F) << 1)) {
    // Absent parts are appended as null too, because the getters of the derived classes read fixed
    // positions.
    for (V2K_Object *item : inChildren)
        append(item);
}

V2K_Declaration::~V2K_Declaration() {
    // The attribute instance is held outside the child list, so it needs its own release.
    release(mAttributes);
}

void V2K_Declaration::setAttributes(V2K_Object *inAttributes) {
    replaceOwned(mAttributes, inAttributes);
}

// Fallback for kinds that don't override it: the call is reported and the range is still released,
// since the caller has handed it over.
void V2K_Declaration::setImpliedRange(V2K_Object *inRange) {
    V2K_ReportInternal(this);
    release(inRange);
}

V2K_Decl::V2K_Decl(int inTypeCode, V2K_Object *inStrength, V2K_Object *inKeyword, int inSigned,
                   V2K_Object *inRange, V2K_Object *inDelay, V2K_Object *inAttributes,
                   V2K_Object *inItems)
    : V2K_Declaration(inTypeCode, inSigned, {inStrength, inKeyword, inRange, inDelay, inItems}) {
    // Attributes go to the base's own field, not among the children, so they don't shift the item
    // list from index 4.
    setAttributes(inAttributes);
}

V2K_Range::V2K_Range(int32_t inLeft, int32_t inRight) {
    V2K_NodeFactory &factory = V2K_Factory();
    setMembers({factory.createValue(new V2K_IntegerValue(inLeft)),
                factory.createValue(new V2K_IntegerValue(inRight))});
}

// Each end needs a node of its own, hence the copy. With both flags 0 the ends are included, so a
// value of 5 gives the range 5 to 5, which holds just 5.
V2K_ExcludeRange::V2K_ExcludeRange(V2K_Object *inValue)
    : V2K_ValueRange(inValue, inValue != nullptr ? inValue->deepCopy() : nullptr, 0, 0) {}

V2K_SubprogramDecl::V2K_SubprogramDecl(std::initializer_list<V2K_Object *> inChildren)
    : V2K_ScopeNode(inChildren.size()) {
    for (V2K_Object *item : inChildren)
        append(item);
    // The derived part doesn't exist yet here and nameIndex() is still pure virtual, so
    // registration must not ask for the name or ports.
    if (V2K_Session *session = V2K_GetSession())
        session->addPendingCheck(this);
}

// Takes the node off the pending checks so that the session keeps no pointer to a deleted one. The
// derived part is already gone, so nameIndex() can't be used here either.
V2K_SubprogramDecl::~V2K_SubprogramDecl() {
    if (V2K_Session *session = V2K_GetSession())
        session->removePendingCheck(this);
}

const char *V2K_SubprogramDecl::getName() const {
    V2K_Binding *binding = getNameBinding();
    return binding != nullptr ? binding->name() : nullptr;
}

// A task that isn't automatic keeps a null at child 0, which holds the name at index 1, the body
// at 5 and the scope at 1 + 5 = 6.
V2K_TaskDecl::V2K_TaskDecl(int inAutomatic, V2K_Object *inName, V2K_Object *inPorts,
                           V2K_Object *inAttributes, V2K_Object *inDeclarations, V2K_Object *inBody,
                           V2K_Object *inScope)
    : V2K_SubprogramDecl(
          {inAutomatic != 0 ? V2K_Factory().createKeyword(V2K_KW_AUTOMATIC) : nullptr, inName,
           inPorts, inAttributes, inDeclarations, declarations_WrapBody(inBody, 0), inScope}) {}

// Three more leading children than a task put the name at index 4, the body at 8 and the scope at
// 4 + 5 = 9.
V2K_FunctionDecl::V2K_FunctionDecl(int inAutomatic, int inTypeCode, int inSigned,
                                   V2K_Object *inRange, V2K_Object *inName, V2K_Object *inPorts,
                                   V2K_Object *inAttributes, V2K_Object *inDeclarations,
                                   V2K_Object *inBody, V2K_Object *inScope)
    : V2K_Sized({inAutomatic != 0 ? V2K_Factory().createKeyword(V2K_KW_AUTOMATIC) : nullptr,
                 V2K_MakeTypeKeyword(inTypeCode), V2K_MakeSignedKeyword(inSigned), inRange, inName,
                 inPorts, inAttributes, inDeclarations, declarations_WrapBody(inBody, 0),
                 inScope}) {
    setSigned(inSigned);
}

V2K_Object *V2K_MakeTypeKeyword(int inTypeCode) {
    // A negative result marks a type code without a keyword.
    int keyword = V2K_TypeCodeToKeyword(inTypeCode);
    return keyword >= 0 ? V2K_Factory().createKeyword(keyword) : nullptr;
}

V2K_Object *V2K_MakeSignedKeyword(int inSigned) {
    return inSigned != 0 ? V2K_Factory().createKeyword(V2K_KW_SIGNED) : nullptr;
}

V2K_Binding *V2K_AttrSpec::getAttributeBinding() const {
    V2K_Object *name = child(0);
    // For name = value the single child is the assignment, with the name at its child 0 and the
    // value at child 1; otherwise the child is the name itself.
    if (name != nullptr && name->kind() == V2K_ASSIGN)
        return V2K_BindingOf(static_cast<V2K_Node *>(name)->child(0));
    return V2K_BindingOf(name);
}

// Null when the attribute is a bare name without an assignment.
V2K_Object *V2K_AttrSpec::getAttributeValue() const {
    V2K_Object *name = child(0);
    return name != nullptr && name->kind() == V2K_ASSIGN ? static_cast<V2K_Node *>(name)->child(1)
                                                         : nullptr;
}
