// What the comparisons of the junction plug-ins with ngspice share: a card written both as our
// parameter values and as ngspice model text, and ngspice run at our thermal voltage. Its
// Boltzmann constant differs from ours in the fifth digit, so it runs at the temperature where
// its kT/q equals ours, with TNOM there too so that nothing is scaled, and a negligible gmin.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "models/plugin_driver.h"

namespace driver {

struct ReferenceCard {
    std::vector<std::pair<const char *, double>> mValues;

    Params params() const {
        Params params;
        for (const auto &[name, value] : mValues)
            params.named(name, value, "");
        return params;
    }
    std::string text() const {
        std::string text;
        char item[64];
        for (const auto &[name, value] : mValues) {
            snprintf(item, sizeof item, " %s=%.12g", name, value);
            text += item;
        }
        return text;
    }
};

inline std::string matchedTemperature() {
    constexpr double kOurKOverQ = 8.617086918058125e-5;
    constexpr double kNgspiceKOverQ = 8.617330337217214e-05;
    double celsius = 300.15 * kOurKOverQ / kNgspiceKOverQ - 273.15;
    char line[128];
    snprintf(line, sizeof line, ".options temp=%.12g tnom=%.12g gmin=1e-30\n", celsius, celsius);
    return line;
}

} // namespace driver
