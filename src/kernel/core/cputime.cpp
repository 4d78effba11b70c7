/*
 * Keeps one optional record of processor time, split over the activities of a run. cputime_Init
 * creates the record; while there is none, the other calls do nothing. A run brackets itself with
 * cputime_Begin and cputime_End, and in between cputime_Start and cputime_Stop add intervals to
 * the sums. cputime_Print takes those sums from the run's total, so cputime_End has to come before
 * it.
 */
#include "kernel/core/cputime.h"

#include <ctime>
#include <new>

#include "korva/messages.h"
#include "korva/preferences.h"

namespace {

constexpr int kActivities = 7;

// Times are held in milliseconds; only printing turns them into seconds.
struct T_CpuTimes {
    int32_t mCurrent; // activity, kActivityNone when none runs
    double mRunStart; // milliseconds of processor time
    double mTotal;
    double mStart[kActivities];
    double mSum[kActivities];
};

// Indexed by the activity constants, so the order must match theirs.
constexpr const char *kActivityNames[kActivities] = {
    "device evaluations",  "factorizations",   "resolutions",     "convergence checks",
    "digital evaluations", "waveform display", "relaxation loops"};

T_CpuTimes *sCpuTimes = nullptr;

double milliseconds() {
    return static_cast<double>(clock()) * 1000.0 / CLOCKS_PER_SEC;
}

} // namespace

int16_t cputime_Init() {
    if (!KORVA_GetKernelCpuTimes(0))
        return 0;
    cputime_Free();
    sCpuTimes = new (std::nothrow) T_CpuTimes{};
    if (sCpuTimes == nullptr) {
        KORVA_Error("unable to initialize CPU time logging (out of memory)\n");
        return 0;
    }
    // The zeroed field would read as kActivityDevices, and the first start would then stop an
    // activity that never ran.
    sCpuTimes->mCurrent = kActivityNone;
    return 1;
}

void cputime_Free() {
    delete sCpuTimes;
    sCpuTimes = nullptr;
}

void cputime_Begin() {
    if (sCpuTimes != nullptr)
        sCpuTimes->mRunStart = milliseconds();
}

void cputime_End() {
    if (sCpuTimes != nullptr)
        sCpuTimes->mTotal = milliseconds() - sCpuTimes->mRunStart;
}

void cputime_Start(int16_t inActivity) {
    if (sCpuTimes == nullptr || inActivity < 0 || inActivity >= kActivities)
        return;
    // Activities do not nest: the one stopped here does not resume when the new one ends.
    if (sCpuTimes->mCurrent != kActivityNone)
        cputime_Stop(static_cast<int16_t>(sCpuTimes->mCurrent));
    sCpuTimes->mStart[inActivity] = milliseconds();
    sCpuTimes->mCurrent = inActivity;
}

void cputime_Stop(int16_t inActivity) {
    if (sCpuTimes == nullptr || inActivity < 0 || inActivity >= kActivities)
        return;
    // Each stop needs its own start, as mStart is not reset here.
    sCpuTimes->mSum[inActivity] += milliseconds() - sCpuTimes->mStart[inActivity];
    sCpuTimes->mCurrent = kActivityNone;
}

int16_t cputime_Print() {
    if (sCpuTimes == nullptr)
        return 0;
    KORVA_Message(nullptr);
    KORVA_Message("CPU time spent in:\n");
    double accounted = 0.0;
    for (int i = 0; i < kActivities; i++) {
        KORVA_Message("     - %-20s: %.3lg seconds\n", kActivityNames[i],
                      sCpuTimes->mSum[i] * 0.001);
        accounted += sCpuTimes->mSum[i];
    }
    // With a total of 5000 ms and sums of 4200 ms, this line shows 0.8 seconds.
    KORVA_Message("     - %-20s: %.3lg seconds\n", "other routines",
                  (sCpuTimes->mTotal - accounted) * 0.001);
    KORVA_Message("\n");
    KORVA_Message("     - %-20s: %.3lg seconds\n", "total", sCpuTimes->mTotal * 0.001);
    KORVA_Message(nullptr);
    return 1;
}
