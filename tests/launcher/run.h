// Runs of the launcher on copies of the circuits in tests/circuits.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "launch.h"
#include "support/scratch.h"

// Runs of the circuits in tests/circuits, copied into a directory of the test's own, which is
// also the user's home.
class CircuitTest : public testing::Test {
protected:
    void SetUp() override {
        mDirectory = tempPath("");
        mkdir(mDirectory.c_str(), 0777);
        setenv("HOME", mDirectory.c_str(), 1);
        unsetenv("KORVA_USERLIB");
    }

    // Copies the file into the directory, or into its subdirectory when one is named.
    std::string copy(const std::string &inName, const std::string &inSubdirectory = "") {
        std::string source = std::string(getenv("KORVA_SOURCE_DIR")) + "/tests/circuits/" + inName;
        if (inSubdirectory.empty())
            return write(inName, readFile(source));
        mkdir((mDirectory + "/" + inSubdirectory).c_str(), 0777);
        return write(inSubdirectory + "/" + inName, readFile(source));
    }

    std::string write(const std::string &inName, const std::string &inText) {
        std::string path = mDirectory + "/" + inName;
        writeFile(path, inText);
        return path;
    }

    std::string mDirectory;
};
