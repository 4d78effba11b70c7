// Scratch directories, small files and environment variables for tests.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

#include <gtest/gtest.h>

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = testing::TempDir() + "korva_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr)
            ADD_FAILURE() << "no scratch directory";
        mPath = name.data();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::string &path() const { return mPath; }
    std::string operator/(const std::string &inName) const { return mPath + "/" + inName; }

private:
    std::string mPath;
};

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

// Sets a file's access and modification times.
inline void setFileTime(const std::string &inPath, time_t inTime) {
    struct utimbuf times = {inTime, inTime};
    ASSERT_EQ(utime(inPath.c_str(), &times), 0) << inPath;
}

// A file's modification time; -1 when it does not exist.
inline time_t fileTime(const std::string &inPath) {
    struct stat status = {};
    return stat(inPath.c_str(), &status) == 0 ? status.st_mtime : -1;
}

inline std::string workingDir() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

inline bool pathExists(const std::string &inPath) {
    return std::filesystem::exists(inPath);
}

// Sets (or, with no value, removes) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char *inName, const std::optional<std::string> &inValue) : mName(inName) {
        if (const char *old = getenv(inName))
            mOld = old;
        if (inValue)
            setenv(inName, inValue->c_str(), 1);
        else
            unsetenv(inName);
    }
    ~ScopedEnv() {
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

// The same text with every line feed written as carriage return and line feed.
inline std::string withCrLf(const std::string &inText) {
    std::string result;
    for (char character : inText) {
        if (character == '\n')
            result += '\r';
        result += character;
    }
    return result;
}
