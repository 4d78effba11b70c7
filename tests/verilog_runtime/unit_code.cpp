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
    void *mStateP0;
    std::string mTrace;

    cTOP() : mA(0, 3L, 0L), mB(0, 3L, 0L), mR(0, 7L, 0L), mC(eLogX), mStateP0(NULL) {}

    // An initial block that waits twice; each call resumes where the last one stopped.
    short mP0() {
        short ok = 1;
        try {
            if (mStateP0 != NULL) {
                GOTO(mStateP0);
            }
            mA = vdtLogicVector<vdtLogic>("1100");
            mB = vdtLogicVector<vdtLogic>("1010");
            mTrace += std::string("xnor=") + ((~(mA ^ mB))).mGetStr(Z3AV_BIN_STR) + ";";
            GET_LABEL(mStateP0, label_ctrl_delay_1);
            return true;
        label_ctrl_delay_1:;
            mTrace +=
                std::string("cond=") + (mConditionalOp(mC, mA, mB)).mGetStr(Z3AV_BIN_STR) + ";";
            mR = vdtLogicVector<vdtLogic>("00000000");
            vdtLogicVector<vdtLogic>(7L, 4L, mR, true).mAssign(vdtLogicVector<vdtLogic>("1x1z"));
            mR[0L].mAssign(vctLogic1);
            mTrace += std::string("r=") + mR.mGetStr(Z3AV_BIN_STR) + ";";
            mTrace += std::string("bit=") + ((mR[7L] & mA[2L])).mGetStr(Z3AV_BIN_STR) + ";";
            mTrace += std::string("cat=") +
                      (mConcatOp(mR[0L], mConcatOp(mA, vdtInteger(5L)))).mGetStr(Z3AV_HEX_STR) +
                      ";";
            mTrace += std::string("sra=") +
                      (mArithRightShiftOp(vdtLogicVector<vdtLogic>((mA), SIGNED), vdtInteger(2L)))
                          .mGetStr(Z3AV_BIN_STR) +
                      ";";
            mTrace += std::string("str=") +
                      vdtLogicVector<vdtLogic>("AB", true).mGetStr(Z3AV_HEX_STR) + ";";
            GET_LABEL(mStateP0, label_ctrl_delay_2);
            return true;
        label_ctrl_delay_2:;
            vbtTimeFormat::smSet(1L, 0L, NULL, 20L);
            mTrace += "not reached;";
            return ok;
        } catch (const vdtError &inError) {
            mTrace += std::string("error=") + inError.mMessage + ";";
            return false;
        }
    }
};

} // namespace

// Runs the process to its end and reports what it computed, then the platform helpers.
extern "C" __attribute__((visibility("default"))) int vlogrtTestUnitRun(char *outReport,
                                                                        int inSize) {
    cTOP top;
    int calls = 0;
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
