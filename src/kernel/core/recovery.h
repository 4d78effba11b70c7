// Math-error recovery. Plug-in calls, analyses and the kernel's entries run inside recovery
// points kept on a stack; KORVA_MathErrorJump, and any division by zero, invalid operation or
// overflow trapped inside a point, long-jumps back to the innermost one, which is popped on the
// way. Floating-point traps are enabled only while a point is active, and leaving a point
// restores the floating-point environment its caller had.
//
// Code run under a point must not keep C++ objects with destructors alive across calls that
// may jump: a jump skips their destructors.
#pragma once

#include <cstdint>

// Runs inWork(inContext) under a new recovery point. 1 when the work returned; 0 when a math
// error jumped out of it (a trapped exception has then been reported).
int16_t recovery_Run(void (*inWork)(void *inContext), void *inContext);

// recovery_Run over a callable, typically a lambda capturing by reference.
template <typename Work> int16_t recovery_Guard(Work &inWork) {
    return recovery_Run([](void *inContext) { (*static_cast<Work *>(inContext))(); }, &inWork);
}

// Names the parameter a trapped math error of the subject follows from ("parameter A=1"), or
// null; called when the trap is reported, outside the work that raised it.
using T_SubjectParameter = const char *(*)(const void *inContext);

// What the guarded work is updating (a device and its model, or a model alone: device null),
// named with a floating-point trap that ends it; both null when nothing in particular. The
// names and the context are not copied: they must outlive the subject.
void recovery_SetSubject(const char *inDevice, const char *inModel,
                         T_SubjectParameter inParameter = nullptr, const void *inContext = nullptr);

// 1 while at least one recovery point is active.
int16_t recovery_IsActive();

// Runs an entry's work under its outermost point: a math error that nothing inside caught is
// reported there and ends the work with inFailure.
int32_t recovery_RunEntry(int32_t (*inWork)(), int32_t inFailure);
