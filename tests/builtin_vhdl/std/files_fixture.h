// What the tests of VHDL files and STD.TEXTIO share: a directory of their own for the files they
// write, the bytes of a file, and the text of a LINE.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime_fixture.h"
#include "std_textio.hpp"

// The positions of FILE_OPEN_KIND.
constexpr long kRead = 0, kWrite = 1, kAppend = 2;

class FilesTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        mDirectory = std::filesystem::temp_directory_path() /
                     ("korva_vhdl_files_" + std::to_string(getpid()) + "_" +
                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mDirectory);
        std::filesystem::create_directories(mDirectory);
    }
    void TearDown() override {
        std::filesystem::remove_all(mDirectory);
        RuntimeTest::TearDown();
    }

    // A path in the test's directory, as a VHDL STRING would name it.
    std::string path(const std::string &inName) const { return (mDirectory / inName).string(); }
    // A file of the test's directory with these bytes.
    std::string withBytes(const std::string &inName, const std::string &inBytes) const {
        std::ofstream(path(inName), std::ios::binary) << inBytes;
        return path(inName);
    }
    static std::string bytesOf(const std::string &inPath) {
        std::ifstream file(inPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path mDirectory;
};

// The text of a line, "<null>" for a null line.
inline std::string lineText(const STD::TEXTIO_LINE &inLine) {
    if (inLine == nullptr)
        return "<null>";
    std::string text;
    for (int64_t p = 0; p < inLine->LENGTH(); p++)
        text += static_cast<char>(static_cast<long>(inLine->mArray[p]));
    return text;
}

// A new line holding the text, as READLINE leaves one.
inline STD::TEXTIO_LINE lineOf(const std::string &inText) {
    auto *string = new STD::STANDARD_STRING(1L, static_cast<long>(inText.size()), true);
    for (size_t p = 0; p < inText.size(); p++)
        string->mArray[p] = inText[p];
    return STD::TEXTIO_LINE(string);
}
