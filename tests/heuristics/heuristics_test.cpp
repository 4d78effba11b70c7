// The five heuristics libraries, loaded and bound by name as the kernel binds them, on
// iteration records of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "korva_api.h"

// ---- The kernel services heur_nureduce calls back, played by the test ----

namespace nusolve {

T_HeuristicsIteration *gRecord = nullptr;
std::deque<double> gNorms;    // the squared corrections the trial solves leave, in order
std::vector<double> gFactors; // the factor of each trial point, (s - p) / w at unknown 1
std::map<std::string, double> gSetValues;

} // namespace nusolve

void KORVA_BuildIresAndSolve() {
    T_HeuristicsIteration *record = nusolve::gRecord;
    double step = record->mPrevious2[1];
    nusolve::gFactors.push_back(step != 0.0 ? (record->vt[1] - record->vt_base[1]) / step : 0.0);
    for (int32_t i = 0; i < record->mUnknownCount; i++)
        record->ires[i] = 0.0;
    double norm = nusolve::gNorms.empty() ? 0.0 : nusolve::gNorms.front();
    if (!nusolve::gNorms.empty())
        nusolve::gNorms.pop_front();
    record->ires[1] = std::sqrt(norm);
}

int32_t KORVA_GetDotSetValueIndex(const char *inName) {
    int32_t index = 0;
    for (const auto &entry : nusolve::gSetValues) {
        if (entry.first == inName)
            return index;
        index++;
    }
    return -1;
}

double KORVA_GetDotSetValue(int32_t inIndex) {
    for (const auto &entry : nusolve::gSetValues)
        if (inIndex-- == 0)
            return entry.second;
    return 0.0;
}

namespace {

struct Heuristic {
    void *mLibrary = nullptr;
    T_HeuristicsDescriptionFunc mDescription = nullptr;
    T_HeuristicsInitFunc mInit = nullptr;
    T_HeuristicsFunc mRun = nullptr;
    T_GetVersionFunc mVersion = nullptr;
    T_GetRevisionFunc mRevision = nullptr;
    T_GetVersionStringFunc mVersionString = nullptr;
};

// Bound once per name for the whole run, as the kernel keeps its table.
const Heuristic &heuristic(const std::string &inLibrary, const std::string &inName) {
    static std::map<std::string, Heuristic> sBound;
    Heuristic &bound = sBound[inLibrary];
    if (bound.mLibrary != nullptr)
        return bound;
    std::string path = std::string(KORVA_GetLibDir()) + "/" + inLibrary + ".so";
    bound.mLibrary = KORVA_LoadLibrary(path.c_str());
    EXPECT_NE(bound.mLibrary, nullptr) << path;
    const char *name = inName.c_str();
    bound.mDescription = reinterpret_cast<T_HeuristicsDescriptionFunc>(
        KORVA_GetProcAddress(bound.mLibrary, "HEUR_%sGetDescription", name));
    bound.mInit = reinterpret_cast<T_HeuristicsInitFunc>(
        KORVA_GetProcAddress(bound.mLibrary, "HEUR_%sInit", name));
    bound.mRun =
        reinterpret_cast<T_HeuristicsFunc>(KORVA_GetProcAddress(bound.mLibrary, "HEUR_%s", name));
    bound.mVersion =
        reinterpret_cast<T_GetVersionFunc>(KORVA_GetProcAddress(bound.mLibrary, "HEUR_GetVersion"));
    bound.mRevision = reinterpret_cast<T_GetRevisionFunc>(
        KORVA_GetProcAddress(bound.mLibrary, "HEUR_GetRevision"));
    bound.mVersionString = reinterpret_cast<T_GetVersionStringFunc>(
        KORVA_GetProcAddress(bound.mLibrary, "HEUR_GetVersionString"));
    return bound;
}

// An iteration record over vectors of the test's own: p the loaded iterate, c the correction.
struct Iteration {
    Iteration(int32_t inNodes, std::vector<double> inLoaded, std::vector<double> inCorrection)
        : p(std::move(inLoaded)), c(std::move(inCorrection)), s(p.size(), -99.0),
          residual(p.size()), p2(p.size()), p3(p.size()) {
        record.mNodeCount = inNodes;
        record.mUnknownCount = static_cast<int32_t>(p.size());
        record.mIteration = 1;
        record.mMaxIteration = 100;
        record.mResidual = 1.0;
        record.mVmin = -10.0;
        record.mVmax = 10.0;
        record.mDeltaV = 1.0;
        record.mImaxjunc = 1.0;
        record.mCurrentAccuracy = 1e-12;
        record.ires = c.data();
        record.vt = s.data();
        record.mResidualVector = residual.data();
        record.vt_base = p.data();
        record.mPrevious = p2.data();
        record.mPrevious2 = p3.data();
    }
    Iteration(const Iteration &) = delete;
    Iteration &operator=(const Iteration &) = delete;

    std::vector<double> p, c, s, residual, p2, p3;
    T_HeuristicsIteration record{};
};

struct Library {
    const char *mLibrary;
    const char *mName;
    const char *mDescription;
    const char *mVersionName;
    bool mStalls; // tells a norm that no longer changes at the limit
};

const Library kLibraries[] = {
    {"heur_logdamp", "LogDamp", "logarithmic damping", "Log damping heuristics", false},
    {"heur_nureduce", "NuReduce", "nu norm reducing", "Nu norm reducing heuristics", true},
    {"heur_lindamp", "LinDamp", "linear damping", "Linear damping heuristics", false},
    {"heur_gaussdamp", "GaussDamp", "gauss damping", "Gauss damping heuristics", false},
    {"heur_deltavdamp", "DeltavDamp", "delta-v damping", "Delta-v damping heuristics", true},
};

TEST(Heuristics, LibrariesOfferTheirOperationsDescriptionsAndRelease) {
    for (const Library &library : kLibraries) {
        SCOPED_TRACE(library.mLibrary);
        const Heuristic &h = heuristic(library.mLibrary, library.mName);
        ASSERT_NE(h.mDescription, nullptr);
        ASSERT_NE(h.mInit, nullptr);
        ASSERT_NE(h.mRun, nullptr);
        EXPECT_STREQ(h.mDescription(), library.mDescription);
        EXPECT_EQ(h.mVersion(), 5.5);
        EXPECT_EQ(h.mRevision(), 0);
        std::regex version(std::string(library.mVersionName) +
                           R"( \(release 5\.5\.0 of [A-Z][a-z]{2} [ 0-3][0-9] [0-9]{4}\))");
        EXPECT_TRUE(std::regex_match(h.mVersionString(), version)) << h.mVersionString();
    }
}

// Every heuristic clamps node voltages (not branch currents) to the search domain when bounded,
// writes ground as 0, and gives up at the iteration limit; those that watch the norm tell a
// stalled norm apart.
TEST(Heuristics, ClampAndStatus) {
    for (const Library &library : kLibraries) {
        SCOPED_TRACE(library.mLibrary);
        const Heuristic &h = heuristic(library.mLibrary, library.mName);
        Iteration it(2, {0.0, 9.99, -9.99, 0.0}, {0.0, -100.0, 100.0, -100.0});
        it.record.mBounded = 1;
        it.record.mDeltaV = 1000.0;
        it.record.mIteration = 50;
        nusolve::gRecord = &it.record;
        nusolve::gNorms.clear();
        h.mInit(&it.record);
        EXPECT_EQ(h.mRun(&it.record), HEURISTICS_CONTINUE);
        EXPECT_EQ(it.s[0], 0.0);
        EXPECT_EQ(it.s[1], 10.0);
        EXPECT_EQ(it.s[2], -10.0);
        EXPECT_GT(it.s[3], 0.0);

        it.record.mIteration = 100;
        it.record.mResidual = 1.0;
        it.record.mPreviousResidual = 1.0 + 0.5e-5;
        EXPECT_EQ(h.mRun(&it.record), library.mStalls ? HEURISTICS_OUTSIDE : HEURISTICS_LIMIT);
        it.record.mPreviousResidual = 1.0 + 2e-5;
        EXPECT_EQ(h.mRun(&it.record), HEURISTICS_LIMIT);
        it.record.mResidual = 0.0;
        it.record.mPreviousResidual = 0.0;
        EXPECT_EQ(h.mRun(&it.record), HEURISTICS_LIMIT);
    }
}

TEST(Heuristics, LogarithmicDamping) {
    const Heuristic &h = heuristic("heur_logdamp", "LogDamp");
    Iteration it(3, {0.0, 1.0, 1.0, 1.0, 0.5}, {0.0, -10.0, 10.0, 1e-13, -2.0});
    EXPECT_EQ(h.mRun(&it.record), HEURISTICS_CONTINUE);
    EXPECT_NEAR(it.s[1], 1.0 + 0.1 * std::log(101.0), 1e-15);
    EXPECT_NEAR(it.s[1] - 1.0, 0.4615, 1e-4);
    EXPECT_NEAR(it.s[2], 1.0 - 0.1 * std::log(101.0), 1e-15);
    EXPECT_EQ(it.s[3], 1.0 - 1e-13);
    EXPECT_NEAR(it.s[4], 0.5 + 0.1 * std::log(21.0), 1e-15);
}

// f = exp(-(4 i / limit - 2)^2): short steps at both ends of the range, whole in its middle.
TEST(Heuristics, GaussDamping) {
    const Heuristic &h = heuristic("heur_gaussdamp", "GaussDamp");
    for (auto [iteration, factor] :
         {std::pair{0, std::exp(-4.0)}, std::pair{50, 1.0}, std::pair{25, std::exp(-1.0)},
          std::pair{100, std::exp(-4.0)}}) {
        Iteration it(1, {0.0, 2.0, 1e-3}, {0.0, 1.0, -1e-3});
        it.record.mIteration = iteration;
        h.mRun(&it.record);
        EXPECT_NEAR(it.s[1], 2.0 - factor, 1e-15) << iteration;
        EXPECT_NEAR(it.s[2], 1e-3 + factor * 1e-3, 1e-18) << iteration;
    }
}

TEST(Heuristics, LinearDamping) {
    const Heuristic &h = heuristic("heur_lindamp", "LinDamp");
    Iteration it(2, {0.0, 1.0, 1.0, 0.1}, {0.0, -2.0, -2.0, -0.5});
    it.residual = {0.0, 1e-3, 5.0, 1e-3};
    it.record.mIteration = 10;
    it.record.mResidual = 1.0;
    it.record.mCurrentAccuracy = 1e-6;
    h.mRun(&it.record);
    EXPECT_DOUBLE_EQ(it.s[1], 1.2); // small residual: a tenth of the step
    EXPECT_DOUBLE_EQ(it.s[2], 3.0); // large residual: the whole step
    EXPECT_DOUBLE_EQ(it.s[3], 0.6); // branch current: the whole step
    it.record.mResidual = 999e-6;   // within a thousand tolerances
    h.mRun(&it.record);
    EXPECT_DOUBLE_EQ(it.s[1], 3.0);
    it.record.mResidual = 1.0;
    it.record.mIteration = 250; // past the limit the factor stays 1
    h.mRun(&it.record);
    EXPECT_DOUBLE_EQ(it.s[1], 3.0);
}

TEST(Heuristics, DeltaVDamping) {
    const Heuristic &h = heuristic("heur_deltavdamp", "DeltavDamp");
    struct Case {
        const char *mWhat;
        double mDeltaV;
        double mLoaded, mBefore, mBeforeThat; // p, p2, p3
        double mNewton;
        double mNext;
    };
    const Case cases[] = {
        {"a rise beyond delta-v is cut", 0.5, 1.0, 0.0, 0.0, 4.0, 1.5},
        {"a fall beyond delta-v is cut", 0.5, 1.0, 0.0, 0.0, -2.0, 0.5},
        {"a small step is whole", 0.5, 1.0, 0.0, 0.0, 1.25, 1.25},
        {"alternating values meet half-way", 5.0, 2.0, 1.0, 2.0, 1.0, 1.5},
        {"a cut fall may alternate too", 0.5, 2.0, 1.5, 2.0, 1.0, 1.75},
        {"a cut rise never does", 0.5, 1.0, 1.5, 1.0, 3.0, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mWhat);
        Iteration it(1, {0.0, c.mLoaded, 0.0}, {0.0, c.mLoaded - c.mNewton, -7.0});
        it.p2[1] = c.mBefore;
        it.p3[1] = c.mBeforeThat;
        it.record.mDeltaV = c.mDeltaV;
        h.mRun(&it.record);
        EXPECT_DOUBLE_EQ(it.s[1], c.mNext);
        EXPECT_DOUBLE_EQ(it.s[2], 7.0); // branch currents are never limited
    }
}

} // namespace

namespace {

class NuReduce : public testing::Test {
protected:
    void SetUp() override {
        nusolve::gNorms.clear();
        nusolve::gFactors.clear();
        nusolve::gSetValues.clear();
        mIteration.record.mIteration = 7;
        nusolve::gRecord = &mIteration.record;
        mHeuristic.mInit(&mIteration.record);
    }

    // The factor the heuristic moved by.
    double chosen() const { return (mIteration.s[1] - mIteration.p[1]) / mIteration.p3[1]; }

    const Heuristic &mHeuristic = heuristic("heur_nureduce", "NuReduce");
    // The step is 1 at unknown 1; the squared step length is 1.
    Iteration mIteration{2, {0.0, 0.0, 0.0}, {0.0, -1.0, 0.0}};
};

// With TK1 = 0.1 and bounds -10 .. 10 the factors are 0.005, 0.0188, 0.0707, 0.266 and 1.
TEST_F(NuReduce, TriesGrowingFactorsAndTakesTheBest) {
    nusolve::gNorms = {1.0, 0.9, 0.5, 0.6};
    EXPECT_EQ(mHeuristic.mRun(&mIteration.record), HEURISTICS_CONTINUE);
    ASSERT_EQ(nusolve::gFactors.size(), 4u); // the full step, then until a factor does worse
    EXPECT_DOUBLE_EQ(nusolve::gFactors[0], 1.0);
    EXPECT_NEAR(nusolve::gFactors[1], 0.005, 1e-15);
    EXPECT_NEAR(nusolve::gFactors[2], 0.0188, 1e-4);
    EXPECT_NEAR(nusolve::gFactors[3], 0.0707, 1e-4);
    EXPECT_NEAR(chosen(), nusolve::gFactors[2], 1e-15);

    nusolve::gNorms = {1.0, 0.9, 0.8, 0.7, 0.6};
    nusolve::gFactors.clear();
    mHeuristic.mRun(&mIteration.record);
    ASSERT_EQ(nusolve::gFactors.size(), 5u);
    EXPECT_NEAR(nusolve::gFactors[4], 0.266, 1e-3);
    EXPECT_NEAR(chosen(), nusolve::gFactors[4], 1e-15);

    nusolve::gNorms = {0.2, 0.9, 0.8, 0.7, 0.6}; // the full step is still the best
    mHeuristic.mRun(&mIteration.record);
    EXPECT_DOUBLE_EQ(chosen(), 1.0);

    nusolve::gNorms = {1.0, 0.5, 0.5, 0.5, 0.5}; // ties go to the first
    nusolve::gFactors.clear();
    mHeuristic.mRun(&mIteration.record);
    EXPECT_NEAR(chosen(), 0.005, 1e-15);
}

TEST_F(NuReduce, TakesTheFullStepWhenItReducesEnoughOrEarly) {
    nusolve::gNorms = {0.09};
    mHeuristic.mRun(&mIteration.record);
    EXPECT_EQ(nusolve::gFactors.size(), 1u);
    EXPECT_DOUBLE_EQ(chosen(), 1.0);

    mIteration.record.mIteration = 4;
    nusolve::gNorms = {1.0, 0.9, 0.5, 0.6};
    mHeuristic.mRun(&mIteration.record);
    EXPECT_DOUBLE_EQ(chosen(), 1.0);
}

TEST_F(NuReduce, SetValuesTuneTheFirstFactorAndTheReduction) {
    nusolve::gSetValues = {{"NORM_NU_TK1", 1.0}, {"NORM_NU_RED_FACT", 2.0}};
    mHeuristic.mInit(&mIteration.record);
    nusolve::gNorms = {0.45}; // below 1 / 2: accepted at once
    mHeuristic.mRun(&mIteration.record);
    EXPECT_EQ(nusolve::gFactors.size(), 1u);
    nusolve::gNorms = {0.55, 0.1, 0.2};
    nusolve::gFactors.clear();
    mHeuristic.mRun(&mIteration.record);
    ASSERT_EQ(nusolve::gFactors.size(), 3u);
    EXPECT_NEAR(nusolve::gFactors[1], 0.05, 1e-15);
    EXPECT_NEAR(chosen(), 0.05, 1e-15);
    // Every run starts from the defaults again.
    nusolve::gSetValues.clear();
    mHeuristic.mInit(&mIteration.record);
    nusolve::gNorms = {1.0, 0.1, 0.2};
    nusolve::gFactors.clear();
    mHeuristic.mRun(&mIteration.record);
    EXPECT_NEAR(nusolve::gFactors[1], 0.005, 1e-15);
}

// The step stays inside the search domain and names the worst unknown.
TEST_F(NuReduce, StepStaysInTheDomain) {
    Iteration it(2, {0.0, 9.0, 0.0, 0.0}, {0.0, -4.0, 1.0, -5.0});
    nusolve::gRecord = &it.record;
    nusolve::gNorms = {0.0};
    mHeuristic.mRun(&it.record);
    EXPECT_DOUBLE_EQ(it.s[1], 10.0);
    EXPECT_DOUBLE_EQ(it.s[2], -1.0);
    EXPECT_DOUBLE_EQ(it.s[3], 5.0);
    EXPECT_EQ(it.record.mWorstUnknown, 3);
}

// Without a search range there is nothing between no step and the full one.
TEST_F(NuReduce, EmptyDomainTakesTheFullStep) {
    Iteration it(1, {0.0, 1.0, 0.0}, {0.0, 0.0, -2.0});
    it.record.mVmin = it.record.mVmax = 1.0;
    it.record.mIteration = 7;
    nusolve::gRecord = &it.record;
    nusolve::gNorms = {5.0};
    mHeuristic.mRun(&it.record);
    EXPECT_EQ(nusolve::gFactors.size(), 1u);
    EXPECT_DOUBLE_EQ(it.s[2], 2.0);
}

} // namespace
