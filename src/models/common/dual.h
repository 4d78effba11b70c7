// A value with its derivatives by three variables (for the MOS levels: the n-type frame's
// vgs, vds and vbs or vsb): conductances and capacitances are then the exact derivatives of
// what the equations give.
#pragma once

#include <cmath>

// Carries a value v together with its three partial derivatives d through ordinary arithmetic, so
// that an equation written once yields its slopes as well. Independent variables enter through
// dual_Variable, which sets one slope to 1, and fixed numbers through dual_Constant, whose slopes
// are zero. The operators then apply the sum, product and quotient rules, while functions of one
// argument go through dual_Chain. An expression must stay in T_Dual from its variables to its
// result, since taking v out on the way loses the slopes.
struct T_Dual {
    double v;
    double d[3];
};

inline T_Dual dual_Constant(double inV) {
    return {inV, {0.0, 0.0, 0.0}};
}

// inIndex must be 0, 1 or 2, and each independent variable of an expression needs its own index,
// or their slopes add up in one place.
inline T_Dual dual_Variable(double inV, int inIndex) {
    T_Dual x = dual_Constant(inV);
    x.d[inIndex] = 1.0;
    return x;
}

// f(x) with f'(x) given.
inline T_Dual dual_Chain(const T_Dual &inX, double inF, double inSlope) {
    return {inF, {inSlope * inX.d[0], inSlope * inX.d[1], inSlope * inX.d[2]}};
}

inline T_Dual operator+(const T_Dual &inA, const T_Dual &inB) {
    return {inA.v + inB.v, {inA.d[0] + inB.d[0], inA.d[1] + inB.d[1], inA.d[2] + inB.d[2]}};
}

inline T_Dual operator-(const T_Dual &inA, const T_Dual &inB) {
    return {inA.v - inB.v, {inA.d[0] - inB.d[0], inA.d[1] - inB.d[1], inA.d[2] - inB.d[2]}};
}

// Product rule: with x = 3 seeded at index 0, x * x gives v = 9 and d[0] = 1 * 3 + 3 * 1 = 6.
inline T_Dual operator*(const T_Dual &inA, const T_Dual &inB) {
    T_Dual r = {inA.v * inB.v, {}};
    for (int i = 0; i < 3; i++)
        r.d[i] = inA.d[i] * inB.v + inA.v * inB.d[i];
    return r;
}

// One division for the value, one for the three slopes.
inline T_Dual operator/(const T_Dual &inA, const T_Dual &inB) {
    // The slope (a' - r b') / b reuses the quotient r. For 1 / x at x = 2, r is 0.5 and the slope
    // is (0 - 0.5 * 1) * 0.5 = -0.25.
    T_Dual r = {inA.v / inB.v, {}};
    double inverse = 1.0 / inB.v;
    for (int i = 0; i < 3; i++)
        r.d[i] = (inA.d[i] - r.v * inB.d[i]) * inverse;
    return r;
}

inline T_Dual operator+(const T_Dual &inA, double inB) {
    return inA + dual_Constant(inB);
}
inline T_Dual operator+(double inA, const T_Dual &inB) {
    return dual_Constant(inA) + inB;
}
inline T_Dual operator-(const T_Dual &inA, double inB) {
    return inA - dual_Constant(inB);
}
inline T_Dual operator-(double inA, const T_Dual &inB) {
    return dual_Constant(inA) - inB;
}
// A constant factor has no slopes of its own, so scaling by it replaces the full product rule.
inline T_Dual operator*(const T_Dual &inA, double inB) {
    return dual_Chain(inA, inA.v * inB, inB);
}
inline T_Dual operator*(double inA, const T_Dual &inB) {
    return inB * inA;
}
inline T_Dual operator/(const T_Dual &inA, double inB) {
    return inA * (1.0 / inB);
}
inline T_Dual operator/(double inA, const T_Dual &inB) {
    return dual_Constant(inA) / inB;
}

// Needs a value above zero: at zero the factor 0.5 / root is no longer finite.
inline T_Dual sqrt(const T_Dual &inX) {
    double root = std::sqrt(inX.v);
    return dual_Chain(inX, root, 0.5 / root);
}

inline T_Dual exp(const T_Dual &inX) {
    double e = std::exp(inX.v);
    return dual_Chain(inX, e, e);
}

// Derives the slope from the power already computed, which requires a nonzero base. For x = 4 and
// inE = 0.5, the power is 2 and the slope 0.5 * 2 / 4 = 0.25.
inline T_Dual pow(const T_Dual &inX, double inE) {
    double power = std::pow(inX.v, inE);
    return dual_Chain(inX, power, inE * power / inX.v);
}

inline T_Dual dual_Cube(const T_Dual &inX) {
    return inX * inX * inX;
}

// The slopes come whole from the chosen side, and a tie takes inA's. The result is a reference to
// an argument, so copy it before a temporary argument goes away.
inline const T_Dual &dual_Larger(const T_Dual &inA, const T_Dual &inB) {
    return inA.v >= inB.v ? inA : inB;
}

inline const T_Dual &dual_Smaller(const T_Dual &inA, const T_Dual &inB) {
    return inA.v <= inB.v ? inA : inB;
}

inline T_Dual log(const T_Dual &inX) {
    return dual_Chain(inX, std::log(inX.v), 1.0 / inX.v);
}
