// The analog side of a module through five passes: the members of its nets, contributions,
// access calls, ddt and idt operators and cross detectors (header, with the right-hand-side
// functions in the implementation), their constructor initialisers, their instantiation in
// mElaborate, the matrix cells they reserve in mAmsLink and what they load in mAmsBim.
//
// A contribution is one equation: its target's quantity (kind 2, linear) less the value of its
// right side (kind 0, differentiated numerically). An access call on nets owns its potential
// quantity and the across equation that ties it to the nets' potentials; a contribution's
// target also owns the flow through its nets, which enters their current laws. Quantities are
// named by the access of their nature and their nets, so calls on the same nets share them.
// A flow read between nets that nothing drives is a probe: a short, as a potential of 0.
//
// A vector net is an array of nets. A call on its elements owns arrays of those members over
// the nets' ranges, and reaches the element of its index wherever it stands; analog for loops
// run in mElaborate, mAmsLink and mAmsBim alike, so that the three reach the same elements.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// The pointer is into the context's string and dies when mEquationName is assigned, so it has to
// be fetched again after pass_Contribution or pass_Operator has switched equations.
const char *pass_Equation(const VERILOG_GenerationContext &inContext) {
    return inContext.mEquationName.c_str();
}

// The quantity joins the equation being elaborated, unless none is or a condition is.
bool pass_JoinsEquation(const VERILOG_GenerationContext &inContext) {
    return !inContext.mInEventElaborate && !inContext.mEquationName.empty();
}

// True when a statement of one of the kinds encloses the node within its analog block.
bool pass_EnclosedBy(const V2K_Object *inNode, std::initializer_list<int> inKinds) {
    // The walk starts at the parent, so a node does not enclose itself.
    for (const V2K_Object *node = inNode->getParent();
         node != nullptr && node->kind() != V2K_ANALOG_BLOCK; node = node->getParent())
        for (int kind : inKinds)
            if (node->kind() == kind)
                return true;
    return false;
}

// VERILOG_AnalogExpression writes nothing for these kinds, so the caller can leave out the walk.
bool pass_IsPlainValue(const V2K_Object *inValue) {
    return inValue == nullptr || inValue->kind() == V2K_ID || inValue->kind() == V2K_VALUE;
}

// The static and member right-hand-side functions "sm<name>_getRhs" and "m<name>_getRhs".
void pass_RightHandSide(VERILOG_GenerationContext &ioContext, const char *inName,
                        V2K_Object *inValue) {
    const char *cls = ioContext.mClassName;
    const char *rest = inName;
    // The declarations into the header, the bodies into the implementation.
    FILE *saved = ioContext.mOutput;
    // For name "V_out" this declares smV_out_getRhs and mV_out_getRhs. The static one can be
    // passed as a plain function pointer; it casts the module back to its class and calls the
    // member, which can use the instance's members by name.
    PrintfContext(ioContext,
                  "static void sm%s_getRhs(vprModule *inMod, vdtReal &oRes);\n"
                  "void m%s_getRhs(vdtReal &oRes);\n",
                  rest, rest);
    // Output moves to the implementation file for the bodies and must move back at the end,
    // because the caller goes on writing class members into the header.
    ioContext.mOutput = ioContext.mCppFile;
    PrintfContext(ioContext,
                  "void c%s::sm%s_getRhs(vprModule *inMod, vdtReal &oRes)\n{\n"
                  "if (inMod == NULL) { return;};\nc%s *theInst = static_cast<c%s *> (inMod);\n"
                  "theInst->m%s_getRhs(oRes);\n}\n"
                  "void c%s::m%s_getRhs(vdtReal &oRes)\n{\noRes.mAssign(",
                  cls, rest, cls, cls, rest, cls, rest);
    inValue->emitExpression(ioContext);
    PrintfContext(ioContext, ");\n}\n");
    ioContext.mOutput = saved;
}

// "&m<a>" or "&m<a>, &m<b>".
std::string pass_NetArguments(const analog_Access &inAccess) {
    // For a port p and an inner net n this is "&mPop, &mn". For vector elements the index belongs
    // to the member name, so VERILOG_IndexAccess has to come first.
    std::string text = "&m" + inAccess.mFirst.mMember;
    if (inAccess.mTwoNets)
        text += ", &m" + inAccess.mSecond.mMember;
    return text;
}

// True when a contribution of the analog code targets the branch.
bool pass_Targets(V2K_Object *inNode, const V2K_Binding *inBranch) {
    V2K_Node *node = V2K_AsNode(inNode);
    if (node == nullptr)
        return false;
    if (node->kind() == V2K_BRANCH_CONTRIBUTION) {
        // Child 1 of the target is its first net or branch, child 0 being the function's name. The
        // access is not compared, so a potential contribution drives the branch as much as a flow
        // one.
        V2K_Node *target = V2K_AsNode(static_cast<V2K_Assign *>(node)->getLeft());
        return target != nullptr && V2K_TargetBinding(target->childOrNull(1)) == inBranch;
    }
    for (size_t i = 0; i < node->childCount(); i++)
        if (pass_Targets(node->child(i), inBranch))
            return true;
    return false;
}

// A branch carries a flow when its discipline has one and a contribution drives the branch.
bool pass_CarriesFlow(const V2K_Object *inBranch, const V2K_Binding *inName,
                      const V2K_Discipline *inDiscipline) {
    if (VERILOG_FlowClass(inDiscipline) == nullptr)
        return false;
    // The branch declaration's parent is taken as the list that also holds the analog blocks, so a
    // contribution in a block after the declaration counts as well.
    V2K_Node *items = V2K_AsNode(inBranch->getParent());
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++)
        if (V2K_Object *item = items->child(i);
            item != nullptr && item->kind() == V2K_ANALOG_BLOCK && pass_Targets(item, inName))
            return true;
    return false;
}

// The module's item list that holds the node.
V2K_Node *pass_ModuleItems(V2K_Object *inNode) {
    for (V2K_Object *node = inNode; node != nullptr; node = node->getParent())
        if (node->kind() == V2K_MODULE_ITEM_LIST)
            return static_cast<V2K_Node *>(node);
    return nullptr;
}

// True when a contribution of the analog code targets the nets in this order (the second
// null for one net), whatever its access.
bool pass_TargetsNets(V2K_Object *inNode, const V2K_Binding *inFirst, const V2K_Binding *inSecond) {
    V2K_Node *node = V2K_AsNode(inNode);
    if (node == nullptr)
        return false;
    if (node->kind() == V2K_BRANCH_CONTRIBUTION) {
        V2K_Node *target = V2K_AsNode(static_cast<V2K_Assign *>(node)->getLeft());
        if (target == nullptr)
            return false;
        // The second net takes part in the comparison even when absent: a contribution to (a) does
        // not match the nets (a, b), nor does one to (b, a).
        V2K_Object *second = target->childOrNull(2);
        return V2K_TargetBinding(target->childOrNull(1)) == inFirst &&
               (second != nullptr ? V2K_TargetBinding(second) : nullptr) == inSecond;
    }
    for (size_t i = 0; i < node->childCount(); i++)
        if (pass_TargetsNets(node->child(i), inFirst, inSecond))
            return true;
    return false;
}

// A flow read between nets that no contribution drives probes a short: the nets' potentials
// are equal and the flow is an unknown of their current laws.
bool pass_IsFlowProbe(const analog_Access &inAccess, bool inTarget) {
    // A contribution's target drives its own flow, a potential read needs no flow, and without a
    // flow nature there is none to probe.
    if (inTarget || inAccess.mPotential || VERILOG_FlowClass(inAccess.mDiscipline) == nullptr)
        return false;
    // The search covers the module's whole item list and not just the block of the call. The
    // answer is therefore the same in each pass, which it must be: a probe's extra equation has to
    // be declared, constructed, linked and loaded alike.
    V2K_Node *items = pass_ModuleItems(inAccess.mCall);
    const V2K_Binding *second = inAccess.mTwoNets ? inAccess.mSecond.mBinding : nullptr;
    if (pass_TargetsNets(items, inAccess.mFirst.mBinding, second))
        return false;
    // Read the other way, the flow would be an unknown of its own beside the contribution's.
    if (second != nullptr && pass_TargetsNets(items, second, inAccess.mFirst.mBinding))
        VERILOG_Fail<VERILOG_Unsupported>(
            inAccess.mCall, "a flow read against the direction of its contribution is not yet "
                            "supported\n");
    return true;
}

// True when the code reads the flow of the named branch.
bool pass_ReadsFlowOf(V2K_Object *inNode, const V2K_Binding *inBranch) {
    V2K_Node *node = V2K_AsNode(inNode);
    if (node == nullptr)
        return false;
    // The target of a contribution names a flow without reading it, so the right side alone is
    // searched.
    if (node->kind() == V2K_BRANCH_CONTRIBUTION)
        return pass_ReadsFlowOf(static_cast<V2K_Assign *>(node)->getRight(), inBranch);
    if (node->kind() == V2K_ACCESS_FUNC_CALL || VERILOG_IsAccessCall(node)) {
        analog_Access access = VERILOG_ReadAccess(node);
        if (access.mFirst.mBinding == inBranch && !access.mPotential)
            return true;
    }
    for (size_t i = 0; i < node->childCount(); i++)
        if (pass_ReadsFlowOf(node->child(i), inBranch))
            return true;
    return false;
}

// An access call on a named branch: the branch's own quantities, which its declaration
// instantiates and stamps.
void pass_BranchAccess(VERILOG_GenerationContext &ioContext, const analog_Access &inAccess) {
    // Here the row of a contribution is instantiated before a quantity is added to it. For I(br)
    // <+ ... the row is "Eq_I_br"; it is given the branch's across quantity although the target is
    // a flow, and then the through quantity joins it with kind 2.
    const char *b = inAccess.mFirst.mMember.c_str();
    const char *e = pass_Equation(ioContext);
    if (ioContext.mContribKind == 2)
        PrintfContext(ioContext, "vdtInstantiate(this, &%s, \"Eq_%s_%s\", &(m%s.mAcrossQty));\n", e,
                      VERILOG_EscapeText(inAccess.mFunction, true),
                      VERILOG_EscapeText(inAccess.mSourceNames.c_str(), true), b);
    // A read in a condition, an assignment or a display task stops here: it uses the branch's
    // quantities but adds none to an equation.
    if (!pass_JoinsEquation(ioContext))
        return;
    if (inAccess.mPotential)
        PrintfContext(ioContext, "%s.mAddQty(&(m%s.mAcrossQty), %d);\n", e, b,
                      ioContext.mContribKind);
    else if (VERILOG_FlowClass(inAccess.mDiscipline) != nullptr)
        PrintfContext(ioContext, "%s.mAddQty(&(m%s.mThroughQty), %d);\n", e, b,
                      ioContext.mContribKind);
}

// An access call: its across equation, potential quantity and, on a contribution's target or
// for a flow read, its flow quantity. On elements of vector nets each is an array over the
// nets' ranges, reached by the element's index where the call stands.
void pass_Access(VERILOG_GenerationContext &ioContext, V2K_Object *inCall,
                 VERILOG_AnalogPass inPass, bool inTarget) {
    analog_Access access = VERILOG_ReadAccess(inCall);
    // The members of a named branch are declared, constructed, linked and loaded by
    // VERILOG_AnalogBranch. What is left for the call is joining an equation, which happens in
    // mElaborate.
    if (access.mFirst.mBranch) {
        if (inPass == ANALOG_ELABORATE)
            pass_BranchAccess(ioContext, access);
        return;
    }
    const char *s = access.mSuffix.c_str();
    const char *flowClass = VERILOG_FlowClass(access.mDiscipline);
    // A potential that is merely read needs no flow quantity. A potential contribution does,
    // because the flow it forces through its nets enters their current laws.
    bool flow = flowClass != nullptr && (inTarget || !access.mPotential);
    if (!access.mPotential && flowClass == nullptr) {
        std::string text = std::string("incorrect access function: ") + access.mFunction + "\n";
        VERILOG_Fail<VERILOG_Semantic>(inCall, text.c_str());
    }
    bool probe = pass_IsFlowProbe(access, inTarget);
    // One table serves declaration and constructor, so both write the same members in the same
    // order. The flow class is replaced by an empty text when null, because a std::string cannot
    // be built from null; that entry is then marked absent and not written.
    struct {
        const char *mPrefix;
        const char *mArray;
        std::string mElement;
        bool mPresent;
    } members[] = {
        {"mAcEq", "vdtAcrossEqArray", "vdtAcrossEq", true},
        {"mAcQty", "vdtNatureArray", VERILOG_PotentialClass(access.mDiscipline), true},
        {"mThQty", "vdtNatureArray", flowClass != nullptr ? flowClass : "", flow},
        {"mPrEq", "vdtEquationArray", "vdtRootEq", probe},
    };
    switch (inPass) {
    case ANALOG_DECLARE:
        for (const auto &m : members)
            if (m.mPresent)
                PrintfContext(ioContext, "%s %s%s;\n",
                              VERILOG_AnalogArrayType(access, m.mArray, m.mElement).c_str(),
                              m.mPrefix, s);
        return;
    case ANALOG_CONSTRUCT:
        for (const auto &m : members) {
            if (!m.mPresent)
                continue;
            PrintfContext(ioContext, ", %s%s", m.mPrefix, s);
            VERILOG_WriteAnalogArrayArguments(ioContext, access, m.mArray, m.mElement);
            PrintfContext(ioContext, "\n");
        }
        return;
    default:
        break;
    }
    // The index is added from here on. Declaration and constructor deal with the array as a whole,
    // and a loop variable would mean nothing there.
    VERILOG_IndexAccess(ioContext, access);
    // With suffix "V_n" and index i the members are reached as "mAcQtyV_n[i]", "mAcEqV_n[i]" and
    // so on. For scalars mElement is empty and the names are those that were declared.
    std::string element = access.mSuffix + access.mElement;
    const char *x = element.c_str();
    switch (inPass) {
    case ANALOG_ELABORATE: {
        std::string nets = pass_NetArguments(access);
        const char *e = pass_Equation(ioContext);
        // The across equation is named by the potential access even when the call reads a flow:
        // where the accesses are V and I, I(a, b) writes the row "AcEq_V_a_b".
        const V2K_Binding *pot = access.mDiscipline->getPotentialAccess();
        const char *potentialAccess = pot != nullptr ? pot->name() : access.mFunction;
        auto rowName = [&](const char *inHead, const char *inAccess) {
            return VERILOG_AnalogRowName(access, (std::string(inHead) + inAccess).c_str());
        };
        // A loop may reach an element again: its members are instantiated once.
        bool element = !access.mElement.empty();
        // The guard tests the across equation's row name, so that equation has to be instantiated
        // inside the guarded part. The part also holds the additions to the current laws, which
        // would otherwise count the flow again when a loop returns to the element.
        if (element)
            PrintfContext(ioContext, "if (mAcEq%s.mRowName == NULL) {\n", x);
        // The quantity is instantiated before the equation that takes its address.
        PrintfContext(ioContext, "mAcQty%s.mInstantiate(this, NULL, %s);\n", x, nets.c_str());
        PrintfContext(ioContext, "vdtInstantiate(this, &mAcEq%s, %s, &mAcQty%s, %s);\n", x,
                      rowName("AcEq_", potentialAccess).c_str(), x, nets.c_str());
        // The short of a probe is the row a potential contribution to its nets would take.
        if (probe)
            PrintfContext(ioContext,
                          "mPrEq%s.mAddQty(&mAcQty%s, 1);\n"
                          "vdtInstantiate(this, &mPrEq%s, %s, &mAcQty%s);\n",
                          x, x, x, rowName("Eq_", potentialAccess).c_str(), x);
        if (flow) {
            PrintfContext(ioContext, "mThQty%s.mInstantiate(this, NULL, %s);\n", x, nets.c_str());
            // The flow enters the current laws through the target or the probe. A plain read of a
            // flow that a contribution drives must not add it again. The last argument tells the
            // two ends apart: 1 at the first net and 0 at the second, so one call is enough for a
            // single net.
            if (inTarget || probe) {
                PrintfContext(ioContext, "vdtAddContribQty(&m%s, &mThQty%s, 1);\n",
                              access.mFirst.mMember.c_str(), x);
                if (access.mTwoNets)
                    PrintfContext(ioContext, "vdtAddContribQty(&m%s, &mThQty%s, 0);\n",
                                  access.mSecond.mMember.c_str(), x);
            }
        }
        if (element)
            PrintfContext(ioContext, "}\n");
        // Kind 2 is set by pass_Contribution around its target. The contribution's row is then
        // instantiated here, ahead of the mAddQty calls below that put the target's quantity into
        // it.
        if (ioContext.mContribKind == 2)
            PrintfContext(ioContext, "vdtInstantiate(this, &%s, %s, &mAcQty%s);\n", e,
                          rowName("Eq_", access.mFunction).c_str(), x);
        // The current kind goes along with the quantity: 2 for the target and 0 for reads on the
        // right side. These lines stand outside the guard above, because a quantity that already
        // exists still has to join another equation that reads it.
        if (access.mPotential && pass_JoinsEquation(ioContext))
            PrintfContext(ioContext, "%s.mAddQty(&mAcQty%s, %d);\n", e, x, ioContext.mContribKind);
        if (flow && !access.mPotential && pass_JoinsEquation(ioContext))
            PrintfContext(ioContext, "%s.mAddQty(&mThQty%s, %d);\n", e, x, ioContext.mContribKind);
        return;
    }
    case ANALOG_LINK:
        // Cells are reserved without regard to conditions, as the statements of both branches of
        // an if are walked in this pass.
        PrintfContext(ioContext, "theOk = theOk && mAcEq%s.mMxLink();\n", x);
        if (probe)
            PrintfContext(ioContext, "theOk = theOk && mPrEq%s.mMxLink();\n", x);
        return;
    case ANALOG_BIM:
        // Under a condition the load has already been written in front of it by
        // pass_QuantityLoads. Writing it here again would load the equation a second time whenever
        // the condition holds.
        if (ioContext.mInAnalogCondition)
            return;
        PrintfContext(ioContext, "theOk = theOk && mAcEq%s.mMxBim(inBim);\n", x);
        if (probe)
            PrintfContext(ioContext, "theOk = theOk && mPrEq%s.mMxBim(inBim, &mAcQty%s);\n", x, x);
        return;
    default:
        return;
    }
}

// Writes the contribution's own equation and leaves the target's quantities to pass_Access and the
// right side to VERILOG_AnalogExpression. Each of them reads its access again, so the index added
// here does not reach them.
void pass_Contribution(VERILOG_GenerationContext &ioContext, V2K_Assign *inContribution,
                       VERILOG_AnalogPass inPass) {
    V2K_Object *target = inContribution->getLeft();
    V2K_Object *value = inContribution->getRight();
    // The target must be of the access-call kind. A plain function call, which is accepted as a
    // read on the right side, is refused here.
    if (target == nullptr || target->kind() != V2K_ACCESS_FUNC_CALL || value == nullptr) {
        V2K_ReportInternal(target != nullptr ? target : inContribution);
        VERILOG_Fail<VERILOG_BadNodeType>(inContribution, "bad node type\n");
    }
    analog_Access access = VERILOG_ReadAccess(target);
    std::string equation = "m" + access.mSuffix;
    const char *e = equation.c_str();
    if (inPass != ANALOG_DECLARE && inPass != ANALOG_CONSTRUCT)
        VERILOG_IndexAccess(ioContext, access);
    // The equation of an element of a vector net is an element of an array of equations.
    std::string row = equation + access.mElement;
    const char *r = row.c_str();
    switch (inPass) {
    case ANALOG_DECLARE:
        PrintfContext(ioContext, "%s %s;\n",
                      VERILOG_AnalogArrayType(access, "vdtEquationArray", "vdtEquation").c_str(),
                      e);
        // The function's name is passed without its leading m, since pass_RightHandSide puts "sm"
        // and "m" in front itself.
        pass_RightHandSide(ioContext, e + 1, value);
        break;
    case ANALOG_CONSTRUCT:
        PrintfContext(ioContext, ", %s", e);
        VERILOG_WriteAnalogArrayArguments(ioContext, access, "vdtEquationArray", "vdtEquation");
        PrintfContext(ioContext, "\n");
        break;
    case ANALOG_ELABORATE: {
        // The row's name and kind steer the nested calls. The target is walked with kind 2, which
        // also instantiates the row; the right side follows with kind 0, so that its quantities
        // join a row that exists. The old name is put back at the end, and the return avoids a
        // second walk by the code after the switch.
        std::string saved = ioContext.mEquationName;
        ioContext.mEquationName = row;
        // A loop may reach the element again: its row is built once.
        if (!access.mElement.empty())
            PrintfContext(ioContext, "if (%s.mRowName == NULL) {\n", r);
        ioContext.mContribKind = 2;
        pass_Access(ioContext, target, inPass, true);
        ioContext.mContribKind = 0;
        if (!pass_IsPlainValue(value))
            VERILOG_AnalogExpression(ioContext, value, inPass);
        if (!access.mElement.empty())
            PrintfContext(ioContext, "}\n");
        ioContext.mEquationName = saved;
        return;
    }
    case ANALOG_LINK:
        PrintfContext(ioContext, "theOk = theOk && %s.mMxLink();\n", r);
        break;
    case ANALOG_BIM:
        // The function is named by the equation and not by the row, because the elements of an
        // array share one right-hand-side function. For "mV_n[i]" that is smV_n_getRhs.
        PrintfContext(ioContext, "theOk = theOk && %s.mMxBim(inBim, &s%s_getRhs);\n", r, e);
        break;
    default:
        break;
    }
    // Reached by the passes other than elaboration. When the contribution stands under a
    // condition, the row's own load above is still written inside it, while the loads behind these
    // two calls are held back.
    pass_Access(ioContext, target, inPass, true);
    if (value->kind() != V2K_VALUE)
        VERILOG_AnalogExpression(ioContext, value, inPass);
}

// ddt and idt: a quantity of their own, and the equation that makes it the derivative or the
// integral of the first argument.
void pass_Operator(VERILOG_GenerationContext &ioContext, V2K_AnalogOp *inOperator,
                   VERILOG_AnalogPass inPass) {
    const char *name = VERILOG_AnalogOperatorName(inOperator->functionCode());
    bool ddt = std::string(name) == "ddt";
    bool idt = std::string(name) == "idt";
    // Other operators are refused when members are declared; the later passes just skip them.
    if (!ddt && !idt) {
        if (inPass == ANALOG_DECLARE)
            VERILOG_Fail<VERILOG_Unsupported>(inOperator,
                                              "this analog operator is not yet supported\n");
        return;
    }
    V2K_Node *arguments = V2K_AsNode(inOperator->getArguments());
    size_t count = arguments != nullptr ? arguments->childCount() : 0;
    if (ddt && count > 1)
        VERILOG_Fail<VERILOG_BadNodeType>(inOperator,
                                          "only one argument is currently supported  ddt(expr)\n");
    if (idt && count > 3)
        VERILOG_Fail<VERILOG_BadNodeType>(
            inOperator, "only 3 arguments are currently supported idt(expr, [ic [, assert]])\n");
    // An operator without an argument gets no members, so each pass has to leave it out alike.
    if (count == 0)
        return;
    // One operator's quantity would serve every pass of a loop.
    if (inPass == ANALOG_DECLARE && pass_EnclosedBy(inOperator, {V2K_FOR}))
        VERILOG_Fail<VERILOG_Unsupported>(inOperator,
                                          "analog operators in loops are not yet supported\n");
    // The generated name ties the parts together: for q1 they are the quantity mQtyq1, the
    // equation mEqq1 and the right-hand-side function smq1_getRhs.
    const char *q = inOperator->getGeneratedName();
    const char *nature = ddt ? "default_ddt" : "default_idt";
    const char *kind = ddt ? "Ddt" : "Idt";
    V2K_Object *operand = arguments->child(0);
    // The arguments after the first belong to the surrounding equation and not to the operator's
    // own, so they are walked apart from the operand.
    auto rest = [&] {
        for (size_t i = 1; i < count; i++)
            VERILOG_AnalogExpression(ioContext, arguments->child(i), inPass);
    };
    switch (inPass) {
    case ANALOG_DECLARE:
        // The operand comes first, so for an operator within an operator the inner members are
        // declared, and in the constructor pass initialised, ahead of the outer ones.
        VERILOG_AnalogExpression(ioContext, operand, inPass);
        rest();
        PrintfContext(ioContext, "vdt%sEq<%s> mEq%s;\n", kind, nature, q);
        pass_RightHandSide(ioContext, q, operand);
        PrintfContext(ioContext, "%s mQty%s;\n", nature, q);
        return;
    case ANALOG_CONSTRUCT:
        VERILOG_AnalogExpression(ioContext, operand, inPass);
        rest();
        PrintfContext(ioContext, ", mEq%s(), mQty%s()\n", q, q);
        return;
    case ANALOG_ELABORATE: {
        // This must come before the equation is switched below, so that quantities read in the
        // further arguments join the surrounding equation.
        rest();
        PrintfContext(ioContext, "mQty%s.mInstantiate(this, \"%s\");\n", q, q);
        std::string saved = ioContext.mEquationName;
        int savedKind = ioContext.mContribKind;
        // While the operand is walked, its quantities join the operator's equation with kind 0. In
        // I(a) <+ ddt(V(a)) the potential of a enters mEq of the ddt, and the contribution's row
        // receives mQty alone.
        ioContext.mEquationName = std::string("mEq") + q;
        ioContext.mContribKind = 0;
        VERILOG_AnalogExpression(ioContext, operand, inPass);
        ioContext.mEquationName = saved;
        ioContext.mContribKind = savedKind;
        PrintfContext(ioContext, "mEq%s.mInstantiate%s(this, \"Eq_%s\", &mQty%s);\n", q, kind, q,
                      q);
        // Name and kind have been restored, so this is the surrounding equation again. Inside
        // another operator's operand it is that operator's equation.
        if (pass_JoinsEquation(ioContext))
            PrintfContext(ioContext, "%s.mAddQty(&mQty%s, %d);\n", pass_Equation(ioContext), q,
                          ioContext.mContribKind);
        return;
    }
    case ANALOG_LINK:
        rest();
        VERILOG_AnalogExpression(ioContext, operand, inPass);
        PrintfContext(ioContext, "theOk = theOk && mEq%s.m%sLink();\n", q, kind);
        return;
    case ANALOG_BIM:
        // As with access calls, an operator under a condition has been loaded in front of it by
        // pass_QuantityLoads.
        if (ioContext.mInAnalogCondition)
            return;
        // Loads of quantities read in the arguments are written ahead of the operator's own load.
        rest();
        VERILOG_AnalogExpression(ioContext, operand, inPass);
        PrintfContext(ioContext, "theOk = theOk && mEq%s.m%sBim(inBim, &sm%s_getRhs", q, kind, q);
        // More than one argument is possible for idt alone, ddt having been refused above. idt(x)
        // ends after the function pointer, idt(x, ic) adds ic as a double, and idt(x, ic, assert)
        // adds assert as a vdtInteger as well.
        if (count >= 2) {
            PrintfContext(ioContext, ", (");
            arguments->child(1)->emitExpression(ioContext);
            PrintfContext(ioContext, ").mToDouble()");
        }
        if (count == 3) {
            PrintfContext(ioContext, ", vdtInteger(");
            arguments->child(2)->emitExpression(ioContext);
            PrintfContext(ioContext, ")");
        }
        PrintfContext(ioContext, ");\n");
        return;
    }
}

} // namespace

// Takes a single event or a list and keeps the analog events in source order. Others are dropped
// without a message, so an empty result means that there is no analog event; pass_EventControlLoad
// turns that into a failure.
std::vector<V2K_AnalogEventExpr *> VERILOG_AnalogEventsOf(V2K_Object *inControl) {
    std::vector<V2K_AnalogEventExpr *> events;
    V2K_Node *control = V2K_AsNode(inControl);
    V2K_Object *event = control != nullptr ? control->childOrNull(0) : nullptr;
    if (event == nullptr)
        return events;
    if (event->kind() == V2K_ANALOG_EVENT_EXPR) {
        events.push_back(static_cast<V2K_AnalogEventExpr *>(event));
    } else if (event->kind() == V2K_EVENT_EXPR_LIST) {
        auto *list = static_cast<V2K_Node *>(event);
        for (size_t i = 0; i < list->childCount(); i++)
            if (V2K_Object *item = list->child(i); item && item->kind() == V2K_ANALOG_EVENT_EXPR)
                events.push_back(static_cast<V2K_AnalogEventExpr *>(item));
    }
    return events;
}

namespace {

// Child 1 of an event is its argument list and the first argument the monitored expression. Null
// comes back for an event without arguments, such as a bare initial_step.
V2K_Object *pass_MonitoredExpression(V2K_AnalogEventExpr *inEvent) {
    V2K_Node *arguments = V2K_AsNode(inEvent->childOrNull(1));
    return arguments != nullptr ? arguments->childOrNull(0) : nullptr;
}

// "m<X>.mBim((<expression>).mToDouble(), inBim->h_current);"
void pass_EvaluateCross(VERILOG_GenerationContext &ioContext, V2K_AnalogEventExpr *inEvent) {
    // The text uses inBim, so it can be written into mAmsBim alone. With no monitored expression
    // nothing is written.
    V2K_Object *monitored = pass_MonitoredExpression(inEvent);
    if (monitored == nullptr)
        return;
    PrintfContext(ioContext, "m%s.mBim((", inEvent->getGeneratedName());
    monitored->emitExpression(ioContext);
    PrintfContext(ioContext, ").mToDouble(), inBim->h_current);\n");
}

// The contributions of a statement by the kernel's name of their row, with their equation
// members.
void pass_Contributions(VERILOG_GenerationContext &ioContext, V2K_Object *inStatement,
                        std::map<std::string, std::string> &ioRows) {
    V2K_Node *node = V2K_AsNode(inStatement);
    if (node == nullptr)
        return;
    if (node->kind() == V2K_BRANCH_CONTRIBUTION) {
        // For I(a, b) <+ ... the key is "I_a_b" and the value the equation member. Inserting keeps
        // the first entry, so several contributions to one target in a branch count as one row.
        // Elements are told apart by the text of their index.
        analog_Access access = VERILOG_ReadAccess(static_cast<V2K_Assign *>(node)->getLeft());
        VERILOG_IndexAccess(ioContext, access);
        ioRows.emplace(std::string(access.mFunction) + "_" + access.mSourceNames + access.mElement,
                       "m" + access.mSuffix + access.mElement);
        return;
    }
    for (size_t i = 0; i < node->childCount(); i++)
        pass_Contributions(ioContext, node->child(i), ioRows);
}

// The loads of the equations of the access calls and operators of analog code that runs under
// a condition, written before the condition: they hold whether it runs or not.
void pass_QuantityLoads(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    V2K_Node *node = V2K_AsNode(inNode);
    // The monitored expressions of events are left out, because VERILOG_AnalogEvents writes their
    // loads.
    if (node == nullptr || node->kind() == V2K_ANALOG_EVENT_EXPR)
        return;
    if (node->kind() == V2K_ACCESS_FUNC_CALL || VERILOG_IsAccessCall(node) ||
        node->kind() == V2K_ANALOG_OP) {
        // Must run while mInAnalogCondition is 0, or the load would be suppressed. The walk stops
        // at this node, since pass_Operator visits the operator's arguments itself.
        VERILOG_AnalogExpression(ioContext, node, ANALOG_BIM);
        return;
    }
    for (size_t i = 0; i < node->childCount(); i++)
        pass_QuantityLoads(ioContext, node->child(i));
}

// Analog code under a condition: the loads of its quantities' equations come first.
class pass_Condition {
public:
    // The outermost condition writes the loads for everything nested in it, inner conditions and
    // their tests included. Inner ones find the count above 0 and only raise it. Construction
    // writes text, so the object has to be made before the "if (" is written.
    pass_Condition(VERILOG_GenerationContext &ioContext, std::initializer_list<V2K_Object *> inCode)
        : mContext(ioContext) {
        if (!mContext.mInAnalogCondition)
            for (V2K_Object *code : inCode)
                pass_QuantityLoads(mContext, code);
        // Raised after the loads, which would be held back otherwise. It is a count and not a
        // flag, so leaving an inner condition does not end the outer one.
        mContext.mInAnalogCondition++;
    }
    ~pass_Condition() { mContext.mInAnalogCondition--; }
    pass_Condition(const pass_Condition &) = delete;
    pass_Condition &operator=(const pass_Condition &) = delete;

private:
    VERILOG_GenerationContext &mContext;
};

// In the branch of an if that does not contribute to a row the other branch contributes to,
// the row says that the target is 0: no contribution is a flow of 0.
void pass_RowsWithoutContribution(VERILOG_GenerationContext &ioContext,
                                  const std::map<std::string, std::string> &inHere,
                                  const std::map<std::string, std::string> &inThere) {
    // Called once for each branch with the maps exchanged. If the first branch contributes to I_a
    // and I_b and the other to I_a, the other gets mMxBimNone for I_b. A row that neither branch
    // mentions is not touched.
    for (const auto &[row, equation] : inThere)
        if (inHere.count(row) == 0)
            PrintfContext(ioContext, "theOk = theOk && %s.mMxBimNone(inBim);\n", equation.c_str());
}

// At each matrix load: the detectors are evaluated, then the statement runs when one of them
// asked for the break of its crossing, or at the operating point for initial_step.
void pass_EventControlLoad(VERILOG_GenerationContext &ioContext, V2K_Node *inStatement) {
    std::vector<V2K_AnalogEventExpr *> events = VERILOG_AnalogEventsOf(inStatement->childOrNull(0));
    if (events.empty())
        VERILOG_Fail<VERILOG_Unsupported>(
            inStatement, "digital events in analog blocks are not yet supported\n");
    // The detectors are evaluated in front of the if, because the test below reads their mBreak.
    // They have to run at each load, whether or not the statement does.
    for (V2K_AnalogEventExpr *event : events)
        if (event->getEventCode() == V2K_KW_CROSS)
            pass_EvaluateCross(ioContext, event);
    // The rows are collected before the statement is written, because the else part needs them
    // after it.
    std::map<std::string, std::string> rows;
    pass_Contributions(ioContext, inStatement->childOrNull(1), rows);
    // The object writes the loads here, ahead of the if, and lives to the end of the function, so
    // the statement below is written without them.
    pass_Condition conditional(ioContext, {inStatement->childOrNull(1)});
    PrintfContext(ioContext, "if (");
    // One event gives "mX.mBreak". A cross and an initial_step give "(mX.mBreak) ||
    // (inBim->mAnalysis == ANALYSIS_OP)".
    for (size_t i = 0; i < events.size(); i++) {
        const char *separator = i + 1 < events.size() ? " || " : "";
        if (events[i]->getEventCode() == V2K_KW_CROSS) {
            PrintfContext(ioContext, events.size() > 1 ? "(m%s.mBreak)%s" : "m%s.mBreak%s",
                          events[i]->getGeneratedName(), separator);
            continue;
        }
        // The list is dropped after the warning, so the statement runs at the operating point of
        // whatever analysis asks for it.
        if (events[i]->childOrNull(1) != nullptr)
            VERILOG_ReportWarning("%s(%d): 'analysis_list' of initial_step[(analysis_list)] is "
                                  "not yet supported : ignored\n",
                                  events[i]->fileName(), events[i]->line());
        PrintfContext(ioContext,
                      events.size() > 1 ? "(inBim->mAnalysis == ANALYSIS_OP)%s"
                                        : "inBim->mAnalysis == ANALYSIS_OP%s",
                      separator);
    }
    PrintfContext(ioContext, ")\n{\n");
    VERILOG_AnalogStatement(ioContext, inStatement->childOrNull(1), ANALOG_BIM);
    PrintfContext(ioContext, "}\n");
    // When the statement does not run, nothing loads its rows. Passing an empty map for this
    // branch makes each of them a flow of 0. Without contributions there is no else part.
    if (!rows.empty()) {
        PrintfContext(ioContext, "else {\n");
        pass_RowsWithoutContribution(ioContext, {}, rows);
        PrintfContext(ioContext, "}\n");
    }
}

// An assignment belongs to no contribution, so the quantities its value reads get members and
// loads but join no equation. The earlier passes walk the value for that purpose; the assignment
// itself is written in mAmsBim.
void pass_Assignment(VERILOG_GenerationContext &ioContext, V2K_Assign *inAssignment,
                     VERILOG_AnalogPass inPass) {
    V2K_Object *target = inAssignment->getLeft();
    V2K_Object *value = inAssignment->getRight();
    unsigned char saved = ioContext.mInEventElaborate;
    ioContext.mInEventElaborate = 1;
    VERILOG_AnalogExpression(ioContext, value, inPass);
    // Restored and not cleared, because a caller may already have switched joining off.
    ioContext.mInEventElaborate = saved;
    if (inPass != ANALOG_BIM)
        return;
    // A plain variable is the only target accepted, and this is checked in the load pass, where
    // the target is first used.
    if (target == nullptr || target->kind() != V2K_ID) {
        if (target != nullptr && target->kind() == V2K_SELECT)
            VERILOG_Fail<VERILOG_Unsupported>(target, "range are not yet supported\n");
        V2K_ReportInternal(target != nullptr ? target : inAssignment);
        VERILOG_Fail<VERILOG_BadNodeType>(inAssignment, "bad node type\n");
    }
    target->emitExpression(ioContext);
    PrintfContext(ioContext, ".mBlockingAssign(");
    value->emitExpression(ioContext);
    PrintfContext(ioContext, ");\n");
}

// "<target>.mBlockingAssign(<value>)" of a loop's initial or step assignment.
void pass_LoopAssignment(VERILOG_GenerationContext &ioContext, V2K_Object *inAssignment,
                         V2K_Object *inLoop) {
    // Writes neither semicolon nor line end, so the text fits into the head of a for statement.
    // The value is emitted without a walk for quantities.
    V2K_Object *target = inAssignment != nullptr && inAssignment->kind() == V2K_ASSIGN
                             ? static_cast<V2K_Assign *>(inAssignment)->getLeft()
                             : nullptr;
    if (target == nullptr || target->kind() != V2K_ID) {
        V2K_ReportInternal(inAssignment != nullptr ? inAssignment : inLoop);
        VERILOG_Fail<VERILOG_BadNodeType>(inLoop, "bad node type\n");
    }
    target->emitExpression(ioContext);
    PrintfContext(ioContext, ".mBlockingAssign(");
    static_cast<V2K_Assign *>(inAssignment)->getRight()->emitExpression(ioContext);
    PrintfContext(ioContext, ")");
}

// A for loop of analog code runs in mElaborate, mAmsLink and mAmsBim alike, so that each pass
// reaches the same elements of vector nets. Its condition and assignments read no quantity.
void pass_For(VERILOG_GenerationContext &ioContext, V2K_Node *inLoop, VERILOG_AnalogPass inPass) {
    // The loads that a condition writes before itself, and the rows its other branch says no
    // contribution reaches, would stand outside the loop.
    if (inPass == ANALOG_DECLARE &&
        pass_EnclosedBy(inLoop, {V2K_IF, V2K_EVENT_CONTROL_STMT, V2K_CASE, V2K_CASEX, V2K_CASEZ}))
        VERILOG_Fail<VERILOG_Unsupported>(inLoop,
                                          "analog loops under a condition are not yet supported\n");
    // The body is walked once and without a loop: the members are arrays over whole ranges, and a
    // class body or an initialiser list has no place for a statement.
    if (inPass == ANALOG_DECLARE || inPass == ANALOG_CONSTRUCT) {
        VERILOG_AnalogStatement(ioContext, inLoop->childOrNull(3), inPass);
        return;
    }
    // Children 0 to 3 are the first assignment, the condition, the step and the body. The loop
    // variable takes its values in the generated code, so an index printed as i selects a new
    // element on each round.
    PrintfContext(ioContext, "for (");
    pass_LoopAssignment(ioContext, inLoop->childOrNull(0), inLoop);
    PrintfContext(ioContext, "; (");
    inLoop->childOrNull(1)->emitExpression(ioContext);
    PrintfContext(ioContext, ").mToBool(); ");
    pass_LoopAssignment(ioContext, inLoop->childOrNull(2), inLoop);
    PrintfContext(ioContext, ") {\n");
    VERILOG_AnalogStatement(ioContext, inLoop->childOrNull(3), inPass);
    PrintfContext(ioContext, "}\n");
}

// Children 0, 2 and 4 are the condition, the statement and the else statement, which may be null.
// At load time the order is: the condition's loads, the branches' loads, then the if itself.
void pass_If(VERILOG_GenerationContext &ioContext, V2K_Node *inIf, VERILOG_AnalogPass inPass) {
    V2K_Object *condition = inIf->childOrNull(0);
    V2K_Object *otherwise = inIf->childOrNull(4);
    unsigned char saved = ioContext.mInEventElaborate;
    // What the condition reads must exist and be loaded, but it is no term of an equation.
    ioContext.mInEventElaborate = 1;
    VERILOG_AnalogExpression(ioContext, condition, inPass);
    ioContext.mInEventElaborate = saved;
    // Members, rows and matrix cells must exist whichever branch runs later, so both are walked
    // here with no if around them.
    if (inPass != ANALOG_BIM) {
        VERILOG_AnalogStatement(ioContext, inIf->childOrNull(2), inPass);
        VERILOG_AnalogStatement(ioContext, otherwise, inPass);
        return;
    }
    std::map<std::string, std::string> thenRows;
    std::map<std::string, std::string> elseRows;
    // Both sets are needed before the first branch is written, because each branch ends with the
    // rows that the other alone contributes to.
    pass_Contributions(ioContext, inIf->childOrNull(2), thenRows);
    pass_Contributions(ioContext, otherwise, elseRows);
    // Writes the loads of both branches ahead of the "if (" below. The object outlives the text of
    // both, so neither writes them again.
    pass_Condition conditional(ioContext, {inIf->childOrNull(2), otherwise});
    PrintfContext(ioContext, "if (");
    condition->emitExpression(ioContext);
    PrintfContext(ioContext, ".mToBool()) {\n");
    VERILOG_AnalogStatement(ioContext, inIf->childOrNull(2), inPass);
    pass_RowsWithoutContribution(ioContext, thenRows, elseRows);
    PrintfContext(ioContext, "}\n");
    // An else part is written even if the source has none, once the first branch contributes: "if
    // (c) I(a) <+ x;" needs one to say that the flow is 0 when c is false.
    if (otherwise != nullptr || !thenRows.empty()) {
        PrintfContext(ioContext, "else {\n");
        VERILOG_AnalogStatement(ioContext, otherwise, inPass);
        pass_RowsWithoutContribution(ioContext, elseRows, thenRows);
        PrintfContext(ioContext, "}\n");
    }
}

// A display task of analog code prints at every matrix load; the quantities it reads join no
// equation.
void pass_SystemTask(VERILOG_GenerationContext &ioContext, V2K_SysTaskCall *inTask,
                     VERILOG_AnalogPass inPass) {
    // The names are compared as prefixes, so variants such as $displayb or $fwriteh pass as well.
    // A task without a name becomes an empty text and is refused.
    std::string name = inTask->getCalledName() != nullptr ? inTask->getCalledName() : "";
    if (name.rfind("$display", 0) != 0 && name.rfind("$write", 0) != 0 &&
        name.rfind("$fdisplay", 0) != 0 && name.rfind("$fwrite", 0) != 0)
        VERILOG_Fail<VERILOG_Unsupported>(inTask, "not yet supported statement\n");
    unsigned char saved = ioContext.mInEventElaborate;
    ioContext.mInEventElaborate = 1;
    VERILOG_AnalogExpression(ioContext, inTask->getArguments(), inPass);
    ioContext.mInEventElaborate = saved;
    // The earlier passes have made the members that the arguments read; the call itself belongs in
    // mAmsBim.
    if (inPass == ANALOG_BIM)
        inTask->emitProcess(ioContext);
}

// An event in a digital process, whose detector mAmsBim evaluates without a statement of its
// own.
bool pass_InDigitalProcess(const V2K_Object *inEvent) {
    // The nearest enclosing process decides. An event in an analog block gives false, because
    // pass_EventControlLoad evaluates its detector in front of its statement.
    for (const V2K_Object *node = inEvent; node != nullptr; node = node->getParent()) {
        if (node->kind() == V2K_ANALOG_BLOCK)
            return false;
        if (node->kind() == V2K_ALWAYS || node->kind() == V2K_INITIAL)
            return true;
    }
    return false;
}

} // namespace

void VERILOG_WriteAnalogArm(VERILOG_GenerationContext &ioContext, V2K_Object *inControl,
                            bool inArm) {
    // Writes code that adds a process's function to the detector's dispatcher list, or takes it
    // out again. Both forms name the same list, instance and function, so that the removal finds
    // what was added.
    for (V2K_AnalogEventExpr *event : VERILOG_AnalogEventsOf(inControl)) {
        // The written text needs the function of a named process, "sm" followed by mProcessName,
        // so without that name there is nothing to register.
        if (event->getEventCode() != V2K_KW_CROSS || ioContext.mInConcurrentTask ||
            ioContext.mProcessName == nullptr)
            VERILOG_Fail<VERILOG_Unsupported>(
                event, "this analog event is not yet supported in a digital process\n");
        if (inArm)
            PrintfContext(ioContext,
                          "Z3AV_AddDispatcher(&(m%s.mDispatchers), this, (T_Z3AVCbHandle)sm%s, "
                          "NULL);\n",
                          event->getGeneratedName(), ioContext.mProcessName);
        else
            PrintfContext(ioContext,
                          "Z3AV_RemoveDispatcher(&(m%s.mDispatchers), this, "
                          "(T_Z3AVCbHandle)sm%s);\n",
                          event->getGeneratedName(), ioContext.mProcessName);
    }
}

// Within an expression the operator stands for its quantity, which pass_Operator declares. Other
// operators print nothing here; they have been refused when members are declared.
void V2K_AnalogOp::emitExpression(VERILOG_GenerationContext &ioContext) {
    std::string name = VERILOG_AnalogOperatorName(functionCode());
    if (name == "ddt" || name == "idt")
        PrintfContext(ioContext, " mQty%s", getGeneratedName());
}

// Sends a statement to its handler and walks blocks and lists in source order. Null is accepted,
// since an else part or the statement of an event may be absent. Kinds that are not listed fail
// instead of being passed over.
void VERILOG_AnalogStatement(VERILOG_GenerationContext &ioContext, V2K_Object *inStatement,
                             VERILOG_AnalogPass inPass) {
    if (inStatement == nullptr)
        return;
    auto *node = static_cast<V2K_Node *>(inStatement);
    switch (inStatement->kind()) {
    case V2K_SEQ_BLOCK: {
        V2K_Node *statements = V2K_AsNode(static_cast<V2K_BlockBase *>(node)->getStatements());
        for (size_t i = 0; statements != nullptr && i < statements->childCount(); i++)
            VERILOG_AnalogStatement(ioContext, statements->child(i), inPass);
        return;
    }
    case V2K_STMT_LIST:
        for (size_t i = 0; i < node->childCount(); i++)
            VERILOG_AnalogStatement(ioContext, node->child(i), inPass);
        return;
    case V2K_BRANCH_CONTRIBUTION:
        pass_Contribution(ioContext, static_cast<V2K_Assign *>(node), inPass);
        return;
    case V2K_INDIRECT_ASSIGN:
        VERILOG_Fail<VERILOG_Unsupported>(
            inStatement, "indirect branch assignements are not yet supported statement\n");
    case V2K_ASSIGN:
        pass_Assignment(ioContext, static_cast<V2K_Assign *>(node), inPass);
        return;
    case V2K_IF:
        pass_If(ioContext, node, inPass);
        return;
    case V2K_FOR:
        pass_For(ioContext, node, inPass);
        return;
    case V2K_SYS_TASK_CALL:
        pass_SystemTask(ioContext, static_cast<V2K_SysTaskCall *>(node), inPass);
        return;
    case V2K_EVENT_CONTROL_STMT:
        // One detector would serve every pass of a loop.
        if (inPass == ANALOG_DECLARE && pass_EnclosedBy(node, {V2K_FOR}))
            VERILOG_Fail<VERILOG_Unsupported>(inStatement,
                                              "analog events in loops are not yet supported\n");
        // In the other passes the controlled statement is walked as if it ran unconditionally, so
        // that its members and cells exist. Its events are dealt with by VERILOG_AnalogEvents.
        if (inPass == ANALOG_BIM)
            pass_EventControlLoad(ioContext, node);
        else
            VERILOG_AnalogStatement(ioContext, node->childOrNull(1), inPass);
        return;
    default:
        VERILOG_Fail<VERILOG_Unsupported>(inStatement, "not yet supported statement\n");
    }
}

// Looks for the quantities within an expression; the text of the expression itself comes from
// emitExpression. Nodes that own no quantity return at once, and kinds not listed, such as
// arithmetic, are searched through their children.
void VERILOG_AnalogExpression(VERILOG_GenerationContext &ioContext, V2K_Object *inExpression,
                              VERILOG_AnalogPass inPass) {
    if (inExpression == nullptr)
        return;
    switch (inExpression->kind()) {
    case V2K_ID:
    case V2K_VALUE:
    case V2K_SYS_FUNCTION_CALL:
    case V2K_ANALOG_EVENT_EXPR:
        return;
    case V2K_FUNCTION_CALL:
        // The probe is tried first. It owns no member: the flow is taken from the port's net, so
        // adding it to the equation being elaborated is all there is to write.
        if (V2K_Binding *port = VERILOG_PortFlowOf(inExpression)) {
            if (inPass == ANALOG_ELABORATE && pass_JoinsEquation(ioContext))
                PrintfContext(ioContext, "%s.mAddPortFlow(&mPo%s);\n", pass_Equation(ioContext),
                              port->getGeneratedName());
        } else if (VERILOG_IsAccessCall(inExpression)) {
            pass_Access(ioContext, inExpression, inPass, false);
        }
        return;
    case V2K_ACCESS_FUNC_CALL:
        pass_Access(ioContext, inExpression, inPass, false);
        return;
    case V2K_ANALOG_OP:
        pass_Operator(ioContext, static_cast<V2K_AnalogOp *>(inExpression), inPass);
        return;
    case V2K_ANALYSIS_FUNC_CALL:
        if (inPass == ANALOG_DECLARE)
            VERILOG_Fail<VERILOG_Unsupported>(inExpression,
                                              "analysis function call not yet supported\n");
        return;
    default:
        if (V2K_Node *node = V2K_AsNode(inExpression))
            for (size_t i = 0; i < node->childCount(); i++)
                VERILOG_AnalogExpression(ioContext, node->child(i), inPass);
        return;
    }
}

// Writes the detectors of the module's collected events and, through the monitored expression, the
// quantities they read. mInAnalogEvent is set for the whole run and then put back to its former
// value.
void VERILOG_AnalogEvents(VERILOG_GenerationContext &ioContext, VERILOG_AnalogPass inPass) {
    const char *cls = ioContext.mClassName;
    unsigned char saved = ioContext.mInAnalogEvent;
    ioContext.mInAnalogEvent = 1;
    for (V2K_Object *object : ioContext.mAnalogEvents) {
        auto *event = static_cast<V2K_AnalogEventExpr *>(object);
        const char *x = event->getGeneratedName();
        V2K_Node *arguments = V2K_AsNode(event->childOrNull(1));
        V2K_Object *monitored = pass_MonitoredExpression(event);
        switch (inPass) {
        case ANALOG_DECLARE: {
            // Besides the detector, each event gets a static callback that takes the instance and
            // forwards to the detector's mDispatch. Elaboration hands that callback to the
            // detector.
            PrintfContext(ioContext, "vbtCross m%s;\nstatic void sm%s(vprModule *inInstance);\n", x,
                          x);
            FILE *output = ioContext.mOutput;
            ioContext.mOutput = ioContext.mCppFile;
            PrintfContext(ioContext,
                          "void c%s::sm%s(vprModule *inInstance)\n{\n"
                          "if (inInstance == NULL) {return;}\n"
                          "c%s *theInst = static_cast<c%s *> (inInstance);\n"
                          "theInst->m%s.mDispatch();\n}\n",
                          cls, x, cls, cls, x);
            ioContext.mOutput = output;
            break;
        }
        case ANALOG_CONSTRUCT:
            // A monitored expression exists only if there is an argument list, so this check also
            // covers the use of the list in the loop below.
            if (monitored == nullptr)
                VERILOG_Fail<VERILOG_Semantic>(
                    event, "monitored event CROSS should have at least one argument\n");
            PrintfContext(ioContext, ", m%s(", x);
            // The monitored expression is not passed here. The second argument is converted to a
            // long and later ones to doubles: (x, 1, t, e) gives "(1).mToLong(), (t).mToDouble(),
            // (e).mToDouble()".
            for (size_t i = 1; i < arguments->childCount(); i++) {
                PrintfContext(ioContext, i > 1 ? ", (" : "(");
                arguments->child(i)->emitExpression(ioContext);
                PrintfContext(ioContext, i == 1 ? ").mToLong()" : ").mToDouble()");
            }
            PrintfContext(ioContext, ")\n");
            break;
        case ANALOG_ELABORATE: {
            // The monitored quantities are instantiated ahead of the detector, and joining is off
            // because the expression is no term of an equation.
            unsigned char condition = ioContext.mInEventElaborate;
            ioContext.mInEventElaborate = 1;
            VERILOG_AnalogExpression(ioContext, monitored, inPass);
            ioContext.mInEventElaborate = condition;
            PrintfContext(ioContext, "ok = ok && m%s.mElaborate(this, \"%s_sig\", &sm%s);\n", x, x,
                          x);
            // Goes on to the next event, skipping the walk after the switch, which would
            // instantiate the quantities again.
            continue;
        }
        case ANALOG_LINK:
        case ANALOG_BIM:
            break;
        }
        VERILOG_AnalogExpression(ioContext, monitored, inPass);
        // The detector of a digital process's event reads the quantities just loaded.
        if (inPass == ANALOG_BIM && pass_InDigitalProcess(event))
            pass_EvaluateCross(ioContext, event);
    }
    ioContext.mInAnalogEvent = saved;
}

void VERILOG_AnalogReads(VERILOG_GenerationContext &ioContext, V2K_Object *inCode,
                         VERILOG_AnalogPass inPass) {
    V2K_Node *node = V2K_AsNode(inCode);
    if (node == nullptr || node->kind() == V2K_ANALOG_EVENT_EXPR)
        return;
    // Code outside the analog equations reads quantities without adding a term, so joining is
    // switched off around the call. The search does not go into the access call's own arguments.
    if (VERILOG_IsAccessCall(node)) {
        unsigned char saved = ioContext.mInEventElaborate;
        ioContext.mInEventElaborate = 1;
        pass_Access(ioContext, node, inPass, false);
        ioContext.mInEventElaborate = saved;
        return;
    }
    for (size_t i = 0; i < node->childCount(); i++)
        VERILOG_AnalogReads(ioContext, node->child(i), inPass);
}

void VERILOG_AnalogBranch(VERILOG_GenerationContext &ioContext, V2K_Object *inDeclaration,
                          VERILOG_AnalogPass inPass) {
    // Children 0 and 1 are the terminals and child 2 the name. The second terminal may be missing,
    // the first may not, so terminals[0] exists after the loop.
    auto *declaration = static_cast<V2K_Node *>(inDeclaration);
    V2K_Object *name = declaration->childOrNull(2);
    if (name != nullptr && name->kind() == V2K_ARRAY_ID)
        VERILOG_Fail<VERILOG_Unsupported>(inDeclaration,
                                          "Vectors and Arrays of Branch are not yet supported\n");
    std::vector<analog_Net> terminals;
    for (size_t i = 0; i < 2; i++) {
        V2K_Object *terminal = declaration->childOrNull(i);
        if (terminal == nullptr && i == 1)
            break;
        V2K_Binding *binding = terminal != nullptr && terminal->kind() == V2K_ID
                                   ? V2K_TargetBinding(terminal)
                                   : nullptr;
        if (binding == nullptr || name == nullptr || name->kind() != V2K_ID) {
            V2K_ReportInternal(terminal != nullptr ? terminal : inDeclaration);
            VERILOG_Fail<VERILOG_BadNodeType>(inDeclaration, "bad node type\n");
        }
        if (binding->getRange() != nullptr || binding->getDimensions() != nullptr)
            VERILOG_Fail<VERILOG_Unsupported>(
                inDeclaration, "Vectors and Arrays of Branch are not yet supported\n");
        analog_Net net;
        net.mBinding = binding;
        // The same "Po" rule as in access_Net, so that the branch and the calls on its nets name
        // the same members.
        net.mMember = std::string(binding->direction() != V2K_DIR_NONE ? "Po" : "") +
                      binding->getGeneratedName();
        terminals.push_back(net);
    }
    V2K_Binding *branch = V2K_BindingOf(name);
    V2K_Discipline *discipline = VERILOG_DisciplineOf(terminals[0].mBinding);
    const char *potential = VERILOG_PotentialClass(discipline);
    const char *flow = VERILOG_FlowClass(discipline);
    if (potential == nullptr)
        VERILOG_Fail<VERILOG_Unsupported>(
            inDeclaration, "nets of a discipline without a potential nature are not yet "
                           "supported\n");
    const char *g = inDeclaration->getGeneratedName();
    switch (inPass) {
    case ANALOG_DECLARE:
        // The branch class follows the discipline: with a flow nature it holds an across and a
        // through quantity, without one the potential alone. pass_BranchAccess counts on this when
        // it leaves out mThroughQty for a discipline without a flow.
        if (flow != nullptr)
            PrintfContext(ioContext, "vdtConservBranch<%s, %s > m%s;\n", potential, flow, g);
        else
            PrintfContext(ioContext, "vdtSigFlowBranch<%s > m%s;\n", potential, g);
        return;
    case ANALOG_CONSTRUCT:
        PrintfContext(ioContext, ", m%s()\n", g);
        return;
    case ANALOG_ELABORATE:
        PrintfContext(ioContext, "m%s.mInstantiate(this, \"%s\", &m%s", g,
                      VERILOG_EscapeText(branch != nullptr ? branch->name() : g, true),
                      terminals[0].mMember.c_str());
        if (terminals.size() > 1)
            PrintfContext(ioContext, ", &m%s", terminals[1].mMember.c_str());
        PrintfContext(ioContext, ");\n");
        // The two calls exclude each other. A driven branch carries its flow; one that is not
        // driven but whose flow is read becomes a probe, with the row name that a potential
        // contribution to it would have, such as "Eq_V_br". A branch that is neither gets no
        // further call.
        if (pass_CarriesFlow(inDeclaration, branch, discipline))
            PrintfContext(ioContext, "m%s.mCarryFlow(this);\n", g);
        else if (flow != nullptr && pass_ReadsFlowOf(inDeclaration->getParent(), branch))
            PrintfContext(ioContext, "m%s.mProbeFlow(this, \"Eq_%s_%s\");\n", g,
                          VERILOG_EscapeText(discipline->getPotentialAccess() != nullptr
                                                 ? discipline->getPotentialAccess()->name()
                                                 : "",
                                             true),
                          VERILOG_EscapeText(branch != nullptr ? branch->name() : g, true));
        return;
    case ANALOG_LINK:
        PrintfContext(ioContext, "theOk = theOk && m%s.mMxLink();\n", g);
        return;
    case ANALOG_BIM:
        PrintfContext(ioContext, "theOk = theOk && m%s.mMxBim(inBim);\n", g);
        return;
    }
}

void VERILOG_AnalogNets(VERILOG_GenerationContext &ioContext, V2K_Object *inDeclaration,
                        VERILOG_AnalogPass inPass) {
    auto *declaration = static_cast<V2K_NetDisciplineDecl *>(inDeclaration);
    V2K_Node *items = V2K_AsNode(declaration->getItems());
    // One declaration may name several nets, and each is handled on its own; an empty item or a
    // name without a binding is passed over.
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item == nullptr)
            continue;
        if (item->kind() != V2K_ID) {
            if (item->kind() == V2K_ARRAY_ID || declaration->getRange() != nullptr)
                VERILOG_Fail<VERILOG_Unsupported>(
                    item, "vectors and arrays of analog nets are not yet supported\n");
            V2K_ReportInternal(item);
            VERILOG_Fail<VERILOG_BadNodeType>(inDeclaration, "bad node type\n");
        }
        V2K_Binding *binding = V2K_BindingOf(item);
        if (binding == nullptr)
            continue;
        const char *n = binding->getGeneratedName();
        // For ports this function writes no declaration, initialiser or instantiation, just the
        // link and load calls at the end.
        bool port = binding->direction() != V2K_DIR_NONE;
        // A vector net inside the module is an array of nets; a vector port is not yet.
        V2K_Object *range = binding->getRange();
        if (range != nullptr && port)
            VERILOG_Fail<VERILOG_Unsupported>(
                item, "vectors and arrays of analog nets are not yet supported\n");
        V2K_Discipline *discipline = VERILOG_DisciplineOf(binding);
        // An inner net without a potential nature is refused when members are declared, while a
        // port is skipped, so a port that this code cannot handle does not stop the module here.
        if (discipline == nullptr || VERILOG_PotentialClass(discipline) == nullptr) {
            if (inPass == ANALOG_DECLARE && !port)
                VERILOG_Fail<VERILOG_Unsupported>(
                    item, "nets of a discipline without a potential nature are not yet "
                          "supported\n");
            continue;
        }
        switch (inPass) {
        case ANALOG_DECLARE:
            if (!port)
                PrintfContext(ioContext,
                              range != nullptr ? "vdtDisciplineArray<%s > m%s;\n" : "%s m%s;\n",
                              discipline->getGeneratedName(), n);
            break;
        case ANALOG_CONSTRUCT:
            if (port)
                break;
            PrintfContext(ioContext, ", m%s(", n);
            // The array's bounds are written in the order of the declared range, as
            // access_WriteBounds does for the members that calls own over the same net.
            if (range != nullptr) {
                VERILOG_WriteBound(ioContext, static_cast<V2K_Node *>(range)->childOrNull(0));
                PrintfContext(ioContext, ", ");
                VERILOG_WriteBound(ioContext, static_cast<V2K_Node *>(range)->childOrNull(1));
            }
            PrintfContext(ioContext, ")\n");
            break;
        case ANALOG_ELABORATE:
            // The last argument is 1 for a ground net and 0 otherwise. The name given to the
            // kernel is that of the source, while the member carries the generated one.
            if (!port)
                PrintfContext(ioContext, "m%s.mInstantiate(this, \"%s\", Z3AV_Net, %d);\n", n,
                              VERILOG_EscapeText(binding->name(), true),
                              binding->isGround() ? 1 : 0);
            break;
        case ANALOG_LINK:
        case ANALOG_BIM: {
            // Link and load share this code, so that a net whose cells are reserved is also the
            // one that is loaded. For a port the test is made at run time: when PORT_FLAG_MAPPED
            // is set, this module neither links nor loads the port's net.
            const char *call = inPass == ANALOG_LINK ? "mMxLink()" : "mMxBim(inBim)";
            if (port)
                PrintfContext(ioContext,
                              "if (!(mPoF_%s & PORT_FLAG_MAPPED)) {\n"
                              "theOk = theOk && mPo%s.%s;\n}\n",
                              n, n, call);
            else
                PrintfContext(ioContext, "theOk = theOk && m%s.%s;\n", n, call);
            break;
        }
        }
    }
}
