// Symbol-table entries of library units.
#include "vhdl_analyser/semantics_sm/symtab.h"

#include <cstring>
#include <string>
#include <vector>

#include "vhdl_analyser/vif/schema.h"
#include "vhdl_analyser/vif/store.h"

vifRef symtab_LibraryRegion = 0;

namespace {

constexpr int kSymtabEntryKind = 159; // symbol_entry_in_table
constexpr int kSymtabSimpleName = 131;

struct T_SymtabCell {
    vifRef mRegion;
    std::string mName;
    vifNode mEntry;
};

// STANDIN: the symbol table of the semantic core (25523 hashed buckets per region, parameter
// profiles, scopes, the entries of loaded units) is not built; until it is, the entries that
// the library-action layer enters, finds and removes live in this list of (region, name).
std::vector<T_SymtabCell> gSymtabCells;

} // namespace

void symtab_Create() {
    gSymtabCells.clear();
}

vifNode symtab_Find(vifRef inRegion, const char *inName) {
    for (const T_SymtabCell &cell : gSymtabCells)
        if (cell.mRegion == inRegion && cell.mName == inName)
            return cell.mEntry;
    return kVifNullNode;
}

vifNode symtab_EnterName(vifRef inRegion, const char *inName) {
    vifNode entry = symtab_Find(inRegion, inName);
    if (entry != kVifNullNode)
        return entry;
    entry = vif_AllocVolatileNode(kSymtabEntryKind);
    vif_Word(entry, 0) = kSymtabEntryKind;
    size_t length = strlen(inName) + 1;
    vifRef text = vif_AllocVolatileWords(static_cast<uint32_t>(length));
    memcpy(vif_Text(text), inName, length);
    vif_Word(entry, vif_WordIndex(kSymtabEntryKind, kSymtabSimpleName)) = text;
    gSymtabCells.push_back({inRegion, inName, entry});
    return entry;
}

void symtab_Remove(vifNode inEntry) {
    for (auto cell = gSymtabCells.begin(); cell != gSymtabCells.end(); ++cell)
        if (cell->mEntry == inEntry) {
            gSymtabCells.erase(cell);
            return;
        }
}
