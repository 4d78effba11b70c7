// A session as the compiler program makes it (the pool installed, the console catalogue), for
// the tests that build trees through its factory.
#pragma once

#include <gtest/gtest.h>

#include "verilog_compiler/front_end/messages.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/tree.h"

class TreeTest : public testing::Test {
protected:
    void SetUp() override {
        mSession = new V2K_Session(nullptr, nullptr, nullptr, true);
        mSession->replaceMessages(new VERILOG_ConsoleCatalogue());
    }
    void TearDown() override { delete mSession; }

    V2K_NodeFactory &factory() { return *mSession->factory(); }
    V2K_Id *id(const char *inName) { return factory().createId(inName); }

    V2K_Session *mSession = nullptr;
};
