// The compact models' shared charges: graded junctions, terminal charges, capacitances, variables.
#include "models/mos_common/mos_compact.h"

#include <cmath>

#include "korva/messages.h"
#include "models/mos_common/mos_spice.h"

namespace {

// One junction at its reverse voltage v (polarity applied).
void gradedJunction(const T_MosGradedJunctions &inJ, double inBottom, double inSidewall, double inV,
                    double *outQ, double *outC) {
    // Both parts see the same voltage but each has its own PB and MJ, so they are evaluated
    // separately and summed. Dividing by 1 - MJ requires MJ other than 1.
    const double c0[2] = {inBottom, inSidewall};
    *outQ = 0.0;
    *outC = 0.0;
    for (int k = 0; k < 2; k++) {
        double pb = inJ.mPb[k];
        double mj = inJ.mMj[k];
        // With FC below 1 and PB positive, this test keeps the logarithm's argument above 1 - FC.
        // Past the limit, the straight line in v takes over.
        if (inV < inJ.mFc * pb) {
            // One logarithm serves both powers: (1 - v/PB)^-MJ is exp(-MJ l).
            double l = std::log(1.0 - inV / pb);
            *outC += c0[k] * mos_LimitedExp(-mj * l);
            *outQ += c0[k] * pb * (1.0 - mos_LimitedExp((1.0 - mj) * l)) / (1.0 - mj);
        } else {
            *outC += c0[k] * (inJ.mF2[k] + inJ.mF1[k] * inV);
            *outQ += c0[k] * (inJ.mF3[k] + inJ.mF2[k] * inV + 0.5 * inJ.mF1[k] * inV * inV);
        }
    }
}

} // namespace

// Must run before charges are evaluated, and again whenever FC, PB or MJ changes. F1 and F2 match
// the capacitance and its slope at v = FC PB, and F3 matches the charge. With FC = 0.5, PB = 1 and
// MJ = 0.5, F1 = 1.414 and F2 = 0.707, so the line gives 1.414 at v = 0.5, as the power law does.
void mos_GradedCoefficients(T_MosGradedJunctions *ioJunctions) {
    T_MosGradedJunctions &j = *ioJunctions;
    double fc = j.mFc;
    double u = 1.0 - fc;
    for (int k = 0; k < 2; k++) {
        double pb = j.mPb[k];
        double mj = j.mMj[k];
        j.mF1[k] = mj / (pb * std::pow(u, 1.0 + mj));
        j.mF2[k] = std::pow(u, -mj) * (1.0 - mj * fc / u);
        j.mF3[k] = pb * (1.0 - std::pow(u, 1.0 - mj)) / (1.0 - mj) - pb * fc * j.mF2[k] -
                   0.5 * pb * pb * fc * fc * j.mF1[k];
    }
}

// Needs the intrinsic charges, the capacitances and mV of the same evaluation already in
// ioCharges, and mReversed set to match.
void mos_CompactCharges(T_MosInstance *ioInstance, T_MosCompactCharges *ioCharges,
                        const T_MosGradedJunctions &inJunctions, double inCov, double inCgbo) {
    T_MosCompactCharges &q = *ioCharges;
    T_SpiceMosInstance &spice = *mos_Spice(ioInstance);
    const T_MosInstanceHead &h = ioInstance->mHead;
    double p = mos_Polarity(ioInstance);
    const double *v = q.mV;
    double bulkJunction = 0.0;
    // Cleared first because an instance without junction capacitances skips the block below, and a
    // tied side never writes its charge.
    q.mCbdj = q.mCbsj = q.mQbdj = q.mQbsj = 0.0;
    if (ioInstance->mHasJunctionCaps) {
        struct T_Side {
            bool mTied;
            double mBottom;
            double mSidewall;
            double mV;
            double *mCap;
            double *mQ;
        };
        const T_Side sides[2] = {
            {h.mBulk == h.mDrain, ioInstance->mCbd0, ioInstance->mCbdsw0, v[0], &q.mCbdj, &q.mQbdj},
            {h.mBulk == h.mSource, ioInstance->mCbs0, ioInstance->mCbssw0, v[2], &q.mCbsj,
             &q.mQbsj}};
        for (const T_Side &side : sides) {
            // A bulk tied to the terminal: the capacitance without a charge.
            if (side.mTied) {
                *side.mCap = side.mBottom + side.mSidewall;
                continue;
            }
            double charge = 0.0;
            gradedJunction(inJunctions, side.mBottom, side.mSidewall, p * (v[3] - side.mV), &charge,
                           side.mCap);
            // The bulk gains what the terminal loses, so a junction adds nothing to the device's
            // total charge.
            bulkJunction += p * charge;
            *side.mQ = -p * charge;
        }
    }
    double cov = inCov;
    double cgbo = inCgbo;
    double vG = v[1];
    // Overlaps belong to the physical drain and source, so these terms do not swap when the device
    // is reversed.
    double qG = q.mQg + cgbo * (vG - v[3]) + cov * (vG - v[0]) + cov * (vG - v[2]);
    double qB = q.mQb + bulkJunction - cgbo * (vG - v[3]);
    bool reversed = ioInstance->mReversed;
    // The intrinsic drain charge belongs to the acting drain, which is the physical source when
    // reversed. The other end takes the remainder, so the four charges sum to zero; its overlap
    // and junction charges arrive through qG and qB.
    if (!reversed) {
        spice.mQ[0] = q.mQd + q.mQbdj + cov * (v[0] - vG);
        spice.mQ[2] = -(spice.mQ[0] + qG + qB);
    } else {
        spice.mQ[2] = q.mQd + q.mQbsj + cov * (v[2] - vG);
        spice.mQ[0] = -(spice.mQ[2] + qG + qB);
    }
    spice.mQ[1] = qG;
    // Intrinsic rows D, G, S of the acting terminals.
    const double(&c)[3][3] = q.mC;
    // The acting source row is minus the column sum of the other three, which keeps charge
    // conserved for a change at any terminal.
    double intrinsic[3][3];
    for (int column = 0; column < 3; column++) {
        intrinsic[0][column] = c[2][column];
        intrinsic[1][column] = c[0][column];
        intrinsic[2][column] = -(c[0][column] + c[1][column] + c[2][column]);
    }
    // Columns still refer to the acting terminals here, hence the reversed flag, while the
    // junction capacitances are those of the physical drain and source.
    mos_PlaceCapacitances(reversed, intrinsic, cov, cgbo, q.mCbdj, q.mCbsj, spice.mC);
}

double mos_CompactCapacitance(const T_MosCompactCharges &inCharges, int inRow, int inColumn) {
    const double *row = inCharges.mC[inRow];
    // Equal shifts of all four voltages move no charge, so a row sums to zero and the bulk entry
    // follows from the rest: -1, 3, -1.5 gives -0.5.
    return inColumn == 3 ? -(row[0] + row[1] + row[2]) : row[inColumn];
}

double mos_CompactVariable(const T_MosInstance *inInstance, const T_MosCompactCharges &inCharges,
                           int inVariable) {
    const T_MosCompactCharges &q = inCharges;
    const T_MosInstance &i = *inInstance;
    if (inVariable >= MOS_COMPACT_CGG && inVariable < MOS_COMPACT_CBDJ) {
        // Maps the listed column order G, D, S, B to the stored D, G, S, B. For CBD, k = 5 gives
        // row 1 and column 0.
        const int columns[4] = {1, 0, 2, 3};
        int k = inVariable - MOS_COMPACT_CGG;
        return i.mHead.mM * mos_CompactCapacitance(q, k / 4, columns[k % 4]);
    }
    // Must keep the enum's order with the twelve capacitances left out.
    const double values[] = {i.mBulkDrainJunctionCurrent,
                             i.mBulkSourceJunctionCurrent,
                             i.mBulkDrainJunctionConductance,
                             i.mBulkSourceJunctionConductance,
                             q.mQg,
                             q.mQd,
                             -(q.mQg + q.mQd + q.mQb),
                             q.mQb,
                             q.mCbdj,
                             q.mCbsj,
                             q.mQbdj,
                             q.mQbsj};
    // Closes the gap of those twelve: MOS_COMPACT_CBDJ is 20 and reads entry 8.
    int k = inVariable < MOS_COMPACT_CGG ? inVariable : inVariable - 12;
    return i.mHead.mM * values[k];
}

void mos_ListCompactSizes(const T_MosInstance *inInstance) {
    const T_MosInstanceHead &h = inInstance->mHead;
    const T_MosGeometry &g = *inInstance->mGeometry;
    // Multiplicity scales width, areas and perimeters; length, squares and resistances are printed
    // per single device.
    double m = h.mM;
    KORVA_Message("  Weff =%13.5e,  Leff =%13.5e\n", g.mWeff * m, g.mLeff);
    KORVA_Message("  ad   =%13.5e,  pd   =%13.5e,  as   =%13.5e,  ps   =%13.5e\n", h.mAd * m,
                  h.mPd * m, h.mAs * m, h.mPs * m);
    KORVA_Message("  nrd  =%13.5e,  Rd   =%13.5e,  nrs  =%13.5e,  Rs   =%13.5e\n", h.mNrd,
                  h.mRdDevice != nullptr ? h.mRdValue : 0.0, h.mNrs,
                  h.mRsDevice != nullptr ? h.mRsValue : 0.0);
}

void mos_ListCompactCapacitances(const T_MosCompactCharges &inCharges, double inM,
                                 int inLabelWidth) {
    const T_MosCompactCharges &q = inCharges;
    const int w = inLabelWidth;
    KORVA_Message("  %-*s=%13.5e,  %-*s=%13.5e,  %-*s=%13.5e\n", w, "Cdd",
                  inM * mos_CompactCapacitance(q, 2, 0), w, "Cdg",
                  inM * mos_CompactCapacitance(q, 2, 1), w, "Cds",
                  inM * mos_CompactCapacitance(q, 2, 2));
    KORVA_Message("  %-*s=%13.5e,  %-*s=%13.5e,  %-*s=%13.5e\n", w, "Cgd",
                  inM * mos_CompactCapacitance(q, 0, 0), w, "Cgg",
                  inM * mos_CompactCapacitance(q, 0, 1), w, "Cgs",
                  inM * mos_CompactCapacitance(q, 0, 2));
    // The source row is not stored, so it is derived from the column sums, with the multiplicity
    // already applied.
    double cs[3];
    for (int column = 0; column < 3; column++)
        cs[column] = -inM * (q.mC[0][column] + q.mC[1][column] + q.mC[2][column]);
    KORVA_Message("  %-*s=%13.5e,  %-*s=%13.5e,  %-*s=%13.5e\n", w, "Csd", cs[0], w, "Csg", cs[1],
                  w, "Css", cs[2]);
}
