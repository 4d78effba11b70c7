// The history behind Q'DELAYED of a REAL quantity: samples appended at accepted analog points,
// dropped when no delayed time needs them, and read by straight-line interpolation.
#include "std_standard.hpp"

namespace STD {

void STANDARD_REAL_QDELAYED_LIST::Clear() {
    while (mFirst != nullptr) {
        VHDL_TimeQValue *next = mFirst->mNext;
        VHDL_FreeTimeQValue(mFirst);
        mFirst = next;
    }
    mLast = nullptr;
}

bool STANDARD_REAL_QDELAYED_LIST::PushBack(double inTime, double inValue) {
    VHDL_TimeQValue *sample = VHDL_MallocTimeQValue();
    if (sample == nullptr)
        return false;
    sample->mTime = inTime;
    sample->mValue = inValue;
    sample->mNext = nullptr;
    if (mLast != nullptr)
        mLast->mNext = sample;
    else
        mFirst = sample;
    mLast = sample;
    return true;
}

bool STANDARD_REAL_QDELAYED_LIST::SetBack(double inTime, double inValue) {
    if (mLast == nullptr)
        return false;
    mLast->mTime = inTime;
    mLast->mValue = inValue;
    return true;
}

void STANDARD_REAL_QDELAYED_LIST::PopFront(double inTime) {
    while (mFirst != nullptr && mFirst->mNext != nullptr && mFirst->mNext->mTime < inTime) {
        VHDL_TimeQValue *old = mFirst;
        mFirst = old->mNext;
        VHDL_FreeTimeQValue(old);
    }
}

// Callers keep sample times strictly increasing, so the first two never share a time.
double STANDARD_REAL_QDELAYED_LIST::GetQValue(double inTime) const {
    if (mFirst == nullptr)
        return -1.0;
    const VHDL_TimeQValue *second = mFirst->mNext;
    if (inTime < 0.0 || second == nullptr || inTime == mFirst->mTime)
        return mFirst->mValue;
    if (inTime == second->mTime)
        return second->mValue;
    const double t1 = mFirst->mTime, y1 = mFirst->mValue;
    const double t2 = second->mTime, y2 = second->mValue;
    return ((y2 - y1) * inTime + (y1 * t2 - y2 * t1)) * (1.0 / (t2 - t1));
}

} // namespace STD
