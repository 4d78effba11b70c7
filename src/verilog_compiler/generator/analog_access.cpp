// Access-function calls of analog code read as their nets (or elements of vector nets), the
// nets' discipline and the nature the call names; every analog pass names the call's members
// from this one reading. Also the port-flow probe I(<p>).
#include <cstring>
#include <vector>

#include "verilog_compiler/front_end/tokens.h"
#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Gives the generated name of the nature's declaration and falls back to the binding's own name
// when there is no declaration or it has no name. A null nature gives null, which callers read as
// "the discipline has no such nature".
const char *access_ClassOf(V2K_Binding *inNature) {
    if (inNature == nullptr)
        return nullptr;
    if (V2K_Object *declaration = inNature->getDeclaration())
        if (const char *name = declaration->getGeneratedName())
            return name;
    return inNature->getGeneratedName();
}

// Does not return, and access_Net depends on that: after its checks it uses the binding with no
// further test for null.
[[noreturn]] void access_BadNode(const V2K_Object *inArgument, const V2K_Object *inCall) {
    V2K_ReportInternal(inArgument);
    VERILOG_Fail<VERILOG_BadNodeType>(inCall, "bad node type\n");
}

// The first and second arguments of either kind of call.
void access_Arguments(V2K_Object *inCall, V2K_Object *&outFirst, V2K_Object *&outSecond,
                      size_t &outCount) {
    auto *node = static_cast<V2K_Node *>(inCall);
    // This kind of node keeps the function's name in child 0 and the nets in children 1 and 2. A
    // missing first net still counts as 1; access_Net refuses the null later.
    if (inCall->kind() == V2K_ACCESS_FUNC_CALL) {
        outFirst = node->childOrNull(1);
        outSecond = node->childOrNull(2);
        outCount = outSecond != nullptr ? 2 : 1;
        return;
    }
    // A plain call keeps its arguments in a list of their own. The true length is handed back, so
    // that VERILOG_ReadAccess can refuse a third argument: with (a, b, c) the nets are a and b and
    // the count is 3. With no list the count is 0 and both nets are null.
    V2K_Node *arguments = V2K_AsNode(static_cast<V2K_FunctionCall *>(inCall)->getArguments());
    outCount = arguments != nullptr ? arguments->childCount() : 0;
    outFirst = outCount > 0 ? arguments->child(0) : nullptr;
    outSecond = outCount > 1 ? arguments->child(1) : nullptr;
}

const char *access_FunctionName(V2K_Object *inCall) {
    if (inCall->kind() == V2K_ACCESS_FUNC_CALL)
        return V2K_NameOf(static_cast<V2K_Node *>(inCall)->childOrNull(0));
    return static_cast<V2K_FunctionCall *>(inCall)->getCalledName();
}

// An element of a vector net: one bit select, of a net declared with a range.
void access_Element(analog_Net &ioNet, V2K_Object *inArgument, V2K_Object *inCall) {
    auto *select = static_cast<V2K_Select *>(inArgument);
    // With more than one select, as in n[1][2], the index stays null and the test below refuses it
    // together with part selects such as n[3:0].
    V2K_Object *index = select->getSelectCount() == 1 ? select->getSelect(0) : nullptr;
    if (index == nullptr || index->kind() == V2K_RANGE || index->kind() == V2K_ADDCOLON_RANGE ||
        index->kind() == V2K_SUBCOLON_RANGE || ioNet.mBinding->getRange() == nullptr)
        VERILOG_Fail<VERILOG_Unsupported>(
            inCall, "an access function takes a net or one element of a vector net\n");
    // Index and range are set together. A non-null mIndex is what marks the net as an element for
    // access_Elements and VERILOG_IndexAccess, and access_WriteBounds then counts on mRange being
    // there.
    ioNet.mIndex = index;
    ioNet.mRange = ioNet.mBinding->getRange();
}

// Reads one argument as a named branch, a scalar net or an element of a vector net, and fails for
// the rest. mGenerated is the bare name that suffixes are built from, while mMember is the name to
// write after "m" in the generated code.
analog_Net access_Net(V2K_Object *inArgument, V2K_Object *inCall) {
    if (inArgument == nullptr || (inArgument->kind() != V2K_ID && inArgument->kind() != V2K_SELECT))
        access_BadNode(inArgument != nullptr ? inArgument : inCall, inCall);
    V2K_Binding *binding = V2K_TargetBinding(inArgument);
    if (binding == nullptr)
        access_BadNode(inArgument, inCall);
    analog_Net net;
    net.mBinding = binding;
    net.mSource = binding->name();
    // A branch is settled before the range tests and keeps its generated name as the member name,
    // without the port prefix. mBranch later sends pass_Access to the members the branch
    // declaration owns.
    if (binding->bindingClass() == BC_BRANCH) {
        V2K_Object *declaration = binding->getDeclaration();
        if (declaration == nullptr || declaration->kind() != V2K_BRANCH_DECL)
            access_BadNode(inArgument, inCall);
        net.mBranch = true;
        net.mGenerated = declaration->getGeneratedName();
        net.mMember = net.mGenerated;
        return net;
    }
    // For n declared with range [0:3], n[2] goes to access_Element, while n alone falls to the
    // next test and fails. A select on something with array dimensions fails there too.
    if (inArgument->kind() == V2K_SELECT && binding->getDimensions() == nullptr)
        access_Element(net, inArgument, inCall);
    else if (binding->getRange() != nullptr || binding->getDimensions() != nullptr)
        VERILOG_Fail<VERILOG_Unsupported>(
            inCall, "vectors and arrays of analog nets are not yet supported\n");
    net.mGenerated = binding->getGeneratedName();
    // A port's net member carries "Po": a port with generated name p has mMember "Pop" and is
    // written as "mPop", the form VERILOG_AnalogNets uses for ports. An inner net n is written as
    // "mn".
    net.mMember = std::string(binding->direction() != V2K_DIR_NONE ? "Po" : "") + net.mGenerated;
    return net;
}

// An exact, case-sensitive comparison. A discipline that lacks the access function, or a call
// without a name, compares as false instead of being dereferenced.
bool access_Names(const V2K_Binding *inAccess, const char *inFunction) {
    return inAccess != nullptr && inFunction != nullptr &&
           strcmp(inAccess->name(), inFunction) == 0;
}

} // namespace

// A branch takes the discipline of its first terminal, found by calling this function again on
// that terminal's binding. Null means that no discipline was found, and a null binding is
// accepted, so callers can pass on a lookup that failed.
V2K_Discipline *VERILOG_DisciplineOf(const V2K_Binding *inBinding) {
    if (inBinding != nullptr && inBinding->bindingClass() == BC_BRANCH) {
        V2K_Node *branch = V2K_AsNode(inBinding->getDeclaration());
        if (branch == nullptr || branch->kind() != V2K_BRANCH_DECL)
            return nullptr;
        return VERILOG_DisciplineOf(V2K_TargetBinding(branch->childOrNull(0)));
    }
    V2K_Binding *link = inBinding != nullptr ? inBinding->link() : nullptr;
    V2K_Object *declaration = link != nullptr ? link->getDeclaration() : nullptr;
    // The link's declaration may be of another kind, so the kind has to be tested before the cast
    // below.
    if (declaration == nullptr || declaration->kind() != V2K_DISCIPLINE)
        return nullptr;
    return static_cast<V2K_Discipline *>(declaration);
}

// Decides by the first argument and not by the function's name: a call on a branch or on a net
// with a discipline counts. A wrong function name therefore still gives true, and
// VERILOG_ReadAccess then reports it. Nodes of kind V2K_ACCESS_FUNC_CALL give false here, so
// callers that want them test for that kind themselves.
bool VERILOG_IsAccessCall(const V2K_Object *inCall) {
    if (inCall == nullptr || inCall->kind() != V2K_FUNCTION_CALL)
        return false;
    auto *call = static_cast<const V2K_FunctionCall *>(inCall);
    V2K_Node *arguments = V2K_AsNode(call->getArguments());
    if (arguments == nullptr || arguments->childCount() == 0 || arguments->childCount() > 2)
        return false;
    V2K_Object *first = arguments->child(0);
    if (first == nullptr || (first->kind() != V2K_ID && first->kind() != V2K_SELECT))
        return false;
    V2K_Binding *binding = V2K_TargetBinding(first);
    return binding != nullptr &&
           (binding->bindingClass() == BC_BRANCH || VERILOG_DisciplineOf(binding) != nullptr);
}

// Null means that the call is no port-flow probe and may be tried as something else. Once the
// single argument is a port access operator, the remaining mistakes are failures, not null. Such
// an argument is neither an identifier nor a select, so VERILOG_IsAccessCall is false for the same
// call.
V2K_Binding *VERILOG_PortFlowOf(const V2K_Object *inCall) {
    if (inCall == nullptr || inCall->kind() != V2K_FUNCTION_CALL)
        return nullptr;
    auto *call = static_cast<const V2K_FunctionCall *>(inCall);
    V2K_Node *arguments = V2K_AsNode(call->getArguments());
    V2K_Object *probe =
        arguments != nullptr && arguments->childCount() == 1 ? arguments->child(0) : nullptr;
    if (probe == nullptr || probe->kind() != V2K_PORT_ACCESS_OP)
        return nullptr;
    V2K_Object *port = static_cast<V2K_PortAccessOp *>(probe)->getOperand();
    V2K_Binding *binding =
        port != nullptr && port->kind() == V2K_ID ? V2K_TargetBinding(port) : nullptr;
    V2K_Discipline *discipline = VERILOG_DisciplineOf(binding);
    // An inner net has no direction and is refused. A null binding has already given a null
    // discipline, so the operand, the direction and the discipline share one message.
    if (binding == nullptr || binding->direction() == V2K_DIR_NONE || discipline == nullptr)
        VERILOG_Fail<VERILOG_Semantic>(inCall, "a port flow probe names a port of a discipline\n");
    const char *function = call->getCalledName() != nullptr ? call->getCalledName() : "";
    // The flow access alone is accepted: where a discipline's accesses are V and I, I(<p>) passes
    // and V(<p>) fails.
    if (!access_Names(discipline->getFlowAccess(), function)) {
        std::string text = std::string("incorrect access function: ") + function + "\n";
        VERILOG_Fail<VERILOG_Semantic>(inCall, text.c_str());
    }
    return binding;
}

// Resolves the nets first, then the discipline they give, then the function's name against that
// discipline, since each step needs the one before. The names in the result carry no index yet;
// VERILOG_IndexAccess adds it for the passes that need one element.
analog_Access VERILOG_ReadAccess(V2K_Object *inCall) {
    analog_Access access;
    access.mCall = inCall;
    V2K_Object *first = nullptr;
    V2K_Object *second = nullptr;
    size_t count = 0;
    access_Arguments(inCall, first, second, count);
    if (count > 2)
        VERILOG_Fail<VERILOG_Semantic>(inCall, "Access function call parameter error\n");
    access.mFirst = access_Net(first, inCall);
    access.mTwoNets = second != nullptr;
    if (access.mTwoNets)
        access.mSecond = access_Net(second, inCall);
    // A named branch already stands for its terminals, so it cannot be paired with a second net or
    // branch.
    if (access.mTwoNets && (access.mFirst.mBranch || access.mSecond.mBranch))
        VERILOG_Fail<VERILOG_Semantic>(inCall, "Access function call parameter error\n");
    // The second net is asked only when the first has no discipline, so a pair in which just one
    // net has one still resolves.
    access.mDiscipline = VERILOG_DisciplineOf(access.mFirst.mBinding);
    if (access.mDiscipline == nullptr && access.mTwoNets)
        access.mDiscipline = VERILOG_DisciplineOf(access.mSecond.mBinding);
    access.mFunction = access_FunctionName(inCall);
    const char *function = access.mFunction != nullptr ? access.mFunction : "";
    V2K_Discipline *discipline = access.mDiscipline;
    bool potential =
        discipline != nullptr && access_Names(discipline->getPotentialAccess(), function);
    bool flow = discipline != nullptr && access_Names(discipline->getFlowAccess(), function);
    // With no discipline both flags are false, so nets without a discipline end in this message
    // too. Past this point exactly the kinds potential and flow remain, and mPotential alone tells
    // them apart.
    if (!potential && !flow) {
        std::string text = std::string("incorrect access function: ") + function + "\n";
        VERILOG_Fail<VERILOG_Semantic>(inCall, text.c_str());
    }
    // Flow calls need the potential nature as well, because pass_Access declares a potential
    // quantity of that class for a call on nets whatever it reads.
    if (VERILOG_PotentialClass(discipline) == nullptr)
        VERILOG_Fail<VERILOG_Unsupported>(
            inCall, "nets of a discipline without a potential nature are not yet supported\n");
    access.mPotential = potential;
    // The suffix below starts with this name, and a std::string must not be built from a null
    // pointer.
    if (inCall->getGeneratedName() == nullptr) {
        V2K_ReportInternal(inCall);
        VERILOG_Fail<VERILOG_InternalError>(inCall, "access function call without a name\n");
    }
    // The suffix uses generated names and mSourceNames the names of the source. If the call's
    // generated name is V and the nets' are a and b, the suffix is "V_a_b" and the potential
    // quantity becomes "mAcQtyV_a_b". The order of the nets counts: (b, a) gives "V_b_a" and
    // members of its own.
    access.mSuffix = std::string(inCall->getGeneratedName()) + "_" + access.mFirst.mGenerated;
    access.mSourceNames = access.mFirst.mSource;
    if (access.mTwoNets) {
        access.mSuffix += std::string("_") + access.mSecond.mGenerated;
        access.mSourceNames += std::string("_") + access.mSecond.mSource;
    }
    return access;
}

// The result serves as a C++ type in the generated code. Null also covers a null discipline, so
// callers can test once for both.
const char *VERILOG_PotentialClass(const V2K_Discipline *inDiscipline) {
    return inDiscipline != nullptr ? access_ClassOf(inDiscipline->getPotentialNature()) : nullptr;
}

// Null is an ordinary answer here: a discipline may have a potential and no flow, and callers then
// leave out the flow quantity.
const char *VERILOG_FlowClass(const V2K_Discipline *inDiscipline) {
    return inDiscipline != nullptr ? access_ClassOf(inDiscipline->getFlowNature()) : nullptr;
}

// An unknown code gives an empty string and not null, because pass_Operator and
// V2K_AnalogOp::emitExpression build a std::string from the result.
const char *VERILOG_AnalogOperatorName(int inFunctionCode) {
    size_t count = 0;
    const V2K_AmsFunction *functions = V2K_AmsFunctions(&count);
    for (size_t i = 0; i < count; i++)
        if (functions[i].mFunction == inFunctionCode)
            return functions[i].mText;
    return "";
}

namespace {

// The nets of the call that are elements of vector nets, outermost first.
std::vector<const analog_Net *> access_Elements(const analog_Access &inAccess) {
    std::vector<const analog_Net *> nets;
    for (const analog_Net *net : {&inAccess.mFirst, &inAccess.mSecond})
        if (net->mIndex != nullptr)
            nets.push_back(net);
    return nets;
}

void access_WriteBounds(VERILOG_GenerationContext &ioContext, const analog_Net &inNet) {
    auto *range = static_cast<V2K_Node *>(inNet.mRange);
    VERILOG_WriteBound(ioContext, range->childOrNull(0));
    PrintfContext(ioContext, ", ");
    VERILOG_WriteBound(ioContext, range->childOrNull(1));
}

} // namespace

// Appends the index text to the nets' member names, so it must run once on a freshly read access:
// a second run would turn "n[i]" into "n[i][i]". Nets without an index are left as they are.
void VERILOG_IndexAccess(VERILOG_GenerationContext &ioContext, analog_Access &ioAccess) {
    ioAccess.mElement.clear();
    for (analog_Net *net : {&ioAccess.mFirst, &ioAccess.mSecond}) {
        if (net->mIndex == nullptr)
            continue;
        std::string index;
        // printScalar writes through the context, so its text is diverted into a local string for
        // the call. The earlier capture is put back, since the caller may be capturing too.
        std::string *saved = ioContext.mCapture;
        ioContext.mCapture = &index;
        ioContext.printScalar(net->mIndex, 2);
        ioContext.mCapture = saved;
        // For a[i] and b[j] the members become "a[i]" and "b[j]" and mElement "[i][j]", the order
        // in which VERILOG_AnalogArrayType nests the arrays.
        net->mMember += "[" + index + "]";
        ioAccess.mElement += "[" + index + "]";
    }
}

// Wraps the element type once for each indexed net: "T" stays "T" for scalars, becomes "A<T >" for
// one element and "A<A<T > >" for two. The blank keeps the closing brackets from joining into one
// token. Since it looks at mIndex alone, it can run before VERILOG_IndexAccess.
std::string VERILOG_AnalogArrayType(const analog_Access &inAccess, const char *inArray,
                                    const std::string &inElement) {
    std::string type = inElement;
    for (size_t i = 0; i < access_Elements(inAccess).size(); i++)
        type = std::string(inArray) + "<" + type + " >";
    return type;
}

// Writes "()" for scalars and the first net's bounds for one element. For two, an inner array
// built with the second net's bounds follows as a further argument, matching the nested type of
// VERILOG_AnalogArrayType.
void VERILOG_WriteAnalogArrayArguments(VERILOG_GenerationContext &ioContext,
                                       const analog_Access &inAccess, const char *inArray,
                                       const std::string &inElement) {
    std::vector<const analog_Net *> nets = access_Elements(inAccess);
    PrintfContext(ioContext, "(");
    if (!nets.empty())
        access_WriteBounds(ioContext, *nets[0]);
    if (nets.size() > 1) {
        PrintfContext(ioContext, ", %s<%s >(", inArray, inElement.c_str());
        access_WriteBounds(ioContext, *nets[1]);
        PrintfContext(ioContext, ")");
    }
    PrintfContext(ioContext, ")");
}

// Gives C++ source text, not the name itself: a literal for scalars, but a concatenation for
// elements, whose index is known at run time. For head "Eq_V" and n[i] it is
// (std::string("Eq_V_n") + vbtIndexText(i) + std::string("")).c_str(). That pointer lasts until
// the end of the generated statement. VERILOG_IndexAccess must have run, or the search for '['
// finds nothing.
std::string VERILOG_AnalogRowName(const analog_Access &inAccess, const char *inHead) {
    std::string text = std::string(inHead) + "_" + inAccess.mFirst.mSource;
    std::string expression;
    auto flush = [&](const analog_Net &inNet) {
        if (inNet.mIndex == nullptr)
            return;
        // The index text is the part of the member's name after the net's own.
        std::string index = inNet.mMember.substr(inNet.mMember.find('['));
        expression += "std::string(\"" + std::string(VERILOG_EscapeText(text.c_str(), true)) +
                      "\") + vbtIndexText(" + index.substr(1, index.size() - 2) + ") + ";
        // The text so far is now in the expression. What follows starts a new literal, such as
        // "_b" for a second net b.
        text.clear();
    };
    flush(inAccess.mFirst);
    if (inAccess.mTwoNets) {
        text += std::string("_") + inAccess.mSecond.mSource;
        flush(inAccess.mSecond);
    }
    if (expression.empty())
        return "\"" + std::string(VERILOG_EscapeText(text.c_str(), true)) + "\"";
    return "(" + expression + "std::string(\"" + VERILOG_EscapeText(text.c_str(), true) +
           "\")).c_str()";
}
