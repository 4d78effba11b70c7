// Ties the elements of the block's ports to kernel signals by the names of the lines on them: a
// scalar line "x" on block "dut" to the signal "dut.x", a vector line "d[3:0]" to d[0] up to
// d[3]; then decides from the signals' kind and the port's data type what the port's values
// must be.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "hosts/simulink/block.h"

namespace {

enum T_TypeClass { CLASS_REAL, CLASS_INTEGER, CLASS_BOOLEAN, CLASS_USER };

T_TypeClass typeClass(int32_t inDataType) {
    switch (inDataType) {
    case SFUN_DOUBLE:
    case SFUN_SINGLE:
        return CLASS_REAL;
    case SFUN_INT8:
    case SFUN_UINT8:
    case SFUN_INT16:
    case SFUN_UINT16:
    case SFUN_INT32:
    case SFUN_UINT32:
        return CLASS_INTEGER;
    case SFUN_BOOLEAN:
        return CLASS_BOOLEAN;
    default:
        return CLASS_USER;
    }
}

// What the port's data type is on the port's kind of signal: accepted, accepted with a warning
// (and the checks of the values that cross), or refused.
struct T_KindRule {
    const char *mWarning; // what follows "<Type class> <direction> port<n>"; null: no warning
    bool mLogicOnly;
    bool mIntegerOnly;
};

constexpr T_KindRule kAccepted = {nullptr, false, false};

// The rules of the signal kinds by type class (real, integer, boolean); false for a kind no
// port connects to. A user-defined type is refused on every kind.
bool kindRule(int32_t inKind, T_TypeClass inClass, T_KindRule *outRule) {
    static const struct {
        int32_t mKind;
        T_KindRule mRules[3];
    } kRules[] = {
        {KIND_ANALOG, {kAccepted, kAccepted, kAccepted}},
        {KIND_VERILOG,
         {{" is map on VERILOG. Only logic value (0.0 or 1.0) is allowed", true, true},
          {" is map on VERILOG type. Only logic value (0 or 1) is allowed", true, false},
          kAccepted}},
        {KIND_STD_LOGIC,
         {{" is map on STD_LOGIC type. Only logic value (0.0 or 1.0) is allowed", true, true},
          {" is map on STD_LOGIC type. Only logic value (0 or 1) is allowed", true, false},
          kAccepted}},
        {KIND_ENUMERATED,
         {{" is map on VHDL enumerate type. Possible errors", false, true},
          {" is map on VHDL enumerate type. Possible errors", false, false},
          {" is map on VHDL enumerate type. Possible errors", false, false}}},
        {KIND_INTEGER,
         {{" is map on VHDL integer type. Only integer value are allowed", false, true},
          kAccepted,
          kAccepted}},
        {KIND_REAL,
         {kAccepted,
          {" is map on VHDL real type", false, false},
          {" is map on VHDL real type", false, false}}},
    };
    for (const auto &entry : kRules)
        if (entry.mKind == inKind) {
            if (inClass != CLASS_USER)
                *outRule = entry.mRules[inClass];
            return true;
        }
    return false;
}

// A bound of "[left:right]": an integer that fits 32 bits, read from the text; null when none.
const char *readBound(const char *inText, int32_t *outBound) {
    char *end = nullptr;
    errno = 0;
    long value = strtol(inText, &end, 10);
    if (end == inText || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return nullptr;
    *outBound = static_cast<int32_t>(value);
    return end;
}

// "[left:right]" at the text; false when it is not there.
bool readRange(const char *inText, int32_t *outLeft, int32_t *outRight) {
    const char *at = inText + 1;
    at = readBound(at, outLeft);
    if (at == nullptr || *at != ':')
        return false;
    at = readBound(at + 1, outRight);
    return at != nullptr && *at == ']';
}

// The kernel names of the port's elements and its display name from the line's name.
bool nameElements(T_BlockRecord &ioRecord, T_PortMap &ioPort, const std::string &inLineName) {
    const char *direction = block_DirectionWord(ioPort.mDirection);
    const std::string blockName = ioRecord.mPath.substr(ioRecord.mPath.rfind('/') + 1);
    if (ioPort.mWidth < 2) {
        if (inLineName.empty()) {
            block_Error(ioRecord, "Unamed %s port%d. Mapping failed.", direction, ioPort.mPort);
            return false;
        }
        ioPort.mDisplayName = blockName + "." + inLineName;
        for (T_PortElement &element : ioPort.mElements)
            element.mKernelName = ioPort.mDisplayName;
        return true;
    }
    size_t bracket = inLineName.find('[');
    if (bracket == std::string::npos) {
        block_Error(ioRecord, "%s port %d mapping failed. A vector name is expected", direction,
                    ioPort.mPort);
        return false;
    }
    int32_t left = 0;
    int32_t right = 0;
    if (!readRange(inLineName.c_str() + bracket, &left, &right)) {
        block_Error(ioRecord, "%s port %d mapping failed. Check the name of the vector", direction,
                    ioPort.mPort);
        return false;
    }
    const std::string base = inLineName.substr(0, bracket);
    ioPort.mDisplayName = blockName + "." + base;
    const int64_t size = std::abs(int64_t{left} - right) + 1;
    if (size != ioPort.mWidth) {
        block_Error(ioRecord,
                    "%s port %d mapping failed. Vector size %lld does not match with port width %d",
                    direction, ioPort.mPort, static_cast<long long>(size), ioPort.mWidth);
        return false;
    }
    if (base.empty()) {
        block_Error(ioRecord, "Unamed %s port%d. Mapping failed.", direction, ioPort.mPort);
        return false;
    }
    // Element 0 is the right-hand bound.
    for (int32_t i = 0; i < ioPort.mWidth; i++) {
        const int64_t bit = left > right ? int64_t{right} + i : int64_t{right} - i;
        ioPort.mElements[static_cast<size_t>(i)].mKernelName =
            base + "[" + std::to_string(bit) + "]";
    }
    return true;
}

// The signal of each element and the kind they share.
bool findSignals(T_BlockRecord &ioRecord, T_PortMap &ioPort) {
    const T_KernelEntryTable &kernel = ioRecord.mKernel;
    const char *direction = block_DirectionWord(ioPort.mDirection);
    for (T_PortElement &element : ioPort.mElements) {
        const char *name = element.mKernelName.c_str();
        int32_t kind = KIND_ANALOG;
        element.mSignal = kernel.mGetLogicSignalIndex(name);
        if (element.mSignal >= 0) {
            kind = kernel.mGetLogicSignalType(element.mSignal);
        } else {
            element.mSignal = kernel.mGetAnalogNodeIndex(name);
            if (element.mSignal < 0) {
                block_Error(ioRecord, "Signal %s not found. Unable to intialize %s port%d", name,
                            direction, ioPort.mPort);
                return false;
            }
        }
        // The values of a port cross by one kind of signal.
        if (ioPort.mKind != KIND_NONE && kind != ioPort.mKind) {
            block_Error(ioRecord,
                        "%s port %d mapping failed. Signal %s is not of the kind of the port's "
                        "other signals",
                        direction, ioPort.mPort, name);
            return false;
        }
        ioPort.mKind = kind;
    }
    return true;
}

bool checkKind(T_BlockRecord &ioRecord, T_PortMap &ioPort) {
    const char *direction = block_DirectionWord(ioPort.mDirection);
    const T_TypeClass type = typeClass(ioPort.mDataType);
    T_KindRule rule = kAccepted;
    if (!kindRule(ioPort.mKind, type, &rule)) {
        block_Error(ioRecord,
                    "Unable to map %s %s port%d on %s signal. This type of connection is not "
                    "allowed",
                    ioRecord.mPath.c_str(), direction, ioPort.mPort, ioPort.mDisplayName.c_str());
        return false;
    }
    // Values of a type of its own cannot be read or written.
    if (type == CLASS_USER) {
        block_Error(ioRecord, ioPort.mKind == KIND_VERILOG
                                  ? "User data types not supported by KORVA S-Function"
                                  : "User data types not supported for KORVA signal connection");
        return false;
    }
    static const char *const kClassWords[] = {"Real", "Integer", "Boolean"};
    if (rule.mWarning != nullptr)
        block_Warning(ioRecord, "%s %s port%d%s", kClassWords[type], direction, ioPort.mPort,
                      rule.mWarning);
    ioPort.mLogicOnly = rule.mLogicOnly;
    ioPort.mIntegerOnly = rule.mIntegerOnly;
    return true;
}

// What an input element's values go to: the node's voltage source, or the signal's driver.
bool findTargets(T_BlockRecord &ioRecord, T_PortMap &ioPort) {
    const T_KernelEntryTable &kernel = ioRecord.mKernel;
    for (T_PortElement &element : ioPort.mElements) {
        if (ioPort.mKind == KIND_ANALOG) {
            const std::string source = "V" + element.mKernelName;
            element.mSource = kernel.mGetVIndex(source.c_str());
            if (element.mSource < 0) {
                block_Error(ioRecord, "Unable to intialize %s port%d. Voltage source %s not found",
                            "input", ioPort.mPort, source.c_str());
                return false;
            }
        } else {
            element.mDriver = kernel.mGetLogicDriverIndex(element.mSignal);
            if (element.mDriver == nullptr) {
                block_Error(ioRecord,
                            "Unable to intialize %s port%d. Check if the reg %s has been defined",
                            "input", ioPort.mPort, element.mKernelName.c_str());
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::vector<std::string> ports_ReadNames(T_SfunBlock *inBlock, const std::string &inBlockPath,
                                         int16_t inDirection) {
    std::vector<std::string> names;
    for (int32_t port = 0; port < inBlock->mPortCount[inDirection]; port++) {
        const char *name =
            inBlock->mHost->mGetLineName(inBlock, inBlockPath.c_str(), inDirection, port);
        names.emplace_back(name != nullptr ? name : "");
        if (names.back().size() > kLineNameLength)
            names.back().resize(kLineNameLength);
    }
    return names;
}

bool ports_Map(T_BlockRecord &ioRecord, T_PortMap &ioPort, const std::string &inLineName) {
    try {
        ioPort.mElements.assign(static_cast<size_t>(std::max(ioPort.mWidth, 0)), T_PortElement{});
    } catch (const std::bad_alloc &) {
        block_Error(ioRecord, "Memory allocation failed during port mapping");
        return false;
    }
    if (!nameElements(ioRecord, ioPort, inLineName) || !findSignals(ioRecord, ioPort) ||
        !checkKind(ioRecord, ioPort))
        return false;
    return ioPort.mDirection != SFUN_INPUT || findTargets(ioRecord, ioPort);
}
