/*
 * Visits the records of the loaded design tree by following the handles that link them into lists.
 * The flat walks run along one list through walkList; the deep ones recurse through walkChildren,
 * and those that follow occurrences also go through descend, which keeps gInstancePath in step. A
 * non-zero callback result is handed up through each level, and a bad record ends a walk with 1,
 * which a caller cannot tell from a callback returning 1. ForEachBlock relies on done marks stored
 * in the descriptors, so SetupBlockScan has to clear them first.
 */
#include "tree_walks.h"

#include <string>
#include <vector>

#include "environment_settings.h"
#include "kit_messages.h"
#include "tree_access.h"

namespace {

bool walkHasTree(const char *inWalk) {
    if (DesignTreeLoaded())
        return true;
    ShowProgramError(std::string("Calling ") + inWalk + " With No Tree");
    return false;
}

// Calls the callback along one list of records: the first handle, and each record's next
// field. 1 when a record is bad.
int walkList(T_TreeBlock inBlock, T_TreeHandle inFirst, uint32_t inNextOffset, const char *inWalk,
             const T_TreeCallback &inCallback) {
    // The guard bounds the number of steps, so a list linked into a ring cannot hold the loop;
    // when it stops the walk, the result is still 0.
    T_ListGuard guard(inBlock);
    for (T_TreeHandle handle = inFirst; handle != 0 && guard.step();) {
        if (!treeCheck(inBlock, handle, inWalk))
            return 1;
        // Read before the callback runs, so the walk does not depend on what the callback does to
        // this record's link.
        T_TreeHandle next = treeWord(inBlock, handle, inNextOffset);
        if (int result = inCallback(handle))
            return result;
        handle = next;
    }
    return 0;
}

// The first field of the record the walk starts from, after its handle check; -1 when bad.
int64_t walkStart(T_TreeBlock inBlock, T_TreeHandle inHandle, uint32_t inOffset,
                  const char *inWalk) {
    // The 64-bit result keeps -1 apart from every 32-bit handle: 0xFFFFFFFF comes back as
    // 4294967295, and 0 simply means an empty list.
    if (!treeCheck(inBlock, inHandle, inWalk))
        return -1;
    return treeWord(inBlock, inHandle, inOffset);
}

// The callback gets the handles of the placed instances, not of their blocks. A block without
// children gives 0 without a call.
int walkChildren(T_TreeHandle inDescriptor, const char *inWalk, const T_TreeCallback &inCallback) {
    int64_t first = walkStart(TREE_DESCRIPTORS, inDescriptor, kDescriptorFirstChild, inWalk);
    if (first < 0)
        return 1;
    return walkList(TREE_INSTANCES, static_cast<T_TreeHandle>(first), kInstanceNext, inWalk,
                    inCallback);
}

// No real design nests deeper; a damaged tree could, until the stack ran out.
constexpr size_t kDeepestHierarchy = 1000;

// A block placed inside itself, directly or further down, would be walked without end: the
// walk ends with a message instead.
bool cyclicPlacement(T_TreeHandle inPlaced, const std::vector<T_TreeHandle> &inOpenBlocks) {
    // With top, A and B open, placing A again is cyclic; placing a new block C is not, unless 1000
    // blocks are already open.
    bool cyclic = inOpenBlocks.size() >= kDeepestHierarchy;
    for (T_TreeHandle open : inOpenBlocks)
        cyclic = cyclic || open == inPlaced;
    if (cyclic)
        ShowProgramError("Damaged tree: a block is placed inside itself");
    return cyclic;
}

// The blocks whose scan is under way, the top first.
std::vector<T_TreeHandle> sScannedBlocks;

// Works from the bottom up: the children's blocks are finished before the callback gets this one.
// If the top places A twice and A holds only the primitive P, P is marked without a call, A is
// called once, its second placement is skipped, and the top comes last.
int blockScan(T_TreeHandle inDescriptor, const T_TreeCallback &inCallback) {
    sScannedBlocks.push_back(inDescriptor);
    int result = walkChildren(inDescriptor, "ForEachBlock", [&](T_TreeHandle inChild) {
        T_TreeHandle placed = treeWord(TREE_INSTANCES, inChild, kInstanceType);
        if (!treeCheck(TREE_DESCRIPTORS, placed, "ForEachBlock"))
            return 1;
        if (treeByte(TREE_DESCRIPTORS, placed, kDescriptorScanDone) != 0)
            return 0;
        int inner = 0;
        // Blocks without children are primitives and get no callback, only the mark.
        if (treeWord(TREE_DESCRIPTORS, placed, kDescriptorFirstChild) != 0)
            inner = cyclicPlacement(placed, sScannedBlocks) ? 1 : blockScan(placed, inCallback);
        // Set even when the inner scan was cut short, so marks outlive an aborted walk.
        treeSetByte(TREE_DESCRIPTORS, placed, kDescriptorScanDone, 1);
        return inner;
    });
    // Removed before the block's own callback, so the list holds just the chain of blocks still
    // being scanned.
    sScannedBlocks.pop_back();
    return result != 0 ? result : inCallback(inDescriptor);
}

// Calls the scan on the child's block with the child on the path.
int descend(T_TreeHandle inChild, const std::function<int(T_TreeHandle)> &inScan) {
    T_TreeHandle placed = treeWord(TREE_INSTANCES, inChild, kInstanceType);
    // Rebuilt from the path on each descent, which is right only if the path starts at the top;
    // the public walks clear it for that reason.
    std::vector<T_TreeHandle> openBlocks = {kTopDescriptor};
    for (T_TreeHandle instance : gInstancePath)
        openBlocks.push_back(treeWord(TREE_INSTANCES, instance, kInstanceType));
    if (cyclicPlacement(placed, openBlocks))
        return 1;
    gInstancePath.push_back(inChild);
    int result = inScan(placed);
    // Popped whatever the scan returned, so the path is back to its former length even when a walk
    // is stopped. A callback must leave the path as it found it.
    gInstancePath.pop_back();
    return result;
}

// The instance handed to the callback is not on the path itself. For a primitive U2 inside U1 of
// the top, the callback gets U2 while the path holds only U1.
int occurrenceScan(T_TreeHandle inDescriptor, const T_TreeCallback &inCallback) {
    return walkChildren(inDescriptor, "ForEachPrimitiveInstance", [&](T_TreeHandle inChild) {
        T_TreeHandle placed = treeWord(TREE_INSTANCES, inChild, kInstanceType);
        if (!treeCheck(TREE_DESCRIPTORS, placed, "ForEachPrimitiveInstance"))
            return 1;
        if (treeWord(TREE_DESCRIPTORS, placed, kDescriptorFirstChild) == 0)
            return inCallback(inChild);
        return descend(inChild,
                       [&](T_TreeHandle inPlaced) { return occurrenceScan(inPlaced, inCallback); });
    });
}

// A net below the top that leaves its block through a connected port is passed above.
bool netPassedHere(T_TreeHandle inNet) {
    // Kind 0 is passed wherever it is found, and at the top every kind is. Below the top, kind 1
    // depends on the pins of the enclosing instance, and other kinds are left out.
    int kind = treeByte(TREE_NETS, inNet, kNetKind);
    if (kind == 0 || gInstancePath.empty())
        return true;
    if (kind != 1)
        return false;
    T_ListGuard guard(TREE_PINS);
    for (T_TreeHandle pin = treeWord(TREE_INSTANCES, gInstancePath.back(), kInstanceFirstPin);
         pin != 0 && guard.step(); pin = treeWord(TREE_PINS, pin, kPinNext)) {
        if (!treeCheck(TREE_PINS, pin, "ForEachNet"))
            return false;
        T_TreeHandle port = treeWord(TREE_PINS, pin, kPinPort);
        // The port tells which inner net the pin leads to. Once it is this one, the pin's outer
        // net decides: 0 means nothing is connected above, so this is the net's highest level.
        if (port != 0 && treeCheck(TREE_PORTS, port, "ForEachNet") &&
            treeWord(TREE_PORTS, port, kPortNet) == inNet)
            return treeWord(TREE_PINS, pin, kPinNet) == 0;
    }
    // No pin of the instance leads to this net, so it cannot continue above.
    return true;
}

// A block's own nets come before those of its children, and the path then names the occurrence the
// nets belong to. Primitives are entered too, so nets listed in their descriptors are tested as
// well.
int netScan(T_TreeHandle inDescriptor, const T_TreeCallback &inCallback) {
    int64_t first = walkStart(TREE_DESCRIPTORS, inDescriptor, kDescriptorFirstNet, "ForEachNet");
    if (first < 0)
        return 1;
    int result =
        walkList(TREE_NETS, static_cast<T_TreeHandle>(first), kNetNext, "ForEachNet",
                 [&](T_TreeHandle inNet) { return netPassedHere(inNet) ? inCallback(inNet) : 0; });
    if (result != 0)
        return result;
    return walkChildren(inDescriptor, "ForEachNet", [&](T_TreeHandle inChild) {
        return descend(inChild,
                       [&](T_TreeHandle inPlaced) { return netScan(inPlaced, inCallback); });
    });
}

// The callback runs before the descent, so parents precede their contents, and a non-zero result
// keeps the walk out of the instance.
int instanceScan(T_TreeHandle inDescriptor, const T_TreeCallback &inCallback) {
    return walkChildren(inDescriptor, "ForEachInstance", [&](T_TreeHandle inChild) {
        if (int result = inCallback(inChild))
            return result;
        T_TreeHandle placed = treeWord(TREE_INSTANCES, inChild, kInstanceType);
        if (!treeCheck(TREE_DESCRIPTORS, placed, "ForEachInstance"))
            return 1;
        if (treeWord(TREE_DESCRIPTORS, placed, kDescriptorFirstChild) == 0)
            return 0;
        return descend(inChild,
                       [&](T_TreeHandle inPlaced) { return instanceScan(inPlaced, inCallback); });
    });
}

} // namespace

int ForEachDescriptor(const T_TreeCallback &inCallback) {
    if (!walkHasTree("ForEachDescriptor"))
        return 1;
    return walkList(TREE_DESCRIPTORS, kTopDescriptor, kDescriptorNext, "ForEachDescriptor",
                    inCallback);
}

int ForEachSubBlock(T_TreeHandle inDescriptor, const T_TreeCallback &inCallback) {
    return walkChildren(inDescriptor, "ForEachSubBlock", inCallback);
}

int ForEachBlockNet(T_TreeHandle inDescriptor, const T_TreeCallback &inCallback) {
    int64_t first =
        walkStart(TREE_DESCRIPTORS, inDescriptor, kDescriptorFirstNet, "ForEachBlockNet");
    return first < 0 ? 1
                     : walkList(TREE_NETS, static_cast<T_TreeHandle>(first), kNetNext,
                                "ForEachBlockNet", inCallback);
}

// Unlike the walks from the top, this one does not ask whether a tree is loaded; the handle check
// in walkStart comes first instead.
int ForEachInstancePin(T_TreeHandle inInstance, const T_TreeCallback &inCallback) {
    int64_t first = walkStart(TREE_INSTANCES, inInstance, kInstanceFirstPin, "ForEachInstancePin");
    return first < 0 ? 1
                     : walkList(TREE_PINS, static_cast<T_TreeHandle>(first), kPinNext,
                                "ForEachInstancePin", inCallback);
}

// Follows kPinNextOnNet, not kPinNext: a pin record sits in two lists, one of its instance and one
// of its net.
int ForEachNetLocalPin(T_TreeHandle inNet, const T_TreeCallback &inCallback) {
    int64_t first = walkStart(TREE_NETS, inNet, kNetFirstPin, "ForEachNetLocalPin");
    return first < 0 ? 1
                     : walkList(TREE_PINS, static_cast<T_TreeHandle>(first), kPinNextOnNet,
                                "ForEachNetLocalPin", inCallback);
}

void SetupBlockScan() {
    if (!walkHasTree("SetupBlockScan"))
        return;
    // The lambda returns 0 so that the walk carries on past each descriptor it clears.
    walkList(TREE_DESCRIPTORS, kTopDescriptor, kDescriptorNext, "SetupBlockScan",
             [](T_TreeHandle inDescriptor) {
                 treeSetByte(TREE_DESCRIPTORS, inDescriptor, kDescriptorScanDone, 0);
                 return 0;
             });
}

// Marking a block before ForEachBlock leaves it out, together with blocks reached only through it.
void MarkBlockDone(T_TreeHandle inDescriptor) {
    if (treeCheck(TREE_DESCRIPTORS, inDescriptor, "MarkBlockDone"))
        treeSetByte(TREE_DESCRIPTORS, inDescriptor, kDescriptorScanDone, 1);
}

int ForEachBlock(const T_TreeCallback &inCallback) {
    if (!walkHasTree("ForEachBlock"))
        return 1;
    // Marks from an earlier full scan would make every placed block look done, and only the top
    // would reach the callback.
    return blockScan(kTopDescriptor, inCallback);
}

int ForEachPrimitiveInstance(const T_TreeCallback &inCallback) {
    if (!walkHasTree("ForEachPrimitiveInstance"))
        return 1;
    // The caller's own path is lost here, so one that is still needed has to be saved beforehand.
    gInstancePath.clear();
    int result = occurrenceScan(kTopDescriptor, inCallback);
    gInstancePath.clear();
    return result;
}

int ForEachTIA(T_TreeHandle inInstance, int inFirstId, int inLastId, int inMode,
               const T_AttributeCallback &inCallback) {
    if (!treeCheck(TREE_INSTANCES, inInstance, "ForEachTIA"))
        return 1;
    int result = 0;
    // Ids without a name are passed over, and a first id above the last gives 0 without a call.
    for (int id = inFirstId; id <= inLastId && result == 0; id++) {
        const T_AttributeName *entry = FindAttributeById(ATTRIBUTES_SYMBOL, id);
        if (entry == nullptr)
            continue;
        bool isTemplate = (entry->mFlags & kAttributeTemplate) != 0;
        std::string value;
        bool call = false;
        if (inMode == 1) {
            // A template is reported with an empty value in this mode, so the callback has to deal
            // with "".
            if (!isTemplate)
                value = Get_TDA(treeWord(TREE_INSTANCES, inInstance, kInstanceType), id);
            call = isTemplate || !value.empty();
        } else if (inMode == 4) {
            value = Get_TIA_Override(inInstance, id);
            call = !value.empty();
        } else {
            std::vector<T_TreeHandle> path = gInstancePath;
            // Mode 0 looks up with an empty path, while mode 6 (6 & 4 is 4) keeps the current one.
            // Mode 4 itself never gets here.
            if ((inMode & 4) == 0)
                gInstancePath.clear();
            value = Get_TIA(inInstance, id);
            // Put back before the callback, which therefore sees the caller's path in every mode.
            gInstancePath = path;
            call = isTemplate || !value.empty();
        }
        if (call)
            result = inCallback(id, entry->mName.c_str(), value.c_str());
    }
    return result;
}

int ForEachNet(const T_TreeCallback &inCallback) {
    if (!walkHasTree("ForEachNet"))
        return 1;
    // Needed because netPassedHere takes an empty path to mean the top block.
    gInstancePath.clear();
    return netScan(kTopDescriptor, inCallback);
}

int ForEachInstance(const T_TreeCallback &inCallback) {
    if (!walkHasTree("ForEachInstance"))
        return 1;
    gInstancePath.clear();
    return instanceScan(kTopDescriptor, inCallback);
}
