// plsim: a simulated PowerLogic for the tests. It serves one design from a text fixture on the
// user's socket "powerlogic", answers the members netxfer and the toolbar call, logs status
// texts, progress, job calls and marks to a log file, and saves attribute writes back into the
// fixture. A fixture that changed on disk is read again before the next call, so that a test
// can change the selection while a client stays connected.
//
// Fixture lines (blank lines and lines starting with "#" are skipped):
//   design <path>                      the design's full path (relative: to the fixture's folder)
//   part <name> <part type>
//   attribute <part> <name>=<value>    names may hold blanks
//   gate <name> <part> [selected]
//   pin <part> <number> <gate or -> <net or ->
//   net <name> [selected]
//   netattribute <net> <name>=<value>
//   sheet <name>                       the first sheet holds every object
// Usage: plsim <fixture> <log>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/automation/wire.h"
#include "platform/ipc.h"
#include "platform/paths.h"
#include "powerlogic_link.h"

namespace {

struct T_Attribute {
    std::string mName;
    std::string mValue;
};
struct T_Part {
    std::string mName, mType;
    std::vector<T_Attribute> mAttributes;
};
// mPart is an index into the design's parts. The loader refuses a gate whose part is unknown, so
// code that runs after a good load can use the index without a check.
struct T_SimGate {
    std::string mName;
    int mPart = -1;
    bool mSelected = false;
};
// The members mPart, mGate and mNet are indexes into the design's lists. A pin may have no gate or
// no net, which is -1, but it must have a part. Since the part is held apart from the gate, a pin
// without a gate is still found through its part.
struct T_SimPin {
    int mPart = -1, mNumber = 0, mGate = -1, mNet = -1;
};
struct T_SimNet {
    std::string mName;
    bool mSelected = false;
    std::vector<T_Attribute> mAttributes;
};
// The lists refer to one another by position, so elements may be appended but not removed or
// reordered while the design is in use.
struct T_Design {
    std::string mPath;
    std::vector<T_Part> mParts;
    std::vector<T_SimGate> mGates;
    std::vector<T_SimPin> mPins;
    std::vector<T_SimNet> mNets;
    std::vector<std::string> mSheets;
};

enum T_ObjectKind {
    APPLICATION,
    DOCUMENT,
    VIEW,
    SHEET,
    COLLECTION,
    GATE,
    PART,
    PIN,
    NET,
    ATTRIBUTES,
    ATTRIBUTE
};
// What a client's handle stands for. It holds positions in gDesign and no pointers, so it survives
// a list that grows, but it means nothing once another design has been loaded. The items of a
// collection are handles, not positions in the design.
struct T_Object {
    explicit T_Object(T_ObjectKind inKind) : mKind(inKind) {}
    T_ObjectKind mKind;
    int mIndex = -1;              // gate, part, pin, net or sheet
    bool mOfNet = false;          // attributes and attribute: a net's, else a part's
    int mAttribute = -1;          // attribute
    std::vector<uint32_t> mItems; // collection
};

T_Design gDesign;
std::string gFixture;
struct stat gFixtureState = {};
FILE *gLog = nullptr;
// A handle is the position here plus one, which leaves 0 free as an invalid handle. The first
// entry is the application, so a client starts from handle 1 without having to ask for it.
std::vector<T_Object> gObjects;
// Written by the signal handler and read by the main loop, hence the volatile sig_atomic_t.
volatile sig_atomic_t gStop = 0;

// Compares names exactly, with case, and returns the first match or -1. With duplicate names the
// later ones cannot be reached this way.
template <typename T> int findNamed(const std::vector<T> &inList, const std::string &inName) {
    for (size_t i = 0; i < inList.size(); i++)
        if (inList[i].mName == inName)
            return static_cast<int>(i);
    return -1;
}

// Splits at the first equals sign, so "Value=a=b" gives the name "Value" and the value "a=b", and
// "Value=" gives an empty value. Text without an equals sign is refused.
bool splitAttribute(const std::string &inText, T_Attribute &outAttribute) {
    size_t equals = inText.find('=');
    if (equals == std::string::npos)
        return false;
    outAttribute = {inText.substr(0, equals), inText.substr(equals + 1)};
    return true;
}

// Appends to gDesign as it reads, so the caller must start with an empty design. It stops at the
// first bad line and leaves what was read up to there; a caller that wants its old design back
// must have kept a copy. Names are resolved at once, so an object must be declared above the lines
// that refer to it.
bool loadFixture(const std::string &inPath, std::string &outReason) {
    std::ifstream in(inPath);
    if (!in) {
        outReason = "cannot read '" + inPath + "'";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        std::istringstream words(line);
        std::string keyword, a, b, c, d;
        words >> keyword;
        if (keyword.empty() || keyword[0] == '#')
            continue;
        words >> a;
        std::string rest;
        // Takes the remainder of the line whole, so part types and attribute names may contain
        // blanks. Keywords that need single words split this remainder again through "more".
        std::getline(words >> std::ws, rest);
        std::istringstream more(rest);
        bool good = true;
        if (keyword == "design") {
            // A relative design path is taken from the fixture's folder, not from the folder plsim
            // was started in, so a test can run from anywhere.
            std::string given = platform_JoinPath(platform_ParentDir(inPath), a);
            if (a[0] == '/')
                gDesign.mPath = a;
            else if (!platform_MakeAbsolute(given.c_str(), gDesign.mPath))
                good = false;
        } else if (keyword == "part") {
            gDesign.mParts.push_back({a, rest, {}});
        } else if (keyword == "attribute" || keyword == "netattribute") {
            T_Attribute attribute;
            // The same name may exist as a part and as a net, so the keyword decides which list is
            // searched. The owner is checked before the text is split, and nothing is appended
            // unless both succeed.
            int owner =
                keyword == "attribute" ? findNamed(gDesign.mParts, a) : findNamed(gDesign.mNets, a);
            good = owner >= 0 && splitAttribute(rest, attribute);
            if (good && keyword == "attribute")
                gDesign.mParts[owner].mAttributes.push_back(attribute);
            else if (good)
                gDesign.mNets[owner].mAttributes.push_back(attribute);
        } else if (keyword == "gate") {
            more >> b >> c;
            T_SimGate gate{a, findNamed(gDesign.mParts, b), c == "selected"};
            good = gate.mPart >= 0;
            gDesign.mGates.push_back(gate);
        } else if (keyword == "pin") {
            more >> b >> c >> d;
            T_SimPin pin{findNamed(gDesign.mParts, a), atoi(b.c_str()),
                         c == "-" ? -1 : findNamed(gDesign.mGates, c),
                         d == "-" ? -1 : findNamed(gDesign.mNets, d)};
            // A "-" and an unknown name both end up as -1 in the pin, so the words themselves are
            // checked again: "-" is accepted, while a name that was not found makes the line bad.
            good = pin.mPart >= 0 && (c == "-" || pin.mGate >= 0) && (d == "-" || pin.mNet >= 0);
            gDesign.mPins.push_back(pin);
        } else if (keyword == "net") {
            gDesign.mNets.push_back({a, rest == "selected", {}});
        } else if (keyword == "sheet") {
            gDesign.mSheets.push_back(a);
        } else {
            good = false;
        }
        if (!good) {
            outReason = inPath + ":" + std::to_string(number) + ": cannot read '" + line + "'";
            return false;
        }
    }
    return true;
}

// Writes the design back in fixture form, nets before the pins that name them.
void saveFixture() {
    // Writes to a second file and renames it over the fixture, so a reader sees either the old or
    // the new contents in full. Comments and blank lines of the fixture are not part of the design
    // and are gone after the first save.
    std::string temporary = gFixture + ".saving";
    FILE *out = fopen(temporary.c_str(), "w");
    if (out == nullptr)
        return;
    fprintf(out, "design %s\n", gDesign.mPath.c_str());
    for (const std::string &sheet : gDesign.mSheets)
        fprintf(out, "sheet %s\n", sheet.c_str());
    for (const T_SimNet &net : gDesign.mNets) {
        fprintf(out, "net %s%s\n", net.mName.c_str(), net.mSelected ? " selected" : "");
        for (const T_Attribute &attribute : net.mAttributes)
            fprintf(out, "netattribute %s %s=%s\n", net.mName.c_str(), attribute.mName.c_str(),
                    attribute.mValue.c_str());
    }
    // Parts come before gates and gates before pins, because the loader resolves names as it
    // reads. For example, "gate U1-A U1" can be read only after the line that declares part U1.
    for (const T_Part &part : gDesign.mParts) {
        fprintf(out, "part %s %s\n", part.mName.c_str(), part.mType.c_str());
        for (const T_Attribute &attribute : part.mAttributes)
            fprintf(out, "attribute %s %s=%s\n", part.mName.c_str(), attribute.mName.c_str(),
                    attribute.mValue.c_str());
    }
    for (const T_SimGate &gate : gDesign.mGates)
        fprintf(out, "gate %s %s%s\n", gate.mName.c_str(), gDesign.mParts[gate.mPart].mName.c_str(),
                gate.mSelected ? " selected" : "");
    for (const T_SimPin &pin : gDesign.mPins)
        fprintf(out, "pin %s %d %s %s\n", gDesign.mParts[pin.mPart].mName.c_str(), pin.mNumber,
                pin.mGate < 0 ? "-" : gDesign.mGates[pin.mGate].mName.c_str(),
                pin.mNet < 0 ? "-" : gDesign.mNets[pin.mNet].mName.c_str());
    if (fclose(out) == 0)
        rename(temporary.c_str(), gFixture.c_str());
    // Records the state of the file just written. Without this the next call would take plsim's
    // own save for an outside change, read the fixture again and drop the client's handles.
    stat(gFixture.c_str(), &gFixtureState);
}

// The inode tells a replaced file from the old one, and the nanoseconds catch a rewrite within the
// same second that leaves the size unchanged.
bool sameState(const struct stat &inOne, const struct stat &inOther) {
    return inOne.st_ino == inOther.st_ino && inOne.st_size == inOther.st_size &&
           inOne.st_mtim.tv_sec == inOther.st_mtim.tv_sec &&
           inOne.st_mtim.tv_nsec == inOther.st_mtim.tv_nsec;
}

// Returns the size after the append, which is the new object's position plus one. With only the
// application present, the next object gets handle 2. The list may move in memory here, so
// references into gObjects must not be held across this call.
uint32_t newObject(T_Object inObject) {
    gObjects.push_back(std::move(inObject));
    return static_cast<uint32_t>(gObjects.size());
}

uint32_t newCollection(const std::vector<uint32_t> &inItems) {
    T_Object collection(COLLECTION);
    collection.mItems = inItems;
    return newObject(collection);
}

uint32_t objectFor(T_ObjectKind inKind, int inIndex) {
    T_Object object(inKind);
    object.mIndex = inIndex;
    return newObject(object);
}

// Returns a reference into gDesign, so changes made through it are changes to the design itself.
// The object must carry a valid part or net position, chosen by mOfNet.
std::vector<T_Attribute> &attributesOf(const T_Object &inObject) {
    return inObject.mOfNet ? gDesign.mNets[inObject.mIndex].mAttributes
                           : gDesign.mParts[inObject.mIndex].mAttributes;
}

// The objects of a type (1 part, 2 net, 4 gate) and name (empty: every name), selected or all.
uint32_t queryObjects(int32_t inType, const std::string &inFilter, bool inSelectedOnly) {
    // A new object is made for each hit, so two queries for the same gate give two different
    // handles to it.
    std::vector<uint32_t> items;
    auto wanted = [&](const std::string &inName, bool inSelected) {
        return (!inSelectedOnly || inSelected) && (inFilter.empty() || inFilter == inName);
    };
    // The type is tested in the loop condition, so at most the loop of the asked type runs. A type
    // that matches none of the three gives an empty collection, not an error.
    for (size_t i = 0; inType == kPowerLogicGate && i < gDesign.mGates.size(); i++)
        if (wanted(gDesign.mGates[i].mName, gDesign.mGates[i].mSelected))
            items.push_back(objectFor(GATE, static_cast<int>(i)));
    for (size_t i = 0; inType == kPowerLogicNet && i < gDesign.mNets.size(); i++)
        if (wanted(gDesign.mNets[i].mName, gDesign.mNets[i].mSelected))
            items.push_back(objectFor(NET, static_cast<int>(i)));
    // Parts have no selection of their own and are passed as unselected, so a query for selected
    // parts comes back empty.
    for (size_t i = 0; inType == kPowerLogicPart && i < gDesign.mParts.size(); i++)
        if (wanted(gDesign.mParts[i].mName, false))
            items.push_back(objectFor(PART, static_cast<int>(i)));
    return newCollection(items);
}

// Marks or unmarks nets and gates of a type (every type: kPowerLogicAnyObject) and name.
void mark(int32_t inType, const std::string &inName, bool inOn) {
    // The call is logged as it was received, before it is applied, so a mark that hits nothing
    // also shows in the log. The new selection lives in memory; it reaches the fixture with the
    // next attribute write and is lost if the fixture is read again before that.
    fprintf(gLog, "mark %d %s %d\n", inType, inName.c_str(), inOn ? 1 : 0);
    auto hit = [&](int32_t inKind, const std::string &inObject) {
        return (inType == kPowerLogicAnyObject || inType == inKind) &&
               (inName.empty() || inName == inObject);
    };
    for (T_SimNet &net : gDesign.mNets)
        if (hit(kPowerLogicNet, net.mName))
            net.mSelected = inOn;
    for (T_SimGate &gate : gDesign.mGates)
        if (hit(kPowerLogicGate, gate.mName))
            gate.mSelected = inOn;
}

// Keeps the owner and the position in its attribute list. Attributes are appended but not removed,
// so the position stays right until the fixture is read again.
uint32_t attributeObject(const T_Object &inOwner, int inAttribute) {
    T_Object attribute(ATTRIBUTE);
    attribute.mIndex = inOwner.mIndex;
    attribute.mOfNet = inOwner.mOfNet;
    attribute.mAttribute = inAttribute;
    return newObject(attribute);
}

// The answer to one call: a value, or false for a member it does not have.
bool answer(uint32_t inHandle, int32_t inId, uint8_t inKind,
            const std::vector<T_PowerLogicValue> &inArguments, T_PowerLogicValue &outValue) {
    using V = T_PowerLogicValue;
    if (inHandle == 0 || inHandle > gObjects.size())
        return false;
    // This has to be a copy. Many of the answers below create objects, which can move gObjects in
    // memory and would leave a reference dangling.
    const T_Object object = gObjects[inHandle - 1];
    // An argument the client did not send reads as a default value, so the members below need no
    // check of the argument count.
    auto argument = [&](size_t i) { return i < inArguments.size() ? inArguments[i] : V(); };
    // Returning true without setting outValue means the member exists but has no value to give, as
    // for a log call or an index out of range. Returning false tells the client that there is no
    // such member.
    switch (object.mKind) {
    case APPLICATION:
        if (inId == PL_DEFAULT && inKind == PL_GET)
            outValue = V::Text("PowerLogic");
        else if (inId == PL_APP_PATH)
            outValue = V::Text("/opt/powerlogic/bin/powerlogic");
        else if (inId == PL_APP_ACTIVE_DOCUMENT)
            outValue = V::Object(objectFor(DOCUMENT, 0));
        else if (inId == PL_APP_VERSION_TEXT)
            outValue = V::Text("v5.0 (simulated)");
        else if (inId == PL_APP_STATUS_TEXT && inKind == PL_PUT)
            fprintf(gLog, "status %s\n", argument(0).mText.c_str());
        else if (inId == PL_APP_PROGRESS && inKind == PL_PUT)
            fprintf(gLog, "progress %d\n", argument(0).mNumber);
        else if (inId == PL_APP_VISIBLE && inKind == PL_PUT)
            fprintf(gLog, "visible %d\n", argument(0).mNumber);
        else if ((inId == PL_APP_BEGIN_JOB || inId == PL_APP_END_JOB) && inKind == PL_METHOD)
            fprintf(gLog, "call %d\n", inId);
        else
            return false;
        return true;
    case DOCUMENT: {
        std::vector<uint32_t> items;
        if (inId == PL_DOC_FULL_NAME) {
            outValue = V::Text(gDesign.mPath);
        } else if (inId == PL_DOC_VIEW) {
            outValue = V::Object(objectFor(VIEW, 0));
        } else if (inId == PL_DOC_NETS) {
            outValue = V::Object(queryObjects(kPowerLogicNet, "", false));
        } else if (inId == PL_DOC_GATES) {
            outValue = V::Object(queryObjects(kPowerLogicGate, "", false));
        } else if (inId == PL_DOC_QUERY && inKind == PL_METHOD) {
            outValue = V::Object(
                queryObjects(argument(0).mNumber, argument(1).mText, argument(2).mNumber != 0));
        } else if (inId == PL_DOC_SHEETS) {
            // The sheet's position goes into its object, because the sheet query further down
            // treats position 0 differently from the others.
            for (size_t i = 0; i < gDesign.mSheets.size(); i++)
                items.push_back(objectFor(SHEET, static_cast<int>(i)));
            outValue = V::Object(newCollection(items));
        } else if (inId == PL_DOC_MARK && inKind == PL_METHOD) {
            mark(argument(0).mNumber, argument(1).mText, argument(2).mNumber != 0);
        } else {
            return false;
        }
        return true;
    }
    case VIEW:
        if (inId != PL_VIEW_REFRESH && inId != PL_VIEW_SHOW_FOUND)
            return false;
        fprintf(gLog, "call %d\n", inId);
        return true;
    case SHEET:
        if (inId == PL_DEFAULT && inKind == PL_GET)
            outValue = V::Text(gDesign.mSheets[object.mIndex]);
        else if (inId == PL_SHEET_ACTIVATE && inKind == PL_METHOD)
            fprintf(gLog, "sheet %s\n", gDesign.mSheets[object.mIndex].c_str());
        else if (inId == PL_SHEET_QUERY && inKind == PL_METHOD)
            outValue =
                V::Object(object.mIndex == 0 ? queryObjects(argument(0).mNumber, argument(1).mText,
                                                            argument(2).mNumber != 0)
                                             : newCollection({}));
        else
            return false;
        return true;
    case COLLECTION:
        if (inId == PL_COLLECTION_COUNT)
            outValue = V::Long(static_cast<int32_t>(object.mItems.size()));
        else if (inId == PL_DEFAULT && argument(0).mKind == V::LONG) {
            // Clients count from 1. With two items, index 2 gives mItems[1], while 0 and 3 are
            // answered with a default value and still count as success. The items are handles
            // already, so no new object is made.
            int32_t index = argument(0).mNumber;
            if (index >= 1 && static_cast<size_t>(index) <= object.mItems.size())
                outValue = V::Object(object.mItems[index - 1]);
        } else
            return false;
        return true;
    case GATE: {
        const T_SimGate &gate = gDesign.mGates[object.mIndex];
        std::vector<uint32_t> items;
        if (inId == PL_DEFAULT)
            outValue = V::Text(gate.mName);
        else if (inId == PL_GATE_PART)
            outValue = V::Object(objectFor(PART, gate.mPart));
        else if (inId == PL_GATE_SELECTED)
            outValue = V::Boolean(gate.mSelected);
        else if (inId == PL_GATE_PINS) {
            // Pins are found by scanning the whole list for this gate's position, so they come in
            // the order of the fixture's pin lines.
            for (size_t i = 0; i < gDesign.mPins.size(); i++)
                if (gDesign.mPins[i].mGate == object.mIndex)
                    items.push_back(objectFor(PIN, static_cast<int>(i)));
            outValue = V::Object(newCollection(items));
        } else
            return false;
        return true;
    }
    case PART: {
        std::vector<uint32_t> items;
        if (inId == PL_DEFAULT)
            outValue = V::Text(gDesign.mParts[object.mIndex].mName);
        else if (inId == PL_PART_TYPE)
            outValue = V::Text(gDesign.mParts[object.mIndex].mType);
        else if (inId == PL_PART_ATTRIBUTES)
            outValue = V::Object(objectFor(ATTRIBUTES, object.mIndex));
        else if (inId == PL_PART_PINS) {
            // Matches on the part and not on its gates, so pins declared with "-" as their gate
            // are included.
            for (size_t i = 0; i < gDesign.mPins.size(); i++)
                if (gDesign.mPins[i].mPart == object.mIndex)
                    items.push_back(objectFor(PIN, static_cast<int>(i)));
            outValue = V::Object(newCollection(items));
        } else
            return false;
        return true;
    }
    case PIN: {
        const T_SimPin &pin = gDesign.mPins[object.mIndex];
        if (inId == PL_PIN_NUMBER)
            outValue = V::Long(pin.mNumber);
        else if (inId == PL_PIN_GATE)
            outValue = pin.mGate < 0 ? V() : V::Object(objectFor(GATE, pin.mGate));
        else if (inId == PL_PIN_NET)
            outValue = pin.mNet < 0 ? V() : V::Object(objectFor(NET, pin.mNet));
        else
            return false;
        return true;
    }
    case NET:
        if (inId == PL_DEFAULT)
            outValue = V::Text(gDesign.mNets[object.mIndex].mName);
        else if (inId == PL_NET_SELECTED)
            outValue = V::Boolean(gDesign.mNets[object.mIndex].mSelected);
        else if (inId == PL_NET_ATTRIBUTES) {
            // Built by hand because objectFor leaves mOfNet false, and the position would then be
            // looked up among the parts.
            T_Object attributes(ATTRIBUTES);
            attributes.mIndex = object.mIndex;
            attributes.mOfNet = true;
            outValue = V::Object(newObject(attributes));
        } else
            return false;
        return true;
    case ATTRIBUTES: {
        // Refers to the list in gDesign, not in gObjects, so it stays valid while attribute
        // objects are created below.
        std::vector<T_Attribute> &attributes = attributesOf(object);
        if (inId == PL_ATTRIBUTES_COUNT) {
            outValue = V::Long(static_cast<int32_t>(attributes.size()));
        } else if (inId == PL_DEFAULT && argument(0).mKind == V::TEXT) {
            // The kind of the argument selects the lookup: a text is compared with the names, a
            // number counts from 1. An unknown name leaves the default value and is still a
            // success, which lets a client test whether an attribute exists.
            for (size_t i = 0; i < attributes.size(); i++)
                if (attributes[i].mName == argument(0).mText)
                    outValue = V::Object(attributeObject(object, static_cast<int>(i)));
        } else if (inId == PL_DEFAULT && argument(0).mKind == V::LONG) {
            int32_t index = argument(0).mNumber;
            if (index >= 1 && static_cast<size_t>(index) <= attributes.size())
                outValue = V::Object(attributeObject(object, index - 1));
        } else if (inId == PL_ATTRIBUTES_SET && inKind == PL_METHOD) {
            // Setting changes the first attribute of that name or appends a new one, then saves at
            // once so that a test can read the result from the fixture.
            int found = findNamed(attributes, argument(0).mText);
            if (found < 0) {
                attributes.push_back({argument(0).mText, argument(1).mText});
                found = static_cast<int>(attributes.size()) - 1;
            }
            attributes[found].mValue = argument(1).mText;
            saveFixture();
            outValue = V::Object(attributeObject(object, found));
        } else if (inId == PL_ATTRIBUTES_ADD && inKind == PL_METHOD) {
            // Adding does not look for the name first, so a second attribute with the same name
            // can arise here, unlike with a set.
            attributes.push_back({argument(0).mText, argument(1).mText});
            saveFixture();
            outValue = V::Object(attributeObject(object, static_cast<int>(attributes.size()) - 1));
        } else {
            return false;
        }
        return true;
    }
    case ATTRIBUTE: {
        // A reference into the design, so the put below changes the attribute itself and the save
        // then writes the new value.
        T_Attribute &attribute = attributesOf(object)[object.mAttribute];
        if (inId == PL_ATTRIBUTE_NAME)
            outValue = V::Text(attribute.mName);
        else if (inId == PL_DEFAULT && inKind == PL_GET)
            outValue = V::Text(attribute.mValue);
        else if (inId == PL_DEFAULT && inKind == PL_PUT) {
            attribute.mValue = argument(0).mText;
            saveFixture();
        } else
            return false;
        return true;
    }
    }
    return false;
}

// Reads the fixture again when it changed on disk; the handles given out so far end with it.
void followFixture() {
    // A fixture that cannot be found at this moment, for instance while a test is replacing it,
    // counts as unchanged, and the design in memory goes on being served.
    struct stat state = {};
    if (stat(gFixture.c_str(), &state) != 0 || sameState(state, gFixtureState))
        return;
    // The loader fills gDesign directly and may stop halfway, so the old design is kept and put
    // back if the new text is bad.
    T_Design before = gDesign;
    gDesign = T_Design();
    std::string reason;
    if (!loadFixture(gFixture, reason)) {
        fprintf(stderr, "plsim: %s\n", reason.c_str());
        gDesign = before;
    }
    // Noted after a failed load too, so a bad fixture is reported once and not at every call. The
    // state was taken before reading, so a write during the load shows up as a change at the next
    // call.
    gFixtureState = state;
    // The old handles hold positions in the previous design. Handle 1 is the application again,
    // and the client has to fetch everything else anew from there.
    gObjects.assign(1, T_Object(APPLICATION));
}

std::string reply(const std::string &inRequest) {
    // Must come before the handle is used, since reading the fixture again resets the list that
    // handles point into.
    followFixture();
    T_WireReader reader{inRequest};
    uint8_t version = 0, request = 0, kind = 0;
    int32_t handle = 0, id = 0, count = 0;
    std::vector<T_PowerLogicValue> arguments;
    // The && chain reads the fields in their order on the wire and stops at the first that fails.
    // The count is limited to 0 to 15 before any argument is read, so a senseless count cannot
    // make the loop below run on.
    bool read = wire_GetByte(reader, version) && wire_GetByte(reader, request) &&
                wire_GetLong(reader, handle) && wire_GetLong(reader, id) &&
                wire_GetByte(reader, kind) && wire_GetLong(reader, count) && count >= 0 &&
                count < 16;
    for (int32_t i = 0; read && i < count; i++) {
        arguments.emplace_back();
        read = powerlogic_GetValue(reader, arguments.back());
    }
    std::string payload;
    T_PowerLogicValue value;
    // Bytes left over after the last argument make the request bad, as do another version or
    // request kind. In those cases answer is not called, so a bad request changes nothing in the
    // design.
    if (!read || !wire_AtEnd(reader) || version != kAutomationProtocol || request != kRequestCall)
        wire_PutLong(payload, kAutomationBadRequest);
    else if (!answer(static_cast<uint32_t>(handle), id, kind, arguments, value))
        wire_PutLong(payload, kAutomationNoMember);
    else
        wire_PutLong(payload, kAutomationOk);
    // A value follows the status in every reply, a default one if the call failed, so the client
    // can read all replies in the same way.
    powerlogic_PutValue(payload, value);
    // Flushed before the reply is sent, so a test that has its answer will find the matching log
    // lines in the file.
    fflush(gLog);
    return payload;
}

// Sets the flag and nothing more, because very little else may be done in a signal handler.
void onSignal(int) {
    gStop = 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: plsim <fixture> <log>\n");
        return 1;
    }
    gFixture = argv[1];
    std::string reason, path;
    // Taken before the load, so that a change made while the fixture is being read is noticed at
    // the first call.
    stat(gFixture.c_str(), &gFixtureState);
    if (!loadFixture(gFixture, reason) || !powerlogic_SocketPath(path, reason)) {
        fprintf(stderr, "plsim: %s\n", reason.c_str());
        return 1;
    }
    // Opened for appending, so the log of an earlier run with the same file is kept.
    gLog = fopen(argv[2], "a");
    int listening = platform_ListenUserSocket(path, 4, reason);
    if (gLog == nullptr || listening < 0) {
        fprintf(stderr, "plsim: %s\n", gLog == nullptr ? "cannot open the log" : reason.c_str());
        return 1;
    }
    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    while (!gStop) {
        pollfd wait = {listening, POLLIN, 0};
        // The timeout of 200 ms brings the loop back to gStop even if a signal arrives just before
        // poll starts waiting. An interrupted poll returns -1 and takes the same way.
        if (poll(&wait, 1, 200) <= 0)
            continue;
        int connection = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Handles belong to one connection; every client starts with the application alone as
        // handle 1. The design is not reset, so marks and attributes set by an earlier client
        // remain.
        gObjects.assign(1, T_Object(APPLICATION));
        std::string request;
        // The condition does all the work: check the peer, receive a request, answer it and send
        // the reply. The first step that fails ends the connection. Clients are served one after
        // another, and gStop is looked at again once the current one is done.
        while (platform_PeerIs(connection, getuid()) &&
               automation_ReceiveFrame(connection, request) &&
               automation_SendFrame(connection, reply(request))) {
        }
        close(connection);
    }
    close(listening);
    // Closing a socket does not remove its name from the file system, so the path is removed
    // separately.
    unlink(path.c_str());
    return 0;
}
