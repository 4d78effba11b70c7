#include "tools/quasso/calibration.h"

#include "tools/quasso/report.h"

bool QuassoCalibrate(T_QuassoText &ioCommand) {
    // STANDIN: the .CALIBRATION section and the comparison through waves are not built yet;
    // the phase says so and fails (its outcome never stops the results phase).
    QuassoError("calibration is not available in this release of quasso (command file '%s')",
                ioCommand.mName.c_str());
    return false;
}
