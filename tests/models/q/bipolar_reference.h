// One bipolar transistor held at fixed terminal voltages, as ngspice computes it: its currents,
// small-signal conductances and capacitances, to compare with a plug-in's internal variables.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "models/reference_card.h"
#include "support/ngspice.h"

namespace driver {

struct BipolarBias {
    const char *mWhat;
    int16_t mPolarity;
    double mC, mB, mE;
};

// Our internal variables and ngspice's device quantities, pairwise.
inline const char *const kBipolarVariables[] = {"IC",  "IB",    "GM",  "GPI",
                                                "GMU", "GZERO", "CBE", "CBC"};
inline const char *const kNgspiceBipolar[] = {"ic", "ib", "gm", "gpi", "gmu", "go", "cpi", "cmu"};

// ngspice's values of kNgspiceBipolar for one transistor of the card at the bias; empty when
// the run printed something else.
inline std::vector<double> ngspiceBipolar(const ReferenceCard &inCard, const BipolarBias &inBias) {
    char sources[256];
    snprintf(sources, sizeof sources, "vc c 0 %.12g\nvb b 0 %.12g\nve e 0 %.12g\n", inBias.mC,
             inBias.mB, inBias.mE);
    std::string prints = "print";
    for (const char *quantity : kNgspiceBipolar)
        prints += std::string(" @q1[") + quantity + "]";
    auto printed = ngspice::printed(
        ngspice::runDeck(std::string("* one transistor\n") + sources + "q1 c b e qm\n.model qm " +
                         (inBias.mPolarity == 1 ? "npn" : "pnp") + inCard.text() + "\n" +
                         ngspice::matchedTemperature() + ".control\nset numdgt=15\nop\n" + prints +
                         "\n.endc\n.end\n"));
    std::vector<double> values;
    for (const ngspice::Printed &entry : printed)
        values.push_back(entry.mValues.empty() ? 0.0 : entry.mValues[0]);
    if (values.size() != std::size(kNgspiceBipolar))
        values.clear();
    return values;
}

} // namespace driver
