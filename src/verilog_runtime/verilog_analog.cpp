// Quantities, equations, crossing detectors, disciplines and branches of Verilog-AMS modules.
#include "verilog_analog.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "korva/devices.h"
#include "korva/messages.h"

namespace {

// Entries added each time mAddQty finds the list full; the first block is sized by mQtyCapacity
// instead.
constexpr long kQtyGrowth = 5;

// A null name becomes the empty string, and a name longer than 255 characters is cut so that the
// terminator still fits.
void analog_CopyName(char (&outName)[256], const char *inName) {
    snprintf(outName, sizeof outName, "%s", inName != nullptr ? inName : "");
}

} // namespace

// ---- Equations ----

vdtEquation::~vdtEquation() {
    // Only the two tables are owned here: the quantities and matrix cells they point at are not
    // released. Either table may still be null, which free accepts.
    free(mQtyList);
    free(mMxPtrList);
}

// Appends a quantity with its sign code. Code 2 adds it only if no entry has it yet, whatever that
// entry's code; other codes append even a repeat. mLoadRow reads code 0 as a numerical quantity,
// to be differentiated by perturbation, and other codes as linear ones.
void vdtEquation::mAddQty(vdtNature *inQty, short inSign) {
    if (mQtyList == nullptr) {
        mQtyList = static_cast<vdtEqQty *>(malloc(sizeof(vdtEqQty) * mQtyCapacity));
        if (mQtyList == nullptr)
            throw vdtError("not enough memory for equation construction\n");
    }
    if (inSign == 2)
        for (long i = 0; i < mQtyCount; i++)
            if (mQtyList[i].mQty == inQty)
                return;
    if (mQtyCount == mQtyCapacity) {
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // alive: mQtyList still owns it and the destructor frees it.
        auto *grown = static_cast<vdtEqQty *>(
            realloc(mQtyList, sizeof(vdtEqQty) * (mQtyCapacity + kQtyGrowth)));
        if (grown == nullptr)
            throw vdtError("not enough memory for equation construction\n");
        mQtyList = grown;
        mQtyCapacity += kQtyGrowth;
    }
    // The highest index sizes the cell table, so quantities have to be listed before mMxLink
    // allocates it.
    if (inQty->mIndex > mMaxIndex)
        mMaxIndex = inQty->mIndex;
    mQtyList[mQtyCount++] = {inQty, inSign};
}

// The table is indexed by solution index, not by list position: a highest index of 7 needs 8
// entries. calloc leaves the unlinked columns null, which mCellOf passes on as "no cell".
void vdtEquation::mAllocMxPtrList() {
    // A matrix link after the first one replaces the cells of the earlier matrix.
    free(mMxPtrList);
    mMxPtrList =
        static_cast<double **>(calloc(static_cast<size_t>(mMaxIndex) + 1, sizeof(double *)));
    if (mMxPtrList == nullptr)
        throw vdtError("not enough memory for allocate Matrix pointers\n");
}

// Prepares the row for loading: merges the flows of the ports it reads, obtains the row, then
// links one cell per quantity. Gives 0 when there is no row or a link fails. Port flows enter with
// code 0 so that mLoadRow perturbs them too, since a contribution reading vdtPortFlow depends on
// each of them.
short vdtEquation::mMxLink() {
    // Numerical quantities each, listed once.
    for (vdtDiscipline *port : mPortFlows)
        for (long i = 0; i < port->mKcl.mQtyCount; i++) {
            vdtNature *flow = port->mKcl.mQtyList[i].mQty;
            bool listed = false;
            for (long j = 0; j < mQtyCount && !listed; j++)
                listed = mQtyList[j].mQty == flow;
            if (!listed)
                mAddQty(flow, 0);
        }
    mPortFlows.clear();
    // A row already set, by an earlier link or by mBind, is kept; only a negative one with a name
    // recorded is instantiated.
    if (mRow < 0 && mRowName != nullptr)
        mRow = Z3AV_InstantiateAmsEquation(mRowName, mSecondRowName, mNature);
    if (mRow < 0)
        return 0;
    // This has to follow the merging of port flows, which can raise mMaxIndex through mAddQty.
    mAllocMxPtrList();
    for (long i = 0; i < mQtyCount; i++) {
        long column = mQtyList[i].mQty->mIndex;
        // A quantity the kernel refused has no solution variable to link.
        if (column < 0 || !Z3AV_MakeLinkEntry(&mMxPtrList[column], static_cast<int32_t>(mRow),
                                              static_cast<int32_t>(column)))
            return 0;
    }
    return 1;
}

// Brings the listed quantities to the present solution vector; mValueAt also relies on it to undo
// its detour to another vector.
short vdtEquation::mUpdateEq(TRANS_PARAM_BIM *inBim) {
    for (long i = 0; i < mQtyCount; i++)
        mQtyList[i].mQty->mUpdate(inBim->vt);
    return 1;
}

// Null means there is nothing to stamp: no table yet, a quantity without a solution index, or a
// column that was not linked.
double *vdtEquation::mCellOf(const vdtNature *inQty) const {
    if (mMxPtrList == nullptr || inQty->mIndex < 0 || inQty->mIndex > mMaxIndex)
        return nullptr;
    return mMxPtrList[inQty->mIndex];
}

namespace {

// A small-signal load builds the complex matrix at the operating point; its right-hand sides
// are the sources' excitations, which the equations leave alone.
bool analog_IsSmallSignal(const TRANS_PARAM_BIM *inBim) {
    return inBim->mAnalysis == ANALYSIS_AC || inBim->mAnalysis == ANALYSIS_NOISE;
}

bool analog_LoadsMatrix(const TRANS_PARAM_BIM *inBim) {
    return inBim->mLoadMatrix != 0 || analog_IsSmallSignal(inBim);
}

} // namespace

// Adds one linear term: its value goes to the row's residual and its sign, being the derivative,
// to the matrix cell.
void vdtEquation::mStamp(TRANS_PARAM_BIM *inBim, const vdtNature *inQty, double inSign) {
    if (!analog_IsSmallSignal(inBim))
        inBim->ires[mRow] += inSign * inQty->mValue;
    if (analog_LoadsMatrix(inBim))
        if (double *cell = mCellOf(inQty))
            *cell += inSign;
}

// Loads the row "sum of linear quantities - (inOffset + inScale * f) = 0", f being the
// contribution. The residual receives the values and the matrix the derivatives. inImaginaryScale
// only affects the matrix, for small-signal loads.
short vdtEquation::mLoadRow(TRANS_PARAM_BIM *inBim, vdtContribFunction inContrib, double inScale,
                            double inOffset, double inImaginaryScale) {
    mUpdateEq(inBim);
    // With both scales 0 the contribution is not evaluated at all, and the row just sets the
    // linear quantities equal to the offset.
    bool numerical = inScale != 0.0 || inImaginaryScale != 0.0;
    double value = inOffset;
    if (numerical) {
        // This is the unperturbed value that every slope below is measured from, so it is taken
        // before any quantity is moved.
        inContrib(mModule, mResidual);
        value += inScale * mResidual.mValue;
    }
    if (!analog_IsSmallSignal(inBim))
        inBim->ires[mRow] -= value;
    bool matrix = analog_LoadsMatrix(inBim);
    for (long i = 0; i < mQtyCount; i++) {
        vdtNature *qty = mQtyList[i].mQty;
        if (mQtyList[i].mSign != 0) {
            // Every listed linear quantity counts once: sign 2 keeps repeats off the list.
            mStamp(inBim, qty, 1.0);
            continue;
        }
        double *cell = mCellOf(qty);
        if (!matrix || cell == nullptr || !numerical)
            continue;
        // One quantity is moved at a time and restored before the next, which makes each slope a
        // partial derivative. Base minus perturbed already carries the minus sign f has in the
        // row: for f = 2x at x = 1 with a step of 0.001, (2 - 2.002) / 0.001 = -2.
        qty->mAddEpsilon();
        inContrib(mModule, mPerturbed);
        double slope = (mResidual.mValue - mPerturbed.mValue) / qty->mGetStep();
        qty->mRestore();
        // A cell holds its real part, then its imaginary part.
        cell[0] += inScale * slope;
        if (inImaginaryScale != 0.0)
            cell[1] += inImaginaryScale * slope;
    }
    return 1;
}

short vdtEquation::mMxBim(TRANS_PARAM_BIM *inBim, vdtContribFunction inContrib) {
    if (inContrib == nullptr)
        return 0;
    return mLoadRow(inBim, inContrib, 1.0, 0.0);
}

// Evaluates the contribution at another solution vector, then returns the quantities to the
// present one. The result passes through mPerturbed, leaving mResidual alone.
double vdtEquation::mValueAt(TRANS_PARAM_BIM *inBim, const double *inVector,
                             vdtContribFunction inContrib) {
    for (long i = 0; i < mQtyCount; i++)
        mQtyList[i].mQty->mUpdate(inVector);
    inContrib(mModule, mPerturbed);
    mUpdateEq(inBim);
    return mPerturbed.mValue;
}

namespace {

// The analog point is a time step of the integration method, not an operating point.
bool analog_InTimeDomain(const TRANS_PARAM_BIM *inBim) {
    // The loaders divide by h_prime and read both history vectors, so all of them are required
    // here.
    return inBim->mTimeDomain != 0 && inBim->h_prime != 0.0 && inBim->vt_react != nullptr &&
           inBim->vtm1 != nullptr;
}

double analog_Previous(const TRANS_PARAM_BIM *inBim, const vdtNature *inQty) {
    return inQty->mIndex >= 0 ? inBim->vtm1[inQty->mIndex] : 0.0;
}

} // namespace

short vdtEquation::mLoadDerivative(TRANS_PARAM_BIM *inBim, vdtContribFunction inOperand,
                                   const vdtNature *inQty) {
    if (inOperand == nullptr)
        return 0;
    // In the frequency domain the derivative is j omega x.
    if (analog_IsSmallSignal(inBim))
        return mLoadRow(inBim, inOperand, 0.0, 0.0, inBim->omega);
    // Outside a time step the derivative is 0, so the row holds the quantity at 0.
    if (!analog_InTimeDomain(inBim))
        return mLoadRow(inBim, inOperand, 0.0, 0.0);
    double h = inBim->h_prime;
    double react = mValueAt(inBim, inBim->vt_react, inOperand);
    // The trapezoidal rule's derivative is twice the mean slope less the last derivative.
    double last = inBim->method == METHOD_TRAP ? analog_Previous(inBim, inQty) : 0.0;
    // The row becomes x = (f - react) / h - last. With h = 0.5, f = 3, react = 1 and last = 1, the
    // scale is 2 and the offset -3, giving x = 3.
    return mLoadRow(inBim, inOperand, 1.0 / h, -react / h - last);
}

short vdtEquation::mLoadIntegral(TRANS_PARAM_BIM *inBim, vdtContribFunction inOperand,
                                 const vdtNature *inQty, double inInitial, bool inAssert) {
    if (inOperand == nullptr)
        return 0;
    // In the frequency domain the integral is x / (j omega).
    if (analog_IsSmallSignal(inBim) && inBim->omega > 0.0 && !inAssert)
        return mLoadRow(inBim, inOperand, 0.0, 0.0, -1.0 / inBim->omega);
    // While inAssert is set, or without a time step, the quantity is held at its initial value.
    if (inAssert || !analog_InTimeDomain(inBim))
        return mLoadRow(inBim, inOperand, 0.0, inInitial);
    double h = inBim->h_prime;
    // The history is the reverse of mLoadDerivative's: here the quantity itself comes from
    // vt_react and the operand from vtm1.
    double react = inQty->mIndex >= 0 ? inBim->vt_react[inQty->mIndex] : 0.0;
    double last = inBim->method == METHOD_TRAP ? mValueAt(inBim, inBim->vtm1, inOperand) : 0.0;
    // The row becomes x = react + h * (f + last). With h = 0.5, react = 1, f = 3 and last = 1, x =
    // 1.5 + 1.5 = 3.
    return mLoadRow(inBim, inOperand, h, react + h * last);
}

// The row states that the quantity is 0: its value is the whole residual and its coefficient is 1.
bool vdtRootEq::mMxBim(TRANS_PARAM_BIM *inBim, vdtNature *inQty) {
    mUpdateEq(inBim);
    mStamp(inBim, inQty, 1.0);
    return true;
}

// The row states that inQty equals the signed sum of the listed quantities. Here code 0 means
// subtracted, not numerical: with a listed as 1 and b as 0, the residual is inQty - a + b.
short vdtContribEq::mMxBim(TRANS_PARAM_BIM *inBim, vdtNature *inQty) {
    mUpdateEq(inBim);
    mStamp(inBim, inQty, 1.0);
    for (long i = 0; i < mQtyCount; i++)
        mStamp(inBim, mQtyList[i].mQty, mQtyList[i].mSign != 0 ? -1.0 : 1.0);
    return 1;
}

// The signed sum of the listed quantities is to be 0; code 0 enters negatively, the opposite of
// vdtContribEq.
short vdtAcrossEq::mMxBim(TRANS_PARAM_BIM *inBim) {
    mUpdateEq(inBim);
    for (long i = 0; i < mQtyCount; i++)
        mStamp(inBim, mQtyList[i].mQty, mQtyList[i].mSign != 0 ? 1.0 : -1.0);
    return 1;
}

// ---- Crossing detector ----

bool vbtCross::mElaborate(vprModule *inModule, const char *inName,
                          void (*inCallback)(vprModule *)) {
    // Each step uses what the one before created: the net, then its driver, then the process
    // attached to the net's index. The first failure ends elaboration.
    if (!mEvent.mInstantiate(inModule, inName, Z3AV_Net, false, -1))
        return false;
    if (!mEvent.mInstantiateDriver(&mDriver))
        return false;
    return Z3AV_InstantiateProcess(mEvent.mIndex, inModule, vprHookOf(inCallback)) == 1;
}

// Current and previous value both start on the expression's present side, so the starting point is
// not taken for a crossing. Exactly 0 belongs to the lower side.
bool vbtCross::mInitialize(const double inValue) {
    mBreak = false;
    mEvent.mValue = inValue > 0.0 ? 1 : 0;
    mEvent.mPrevValue.mValue = mEvent.mValue;
    return true;
}

bool vbtCross::mBim(const double inValue, const double inStep) {
    // The detector's own flag lasts only as long as the kernel's analog break does.
    if (Z3AV_GetAnalogBreak() == 0)
        mBreak = false;
    mControl(inValue, inStep);
    return true;
}

// Compares the expression's side with the event net's value. A change is accepted only when the
// value is within mExprTol of 0 and the step is no longer than mTimeTol; otherwise a smaller step
// is requested. With a tolerance of 0.001, a jump from -0.2 to 0.3 is refused, and as the net
// keeps its value the retried step can detect the crossing again.
bool vbtCross::mControl(double inValue, double inStep) {
    int32_t side = inValue > 0.0 ? 1 : 0;
    if (side == mEvent.mValue)
        return false;
    if (std::fabs(inValue) > mExprTol || inStep > mTimeTol) {
        KORVA_NeedReduction = 1;
        return false;
    }
    // Recorded before the event is scheduled because mDispatch tests it.
    mRising = side == 1;
    // The net is not written here: the new side reaches it as a driver event at the present analog
    // time.
    Z3AV_ScheduleDriverEvent(KORVA_SimulationAnalogTime, TIME_ABS, mDriver,
                             vdtInteger(static_cast<long>(side)).mToZ3AVValue(), 0.0, 0);
    return true;
}

short vbtCross::mDispatch() {
    // Direction 0 breaks on crossings both ways, 1 on rising and -1 on falling ones.
    if (mDirection == 0 || (mDirection == 1 && mRising) || (mDirection == -1 && !mRising)) {
        mBreak = true;
        Z3AV_SetAnalogBreak();
    }
    Z3AV_DispatchListLoop(mDispatchers);
    return 1;
}

// ---- Names ----

void vdtDiscipline::mSetName(const char *inName) {
    analog_CopyName(mName, inName);
}

// Copies what identifies the node, but not the KCL equation's quantity list or cell table: those
// are freed by the destructor, and sharing them would free them twice. The target keeps its own
// flows.
vdtDiscipline &vdtDiscipline::operator=(const vdtDiscipline &inOther) {
    if (this == &inOther)
        return *this;
    memcpy(mNodeData, inOther.mNodeData, sizeof mNodeData);
    memcpy(mName, inOther.mName, sizeof mName);
    mPotential.mIndex = inOther.mPotential.mIndex;
    mPotential.mQtyAbsTol = inOther.mPotential.mQtyAbsTol;
    mKcl.mRow = inOther.mKcl.mRow;
    mKcl.mRowName = inOther.mKcl.mRowName;
    mKcl.mNature = inOther.mKcl.mNature;
    return *this;
}

// Settles the node's unknown and its KCL row. A foreign port uses the netlist node's number for
// both, a ground keeps 0 for both, and other nodes get a new quantity as unknown while their row
// is left open. False means the node or quantity could not be had.
bool vdtDiscipline::mBind(vprModule *inModule, const char *inName, short inKind, short inGround,
                          const char *inNature, const char *inUnits, double inAbsTol,
                          bool inFlows) {
    mSetName(inName);
    mPotential.mQtyAbsTol = Z3AV_InstantiateTolerance(inNature, inUnits, inAbsTol);
    long unknown = 0;
    long row = 0;
    if (inKind == Z3AV_PortForeign) {
        // The name is the netlist node the port is connected to.
        unknown = row = Z3AV_CreateSpiceNode(1, inName);
        int32_t node = -1;
        int16_t *toggle = nullptr;
        if (unknown < 0 || Z3AV_InstantiateNetDiscipline(inName, &node, &toggle, 0, 0) < 0) {
            KORVA_VERILOG_Error("unable to bind the analog port to the node '%s'\n", inName);
            return false;
        }
    } else if (!inGround) {
        const char *name = Z3AV_HashNamedEntity(
            Z3AV_QUANTITY_DECL, inModule != nullptr ? inModule->mInstanceName : nullptr, "%s",
            inName);
        unknown = Z3AV_InstantiateAmsQuantity(name, inNature);
        if (unknown < 0)
            return false;
        // The row stays open until mMxLink instantiates it from the name, which is recorded only
        // for a node with flows.
        row = -1;
        if (inFlows) {
            mKcl.mRowName = name;
            mKcl.mNature = inNature;
        }
    }
    mPotential.mIndex = unknown;
    mKcl.mRow = row;
    mNodeData[0] = unknown;
    mNodeData[1] = row;
    mNodeData[2] = 1;
    return true;
}

// Flows are compared by solution index, so two objects with the same index count as one and the
// first sign given stands.
void vdtDiscipline::mAddFlow(vdtNature *inFlow, short inSign) {
    for (long i = 0; i < mKcl.mQtyCount; i++)
        if (mKcl.mQtyList[i].mQty->mIndex == inFlow->mIndex)
            return;
    mKcl.mAddQty(inFlow, inSign);
}

// Only records the names and nature; the row itself is instantiated by mMxLink, so this has to
// come first. The second name is optional.
bool vbtInstantiateEquation(vprModule *inModule, vdtEquation *ioEquation, const char *inName,
                            const char *inSecond, const char *inNature) {
    const char *parent = inModule != nullptr ? inModule->mInstanceName : nullptr;
    const char *name = Z3AV_HashNamedEntity(Z3AV_QUANTITY_DECL, parent, "%s", inName);
    const char *second = inSecond != nullptr
                             ? Z3AV_HashNamedEntity(Z3AV_QUANTITY_DECL, parent, "%s", inSecond)
                             : nullptr;
    ioEquation->mModule = inModule;
    ioEquation->mRowName = name;
    ioEquation->mSecondRowName = second;
    ioEquation->mNature = inNature;
    return name != nullptr;
}

// Sums the port's flows, code 0 counting negatively: 3 with code 1 and 1 with code 0 give 2. It
// reads the stored values, so they must have been updated for the present solution.
vdtReal vdtPortFlow(const vdtDiscipline &inPort) {
    double sum = 0.0;
    for (long i = 0; i < inPort.mKcl.mQtyCount; i++) {
        const vdtEqQty &entry = inPort.mKcl.mQtyList[i];
        sum += entry.mSign != 0 ? entry.mQty->mValue : -entry.mQty->mValue;
    }
    return vdtReal(sum);
}

void vdtBranch::mSetName(const char *inName) {
    analog_CopyName(mName, inName);
}
