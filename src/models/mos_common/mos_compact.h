// What the compact MOS models (MM9, EKV) share beyond the load frame: graded bottom and
// sidewall junctions, and the terminal charges and capacitance matrix built from the intrinsic
// charges of the acting terminals, the overlaps and the junctions.
//
// A junction part of zero-bias capacitance C0 at reverse voltage v:
//   v < FC PB   C = C0 (1 - v/PB)^-MJ,  Q = C0 PB (1 - (1 - v/PB)^(1-MJ)) / (1 - MJ)
//   above       C = C0 (F2 + F1 v),     Q = C0 (F3 + F2 v + F1 v^2 / 2)
#pragma once

#include "models/mos_common/mos_frame.h"

// Bottom (0) and sidewall (1) parts at the circuit temperature.
struct T_MosGradedJunctions {
    double mFc;
    double mPb[2];
    double mMj[2];
    double mF1[2];
    double mF2[2];
    double mF3[2];
};

// F1, F2, F3 of both parts from FC, PB(T) and MJ.
void mos_GradedCoefficients(T_MosGradedJunctions *ioJunctions);

// The intrinsic charges (polarity applied) and capacitances of the evaluation orientation, rows
// G, B, D by columns D, G, S of the acting terminals; the junctions of the last evaluation.
struct T_MosCompactCharges {
    double mQg;
    double mQb;
    double mQd;
    double mQs;
    double mC[3][3];
    double mCbdj;
    double mCbsj;
    double mQbdj;
    double mQbsj;
    double mV[4]; // terminal voltages D, G, S, B of the evaluation, series drops taken off
};

// The frame's terminal charges and capacitance matrix: intrinsic, overlaps (gate-drain and
// gate-source Cov, gate-bulk Cgbo) and the junctions, which it evaluates at the voltages kept.
void mos_CompactCharges(T_MosInstance *ioInstance, T_MosCompactCharges *ioCharges,
                        const T_MosGradedJunctions &inJunctions, double inCov, double inCgbo);

// An intrinsic capacitance of the charges: rows 0 G, 1 B, 2 D; columns 0 D, 1 G, 2 S, 3 B.
double mos_CompactCapacitance(const T_MosCompactCharges &inCharges, int inRow, int inColumn);

// The listing's rows of intrinsic capacitances (rows D, G, S by columns D, G, S) times the
// multiplicity, each label padded to the width.
void mos_ListCompactCapacitances(const T_MosCompactCharges &inCharges, double inM,
                                 int inLabelWidth);

// The sizes block of a compact model's listing: Weff, Leff; ad, pd, as, ps; nrd, Rd, nrs, Rs
// (0 for a drain or source resistor that is not there).
void mos_ListCompactSizes(const T_MosInstance *inInstance);

// The variables the compact models share, in the order their tables list them (each table
// places the groups at its own positions).
enum {
    MOS_COMPACT_IBD,
    MOS_COMPACT_IBS,
    MOS_COMPACT_GBD,
    MOS_COMPACT_GBS,
    MOS_COMPACT_QG,
    MOS_COMPACT_QD,
    MOS_COMPACT_QS,
    MOS_COMPACT_QB,
    MOS_COMPACT_CGG, // CGG CGD CGS CGB, CBG CBD CBS CBB, CDG CDD CDS CDB
    MOS_COMPACT_CBDJ = MOS_COMPACT_CGG + 12,
    MOS_COMPACT_CBSJ,
    MOS_COMPACT_QBDJ,
    MOS_COMPACT_QBSJ
};

// A shared variable of one instance, times the multiplicity.
double mos_CompactVariable(const T_MosInstance *inInstance, const T_MosCompactCharges &inCharges,
                           int inVariable);
