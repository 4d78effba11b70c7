/*
 * Feeds netlist lines through netlist_SplitLine and then zline_ReadWords, which needs the word
 * array and count that the splitter fills. The outcome becomes a single string, either a
 * fixed-format summary of the filled T_ZLine or the first line of the captured message. Accepted
 * and refused lines can therefore share one table and one comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/common/device_fixture.h"
#include "kernel/core/text.h"
#include "kernel/devices/zline.h"

namespace {

// The parts of a read line as one text: "in: A B | out: Y Q/I R/ZS=1K,1P | par: 1 2 | str: S |
// model: M", or the first line of the refusal.
std::string readLine(const std::string &inLine) {
    // Declared outside the lambda so that the free() below it releases the word array on the early
    // returns too; freeing a null pointer is harmless.
    T_NetlistWord *words = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    std::string text;
    auto [out, err] = captured([&] {
        if (netlist_SplitLine(inLine.c_str(), 0, &words, &capacity, &count) != 1)
            return;
        T_ZLine line = {};
        if (!zline_ReadWords(inLine.c_str(), words, count, &line))
            return;
        // Text is set only once both calls have answered success, so an empty text afterwards
        // means that the line was refused.
        text = "in:";
        for (const std::string &net : line.mInputs)
            text += " " + net;
        text += " | out:";
        for (const T_ZLineOutput &output : line.mOutputs) {
            text += " " + output.mNet + (output.mCurrent ? "/I" : "");
            if (output.mImpedance)
                text +=
                    "/ZS=" + output.mSeriesR + (output.mShuntC.empty() ? "" : "," + output.mShuntC);
        }
        // The flag, not the vector's size, decides whether the group shows, so a line without PAR(
        // gives no "par:" part at all.
        if (line.mHasParams) {
            text += " | par:";
            for (const std::string &value : line.mParams)
                text += " " + value;
        }
        if (line.mHasStrings) {
            text += " | str:";
            for (const std::string &value : line.mStrings)
                text += " " + value;
        }
        text += " | model: " + line.mModel;
    });
    free(words);
    // Error output goes first, so its first line is the one compared even when something was also
    // printed to standard output.
    std::string messages = err + out;
    const std::string prefix = "ERROR: ";
    if (messages.rfind(prefix, 0) == 0)
        messages.erase(0, prefix.size());
    return text.empty() ? messages.substr(0, messages.find('\n')) : text;
}

TEST(ZLine, ReadsEachPartOrNamesWhatIsWrong) {
    // An empty IN( ) or OUT( ) is accepted and leaves its label bare, while a lower-case f in
    // STRPAR( comes back as F.
    const struct {
        const char *mLine;
        const char *mRead;
    } kCases[] = {
        {"Z1 IN( A B ) OUT( Y ) M", "in: A B | out: Y | model: M"},
        {"Z1 IN( ) OUT( ) M", "in: | out: | model: M"},
        {"Z1 IN( A ) OUT( Q/I R/ZS=1K,1P S/I/ZS=2K ) PAR( 1 1K ) STRPAR( f ) M",
         "in: A | out: Q/I R/ZS=1K,1P S/I/ZS=2K | par: 1 1K | str: F | model: M"},
        {"Z1 IN( A ) OUT( Y ) STRPAR( X ) M", "in: A | out: Y | str: X | model: M"},
        {"Z1 IN( A ) OUT( Y ) PAR( )", "type name (last word) is missing or incorrect..."},
        {"Z1", "type name (last word) is missing or incorrect..."},
        {"Z1 ( A ) OUT( Y ) M", "IN( keyword expected..."},
        {"Z1 IN( M", "closing parenthesis expected to indicate end of IN( section..."},
        {"Z1 IN( A B M", "output connections list is missing..."},
        {"Z1 IN( A ) Y M", "OUT( keyword expected..."},
        {"Z1 IN( A ) OUT( Y M", "closing parenthesis expected to indicate end of OUT( section..."},
        {"Z1 IN( A ) OUT( Y/Q ) M", "unable to parse 'Y/Q'"},
        {"Z1 IN( A ) OUT( Y/ZS= ) M", "unable to parse 'Y/ZS='"},
        {"Z1 IN( A ) OUT( /I ) M", "unable to parse '/I'"},
        {"Z1 IN( A ) OUT( Y ) PAR( 1 M",
         "closing parenthesis expected to indicate end of PAR( section..."},
        {"Z1 IN( A ) OUT( Y ) STRPAR( S M",
         "closing parenthesis expected to indicate end of STRPAR( section..."},
        {"Z1 IN( A ) OUT( Y ) PAR( 1 ) EXTRA M",
         "type name (last word) is missing or incorrect..."},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(readLine(c.mLine), c.mRead) << c.mLine;
}

} // namespace
