/* Delays of gates, primitives and nets: min:typ:max triples and the run's selector. */
#ifndef VERILOG_DELAYS_HPP
#define VERILOG_DELAYS_HPP

#include "verilog_dt_basic.hpp"

/* STANDIN: only the run's min:typ:max selector, which the start of a run sets; the triple
   itself and the delay sets come with the delays. */
class VLOGRT_EXPORT vbtMTM {
public:
    /* 0 minimum, 1 typical, 2 maximum. */
    static int16_t smIsMinTypMax;
};

#endif
