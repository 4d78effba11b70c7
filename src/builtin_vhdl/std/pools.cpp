// The process-wide pools of dispatcher records (processes waiting on signals) and time-value
// samples (quantity histories) that every compiled unit shares, and the walks over dispatcher
// lists.
#include "builtin_vhdl/std/pool.h"
#include "std_standard.hpp"

namespace {

STD::VHDL_RecordPool<VHDL_Dispatcher> gDispatcherPool;
STD::VHDL_RecordPool<VHDL_TimeQValue> gTimeQValuePool;

// Calls the chosen callback of every armed record, disarming it, and returns every record to the
// pool. The next record is taken before the callback runs, which may push new records on the
// signal's (emptied) list.
void dispatchList(VHDL_Dispatcher *ioList, T_Z3AVCbHandle VHDL_Dispatcher::*inCallback) {
    while (ioList != nullptr) {
        VHDL_Dispatcher *next = ioList->mNext;
        if (ioList->mIsActive != 0) {
            ioList->mIsActive = 0;
            if (T_Z3AVCbHandle callback = ioList->*inCallback)
                callback(ioList->mInstance);
        }
        gDispatcherPool.Return(ioList);
        ioList = next;
    }
}

} // namespace

int16_t VHDL_MallocDispatcherPack(uint32_t inSlots) {
    return gDispatcherPool.Create(inSlots) ? 1 : 0;
}

void VHDL_FreeDispatcherPack(void) {
    gDispatcherPool.Free();
}

VHDL_Dispatcher *VHDL_MallocDispatcher(void) {
    return gDispatcherPool.Take();
}

void VHDL_FreeDispatcher(VHDL_Dispatcher *ioRecord) {
    if (ioRecord != nullptr)
        gDispatcherPool.Return(ioRecord);
}

void VHDL_DispatchListLoop(VHDL_Dispatcher *ioList) {
    dispatchList(ioList, &VHDL_Dispatcher::mDispatch);
}

void VHDL_DispatchListDelete(VHDL_Dispatcher *ioList) {
    dispatchList(ioList, &VHDL_Dispatcher::mDelete);
}

int16_t VHDL_MallocTimeQValuePack(uint32_t inSlots) {
    return gTimeQValuePool.Create(inSlots) ? 1 : 0;
}

void VHDL_FreeTimeQValuePack(void) {
    gTimeQValuePool.Free();
}

VHDL_TimeQValue *VHDL_MallocTimeQValue(void) {
    return gTimeQValuePool.Take();
}

void VHDL_FreeTimeQValue(VHDL_TimeQValue *ioRecord) {
    if (ioRecord != nullptr)
        gTimeQValuePool.Return(ioRecord);
}
