/* The analog side of Verilog-AMS modules: quantities (one solution variable each), equations
   (one matrix row each) that link their cells and load the residual and the matrix at every
   Newton iteration, the crossing detector that turns a `cross` event into a logic event, and
   the named disciplines and branches. Stamps follow the kernel's load record: the residual
   vector holds G(x) and the matrix dG/dx, and the solver subtracts the solved correction. */
#ifndef VERILOG_ANALOG_HPP
#define VERILOG_ANALOG_HPP

#include "korva/plugin.h"
#include "verilog_dt_signal.hpp"

/* A quantity: its present value, bound to one solution variable of the analog solver. */
class VLOGRT_EXPORT vdtNature : public vdtReal {
public:
    long mIndex;
    /* The value kept while the quantity is perturbed. */
    double mSaved;
    /* The quantity's absolute tolerance, which is also its finite-difference step. */
    double *mQtyAbsTol;

    vdtNature() : mIndex(-1), mSaved(0.0), mQtyAbsTol(nullptr) {}

    void mUpdate(const double *inVt) {
        if (mIndex >= 0)
            mValue = inVt[mIndex];
    }
    void mAddEpsilon() {
        mSaved = mValue;
        mValue += mGetStep();
    }
    void mRestore() { mValue = mSaved; }
    /* A quantity not yet bound to a tolerance steps by the default absolute tolerance. */
    double mGetStep() const { return mQtyAbsTol != nullptr ? *mQtyAbsTol : 1.0e-6; }
};

/* The contribution of an equation at the quantities' present values. */
typedef void (*vdtContribFunction)(vprModule *inModule, vdtReal &outValue);

struct vdtEqQty {
    vdtNature *mQty;
    /* 0: differentiated numerically; other: enters linearly; 2: listed once. */
    short mSign;
};

/* One row of the analog matrix and the quantities whose cells it uses. */
class VLOGRT_EXPORT vdtEquation {
public:
    long mRow;
    vdtEqQty *mQtyList;
    long mQtyCapacity;
    long mQtyCount;
    /* Indexed by solution variable: the cells of the row. */
    double **mMxPtrList;
    long mMaxIndex;
    vdtReal mResidual;
    vdtReal mPerturbed;
    vprModule *mModule;

    vdtEquation() : vdtEquation(nullptr) {}
    explicit vdtEquation(vprModule *inModule)
        : mRow(-1), mQtyList(nullptr), mQtyCapacity(5), mQtyCount(0), mMxPtrList(nullptr),
          mMaxIndex(0), mModule(inModule) {}
    vdtEquation(const vdtEquation &) = delete;
    vdtEquation &operator=(const vdtEquation &) = delete;
    ~vdtEquation();

    void mAddQty(vdtNature *inQty, short inSign);
    void mAllocMxPtrList();
    short mMxLink();
    short mUpdateEq(TRANS_PARAM_BIM *inBim);
    short mMxBim(TRANS_PARAM_BIM *inBim, vdtContribFunction inContrib);

protected:
    /* The cell of the quantity's solution variable in this row; null when it has none. */
    double *mCellOf(const vdtNature *inQty) const;
    /* The row's residual grows by the quantity's value times the sign and its cell by the
       sign. */
    void mStamp(TRANS_PARAM_BIM *inBim, const vdtNature *inQty, double inSign);
};

/* An equation whose row belongs to one quantity: n = 0. */
class VLOGRT_EXPORT vdtRootEq : public vdtEquation {
public:
    using vdtEquation::mMxBim;
    using vdtEquation::vdtEquation;
    bool mMxBim(TRANS_PARAM_BIM *inBim, vdtNature *inQty);
};

/* A flow contribution: n plus the listed numerical quantities minus the linear ones. */
class VLOGRT_EXPORT vdtContribEq : public vdtEquation {
public:
    using vdtEquation::mMxBim;
    using vdtEquation::vdtEquation;
    short mMxBim(TRANS_PARAM_BIM *inBim, vdtNature *inQty);
};

/* A potential: the linear quantities minus the numerical ones. */
class VLOGRT_EXPORT vdtAcrossEq : public vdtEquation {
public:
    using vdtEquation::mMxBim;
    using vdtEquation::vdtEquation;
    short mMxBim(TRANS_PARAM_BIM *inBim);
};

/* The crossing detector of a `cross` event: its event signal is 1 while the monitored
   expression is positive. A crossing is accepted once the expression and the step are within
   their tolerances; until then the solver is asked for a smaller step. */
class VLOGRT_EXPORT vbtCross {
public:
    vprSignal<vdtInteger> mEvent;
    T_Z3AVDispatcher *mDispatchers;
    T_Z3AVHandle mDriver;
    /* 0 both directions, 1 rising, -1 falling. */
    long mDirection;
    double mTimeTol;
    double mExprTol;
    /* A break point was requested for a crossing in the wanted direction. */
    bool mBreak;
    bool mRising;

    vbtCross() : vbtCross(0L, 1.0, 1.0) {}
    explicit vbtCross(const long &inDirection) : vbtCross(inDirection, 1.0, 1.0) {}
    vbtCross(const long &inDirection, const double &inTimeTol)
        : vbtCross(inDirection, inTimeTol, 1.0) {}
    vbtCross(const long &inDirection, const double &inTimeTol, const double &inExprTol)
        : mEvent(Z3AV_NETTYPE_WIRE), mDispatchers(nullptr), mDriver(nullptr),
          mDirection(inDirection), mTimeTol(inTimeTol), mExprTol(inExprTol), mBreak(false),
          mRising(false) {}
    vbtCross(const vbtCross &) = delete;
    vbtCross &operator=(const vbtCross &) = delete;

    bool mElaborate(vprModule *inModule, const char *inName, void (*inCallback)(vprModule *));
    bool mInitialize(const double inValue);
    bool mBim(const double inValue, const double inStep);
    bool mControl(double inValue, double inStep);
    short mDispatch();
};

/* The node data of the discipline templates and the net's name. */
class VLOGRT_EXPORT vdtDiscipline {
public:
    long mNodeData[3];
    char mName[256];

    vdtDiscipline() : mNodeData{0, -1, 0}, mName{} {}
    const char *mGetName() const { return mName; }
    void mSetName(const char *inName);
};

class VLOGRT_EXPORT vdtBranch {
public:
    char mName[256];

    vdtBranch() : mName{} {}
    const char *mGetName() const { return mName; }
    void mSetName(const char *inName);
};

/* The generated discipline classes derive from these by the natures of their potential and
   flow; a branch holds its potential and flow quantities. */
template <class P> class vdtSigFlowDisc : public vdtDiscipline {
public:
    typedef P tPotential;
};

template <class P, class F> class vdtConservDisc : public vdtSigFlowDisc<P> {
public:
    typedef F tFlow;
};

template <class P> class vdtSigFlowBranch : public vdtBranch {
public:
    P mAcrossQty;
};

template <class P, class F> class vdtConservBranch : public vdtSigFlowBranch<P> {
public:
    F mThroughQty;
};

#endif
