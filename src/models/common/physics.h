// Physical constants the device models share, at the values their cards were fitted with.
#pragma once

// k/q: the thermal voltage per kelvin (V/K).
constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
