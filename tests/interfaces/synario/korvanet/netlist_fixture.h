// A design tree, the environment's settings and an option file, ready for the netlister's
// writers, and the text they write.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "cell_languages.h"
#include "design_values.h"
#include "netlist_text.h"
#include "netlister_options.h"
#include "platform/profile.h"
#include "tree_fixture_kit.h"

// Settings shared by the writers' tests: two global nets and square bus brackets.
constexpr const char *kNetlistSettings = "[Controls]\nGlobalNets=VCC GND\nRetainParentheses=[\n";

class NetlistTree : public LoadedTree {
protected:
    void prepare(const std::string &inTree, const std::string &inOptions,
                 const std::string &inSettings = kNetlistSettings) {
        load(inSettings, inTree);
        gOptionFile = mEnvironment.path("korvanet.ini");
        writeFile(gOptionFile, inOptions);
        ReadWriterOptions();
        std::string settings = mEnvironment.path("root/config/ecs.ini");
        ReadAttributeNumbers("", settings);
        char brackets[256];
        platform_GetProfileString("Controls", "RetainParentheses", "", brackets, sizeof brackets,
                                  settings.c_str());
        gNetlistText.mBracketStyle = BracketStyleFromText(brackets);
    }
    void TearDown() override {
        LoadedTree::TearDown();
        gOptionFile = "korvanet.ini";
        gWriterOptions = T_WriterOptions();
        gAttributeNumbers = T_AttributeNumbers();
        gNetlistText = T_NetlistText();
        gWriterState = T_WriterState();
    }
    // What the action writes on a netlist text started afresh.
    static std::string written(const std::function<void()> &inWrite) {
        char *buffer = nullptr;
        size_t size = 0;
        FILE *file = open_memstream(&buffer, &size);
        OpenNetlistText(file);
        inWrite();
        fclose(file);
        std::string text(buffer, size);
        free(buffer);
        gNetlistText.mFile = nullptr;
        return text;
    }
};
