// Physical constants the device models share, at the values their cards were fitted with.
#pragma once

// k/q: the thermal voltage per kelvin (V/K).
constexpr double kBoltzmannOverCharge = 8.617086918058125e-5;
// The noise densities' factors: 4k (J/K), 2q (C) and 8k/3 (J/K).
constexpr double kFourBoltzmann = 5.5224904e-23;
constexpr double kTwoCharge = 3.2043836e-19;
constexpr double kEightThirdsBoltzmann = 3.6816602666666666e-23;
// The permittivity of silicon dioxide, 3.9 eps0 (F/m).
constexpr double kOxidePermittivity = 3.45314379969e-11;
