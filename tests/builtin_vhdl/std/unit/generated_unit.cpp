// An architecture in the shape the VHDL generator gives it: a process that resumes where it
// suspended (GOTO, GET_LABEL), waits on a signal through pooled dispatcher records, and uses
// the package's classes, arrays and concatenation with the integral literals generated code
// writes. It is compiled as generated units are, so the headers must hold for that dialect.
#include "generated_unit.h"

#include "std_standard.hpp"

namespace WORK {

using namespace STD;

DefineCharArray(WORK_COUNTER_WORD, STANDARD_BIT, STANDARD_NATURAL_RANGE, work_counter_export);

class WORK_COUNTER_RTL {
public:
    STANDARD_BIT mCLK;
    VHDL_Dispatcher *mCLK_dispatchers;
    STANDARD_INTEGER mCOUNT;
    WORK_COUNTER_WORD mWORD;
    void *mCG1;
    bool mF1;

    WORK_COUNTER_RTL()
        : mCLK(0L), mCLK_dispatchers(NULL), mCOUNT(0L), mWORD(3L, 0L, false, STANDARD_BIT(0L)),
          mCG1(NULL), mF1(false) {}

    static short smP1(void *inInstance) {
        return static_cast<WORK_COUNTER_RTL *>(inInstance)->mP1();
    }
    // process: wait until CLK = '1'; COUNT := COUNT + 1; WORD <= WORD(2 downto 0) & '1';
    short mP1() {
        if (mCG1 != NULL) {
            GOTO(mCG1);
        }
    start:;
        if (!Wait()) {
            return false;
        }
        GET_LABEL(mCG1, d1);
        return true;
    d1:
        if (!(mCLK == 1L)) {
            goto start;
        }
        mCOUNT = (mCOUNT + 1L);
        mWORD = (WORK_COUNTER_WORD)VHDL_CharArrayConcat<STANDARD_BIT, STANDARD_NATURAL_RANGE>(
            WORK_COUNTER_WORD(2L, 0L, false, mWORD, true), 1L);
        goto start;
        return false;
    }
    // The signal's update: the waiting records fire and go back to the pool.
    short mD_CLK() {
        VHDL_Dispatcher *theDL = mCLK_dispatchers;
        mCLK_dispatchers = NULL;
        VHDL_DispatchListLoop(theDL);
        return true;
    }

private:
    bool Wait() {
        VHDL_Dispatcher *theD = VHDL_MallocDispatcher();
        if (theD == NULL) {
            KORVA_VHDL_Error("unable to allocate dynamic process dispatcher (out of memory)\n");
            return false;
        }
        theD->mDispatch = smP1;
        theD->mInstance = this;
        theD->mDelete = NULL;
        theD->mIsActive = true;
        theD->mNext = mCLK_dispatchers;
        mCLK_dispatchers = theD;
        return true;
    }
};

} // namespace WORK

long generatedUnit_Count(int inWakes, std::string *outWord) {
    WORK::WORK_COUNTER_RTL unit;
    unit.mP1(); // runs to its first wait
    for (int n = 0; n < inWakes; n++) {
        unit.mCLK.Assign(n % 2 == 0 ? 1L : 0L);
        unit.mD_CLK();
    }
    char word[16];
    unit.mWORD.GetValue(word, sizeof word);
    *outWord = word;
    VHDL_DispatchListDelete(unit.mCLK_dispatchers);
    return unit.mCOUNT;
}
