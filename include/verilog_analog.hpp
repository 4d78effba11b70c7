/* The analog side of Verilog-AMS modules: quantities (one solution variable each), equations
   (one matrix row each) that link their cells and load the residual and the matrix at every
   Newton iteration, the crossing detector that turns a `cross` event into a logic event, and
   the named disciplines and branches. Stamps follow the kernel's load record: the residual
   vector holds G(x) and the matrix dG/dx, and the solver subtracts the solved correction. A load
   that keeps the factored matrix (mLoadMatrix clear) writes the residual only. */
#ifndef VERILOG_ANALOG_HPP
#define VERILOG_ANALOG_HPP

#include <stdio.h>

#include <string>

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

class vdtDiscipline;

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
    /* The kernel's names of the row (a second one inside an if) and the nature of its
       tolerance: the row is taken at the first matrix link, once every quantity of the circuit
       exists, since each equation takes the row of the next quantity no equation has. */
    const char *mRowName;
    const char *mSecondRowName;
    const char *mNature;
    std::vector<vdtDiscipline *> mPortFlows;

    vdtEquation() : vdtEquation(nullptr) {}
    explicit vdtEquation(vprModule *inModule)
        : mRow(-1), mQtyList(nullptr), mQtyCapacity(5), mQtyCount(0), mMxPtrList(nullptr),
          mMaxIndex(0), mModule(inModule), mRowName(nullptr), mSecondRowName(nullptr),
          mNature(nullptr) {}
    vdtEquation(const vdtEquation &) = delete;
    vdtEquation &operator=(const vdtEquation &) = delete;
    ~vdtEquation();

    void mAddQty(vdtNature *inQty, short inSign);
    /* The equation reads the flow through the port: the flows of the net's current law, which
       is complete only once every contribution is elaborated, join it at the matrix link. */
    void mAddPortFlow(vdtDiscipline *inPort) { mPortFlows.push_back(inPort); }
    void mAllocMxPtrList();
    short mMxLink();
    short mUpdateEq(TRANS_PARAM_BIM *inBim);
    short mMxBim(TRANS_PARAM_BIM *inBim, vdtContribFunction inContrib);
    /* The row of a contribution that did not run at this load: its target is 0. */
    short mMxBimNone(TRANS_PARAM_BIM *inBim) { return mLoadRow(inBim, nullptr, 0.0, 0.0); }

protected:
    /* The cell of the quantity's solution variable in this row; null when it has none. */
    double *mCellOf(const vdtNature *inQty) const;
    /* The row's residual grows by the quantity's value times the sign and, when the load
       builds the matrix, its cell by the sign. */
    void mStamp(TRANS_PARAM_BIM *inBim, const vdtNature *inQty, double inSign);
    /* The row of: linear quantities - ((scale + j imaginary scale) * f(x) + offset), f
       differentiated numerically over the listed numerical quantities; f is not called with
       zero scales. */
    short mLoadRow(TRANS_PARAM_BIM *inBim, vdtContribFunction inContrib, double inScale,
                   double inOffset, double inImaginaryScale = 0.0);
    /* f at the solution of the vector; the quantities then read the load's solution again. */
    double mValueAt(TRANS_PARAM_BIM *inBim, const double *inVector, vdtContribFunction inContrib);
    short mLoadDerivative(TRANS_PARAM_BIM *inBim, vdtContribFunction inOperand,
                          const vdtNature *inQty);
    short mLoadIntegral(TRANS_PARAM_BIM *inBim, vdtContribFunction inOperand,
                        const vdtNature *inQty, double inInitial, bool inAssert);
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

/* A net of a discipline: its potential, and the row of its Kirchhoff current law, in which the
   flows that leave the net through its branches are summed. A net bound to a netlist node takes
   that node's unknown and row; a reference net takes the ground; any other net is an unknown of
   its own, with a row of its own when its discipline has a flow (a signal-flow net's potential
   is what its contributions make it). Node data: the unknown, the row, and 1 once bound. */
class VLOGRT_EXPORT vdtDiscipline {
public:
    long mNodeData[3];
    char mName[256];
    vdtNature mPotential;
    vdtAcrossEq mKcl;

    vdtDiscipline() : mNodeData{0, -1, 0}, mName{} {}
    /* A copy is bound where the original is; the flows stay with the net that lists them. */
    vdtDiscipline(const vdtDiscipline &inOther) : vdtDiscipline() { *this = inOther; }
    vdtDiscipline &operator=(const vdtDiscipline &inOther);
    const char *mGetName() const { return mName; }
    void mSetName(const char *inName);
    /* Binds the net under the name: a foreign port to the netlist node of that name, a ground
       to the reference node, anything else to an unknown and a row of its own. */
    bool mBind(vprModule *inModule, const char *inName, short inKind, short inGround,
               const char *inNature, const char *inUnits, double inAbsTol, bool inFlows);
    /* A net's value is its potential's unknown, which the solver starts. */
    short mInitialize(double *) { return 1; }
    /* A flow that leaves the net (sign 1) or enters it (sign 0); a flow already listed under
       the same unknown is the same branch's. */
    void mAddFlow(vdtNature *inFlow, short inSign);
    short mMxLink() {
        if (!mHasCurrentLaw())
            return 1;
        short linked = mKcl.mMxLink();
        mNodeData[1] = mKcl.mRow;
        return linked;
    }
    short mMxBim(TRANS_PARAM_BIM *inBim) { return mHasCurrentLaw() ? mKcl.mMxBim(inBim) : 1; }
    bool mHasCurrentLaw() const { return mKcl.mRow >= 0 || mKcl.mRowName != nullptr; }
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
    bool mInstantiate(vprModule *inModule, const char *inName, short inKind, short inGround) {
        return mBind(inModule, inName, inKind, inGround, P::mNatName, P::mUnits, P::mAbsTol, false);
    }
};

template <class P, class F> class vdtConservDisc : public vdtSigFlowDisc<P> {
public:
    typedef F tFlow;
    bool mInstantiate(vprModule *inModule, const char *inName, short inKind, short inGround) {
        return this->mBind(inModule, inName, inKind, inGround, P::mNatName, P::mUnits, P::mAbsTol,
                           true);
    }
};

/* Names the equation's row under the instance's name (a second name for a contribution inside
   an if, shared by both branches), with the tolerance of the nature; the row is taken at the
   first matrix link. */
VLOGRT_EXPORT bool vbtInstantiateEquation(vprModule *inModule, vdtEquation *ioEquation,
                                          const char *inName, const char *inSecond,
                                          const char *inNature);

template <class N>
bool vdtInstantiate(vprModule *inModule, vdtEquation *ioEquation, const char *inName, N *) {
    return vbtInstantiateEquation(inModule, ioEquation, inName, nullptr, N::mNatName);
}

template <class N>
bool vdtInstantiate(vprModule *inModule, vdtEquation *ioEquation, const char *inName,
                    const char *inSecond, N *) {
    return vbtInstantiateEquation(inModule, ioEquation, inName, inSecond, N::mNatName);
}

/* The across equation of a potential between two nets, or from a net to the reference:
   q - V(a) + V(b) = 0. */
template <class N>
bool vdtInstantiate(vprModule *inModule, vdtAcrossEq *ioEquation, const char *inName, N *inQty,
                    vdtDiscipline *inLeft, vdtDiscipline *inRight = nullptr) {
    ioEquation->mAddQty(inQty, 1);
    ioEquation->mAddQty(&inLeft->mPotential, 0);
    if (inRight != nullptr)
        ioEquation->mAddQty(&inRight->mPotential, 1);
    return vbtInstantiateEquation(inModule, ioEquation, inName, nullptr, N::mNatName);
}

/* The flow into the module through the port: the flows that leave the port's net through the
   module's branches less those that enter it. */
VLOGRT_EXPORT vdtReal vdtPortFlow(const vdtDiscipline &inPort);

/* The flow leaves the net (sign 1) or enters it (sign 0). */
inline void vdtAddContribQty(vdtDiscipline *ioNet, vdtNature *inFlow, short inSign) {
    ioNet->mAddFlow(inFlow, inSign);
}

/* A named branch between two nets, or from a net to the reference: its potential is tied to
   the nets' by its across equation; its flow is an unknown of the nets' current laws only once
   a contribution targets the branch, since a branch nothing drives carries no flow. */
template <class P> class vdtSigFlowBranch : public vdtBranch {
public:
    P mAcrossQty;
    vdtAcrossEq mAcrossEq;
    vdtDiscipline *mNets[2] = {nullptr, nullptr};

    bool mInstantiate(vprModule *inModule, const char *inName, vdtDiscipline *inLeft,
                      vdtDiscipline *inRight = nullptr) {
        mSetName(inName);
        mNets[0] = inLeft;
        mNets[1] = inRight;
        if (!mAcrossQty.mInstantiate(inModule, nullptr, this))
            return false;
        char theName[300];
        snprintf(theName, sizeof theName, "AcEq_%s", inName);
        return vdtInstantiate(inModule, &mAcrossEq, theName, &mAcrossQty, inLeft, inRight);
    }
    bool mCarryFlow(vprModule *) { return true; }
    short mMxLink() { return mAcrossEq.mMxLink(); }
    short mMxBim(TRANS_PARAM_BIM *inBim) { return mAcrossEq.mMxBim(inBim); }
};

template <class P, class F> class vdtConservBranch : public vdtSigFlowBranch<P> {
public:
    F mThroughQty;
    /* The short of a branch whose flow is read and that no contribution drives. */
    vdtRootEq mShort;

    bool mProbeFlow(vprModule *inModule, const char *inRowName) {
        if (!mCarryFlow(inModule))
            return false;
        mShort.mAddQty(&this->mAcrossQty, 1);
        return vbtInstantiateEquation(inModule, &mShort, inRowName, nullptr, P::mNatName);
    }
    short mMxLink() {
        short linked = vdtSigFlowBranch<P>::mMxLink();
        return linked && (mShort.mRowName == nullptr || mShort.mMxLink());
    }
    short mMxBim(TRANS_PARAM_BIM *inBim) {
        short loaded = vdtSigFlowBranch<P>::mMxBim(inBim);
        return loaded && (mShort.mRowName == nullptr || mShort.mMxBim(inBim, &this->mAcrossQty));
    }

    bool mCarryFlow(vprModule *inModule) {
        if (mThroughQty.mIndex >= 0)
            return true;
        if (!mThroughQty.mInstantiate(inModule, nullptr, this))
            return false;
        vdtAddContribQty(this->mNets[0], &mThroughQty, 1);
        if (this->mNets[1] != nullptr)
            vdtAddContribQty(this->mNets[1], &mThroughQty, 0);
        return true;
    }
};

/* An array of analog objects over a declared index range, in either direction: the elements
   of a vector net, or the quantities and equations an access call on its elements owns. An
   element is reached by its declared index; a nested array's elements take the shape of the
   prototype. */
template <class E> class vdtAnalogArray;

template <class E> void vbtShapeAs(E &, const E &) {}
template <class E> void vbtShapeAs(vdtAnalogArray<E> &ioArray, const vdtAnalogArray<E> &inShape) {
    ioArray.mShapeAs(inShape);
}

template <class E> class vdtAnalogArray {
public:
    long mLeft;
    long mRight;
    E *mElements;

    vdtAnalogArray() : vdtAnalogArray(0, 0) {}
    vdtAnalogArray(long inLeft, long inRight)
        : mLeft(inLeft), mRight(inRight), mElements(new E[mSize()]) {}
    vdtAnalogArray(long inLeft, long inRight, const E &inPrototype)
        : vdtAnalogArray(inLeft, inRight) {
        for (long i = 0; i < mSize(); i++)
            vbtShapeAs(mElements[i], inPrototype);
    }
    vdtAnalogArray(const vdtAnalogArray &) = delete;
    vdtAnalogArray &operator=(const vdtAnalogArray &) = delete;
    ~vdtAnalogArray() { delete[] mElements; }

    long mSize() const { return (mLeft <= mRight ? mRight - mLeft : mLeft - mRight) + 1; }
    long mLow() const { return mLeft <= mRight ? mLeft : mRight; }
    E &operator[](long inIndex) {
        if (inIndex < mLow() || inIndex >= mLow() + mSize())
            throw vdtError("index out of the range of an analog array\n");
        return mElements[inIndex - mLow()];
    }
    void mShapeAs(const vdtAnalogArray &inShape) {
        delete[] mElements;
        mLeft = inShape.mLeft;
        mRight = inShape.mRight;
        mElements = new E[mSize()];
        for (long i = 0; i < mSize(); i++)
            vbtShapeAs(mElements[i], inShape.mElements[0]);
    }
};

template <class E> using vdtEquationArray = vdtAnalogArray<E>;
template <class E> using vdtAcrossEqArray = vdtAnalogArray<E>;
template <class E> using vdtNatureArray = vdtAnalogArray<E>;

/* "[index]": the element part of the kernel's name of an element's equation. */
inline std::string vbtIndexText(long inIndex) {
    return "[" + std::to_string(inIndex) + "]";
}

/* A vector net of a discipline: its elements are nets named "name[index]". */
template <class D> class vdtDisciplineArray : public vdtAnalogArray<D> {
public:
    using vdtAnalogArray<D>::vdtAnalogArray;

    bool mInstantiate(vprModule *inModule, const char *inName, short inKind, short inGround) {
        long step = this->mLeft <= this->mRight ? 1 : -1;
        for (long index = this->mLeft;; index += step) {
            std::string name = inName + vbtIndexText(index);
            if (!(*this)[index].mInstantiate(inModule, name.c_str(), inKind, inGround))
                return false;
            if (index == this->mRight)
                return true;
        }
    }
    short mMxLink() {
        for (long i = 0; i < this->mSize(); i++)
            if (!this->mElements[i].mMxLink())
                return 0;
        return 1;
    }
    short mMxBim(TRANS_PARAM_BIM *inBim) {
        for (long i = 0; i < this->mSize(); i++)
            if (!this->mElements[i].mMxBim(inBim))
                return 0;
        return 1;
    }
};

/* The equation of an analog operator's own quantity q, which enters it linearly. */
template <class N> class vdtOperatorEq : public vdtEquation {
public:
    N *mQty = nullptr;

protected:
    bool mInstantiateOperator(vprModule *inModule, const char *inName, N *ioQty) {
        mQty = ioQty;
        mAddQty(ioQty, 1);
        return vbtInstantiateEquation(inModule, this, inName, nullptr, N::mNatName);
    }
};

/* ddt(x): the quantity q is the time derivative of the operand x, by the kernel's integration
   method: q = (x - x_react) / h' (less the last derivative under the trapezoidal rule), and 0
   outside the time domain. */
template <class N> class vdtDdtEq : public vdtOperatorEq<N> {
public:
    using vdtOperatorEq<N>::mQty;
    bool mInstantiateDdt(vprModule *inModule, const char *inName, N *ioQty) {
        return this->mInstantiateOperator(inModule, inName, ioQty);
    }
    short mDdtLink() { return this->mMxLink(); }
    short mDdtBim(TRANS_PARAM_BIM *inBim, vdtContribFunction inOperand) {
        return this->mLoadDerivative(inBim, inOperand, mQty);
    }
};
/* idt(x, ic, assert): the quantity q integrates the operand, q = q_react + h' x (plus the last
   operand under the trapezoidal rule); it is the initial condition outside the time domain and
   while the assertion holds. */
template <class N> class vdtIdtEq : public vdtOperatorEq<N> {
public:
    using vdtOperatorEq<N>::mQty;
    bool mInstantiateIdt(vprModule *inModule, const char *inName, N *ioQty) {
        return this->mInstantiateOperator(inModule, inName, ioQty);
    }
    short mIdtLink() { return this->mMxLink(); }
    short mIdtBim(TRANS_PARAM_BIM *inBim, vdtContribFunction inOperand) {
        return this->mLoadIntegral(inBim, inOperand, mQty, 0.0, false);
    }
    short mIdtBim(TRANS_PARAM_BIM *inBim, vdtContribFunction inOperand, double inInitial) {
        return this->mLoadIntegral(inBim, inOperand, mQty, inInitial, false);
    }
    short mIdtBim(TRANS_PARAM_BIM *inBim, vdtContribFunction inOperand, double inInitial,
                  const vdtInteger &inAssert) {
        return this->mLoadIntegral(inBim, inOperand, mQty, inInitial, inAssert.mValue != 0);
    }
};

#endif
