// The set-up dialogs of the analyses, the simulator directives and the multi-run series. Each
// shows the loaded circuit's settings, checks and stores what the user changed and, when asked,
// writes it as directive lines into the pattern file. None starts an analysis: the opener says
// whether the user ended it with Run, and the caller runs.
#pragma once

#include <cstdint>

// inRunEnabled 0 opens the dialog with Run greyed (from another dialog). 1 when ended with Run.
int16_t setup_RunTransientDialog(int16_t inRunEnabled);
int16_t setup_RunOperatingPointDialog(int16_t inRunEnabled);
int16_t setup_RunDcTransferDialog(int16_t inRunEnabled);
// Without a small-signal source the user is asked to define one first; still without one the
// dialog does not open and the result is 0.
int16_t setup_RunSmallSignalDialog(int16_t inRunEnabled);
int16_t setup_RunNoiseDialog(int16_t inRunEnabled);
int16_t setup_RunPowerUpDialog();
// Always 0: the dialog has OK and Cancel only.
int16_t setup_RunDirectivesDialog();

// The multi-run dialogs: the analysis kind to repeat when ended with Run, else 0.
int16_t setup_RunMonteCarloDialog();
int16_t setup_RunImbalanceLocateDialog();
int16_t setup_RunSweepDialog();

// The question that offers to define a missing small-signal source: 1 when one exists
// afterwards.
int16_t setup_AskForSmallSignalSource();
