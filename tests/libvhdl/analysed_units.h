// Units analysed from VHDL text for the tests of the writers: STD and IEEE as createstd makes
// them (once per test program), then the test's own text in a library of its own that maps
// them, read back through the reader with a generator object whose stream the writers fill.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "korva/tavik.h"
#include "libvhdl/compiler.h"
#include "libvhdl/names.h"
#include "libvhdl/reader.h"
#include "support/captured.h"
#include "support/scratch.h"
#include "vhdl_analyser/library/open.h"

class AnalysedUnits : public testing::Test {
protected:
    static void SetUpTestSuite() {
        sStandard = new ScratchDir();
        setenv("KORVA_CONFIG_DIR", (*sStandard / "config").c_str(), 1);
        bool made = false;
        auto [out, err] = captured([&] {
            made = TAVIK_SetLanguageKind("93") && TAVIK_CreateStdIeee(sStandard->path().c_str());
        });
        ASSERT_TRUE(made) << out << err;
        lib_CloseAllLibraries();
    }
    static void TearDownTestSuite() {
        delete sStandard;
        sStandard = nullptr;
    }

    void SetUp() override {
        mCompiler = std::make_unique<VHDL_Compiler>("circuit", mDir.path().c_str());
        gVhdlCompiler = mCompiler.get();
    }
    void TearDown() override {
        if (mReading)
            vifTerminate();
        gVhdlCompiler = nullptr;
        lib_CloseAllLibraries();
    }

    // Analyses the text into a library of the test (WORK unless named), which maps STD, IEEE
    // and the libraries analysed before.
    void analyse(const std::string &inText, const std::string &inLibrary = "WORK") {
        ASSERT_FALSE(mReading) << "analyse every text before the units are read";
        std::string source = mDir / ("source" + std::to_string(++mSources) + ".vhd");
        writeFile(source, inText);
        const char *directory = mDir.path().c_str();
        const char *library = inLibrary.c_str();
        bool analysed = false;
        auto [out, err] = captured([&] {
            analysed =
                (TAVIK_SetLibrary(directory, library) || TAVIK_CreateLibrary(directory, library)) &&
                TAVIK_AddReferenceLibrary(directory, library, "STD",
                                          (*sStandard / "STD").c_str()) &&
                TAVIK_AddReferenceLibrary(directory, library, "IEEE",
                                          (*sStandard / "IEEE").c_str());
            for (const std::string &other : mLibraries)
                if (other != inLibrary)
                    analysed =
                        analysed && TAVIK_AddReferenceLibrary(directory, library, other.c_str(),
                                                              (mDir / other).c_str());
            analysed = analysed && TAVIK_Compile(directory, library, source.c_str());
        });
        lib_CloseAllLibraries();
        ASSERT_TRUE(analysed) << out << err;
        if (std::find(mLibraries.begin(), mLibraries.end(), inLibrary) == mLibraries.end())
            mLibraries.push_back(inLibrary);
    }

    // The library unit of that name ("P", "BODY/P", "A/E") in WORK.
    vifNode unit(const char *inName) {
        if (!mReading) {
            vifInitialize();
            mReading = true;
            int32_t status = 0;
            vifOpenWorkLibrary((mDir / "WORK").c_str(), status);
            EXPECT_EQ(status, VIF_STATUS_OK);
        }
        vifUnitHandle *handle = nullptr;
        int32_t status = 0;
        vifOpenUnit(inName, kVifReadMode, handle, status);
        EXPECT_TRUE(handle != nullptr) << inName << " " << vifStatusName(status);
        return handle != nullptr ? vifGet_has_unit(vifUnitRoot(handle)) : kVifNullNode;
    }

    // The nth declaration of that simple name in the list (the region's declarations by
    // default).
    static vifNode find(vifList inList, const char *inName, int inNth = 0) {
        if (inList == kVifEmptyList)
            return kVifNullNode;
        for (vifItem item = vifListFirst(inList); item != 0; item = vifItemNext(item)) {
            vifNode node = vifItemNode(item);
            if (strcasecmp(vhdl_SimpleName(node).c_str(), inName) == 0 && inNth-- == 0)
                return node;
        }
        return kVifNullNode;
    }
    static vifNode declaration(vifNode inRegion, const char *inName, int inNth = 0) {
        vifNode found = find(vifGet_has_decl_s(inRegion), inName, inNth);
        EXPECT_NE(found, kVifNullNode) << inName;
        return found;
    }
    // The nth statement of a list.
    static vifNode statement(vifList inList, int inNth) {
        vifItem item = inList != kVifEmptyList ? vifListFirst(inList) : 0;
        for (; item != 0 && inNth > 0; inNth--)
            item = vifItemNext(item);
        EXPECT_NE(item, 0u);
        return item != 0 ? vifItemNode(item) : kVifNullNode;
    }

    // What the action writes into the generator's current stream; the stream is closed
    // however the action ends.
    std::string written(const std::function<void()> &inAction) {
        struct Capture {
            char *mBuffer = nullptr;
            size_t mSize = 0;
            FILE *mStream = open_memstream(&mBuffer, &mSize);
            VHDL_Compiler &mCompiler;
            explicit Capture(VHDL_Compiler &inCompiler) : mCompiler(inCompiler) {
                mCompiler.mStream = mStream;
            }
            ~Capture() {
                mCompiler.mStream = nullptr;
                if (mStream != nullptr)
                    fclose(mStream);
                free(mBuffer);
            }
            std::string Text() {
                fflush(mStream);
                return std::string(mBuffer, mSize);
            }
        } capture(*mCompiler);
        inAction();
        return capture.Text();
    }

    // The message a failing action reports, checking that it throws the exception.
    template <typename E> std::string failure(const std::function<void()> &inAction) {
        std::string text;
        auto [out, err] = captured([&] { EXPECT_THROW(written(inAction), E); });
        return out + err;
    }

    static inline ScratchDir *sStandard = nullptr;
    ScratchDir mDir;
    ScopedEnv mConfig{"KORVA_CONFIG_DIR", mDir / "config"};
    std::unique_ptr<VHDL_Compiler> mCompiler;
    bool mReading = false;
    int mSources = 0;
    std::vector<std::string> mLibraries;
};
