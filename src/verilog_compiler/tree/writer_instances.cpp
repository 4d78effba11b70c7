// The Verilog writer for module and gate instances, parameter value assignments, port
// connections, specify blocks and the Verilog-AMS constructs.
#include "verilog_compiler/tree/tree.h"
#include "verilog_compiler/tree/writer.h"

namespace {

// Shared end of module and gate instances: instance name, range, connections in parentheses, then
// the location comment and semicolon. The callers write all that stands before the name, so this
// must come last. The name is optional because Verilog lets a gate go without one, as in `and (y,
// a, b);`.
void writer_InstanceTail(V2K_TextSink &ioSink, V2K_InstantiationBase *inInstance) {
    if (V2K_Binding *binding = inInstance->getInstanceBinding())
        binding->write(ioSink);
    V2K_WriteObject(ioSink, inInstance->getRange());
    // The parentheses do not depend on there being connections, because Verilog requires them even
    // on an instance without ports, as in `m u1 ();`.
    ioSink.printf("(");
    V2K_WriteObject(ioSink, inInstance->getConnections());
    ioSink.printf(")");
    V2K_WriteLocationComment(ioSink, inInstance);
    ioSink.printf(";\n");
}

// Writes attributes, module name, strength, delay or parameter values, and leaves the rest to
// writer_InstanceTail. The order follows the Verilog grammar, where all of these stand before the
// instance name.
void writer_Instantiation(V2K_TextSink &ioSink, V2K_Instantiation *inInstance, int inLevel) {
    V2K_WriteAttributePrefix(ioSink, inInstance);
    V2K_WriteIndent(ioSink, inLevel);
    // A bound module writes its own name through the binding. Without a binding only the name text
    // kept in the instance is left, and it has to be escaped here.
    if (V2K_Binding *unit = inInstance->getModuleBinding()) {
        unit->write(ioSink);
        ioSink.printf(" ");
    } else {
        const char *name = inInstance->getModuleNameText();
        // An escaped identifier starts with a backslash and runs up to the next white space. The
        // first of the two blanks therefore ends the name and the second separates it from what
        // follows: `a+b` becomes `\a+b` and two blanks. Both formats take exactly one string.
        ioSink.printf(V2K_NeedsEscape(name) ? "\\%s  " : "%s ", name);
    }
    V2K_WriteObject(ioSink, inInstance->getStrength());
    V2K_Object *delay = inInstance->getDelay();
    // A delay and a parameter value list both take the `#` place after the name, so only one of
    // them is written. The delay wins when it is present.
    V2K_WriteObject(ioSink, delay != nullptr ? delay : inInstance->getParameterAssignments());
    writer_InstanceTail(ioSink, inInstance);
}

// Gate counterpart of writer_Instantiation. Strength comes before delay because the grammar fixes
// that order, as in `and (strong0, strong1) #2 g1 (y, a, b);`. The parts from the instance name
// onwards are again left to writer_InstanceTail.
void writer_GateInstantiation(V2K_TextSink &ioSink, V2K_GateInstantiation *inGate, int inLevel) {
    V2K_WriteAttributePrefix(ioSink, inGate);
    V2K_WriteIndent(ioSink, inLevel);
    // The word is the built-in gate keyword, so it is printed as it stands, without the escape
    // test used for module names. When there is none, the line goes on with the strength.
    if (const char *word = inGate->getTypeName())
        ioSink.printf("%s ", word);
    V2K_WriteObject(ioSink, inGate->getGateStrength());
    V2K_WriteObject(ioSink, inGate->getGateDelay());
    writer_InstanceTail(ioSink, inGate);
}

// ".name(value)" of a named parameter assignment or port connection; "(value)" without a name.
void writer_NamedAssociation(V2K_TextSink &ioSink, V2K_Node *inNode) {
    // The test uses the plain name, but the output goes through V2K_WriteBoundName. The dot
    // depends on the same test, so a nameless association yields just `(value)` and no stray dot.
    if (V2K_NameOf(inNode->getChild0()) != nullptr) {
        ioSink.printf(".");
        V2K_WriteBoundName(ioSink, inNode->getChild0());
    }
    // The parentheses belong to the syntax even around nothing: `.clk()` names a port and leaves
    // it unconnected.
    ioSink.printf("(");
    V2K_WriteObject(ioSink, inNode->getChild1());
    ioSink.printf(")");
}

// Writes ` #(a, b) ` for both list kinds. inKeepEmpty is handed on to V2K_WriteSeparated. It is
// true for positional lists, where the place of an entry decides which parameter it sets, and
// false for named lists, where the place means nothing.
void writer_ParameterList(V2K_TextSink &ioSink, V2K_Node *inList, bool inKeepEmpty) {
    // An empty list writes nothing at all, not even `#()`, so the instance then looks as if it had
    // no parameter list.
    if (inList->childCount() == 0)
        return;
    ioSink.printf(" #(");
    V2K_WriteSeparated(ioSink, inList, ", ", inKeepEmpty);
    ioSink.printf(") ");
}

// Writes an instance, list or connection and tells whether the kind belongs here. True means the
// object is dealt with, even if no text came out. False means nothing was written, and
// V2K_WriteInstanceOrSpecify may try the next writer.
bool writer_Instance(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    V2K_Node *node = static_cast<V2K_Node *>(inObject);
    switch (inObject->kind()) {
    case V2K_INSTANTIATION:
        writer_Instantiation(ioSink, static_cast<V2K_Instantiation *>(inObject), inLevel);
        return true;
    case V2K_GATE_INSTANTIATION:
        writer_GateInstantiation(ioSink, static_cast<V2K_GateInstantiation *>(inObject), inLevel);
        return true;
    case V2K_INSTANCE_LIST_INT:
        // The children are joined by a comma and a line break, with the later ones one level
        // deeper than the first. Three children at level 1 are written at levels 1, 2 and 2, with
        // two separators between them.
        for (size_t i = 0; i < node->childCount(); ++i) {
            if (i > 0)
                ioSink.printf(",\n");
            V2K_WriteObject(ioSink, node->child(i), i == 0 ? inLevel : inLevel + 1);
        }
        return true;
    case V2K_NAMED_PARAM_ASSIGN_LIST:
        writer_ParameterList(ioSink, node, false);
        return true;
    // Passes true, unlike the named list above: in `#(8, 4)` the 4 sets the second parameter only
    // because it stands second.
    case V2K_POS_PARAM_ASSIGN_LIST:
        writer_ParameterList(ioSink, node, true);
        return true;
    case V2K_NAMED_PARAM_ASSIGN:
        writer_NamedAssociation(ioSink, node);
        return true;
    // A positional value stands bare. The commas and the outer parentheses come from the list that
    // holds it.
    case V2K_POS_PARAM_ASSIGN:
        V2K_WriteObject(ioSink, node->getChild0());
        return true;
    case V2K_NAMED_PORT_CONN_LIST:
        V2K_WriteSeparated(ioSink, node, ", ", false);
        return true;
    // Place decides the port here, so empty entries are asked to be kept: `(a, , c)` leaves the
    // second port open, while `(a, c)` would connect c to it.
    case V2K_POS_PORT_CONN_LIST:
        V2K_WriteSeparated(ioSink, node, ", ", true);
        return true;
    // Attributes come before the dot, where the grammar takes them, and so must be written before
    // writer_NamedAssociation runs.
    case V2K_NAMED_PORT_CONN:
        V2K_WriteObject(ioSink, node->getAttributes());
        V2K_WriteIndent(ioSink, inLevel);
        writer_NamedAssociation(ioSink, node);
        return true;
    case V2K_POS_PORT_CONN:
        V2K_WriteObject(ioSink, node->getAttributes());
        V2K_WriteObject(ioSink, node->getChild0());
        return true;
    // The arguments always get parentheses here, and the branch ends the statement itself. The
    // result has the form `$async$and$array(mem, in, out);`.
    case V2K_PLA_SYS_TASK_CALL:
        V2K_WriteAttributePrefix(ioSink, node);
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf("(");
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf(");\n");
        return true;
    // This kind has no text form here. It is reported as an internal error, and true is still
    // returned so that the specify and AMS writers are not tried on it.
    case V2K_INSTANCE_INT:
        V2K_ReportInternal(inObject);
        return true;
    default:
        return false;
    }
}

// Same contract as writer_Instance, for specify blocks and their items. Declarations end with
// their own semicolon and line break. Descriptions, delays and events do not, because they are
// written in the middle of a declaration.
bool writer_Specify(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    V2K_Node *node = static_cast<V2K_Node *>(inObject);
    switch (inObject->kind()) {
    case V2K_SPECIFY_BLOCK:
        V2K_WriteAttributePrefix(ioSink, node);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("specify\n");
        // The items go one level deeper, while the two keywords share the block's own level.
        V2K_WriteObject(ioSink, node->getChild0(), inLevel + 1);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("endspecify\n");
        return true;
    case V2K_SPECPARAM_DECL:
        V2K_WriteAttributePrefix(ioSink, node);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("specparam ");
        V2K_WriteObject(ioSink, static_cast<V2K_Declaration *>(inObject)->getRange());
        V2K_WriteObject(ioSink, static_cast<V2K_Declaration *>(inObject)->getItems(), inLevel + 1);
        ioSink.printf(";\n");
        return true;
    // Child 0 holds the keyword itself, so both kinds share this branch without a test of which
    // one it is. Child 1 holds what the keyword applies to.
    case V2K_PULSESTYLE_DECL:
    case V2K_SHOWCANCELLED_DECL:
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteKeywordCode(ioSink, V2K_KeywordCodeOf(node->getChild0()));
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf(";\n");
        return true;
    // Child 0 is the path description and child 1 its delay, as in `(a => b) = (3, 5);`. The
    // description and delay branches below bring their own parentheses, so none are added here.
    case V2K_PATH_DECL:
    case V2K_EDGE_SENSITIVE_PATH_DECL:
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(" = ");
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf(";\n");
        return true;
    // Writes the condition on a line of its own and then the path declaration at the same level.
    // For `en` this gives `if(en)` followed by the line with the path. The path branch supplies
    // the semicolon, so the condition must not have one.
    case V2K_STATE_DEPEND_PATH_DECL: {
        int code = static_cast<V2K_StateDependPathDecl *>(inObject)->getKeywordCode();
        V2K_WriteIndent(ioSink, inLevel);
        if (code == V2K_KW_IF) {
            ioSink.printf("if(");
            V2K_WriteObject(ioSink, node->getChild1());
            ioSink.printf(")\n");
        } else if (code == V2K_KW_IFNONE) {
            ioSink.printf("ifnone\n");
        } else {
            // An unknown code is reported, but the path below is still written, then without a
            // condition in front.
            V2K_ReportInternal(inObject);
        }
        V2K_WriteObject(ioSink, node->getChild2(), inLevel);
        return true;
    }
    // The parts must keep this order: edge, source, polarity, connection operator, destination.
    // Polarity stands directly before the operator, as in `(a +=> b)`.
    case V2K_PATH_DESC: {
        auto *path = static_cast<V2K_PathDesc *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("(");
        V2K_WriteKeywordCode(ioSink, path->getEdgeCode());
        V2K_WriteObject(ioSink, path->getChild1());
        V2K_WriteKeywordCode(ioSink, path->getPolarityCode());
        V2K_WriteKeywordCode(ioSink, path->getConnectionCode());
        V2K_WriteObject(ioSink, path->getChild4());
        ioSink.printf(")");
        return true;
    }
    // Unlike V2K_PATH_DESC, no polarity is written before the operator. In an edge-sensitive path
    // it belongs to the data source, as in `(posedge clk => (q +: d))`, and the
    // V2K_SPECIFY_TERM_DESC branch writes that part.
    case V2K_EDGE_PATH_DESC: {
        auto *path = static_cast<V2K_EdgePathDesc *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("(");
        V2K_WriteKeywordCode(ioSink, path->getEdgeCode());
        V2K_WriteObject(ioSink, path->getChild1());
        V2K_WriteKeywordCode(ioSink, path->getConnectionCode());
        V2K_WriteObject(ioSink, path->getChild3());
        ioSink.printf(")");
        return true;
    }
    case V2K_SPECIFY_TERM_DESC:
        V2K_WriteIndent(ioSink, inLevel);
        // Child 2, the data source, decides the form. With q, plus and d the result is `(q+:d)`,
        // without a polarity it is `(q:d)`, and without child 2 only `q` remains, with no
        // parentheses.
        if (node->getChild2() != nullptr) {
            ioSink.printf("(");
            V2K_WriteObject(ioSink, node->getChild0());
            int polarity = V2K_KeywordCodeOf(node->getChild1());
            // Only plus and minus are printed. Any other code leaves the polarity out, which
            // Verilog permits.
            if (polarity == V2K_KW_PLUS || polarity == V2K_KW_MINUS)
                ioSink.printf(polarity == V2K_KW_PLUS ? "+" : "-");
            ioSink.printf(":");
            V2K_WriteObject(ioSink, node->getChild2());
            ioSink.printf(")");
        } else {
            V2K_WriteObject(ioSink, node->getChild0());
        }
        return true;
    case V2K_PATH_LIST:
    case V2K_EDGE_PATH_LIST:
        V2K_WriteSeparated(ioSink, node, ", ", false);
        return true;
    case V2K_PATH_DELAY: {
        // The flag starts as true, so a list with no children counts as empty just like one whose
        // children are all null. Two null children write nothing, while 3 and null still get the
        // parentheses.
        bool empty = true;
        for (size_t i = 0; i < node->childCount(); ++i)
            empty = empty && node->child(i) == nullptr;
        if (empty)
            return true;
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("(");
        V2K_WriteSeparated(ioSink, node, ", ", false);
        ioSink.printf(")");
        return true;
    }
    case V2K_SYSTEM_TIMING_CHECK:
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, node->getChild0());
        // The parentheses depend on the argument list being there, so a check without one is
        // written as its bare name.
        if (node->getChild1() != nullptr) {
            ioSink.printf("(");
            V2K_WriteObject(ioSink, node->getChild1());
            ioSink.printf(")");
        }
        V2K_WriteLocationComment(ioSink, node);
        ioSink.printf(";\n");
        return true;
    // Writes edge, terminal and condition in that order, as in `posedge clk &&& en`. No line end
    // follows, because the event is an argument of a timing check.
    case V2K_TIMING_CHECK_EVENT:
        V2K_WriteIndent(ioSink, inLevel);
        // The edge is either a plain keyword, written through its code, or an object such as an
        // `edge [...]` specification, which writes itself. The null test comes first because the
        // kind can only be asked of an existing child.
        if (node->getChild0() != nullptr && node->getChild0()->kind() == V2K_KEYWORD)
            V2K_WriteKeywordCode(ioSink, V2K_KeywordCodeOf(node->getChild0()));
        else
            V2K_WriteObject(ioSink, node->getChild0());
        V2K_WriteObject(ioSink, node->getChild1());
        V2K_WriteObject(ioSink, node->getChild2());
        return true;
    case V2K_TIMING_CHECK_COND:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("&&& ");
        V2K_WriteObject(ioSink, node->getChild0());
        return true;
    case V2K_EDGE_CONTROL_SPEC: {
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("edge ");
        V2K_Node *descriptors = V2K_AsNode(node->getChild0());
        // With no descriptors the bare word `edge` is all that is written, and the brackets are
        // left out together with their content.
        if (descriptors == nullptr || descriptors->childCount() == 0)
            return true;
        ioSink.printf("[");
        for (size_t i = 0; i < descriptors->childCount(); ++i) {
            V2K_Object *descriptor = descriptors->child(i);
            // Only a V2K_VALUE may be cast and asked for its constant, so a null or other child
            // gives a null value here.
            V2K_ConstValue *value = descriptor != nullptr && descriptor->kind() == V2K_VALUE
                                        ? static_cast<V2K_Value *>(descriptor)->value()
                                        : nullptr;
            // The stored text is printed directly, so 01 and 10 come out as `[01, 10]`. The
            // separator is part of the format from the second descriptor on. An empty string
            // stands in for a missing text, so that `%s` is not handed a null pointer.
            ioSink.printf(i > 0 ? ", %s" : "%s",
                          value != nullptr && value->text() != nullptr ? value->text() : "");
        }
        ioSink.printf("]");
        return true;
    }
    default:
        return false;
    }
}

// A value range bound: a unary minus as "-" and its operand, any other bound as it is.
void writer_RangeBound(V2K_TextSink &ioSink, V2K_Object *inBound) {
    // The general expression writer would put a unary minus in parentheses with a blank, as `(-
    // 5)`. Writing sign and operand separately gives `-5`, and also keeps the form `-inf` that
    // Verilog-AMS takes as a bound.
    if (inBound != nullptr && inBound->kind() == V2K_UNARY_SUB) {
        ioSink.printf("-");
        V2K_WriteObject(ioSink, static_cast<V2K_UnaryOp *>(inBound)->getOperand());
    } else {
        V2K_WriteObject(ioSink, inBound);
    }
}

// Serves both V2K_FromRange and V2K_ExcludeRange. It is a template because the exclusion flags are
// constants of each range class. The type must offer rangeFlags, kLowExcluded, kHighExcluded and
// the two bounds as children 0 and 1.
template <typename T_Range>
void writer_ValueRange(V2K_TextSink &ioSink, T_Range *inRange, int inLevel, const char *inKeyword,
                       const char *inSeparator) {
    V2K_WriteIndent(ioSink, inLevel);
    // Each end is tested by itself, since a range may be open on one side only. A round bracket
    // excludes the bound and a square one includes it: 0 excluded and 10 included, with the
    // separator ": ", gives `from (0: 10]`.
    ioSink.printf("%s%s", inKeyword,
                  (inRange->rangeFlags() & T_Range::kLowExcluded) != 0 ? "(" : "[");
    writer_RangeBound(ioSink, inRange->getChild0());
    ioSink.printf("%s", inSeparator);
    writer_RangeBound(ioSink, inRange->getChild1());
    ioSink.printf("%s", (inRange->rangeFlags() & T_Range::kHighExcluded) != 0 ? ")" : "]");
}

// A nature's parent or a discipline's override target: the parts after the first, and with the
// switch the first one too, are the keywords the grammar takes there (potential, flow, abstol,
// ...), written as such.
void writer_AmsPath(V2K_TextSink &ioSink, V2K_Object *inIdentifier, bool inKeywordFirst) {
    V2K_Binding *binding = V2K_BindingOf(inIdentifier);
    // A plain or unbound identifier has no parts to walk and goes to the ordinary name writer. The
    // cast below relies on this test having found a hierarchical binding.
    if (binding == nullptr || !binding->isHierarchical()) {
        V2K_WriteBoundName(ioSink, inIdentifier);
        return;
    }
    auto *path = static_cast<V2K_HierarchicalBinding *>(binding);
    for (size_t i = 0; i < path->partCount(); i++) {
        const char *name = V2K_NameOf(path->part(i));
        // The nature writer passes false, so in `ttl.potential` the first part is an ordinary
        // name. The discipline writer passes true, so in `potential.abstol` both parts are printed
        // as plain words. The dot comes before each part except the first.
        if (i > 0 || inKeywordFirst)
            ioSink.printf("%s%s", i > 0 ? "." : "", name != nullptr ? name : "");
        else
            V2K_WriteBoundName(ioSink, path->part(i));
    }
}

// Writes the nature with its optional parent after a colon, then one `name = value;` line per
// attribute. A blank line after `endnature` sets it apart from the next item.
void writer_Nature(V2K_TextSink &ioSink, V2K_Nature *inNature, int inLevel) {
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("nature %s", inNature->getName());
    if (inNature->getChild1() != nullptr) {
        ioSink.printf(" : ");
        writer_AmsPath(ioSink, inNature->getChild1(), false);
    }
    ioSink.printf("\n");
    for (size_t i = 0; i < inNature->getAttributeCount(); ++i) {
        V2K_WriteIndent(ioSink, inLevel + 1);
        ioSink.printf("%s = ", inNature->getAttributeName(i));
        V2K_WriteObject(ioSink, inNature->getAttributeValue(i));
        ioSink.printf(";\n");
    }
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("endnature\n\n");
}

// Writes the sections in a fixed order: potential and flow, domain, then attribute overrides. Each
// goes on its own line, one level below the `discipline` keyword.
void writer_Discipline(V2K_TextSink &ioSink, V2K_Discipline *inDiscipline, int inLevel) {
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("discipline %s\n", inDiscipline->getName());
    if (inDiscipline->getPotentialName() != nullptr) {
        V2K_WriteIndent(ioSink, inLevel + 1);
        ioSink.printf("potential %s;\n", inDiscipline->getPotentialName());
        if (inDiscipline->getFlowName() != nullptr) {
            V2K_WriteIndent(ioSink, inLevel + 1);
            ioSink.printf("flow %s;\n", inDiscipline->getFlowName());
        }
    }
    int domain = inDiscipline->getDomain();
    // V2K_KW_NONE means that no domain was given, and no line is written. Any code besides
    // discrete and continuous is reported, also without writing a line.
    if (domain != V2K_KW_NONE) {
        if (domain == V2K_KW_DISCRETE || domain == V2K_KW_CONTINUOUS) {
            V2K_WriteIndent(ioSink, inLevel + 1);
            ioSink.printf(domain == V2K_KW_DISCRETE ? "domain discrete;\n"
                                                    : "domain continuous;\n");
        } else {
            V2K_ReportInternal(inDiscipline);
        }
    }
    // The overrides are optional, and null entries in the list are skipped. Each becomes a line
    // such as `potential.abstol = 1e-3;`, written part by part because the target needs
    // writer_AmsPath with its keyword switch.
    if (V2K_Node *overrides = V2K_AsNode(inDiscipline->getOverrides()))
        for (size_t i = 0; i < overrides->childCount(); ++i)
            if (auto *assignment = static_cast<V2K_AssignmentBase *>(overrides->child(i))) {
                V2K_WriteIndent(ioSink, inLevel + 1);
                writer_AmsPath(ioSink, assignment->getLeft(), true);
                ioSink.printf(" = ");
                V2K_WriteObject(ioSink, assignment->getRight());
                ioSink.printf(";\n");
            }
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("enddiscipline\n\n");
}

void writer_ConnectInsertion(V2K_TextSink &ioSink, V2K_ConnectInsertion *inInsertion, int inLevel) {
    // Indexed by the direction number: 0 is input, 1 is output and 2 is inout. The blanks around
    // the words separate them from their neighbours, so the loop below adds none.
    static const char *const directions[] = {"  input  ", "  output  ", "  inout  "};
    V2K_WriteIndent(ioSink, inLevel);
    ioSink.printf("connect ");
    V2K_WriteBoundName(ioSink, inInsertion->getChild0());
    // Any code other than V2K_KW_SPLIT prints `merged`.
    ioSink.printf(inInsertion->getSplitCode() == V2K_KW_SPLIT ? "  split " : "  merged ");
    V2K_WriteObject(ioSink, inInsertion->getChild2());
    for (int i = 0; i < 2; ++i) {
        // The disciplines are read from the front and the loop stops at the first missing one.
        // None, one or two are therefore written, with the comma only before the second.
        if (inInsertion->getDiscipline(i) == nullptr)
            break;
        if (i > 0)
            ioSink.printf(", ");
        int direction = inInsertion->getDirection(i);
        // The range check guards the table. A direction outside 0 to 2 prints no word, and the
        // discipline follows directly.
        if (direction >= 0 && direction <= 2)
            ioSink.printf("%s", directions[direction]);
        V2K_WriteObject(ioSink, inInsertion->getDiscipline(i));
    }
    ioSink.printf(";\n");
}

// Serves the analysis, operator, math and driver access calls alike, because they differ only in
// the name that the function code selects.
void writer_AnalogCall(V2K_TextSink &ioSink, V2K_AnalogCallBase *inCall, int inLevel) {
    V2K_WriteIndent(ioSink, inLevel);
    V2K_WriteFunctionName(ioSink, inCall->functionCode());
    ioSink.printf("( ");
    V2K_WriteObject(ioSink, inCall->getArguments());
    ioSink.printf(")");
    // Only a driver access call with this code is closed as a statement of its own. The other
    // calls stay open, since they may stand inside a larger expression.
    if (inCall->kind() == V2K_DRIVER_ACCESS_FUNC && inCall->functionCode() == 120)
        ioSink.printf(";\n");
}

// The last writer tried for instances and AMS constructs, so a false from here becomes the answer
// of V2K_WriteInstanceOrSpecify.
bool writer_Ams(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    V2K_Node *node = static_cast<V2K_Node *>(inObject);
    switch (inObject->kind()) {
    case V2K_ANALOG_BLOCK:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("analog\n");
        V2K_WriteObject(ioSink, node->getChild0(), inLevel + 1);
        return true;
    case V2K_NATURE:
        writer_Nature(ioSink, static_cast<V2K_Nature *>(inObject), inLevel);
        return true;
    case V2K_DISCIPLINE:
        writer_Discipline(ioSink, static_cast<V2K_Discipline *>(inObject), inLevel);
        return true;
    // The discipline name takes the place of a declaration keyword, as in `electrical [0:3] n;`.
    case V2K_NET_DISCIPLINE_DECL: {
        auto *declaration = static_cast<V2K_NetDisciplineDecl *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("%s ", declaration->getDisciplineName());
        V2K_WriteObject(ioSink, declaration->getRange());
        V2K_WriteObject(ioSink, declaration->getItems());
        ioSink.printf(";\n");
        return true;
    }
    case V2K_GROUND_DECL:
    case V2K_WREAL_DECL:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf(inObject->kind() == V2K_GROUND_DECL ? "ground " : "wreal ");
        V2K_WriteObject(ioSink, static_cast<V2K_Declaration *>(inObject)->getItems());
        ioSink.printf(";\n");
        return true;
    // The second terminal is optional and brings its own comma. Terminals a and b with the name br
    // give `branch (a, b)   br;`.
    case V2K_BRANCH_DECL:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("branch (");
        V2K_WriteObject(ioSink, node->getChild0());
        if (node->getChild1() != nullptr) {
            ioSink.printf(", ");
            V2K_WriteObject(ioSink, node->getChild1());
        }
        ioSink.printf(")   ");
        V2K_WriteObject(ioSink, node->getChild2());
        ioSink.printf(";\n");
        return true;
    case V2K_BRANCH_CONTRIBUTION:
    case V2K_INDIRECT_ASSIGN: {
        auto *assignment = static_cast<V2K_AssignmentBase *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, assignment->getLeft());
        if (inObject->kind() == V2K_BRANCH_CONTRIBUTION) {
            ioSink.printf(" <+ ");
            V2K_WriteObject(ioSink, assignment->getRight());
        } else if (auto *equation = V2K_AsNode(assignment->getRight())) {
            // An indirect assignment has an equation on its right: child 0 and child 2 are its two
            // sides, and `==` is written as fixed text between them. The result reads `V(out) :
            // V(in) == 0;`.
            ioSink.printf(" : ");
            V2K_WriteObject(ioSink, equation->getChild0());
            ioSink.printf(" == ");
            V2K_WriteObject(ioSink, equation->getChild2());
        }
        ioSink.printf(";\n");
        return true;
    }
    // Writes an access such as `V(a, b)` or, without child 2, `V(a)`. No semicolon follows,
    // because the call is an operand or the target of a contribution.
    case V2K_ACCESS_FUNC_CALL: {
        auto *call = static_cast<V2K_AccessFuncCall *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("%s(", call->getAccessTarget() != nullptr ? call->getAccessTarget() : "");
        V2K_WriteObject(ioSink, call->getChild1());
        if (call->getChild2() != nullptr) {
            ioSink.printf(", ");
            V2K_WriteObject(ioSink, call->getChild2());
        }
        ioSink.printf(")");
        return true;
    }
    // The angle brackets mark access to a port rather than a net, as in `I(<p>)`.
    case V2K_PORT_ACCESS_OP:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("<");
        V2K_WriteObject(ioSink, static_cast<V2K_UnaryOp *>(inObject)->getOperand(), inLevel);
        ioSink.printf(">");
        return true;
    case V2K_ANALYSIS_FUNC_CALL:
    case V2K_ANALOG_OP:
    case V2K_MATH_FUNC_CALL:
    case V2K_DRIVER_ACCESS_FUNC:
        writer_AnalogCall(ioSink, static_cast<V2K_AnalogCallBase *>(inObject), inLevel);
        return true;
    case V2K_ANALOG_EVENT_EXPR: {
        // The order must match the keyword codes from V2K_KW_ABOVE to V2K_KW_TIMER, because the
        // index is the code minus V2K_KW_ABOVE. V2K_KW_ABOVE + 2 picks `initial_step`.
        static const char *const events[] = {"above  ", "cross  ", "initial_step  ", "final_step  ",
                                             "timer  "};
        int code = static_cast<V2K_AnalogEventExpr *>(inObject)->getEventCode();
        V2K_WriteIndent(ioSink, inLevel);
        if (code >= V2K_KW_ABOVE && code <= V2K_KW_TIMER)
            ioSink.printf("%s", events[code - V2K_KW_ABOVE]);
        // The parentheses appear only with arguments, since `initial_step` and `final_step` may
        // stand alone.
        if (node->getChild1() != nullptr) {
            ioSink.printf("(");
            V2K_WriteObject(ioSink, node->getChild1());
            ioSink.printf(")");
        }
        return true;
    }
    case V2K_PARAM_DECL_INIT: {
        auto *parameter = static_cast<V2K_ParamDeclInit *>(inObject);
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, parameter->getLeft(), inLevel);
        ioSink.printf(" = ");
        V2K_WriteObject(ioSink, parameter->getRight());
        // Value ranges are optional and follow the default value without commas, as in `gain = 1
        // from (0: 10] exclude [5:6]`.
        if (V2K_Node *ranges = V2K_AsNode(parameter->getConstraints()))
            for (size_t i = 0; i < ranges->childCount(); ++i)
                V2K_WriteObject(ioSink, ranges->child(i), inLevel);
        return true;
    }
    case V2K_FROM_RANGE:
        writer_ValueRange(ioSink, static_cast<V2K_FromRange *>(inObject), inLevel, "from ", ": ");
        return true;
    case V2K_EXCLUDE_RANGE:
        writer_ValueRange(ioSink, static_cast<V2K_ExcludeRange *>(inObject), inLevel, "exclude ",
                          ":");
        return true;
    case V2K_CONNECT_SPEC:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("connectrules %s ;\n", V2K_NameOf(node->getChild0()));
        V2K_WriteObject(ioSink, node->getChild1(), inLevel + 1);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("endconnectrules\n\n");
        return true;
    case V2K_CONNECT_SPEC_ITEM_LIST:
        for (size_t i = 0; i < node->childCount(); ++i) {
            V2K_WriteIndent(ioSink, inLevel);
            V2K_WriteObject(ioSink, node->child(i), inLevel);
        }
        return true;
    case V2K_CONNECT_INSERTION:
        writer_ConnectInsertion(ioSink, static_cast<V2K_ConnectInsertion *>(inObject), inLevel);
        return true;
    // Child 0 holds the disciplines to be resolved and child 1 the result, as in `connect  a, b
    // resolveto  c;`.
    case V2K_CONNECT_RESOLUTION:
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("connect  ");
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf("  resolveto  ");
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf(";\n");
        return true;
    default:
        return false;
    }
}

} // namespace

// Tries the three writers in turn and stops at the first that returns true. This works because
// each returns false before writing anything for a kind it does not know. A kind handled by two of
// them would go to the earlier one. False means that none took the object.
bool V2K_WriteInstanceOrSpecify(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    return writer_Instance(ioSink, inObject, inLevel) ||
           writer_Specify(ioSink, inObject, inLevel) || writer_Ams(ioSink, inObject, inLevel);
}
