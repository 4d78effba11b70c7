// The link to PowerLogic: its members are called by dispatch identifier over the automation
// wire's framing, on the user's socket "powerlogic", which stands for the running object.
//
// Request payload: the protocol version (1 byte), 'C', the object's handle (4 bytes), the
// DISPID (4 bytes), the invoke kind (1 byte: 'G' property get, 'P' property put, 'M' method),
// the argument count (4 bytes), then the arguments as values.
// Reply payload: the HRESULT (4 bytes), then the result as a value.
// A value is its kind (1 byte) and its contents: 'E' empty; 'T' a text; 'L' a 4-byte number;
// 'I' a 2-byte number; 'B' a boolean (1 byte); 'O' an object's handle (4 bytes, never 0).
// The application's handle is 1; every other handle comes from a reply and lives as long as
// the connection.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

constexpr uint32_t kPowerLogicApplication = 1;

enum T_PowerLogicInvoke : uint8_t {
    PL_GET = 'G',
    PL_PUT = 'P',
    PL_METHOD = 'M',
};

struct T_PowerLogicValue {
    enum T_Kind : uint8_t {
        EMPTY = 'E',
        TEXT = 'T',
        LONG = 'L',
        SHORT = 'I',
        BOOLEAN = 'B',
        OBJECT = 'O',
    };
    T_Kind mKind = EMPTY;
    std::string mText;
    int32_t mNumber = 0; // LONG, SHORT, BOOLEAN (0 or 1) and OBJECT (the handle)

    static T_PowerLogicValue Text(const std::string &inText);
    static T_PowerLogicValue Long(int32_t inNumber);
    static T_PowerLogicValue Short(int16_t inNumber);
    static T_PowerLogicValue Boolean(bool inValue);
    static T_PowerLogicValue Object(uint32_t inHandle);
    bool IsEmpty() const { return mKind == EMPTY; }
};

void powerlogic_PutValue(std::string &ioPayload, const T_PowerLogicValue &inValue);
bool powerlogic_GetValue(struct T_WireReader &ioReader, T_PowerLogicValue &outValue);

// The socket's path; false with the reason when the runtime directory is not the user's own.
bool powerlogic_SocketPath(std::string &outPath, std::string &outReason);

// A failed call: the peer went away, refused the request or answered with an error.
class PowerLogicFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The client side: one connection to the running PowerLogic.
struct T_PowerLogic {
    int mSocket = -1;
};

// False with the reason when no PowerLogic runs or it cannot be reached.
bool powerlogic_Attach(T_PowerLogic &outLink, std::string &outReason);
void powerlogic_Detach(T_PowerLogic &ioLink);

// Calls a member; throws PowerLogicFailure.
T_PowerLogicValue powerlogic_Invoke(const T_PowerLogic &inLink, uint32_t inObject,
                                    int32_t inDispatchId, T_PowerLogicInvoke inKind,
                                    const std::vector<T_PowerLogicValue> &inArguments = {});

// The usual shapes of a call. A text, number or boolean getter throws when the answer has
// another kind; an object getter gives 0 for an empty answer.
std::string powerlogic_GetText(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId,
                               const std::vector<T_PowerLogicValue> &inArguments = {});
int32_t powerlogic_GetNumber(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId);
bool powerlogic_GetBoolean(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId);
uint32_t powerlogic_GetObject(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId,
                              const std::vector<T_PowerLogicValue> &inArguments = {});
uint32_t powerlogic_CallForObject(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId,
                                  const std::vector<T_PowerLogicValue> &inArguments);
void powerlogic_Put(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId,
                    const T_PowerLogicValue &inValue);
void powerlogic_Call(const T_PowerLogic &inLink, uint32_t inObject, int32_t inId);

// A collection's item at a position from 1 (0 for an empty item).
uint32_t powerlogic_Item(const T_PowerLogic &inLink, uint32_t inCollection, int32_t inIndex);
// Every item of a collection; false when the collection is empty or an item cannot be had.
bool powerlogic_Items(const T_PowerLogic &inLink, uint32_t inCollection,
                      std::vector<uint32_t> &outItems);

// A file of the design: its path with the extension of its file-name part replaced (or added).
std::string powerlogic_DesignFile(const std::string &inDesign, const char *inExtension);

// PowerLogic's dispatch identifiers, by the object they belong to.
enum T_PowerLogicMember : int32_t {
    PL_DEFAULT = 0, // application name, item by index or name, names, attribute value
    PL_APP_PATH = 10003,
    PL_APP_VISIBLE = 10004,
    PL_APP_ACTIVE_DOCUMENT = 10005,
    PL_APP_STATUS_TEXT = 10009,
    PL_APP_VERSION_TEXT = 10010,
    PL_APP_PROGRESS = 10011,
    PL_APP_BEGIN_JOB = 10507, // before a job or a cross-probing command
    PL_APP_END_JOB = 10508,   // and after it
    PL_DOC_FULL_NAME = 11003,
    PL_DOC_VIEW = 11006,
    PL_DOC_SHEETS = 11008,
    PL_DOC_NETS = 11012,
    PL_DOC_GATES = 11013,
    PL_DOC_QUERY = 11504,
    PL_DOC_MARK = 11508, // object type, name, flag: (un)marks them as selected
    PL_VIEW_REFRESH = 12500,
    PL_VIEW_SHOW_FOUND = 12502,
    PL_PART_TYPE = 15003,
    PL_PART_ATTRIBUTES = 15004,
    PL_PART_PINS = 15006,
    PL_GATE_PART = 16003,
    PL_GATE_PINS = 16005,
    PL_GATE_SELECTED = 16006,
    PL_NET_SELECTED = 17006,
    PL_NET_ATTRIBUTES = 17008,
    PL_PIN_NUMBER = 18004,
    PL_PIN_GATE = 18005,
    PL_PIN_NET = 18006,
    PL_COLLECTION_COUNT = 19003,
    PL_ATTRIBUTE_NAME = 20001,
    PL_ATTRIBUTES_COUNT = 21003,
    PL_ATTRIBUTES_ADD = 21500,
    PL_ATTRIBUTES_SET = 21501, // name, value: the attribute given the value, added when missing
    PL_SHEET_ACTIVATE = 22500,
    PL_SHEET_QUERY = 22504, // object type, name, selected-only flag
};

// Object types of the document's query.
constexpr int32_t kPowerLogicPart = 1;
constexpr int32_t kPowerLogicNet = 2;
constexpr int32_t kPowerLogicGate = 4;
// Every kind of object, for unmarking all of them.
constexpr int32_t kPowerLogicAnyObject = 9999;
