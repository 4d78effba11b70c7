// A loaded design tree over settings that name its attributes: the fixture of the look-up,
// template and walk tests.
#pragma once

#include <filesystem>
#include <string>

#include "design_tree.h"
#include "environment_settings.h"
#include "kit_fixture.h"
#include "tree_fixture.h"
#include "tree_records.h"

class LoadedTree : public testing::Test {
protected:
    // The settings of ecs.ini, then the tree of the description.
    void load(const std::string &inEcs, const std::string &inDescription) {
        std::filesystem::create_directories(mEnvironment.path("root/config"));
        writeFile(mEnvironment.path("root/config/ecs.ini"), inEcs);
        mEnvironment.writeRegistry("Root=" + mEnvironment.path("root") + "\n");
        LoadEnvironmentSettings(nullptr);
        std::vector<uint8_t> image = BuildTreeImage(inDescription);
        std::string reason;
        ASSERT_TRUE(LoadDesignTreeImage(image.data(), image.size(), reason)) << reason;
        gInstancePath.clear();
    }
    void TearDown() override {
        FreeDesignTree();
        gInstancePath.clear();
    }
    // The instance of that name among the children of a descriptor (the top by default).
    T_TreeHandle child(const char *inName, T_TreeHandle inDescriptor = kTopDescriptor) {
        for (T_TreeHandle instance = FirstChildInstance(inDescriptor); instance != 0;
             instance = NextInstance(instance))
            if (std::string(LocalInstanceName(instance)) == inName)
                return instance;
        ADD_FAILURE() << "no instance " << inName;
        return 0;
    }
    T_TreeHandle net(const char *inName, T_TreeHandle inDescriptor = kTopDescriptor) {
        for (T_TreeHandle handle = FirstNetOf(inDescriptor); handle != 0; handle = NextNet(handle))
            if (std::string(LocalNetName(handle)) == inName)
                return handle;
        ADD_FAILURE() << "no net " << inName;
        return 0;
    }

    KitEnvironment mEnvironment;
};

// TOP holds U1 and U3 (both MID) and R7; MID holds U2 (LEAF); LEAF holds R5 and R6.
constexpr const char *kHierarchy = R"(
block TOP
  net N1
  net VCC global
  inst U1 MID number 10
    pin A N1
  inst U3 MID number 30
    pin A -
  inst R7 RES number 7
    pin P N1
  table PINS
    row KEY TYPE VALUE
    row R7 resistor 1k
    row U9 - 2k
block MID
  net A external
  net N1
  port A
  inst U2 LEAF number 2
    attr 5@U1 in-U1
    attr 5 plain
    pin X A
block LEAF
  net X external
  net N1
  port X
    attr 4 port-value
    attr 6
  inst R5 RES number 5
    pin P N1
  inst R6 RES
    pin P X
      attr 4
      attr 6 pin-value
block RES
  attr 7 type-value
  port P
)";
