// korva_ole's side of a call, on the kernel of libkorva.so: the adapters against their
// exports, and the conventions of texts, sizes, handles and results around them.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "hosts/automation/calls.h"
#include "hosts/automation/methods.h"
#include "hosts/automation/wire.h"
#include "hosts/ole/adapters.h"
#include "hosts/ole/server.h"
#include "korva_api.h"
#include "support/captured.h"
#include "support/scratch.h"

namespace {

// The letters the export of a row must take, by the row's direction and kind.
std::string expectedLetters(const T_AutomationParameter &inParameter) {
    // Whatever is not an input, the result included, counts as an output here.
    bool in = inParameter.mDirection == PARAMETER_IN;
    switch (inParameter.mKind) {
    case KIND_SHORT:
        // A 16-bit value may reach a 32-bit parameter.
        return in ? "sl" : "S";
    case KIND_LONG:
        return in ? "l" : "L";
    case KIND_DOUBLE:
    case KIND_DOUBLES:
        return in ? "d" : "D";
    case KIND_BYTE:
        return "b";
    case KIND_TEXT:
        return in ? "t" : "T";
    case KIND_HANDLE:
        return "h";
    }
    // Reached by a kind without a case above. No letter is found in an empty string, so such a row
    // fails the test.
    return "";
}

TEST(OleAdapters, EveryRowAgreesWithItsExport) {
    for (int32_t m = 0; m < automation_MethodCount(); m++) {
        const T_AutomationMethod &method = automation_Methods()[m];
        std::string signature = automation_ExportSignature(method);
        // A signature is the argument letters, a colon and one result letter: "sl:d" splits into
        // "sl" and 'd'.
        size_t colon = signature.find(':');
        std::string arguments = signature.substr(0, colon);
        char result = signature[colon + 1];
        int32_t passed = method.mCount;
        if (passed > 0 && method.mParameters[passed - 1].mDirection == PARAMETER_RESULT) {
            // The export returns this value and does not take it as an argument. With three
            // parameters passed drops from 3 to 2, which is also the index of the result's row.
            passed--;
            T_ParameterKind kind = method.mParameters[passed].mKind;
            // Any kind other than text and double must come back as a 16-bit or 32-bit integer.
            std::string allowed = kind == KIND_TEXT ? "tT" : kind == KIND_DOUBLE ? "d" : "sl";
            EXPECT_NE(allowed.find(result), std::string::npos) << method.mName << " " << signature;
        }
        // Has to stop the test, since the loop below indexes arguments by parameter.
        ASSERT_EQ(arguments.size(), static_cast<size_t>(passed))
            << method.mName << " " << signature;
        for (int32_t i = 0; i < passed; i++)
            EXPECT_NE(
                expectedLetters(method.mParameters[i]).find(arguments[static_cast<size_t>(i)]),
                std::string::npos)
                << method.mName << " parameter " << method.mParameters[i].mName << " " << signature;
    }
}

// One kernel context for the cases of the fixture.
class OleServer : public testing::Test {
protected:
    void SetUp() override { mContext = KORVA_InitPraxo(0); }
    void TearDown() override {
        KORVA_FinalizePraxo(mContext);
        // Outputs that were refused are still null, which free ignores.
        for (char *text : mTexts)
            free(text);
    }

    // A call by name through the request and reply the wire carries.
    int32_t call(const char *inName, std::vector<KorvaAutomationValue> &ioValues) {
        const T_AutomationMethod *method = automation_FindMethod(inName);
        EXPECT_NE(method, nullptr) << inName;
        if (method == nullptr)
            return -1;
        // Callers may list fewer values than the method has parameters. The extra element keeps
        // data() pointing at real storage for a method with none.
        ioValues.resize(static_cast<size_t>(method->mCount) + 1);
        // No socket is involved: the request is answered in this process, and automation_TakeReply
        // then writes the outputs through the pointers in ioValues. What it returns is the status
        // of the call, separate from the method's own result parameter.
        std::string reply = automation_Reply(automation_CallRequest(*method, ioValues.data()));
        return automation_TakeReply(*method, reply, ioValues.data());
    }

    // A text output's variable, freed at the end.
    char **text() {
        // Null at the start lets a test tell an output left alone from one that was filled with an
        // empty text.
        mTexts.push_back(nullptr);
        return &mTexts.back();
    }

    std::string loadRc(const char *inExtra = "") {
        // inExtra lands between the elements and .TRAN, so it must bring its own line end. The
        // transient runs to 1u, the 1e-6 that GetTransientDuration is checked for.
        std::string netlist = mScratch / "rc.cir";
        writeFile(netlist, std::string("* rc\nV1 IN 0 1\nR1 IN OUT 1k\nC1 OUT 0 1n\n") + inExtra +
                               ".TRAN 10n 1u\n.END\n");
        int16_t loaded = -1;
        std::vector<KorvaAutomationValue> values = {automation_TextValue(nullptr),
                                                    automation_OutputValue(&loaded)};
        // Points into netlist, which has to outlive the call.
        values[0].mText = netlist.c_str();
        EXPECT_EQ(call("LoadCircuit", values), 0);
        EXPECT_EQ(loaded, 1);
        return netlist;
    }

    void *mContext = nullptr;
    ScratchDir mScratch;
    // A deque: the variables stay where they are as more are added.
    std::deque<char *> mTexts;
};

TEST_F(OleServer, GetVersionStringFillsTheTextWithinTheSizeGiven) {
    char **version = text();
    int16_t result = -1;
    // Size 4 is exactly "5.5" with its terminating zero.
    std::vector<KorvaAutomationValue> values = {automation_TextOutputValue(version),
                                                automation_ShortValue(4),
                                                automation_OutputValue(&result)};
    ASSERT_EQ(call("GetVersionString", values), 0);
    ASSERT_NE(*version, nullptr);
    EXPECT_STREQ(*version, "5.5");
    EXPECT_EQ(result, 1);
    // Sizes the buffers cannot hold are refused before the kernel is called.
    for (int16_t size : {1025, 2000, -1}) {
        char **refused = text();
        result = -1;
        values = {automation_TextOutputValue(refused), automation_ShortValue(size),
                  automation_OutputValue(&result)};
        // The refusal shows in the status of the call; text and result keep their starting values.
        EXPECT_EQ(call("GetVersionString", values), 1) << size;
        EXPECT_EQ(*refused, nullptr);
        EXPECT_EQ(result, -1);
    }
}

TEST_F(OleServer, AnInputTextThatDoesNotConvertLeavesTheCircuitAlone) {
    std::string longPath = mScratch / std::string(2000, 'x');
    // Three ways to fail: bytes that are not UTF-8, a path of more than 2000 characters, and a
    // zero inside the text. The length 7 keeps what follows that zero.
    for (const std::string &path :
         {std::string("/tmp/\xE9t\xE9.cir"), longPath, std::string("a\0b.cir", 7)}) {
        int16_t loaded = -7;
        // The path travels in the request below, so its place here stays null; the list serves to
        // take the reply.
        std::vector<KorvaAutomationValue> values = {automation_TextValue(nullptr),
                                                    automation_OutputValue(&loaded)};
        std::string request;
        // The embedded zero must cross the wire: the request is built by hand.
        wire_PutByte(request, kAutomationProtocol);
        wire_PutByte(request, kRequestCall);
        // After the protocol and kind bytes come the dispid and then the inputs; the result
        // parameter adds nothing to a request.
        wire_PutLong(request, automation_FindMethod("LoadCircuit")->mDispid);
        wire_PutText(request, path);
        std::string reply = automation_Reply(request);
        EXPECT_EQ(automation_TakeReply(*automation_FindMethod("LoadCircuit"), reply, values.data()),
                  1);
        EXPECT_EQ(loaded, -7);
    }
    int16_t loaded = -1;
    std::vector<KorvaAutomationValue> values = {automation_OutputValue(&loaded)};
    // Asked once after all three attempts, so a circuit loaded by any of them would show.
    ASSERT_EQ(call("IsCircuitLoaded", values), 0);
    EXPECT_EQ(loaded, 0);
}

TEST_F(OleServer, TextsOfMessagesArePrintedAsData) {
    // Used as a format, this text would have %d and %s replaced by arguments that do not exist.
    std::vector<KorvaAutomationValue> values = {automation_TextValue("100%d done %s")};
    auto [out, err] = captured([&] { EXPECT_EQ(call("Message", values), 0); });
    EXPECT_NE((out + err).find("100%d done %s"), std::string::npos) << out << err;
}

TEST_F(OleServer, ATypedWarningOutsideTheClassesIsOfClassNine) {
    // Class 9 (MISC) silenced: a warning of that class is not written.
    loadRc(".OPTIONS NOWARN=MISC\n");
    // 12 and -3 lie outside the classes, are taken as 9 and so are silenced like 9 itself. Type 6
    // is written, which shows that NOWARN has not silenced everything.
    struct {
        int16_t type;
        int16_t written;
    } cases[] = {{12, 0}, {-3, 0}, {9, 0}, {6, 1}};
    for (const auto &c : cases) {
        int16_t written = -1;
        std::vector<KorvaAutomationValue> values = {automation_ShortValue(c.type),
                                                    automation_TextValue("x"),
                                                    automation_OutputValue(&written)};
        captured([&] { EXPECT_EQ(call("TypedWarning", values), 0); });
        EXPECT_EQ(written, c.written) << c.type;
    }
}

TEST_F(OleServer, HandlesFromAClientAreRefusedWithoutCallingTheKernel) {
    for (const char *name :
         {"ScheduleLogicDriverInteger", "ScheduleLogicDriverReal", "ScheduleLogicDriverIntegerAbs",
          "ScheduleLogicDriverRealAbs", "FreeLibrary"}) {
        const T_AutomationMethod *method = automation_FindMethod(name);
        std::vector<KorvaAutomationValue> values(static_cast<size_t>(method->mCount) + 1);
        int16_t result = 77;
        // A made-up number that no earlier call handed out as a handle.
        values[0].mLong = 0x1234;
        // The result is the last parameter, at mCount - 1; the element after it is the spare one.
        values[static_cast<size_t>(method->mCount) - 1].mOut = &result;
        // The call itself succeeds and the refusal is the method's result: 77 must become 0.
        EXPECT_EQ(call(name, values), 0) << name;
        EXPECT_EQ(result, 0) << name;
    }
    std::vector<KorvaAutomationValue> values = {automation_LongValue(0x1234),
                                                automation_TextValue("entry")};
    // No output variable is supplied, so the status alone is checked.
    EXPECT_EQ(call("GetProcAddress", values), 0);
}

TEST_F(OleServer, TextResultsComeBackWhole) {
    char **name = text();
    std::vector<KorvaAutomationValue> values = {automation_LongValue(0),
                                                automation_TextOutputValue(name)};
    ASSERT_EQ(call("GetSignalAt", values), 0);
    // With no circuit loaded the name is empty, yet it must arrive as an allocated empty text and
    // not as null.
    ASSERT_NE(*name, nullptr);
    EXPECT_STREQ(*name, "");
    char **digits = text();
    char **result = text();
    values = {automation_DoubleValue(1500.0), automation_TextOutputValue(digits),
              automation_ShortValue(3), automation_TextOutputValue(result)};
    ASSERT_EQ(call("ConvertE3toK", values), 0);
    ASSERT_NE(*digits, nullptr);
    ASSERT_NE(*result, nullptr);
    // Without this, two empty texts would satisfy the comparison below.
    EXPECT_STRNE(*digits, "");
    EXPECT_STREQ(*digits, *result);
}

TEST_F(OleServer, ALoadedCircuitAnswersItsQueries) {
    loadRc();
    int32_t index = -1;
    // The netlist spells the node OUT, so the lookup has to ignore case.
    std::vector<KorvaAutomationValue> values = {automation_TextValue("out"),
                                                automation_OutputValue(&index)};
    ASSERT_EQ(call("GetAnalogNodeIndex", values), 0);
    EXPECT_GT(index, 0);
    double duration = 0.0;
    values = {automation_OutputValue(&duration)};
    ASSERT_EQ(call("GetTransientDuration", values), 0);
    EXPECT_DOUBLE_EQ(duration, 1e-6);
    char **path = text();
    int16_t result = -1;
    values = {automation_TextOutputValue(path), automation_OutputValue(&result)};
    ASSERT_EQ(call("GetCircuitPath", values), 0);
    // Here 0 accompanies a filled text, while GetVersionString gives 1 for one.
    EXPECT_EQ(result, 0);
    ASSERT_NE(*path, nullptr);
    EXPECT_NE(std::string(*path).find(mScratch.path()), std::string::npos) << *path;
}

TEST(OleRequests, NamesDescriptionAndBadRequests) {
    struct {
        // Explicit lengths keep the zero bytes. The literals are split after \x01 because C is a
        // hex digit and would join the escape. F3 is 243, one past the last dispid; the last bad
        // request is 1 + 1 + 4 bytes followed by the 8 letters of "trailing".
        std::string request;
        int32_t result;
    } cases[] = {
        {automation_NameRequest("getversion"), kAutomationOk},
        {automation_NameRequest("NoSuchMethod"), kAutomationUnknownName},
        {std::string("\x02N", 2), kAutomationBadRequest},
        {std::string("\x01X", 2), kAutomationBadRequest},
        {std::string("\x01"
                     "C\xF3\x00\x00\x00",
                     6),
         kAutomationNoMember},
        {std::string("\x01"
                     "C\x00\x00\x00\x00trailing",
                     14),
         kAutomationBadRequest},
        {automation_DescribeRequest(), kAutomationOk},
    };
    for (const auto &c : cases) {
        std::string reply = automation_Reply(c.request);
        T_WireReader reader{reply};
        // A value none of the cases expects. Refusals too must begin with a result code.
        int32_t result = 12345;
        ASSERT_TRUE(wire_GetLong(reader, result));
        EXPECT_EQ(result, c.result) << testing::PrintToString(c.request);
    }
    std::string reply = automation_Reply(automation_DescribeRequest());
    T_WireReader reader{reply};
    int32_t result = 0;
    int16_t major = 0;
    int16_t minor = 0;
    int32_t count = 0;
    // The fields follow each other without names, so they must be read in this order; && keeps it.
    ASSERT_TRUE(wire_GetLong(reader, result) && wire_GetShort(reader, major) &&
                wire_GetShort(reader, minor) && wire_GetLong(reader, count));
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 5);
    EXPECT_EQ(count, 243);
}

TEST(OleServe, APeerOfAnotherUserIsRefusedWithoutAReply) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // Sent before serving: both ends belong to this thread, and the request must already be
    // waiting in the socket.
    ASSERT_TRUE(automation_SendFrame(ends[0], automation_NameRequest("GetVersion")));
    // The peer is this process, so a user id one higher makes it a stranger.
    EXPECT_FALSE(automation_Serve(ends[1], getuid() + 1));
    char byte;
    // -1 means that nothing is waiting; a closed connection would give 0 instead.
    EXPECT_EQ(recv(ends[0], &byte, 1, MSG_DONTWAIT), -1);
    // The same request from the user's own program is answered.
    EXPECT_TRUE(automation_Serve(ends[1], getuid()));
    // One request was sent in all. The refusal left it unread, so the second serve could answer
    // it.
    std::string reply;
    ASSERT_TRUE(automation_ReceiveFrame(ends[0], reply));
    T_WireReader reader{reply};
    int32_t result = -1;
    int32_t dispid = -1;
    EXPECT_TRUE(wire_GetLong(reader, result) && wire_GetLong(reader, dispid));
    EXPECT_EQ(result, kAutomationOk);
    // GetVersion is the first row of the table.
    EXPECT_EQ(dispid, 0);
    // A peer that leaves ends its connection.
    close(ends[0]);
    // With the other end closed the read meets an end of file, which is reported as false so that
    // a serving loop can stop.
    EXPECT_FALSE(automation_Serve(ends[1], getuid()));
    close(ends[1]);
}

} // namespace
