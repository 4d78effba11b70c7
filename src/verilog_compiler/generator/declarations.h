// What the declaration and constructor passes share about declared objects: the C++ type of a
// declared object, the members of one port, the scope a declaration belongs to and the value
// type of a parameter.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class V2K_Assign;
class V2K_Binding;
class V2K_Declaration;
class V2K_Module;
class V2K_Object;
class V2K_Select;
class VERILOG_GenerationContext;

// Prints the C++ type of an object of the type code with the vector range and the array
// dimensions (either may be null): the value form, or with the signal flag the signal form.
// A wreal type and an integer, real, realtime or time vector are reported and thrown.
void VERILOG_WriteDeclaredType(VERILOG_GenerationContext &ioContext, int inTypeCode,
                               V2K_Object *inRange, V2K_Object *inDimensions, bool inSignal);

// The type of an object of that many dimensions (the vector range counting as the innermost).
void VERILOG_WriteTypeOfDimensions(VERILOG_GenerationContext &ioContext, int inTypeCode,
                                   size_t inDimensions, bool inSignal);

// The constructor arguments of an object of the type code, signedness, vector range and array
// dimensions (either may be null): an array from its index bounds and a prototype element built
// the same way, the innermost level a vector.
void VERILOG_WriteSignalArguments(VERILOG_GenerationContext &ioContext, int inTypeCode,
                                  bool inSigned, V2K_Object *inRange, V2K_Object *inDimensions,
                                  bool inSignal);

// The parameter or specify parameter assignment of a declared item, after the checks every
// pass repeats: a value range is not supported, the left side must name the parameter.
V2K_Assign *VERILOG_ParameterItem(V2K_Object *inItem, const V2K_Object *inDeclaration);

// Calls the function with every parameter assignment of the declaration, checked as above, and
// the binding it declares (null when it has none).
void VERILOG_EachParameter(V2K_Declaration &ioDecl,
                           const std::function<void(V2K_Assign &, V2K_Binding *)> &inEach);

// The class of a port: its signal type, or a discipline's class for a port of a discipline
// (which stops the build for a vector or a discipline without a potential).
std::string VERILOG_PortType(VERILOG_GenerationContext &ioContext, V2K_Binding *inBinding,
                             V2K_Object *inRange);

// The header members and the implementation's statics of one module port, named by its
// generated name: the statics the port switches fill, the port object (a reference for a scalar
// port, a signal of its own over the connected one for a vector port) and its slots.
void VERILOG_WritePortMembers(VERILOG_GenerationContext &ioContext, const char *inName,
                              V2K_Binding *inBinding, V2K_Object *inRange, int inDirection);

enum VERILOG_Scope { VERILOG_SCOPE_MODULE, VERILOG_SCOPE_SUBPROGRAM, VERILOG_SCOPE_OTHER };

// The scope whose item list holds the declaration.
VERILOG_Scope VERILOG_ScopeOfDeclaration(const V2K_Object *inDeclaration);

// A range bound as a C++ long: a literal as its integer, any other expression converted at run
// time.
void VERILOG_WriteBound(VERILOG_GenerationContext &ioContext, V2K_Object *inBound);

// The value kind of the parameter's evaluated default; a default without a constant value is
// reported and thrown.
int VERILOG_DefaultValueKind(V2K_Assign &inAssignment);

// The run-time value class of a parameter of the type code: an untyped parameter takes the
// kind of its evaluated default. A default without a constant value of a vector or real kind, a
// wreal or net type are reported and thrown.
const char *VERILOG_ParameterValueType(V2K_Assign &inAssignment, int inTypeCode);

// A declaration the generator ignores (a local parameter, a Verilog-2001 port or parameter
// list) stops the build with that construct's message when a name it declares is used.
void VERILOG_CheckDeclarationUsable(const V2K_Object *inDeclaration);

// A driven signal in mElaborate: a name's member (its port member for ports), a bit, a
// part-select member, or a concatenation's parts nested pairwise to the right.
void VERILOG_WriteElaborationTarget(VERILOG_GenerationContext &ioContext, V2K_Object *inTarget);

// The initialiser of a concatenation connection's signal over its parts, nested pairwise to the
// right (at top level with the member's name and a line end); false for anything but a
// concatenation.
bool VERILOG_WriteConcatConnection(VERILOG_GenerationContext &ioContext, V2K_Object *inNode,
                                   bool inTopLevel);

// A net type a declaration assignment drives through a process of its own: every net but
// supply0, supply1 and wreal.
bool VERILOG_IsNetWithDriver(int inTypeCode);

// The signal of the bits a part-select connection (of an instance port or a gate terminal)
// selects: its member, and its initialiser over the selected object; nothing for a bit select.
// An indexed part select is refused.
void VERILOG_DeclarePartSelectConnection(VERILOG_GenerationContext &ioContext,
                                         V2K_Select *inSelect);
void VERILOG_ConstructPartSelectConnection(VERILOG_GenerationContext &ioContext,
                                           V2K_Select *inSelect);
