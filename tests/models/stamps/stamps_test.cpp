// What the diode, tunnelling-diode, MOS, bipolar and JFET plug-ins stamp into the matrix is the
// derivative of what they add to the right-hand side: in operating-point loads (conductances)
// and in transient steps (conductances and charges moved since the last accepted point), for
// the MOS levels 1, 2 and 3, U52, ST level 3, the switch and the relaxation model, and the
// capacitor whose capacitance moves with its voltage.
// Left out, as the models define them: the diode's knee factors and its linear and held
// exponentials, the MOS junction above its 1 V clamp, the MOS cut-off conductance (outside
// transient steps, where the charges outweigh it; level 3's 1e-12 floor of gds), level 2's gm
// kept below threshold without a saturation voltage, level 3's own differences of step DV at
// the edges of its regions, the MERGER corrections and the bypass's linear update; the U52,
// switch and relaxation models likewise (U52's cut-off gds). The bypass's held and blended
// loads are checked on their own (below). NMOS and PMOS
// mirror each other and drain and source are interchangeable (ST level 3 with its substrate
// current too) and MM9 and EKV with their avalanche and impact-ionisation currents, ACM and AMS.
#include <gtest/gtest.h>

#include <functional>

#include "models/device_driver.h"

namespace {

using driver::Params;

// One operating point to check: the plug-in is picked by mLetter and mLevel, the two callbacks
// fill the model card and the instance line, and mSettings says what kind of load is made. The
// length of mBias also fixes how many terminals the device is given, so it must match the device:
// two for a diode, three for a JFET, four for a MOS.
struct Case {
    const char *mWhat;
    const char *mLetter;
    const char *mLevel;
    // 1 for n-type or NPN, -1 for p-type or PNP, 0 for diodes and capacitors. The voltages in
    // mBias are the real ones, so a p-type row writes its signs out itself.
    int16_t mPolarity;
    // Called on an empty Params for each row, so a card starts from nothing and whatever it leaves
    // out falls to the model's default.
    std::function<void(Params &)> mCard;
    std::function<void(Params &)> mLine;
    std::vector<double> mBias; // by terminal
    TRANS_PARAM_BIM mSettings;
};

// Area and sidewall parameters are both given, so that the AREA and PJ of diodeLine each have
// something to scale. TT adds a charge that follows the current, which makes the forward charge
// cases differ from a plain junction capacitance.
void diodeCard(Params &ioCard) {
    ioCard.named("IS", 1e-14, "1E-14")
        .named("N", 1.5, "1.5")
        .named("ISW", 1e-15, "1E-15")
        .named("CJO", 2e-12, "2P")
        .named("VJ", 0.8, "0.8")
        .named("M", 0.4, "0.4")
        .named("CJSW", 5e-13, "0.5P")
        .named("TT", 5e-9, "5N")
        .named("LM", 1e-5, "10U")
        .named("WM", 1e-5, "10U")
        .named("XOM", 1e-8, "10N");
}

// AREA and PJ differ from each other and from 1, so a stamp that scaled with the wrong one, or
// with neither, would no longer match its current.
void diodeLine(Params &ioLine) {
    ioLine.named("AREA", 2.0, "2").named("PJ", 3.0, "3");
}

// BV is 5 V: the row biased at 0 and 5.05 V puts -5.05 V on the junction, 50 mV past breakdown,
// while the row at -2 V stays in plain reverse bias and exercises the depletion charge.
void breakdownCard(Params &ioCard) {
    ioCard.named("IS", 1e-14, "1E-14")
        .named("BV", 5.0, "5")
        .named("IBV", 1e-3, "1M")
        .named("CJO", 1e-12, "1P");
}

void tunnelCard(Params &ioCard) {
    ioCard.named("JF", 1e-20, "1E-20").named("JR", 2e-20, "2E-20").named("TOX", 5e-9, "5N");
}

// The base of the level 1, 2, 3 and U52 cards. The cards built on it call it first and then name a
// parameter again to change it, so their own values must come after this call.
void nmosCard(Params &ioCard) {
    ioCard.named("VTO", 0.7, "0.7")
        .named("KP", 1e-4, "100U")
        .named("LAMBDA", 0.02, "0.02")
        .named("GAMMA", 0.5, "0.5")
        .named("PHI", 0.7, "0.7")
        .named("TOX", 2e-8, "20N")
        .named("CGSO", 1e-9, "1N")
        .named("CGDO", 1e-9, "1N")
        .named("CGBO", 5e-10, "0.5N")
        .named("CJ", 1e-4, "1E-4")
        .named("CJSW", 1e-10, "1E-10")
        .named("JS", 1e-4, "1E-4");
}

// Only the threshold changes sign; KP, GAMMA, PHI and the capacitances stay positive. VTO has to
// follow the call to nmosCard, which sets it to 0.7.
void pmosCard(Params &ioCard) {
    nmosCard(ioCard);
    ioCard.named("VTO", -0.7, "-0.7");
}

// The channel-length modulation comes from the depletion width of the drain (no LAMBDA).
void level2Card(Params &ioCard) {
    // Zero takes back the 0.02 of nmosCard, since a given LAMBDA would replace the modulation
    // computed from NSUB. The row "level 2 given LAMBDA" puts 0.02 back to cover that other path.
    nmosCard(ioCard);
    ioCard.named("LAMBDA", 0.0, "0").named("NSUB", 1e15, "1E15");
}

// NSUB and the zero LAMBDA come from level2Card, so the PMOS rows run the same channel-length
// computation as the NMOS ones.
void level2PmosCard(Params &ioCard) {
    level2Card(ioCard);
    ioCard.named("VTO", -0.7, "-0.7");
}

// Velocity saturation and mobility reduction.
void level2FastCard(Params &ioCard) {
    // NSUB stays from level2Card. UEXP is the exponent of the mobility reduction, so at zero UCRIT
    // would have no effect and that part of the derivative would go unchecked.
    level2Card(ioCard);
    ioCard.named("VMAX", 5e4, "5E4")
        .named("NEFF", 2.0, "2")
        .named("UCRIT", 2e4, "2E4")
        .named("UEXP", 0.2, "0.2");
}

// Below threshold the current falls exponentially; junction depth and narrow width.
void level2SubthresholdCard(Params &ioCard) {
    // A non-zero NFS switches on the exponential below threshold; without it the device would
    // simply be off at a gate voltage of 0.55 V. The same card also serves two rows at 2.5 V on
    // the gate, where XJ and DELTA act in strong inversion.
    level2Card(ioCard);
    ioCard.named("NFS", 1e11, "1E11").named("XJ", 3e-7, "0.3U").named("DELTA", 0.5, "0.5");
}

// Level 3 with static feedback, narrow width, junction depth and velocity saturation.
void level3Card(Params &ioCard) {
    // This card leaves ETA, DELTA, XJ, THETA and VMAX out; level3ShortCard adds them. Saturation
    // and the linear region are thus checked both without and with the corrections, which helps to
    // tell which term is wrong when a row fails.
    nmosCard(ioCard);
    ioCard.named("LAMBDA", 0.0, "0").named("NSUB", 1e15, "1E15");
}

// ETA makes the threshold depend on the drain voltage and VMAX makes the saturation voltage depend
// on the gate voltage, so gds and gm pick up terms that level3Card does not reach.
void level3ShortCard(Params &ioCard) {
    level3Card(ioCard);
    ioCard.named("ETA", 0.1, "0.1")
        .named("DELTA", 0.5, "0.5")
        .named("XJ", 3e-7, "0.3U")
        .named("THETA", 0.05, "0.05")
        .named("VMAX", 1e5, "1E5");
}

// Built on the short-channel card, so the PMOS row covers the corrections too. It is also the
// p-type partner of level3ShortCard for levels 1, 2 and 3 in the mirror test, and must differ from
// it in nothing but the sign of VTO.
void level3PmosCard(Params &ioCard) {
    level3ShortCard(ioCard);
    ioCard.named("VTO", -0.7, "-0.7");
}

// The switch ramps its conductance over TRW above VTO 0.7.
void switchCard(Params &ioCard) {
    ioCard.named("VTO", 0.7, "0.7")
        .named("RON", 1e3, "1K")
        .named("TRW", 0.5, "0.5")
        .named("CGSO", 1e-9, "1N")
        .named("CGBO", 5e-10, "0.5N")
        .named("CJ", 1e-4, "1E-4")
        .named("CJSW", 1e-10, "1E-10")
        .named("JS", 1e-4, "1E-4");
}

void switchPmosCard(Params &ioCard) {
    switchCard(ioCard);
    ioCard.named("VTO", -0.7, "-0.7");
}

// No capacitances or junction parameters are given, and the rows that use this card are
// operating-point loads.
void relaxCard(Params &ioCard) {
    ioCard.named("VTO", 0.7, "0.7").named("KP", 1e-4, "100U").named("LAMBDA", 0.02, "0.02");
}

// ST level 3 with body effect on both sides of VC, narrow and short-channel corrections,
// mobility reduction, impact ionisation, overlaps and graded junctions (bottom, edge and
// periphery); the same card serves PMOS (its thresholds are those of the n-type frame).
void st3Card(Params &ioCard) {
    // VC is 0.8 V so that the rows fall on both sides of it: the saturation row has 0.2 + 0.5 =
    // 0.7 V between source and bulk, the linear one 0.1 + 1.0 = 1.1 V. Moving VC or those biases
    // can leave one of the two body-effect branches untested.
    ioCard.named("VT0", 0.7, "0.7")
        .named("K0", 5e-5, "5E-5")
        .named("KB1", 0.5, "0.5")
        .named("KB2", 0.3, "0.3")
        .named("VC", 0.8, "0.8")
        .named("A3", 1e-7, "0.1U")
        .named("B2", 1e-8, "10N")
        .named("DEL", 0.2, "0.2")
        .named("DELVG", 0.05, "0.05")
        .named("TG", 0.1, "0.1")
        .named("L0", 2e-7, "0.2U")
        .named("AN", 1e4, "1E4")
        .named("REC", 1e-7, "0.1U")
        .named("RECL", 5e-8, "50N")
        .named("CJS", 1e-4, "1E-4")
        .named("CJC", 1e-10, "1E-10")
        .named("CJP", 1e-10, "1E-10")
        .named("IS", 1e-4, "1E-4");
}

// MM9 at its reference parameters with overlaps and junctions; the same card serves PMOS (its
// parameters are those of the n-type frame, with the PMOS defaults).
void mm9Card(Params &ioCard) {
    // What is not named here comes from the model's defaults, which differ between NMOS and PMOS.
    // This is enough for the derivative rows, but not for the mirror test, which needs
    // mm9MirroredCard for its PMOS.
    ioCard.named("COL", 3e-10, "3E-10")
        .named("CGBO", 1e-10, "1E-10")
        .named("CJ", 1e-4, "1E-4")
        .named("CJSW", 1e-10, "1E-10");
}

// The MM9 card of a PMOS that is the NMOS of mm9Card mirrored: every parameter of the model's
// own table at its NMOS default.
void mm9MirroredCard(Params &ioCard) {
    struct Default {
        const char *mName;
        double mValue;
    };
    // These have to equal the model's NMOS defaults, because the NMOS in the mirror test gets them
    // by leaving them out. If a default changes in the model, this table must change with it, or
    // the MM9 mirror comparison fails although the stamps are right.
    const Default nmos[] = {{"LER", 1.1e-06},      {"WER", 2e-05},
                            {"LVAR", -2.2e-07},    {"LAP", 1e-07},
                            {"WVAR", -2.5e-08},    {"WOT", 0.0},
                            {"TR", 21.0},          {"VTOR", 0.73},
                            {"STVTO", -0.0012},    {"SLVTO", -1.35e-07},
                            {"SL2VTO", 0.0},       {"SWVTO", 1.3e-07},
                            {"KOR", 0.65},         {"SLKO", -1.3e-07},
                            {"SWKO", 2e-09},       {"KR", 0.11},
                            {"SLK", -2.8e-07},     {"SWK", 2.75e-07},
                            {"PHIBR", 0.65},       {"VSBXR", 0.66},
                            {"SLVSBX", 0.0},       {"SWVSBX", -6.75e-07},
                            {"BETSQ", 8.3e-05},    {"ETABET", 1.6},
                            {"THE1R", 0.19},       {"STTHE1R", 0.0},
                            {"SLTHE1R", 1.4e-07},  {"STLTHE1", 0.0},
                            {"SWTHE1", -5.8e-08},  {"THE2R", 0.012},
                            {"STTHE2R", 0.0},      {"SLTHE2R", -3.3e-08},
                            {"STLTHE2", 3e-08},    {"SWTHE2", 0.0},
                            {"THE3R", 0.145},      {"STTHE3R", -0.00066},
                            {"SLTHE3R", 1.85e-07}, {"STLTHE3", -6.2e-10},
                            {"SWTHE3", 2e-08},     {"GAM1R", 0.145},
                            {"SLGAM1", -1.6e-07},  {"SWGAM1", -1e-08},
                            {"ETADSR", 0.6},       {"ALPR", 0.0033},
                            {"ETAALP", 0.15},      {"SLALP", -0.00565},
                            {"SWALP", 1.67e-09},   {"VPR", 0.34},
                            {"GAMOOR", 0.018},     {"SLGAMOO", 2e-14},
                            {"ETAGAMR", 0.0},      {"MOR", 0.0},
                            {"STMO", 0.0},         {"SLMO", 0.0},
                            {"ETAMR", 2.0},        {"ZET1R", 0.42},
                            {"ETAZET", 0.17},      {"SLZET1", -0.39},
                            {"VSBTR", 2.1},        {"SLVSBT", -4.4e-06},
                            {"A1R", 6.0},          {"STA1", 0.0},
                            {"SLA1", 1.3e-06},     {"SWA1", 3e-06},
                            {"A2R", 38.0},         {"SLA2", 1e-06},
                            {"SWA2", 2e-06},       {"A3R", 0.65},
                            {"SLA3", -5.5e-07},    {"SWA3", 0.0},
                            {"TOX", 2.5e-08},      {"NTR", 2.44e-20},
                            {"NFR", 7e-11},        {"FC", 0.5}};
    mm9Card(ioCard);
    // None of the four parameters of mm9Card is in the table, so neither call overrides the other.
    for (const Default &d : nmos)
        ioCard.named(d.mName, d.mValue, d.mName);
}

// EKV with reverse short-channel effect, mobility reduction, impact ionisation, overlaps and
// junctions; the PMOS card takes VTO negative, as in SPICE.
void ekvCard(Params &ioCard) {
    // Only the source and bulk overlaps are named, none for the drain. VTO is 0.5 V, so the
    // weak-inversion row, at 0.4 V between gate and source, lies 0.1 V below it.
    ioCard.named("VTO", 0.5, "0.5")
        .named("THETA", 0.1, "0.1")
        .named("Q0", 2e-4, "2E-4")
        .named("LK", 4e-7, "0.4U")
        .named("IBA", 2e8, "2E8")
        .named("CGSO", 3e-10, "3E-10")
        .named("CGBO", 1e-10, "1E-10")
        .named("CJ", 1e-4, "1E-4")
        .named("CJSW", 1e-10, "1E-10");
}

// Reuses ekvCard unchanged apart from the threshold, so IBA still adds its impact-ionisation
// current and the mirror test compares the bulk currents as well.
void ekvPmosCard(Params &ioCard) {
    ekvCard(ioCard);
    ioCard.named("VTO", -0.5, "-0.5");
}

// The smooth interpolation function.
void ekvSmoothCard(Params &ioCard) {
    // EKVINT selects the other interpolation; the remaining parameters are those of ekvCard. Its
    // row sits at a moderate gate voltage, 1.2 V with 0.5 V between source and bulk, rather than
    // deep in strong or weak inversion, where interpolation formulas tend to agree.
    ekvCard(ioCard);
    ioCard.named("EKVINT", 1.0, "1");
}

// ACM with overlaps, junctions and a drain-induced shift; the PMOS card takes VTO negative.
void acmCard(Params &ioCard) {
    // VTO is left to the model's default. SIGMA makes the current depend on the drain voltage
    // through the threshold, which adds to gds.
    ioCard.named("SIGMA", 1e-14, "1E-14")
        .named("CGSO", 3e-10, "3E-10")
        .named("CJ", 1e-4, "1E-4")
        .named("CJSW", 1e-10, "1E-10");
}

// acmCard names no VTO, so the 0.75 here must match the magnitude of the model's NMOS default for
// the two devices to mirror each other.
void acmPmosCard(Params &ioCard) {
    acmCard(ioCard);
    ioCard.named("VTO", -0.75, "-0.75");
}

// AMS with velocity saturation, a soft saturation limit, narrow-width and weak-inversion terms,
// overlaps and junctions; the PMOS card takes VTO negative.
void amsCard(Params &ioCard) {
    // UTRA, UCRIT and UEXP act together, so all three are non-zero. With VTO at 0.7 V the
    // weak-inversion rows, at 0.6 V on the gate, lie below threshold, where NFS sets the current.
    ioCard.named("VTO", 0.7, "0.7")
        .named("VMAX", 1e5, "1E5")
        .named("UTRA", 0.5, "0.5")
        .named("UCRIT", 5e4, "5E4")
        .named("UEXP", 0.1, "0.1")
        .named("DELTA", 0.5, "0.5")
        .named("NFS", 1e11, "1E11")
        .named("CGSO", 3e-10, "3E-10")
        .named("CJ", 1e-4, "1E-4");
}

// Differs from amsCard in the sign of VTO alone, which the mirror test relies on.
void amsPmosCard(Params &ioCard) {
    amsCard(ioCard);
    ioCard.named("VTO", -0.7, "-0.7");
}

// Bipolar junction capacitances, transit time with its bias dependence and a substrate
// junction.
void bjtCard(Params &ioCard) {
    // The same card serves the PNP row, where only the polarity and the signs of the bias change.
    // XTF, VTF and ITF make the transit time depend on the collector current and the
    // base-collector voltage, so the base-emitter charge also has a derivative to the collector
    // voltage.
    ioCard.named("IS", 1e-16, "1E-16")
        .named("BF", 100.0, "100")
        .named("BR", 2.0, "2")
        .named("VAF", 50.0, "50")
        .named("CJE", 2e-12, "2P")
        .named("CJC", 1e-12, "1P")
        .named("CJS", 1e-12, "1P")
        .named("TF", 1e-10, "0.1N")
        .named("XTF", 2.0, "2")
        .named("VTF", 3.0, "3")
        .named("ITF", 1e-2, "10M")
        .named("TR", 1e-8, "10N");
}

// IS and the current gains are left to the model. No substrate capacitance is named, and the rows
// keep the fourth terminal at 0 V.
void bjtstCard(Params &ioCard) {
    ioCard.named("VAF", 50.0, "50")
        .named("CJE", 2e-12, "2P")
        .named("CJC", 1e-12, "1P")
        .named("TF", 1e-10, "0.1N")
        .named("TR", 1e-8, "10N");
}

// A depletion device: with VTO at -1 V it conducts at a gate voltage of -0.5 V, and 3 V on the
// drain is past the saturation voltage of 0.5 V. The P-type row uses the same negative VTO and
// negates the bias instead.
void jfetCard(Params &ioCard) {
    ioCard.named("VTO", -1.0, "-1")
        .named("BETA", 1e-3, "1M")
        .named("LAMBDA", 0.05, "0.05")
        .named("CGS", 2e-12, "2P")
        .named("CGD", 1e-12, "1P");
}

// Drain and source junctions are rectangles of 10 by 2 um: area 10u * 2u = 20P, perimeter 2 * (10u
// + 2u) = 24U. The two are kept equal because the interchange test swaps the voltages of drain and
// source and would see unequal junctions as a difference.
void mosLine(Params &ioLine) {
    ioLine.named("W", 1e-5, "10U")
        .named("L", 1e-6, "1U")
        .named("AD", 2e-11, "20P")
        .named("AS", 2e-11, "20P")
        .named("PD", 2.4e-5, "24U")
        .named("PS", 2.4e-5, "24U");
}

// For devices that need nothing on their line. An empty std::function would throw when called, so
// the rows name this instead.
void none(Params &) {}

// The nominal 1 pF is not here but on the instance line, through value(). The rows bias the
// capacitor at 2 V and -2.5 V, away from zero, so that the coefficients change the capacitance and
// its movement enters the stamp.
void capacitorCard(Params &ioCard) {
    ioCard.named("VC1", 0.2e-12, "0.2P")
        .named("VC2", -0.05e-12, "-0.05P")
        .named("VC3", 0.01e-12, "0.01P");
}

// Works on a copy, so the shared kDc and kStep stay as they are. The added conductances must show
// up in the matrix and in the currents alike; the multiplicity flag matters for the rows with M=2
// and M=3, where scaling just one of the two would break the match.
TRANS_PARAM_BIM withMinimumConductances(TRANS_PARAM_BIM inBim) {
    inBim.mGminjunc = 1e-12;
    inBim.mGdsmos = 1e-12;
    inBim.mGbdsmos = 1e-13;
    inBim.mGminUseMultiplicity = 1;
    return inBim;
}

// The trapezoidal rule turns a charge Q into a current of 2 Q / h, so h_prime is half the step and
// has to be set together with the method. For a 1 ns step h_prime is 0.5 ns, and a capacitance of
// 1 pF stamps 1e-12 / 0.5e-9 = 2 mS.
TRANS_PARAM_BIM trapezoidal(double inStep) {
    TRANS_PARAM_BIM bim = device::transientLoad(inStep);
    bim.method = METHOD_TRAP;
    bim.h_prime = inStep / 2.0;
    return bim;
}

// Both constants must stand above kCases: the table copies them when it is initialised, and
// namespace-scope objects of one source file are initialised in the order of their definitions.
const TRANS_PARAM_BIM kDc = device::dcLoad();
// At a step of 1 ns a capacitance of 1 pF weighs about as much as 1 mS, so charges and channel
// conductances are of comparable size and an error in either shows.
const TRANS_PARAM_BIM kStep = device::transientLoad(1e-9);

// Voltages are in the order anode, cathode; drain, gate, source, bulk; collector, base, emitter,
// substrate; drain, gate, source. Biases should stay clear of the edges of a region, where a
// derivative may jump. For level 1 at 3.0, 2.0, 0.2, -0.5 the threshold is 0.7 + 0.5 * (sqrt(1.4)
// - sqrt(0.7)) = 0.87 V, so the overdrive is 1.8 - 0.87 = 0.93 V, well under the 2.8 V from drain
// to source: saturation.
const Case kCases[] = {
    {"diode forward", "D", "default", 0, diodeCard, diodeLine, {0.65, 0.0}, kDc},
    {"diode forward, charges", "D", "default", 0, diodeCard, diodeLine, {0.65, 0.0}, kStep},
    {"diode above FC PB, charges", "D", "default", 0, diodeCard, diodeLine, {0.55, 0.1}, kStep},
    {"diode reverse, charges", "D", "default", 0, breakdownCard, none, {-2.0, 0.0}, kStep},
    {"diode in breakdown", "D", "default", 0, breakdownCard, none, {0.0, 5.05}, kDc},
    {"diode behind its series resistor, M=3",
     "D",
     "default",
     0,
     [](Params &p) {
         // RS gives the junction an internal net, so the stamp no longer lies on the row and
         // column of the first terminal.
         diodeCard(p);
         p.named("RS", 10.0, "10");
     },
     [](Params &p) {
         // On the line M is the number of parallel devices; the M of diodeCard is the grading
         // exponent of the junction. The two live in separate Params and do not collide.
         diodeLine(p);
         p.named("M", 3.0, "3");
     },
     {0.7, 0.0},
     withMinimumConductances(kStep)},
    {"diode, trapezoidal step",
     "D",
     "default",
     0,
     diodeCard,
     diodeLine,
     {0.6, 0.0},
     trapezoidal(1e-9)},
    {"tunnelling forward", "D", "2", 0, tunnelCard, none, {4.0, 0.5}, kDc},
    {"tunnelling reverse, charges",
     "D",
     "2",
     0,
     tunnelCard,
     none,
     {-3.0, 0.0},
     withMinimumConductances(kStep)},
    {"NMOS saturation", "M", "1", 1, nmosCard, mosLine, {3.0, 2.0, 0.2, -0.5}, kDc},
    {"NMOS saturation, charges", "M", "1", 1, nmosCard, mosLine, {3.0, 2.0, 0.2, -0.5}, kStep},
    {"NMOS linear", "M", "1", 1, nmosCard, mosLine, {0.5, 2.5, 0.0, 0.0}, kDc},
    {"NMOS linear, charges", "M", "1", 1, nmosCard, mosLine, {0.5, 2.5, 0.1, -1.0}, kStep},
    {"NMOS reversed", "M", "1", 1, nmosCard, mosLine, {0.0, 2.5, 1.5, -1.0}, kDc},
    {"NMOS reversed, charges", "M", "1", 1, nmosCard, mosLine, {0.2, 2.5, 3.0, -1.0}, kStep},
    {"NMOS below threshold, charges", "M", "1", 1, nmosCard, mosLine, {1.0, 0.5, 0.0, 0.0}, kStep},
    {"NMOS accumulated, charges", "M", "1", 1, nmosCard, mosLine, {1.0, -0.8, 0.0, 0.0}, kStep},
    {"NMOS junction forward above FC PB, charges",
     "M",
     "1",
     1,
     nmosCard,
     mosLine,
     {1.5, 2.0, 0.0, 0.5},
     kStep},
    {"NMOS with forward body bias", "M", "1", 1, nmosCard, mosLine, {2.0, 2.0, 0.0, 0.3}, kDc},
    {"PMOS saturation, charges", "M", "1", -1, pmosCard, mosLine, {-3.0, -2.0, 0.0, 0.5}, kStep},
    {"PMOS linear, trapezoidal",
     "M",
     "1",
     -1,
     pmosCard,
     mosLine,
     {-0.4, -2.5, 0.0, 0.0},
     trapezoidal(1e-9)},
    {"NMOS behind series resistors, M=2",
     "M",
     "1",
     1,
     [](Params &p) {
         // With both resistors present the drain and the source each move to an internal net,
         // while gate and bulk keep their terminals.
         nmosCard(p);
         p.named("RD", 5.0, "5").named("RS", 5.0, "5");
     },
     [](Params &p) {
         mosLine(p);
         p.named("M", 2.0, "2");
     },
     {2.0, 2.0, 0.0, 0.0},
     withMinimumConductances(kStep)},
    {"level 2 saturation", "M", "2", 1, level2Card, mosLine, {3.0, 2.0, 0.2, -0.5}, kDc},
    {"level 2 saturation, charges", "M", "2", 1, level2Card, mosLine, {3.0, 2.0, 0.2, -0.5}, kStep},
    {"level 2 linear", "M", "2", 1, level2Card, mosLine, {0.5, 2.5, 0.0, 0.0}, kDc},
    {"level 2 linear, charges", "M", "2", 1, level2Card, mosLine, {0.5, 2.5, 0.1, -1.0}, kStep},
    {"level 2 reversed, charges", "M", "2", 1, level2Card, mosLine, {0.2, 2.5, 3.0, -1.0}, kStep},
    {"level 2 forward body bias", "M", "2", 1, level2Card, mosLine, {2.0, 2.0, 0.0, 0.3}, kDc},
    {"level 2 below threshold, charges",
     "M",
     "2",
     1,
     level2Card,
     mosLine,
     {1.0, 0.5, 0.0, 0.0},
     kStep},
    {"level 2 PMOS saturation, charges",
     "M",
     "2",
     -1,
     level2PmosCard,
     mosLine,
     {-3.0, -2.0, 0.0, 0.5},
     kStep},
    {"level 2 PMOS linear, trapezoidal",
     "M",
     "2",
     -1,
     level2PmosCard,
     mosLine,
     {-0.4, -2.5, 0.0, 0.0},
     trapezoidal(1e-9)},
    {"level 2 given LAMBDA",
     "M",
     "2",
     1,
     [](Params &p) {
         // Must come after level2Card, which sets LAMBDA to zero.
         level2Card(p);
         p.named("LAMBDA", 0.02, "0.02");
     },
     mosLine,
     {3.0, 2.0, 0.0, -0.5},
     kDc},
    {"level 2 velocity saturation",
     "M",
     "2",
     1,
     level2FastCard,
     mosLine,
     {3.0, 2.5, 0.0, -0.5},
     kDc},
    {"level 2 velocity-limited linear",
     "M",
     "2",
     1,
     level2FastCard,
     mosLine,
     {0.3, 3.0, 0.0, -0.5},
     kDc},
    {"level 2 subthreshold, saturated",
     "M",
     "2",
     1,
     level2SubthresholdCard,
     mosLine,
     {2.0, 0.55, 0.0, -0.5},
     kDc},
    {"level 2 subthreshold, linear",
     "M",
     "2",
     1,
     level2SubthresholdCard,
     mosLine,
     {0.02, 0.55, 0.0, -0.5},
     kDc},
    {"level 2 junction depth, linear",
     "M",
     "2",
     1,
     level2SubthresholdCard,
     mosLine,
     {0.5, 2.5, 0.0, -1.0},
     kDc},
    {"level 2 junction depth, saturation",
     "M",
     "2",
     1,
     level2SubthresholdCard,
     mosLine,
     {3.0, 2.5, 0.0, -1.0},
     kDc},
    {"level 3 saturation", "M", "3", 1, level3Card, mosLine, {3.0, 2.0, 0.2, -0.5}, kDc},
    {"level 3 linear", "M", "3", 1, level3Card, mosLine, {0.5, 2.5, 0.1, -1.0}, kDc},
    {"level 3 reversed", "M", "3", 1, level3Card, mosLine, {0.2, 2.5, 3.0, -1.0}, kDc},
    {"level 3 short channel, saturation",
     "M",
     "3",
     1,
     level3ShortCard,
     mosLine,
     {3.0, 2.0, 0.0, -0.5},
     kDc},
    {"level 3 short channel, linear",
     "M",
     "3",
     1,
     level3ShortCard,
     mosLine,
     {0.3, 2.5, 0.0, -0.5},
     kDc},
    {"level 3 capacitors", "M", "3", 1, level3ShortCard, mosLine, {0.3, 2.5, 0.0, -0.5}, kStep},
    {"level 3 PMOS, trapezoidal",
     "M",
     "3",
     -1,
     level3PmosCard,
     mosLine,
     {-3.0, -2.0, 0.0, 0.5},
     trapezoidal(1e-9)},
    {"level 3 below threshold",
     "M",
     "3",
     1,
     [](Params &p) {
         // NFS gives level 3 a current below threshold. At 0.6 V on the gate and 0.5 V of reverse
         // body bias the device is below its 0.7 V VTO, and 20 mV on the drain keeps the current
         // dependent on the drain voltage.
         level3Card(p);
         p.named("NFS", 1e11, "1E11");
     },
     mosLine,
     {0.02, 0.6, 0.0, -0.5},
     kDc},
    {"U52 saturation, charges", "M", "U52", 1, nmosCard, mosLine, {3.0, 2.0, 0.2, -0.5}, kStep},
    {"U52 linear", "M", "U52", 1, nmosCard, mosLine, {0.5, 2.5, 0.0, 0.0}, kDc},
    {"U52 linear, charges", "M", "U52", 1, nmosCard, mosLine, {0.5, 2.5, 0.1, -1.0}, kStep},
    {"U52 reversed, charges", "M", "U52", 1, nmosCard, mosLine, {0.2, 2.5, 3.0, -1.0}, kStep},
    {"U52 depletion, charges", "M", "U52", 1, nmosCard, mosLine, {1.0, 0.5, 0.0, 0.0}, kStep},
    {"U52 accumulation, charges", "M", "U52", 1, nmosCard, mosLine, {1.0, -0.8, 0.0, 0.0}, kStep},
    {"U52 PMOS linear, trapezoidal",
     "M",
     "U52",
     -1,
     pmosCard,
     mosLine,
     {-0.4, -2.5, 0.0, 0.5},
     trapezoidal(1e-9)},
    {"ST3 saturation, charges", "M", "ST3", 1, st3Card, mosLine, {3.0, 2.0, 0.2, -0.5}, kStep},
    {"ST3 linear, charges", "M", "ST3", 1, st3Card, mosLine, {0.3, 2.5, 0.1, -1.0}, kStep},
    {"ST3 reversed saturation, charges",
     "M",
     "ST3",
     1,
     st3Card,
     mosLine,
     {0.2, 2.0, 3.0, -0.5},
     kStep},
    {"ST3 below threshold, charges", "M", "ST3", 1, st3Card, mosLine, {1.0, 0.6, 0.0, 0.0}, kStep},
    {"ST3 far below threshold", "M", "ST3", 1, st3Card, mosLine, {1.0, -0.5, 0.0, 0.0}, kDc},
    {"ST3 source-bulk forward", "M", "ST3", 1, st3Card, mosLine, {1.0, 1.5, 0.0, 0.2}, kStep},
    {"ST3 PMOS saturation, trapezoidal",
     "M",
     "ST3",
     -1,
     st3Card,
     mosLine,
     {-3.0, -2.0, 0.0, 0.5},
     trapezoidal(1e-9)},
    {"MM9 saturation, charges", "M", "MM9", 1, mm9Card, mosLine, {3.0, 2.0, 0.2, -0.5}, kStep},
    {"MM9 linear, charges", "M", "MM9", 1, mm9Card, mosLine, {0.3, 2.5, 0.1, -1.0}, kStep},
    {"MM9 reversed, charges", "M", "MM9", 1, mm9Card, mosLine, {0.2, 2.0, 3.0, -0.5}, kStep},
    {"MM9 below threshold, charges", "M", "MM9", 1, mm9Card, mosLine, {1.0, 0.5, 0.0, 0.0}, kStep},
    {"MM9 PMOS saturation, trapezoidal",
     "M",
     "MM9",
     -1,
     mm9Card,
     mosLine,
     {-3.0, -2.0, 0.0, 0.5},
     trapezoidal(1e-9)},
    {"EKV saturation, charges", "M", "EKV", 1, ekvCard, mosLine, {3.0, 2.0, 0.2, -0.5}, kStep},
    {"EKV linear, charges", "M", "EKV", 1, ekvCard, mosLine, {0.3, 2.5, 0.1, -1.0}, kStep},
    {"EKV reversed, charges", "M", "EKV", 1, ekvCard, mosLine, {0.2, 2.0, 3.0, -0.5}, kStep},
    {"EKV weak inversion, charges", "M", "EKV", 1, ekvCard, mosLine, {1.0, 0.4, 0.0, 0.0}, kStep},
    {"EKV accumulation, charges", "M", "EKV", 1, ekvCard, mosLine, {1.0, -1.5, 0.0, 0.0}, kStep},
    {"EKV smooth interpolation, charges",
     "M",
     "EKV",
     1,
     ekvSmoothCard,
     mosLine,
     {1.0, 1.2, 0.0, -0.5},
     kStep},
    {"EKV PMOS saturation, trapezoidal",
     "M",
     "EKV",
     -1,
     ekvPmosCard,
     mosLine,
     {-3.0, -2.0, 0.0, 0.5},
     trapezoidal(1e-9)},
    {"ACM saturation, charges", "M", "ACM", 1, acmCard, mosLine, {3.0, 2.0, 0.2, -0.5}, kStep},
    {"ACM linear, charges", "M", "ACM", 1, acmCard, mosLine, {0.3, 2.5, 0.1, -1.0}, kStep},
    {"ACM reversed, charges", "M", "ACM", 1, acmCard, mosLine, {0.2, 2.0, 3.0, -0.5}, kStep},
    {"ACM weak inversion, charges", "M", "ACM", 1, acmCard, mosLine, {1.0, 0.4, 0.0, 0.0}, kStep},
    {"ACM PMOS saturation, trapezoidal",
     "M",
     "ACM",
     -1,
     acmPmosCard,
     mosLine,
     {-3.0, -2.0, 0.0, 0.5},
     trapezoidal(1e-9)},
    {"AMS saturation", "M", "AMS", 1, amsCard, mosLine, {3.0, 2.0, 0.2, -0.5}, kDc},
    {"AMS linear", "M", "AMS", 1, amsCard, mosLine, {0.3, 2.5, 0.1, -1.0}, kDc},
    {"AMS linear, charges", "M", "AMS", 1, amsCard, mosLine, {0.3, 2.5, 0.1, -1.0}, kStep},
    {"AMS reversed, charges", "M", "AMS", 1, amsCard, mosLine, {0.2, 2.0, 3.0, -0.5}, kStep},
    {"AMS reversed", "M", "AMS", 1, amsCard, mosLine, {0.2, 2.0, 3.0, -0.5}, kDc},
    {"AMS weak inversion", "M", "AMS", 1, amsCard, mosLine, {1.0, 0.6, 0.0, -0.3}, kDc},
    {"AMS PMOS saturation", "M", "AMS", -1, amsPmosCard, mosLine, {-3.0, -2.0, 0.0, 0.5}, kDc},
    {"switch in its window, charges",
     "M",
     "SWITCH",
     1,
     switchCard,
     mosLine,
     {0.5, 1.0, 0.1, -0.5},
     kStep},
    {"switch reversed in its window",
     "M",
     "SWITCH",
     1,
     switchCard,
     mosLine,
     {0.1, 1.0, 0.5, 0.0},
     kDc},
    {"PMOS switch in its window, charges",
     "M",
     "SWITCH",
     -1,
     switchPmosCard,
     mosLine,
     {-0.5, -1.0, -0.1, 0.5},
     kStep},
    {"NMOS accumulating, charges", "M", "1", 1, nmosCard, mosLine, {1.0, 0.1, 0.0, 0.0}, kStep},
    {"NMOS reversed linear, trapezoidal",
     "M",
     "1",
     1,
     nmosCard,
     mosLine,
     {0.1, 2.5, 0.5, -1.0},
     trapezoidal(1e-9)},
    {"level 2 velocity-limited linear, charges",
     "M",
     "2",
     1,
     level2FastCard,
     mosLine,
     {0.3, 3.0, 0.0, -0.5},
     kStep},
    {"AMS weak inversion, charges", "M", "AMS", 1, amsCard, mosLine, {1.0, 0.6, 0.0, -0.3}, kStep},
    {"AMS PMOS linear, trapezoidal",
     "M",
     "AMS",
     -1,
     amsPmosCard,
     mosLine,
     {-0.3, -2.5, -0.1, 1.0},
     trapezoidal(1e-9)},
    {"bipolar forward active, charges",
     "Q",
     "default",
     1,
     bjtCard,
     none,
     {3.0, 0.75, 0.0, -1.0},
     kStep},
    {"bipolar saturated, trapezoidal",
     "Q",
     "default",
     1,
     bjtCard,
     none,
     {0.1, 0.75, 0.0, -1.0},
     trapezoidal(1e-9)},
    {"PNP forward active, charges",
     "Q",
     "default",
     -1,
     bjtCard,
     none,
     {-3.0, -0.75, 0.0, 1.0},
     kStep},
    {"BJTST forward active, charges",
     "Q",
     "BJTST",
     1,
     bjtstCard,
     none,
     {3.0, 0.7, 0.0, 0.0},
     kStep},
    {"BJTST saturated, trapezoidal",
     "Q",
     "BJTST",
     1,
     bjtstCard,
     none,
     {0.1, 0.75, 0.0, 0.0},
     trapezoidal(1e-9)},
    {"JFET saturation, charges", "J", "default", 1, jfetCard, none, {3.0, -0.5, 0.0}, kStep},
    {"JFET gate forward, trapezoidal",
     "J",
     "default",
     1,
     jfetCard,
     none,
     {0.1, 0.6, 0.0},
     trapezoidal(1e-9)},
    {"P-type JFET reversed, charges", "J", "default", -1, jfetCard, none, {0.0, 0.5, -3.0}, kStep},
    {"capacitor with voltage coefficients",
     "C",
     "default",
     0,
     capacitorCard,
     [](Params &p) { p.value(1e-12, "1P"); },
     {1.5, -0.5},
     kStep},
    {"capacitor with voltage coefficients, trapezoidal",
     "C",
     "default",
     0,
     capacitorCard,
     [](Params &p) { p.value(1e-12, "1P"); },
     {-2.0, 0.5},
     trapezoidal(1e-9)},
    {"relaxation model linear", "M", "RELAX", 1, relaxCard, mosLine, {0.5, 2.5, 0.1, -1.0}, kDc},
    {"relaxation model saturated", "M", "RELAX", 1, relaxCard, mosLine, {3.0, 2.0, 0.0, 0.0}, kDc},
    {"relaxation model reversed, M=2",
     "M",
     "RELAX",
     1,
     relaxCard,
     [](Params &p) {
         // M=2 goes with withMinimumConductances in the settings, so that the minimum conductances
         // are scaled along with the channel.
         mosLine(p);
         p.named("M", 2.0, "2");
     },
     {0.0, 2.5, 0.5, 0.0},
     withMinimumConductances(kDc)},
};

// Runs the table. Each row gets a bench, model and instance of its own, so no charges or previous
// evaluations carry over from one row to the next. The comparison itself, stamps against
// differences of the currents, is left to expectStampsAreDerivatives.
TEST(Stamps, AreTheDerivativesOfTheCurrents) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.mWhat);
        device::Bench bench(c.mLetter, c.mLevel);
        // A failed ASSERT leaves the whole test, so the rows after it do not run; the trace set
        // above tells which row it was.
        ASSERT_TRUE(bench.bound());
        Params card;
        c.mCard(card);
        T_DeviceModel *model = bench.model(card, c.mPolarity);
        ASSERT_NE(model, nullptr);
        Params line;
        c.mLine(line);
        // Terminals are numbered from 1 in the order of mBias, leaving index 0 out.
        std::vector<int32_t> terminals;
        for (size_t i = 0; i < c.mBias.size(); i++)
            terminals.push_back(static_cast<int32_t>(i) + 1);
        T_DeviceInstance *instance = bench.device(model, line, terminals);
        ASSERT_NE(instance, nullptr);
        // Behind a series resistor the device's terminal is the resistor's internal net.
        std::vector<int32_t> nodes(device::nodesOf(instance),
                                   device::nodesOf(instance) + c.mBias.size());
        // The bias goes to the device's own nodes and not to its outer terminals. Behind a 10 ohm
        // RS the diode row thus has the full 0.7 V across the junction itself, and the outer net
        // stays at 0 V.
        std::vector<double> vt(device::unknowns(), 0.0);
        for (size_t i = 0; i < nodes.size(); i++)
            vt[nodes[i]] = c.mBias[i];
        device::expectStampsAreDerivatives(bench, instance, nodes, c.mSettings, vt);
    }
}

} // namespace

namespace {

// The load of a device at the terminal voltages D, G, S, B (nodes 1 to 4): the right-hand side
// at the terminals and the 4 x 4 stamp, after a load that leaves the charges of the bias.
struct T_Load {
    // Currents of drain, gate, source and bulk, at index 0 to 3 (node number less one).
    std::vector<double> mIres;
    // Row by row, 16 values: the cell of nodes (row, column) is at (row - 1) * 4 + column - 1.
    std::vector<double> mMatrix;
};

// Gives one device's load in isolation. In a transient the history is first set to the very
// voltages that are loaded, so the charges have not moved: the right-hand side shows the static
// currents, and the capacitances appear in the matrix.
T_Load loadAt(device::Bench &ioBench, T_DeviceInstance *inInstance, const std::vector<double> &inV,
              const TRANS_PARAM_BIM &inSettings) {
    std::vector<double> vt(device::unknowns(), 0.0);
    for (int i = 0; i < 4; i++)
        vt[i + 1] = inV[i];
    // A step of 1e20 s makes the charge currents vanish while the charges are still evaluated;
    // mAssignTemporalParameters then takes them over as the last accepted point. Without this pair
    // the real load would see the charges jump from whatever bias was loaded before, and results
    // would depend on the order of calls.
    if (inSettings.mTimeDomain) {
        ioBench.load(inInstance, device::transientLoad(1e20), vt);
        ioBench.ops().mAssignTemporalParameters(inInstance, 0, vt.data());
    }
    // Has to come after the preparing load, which stamps into the same cells, and before the one
    // that is read.
    kernel_double::clearCells();
    std::vector<double> ires = ioBench.load(inInstance, inSettings, vt);
    T_Load load;
    for (int32_t row = 1; row <= 4; row++) {
        load.mIres.push_back(ires[row]);
        for (int32_t column = 1; column <= 4; column++)
            load.mMatrix.push_back(kernel_double::cell(row, column));
    }
    return load;
}

// A PMOS at the negated voltages of an NMOS carries the negated currents with the same stamp;
// interchanging drain and source voltages interchanges their currents, rows and columns.
TEST(Stamps, NmosAndPmosMirrorAndDrainAndSourceInterchange) {
    // Saturation, the linear region, a low gate voltage with the bulk 0.3 V forward, and strong
    // inversion at a small drain voltage. Each has the drain above the source, so the swapped load
    // takes the reversed path through the model.
    const std::vector<double> biases[] = {
        {3.0, 2.0, 0.2, -0.5}, {0.5, 2.5, 0.1, -1.0}, {1.0, 0.4, 0.0, 0.3}, {0.3, 3.0, 0.0, 0.0}};
    // Maps a terminal to its partner: drain and source change places, gate and bulk stay. The cell
    // (drain, gate) at 0 * 4 + 1 = 1 is compared with (source, gate) at 2 * 4 + 1 = 9. The map is
    // its own inverse, so it serves in either direction.
    const int swap[4] = {2, 1, 0, 3};
    struct Level {
        const char *mLevel;
        void (*mNCard)(Params &);
        void (*mPCard)(Params &);
    };
    // Levels 1 and 2 borrow the level 3 cards, so they run here with LAMBDA at zero. ST3 uses one
    // card for both polarities because its thresholds are not negated for PMOS; MM9 needs the
    // mirrored card, as its PMOS defaults differ.
    const Level levels[] = {
        {"1", level3ShortCard, level3PmosCard}, {"2", level3ShortCard, level3PmosCard},
        {"3", level3ShortCard, level3PmosCard}, {"ST3", st3Card, st3Card},
        {"MM9", mm9Card, mm9MirroredCard},      {"EKV", ekvCard, ekvPmosCard},
        {"ACM", acmCard, acmPmosCard},          {"AMS", amsCard, amsPmosCard}};
    for (const Level &l : levels) {
        const char *level = l.mLevel;
        // Both devices share a bench and the nodes 1 to 4. They do not mix, since loadAt clears
        // the matrix and loads just the instance it is given.
        device::Bench bench("M", level);
        ASSERT_TRUE(bench.bound());
        Params nCard;
        l.mNCard(nCard);
        Params pCard;
        l.mPCard(pCard);
        T_DeviceInstance *n = bench.device(
            bench.model(nCard, 1, "MN"),
            [] {
                // Both devices get the same geometry, so that a difference can come only from the
                // polarity.
                Params p;
                mosLine(p);
                return p;
            }(),
            {1, 2, 3, 4}, 1.0, "M1");
        T_DeviceInstance *p = bench.device(
            bench.model(pCard, -1, "MP"),
            [] {
                Params p;
                mosLine(p);
                return p;
            }(),
            {1, 2, 3, 4}, 1.0, "M2");
        ASSERT_NE(n, nullptr);
        ASSERT_NE(p, nullptr);
        for (const TRANS_PARAM_BIM &settings : {kDc, kStep}) {
            for (const std::vector<double> &v : biases) {
                SCOPED_TRACE(testing::Message()
                             << "level " << level << " time domain " << settings.mTimeDomain
                             << " vd " << v[0] << " vg " << v[1]);
                T_Load normal = loadAt(bench, n, v, settings);
                // All four voltages are negated, the bulk included, so every junction and the
                // channel see the mirrored bias.
                T_Load mirrored = loadAt(bench, p, {-v[0], -v[1], -v[2], -v[3]}, settings);
                // The same NMOS with the voltages of drain and source exchanged; gate and bulk
                // keep theirs.
                T_Load swapped = loadAt(bench, n, {v[2], v[1], v[0], v[3]}, settings);
                // The tolerances are relative to the largest entry of the normal load, because
                // many cells are zero or tiny and could not serve as their own measure.
                double scale = 0.0;
                for (double g : normal.mMatrix)
                    scale = std::fmax(scale, std::fabs(g));
                double largest = 0.0;
                for (double i : normal.mIres)
                    largest = std::fmax(largest, std::fabs(i));
                for (int i = 0; i < 4; i++) {
                    // Currents change sign. The mirrored device should go through the same
                    // arithmetic, hence the tight 1e-12; the 1e-20 keeps the bound above zero when
                    // no current flows.
                    EXPECT_NEAR(mirrored.mIres[i], -normal.mIres[i], 1e-12 * largest + 1e-20) << i;
                    // Looser than the mirror check: after the interchange the model works from
                    // other voltage differences, which round differently.
                    EXPECT_NEAR(swapped.mIres[swap[i]], normal.mIres[i], 1e-9 * largest + 1e-20)
                        << i;
                    for (int j = 0; j < 4; j++) {
                        double cell = normal.mMatrix[i * 4 + j];
                        // No sign change here: current and voltage are both negated, so their
                        // ratio, the conductance, stays the same.
                        EXPECT_NEAR(mirrored.mMatrix[i * 4 + j], cell, 1e-12 * scale) << i << j;
                        // Rows and columns are both mapped, since the interchange moves the
                        // currents as well as the voltages they depend on.
                        EXPECT_NEAR(swapped.mMatrix[swap[i] * 4 + swap[j]], cell, 1e-6 * scale)
                            << i << j;
                    }
                }
            }
        }
    }
}

} // namespace

namespace {

// Under the transient bypass (DVLIN) a device held on its linearisation about the last
// evaluated point stamps that linearisation's slopes, and a blended one the derivatives of the
// blend of the linearisation with the new evaluation, the weight's own slopes included. The
// device is first held near the base, so that the loads around the bias stay blended.
TEST(Stamps, BypassedLoadsStampTheirDerivatives) {
    // A point to linearise about and the move away from it. The size of the move relative to DVLIN
    // decides whether the load is held or blended.
    struct Bypass {
        const char *mWhat;
        const char *mLevel;
        std::vector<double> mBase;   // by terminal
        std::vector<double> mOffset; // from the base
    };
    const std::vector<double> linear = {0.5, 2.5, 0.1, -1.0};
    // Off, with the source junction forward: its current carries the row of the source.
    const std::vector<double> forward = {1.0, 0.0, 0.0, 0.6};
    // DVLIN is 0.1 V below. The held rows move no terminal pair by more than 10 mV; the blended
    // rows move drain to source by 50 + 20 = 70 mV, and the forward-junction row moves bulk to
    // source by 30 + 40 = 70 mV, still under DVLIN. Changing DVLIN or an offset can shift a row
    // into another kind of load.
    const Bypass cases[] = {
        {"level 1 held", "1", linear, {0.01, 0.005, 0.0, 0.0}},
        {"level 1 blended", "1", linear, {0.05, 0.03, -0.02, 0.01}},
        {"level 1 blended, forward junction", "1", forward, {0.02, 0.01, -0.04, 0.03}},
        {"level 2 held", "2", linear, {0.01, 0.005, 0.0, 0.0}},
        {"level 2 blended", "2", linear, {0.05, 0.03, -0.02, 0.01}},
    };
    // Here a voltage of 1 uV for the differences; inside this test the name hides the transient
    // settings kStep of the file. It is tiny against the offsets, so both shifted loads remain in
    // the same kind of load as the centre.
    constexpr double kStep = 1e-6;
    for (const Bypass &c : cases) {
        SCOPED_TRACE(c.mWhat);
        device::Bench bench("M", c.mLevel);
        ASSERT_TRUE(bench.bound());
        Params card;
        (std::string(c.mLevel) == "2" ? level2Card : nmosCard)(card);
        // Turns the bypass on; the other cards leave DVLIN out.
        card.named("DVLIN", 0.1, "0.1");
        T_DeviceInstance *instance = bench.device(bench.model(card, 1),
                                                  [] {
                                                      Params p;
                                                      mosLine(p);
                                                      return p;
                                                  }(),
                                                  {1, 2, 3, 4});
        ASSERT_NE(instance, nullptr);
        // The accepted solution, at the base bias. It is also handed to the later loads as their
        // previous voltages, and it must not change between them.
        std::vector<double> history(device::unknowns(), 0.0);
        for (int i = 0; i < 4; i++)
            history[i + 1] = c.mBase[i];
        // As in loadAt, the huge step evaluates the charges without charge currents and the next
        // call accepts them. Here the accepted point is the base and not the bias under test, so
        // the charges have moved by the time the stamps are read.
        bench.load(instance, device::transientLoad(1e20), history);
        bench.ops().mAssignTemporalParameters(instance, 0, history.data());
        TRANS_PARAM_BIM settings = withMinimumConductances(device::transientLoad(1e-9));
        std::vector<double> near = history;
        // A move of 1 mV on the drain, far below DVLIN, brings the device into the held state. The
        // load is made for that effect, and its result is dropped.
        near[1] += 0.001;
        bench.load(instance, settings, near, history);
        std::vector<double> vt = history;
        for (int i = 0; i < 4; i++)
            vt[i + 1] += c.mOffset[i];
        // Leaves nothing but the stamp of the next load at the offset bias in the cells.
        kernel_double::clearCells();
        bench.load(instance, settings, vt, history);
        // The shifted loads must not write to the matrix: the cells still hold the stamp under
        // test and are read again after each pair of loads.
        TRANS_PARAM_BIM rightHandSide = settings;
        rightHandSide.mLoadMatrix = 0;
        for (int32_t row = 1; row <= 4; row++) {
            // The tolerance is taken per row, because the gate row holds only charge terms and can
            // be much smaller than the drain row.
            double scale = 0.0;
            for (int32_t column = 1; column <= 4; column++)
                scale = std::fmax(scale, std::fabs(kernel_double::cell(row, column)));
            for (int32_t column = 1; column <= 4; column++) {
                std::vector<double> up = vt;
                std::vector<double> down = vt;
                up[column] += kStep;
                down[column] -= kStep;
                // Central difference of the current at the row's node. A cell of 1 mS moves that
                // current by 1e-3 * 2e-6 = 2 nA between the two loads. Both start from the same
                // history, so the accepted charges cancel.
                double above = bench.load(instance, rightHandSide, up, history)[row];
                double below = bench.load(instance, rightHandSide, down, history)[row];
                // Stamp and difference have the same sign in this right-hand side. The bound is
                // 2e-5 of the row's largest cell, for example 20 nS at 1 mS, plus a floor of 1e-14
                // for rows that are nearly empty.
                EXPECT_NEAR(kernel_double::cell(row, column), (above - below) / (2.0 * kStep),
                            2e-5 * scale + 1e-14)
                    << "cell (" << row << ", " << column << ")";
            }
        }
    }
}

} // namespace
