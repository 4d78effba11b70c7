// The registration words of korva_ole's command line.
#include <gtest/gtest.h>

#include "hosts/ole/command_line.h"

namespace {

TEST(OleCommandLine, OnlyTheWholeRestAfterADashIsARegistrationWord) {
    struct {
        const char *line;
        T_OleStart start;
    } cases[] = {
        {"korva_ole -RegServer", OLE_REGISTER},
        {"korva_ole -regserver", OLE_REGISTER},
        {"/opt/korva-5.5/bin/korva_ole -UNREGSERVER", OLE_UNREGISTER},
        {"korva_ole -UnregServer", OLE_UNREGISTER},
        // The rest after the first mark is more than the word, after the second it is none.
        {"korva_ole -RegServer -x", OLE_SERVE},
        {"korva_ole -RegServer circuit.cir", OLE_SERVE},
        // A word starting with "/" is a path.
        {"korva_ole /RegServer", OLE_SERVE},
        {"korva_ole --RegServer", OLE_REGISTER},
        {"korva_ole -RegServe", OLE_SERVE},
        {"korva_ole", OLE_SERVE},
        {"korva_ole -x -RegServer", OLE_REGISTER},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ole_RegistrationWord(c.line), c.start) << c.line;
}

} // namespace
