// What the analog passes share: the reading of an access-function call (its nets, their
// discipline and whether the call names the potential or the flow), the names of the members
// an access call, a contribution or an analog operator owns, and the walk of analog statements
// and expressions through the five analog passes.
#pragma once

#include <string>
#include <vector>

class V2K_AnalogEventExpr;
class V2K_Binding;
class V2K_Discipline;
class V2K_Node;
class V2K_Object;
class VERILOG_GenerationContext;

// One net or named-branch argument of an access call.
struct analog_Net {
    V2K_Binding *mBinding = nullptr;
    bool mBranch = false;
    // The member name after "m": "Po" and the generated name for a port.
    std::string mMember;
    const char *mGenerated = nullptr;
    const char *mSource = nullptr;
    // An element of a vector net: the index expression and the net's range.
    V2K_Object *mIndex = nullptr;
    V2K_Object *mRange = nullptr;
};

// An access call V(a), V(a, b), I(a) or I(a, b) on nets of a discipline, or V(b), I(b) on a
// named branch.
struct analog_Access {
    V2K_Object *mCall = nullptr;
    const char *mFunction = nullptr;
    V2K_Discipline *mDiscipline = nullptr;
    analog_Net mFirst;
    analog_Net mSecond;
    bool mTwoNets = false;
    bool mPotential = false;
    // "<call>_<a>" or "<call>_<a>_<b>": the access call's members end with it.
    std::string mSuffix;
    // "<a>" or "<a>_<b>" of the source names: the kernel's names of its equations.
    std::string mSourceNames;
    // On elements of vector nets, the element of the call's members ("[i]", "[i][j]"), filled
    // by VERILOG_IndexAccess; then each net's mMember names its element too.
    std::string mElement;
};

// The discipline a net, port or ground carries (a branch: its first net's), or null.
V2K_Discipline *VERILOG_DisciplineOf(const V2K_Binding *inBinding);
// True for a function call whose first argument is a net of a discipline: an access call.
bool VERILOG_IsAccessCall(const V2K_Object *inCall);
// The port of a port-flow probe I(<p>), or null for any other call; stops the build when the
// probe names no port of a discipline or not the flow's access.
V2K_Binding *VERILOG_PortFlowOf(const V2K_Object *inCall);
// The access call read from a V2K_ACCESS_FUNC_CALL or an access-like V2K_FUNCTION_CALL; stops
// the build when an argument is no net or branch, a net is a vector, a branch has a second
// argument, or the function is neither the potential's nor the flow's access.
analog_Access VERILOG_ReadAccess(V2K_Object *inCall);
// The index texts of an access call on elements of vector nets.
void VERILOG_IndexAccess(VERILOG_GenerationContext &ioContext, analog_Access &ioAccess);
// The type of a member the access call owns: the element class, within one array template per
// vector net it takes an element of.
std::string VERILOG_AnalogArrayType(const analog_Access &inAccess, const char *inArray,
                                    const std::string &inElement);
// The constructor arguments of such a member: "()" for a scalar one, else the bounds of the
// nets' ranges, with a prototype of the inner array.
void VERILOG_WriteAnalogArrayArguments(VERILOG_GenerationContext &ioContext,
                                       const analog_Access &inAccess, const char *inArray,
                                       const std::string &inElement);
// The C++ expression of the kernel's name "<head>_<a>" or "<head>_<a>_<b>" of an equation of
// the access call, with the elements' indices.
std::string VERILOG_AnalogRowName(const analog_Access &inAccess, const char *inHead);
// The class of the discipline's potential or flow nature; null when it has none.
const char *VERILOG_PotentialClass(const V2K_Discipline *inDiscipline);
const char *VERILOG_FlowClass(const V2K_Discipline *inDiscipline);
// The text of an analog operator's function code ("ddt", "idt", ...), or "".
const char *VERILOG_AnalogOperatorName(int inFunctionCode);

enum VERILOG_AnalogPass {
    ANALOG_DECLARE,
    ANALOG_CONSTRUCT,
    ANALOG_ELABORATE,
    ANALOG_LINK,
    ANALOG_BIM
};

// The pass over an analog block's statement, and over an expression inside analog code.
void VERILOG_AnalogStatement(VERILOG_GenerationContext &ioContext, V2K_Object *inStatement,
                             VERILOG_AnalogPass inPass);
void VERILOG_AnalogExpression(VERILOG_GenerationContext &ioContext, V2K_Object *inExpression,
                              VERILOG_AnalogPass inPass);
// The analog events of an event control: its one event or the events of its list.
std::vector<V2K_AnalogEventExpr *> VERILOG_AnalogEventsOf(V2K_Object *inControl);
// A digital process waiting on cross events registers on their detectors' dispatcher lists
// while it waits (arming) and leaves them when it resumes.
void VERILOG_WriteAnalogArm(VERILOG_GenerationContext &ioContext, V2K_Object *inControl,
                            bool inArm);
// The pass over the module's cross events: their detectors and monitored expressions.
void VERILOG_AnalogEvents(VERILOG_GenerationContext &ioContext, VERILOG_AnalogPass inPass);
// The pass over the net-discipline and branch declarations of a module's items, then over its
// analog blocks; or over either.
void VERILOG_AnalogItems(VERILOG_GenerationContext &ioContext, V2K_Node *inItems,
                         VERILOG_AnalogPass inPass);
void VERILOG_AnalogNetItems(VERILOG_GenerationContext &ioContext, V2K_Node *inItems,
                            VERILOG_AnalogPass inPass);
void VERILOG_AnalogBlockItems(VERILOG_GenerationContext &ioContext, V2K_Node *inItems,
                              VERILOG_AnalogPass inPass);
// The pass over the access calls that digital code reads.
void VERILOG_AnalogReads(VERILOG_GenerationContext &ioContext, V2K_Object *inCode,
                         VERILOG_AnalogPass inPass);
// The pass over a branch declaration.
void VERILOG_AnalogBranch(VERILOG_GenerationContext &ioContext, V2K_Object *inDeclaration,
                          VERILOG_AnalogPass inPass);
// The pass over a net-discipline declaration's nets.
void VERILOG_AnalogNets(VERILOG_GenerationContext &ioContext, V2K_Object *inDeclaration,
                        VERILOG_AnalogPass inPass);
