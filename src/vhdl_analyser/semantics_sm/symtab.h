// The symbol table of the unit under analysis and its scopes. An entry is identified by (region
// entry, simple name, profile); its bucket is the hash of its name plus its region's bucket, so
// a unit's buckets are sums of hashes along its region chain and a stored unit is re-rooted under
// another library name by shifting every bucket by the same amount.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vhdl_analyser/semantics_sm/analysis.h"

constexpr int32_t kSymtabBuckets = 25523; // a prime

// A bucket chain reads, from its head: the unit's own entries, newest first, ending at the
// bucket's first-own entry; then the appended entries (libraries, loaded units, volatile
// entries) in order of appending, ending at the bucket's tail.
// Entries of a region made when first looked for: a library's units.
using T_SymtabResolver = void (*)(SymbolEntry inRegion, const char *inName);

// One bucket: its chain's head, its first-own entry and its tail. It holds entries only when its
// stamp is the table's generation, so that emptying the table for the next unit costs nothing.
struct SymbolBucket {
    SymbolEntry head = kVifNullNode;
    SymbolEntry firstOwn = kVifNullNode;
    SymbolEntry tail = kVifNullNode;
    uint32_t stamp = 0;
    uint32_t ownStamp = 0; // the generation in which it received an own entry
};

struct SymbolTable {
    std::vector<SymbolBucket> buckets;
    uint32_t generation = 0;
    // The buckets that held one of the unit's own entries: those are cut and stored.
    std::vector<int32_t> own;
    bool active = false;
    std::vector<SymbolEntry> libraryEntries; // the region-less entries
    std::vector<std::pair<SymbolEntry, T_SymtabResolver>> onDemand;
    int32_t workHash = 0; // of "WORK", for re-rooting stored units
};

extern SymbolTable gSymbolTable;

// The region whose library units the library actions declare: the entry of the library's
// logical name. The analysis sets it before it opens a library.
extern SymbolEntry symtab_LibraryRegion;

// h = (h * 211 + c) mod 25523 over the name's bytes taken as signed 8-bit values, a negative
// remainder raised by 25523.
int32_t symtab_HashName(const char *inName);
// The bucket offset of a profile: the sum, mod 25523, of the name hashes of its elements after
// the first (null elements skipped).
int32_t symtab_ProfileKey(vifList inProfile);
// Both empty, or the same elements (by identity, null matching null) from the second one on.
bool symtab_ProfilesEqual(vifList inA, vifList inB);

// The region an entry is entered in.
SymbolEntry symtab_RegionOf(SymbolEntry inEntry);

// Each returns the entry of (region, name[, profile]), the existing one when there is one. Names
// are copied into the store of the entry.
SymbolEntry symtab_Enter(SymbolEntry inRegion, const char *inName);
SymbolEntry symtab_EnterOverloaded(SymbolEntry inRegion, const char *inName, vifList inProfile);
// A volatile entry appended at the end of its chain: not stored with the unit.
SymbolEntry symtab_EnterVolatile(SymbolEntry inRegion, const char *inName);
// The region-less entry of a library logical name, appended and listed.
SymbolEntry symtab_EnterGlobal(const char *inName);
// A listed region-less entry in no chain; its bucket word is -1 when asked, else the name's hash.
SymbolEntry symtab_NewLibraryEntry(const char *inName, bool inMarkOutside);
void symtab_RelinkLibraryEntry(SymbolEntry inEntry);

// The region's entries are made by the resolver when looked for and not found.
void symtab_ResolveOnDemand(SymbolEntry inRegion, T_SymtabResolver inResolver);
SymbolEntry symtab_Find(SymbolEntry inRegion, const char *inName);
SymbolEntry symtab_FindOverloaded(SymbolEntry inRegion, const char *inName, vifList inProfile);
SymbolEntry symtab_FindGlobal(const char *inName);
SymbolEntry symtab_FindInLibraryList(const char *inName);

// Unlinks the entry from its chain; the entry itself stays.
void symtab_Remove(SymbolEntry inEntry);
// Before the unit is stored: every chain keeps only the unit's own entries. The table then only
// serves the unit writer.
void symtab_CutAtUnitBoundary();
// The buckets that hold own entries, in ascending order: those the writer stores.
std::vector<int32_t> symtab_FilledBuckets();
// Gives a loaded unit's stored chains (its stored heads and first-own entries, each a list of
// the filled buckets' numbers and their entries) the bucket numbers of its library's logical
// name, re-roots the unit under that library's entry and, when asked, appends the chains to the
// table. The unit is the one being loaded, by name.
void symtab_MergeLoadedUnit(vifRef inHeads, vifRef inFirstOwn, const std::string &inLibrary,
                            vifNode inRoot, bool inAppend, const std::string &inUnit);

// The simple names of the entry's region chain joined by ".", outermost first.
std::string browser_QualifiedName(SymbolEntry inEntry);

void symtab_PushScope(SymbolEntry inRegion);
void symtab_PopScope();
// Closes a scope pushed without a construct of its own (a loop, a formal read in its
// subprogram's region): the construct, its lists and the region name stay.
void symtab_PopConstructlessScope();
void symtab_GrowScopes();
// The region of the innermost scope down to the search base that is not a loop label.
SymbolEntry symtab_InnermostScope();
// Pushes on one of the six stacks, doubling it when full.
void symtab_PushReference(ReferenceStack &ioStack, vifRef inValue);
// The scope stack (capacity 8) and the six stacks at their first capacities, all empty.
void symtab_CreateScopeStacks();
void symtab_FreeScopeStacks();
// An empty table for a new design unit.
void symtab_Init();
