// A user-defined primitive's class: it derives from the run time's vprUDP and turns its state
// table into straight-line tests, one compute function per input when the table has edge rows
// (the kernel runs it when that input changes) or one for all inputs otherwise. A row's tests
// open a brace each; the first row that matches sets the state mReg, which goes to the output
// through the primitive's driver with its strength and the delay of the output's transition.
// As IEEE 1364 has it, a Z on an input reads as X, an input change no row matches gives X, and
// level rows take precedence over edge rows.
#include <cstring>
#include <string>
#include <vector>

#include "verilog_compiler/generator/generation.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// One row of the table: its input symbols, and for a sequential row its current state.
struct udp_Row {
    V2K_Node *mEntry;
    std::vector<V2K_Object *> mInputs;
    V2K_Object *mState;
    V2K_Object *mNext;
    bool mHasEdge;
};

// The primitive's ports: the output's generated name and the inputs' in table order.
struct udp_Ports {
    const char *mOutput = nullptr;
    std::vector<const char *> mInputs;
};

bool VERILOG_IsUdpEdgeSymbol(char inSymbol) {
    return inSymbol != '\0' && std::strchr("*rRfFpPnN", inSymbol) != nullptr;
}

char udp_SymbolOf(const V2K_Object *inField) {
    if (inField == nullptr || inField->kind() != V2K_TABLE_SYMBOL)
        return '\0';
    char symbol = static_cast<const V2K_TableSymbol *>(inField)->symbol();
    return symbol == 'X' ? 'x' : symbol == 'B' ? 'b' : symbol;
}

bool udp_IsEdge(const V2K_Object *inField) {
    return inField != nullptr &&
           (inField->kind() == V2K_TABLE_EDGE || VERILOG_IsUdpEdgeSymbol(udp_SymbolOf(inField)));
}

// The edge codes a pair (vw) stands for: one, or two that either match.
struct udp_EdgePair {
    const char *mPair;
    const char *mFirst;
    const char *mSecond;
};

// Null for a pair outside the table.
const udp_EdgePair *udp_FindEdgePair(char inFrom, char inTo) {
    static const udp_EdgePair kPairs[] = {
        {"01", "vpiEdge01", nullptr},       {"0x", "vpiEdge0x", nullptr},
        {"0?", "vpiEdge01", "vpiEdge0x"},   {"10", "vpiEdge10", nullptr},
        {"1x", "vpiEdge1x", nullptr},       {"1?", "vpiEdge10", "vpiEdge1x"},
        {"?0", "vpiEdgex0", "vpiEdge10"},   {"?1", "vpiEdgex1", "vpiEdge01"},
        {"??", "vpiPosedge", "vpiNegedge"}, {"x0", "vpiEdgex0", nullptr},
        {"x1", "vpiEdgex1", nullptr},       {"x?", "vpiEdgex0", "vpiEdgex1"},
    };
    char pair[3] = {inFrom == 'X' ? 'x' : inFrom, inTo == 'X' ? 'x' : inTo, '\0'};
    for (const udp_EdgePair &entry : kPairs)
        if (std::strcmp(entry.mPair, pair) == 0)
            return &entry;
    return nullptr;
}

// A pair outside the table would have to match every change: it is refused at its row.
void udp_CheckEdgePair(const V2K_Object *inField) {
    auto *edge = static_cast<const V2K_TableEdge *>(inField);
    if (udp_FindEdgePair(edge->from(), edge->to()) != nullptr)
        return;
    std::string text = std::string("edge (") + edge->from() + edge->to() +
                       ") not supported in a primitive's table\n";
    VERILOG_Fail<VERILOG_Unsupported>(inField, text.c_str());
}

// Writes the test of a level symbol on the member; false for a wildcard, which tests nothing.
bool VERILOG_WriteUdpLevelTest(VERILOG_GenerationContext &ioContext, char inSymbol,
                               const char *inMember) {
    static const struct {
        char mSymbol;
        const char *mNot;
        const char *mQuestion;
    } kTests[] = {{'0', "", "mIs0"}, {'1', "", "mIs1"}, {'x', "!", "mIs01"}, {'b', "", "mIs01"}};
    for (const auto &test : kTests)
        if (test.mSymbol == inSymbol) {
            PrintfContext(ioContext, "if (%s%s.%s()) {\n", test.mNot, inMember, test.mQuestion);
            return true;
        }
    return false;
}

// The test of an edge symbol on the input's member; '*' is any change, which called the
// function: no test.
bool VERILOG_WriteUdpEdgeTest(VERILOG_GenerationContext &ioContext, char inSymbol,
                              const char *inMember) {
    const char *code = nullptr;
    switch (inSymbol) {
    case 'r':
    case 'R':
        code = "vpiEdge01";
        break;
    case 'f':
    case 'F':
        code = "vpiEdge10";
        break;
    case 'p':
    case 'P':
        code = "vpiPosedge";
        break;
    case 'n':
    case 'N':
        code = "vpiNegedge";
        break;
    default:
        return false;
    }
    PrintfContext(ioContext, "if (%s.mEdge(%s)) {\n", inMember, code);
    return true;
}

bool VERILOG_WriteUdpEdgePairTest(VERILOG_GenerationContext &ioContext, const V2K_TableEdge &inEdge,
                                  const char *inMember) {
    const udp_EdgePair *pair = udp_FindEdgePair(inEdge.from(), inEdge.to());
    if (pair->mSecond == nullptr)
        PrintfContext(ioContext, "if (%s.mEdge(%s)) {\n", inMember, pair->mFirst);
    else
        PrintfContext(ioContext, "if (%s.mEdge(%s) || %s.mEdge(%s)) {\n", inMember, pair->mFirst,
                      inMember, pair->mSecond);
    return true;
}

bool udp_WriteInputTest(VERILOG_GenerationContext &ioContext, const V2K_Object *inField,
                        const char *inMember) {
    if (inField->kind() == V2K_TABLE_EDGE)
        return VERILOG_WriteUdpEdgePairTest(ioContext, *static_cast<const V2K_TableEdge *>(inField),
                                            inMember);
    char symbol = udp_SymbolOf(inField);
    if (VERILOG_IsUdpEdgeSymbol(symbol))
        return VERILOG_WriteUdpEdgeTest(ioContext, symbol, inMember);
    return VERILOG_WriteUdpLevelTest(ioContext, symbol, inMember);
}

bool VERILOG_WriteUdpStateTest(VERILOG_GenerationContext &ioContext, const V2K_Object *inState) {
    return VERILOG_WriteUdpLevelTest(ioContext, udp_SymbolOf(inState), "mReg");
}

// The action of a row: the next state into the target and the jump to the output, or for "-"
// what holding the present state means where the function is.
void VERILOG_WriteUdpOutput(VERILOG_GenerationContext &ioContext, const V2K_Object *inNext,
                            const char *inTarget, const char *inHold) {
    switch (udp_SymbolOf(inNext)) {
    case '0':
        PrintfContext(ioContext, "%s = vctLogic0;\ngoto end;\n", inTarget);
        break;
    case '1':
        PrintfContext(ioContext, "%s = vctLogic1;\ngoto end;\n", inTarget);
        break;
    case 'x':
        PrintfContext(ioContext, "%s = vctLogicX;\ngoto end;\n", inTarget);
        break;
    default:
        PrintfContext(ioContext, "%s", inHold);
        break;
    }
}

void udp_WriteRow(VERILOG_GenerationContext &ioContext, const udp_Row &inRow,
                  const udp_Ports &inPorts, const char *inTarget, const char *inHold) {
    int braces = 0;
    for (size_t i = 0; i < inRow.mInputs.size() && i < inPorts.mInputs.size(); i++) {
        std::string member = std::string("mPo") + inPorts.mInputs[i];
        if (inRow.mInputs[i] != nullptr &&
            udp_WriteInputTest(ioContext, inRow.mInputs[i], member.c_str()))
            braces++;
    }
    if (inRow.mState != nullptr && VERILOG_WriteUdpStateTest(ioContext, inRow.mState))
        braces++;
    VERILOG_WriteUdpOutput(ioContext, inRow.mNext, inTarget, inHold);
    for (int i = 0; i < braces; i++)
        PrintfContext(ioContext, "}\n");
}

std::vector<udp_Row> udp_Rows(const V2K_PrimitiveDecl &inPrimitive) {
    std::vector<udp_Row> rows;
    auto *table = static_cast<V2K_Table *>(V2K_AsNode(inPrimitive.getTable()));
    V2K_Node *entries = table != nullptr ? V2K_AsNode(table->getEntries()) : nullptr;
    for (size_t i = 0; entries != nullptr && i < entries->childCount(); i++) {
        V2K_Node *entry = V2K_AsNode(entries->child(i));
        if (entry == nullptr)
            continue;
        bool sequential = entry->kind() == V2K_SEQUENTIAL_ENTRY;
        udp_Row row{entry,
                    {},
                    sequential ? entry->childOrNull(1) : nullptr,
                    entry->childOrNull(sequential ? 2 : 1),
                    false};
        V2K_Node *inputs = V2K_AsNode(entry->childOrNull(0));
        for (size_t j = 0; inputs != nullptr && j < inputs->childCount(); j++) {
            V2K_Object *field = inputs->child(j);
            if (field != nullptr && field->kind() == V2K_TABLE_EDGE)
                udp_CheckEdgePair(field);
            row.mHasEdge = row.mHasEdge || udp_IsEdge(field);
            row.mInputs.push_back(field);
        }
        rows.push_back(row);
    }
    return rows;
}

V2K_Binding *udp_FirstName(V2K_Object *inDeclaration) {
    V2K_Node *names = V2K_AsNode(static_cast<V2K_Declaration *>(inDeclaration)->getItems());
    return names != nullptr ? V2K_BindingOf(names->childOrNull(0)) : nullptr;
}

// The output is the first name of the first output declaration; the inputs follow the port
// list, which orders the table's columns.
udp_Ports udp_PortsOf(const V2K_PrimitiveDecl &inPrimitive) {
    udp_Ports ports;
    V2K_Node *declarations = V2K_AsNode(inPrimitive.getDeclarations());
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *declaration = declarations->child(i);
        if (declaration != nullptr && declaration->kind() == V2K_OUTPUT_DECL) {
            if (V2K_Binding *output = udp_FirstName(declaration))
                ports.mOutput = output->getGeneratedName();
            break;
        }
    }
    if (ports.mOutput == nullptr)
        VERILOG_Fail<VERILOG_Semantic>(&inPrimitive, "missing output declaration\n");
    V2K_Node *list = V2K_AsNode(inPrimitive.getPortList());
    for (size_t i = 0; list != nullptr && i < list->childCount(); i++) {
        V2K_Node *port = V2K_AsNode(list->child(i));
        V2K_Binding *binding = port != nullptr && port->kind() == V2K_PORT
                                   ? V2K_BindingOf(port->childOrNull(0))
                                   : nullptr;
        if (binding != nullptr && binding->direction() == V2K_DIR_INPUT)
            ports.mInputs.push_back(binding->getGeneratedName());
    }
    return ports;
}

// The function the kernel runs when an input changes: it hands the call to the member.
void udp_WriteWrapper(VERILOG_GenerationContext &ioContext, const char *inSuffix) {
    const char *cls = ioContext.mClassName;
    PrintfContext(ioContext,
                  "short c%s::smCompute%s(T_Z3AVHandle inUdpHandle)\n{\n"
                  "if (inUdpHandle == NULL) {\n"
                  "KORVA_VERILOG_Error(\"internal error in udp\\n\");\nreturn false;\n}\n"
                  "c%s *theUdp = static_cast<c%s*>(inUdpHandle);\n"
                  "theUdp->mCompute%s();\nreturn true;\n}\n",
                  cls, inSuffix, cls, cls, inSuffix);
}

void udp_WriteTail(VERILOG_GenerationContext &ioContext, const udp_Ports &inPorts) {
    PrintfContext(ioContext,
                  "end:\nmDriveStrength(&mReg);\n"
                  "mPo%s.mSchedule(mGetDelay(mPo%s, mReg), mOutputDriver, mReg);\n}\n",
                  inPorts.mOutput, inPorts.mOutput);
}

} // namespace

void V2K_PrimitiveDecl::assignNames(VERILOG_GenerationContext &ioContext) {
    if (V2K_Binding *name = getNameBinding()) {
        ioContext.mNamePrefix = "M";
        name->assignNames(ioContext);
    }
    if (V2K_Object *declarations = getDeclarations())
        declarations->assignNames(ioContext);
}

void V2K_PrimitiveDecl::declarePrimitive(VERILOG_GenerationContext &ioContext) {
    V2K_Node *ports = V2K_AsNode(getPortList());
    auto *table = static_cast<V2K_Table *>(V2K_AsNode(getTable()));
    if (ports == nullptr || table == nullptr || table->getEntries() == nullptr)
        return;
    mTableKind = 0;
    for (const udp_Row &row : udp_Rows(*this))
        mTableKind |= row.mEntry->kind() == V2K_COMBINATIONAL_ENTRY ? kTableCombinational
                      : row.mHasEdge                                ? kTableEdge
                                                                    : kTableLevel;
    const char *cls = ioContext.mClassName;
    FILE *h = ioContext.mHppFile;
    fprintf(h, "class c%s : public vprUDP {\npublic:\nstatic const char *smFileName;\n", cls);
    fprintf(ioContext.mCppFile, "const char* c%s::smFileName = \"%s\";\n", cls,
            VERILOG_EscapeText(fileName()));
    fprintf(h, "static short smPortGenericMode;\n");
    fprintf(ioContext.mCppFile, "short c%s::smPortGenericMode = MODE_RESET;\n", cls);
    ioContext.mOutput = h;
    V2K_Node *declarations = V2K_AsNode(getDeclarations());
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *declaration = declarations->child(i);
        int kind = declaration != nullptr ? declaration->kind() : V2K_DECL;
        if (kind == V2K_INPUT_DECL || kind == V2K_OUTPUT_DECL)
            declaration->declare(ioContext);
        else if (kind != V2K_DECL)
            VERILOG_Fail<VERILOG_Semantic>(declaration, "declaration type not allowed in UDP\n");
    }
    fprintf(h,
            "short mElaborate(long);\nshort mInitialize(long, double*);\nshort mFinalize(void);\n"
            "short mAmsLink(long, int32_t*);\nshort mAmsBim(long, TRANS_PARAM_BIM*, int32_t*);\n"
            "short mAmsConverge(long, int32_t*, double*, unsigned char*, ANALYSISTYPE);\n");
    if ((mTableKind & kTableCombinational) != 0 && mTableKind != kTableCombinational)
        VERILOG_Fail<VERILOG_Semantic>(
            this, "mix of combinational and sequential primitive not allowed\n");
    if ((mTableKind & kTableEdge) == 0) {
        fprintf(h, "static short smCompute(T_Z3AVHandle inUdpHandle);\nvoid mCompute(void);\n");
    } else {
        for (const char *input : udp_PortsOf(*this).mInputs)
            fprintf(
                h,
                "static short smCompute_%s(T_Z3AVHandle inUdpHandle);\nvoid mCompute_%s(void);\n",
                input, input);
        if ((mTableKind & kTableLevel) != 0)
            fprintf(h, "void mCompute(vdtLogic);\n");
    }
    fprintf(h, "public:\nc%s(const char *);\nvirtual ~c%s();\n};\n", cls, cls);
}

void V2K_PrimitiveDecl::emitConstructor(VERILOG_GenerationContext &ioContext) {
    const char *cls = ioContext.mClassName;
    PrintfContext(ioContext, "c%s::c%s(const char *inHierName)\n: vprUDP(inHierName)\n", cls, cls);
    V2K_Node *declarations = V2K_AsNode(getDeclarations());
    for (size_t i = 0; declarations != nullptr && i < declarations->childCount(); i++) {
        V2K_Object *declaration = declarations->child(i);
        if (declaration != nullptr &&
            (declaration->kind() == V2K_INPUT_DECL || declaration->kind() == V2K_OUTPUT_DECL))
            declaration->emitConstructor(ioContext);
    }
    PrintfContext(ioContext, "{\n}\n");
}

// Each input runs the compute function of its own changes (all inputs the one function of a
// table without edges); the output takes the primitive's driver.
void V2K_PrimitiveDecl::emitElaborate(VERILOG_GenerationContext &ioContext) {
    if (mTableKind == 0)
        return;
    udp_Ports ports = udp_PortsOf(*this);
    bool perInput = (mTableKind & kTableEdge) != 0;
    for (const char *input : ports.mInputs)
        PrintfContext(
            ioContext,
            "ok = ok && Z3AV_InstantiateProcess(mPo%s.mGetIndex(), this, smCompute%s%s);\n", input,
            perInput ? "_" : "", perInput ? input : "");
    PrintfContext(ioContext, "ok = ok && mPo%s.mInstantiateDriver(&mOutputDriver);\n",
                  ports.mOutput);
}

void V2K_PrimitiveDecl::emitProcess(VERILOG_GenerationContext &ioContext) {
    if (mTableKind == 0)
        return;
    const char *cls = ioContext.mClassName;
    udp_Ports ports = udp_PortsOf(*this);
    std::vector<udp_Row> rows = udp_Rows(*this);
    if ((mTableKind & kTableEdge) == 0) {
        // A "-" leaves the output alone: nothing is scheduled.
        udp_WriteWrapper(ioContext, "");
        PrintfContext(ioContext, "void c%s::mCompute(void)\n{\n", cls);
        for (const udp_Row &row : rows)
            udp_WriteRow(ioContext, row, ports, "mReg", "return;\n");
        PrintfContext(ioContext, "mReg = vctLogicX;\n");
        udp_WriteTail(ioContext, ports);
        return;
    }
    bool levelRows = (mTableKind & kTableLevel) != 0;
    for (size_t k = 0; k < ports.mInputs.size(); k++) {
        std::string suffix = std::string("_") + ports.mInputs[k];
        udp_WriteWrapper(ioContext, suffix.c_str());
        PrintfContext(ioContext, "void c%s::mCompute%s(void)\n{\n", cls, suffix.c_str());
        // Only the rows with an edge of this input concern its change.
        if (levelRows)
            PrintfContext(ioContext, "vdtLogic theNext = mReg;\n");
        for (const udp_Row &row : rows)
            if (k < row.mInputs.size() && udp_IsEdge(row.mInputs[k]))
                udp_WriteRow(ioContext, row, ports, levelRows ? "theNext" : "mReg",
                             levelRows ? "goto end;\n" : "return;\n");
        if (!levelRows) {
            PrintfContext(ioContext, "mReg = vctLogicX;\n");
            udp_WriteTail(ioContext, ports);
            continue;
        }
        PrintfContext(ioContext, "theNext = vctLogicX;\nend:\nmCompute(theNext);\n}\n");
    }
    if (!levelRows)
        return;
    // The level rows decide before the edge rows' value, against the present state.
    PrintfContext(ioContext, "void c%s::mCompute(vdtLogic inEdgeSensitiveReg)\n{\n", cls);
    for (const udp_Row &row : rows)
        if (!row.mHasEdge)
            udp_WriteRow(ioContext, row, ports, "mReg", "goto end;\n");
    PrintfContext(ioContext, "mReg = inEdgeSensitiveReg;\n");
    udp_WriteTail(ioContext, ports);
}
