// A unit written the way the code generator writes one: C++17 against mixcomp.hpp, with the
// generated texts of operators, literals, selects, resume points and error handlers. The test
// loads it as the kernel loads units and reads what it computed.
#include <stdio.h>
#include <string.h>

#include <string>

#include "mixcomp.hpp"

namespace {

class cTOP {
public:
    vdtLogicVector<vdtLogic> mA;
    vdtLogicVector<vdtLogic> mB;
    vdtLogicVector<vdtLogic> mR;
    vdtLogic mC;
    // Holds the address of the label where the next call resumes; null means the block has not yet
    // reached a wait.
    void *mStateP0;
    std::string mTrace;

    cTOP() : mA(0, 3L, 0L), mB(0, 3L, 0L), mR(0, 7L, 0L), mC(eLogX), mStateP0(NULL) {}

    // An initial block that waits twice; each call resumes where the last one stopped.
    short mP0() {
        short ok = 1;
        try {
            // The resume label has to be stored before a return that waits, or the next call would
            // start from an older point. Values needed after a wait live in members, since locals
            // are gone by then.
            if (mStateP0 != NULL) {
                GOTO(mStateP0);
            }
            mA = vdtLogicVector<vdtLogic>("1100");
            mB = vdtLogicVector<vdtLogic>("1010");
            mTrace += std::string("xnor=") + ((~(mA ^ mB))).mGetStr(Z3AV_BIN_STR) + ";";
            GET_LABEL(mStateP0, label_ctrl_delay_1);
            return true;
        label_ctrl_delay_1:;
            // mC keeps its initial X, and Verilog then merges both branches bit by bit: 1100 and
            // 1010 agree in the outer bits, giving 1xx0.
            mTrace +=
                std::string("cond=") + (mConditionalOp(mC, mA, mB)).mGetStr(Z3AV_BIN_STR) + ";";
            mR = vdtLogicVector<vdtLogic>("00000000");
            // The temporary is a view of bits 7 to 4 of mR, so assigning to it changes mR; with
            // bit 0 set next, mR reads 1x1z0001.
            vdtLogicVector<vdtLogic>(7L, 4L, mR, true).mAssign(vdtLogicVector<vdtLogic>("1x1z"));
            mR[0L].mAssign(vctLogic1);
            mTrace += std::string("r=") + mR.mGetStr(Z3AV_BIN_STR) + ";";
            mTrace += std::string("bit=") + ((mR[7L] & mA[2L])).mGetStr(Z3AV_BIN_STR) + ";";
            mTrace += std::string("cat=") +
                      (mConcatOp(mR[0L], mConcatOp(mA, vdtInteger(5L)))).mGetStr(Z3AV_HEX_STR) +
                      ";";
            // The signed copy makes the shift repeat the sign bit: 1100 becomes 1111, where an
            // unsigned operand would give 0011.
            mTrace += std::string("sra=") +
                      (mArithRightShiftOp(vdtLogicVector<vdtLogic>((mA), SIGNED), vdtInteger(2L)))
                          .mGetStr(Z3AV_BIN_STR) +
                      ";";
            // With true the text is taken as characters, not as digits: 'A' and 'B' give 4142.
            mTrace += std::string("str=") +
                      vdtLogicVector<vdtLogic>("AB", true).mGetStr(Z3AV_HEX_STR) + ";";
            GET_LABEL(mStateP0, label_ctrl_delay_2);
            return true;
        label_ctrl_delay_2:;
            // This call is expected to throw, so the handler records the message and returns
            // false. The waits return true, so this is how the loop in vlogrtTestUnitRun ends.
            vbtTimeFormat::smSet(1L, 0L, NULL, 20L);
            mTrace += "not reached;";
            return ok;
        } catch (const vdtError &inError) {
            mTrace += std::string("error=") + inError.mMessage + ";";
            return false;
        }
    }
};

// A module's signals of every class meeting in the expressions generated code writes: the
// operands' classes choose the operator family.
class cMIXED {
public:
    vprSignal<vdtInteger> mI;
    vprSignal<vdtReal> mX;
    vprSignal<vdtLogic> mS;
    vprSignalLogicVector<vdtLogic> mR;
    std::string mTrace;

    cMIXED()
        : mI(Z3AV_NETTYPE_VAR), mX(Z3AV_NETTYPE_VAR), mS(Z3AV_NETTYPE_REG),
          mR(Z3AV_NETTYPE_REG, 0, 3L, 0L) {}

    void mNote(const char *inName, const char *inText) {
        mTrace += std::string(inName) + "=" + inText + ";";
    }

    short mP0() {
        try {
            mI.mBlockingAssign(vdtInteger(6L));
            mS.mBlockingAssign(vctLogic1);
            mR.mBlockingAssign(vdtLogicVector<vdtLogic>("0110"));
            // The blocking assignment takes effect at once, so the expressions below see 7; mX
            // then becomes 6 * 1.5 = 9.
            mI.mBlockingAssign((mI + vdtInteger(1L)));
            mX.mBlockingAssign((mR * vdtReal(1.500000000000000e+00)));
            mNote("i", mI.mGetStr(Z3AV_DEC_STR, false));
            mNote("x", mX.mGetStr(Z3AV_STR));
            mNote("i==s", ((mI == mS)).mGetStr(Z3AV_BIN_STR));
            mNote("s?x:i", vdtReal(mConditionalOp(mS, mX, mI)).mGetStr(Z3AV_STR));
            // A real counts as true when it is not zero; cutting -0.5 to an integer first would
            // give 0.
            mNote("1&&-0.5", ((vctLogic1 && vdtReal(-5.000000000000000e-01))).mGetStr());
            mNote("r[0]|s", ((mR[0L] | mS)).mGetStr());
            mNote("i**2", mPwrOp(mI, vdtInteger(2L)).mGetStr(Z3AV_DEC_STR, false));
            // 7 has three one bits, so the parity is 1; 7 ^ 5 is 2, and its complement has every
            // bit set except bit 1.
            mNote("^i", mReductionXorOp(mI).mGetStr());
            mNote("i~^5", ((~(mI ^ vdtInteger(5L)))).mGetStr(Z3AV_HEX_STR));
            mNote("r+i", ((mR + mI)).mGetStr(Z3AV_DEC_STR, false));
            // mR goes from 0110 to 0010. The view then takes the two low bits of 9 (1001), leaving
            // 0001.
            mR[2L].mBlockingAssign(vctLogic0);
            vprSignalLogicVector<vdtLogic>(1L, 0L, mR, true).mBlockingAssign(vdtInteger(9L));
            mNote("r", vdtLogicVector<vdtLogic>(3L, 0L, mR, true).mGetStr(Z3AV_BIN_STR));
            mNote("rtoi", vdtInteger((mX).mToDouble(), TRUNC).mGetStr(Z3AV_DEC_STR, false));
            mNote("time", vdtTime(vbtScaleFromSec(1.2345e-8, 9, 12)).mGetStr(Z3AV_DEC_STR, false));
            mNote("bits", vbtSystTF::smRealToBits(1.0).mGetStr(Z3AV_HEX_STR));
            mNote("i/0", (mI / vdtInteger(0L)).mGetStr(Z3AV_DEC_STR));
            return true;
        } catch (const vdtError &inError) {
            mNote("error", inError.mMessage);
            return false;
        }
    }
};

} // namespace

// The expressions of the module of every class, as a report.
extern "C" __attribute__((visibility("default"))) int vlogrtTestUnitMixed(char *outReport,
                                                                          int inSize) {
    cMIXED mixed;
    int result = mixed.mP0();
    // snprintf cuts a report that is too long and still ends it with a zero, provided inSize is at
    // least 1.
    snprintf(outReport, static_cast<size_t>(inSize), "%s", mixed.mTrace.c_str());
    return result;
}

// Runs the process to its end and reports what it computed, then the platform helpers.
extern "C" __attribute__((visibility("default"))) int vlogrtTestUnitRun(char *outReport,
                                                                        int inSize) {
    cTOP top;
    int calls = 0;
    // Counts the calls that stopped at a wait; the call that returns false is not counted, so a
    // run through both delays that ends in the error reports 2.
    while (top.mP0())
        calls++;
    std::string report = std::to_string(calls) + " calls;" + top.mTrace;
    report += "stricmp=" + std::to_string(stricmp("Width", "WIDTH")) + ";";
    char numbers[64];
    snprintf(numbers, sizeof numbers, "max=%g;min=%g;hypot=%g;", __max(1.5, 2.5), __min(1.5, 2.5),
             _hypot(3.0, 4.0));
    report += numbers;
    snprintf(outReport, static_cast<size_t>(inSize), "%s", report.c_str());
    return 1;
}
