// The members that behaviour adds to a module's class, and their construction: tasks, functions,
// named blocks and forks become nested classes with an object (or pointer) in the class that
// holds them; processes get their entry points and resume state; continuous assignments their
// drivers and delayed-value temporaries; statements that wait, repeat or hold a value across a
// waiting point their flags, counters and temporaries. The checks of what a function, a
// suspending task or a fork may not contain are made here, before any code is written.
#include <string>

#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/generator/declarations.h"
#include "verilog_compiler/generator/dispatchers.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/process_members.h"
#include "verilog_compiler/generator/processes.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Optional parts of the tree, such as a missing else branch or an empty statement, arrive here as
// null from childOrNull and add no members. The virtual declare then picks the handling by node
// kind, so nested statements are reached by calls back into this helper.
void members_Declare(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    if (inNode != nullptr)
        inNode->declare(ioContext);
}

// The constructor pass has the same tolerance of null as the declaration pass, so both can walk
// the same optional children without tests at each call.
void members_Construct(VERILOG_GenerationContext &ioContext, V2K_Object *inNode) {
    if (inNode != nullptr)
        inNode->emitConstructor(ioContext);
}

void members_Warn(const V2K_Object *inNode, const char *inText) {
    VERILOG_ReportWarning("%s(%d): %s", inNode->fileName(), inNode->line(), inText);
}

// Callers use the pointer they have just tested without an else branch, which holds only because
// control does not come back from here. VERILOG_Fail must therefore keep leaving by other means
// than a return; with [[noreturn]], returning would be undefined behaviour.
[[noreturn]] void members_BadNode(const V2K_Object *inNode) {
    V2K_ReportInternal(inNode);
    VERILOG_Fail<VERILOG_BadNodeType>(inNode, "bad node type\n");
}

// The array dimensions of the declared item the binding names, null for a plain one.
V2K_Object *members_DimensionsOf(V2K_Binding *inBinding) {
    auto *declaration = static_cast<V2K_Declaration *>(inBinding->getDeclaration());
    if (declaration == nullptr || !declaration->isDeclaration())
        return nullptr;
    V2K_Node *items = V2K_AsNode(declaration->getItems());
    // One declaration can list several names, so the item is found by comparing bindings. For `reg
    // [7:0] a, m [0:255], n [0:3];` and the binding of n, a is passed over because it is no
    // V2K_ARRAY_ID, m because its binding differs, and child 1 of n is returned.
    for (size_t i = 0; items != nullptr && i < items->childCount(); i++) {
        V2K_Object *item = items->child(i);
        if (item != nullptr && item->kind() == V2K_ARRAY_ID &&
            static_cast<V2K_ArrayId *>(item)->getBinding() == inBinding)
            return static_cast<V2K_Node *>(item)->childOrNull(1);
    }
    return nullptr;
}

// The temporary that holds an assignment's value until its control fires: the value form of
// the target's declared type.
void members_Temporary(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    // A missing target is given kind -1, which matches no branch below and so ends in
    // members_BadNode. The member is named after the assignment, not the target, so two
    // assignments to the same register get separate temporaries and cannot overwrite each other's
    // pending value.
    V2K_Object *target = static_cast<V2K_AssignmentBase *>(inAssignment)->getLeft();
    const char *name = inAssignment->getGeneratedName();
    int kind = target != nullptr ? target->kind() : -1;
    // A concatenation has no single declared type to copy, so its value is held as one logic
    // vector whatever its parts are.
    if (kind == V2K_CONCAT) {
        PrintfContext(ioContext, "vdtLogicVector<vdtLogic> mTmp_%s;\n", name);
        return;
    }
    // Only a plain name or a select leads to a binding. Any other kind of target leaves it null
    // and is refused just below, before the type is read from it.
    V2K_Binding *binding =
        kind == V2K_ID || kind == V2K_SELECT ? V2K_TargetBinding(target) : nullptr;
    if (binding == nullptr)
        members_BadNode(target != nullptr ? target : inAssignment);
    // A selected word of a memory holds one element; a select of a vector the vector.
    V2K_Object *dimensions = kind == V2K_ID ? members_DimensionsOf(binding) : nullptr;
    // With `reg [7:0] m [0:15]`, the target `m[3]` is a V2K_SELECT, so dimensions is null and the
    // temporary is typed from the range [7:0] alone. A plain name passes its dimensions on, if its
    // declaration has any.
    VERILOG_WriteDeclaredType(ioContext, binding->typeCode(), binding->getRange(), dimensions,
                              false);
    PrintfContext(ioContext, " mTmp_%s;\n", name);
}

// The entry points of a sub-process of the enclosing class: its static callback and its
// function.
void members_SubProcess(VERILOG_GenerationContext &ioContext, V2K_Object *inNode,
                        const char *inName) {
    // For the name x this writes a static smx that takes the instance as its argument and a member
    // function mx without arguments. A static function has no object of its own, so the instance
    // must come in as a parameter. Its class is written by inNode, not taken from mClassName.
    PrintfContext(ioContext, "static short sm%s(", inName);
    inNode->writeClassName(ioContext);
    PrintfContext(ioContext, " *inInstance);\nshort m%s();\n", inName);
}

// The flag that lets a dispatcher wake a waiting point; inside a task object, whose waiting
// points register the object itself on the dispatchers, the wrappers that test an edge.
void members_WaitFlag(VERILOG_GenerationContext &ioContext, V2K_Node *inNode) {
    // mInConcurrentTask is set by members_Task for a task with timing control and holds while its
    // body is declared. Waiting points met in that time get no mPrF_ member, so code that handles
    // one must look at the same flag.
    if (ioContext.mInConcurrentTask) {
        VERILOG_DeclareEdgeWrappers(ioContext, inNode);
        return;
    }
    // One bit is enough, as the flag only says whether this point may be woken. Its name comes
    // from the waiting node, which keeps two waits in one process apart.
    PrintfContext(ioContext, "unsigned mPrF_%s : 1;\n", inNode->getGeneratedName());
}

// The control is used without a null test, so callers must first have passed
// VERILOG_HasIntraControl. For `a = repeat (3) @(posedge clk) b;` child 0 is the repeat control,
// whose own declare writes the counter and then goes on to the event control for its flag. A delay
// control adds nothing.
void members_IntraControl(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    V2K_Node *control = V2K_AsNode(inAssignment->secondMember());
    members_Declare(ioContext, control->childOrNull(0));
}

// The function check comes before the test for an intra control, because a function may not hold
// even a plain '<='. Without an intra control no value has to be kept by the class and no member
// is written.
void members_NonBlocking(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    if (ioContext.mInFunction)
        VERILOG_Fail<VERILOG_Semantic>(inAssignment, "non blocking assignment statement ('<=') "
                                                     "is not allowed in function declaration\n");
    if (!VERILOG_HasIntraControl(inAssignment))
        return;
    int control = inAssignment->secondMember()->kind();
    // A nonblocking assignment does not hold up the process that issues it. When its control is an
    // event or a repeated event, something else must take up the wait, so it gets entry points of
    // its own. With a delay control the temporary alone is declared.
    if (control != V2K_DELAY_CONTROL_EXPR)
        members_SubProcess(ioContext, inAssignment, inAssignment->getGeneratedName());
    members_Temporary(ioContext, inAssignment);
    members_IntraControl(ioContext, inAssignment);
}

// Here the test for an intra control comes first, the reverse of members_NonBlocking: a plain
// blocking assignment is legal in a function and must get past the check below.
void members_Blocking(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    if (!VERILOG_HasIntraControl(inAssignment))
        return;
    if (ioContext.mInFunction)
        VERILOG_Fail<VERILOG_Semantic>(inAssignment,
                                       "blocking assignment statement with intra control is not "
                                       "allowed in function declaration\n");
    // No entry points are declared, in contrast to members_NonBlocking: a blocking assignment
    // makes its own process wait, so that process resumes and stores the value. The right side is
    // evaluated before the wait, hence the temporary that carries it across.
    members_Temporary(ioContext, inAssignment);
    members_IntraControl(ioContext, inAssignment);
}

void members_ProcAssign(VERILOG_GenerationContext &ioContext, V2K_Node *inStatement) {
    bool force = inStatement->kind() == V2K_FORCE;
    // The three context checks run in a fixed order, function first, so a statement for which
    // several contexts hold is reported under the first of them. They stand before the first
    // PrintfContext, so a refused statement leaves no members of its own in the output.
    if (ioContext.mInFunction)
        VERILOG_Fail<VERILOG_Semantic>(
            inStatement, force ? "procedural continuous assignment ('force') is not allowed in "
                                 "function declaration\n"
                               : "procedural continuous assignment ('assign') is not allowed in "
                                 "function declaration\n");
    // The flag is raised for tasks with timing control, not for tasks in general. A task that
    // never waits has it at 0 and goes on to the next check.
    if (ioContext.mInConcurrentTask)
        VERILOG_Fail<VERILOG_Unsupported>(
            inStatement, force ? "procedural continuous assignment 'force - release' are not yet "
                                 "supported in task declaration\n"
                               : "procedural continuous assignment 'assign - deassign' are not "
                                 "yet supported in task declaration\n");
    if (ioContext.mInFork)
        VERILOG_Fail<VERILOG_Unsupported>(
            inStatement, force ? "procedural continuous assignment 'force - release' are not yet "
                                 "supported in parallel block\n"
                               : "procedural continuous assignment 'assign - deassign' are not "
                                 "yet supported in parallel block\n");
    const char *name = inStatement->getGeneratedName();
    // The member function takes a short argument, unlike the entry points of other processes, and
    // mPrF_ is here a whole short, not the one-bit field that members_WaitFlag declares under the
    // same prefix.
    PrintfContext(ioContext, "short m%s(short);\nshort mPrF_%s;\n", name, name);
}

// Statements of a list that need members; deassign, release, enables and triggers need none.
void members_StatementList(VERILOG_GenerationContext &ioContext, V2K_Node *inList) {
    for (size_t i = 0; i < inList->childCount(); i++) {
        V2K_Object *statement = inList->child(i);
        if (statement == nullptr)
            continue;
        switch (statement->kind()) {
        case V2K_NBASSIGN:
        case V2K_ASSIGN:
        case V2K_PARAM_DECL_INIT:
        case V2K_BRANCH_CONTRIBUTION:
        case V2K_INDIRECT_ASSIGN:
        case V2K_PROC_ASSIGN:
        case V2K_FORCE:
        case V2K_FORK:
        case V2K_IF:
        case V2K_CASE:
        case V2K_CASEX:
        case V2K_CASEZ:
        case V2K_SEQ_BLOCK:
        case V2K_FOR:
        case V2K_WHILE:
        case V2K_FOREVER:
        case V2K_REPEAT:
        case V2K_WAIT:
        case V2K_EVENT_CONTROL_STMT:
        case V2K_DELAY_CONTROL_STMT:
        // A task enable adds no members, yet it is passed on because V2K_Node::declare is where an
        // enable inside a function is refused. Moved to the group below, it would slip through
        // that check.
        case V2K_TASK_CALL:
            statement->declare(ioContext);
            break;
        case V2K_DEASSIGN:
        case V2K_RELEASE:
        case V2K_SYS_TASK_CALL:
        case V2K_EVENT_TRIGGER:
            break;
        case V2K_DISABLE:
            VERILOG_Fail<VERILOG_Unsupported>(statement, "'disable' statement not yet supported\n");
        default:
            // An unknown statement is reported with the position of the list, not its own, and the
            // loop goes on, so the statements after it still get their members.
            VERILOG_ReportUnsupportedItem(inList->fileName(), inList->line(), statement);
            break;
        }
    }
}

// The name of a named block or fork, null for an unnamed one.
const char *members_BlockName(const V2K_Node *inBlock) {
    // The result decides more than a label: for a sequential block null means that no nested class
    // exists at all, for a fork only that the class has no mBlockName. Both passes must ask this
    // same question, or a constructor would be written for a class that was never declared.
    V2K_Binding *name = static_cast<const V2K_BlockBase *>(inBlock)->getNameBinding();
    return name != nullptr ? name->getGeneratedName() : nullptr;
}

void members_ClassEnd(VERILOG_GenerationContext &ioContext, const char *inName) {
    // The constructor and destructor are declared here and defined by members_ConstructorHead and
    // members_EmptyBodyAndDestructor in the constructor pass. Both sides build the class name as c
    // followed by the same name, and a change to one needs the other.
    PrintfContext(ioContext, "public:\nc%s();\nvirtual ~c%s();\n};\n", inName, inName);
}

void members_SeqBlock(VERILOG_GenerationContext &ioContext, V2K_Node *inBlock) {
    auto *block = static_cast<V2K_BlockBase *>(inBlock);
    const char *name = members_BlockName(inBlock);
    // An unnamed block leaves no trace of its own, only the members of its statements. A named one
    // gets a class and a pointer to it, while a fork gets an object; code that uses bNAME has to
    // reach through it accordingly.
    if (name != nullptr) {
        PrintfContext(ioContext, "class c%s : public vprBlock {\npublic:\nchar *mBlockName;\n",
                      name);
        V2K_Node *declarations = V2K_AsNode(block->getDeclarations());
        if (declarations != nullptr && declarations->childCount() > 0)
            VERILOG_Fail<VERILOG_Unsupported>(
                inBlock, "data declaration in sequential block not yet supported\n");
        members_ClassEnd(ioContext, name);
        PrintfContext(ioContext, "c%s *b%s;\n", name, name);
    }
    // The statements' members belong to the process's class, whose code uses them.
    members_Declare(ioContext, block->getStatements());
}

void members_Fork(VERILOG_GenerationContext &ioContext, V2K_Node *inFork) {
    if (ioContext.mInFunction)
        VERILOG_Fail<VERILOG_Semantic>(inFork, "parallel block statement ('fork - join') is not "
                                               "allowed in function declaration\n");
    auto *fork = static_cast<V2K_BlockBase *>(inFork);
    const char *name = inFork->getGeneratedName();
    // The old value is kept because forks can nest. After an inner fork ends, the flag goes back
    // to 1 and the remaining statements of the outer one are still refused 'assign' and 'force';
    // clearing it to 0 would let them through.
    unsigned char inFork0 = ioContext.mInFork;
    ioContext.mInFork = 1;
    // The class is named after the fork's generated name, which an unnamed fork has too, so a fork
    // always has a class. mBlockName is added for a named fork only, and members_ConstructBlock
    // tests the same condition before it writes an initialiser for it.
    PrintfContext(ioContext, "class c%s : public vprBlockParallel {\npublic:\n", name);
    if (members_BlockName(inFork) != nullptr)
        PrintfContext(ioContext, "char *mBlockName;\n");
    members_Declare(ioContext, fork->getDeclarations());
    members_ClassEnd(ioContext, name);
    PrintfContext(ioContext, "c%s b%s;\n", name, name);
    V2K_Node *branches = V2K_AsNode(fork->getStatements());
    const char *process = ioContext.mProcessName;
    for (size_t i = 0; branches != nullptr && i < branches->childCount(); i++) {
        V2K_Object *branch = branches->child(i);
        // A branch that never waits runs to its end when it is started, so it needs neither entry
        // points nor a resume state. The index still counts it: with three branches of a fork f,
        // of which the second has no timing control, the names are f_b0 and f_b2.
        if (branch == nullptr || !branch->hasTimingControl())
            continue;
        std::string branchName = VERILOG_BranchName(name, i);
        // mProcessName is a bare pointer and branchName dies at the end of each turn of the loop.
        // Interning the text gives the pointer something that outlives the string.
        ioContext.mProcessName = V2K_InternedString(branchName.c_str()).text();
        members_SubProcess(ioContext, inFork, ioContext.mProcessName);
        PrintfContext(ioContext, "void *mState%s;\n", ioContext.mProcessName);
        ioContext.mProcessName = process;
    }
    // The statements of the branches are declared after the loop, when mProcessName is the
    // enclosing process again. mInFork is still 1 at this point, which the checks on 'assign' and
    // 'force' in the branches depend on.
    members_Declare(ioContext, branches);
    ioContext.mInFork = inFork0;
}

// The port members of a suspending task's classes: in the storage class its value, in the
// activation class what its constructor hands over.
void members_TaskPortMembers(VERILOG_GenerationContext &ioContext,
                             const std::vector<VERILOG_SubprogramPort> &inPorts) {
    for (const VERILOG_SubprogramPort &port : inPorts) {
        const char *name = port.mBinding->getGeneratedName();
        // members_Task calls this twice for a suspending task, with mInTaskStorage first 1, then
        // 0. An output q thus appears as a register mTPoq in the storage class and as a reference
        // mOutTPoq in the activation class, which writes to the signal it was handed. An input is
        // held by value there, so later changes of the argument do not reach a running activation.
        if (ioContext.mInTaskStorage) {
            // A register of the task, which another task's output may write through.
            VERILOG_WriteDeclaredType(ioContext, V2K_TYPE_REG, port.mRange, nullptr, true);
            PrintfContext(ioContext, " mTPo%s;\n", name);
        } else if (port.mDirection == V2K_DIR_INPUT) {
            VERILOG_WriteDeclaredType(ioContext, 0, port.mRange, nullptr, false);
            PrintfContext(ioContext, " mInTPo%s;\n", name);
        } else {
            VERILOG_WriteDeclaredType(ioContext, 0, port.mRange, nullptr, true);
            PrintfContext(ioContext,
                          port.mDirection == V2K_DIR_OUTPUT ? " &mOutTPo%s;\n" : " &mIoTPo%s;\n",
                          name);
        }
        // The dispatcher pointer has the same name in both classes, as it is written for either
        // value of mInTaskStorage.
        PrintfContext(ioContext, "T_Z3AVDispatcher *mTPo%s_DiS;\n", name);
    }
}

// The local variables, parameters and events of a task or function, members of the class that
// holds its storage.
void members_Locals(VERILOG_GenerationContext &ioContext, V2K_Node *inDeclarations) {
    for (size_t i = 0; inDeclarations != nullptr && i < inDeclarations->childCount(); i++) {
        V2K_Object *element = inDeclarations->child(i);
        if (element == nullptr)
            continue;
        // Port declarations are skipped because VERILOG_SubprogramPorts collects them and they
        // become parameters or port members. Any kind that is neither a port nor a local stops the
        // compilation, so a new kind of declaration must be added here and in
        // members_LocalInitialisers together.
        switch (element->kind()) {
        case V2K_INPUT_DECL:
        case V2K_OUTPUT_DECL:
        case V2K_INOUT_DECL:
            break;
        case V2K_DECL:
        case V2K_PARAM_DECL:
        case V2K_EVENT_DECL:
            // Locals keep their values between calls, so they belong to the class that holds the
            // storage and are left out while the activation class is being written.
            if (ioContext.mInTaskStorage)
                element->declare(ioContext);
            break;
        default:
            members_BadNode(element);
        }
    }
}

// A parameter list of the task's ports: for each port its type and its name after the prefix of
// its direction.
void members_PortParameters(VERILOG_GenerationContext &ioContext,
                            const std::vector<VERILOG_SubprogramPort> &inPorts,
                            const char *const inPrefixes[3], bool inFirstSeparated) {
    // inFirstSeparated is true when fixed parameters already stand before the list. For an input a
    // and an output b with the prefixes of an activation, the result is a comma, the value type
    // and inTPoa, then a comma, the signal type and &outTPob. With false the first comma is left
    // out, as after an opening bracket.
    bool first = true;
    for (const VERILOG_SubprogramPort &port : inPorts) {
        if (!first || inFirstSeparated)
            PrintfContext(ioContext, ",\n");
        first = false;
        bool input = port.mDirection == V2K_DIR_INPUT;
        VERILOG_WriteDeclaredType(ioContext, 0, port.mRange, nullptr, !input);
        // The direction is the index into the prefixes, so the entries must stand in the order
        // input, output, inout. Each prefix starts with a space to part it from the type, and
        // holds the & where the argument is passed by reference.
        PrintfContext(ioContext, "%s%s", inPrefixes[port.mDirection],
                      port.mBinding->getGeneratedName());
    }
}

void members_Task(VERILOG_GenerationContext &ioContext, V2K_Node *inTask) {
    auto *task = static_cast<V2K_TaskDecl *>(inTask);
    if (task->isAutomatic())
        members_Warn(task, "Verilog-2001 'automatic' specifier not yet supported in task "
                           "declaration (ignored)\n");
    V2K_Node *headerPorts = V2K_AsNode(task->getPorts());
    if (headerPorts != nullptr && headerPorts->childCount() > 0)
        members_Warn(task, "Verilog-2001 port definition not yet supported in task declaration "
                           "(ignored)\n");
    const char *name = VERILOG_ScopeName(task);
    std::vector<VERILOG_SubprogramPort> ports = VERILOG_SubprogramPorts(task);
    V2K_Node *declarations = V2K_AsNode(task->getDeclarations());
    ioContext.mProcessName = name;
    // Timing control decides between two shapes. A task that runs through gets one class and an
    // ordinary member function mNAME_call. One that may wait gets a storage class csNAME with a
    // single object, and a class cNAME whose objects each stand for one activation, with a resume
    // state of its own, so that several can be waiting at once.
    ioContext.mInConcurrentTask = task->hasTimingControl() ? 1 : 0;
    ioContext.mInTaskStorage = 1;
    if (!task->hasTimingControl()) {
        PrintfContext(ioContext, "class c%s : public vprTask {\npublic:\n", name);
        members_Locals(ioContext, declarations);
        // The body's members go inside the task's class here, since the class is closed only
        // afterwards. members_SeqBlock does the opposite and closes its class first.
        members_Declare(ioContext, task->getBody());
        members_ClassEnd(ioContext, name);
        PrintfContext(ioContext, "c%s b%s;\nshort m%s_call(\n", name, name, name);
        static const char *const kPrefixes[] = {" mTPo", " &mTPo", " &mTPo"};
        members_PortParameters(ioContext, ports, kPrefixes, false);
        PrintfContext(ioContext, ");\n");
    } else {
        PrintfContext(ioContext, "class cs%s : public vprTask {\npublic:\n", name);
        members_TaskPortMembers(ioContext, ports);
        members_Locals(ioContext, declarations);
        // members_ClassEnd is not used because it would write cNAME, the name that the activation
        // class takes a few lines later.
        PrintfContext(ioContext, "public:\ncs%s();\nvirtual ~cs%s();\n};\ncs%s b%s;\n", name, name,
                      name, name);
        // The flag must drop before the second call of members_TaskPortMembers, which would
        // otherwise repeat the storage registers in place of the values and references that the
        // constructor fills.
        ioContext.mInTaskStorage = 0;
        const char *cls = ioContext.mClassName;
        PrintfContext(ioContext,
                      "class c%s : public vprTaskConc {\npublic:\nc%s *mParent;\nvoid *mState%s;\n"
                      "static void smDelete(c%s *inInstance);\nstatic short sm%s(c%s "
                      "*inInstance);\nshort mCall(void);\n",
                      name, cls, name, name, name, name);
        members_TaskPortMembers(ioContext, ports);
        // mInConcurrentTask is still 1, so waiting points of the body declare edge wrappers
        // instead of flags, and 'assign' and 'force' are refused.
        members_Declare(ioContext, task->getBody());
        PrintfContext(ioContext,
                      "public:\nc%s(c%s *inParent, T_Z3AVHandle inRI, T_Z3AVCbHandle inRP", name,
                      cls);
        static const char *const kPrefixes[] = {" inTPo", " &outTPo", " &ioTPo"};
        // members_ConstructTask writes this parameter list a second time for the definition. Its
        // prefixes, port order and fixed parameters must match these, or the generated class will
        // not compile.
        members_PortParameters(ioContext, ports, kPrefixes, true);
        PrintfContext(ioContext, ");\nvirtual ~c%s();\n};\n", name);
    }
    ioContext.mInConcurrentTask = 0;
    ioContext.mProcessName = nullptr;
}

void members_Function(VERILOG_GenerationContext &ioContext, V2K_Node *inFunction) {
    auto *function = static_cast<V2K_FunctionDecl *>(inFunction);
    if (function->isAutomatic())
        members_Warn(function, "'automatic' specifier not yet supported in function declaration "
                               "(ignored)\n");
    V2K_Node *headerPorts = V2K_AsNode(function->getPorts());
    if (headerPorts != nullptr && headerPorts->childCount() > 0)
        members_Warn(function, "Verilog-2001 port definition not yet supported in function "
                               "declaration (ignored)\n");
    const char *name = VERILOG_ScopeName(function);
    std::vector<VERILOG_SubprogramPort> ports = VERILOG_SubprogramPorts(function);
    // The flag has to be up before the body is walked: the refusals of '<=', fork, wait, '#', task
    // enables and intra controls all test it. It is lowered at the end so that processes declared
    // later are not judged by the rules of functions.
    ioContext.mInFunction = 1;
    ioContext.mInTaskStorage = 1;
    PrintfContext(ioContext, "class c%s : public vprFunction {\npublic:\n", name);
    members_Locals(ioContext, V2K_AsNode(function->getDeclarations()));
    members_Declare(ioContext, function->getBody());
    members_ClassEnd(ioContext, name);
    PrintfContext(ioContext, "c%s b%s;\n", name, name);
    int type = function->declaredTypeCode();
    // Two things are written for the result. For a function f that returns `reg [7:0]` they are a
    // signal member mf in the enclosing class and the value type vdtLogicVector<vdtLogic> before
    // mf_call. The signal's initialiser comes from V2K_Node::emitConstructor.
    VERILOG_WriteDeclaredType(ioContext, type, function->getRange(), nullptr, true);
    PrintfContext(ioContext, " m%s;\n%s m%s_call(\n", name, VERILOG_FunctionResultType(function),
                  name);
    // No prefix has an &, since VERILOG_SubprogramPorts lets only inputs of a function through.
    // Three equal entries are given all the same, because members_PortParameters indexes the array
    // by direction.
    static const char *const kPrefixes[] = {" mTPo", " mTPo", " mTPo"};
    members_PortParameters(ioContext, ports, kPrefixes, false);
    PrintfContext(ioContext, ");\n");
    ioContext.mInFunction = 0;
}

void members_ContAssign(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    auto *assignment = static_cast<V2K_ContAssign *>(inAssignment);
    const char *name = assignment->getGeneratedName();
    ioContext.mProcessName = name;
    members_Declare(ioContext, assignment->getDelay());
    PrintfContext(ioContext, "short m%s();\n", name);
    V2K_Object *target = assignment->getLeft();
    int kind = target != nullptr ? target->kind() : -1;
    if (kind == V2K_CONCAT) {
        // One array covers the whole concatenation, so its name ends with the assignment. For a
        // single target the target's name is added, and members_ConstructContAssign must spell
        // both forms in the same way.
        PrintfContext(ioContext, "vdtBaseArray<T_Z3AVHandle> mDr_%s;\n", name);
        if (assignment->getDelay() != nullptr)
            PrintfContext(ioContext, "vdtLogicVector<vdtLogic> mTmp_%s;\n", name);
    } else {
        V2K_Binding *binding =
            kind == V2K_ID || kind == V2K_SELECT ? V2K_TargetBinding(target) : nullptr;
        if (binding == nullptr || binding->getDeclaration() == nullptr)
            members_BadNode(target != nullptr ? target : inAssignment);
        V2K_Object *range = binding->getRange();
        // A target with a range gets an array of handles, a scalar one handle. For a scalar w
        // driven by an assignment N, the member is `T_Z3AVHandle mDr_N_w;`. The choice follows the
        // declared range, so a select of one bit of a vector still gets the array.
        PrintfContext(ioContext, "%smDr_%s_%s;\n",
                      range != nullptr ? "vdtBaseArray<T_Z3AVHandle> " : "T_Z3AVHandle ", name,
                      binding->getGeneratedName());
        // The temporary is needed only when a delay lies between computing the value and driving
        // it. Unlike in members_Temporary, the dimensions are passed for a select as well as for a
        // plain name.
        if (assignment->getDelay() != nullptr) {
            VERILOG_WriteDeclaredType(ioContext, binding->typeCode(), range,
                                      members_DimensionsOf(binding), false);
            PrintfContext(ioContext, " mTmp_%s;\n", name);
        }
    }
    ioContext.mProcessName = nullptr;
}

void members_Process(VERILOG_GenerationContext &ioContext, V2K_Node *inProcess,
                     V2K_Object *inBody) {
    const char *name = inProcess->getGeneratedName();
    ioContext.mProcessName = name;
    PrintfContext(ioContext, "short m%s();\nstatic short sm%s(c%s *inInstance);\n", name, name,
                  ioContext.mClassName);
    // A resume state is needed where a process can be entered again part way. An always block gets
    // one even without timing control, while `initial a = 0;` runs once to its end and goes
    // without.
    if (inProcess->kind() == V2K_ALWAYS || inProcess->hasTimingControl())
        PrintfContext(ioContext, "void *mState%s;\n", name);
    members_Declare(ioContext, inBody);
    ioContext.mProcessName = nullptr;
}

// The class path before a nested class's constructor and destructor.
void members_ConstructorHead(VERILOG_GenerationContext &ioContext, V2K_Node *inNode,
                             const char *inClass, const char *inInitialisers) {
    inNode->writeClassQualifier(ioContext);
    // inInitialisers must open the list with a colon and hold at least one entry, because the
    // entries that follow for ports begin with a comma.
    PrintfContext(ioContext, "%s::%s()\n%s", inClass, inClass, inInitialisers);
}

void members_EmptyBodyAndDestructor(VERILOG_GenerationContext &ioContext, V2K_Node *inNode,
                                    const char *inClass) {
    // The opening brace ends the initialiser list, so anything meant for that list has to be
    // written before this call.
    PrintfContext(ioContext, "{\n}\n");
    inNode->writeClassQualifier(ioContext);
    PrintfContext(ioContext, "%s::~%s()\n{\n}\n", inClass, inClass);
}

// The initialisers of a task's or function's local variables, parameters and events.
void members_LocalInitialisers(VERILOG_GenerationContext &ioContext, V2K_Node *inDeclarations) {
    for (size_t i = 0; inDeclarations != nullptr && i < inDeclarations->childCount(); i++) {
        V2K_Object *element = inDeclarations->child(i);
        if (element == nullptr)
            continue;
        int kind = element->kind();
        // The three kinds are those that members_Locals declares. Ports are passed over here: the
        // storage class of a suspending task gets their initialisers from members_ConstructTask.
        if (kind == V2K_DECL || kind == V2K_PARAM_DECL || kind == V2K_EVENT_DECL)
            element->emitConstructor(ioContext);
    }
}

void members_ConstructTask(VERILOG_GenerationContext &ioContext, V2K_Node *inTask) {
    auto *task = static_cast<V2K_TaskDecl *>(inTask);
    const char *name = VERILOG_ScopeName(task);
    std::string plain = std::string("c") + name;
    V2K_Node *declarations = V2K_AsNode(task->getDeclarations());
    if (!task->hasTimingControl()) {
        members_ConstructorHead(ioContext, task, plain.c_str(), ": vprTask()\n");
        members_LocalInitialisers(ioContext, declarations);
        members_EmptyBodyAndDestructor(ioContext, task, plain.c_str());
        // The body comes last because its nested blocks and forks write complete constructor
        // definitions, which cannot stand inside the constructor that was just being written.
        members_Construct(ioContext, task->getBody());
        return;
    }
    std::vector<VERILOG_SubprogramPort> ports = VERILOG_SubprogramPorts(task);
    std::string storage = std::string("cs") + name;
    members_ConstructorHead(ioContext, task, storage.c_str(), ": vprTask()\n");
    for (const VERILOG_SubprogramPort &port : ports) {
        PrintfContext(ioContext, ", mTPo%s", port.mBinding->getGeneratedName());
        // The arguments are those of a register, as members_TaskPortMembers declares each storage
        // port with V2K_TYPE_REG whatever its direction.
        VERILOG_WriteSignalArguments(ioContext, V2K_TYPE_REG, false, port.mRange, nullptr, true);
        PrintfContext(ioContext, "\n");
    }
    members_LocalInitialisers(ioContext, declarations);
    members_EmptyBodyAndDestructor(ioContext, task, storage.c_str());
    task->writeClassQualifier(ioContext);
    PrintfContext(ioContext, "c%s::c%s(c%s *inParent, T_Z3AVHandle inRI, T_Z3AVCbHandle inRP", name,
                  name, ioContext.mClassName);
    static const char *const kParameters[] = {" inTPo", " &outTPo", " &ioTPo"};
    members_PortParameters(ioContext, ports, kParameters, true);
    // The resume state starts as NULL, so a new activation is told apart from one that has stopped
    // at a waiting point.
    PrintfContext(ioContext, ")\n: vprTaskConc(inRI, inRP), mParent(inParent), mState%s(NULL)\n",
                  name);
    static const char *const kMembers[] = {"In", "Out", "Io"};
    static const char *const kArguments[] = {"in", "out", "io"};
    for (const VERILOG_SubprogramPort &port : ports) {
        const char *portName = port.mBinding->getGeneratedName();
        // Each parameter goes to the member of its direction: an output q gives `,
        // mOutTPoq(outTPoq)`. For outputs and inouts the member is a reference, which C++ lets a
        // constructor bind only in this list, so it could not be moved to the body.
        PrintfContext(ioContext, ", m%sTPo%s(%sTPo%s)\n", kMembers[port.mDirection], portName,
                      kArguments[port.mDirection], portName);
    }
    members_EmptyBodyAndDestructor(ioContext, task, plain.c_str());
    members_Construct(ioContext, task->getBody());
}

void members_ConstructBlock(VERILOG_GenerationContext &ioContext, V2K_Node *inBlock) {
    auto *block = static_cast<V2K_BlockBase *>(inBlock);
    bool fork = inBlock->kind() == V2K_FORK;
    // A fork always has a class, named after its generated name; a sequential block has one only
    // if it is named. With no name, only the statements inside are visited.
    const char *name = fork ? inBlock->getGeneratedName() : members_BlockName(inBlock);
    if (name != nullptr) {
        std::string cls = std::string("c") + name;
        // For a sequential block mBlockName opens the list and the base vprBlock, not mentioned,
        // is default constructed. A fork names its base first, so its list is never empty even
        // when there is no mBlockName.
        const char *initialisers = !fork ? ": mBlockName(NULL)\n"
                                   : members_BlockName(inBlock) != nullptr
                                       ? ": vprBlockParallel()\n, mBlockName(NULL)\n"
                                       : ": vprBlockParallel()\n";
        members_ConstructorHead(ioContext, inBlock, cls.c_str(), initialisers);
        members_LocalInitialisers(ioContext, V2K_AsNode(block->getDeclarations()));
        members_EmptyBodyAndDestructor(ioContext, inBlock, cls.c_str());
    }
    members_Construct(ioContext, block->getStatements());
}

// The statements that may hold nested blocks pass the constructor pass on to them.
void members_ConstructStatements(VERILOG_GenerationContext &ioContext, V2K_Node *inList) {
    for (size_t i = 0; i < inList->childCount(); i++) {
        V2K_Object *statement = inList->child(i);
        if (statement == nullptr)
            continue;
        // Only statements that can contain a block or fork are followed. Assignments, triggers and
        // task enables have no constructor to write and fall to the default in silence;
        // members_StatementList is where unknown kinds are reported.
        switch (statement->kind()) {
        case V2K_FORK:
        case V2K_IF:
        case V2K_CASE:
        case V2K_CASEX:
        case V2K_CASEZ:
        case V2K_SEQ_BLOCK:
        case V2K_FOR:
        case V2K_WHILE:
        case V2K_FOREVER:
        case V2K_REPEAT:
        case V2K_EVENT_CONTROL_STMT:
        case V2K_DELAY_CONTROL_STMT:
        case V2K_WAIT:
            statement->emitConstructor(ioContext);
            break;
        case V2K_DISABLE:
            VERILOG_Fail<VERILOG_Unsupported>(statement, "'disable' statement not yet supported\n");
        default:
            break;
        }
    }
}

void members_ConstructContAssign(VERILOG_GenerationContext &ioContext, V2K_Node *inAssignment) {
    auto *assignment = static_cast<V2K_ContAssign *>(inAssignment);
    const char *name = assignment->getGeneratedName();
    // What follows is a piece of an initialiser list that the caller has already opened, which is
    // why each entry starts with a comma.
    members_Construct(ioContext, assignment->getDelay());
    V2K_Object *target = assignment->getLeft();
    if (target != nullptr && target->kind() == V2K_CONCAT) {
        // The size is written out as part of an expression. If `{c, s}` is 9 bits wide, the text
        // is `(9 - 1, 0)`, that is, the bounds 8 and 0 for nine handles.
        PrintfContext(ioContext, ", mDr_%s(%u - 1, 0)\n", name, target->getSize());
        return;
    }
    V2K_Binding *binding = V2K_TargetBinding(target);
    if (binding == nullptr)
        members_BadNode(target != nullptr ? target : inAssignment);
    PrintfContext(ioContext, ", mDr_%s_%s", name, binding->getGeneratedName());
    // The bounds are taken in their declared order: `wire [7:0] w` gives 7 and then 0, `wire [0:3]
    // w` gives 0 and then 3. This test has to agree with the one in members_ContAssign, since a
    // scalar's single handle takes no bounds.
    if (V2K_Object *range = binding->getRange()) {
        PrintfContext(ioContext, "(");
        VERILOG_WriteBound(ioContext, static_cast<V2K_Node *>(range)->childOrNull(0));
        PrintfContext(ioContext, ", ");
        VERILOG_WriteBound(ioContext, static_cast<V2K_Node *>(range)->childOrNull(1));
        PrintfContext(ioContext, ")\n");
    } else {
        PrintfContext(ioContext, "()\n");
    }
}

} // namespace

std::string VERILOG_BranchName(const char *inFork, size_t inIndex) {
    // The index is the position of the branch in the fork, so ("f", 2) gives f_b2. Code that
    // refers to a branch must build its name through here to meet the members that members_Fork
    // declared.
    return std::string(inFork) + "_b" + std::to_string(inIndex);
}

std::vector<VERILOG_SubprogramPort> VERILOG_SubprogramPorts(V2K_Object *inSubprogram) {
    // Whatever is not a V2K_TASK_DECL is treated as a function, so analog functions are held to
    // the same rule of inputs only.
    bool function = inSubprogram->kind() != V2K_TASK_DECL;
    auto *subprogram = static_cast<V2K_SubprogramDecl *>(inSubprogram);
    std::vector<VERILOG_SubprogramPort> ports;
    V2K_Node *declarations = V2K_AsNode(subprogram->getDeclarations());
    // Ports come from the declarations in the body, in the order written, and that order becomes
    // the order of the call's parameters. `input [7:0] a, b; output q;` in a task gives a, b and
    // q, where a and b share one range. Ports in the header are not looked at; members_Task and
    // members_Function warn about them.
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *element = declarations->child(i);
        int kind = element != nullptr ? element->kind() : -1;
        if (kind != V2K_INPUT_DECL && kind != V2K_OUTPUT_DECL && kind != V2K_INOUT_DECL)
            continue;
        auto *declaration = static_cast<V2K_Declaration *>(element);
        if (function && kind == V2K_OUTPUT_DECL)
            VERILOG_Fail<VERILOG_Semantic>(element, "'output' not allowed for port direction in "
                                                    "function declaration\n");
        if (function && kind == V2K_INOUT_DECL)
            VERILOG_Fail<VERILOG_Semantic>(element, "'inout' not allowed for port direction in "
                                                    "function declaration\n");
        V2K_Node *items = V2K_AsNode(declaration->getItems());
        for (size_t j = 0; items != nullptr && j < items->childCount(); j++) {
            V2K_Object *item = items->child(j);
            if (item == nullptr)
                continue;
            if (item->kind() != V2K_ID)
                members_BadNode(item);
            V2K_Binding *binding = V2K_TargetBinding(item);
            // A name whose binding has no declaration is left out of the result without a message,
            // so the list can be shorter than the number of names written.
            if (binding == nullptr || binding->getDeclaration() == nullptr)
                continue;
            int type = declaration->typeCode();
            if (type >= 1 && type <= 19)
                VERILOG_Fail<VERILOG_Semantic>(
                    element, function ? "not allowed type for port declaration\n"
                                      : "type not allowed for port declaration\n");
            // The range pointer is that of the declaration and is shared, not copied, so the
            // result must not outlive the tree.
            ports.push_back({binding, declaration->getRange(), declaration->getDirection()});
        }
    }
    return ports;
}

const char *VERILOG_FunctionResultType(V2K_Object *inFunction) {
    auto *function = static_cast<V2K_FunctionDecl *>(inFunction);
    // A function without a declared type counts as reg, and only then does the range matter: none
    // gives one vdtLogic, a range the vector. Integer and time share a type, as do real and
    // realtime. The default does not return, so no value is needed after the switch.
    switch (function->declaredTypeCode()) {
    case V2K_TYPE_ABSENT:
    case V2K_TYPE_NONE:
    case V2K_TYPE_REG:
        return function->getRange() != nullptr ? "vdtLogicVector<vdtLogic>" : "vdtLogic";
    case V2K_TYPE_INTEGER:
    case V2K_TYPE_TIME:
        return "vdtInteger";
    case V2K_TYPE_REAL:
    case V2K_TYPE_REALTIME:
        return "vdtReal";
    default:
        VERILOG_Fail<VERILOG_Semantic>(function,
                                       "not allowed returned type for function declaration\n");
    }
}

void VERILOG_WriteFunctionConstructor(VERILOG_GenerationContext &ioContext,
                                      V2K_Object *inFunction) {
    auto *function = static_cast<V2K_FunctionDecl *>(inFunction);
    std::string cls = std::string("c") + VERILOG_ScopeName(function);
    // This stands apart from emitConstructor, which for a function writes just the result signal's
    // entry in the module constructor's list. A whole constructor definition cannot be placed
    // there and has to be written on its own.
    members_ConstructorHead(ioContext, function, cls.c_str(), ": vprFunction()\n");
    members_LocalInitialisers(ioContext, V2K_AsNode(function->getDeclarations()));
    members_EmptyBodyAndDestructor(ioContext, function, cls.c_str());
    members_Construct(ioContext, function->getBody());
}

void V2K_Node::declare(VERILOG_GenerationContext &ioContext) {
    // Each kind has its own layout of children, and the numbers below pick out the statement
    // parts. emitConstructor uses the same positions; if a layout changes, both switches must
    // follow, or a nested class would be declared without its constructor being defined.
    switch (kind()) {
    case V2K_TASK_DECL:
        members_Task(ioContext, this);
        break;
    case V2K_FUNCTION_DECL:
    case V2K_ANALOG_FUNC_DECL:
        members_Function(ioContext, this);
        break;
    case V2K_TASK_FUNCTION_DECL_LIST:
        members_Locals(ioContext, this);
        break;
    case V2K_CONT_ASSIGN:
        members_ContAssign(ioContext, this);
        break;
    case V2K_INITIAL:
        members_Process(ioContext, this, childOrNull(0));
        break;
    case V2K_ALWAYS:
        members_Process(ioContext, this, childOrNull(1));
        break;
    case V2K_SEQ_BLOCK:
        members_SeqBlock(ioContext, this);
        break;
    case V2K_FORK:
        members_Fork(ioContext, this);
        break;
    case V2K_STMT_LIST:
        members_StatementList(ioContext, this);
        break;
    case V2K_NBASSIGN:
        members_NonBlocking(ioContext, this);
        break;
    case V2K_ASSIGN:
    case V2K_PARAM_DECL_INIT:
    case V2K_BRANCH_CONTRIBUTION:
    case V2K_INDIRECT_ASSIGN:
        members_Blocking(ioContext, this);
        break;
    case V2K_PROC_ASSIGN:
    case V2K_FORCE:
        members_ProcAssign(ioContext, this);
        break;
    case V2K_IF:
        // Children 2 and 4 are the two branches; the condition cannot hold statements and is not
        // visited. A missing else is null and is skipped by members_Declare.
        members_Declare(ioContext, childOrNull(2));
        members_Declare(ioContext, childOrNull(4));
        break;
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        if (V2K_Node *items = V2K_AsNode(childOrNull(2)))
            for (size_t i = 0; i < items->childCount(); i++)
                members_Declare(ioContext, items->child(i));
        break;
    case V2K_CASE_ITEM:
    case V2K_WHILE:
        members_Declare(ioContext, childOrNull(1));
        break;
    case V2K_FOR:
        members_Declare(ioContext, childOrNull(3));
        break;
    case V2K_FOREVER:
        members_Declare(ioContext, childOrNull(0));
        break;
    case V2K_REPEAT:
        // When the body waits, the function returns in the middle of the loop and a local count
        // would be lost, so the count becomes a member. A loop that never waits needs none.
        if (hasTimingControl())
            PrintfContext(ioContext, "long m%s;\n", getGeneratedName());
        members_Declare(ioContext, childOrNull(1));
        break;
    case V2K_WAIT:
        if (ioContext.mInFunction)
            VERILOG_Fail<VERILOG_Semantic>(
                this, "'wait' statement is not allowed in function declaration\n");
        members_WaitFlag(ioContext, this);
        members_Declare(ioContext, childOrNull(1));
        break;
    case V2K_EVENT_CONTROL_STMT:
        // Child 0 is the control, which brings the flag or counter of the waiting point, and child
        // 1 the statement that runs after it.
        members_Declare(ioContext, childOrNull(0));
        members_Declare(ioContext, childOrNull(1));
        break;
    case V2K_EVENT_CONTROL:
        members_WaitFlag(ioContext, this);
        break;
    case V2K_REPEAT_CONTROL:
        // The wait itself lies between two counts here, so unlike in V2K_REPEAT no test for timing
        // control is needed, only whether a count is present. Child 1 is the event control, which
        // adds its own flag.
        if (childOrNull(0) != nullptr)
            PrintfContext(ioContext, "long m%s;\n", getGeneratedName());
        members_Declare(ioContext, childOrNull(1));
        break;
    case V2K_EVENT_CONTROL_EXPR:
    case V2K_REPEAT_CONTROL_EXPR:
        members_Declare(ioContext, childOrNull(0));
        break;
    case V2K_DELAY_CONTROL_EXPR:
    case V2K_DELAY_CONTROL:
    case V2K_DISABLE:
        break;
    case V2K_DELAY_CONTROL_STMT:
        if (ioContext.mInFunction)
            VERILOG_Fail<VERILOG_Semantic>(this, "delay control statement ('#') is not allowed in "
                                                 "function declaration\n");
        // A delay declares no flag of its own, so only the statement after it is visited.
        members_Declare(ioContext, childOrNull(1));
        break;
    case V2K_TASK_CALL:
        if (ioContext.mInFunction)
            VERILOG_Fail<VERILOG_Semantic>(
                this, "task enable statement is not allowed in function declaration\n");
        break;
    default:
        V2K_Object::declare(ioContext);
    }
}

void V2K_Node::emitConstructor(VERILOG_GenerationContext &ioContext) {
    // Two kinds of text come out of this switch. Functions, continuous assignments and
    // declarations give entries for an initialiser list that is already open, while tasks, blocks
    // and forks give complete definitions. The caller must therefore visit them at different
    // points of the output.
    switch (kind()) {
    case V2K_TASK_DECL:
        members_ConstructTask(ioContext, this);
        break;
    case V2K_FUNCTION_DECL:
    case V2K_ANALOG_FUNC_DECL: {
        // The return signal, an initialiser of the module constructor.
        auto *function = static_cast<V2K_FunctionDecl *>(this);
        // The leading comma continues the module constructor's list. The type, sign and range
        // passed on are those of the function's result, in line with the member that
        // members_Function declares.
        PrintfContext(ioContext, ",m%s", VERILOG_ScopeName(function));
        VERILOG_WriteSignalArguments(ioContext, function->declaredTypeCode(),
                                     function->hasSignedKeyword(), function->getRange(), nullptr,
                                     true);
        PrintfContext(ioContext, "\n");
        break;
    }
    case V2K_TASK_FUNCTION_DECL_LIST:
        members_LocalInitialisers(ioContext, this);
        break;
    case V2K_CONT_ASSIGN:
        members_ConstructContAssign(ioContext, this);
        break;
    case V2K_SEQ_BLOCK:
    case V2K_FORK:
        members_ConstructBlock(ioContext, this);
        break;
    case V2K_STMT_LIST:
        members_ConstructStatements(ioContext, this);
        break;
    // The groups follow the position of the body: child 0 for initial and forever, child 1 for the
    // kinds below, where child 0 is the control, condition or count.
    case V2K_INITIAL:
    case V2K_FOREVER:
        members_Construct(ioContext, childOrNull(0));
        break;
    case V2K_ALWAYS:
    case V2K_WHILE:
    case V2K_REPEAT:
    case V2K_WAIT:
    case V2K_EVENT_CONTROL_STMT:
    case V2K_DELAY_CONTROL_STMT:
    case V2K_CASE_ITEM:
        members_Construct(ioContext, childOrNull(1));
        break;
    case V2K_IF:
        members_Construct(ioContext, childOrNull(2));
        members_Construct(ioContext, childOrNull(4));
        break;
    case V2K_CASE:
    case V2K_CASEX:
    case V2K_CASEZ:
        if (V2K_Node *items = V2K_AsNode(childOrNull(2)))
            for (size_t i = 0; i < items->childCount(); i++)
                members_Construct(ioContext, items->child(i));
        break;
    case V2K_FOR:
        members_Construct(ioContext, childOrNull(3));
        break;
    default:
        V2K_Object::emitConstructor(ioContext);
    }
}
