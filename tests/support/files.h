// Small file helpers shared by the test suites.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// A path in the test's temporary directory, unique to the running test.
inline std::string tempPath(const std::string &inSuffix) {
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    for (char &character : name)
        if (character == '/')
            character = '_';
    return testing::TempDir() + "korva_" + name + inSuffix;
}

inline std::string readFile(const std::string &inPath) {
    std::ifstream stream(inPath, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline void writeFile(const std::string &inPath, const std::string &inText) {
    std::ofstream stream(inPath, std::ios::binary);
    stream << inText;
}

} // namespace testfiles
