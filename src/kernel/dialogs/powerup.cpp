// The power-up set-up dialog: the power-up's duration and the rise time of its inputs, with the
// transient settings a power-up shares (print step, time steps, synchronisation, tolerances).
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/dialogs/conventions.h"
#include "kernel/dialogs/setup.h"
#include "kernel/dialogs/setupres.h"
#include "kernel/dialogs/transient.h"
#include "kernel/netlist/tolerance.h"

namespace {

// The fragment is not complete alone: it has a kControlEnd before any group of its own and opens
// the advanced group without ending it, so its place in the join order of powerUpResource matters.
constexpr T_DialogControl kPowerUpHead[] = {
    {kControlText, -1, "Inputs rise time:"},
    {kControlEdit, kPowerUpRiseTime, "", kLayoutSameRow, 110},
    {kControlEnd, -1, nullptr},
    {kControlGroup, kSetupAdvancedGroup, "Advanced parameters"},
    {kControlCheck, kSetupSuperpose, "Superpose previous results"},
    {kControlCheck, kPowerUpSaveWaveforms, "Save waveforms"},
};

const T_DialogResource &powerUpResource() {
    // Both statics are built once, at the first call, and the control list lives as long as the
    // resource made from it.
    static const std::vector<T_DialogControl> sControls =
        setup_JoinControls({kSetupRunLengthControls, kPowerUpHead, kSetupTimeStepControls,
                            kSetupToleranceControls, kSetupPaneEnd});
    static const T_DialogResource sResource =
        setup_Resource(kPowerUpDialog, "Power up analysis parameters", sControls);
    return sResource;
}

// The transient fields this dialog edits. Restoring and comparing go through this list, so other
// transient settings are left alone; a newly edited field must be added here too.
const T_SetupFields<T_TransientSettings> kSharedFields = {
    {&T_TransientSettings::mDisplayStep, &T_TransientSettings::mHmin, &T_TransientSettings::mHmax},
    {&T_TransientSettings::mSync},
    {}};

const T_SetupFields<T_PowerupSettings> kPowerUpFields = {
    {&T_PowerupSettings::mDuration, &T_PowerupSettings::mRiseTime}, {}, {}};

// The settings as they were at the opening. The edits go straight into gCircuit, so these copies
// are what a restore or a comparison works from.
struct T_PowerUpDialog {
    T_SetupPane mPane = {"Viewer\\PowerUp", 0, -1};
    T_TransientSettings mTransient;
    T_PowerupSettings mPowerup;
    T_ToleranceRows mRows;
};

T_PowerUpDialog sPowerUp;

int16_t powerUpInit(void *inDialog) {
    T_PowerUpDialog &d = sPowerUp;
    setup_OpenPane(inDialog, d.mPane);
    d.mTransient = gCircuit.mTransient;
    d.mPowerup = gCircuit.mPowerup;
    const T_TransientSettings &t = gCircuit.mTransient;
    // The duration uses the transient end time control, though it is stored in the power-up
    // settings.
    setup_ShowValue(inDialog, kTranEndTime, gCircuit.mPowerup.mDuration, "s");
    setup_ShowValue(inDialog, kTranPrintStep, t.mDisplayStep, "s");
    setup_ShowValue(inDialog, kPowerUpRiseTime, gCircuit.mPowerup.mRiseTime, "s");
    setup_SetCheck(inDialog, kSetupSuperpose, *gSetupUi->mSuperposeFlag(kAnalysisPowerup));
    gSetupUi->mShow(inDialog, kPowerUpSaveWaveforms, 0);
    setup_ShowTimeSteps(inDialog);
    setup_OpenToleranceRows(inDialog, d.mRows);
    return 1;
}

// The first broken rule's field, 0 when all hold.
int32_t powerUpBrokenRule() {
    const T_PowerupSettings &p = gCircuit.mPowerup;
    double printStep = gCircuit.mTransient.mDisplayStep;
    // The tests are written as a negated comparison so that a NaN fails them too; a plain "<= 0.0"
    // would let it pass.
    if (!(printStep > 0.0))
        return kTranPrintStep;
    if (!(p.mDuration > 0.0))
        return kTranEndTime;
    if (!(p.mRiseTime > 0.0))
        return kPowerUpRiseTime;
    // The rise time may equal the duration, the print step may not. With a duration of 1e-3, a
    // rise time of 1e-3 passes, while a print step of 1e-3 selects the duration field.
    if (!(p.mRiseTime <= p.mDuration) || !(printStep < p.mDuration))
        return kTranEndTime;
    return 0;
}

bool powerUpRead(void *inDialog) {
    T_TransientSettings &t = gCircuit.mTransient;
    T_PowerupSettings &p = gCircuit.mPowerup;
    // Each value lands in gCircuit as it is read, and the first failure stops the chain. Values
    // read before it stay changed until powerUpRestore puts them back.
    if (!setup_ReadValue(inDialog, kTranEndTime, &p.mDuration) ||
        !setup_ReadValue(inDialog, kTranPrintStep, &t.mDisplayStep) ||
        !setup_ReadValue(inDialog, kPowerUpRiseTime, &p.mRiseTime) ||
        !setup_ReadTimeSteps(inDialog))
        return false;
    // The rules are checked on the stored values, so this must follow the reads. The superpose
    // flag is written only once they hold.
    if (int32_t broken = powerUpBrokenRule()) {
        setup_SelectField(inDialog, broken);
        return false;
    }
    *gSetupUi->mSuperposeFlag(kAnalysisPowerup) = setup_IsChecked(inDialog, kSetupSuperpose);
    setup_ReadUpdatePattern(inDialog, sPowerUp.mPane);
    return true;
}

int16_t powerUpCommand(void *inDialog, int32_t *ioId, int32_t inCode) {
    T_PowerUpDialog &d = sPowerUp;
    // Tolerance rows get the command first; the pane sees only what they did not take.
    if (setup_ToleranceCommand(inDialog, *ioId, inCode, d.mRows))
        return 1;
    // A negative answer is turned into 1, the same value a handled tolerance command gives; 0 and
    // above pass through.
    int16_t answer = setup_PaneCommand(inDialog, *ioId, inCode, d.mPane, powerUpRead);
    return answer >= 0 ? answer : 1;
}

void powerUpRestore() {
    const T_PowerUpDialog &d = sPowerUp;
    setup_CopyFields(gCircuit.mTransient, d.mTransient, kSharedFields);
    setup_CopyFields(gCircuit.mPowerup, d.mPowerup, kPowerUpFields);
    setup_RestoreTolerances(d.mRows);
}

bool powerUpChanged() {
    const T_PowerUpDialog &d = sPowerUp;
    return setup_FieldsDiffer(d.mTransient, gCircuit.mTransient, kSharedFields) ||
           setup_FieldsDiffer(d.mPowerup, gCircuit.mPowerup, kPowerUpFields) ||
           setup_TolerancesChanged(d.mRows);
}

void powerUpClose(void *inDialog, int32_t inId) {
    // The restore and comparison functions are handed over here, and a false result leaves the
    // pattern file untouched.
    if (!setup_CloseWrites(inDialog, inId, sPowerUp.mPane, powerUpRestore, powerUpChanged))
        return;
    const T_PowerupSettings &p = gCircuit.mPowerup;
    // The directives below are written as one update, so each of them must stay between the begin
    // and end calls.
    setup_BeginPatternUpdate();
    setup_WriteHLine();
    // The rise time comes first and the duration second, the reverse of their order in the dialog.
    setup_WriteDirective(".PowerUp",
                         ".PowerUp " + setup_Number(p.mRiseTime) + " " + setup_Number(p.mDuration));
    setup_WriteTranLine();
    setup_WriteDirective(".Method", setup_MethodLine());
    tolerance_WritePatternLines();
    setup_EndPatternUpdate();
}

} // namespace

int16_t setup_RunPowerUpDialog() {
    return setup_RunDialog(powerUpResource(), powerUpInit, powerUpCommand, powerUpClose) ==
                   kSetupRun
               ? 1
               : 0;
}
