#include "kernel/netlist/scanner.h"

// STANDIN: the scanner and the circuit's word table (mNetlistWords) are not built yet; until
// then words are interned in a table of their own that lives as long as the process.
T_HashTable *netlist_GetNameTable() {
    static T_HashTable *sWords = KORVA_HashTableAlloc(0, 10240, 0, 0);
    return sWords;
}
