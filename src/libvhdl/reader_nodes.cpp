// Nodes, lists and texts of loaded units. A list header holds {element class, first item, last
// item}, an item {its list header, next item, previous item, node}; the class word of the header
// tells a list from a stray word.
#include <cstring>

#include "libvhdl/reader_state.h"
#include "vhdl_analyser/semantics_sm/message_texts.h"
#include "vhdl_analyser/vif/store.h"

namespace {

bool nodes_IsKindOrClass(uint32_t inWord) {
    return (inWord >= kVifFirstKind && inWord <= kVifLastKind) ||
           (inWord >= kVifFirstClass && inWord <= kVifLastClass);
}

// The word of a list header, 0 after a status for the null list or a header that is none.
vifItem nodes_ListWord(vifList inList, int inWord, const T_VifCallSite &inWhere) {
    if (inList == kVifEmptyList) {
        reader_Report(vifStatus, VIF_LIST_IS_NULL, inWhere);
        return 0;
    }
    if (!nodes_IsKindOrClass(vif_Word(inList, 0))) {
        reader_Report(vifStatus, VIF_INVALID_LIST, inWhere);
        return 0;
    }
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return vif_Word(inList, inWord);
}

// The word of a list item, 0 after a status for the null item or an item of no list.
uint32_t nodes_ItemWord(vifItem inItem, int inWord, const T_VifCallSite &inWhere) {
    if (inItem == 0) {
        reader_Report(vifStatus, VIF_LIST_ITEM_IS_NULL, inWhere);
        return 0;
    }
    vifList header = vif_Word(inItem, 0);
    if (header == 0 || !nodes_IsKindOrClass(vif_Word(header, 0))) {
        reader_Report(vifStatus, VIF_INVALID_LIST_ITEM, inWhere);
        return 0;
    }
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return vif_Word(inItem, inWord);
}

} // namespace

int32_t vifKind(vifNode inNode, T_VifCallSite inWhere) {
    if (inNode == kVifNullNode) {
        reader_Report(vifStatus, VIF_NODE_IS_NULL, inWhere);
        return VIF_INVALID_NODE;
    }
    uint32_t kind = vif_Word(inNode, 0);
    if (!nodes_IsKindOrClass(kind)) {
        reader_Report(vifStatus, VIF_INVALID_NODE, inWhere);
        return VIF_INVALID_NODE;
    }
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return static_cast<int32_t>(kind);
}

double vifDoubleValue(vifNode inNode, T_VifCallSite inWhere) {
    vifRef value = vifGet_has_double(inNode, inWhere);
    return value != 0 ? vif_ReadDouble(value) : 0.0;
}

vifItem vifListFirst(vifList inList, T_VifCallSite inWhere) {
    return nodes_ListWord(inList, 1, inWhere);
}

vifItem vifListLast(vifList inList, T_VifCallSite inWhere) {
    return nodes_ListWord(inList, 2, inWhere);
}

vifItem vifItemNext(vifItem inItem, T_VifCallSite inWhere) {
    return nodes_ItemWord(inItem, 1, inWhere);
}

vifItem vifItemPrevious(vifItem inItem, T_VifCallSite inWhere) {
    return nodes_ItemWord(inItem, 2, inWhere);
}

vifNode vifItemNode(vifItem inItem, T_VifCallSite inWhere) {
    return nodes_ItemWord(inItem, 3, inWhere);
}

int32_t vifListLength(vifList inList, T_VifCallSite inWhere) {
    if (inList == kVifEmptyList)
        return 0;
    if (!nodes_IsKindOrClass(vif_Word(inList, 0))) {
        reader_Report(vifStatus, VIF_INVALID_LIST, inWhere);
        return 0;
    }
    int32_t length = 0;
    for (vifItem item = vif_Word(inList, 1); item != 0; item = vif_Word(item, 1))
        length++;
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return length;
}

const char *vifNewString(const char *inText, T_VifCallSite inWhere) {
    if (inText == nullptr) {
        reader_Report(vifStatus, VIF_STRING_IS_NULL, inWhere);
        return nullptr;
    }
    uint32_t bytes = static_cast<uint32_t>(strlen(inText)) + 1;
    vifRef copy = 0;
    if (!reader_Guarded([&] { copy = vif_AllocVolatileWords(bytes); }, vifStatus, inWhere))
        return nullptr;
    memcpy(vif_Text(copy), inText, bytes);
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return vif_Text(copy);
}

const char *vifEntryExpandedName(vifNode inEntry, T_VifCallSite inWhere) {
    if (inEntry == kVifNullNode) {
        reader_Report(vifStatus, VIF_NODE_IS_NULL, inWhere);
        return nullptr;
    }
    if (vif_Word(inEntry, 0) != static_cast<uint32_t>(va_symbol_entry_in_table)) {
        reader_Report(vifStatus, VIF_INVALID_NODE, inWhere);
        return nullptr;
    }
    gReader.mExpandedName = msg_ExpandedName(inEntry);
    reader_Report(vifStatus, VIF_STATUS_OK, inWhere);
    return gReader.mExpandedName.c_str();
}
