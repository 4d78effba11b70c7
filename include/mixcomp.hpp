/* The run-time header of compiled Verilog units: the kernel's compiled-model interface, the
   value classes and services of vlogrt, and the few names generated code takes from the
   platform. Units are compiled as C++17 by the gcc tool chain. */
#ifndef MIXCOMP_HPP
#define MIXCOMP_HPP

#include <math.h>
#include <strings.h>

#include "korva/messages.h"
#include "korva/z3av.h"
#include "verilog_delays.hpp"
#include "verilog_dt_basic.hpp"
#include "verilog_dt_int.hpp"
#include "verilog_dt_real.hpp"
#include "verilog_dt_signal.hpp"
#include "verilog_dt_templates.hpp"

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
