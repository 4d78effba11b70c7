/*
 * Answers questions about the design tree: attribute values, names, and the links between
 * descriptors, instances, nets and pins. A descriptor is stored once however often it is placed,
 * so gInstancePath says which occurrence is meant, and the attribute look-ups compare an entry's
 * context with it. Set the path before asking for names or values below the top;
 * SetInstancePathFromName and FindNetNamed replace it. Returned texts may lie in the tree or in a
 * shared result text that a later call overwrites, so copy what must last.
 */
#include "tree_records.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "attribute_templates.h"
#include "environment_settings.h"
#include "kit_messages.h"
#include "tree_access.h"

// The instances entered from the top down: the first is a child of the top descriptor, and each
// later one is a child of the descriptor the one before it is an instance of. Empty means no
// occurrence is chosen.
std::vector<T_TreeHandle> gInstancePath;

namespace {

// A single slot: a second save replaces the first, so saves do not nest.
std::vector<T_TreeHandle> sSavedPath;
// Holds InstanceName's result until its next call, apart from the shared result text.
std::string sInstanceName;

constexpr int kGlobalNet = 2;

// One field of a record after the handle check under the caller's name; 0 when it fails.
uint32_t field(T_TreeBlock inBlock, T_TreeHandle inHandle, uint32_t inOffset,
               const char *inFunction) {
    // The 0 for a bad handle is also the end-of-list mark, so a walk started from it simply finds
    // nothing.
    return treeCheck(inBlock, inHandle, inFunction) ? treeWord(inBlock, inHandle, inOffset) : 0;
}

// The first entry of the list with the id and no context check; null when none.
const char *firstWithId(T_TreeBlock inBlock, uint32_t inFirst, int inId, bool inPlainOnly,
                        const char *inFunction) {
    T_ListGuard guard(inBlock);
    T_AttributeEntry entry;
    for (uint32_t handle = inFirst; handle != 0 && guard.step(); handle = entry.mNext) {
        if (!treeAttributeEntry(inBlock, handle, inFunction, entry))
            return nullptr;
        // With inPlainOnly an entry tied to a context is passed over; without it the first entry
        // with the id wins, whatever its context.
        if (entry.mId == inId && (!inPlainOnly || entry.mContextLength == 0))
            return entry.mValue;
    }
    return nullptr;
}

// Depth of an owner contained in the descriptor: the 1-based position of the deepest path
// entry that places the descriptor; 0 at the top or off the path.
size_t ownerDepth(T_TreeHandle inContainer) {
    // The top descriptor is not placed by a path entry, so its contents need no context.
    if (gInstancePath.empty() || inContainer == kTopDescriptor)
        return 0;
    // Searches from the deepest entry up. With the path U1, U2, a record inside U2's descriptor
    // has depth 2 and one inside U1's has depth 1.
    for (size_t i = gInstancePath.size(); i > 0; i--)
        if (treeWord(TREE_INSTANCES, gInstancePath[i - 1], kInstanceType) == inContainer)
            return i;
    return 0;
}

// The first entry with the id that applies to the occurrence at depth d: one without
// context, or one whose K context handles are the K path entries above depth d.
const char *occurrenceValue(T_TreeBlock inBlock, uint32_t inFirst, int inId, size_t inDepth,
                            const char *inFunction, int *outContextLength) {
    T_ListGuard guard(inBlock);
    T_AttributeEntry entry;
    for (uint32_t handle = inFirst; handle != 0 && guard.step(); handle = entry.mNext) {
        // The look-up relies on the list being in ascending order of id: a larger id proves that
        // the wanted one is not further on.
        if (!treeAttributeEntry(inBlock, handle, inFunction, entry) || entry.mId > inId)
            return nullptr;
        if (entry.mId < inId)
            continue;
        auto length = static_cast<size_t>(entry.mContextLength);
        bool applies = length == 0;
        // A context longer than the depth cannot match, and refusing it here keeps the index below
        // from going under 0. With depth 3 and length 2 the two handles are compared with path
        // entries 1 and 2, counted from 0.
        if (length >= 1 && length <= inDepth) {
            applies = true;
            for (size_t k = 0; k < length && applies; k++)
                applies = treeContextHandle(inBlock, entry, static_cast<int>(k)) ==
                          gInstancePath[inDepth - length + k];
        }
        // The first applicable entry wins, so a value for one occurrence takes effect only when it
        // stands before the plain entry with the same id.
        if (applies) {
            *outContextLength = entry.mContextLength;
            return entry.mValue;
        }
    }
    return nullptr;
}

// The instance's own name without the handle check, for names built along the path.
const char *plainInstanceName(T_TreeHandle inInstance) {
    // Attribute 0 holds the name. Only an entry without context is taken, so the result does not
    // depend on the path, and a missing name shows as "?" in a built name.
    const char *name = firstWithId(TREE_INSTANCE_ATTRIBUTES,
                                   treeWord(TREE_INSTANCES, inInstance, kInstanceAttributes), 0,
                                   true, "LocalInstanceName");
    return name != nullptr ? name : "?";
}

// The pin of the instance whose port stands for the net; 0 when none.
T_TreeHandle pinStandingFor(T_TreeHandle inInstance, T_TreeHandle inNet, const char *inFunction) {
    T_ListGuard guard(TREE_PINS);
    for (T_TreeHandle pin = field(TREE_INSTANCES, inInstance, kInstanceFirstPin, inFunction);
         pin != 0 && guard.step(); pin = treeWord(TREE_PINS, pin, kPinNext)) {
        if (!treeCheck(TREE_PINS, pin, inFunction))
            return 0;
        T_TreeHandle port = treeWord(TREE_PINS, pin, kPinPort);
        // Pins without a port stand for no net and are skipped.
        if (port != 0 && field(TREE_PORTS, port, kPortNet, inFunction) == inNet)
            return pin;
    }
    return 0;
}

} // namespace

// Copies the path so that a caller can move it for a look-up and put it back with
// RestoreInstancePath.
void SaveInstancePath() {
    sSavedPath = gInstancePath;
}

void RestoreInstancePath() {
    gInstancePath = sSavedPath;
}

// Matches the names level by level without regard to case, stepping into the descriptor of each
// instance found. With "." as the hierarchy character, "U1.U2" finds U1 among the top's children
// and then U2 among those of U1's descriptor. On failure the path is left empty, not as it was
// before the call.
bool SetInstancePathFromName(const char *inPath) {
    gInstancePath.clear();
    T_TreeHandle descriptor = kTopDescriptor;
    std::string path = inPath;
    size_t start = 0;
    // The "<=" lets an empty last name be looked up too, so "U1." fails unless a child has an
    // empty name. After the last name, start is one past the size and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find(gEnvironmentSettings.mHierarchyChar, start);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(start, end - start);
        T_TreeHandle found = 0;
        T_ListGuard guard(TREE_INSTANCES);
        for (T_TreeHandle child = field(TREE_DESCRIPTORS, descriptor, kDescriptorFirstChild,
                                        "SetInstancePathFromName");
             child != 0 && guard.step(); child = treeWord(TREE_INSTANCES, child, kInstanceNext)) {
            if (!treeCheck(TREE_INSTANCES, child, "SetInstancePathFromName"))
                break;
            if (strcasecmp(plainInstanceName(child), name.c_str()) == 0) {
                found = child;
                break;
            }
        }
        if (found == 0) {
            gInstancePath.clear();
            return false;
        }
        gInstancePath.push_back(found);
        descriptor = treeWord(TREE_INSTANCES, found, kInstanceType);
        start = end + 1;
    }
    return true;
}

const char *Get_TDA(T_TreeHandle inDescriptor, int inId) {
    uint32_t first = field(TREE_DESCRIPTORS, inDescriptor, kDescriptorAttributes, "Get_TDA");
    // Descriptor attributes are read without regard to context, so the path has no influence here.
    const char *value = firstWithId(TREE_DESCRIPTOR_ATTRIBUTES, first, inId, false, "Get_TDA");
    return value != nullptr ? value : "";
}

// Looks for the value that applies to the current occurrence. Ids above 1 fall back to the
// descriptor's attribute, while 0 and 1 belong to the instance alone and may get the path put
// before them.
const char *Get_Raw_TIA(T_TreeHandle inInstance, int inId) {
    if (!treeCheck(TREE_INSTANCES, inInstance, "Get_Raw_TIA"))
        return "";
    size_t depth = ownerDepth(treeWord(TREE_INSTANCES, inInstance, kInstanceContainer));
    int length = 0;
    const char *value = occurrenceValue(TREE_INSTANCE_ATTRIBUTES,
                                        treeWord(TREE_INSTANCES, inInstance, kInstanceAttributes),
                                        inId, depth, "Get_Raw_TIA", &length);
    if (value == nullptr)
        return inId <= 1 ? "" : Get_TDA(DescriptorOfInstance(inInstance), inId);
    // A context as long as the depth already identifies the whole occurrence, so its value is
    // complete.
    if (inId > 1 || static_cast<size_t>(length) >= depth)
        return value;
    std::string name;
    // Adds only the levels the context does not cover. With path U1, U2 and "." as the hierarchy
    // character, a plain "R1" inside U2 becomes "U1.U2.R1", while a value with a context of length
    // 1 gets just "U1.".
    for (size_t i = 0; i + static_cast<size_t>(length) < depth; i++) {
        if (gInstancePath[i] == inInstance)
            break;
        name += plainInstanceName(gInstancePath[i]);
        name += gEnvironmentSettings.mHierarchyChar;
    }
    return treeResult(name + value);
}

const char *Get_TIA(T_TreeHandle inInstance, int inId) {
    if (!treeCheck(TREE_INSTANCES, inInstance, "Get_TIA"))
        return "";
    const char *raw = Get_Raw_TIA(inInstance, inId);
    // Id 0, the name, is not expanded as a template. The pin argument is 0 because the value
    // belongs to an instance.
    if (inId > 0 && IsTemplateAttribute(ATTRIBUTES_SYMBOL, inId))
        return ExpandAttributeTemplate(inInstance, 0, raw);
    return raw;
}

// Returns the value only where this occurrence differs from the general one, and "" otherwise. An
// empty result can therefore also stand for an override that is itself empty.
const char *Get_TIA_Override(T_TreeHandle inInstance, int inId) {
    if (!treeCheck(TREE_INSTANCES, inInstance, "Get_TIA_Override"))
        return "";
    if (inId >= 1 && IsTemplateAttribute(ATTRIBUTES_SYMBOL, inId)) {
        std::vector<T_TreeHandle> path;
        // A template's text can change with the path even when the attribute has no context, so it
        // is evaluated twice, first with an empty path. The first result is copied into a string
        // because the second call may replace the shared text, and the path is swapped back before
        // that call.
        path.swap(gInstancePath);
        std::string general = Get_TIA(inInstance, inId);
        gInstancePath.swap(path);
        const char *here = Get_TIA(inInstance, inId);
        return general != here ? here : "";
    }
    size_t depth = ownerDepth(treeWord(TREE_INSTANCES, inInstance, kInstanceContainer));
    if (depth == 0)
        return "";
    T_ListGuard guard(TREE_INSTANCE_ATTRIBUTES);
    T_AttributeEntry entry;
    for (uint32_t handle = treeWord(TREE_INSTANCES, inInstance, kInstanceAttributes);
         handle != 0 && guard.step(); handle = entry.mNext) {
        if (!treeAttributeEntry(TREE_INSTANCE_ATTRIBUTES, handle, "Get_TIA_Override", entry) ||
            entry.mId > inId)
            return "";
        if (entry.mId < inId)
            continue;
        auto length = static_cast<size_t>(entry.mContextLength);
        // A plain entry reached first is the one the ordinary look-up would take, so nothing
        // overrides it.
        if (length == 0)
            return "";
        // Tested before the loop because the index subtracts length from depth in unsigned
        // arithmetic.
        bool applies = length <= depth;
        for (size_t k = 0; k < length && applies; k++)
            applies = treeContextHandle(TREE_INSTANCE_ATTRIBUTES, entry, static_cast<int>(k)) ==
                      gInstancePath[depth - length + k];
        if (applies)
            return entry.mValue;
    }
    return "";
}

// Only id 0, the name, is given the path. Unlike an instance attribute, a missing net attribute
// has no fallback and yields "".
const char *Get_TNA(T_TreeHandle inNet, int inId) {
    if (!treeCheck(TREE_NETS, inNet, "Get_TNA"))
        return "";
    size_t depth = ownerDepth(treeWord(TREE_NETS, inNet, kNetContainer));
    int length = 0;
    const char *value =
        occurrenceValue(TREE_NET_ATTRIBUTES, treeWord(TREE_NETS, inNet, kNetAttributes), inId,
                        depth, "Get_TNA", &length);
    if (value == nullptr)
        return "";
    if (inId != 0 || static_cast<size_t>(length) >= depth)
        return value;
    std::string name;
    // With path U1, U2 and "/" as the hierarchy character, a plain "CLK" inside U2's descriptor
    // becomes "/U1/U2-CLK", the form FindNetNamed takes apart. A context of length 1 leaves "/U1-"
    // before the value.
    for (size_t i = 0; i + static_cast<size_t>(length) < depth; i++) {
        name += gEnvironmentSettings.mHierarchyChar;
        name += plainInstanceName(gInstancePath[i]);
    }
    if (!name.empty())
        name += '-';
    return treeResult(name + value);
}

const char *Get_Raw_TPA(T_TreeHandle inPin, int inId) {
    if (!treeCheck(TREE_PINS, inPin, "Get_Raw_TPA"))
        return "";
    T_TreeHandle instance = treeWord(TREE_PINS, inPin, kPinInstance);
    // A pin occurs wherever its instance does, so the depth is that of the descriptor containing
    // the instance.
    size_t depth = ownerDepth(field(TREE_INSTANCES, instance, kInstanceContainer, "Get_Raw_TPA"));
    int length = 0;
    const char *value =
        occurrenceValue(TREE_PIN_ATTRIBUTES, treeWord(TREE_PINS, inPin, kPinAttributes), inId,
                        depth, "Get_Raw_TPA", &length);
    // An empty value on the pin counts as missing, so the port of the instance's descriptor can
    // supply one.
    if (value != nullptr && value[0] != '\0')
        return value;
    T_TreeHandle port = treeWord(TREE_PINS, inPin, kPinPort);
    if (port != 0) {
        uint32_t first = field(TREE_PORTS, port, kPortAttributes, "Get_Raw_TPA");
        if (const char *portValue =
                firstWithId(TREE_PORT_ATTRIBUTES, first, inId, false, "Get_Raw_TPA"))
            return portValue;
    }
    return value != nullptr ? value : "";
}

// The template is expanded for both the pin and its instance, since its text may draw on either.
const char *Get_TPA(T_TreeHandle inPin, int inId) {
    if (!treeCheck(TREE_PINS, inPin, "Get_TPA"))
        return "";
    const char *raw = Get_Raw_TPA(inPin, inId);
    if (inId > 0 && IsTemplateAttribute(ATTRIBUTES_PIN, inId))
        return ExpandAttributeTemplate(InstanceContainingPin(inPin), inPin, raw);
    return raw;
}

const char *LocalInstanceName(T_TreeHandle inInstance) {
    if (!treeCheck(TREE_INSTANCES, inInstance, "LocalInstanceName"))
        return "";
    // A valid instance without a plain name gives "?", a bad handle "".
    return plainInstanceName(inInstance);
}

const char *LocalNetName(T_TreeHandle inNet) {
    uint32_t first = field(TREE_NETS, inNet, kNetAttributes, "LocalNetName");
    const char *name = firstWithId(TREE_NET_ATTRIBUTES, first, 0, true, "LocalNetName");
    return name != nullptr ? name : "";
}

const char *AttributeNameOf(int inId) {
    const T_AttributeName *entry = FindAttributeById(ATTRIBUTES_SYMBOL, inId);
    return entry != nullptr ? entry->mName.c_str() : "";
}

const char *InstanceName(T_TreeHandle inInstance) {
    if (!treeCheck(TREE_INSTANCES, inInstance, "InstanceName"))
        return "";
    // The leading hierarchy character makes the name absolute: "/U1/R1" for R1 inside U1 when the
    // character is "/".
    sInstanceName = std::string(1, gEnvironmentSettings.mHierarchyChar) + Get_TIA(inInstance, 0);
    return sInstanceName.c_str();
}

const char *NetName(T_TreeHandle inNet) {
    if (!treeCheck(TREE_NETS, inNet, "NetName"))
        return "";
    return Get_TNA(inNet, 0);
}

T_TreeHandle DescriptorOfInstance(T_TreeHandle inInstance) {
    return field(TREE_INSTANCES, inInstance, kInstanceType, "DescriptorOfInstance");
}

T_TreeHandle FirstInstanceOf(T_TreeHandle inDescriptor) {
    return field(TREE_DESCRIPTORS, inDescriptor, kDescriptorFirstInstance, "FirstInstanceOf");
}

T_TreeHandle ParentInstanceOf(T_TreeHandle inDescriptor) {
    if (!treeCheck(TREE_DESCRIPTORS, inDescriptor, "ParentInstanceOf"))
        return 0;
    // A descriptor may be placed many times, so the path decides which placement is the parent;
    // the deepest match is taken.
    for (size_t i = gInstancePath.size(); i > 0; i--)
        if (treeWord(TREE_INSTANCES, gInstancePath[i - 1], kInstanceType) == inDescriptor)
            return gInstancePath[i - 1];
    // Without a path only the top descriptor has a parent, the first instance in its list.
    if (gInstancePath.empty() && inDescriptor == kTopDescriptor)
        return treeWord(TREE_DESCRIPTORS, kTopDescriptor, kDescriptorFirstInstance);
    return 0;
}

int PrimitiveCell(T_TreeHandle inDescriptor) {
    if (!treeCheck(TREE_DESCRIPTORS, inDescriptor, "PrimitiveCell"))
        return 0;
    // A descriptor with no children is primitive. A bad handle also gives 0, so 0 alone does not
    // prove that there are children.
    return treeWord(TREE_DESCRIPTORS, inDescriptor, kDescriptorFirstChild) == 0 ? 1 : 0;
}

void ClearDescriptorFlag(T_TreeHandle inDescriptor) {
    if (treeCheck(TREE_DESCRIPTORS, inDescriptor, "ClearDescriptorFlag"))
        treeSetByte(TREE_DESCRIPTORS, inDescriptor, kDescriptorFlag, 0);
}

T_TreeHandle InstanceContainingPin(T_TreeHandle inPin) {
    return field(TREE_PINS, inPin, kPinInstance, "InstanceContainingPin");
}

// This is the net the pin is wired to, on the level where the instance is placed; NetDefinedByPin
// gives the net on the inside, in the instance's own descriptor.
T_TreeHandle NetContainingPin(T_TreeHandle inPin) {
    return field(TREE_PINS, inPin, kPinNet, "NetContainingPin");
}

T_TreeHandle NetDefinedByPin(T_TreeHandle inPin) {
    T_TreeHandle port = field(TREE_PINS, inPin, kPinPort, "NetDefinedByPin");
    return port != 0 ? field(TREE_PORTS, port, kPortNet, "NetDefinedByPin") : 0;
}

int GlobalPin(T_TreeHandle inPin) {
    T_TreeHandle port = field(TREE_PINS, inPin, kPinPort, "GlobalPin");
    T_TreeHandle net = port != 0 ? field(TREE_PORTS, port, kPortNet, "GlobalPin") : 0;
    // The kind is read from the net inside the instance, not from the one the pin is wired to.
    return net != 0 && treeCheck(TREE_NETS, net, "GlobalPin") &&
                   treeByte(TREE_NETS, net, kNetKind) == kGlobalNet
               ? 1
               : 0;
}

int NetLocExtGbl(T_TreeHandle inNet) {
    return treeCheck(TREE_NETS, inNet, "NetLocExtGbl") ? treeByte(TREE_NETS, inNet, kNetKind) : 0;
}

T_TreeHandle PinDefiningNet(T_TreeHandle inNet) {
    T_TreeHandle container = field(TREE_NETS, inNet, kNetContainer, "PinDefiningNet");
    if (container == 0)
        return 0;
    // The parent comes from the current path, so the path must lead into the net's descriptor;
    // otherwise the result is 0.
    T_TreeHandle parent = ParentInstanceOf(container);
    if (parent == 0)
        return 0;
    T_ListGuard guard(TREE_PINS);
    for (T_TreeHandle pin = field(TREE_INSTANCES, parent, kInstanceFirstPin, "PinDefiningNet");
         pin != 0 && guard.step(); pin = treeWord(TREE_PINS, pin, kPinNext)) {
        if (!treeCheck(TREE_PINS, pin, "PinDefiningNet"))
            return 0;
        T_TreeHandle port = treeWord(TREE_PINS, pin, kPinPort);
        if (port == 0)
            return 0;
        if (field(TREE_PORTS, port, kPortNet, "PinDefiningNet") == inNet)
            return pin;
    }
    return 0;
}

// Splits the name into a path and a local net name, moves gInstancePath to that path and searches
// the descriptor there. The previous path is lost, even when no net is found, so save it first if
// it is still needed.
T_TreeHandle FindNetNamed(const char *inName) {
    if (!DesignTreeLoaded()) {
        ShowProgramError("Calling FindNetNamed With No Tree");
        return 0;
    }
    gInstancePath.clear();
    const char separator = gEnvironmentSettings.mHierarchyChar;
    std::string name = inName;
    // Leading separators and hyphens would produce an empty first name. "/U1/U2-CLK" becomes
    // "U1/U2-CLK", which splits into the path "U1/U2" and the net "CLK".
    name.erase(0, name.find_first_not_of(std::string(1, separator) + "-"));
    size_t split = name.find_last_of(std::string(1, separator) + "-");
    std::string local = split == std::string::npos ? name : name.substr(split + 1);
    if (local.empty())
        return 0;
    T_TreeHandle descriptor = kTopDescriptor;
    if (split != std::string::npos) {
        if (!SetInstancePathFromName(name.substr(0, split).c_str()))
            return 0;
        // A successful SetInstancePathFromName has pushed at least one entry, so back() is valid.
        descriptor = treeWord(TREE_INSTANCES, gInstancePath.back(), kInstanceType);
    }
    T_TreeHandle found = 0;
    T_ListGuard guard(TREE_NETS);
    for (T_TreeHandle net =
             field(TREE_DESCRIPTORS, descriptor, kDescriptorFirstNet, "FindNetNamed");
         net != 0 && guard.step(); net = treeWord(TREE_NETS, net, kNetNext)) {
        if (!treeCheck(TREE_NETS, net, "FindNetNamed"))
            return 0;
        if (strcasecmp(LocalNetName(net), local.c_str()) == 0) {
            found = net;
            break;
        }
    }
    if (found == 0 || gInstancePath.empty() || treeByte(TREE_NETS, found, kNetKind) == 0)
        return found;
    // A net that leaves its block through a connected port has its name above.
    T_TreeHandle pin = pinStandingFor(gInstancePath.back(), found, "FindNetNamed");
    // Such a net yields 0 under its inner name; if the pin is wired to nothing, the inner net has
    // no name above and is returned.
    return pin != 0 && treeWord(TREE_PINS, pin, kPinNet) != 0 ? 0 : found;
}

// Follows a net upwards through the pins of the path's instances to the highest net it is
// connected to. The net should lie in the descriptor of the last path entry; with an empty path it
// is returned unchanged.
T_TreeHandle FindNetRoot(T_TreeHandle inNet) {
    if (!treeCheck(TREE_NETS, inNet, "FindNetRoot"))
        return 0;
    T_TreeHandle net = inNet;
    for (size_t i = gInstancePath.size(); i > 0; i--) {
        if (treeByte(TREE_NETS, net, kNetKind) == 0 ||
            treeWord(TREE_NETS, net, kNetContainer) == kTopDescriptor)
            break;
        // One step goes from the inner net to the pin whose port stands for it, then to the net
        // wired to that pin outside. With path U1, U2 the first step reaches a net in U1's
        // descriptor, the second one at the top.
        T_TreeHandle pin = pinStandingFor(gInstancePath[i - 1], net, "FindNetRoot");
        T_TreeHandle above = pin != 0 ? treeWord(TREE_PINS, pin, kPinNet) : 0;
        if (above == 0 || !treeCheck(TREE_NETS, above, "FindNetRoot"))
            break;
        net = above;
    }
    return net;
}

T_TreeHandle FindPinWithAttribute(T_TreeHandle inInstance, int inId, const char *inValue) {
    T_ListGuard guard(TREE_PINS);
    for (T_TreeHandle pin =
             field(TREE_INSTANCES, inInstance, kInstanceFirstPin, "FindPinWithAttribute");
         pin != 0 && guard.step(); pin = treeWord(TREE_PINS, pin, kPinNext)) {
        if (!treeCheck(TREE_PINS, pin, "FindPinWithAttribute"))
            return 0;
        // Get_TPA gives "" for a missing attribute, so an empty inValue matches the first pin
        // without it. inValue must not point into the shared result text, which this call may
        // replace.
        if (strcasecmp(Get_TPA(pin, inId), inValue) == 0)
            return pin;
    }
    return 0;
}

int32_t InstanceNumber(T_TreeHandle inInstance) {
    if (!treeCheck(TREE_INSTANCES, inInstance, "InstanceNumber"))
        return 0;
    auto number = static_cast<int32_t>(treeWord(TREE_INSTANCES, inInstance, kInstanceNumber));
    // Adds the numbers of the path's instances to the instance's own: 3 under entries numbered 10
    // and 20 gives 33. The path should end at the instance's owner, since an instance that is
    // itself on the path is counted twice.
    for (T_TreeHandle above : gInstancePath)
        number += static_cast<int32_t>(treeWord(TREE_INSTANCES, above, kInstanceNumber));
    return number;
}

// This is the descriptor the instance is placed in; DescriptorOfInstance gives the one it is a
// placement of.
T_TreeHandle ContainingDescriptor(T_TreeHandle inInstance) {
    return field(TREE_INSTANCES, inInstance, kInstanceContainer, "ContainingDescriptor");
}

T_TreeHandle FirstChildInstance(T_TreeHandle inDescriptor) {
    return field(TREE_DESCRIPTORS, inDescriptor, kDescriptorFirstChild, "FirstChildInstance");
}

// Continues the list that FirstChildInstance starts, the instances placed in the same descriptor.
// A single step has no T_ListGuard, so a caller's loop must bound itself against a list that
// loops.
T_TreeHandle NextInstance(T_TreeHandle inInstance) {
    return field(TREE_INSTANCES, inInstance, kInstanceNext, "NextInstance");
}

T_TreeHandle FirstNetOf(T_TreeHandle inDescriptor) {
    return field(TREE_DESCRIPTORS, inDescriptor, kDescriptorFirstNet, "FirstNetOf");
}

T_TreeHandle NextNet(T_TreeHandle inNet) {
    return field(TREE_NETS, inNet, kNetNext, "NextNet");
}

T_TreeHandle FirstPinOf(T_TreeHandle inInstance) {
    return field(TREE_INSTANCES, inInstance, kInstanceFirstPin, "FirstPinOf");
}

T_TreeHandle NextPin(T_TreeHandle inPin) {
    return field(TREE_PINS, inPin, kPinNext, "NextPin");
}

T_TreeHandle FirstPinOnNet(T_TreeHandle inNet) {
    return field(TREE_NETS, inNet, kNetFirstPin, "FirstPinOnNet");
}

// Follows the pins wired to one net, across instances, whereas NextPin follows the pins of one
// instance.
T_TreeHandle NextPinOnNet(T_TreeHandle inPin) {
    return field(TREE_PINS, inPin, kPinNextOnNet, "NextPinOnNet");
}
