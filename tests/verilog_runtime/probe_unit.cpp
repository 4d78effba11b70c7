// A compiled Verilog unit written the way generated code uses the run time's signals: the test
// instantiates it from a netlist (X1 PROBE CASE=n), the kernel elaborates, initialises and runs
// it, and each case's module logs what its processes saw. Times in the log are nanoseconds.
#include <stdio.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "korva/preferences.h"
#include "mixcomp.hpp"

namespace {

// Runs one numbered scenario inside the kernel and collects what it observed as text. The kernel
// first hands over the case number, then sElaborateUnit creates a cPROBE and lets the chosen case
// function build signals, processes and timed steps on it. Initialisation empties the log and
// schedules the steps; from then on steps change signals, processes wake on the changes, and both
// write through sNote. The log and the case number are file-wide, so the unit serves one instance
// at a time. The module owns what a case makes, which is why callbacks may refer to it after the
// case function has returned.
std::string sLog;
// Set by sSetGeneric before elaboration reads it. The starting value 0 matches no case, so
// elaboration fails if no number was ever given.
long sCase = 0;

// Appends one entry of the form "time:text " with a closing space. %g drops trailing zeros, so 10
// ns is written "10:" and 10.5 ns "10.5:"; the tests compare this text.
void sNote(const std::string &inText) {
    char time[32];
    snprintf(time, sizeof time, "%g:", KORVA_SimulationLogicTime * 1e9);
    sLog += time + inText + " ";
}

std::string sBits(const vdtLogicVector<vdtLogic> &inValue) {
    return inValue.mGetStr(Z3AV_BIN_STR);
}
std::string sBits(const vdtLogic &inValue) {
    return std::string(1, inValue.mToChar());
}
// Includes the drive strength, which tells results apart that have the same logic value but come
// from different drivers.
std::string sStrength(const vdtLogic &inValue) {
    return inValue.mGetStr(Z3AV_STRENGTH_STR);
}

// Kernel times are in seconds, while the cases give theirs in nanoseconds.
const double kNs = 1e-9;

// Tells whether S has a callable mInitialize(). The general form says no; the specialisation below
// is chosen when the call compiles. mMake needs this because it also makes plain things such as
// driver handles and a short.
template <class S, class = void> constexpr bool kInitializes = false;
template <class S>
constexpr bool kInitializes<S, std::void_t<decltype(std::declval<S &>().mInitialize())>> = true;

// A module of one case: its signals, its processes (functions the kernel calls on a change of a
// signal) and its stimulus (steps the kernel calls at their times).
class cPROBE : public vprModule {
public:
    explicit cPROBE(const char *inHierName) : vprModule("probe.v", "probe", inHierName, 9, 12) {}

    struct T_Process {
        cPROBE *mModule;
        std::function<void()> mBody;
    };
    struct T_Step {
        // In seconds; mAt has already converted it.
        double mTime;
        std::function<void()> mAction;
    };

    // Registers a process on a kernel signal.
    bool mProcess(T_Z3AVSigIndex inSignal, std::function<void()> inBody) {
        // The kernel keeps the address of the T_Process, so it is held by pointer: growth of the
        // vector moves the pointers and leaves the objects in place.
        mProcesses.push_back(std::make_unique<T_Process>(T_Process{this, std::move(inBody)}));
        // The signal must have been instantiated before, as its index comes from the kernel. The
        // cases see to this by chaining the calls with &&.
        return Z3AV_InstantiateProcess(inSignal, mProcesses.back().get(), smRunProcess) == 1;
    }
    // Just records the step; mInitialize schedules it. Steps may therefore be added in any order
    // of time.
    void mAt(double inNs, std::function<void()> inAction) {
        mSteps.push_back(std::make_unique<T_Step>(T_Step{inNs * kNs, std::move(inAction)}));
    }
    // Resets the signals first and schedules the stimulus after that. It may run several times for
    // one module, so the lists are read here and not used up.
    short mInitialize() {
        for (auto &initialize : mInitializers)
            initialize();
        // The times are absolute, so the same list serves each initialisation. The first step the
        // kernel refuses makes the initialisation fail.
        for (auto &step : mSteps)
            if (Z3AV_ScheduleProcessEvent(step->mTime, TIME_ABS, step.get(), smRunStep, false,
                                          Z3AV_EVENT_LOGIC) == nullptr)
                return 0;
        return 1;
    }

    std::vector<std::unique_ptr<T_Process>> mProcesses;
    // Held by pointer for the same reason as the processes: the kernel gets the address of the
    // step.
    std::vector<std::unique_ptr<T_Step>> mSteps;
    // Whatever a case keeps alive as long as the module, and what starts each run afresh.
    std::vector<std::shared_ptr<void>> mKeep;
    // Filled by mMake in the order in which the objects were made, and run in that order.
    std::vector<std::function<void()>> mInitializers;

    // Signals start each run from their initial value, as generated initialisation has them.
    template <class S, class... A> S &mMake(A &&...inArgs) {
        // A shared_ptr<void> remembers how to destroy the real type, so objects of different types
        // can share mKeep. The returned reference stays valid until the module is deleted.
        auto made = std::make_shared<S>(std::forward<A>(inArgs)...);
        mKeep.push_back(made);
        // Decided at compile time: for a type without mInitialize() the call below is not even
        // compiled.
        if constexpr (kInitializes<S>)
            mInitializers.push_back([made] { made->mInitialize(); });
        return *made;
    }

private:
    // Entered from the kernel with the T_Process that mProcess registered. A run-time error is
    // written to the log and returned as a failure, so the vdtError does not travel through the
    // kernel and the test sees its message.
    static short smRunProcess(void *inProcess) {
        try {
            static_cast<T_Process *>(inProcess)->mBody();
            return true;
        } catch (const vdtError &inError) {
            sNote(std::string("error ") + inError.mMessage);
            return false;
        }
    }
    // The same for a T_Step, so an error in the stimulus shows up in the log as well.
    static short smRunStep(void *inStep) {
        try {
            static_cast<T_Step *>(inStep)->mAction();
            return true;
        } catch (const vdtError &inError) {
            sNote(std::string("error ") + inError.mMessage);
            return false;
        }
    }
};

using Logic = vprSignal<vdtLogic>;
using Vector = vprSignalLogicVector<vdtLogic>;
using V = vdtLogicVector<vdtLogic>;

// ---- Cases ----

// Names: nets of a named instance, ports with and without a hierarchical name, foreign ports,
// vectors with their bits.
bool sNames(cPROBE &ioTop) {
    // One parent with a hierarchical name and one without, to compare the names their signals get.
    vprModule &u1 = ioTop.mMake<vprModule>("probe.v", "sub", "top.u1", 9, 12);
    vprModule &bare = ioTop.mMake<vprModule>("probe.v", "sub", nullptr, 9, 12);
    Logic &n = ioTop.mMake<Logic>(Z3AV_NETTYPE_WIRE);
    Logic &p = ioTop.mMake<Logic>(Z3AV_NETTYPE_WIRE);
    Logic &f = ioTop.mMake<Logic>(Z3AV_NETTYPE_WIRE);
    // One range falls and the next rises, so the bit names show whether they follow the declared
    // index or the position.
    Vector &r = ioTop.mMake<Vector>(Z3AV_NETTYPE_REG, false, 3L, 0L);
    Vector &a = ioTop.mMake<Vector>(Z3AV_NETTYPE_WIRE, false, 0L, 2L);
    vprSignal<vdtInteger> &i = ioTop.mMake<vprSignal<vdtInteger>>(Z3AV_NETTYPE_VAR);
    bool done = n.mInstantiate(&u1, "n", Z3AV_Net, 0) && p.mInstantiate(&bare, "p", Z3AV_Port, 0) &&
                f.mInstantiate(&u1, "x.y", Z3AV_PortForeign, 0) &&
                r.mInstantiate(&ioTop, "r", Z3AV_Net, 0) &&
                a.mInstantiate(&ioTop, "a", Z3AV_Net, 0) &&
                i.mInstantiate(&ioTop, "i(genvar)", Z3AV_Net, true, -1);
    if (!done)
        return false;
    // The names are gathered now but logged by a step, because initialisation empties the log
    // after elaboration.
    std::string names = std::string(n.mName) + " " + p.mName + " " + f.mName + " " + r.mName + " " +
                        r[3L].mName + " " + r[0L].mName + " " + a[0L].mName + " " + a[2L].mName +
                        " " + i.mName + " " + u1.mInstanceName + " " + bare.mInstanceName;
    ioTop.mAt(1, [names] { sNote(names); });
    return true;
}

// Resolution through the kernel's drivers, per net type.
bool sResolution(cPROBE &ioTop) {
    struct T_Net {
        const char *mName;
        int16_t mType;
    };
    static const T_Net nets[] = {{"w", Z3AV_NETTYPE_WIRE},     {"t0", Z3AV_NETTYPE_TRI0},
                                 {"s0", Z3AV_NETTYPE_SUPPLY0}, {"wa", Z3AV_NETTYPE_WAND},
                                 {"wo", Z3AV_NETTYPE_WOR},     {"single", Z3AV_NETTYPE_TRI0}};
    // Both lists follow the order of nets, and drive() below finds its entries by position.
    std::vector<Logic *> signals;
    std::vector<T_Z3AVHandle *> drivers;
    bool done = true;
    for (const T_Net &net : nets) {
        Logic &signal = ioTop.mMake<Logic>(net.mType);
        done = done && signal.mInstantiate(&ioTop, net.mName, Z3AV_Net, 0);
        // Two drivers per net, but one for "single". That net has to stay last: the ones before it
        // fill handles 0 to 9, and its own is handle 10.
        for (int k = 0; k < (strcmp(net.mName, "single") == 0 ? 1 : 2); k++) {
            T_Z3AVHandle &driver = ioTop.mMake<T_Z3AVHandle>(nullptr);
            done = done && signal.mInstantiateDriver(&driver);
            drivers.push_back(&driver);
        }
        signals.push_back(&signal);
    }
    // Copies the two lists of pointers, and the steps copy drive in turn, so nothing refers to the
    // locals of this function once it has returned.
    auto drive = [=](int inNet, int inDriver, const vdtLogic &inValue) {
        // The second driver of "wa", net 3, is handle 2 * 3 + 1 = 7.
        int index = 2 * inNet + inDriver;
        signals[static_cast<size_t>(inNet)]->mSchedule(0.0, *drivers[static_cast<size_t>(index)],
                                                       inValue);
    };
    // A 1 with pull strength in place of the usual one, for the contest on w below.
    vdtLogic pull1 = vctLogic1.mDriveStrength(Z3AV_STRENGTH_PULL0, Z3AV_STRENGTH_PULL1);
    // Gives w, wa and wo one 0 and one 1 each, t0 and single nothing but z, and s0 two 1s against
    // its supply. What remains is decided by the net type.
    ioTop.mAt(1, [=] {
        drive(0, 0, vctLogic0);
        drive(0, 1, vctLogic1);
        drive(1, 0, vctLogicZ);
        drive(1, 1, vctLogicZ);
        drive(2, 0, vctLogic1);
        drive(2, 1, vctLogic1);
        drive(3, 0, vctLogic0);
        drive(3, 1, vctLogic1);
        drive(4, 0, vctLogic0);
        drive(4, 1, vctLogic1);
        drive(5, 0, vctLogicZ);
    });
    // Reads 1 ns after the driving, when the zero-delay updates have taken effect, and then
    // weakens the first driver of w.
    ioTop.mAt(2, [=] {
        for (Logic *signal : signals)
            sNote(std::string(signal->mName) + "=" + sStrength(*signal));
        drive(0, 0, pull1);
    });
    // Sets a 0 of normal strength against the pulled 1, so the reading at 4 ns shows that the
    // stronger driver wins and the net does not become x.
    ioTop.mAt(3, [=] { drive(0, 1, vctLogic0); });
    ioTop.mAt(4, [=] { sNote(std::string("w=") + sStrength(*signals[0])); });
    return done;
}

// A net delay of rise 2, fall 3 on a net driven with delay 1: 0 -> 1 at +3, 1 -> 0 at +4.
bool sNetDelay(cPROBE &ioTop) {
    Logic &y = ioTop.mMake<Logic>(Z3AV_NETTYPE_WIRE);
    T_Z3AVHandle &driver = ioTop.mMake<T_Z3AVHandle>(nullptr);
    // Set before mInstantiate, so the net has its delay when the kernel gets to know it.
    y.mDelay = new vbtDelays_2(vbtMTM(2 * kNs), vbtMTM(3 * kNs));
    bool done = y.mInstantiate(&ioTop, "y", Z3AV_Net, 0) && y.mInstantiateDriver(&driver) &&
                ioTop.mProcess(y.mIndex, [&y] { sNote("y=" + sBits(y)); });
    ioTop.mAt(0, [&y, &driver] { y.mSchedule(0.0, driver, vctLogic0); });
    // The delays add up: the driver takes 1 ns and the rise of the net 2 ns, so y rises at 13. The
    // fall started at 20 arrives at 20 + 1 + 3 = 24.
    ioTop.mAt(10, [&y, &driver] { y.mSchedule(1 * kNs, driver, vctLogic1); });
    ioTop.mAt(20, [&y, &driver] { y.mSchedule(1 * kNs, driver, vctLogic0); });
    return done;
}

// assign #2 y = a with pulses of 1 and 3 ns on a.
bool sInertial(cPROBE &ioTop) {
    Logic &a = ioTop.mMake<Logic>(Z3AV_NETTYPE_REG);
    Logic &y = ioTop.mMake<Logic>(Z3AV_NETTYPE_WIRE);
    T_Z3AVHandle &driver = ioTop.mMake<T_Z3AVHandle>(nullptr);
    // The [&] captures bind to the objects behind the references, which the module owns, so they
    // stay valid after this function returns. A true local captured this way would not.
    bool done = a.mInstantiate(&ioTop, "a", Z3AV_Net, 0) &&
                y.mInstantiate(&ioTop, "y", Z3AV_Net, 0) && y.mInstantiateDriver(&driver) &&
                ioTop.mProcess(a.mIndex, [&] { y.mSchedule(2 * kNs, driver, a); }) &&
                ioTop.mProcess(y.mIndex, [&y] { sNote("y=" + sBits(y)); });
    // The pulse from 10 to 11 is shorter than the 2 ns delay, so the second update cancels the
    // first and y stays 0. The one from 20 to 23 is longer and passes: y rises at 22 and falls at
    // 25.
    const struct {
        double mNs;
        vdtLogic mValue;
    } steps[] = {
        {0, vctLogic0}, {10, vctLogic1}, {11, vctLogic0}, {20, vctLogic1}, {23, vctLogic0}};
    // The value is copied into the action, as the array is gone by the time the step runs.
    for (const auto &step : steps)
        ioTop.mAt(step.mNs, [&a, value = step.mValue] { a.mBlockingAssign(value); });
    return done;
}

// A register vector: the process on the vector wakes once per update, the one on a bit only when
// the bit changes.
bool sRegisterVector(cPROBE &ioTop) {
    Vector &r = ioTop.mMake<Vector>(Z3AV_NETTYPE_REG, false, 3L, 0L);
    // The vector and its bits are separate signals to the kernel, each with an index a process can
    // wait on.
    bool done = r.mInstantiate(&ioTop, "r", Z3AV_Net, 0) &&
                ioTop.mProcess(r.mIndex, [&r] { sNote("r=" + sBits(r)); }) &&
                ioTop.mProcess(r[2L].mIndex, [&r] {
                    // The suffix shows whether the bit also reports the direction of its change,
                    // not just the change.
                    sNote("r[2]=" + sBits(r[2L]) + (r[2L].mEdge(vpiNegedge) ? "/neg" : ""));
                });
    ioTop.mAt(1, [&r] { r.mSchedule(0.0, V("0101")); });
    // Changes bit 1 alone, so the process on r[2] has to stay asleep.
    ioTop.mAt(2, [&r] { r.mSchedule(0.0, V("0111")); });
    // The reverse: an update of the bit alone must also wake the process on the whole vector.
    ioTop.mAt(3, [&r] { r[2L].mSchedule(0.0, vctLogic0); });
    // A blocking assignment takes effect at once, so the entry "now 1000" is written by the step
    // itself. Bit 2 was 0 before and stays 0.
    ioTop.mAt(4, [&r] {
        r.mBlockingAssign(V("1000"));
        sNote("now " + sBits(r));
    });
    // Two part-selects written through views of r. The lower one is blocking and lands first, the
    // upper one follows as an update: 1000 becomes 1010 and then 0110.
    ioTop.mAt(5, [&r] {
        Vector(3L, 2L, r, true).mSchedule(0.0, V("01"));
        Vector(1L, 0L, r, true).mBlockingAssign(vdtInteger(2));
    });
    return done;
}

// Two always blocks on one clock exchange their registers by non-blocking assignments.
bool sSwap(cPROBE &ioTop) {
    Logic &clk = ioTop.mMake<Logic>(Z3AV_NETTYPE_REG);
    Vector &a = ioTop.mMake<Vector>(Z3AV_NETTYPE_REG, false, 3L, 0L);
    Vector &b = ioTop.mMake<Vector>(Z3AV_NETTYPE_REG, false, 3L, 0L);
    Logic &c = ioTop.mMake<Logic>(Z3AV_NETTYPE_REG);
    Logic &d = ioTop.mMake<Logic>(Z3AV_NETTYPE_REG);
    bool done =
        clk.mInstantiate(&ioTop, "clk", Z3AV_Net, 0) && a.mInstantiate(&ioTop, "a", Z3AV_Net, 0) &&
        b.mInstantiate(&ioTop, "b", Z3AV_Net, 0) && c.mInstantiate(&ioTop, "c", Z3AV_Net, 0) &&
        d.mInstantiate(&ioTop, "d", Z3AV_Net, 0) &&
        ioTop.mProcess(clk.mIndex,
                       [&] {
                           // Both processes read the old values, because neither update lands
                           // before both have run. With blocking assignments the second one would
                           // copy back what the first had just written.
                           if (clk.mEdge(vpiPosedge)) {
                               a.mSchedule(0.0, b);
                               c.mSchedule(0.0, d);
                           }
                       }) &&
        ioTop.mProcess(clk.mIndex, [&] {
            if (clk.mEdge(vpiPosedge)) {
                b.mSchedule(0.0, a);
                d.mSchedule(0.0, c);
            }
        });
    // Gives the clock a defined 0, so that the change at 5 ns is a proper rising edge, and loads
    // different values so that a swap can be seen.
    ioTop.mAt(0, [&] {
        clk.mBlockingAssign(vctLogic0);
        a.mBlockingAssign(V("0011"));
        b.mBlockingAssign(V("1100"));
        c.mBlockingAssign(vctLogic0);
        d.mBlockingAssign(vctLogic1);
        sNote("a=" + sBits(a) + " c=" + sBits(c));
    });
    for (double t : {5.0, 15.0})
        ioTop.mAt(t, [&clk] { clk.mBlockingAssign(vctLogic1); });
    // Without this fall the assignment at 15 ns would change nothing and there would be no second
    // rising edge.
    ioTop.mAt(10, [&clk] { clk.mBlockingAssign(vctLogic0); });
    // Reads 2 ns after each rising edge. At 7 a is 1100 and b is 0011; at 17 the second swap has
    // put them back.
    for (double t : {7.0, 17.0})
        ioTop.mAt(t, [&] {
            sNote("a=" + sBits(a) + " b=" + sBits(b) + " c=" + sBits(c) + " d=" + sBits(d));
        });
    return done;
}

// Continuous assignments to a net vector, a part select and a bit through driver arrays.
bool sNetVector(cPROBE &ioTop) {
    Vector &v = ioTop.mMake<Vector>(Z3AV_NETTYPE_REG, false, 3L, 0L);
    Vector &w = ioTop.mMake<Vector>(Z3AV_NETTYPE_WIRE, false, 3L, 0L);
    Vector &z = ioTop.mMake<Vector>(Z3AV_NETTYPE_WIRE, false, 7L, 0L);
    // One handle per bit. The arrays for z have the range of z itself, so that handle k belongs to
    // bit k even though a part or a single bit is driven.
    auto &drW = ioTop.mMake<vdtBaseArray<T_Z3AVHandle>>(3L, 0L);
    auto &drZ = ioTop.mMake<vdtBaseArray<T_Z3AVHandle>>(7L, 0L);
    auto &drZ7 = ioTop.mMake<vdtBaseArray<T_Z3AVHandle>>(7L, 0L);
    // Signals are instantiated first, then their drivers, then the processes, as each stage uses
    // what the one before has set up.
    bool done =
        v.mInstantiate(&ioTop, "v", Z3AV_Net, 0) && w.mInstantiate(&ioTop, "w", Z3AV_Net, 0) &&
        z.mInstantiate(&ioTop, "z", Z3AV_Net, 0) && w.mInstantiateDriver(&drW) &&
        Vector(5L, 2L, z, true).mInstantiateDriver(&drZ) && z[7L].mInstantiateDriver(&drZ7[7L]) &&
        ioTop.mProcess(v.mIndex,
                       [&] {
                           // One change of v updates three targets. With v = 0011, w becomes 0100,
                           // z[5:2] takes 0011 and z[7] takes bit 0, a 1. Bits 6, 1 and 0 of z
                           // have no driver and stay z, giving 1z0011zz.
                           w.mSchedule(0.0, drW, (v + vdtInteger(1L)));
                           Vector(5L, 2L, z, true)
                               .mSchedule(0.0, vdtBaseArray<T_Z3AVHandle>(5L, 2L, drZ, true), v);
                           z[7L].mSchedule(0.0, drZ7[7L], v[0L]);
                       }) &&
        ioTop.mProcess(w.mIndex, [&w] { sNote("w=" + sBits(w)); }) &&
        ioTop.mProcess(z.mIndex, [&z] { sNote("z=" + sBits(z)); }) &&
        ioTop.mProcess(w[0L].mIndex, [&w] { sNote("w[0]=" + sBits(w[0L])); });
    ioTop.mAt(1, [&v] { v.mSchedule(0.0, V("0011")); });
    // Makes w 1011, so w[0] goes from 0 to 1 and its own process wakes too; z becomes 0z1010zz.
    ioTop.mAt(2, [&v] { v.mSchedule(0.0, V("1010")); });
    return done;
}

// A memory and an integer array: one kernel signal each; words and elements take non-blocking
// and blocking updates.
bool sMemory(cPROBE &ioTop) {
    // The last argument is the pattern for the words: four registers of 8 bits, numbered 0 to 3.
    auto &mem =
        ioTop.mMake<vprSignalArray<Vector>>(0L, 3L, Vector(Z3AV_NETTYPE_REG, false, 7L, 0L));
    auto &numbers = ioTop.mMake<vprSignalArithVector<vdtInteger>>(Z3AV_NETTYPE_VAR, 1L, 2L);
    // The processes wait on the array as a whole and log its full contents, so an update of one
    // word also shows whether its neighbours were left alone.
    bool done = mem.mInstantiate(&ioTop, "mem", Z3AV_Net, 0) &&
                numbers.mInstantiate(&ioTop, "n", Z3AV_Net, 0) &&
                ioTop.mProcess(mem.mIndex,
                               [&mem] {
                                   sNote("mem=" + sBits(mem[0L]) + "," + sBits(mem[1L]) + "," +
                                         sBits(mem[2L]) + "," + sBits(mem[3L]));
                               }) &&
                ioTop.mProcess(numbers.mIndex, [&numbers] {
                    sNote("n=" + std::to_string(numbers[1L].mValue) + "," +
                          std::to_string(numbers[2L].mValue));
                });
    // Initialises the memory again from within the run, at time 0.
    ioTop.mAt(0, [&mem] { mem.mInitialize(); });
    ioTop.mAt(1, [&] {
        // Non-blocking updates of one word and one element, the latter with a negative number to
        // show that the sign is kept.
        mem[2L].mSchedule(0.0, V("10101011"));
        numbers[2L].mSchedule(0.0, vdtInteger(-5));
    });
    ioTop.mAt(2, [&] {
        // The integer 18 is fitted to the 8 bits of the word and reads 00010010.
        mem[1L].mBlockingAssign(vdtInteger(18));
        // There is no word 9. Verilog ignores such a write and reads x from such an address, which
        // the "outside" entry below records.
        mem[9L].mBlockingAssign(vdtInteger(1));
        // Verilog rounds a real on assignment to an integer, with halves away from zero, so 2.5
        // becomes 3 where a C++ conversion would give 2.
        numbers[1L].mBlockingAssign(vdtReal(2.5));
        sNote("outside=" + sBits(mem[9L]));
    });
    return done;
}

// A continuous assignment's net forced and released.
bool sForce(cPROBE &ioTop) {
    Logic &a = ioTop.mMake<Logic>(Z3AV_NETTYPE_REG);
    Logic &w = ioTop.mMake<Logic>(Z3AV_NETTYPE_WIRE);
    T_Z3AVHandle &driver = ioTop.mMake<T_Z3AVHandle>(nullptr);
    // The force below is given the address of this flag, so the module keeps it instead of the
    // stack.
    short &flag = ioTop.mMake<short>(0);
    bool done = a.mInstantiate(&ioTop, "a", Z3AV_Net, 0) &&
                w.mInstantiate(&ioTop, "w", Z3AV_Net, 0) && w.mInstantiateDriver(&driver) &&
                ioTop.mProcess(a.mIndex, [&] { w.mSchedule(0.0, driver, a); }) &&
                ioTop.mProcess(w.mIndex, [&w] { sNote("w=" + sBits(w)); });
    ioTop.mAt(0, [&a] { a.mBlockingAssign(vctLogic0); });
    // Overrides the 0 that the continuous assignment drives.
    ioTop.mAt(5, [&] { w.mBlockingAssign(vctLogic1, MODE_FORCE, &flag); });
    // The source changes while the force holds. The net has to keep its forced 1 although its
    // driver moves on to z.
    ioTop.mAt(6, [&] {
        a.mBlockingAssign(vctLogicZ);
        sNote(std::string("forced ") + (w.mIsForced(nullptr) ? "yes" : "no"));
    });
    // The net goes back to what its driver gives now, the z from 6 ns, and not to the 0 it had
    // before the force.
    ioTop.mAt(7, [&w] { w.mRelease(); });
    return done;
}

// Concatenations of scalars, vectors, bits and part selects as targets of blocking,
// non-blocking and continuous assignments, and one bound as a port is: a view over it reads its
// parts and wakes with them.
bool sConcatenations(cPROBE &ioTop) {
    Logic &s = ioTop.mMake<Logic>(Z3AV_NETTYPE_REG);
    Vector &r = ioTop.mMake<Vector>(Z3AV_NETTYPE_REG, false, 3L, 0L);
    Vector &q = ioTop.mMake<Vector>(Z3AV_NETTYPE_REG, false, 3L, 0L);
    Logic &n = ioTop.mMake<Logic>(Z3AV_NETTYPE_WIRE);
    Vector &w = ioTop.mMake<Vector>(Z3AV_NETTYPE_WIRE, false, 3L, 0L);
    // One handle for each element of {n, w}: one for n and four for w.
    auto &drivers = ioTop.mMake<vdtBaseArray<T_Z3AVHandle>>(5 - 1, 0);
    // {r[3], s, q[1:0]} bound to a port [3:0] of an instance.
    Vector &bound = ioTop.mMake<Vector>(r[3L], Vector(s, Vector(1L, 0L, q, true)));
    // The parts come before bound, because the concatenation is built on signals the kernel must
    // already know.
    bool done =
        s.mInstantiate(&ioTop, "s", Z3AV_Net, 0) && r.mInstantiate(&ioTop, "r", Z3AV_Net, 0) &&
        q.mInstantiate(&ioTop, "q", Z3AV_Net, 0) && n.mInstantiate(&ioTop, "n", Z3AV_Net, 0) &&
        w.mInstantiate(&ioTop, "w", Z3AV_Net, 0) &&
        bound.mInstantiate(&ioTop, "", Z3AV_Net, true, -1);
    // The instance's port, made once its connection is a signal of the kernel.
    Vector &port = ioTop.mMake<Vector>(3L, 0L, bound, false);
    done = done && Vector(n, w).mInstantiateDriver(&drivers) &&
           ioTop.mProcess(port.mIndex, [&port] { sNote("port=" + sBits(port)); }) &&
           ioTop.mProcess(n.mIndex, [&] { sNote("n,w=" + sBits(n) + "," + sBits(w)); });
    ioTop.mAt(1, [&] {
        // The nine characters are dealt out from the left: s takes 1, r takes 0101 and q takes
        // 0101. The port view {r[3], s, q[1:0]} then reads 0101.
        Vector(s, Vector(r, q)).mBlockingAssign(V("101010101"));
        sNote("s,r,q=" + sBits(s) + "," + sBits(r) + "," + sBits(q));
    });
    ioTop.mAt(2, [&] {
        // Clears r[2:1], q[0] and s by a non-blocking assignment, so the entry right after it
        // still shows the old values.
        Vector(Vector(2L, 1L, r, true), Vector(q[0L], s)).mSchedule(0.0, V("0000"));
        sNote("still " + sBits(r) + "," + sBits(q) + "," + sBits(s));
    });
    // Now the update is visible: s is 0, r is 0001 and q is 0100. The continuous assignment then
    // splits 11001 into n = 1 and w = 1001.
    ioTop.mAt(3, [&] {
        sNote("s,r,q=" + sBits(s) + "," + sBits(r) + "," + sBits(q));
        Vector(n, w).mSchedule(0.0, drivers, V("11001"));
    });
    // bound was instantiated with an empty name, so it gets a generated one under its instance. A
    // different name makes the elaboration fail.
    return done && std::string(bound.mName) == "X1.{concatenation 1}";
}

// ---- Gates, primitives and timing checks ----

// Registers of a case by name, set by steps.
struct T_Regs {
    // Holds pointers to signals the module owns. Copies of a T_Regs therefore act on the same
    // registers, and steps can capture one by value.
    std::vector<std::pair<std::string, Logic *>> mRegs;
    Logic &operator[](const std::string &inName) {
        // A plain search by name. An unknown name falls through to the first register, so the list
        // must not be empty.
        for (auto &reg : mRegs)
            if (reg.first == inName)
                return *reg.second;
        return *mRegs.front().second;
    }
};

// Keeps a running success flag: after one failure the later nets are no longer instantiated, but
// the pointer returned is still valid, so a case can go on building and report the failure at its
// end.
Logic *sMakeNet(cPROBE &ioTop, const char *inName, int16_t inType, bool &ioDone) {
    Logic &signal = ioTop.mMake<Logic>(inType);
    ioDone = ioDone && signal.mInstantiate(&ioTop, inName, Z3AV_Net, 0);
    return &signal;
}

T_Regs sMakeRegs(cPROBE &ioTop, std::initializer_list<const char *> inNames, bool &ioDone) {
    T_Regs regs;
    for (const char *name : inNames)
        regs.mRegs.emplace_back(name, sMakeNet(ioTop, name, Z3AV_NETTYPE_REG, ioDone));
    return regs;
}

// Logic folds, three-state drivers sharing a net, pull sources, drive strengths and switches;
// everything is set at 1 ns and read at 2 ns.
bool sGates(cPROBE &ioTop) {
    bool done = true;
    T_Regs r = sMakeRegs(ioTop, {"a", "b", "c", "d1", "e1", "d2", "e2", "zero", "one", "x"}, done);
    auto wire = [&](const char *inName) {
        return sMakeNet(ioTop, inName, Z3AV_NETTYPE_WIRE, done);
    };
    Logic *and3 = wire("and3"), *w = wire("w"), *p = wire("p"), *h = wire("h"), *up = wire("up"),
          *weak = wire("weak"), *n = wire("n"), *rn = wire("rn"), *cm = wire("cm"),
          *inv = wire("inv");
    // Declared with three inputs, so the fourth mSetInput has to be refused; the negated call
    // makes that refusal part of the success.
    auto &gAnd = ioTop.mMake<T_GATE_and_N>();
    done = done && gAnd.mElaborate(and3, 3) && gAnd.mSetInput(&r["a"]) && gAnd.mSetInput(&r["b"]) &&
           gAnd.mSetInput(&r["c"]) && !gAnd.mSetInput(&r["a"]);
    // Two three-state buffers share w. The steps below switch them through one driver, two
    // opposing drivers and none.
    done = done && ioTop.mMake<T_GATE_bufif1>().mElaborate(w, &r["d1"], &r["e1"]) &&
           ioTop.mMake<T_GATE_bufif1>().mElaborate(w, &r["d2"], &r["e2"]);
    // On p the buffer is disabled, which leaves the pulldown alone. The buffer on h has an enable
    // of x, as no step sets that register.
    done = done && ioTop.mMake<T_GATE_pulldown>().mElaborate(p) &&
           ioTop.mMake<T_GATE_bufif1>().mElaborate(p, &r["one"], &r["zero"]) &&
           ioTop.mMake<T_GATE_bufif1>().mElaborate(h, &r["one"], &r["x"]) &&
           ioTop.mMake<T_GATE_pullup>().mElaborate(up);
    // The strength is added before mElaborate and given with the 1 side first, the reverse of the
    // order in the name vdtStrength is called with elsewhere.
    auto &weakBuf = ioTop.mMake<T_GATE_buf>();
    done = done && weakBuf.mAddStrength(Z3AV_STRENGTH_PULL1, Z3AV_STRENGTH_WEAK0) &&
           weakBuf.mElaborate(weak, &r["one"]);
    done = done && ioTop.mMake<T_GATE_nmos>().mElaborate(n, &r["one"], &r["x"]) &&
           ioTop.mMake<T_GATE_rnmos>().mElaborate(rn, &r["zero"], &r["one"]) &&
           ioTop.mMake<T_GATE_cmos>().mElaborate(cm, &r["one"], &r["zero"], &r["one"]);
    // Here the outputs are counted instead of the inputs. Both go to the same net, where they
    // agree, and a third is refused.
    auto &nots = ioTop.mMake<T_GATE_not_N>();
    done = done && nots.mElaborate(&r["a"], 2) && nots.mSetOutput(inv) && nots.mSetOutput(inv) &&
           !nots.mSetOutput(inv);
    // The lambda is mutable because looking up a register is not a const operation. Register b is
    // left out on purpose of the list, so it keeps its x.
    ioTop.mAt(1, [r]() mutable {
        for (const char *name : {"a", "c", "d1", "e1", "one"})
            r[name].mBlockingAssign(vctLogic1);
        for (const char *name : {"d2", "e2", "zero"})
            r[name].mBlockingAssign(vctLogic0);
    });
    // Takes the first reading before it changes the inputs. Enabling the second buffer puts a 0
    // against the 1 on w, and c = 0 must pull and3 to 0 in spite of the x on b.
    ioTop.mAt(2, [=]() mutable {
        std::string text;
        for (Logic *net : {and3, w, p, h, up, weak, n, rn, cm, inv})
            text += std::string(net->mName) + "=" + sStrength(*net) + ",";
        sNote(text);
        r["e2"].mBlockingAssign(vctLogic1);
        r["c"].mBlockingAssign(vctLogic0);
    });
    ioTop.mAt(3, [=]() mutable {
        sNote("w=" + sStrength(*w) + " and3=" + sStrength(*and3));
        // Turns both buffers off, so the last reading finds w without an active driver.
        r["e1"].mBlockingAssign(vctLogic0);
        r["e2"].mBlockingAssign(vctLogic0);
    });
    ioTop.mAt(4, [=] { sNote("w=" + sStrength(*w)); });
    return done;
}

// nand #(2,3) y = a & b: the fall after 3, a 1 ns low pulse swallowed, a 3 ns one passed.
bool sNandDelays(cPROBE &ioTop) {
    bool done = true;
    T_Regs r = sMakeRegs(ioTop, {"a", "b"}, done);
    Logic *y = sMakeNet(ioTop, "y", Z3AV_NETTYPE_WIRE, done);
    auto &nand = ioTop.mMake<T_GATE_nand>();
    // The delays are handed over before the gate is elaborated. The first is for the rise of the
    // output, the second for its fall.
    done = done && nand.mAddDelays(vbtMTM(2 * kNs), vbtMTM(3 * kNs)) &&
           nand.mElaborate(y, &r["a"], &r["b"]) &&
           ioTop.mProcess(y->mIndex, [y] { sNote("y=" + sBits(*y)); });
    // Both inputs high at 10 bring y down at 13. The low pulse at 20 would raise y at 22 but ends
    // at 21, so nothing happens. The one at 30 raises y at 32, and its end at 33 lowers y at 36.
    const struct {
        double mNs;
        const char *mReg;
        vdtLogic mValue;
    } steps[] = {{0, "a", vctLogic0},  {0, "b", vctLogic0},  {10, "a", vctLogic1},
                 {10, "b", vctLogic1}, {20, "a", vctLogic0}, {21, "a", vctLogic1},
                 {30, "a", vctLogic0}, {33, "a", vctLogic1}};
    for (const auto &step : steps)
        ioTop.mAt(step.mNs, [r, step]() mutable { r[step.mReg].mBlockingAssign(step.mValue); });
    return done;
}

// The signals the timing checks' conditions test.
Logic *sClk = nullptr;
Logic *sPulse = nullptr;
Logic *sPeriodic = nullptr;
// The conditions are plain functions that receive just a module, so they reach their signals
// through the pointers above, which sTimingChecks sets before it elaborates the checks.
bool sClkRises(vprModule *) {
    return sClk->mEdge(vpiPosedge);
}
bool sPulseRises(vprModule *) {
    return sPulse->mEdge(vpiPosedge);
}
bool sPulseFalls(vprModule *) {
    return sPulse->mEdge(vpiNegedge);
}
bool sPeriodicRises(vprModule *) {
    return sPeriodic->mEdge(vpiPosedge);
}

// $setup(d, posedge clk, 2, n), $width(posedge w, 5, 1), $period(posedge c, 10).
bool sTimingChecks(cPROBE &ioTop) {
    bool done = true;
    T_Regs r = sMakeRegs(ioTop, {"d", "clk", "w", "c", "n"}, done);
    sClk = &r["clk"];
    sPulse = &r["w"];
    sPeriodic = &r["c"];
    // The setup check gets this register as its notifier, so a violation also shows up in the log
    // through the process below. The other two checks are given none.
    Logic *notifier = &r["n"];
    done = done && ioTop.mProcess(notifier->mIndex, [notifier] { sNote("n=" + sBits(*notifier)); });
    auto &setup = ioTop.mMake<vprTchkSetup>();
    auto &width = ioTop.mMake<vprTchkWidth>();
    auto &period = ioTop.mMake<vprTchkPeriod>();
    done =
        done &&
        setup.mElaborate(&ioTop, 5, r["d"].mName, r["d"].mIndex, vpiNoEdge, nullptr, r["clk"].mName,
                         r["clk"].mIndex, vpiPosedge, sClkRises, 2 * kNs, notifier) &&
        width.mElaborate(&ioTop, 6, r["w"].mName, r["w"].mIndex, vpiPosedge, sPulseRises,
                         r["w"].mName, r["w"].mIndex, vpiNegedge, sPulseFalls, 5 * kNs, 1 * kNs,
                         nullptr) &&
        period.mElaborate(&ioTop, 7, r["c"].mName, r["c"].mIndex, vpiPosedge, sPeriodicRises,
                          10 * kNs, nullptr);
    // The limits themselves are allowed: a setup of exactly 2 ns and a pulse of exactly 5 ns pass.
    // The 0.5 ns pulse is under the width check's threshold of 1 ns and is not reported, but the
    // one of 3 ns is. The clock periods are 8, 8 and 14 ns, so the first two break the limit of
    // 10. The rows are grouped by check and not by time, which mAt permits.
    const struct {
        double mNs;
        const char *mReg;
        eLogVal mValue;
    } steps[] = {// setup: violated by 1 ns, kept at exactly 2 ns, violated again.
                 {1, "clk", eLog0},
                 {10, "d", eLog1},
                 {11, "clk", eLog1},
                 {15, "clk", eLog0},
                 {20, "d", eLog0},
                 {22, "clk", eLog1},
                 {25, "clk", eLog0},
                 {40, "d", eLog1},
                 {40.5, "clk", eLog1},
                 // width: pulses of 0.5, 3 and 5 ns.
                 {1, "w", eLog0},
                 {10, "w", eLog1},
                 {10.5, "w", eLog0},
                 {20, "w", eLog1},
                 {23, "w", eLog0},
                 {30, "w", eLog1},
                 {35, "w", eLog0},
                 // period: rising edges at 0, 8, 16 and 30 ns.
                 {0, "c", eLog1},
                 {4, "c", eLog0},
                 {8, "c", eLog1},
                 {12, "c", eLog0},
                 {16, "c", eLog1},
                 {20, "c", eLog0},
                 {30, "c", eLog1}};
    for (const auto &step : steps)
        ioTop.mAt(step.mNs,
                  [r, step]() mutable { r[step.mReg].mBlockingAssign(vdtLogic(step.mValue)); });
    return done;
}

// A generated primitive's shape: a two-input multiplexer whose table drives mReg.
class cMUX : public vprUDP {
public:
    // The pins belong to the module; the primitive just points at them.
    Logic *mOut = nullptr;
    Logic *mA = nullptr;
    Logic *mB = nullptr;
    Logic *mS = nullptr;

    explicit cMUX(const char *inHierName) : vprUDP(inHierName) {}
    // The pins are stored before the processes are registered, since smCompute reads them. One
    // function serves the three inputs and works the output out anew on each change.
    bool mElaborate(Logic *inOut, Logic *inA, Logic *inB, Logic *inS) {
        mOut = inOut;
        mA = inA;
        mB = inB;
        mS = inS;
        return inOut->mInstantiateDriver(&mOutputDriver) &&
               Z3AV_InstantiateProcess(inA->mIndex, this, smCompute) &&
               Z3AV_InstantiateProcess(inB->mIndex, this, smCompute) &&
               Z3AV_InstantiateProcess(inS->mIndex, this, smCompute);
    }
    static int16_t smCompute(void *inThis) {
        auto *self = static_cast<cMUX *>(inThis);
        // A select of 0 takes a and one of 1 takes b. For an unknown select the result is still
        // known if both inputs are the same 0 or 1; otherwise it is x.
        self->mReg = self->mS->mIs0()   ? vdtLogic(self->mA->mValue)
                     : self->mS->mIs1() ? vdtLogic(self->mB->mValue)
                     : self->mA->mValue == self->mB->mValue && self->mA->mIs01()
                         ? vdtLogic(self->mA->mValue)
                         : vdtLogic(eLogX);
        // The strength of the instance is applied before scheduling, so the driver gets value and
        // strength together. The delay is chosen from the present output and the new value.
        self->mDriveStrength(&self->mReg);
        self->mOut->mSchedule(self->mGetDelay(*self->mOut, self->mReg), self->mOutputDriver,
                              self->mReg);
        return 1;
    }
};

// Two instances: the first with a weak drive and delays 1:2:3 and 4:5:6 handed over as the
// instantiating module does (and deleted after), the second with nothing handed over.
bool sPrimitives(cPROBE &ioTop) {
    bool done = true;
    T_Regs r = sMakeRegs(ioTop, {"a", "b", "s"}, done);
    Logic *y1 = sMakeNet(ioTop, "y1", Z3AV_NETTYPE_WIRE, done);
    Logic *y2 = sMakeNet(ioTop, "y2", Z3AV_NETTYPE_WIRE, done);
    auto *strength = new vdtStrength(Z3AV_STRENGTH_WEAK0, Z3AV_STRENGTH_WEAK1);
    auto *rise = new vbtMTM(1 * kNs, 2 * kNs, 3 * kNs);
    auto *fall = new vbtMTM(4 * kNs, 5 * kNs, 6 * kNs);
    // The settings are filed under the instance name, so this has to happen before the cMUX of
    // that name is made. The mixed spelling, delay0 and DELAY1, shows that case does not matter.
    done = done && UdpSetGeneric("X1.u1", "STRENGTH", "", 0, 0.0, strength) &&
           UdpSetGeneric("X1.u1", "delay0", "", 0, 0.0, rise) &&
           UdpSetGeneric("X1.u1", "DELAY1", "", 0, 0.0, fall);
    auto &u1 = ioTop.mMake<cMUX>("X1.u1");
    done = done && u1.mElaborate(y1, &r["a"], &r["b"], &r["s"]);
    // No process has run yet, so the primitive must have taken what it needs by now; the run that
    // follows cannot use these objects.
    delete strength;
    delete rise;
    delete fall;
    auto &u2 = ioTop.mMake<cMUX>("X1.u2");
    done = done && u2.mElaborate(y2, &r["a"], &r["b"], &r["s"]) &&
           ioTop.mProcess(y1->mIndex, [y1] { sNote("y1=" + sStrength(*y1)); }) &&
           ioTop.mProcess(y2->mIndex, [y2] { sNote("y2=" + sStrength(*y2)); });
    // The output follows a = 0, then b = 1 from 10 on. At 20 the select is x while a and b differ,
    // which gives x. At 30 a becomes 1 like b, so the output is 1 although the select is still x.
    // The last step selects a and leaves the value as it is.
    const struct {
        double mNs;
        const char *mReg;
        eLogVal mValue;
    } steps[] = {{0, "a", eLog0},  {0, "b", eLog1},  {0, "s", eLog0}, {10, "s", eLog1},
                 {20, "s", eLogX}, {30, "a", eLog1}, {40, "s", eLog0}};
    for (const auto &step : steps)
        ioTop.mAt(step.mNs,
                  [r, step]() mutable { r[step.mReg].mBlockingAssign(vdtLogic(step.mValue)); });
    return done;
}

// The numbers are the ones the tests write as CASE=n in the netlist, so existing ones must keep
// their meaning. An unknown number fails the elaboration.
bool sElaborate(cPROBE &ioTop) {
    switch (sCase) {
    case 1:
        return sNames(ioTop);
    case 2:
        return sResolution(ioTop);
    case 3:
        return sNetDelay(ioTop);
    case 4:
        return sInertial(ioTop);
    case 5:
        return sRegisterVector(ioTop);
    case 6:
        return sSwap(ioTop);
    case 7:
        return sNetVector(ioTop);
    case 8:
        return sMemory(ioTop);
    case 9:
        return sForce(ioTop);
    case 10:
        return sConcatenations(ioTop);
    case 11:
        return sGates(ioTop);
    case 12:
        return sNandDelays(ioTop);
    case 13:
        return sTimingChecks(ioTop);
    case 14:
        return sPrimitives(ioTop);
    default:
        return false;
    }
}

// ---- The unit's callbacks ----

const char *sGenericName(int16_t inNumber) {
    // The unit has one parameter; a null name for other numbers says there are no more.
    return inNumber == 0 ? "CASE" : nullptr;
}
const char *sPortName(int16_t) {
    return nullptr;
}
// The name is compared without regard to case, as netlists are. The number arrives in the integer
// argument, and 0 is returned for a name the unit does not have.
int16_t sSetGeneric(const char *, const char *inName, const char *, int32_t inLong, double,
                    void *) {
    if (strcasecmp(inName, "CASE") != 0)
        return 0;
    sCase = inLong;
    return 1;
}
int16_t sSetPort(int16_t, const char *, const char *, const char *, const char *, void *, int32_t,
                 double, int16_t, int16_t) {
    return 1;
}
// The run time's own elaboration comes first, as the signals of the case build on it. The instance
// is handed out before the case is built, so the kernel has the pointer even if the case then
// fails.
int16_t sElaborateUnit(T_Z3AVHandle *outInstance, const char *inPath, int32_t inStamp) {
    vbtElaborate(inStamp);
    auto *top = new cPROBE(inPath);
    *outInstance = top;
    return sElaborate(*top);
}
// This callback and the next two report success and leave their arguments untouched, as the unit
// has no analog part.
int16_t sAmsLink(T_Z3AVHandle, int32_t, int32_t *) {
    return 1;
}
int16_t sAmsBim(T_Z3AVHandle, int32_t, TRANS_PARAM_BIM *, int32_t *) {
    return 1;
}
int16_t sAmsConverge(T_Z3AVHandle, int32_t, int32_t *, double *, uint8_t *, int32_t) {
    return 1;
}
int16_t sInitialize(T_Z3AVHandle inInstance, int32_t inStamp, double *) {
    // The operating point initialises the logic side again at each of its iterations.
    sLog.clear();
    // The run time is initialised before the module, and the module is skipped if that fails.
    return vbtInitialize(inStamp) && static_cast<cPROBE *>(inInstance)->mInitialize();
}
// The module goes first, and with it its signals, gates and steps, while the run time they use is
// still up.
int16_t sFinalize(T_Z3AVHandle inInstance) {
    delete static_cast<cPROBE *>(inInstance);
    vbtFinalize();
    return 1;
}

} // namespace

extern "C" {

void GetReleaseString(char *outRelease) {
    // Starts out empty, so the text is well formed even if the kernel writes nothing into it. The
    // caller's buffer must hold 1024 characters.
    char compiler[64] = "";
    KORVA_GetKernelCompiler(compiler, sizeof compiler, 0);
    snprintf(outRelease, 1024, "%s_5_5_0", compiler);
}

int16_t GetModelCallbacks(char *outLibrary, char *outModel, char *outBody,
                          T_Z3AVModelCallbacks *outCallbacks) {
    strcpy(outLibrary, "work");
    // The name by which the netlist line X1 PROBE asks for the unit.
    strcpy(outModel, "PROBE");
    strcpy(outBody, "");
    *outCallbacks = {sGenericName, sPortName, sSetGeneric,  sSetPort,    sElaborateUnit,
                     sAmsLink,     sAmsBim,   sAmsConverge, sInitialize, sFinalize};
    return 1;
}

// What the processes of the last case logged.
__attribute__((visibility("default"))) const char *vlogrtProbeLog() {
    // Points into the log itself, so the text has to be copied before the next run changes it or
    // the unit is unloaded. ProbeRun::run copies it into a string first.
    return sLog.c_str();
}
}
