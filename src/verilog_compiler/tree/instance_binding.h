// Binding module instantiations to the design units they name, and the legality of what is
// connected to output and inout ports.
#pragma once

class V2K_Binding;
class V2K_Lib;
class V2K_Object;
class V2K_PtrArray;
class V2K_SymbolTable;

// Binds the unbound instantiations under the node. The unit is sought in the preferred library
// when given, else in the listed libraries, else in the table, then in every library of the
// root; an instantiation found nowhere stays unbound without a message. 0 when a binding failed.
int V2K_BindInstantiation(V2K_Object *inNode, V2K_SymbolTable *inTable,
                          const V2K_PtrArray *inLibraries, V2K_Lib *inPreferred);

// 1 when the expression may drive an output or inout port: an identifier, a select, or a
// concatenation of them; a register variable is warned about.
int V2K_CheckOutputConnection(V2K_Object *inExpression);
// The same for a task's output argument, without the warning.
int V2K_CheckOutputArgument(V2K_Object *inExpression);

// The table a hierarchical name enters through the binding: an instance's unit's, a module's,
// a named block's, a task's or a function's; null for the others.
V2K_SymbolTable *V2K_ScopeOfBinding(const V2K_Binding *inBinding);
// The hierarchical names that pass through the instance name are sought again in the instance's
// new unit; false when a name they use there does not exist (reported with the switch on).
bool V2K_RebindHierarchicalReferences(V2K_Binding *inInstance, V2K_Object *inUnit, bool inReport);

// Appends the bindings named in a connection: identifiers, selected identifiers and the names
// in their indices, and a function call's arguments.
void V2K_CollectConnectionNames(V2K_Object *inExpression, V2K_PtrArray &ioBindings);

// Appends the bindings of the identifiers of a port expression; with a table, also checks the
// indices of its selects in the region (0 when one fails).
int V2K_CollectPortBindings(V2K_Object *inExpression, V2K_PtrArray &ioBindings,
                            V2K_SymbolTable *inTable = nullptr, int inRegion = 0);
