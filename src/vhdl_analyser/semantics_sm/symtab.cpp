// The symbol table: hashed bucket chains of symbol entries, the scope stack and the six stacks
// of visibility and end-of-region checks.
#include "vhdl_analyser/semantics_sm/symtab.h"

#include <algorithm>
#include <cstring>

#include "vhdl_analyser/semantics_sm/messages.h"
#include "vhdl_analyser/vif/store.h"

SymbolTable gSymbolTable;
SymbolEntry symtab_LibraryRegion = kVifNullNode;

namespace {

// Words of an entry that the chain walks read without the accessors' checks: every node in a
// chain is an entry.
const int kEntryNext = vif_WordIndex(va_symbol_entry_in_table, vifAttr_has_next_st_element);
const int kEntryName = vif_WordIndex(va_symbol_entry_in_table, vifAttr_has_simple_name);
const int kEntryBucket = vif_WordIndex(va_symbol_entry_in_table, vifAttr_has_h_value);
const int kEntryProfile = vif_WordIndex(va_symbol_entry_in_table, vifAttr_has_profile_s);
const int kEntryRegion = vif_WordIndex(va_symbol_entry_in_table, vifAttr_has_name_prefix);

SymbolEntry &symtab_Next(SymbolEntry inEntry) {
    return vif_Word(inEntry, kEntryNext);
}

SymbolEntry symtab_Region(SymbolEntry inEntry) {
    return vif_Word(inEntry, kEntryRegion);
}

int32_t symtab_Bucket(SymbolEntry inEntry) {
    return static_cast<int32_t>(vif_Word(inEntry, kEntryBucket));
}

const char *symtab_Name(SymbolEntry inEntry) {
    return vif_Text(vif_Word(inEntry, kEntryName));
}

int32_t symtab_Modulo(int64_t inValue) {
    int32_t rest = static_cast<int32_t>(inValue % kSymtabBuckets);
    return rest < 0 ? rest + kSymtabBuckets : rest;
}

// The first link cell of a list, 0 for an empty one (with or without a header).
vifRef symtab_FirstCell(vifList inList) {
    return inList == kVifEmptyList ? 0 : vif_Word(inList, 1);
}

bool symtab_ProfileIsEmpty(SymbolEntry inEntry) {
    return symtab_FirstCell(vif_Word(inEntry, kEntryProfile)) == 0;
}

int32_t symtab_BucketOf(SymbolEntry inRegion, const char *inName) {
    int64_t region = inRegion != kVifNullNode ? symtab_Bucket(inRegion) : 0;
    return symtab_Modulo(symtab_HashName(inName) + region);
}

int32_t symtab_OverloadedBucketOf(SymbolEntry inRegion, const char *inName, vifList inProfile) {
    return symtab_Modulo(int64_t(symtab_ProfileKey(inProfile)) + symtab_BucketOf(inRegion, inName));
}

bool symtab_Ready() {
    return gSymbolTable.active;
}

// Makes the bucket one of the current generation, empty when it was not.
SymbolBucket &symtab_Live(int32_t inBucket) {
    SymbolBucket &bucket = gSymbolTable.buckets[static_cast<size_t>(inBucket)];
    if (bucket.stamp != gSymbolTable.generation) {
        bucket.stamp = gSymbolTable.generation;
        bucket.head = bucket.firstOwn = bucket.tail = kVifNullNode;
    }
    return bucket;
}

SymbolEntry symtab_Head(int32_t inBucket) {
    const SymbolBucket &bucket = gSymbolTable.buckets[static_cast<size_t>(inBucket)];
    return bucket.stamp == gSymbolTable.generation ? bucket.head : kVifNullNode;
}

void symtab_NextGeneration() {
    SymbolTable &table = gSymbolTable;
    if (++table.generation == 0) {
        std::fill(table.buckets.begin(), table.buckets.end(), SymbolBucket());
        table.generation = 1;
    }
}

// Empties the table for the next unit: a new generation. The arrays stay allocated.
void symtab_Empty() {
    SymbolTable &table = gSymbolTable;
    symtab_NextGeneration();
    table.own.clear();
    table.libraryEntries.clear();
    table.onDemand.clear();
    table.active = false;
}

// The entry of the chain with that region and name whose profile is empty, or (with a profile
// given) equal.
SymbolEntry symtab_Match(int32_t inBucket, SymbolEntry inRegion, const char *inName,
                         vifList inProfile, bool inOverloaded) {
    if (!symtab_Ready())
        return kVifNullNode;
    for (SymbolEntry entry = symtab_Head(inBucket); entry != kVifNullNode;
         entry = symtab_Next(entry)) {
        if (symtab_Region(entry) != inRegion || strcmp(symtab_Name(entry), inName) != 0)
            continue;
        if (inOverloaded ? symtab_ProfilesEqual(vif_Word(entry, kEntryProfile), inProfile)
                         : symtab_ProfileIsEmpty(entry))
            return entry;
    }
    return kVifNullNode;
}

SymbolEntry symtab_NewEntry(bool inVolatile, SymbolEntry inRegion, const char *inName,
                            int32_t inBucket, vifList inProfile) {
    SymbolEntry entry;
    vifRef name;
    if (inVolatile) {
        entry = vif_NewVolatileNode(va_symbol_entry_in_table);
        size_t bytes = strlen(inName) + 1;
        name = vif_AllocVolatileWords(static_cast<uint32_t>(bytes));
        memcpy(vif_Text(name), inName, bytes);
    } else {
        entry = vif_AllocPermanentNode(va_symbol_entry_in_table);
        name = vif_NewString(inName);
    }
    vifSet_has_simple_name(entry, name);
    vifSet_has_name_prefix(entry, inRegion);
    vifSet_has_h_value(entry, inBucket);
    vifSet_has_profile_s(entry, inProfile);
    return entry;
}

// An own entry goes in front of its chain.
void symtab_PushFront(SymbolEntry inEntry, int32_t inBucket) {
    SymbolBucket &bucket = symtab_Live(inBucket);
    if (bucket.ownStamp != gSymbolTable.generation) {
        bucket.ownStamp = gSymbolTable.generation;
        gSymbolTable.own.push_back(inBucket);
    }
    symtab_Next(inEntry) = bucket.head;
    bucket.head = inEntry;
    if (bucket.firstOwn == kVifNullNode)
        bucket.firstOwn = inEntry;
}

// Appends the chain from the first to the last entry behind the bucket's tail, else behind its
// first-own entry, else as the bucket's head; the last entry becomes the tail.
void symtab_Append(int32_t inBucket, SymbolEntry inFirst, SymbolEntry inLast) {
    SymbolBucket &bucket = symtab_Live(inBucket);
    SymbolEntry behind = bucket.tail != kVifNullNode ? bucket.tail : bucket.firstOwn;
    if (behind != kVifNullNode)
        symtab_Next(behind) = inFirst;
    else
        bucket.head = inFirst;
    bucket.tail = inLast;
}

// Entering needs the table of a started unit; anything else is a fault of the analyser.
void symtab_RequireTable() {
    if (!symtab_Ready())
        msg_RaiseFatal("Internal error: the symbol table is used outside a design unit");
}

// The store releases every unit: nothing of the table, nor the unit under analysis, may be
// used any more.
void symtab_Forget() {
    symtab_Empty();
    gScopes = ScopeStack();
    symtab_LibraryRegion = kVifNullNode;
    gAnalysis.currentDesignUnit = kVifNullNode;
}

// The entry of (region, name, profile) in its bucket, made when absent: the unit's own entries
// go in front of the chain, volatile ones behind the appended entries.
SymbolEntry symtab_EnterInBucket(int32_t inBucket, SymbolEntry inRegion, const char *inName,
                                 vifList inProfile, bool inOverloaded, bool inVolatile) {
    symtab_RequireTable();
    SymbolEntry entry = symtab_Match(inBucket, inRegion, inName, inProfile, inOverloaded);
    if (entry != kVifNullNode)
        return entry;
    entry = symtab_NewEntry(inVolatile, inRegion, inName, inBucket, inProfile);
    if (inVolatile)
        symtab_Append(inBucket, entry, entry);
    else
        symtab_PushFront(entry, inBucket);
    return entry;
}

void symtab_CreateStack(ReferenceStack &outStack, int32_t inCapacity) {
    outStack = ReferenceStack();
    outStack.items.assign(size_t(inCapacity) + 1, 0);
}

} // namespace

SymbolEntry symtab_RegionOf(SymbolEntry inEntry) {
    return symtab_Region(inEntry);
}

int32_t symtab_HashName(const char *inName) {
    int32_t hash = 0;
    for (const char *c = inName; *c != '\0'; c++) {
        hash = (hash * 211 + static_cast<int8_t>(*c)) % kSymtabBuckets;
        if (hash < 0)
            hash += kSymtabBuckets;
    }
    return hash;
}

int32_t symtab_ProfileKey(vifList inProfile) {
    vifRef cell = symtab_FirstCell(inProfile);
    if (cell == 0)
        return 0;
    int64_t key = 0;
    // An element's name hash is its bucket less its region's: unlike the buckets themselves it
    // does not change when the unit that declares the element is re-rooted under another
    // library name, so a stored unit's overloaded entries keep their buckets relative to it.
    for (cell = vif_Word(cell, 1); cell != 0; cell = vif_Word(cell, 1)) {
        SymbolEntry element = vif_Word(cell, 3);
        if (element == kVifNullNode)
            continue;
        SymbolEntry region = symtab_Region(element);
        key += symtab_Bucket(element) - (region != kVifNullNode ? symtab_Bucket(region) : 0);
    }
    return symtab_Modulo(key);
}

bool symtab_ProfilesEqual(vifList inA, vifList inB) {
    vifRef a = symtab_FirstCell(inA);
    vifRef b = symtab_FirstCell(inB);
    if (a == 0 || b == 0)
        return a == 0 && b == 0;
    for (a = vif_Word(a, 1), b = vif_Word(b, 1); a != 0 && b != 0;
         a = vif_Word(a, 1), b = vif_Word(b, 1))
        if (vif_Word(a, 3) != vif_Word(b, 3))
            return false;
    return a == 0 && b == 0;
}

SymbolEntry symtab_Enter(SymbolEntry inRegion, const char *inName) {
    return symtab_EnterInBucket(symtab_BucketOf(inRegion, inName), inRegion, inName, kVifEmptyList,
                                false, false);
}

SymbolEntry symtab_EnterOverloaded(SymbolEntry inRegion, const char *inName, vifList inProfile) {
    return symtab_EnterInBucket(symtab_OverloadedBucketOf(inRegion, inName, inProfile), inRegion,
                                inName, inProfile, true, false);
}

SymbolEntry symtab_EnterVolatile(SymbolEntry inRegion, const char *inName) {
    return symtab_EnterInBucket(symtab_BucketOf(inRegion, inName), inRegion, inName, kVifEmptyList,
                                false, true);
}

SymbolEntry symtab_EnterGlobal(const char *inName) {
    symtab_RequireTable();
    int32_t bucket = symtab_HashName(inName);
    SymbolEntry entry = symtab_Match(bucket, kVifNullNode, inName, kVifEmptyList, false);
    if (entry == kVifNullNode) {
        entry = symtab_NewEntry(false, kVifNullNode, inName, bucket, kVifEmptyList);
        symtab_Append(bucket, entry, entry);
        gSymbolTable.libraryEntries.push_back(entry);
    }
    return entry;
}

SymbolEntry symtab_NewLibraryEntry(const char *inName, bool inMarkOutside) {
    SymbolEntry entry = symtab_NewEntry(
        false, kVifNullNode, inName, inMarkOutside ? -1 : symtab_HashName(inName), kVifEmptyList);
    gSymbolTable.libraryEntries.push_back(entry);
    return entry;
}

void symtab_RelinkLibraryEntry(SymbolEntry inEntry) {
    symtab_RequireTable();
    int32_t bucket = symtab_HashName(symtab_Name(inEntry));
    vifSet_has_h_value(inEntry, bucket);
    symtab_Next(inEntry) = kVifNullNode;
    symtab_Append(bucket, inEntry, inEntry);
}

void symtab_ResolveOnDemand(SymbolEntry inRegion, T_SymtabResolver inResolver) {
    symtab_RequireTable();
    gSymbolTable.onDemand.emplace_back(inRegion, inResolver);
}

SymbolEntry symtab_Find(SymbolEntry inRegion, const char *inName) {
    int32_t bucket = symtab_BucketOf(inRegion, inName);
    SymbolEntry entry = symtab_Match(bucket, inRegion, inName, kVifEmptyList, false);
    if (entry != kVifNullNode || inRegion == kVifNullNode)
        return entry;
    for (const auto &[region, resolver] : gSymbolTable.onDemand)
        if (region == inRegion) {
            resolver(inRegion, inName);
            return symtab_Match(bucket, inRegion, inName, kVifEmptyList, false);
        }
    return kVifNullNode;
}

SymbolEntry symtab_FindOverloaded(SymbolEntry inRegion, const char *inName, vifList inProfile) {
    return symtab_Match(symtab_OverloadedBucketOf(inRegion, inName, inProfile), inRegion, inName,
                        inProfile, true);
}

SymbolEntry symtab_FindGlobal(const char *inName) {
    return symtab_Match(symtab_HashName(inName), kVifNullNode, inName, kVifEmptyList, false);
}

SymbolEntry symtab_FindInLibraryList(const char *inName) {
    for (SymbolEntry entry : gSymbolTable.libraryEntries)
        if (strcmp(symtab_Name(entry), inName) == 0)
            return entry;
    return kVifNullNode;
}

void symtab_Remove(SymbolEntry inEntry) {
    int32_t bucket = symtab_Bucket(inEntry);
    if (!symtab_Ready() || bucket < 0 || bucket >= kSymtabBuckets)
        return;
    SymbolBucket &chain = gSymbolTable.buckets[static_cast<size_t>(bucket)];
    if (chain.stamp != gSymbolTable.generation)
        return;
    SymbolEntry &head = chain.head;
    SymbolEntry &firstOwn = chain.firstOwn;
    SymbolEntry &tail = chain.tail;
    // The entries up to the first-own entry are the unit's own.
    SymbolEntry previous = kVifNullNode;
    bool previousIsOwn = false;
    bool own = firstOwn != kVifNullNode;
    SymbolEntry entry = head;
    for (; entry != kVifNullNode && entry != inEntry; entry = symtab_Next(entry)) {
        previous = entry;
        previousIsOwn = own;
        if (entry == firstOwn)
            own = false;
    }
    if (entry == kVifNullNode)
        return;
    if (previous != kVifNullNode)
        symtab_Next(previous) = symtab_Next(inEntry);
    else
        head = symtab_Next(inEntry);
    // The own part and the appended part each keep their last entry.
    if (inEntry == firstOwn)
        firstOwn = previous;
    if (inEntry == tail)
        tail = previous != kVifNullNode && !previousIsOwn ? previous : kVifNullNode;
    symtab_Next(inEntry) = kVifNullNode;
}

void symtab_CutAtUnitBoundary() {
    if (!symtab_Ready())
        return;
    SymbolTable &table = gSymbolTable;
    for (SymbolEntry entry : table.libraryEntries)
        symtab_Next(entry) = kVifNullNode;
    // A new generation empties every bucket; those of the unit's own entries are brought over,
    // cut behind their first-own entry.
    uint32_t previous = table.generation;
    symtab_NextGeneration();
    std::vector<int32_t> own;
    for (int32_t number : table.own) {
        SymbolBucket &bucket = table.buckets[static_cast<size_t>(number)];
        if (bucket.stamp != previous || bucket.firstOwn == kVifNullNode)
            continue;
        symtab_Next(bucket.firstOwn) = kVifNullNode;
        bucket.tail = kVifNullNode;
        bucket.stamp = bucket.ownStamp = table.generation;
        own.push_back(number);
    }
    table.own = own;
}

std::vector<int32_t> symtab_FilledBuckets() {
    std::vector<int32_t> filled;
    for (int32_t bucket : gSymbolTable.own)
        if (symtab_Head(bucket) != kVifNullNode &&
            gSymbolTable.buckets[static_cast<size_t>(bucket)].firstOwn != kVifNullNode)
            filled.push_back(bucket);
    std::sort(filled.begin(), filled.end());
    return filled;
}

void symtab_MergeLoadedUnit(vifRef inHeads, vifRef inFirstOwn, const std::string &inLibrary,
                            vifNode inRoot, bool inAppend, const std::string &inUnit) {
    if (!symtab_Ready())
        return;
    const char *library = inLibrary.c_str();
    int32_t libraryHash = symtab_HashName(library);
    SymbolEntry libraryEntry = symtab_FindGlobal(library);
    if (libraryEntry == kVifNullNode)
        libraryEntry = symtab_NewLibraryEntry(library, false);
    // A unit of another language stored in the library has no VHDL unit to re-root.
    vifNode unitNode =
        vif_HasAttribute(inRoot, vifAttr_has_unit) ? vifGet_has_unit(inRoot) : kVifNullNode;
    SymbolEntry unit =
        vif_HasAttribute(unitNode, vifAttr_has_id) ? vifGet_has_id(unitNode) : kVifNullNode;
    // The buckets of a unit that was stored or entered last under the same library name are
    // current: its chains are appended without walking them to give their entries new buckets.
    bool current = false;
    if (unit != kVifNullNode) {
        SymbolEntry region = symtab_Region(unit);
        int32_t unitHash = symtab_HashName(symtab_Name(unit));
        // A secondary unit's region is its own entry under the library ("A/E", "BODY/P" sits
        // directly in the library), stored with the unit. A primary unit's region is the library
        // entry, outside the unit: a unit kept from an earlier load still names the entry of
        // that load, which may be gone.
        int32_t unitBucket;
        if (region != kVifNullNode && vif_SameUnit(region, unit) &&
            symtab_Region(region) != kVifNullNode) {
            vifSet_has_name_prefix(region, libraryEntry);
            int32_t regionBucket =
                symtab_Modulo(int64_t(symtab_HashName(symtab_Name(region))) + libraryHash);
            vifSet_has_h_value(region, regionBucket);
            unitBucket = symtab_Modulo(int64_t(regionBucket) + unitHash);
        } else {
            vifSet_has_name_prefix(unit, libraryEntry);
            unitBucket = symtab_Modulo(int64_t(unitHash) + libraryHash);
        }
        current = symtab_Bucket(unit) == unitBucket;
        vifSet_has_h_value(unit, unitBucket);
        vifNode library = vif_HasAttribute(unitNode, vifAttr_has_enclosing_scope)
                              ? vifGet_has_enclosing_scope(unitNode)
                              : kVifNullNode;
        if (vif_KindOf(library) == va_design_library)
            vifSet_has_id(library, libraryEntry);
        // The entry a library listing made for the unit gives way to the unit's own.
        if (inAppend && inUnit == symtab_Name(unit)) {
            const char *name = inUnit.c_str();
            SymbolEntry older = symtab_Match(symtab_BucketOf(libraryEntry, name), libraryEntry,
                                             name, kVifEmptyList, false);
            if (older != kVifNullNode)
                symtab_Remove(older);
        }
    }
    int32_t shift = symtab_Modulo(int64_t(libraryHash) - gSymbolTable.workHash);
    // Both stored lists name their buckets in ascending order.
    vifRef headBuckets = inHeads != 0 ? vif_Word(inHeads, 0) : 0;
    vifRef ownBuckets = inFirstOwn != 0 ? vif_Word(inFirstOwn, 0) : 0;
    uint32_t heads = headBuckets != 0 ? vif_Word(headBuckets, 0) : 0;
    uint32_t owns = ownBuckets != 0 ? vif_Word(ownBuckets, 0) : 0;
    uint32_t own = 1;
    for (uint32_t h = 1; h <= heads; h++) {
        auto k = static_cast<int32_t>(vif_Word(headBuckets, static_cast<int>(h)));
        SymbolEntry first = vif_Word(inHeads, static_cast<int>(h));
        while (own <= owns && static_cast<int32_t>(vif_Word(ownBuckets, static_cast<int>(own))) < k)
            own++;
        bool owned =
            own <= owns && static_cast<int32_t>(vif_Word(ownBuckets, static_cast<int>(own))) == k;
        SymbolEntry last = owned ? vif_Word(inFirstOwn, static_cast<int>(own)) : kVifNullNode;
        if (first == kVifNullNode || k < 0 || k >= kSymtabBuckets)
            continue;
        int32_t bucket = symtab_Modulo(int64_t(k) + shift);
        bool walk = !current || last == kVifNullNode;
        SymbolEntry entry = walk ? first : last;
        for (; walk; entry = symtab_Next(entry)) {
            vifSet_has_h_value(entry, bucket);
            if (entry == last || symtab_Next(entry) == kVifNullNode)
                break;
        }
        // A unit entered by an earlier design unit still links its chain to what was appended
        // behind it then.
        symtab_Next(entry) = kVifNullNode;
        if (inAppend)
            symtab_Append(bucket, first, entry);
    }
}

std::string browser_QualifiedName(SymbolEntry inEntry) {
    std::string name;
    for (SymbolEntry entry = inEntry; entry != kVifNullNode; entry = symtab_Region(entry))
        name = entry == inEntry ? symtab_Name(entry) : symtab_Name(entry) + ("." + name);
    return name;
}

void symtab_PushScope(SymbolEntry inRegion) {
    if (++gScopes.depth >= static_cast<int32_t>(gScopes.scopes.size()))
        symtab_GrowScopes();
    Scope &scope = gScopes.scopes[gScopes.depth];
    scope = Scope();
    scope.region = inRegion;
    scope.enclosingSubprogram = gScopes.scopes[gScopes.depth - 1].enclosingSubprogram;
    gAnalysis.currentRegion = inRegion;
}

void symtab_PopScope() {
    if (gScopes.depth <= 0)
        return;
    Scope &scope = gScopes.scopes[gScopes.depth];
    gScopes.LabelReferenceStack.top -= scope.labelRefs;
    gScopes.ConfigurationSpecStack.top -= scope.configSpecs;
    gScopes.UseRegionStack.top -= scope.useRegions;
    gScopes.UseItemStack.top -= scope.useItems;
    scope.labelRefs = scope.configSpecs = 0;
    scope.enclosingSubprogram = kVifNullNode;
    gScopes.depth--;
    gAnalysis.currentRegion =
        scope.region != kVifNullNode ? symtab_Region(scope.region) : kVifNullNode;
    vifNode construct = gAnalysis.currentConstruct;
    if (construct == kVifNullNode)
        return;
    construct = vif_HasAttribute(construct, vifAttr_has_enclosing_scope)
                    ? vifGet_has_enclosing_scope(construct)
                    : kVifNullNode;
    gAnalysis.currentConstruct = construct;
    gAnalysis.currentRegionName =
        gAnalysis.currentRegion != kVifNullNode ? symtab_Name(gAnalysis.currentRegion) : "";
    gAnalysis.currentDeclarationList = vif_HasAttribute(construct, vifAttr_has_decl_s)
                                           ? vifGet_has_decl_s(construct)
                                           : kVifEmptyList;
    if (vif_HasAttribute(construct, vifAttr_has_stm_s)) {
        gAnalysis.currentRegionNode = construct;
        gAnalysis.currentStatementList = vifGet_has_stm_s(construct);
    }
}

void symtab_PopConstructlessScope() {
    AnalysisState &state = gAnalysis;
    vifNode construct = state.currentConstruct;
    vifNode regionNode = state.currentRegionNode;
    vifList declarations = state.currentDeclarationList;
    vifList statements = state.currentStatementList;
    std::string regionName = state.currentRegionName;
    symtab_PopScope();
    state.currentConstruct = construct;
    state.currentRegionNode = regionNode;
    state.currentDeclarationList = declarations;
    state.currentStatementList = statements;
    state.currentRegionName = regionName;
}

void symtab_GrowScopes() {
    gScopes.scopes.resize(std::max<size_t>(8, gScopes.scopes.size() * 2));
}

SymbolEntry symtab_InnermostScope() {
    if (gScopes.depth < gScopes.searchBase)
        return gScopes.depth > 0 ? gScopes.scopes[gScopes.depth].region : kVifNullNode;
    for (int32_t s = gScopes.depth; s >= gScopes.searchBase; s--) {
        SymbolEntry region = gScopes.scopes[s].region;
        vifNode label = region != kVifNullNode ? vifGet_has_def(region) : kVifNullNode;
        if (vif_KindOf(label) != va_label_decl ||
            vif_KindOf(vifGet_has_labeled_stm(label)) != va_loop_stm)
            return region;
    }
    return gScopes.scopes[gScopes.searchBase].region;
}

void symtab_PushReference(ReferenceStack &ioStack, vifRef inValue) {
    if (size_t(ioStack.top) + 1 >= ioStack.items.size()) {
        size_t capacity = ioStack.items.empty() ? 1 : ioStack.items.size() - 1;
        ioStack.items.resize(2 * capacity + 1, 0);
    }
    ioStack.items[static_cast<size_t>(++ioStack.top)] = inValue;
}

void symtab_CreateScopeStacks() {
    gScopes = ScopeStack();
    gScopes.scopes.assign(8, Scope());
    symtab_CreateStack(gScopes.UseRegionStack, 4);
    symtab_CreateStack(gScopes.UseItemStack, 4);
    symtab_CreateStack(gScopes.HiddenEntryList, 4);
    symtab_CreateStack(gScopes.LabelReferenceStack, 8);
    symtab_CreateStack(gScopes.ConfigurationSpecStack, 8);
    symtab_CreateStack(gScopes.IdentifierListStack, 8);
}

void symtab_FreeScopeStacks() {
    gScopes = ScopeStack();
}

void symtab_Init() {
    vif_SetReleaseHook(symtab_Forget);
    SymbolTable &table = gSymbolTable;
    if (table.buckets.empty())
        table.buckets.assign(kSymtabBuckets, SymbolBucket());
    symtab_Empty();
    table.active = true;
    table.workHash = symtab_HashName("WORK");
}
