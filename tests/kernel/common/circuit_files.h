// A circuit as a load leaves it while its netlist is read: the database created, the netlist
// "circuit.cir" in a scratch directory that is the working directory, its output directory
// made and its dependency file named.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/common/circuit_fixture.h"
#include "kernel/compiled/libcatalog.h"
#include "support/scratch.h"
#include "support/session.h"

class CircuitFilesTest : public CircuitTest {
protected:
    void SetUp() override {
        CircuitTest::SetUp();
        mOldDir = workingDir();
        writeFile(netlist(), "* circuit\n");
        setLoadedCircuit(netlist().c_str());
        std::filesystem::create_directory(outputDir());
        snprintf(gSession.mDependency, sizeof gSession.mDependency, "%s",
                 (outputDir() + "/circuit.dep").c_str());
        ASSERT_EQ(chdir(mDir.path().c_str()), 0);
    }

    void TearDown() override {
        EXPECT_EQ(chdir(mOldDir.c_str()), 0);
        catalog_FreeLibraryList();
        gSession.mDependency[0] = '\0';
        setLoadedCircuit(nullptr);
        CircuitTest::TearDown();
    }

    std::string netlist() const { return mDir / "circuit.cir"; }
    std::string outputDir() const { return mDir / "circuit-korva"; }

    // Writes a file below the scratch directory (subdirectories made as needed); its path.
    std::string file(const std::string &inName, const std::string &inText) const {
        std::string path = mDir / inName;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFile(path, inText);
        return path;
    }

    ScratchDir mDir;
    std::string mOldDir;
};
