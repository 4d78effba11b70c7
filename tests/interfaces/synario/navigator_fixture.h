// An environment of the test's own (bus, named objects, product registry with the tests'
// Hierarchy Navigator in its bin directory) in which the Navigator serves a tree.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "kit_fixture.h"

class NavigatorTest : public testing::Test {
protected:
    NavigatorTest() {
        std::filesystem::create_directories(mEnvironment.path("root/bin"));
        std::filesystem::create_directories(mEnvironment.path("root/config"));
        std::filesystem::create_symlink(STUB_NAVIGATOR, mEnvironment.path("root/bin/HierNav"));
        mEnvironment.writeRegistry("Root=" + mEnvironment.path("root") + "\n");
    }

    // The Navigator serves the tree of the description.
    void serveTree(const std::string &inDescription) {
        writeFile(mEnvironment.path("navigator.tree"), inDescription);
        set("KORVA_TEST_NAVIGATOR_TREE", mEnvironment.path("navigator.tree"));
    }
    // The Navigator serves these bytes as the tree.
    void serveImage(const std::vector<uint8_t> &inImage) {
        writeFile(mEnvironment.path("navigator.image"),
                  std::string(inImage.begin(), inImage.end()));
        set("KORVA_TEST_NAVIGATOR_IMAGE", mEnvironment.path("navigator.image"));
    }
    void set(const char *inName, const std::string &inValue) {
        mSettings.push_back(std::make_unique<ScopedEnv>(inName, inValue));
    }
    std::string navigatorLog() const { return readFile(mEnvironment.path("navigator.log")); }

    RuntimeDir mRuntime;
    KitEnvironment mEnvironment;
    // Named objects apart from every other test's, in this process too.
    ScopedEnv mNamespace{"KORVA_IPC_NAMESPACE",
                         "test-" + std::to_string(getpid()) + "-" + std::to_string(sCount++)};
    ScopedEnv mWhat{"KORVA_TEST_NAVIGATOR", std::string("register:0")};
    ScopedEnv mLog{"KORVA_TEST_NAVIGATOR_LOG", mEnvironment.path("navigator.log")};
    std::vector<std::unique_ptr<ScopedEnv>> mSettings;

private:
    static inline int sCount = 0;
};
