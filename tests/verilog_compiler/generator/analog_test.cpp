// The analog side of a module as the matrix-link and matrix-load members write it: the order of
// the stamps, the nets a port's own object stamps only while the port is open, and the tests
// of analog events.
#include <regex>
#include <string>
#include <vector>

#include "generator_fixture.h"
#include "verilog_compiler/generator/analog.h"
#include "verilog_compiler/tree/tree.h"

namespace {

// Each test first calls prepareAnalog() or prepareBody(), then has stamps() or members() write
// text from the module returned, and matches that text by pattern. The passes read what the
// preparation left in mContext, so the text must be taken before another module is prepared.
class AnalogStamps : public GeneratorTest {
protected:
    // The module "top" of the source with the discipline library, ready for the analog passes.
    V2K_Module *prepareAnalog(const std::string &inModule) {
        // The session and the context each hold their own switch for the analog language, and both
        // are set before the source is prepared.
        mSession->setAmsMode(true);
        mContext->mAms = 1;
        // As the build of each module starts them afresh.
        mContext->mDispatchers.clear();
        // Several tests prepare one module after another in a loop; without this the events of an
        // earlier module would still be listed for the next.
        mContext->mAnalogEvents.clear();
        // The library goes first because the module's declarations name its discipline.
        V2K_Module *module = prepare(std::string(kLibrary) + inModule);
        // A module that could not be prepared is returned as null for the caller to assert on; the
        // extraction needs a module and is skipped.
        if (module != nullptr)
            run([&] { module->extractDispatchers(*mContext); });
        return module;
    }

    // The statements of mAmsLink or mAmsBim.
    std::string stamps(V2K_Module *ioModule, VERILOG_AnalogPass inPass) {
        return written([&] {
            // The events are handled before the module's own statements, in the same pass, so that
            // what detectors write is part of the text returned.
            VERILOG_AnalogEvents(*mContext, inPass);
            if (inPass == ANALOG_LINK)
                ioModule->emitAmsLink(*mContext);
            else
                ioModule->emitAmsBim(*mContext);
        });
    }

    // The members named by the stamp lines "theOk = theOk && <member>.<call>", in order.
    static std::vector<std::string> stamped(const std::string &inText, const std::string &inCall) {
        // The call is inserted as a regular expression, so callers escape its parentheses. The
        // member must be a plain name directly before the dot: a stamp on an array element, such
        // as "mAF[..].mMxBim", is not collected.
        std::vector<std::string> members;
        std::regex line("theOk = theOk && (\\w+)\\." + inCall);
        for (std::sregex_iterator i(inText.begin(), inText.end(), line), end; i != end; ++i)
            members.push_back((*i)[1]);
        return members;
    }

    // The class members and constructor initialisers of the module's analog side.
    std::string members(V2K_Module *ioModule) {
        // Declarations come first and initialisers after them in one text, so a pattern for either
        // can be searched in the same result. A module without items has declarations only.
        return written([&] {
            ioModule->declareAms(*mContext);
            if (V2K_Object *items = ioModule->getItems())
                items->emitAmsConstructor(*mContext);
        });
    }

    // The module "top" on two ports of the discipline, with the body.
    V2K_Module *prepareBody(const std::string &inBody) {
        // The body is followed directly by "endmodule", so it must end with a newline. Both ports
        // are already declared as nets of the discipline; a body adds only what it needs beyond p
        // and n.
        return prepareAnalog("module top(p, n);\n  inout p, n;\n  electrical p, n;\n" + inBody +
                             "endmodule\n");
    }

    // The access names decide how the sources below read: V(...) is a potential and I(...) a flow,
    // because the discipline binds Voltage to the one and Current to the other.
    static constexpr const char *kLibrary =
        "nature Voltage\n  units = \"V\";\n  access = V;\n  abstol = 1e-6;\nendnature\n"
        "nature Current\n  units = \"A\";\n  access = I;\n  abstol = 1e-12;\nendnature\n"
        "discipline electrical\n  potential Voltage;\n  flow Current;\nenddiscipline\n";
};

TEST_F(AnalogStamps, AContributionLinksAndLoadsItsEquationThenTheAcrossEquations) {
    V2K_Module *module = prepareAnalog("module top(p, n);\n  inout p, n;\n  electrical p, n;\n"
                                       "  analog I(p,n) <+ V(p,n)/1k;\nendmodule\n");
    ASSERT_NE(module, nullptr) << mErrors;
    // Both passes run over the same module, and the loop below holds them to the same members in
    // the same order.
    std::string link = stamps(module, ANALOG_LINK);
    std::string load = stamps(module, ANALOG_BIM);
    ASSERT_TRUE(mErrors.empty()) << mErrors;
    // The load pattern stops after "inBim" without a closing parenthesis, so it finds both forms
    // of the call: with a right-hand side function, as for the contribution, and without one.
    for (const auto &[text, call] : {std::pair{link, std::string("mMxLink\\(\\)")},
                                     std::pair{load, std::string("mMxBim\\(inBim")}}) {
        std::vector<std::string> members = stamped(text, call);
        // The two ports, the contribution, its target's across equation, the read potential's.
        ASSERT_EQ(members.size(), 5u) << text;
        // The whole name has to match, which keeps the kinds apart: "mAF" is the contribution's
        // equation, "mAcEqAF" the across equation of its target and "mAcEqFCT" that of the
        // potential it reads. Places 0 and 1 are the ports.
        EXPECT_TRUE(std::regex_match(members[2], std::regex("mAF\\w+"))) << text;
        EXPECT_TRUE(std::regex_match(members[3], std::regex("mAcEqAF\\w+"))) << text;
        EXPECT_TRUE(std::regex_match(members[4], std::regex("mAcEqFCT\\w+"))) << text;
    }
    // Place 2 is the contribution, after the two ports. Its load passes the address of a static
    // function named after the member: for a member mAFx that is smAFx_getRhs.
    std::string contribution = stamped(load, "mMxBim\\(inBim")[2];
    EXPECT_TRUE(has(load, contribution + ".mMxBim(inBim, &s" + contribution + "_getRhs);\n"))
        << load;
}

TEST_F(AnalogStamps, APortsOwnNetIsStampedOnlyWhileThePortIsOpen) {
    // The net p is a port while x is declared only inside, so the one module shows both
    // treatments: a guarded stamp and a plain one.
    V2K_Module *module =
        prepareAnalog("module top(p);\n  inout p;\n  electrical p, x;\n"
                      "  analog begin\n    V(x) <+ 1.0;\n    I(p, x) <+ V(p, x)/1k;\n  end\n"
                      "endmodule\n");
    ASSERT_NE(module, nullptr) << mErrors;
    std::string load = stamps(module, ANALOG_BIM);
    ASSERT_TRUE(mErrors.empty()) << mErrors;
    std::smatch port;
    ASSERT_TRUE(std::regex_search(load, port,
                                  std::regex("if \\(!\\(mPoF_(\\w+) & PORT_FLAG_MAPPED\\)\\) \\{\n"
                                             "theOk = theOk && mPo(\\w+)\\.mMxBim\\(inBim\\);\n"
                                             "\\}\n")))
        << load;
    // The flag tested and the object stamped must belong to the same port; the pattern alone would
    // accept two different names.
    EXPECT_EQ(port[1], port[2]);
    std::smatch net;
    // The internal net, unconditionally.
    ASSERT_TRUE(std::regex_search(
        load, net, std::regex("\ntheOk = theOk && m(ND\\w+)\\.mMxBim\\(inBim\\);\n")))
        << load;
}

// The equations of quantities hold whatever the condition: they are loaded before it; a row
// that one branch contributes to says in the other that no flow runs.
TEST_F(AnalogStamps, AContributionUnderAnIfLoadsItsQuantitiesUnconditionally) {
    // Three quantities occur here: V(c) in the condition, and I(p) and V(p) in the contribution.
    // Each has its across equation, although the last two belong to a statement that may not run.
    V2K_Module *module = prepareAnalog("module top(c, p);\n  inout c, p;\n  electrical c, p;\n"
                                       "  analog if (V(c) > 0.5) I(p) <+ V(p)/1k;\nendmodule\n");
    ASSERT_NE(module, nullptr) << mErrors;
    std::string load = stamps(module, ANALOG_BIM);
    ASSERT_TRUE(mErrors.empty()) << mErrors;
    // The guards of the ports also begin with "if (", so the search goes backward from the end of
    // the condition to find the start of the right one.
    size_t condition = load.rfind("if (", load.find(".mToBool()) {\n"));
    ASSERT_NE(condition, std::string::npos) << load;
    // Here the pattern includes the closing parenthesis, so only loads without a right-hand side
    // are counted. That gives 2 ports and 3 across equations, 5 in all.
    std::vector<std::string> before = stamped(load.substr(0, condition), "mMxBim\\(inBim\\)");
    EXPECT_EQ(before.size(), 3u + 2u) << "three across equations after the two ports\n" << load;
    std::smatch otherwise;
    ASSERT_TRUE(std::regex_search(load, otherwise,
                                  std::regex("\\}\nelse \\{\ntheOk = theOk && (mAF\\w+)\\."
                                             "mMxBimNone\\(inBim\\);\n\\}\n")))
        << load;
    // The member loaded with no flow in the else branch must be the one that has a full load
    // elsewhere, so that its row is filled whichever way the condition goes.
    EXPECT_TRUE(has(load, otherwise[1].str() + ".mMxBim(inBim, &s")) << load;
}

TEST_F(AnalogStamps, AnEventControlLoadsItsDetectorsThenTestsThem) {
    // The first expected text is compared literally, since initial_step is a plain test of the
    // analysis. The others are regular expressions, because the names of the detectors are
    // generated.
    const struct {
        const char *mEvent;
        const char *mTest;
    } cases[] = {
        {"initial_step", "if (inBim->mAnalysis == ANALYSIS_OP)\n{\n"},
        {"cross(V(p) - 0.5, 1)", "if \\(mAEE\\w+\\.mBreak\\)\n\\{\n"},
        {"cross(V(p) - 0.5) or cross(V(p) - 0.2, -1)",
         "if \\(\\(mAEE\\w+\\.mBreak\\) \\|\\| \\(mAEE\\w+\\.mBreak\\)\\)\n\\{\n"},
    };
    for (const auto &c : cases) {
        V2K_Module *module =
            prepareAnalog(std::string("module top(p);\n  inout p;\n  electrical p;\n  real s;\n"
                                      "  analog begin\n    @(") +
                          c.mEvent + ") s = 1.0;\n    V(p) <+ s;\n  end\nendmodule\n");
        ASSERT_NE(module, nullptr) << mErrors;
        std::string load = stamps(module, ANALOG_BIM);
        ASSERT_TRUE(mErrors.empty()) << mErrors;
        // This event has no detector, so the checks on evaluations below do not apply to it.
        if (std::string(c.mEvent) == "initial_step") {
            EXPECT_TRUE(has(load, c.mTest)) << load;
            continue;
        }
        std::smatch test;
        ASSERT_TRUE(std::regex_search(load, test, std::regex(c.mTest))) << c.mEvent << "\n" << load;
        // Every detector is evaluated with the step before the test.
        std::string before = load.substr(0, static_cast<size_t>(test.position(0)));
        // Each cross is one detector: a single event needs one evaluation ahead of the test, and
        // two joined by "or" need two. Both are evaluated before the condition, as the
        // short-circuit "||" inside it could otherwise skip the second.
        size_t evaluations = 0;
        for (size_t at = before.find(".mBim(("); at != std::string::npos;
             at = before.find(".mBim((", at + 1))
            evaluations++;
        EXPECT_EQ(evaluations, std::string(c.mEvent).find(" or ") != std::string::npos ? 2u : 1u)
            << load;
        // The step is the last argument of a detector's evaluation, which is why the text is
        // looked for only in the part before the test.
        EXPECT_TRUE(has(before, ").mToDouble(), inBim->h_current);\n")) << load;
        EXPECT_TRUE(std::regex_search(load, std::regex("\\{\nm\\w+\\.mBlockingAssign\\("))) << load;
    }
}

// The members each analog construct owns, their initialisers and their stamps, as patterns.
TEST_F(AnalogStamps, EachAnalogConstructOwnsItsMembers) {
    // Each vector net in a call adds one array level, with the bounds as declared and not sorted.
    // V(b[1], n) over [0:3] gives one array (0L, 3L); V(b[1], b[2]) over [3:0] gives an array of
    // arrays, both (3L, 0L). The genvar loop accordingly indexes its equation twice, and runs to i
    // < 3 because b[i+1] then reaches element 3.
    const struct {
        const char *mBody;
        // ANALOG_DECLARE selects the declarations and initialisers from members(); any other pass
        // is handed to stamps().
        VERILOG_AnalogPass mPass;
        // Each pattern may match anywhere in the text, so the table checks that the pieces exist,
        // not their order.
        std::vector<const char *> mPatterns;
    } cases[] = {
        // A flow contribution reading the potential of its nets: its equation and right-hand
        // sides; the read call's own across equation and quantity.
        {"  analog I(p,n) <+ V(p,n)/1k;\n",
         ANALOG_DECLARE,
         {"vdtEquation (mAF\\w+);\n",
          "static void sm\\w+_getRhs\\(vprModule \\*inMod, vdtReal &oRes\\);\n",
          "void m\\w+_getRhs\\(vdtReal &oRes\\);\n", "vdtAcrossEq mAcEqFCT\\w+;\n",
          "\\w+ mAcQtyFCT\\w+;\n", "\\w+ mThQtyAF\\w+;\n"}},
        {"  analog I(p,n) <+ ddt(V(p,n));\n",
         ANALOG_DECLARE,
         {"vdtDdtEq<default_ddt> mEq(\\w+);\n", "default_ddt mQty\\w+;\n"}},
        {"  analog V(p) <+ idt(V(n), 0.5);\n",
         ANALOG_BIM,
         {"mEq\\w+\\.mIdtBim\\(inBim, &sm\\w+_getRhs, \\([^;]+\\)\\.mToDouble\\(\\)\\);\n"}},
        {"  analog V(p) <+ idt(V(n), 0.5, 1);\n",
         ANALOG_BIM,
         {"\\.mToDouble\\(\\), vdtInteger\\([^;]+\\)\\);\n"}},
        {"  real s;\n  analog begin\n    @(cross(V(p) - 0.5, 1)) s = 1.0;\n    V(n) <+ s;\n  end\n",
         ANALOG_DECLARE,
         {"vbtCross m(AEE\\w+);\nstatic void smAEE\\w+\\(vprModule \\*inInstance\\);\n",
          ", mAEE\\w+\\(\\([^\n]+\\)\\.mToLong\\(\\)\\)\n"}},
        // A vector net and the members of a call on one of its elements: arrays over its range.
        {"  electrical [0:3] b;\n  analog V(b[1], n) <+ 1.0;\n",
         ANALOG_DECLARE,
         {"vdtDisciplineArray<[^>]+ > mND\\w+;\n", ", mND\\w+\\(0L, 3L\\)\n",
          "vdtEquationArray<vdtEquation > mAF\\w+;\n", ", mAF\\w+\\(0L, 3L\\)\n",
          "vdtAcrossEqArray<vdtAcrossEq > mAcEqAF\\w+;\n",
          "vdtNatureArray<\\w+ > mAcQtyAF\\w+;\n"}},
        {"  electrical [3:0] b;\n  analog V(b[1], b[2]) <+ 1.0;\n",
         ANALOG_DECLARE,
         {"vdtEquationArray<vdtEquationArray<vdtEquation > > mAF\\w+;\n",
          ", mAF\\w+\\(3L, 0L, vdtEquationArray<vdtEquation >\\(3L, 0L\\)\\)\n"}},
        // A flow read between nets no contribution drives is a short.
        {"  analog V(p) <+ 1k*I(n);\n",
         ANALOG_DECLARE,
         {"vdtRootEq mPrEq\\w+;\n", ", mPrEq\\w+\\(\\)\n"}},
        {"  analog V(p) <+ 1k*I(n);\n",
         ANALOG_BIM,
         {"theOk = theOk && mPrEq(\\w+)\\.mMxBim\\(inBim, &mAcQty\\w+\\);\n"}},
        {"  genvar i;\n  electrical [0:3] b;\n  analog for (i = 0; i < 3; i = i + 1)\n"
         "    I(b[i], b[i+1]) <+ V(b[i], b[i+1])/1k;\n",
         ANALOG_BIM,
         {"for \\(m\\w+\\.mBlockingAssign\\([^;]+\\); \\([^;]+\\)\\.mToBool\\(\\); "
          "m\\w+\\.mBlockingAssign\\([^;]+\\)\\) \\{\n"
          "theOk = theOk && mAF\\w+\\[\\(m\\w+\\)\\.mToLong\\(\\)\\]\\[[^\\n]+\\]\\.mMxBim\\("
          "inBim, &smAF\\w+_getRhs\\);\n"}},
    };
    for (const auto &c : cases) {
        V2K_Module *module = prepareBody(c.mBody);
        ASSERT_NE(module, nullptr) << mErrors;
        std::string text;
        // The text is written inside run(), so a construct the compiler refuses shows as a failed
        // run with its errors printed, not as a missing pattern.
        ASSERT_TRUE(run([&] {
            text = c.mPass == ANALOG_DECLARE ? members(module) : stamps(module, c.mPass);
        })) << c.mBody
            << mErrors;
        for (const char *pattern : c.mPatterns)
            EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << c.mBody << pattern << "\n"
                                                                      << text;
    }
}

// A call on a named branch uses the branch's own quantities.
TEST_F(AnalogStamps, ACallOnANamedBranchOwnsNoMember) {
    // The same equation written on the nets, I(p,n) <+ V(p,n)/1k, owns an across equation and a
    // quantity for the read. Here the vdtConservBranch member stands for the branch, and a second
    // set must not appear.
    V2K_Module *module = prepareBody("  branch (p, n) br;\n  analog I(br) <+ V(br)/1k;\n");
    ASSERT_NE(module, nullptr) << mErrors;
    std::string text;
    ASSERT_TRUE(run([&] { text = members(module); })) << mErrors;
    EXPECT_FALSE(has(text, "mAcEq")) << text;
    EXPECT_FALSE(has(text, "mAcQty")) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("vdtConservBranch<\\w+, \\w+ > m\\w+;\n")))
        << text;
}

TEST_F(AnalogStamps, ConstructsTheCompilerCannotBuildStopIt) {
    // The cases cover argument counts, forms of access and placement. For the flow direction, the
    // contribution drives I(p, n) and the read asks for I(n, p), the same pair of nets the other
    // way round.
    const struct {
        const char *mBody;
        const char *mMessage;
    } cases[] = {
        {"  analog V(p) <+ idt(V(n), 0, 1, 2);\n",
         "only 3 arguments are currently supported idt(expr, [ic [, assert]])"},
        {"  analog V(p) <+ ddt(V(n), 1);\n", "only one argument is currently supported  ddt(expr)"},
        {"  electrical [0:3] b;\n  analog V(b[1:0]) <+ 1.0;\n",
         "an access function takes a net or one element of a vector net"},
        {"  electrical [0:3] b;\n  analog V(b) <+ 1.0;\n",
         "vectors and arrays of analog nets are not yet supported"},
        {"  genvar i;\n  electrical [0:3] b;\n  analog for (i = 0; i < 3; i = i + 1)\n"
         "    I(b[i]) <+ ddt(V(b[i]));\n",
         "analog operators in loops are not yet supported"},
        {"  genvar i;\n  real s;\n  electrical [0:3] b;\n  analog for (i = 0; i < 3; i = i + 1)\n"
         "    @(cross(V(b[i]))) s = 1.0;\n",
         "analog events in loops are not yet supported"},
        {"  genvar i;\n  electrical [0:3] b;\n  analog if (V(p) > 0.5)\n"
         "    for (i = 0; i < 3; i = i + 1)\n      I(b[i]) <+ V(b[i])/1k;\n",
         "analog loops under a condition are not yet supported"},
        {"  electrical o;\n  analog begin\n    I(p, n) <+ V(p, n)/1k;\n    V(o) <+ I(n, p);\n"
         "  end\n",
         "a flow read against the direction of its contribution is not yet supported"},
        {"  real s;\n  analog begin\n    @(timer(1n)) s = 1.0;\n    V(p) <+ s;\n  end\n",
         "not yet supported analog event expression"},
    };
    for (const auto &c : cases) {
        // The compiler may stop while the module is prepared or only when its members are written.
        // A null module is therefore no failure here, and the message alone decides.
        V2K_Module *module = prepareBody(c.mBody);
        if (module != nullptr)
            run([&] { members(module); });
        EXPECT_TRUE(has(mErrors, c.mMessage)) << c.mBody << mErrors;
    }
}

} // namespace
