// The module's and the module item list's cases of every pass of the module build: the class
// frame, its constructor, destructor, life-cycle members and port and parameter entry points,
// and the walk that hands each pass to the items it visits. The items' own bodies belong to
// the passes; an item kind without one stops the build as not yet supported.
#include "verilog_compiler/generator/unit_frame.h"

#include <cstring>
#include <string>

#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/generator/dispatchers.h"
#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/generator/process_members.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Calls the pass on every item of the list whose kind is one of the kinds.
template <class Pass>
void frame_Visit(V2K_Node *inItems, std::initializer_list<int> inKinds, Pass inPass) {
    // A null list is a module without items and visits nothing.
    if (inItems == nullptr)
        return;
    // Items are visited in list order, whatever the order of the kinds. With kinds {V2K_ALWAYS,
    // V2K_INITIAL} and a list of initial, always, initial, the pass runs three times in just that
    // order. To put one kind before another, a caller has to make two visits.
    for (size_t i = 0; i < inItems->childCount(); i++) {
        V2K_Object *item = inItems->child(i);
        if (item == nullptr)
            continue;
        // The loop does not stop at a match, so a kind named twice in inKinds would run the pass
        // twice on the same item. Callers keep the kinds distinct.
        for (int kind : inKinds)
            if (item->kind() == kind)
                inPass(item);
    }
}

// The module's time unit and precision from its own `timescale or the run's default.
void frame_SetTimeScale(VERILOG_GenerationContext &ioContext, const V2K_Module &inModule) {
    // The module's own timescale wins over the run's default. With neither there is no unit to
    // generate from, and the build of the module ends with an exception.
    const char *text =
        inModule.timescale() != nullptr ? inModule.timescale() : ioContext.mDefaultTimeScale;
    if (text == nullptr) {
        VERILOG_ReportError(
            "%s(%d): module '%s' has no user-defined timescale and no default timescale\n",
            inModule.fileName(), inModule.line(), inModule.getName());
        throw VERILOG_InternalError();
    }
    std::string unit = text;
    std::string precision;
    // The text is cut at the first slash: "1ns/1ps" leaves "1ns" in unit and "1ps" in precision.
    // The tail has to be copied before erase drops it. Blanks around the slash stay in the two
    // parts and are left to VERILOG_ParseTimeUnit.
    size_t slash = unit.find('/');
    if (slash != std::string::npos) {
        precision = unit.substr(slash + 1);
        unit.erase(slash);
    }
    int16_t unitIndex = VERILOG_ParseTimeUnit(unit.c_str());
    // Without a slash the parser gets null rather than an empty string, and its answer goes
    // through the same check as a written precision.
    int16_t precisionIndex =
        VERILOG_ParseTimeUnit(slash != std::string::npos ? precision.c_str() : nullptr);
    // A larger index stands for a finer unit, so a precision index below the unit's means a
    // precision coarser than the unit, as in "1ps/1ns". Equal indexes pass.
    if (precisionIndex < unitIndex) {
        VERILOG_Fail<VERILOG_InternalError>(
            &inModule,
            "'timescale directive: time precision must at least as precise as time unit\n");
    }
    // The context is changed only after the check has passed. The constructor text prints both
    // values as arguments of vprModule, so this must have run before emitConstructor.
    ioContext.mTimeUnit = unitIndex;
    ioContext.mTimePrecision = precisionIndex;
}

// True only when the default really fills a gap. Both the start value of smTimeScaleDefaultMsg and
// the warning code in mElaborate depend on this answer, so the flag and its reader stay in step.
bool frame_UsesDefaultTimeScale(const VERILOG_GenerationContext &inContext,
                                const V2K_Module &inModule) {
    return inModule.timescale() == nullptr && inContext.mDefaultTimeScale != nullptr;
}

// A run-time error of the analog side is reported for the unit and fails the call.
void frame_CatchAnalog(VERILOG_GenerationContext &ioContext, const char *inEntry) {
    // The text first closes a try block and then the function itself, so the caller must already
    // have written the function head, the declaration of theOk and the opening of the try.
    PrintfContext(ioContext,
                  "} catch (...) {\nreturn vbtReportException(\"%s\", \"%s\");\n}\n"
                  "return theOk;\n}\n",
                  VERILOG_EscapeText(ioContext.mUnitName.c_str()), inEntry);
}

} // namespace

// Writes the definitions of the six members that V2K_Module::declare announces in the class. Each
// one is a fixed head, the text the items add for that step, and a fixed tail, so an item's text
// always lands inside an open function body and may use the locals declared in the head, such as
// ok, vt or theOk.
void VERILOG_WriteModuleLifeCycle(VERILOG_GenerationContext &ioContext, V2K_Module &ioModule) {
    const char *cls = ioContext.mClassName;
    PrintfContext(ioContext,
                  "short c%s::mElaborate(long inStamp)\n{\nshort ok = 1;\n"
                  "const char *theHashName = NULL;\n(void)theHashName;\n",
                  cls);
    // The flag tested in the generated code is static, hence shared by all instances of the class:
    // the first one elaborated prints the warning and sets it to 0, and the rest stay silent.
    if (frame_UsesDefaultTimeScale(ioContext, ioModule)) {
        // The warning's text is a literal argument, never a format.
        std::string warning = std::string(ioModule.fileName()) + "(" +
                              std::to_string(ioModule.line()) + "): module '" + ioModule.getName() +
                              "' uses default timescale '" + ioContext.mDefaultTimeScale + "'\n";
        // The doubled percent sign survives this print as a plain %s in the generated call, while
        // the single one is replaced here by the escaped warning.
        PrintfContext(ioContext,
                      "if (smTimeScaleDefaultMsg == 1) {\nKORVA_VERILOG_Warning(\"%%s\", \"%s\");\n"
                      "smTimeScaleDefaultMsg = 0;\n}\n",
                      VERILOG_EscapeText(warning.c_str()));
    }
    ioModule.emitElaborate(ioContext);
    // The dispatcher text comes after that of the items, at the end of mElaborate.
    VERILOG_InstantiateDispatchers(ioContext);
    PrintfContext(ioContext, "return ok;\n}\n");

    // What the items write to finalize comes before the unit's own vbtFinalize call.
    PrintfContext(ioContext, "short c%s::mFinalize(void)\n{\nshort ok = 1;\n", cls);
    ioModule.emitFinalize(ioContext);
    PrintfContext(ioContext, "vbtFinalize();\nreturn ok;\n}\n");

    // The generated mInitialize starts by calling mDeleteDispatchers, the counterpart of the
    // mCreateDispatchers call in the constructor body, before any text of the items runs.
    PrintfContext(ioContext,
                  "short c%s::mInitialize(long inStamp, double *inVt)\n{\ndouble *vt = inVt;\n"
                  "(void)vt;\nshort ok = 1;\nmDeleteDispatchers();\n",
                  cls);
    ioModule.emitInitialize(ioContext);
    PrintfContext(ioContext, "return ok;\n}\n");

    // The monitored expressions of the cross events are stamped before the module's own.
    PrintfContext(ioContext,
                  "short c%s::mAmsLink(long inStamp, int32_t *ioExpRow)\n{\n"
                  "short theOk = true;\ntry {\n",
                  cls);
    // Without the analog side the try block stays empty and the function just returns theOk as
    // true. It is still written, because the class declares it in either case.
    if (ioContext.mAms) {
        VERILOG_AnalogEvents(ioContext, ANALOG_LINK);
        ioModule.emitAmsLink(ioContext);
    }
    frame_CatchAnalog(ioContext, "AmsLink");
    PrintfContext(ioContext,
                  "short c%s::mAmsBim(long inStamp, TRANS_PARAM_BIM *inBim, int32_t *ioExpRow)\n{\n"
                  "short theOk = true;\ntry {\n",
                  cls);
    // The order is the same as in mAmsLink, events first and then the module's items, so both
    // functions go through the stamps in one sequence.
    if (ioContext.mAms) {
        VERILOG_AnalogEvents(ioContext, ANALOG_BIM);
        ioModule.emitAmsBim(ioContext);
    }
    frame_CatchAnalog(ioContext, "AmsBim");
    // The convergence test does not depend on the items: it is a constant true for every module.
    PrintfContext(ioContext,
                  "short c%s::mAmsConverge(long inStamp, int32_t *ioExpRow, double *ires, "
                  "unsigned char *fv, ANALYSISTYPE inAnalysis)\n{\nreturn true;\n}\n",
                  cls);
}

// Opens the class in the header and, alongside, defines its static members in the implementation
// file. The class stays open while the items, the analog side and the dispatchers add their
// members, and the last print closes it. Whatever is to become a member has to be written between
// those two points.
void V2K_Module::declare(VERILOG_GenerationContext &ioContext) {
    frame_SetTimeScale(ioContext, *this);
    ioContext.mModuleName = getName();
    const char *cls = ioContext.mClassName;
    FILE *h = ioContext.mHppFile;
    FILE *c = ioContext.mCppFile;
    fprintf(h, "class c%s : public vprModule {\npublic:\nstatic const char *smFileName;\n", cls);
    fprintf(c, "const char* c%s::smFileName = \"%s\";\n", cls, VERILOG_EscapeText(fileName()));
    fprintf(h, "static const char *smModuleName;\n");
    fprintf(c, "const char* c%s::smModuleName = \"%s\";\n", cls, VERILOG_EscapeText(getName()));
    fprintf(h, "static short smTimeScaleDefaultMsg;\n");
    // Starts at 1 only if the default timescale is used, which arms the one-time warning in
    // mElaborate.
    fprintf(c, "short c%s::smTimeScaleDefaultMsg = %d;\n", cls,
            frame_UsesDefaultTimeScale(ioContext, *this) ? 1 : 0);
    fprintf(h, "static short smPortGenericMode;\n");
    fprintf(c, "short c%s::smPortGenericMode = MODE_RESET;\n", cls);
    V2K_Node *parameters = V2K_AsNode(getParameters());
    // Parameters in the module header only cause a warning. The build goes on without them, as it
    // does for the port declarations below.
    if (parameters != nullptr && parameters->childCount() > 0)
        VERILOG_ReportWarning(
            "%s(%d): Verilog-2001 parameter declaration not yet supported (ignored)\n", fileName(),
            line());
    V2K_Node *portDeclarations = V2K_AsNode(getPortDefList());
    if (portDeclarations != nullptr && portDeclarations->childCount() > 0)
        VERILOG_ReportWarning("%s(%d): Verilog-2001 port declaration not yet supported (ignored)\n",
                              fileName(), line());
    // The items write through mOutput, which has to point to the header while members are
    // declared.
    ioContext.mOutput = h;
    if (V2K_Object *items = getItems())
        items->declare(ioContext);
    // Analog members follow the digital ones. The constructor adds its initialisers in the same
    // order and under the same mAms test.
    if (ioContext.mAms)
        declareAms(ioContext);
    // Set again because the passes above share the context and may have left mOutput on another
    // file.
    ioContext.mOutput = h;
    VERILOG_DeclareDispatchers(ioContext);
    // These signatures are repeated by hand in VERILOG_WriteModuleLifeCycle; a change to one side
    // must be made on the other too, or the generated unit does not compile.
    fprintf(h,
            "short mElaborate(long);\nshort mInitialize(long, double*);\nshort mFinalize(void);\n"
            "short mAmsLink(long, int32_t*);\nshort mAmsBim(long, TRANS_PARAM_BIM*, int32_t*);\n"
            "short mAmsConverge(long, int32_t*, double*, unsigned char*, ANALYSISTYPE);\n");
    fprintf(h, "public:\nc%s(const char *);\nvirtual ~c%s();\n};\n", cls, cls);
}

// Refused before anything is written to either file.
void V2K_Macromodule::declare(VERILOG_GenerationContext &) {
    VERILOG_Fail<VERILOG_Unsupported>(this, "'macromodule' not yet supported\n");
}

// Runs over the items twice: the switch declares data, tasks and functions and sorts out what
// cannot be generated, then the visit at the end declares processes, instances and gates. For
// "initial, reg, always" the output order is therefore reg, initial, always. C++ initialises
// members in the order of their declaration, so what comes in the second round can rely on the
// data members being constructed.
void V2K_ModuleItemList::declare(VERILOG_GenerationContext &ioContext) {
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *item = child(i);
        if (item == nullptr)
            continue;
        switch (item->kind()) {
        case V2K_INPUT_DECL:
        case V2K_OUTPUT_DECL:
        case V2K_INOUT_DECL:
        case V2K_DECL:
        case V2K_SPECPARAM_DECL:
        case V2K_PARAM_DECL:
        case V2K_LOCALPARAM_DECL:
        case V2K_GENVAR_DECL:
        case V2K_TASK_DECL:
        case V2K_FUNCTION_DECL:
        case V2K_EVENT_DECL:
            item->declare(ioContext);
            break;
        case V2K_NET_DISCIPLINE_DECL:
        case V2K_BRANCH_DECL:
            // Members of the analog side.
            break;
        // This case and the two after it have no break; they depend on VERILOG_Fail not returning.
        case V2K_WREAL_DECL:
            VERILOG_Fail<VERILOG_Unsupported>(item, "'wreal' signal type not yet supported\n");
        case V2K_ANALOG_FUNC_DECL:
            VERILOG_Fail<VERILOG_Unsupported>(item, "analog function decl not yet supported\n");
        case V2K_DEFPARAM:
            VERILOG_Fail<VERILOG_Unsupported>(item, "'defparam' not yet supported\n");
        // Known kinds with nothing to do in this round. Most are picked up by the visit below, and
        // listing them keeps them out of the default report.
        case V2K_CONT_ASSIGN:
        case V2K_ALWAYS:
        case V2K_INITIAL:
        case V2K_SPECIFY_BLOCK:
        case V2K_INSTANTIATION:
        case V2K_GATE_INSTANTIATION:
        case V2K_ANALOG_BLOCK:
        case V2K_GROUND_DECL:
            break;
        // An unknown kind is reported with the position of the list, and the walk goes on to the
        // next item.
        default:
            VERILOG_ReportUnsupportedItem(fileName(), line(), item);
            break;
        }
    }
    // Processes, instances and gates after all data members; the analog blocks' members come
    // with the analog side.
    frame_Visit(this,
                {V2K_CONT_ASSIGN, V2K_ALWAYS, V2K_INITIAL, V2K_SPECIFY_BLOCK, V2K_INSTANTIATION,
                 V2K_GATE_INSTANTIATION},
                [&](V2K_Object *inItem) { inItem->declare(ioContext); });
}

// Writes the constructor of the module's class first and then those of the classes nested in it.
// The two walks over the items have to stay apart, since the first one writes into an open
// initialiser list, where no other function definition can stand.
void V2K_Module::emitConstructor(VERILOG_GenerationContext &ioContext) {
    // Holds for all the constructor text, nested classes included, and is cleared at the end of
    // this method.
    ioContext.mNoObjectPath = 1;
    const char *cls = ioContext.mClassName;
    // The print stops after the base class initialiser, with no body yet. What the items write
    // next continues this list, so it must be member initialisers and nothing else.
    PrintfContext(ioContext,
                  "c%s::c%s(const char *inHierName)\n"
                  ": vprModule(smFileName, smModuleName, inHierName, %d, %d)\n",
                  cls, cls, ioContext.mTimeUnit, ioContext.mTimePrecision);
    V2K_Object *items = getItems();
    if (items != nullptr) {
        items->emitConstructor(ioContext);
        if (ioContext.mAms)
            items->emitAmsConstructor(ioContext);
    }
    // Ends the initialiser list and gives the constructor its body. From here on new definitions
    // can be written.
    PrintfContext(ioContext, "{\nmCreateDispatchers();\n}\n");
    // The nested classes of tasks, functions and the named blocks of processes.
    for (size_t i = 0; items != nullptr && i < static_cast<V2K_Node *>(items)->childCount(); i++) {
        V2K_Object *item = static_cast<V2K_Node *>(items)->child(i);
        if (item == nullptr)
            continue;
        switch (item->kind()) {
        // A function's emitConstructor has already been used by the item list for the initialiser,
        // so the constructor of its own class needs a separate writer. Tasks and processes are
        // passed over by the list, which leaves their emitConstructor free for this walk.
        case V2K_FUNCTION_DECL:
            VERILOG_WriteFunctionConstructor(ioContext, item);
            break;
        case V2K_TASK_DECL:
        case V2K_ALWAYS:
        case V2K_INITIAL:
            item->emitConstructor(ioContext);
            break;
        case V2K_INPUT_DECL:
        case V2K_OUTPUT_DECL:
        case V2K_INOUT_DECL:
        case V2K_DECL:
        case V2K_PARAM_DECL:
        case V2K_SPECPARAM_DECL:
        case V2K_GENVAR_DECL:
        case V2K_EVENT_DECL:
        case V2K_CONT_ASSIGN:
        case V2K_SPECIFY_BLOCK:
        case V2K_INSTANTIATION:
        case V2K_GATE_INSTANTIATION:
        case V2K_ANALOG_BLOCK:
        case V2K_NET_DISCIPLINE_DECL:
        case V2K_GROUND_DECL:
        case V2K_WREAL_DECL:
        case V2K_BRANCH_DECL:
            break;
        default:
            VERILOG_ReportUnsupportedItem(fileName(), line(), item);
            break;
        }
    }
    ioContext.mNoObjectPath = 0;
}

// Writes the member initialisers in the two rounds that declare uses for the members, data first
// and then assignments, specify blocks, instances and gates. Keep both methods in step, because
// the members are constructed in declaration order whatever the list says.
void V2K_ModuleItemList::emitConstructor(VERILOG_GenerationContext &ioContext) {
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *item = child(i);
        if (item == nullptr)
            continue;
        switch (item->kind()) {
        case V2K_INPUT_DECL:
        case V2K_OUTPUT_DECL:
        case V2K_INOUT_DECL:
        case V2K_DECL:
        case V2K_SPECPARAM_DECL:
        case V2K_PARAM_DECL:
        case V2K_FUNCTION_DECL:
        case V2K_EVENT_DECL:
        case V2K_GENVAR_DECL:
            item->emitConstructor(ioContext);
            break;
        // Tasks and processes get no initialiser here; V2K_Module::emitConstructor calls them once
        // the list is closed.
        case V2K_TASK_DECL:
        case V2K_CONT_ASSIGN:
        case V2K_ALWAYS:
        case V2K_INITIAL:
        case V2K_SPECIFY_BLOCK:
        case V2K_INSTANTIATION:
        case V2K_GATE_INSTANTIATION:
        case V2K_ANALOG_BLOCK:
        case V2K_NET_DISCIPLINE_DECL:
        case V2K_GROUND_DECL:
        case V2K_WREAL_DECL:
        case V2K_BRANCH_DECL:
            break;
        default:
            VERILOG_ReportUnsupportedItem(fileName(), line(), item);
            break;
        }
    }
    frame_Visit(this,
                {V2K_CONT_ASSIGN, V2K_SPECIFY_BLOCK, V2K_INSTANTIATION, V2K_GATE_INSTANTIATION},
                [&](V2K_Object *inItem) { inItem->emitConstructor(ioContext); });
}

// Items before events, as in declareAms, so that the initialisers follow the order of the members.
void V2K_ModuleItemList::emitAmsConstructor(VERILOG_GenerationContext &ioContext) {
    VERILOG_AnalogItems(ioContext, this, ANALOG_CONSTRUCT);
    VERILOG_AnalogEvents(ioContext, ANALOG_CONSTRUCT);
}

void V2K_Module::emitProcess(VERILOG_GenerationContext &ioContext) {
    if (V2K_Object *items = getItems())
        items->emitProcess(ioContext);
}

void V2K_ModuleItemList::emitProcess(VERILOG_GenerationContext &ioContext) {
    // A single visit, so the bodies come out in source order with the kinds mixed. Instances and
    // gates are not among the kinds and write nothing in this pass.
    frame_Visit(this,
                {V2K_DECL, V2K_TASK_DECL, V2K_FUNCTION_DECL, V2K_CONT_ASSIGN, V2K_ALWAYS,
                 V2K_INITIAL, V2K_SPECIFY_BLOCK},
                [&](V2K_Object *inItem) { inItem->emitProcess(ioContext); });
}

void V2K_Module::emitFinalize(VERILOG_GenerationContext &ioContext) {
    if (V2K_Object *items = getItems())
        items->emitFinalize(ioContext);
}

// Only instances add text to mFinalize. All other known kinds are named so that a new kind cannot
// slip through unnoticed: unlike declare, which reports an unknown item and goes on, this pass
// throws.
void V2K_ModuleItemList::emitFinalize(VERILOG_GenerationContext &ioContext) {
    for (size_t i = 0; i < childCount(); i++) {
        V2K_Object *item = child(i);
        if (item == nullptr)
            continue;
        switch (item->kind()) {
        case V2K_INPUT_DECL:
        case V2K_OUTPUT_DECL:
        case V2K_INOUT_DECL:
        case V2K_DECL:
        case V2K_SPECPARAM_DECL:
        case V2K_PARAM_DECL:
        case V2K_LOCALPARAM_DECL:
        case V2K_GENVAR_DECL:
        case V2K_TASK_DECL:
        case V2K_FUNCTION_DECL:
        case V2K_CONT_ASSIGN:
        case V2K_ALWAYS:
        case V2K_INITIAL:
        case V2K_SPECIFY_BLOCK:
        case V2K_DEFPARAM:
        case V2K_EVENT_DECL:
        case V2K_GATE_INSTANTIATION:
        case V2K_ANALOG_BLOCK:
        case V2K_NET_DISCIPLINE_DECL:
        case V2K_GROUND_DECL:
        case V2K_WREAL_DECL:
        case V2K_BRANCH_DECL:
            break;
        case V2K_INSTANTIATION:
            item->emitFinalize(ioContext);
            break;
        // The item is reported first, while it is still at hand, and then the exception ends the
        // build.
        default:
            V2K_ReportInternal(item);
            VERILOG_ReportError("bad node type (internal error in %s:%d)\n", "verilog_termination",
                                156);
            throw VERILOG_BadNodeType();
        }
    }
}

void V2K_Module::declareAms(VERILOG_GenerationContext &ioContext) {
    if (V2K_Object *items = getItems())
        items->declareAms(ioContext);
}

void V2K_ModuleItemList::declareAms(VERILOG_GenerationContext &ioContext) {
    VERILOG_AnalogItems(ioContext, this, ANALOG_DECLARE);
    VERILOG_AnalogEvents(ioContext, ANALOG_DECLARE);
}

void VERILOG_AnalogItems(VERILOG_GenerationContext &ioContext, V2K_Node *inItems,
                         VERILOG_AnalogPass inPass) {
    // Nets before the blocks: a block's quantities name the nets, which must be bound.
    VERILOG_AnalogNetItems(ioContext, inItems, inPass);
    // The block pass relies on the net pass having run with the same inPass; the two are also
    // callable one by one, and then the caller has to keep this order.
    VERILOG_AnalogBlockItems(ioContext, inItems, inPass);
}

void VERILOG_AnalogNetItems(VERILOG_GenerationContext &ioContext, V2K_Node *inItems,
                            VERILOG_AnalogPass inPass) {
    // Nets and branches share one visit, so they are handled in source order and a branch meets
    // the nets declared above it already processed.
    frame_Visit(inItems, {V2K_NET_DISCIPLINE_DECL, V2K_BRANCH_DECL}, [&](V2K_Object *inItem) {
        // The flag is raised per item and then set to 0, not put back to its former value, so a
        // caller that had raised it finds it cleared afterwards.
        ioContext.mInAnalogEvent = 1;
        if (inItem->kind() == V2K_BRANCH_DECL)
            VERILOG_AnalogBranch(ioContext, inItem, inPass);
        else
            VERILOG_AnalogNets(ioContext, inItem, inPass);
        ioContext.mInAnalogEvent = 0;
    });
}

void VERILOG_AnalogBlockItems(VERILOG_GenerationContext &ioContext, V2K_Node *inItems,
                              VERILOG_AnalogPass inPass) {
    // The potentials and flows digital processes read are quantities like any other.
    frame_Visit(inItems, {V2K_ALWAYS, V2K_INITIAL},
                [&](V2K_Object *inItem) { VERILOG_AnalogReads(ioContext, inItem, inPass); });
    // A second visit, so the reads of all digital processes are handled before the first analog
    // block, wherever the blocks stand in the source.
    frame_Visit(inItems, {V2K_ANALOG_BLOCK}, [&](V2K_Object *inItem) {
        ioContext.mInAnalogEvent = 1;
        V2K_Object *statement = static_cast<V2K_Node *>(inItem)->childOrNull(0);
        // A block without a statement gets -1, which matches none of the accepted kinds, and is
        // refused like an unsupported statement. The call below therefore gets a statement that
        // exists.
        int kind = statement != nullptr ? statement->kind() : -1;
        if (kind != V2K_ASSIGN && kind != V2K_IF && kind != V2K_SEQ_BLOCK &&
            kind != V2K_BRANCH_CONTRIBUTION && kind != V2K_INDIRECT_ASSIGN && kind != V2K_FOR)
            VERILOG_Fail<VERILOG_Unsupported>(inItem, "not yet supported statement\n");
        VERILOG_AnalogStatement(ioContext, statement, inPass);
        ioContext.mInAnalogEvent = 0;
    });
}

namespace {

// The items' matrix stamps through one pass (link or build): the module's own stamps precede
// those of its submodules.
void frame_EmitAmsStamps(V2K_ModuleItemList *ioList, VERILOG_GenerationContext &ioContext,
                         VERILOG_AnalogPass inAnalogPass,
                         void (V2K_Object::*inPass)(VERILOG_GenerationContext &)) {
    VERILOG_AnalogItems(ioContext, ioList, inAnalogPass);
    // The pass is given as a pointer to a virtual member, so the call still reaches the override
    // of the instance's own class.
    frame_Visit(ioList, {V2K_INSTANTIATION},
                [&](V2K_Object *inItem) { (inItem->*inPass)(ioContext); });
}

} // namespace

// A module without items writes nothing here, which leaves only the event text in mAmsLink.
void V2K_Module::emitAmsLink(VERILOG_GenerationContext &ioContext) {
    if (V2K_Object *items = getItems())
        items->emitAmsLink(ioContext);
}

void V2K_ModuleItemList::emitAmsLink(VERILOG_GenerationContext &ioContext) {
    frame_EmitAmsStamps(this, ioContext, ANALOG_LINK, &V2K_Object::emitAmsLink);
}

void V2K_Module::emitAmsBim(VERILOG_GenerationContext &ioContext) {
    if (V2K_Object *items = getItems())
        items->emitAmsBim(ioContext);
}

void V2K_ModuleItemList::emitAmsBim(VERILOG_GenerationContext &ioContext) {
    frame_EmitAmsStamps(this, ioContext, ANALOG_BIM, &V2K_Object::emitAmsBim);
}

// Every item is asked, without a choice by kind.
void V2K_ModuleItemList::writeDependencies(VERILOG_GenerationContext &ioContext) {
    for (size_t i = 0; i < childCount(); i++)
        if (V2K_Object *item = child(i))
            item->writeDependencies(ioContext);
}

void V2K_Instantiation::writeDependencies(VERILOG_GenerationContext &ioContext) {
    // The doubled backslash puts the two characters \n into the implementation file, not a line
    // break, so the names can stand inside one string literal of the generated code: an instance
    // of adder adds adder\n. Names are not compared, so two instances of one type add it twice.
    fprintf(ioContext.mCppFile, "%s\\n", VERILOG_EscapeText(getTypeName()));
}
