// The logic history of a transient run by the batch launcher: the binary history of the saved
// signals, its text form and the signals' values in the operating-point file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "run.h"

namespace {

// One record of the binary history: its time and the (name, low, high) of every entry.
struct Record {
    double mTime;
    std::vector<std::string> mEntries;
};

int32_t int32At(const std::string &inData, size_t &ioAt) {
    uint32_t value = 0;
    for (int i = 0; i < 4; i++)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(inData.at(ioAt + i))) << (8 * i);
    ioAt += 4;
    return static_cast<int32_t>(value);
}

// The header's names and the records, each entry written as "name=low,high".
std::vector<Record> readHistory(const std::string &inData, std::vector<std::string> &outNames) {
    size_t at = 0;
    std::map<int32_t, std::string> names;
    for (int32_t i = int32At(inData, at); i > 0; i--) {
        int32_t index = int32At(inData, at);
        int32_t length = int32At(inData, at);
        names[index] = inData.substr(at, length - 1);
        outNames.push_back(names[index]);
        at += length;
    }
    std::vector<Record> records;
    while (at < inData.size()) {
        Record record{};
        memcpy(&record.mTime, inData.data() + at, sizeof record.mTime);
        at += 8;
        for (;;) {
            int32_t index = int32At(inData, at);
            int32_t low = int32At(inData, at);
            int32_t high = int32At(inData, at);
            if (low == -9 && high == 9)
                break;
            record.mEntries.push_back(names.at(index) + "=" + std::to_string(low) + "," +
                                      std::to_string(high));
        }
        records.push_back(record);
    }
    return records;
}

class LogicHistory : public CircuitTest {};

TEST_F(LogicHistory, StimulusChangesAreRecordedAndWrittenAsText) {
    std::string netlist = copy("logic_history.cir");
    T_Run run = runLauncher(mDirectory, {"-b", "-t", netlist});
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    // The block assigns a line's signals from the last to the first: B enters the table first.
    std::vector<std::string> names;
    std::vector<Record> records = readHistory(readFile(mDirectory + "/logic_history.bhf"), names);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "A"}));
    // Stimulus blocks drive with supply strength.
    const std::string low = "=-8,-8";
    const std::string high = "=8,8";
    const std::vector<Record> expected = {{0.0, {"B" + high, "A" + low}},
                                          {10e-9, {"A" + high}},
                                          {20e-9, {"B" + low}},
                                          {30e-9, {"A" + low}},
                                          {50e-9, {"B" + low, "A" + low}}};
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); i++) {
        EXPECT_NEAR(records[i].mTime, expected[i].mTime, 1e-15) << i;
        EXPECT_EQ(records[i].mEntries, expected[i].mEntries) << i;
    }

    EXPECT_EQ(readFile(mDirectory + "/logic_history.his"), "0 50             2\n"
                                                           "B A\n\n\n"
                                                           "0 0 1 1 0\n"
                                                           "10 1 1\n"
                                                           "20 0 0\n"
                                                           "30 1 0\n"
                                                           "50 0 0 1 0\n");
    std::string op = readFile(mDirectory + "/logic_history.op");
    size_t listing = op.find("Logic signals:\n\n");
    ASSERT_NE(listing, std::string::npos) << op;
    EXPECT_NE(op.find("    A                    = 0\n", listing), std::string::npos) << op;
    EXPECT_NE(op.find("    B                    = 1\n", listing), std::string::npos) << op;
}

} // namespace
