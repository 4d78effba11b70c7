#include <gtest/gtest.h>

#include <string>

#include "kernel/compiled/libcatalog.h"
#include "kernel/core/model.h"
#include "kernel/netlist/encipher.h"
#include "kernel/netlist/library.h"
#include "model_fixture.h"

namespace {

// Models that no card of the circuit defines come from the model libraries.
class LibraryModels : public ModelTest {
protected:
    void TearDown() override {
        catalog_FreeCircuitLibraryList();
        ModelTest::TearDown();
    }

    // Catalogues the files written to the library directory.
    void catalogue() { catalog_CatalogDirectory(mLibraries.path().c_str(), CATALOG_CIRCUIT); }

    // The model of an instance of R1; the output of both channels in outOutput.
    static T_DeviceModelEntry *find(const char *inName, std::string &outOutput) {
        T_DeviceModelEntry *entry = nullptr;
        auto [out, err] = captured([&] {
            entry = model_Find(&gCircuit.mModels, DEVICE_R, nullptr, inName, "R1", kNoGeometry,
                               kNoGeometry);
        });
        outOutput = out + err;
        return entry;
    }

    ScratchDir mLibraries;
};

TEST_F(LibraryModels, EveryCardOfAModelFileIsRegistered) {
    const std::string path = mLibraries / "rlib.mdl";
    writeFile(path, "* resistor models\n.MODEL RLIB R RSH=50\n.MODEL RLIB2 R RSH=70\n");
    catalogue();
    std::string output;
    T_DeviceModelEntry *entry = find("rlib", output);
    ASSERT_NE(entry, nullptr) << output;
    EXPECT_STREQ(entry->mName, "RLIB");
    EXPECT_NE(output.find("Processing library file: " + path + " - rlib\n"), std::string::npos)
        << output;
    // The second card came with the first: the library is not read again.
    ASSERT_NE(find("RLIB2", output), nullptr);
    EXPECT_EQ(output, "");
}

TEST_F(LibraryModels, AModelFileMustStartWithTheModelItIsNamedAfter) {
    const std::string path = mLibraries / "rlib.mdl";
    writeFile(path, ".MODEL OTHER R RSH=50\n");
    catalogue();
    std::string output;
    EXPECT_EQ(find("RLIB", output), nullptr);
    EXPECT_NE(output.find("library file '" + path +
                          "' contains .MODEL OTHER (name/content "
                          "mismatch)\n"),
              std::string::npos)
        << output;
}

TEST_F(LibraryModels, EncipheredModelFilesAreRead) {
    const std::string path = mLibraries / "rsecret.ldm";
    writeEnciphered(path, ".MODEL RSECRET R RSH=10\n");
    catalogue();
    std::string output;
    ASSERT_NE(find("RSECRET", output), nullptr) << output;
    EXPECT_NE(output.find("Processing encrypted library file: " + path + " - rsecret\n"),
              std::string::npos)
        << output;
}

} // namespace
