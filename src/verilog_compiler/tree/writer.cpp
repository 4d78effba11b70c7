// The Verilog writer's frame and the texts of names, literals, keywords, libraries, design units,
// ports, declarations, tasks, functions and primitive tables. Expressions are fully
// parenthesised and numbers carry a blank on each side, so the text reads back as the same tree
// whatever the precedence rules of the reader.
#include "verilog_compiler/tree/writer.h"

#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/front_end/strings.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Indexed by keyword code, so the order is fixed: 0 is automatic, 9 is wire, 73 is abs and 131 is
// merged. A null entry is a code without a text here; removing one would shift the later codes.
// Most texts carry their own trailing blank, but the four operators at 36 to 39 do not.
const char *const writer_KeywordTexts[] = {"automatic ",
                                           "posedge ",
                                           "negedge ",
                                           nullptr,
                                           "* ",
                                           "signed ",
                                           "vectored ",
                                           "scalared ",
                                           nullptr,
                                           "wire ",
                                           "reg ",
                                           "wand ",
                                           "tri ",
                                           "tri1 ",
                                           "supply0 ",
                                           "triand ",
                                           "tri0 ",
                                           "supply1 ",
                                           "wor ",
                                           "trior ",
                                           "trireg ",
                                           "integer ",
                                           "real ",
                                           "realtime ",
                                           "time ",
                                           "small ",
                                           "medium ",
                                           "large ",
                                           "strong0 ",
                                           "strong1 ",
                                           "pull0 ",
                                           "pull1 ",
                                           "weak0 ",
                                           "weak1 ",
                                           "highz0 ",
                                           "highz1 ",
                                           "+",
                                           "-",
                                           "=>",
                                           "*>",
                                           "pulsestyle_onevent ",
                                           "pulsestyle_ondetect ",
                                           "showcancelled ",
                                           "noshowcancelled ",
                                           "and ",
                                           "nand ",
                                           "or ",
                                           "nor ",
                                           "xor ",
                                           "xnor ",
                                           "buf ",
                                           "not ",
                                           "nmos ",
                                           "pmos ",
                                           "rnmos ",
                                           "rpmos ",
                                           "bufif0 ",
                                           "bufif1 ",
                                           "notif0 ",
                                           "notif1 ",
                                           "cmos ",
                                           "rcmos ",
                                           "tranif0 ",
                                           "tranif1 ",
                                           "rtranif0 ",
                                           "rtranif1 ",
                                           "tran ",
                                           "rtran ",
                                           "pullup ",
                                           "pulldown ",
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           "abs ",
                                           "ceil ",
                                           "exp ",
                                           "floor ",
                                           "hypot ",
                                           "inf ",
                                           "ln ",
                                           "log ",
                                           "max ",
                                           "min ",
                                           "pow ",
                                           "sqrt ",
                                           "acos ",
                                           "acosh ",
                                           "asin ",
                                           "asinh ",
                                           "atan ",
                                           "atan2 ",
                                           "atanh ",
                                           "cos ",
                                           "cosh ",
                                           "sin ",
                                           "sinh ",
                                           "tan ",
                                           "tanh ",
                                           "ac_stim ",
                                           "analysis ",
                                           "flicker_noise ",
                                           nullptr,
                                           "noise_table ",
                                           "white_noise ",
                                           "ddt ",
                                           "idt ",
                                           "idtmod ",
                                           "limexp ",
                                           "absdelay ",
                                           "laplace_nd ",
                                           "laplace_np ",
                                           "laplace_zd ",
                                           "laplace_zp ",
                                           "transition ",
                                           "slew ",
                                           "zi_nd ",
                                           "zi_np ",
                                           "zi_zd ",
                                           "zi_zp ",
                                           nullptr,
                                           nullptr,
                                           "above ",
                                           "cross ",
                                           "initial_step ",
                                           "final_step ",
                                           "timer ",
                                           "discrete ",
                                           "continuous ",
                                           "potential ",
                                           "flow ",
                                           "split ",
                                           "merged "};
// Taken from the table itself, so the bounds test in writer_KeywordText follows when entries are
// added at the end.
constexpr int writer_KeywordCount =
    static_cast<int>(sizeof(writer_KeywordTexts) / sizeof(writer_KeywordTexts[0]));

// Null stands for both a code outside the table and a gap inside it, so callers have to test the
// result before printing.
const char *writer_KeywordText(int inCode) {
    return inCode >= 0 && inCode < writer_KeywordCount ? writer_KeywordTexts[inCode] : nullptr;
}

// Indexed by net type code, a numbering of its own: wire is 3 here but 9 in the keyword table.
// V2K_WriteNetType tests against the length 20, so a new entry needs that bound changed too.
const char *const writer_NetTypeTexts[] = {
    nullptr,    "none ",   nullptr,    "wire ",    "wand ",     "tri ",   "tri1 ",
    "supply0 ", "triand ", "tri0 ",    "supply1 ", "wor ",      "trior ", "wreal ",
    "trireg ",  "reg ",    "integer ", "real ",    "realtime ", "time "};

// A binding takes precedence over the identifier's own name. Without one, a reference goes out
// bare and other identifiers get a blank on each side.
void writer_Identifier(V2K_TextSink &ioSink, V2K_Id *inId) {
    if (V2K_Binding *binding = inId->getBinding())
        binding->write(ioSink);
    else if (inId->isReference())
        ioSink.printf("%s", inId->getName());
    else
        ioSink.printf(" %s ", inId->getName());
    // The selects come after the name, whichever way it was written, so a bound name keeps its
    // indices as well.
    if (inId->kind() == V2K_SELECT)
        V2K_WriteSelects(ioSink, static_cast<V2K_Select *>(inId));
}

// These kinds also stand in header lists, where a comma or the closing parenthesis follows them.
// Their writers therefore leave the semicolon out, and writer_ItemList adds it when they stand as
// items of their own.
bool writer_EndsWithoutSemicolon(int inKind) {
    return inKind == V2K_INPUT_DECL || inKind == V2K_OUTPUT_DECL || inKind == V2K_INOUT_DECL ||
           inKind == V2K_PARAM_DECL;
}

// Module items, declarations and task or function declarations, one after the other.
void writer_ItemList(V2K_TextSink &ioSink, V2K_Node *inList, int inLevel) {
    // Empty slots are skipped. Items of other kinds have to end their own line, as writer_Decl and
    // writer_ItemDecl do; a new kind that does not must be added to writer_EndsWithoutSemicolon.
    for (size_t i = 0; i < inList->childCount(); ++i) {
        V2K_Object *item = inList->child(i);
        if (item == nullptr)
            continue;
        item->write(ioSink, inLevel);
        if (writer_EndsWithoutSemicolon(item->kind())) {
            V2K_WriteLocationComment(ioSink, item);
            ioSink.printf(";\n");
        }
    }
}

// Left side, the operator, right side of an assignment node.
void writer_AssignmentParts(V2K_TextSink &ioSink, V2K_Object *inAssignment,
                            const char *inOperator) {
    // The cast is unchecked, so callers must pass an assignment node. Either side may be null and
    // then leaves no text.
    auto *assignment = static_cast<V2K_AssignmentBase *>(inAssignment);
    V2K_WriteObject(ioSink, assignment->getLeft(), 0);
    ioSink.printf("%s", inOperator);
    V2K_WriteObject(ioSink, assignment->getRight(), 0);
}

// Writes the assignments of a statement or parameter declaration, one to a line. The first stays
// on the current line, and the following ones are indented to inLevel, so the caller passes the
// level at which it placed the first.
void writer_AssignList(V2K_TextSink &ioSink, V2K_Node *inList, int inLevel) {
    for (size_t i = 0; i < inList->childCount(); ++i) {
        V2K_Object *item = inList->child(i);
        // The first empty slot ends the list, unlike in writer_ItemList and writer_IdList, which
        // skip it and go on.
        if (item == nullptr)
            break;
        if (i > 0)
            ioSink.printf(",\n");
        // A parameter with its value writes itself and gets the level for its own indentation, so
        // none is written here.
        if (item->kind() == V2K_PARAM_DECL_INIT) {
            item->write(ioSink, inLevel);
            continue;
        }
        if (i > 0)
            V2K_WriteIndent(ioSink, inLevel);
        // Whatever is not V2K_ASSIGN gets the nonblocking operator at this point, so another
        // blocking kind would need its own test.
        writer_AssignmentParts(ioSink, item, item->kind() == V2K_ASSIGN ? " = " : " <= ");
    }
}

void writer_IdList(V2K_TextSink &ioSink, V2K_Node *inList) {
    // A flag and not the index decides on the comma, because skipped slots would otherwise leave a
    // leading one: an empty slot, a and b give "a, b" text.
    bool first = true;
    for (size_t i = 0; i < inList->childCount(); ++i) {
        V2K_Object *item = inList->child(i);
        if (item == nullptr)
            continue;
        if (!first)
            ioSink.printf(", ");
        first = false;
        // An assignment here is a declared name with its initial value, as in wire a = b, so it
        // takes "=" directly.
        if (item->kind() == V2K_ASSIGN)
            writer_AssignmentParts(ioSink, item, " = ");
        else
            item->write(ioSink, 0);
    }
}

// The parts follow the order of the Verilog grammar: direction, net type, signed, range, names.
// There is no semicolon or line end, so that the same text fits a module header and an item list.
void writer_PortDeclaration(V2K_TextSink &ioSink, V2K_Declaration *inDeclaration, int inLevel,
                            const char *inKeyword) {
    V2K_WriteAttributePrefix(ioSink, inDeclaration);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("%s", inKeyword);
    V2K_WriteNetType(ioSink, inDeclaration->typeCode());
    if (inDeclaration->isSignedDeclaration())
        ioSink.printf("signed ");
    V2K_WriteObject(ioSink, inDeclaration->getRange(), 0);
    V2K_WriteObject(ioSink, inDeclaration->getItems(), 0);
}

// The order is that of the Verilog grammar: net type, strength, vectored or scalared, signed,
// range, delay, names. Strength, range and delay may be null and then leave no trace. Unlike a
// port declaration, this one ends itself with semicolon and newline.
void writer_Decl(V2K_TextSink &ioSink, V2K_Decl *inDecl, int inLevel) {
    V2K_WriteAttributePrefix(ioSink, inDecl);
    V2K_WriteIndent(ioSink, inLevel);
    V2K_WriteNetType(ioSink, inDecl->typeCode());
    V2K_WriteObject(ioSink, inDecl->getDeclStrength(), 0);
    V2K_WriteKeywordCode(ioSink, inDecl->getVectorCode());
    if (inDecl->isSignedDeclaration())
        ioSink.printf(" signed ");
    V2K_WriteObject(ioSink, inDecl->getRange(), 0);
    V2K_WriteObject(ioSink, inDecl->getDeclDelay(), 0);
    V2K_WriteObject(ioSink, inDecl->getItems(), 0);
    V2K_WriteLocationComment(ioSink, inDecl);
    ioSink.printf(";\n");
}

void writer_ParamDecl(V2K_TextSink &ioSink, V2K_Declaration *inDecl, int inLevel, bool inLocal) {
    V2K_WriteAttributePrefix(ioSink, inDecl);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf(inLocal ? "localparam " : "parameter ");
    V2K_WriteNetType(ioSink, inDecl->typeCode());
    if (inDecl->isSignedDeclaration())
        ioSink.printf("signed ");
    if (!inDecl->hasImpliedRange())
        V2K_WriteObject(ioSink, inDecl->getRange(), 0);
    V2K_Node *items = V2K_AsNode(inDecl->getItems());
    // A parameter declaration with at most one item stays on the keyword's line and ends without a
    // semicolon. V2K_WriteObject accepts the null list that this branch lets through.
    if (!inLocal && (items == nullptr || items->childCount() < 2)) {
        V2K_WriteObject(ioSink, items, 0);
        return;
    }
    ioSink.printf("\n");
    // Several parameters, and localparams of whatever number, start on a new line two levels
    // deeper. The same level goes to the list, so writer_AssignList puts later items in the column
    // of the first.
    V2K_WriteIndent(ioSink, inLevel + 2);
    V2K_WriteObject(ioSink, items, inLevel + 2);
    // Only a localparam closes itself. After a parameter the semicolon comes from writer_ItemList,
    // or the comma or parenthesis from the header list.
    if (inLocal) {
        V2K_WriteLocationComment(ioSink, inDecl);
        ioSink.printf(";\n");
    }
}

// Used for genvar and event declarations, which have just names: no net type, sign or range is
// written.
void writer_ItemDecl(V2K_TextSink &ioSink, V2K_Declaration *inDecl, int inLevel,
                     const char *inKeyword) {
    V2K_WriteAttributePrefix(ioSink, inDecl);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("%s", inKeyword);
    V2K_WriteObject(ioSink, inDecl->getItems(), 0);
    V2K_WriteLocationComment(ioSink, inDecl);
    ioSink.printf(";\n");
}

// Compiler directives come first, then the header with parameters before ports, then the items and
// endmodule. After each directive the indentation is written again, because the directive ended
// the line and the next directive or the module keyword has to start in the same column.
void writer_Module(V2K_TextSink &ioSink, V2K_Module *inModule, int inLevel) {
    if (inModule->kind() == V2K_MACROMODULE)
        ioSink.printf("\n");
    V2K_WriteAttributePrefix(ioSink, inModule);
    V2K_WriteIndent(ioSink, inLevel);
    // The unit word is a net type code, with 0 for no directive. Code 1 gives `default_nettype
    // none, the use of the "none " entry in the net type table.
    if (inModule->getUnitWord() != 0) {
        ioSink.printf("`default_nettype ");
        V2K_WriteNetType(ioSink, inModule->getUnitWord());
        ioSink.printf("\n");
        V2K_WriteIndent(ioSink, inLevel);
    }
    if (inModule->timescale() != nullptr) {
        ioSink.printf("`timescale %s\n", inModule->timescale());
        V2K_WriteIndent(ioSink, inLevel);
    }
    static const char *const modes[] = {"`delay_mode_distributed\n", "`delay_mode_path\n",
                                        "`delay_mode_unit\n", "`delay_mode_zero\n"};
    int mode = inModule->delayMode();
    // A mode outside 0 to 3 means that no delay mode directive is written; inside the range it is
    // the index into modes, so 1 gives `delay_mode_path.
    if (mode >= 0 && mode <= 3) {
        ioSink.printf("%s", modes[mode]);
        V2K_WriteIndent(ioSink, inLevel);
    }
    // The flag is kept for the end of the function, where `endcelldefine has to balance this
    // directive; otherwise modules that follow in the text would count as cells too.
    bool celldefine = (inModule->moduleFlags() & V2K_Module::kCelldefine) != 0;
    if (celldefine) {
        ioSink.printf("`celldefine\n\n");
        V2K_WriteIndent(ioSink, inLevel);
    }
    ioSink.printf(inModule->kind() == V2K_MACROMODULE ? "macromodule " : "module ");
    V2K_WriteBoundName(ioSink, inModule->getChild0());
    V2K_Node *parameters = V2K_AsNode(inModule->getParameters());
    // The counts are tested before the newline is written, since writer_List puts out nothing for
    // an empty list and the line break would stand alone.
    bool hasParameters = parameters != nullptr && parameters->childCount() > 0;
    if (hasParameters) {
        ioSink.printf("\n");
        parameters->write(ioSink, inLevel + 1);
    }
    // Full port declarations and a plain list of port names are separate lists of the node, and
    // each is written if it has entries.
    V2K_Node *definitions = V2K_AsNode(inModule->getPortDefList());
    if (definitions != nullptr && definitions->childCount() > 0) {
        ioSink.printf("\n");
        definitions->write(ioSink, inLevel + 1);
    }
    V2K_Node *ports = V2K_AsNode(inModule->getPortList());
    if (ports != nullptr && ports->childCount() > 0) {
        // The parameter list ends in ")" without a newline, so the port names need one after it.
        // Without parameters they stay on the line of the module name.
        if (hasParameters)
            ioSink.printf("\n");
        ports->write(ioSink, inLevel + 1);
    }
    V2K_WriteLocationComment(ioSink, inModule);
    // The semicolon ends the header, after the location comment, which is a block comment and so
    // may stand before it.
    ioSink.printf(";\n");
    V2K_WriteObject(ioSink, inModule->getItems(), inLevel + 1);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("endmodule\n");
    if (celldefine)
        ioSink.printf("\n`endcelldefine\n");
}

void writer_Primitive(V2K_TextSink &ioSink, V2K_PrimitiveDecl *inPrimitive, int inLevel) {
    V2K_WriteAttributePrefix(ioSink, inPrimitive);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("primitive ");
    V2K_WriteBoundName(ioSink, inPrimitive->getChild0());
    if (V2K_Object *definitions = inPrimitive->getPortDefList()) {
        ioSink.printf("\n");
        definitions->write(ioSink, inLevel + 1);
    }
    // The port list follows on the current line, and a null list writes nothing. Ports come as
    // names here or as full declarations above, both one level deeper than the primitive.
    V2K_WriteObject(ioSink, inPrimitive->getPortList(), inLevel + 1);
    V2K_WriteLocationComment(ioSink, inPrimitive);
    ioSink.printf(";\n");
    V2K_WriteIndent(ioSink, inLevel);
    // Port declarations must precede the table in a Verilog primitive, and the table writes its
    // initial statement itself before the rows.
    V2K_WriteObject(ioSink, inPrimitive->getDeclarations(), inLevel);
    V2K_WriteObject(ioSink, inPrimitive->getTable(), inLevel);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("endprimitive\n");
}

void writer_Table(V2K_TextSink &ioSink, V2K_Table *inTable, int inLevel) {
    V2K_WriteIndent(ioSink, inLevel);
    // Child 0 is the optional initial statement and child 1 holds the rows. The indentation
    // written above serves whichever comes first, initial or table.
    if (V2K_Node *initial = V2K_AsNode(inTable->getChild0())) {
        V2K_Node *body = V2K_AsNode(initial->getChild0());
        // A primitive's initial statement takes no begin and end, so for a block only the
        // statements inside are written, on the line after "initial".
        if (body != nullptr && body->kind() == V2K_SEQ_BLOCK) {
            ioSink.printf("initial\n");
            V2K_Node *statements = V2K_AsNode(static_cast<V2K_SeqBlock *>(body)->getStatements());
            // Without the block's brackets exactly one statement can stand there. Another count is
            // reported as an internal error, yet writing goes on with what there is.
            if (statements == nullptr || statements->childCount() != 1)
                V2K_ReportInternal(body);
            V2K_WriteObject(ioSink, statements, inLevel + 1);
        } else {
            initial->write(ioSink, inLevel);
        }
        // The initial statement used up the indentation from the start of the function, so the
        // table keyword gets a new one.
        V2K_WriteIndent(ioSink, inLevel);
    }
    ioSink.printf("table");
    V2K_WriteLocationComment(ioSink, inTable);
    ioSink.printf("\n");
    V2K_WriteObject(ioSink, inTable->getChild1(), inLevel + 1);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("endtable\n");
}

void writer_Subprogram(V2K_TextSink &ioSink, V2K_SubprogramDecl *inDecl, int inLevel) {
    // Every kind other than V2K_TASK_DECL is treated as a function, and V2K_ANALOG_FUNC_DECL
    // relies on that. The casts to V2K_FunctionDecl below hold only for such nodes.
    bool isTask = inDecl->kind() == V2K_TASK_DECL;
    V2K_WriteAttributePrefix(ioSink, inDecl);
    ioSink.printf("\n");
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf(isTask ? "task " : "function ");
    // Verilog-95 has no automatic keyword, so in that mode it is dropped without a trace, while
    // signed below is kept as a comment.
    if (inDecl->isAutomatic() && !V2K_WriteVerilog95())
        ioSink.printf("automatic ");
    if (!isTask) {
        auto *function = static_cast<V2K_FunctionDecl *>(inDecl);
        if (function->hasSignedKeyword())
            ioSink.printf(V2K_WriteVerilog95() ? "/* signed */ " : "signed ");
        V2K_WriteNetType(ioSink, function->declaredTypeCode());
        V2K_WriteObject(ioSink, function->getRange(), 0);
    }
    // The name sits at a different child index in the two node types: 1 in a task and 4 in a
    // function.
    V2K_WriteBoundName(ioSink, inDecl->child(isTask ? 1 : 4));
    V2K_WriteLocationComment(ioSink, inDecl);
    V2K_Node *ports = V2K_AsNode(inDecl->getPorts());
    // Ports declared in the header stand in parentheses before the semicolon. With none, the
    // semicolon follows the name directly and the declarations below carry the ports.
    if (ports != nullptr && ports->childCount() > 0) {
        ioSink.printf("\n");
        ports->write(ioSink, inLevel + 1);
    }
    ioSink.printf(";\n");
    // Declarations get the level of the task or function itself and the body one more. Either may
    // be null.
    V2K_WriteObject(ioSink, inDecl->getDeclarations(), inLevel);
    V2K_WriteObject(ioSink, inDecl->getBody(), inLevel + 1);
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf(isTask ? "endtask\n\n" : "endfunction\n\n");
}

// A header list: the indentation, the opening text, the items at level 0, and between them the
// separator followed by the indentation and the continuation blanks.
void writer_List(V2K_TextSink &ioSink, V2K_Node *inList, int inLevel, const char *inOpen,
                 const char *inSeparator, const char *inContinuation) {
    // An empty list writes nothing at all, not even "()". Past this test the opening text is
    // certain, so the ")" at the end matches the "(" that each caller's opening text contains.
    if (inList->childCount() == 0)
        return;
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("%s", inOpen);
    for (size_t i = 0; i < inList->childCount(); ++i) {
        if (i > 0) {
            ioSink.printf("%s", inSeparator);
            // Without a continuation text the items stay on one line. With one, the blanks are as
            // many as the characters of the opening text, so items line up: "# (" is three
            // characters and its continuation is three blanks.
            if (inContinuation != nullptr) {
                V2K_WriteIndent(ioSink, inLevel);
                ioSink.printf("%s", inContinuation);
            }
        }
        // A null item writes nothing, but its separator is already out, so the position of an
        // empty port survives: a, nothing and c keep both commas.
        V2K_WriteObject(ioSink, inList->child(i), 0);
    }
    ioSink.printf(")");
}

// The kinds of this part; false for the others.
bool writer_UnitOrDeclaration(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    // True means the object is dealt with, even if no text came out; false lets V2K_Object::write
    // ask the next writer. A case that wrote something and still returned false would be written
    // twice or reported.
    switch (inObject->kind()) {
    case V2K_KEYWORD: {
        int code = V2K_KeywordCodeOf(inObject);
        // Codes 70 to 72 have no text of their own. They, the other gaps and codes outside the
        // table end in an internal report instead of silence.
        const char *text = code < 70 || code > 72 ? writer_KeywordText(code) : nullptr;
        V2K_WriteIndent(ioSink, inLevel);
        if (text == nullptr)
            V2K_ReportInternal(inObject);
        else
            ioSink.printf("%s", text);
        return true;
    }
    case V2K_NAME:
        ioSink.printf(" %s ", static_cast<V2K_Name *>(inObject)->text());
        return true;
    case V2K_ID:
    case V2K_SELECT:
        writer_Identifier(ioSink, static_cast<V2K_Id *>(inObject));
        return true;
    case V2K_VALUE:
        if (V2K_ConstValue *value = static_cast<V2K_Value *>(inObject)->value())
            value->write(ioSink);
        return true;
    // These kinds have no text. They still return true, because falling through to default would
    // pass them on to the other writers and could end in an internal report.
    case V2K_SCOPE:
    case V2K_CONT_ASSIGN_INT:
    case V2K_GATE_INSTANTIATION_INT:
    case V2K_INSTANTIATION_INT:
    case V2K_NATURE_BINDING_INT:
    case V2K_DOMAIN_BINDING_INT:
    case V2K_BRANCH_DECL_INT:
    case V2K_BRANCH_DECL_ITEM_INT:
        return true;
    case V2K_TABLE_SYMBOL:
        ioSink.printf("%c", static_cast<V2K_TableSymbol *>(inObject)->symbol());
        return true;
    case V2K_TABLE_EDGE: {
        auto *edge = static_cast<V2K_TableEdge *>(inObject);
        // An edge is two symbols in parentheses: from 0 to 1 gives "(01)".
        ioSink.printf("(%c%c)", edge->from(), edge->to());
        return true;
    }
    case V2K_ROOT: {
        V2K_Node *root = static_cast<V2K_Node *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        for (size_t i = 0; i < root->childCount(); ++i)
            V2K_WriteObject(ioSink, root->child(i), inLevel);
        return true;
    }
    case V2K_LIB: {
        auto *library = static_cast<V2K_Lib *>(inObject);
        // The side lists of the library go out before its name comment and its design units, in
        // the order given here.
        for (const V2K_SideList *list : {&library->protectedBlocks(), &library->natures(),
                                         &library->disciplines(), &library->connectRules()})
            for (size_t i = 0; i < list->count(); ++i)
                V2K_WriteObject(ioSink, list->at(i), inLevel);
        ioSink.printf("/* Library Name: %s */\n", library->getName());
        for (size_t i = 0; i < library->childCount(); ++i) {
            V2K_Object *unit = library->child(i);
            // Scopes and names are also children of a library but are not design units, so they
            // are left out.
            if (unit != nullptr && unit->kind() != V2K_SCOPE && unit->kind() != V2K_NAME)
                unit->write(ioSink, inLevel);
        }
        return true;
    }
    case V2K_PROTECTED: {
        const V2K_PtrArray *lines = static_cast<V2K_Protected *>(inObject)->lines();
        ioSink.printf("`protected\n");
        // A missing line array leaves an empty block; the opening and closing directives are still
        // written as a pair.
        for (size_t i = 0; lines != nullptr && i < lines->count(); ++i)
            ioSink.printf("%s\n", static_cast<const char *>(lines->at(i)));
        ioSink.printf("`endprotected\n");
        return true;
    }
    case V2K_MODULE:
    case V2K_MACROMODULE:
        writer_Module(ioSink, static_cast<V2K_Module *>(inObject), inLevel);
        return true;
    case V2K_CONNECT_MODULE:
        V2K_WriteIndent(ioSink, inLevel);
        // There is no blank behind "connect": writer_Module goes on with "module " to form the
        // keyword connectmodule. Level 0 keeps indentation from coming between the two halves.
        ioSink.printf("connect");
        writer_Module(ioSink, static_cast<V2K_Module *>(inObject), 0);
        return true;
    case V2K_PRIMITIVE_DECL:
        writer_Primitive(ioSink, static_cast<V2K_PrimitiveDecl *>(inObject), inLevel);
        return true;
    case V2K_PORT_LIST:
        // Port names share one line, whereas the two declaration lists below break the line after
        // each comma.
        writer_List(ioSink, static_cast<V2K_Node *>(inObject), inLevel, "(", ", ", nullptr);
        return true;
    case V2K_PORT_DEF_LIST:
        writer_List(ioSink, static_cast<V2K_Node *>(inObject), inLevel, "(", ",\n", " ");
        return true;
    case V2K_PARAM_DECL_LIST:
        writer_List(ioSink, static_cast<V2K_Node *>(inObject), inLevel, "# (", ",\n", "   ");
        return true;
    case V2K_PORT:
        V2K_WriteObject(ioSink, static_cast<V2K_Node *>(inObject)->getChild0(), inLevel);
        return true;
    case V2K_NAMED_PORT: {
        V2K_Node *port = static_cast<V2K_Node *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        // A connection by name needs the name; a missing one is reported, and writing then goes
        // on.
        if (port->getChild0() == nullptr)
            V2K_ReportInternal(port);
        ioSink.printf(".");
        V2K_WriteBoundName(ioSink, port->getChild0());
        ioSink.printf("(");
        // A null expression is an unconnected port and leaves the parentheses empty, as in .q().
        V2K_WriteObject(ioSink, port->getChild1(), 0);
        ioSink.printf(")");
        return true;
    }
    case V2K_INPUT_DECL:
        writer_PortDeclaration(ioSink, static_cast<V2K_Declaration *>(inObject), inLevel, "input ");
        return true;
    case V2K_OUTPUT_DECL:
        writer_PortDeclaration(ioSink, static_cast<V2K_Declaration *>(inObject), inLevel,
                               "output ");
        return true;
    case V2K_INOUT_DECL:
        writer_PortDeclaration(ioSink, static_cast<V2K_Declaration *>(inObject), inLevel, "inout ");
        return true;
    case V2K_DECL:
        writer_Decl(ioSink, static_cast<V2K_Decl *>(inObject), inLevel);
        return true;
    case V2K_PARAM_DECL:
    case V2K_LOCALPARAM_DECL:
        // The flag picks the keyword and also decides whether the declaration closes itself with a
        // semicolon.
        writer_ParamDecl(ioSink, static_cast<V2K_Declaration *>(inObject), inLevel,
                         inObject->kind() == V2K_LOCALPARAM_DECL);
        return true;
    case V2K_GENVAR_DECL:
        writer_ItemDecl(ioSink, static_cast<V2K_Declaration *>(inObject), inLevel, "genvar ");
        return true;
    case V2K_EVENT_DECL:
        writer_ItemDecl(ioSink, static_cast<V2K_Declaration *>(inObject), inLevel, "event  ");
        return true;
    case V2K_ID_LIST:
        writer_IdList(ioSink, static_cast<V2K_Node *>(inObject));
        return true;
    case V2K_ASSIGN_LIST:
        writer_AssignList(ioSink, static_cast<V2K_Node *>(inObject), inLevel);
        return true;
    case V2K_ARRAY_ID:
        V2K_WriteObject(ioSink, static_cast<V2K_Node *>(inObject)->getChild0(), 0);
        V2K_WriteObject(ioSink, static_cast<V2K_Node *>(inObject)->getChild1(), 0);
        return true;
    case V2K_RANGE:
        // Integer bounds bring their own blanks, so 7 and 0 give "[ 7 : 0 ] ". The blank at the
        // end parts the range from the name that follows in a declaration.
        ioSink.printf("[");
        V2K_WriteObject(ioSink, static_cast<V2K_Node *>(inObject)->getChild0(), 0);
        ioSink.printf(":");
        V2K_WriteObject(ioSink, static_cast<V2K_Node *>(inObject)->getChild1(), 0);
        ioSink.printf("] ");
        return true;
    case V2K_RANGE_LIST:
    case V2K_INDEX_RANGE_LIST:
        // The separator is empty because each range brings its own brackets.
        V2K_WriteSeparated(ioSink, inObject, "", false);
        return true;
    case V2K_MODULE_ITEM_LIST:
    case V2K_DECL_LIST:
    case V2K_TASK_FUNCTION_DECL_LIST:
        writer_ItemList(ioSink, static_cast<V2K_Node *>(inObject), inLevel);
        return true;
    case V2K_TASK_DECL:
    case V2K_FUNCTION_DECL:
        writer_Subprogram(ioSink, static_cast<V2K_SubprogramDecl *>(inObject), inLevel);
        return true;
    case V2K_ANALOG_FUNC_DECL:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("analog ");
        // writer_Subprogram starts with a newline, so "analog" and "function" land on separate
        // lines, which Verilog reads as ordinary white space.
        writer_Subprogram(ioSink, static_cast<V2K_SubprogramDecl *>(inObject), inLevel);
        return true;
    case V2K_TABLE:
        writer_Table(ioSink, static_cast<V2K_Table *>(inObject), inLevel);
        return true;
    case V2K_COMBINATIONAL_ENTRY:
    case V2K_SEQUENTIAL_ENTRY: {
        V2K_Node *entry = static_cast<V2K_Node *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, entry->getChild0(), 0);
        ioSink.printf(" : ");
        V2K_WriteObject(ioSink, entry->getChild1(), 0);
        // A combinational row has inputs and output, a sequential one has the current state
        // between them: "0 1 : 1;" against "0 1 : 0 : 1;".
        if (inObject->kind() == V2K_SEQUENTIAL_ENTRY) {
            ioSink.printf(" : ");
            V2K_WriteObject(ioSink, entry->getChild2(), 0);
        }
        ioSink.printf(";\n");
        return true;
    }
    case V2K_SYM_EDGE_LIST:
        // A blank between the symbols: run together, levels would read as one name to other
        // tools.
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteSeparated(ioSink, inObject, " ", false);
        return true;
    default:
        return false;
    }
}

} // namespace

bool V2K_WriteVerilog95() {
    // Without a session the newer syntax is written, as if the option were off.
    V2K_Session *session = V2K_GetSession();
    return session != nullptr && (session->optionFlags() & V2K_OPTION_VERILOG95) != 0;
}

void V2K_WriteIndent(V2K_TextSink &ioSink, int inLevel) {
    // Four blanks a level; a level of 0 or less writes nothing.
    for (int i = 0; i < inLevel; ++i)
        ioSink.printf("    ");
}

void V2K_WriteAttributePrefix(V2K_TextSink &ioSink, const V2K_Object *inObject) {
    if (V2K_Object *attributes = inObject->getAttributes())
        attributes->write(ioSink, 0);
}

void V2K_WriteLocationComment(V2K_TextSink &ioSink, const V2K_Object *inObject) {
    // The comment has a blank on both sides and does not end the line, so callers can put it
    // before a semicolon or in the middle of a header.
    ioSink.printf(" /* LINE_FILE %d %s */ ", static_cast<int>(inObject->line()),
                  inObject->fileName());
}

void V2K_WriteKeywordCode(V2K_TextSink &ioSink, int inCode) {
    // The table holds => and *> without a trailing blank, as V2K_KEYWORD nodes write them; here
    // they get one. Codes from 70 up and gaps write nothing and are not reported.
    if (inCode == 38)
        ioSink.printf("=> ");
    else if (inCode == 39)
        ioSink.printf("*> ");
    else if (const char *text = inCode < 70 ? writer_KeywordText(inCode) : nullptr)
        ioSink.printf("%s", text);
}

void V2K_WriteNetType(V2K_TextSink &ioSink, int inTypeCode) {
    // Gaps and codes outside the table write nothing, so callers pass the code of a declaration
    // without testing whether it has a net type.
    if (inTypeCode >= 0 && inTypeCode < 20 && writer_NetTypeTexts[inTypeCode] != nullptr)
        ioSink.printf("%s", writer_NetTypeTexts[inTypeCode]);
}

void V2K_WriteFunctionName(V2K_TextSink &ioSink, int inCode) {
    // Function names take up codes 73 to 125. Code 78, the table's inf, is left out, and a code
    // that is not a function writes nothing.
    if (inCode < 73 || inCode > 125 || inCode == 78)
        return;
    // Codes 101, 119 and 120 are null in the keyword table, where a V2K_KEYWORD node with them is
    // reported; as functions they get their names here.
    if (inCode == 101)
        ioSink.printf("last_crossing ");
    else if (inCode == 119)
        ioSink.printf("driver_update ");
    else if (inCode == 120)
        ioSink.printf("net_resolution ");
    else if (const char *text = writer_KeywordText(inCode))
        ioSink.printf("%s", text);
}

void V2K_WriteObject(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    // Optional children go through this test, so the writers above can pass what a getter returns
    // without checking it for null.
    if (inObject != nullptr)
        inObject->write(ioSink, inLevel);
}

void V2K_Object::write(V2K_TextSink &ioSink, int inLevel) {
    // The three writers are tried in turn, and the first to return true ends the search, so each
    // kind needs a case in one of them. Children come back through this method, which is how the
    // whole tree is written.
    if (writer_UnitOrDeclaration(ioSink, this, inLevel) ||
        V2K_WriteStatementOrExpression(ioSink, this, inLevel) ||
        V2K_WriteInstanceOrSpecify(ioSink, this, inLevel))
        return;
    // No writer knows the kind: the object is reported and has no text in the output.
    V2K_ReportInternal(this);
}

void V2K_Node::writeToFile(FILE *inStream, int inLevel) {
    // A null stream means standard output.
    V2K_OutputFile sink(inStream != nullptr ? inStream : stdout, false);
    write(sink, inLevel);
}

char *V2K_Node::writeToString(char **outText, int inLevel) {
    V2K_StringSink sink;
    write(sink, inLevel);
    // The text is copied because the sink and its buffer end with this function. A null sink text,
    // which stands for no output, becomes "".
    char *text = V2K_StrDup(sink.text() != nullptr ? sink.text() : "");
    // The returned pointer and *outText are the same string, so the caller must free it only once.
    if (outText != nullptr)
        *outText = text;
    return text;
}

void V2K_Node::print() {
    writeToFile(stdout, 0);
    // Flushing makes the tree appear at once, in order with output that goes through other
    // streams, such as stderr.
    fflush(stdout);
}

// Writes the children at level 0 with a separator between them. With inKeepEmpty a null child
// still gets its separator, which keeps positions in a list: a, null, b with ", " gives two
// commas. Without it the null child vanishes. An object that is not a node writes nothing.
void V2K_WriteSeparated(V2K_TextSink &ioSink, V2K_Object *inList, const char *inSeparator,
                        bool inKeepEmpty) {
    V2K_Node *list = V2K_AsNode(inList);
    if (list == nullptr)
        return;
    bool first = true;
    for (size_t i = 0; i < list->childCount(); ++i) {
        V2K_Object *item = list->child(i);
        if (item == nullptr && !inKeepEmpty)
            continue;
        if (!first)
            ioSink.printf("%s", inSeparator);
        // Cleared for a kept empty item as well, so a list that starts with one begins with a
        // separator.
        first = false;
        V2K_WriteObject(ioSink, item, 0);
    }
}

void V2K_WriteBoundName(V2K_TextSink &ioSink, V2K_Object *inIdentifier) {
    if (V2K_Binding *binding = V2K_BindingOf(inIdentifier))
        binding->write(ioSink);
    else if (const char *name = V2K_NameOf(inIdentifier))
        ioSink.printf(V2K_NeedsEscape(name) ? "\\%s " : "%s", name);
}

void V2K_WriteSelects(V2K_TextSink &ioSink, V2K_Select *inSelect) {
    for (size_t i = 0; i < inSelect->getSelectCount(); ++i) {
        V2K_Object *select = inSelect->getSelect(i);
        // A null select gets the kind -1, which matches none of the range kinds, and so comes out
        // as "[]".
        int kind = select != nullptr ? select->kind() : -1;
        // The three range kinds bring their own brackets, while a plain index is an expression and
        // gets them here: the integer 3 gives "[ 3 ]". A new kind of range must be added to this
        // test, or its brackets would be doubled.
        if (kind == V2K_RANGE || kind == V2K_ADDCOLON_RANGE || kind == V2K_SUBCOLON_RANGE) {
            select->write(ioSink, 0);
        } else {
            ioSink.printf("[");
            V2K_WriteObject(ioSink, select, 0);
            ioSink.printf("]");
        }
    }
}
