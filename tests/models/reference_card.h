// A card of the comparisons of the junction plug-ins with ngspice, written both as our parameter
// values and as ngspice model text.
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

} // namespace driver
