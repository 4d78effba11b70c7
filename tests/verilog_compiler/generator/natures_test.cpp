// The classes every unit declares for the library's natures and disciplines: their statics from
// the attributes or the defaults, their bases by the natures bound, and the refusal of an
// attribute the run time cannot use.
#include <cstdio>

#include "generator_fixture.h"
#include "verilog_compiler/generator/unit_frame.h"

namespace {

// Runs the library hook that writes the nature and discipline classes, and keeps its two outputs
// as strings. Each test calls writeNatures with a whole source, then searches mHeader for class
// definitions and mImplementation for the values of the statics. The hook works on the parsed
// library and not on a module, so the empty module "top" is there only to complete the source.
class Natures : public GeneratorTest {
protected:
    // The header and implementation text of the library hook, or nothing when it stopped.
    bool writeNatures(const std::string &inSource) {
        // Natures and disciplines belong to Verilog-AMS, so the mode has to be set before the
        // source is parsed.
        mSession->setAmsMode(true);
        T_Parse parsed = parse(inSource);
        EXPECT_EQ(parsed.mResult, 1) << parsed.mOut << parsed.mErr;
        mContext->mLibrary = parsed.mLibrary;
        // A temporary file disappears when it is closed, so both texts are read back before the
        // closing calls below. They are read even when the hook stopped early.
        FILE *header = tmpfile();
        FILE *implementation = tmpfile();
        mContext->mHppFile = header;
        mContext->mCppFile = implementation;
        bool done = run([&] { VERILOG_WriteLibraryNatures(*mContext); });
        mHeader = contents(header);
        mImplementation = contents(implementation);
        // The context lives on after this call, so its pointers are cleared before the streams are
        // closed.
        mContext->mHppFile = nullptr;
        mContext->mCppFile = nullptr;
        fclose(header);
        fclose(implementation);
        return done;
    }

    static std::string contents(FILE *inFile) {
        std::string text;
        // The position is at the end after writing. C also requires a repositioning like this one
        // between writing to a stream and reading from it.
        rewind(inFile);
        // The character is kept as an int, so that EOF stays distinct from every byte value.
        for (int c; (c = fgetc(inFile)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    std::string mHeader;
    std::string mImplementation;
};

// Volts sets no attribute of its own, so whatever it shows must come from Voltage. The tolerance
// 2.5e-6 differs from the defaults 1e-3 and 1e-6, so an inherited value cannot be mistaken for one
// of them.
const char *const kNatureLibrary = "nature Voltage\n  units = \"V\";\n  access = V;\n"
                             "  abstol = 2.5e-6;\nendnature\n"
                             "nature Current\n  units = \"A\";\n  access = I;\n"
                             "  abstol = 1e-12;\nendnature\n"
                             "nature Volts : Voltage\nendnature\n";

TEST_F(Natures, StaticsComeFromTheAttributesOrTheParentNature) {
    // The classes default_ddt and default_idt are expected although the source has no such
    // natures. Names from the source get the prefix "default_", and tolerances are printed with
    // six decimals, so 2.5e-6 reads 2.500000e-06.
    ASSERT_TRUE(writeNatures(std::string(kNatureLibrary) + "module top; endmodule\n")) << mErrors;
    for (const char *expected : {
             "const char *default_ddt::mNatName = \"default_ddt\";\n"
             "const double default_ddt::mAbsTol = 1.000000e-03;\n",
             "const double default_idt::mAbsTol = 1.000000e-06;\n",
             "::mNatName = \"default_Voltage\";\n",
             "::mAbsTol = 2.500000e-06;\n",
             "::mAccess = \"V\";\n",
             "::mUnits = \"V\";\n",
             "::mNatName = \"default_Current\";\n",
             "::mAbsTol = 1.000000e-12;\n",
             "::mNatName = \"default_Volts\";\n",
         })
        EXPECT_TRUE(has(mImplementation, expected)) << expected << "\n" << mImplementation;
    // The derived nature has the tolerance of its parent.
    size_t volts = mImplementation.find("default_Volts");
    // The search cannot stop at the parent, because "default_Voltage" differs from "default_Volts"
    // in its last letters. Cutting the text here keeps an equal tolerance written earlier from
    // satisfying the next check.
    ASSERT_NE(volts, std::string::npos);
    EXPECT_TRUE(has(mImplementation.substr(volts), "::mAbsTol = 2.500000e-06;\n"));
}

TEST_F(Natures, QuantityNamesAreFormattedByTheKernel) {
    ASSERT_TRUE(writeNatures(std::string(kNatureLibrary) + "module top; endmodule\n")) << mErrors;
    // There are three forms of name. With access V and nets p and n, the first gives V_p_to_n. The
    // next is for a single net against the reference, and the last takes the name of a branch.
    EXPECT_TRUE(has(mHeader, "\"%s_%s_to_%s\", mAccess, inLeftNet->mGetName(), "
                             "inRightNet->mGetName());\n"))
        << mHeader;
    EXPECT_TRUE(has(mHeader, "\"%s_%s_to_REF\", inPrefix, inLeftNet->mGetName());\n"));
    EXPECT_TRUE(has(mHeader, "\"%s_%s\", mAccess, inBranch->mGetName());\n"));
    EXPECT_FALSE(has(mHeader, "sprintf")) << "no name goes through a fixed buffer";
}

TEST_F(Natures, DisciplinesDeriveByTheirNatures) {
    ASSERT_TRUE(writeNatures(std::string(kNatureLibrary) +
                             "discipline electrical\n  potential Voltage;\n  flow Current;\n"
                             "enddiscipline\n"
                             "discipline voltage\n  potential Voltage;\nenddiscipline\n"
                             "discipline logic\n  domain discrete;\nenddiscipline\n"
                             "module top; endmodule\n"))
        << mErrors;
    // The base follows from the number of natures bound: potential and flow together give
    // vdtConservDisc, a potential alone gives vdtSigFlowDisc, and none gives plain vdtDiscipline.
    // The first two end in an open bracket because their template arguments are not checked. The
    // last ends with the line, since it has no arguments.
    const struct {
        const char *mName;
        const char *mBase;
        const char *mContinuous;
    } cases[] = {
        {"electrical", ": public vdtConservDisc<", "true"},
        {"voltage", ": public vdtSigFlowDisc<", "true"},
        {"logic", ": public vdtDiscipline\n", "false"},
    };
    for (const auto &c : cases) {
        // The class name is generated and not known here, so the class is found through the
        // discipline name it stores.
        size_t at = mImplementation.find(std::string("::mDiscName = \"") + c.mName + "\";\n");
        ASSERT_NE(at, std::string::npos) << c.mName << "\n" << mImplementation;
        // The definition has the form "const char *X::mDiscName", so the class name X lies between
        // the last asterisk and the position found.
        size_t start = mImplementation.rfind('*', at) + 1;
        std::string cls = mImplementation.substr(start, at - start);
        EXPECT_TRUE(has(mImplementation,
                        "bool " + cls + "::mIsContinuousDomain = " + c.mContinuous + ";\n"))
            << c.mName;
        EXPECT_TRUE(has(mHeader, "class " + cls + " " + c.mBase)) << c.mName << "\n" << mHeader;
    }
}

TEST_F(Natures, AnAttributeTheRunTimeCannotUseStopsTheBuild) {
    EXPECT_FALSE(writeNatures("nature Odd\n  units = \"x\";\n  access = Ox;\n  abstol = 1e-9;\n"
                              "  blowup = 5;\nendnature\nmodule top; endmodule\n"));
    EXPECT_TRUE(has(mErrors, "(1): not yet supported attribute")) << mErrors;
}

} // namespace
