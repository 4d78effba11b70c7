/*
 * Runs work so that a math error deep inside it ends that work and not the program. recovery_Run
 * links a point in its own stack frame to the one before it, saves the floating-point environment,
 * enables the traps and calls the work. A SIGFPE or a call of KORVA_MathErrorJump unlinks the
 * innermost point, restores its saved environment and jumps back into recovery_Run, which reports
 * a trapped exception and returns 0. The chain, the subject and the trap details are plain statics
 * shared by all callers, with no copy per thread.
 */
#include "kernel/core/recovery.h"

#include <fenv.h>
#include <setjmp.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "korva/devices.h"
#include "korva/messages.h"

namespace {

// Underflow, inexact results and denormals are ordinary in device equations; these three are not.
constexpr int kTrappedExceptions = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// Lives in the frame of recovery_Run, so it is valid only until that call returns; it must be
// unlinked from sInnermost before then.
struct T_RecoveryPoint {
    sigjmp_buf mJump;
    fenv_t mCallerEnvironment;
    T_RecoveryPoint *mOuter;
};

T_RecoveryPoint *sInnermost = nullptr;
bool sHandlerInstalled = false;
// The SIGFPE disposition found at installation, put back when a fault occurs with no point active.
struct sigaction sPreviousAction;
// The kind of the trapped exception (si_code), until the landing point reports it.
volatile sig_atomic_t sTrapPending = 0;
const char *sSubjectDevice = nullptr;
const char *sSubjectModel = nullptr;
T_SubjectParameter sSubjectParameter = nullptr;
const void *sSubjectContext = nullptr;
volatile sig_atomic_t sTrapCode = 0;

// Needs an active point. The point is unlinked before the jump, so an error raised while the
// landing code reports goes to the next outer point and not back to this one.
[[noreturn]] void jumpToInnermost() {
    T_RecoveryPoint *point = sInnermost;
    sInnermost = point->mOuter;
    // The jump itself does not restore the floating-point environment; without this the traps
    // would stay enabled in the caller.
    fesetenv(&point->mCallerEnvironment);
    siglongjmp(point->mJump, 1);
}

void onArithmeticFault(int, siginfo_t *inInfo, void *) {
    if (sInnermost == nullptr) {
        // Not raised under one of our points: the fault recurs under the previous disposition.
        sigaction(SIGFPE, &sPreviousAction, nullptr);
        // Lets the next recovery_Run install the handler again.
        sHandlerInstalled = false;
        return;
    }
    sTrapCode = inInfo->si_code;
    // Tells the landing code that a trap brought it there; a jump from KORVA_MathErrorJump leaves
    // this 0 and is not reported there.
    sTrapPending = 1;
    jumpToInnermost();
}

// Installs once: a second installation would save our own handler as the previous action, and a
// fault outside any point would then come back to it endlessly. When sigaction fails the flag
// stays false and the next run tries again.
void installHandler() {
    if (sHandlerInstalled)
        return;
    struct sigaction action = {};
    action.sa_sigaction = onArithmeticFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGFPE, &action, &sPreviousAction) == 0)
        sHandlerInstalled = true;
}

// SIGFPE also carries integer faults, which kTrappedExceptions does not govern, hence the two
// integer cases.
const char *describeTrap(int inCode) {
    switch (inCode) {
    case FPE_FLTDIV:
        return "division by zero";
    case FPE_FLTINV:
        return "invalid operation";
    case FPE_FLTOVF:
        return "overflow";
    case FPE_INTDIV:
        return "integer division by zero";
    case FPE_INTOVF:
        return "integer overflow";
    default:
        return "arithmetic fault";
    }
}

// The trap named with its subject; the parameter is looked for with the subject cleared, as
// finding it runs guarded work of its own.
void reportTrap() {
    const char *device = sSubjectDevice;
    const char *model = sSubjectModel;
    T_SubjectParameter find = sSubjectParameter;
    const void *context = sSubjectContext;
    recovery_SetSubject(nullptr, nullptr);
    // Read before the parameter is looked for, since guarded work in there may trap as well and
    // overwrite sTrapCode.
    const char *kind = describeTrap(sTrapCode);
    const char *parameter = find != nullptr ? find(context) : nullptr;
    std::string subject;
    if (device != nullptr)
        subject =
            std::string(" in device ") + device + " of model " + (model != nullptr ? model : "?");
    else if (model != nullptr)
        subject = std::string(" in model ") + model;
    // Device M1 of model N1 dividing by zero with A=1 gives "floating-point exception (division by
    // zero) in device M1 of model N1, parameter A=1".
    if (parameter != nullptr)
        subject = subject + ", " + parameter;
    KORVA_Error("floating-point exception (%s)%s\n", kind, subject.c_str());
}

} // namespace

int16_t recovery_Run(void (*inWork)(void *inContext), void *inContext) {
    T_RecoveryPoint point;
    installHandler();
    fegetenv(&point.mCallerEnvironment);
    point.mOuter = sInnermost;
    // The second argument saves the signal mask. SIGFPE is blocked while its handler runs, and the
    // jump out of the handler must unblock it or a later trap could not be caught.
    if (sigsetjmp(point.mJump, 1) != 0) {
        if (sTrapPending) {
            // Cleared first, because reporting may run guarded work that lands here itself.
            sTrapPending = 0;
            reportTrap();
        }
        // The work was cut short and could not clear its own subject, whose names may soon be
        // gone.
        recovery_SetSubject(nullptr, nullptr);
        return 0;
    }
    sInnermost = &point;
    // Flags raised before the work are not its errors, and a flag still set when its trap is
    // enabled can fault on x87 hardware.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(kTrappedExceptions);
    inWork(inContext);
    sInnermost = point.mOuter;
    fesetenv(&point.mCallerEnvironment);
    return 1;
}

void recovery_SetSubject(const char *inDevice, const char *inModel, T_SubjectParameter inParameter,
                         const void *inContext) {
    sSubjectDevice = inDevice;
    sSubjectModel = inModel;
    sSubjectParameter = inParameter;
    sSubjectContext = inContext;
}

int16_t recovery_IsActive() {
    return sInnermost != nullptr ? 1 : 0;
}

int32_t recovery_RunEntry(int32_t (*inWork)(), int32_t inFailure) {
    struct T_Entry {
        int32_t (*mWork)();
        int32_t mResult;
    } entry = {inWork, inFailure};
    // Without captures the lambda converts to the plain function pointer recovery_Run takes; the
    // work and its result travel through the context.
    auto run = [](void *inContext) {
        T_Entry *context = static_cast<T_Entry *>(inContext);
        context->mResult = context->mWork();
    };
    if (!recovery_Run(run, &entry)) {
        // After a trapped exception this follows the detailed message; after KORVA_MathErrorJump
        // it is the only one written here.
        KORVA_Error("the operation was ended by a math error\n");
        return inFailure;
    }
    return entry.mResult;
}

// Does not return. The caller reports the cause itself if it should be known, as the landing code
// stays silent for this kind of jump.
void KORVA_MathErrorJump() {
    if (sInnermost == nullptr) {
        KORVA_Error("math error outside any recovery point\n");
        abort();
    }
    jumpToInnermost();
}
