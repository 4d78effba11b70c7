// The Verilog writer for module and gate instances, parameter value assignments, port
// connections, specify blocks and the Verilog-AMS constructs.
#include "verilog_compiler/tree/tree.h"
#include "verilog_compiler/tree/writer.h"

namespace {

void writer_InstanceTail(V2K_TextSink &ioSink, V2K_InstantiationBase *inInstance) {
    if (V2K_Binding *binding = inInstance->getInstanceBinding())
        binding->write(ioSink);
    V2K_WriteObject(ioSink, inInstance->getRange());
    ioSink.printf("(");
    V2K_WriteObject(ioSink, inInstance->getConnections());
    ioSink.printf(")");
    V2K_WriteLocationComment(ioSink, inInstance);
    ioSink.printf(";\n");
}

void writer_Instantiation(V2K_TextSink &ioSink, V2K_Instantiation *inInstance, int inLevel) {
    V2K_WriteAttributePrefix(ioSink, inInstance);
    V2K_WriteIndent(ioSink, inLevel);
    if (V2K_Binding *unit = inInstance->getModuleBinding()) {
        unit->write(ioSink);
        ioSink.printf(" ");
    } else {
        const char *name = inInstance->getModuleNameText();
        ioSink.printf(V2K_NeedsEscape(name) ? "\\%s  " : "%s ", name);
    }
    V2K_WriteObject(ioSink, inInstance->getStrength());
    V2K_Object *delay = inInstance->getDelay();
    V2K_WriteObject(ioSink, delay != nullptr ? delay : inInstance->getParameterAssignments());
    writer_InstanceTail(ioSink, inInstance);
}

void writer_GateInstantiation(V2K_TextSink &ioSink, V2K_GateInstantiation *inGate, int inLevel) {
    V2K_WriteAttributePrefix(ioSink, inGate);
    V2K_WriteIndent(ioSink, inLevel);
    if (const char *word = inGate->getTypeName())
        ioSink.printf("%s ", word);
    V2K_WriteObject(ioSink, inGate->getGateStrength());
    V2K_WriteObject(ioSink, inGate->getGateDelay());
    writer_InstanceTail(ioSink, inGate);
}

// ".name(value)" of a named parameter assignment or port connection; "(value)" without a name.
void writer_NamedAssociation(V2K_TextSink &ioSink, V2K_Node *inNode) {
    if (V2K_NameOf(inNode->getChild0()) != nullptr) {
        ioSink.printf(".");
        V2K_WriteBoundName(ioSink, inNode->getChild0());
    }
    ioSink.printf("(");
    V2K_WriteObject(ioSink, inNode->getChild1());
    ioSink.printf(")");
}

void writer_ParameterList(V2K_TextSink &ioSink, V2K_Node *inList, bool inKeepEmpty) {
    if (inList->childCount() == 0)
        return;
    ioSink.printf(" #(");
    V2K_WriteSeparated(ioSink, inList, ", ", inKeepEmpty);
    ioSink.printf(") ");
}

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
        for (size_t i = 0; i < node->childCount(); ++i) {
            if (i > 0)
                ioSink.printf(",\n");
            V2K_WriteObject(ioSink, node->child(i), i == 0 ? inLevel : inLevel + 1);
        }
        return true;
    case V2K_NAMED_PARAM_ASSIGN_LIST:
        writer_ParameterList(ioSink, node, false);
        return true;
    case V2K_POS_PARAM_ASSIGN_LIST:
        writer_ParameterList(ioSink, node, true);
        return true;
    case V2K_NAMED_PARAM_ASSIGN:
        writer_NamedAssociation(ioSink, node);
        return true;
    case V2K_POS_PARAM_ASSIGN:
        V2K_WriteObject(ioSink, node->getChild0());
        return true;
    case V2K_NAMED_PORT_CONN_LIST:
        V2K_WriteSeparated(ioSink, node, ", ", false);
        return true;
    case V2K_POS_PORT_CONN_LIST:
        V2K_WriteSeparated(ioSink, node, ", ", true);
        return true;
    case V2K_NAMED_PORT_CONN:
        V2K_WriteObject(ioSink, node->getAttributes());
        V2K_WriteIndent(ioSink, inLevel);
        writer_NamedAssociation(ioSink, node);
        return true;
    case V2K_POS_PORT_CONN:
        V2K_WriteObject(ioSink, node->getAttributes());
        V2K_WriteObject(ioSink, node->getChild0());
        return true;
    case V2K_PLA_SYS_TASK_CALL:
        V2K_WriteAttributePrefix(ioSink, node);
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf("(");
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf(");\n");
        return true;
    case V2K_INSTANCE_INT:
        V2K_ReportInternal(inObject);
        return true;
    default:
        return false;
    }
}

bool writer_Specify(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    V2K_Node *node = static_cast<V2K_Node *>(inObject);
    switch (inObject->kind()) {
    case V2K_SPECIFY_BLOCK:
        V2K_WriteAttributePrefix(ioSink, node);
        V2K_WriteIndent(ioSink, inLevel);
        ioSink.printf("specify\n");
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
    case V2K_PULSESTYLE_DECL:
    case V2K_SHOWCANCELLED_DECL:
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteKeywordCode(ioSink, V2K_KeywordCodeOf(node->getChild0()));
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf(";\n");
        return true;
    case V2K_PATH_DECL:
    case V2K_EDGE_SENSITIVE_PATH_DECL:
        V2K_WriteIndent(ioSink, inLevel);
        V2K_WriteObject(ioSink, node->getChild0());
        ioSink.printf(" = ");
        V2K_WriteObject(ioSink, node->getChild1());
        ioSink.printf(";\n");
        return true;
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
            V2K_ReportInternal(inObject);
        }
        V2K_WriteObject(ioSink, node->getChild2(), inLevel);
        return true;
    }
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
        if (node->getChild2() != nullptr) {
            ioSink.printf("(");
            V2K_WriteObject(ioSink, node->getChild0());
            int polarity = V2K_KeywordCodeOf(node->getChild1());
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
        if (node->getChild1() != nullptr) {
            ioSink.printf("(");
            V2K_WriteObject(ioSink, node->getChild1());
            ioSink.printf(")");
        }
        V2K_WriteLocationComment(ioSink, node);
        ioSink.printf(";\n");
        return true;
    case V2K_TIMING_CHECK_EVENT:
        V2K_WriteIndent(ioSink, inLevel);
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
        if (descriptors == nullptr || descriptors->childCount() == 0)
            return true;
        ioSink.printf("[");
        for (size_t i = 0; i < descriptors->childCount(); ++i) {
            V2K_Object *descriptor = descriptors->child(i);
            V2K_ConstValue *value = descriptor != nullptr && descriptor->kind() == V2K_VALUE
                                        ? static_cast<V2K_Value *>(descriptor)->value()
                                        : nullptr;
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

} // namespace

bool V2K_WriteInstanceOrSpecify(V2K_TextSink &ioSink, V2K_Object *inObject, int inLevel) {
    return writer_Instance(ioSink, inObject, inLevel) || writer_Specify(ioSink, inObject, inLevel);
}
