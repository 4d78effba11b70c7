// The checks of references: the shape of the selects written after a name, dotted names, the
// ports a call is checked against, and disable targets.
#pragma once

#include <vector>

class V2K_Binding;
class V2K_Id;
class V2K_Node;
class V2K_PtrArray;
class V2K_SubprogramDecl;
class V2K_SymbolTable;

// A part select ([a:b], [a+:w], [a-:w]) may only be the last select of a name: one before
// another select fails the parse (without a message) and gives 0; otherwise, and for no list, 1.
int V2K_CheckSelectRanges(const V2K_PtrArray *inSelects);

// Binds the parts of the identifier's dotted name when every part is found (first outward from
// the table of the dotted name, then in the scope each part opens, never through an automatic
// subprogram), and gives the dotted name the last part's class, type, direction and signedness.
// Always 0: callers take the name as handled either way.
int V2K_ResolveHierarchicalReference(V2K_Id *ioId);

// One declared name among a subprogram's ports: the kind of its declaration (V2K_INPUT_DECL,
// V2K_OUTPUT_DECL, V2K_INOUT_DECL) and its binding (null for an item without one).
struct V2K_SubprogramPort {
    int declarationKind;
    V2K_Binding *binding;
};
// The subprogram's port names in order: those of its header, or, when it has none there, those
// of its body.
void V2K_SubprogramPorts(const V2K_SubprogramDecl *inSubprogram,
                         std::vector<V2K_SubprogramPort> &ioPorts);

// The target of a disable: a named block, task or function, sought outward when the name was
// not yet classified; anything else is reported as undeclared.
int V2K_CheckDisableOperands(V2K_Node *inDisable, V2K_SymbolTable *inTable, int inRegion);
