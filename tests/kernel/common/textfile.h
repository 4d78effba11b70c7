// Small text files for reader tests, written into the test's temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

inline std::string testTempPath(const std::string &inSuffix) {
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "korva_" + info->test_suite_name() + "_" + info->name() + inSuffix;
}

inline void writeTextFile(const std::string &inPath, const std::string &inText) {
    std::ofstream stream(inPath, std::ios::binary);
    stream << inText;
}

inline std::string readTextFile(const std::string &inPath) {
    std::ifstream stream(inPath, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The same text with every line feed written as carriage return and line feed.
inline std::string withCrLf(const std::string &inText) {
    std::string result;
    for (char c : inText) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}
