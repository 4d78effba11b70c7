// Access-function calls of analog code read as their nets, the nets' discipline and the nature
// the call names; every analog pass names the call's members from this one reading.
#include <cstring>

#include "verilog_compiler/front_end/tokens.h"
#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

const char *access_ClassOf(V2K_Binding *inNature) {
    if (inNature == nullptr)
        return nullptr;
    if (V2K_Object *declaration = inNature->getDeclaration())
        if (const char *name = declaration->getGeneratedName())
            return name;
    return inNature->getGeneratedName();
}

[[noreturn]] void access_BadNode(const V2K_Object *inArgument, const V2K_Object *inCall) {
    V2K_ReportInternal(inArgument);
    VERILOG_Fail<VERILOG_BadNodeType>(inCall, "bad node type\n");
}

// The first and second arguments of either kind of call.
void access_Arguments(V2K_Object *inCall, V2K_Object *&outFirst, V2K_Object *&outSecond,
                      size_t &outCount) {
    auto *node = static_cast<V2K_Node *>(inCall);
    if (inCall->kind() == V2K_ACCESS_FUNC_CALL) {
        outFirst = node->childOrNull(1);
        outSecond = node->childOrNull(2);
        outCount = outSecond != nullptr ? 2 : 1;
        return;
    }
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

analog_Net access_Net(V2K_Object *inArgument, V2K_Object *inCall) {
    if (inArgument == nullptr || inArgument->kind() != V2K_ID)
        access_BadNode(inArgument != nullptr ? inArgument : inCall, inCall);
    V2K_Binding *binding = V2K_TargetBinding(inArgument);
    if (binding == nullptr)
        access_BadNode(inArgument, inCall);
    analog_Net net;
    net.mBinding = binding;
    net.mSource = binding->name();
    if (binding->bindingClass() == BC_BRANCH) {
        V2K_Object *declaration = binding->getDeclaration();
        if (declaration == nullptr || declaration->kind() != V2K_BRANCH_DECL)
            access_BadNode(inArgument, inCall);
        net.mBranch = true;
        net.mGenerated = declaration->getGeneratedName();
        net.mMember = net.mGenerated;
        return net;
    }
    if (binding->getRange() != nullptr || binding->getDimensions() != nullptr)
        VERILOG_Fail<VERILOG_Unsupported>(
            inCall, "vectors and arrays of analog nets are not yet supported\n");
    net.mGenerated = binding->getGeneratedName();
    net.mMember = std::string(binding->direction() != V2K_DIR_NONE ? "Po" : "") + net.mGenerated;
    return net;
}

bool access_Names(const V2K_Binding *inAccess, const char *inFunction) {
    return inAccess != nullptr && inFunction != nullptr &&
           strcmp(inAccess->name(), inFunction) == 0;
}

} // namespace

V2K_Discipline *VERILOG_DisciplineOf(const V2K_Binding *inBinding) {
    if (inBinding != nullptr && inBinding->bindingClass() == BC_BRANCH) {
        V2K_Node *branch = V2K_AsNode(inBinding->getDeclaration());
        if (branch == nullptr || branch->kind() != V2K_BRANCH_DECL)
            return nullptr;
        return VERILOG_DisciplineOf(V2K_TargetBinding(branch->childOrNull(0)));
    }
    V2K_Binding *link = inBinding != nullptr ? inBinding->link() : nullptr;
    V2K_Object *declaration = link != nullptr ? link->getDeclaration() : nullptr;
    if (declaration == nullptr || declaration->kind() != V2K_DISCIPLINE)
        return nullptr;
    return static_cast<V2K_Discipline *>(declaration);
}

bool VERILOG_IsAccessCall(const V2K_Object *inCall) {
    if (inCall == nullptr || inCall->kind() != V2K_FUNCTION_CALL)
        return false;
    auto *call = static_cast<const V2K_FunctionCall *>(inCall);
    V2K_Node *arguments = V2K_AsNode(call->getArguments());
    if (arguments == nullptr || arguments->childCount() == 0 || arguments->childCount() > 2)
        return false;
    V2K_Object *first = arguments->child(0);
    if (first == nullptr || first->kind() != V2K_ID)
        return false;
    V2K_Binding *binding = V2K_TargetBinding(first);
    return binding != nullptr &&
           (binding->bindingClass() == BC_BRANCH || VERILOG_DisciplineOf(binding) != nullptr);
}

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
    if (access.mTwoNets && (access.mFirst.mBranch || access.mSecond.mBranch))
        VERILOG_Fail<VERILOG_Semantic>(inCall, "Access function call parameter error\n");
    access.mDiscipline = VERILOG_DisciplineOf(access.mFirst.mBinding);
    if (access.mDiscipline == nullptr && access.mTwoNets)
        access.mDiscipline = VERILOG_DisciplineOf(access.mSecond.mBinding);
    access.mFunction = access_FunctionName(inCall);
    const char *function = access.mFunction != nullptr ? access.mFunction : "";
    V2K_Discipline *discipline = access.mDiscipline;
    bool potential =
        discipline != nullptr && access_Names(discipline->getPotentialAccess(), function);
    bool flow = discipline != nullptr && access_Names(discipline->getFlowAccess(), function);
    if (!potential && !flow) {
        std::string text = std::string("incorrect access function: ") + function + "\n";
        VERILOG_Fail<VERILOG_Semantic>(inCall, text.c_str());
    }
    if (VERILOG_PotentialClass(discipline) == nullptr)
        VERILOG_Fail<VERILOG_Unsupported>(
            inCall, "nets of a discipline without a potential nature are not yet supported\n");
    access.mPotential = potential;
    if (inCall->getGeneratedName() == nullptr) {
        V2K_ReportInternal(inCall);
        VERILOG_Fail<VERILOG_InternalError>(inCall, "access function call without a name\n");
    }
    access.mSuffix = std::string(inCall->getGeneratedName()) + "_" + access.mFirst.mGenerated;
    access.mSourceNames = access.mFirst.mSource;
    if (access.mTwoNets) {
        access.mSuffix += std::string("_") + access.mSecond.mGenerated;
        access.mSourceNames += std::string("_") + access.mSecond.mSource;
    }
    return access;
}

const char *VERILOG_PotentialClass(const V2K_Discipline *inDiscipline) {
    return inDiscipline != nullptr ? access_ClassOf(inDiscipline->getPotentialNature()) : nullptr;
}

const char *VERILOG_FlowClass(const V2K_Discipline *inDiscipline) {
    return inDiscipline != nullptr ? access_ClassOf(inDiscipline->getFlowNature()) : nullptr;
}

const char *VERILOG_AnalogOperatorName(int inFunctionCode) {
    size_t count = 0;
    const V2K_AmsFunction *functions = V2K_AmsFunctions(&count);
    for (size_t i = 0; i < count; i++)
        if (functions[i].mFunction == inFunctionCode)
            return functions[i].mText;
    return "";
}
