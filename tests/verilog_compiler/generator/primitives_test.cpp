// The class of a user-defined primitive: which compute functions its table gives, the tests its
// rows write, and the tables and declarations the generator refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "generator_fixture.h"

namespace {

// Checks the C++ text generated for a user-defined primitive. generate() parses a source, names
// the parts of primitive "p", and gathers the class declaration, the compute functions and the
// elaboration code in three separate strings. The tests then search mClass, mProcess and
// mElaboration for exact fragments, so generate() has to succeed before any of them is read.
// function() cuts mProcess down to a single member function, which keeps a fragment of one input's
// function from being credited to another's. For a refused table it is mErrors that counts.
class Primitives : public GeneratorTest {
protected:
    // Declares the primitive "p" of the source and writes its compute functions; false when
    // the generator refused it (its messages in mErrors).
    bool generate(const std::string &inSource) {
        T_Parse parsed = parse(inSource);
        EXPECT_EQ(parsed.mResult, 1) << parsed.mOut << parsed.mErr;
        auto *primitive = static_cast<V2K_PrimitiveDecl *>(unit(parsed, "p"));
        if (primitive == nullptr)
            return false;
        // Restarting the counter makes the numbering the same on every call: in the flip-flop q
        // gets S1, c S2 and d S3. The expected texts spell out these numbers.
        mContext->mNameCounter = 0;
        mContext->mClassName = "M0";
        FILE *header = tmpfile();
        FILE *implementation = tmpfile();
        mContext->mHppFile = header;
        mContext->mCppFile = implementation;
        // Names come first because the declaration and both emitted texts contain them. When a
        // step stops the generation, the assignments after it don't happen, and mProcess and
        // mElaboration keep what an earlier call left there.
        bool done = run([&] {
            primitive->assignNames(*mContext);
            primitive->declarePrimitive(*mContext);
            mProcess = written([&] { primitive->emitProcess(*mContext); });
            mElaboration = written([&] { primitive->emitElaborate(*mContext); });
        });
        // The text has to be read before fclose(), since a tmpfile() is deleted when it is closed.
        // The context's pointers are cleared as well, so that it doesn't hold on to closed files.
        mClass = contents(header);
        mContext->mHppFile = nullptr;
        mContext->mCppFile = nullptr;
        fclose(header);
        fclose(implementation);
        return done;
    }

    static std::string contents(FILE *inFile) {
        std::string text;
        // The stream stands at its end after the writing, and C requires a repositioning call
        // between writing and reading the same stream.
        rewind(inFile);
        // c is an int so that EOF stays distinct from every byte value.
        for (int c; (c = fgetc(inFile)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    // The text of the member function, from its head to the next function.
    std::string function(const std::string &inHead) const {
        size_t start = mProcess.find(inHead);
        if (start == std::string::npos)
            return "";
        size_t end = mProcess.find("\nshort c", start);
        size_t member = mProcess.find("\nvoid c", start + 1);
        // The nearer of the two heads ends the function. For the last function both searches give
        // npos, and substr() clamps the oversized length to the end of the text.
        return mProcess.substr(start, std::min(end, member) - start);
    }

    std::string mClass;
    std::string mProcess;
    std::string mElaboration;
};

const char kFlipFlop[] = "primitive p(q, c, d);\n  output q; reg q;\n  input c, d;\n"
                         "  table\n    (01) 0 : ? : 0;\n    (01) 1 : ? : 1;\n"
                         "    (0?) ? : ? : -;\n    ? (?\?) : ? : -;\n  endtable\nendprimitive\n";

TEST_F(Primitives, AnEdgeTableGivesEachInputTheRowsOfItsOwnEdges) {
    ASSERT_TRUE(generate(kFlipFlop)) << mErrors;
    // q is S1, c S2, d S3.
    EXPECT_TRUE(has(mClass, "class cM0 : public vprUDP {\n")) << mClass;
    EXPECT_TRUE(has(mClass, "static short smCompute_S2(T_Z3AVHandle inUdpHandle);\n"
                            "void mCompute_S2(void);\n"))
        << mClass;
    EXPECT_TRUE(has(mClass, "void mCompute_S3(void);\n")) << mClass;
    // No row consists of levels alone, so there is no shared mCompute() beside the functions of
    // the two inputs.
    EXPECT_FALSE(has(mClass, "void mCompute(")) << mClass;
    std::string clock = function("void cM0::mCompute_S2(void)");
    // Row "(01) 1 : ? : 1" turns into an edge test on c around a level test on d. The "?" for the
    // current state adds no test.
    EXPECT_TRUE(has(clock, "if (mPoS2.mEdge(vpiEdge01)) {\nif (mPoS3.mIs1()) {\n"
                           "mReg = vctLogic1;\ngoto end;\n}\n}\n"))
        << clock;
    // (0?) is spelled out as its two real transitions, 0 to 1 and 0 to x. The output "-" becomes a
    // plain return, so nothing is scheduled and q keeps its value.
    EXPECT_TRUE(has(clock, "if (mPoS2.mEdge(vpiEdge01) || mPoS2.mEdge(vpiEdge0x)) {\nreturn;\n}\n"))
        << clock;
    // A change of the clock no row takes drives X.
    EXPECT_TRUE(has(clock, "mReg = vctLogicX;\nend:\nmDriveStrength(&mReg);\n"
                           "mPoS1.mSchedule(mGetDelay(mPoS1, mReg), mOutputDriver, mReg);\n"))
        << clock;
    std::string data = function("void cM0::mCompute_S3(void)");
    EXPECT_TRUE(has(data, "if (mPoS3.mEdge(vpiPosedge) || mPoS3.mEdge(vpiNegedge)) {\nreturn;\n"))
        << data;
    // The (01) rows have their edge on c, so they must not show up in the function run for d. A
    // missing function would give an empty string and pass here, but the check before it would
    // already have failed.
    EXPECT_FALSE(has(data, "vpiEdge01")) << data;
    EXPECT_TRUE(has(mElaboration, "Z3AV_InstantiateProcess(mPoS2.mGetIndex(), this, "
                                  "smCompute_S2);\n"))
        << mElaboration;
    EXPECT_TRUE(has(mElaboration, "ok = ok && mPoS1.mInstantiateDriver(&mOutputDriver);\n"))
        << mElaboration;
}

TEST_F(Primitives, ACombinationalTableIsOneFunctionOfAllInputs) {
    ASSERT_TRUE(generate("primitive p(o, a, b);\n  output o;\n  input a, b;\n  table\n"
                         "    0 ? : 0;\n    1 b : 1;\n    x 0 : 0;\n  endtable\nendprimitive\n"))
        << mErrors;
    // Without edges there is nothing to split by input, so the function carries no signal suffix.
    EXPECT_TRUE(has(mClass, "static short smCompute(T_Z3AVHandle inUdpHandle);\n"
                            "void mCompute(void);\n"))
        << mClass;
    std::string compute = function("void cM0::mCompute(void)");
    // A wildcard writes no test; X reads Z as well; b is 0 or 1.
    EXPECT_TRUE(has(compute, "if (mPoS2.mIs0()) {\nmReg = vctLogic0;\ngoto end;\n}\n")) << compute;
    EXPECT_TRUE(has(compute, "if (mPoS2.mIs1()) {\nif (mPoS3.mIs01()) {\n")) << compute;
    EXPECT_TRUE(has(compute, "if (!mPoS2.mIs01()) {\nif (mPoS3.mIs0()) {\n")) << compute;
    // Both inputs start the same function, because a change of either one calls for the whole
    // table to be evaluated again.
    for (const char *input : {"mPoS2", "mPoS3"})
        EXPECT_TRUE(has(mElaboration, std::string("Z3AV_InstantiateProcess(") + input +
                                          ".mGetIndex(), this, smCompute);\n"))
            << mElaboration;
}

// The level rows decide first, against the state before the change; the edge rows' value
// stands when no level row matches.
TEST_F(Primitives, LevelRowsBesideEdgeRowsOverrideThem) {
    ASSERT_TRUE(generate("primitive p(q, c, r);\n  output q; reg q;\n  input c, r;\n  table\n"
                         "    r 0 : ? : 1;\n    ? 1 : ? : 0;\n    ? (10) : ? : -;\n"
                         "    f 0 : 1 : -;\n  endtable\nendprimitive\n"))
        << mErrors;
    // The parameter carries the result of the edge rows into the function that evaluates the level
    // rows.
    EXPECT_TRUE(has(mClass, "void mCompute(vdtLogic);\n")) << mClass;
    std::string clock = function("void cM0::mCompute_S2(void)");
    // Starting from mReg makes "-" the default: a matching hold row only has to jump to the end.
    EXPECT_TRUE(has(clock, "vdtLogic theNext = mReg;\n")) << clock;
    // This is row "f 0 : 1 : -": c falls, r is 0 and the state is 1. Nothing is assigned before
    // the goto, as theNext already holds the state.
    EXPECT_TRUE(has(clock, "if (mPoS2.mEdge(vpiEdge10)) {\nif (mPoS3.mIs0()) {\n"
                           "if (mReg.mIs1()) {\ngoto end;\n"))
        << clock;
    EXPECT_TRUE(has(clock, "theNext = vctLogicX;\nend:\nmCompute(theNext);\n")) << clock;
    std::string level = function("void cM0::mCompute(vdtLogic inEdgeSensitiveReg)");
    // If c rises while r is 1, no edge row matches and theNext becomes X, but the level row "? 1"
    // then sets mReg to 0. With r at 0 that row fails and the edge value is taken.
    EXPECT_TRUE(has(level, "if (mPoS3.mIs1()) {\nmReg = vctLogic0;\ngoto end;\n}\n"
                           "mReg = inEdgeSensitiveReg;\nend:\n"))
        << level;
}

TEST_F(Primitives, TablesTheGeneratorCannotBuildStopItAtTheirLine) {
    const struct {
        const char *mSource;
        const char *mMessage;
    } cases[] = {
        {"primitive p(q, c, d);\n  output q; reg q;\n  input c, d;\n  table\n"
         "    (01) 0 : ? : 0;\n    1 1 : 1;\n  endtable\nendprimitive\n",
         "top.v(1): mix of combinational and sequential primitive not allowed"},
        {"primitive p(q, c, d);\n  output q; reg q;\n  input c, d;\n  table\n"
         "    (01) 0 : ? : 0;\n    (0b) 1 : ? : 1;\n  endtable\nendprimitive\n",
         "top.v(6): edge (0b) not supported in a primitive's table"},
    };
    for (const auto &entry : cases) {
        EXPECT_FALSE(generate(entry.mSource)) << entry.mSource;
        EXPECT_TRUE(has(mErrors, entry.mMessage)) << entry.mSource << mErrors;
    }
}

} // namespace
