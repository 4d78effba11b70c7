/* The run-time header of compiled Verilog units: the kernel's compiled-model interface, the
   value classes and services of vlogrt, and the few names generated code takes from the
   platform. Units are compiled as C++17 by the gcc tool chain. */
#ifndef MIXCOMP_HPP
#define MIXCOMP_HPP

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <new>

#include "korva/messages.h"
#include "korva/z3av.h"
#include "verilog_analog.hpp"
#include "verilog_delays.hpp"
#include "verilog_dt_basic.hpp"
#include "verilog_dt_int.hpp"
#include "verilog_dt_real.hpp"
#include "verilog_dt_signal.hpp"
#include "verilog_dt_templates.hpp"
#include "verilog_gates.hpp"
#include "verilog_tchk.hpp"

/* Names generated code calls as the Windows C run time spells them. */
inline int stricmp(const char *inA, const char *inB) {
    return strcasecmp(inA, inB);
}
inline double _hypot(double inX, double inY) {
    return hypot(inX, inY);
}
inline double __max(double inA, double inB) {
    return inA > inB ? inA : inB;
}
inline double __min(double inA, double inB) {
    return inA < inB ? inA : inB;
}

/* Flags of a port connection of a Verilog unit (distinct bits): an actual of another language,
   bound to an actual signal, left open, a constant value; and of a generic, set by the
   instantiating unit. A netlist instance passes PORT_FLAG_FOREIGN. */
enum {
    PORT_FLAG_NONE = 0,
    PORT_FLAG_MAPPED = 1,
    PORT_FLAG_OPEN = 2,
    PORT_FLAG_EXPRESSION = 4,
    PORT_FLAG_FOREIGN = 8
};
enum { GENERIC_FLAG_NONE = 0, GENERIC_FLAG_MAPPED = 1 };
/* A parameter value a unit made itself from a netlist's number, beside the kernel's flags: the
   unit deletes it, where a value an instantiating unit passed belongs to that unit. */
enum { GENERIC_FLAG_OWNED = 2 };

/* The smaller and larger of two memory bounds ($readmemh and $readmemb without a range). */
#ifndef MIN
#define MIN(a, b) ((a) < (b) ? (a) : (b))
#endif
#ifndef MAX
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#endif

/* The text without its leading blanks (%0t). */
inline const char *vbtUnpadded(const char *inText) {
    while (*inText == ' ')
        inText++;
    return inText;
}

/* The per-unit functions of a unit, which the kernel reaches through its callback table. */
#ifndef DLL_EXPORT
#define DLL_EXPORT __attribute__((visibility("default")))
#endif

/* Reports the exception being handled (inside a catch) so that none reaches the kernel, naming
   the unit and its entry point; 0, the failure of every entry point. */
inline short vbtReportException(const char *inUnit, const char *inEntry) noexcept {
    try {
        throw;
    } catch (const vdtError &theError) {
        KORVA_VERILOG_Error("%s (%s): %s\n", inUnit, inEntry,
                            theError.mMessage != NULL ? theError.mMessage : "run-time error");
    } catch (const std::bad_alloc &) {
        KORVA_VERILOG_Error("%s (%s): out of memory\n", inUnit, inEntry);
    } catch (...) {
        KORVA_VERILOG_Error("%s (%s): unexpected exception\n", inUnit, inEntry);
    }
    return 0;
}

/* Reports the exception that ended a process, task or fork branch (inside a catch), naming the
   design file and the instance (and the task, when there is one); 0, the failure the kernel
   ends the run for. */
inline short vbtReportProcessError(const char *inFile, const char *inInstance,
                                   const char *inTask) noexcept {
    const char *text = "unexpected exception";
    try {
        throw;
    } catch (const vdtError &theError) {
        text = theError.mMessage != NULL ? theError.mMessage : "run-time error";
    } catch (const std::bad_alloc &) {
        text = "out of memory";
    } catch (...) {
    }
    if (inTask != NULL)
        KORVA_VERILOG_Error("%s (instance: %s) task: %s\n\t\t%s\n", inFile, inInstance, inTask,
                            text);
    else
        KORVA_VERILOG_Error("%s (instance: %s)\n\t\t%s\n", inFile, inInstance, text);
    return 0;
}

/* Resume points of processes that wait: the state member keeps the address of a label of the
   same function (a g++ extension), and the process jumps back to it when called again. It is
   written as a statement of its own. g++ 12 takes a label's address for a local's that
   outlives its function; it is not one. */
// clang-format off
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#define GET_LABEL(state, label)                                                                    \
    _Pragma("GCC diagnostic push")                                                                 \
    _Pragma("GCC diagnostic ignored \"-Wdangling-pointer\"")                                      \
    (state) = &&label;                                                                             \
    _Pragma("GCC diagnostic pop") static_cast<void>(0)
#else
#define GET_LABEL(state, label) ((state) = &&label)
#endif
// clang-format on
#define GOTO(state) goto *(state)

#endif
