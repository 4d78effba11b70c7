// What the two bipolar plug-ins (BJT and BJTST) share around their device equations: the
// instance line and the series resistors, the noise of one device, the internal variables
// and the operating-point listing.
#pragma once

#include <complex>
#include <cstdint>

#include "korva/plugin.h"
#include "models/common/devline.h"

// Node indexes of the head, by terminal.
enum T_BipolarNode { Q_COLLECTOR, Q_BASE, Q_EMITTER, Q_SUBSTRATE };

// The series resistors of one instance, and the base terminal outside the base resistor.
struct T_BipolarResistors {
    T_ResistorInstanceHead **mE;
    T_ResistorInstanceHead **mB;
    T_ResistorInstanceHead **mC;
    int32_t *mBaseExternal;
};

// The capacitances of both models, each between two terminals: base-emitter, base-collector
// (internal base), base-collector at the external base, substrate-collector (vertical), and
// base-substrate at the internal and at the external base (lateral).
enum T_BipolarCapacitance { QC_BE, QC_BC, QC_BXC, QC_SC, QC_BS, QC_BXS, QC_COUNT };

struct T_Branch {
    int32_t mA;
    int32_t mB;
};

// The six capacitances and their companion currents, now and at the last accepted time point.
struct T_BipolarCharges {
    double mCap[QC_COUNT];
    double mPrevCap[QC_COUNT];
    double mCurrent[QC_COUNT];
    double mPrevCurrent[QC_COUNT];
    // The base-emitter diffusion charge also moves with Vbc (through qb and VTF): its derivative
    // by Vbc, a transcapacitance of the small-signal load.
    double mCbeByVbc;
};

// Makes the instance's link entries, one per branch of its cell table, and hands them to the
// head; 0 when one cannot be made.
int16_t bipolar_LinkCells(T_BipolarInstanceHead *ioHead, double **ioCells,
                          const T_Branch *inBranches, int inCount);

// The terminal currents of a load (collector, base, emitter, substrate), and of a small-signal
// load as real and imaginary parts.
void bipolar_SetCurrents(T_BipolarInstanceHead *ioHead, double inCollector, double inBase,
                         double inEmitter, double inSubstrate);
void bipolar_StoreCurrents(T_BipolarInstanceHead *ioHead, std::complex<double> inCollector,
                           std::complex<double> inBase, std::complex<double> inEmitter,
                           std::complex<double> inSubstrate);

// The junctions' minimum conductance of a load, times M when the load asks for it.
double bipolar_Gmin(const T_BipolarInstanceHead *inHead, const TRANS_PARAM_BIM *inBim);

// The companions of a time-domain load: for each capacitance C integrated over the step,
// g = C / h' and the current g dV (dV the voltage change across it since the last accepted
// point), less the previous current with the trapezoidal method; the currents are kept as the
// present ones. Outside the time domain all are 0 and nothing is kept.
void bipolar_Companions(const TRANS_PARAM_BIM *inBim, const T_BipolarInstanceHead *inHead,
                        int32_t inBaseExternal, const double inIntegrated[QC_COUNT],
                        T_BipolarCharges *ioCharges, double outCurrent[QC_COUNT],
                        double outConductance[QC_COUNT]);
// The start of a transient run: the present capacitances become the accepted ones and no
// capacitor carries current.
void bipolar_StartCharges(T_BipolarCharges *ioCharges);
// An accepted time point: the present capacitances and currents become the previous ones.
void bipolar_AcceptCharges(T_BipolarCharges *ioCharges);

// The transcapacitance y of the diffusion charge in the small-signal matrix, as (base, emitter)
// rows and (base, collector) columns: the base-emitter current jwC (vB - vC).
void bipolar_StampTranscapacitance(double *ioBB, double *ioBC, double *ioEB, double *ioEC,
                                   double inY);

// Reads the instance line into AREA (default 1), OFF and the plug-in's own keywords (AREAB,
// AREAC, M...), then multiplies M by the enclosing multiplicity.
void bipolar_ReadLine(T_BipolarInstanceHead *ioHead, const T_ParamValueArray *inParams,
                      const T_LineKeyword *inKeywords, int16_t *ioOff, double inMultiplicity);

// Creates the collector, base and emitter resistors, in this order, for the values that are
// not 0 (ohms of a unit-area device, divided here by AREA and M); the terminals move to the
// internal nets. false as soon as one cannot be made.
bool bipolar_CreateResistors(T_BipolarInstanceHead *ioHead, double inRc, double inRb, double inRe,
                             const T_BipolarResistors &outResistors);

// Base shot, collector shot and flicker noise of one device at the frequency of ioBim, seen at
// the output through the transfer of the internal nodes; the resistor noise copied from the
// resistors that are there (null: 0), which holds this frequency's values when the noise pass
// has run the R family before the transistors; the three accumulators raised by M times the
// device's own noise (the resistors count theirs). inFlicker is KF |ib|^AF.
void bipolar_ComputeNoise(T_BipolarInstanceHead *ioHead, TRANS_PARAM_BIM *ioBim, double inIb,
                          double inIc, double inFlicker, const T_ResistorInstanceHead *inRb,
                          const T_ResistorInstanceHead *inRc, const T_ResistorInstanceHead *inRe);

// The internal variables of both plug-ins; BJTST has no LOGFT.
enum T_BipolarVariable : int16_t {
    QV_IB,
    QV_IC,
    QV_IE,
    QV_GM,
    QV_GPI,
    QV_GZERO,
    QV_GMU,
    QV_POWER,
    QV_ITHN,
    QV_IFLN,
    QV_ISHN,
    QV_OTHN,
    QV_OFLN,
    QV_OSHN,
    QV_INOISE,
    QV_ONOISE,
    QV_RB,
    QV_RC,
    QV_RE,
    QV_RS,
    QV_CBE,
    QV_CBC,
    QV_CSC,
    QV_CBCX,
    QV_FT,
    QV_LOGFT,
    QV_RBTHN,
    QV_RCTHN,
    QV_RETHN,
    QV_ICSHN,
    QV_IBSHN,
    QV_IBFLN,
    QV_RBTHNV,
    QV_RCTHNV,
    QV_RETHNV,
    QV_ICSHNV,
    QV_IBSHNV,
    QV_IBFLNV,
    QV_COUNT
};

// The variable of a name (any case), -1 for none; inWithLogFt: whether LOGFT is one of them.
// "NEXT_INDEX" gives the count.
int16_t bipolar_VariableIndex(const char *inName, bool inWithLogFt);
// The variable an index of BJTST's numbering stands for.
T_BipolarVariable bipolar_VariableOfIndex(int16_t inIndex, bool inWithLogFt);

// What one device showed at its last evaluation, M not applied.
struct T_BipolarState {
    double mIb;
    double mIc;
    double mIe;
    double mGm;
    double mGpi;
    double mGzero;
    double mGmu;
    double mCbe;
    double mCbc; // internal part
    double mCsc;
    double mCbx; // external part of the base-collector capacitance
};

// The value of a variable the two plug-ins compute alike: every one but POWER, RB, RC and RE.
double bipolar_Variable(const T_BipolarInstanceHead *inHead, const T_BipolarState &inState,
                        T_BipolarVariable inVariable);
// gm / (2 pi (CBE + CBC + CBX)) of one device; 1e20 without capacitance.
double bipolar_TransitFrequency(const T_BipolarState &inState);

// The first line of the operating-point listing.
void bipolar_PrintHeader(const T_BipolarInstanceHead *inHead);
// The lines of mode 1, from IE to FT, with the resistances of one device in effect.
void bipolar_PrintOperatingPoint(const T_BipolarInstanceHead *inHead, const T_BipolarState &inState,
                                 const double *inVt, double inRb, double inRc, double inRe);
