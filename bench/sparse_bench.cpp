// The sparse package against KLU on circuit-shaped matrices: order and factor, refactor with new
// values, and solve, each timed for both; the closing table gives the time ratio korva / KLU.
// Both sides load their values the same way: zero the values, then add every stamp.
#include <benchmark/benchmark.h>
#include <klu.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "circuits.h"
#include "sparse/sparse.h"

namespace {

constexpr double kPivmin = 1e-13;

// A square resistor grid, every node also leaking to ground.
TestSystem gridCircuit(int32_t inSide, uint32_t inSeed) {
    std::mt19937 random(inSeed);
    std::uniform_real_distribution<double> conductance(0.5, 2.0);
    TestSystem system;
    system.mSize = inSide * inSide;
    // A conductance between two nodes gives four stamps. Positions repeat on the diagonal, where
    // they must be summed: a grid of side 100 gives 89,200 stamps at 49,600 distinct positions.
    auto add = [&](int32_t inA, int32_t inB, double inG) {
        system.mStamps.push_back({inA, inA, inG});
        system.mStamps.push_back({inB, inB, inG});
        system.mStamps.push_back({inA, inB, -inG});
        system.mStamps.push_back({inB, inA, -inG});
    };
    for (int32_t i = 0; i < inSide; i++) {
        for (int32_t j = 0; j < inSide; j++) {
            // With side 100, row 1 column 0 is node 101; its right neighbour is 102 and the one
            // below is 201.
            int32_t node = i * inSide + j + 1;
            system.mStamps.push_back({node, node, 1e-3});
            if (j + 1 < inSide)
                add(node, node + 1, conductance(random));
            if (i + 1 < inSide)
                add(node, node + inSide, conductance(random));
        }
    }
    return system;
}

struct BenchSystem {
    std::string mName;
    TestSystem mSystem;
    std::vector<double> mRhs; // by external index, entry 0 unused
};

std::vector<BenchSystem> makeSystems() {
    std::vector<BenchSystem> systems;
    // The right-hand side is the real part of a random vector, sized one larger than the system so
    // that external index i is also the vector index. It is built before inSystem is moved from.
    auto add = [&](const char *inName, TestSystem inSystem) {
        std::vector<double> rhs(inSystem.mSize + 1);
        std::vector<Complex> b = randomVector(inSystem.mSize, false, 1);
        for (int32_t i = 1; i <= inSystem.mSize; i++)
            rhs[i] = b[i].real();
        systems.push_back({inName, std::move(inSystem), std::move(rhs)});
    };
    add("grid100", gridCircuit(100, 1));
    add("grid300", gridCircuit(300, 2));
    add("mna", randomCircuit({1000, 100, 500, false}, 3));
    return systems;
}

// Built on first use and never changed, so the addresses of its entries stay valid for the whole
// run. The registered benchmarks hold these pointers and orderedKorva uses them as keys.
const std::vector<BenchSystem> &systems() {
    static const std::vector<BenchSystem> sSystems = makeSystems();
    return sSystems;
}

// ---- korva ----

struct KorvaMatrix {
    MatrixPtr mMatrix;
    std::vector<T_SparseElement *> mElements;

    explicit KorvaMatrix(const TestSystem &inSystem)
        : mMatrix(createMatrix(inSystem.mSize)), mElements(linkSystem(mMatrix.get(), inSystem)) {}

    void load(const TestSystem &inSystem) { loadSystem(mMatrix.get(), inSystem, mElements, false); }
    // One complete ordering from the original pattern. Fill-ins of the previous iteration are
    // stripped first, so that repeated calls start alike, and the values are loaded before
    // ordering because pivots are chosen by them.
    int32_t order(const BenchSystem &inSystem) {
        sparse_StripFillins(mMatrix.get());
        load(inSystem.mSystem);
        sparse_PreorderMNA(mMatrix.get());
        return sparse_OrderAndFactor(mMatrix.get(), inSystem.mRhs.data(), nullptr, 0.001, kPivmin,
                                     1);
    }
};

void korvaOrder(benchmark::State &ioState, const BenchSystem *inSystem) {
    KorvaMatrix matrix(inSystem->mSystem);
    for (auto _ : ioState)
        if (matrix.order(*inSystem) != kSparseOk)
            ioState.SkipWithError("ordering failed");
    // Read after the loop, when the count includes the fill-ins of the last ordering; kluOrder
    // reports the comparable number.
    ioState.counters["entries"] = matrix.mMatrix->mElements;
}

// Refactoring and solving share one ordered matrix per system: orderings are slow.
KorvaMatrix &orderedKorva(const BenchSystem *inSystem) {
    static std::map<const BenchSystem *, std::unique_ptr<KorvaMatrix>> sMatrices;
    // A new key gives a null pointer, which marks a system not yet ordered. The map outlives the
    // benchmark call, so the library's repeated calls with growing iteration counts do not order
    // again.
    std::unique_ptr<KorvaMatrix> &matrix = sMatrices[inSystem];
    if (matrix == nullptr) {
        matrix = std::make_unique<KorvaMatrix>(inSystem->mSystem);
        matrix->order(*inSystem);
    }
    return *matrix;
}

// Loading is timed together with factoring, as in kluRefactor. The pivot order from orderedKorva
// is kept.
void korvaRefactor(benchmark::State &ioState, const BenchSystem *inSystem) {
    KorvaMatrix &matrix = orderedKorva(inSystem);
    for (auto _ : ioState) {
        matrix.load(inSystem->mSystem);
        if (sparse_Factor(matrix.mMatrix.get()) != kSparseOk)
            ioState.SkipWithError("factoring failed");
    }
}

// Uses the factors left by the ordering or by the last refactoring. Both come from the same stamp
// values, so this also works when korvaRefactor has not run.
void korvaSolve(benchmark::State &ioState, const BenchSystem *inSystem) {
    KorvaMatrix &matrix = orderedKorva(inSystem);
    std::vector<double> x(inSystem->mRhs.size());
    for (auto _ : ioState) {
        sparse_Solve(matrix.mMatrix.get(), inSystem->mRhs.data(), x.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(x.data());
    }
}

// ---- KLU ----

// Compressed columns of the summed stamps (0-based unknowns), with each stamp's value slot.
struct KluMatrix {
    int32_t mSize = 0;
    // mSlot runs parallel to the system's stamps, so load must be given the system the matrix was
    // built from. A slot of -1 marks a stamp in the ground row or column, which has no unknown.
    std::vector<int32_t> mColStart, mRowIndex, mSlot;
    std::vector<double> mValues;
    klu_common mCommon;
    klu_symbolic *mSymbolic = nullptr;
    klu_numeric *mNumeric = nullptr;

    explicit KluMatrix(const TestSystem &inSystem) : mSize(inSystem.mSize) {
        klu_defaults(&mCommon);
        // Ordering by column, then row, is what makes a plain walk of the map yield compressed
        // columns with ascending rows. Duplicate positions collapse into one entry.
        std::map<std::pair<int32_t, int32_t>, int32_t> slots; // (column, row), ordered
        for (const Stamp &s : inSystem.mStamps)
            if (s.mRow != 0 && s.mCol != 0)
                slots.emplace(std::pair{s.mCol - 1, s.mRow - 1}, 0);
        mColStart.assign(mSize + 1, 0);
        int32_t slot = 0;
        for (auto &[position, index] : slots) {
            index = slot++;
            mRowIndex.push_back(position.second);
            // Counts go one place up so that the running sum below turns them into column starts.
            // A full 2 by 2 matrix counts 0, 2, 2, which becomes 0, 2, 4.
            mColStart[position.first + 1]++;
        }
        for (int32_t j = 0; j < mSize; j++)
            mColStart[j + 1] += mColStart[j];
        // A second pass over the stamps, because slot numbers are known only once every position
        // has been collected.
        for (const Stamp &s : inSystem.mStamps)
            mSlot.push_back(s.mRow != 0 && s.mCol != 0 ? slots[{s.mCol - 1, s.mRow - 1}] : -1);
        mValues.assign(mRowIndex.size(), 0.0);
    }
    ~KluMatrix() { release(); }

    void load(const TestSystem &inSystem) {
        std::fill(mValues.begin(), mValues.end(), 0.0);
        for (size_t i = 0; i < mSlot.size(); i++)
            if (mSlot[i] >= 0)
                mValues[mSlot[i]] += inSystem.mStamps[i].mValue.real();
    }
    // Freeing a null object does nothing and KLU nulls the pointer it frees, so this works before
    // the first order, after a failed one and again in the destructor.
    void release() {
        klu_free_numeric(&mNumeric, &mCommon);
        klu_free_symbolic(&mSymbolic, &mCommon);
    }
    // Analyses the pattern, then factors the loaded values. The old objects are released first, or
    // each iteration would leak them. A failed analysis skips the factoring and gives false.
    bool order(const TestSystem &inSystem) {
        release();
        load(inSystem);
        mSymbolic = klu_analyze(mSize, mColStart.data(), mRowIndex.data(), &mCommon);
        mNumeric = mSymbolic != nullptr ? klu_factor(mColStart.data(), mRowIndex.data(),
                                                     mValues.data(), mSymbolic, &mCommon)
                                        : nullptr;
        return mNumeric != nullptr;
    }
};

void kluOrder(benchmark::State &ioState, const BenchSystem *inSystem) {
    KluMatrix matrix(inSystem->mSystem);
    for (auto _ : ioState)
        if (!matrix.order(inSystem->mSystem))
            ioState.SkipWithError("klu_factor failed");
    // L and U both count the diagonal, so it is subtracted once; nzoff adds the entries outside
    // the diagonal blocks. A full 2 by 2 matrix in one block gives 3 + 3 - 2 + 0 = 4.
    ioState.counters["entries"] =
        matrix.mNumeric->lnz + matrix.mNumeric->unz - matrix.mSize + matrix.mNumeric->nzoff;
}

void kluRefactor(benchmark::State &ioState, const BenchSystem *inSystem) {
    KluMatrix matrix(inSystem->mSystem);
    matrix.order(inSystem->mSystem);
    for (auto _ : ioState) {
        matrix.load(inSystem->mSystem);
        // Reuses the pivot order found by the untimed order call above and overwrites the numeric
        // object in place.
        if (!klu_refactor(matrix.mColStart.data(), matrix.mRowIndex.data(), matrix.mValues.data(),
                          matrix.mSymbolic, matrix.mNumeric, &matrix.mCommon))
            ioState.SkipWithError("klu_refactor failed");
    }
}

void kluSolve(benchmark::State &ioState, const BenchSystem *inSystem) {
    KluMatrix matrix(inSystem->mSystem);
    matrix.order(inSystem->mSystem);
    std::vector<double> x(matrix.mSize);
    for (auto _ : ioState) {
        // klu_solve replaces the right-hand side with the solution, so each iteration needs a
        // fresh copy; otherwise it would solve for the previous answer. The copy skips entry 0
        // because KLU's unknowns count from 0.
        std::copy(inSystem->mRhs.begin() + 1, inSystem->mRhs.end(), x.begin());
        klu_solve(matrix.mSymbolic, matrix.mNumeric, matrix.mSize, 1, x.data(), &matrix.mCommon);
        benchmark::DoNotOptimize(x.data());
    }
}

// Keeps each benchmark's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions the fastest one stands for the benchmark: on a shared machine the others
    // measure the neighbours too.
    void ReportRuns(const std::vector<Run> &inRuns) override {
        ConsoleReporter::ReportRuns(inRuns);
        for (const Run &run : inRuns) {
            if (run.error_occurred)
                continue;
            // Without repetitions the single run is taken; with them, only the "min" aggregate
            // that main registers. Failed runs store nothing, so their ratio prints as a dash.
            if ((run.run_type == Run::RT_Iteration && run.repetitions <= 1) ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min"))
                mTimes[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    void printRatios() const {
        std::printf("\nTime ratio korva / KLU:\n%-10s %10s %10s %10s\n", "matrix", "order",
                    "refactor", "solve");
        for (const BenchSystem &system : systems()) {
            std::printf("%-10s", system.mName.c_str());
            for (const char *phase : {"order", "refactor", "solve"}) {
                // These names must match those built in main, such as "order/grid100/korva".
                // Options that extend a benchmark's name, such as a fixed repetition count, would
                // make the lookup miss.
                auto korva = mTimes.find(std::string(phase) + "/" + system.mName + "/korva");
                auto klu = mTimes.find(std::string(phase) + "/" + system.mName + "/klu");
                if (korva == mTimes.end() || klu == mTimes.end())
                    std::printf(" %10s", "-");
                else
                    std::printf(" %10.2f", korva->second / klu->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char **argv) {
    using Phase = void (*)(benchmark::State &, const BenchSystem *);
    struct {
        const char *mPhase;
        Phase mKorva, mKlu;
    } const phases[] = {{"order", korvaOrder, kluOrder},
                        {"refactor", korvaRefactor, kluRefactor},
                        {"solve", korvaSolve, kluSolve}};
    for (const BenchSystem &system : systems()) {
        for (const auto &phase : phases) {
            std::string name = std::string(phase.mPhase) + "/" + system.mName;
            for (auto [side, run] : {std::pair{"/korva", phase.mKorva}, {"/klu", phase.mKlu}})
                benchmark::RegisterBenchmark((name + side).c_str(), run, &system)
                    ->Unit(benchmark::kMicrosecond)
                    ->ComputeStatistics("min", [](const std::vector<double> &inTimes) {
                        return *std::min_element(inTimes.begin(), inTimes.end());
                    });
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios need both sides' times, so they are printed after all benchmarks have run. Those
    // left out by a command-line filter show as dashes.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
