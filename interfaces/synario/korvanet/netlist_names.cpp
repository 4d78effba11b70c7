/*
 * Splits bus names into base and index, gathers the bits into port, signal and pin-to-net lists,
 * and visits pins in connection order. The parsers follow the bracket style in gNetlistText, and
 * the lists built on them keep each bit as a separate full name when gWriterOptions.mFlatBusses is
 * set. Range helpers treat -1 as the mark of a scalar or of a range not yet begun. Unconnected
 * names draw on a counter in gNetlistText that runs on from call to call.
 */
#include "netlist_names.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "design_values.h"
#include "netlist_text.h"
#include "netlister_options.h"

namespace {

char openingBracket() {
    switch (gNetlistText.mBracketStyle) {
    case BRACKETS_SQUARE:
        return '[';
    case BRACKETS_PARENTHESES:
        return '(';
    case BRACKETS_BRACES:
        return '{';
    case BRACKETS_ANGLE:
        return '<';
    case BRACKETS_NONE:
        break;
    }
    // No bracket style means no bus names: splitAtBracket then fails and each name counts as a
    // scalar.
    return '\0';
}

// A signed decimal number as the C library's "%d" conversion reads it (blanks before it
// skipped); false when none is there or it does not fit.
bool readNumber(const char *&ioText, int &outNumber) {
    char *end = nullptr;
    errno = 0;
    long number = strtol(ioText, &end, 10);
    if (end == ioText || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    // The text pointer moves past the number only on success, so the caller can go on reading from
    // there, as ParseBusRange does for the colon.
    ioText = end;
    outNumber = static_cast<int>(number);
    return true;
}

// The base before the opening bracket and the text after the bracket: the name's head as the
// bus formats read it. Only what follows the numbers is left unchecked.
bool splitAtBracket(const std::string &inName, std::string &outBase, const char *&outRest) {
    char bracket = openingBracket();
    size_t at = bracket == '\0' ? std::string::npos : inName.find(bracket);
    // A name that begins with the bracket has no base and is not taken as a bus.
    if (at == std::string::npos || at == 0)
        return false;
    outBase = inName.substr(0, at);
    // Points into inName's own characters, so it holds only while that string lives unchanged.
    outRest = inName.c_str() + at + 1;
    return true;
}

bool globalNet(T_TreeHandle inNet) {
    return NetLocExtGbl(inNet) == 2;
}

void mergeBit(std::vector<T_PortEntry> &ioList, const std::string &inName, T_TreeHandle inPin,
              T_TreeHandle inNet) {
    std::string base;
    int index = -1;
    // Flat busses and names without an index get an entry of their own, with no search for an
    // equal name.
    if (gWriterOptions.mFlatBusses || !ParseBusBit(inName, base, index)) {
        ioList.push_back({inName, -1, -1, inPin, inNet});
        return;
    }
    // A later bit only widens the range; the entry keeps the pin and net of the first bit met.
    // D[0], D[1] and D[2] leave one entry D with 0 and 2.
    for (T_PortEntry &entry : ioList) {
        if (entry.mName == base) {
            ExtendRange(entry, index);
            return;
        }
    }
    ioList.push_back({base, index, index, inPin, inNet});
}

// The order of a pin that has one; orders that are not numbers count as 0.
int pinOrder(const std::string &inValue) {
    const char *text = inValue.c_str();
    int order = 0;
    return readNumber(text, order) ? order : 0;
}

} // namespace

bool ParseBusRange(const std::string &inName, std::string &outBase, int &outFirst, int &outLast) {
    std::string base;
    const char *rest = nullptr;
    int first = 0;
    int last = 0;
    // "D[7:0]" gives D, 7 and 0. "D[7]" stops at the missing colon and fails. The parts are read
    // into locals, so a failure leaves no half-read result in the outputs.
    if (splitAtBracket(inName, base, rest) && readNumber(rest, first) && *rest++ == ':' &&
        readNumber(rest, last)) {
        outBase = base;
        outFirst = first;
        outLast = last;
        return true;
    }
    outBase = inName;
    outFirst = -1;
    outLast = -1;
    return false;
}

bool ParseBusBit(const std::string &inName, std::string &outBase, int &outIndex) {
    std::string base;
    const char *rest = nullptr;
    int index = 0;
    // Reading ends after the first number, so "D[7:0]" succeeds here with index 7.
    if (splitAtBracket(inName, base, rest) && readNumber(rest, index)) {
        outBase = base;
        outIndex = index;
        return true;
    }
    outBase = inName;
    outIndex = -1;
    return false;
}

void GeneratePort(std::vector<T_PortEntry> &ioList, T_TreeHandle inPin, int inPortNameAttribute) {
    if (GlobalPin(inPin))
        return;
    std::string name = PinValue(inPin, inPortNameAttribute);
    mergeBit(ioList, IsSet(name) ? name : PinNameOf(inPin), inPin, 0);
}

void CollectNet(std::vector<T_PortEntry> &ioList, T_TreeHandle inNet, bool inIncludeExternal) {
    // NetLocExtGbl gives 2 for a global net and 1 for an external one.
    if (globalNet(inNet) || (NetLocExtGbl(inNet) == 1 && !inIncludeExternal))
        return;
    mergeBit(ioList, NetNameOf(inNet), 0, inNet);
}

T_TreeHandle ConnectedNet(T_TreeHandle inPin) {
    T_TreeHandle net = NetContainingPin(inPin);
    // The test for 0 comes first, so FindNetRoot is not called for an open pin.
    return net != 0 && gWriterOptions.mFlatNetlist ? FindNetRoot(net) : net;
}

void GetPinNetList(std::vector<T_PinNetEntry> &ioList, T_TreeHandle inPin) {
    if (GlobalPin(inPin))
        return;
    T_TreeHandle net = ConnectedNet(inPin);
    if (net == 0)
        return;
    std::string pinName = PinNameOf(inPin);
    std::string netName = NetNameOf(net);
    if (gWriterOptions.mFlatBusses) {
        ioList.push_back({pinName, netName, -1, -1, inPin, net});
        return;
    }
    T_PinNetEntry entry{"", "", -1, -1, inPin, net};
    // The results need no check: on failure the parser stores the whole name and -1, which is the
    // form of a scalar. Pin and net are split separately, so a scalar pin may sit on a bus bit.
    ParseBusBit(pinName, entry.mPinBase, entry.mPinIndex);
    ParseBusBit(netName, entry.mNetBase, entry.mNetIndex);
    ioList.push_back(entry);
}

void ExtendRange(T_PortEntry &ioEntry, int inIndex) {
    // A single index has no direction yet; the second one sets it. Bits 7 then 4 give 7:4, after
    // which 0 gives 7:0 and 9 gives 9:0. Bits 3 then 5 give 3:5, and 1 makes it 1:5. An index
    // inside the range changes nothing, and bits never met in between are not recorded.
    if (ioEntry.mFirst == ioEntry.mLast) {
        ioEntry.mLast = inIndex;
    } else if (ioEntry.mFirst > ioEntry.mLast) {
        if (inIndex > ioEntry.mFirst)
            ioEntry.mFirst = inIndex;
        else if (inIndex < ioEntry.mLast)
            ioEntry.mLast = inIndex;
    } else {
        if (inIndex < ioEntry.mFirst)
            ioEntry.mFirst = inIndex;
        else if (inIndex > ioEntry.mLast)
            ioEntry.mLast = inIndex;
    }
}

bool ContinuesRange(int inFirst, int inLast, int inIndex) {
    // Scalars carry -1 and cannot start or continue a range; this also stops -1 from passing as
    // the neighbour of 0.
    if (inFirst < 0 || inIndex < 0)
        return false;
    if (inFirst == inLast)
        return inIndex == inFirst + 1 || inIndex == inFirst - 1;
    // Only the last end can grow: 4:6 accepts 7 but not 3, and 7:5 accepts 4 but not 8.
    if (inFirst < inLast)
        return inIndex == inLast + 1;
    return inIndex == inLast - 1;
}

void ExtendContiguous(int inIndex, int &ioFirst, int &ioLast) {
    // The first index opens the range at both ends.
    if (ioFirst == -1 || ioLast == -1) {
        ioFirst = inIndex;
        ioLast = inIndex;
    } else if (ioFirst == ioLast) {
        ioLast = inIndex;
    } else if (ioFirst > ioLast) {
        // Unlike ContinuesRange, either end may grow: 7:4 becomes 8:4 with 8 and 7:3 with 3, while
        // 1 leaves it alone.
        if (inIndex == ioFirst + 1)
            ioFirst = inIndex;
        else if (inIndex == ioLast - 1)
            ioLast = inIndex;
    } else {
        if (inIndex == ioFirst - 1)
            ioFirst = inIndex;
        else if (inIndex == ioLast + 1)
            ioLast = inIndex;
    }
}

void WritePinsInOrder(T_TreeHandle inInstance, int inOrderAttribute,
                      const std::function<void(T_TreeHandle inPin)> &inWritePin) {
    // Without a pin of order "0" the attribute is ignored altogether, and all pins are written as
    // they come.
    bool ordered = FindPinWithAttribute(inInstance, inOrderAttribute, "0") != 0;
    // The pins that are not global, with their orders (-1 when unordered).
    std::vector<std::pair<T_TreeHandle, int>> pins;
    int highest = 0;
    bool unordered = false;
    for (T_TreeHandle pin = FirstPinOf(inInstance); pin != 0; pin = NextPin(pin)) {
        std::string order = ordered ? PinValue(pin, inOrderAttribute) : "";
        int value = IsSet(order) ? pinOrder(order) : -1;
        // Global pins count towards the highest order although they are not written.
        if (value > highest)
            highest = value;
        if (GlobalPin(pin))
            continue;
        pins.emplace_back(pin, value);
        unordered = unordered || value == -1;
    }
    if (!ordered) {
        for (const auto &[pin, order] : pins)
            inWritePin(pin);
        return;
    }
    for (long long k = 0; k <= highest;) {
        // Starts one past the highest order, so the loop ends when no larger order is found. The
        // wider type keeps this sum from overflowing when an order is INT_MAX.
        long long next = highest + 1LL;
        for (const auto &[pin, order] : pins) {
            if (order == -1)
                ReportError("missing order for pin %s", PinNameOf(pin).c_str());
            else if (order == k)
                inWritePin(pin);
            else if (order > k && order < next)
                next = order;
        }
        // Orders no pin has are passed over, unless an unordered pin is reported at each.
        k = unordered ? k + 1 : next;
    }
}

std::string NewUnconnectedName() {
    // The search for a net of that name starts from the top and leaves no instance path.
    SaveInstancePath();
    std::string name;
    // The counter rises before each try and is kept, so a number is not offered twice. After 4,
    // with a net named NC5 in the design, the result is NC6.
    do
        name = "NC" + std::to_string(++gNetlistText.mLastUnconnected);
    while (FindNetNamed(name.c_str()) != 0);
    // Must follow the search on every way out, or names read afterwards would carry the wrong
    // instance path.
    RestoreInstancePath();
    return name;
}

std::string ApplyNameCase(const std::string &inName) {
    // Any setting other than 'L' or 'U' returns the name unchanged. The casts to unsigned char are
    // needed because tolower and toupper are undefined for negative values other than EOF.
    std::string name = inName;
    if (gWriterOptions.mNameCase == 'L')
        for (char &character : name)
            character = static_cast<char>(tolower(static_cast<unsigned char>(character)));
    else if (gWriterOptions.mNameCase == 'U')
        for (char &character : name)
            character = static_cast<char>(toupper(static_cast<unsigned char>(character)));
    return name;
}
