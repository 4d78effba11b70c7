#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "analysis_fixture.h"
#include "vhdl_analyser/semantics_sm/inspect.h"

namespace {

// The browser on nodes built by code in package P, reading its commands from the text. (Nodes of
// the unit under analysis are not in loaded pages: references to them show as unreachable.)
class BrowserTest : public AnalysisTest {
protected:
    std::string browse(vifNode inRoot, const std::string &inCommands) {
        std::istringstream input(inCommands);
        std::streambuf *saved = std::cin.rdbuf(input.rdbuf());
        std::string text = reported([&] {
            try {
                browser_Walk(inRoot);
            } catch (const T_FileAbort &) {
            }
            fflush(stdout);
        });
        std::cin.rdbuf(saved);
        return text;
    }
};

TEST_F(BrowserTest, LongKindNamesAreCutWithAStar) {
    begin();
    vifNode call = vif_AllocPermanentNode(va_func_call);
    vifNode association = vif_AllocPermanentNode(va_complete_association_of_formal);
    vifList associations = kVifEmptyList;
    vif_Append(associations, va_complete_association_of_formal, association);
    vifSet_has_assoc_s(call, associations);
    std::string text = browse(call, "2 1\nq\n");
    std::string address = std::to_string(association);
    const std::string rule66 = std::string(66, '-') + "\n";
    EXPECT_NE(text.find(" 2  |complete_association_of_form*" + address + "\n" + rule66),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" 1  |List of complete_association*"), std::string::npos) << text;
    // Nothing numbered 9 here: the listing stays, and a quit ends the walk.
    EXPECT_NE(browse(call, "9\nq\n").find("0  > 0  > "), std::string::npos);
}

} // namespace
