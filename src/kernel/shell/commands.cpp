// The command table and the menu rules. Every item is recomputed from the state on each update;
// the menus keep nothing of their own.
#include "kernel/shell/commands.h"
#include "kernel/results/output.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "kernel/core/circuit.h"
#include "kernel/core/file.h"
#include "kernel/core/hash.h"
#include "kernel/core/runmode.h"
#include "kernel/core/runstate.h"
#include "kernel/logic/signal.h"
#include "kernel/results/annotations.h"
#include "kernel/results/masterfile.h"
#include "kernel/results/measure.h"
#include "kernel/results/traces.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/extensions.h"
#include "kernel/shell/helpmenu.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "kernel/solver/analyses.h"
#include "kernel/viewer/magnetize.h"
#include "korva/circuit.h"
#include "korva/files.h"
#include "korva/matching.h"
#include "korva/measures.h"
#include "korva/messages.h"
#include "platform/windowing.h"

namespace {

// Sorted by id for the lookup.
constexpr T_CommandRow kCommandRows[] = {
    {244, "Close Circuit\tCtrl+K", "Resets everything (closes all windows and unloads circuit)"},
    {246, "Library &Paths...",
     "Opens dialog to add/delete references to library files (.LIB directives)"},
    {247, "&New\tCtrl+N", "Creates a new text file"},
    {248, "&Open...\tCtrl+O", "Prompts for a file and opens it for (text) edition"},
    {249, "&Close\tCtrl+W", "Closes the active window"},
    {250, "&Save\tCtrl+S", "Saves current changes (text) or current waveform display (graphics)"},
    {251, "Save &As...", "Saves content of text window using a new file name"},
    {252, "Save A Copy As...", "Saves a copy of the file contents in a new file"},
    {253, "Revert\tCtrl+R", "Restores last saved version"},
    {254, "&Print...\tCtrl+P", "Prints the active window"},
    {255, "Quit\tCtrl+Q", "Quits application"},
    {256, "&Undo\tCtrl+Z", "Undoes the last change"},
    {257, "Cu&t\tCtrl+X", "Cuts selected text"},
    {258, "&Copy\tCtrl+C", "Copies the selected text to the clipboard"},
    {259, "&Paste\tCtrl+V", "Pastes the clipboard content at the current cursor position"},
    {260, "&Delete\tDel", "Deletes the selected text, signal or graph"},
    {261, "&Find...\tCtrl+F", "Prompts for string to search for in text"},
    {262, "Find Again\tF3", "Searches for the next occurence of the current search string"},
    {263, "R&eplace", "Replaces selection with replacement string"},
    {264, "Replace and Find Again\tCtrl+L", "Replaces selection and searches next occurence"},
    {265, "Replace All", "Replaces all occurences of the search string (no confirmation)"},
    {266, "Find Selection...", "Find selection"},
    {270, "VORD &Module", "Creates a compiled version (.cba) of an VORD behavioral module (.ckt)"},
    {271, "&Analog C Module", "Creates a compiled version (.amd) of an analog C behavioral module"},
    {272, "&Logic C Module", "Creates a compiled version (.dmd) of a logic C behavioral module"},
    {273, "&Analog Sources...", "Edits SPICE analog source specifications in a dialog box"},
    {275, "&Logic Sources...", "Edits logic source specifications in a dialog box"},
    {277, "Power &Up...", "Runs a power-up analysis and generates a .op file"},
    {278, "Run\tCtrl+T", "Runs transient analysis with current parameters"},
    {279, "Parameters...\tCtrl+Shift+T", "Opens transient parameters dialog"},
    {283, "Run\tCtrl+Y", "Runs small-signal analysis with current parameters"},
    {284, "Parameters...\tCtrl+Shift+Y", "Opens small-signal parameters dialog"},
    {287, "Run\tCtrl+I", "Runs noise analysis with current parameters"},
    {288, "Parameters...\tCtrl+Shift+I", "Opens noise parameters dialog"},
    {291, "Run\tCtrl+D", "Runs dc transfer analysis with current parameters"},
    {292, "Parameters...\tCtrl+Shift+D", "Opens dc transfer parameters dialog"},
    {295, "&Math...", "Runs math analysis (uses .PARAM and .MATH directives)"},
    {296, "&Abort Simulation\tCtrl+Break", "Aborts current analysis"},
    {297, "Circuit &Wizard...", "Displays the Circuit Wizard..."},
    {298, "&Directives...", "Edits miscellaneous options for simulation control"},
    {300, "&About KORVA...", "Displays KORVA related information and copyrights"},
    {304, "&Cascade", "Arranges the windows as overlapping tiles"},
    {305, "Tile &Horizontally", "Arranges the windows as horizontal, nonoverlapping tiles"},
    {306, "&Tile Vertically", "Arranges the windows as vertical, nonoverlapping tiles"},
    {307, "&Generic", "Creates a new empty generic graphic waveform window."},
    {308, "&Math",
     "Opens the math graphic waveform window. This command is only available if math waveforms "
     "exist."},
    {309, "&FFT",
     "Opens the FFT graphic waveform window. This command is only available if FFT waveforms "
     "exist."},
    {310, "&Transient",
     "Opens the transient graphic waveform window. This command is only available if transient "
     "waveforms exist."},
    {311, "&Noise",
     "Opens the noise graphic waveform window. This command is only available if noise waveforms "
     "exist."},
    {312, "&Small Signal",
     "Opens the small signal graphic waveform window. This command is only available if small "
     "signal waveforms exist."},
    {313, "&DC Transfer",
     "Opens the DC transfer graphic waveform window. This command is only available if DC transfer "
     "waveforms exist."},
    {314, "Power &Up",
     "Opens the power up graphic waveform window. This command is only available if power up "
     "waveforms exist."},
    {315, "Reload &Waveforms", "Loads and displays current simulation waveforms"},
    {316, "Simulation &Log",
     "Activates the simulation log window (behavioral models output messages)"},
    {317, "&Operating Point", "Activates the operating-point text editor window (bias point)"},
    {318, "Load &Report", "Activates the load report text editor window (warnings & information)"},
    {319, "&Pattern", "Activates the pattern text editor window (parameters & stimuli)"},
    {320, "&Netlist", "Activates the netlist text editor window (circuit description)"},
    {321, "&Zoom\tAlt+Z",
     "Enlarge an area both in 'x' and 'y' directions or constrained in the largest direction when "
     "the shift key is pressed"},
    {324, "Zoom Out", "Zoom-out by x4 the horizontal scale"},
    {325, "Full Fit\tAlt+W", "Auto-scales all graphs in both x and y directions"},
    {326, "Vertical Fit",
     "Auto-scales in y direction the selected signal/graph or all graphs. Leaves current x zooming "
     "factor unchanged"},
    {329, "Increase Graph Height\tAlt+P", "Increase graph height"},
    {330, "Decrease Graph Height\tAlt+M", "Decrease graph height"},
    {331, "Horizontal Fit", "Auto-scales in x direction"},
    {332, "Vertical Fit From Pattern",
     "Scales in y direction from pattern file the selected signal/graph or all graphs. Leaves "
     "current x zooming factor unchanged"},
    {333, "&Scroll", "Enters scroll mode"},
    {334, "Zoom To &Time...", "Selects the time interval to display"},
    {335, "Graphic Measurement", "Measures deltas and slope between points"},
    {336, "Next ?->?\tAlt *",
     "Jumps (moves cursor) to next logic transition and prints delta from current position"},
    {337, "Next 0->1\tAlt +",
     "Jumps (moves cursor) to next logic transition from 0 to 1 and prints delta from current "
     "position"},
    {338, "Next 1->0\tAlt -",
     "Jumps (moves cursor) to next logic transition from 1 to 0 and prints delta from current "
     "position"},
    {339, "Next ?->0\tAlt 0",
     "Jumps (moves cursor) to next logic transition to 0 and prints delta from current position"},
    {340, "Next ?->1\tAlt 1",
     "Jumps (moves cursor) to next next logic transition to 1 and prints delta from current "
     "position"},
    {341, "Next ?->X",
     "Jumps (moves cursor) to next next logic transition to X and prints delta from current "
     "position"},
    {342, "Next ?->Z",
     "Jumps (moves cursor) to next next logic transition to Z and prints delta from current "
     "position"},
    {343, "&Forwards\tAlt >", "Sets the jump direction to forwards"},
    {344, "&Backwards\tAlt <", "Sets the jump direction to backwards"},
    {346, "&Single", "Switches to and from single view of the selected signal or graph"},
    {347, "Signal As &X Axis",
     "Switches between the default X axis and the selected analog signal as X axis"},
    {348, "&Log Abscissa", "Switches between logarithmic and linear abscissa scales"},
    {349, "In New &Graph", "Creates a new graph and moves the selected signal into this new graph"},
    {350, "&Hide", "Hide the reference waveforms for the selected signals"},
    {351, "&Show", "Display the reference waveforms for the selected signals"},
    {352, "Save...", "Save as reference"},
    {356, "Line", "Line"},
    {357, "Arrow...", "Arrow"},
    {358, "Rectangle...", "Rectangle"},
    {359, "3D-Rectangle...", "3D-rectangle"},
    {360, "Text...", "Text"},
    {361, "Framed Text...", "Framed text"},
    {362, "Remove",
     "Removes cosmetics locked to selected trace/graph or locked to screen if no trace/graph is "
     "selected"},
    {363, "Add &Analog Trace...\tAlt+T", "Opens dialog to add analog signals to the display"},
    {364, "Add &Formula Trace...\tAlt+F",
     "Opens dialog to add or modify formula-type analog signals"},
    {365, "Add &Logic Trace...\tAlt+D", "Opens dialog to add logic signals to the display"},
    {366, "Add &Bus Trace...\tAlt+B", "Opens dialog to add logic busses"},
    {367, "&Hexadecimal", "Displays the selected logic bus signal using hexadecimal radix"},
    {368, "&Decimal", "Displays the selected logic bus signal using decimal radix"},
    {369, "&Binary", "Displays the selected logic bus signal using binary radix"},
    {370, "&Octal", "Displays the selected logic bus signal using octal radix"},
    {371, "&FFT...", "Computes the FFT of the selected signal(s)"},
    {372, "&SNR && THD...",
     "Computes signal/noise ratio and harmonic dist. in mouse selected band"},
    {373, "Display &Statistics\tAlt+I", "Display statistics for the selected analog waveform"},
    {374, "Mark &Computed Points", "Displays marks for computed points in selected waveform"},
    {376, "Get &Run Information",
     "Retrieves Monte Carlo or Sweep run values corresponding to waveforms"},
    {377, "Mos Characteristics...", "Builds mos characteristics for a given mos transistor"},
    {378, "Build Histograms...", "Builds histograms"},
    {379, "Convert .his to .pat...",
     "Converts logic simulation results (.his format) to input patterns (.pat format)"},
    {380, "V&HDL Signals...", "Selects VHDL logic signals to save during simulations"},
    {381, "&Verilog Signals...", "Selects Verilog logic signals to save during simulations"},
    {382, "A&nalog Signals...", "Selects analog signals to save during simulations"},
    {383, "Dump in Text Format...", "Dump in text format"},
    {384, "Open Circuit...\tCtrl+E", "Builds data-base from netlist (and pattern) file"},
    {431, "C/C++ &Extension DLL", "Creates a compiled C/C++ extension DLL using the KORVA API"},
    {433, "Kernel...", "Edit Kernel related preferences."},
    {434, "Cl&ose", "Closes the active window"},
    {435, "Close A&ll", "Closes all open windows"},
    {436, "&Tarsel Home Page", "Opens the Tarsel home page"},
    {437, "&KORVA Home Page", "Opens the KORVA home page on the Tarsel web site"},
    {438, "Frequently Asked &Questions",
     "Opens the KORVA Frequently Asked Questions (FAQ) page on the Tarsel web site"},
    {440, "KORVA New &Features", "Opens the KORVA New Features"},
    {441, "KORVA &User Manual", "Opens the KORVA User Manual"},
    {442, "Patches && &Updates", "Opens the KORVA Patches && Updates page on the Tarsel web site"},
    {443, "Viewer...", "Edit Viewer related preferences."},
    {444, "KORVA &Reference Manual", "Opens the KORVA Reference Manual"},
    {445, "QUASSO User Manual", "Opens the QUASSO User Manual"},
    {447, "&Pause simulation\tPause", "Pauses currently running analysis"},
    {448, "&Redo", "Redoes the last undone change"},
    {449, "Select A&ll\tCtrl+A", "Selects all the text"},
    {452, "&Scintilla", "Displays Scintilla related credits and copyrights"},
    {453, "&Tcl", "Displays Tcl related credits and copyrights"},
    {454, "&Whitespaces", "Shows or hides whitespace markers"},
    {455, "&End of Lines", "Shows or hides end of line markers"},
    {456, "&Indentation Guides", "Shows or hides indentation guides"},
    {457, "Line &Numbers", "Shows or hides the line number margin"},
    {458, "Selection &Margin", "Shows or hides the selection margin"},
    {459, "&Device Models", nullptr},
    {460, "&Eye Diagram",
     "Opens the eye diagram graphic waveform window. This command is only available if eye diagram "
     "waveforms exist."},
    {463, "&Magnetize",
     "Magnetize the selected analog waveforms in order to display exact values and differences"},
    {464, "Magnetize &Computed Points",
     "Magnetize computed points of the selected analog waveforms"},
    {465, "Magnetize &Logic Points", "Magnetize logic points of the selected analog waveforms"},
    {466, "Magnetize &Analog Points", "Magnetize analog points of the selected analog waveforms"},
    {467, "Demagnetize", "Demagnetize currently magnetized analog waveforms"},
    {468, "Define Measurement Origin\tL",
     "Define a measurement origin to display deltas for the selected analog waveform"},
    {469, "Add Marker\tM",
     "Display a graphic marker at the current position for the selected analog waveform"},
    {470, "Display &More Digits", nullptr},
    {471, "Display &Less Digits", nullptr},
    {472, "&Eye Diagram...", "Displays the eye diagram of the selected analog waveform"},
    {476, "Spice...", nullptr},
    {507, "Save All", "Saves all the open files"},
    {508, "Ne&xt", "Activates the next window"},
    {509, "Pre&vious", "Activates the previous window"},
    {513, "General...", "Customizes the general toolbar buttons"},
    {514, "Graphic...", "Customizes the graphic toolbar buttons"},
    {515, "&Run Simulation",
     "Runs analysis associated with window or continues currently paused analysis"},
    {516, "Page &Setup...", "Changes the page layout settings"},
    {517, "Log &Ordinate",
     "Switches between logarithmic and linear ordinate scales for the selected graph"},
    {518, "Parameters...\tCtrl+Shift+B", "Opens operating point parameters dialog"},
    {520, "Run\tCtrl+B", "Runs operating point analysis with current parameters"},
    {525, "Monte Carlo...", "Opens Monte Carlo analysis parameters dialog"},
    {526, "Imbalance Locate...", "Opens Imbalance Locate analysis parameters dialog"},
    {527, "Sweep...", "Opens Sweep analysis parameters dialog"},
    {528, "Monte Carlo Operating Point", nullptr},
    {529, "Monte Carlo DC Transfer", nullptr},
    {530, "Monte Carlo Transient", nullptr},
    {531, "Monte Carlo Small Signal", nullptr},
    {532, "Monte Carlo Noise", nullptr},
    {533, "Sweep Operating Point", nullptr},
    {534, "Sweep DC Transfer", nullptr},
    {535, "Sweep Transient", nullptr},
    {536, "Sweep Small Signal", nullptr},
    {537, "Sweep Noise", nullptr},
    {539, "&Integration Method", nullptr},
    {540, "Zoom Horizontal...\tAlt+H", "Enlarge an area constrained in the 'x' direction"},
    {541, "Zoom Vertical...\tAlt+V", "Enlarges an area constrained in the 'y' direction"},
    {542, "&Transient", "Runs measure on transient simulation results"},
    {544, "&Small Signal", "Runs measure on small signal simulation results"},
    {545, "&Noise", "Runs measure on noise simulation results"},
    {546, "&DC Transfer", "Runs measure on DC transfer simulation results"},
    {547, "&Noise Summary", "Activates the noise report text editor window"},
    {549, "&Monte Carlo Summary", "Activates the Monte Carlo report text editor window"},
    {550, "Operating Point Measurements",
     "Activates the operating point measurement report text editor window"},
    {551, "Transient Measurements",
     "Activates the transient measurement report text editor window"},
    {552, "Small Signal Measurements",
     "Activates the small signal measurement report text editor window"},
    {553, "DC Transfer Measurements",
     "Activates the DC tansfer measurement report text editor window"},
    {554, "Noise Measurements", "Activates the noise measurement report text editor window"},
    {555, "&FFT", "Runs measure on FFT simulation results"},
    {557, "Logic &Toggle Test", "Activates the logic toggle test summary text editor window"},
    {558, "Logic Timing &Violations",
     "Activates the logic timing violation summary text editor window"},
    {560, "KORVA &Promotion Sheet", nullptr},
    {562, "Waveform &Markers", "Shows or hides waveform markers used to differentiate traces"},
    {1142, "&Tip of the Day...", nullptr},
};

// Enabled when no window host embeds the kernel, the analysis is possible, and nothing runs or
// the running analysis of this kind is paused (the command then continues it).
bool commands_RunRule(const T_MenuState &inState, int16_t inKind, bool inPossible) {
    // A pause alone does not free the other analyses. With a transient run paused, mRunning is
    // still set and mRunningKind is the transient kind, so 278 is enabled to continue it while 283
    // stays disabled, its kind being another one.
    return !inState.mEmbedded && inPossible &&
           (!inState.mRunning || (inState.mPaused && inState.mRunningKind == inKind));
}

// Rule of the parameter dialogs. It never looks at mPaused, so parameters cannot be edited in the
// middle of a paused run: during a paused transient analysis, 278 is enabled and 279 is not.
bool commands_SetUpRule(const T_MenuState &inState, bool inPossible) {
    return !inState.mEmbedded && !inState.mRunning && inPossible;
}

// The result kind of a waveform window command of the View menu.
int16_t commands_KindOfWindow(int32_t inId) {
    // The result is used as an index into mResultFile and mKindGraphs. The default serves 460, but
    // it also takes any id without a case, so a new window command needs its own case before it is
    // passed here. 310 is not handled: its rule names kAnalysisTransient directly.
    switch (inId) {
    case 313:
        return kAnalysisDc;
    case 314:
        return kAnalysisPowerup;
    case 312:
        return kAnalysisAc;
    case 311:
        return kAnalysisNoise;
    case 308:
        return kAnalysisMath;
    case 309:
        return 8;
    default:
        return 9;
    }
}

// The result kind of an Extract Measurements command: transient, small signal, noise, DC.
int16_t commands_MeasurementKind(int32_t inId) {
    // The default stands for 546. The kinds returned here index mMeasurements, which
    // frame_CurrentMenuState fills only from kAnalysisDc to kAnalysisNoise; a kind added outside
    // that range would always read as having no measurements.
    switch (inId) {
    case 542:
        return kAnalysisTransient;
    case 544:
        return kAnalysisAc;
    case 545:
        return kAnalysisNoise;
    default:
        return kAnalysisDc;
    }
}

// Decides from the snapshot in s, asking outside it only for the help documents in the default
// branch. An id without a case ends there and is disabled, so a new row in kCommandRows stays grey
// until it gets a case here. Whether the item is checked is worked out separately in
// frame_CommandState.
bool commands_Enabled(const T_MenuState &s, int32_t inId) {
    // True when a waveform window is in front. commands_ReadFrontWindow leaves mFrontKind at zero
    // for an editor, for another sort of window and when there is no window, so fw and
    // mFrontEditor are never both true in a snapshot it fills.
    const bool fw = s.mFrontKind != 0;
    const int16_t k = s.mFrontKind;
    // The common condition of the analyses that need analog nodes; the operating point and
    // transient commands do not use it because logic alone is enough for them.
    const bool analysable = s.mLoaded && s.mAnalogNodes;
    switch (inId) {
    // A paused run still counts as running here, so it has to end before a circuit can be opened
    // or the application quit from the menu.
    case 384:
    case 255:
        return !s.mEmbedded && !s.mRunning;
    case 244:
        return s.mLoaded && !s.mRunning && !s.mEmbedded;
    case 249:
    case 254:
    case 507:
        return s.mFront;
    case 250:
        // Two unrelated cases share the item: a modified text in the front editor, or a waveform
        // window of the loaded circuit. FFT and generic windows are left out of the second case.
        return s.mEditorModified || (s.mLoaded && fw && k != kAnalysisFft && k != kAnalysisGeneric);
    case 258:
        return s.mEditorSelection || fw;
    case 260:
        // Three independent reasons. A selected trace or graph can go only when nothing runs,
        // unless the window is generic, and a selected graph alone does not count in single view.
        // A selected cosmetic can go even during a run: with a transient window in front of a
        // running analysis, a selected trace leaves the item disabled and a selected cosmetic
        // enables it.
        return s.mEditorWritable ||
               (fw && (!s.mRunning || k == kAnalysisGeneric) &&
                (s.mSelectedTrace || (s.mSelectedGraph && !s.mSingleView))) ||
               (fw && s.mSelectedCosmetic);
    case 336:
    case 337:
    case 338:
    case 339:
    case 340:
    case 341:
    case 342:
        // mCurrentForm describes the first selected trace or, failing that, the first trace of a
        // selected graph. It is -1 when there is neither, so the comparison then fails without a
        // separate selection test.
        return (k == kAnalysisTransient || k == kAnalysisGeneric) && s.mCurrentForm == TRACE_LOGIC;
    case 367:
    case 368:
    case 369:
    case 370:
        // The radix belongs to the current trace, so only a bus qualifies; the matching checkmark
        // is set in frame_CommandState from the same trace.
        return fw && !s.mRunning && s.mCurrentForm == TRACE_BUS;
    case 362:
        return fw && s.mCosmetics;
    case 251:
    case 252:
    case 261:
    case 454:
    case 455:
    case 456:
    case 457:
    case 458:
        // An editor in front is enough, whether or not its text is writable, because none of these
        // commands changes the text.
        return s.mFrontEditor;
    case 253:
        return s.mFrontEditor && s.mEditorModified;
    case 256:
        return s.mEditorCanUndo;
    case 448:
        return s.mEditorCanRedo;
    case 257:
    case 266:
        // Cutting needs both a selection and a writable text, whereas Copy accepts a selection in
        // a text that cannot be changed.
        return s.mEditorWritable && s.mEditorSelection;
    case 259:
        return s.mEditorCanPaste;
    case 263:
        return s.mEditorWritable;
    case 449:
        return s.mEditorHasText;
    case 262:
        return s.mEditorCanFindAgain;
    case 264:
    case 265:
        return s.mEditorCanReplace;
    case 270:
    case 271:
        // mEditorCompile holds a single command id chosen from the file extension, so at most one
        // of 270, 271 and 431 is enabled. A front file ending in .ckt gives 270, which then also
        // waits until no analysis runs; 431 does not wait.
        return s.mEditorCompile == inId && !s.mRunning;
    case 431:
        return s.mEditorCompile == inId;
    case 542:
    case 544:
    case 545:
    case 546:
        // Both are needed: measurements defined for this kind of analysis, and a result file of
        // that kind to run them on.
        return s.mLoaded && s.mMeasurements[commands_MeasurementKind(inId)] &&
               s.mResultFile[commands_MeasurementKind(inId)];
    case 433:
        // The Kernel preferences can be opened only while no circuit is loaded.
        return !s.mLoaded;
    case 297:
        return !s.mEmbedded && !s.mRunning && s.mLoaded && fw && k != kAnalysisFft &&
               k != kAnalysisGeneric;
    case 313:
    case 312:
    case 311:
        // The window can show either a result file of the loaded circuit or the graphs of a run in
        // progress. For these three kinds the second way is closed when mRelax is set, and only a
        // result file enables the command.
        return !s.mEmbedded &&
               ((s.mLoaded && s.mResultFile[commands_KindOfWindow(inId)]) ||
                (s.mRunning && !s.mRelax && s.mKindGraphs[commands_KindOfWindow(inId)]));
    case 314:
    case 308:
        // Same two sources as for DC, small signal and noise, but mRelax does not matter for
        // power-up and math graphs.
        return !s.mEmbedded && ((s.mLoaded && s.mResultFile[commands_KindOfWindow(inId)]) ||
                                (s.mRunning && s.mKindGraphs[commands_KindOfWindow(inId)]));
    case 310:
        // The only one of these window commands with a live-run case that does not test mEmbedded,
        // so the transient window stays reachable when a host embeds the kernel.
        return (s.mRunning && s.mKindGraphs[kAnalysisTransient]) ||
               (s.mLoaded && s.mResultFile[kAnalysisTransient]);
    case 309:
    case 460:
        // These kinds are judged by the graphs they already have in the viewer; no result file is
        // looked for.
        return s.mLoaded && s.mKindGraphs[commands_KindOfWindow(inId)];
    case 320:
    case 318:
        return s.mLoaded;
    case 319:
        return s.mLoaded && s.mSeparatePattern;
    case 317:
        // The bias point text is withheld once the operating point is marked outdated, even if its
        // file is still there.
        return s.mLoaded && !s.mStaleOperatingPoint;
    case 316:
        return s.mLoaded && !s.mRunning && s.mLogWritten;
    case 557:
    case 558:
        // mTextFile is indexed by command id less 316, the same offset frame_CurrentMenuState uses
        // to fill it: 557 reads entry 241 and 558 entry 242. Changing the offset means changing
        // both places.
        return s.mLoaded && !s.mRunning && s.mTextFile[inId - 316];
    case 547:
    case 554:
        // The last analysis must have been of the matching kind as well. A noise report left on
        // disk is therefore not offered once a transient analysis has been run after it.
        return s.mLoaded && s.mLastKind == kAnalysisNoise && s.mTextFile[inId - 316];
    case 549:
        // The summary is common to several analyses, so any of these five may have been the last
        // one; after a power-up or math analysis it is disabled even if the file exists.
        return s.mLoaded && s.mTextFile[inId - 316] &&
               (s.mLastKind == kAnalysisOperatingPoint || s.mLastKind == kAnalysisDc ||
                s.mLastKind == kAnalysisAc || s.mLastKind == kAnalysisTransient ||
                s.mLastKind == kAnalysisNoise);
    case 550:
        // An outdated operating point is accepted only if the last analysis was itself an
        // operating point. Outdated after a transient run gives false; outdated after an operating
        // point run still depends on the file.
        return s.mLoaded && !(s.mStaleOperatingPoint && s.mLastKind != kAnalysisOperatingPoint) &&
               s.mTextFile[inId - 316];
    case 553:
        return s.mLoaded && s.mLastKind == kAnalysisDc && s.mTextFile[inId - 316];
    case 551:
        return s.mLoaded && s.mLastKind == kAnalysisTransient && s.mTextFile[inId - 316];
    case 552:
        return s.mLoaded && s.mLastKind == kAnalysisAc && s.mTextFile[inId - 316];
    case 562:
    case 343:
    case 344:
    case 321:
    case 540:
    case 541:
    case 334:
    case 324:
    case 325:
    case 331:
    case 335:
    case 356:
    case 357:
    case 358:
    case 359:
    case 360:
    case 361:
        return fw;
    case 346:
        // Single view can be left without any selection, but entering it takes a selected trace.
        // Kind 9, the eye diagram kind of commands_KindOfWindow, has no such switch.
        return fw && k != 9 && (s.mSingleView || s.mSelectedTrace);
    case 349:
        return fw && !s.mSingleView && s.mSelectedTrace;
    case 347:
        // mTraceData requires a current trace that has samples, since the signal must supply the
        // abscissa values.
        return fw && s.mTraceData;
    case 348:
        // A logarithmic scale can always be switched back, hence mLogX; switching it on needs
        // strictly positive abscissas, as the logarithm of zero or less does not exist. Except for
        // generic windows, the kind held in mRunningKind is refused.
        return fw && k != kAnalysisTransient && k != kAnalysisPowerup &&
               (k == kAnalysisGeneric || k != s.mRunningKind) && (s.mLogX || s.mPositiveX);
    case 273:
    case 275:
        return s.mLoaded && !s.mRunning;
    case 382:
        return s.mLoaded && !s.mRunning && s.mAnalogNodes;
    case 381:
        return s.mLoaded && !s.mRunning && s.mVerilogNodes;
    case 380:
        return s.mLoaded && !s.mRunning && s.mVhdlSignals;
    case 246:
        return !s.mRunning;
    case 298:
        return s.mLoaded && !s.mRunning;
    case kCommandOperatingPoint:
        // Analog nodes or logic is enough here, so a purely logic circuit can run it. The
        // parameters dialog 518 is stricter: it needs analog nodes and no mRelax.
        return commands_RunRule(s, kAnalysisOperatingPoint,
                                s.mLoaded && (s.mAnalogNodes || s.mLogic));
    case 518:
        return commands_SetUpRule(s, analysable && !s.mRelax);
    case kCommandDc:
        // The run needs a sweep to be defined, while the dialog of 292 does not, so the dialog can
        // still be opened for a circuit that has none yet.
        return commands_RunRule(s, kAnalysisDc, analysable && s.mDcSweep);
    case 292:
        return commands_SetUpRule(s, analysable);
    case kCommandPowerup:
        // Power-up is refused as soon as the circuit contains logic, even if it also has analog
        // nodes.
        return commands_RunRule(s, kAnalysisPowerup, analysable && !s.mLogic);
    case kCommandTransient:
        return commands_RunRule(s, kAnalysisTransient, s.mLoaded && (s.mAnalogNodes || s.mLogic));
    case 279:
        return commands_SetUpRule(s, s.mLoaded && (s.mAnalogNodes || s.mLogic));
    case kCommandAc:
        // Running needs a small-signal source; the dialog of 284 shares the other conditions but
        // opens without one.
        return commands_RunRule(s, kAnalysisAc, analysable && !s.mRelax && s.mSmallSignalSource);
    case 284:
        return commands_SetUpRule(s, analysable && !s.mRelax);
    case kCommandNoise:
        // The strictest of the analyses: analog nodes, no mRelax, no logic, no entry in
        // mAmsQuantities, and an output node to measure the noise at. The dialog of 288 drops only
        // the last condition.
        return commands_RunRule(s, kAnalysisNoise,
                                analysable && !s.mRelax && !s.mLogic && !s.mQuantities &&
                                    s.mNoiseOutput);
    case 288:
        return commands_SetUpRule(s, analysable && !s.mRelax && !s.mLogic && !s.mQuantities);
    case 525:
        return s.mLoaded && !s.mEmbedded && !s.mRunning;
    case 526:
        return s.mLoaded && s.mImbalanceDevices && !s.mEmbedded && !s.mRunning;
    case 527:
        return commands_SetUpRule(s, s.mLoaded && s.mParameters);
    case kCommandMath:
        return commands_RunRule(s, kAnalysisMath, s.mLoaded && s.mMath);
    case 515:
        // A paused run can be continued from any window. Otherwise the front window tells which
        // analysis to start, and its kind must lie between kAnalysisPowerup and kAnalysisMath; the
        // range test depends on the order of those constants.
        return s.mPaused ||
               (fw && k >= kAnalysisPowerup && k <= kAnalysisMath && !s.mRunning && !s.mEmbedded);
    case 447:
        // Pausing is refused when a host embeds the kernel, but aborting is not: 296 asks only for
        // a run, paused or not.
        return s.mRunning && !s.mPaused && !s.mEmbedded;
    case 296:
        return s.mRunning;
    case 326:
    case 332:
    case 333:
        // These act on the vertical scale of analog graphs, so a window holding only logic graphs
        // does not enable them.
        return fw && s.mAnalogGraphs;
    case 329:
    case 330:
        // Height is shared out between several graphs, so it cannot be changed in single view.
        return fw && !s.mSingleView && s.mAnalogGraphs;
    case 463:
    case 464:
    case 465:
    case 466:
        // Magnetizing needs a current trace with samples and no run in progress; once it is done,
        // the commands from 467 to 471 depend on mMagnetized and remain available during a run.
        return !s.mRunning && fw && s.mTraceData;
    case 467:
    case 468:
    case 469:
    case 470:
    case 471:
        return fw && s.mMagnetized;
    case 373:
    case 371:
        return fw && s.mSelectedTrace;
    case 376:
        return fw && s.mFrontRunKind != 0;
    case 374:
        return fw && s.mSelectedTrace && s.mTraceData;
    case 372:
        return k == kAnalysisFft && s.mSelectedTrace;
    case 472:
        // Only a transient window qualifies. The current trace may come from a selected graph, so
        // mSelectedTrace is not required.
        return !s.mRunning && k == kAnalysisTransient && s.mTraceData;
    case 363:
        // A generic window is not tied to the loaded circuit, so it takes analog traces even when
        // the circuit has no analog node or none is loaded.
        return fw && (s.mAnalogNodes || k == kAnalysisGeneric);
    case 364:
        // Formulas are refused in noise windows, and elsewhere during a run; a generic window
        // accepts them at any time.
        return fw && k != kAnalysisNoise &&
               ((s.mAnalogNodes && !s.mRunning) || k == kAnalysisGeneric);
    case 365:
        return fw && (s.mVhdlSignals || s.mVerilogNodes || k == kAnalysisGeneric);
    case 366:
        // Unlike single logic traces, busses need Verilog signals: VHDL signals alone do not
        // enable this, and neither does a generic window.
        return fw && s.mVerilogNodes && k != kAnalysisGeneric;
    case 352:
        return s.mLoaded && fw;
    case 350:
    case 351:
        return s.mLoaded && fw && s.mSelectedTrace && s.mTraceData;
    case 315:
        return s.mLoaded && !s.mRunning && k >= kAnalysisPowerup && k <= kAnalysisMath;
    case 383:
        return fw && s.mAnalogGraphs;
    case 379:
    case 378:
    case 513:
    case 514:
    case 516:
    case 247:
    case 248:
    case 443:
    case 476:
    case 307:
    case 1142:
    case 452:
    case 453:
    case 459:
    case 539:
    case 300:
        // Available whatever the state, including during a run and with no circuit loaded.
        return true;
    case 377:
        return s.mLoaded && s.mMosCharacteristics;
    case 435:
        // Closing every window waits for the end of the run, whereas closing the front one through
        // 249 or 434 does not.
        return !s.mRunning && s.mFront;
    case 434:
    case 508:
    case 509:
    case 304:
    case 305:
    case 306:
        return s.mFront;
    default:
        // The help menu knows its own ids and whether each document can be opened, so document
        // commands need no case above.
        if (help_IsDocumentCommand(inId))
            return help_CanOpenDocument(inId);
        // Never enabled: 272, 517, 555 and the Monte Carlo and sweep ids, which no menu shows.
        return false;
    }
}

// The compile command of a source file by its extension.
int32_t commands_CompileCommand(const char *inPath) {
    // Maps an extension to the command that compiles it. Several extensions may share a command,
    // as .ca and .txt do with 271; the first matching row wins.
    static constexpr struct {
        const char *mExtension;
        int32_t mCommand;
    } kSources[] = {{".ckt", 270}, {".ca", 271},  {".txt", 271}, {".c", 431},
                    {".cc", 431},  {".cpp", 431}, {".cxx", 431}};
    // file_HasExtension signals a match with zero or more, so the result has to be compared with
    // zero rather than used as a truth value.
    for (const auto &source : kSources)
        if (file_HasExtension(inPath, source.mExtension) >= 0)
            return source.mCommand;
    // No compile command has the id 0, so a file with another extension enables none of them.
    return 0;
}

// Expects a document that editor_Record has recognised. It fills only the editor fields; those of
// waveform windows keep their initial values, which is what disables the waveform commands while a
// text is in front.
void commands_ReadFrontEditor(void *inFront, T_MenuState &ioState) {
    ioState.mFrontEditor = true;
    ioState.mEditorModified = editor_IsModified(inFront);
    ioState.mEditorCanUndo = editor_CanUndo(inFront);
    ioState.mEditorCanRedo = editor_CanRedo(inFront);
    ioState.mEditorSelection = editor_HasSelection(inFront);
    ioState.mEditorWritable = editor_IsWritable(inFront);
    ioState.mEditorCanPaste = editor_CanPaste(inFront);
    ioState.mEditorHasText = editor_HasText(inFront);
    ioState.mEditorCanFindAgain = editor_CanFindAgain(inFront);
    ioState.mEditorCanReplace = editor_CanReplace(inFront);
    // The entries follow the ids 454 to 458 in order, because frame_CommandState reads entry inId
    // - 454: line numbers are command 457 and so must be entry 3. Reordering these lines would put
    // the checkmarks on the wrong items.
    ioState.mEditorShows[0] = editor_QueryFlag(inFront, kSciGetViewWs);
    ioState.mEditorShows[1] = editor_QueryFlag(inFront, kSciGetViewEol);
    ioState.mEditorShows[2] = editor_QueryFlag(inFront, kSciGetIndentationGuides);
    ioState.mEditorShows[3] = editor_HasLineNumbers(inFront);
    ioState.mEditorShows[4] = editor_HasSelectionMargin(inFront);
    // When the editor gives no path, mEditorCompile keeps the 0 of the fresh snapshot and no
    // compile command is enabled.
    char path[KORVA_PATH_SIZE];
    if (editor_GetPath(inFront, path))
        ioState.mEditorCompile = commands_CompileCommand(path);
}

// F, and for a waveform window in front its kind, view and selection.
void commands_ReadFrontWindow(T_MenuState &ioState) {
    void *front = platform_GetActiveDocument();
    // Set for any document window, before its type is known, because commands such as Close and
    // Cascade need nothing more.
    ioState.mFront = front != nullptr;
    // Editors are handled first and leave at once, so mFrontKind stays zero and a text is never
    // taken for a waveform window.
    if (editor_Record(front) != nullptr) {
        commands_ReadFrontEditor(front, ioState);
        return;
    }
    if (!frame_IsAnalysisWindow(front))
        return;
    // A window without data is treated as if it were no waveform window: mFrontKind is still zero
    // at this point.
    const auto *context = static_cast<const ViewerWindowContext *>(platform_GetDocumentData(front));
    if (context == nullptr)
        return;
    int32_t kind = context->mKind;
    ioState.mFrontKind = static_cast<int16_t>(kind);
    ioState.mFrontRunKind = context->mRunKind;
    // A value of -1 means that no graph is singled out and all are shown.
    ioState.mSingleView = context->mSingleGraph != -1;
    ioState.mJumpForwards = context->mJumpForwards != 0;
    // The kind indexes the arrays of gResultLists, so it is checked against kTraceResultKinds
    // first. Outside that range both scale flags stay false and Log Abscissa is disabled.
    if (kind > 0 && kind < kTraceResultKinds) {
        ioState.mLogX = gResultLists.mLogX[kind] != 0;
        // Both the range of the data and the range on display must be strictly positive. Data from
        // 1 to 1000 shown from 0 to 1000 gives false, because the view starts at zero.
        ioState.mPositiveX = gResultLists.mXStart[kind] > 0.0 && gResultLists.mXEnd[kind] > 0.0 &&
                             context->mXFrom > 0.0 && context->mXTo > 0.0;
    }
    ioState.mShowMarkers = context->mShowMarkers != 0;
    ioState.mMagnetized = viewer_IsMagnetized() != 0;
    // The same bound again, for the lists of traces and graphs read below. A window of another
    // kind keeps its view flags but has no selection.
    if (kind <= 0 || kind >= kTraceResultKinds)
        return;
    // The trace on which single-signal commands are judged. A selected trace takes precedence over
    // a selected graph, and the first one found is kept when several are selected.
    const ViewerTrace *current = nullptr;
    for (const ViewerTrace *trace = gResultLists.mTraces[kind]; trace != nullptr;
         trace = trace->mNext)
        if ((trace->mFlags & TRACE_SELECTED) != 0) {
            ioState.mSelectedTrace = true;
            if (current == nullptr)
                current = trace;
        }
    // All graphs are visited, even once a current trace is known, since an analog graph may come
    // after the selected one.
    for (int16_t graph = 0; graph < viewer_GetGraphCount(kind); graph++) {
        int32_t flags = viewer_GetGraph(kind, graph)->mFlags;
        if ((flags & GRAPH_ANALOG) != 0)
            ioState.mAnalogGraphs = true;
        if ((flags & GRAPH_SELECTED) != 0) {
            ioState.mSelectedGraph = true;
            // A selected graph lends its first trace only when no trace is selected. If it yields
            // none, current stays null and the next selected graph is tried.
            if (current == nullptr)
                current = viewer_FirstTraceOfGraph(kind, graph);
        }
    }
    ioState.mSelectedCosmetic = cosmetic_AnySelected(kind) != 0;
    ioState.mCosmetics = cosmetic_GetFirst(kind) != nullptr;
    // Without a current trace, mCurrentForm remains -1 and mTraceData false, which disables the
    // jump, radix and magnetize commands.
    if (current != nullptr) {
        const T_KernelStream &samples = current->mSamples;
        ioState.mCurrentForm = current->mForm;
        ioState.mCurrentRadix = current->mRadix;
        // Samples are held in memory or in a file. In memory they count when the end lies beyond
        // the start; for a file, having a path is enough and its contents are not looked at.
        ioState.mTraceData =
            samples.mInMemory ? samples.mEndOfData > samples.mData : samples.mPath != nullptr;
    }
}

} // namespace

// A binary search, valid only while kCommandRows stays in ascending id order: a row inserted out
// of place could make itself or others impossible to find. The pointer returned refers to the
// constant table, so the caller must not free it.
const T_CommandRow *frame_FindCommand(int32_t inId) {
    const T_CommandRow *end = std::end(kCommandRows);
    const T_CommandRow *row = std::lower_bound(
        std::begin(kCommandRows), end, inId,
        [](const T_CommandRow &inRow, int32_t inValue) { return inRow.mId < inValue; });
    // The search stops at the first id not below the one wanted, so gaps have to be caught here:
    // 245 lands on the row of 246 and gives null. Past 1142 it returns the end, which must be
    // tested before the row is read.
    return row != end && row->mId == inId ? row : nullptr;
}

// Takes a fresh snapshot each time, starting from all zeros, so anything not filled in reads as
// false. The session and run flags and the front window come first, then what depends on a loaded
// circuit.
T_MenuState frame_CurrentMenuState() {
    T_MenuState state = {};
    // Marks that there is no current trace; commands_ReadFrontWindow replaces it only when it
    // finds one.
    state.mCurrentForm = -1;
    state.mLoaded = gSession.mLoaded != 0;
    state.mRunning = gRunState.mRunning != 0;
    state.mPaused = gSimulationPaused != 0;
    state.mEmbedded = gEmbeddedGraphicMode != 0;
    state.mLastKind = gRunState.mLastAnalysisKind;
    state.mRunningKind = gRunState.mAnalysisKind;
    commands_ReadFrontWindow(state);
    // Filled before the test for a loaded circuit, because the live-run half of rules such as 310
    // and 314 reads it without asking for mLoaded.
    for (int16_t kind = kAnalysisPowerup; kind < kTraceResultKinds; kind++)
        state.mKindGraphs[kind] = viewer_GetGraphCount(kind) > 0;
    // With no circuit loaded, everything below keeps its zero value and the circuit data is not
    // consulted.
    if (!state.mLoaded)
        return state;
    state.mAnalogNodes = gCircuit.mNodeCount > 0;
    state.mLogic = logic_CircuitHasLogic();
    state.mRelax = gCircuit.mRelax.mEnabled != 0;
    state.mStaleOperatingPoint = gCircuit.mOperatingPoint.mOutdated != 0;
    // The table may be absent, so the pointer is tested before its count; an empty table counts
    // the same as none.
    state.mQuantities =
        gCircuit.mAmsQuantities != nullptr && gCircuit.mAmsQuantities->mEntryCount > 0;
    // An empty source name is how a circuit without a DC sweep is recognised.
    state.mDcSweep = gCircuit.mDc.mName[0] != '\0';
    state.mSmallSignalSource = ac_HasSource();
    // Either side of the output is enough, so an output taken on one node only still allows the
    // noise analysis.
    state.mNoiseOutput = gCircuit.mNoise.mOutPlus > 0 || gCircuit.mNoise.mOutMinus > 0;
    state.mMath = gCircuit.mMath.mDefined != 0;
    state.mParameters = gCircuit.mParams.mCount > 0;
    state.mImbalanceDevices = KORVA_MatchingGetCount() > 0;
    state.mVerilogNodes = gLogicCounters.mVerilogSignals > 0;
    state.mVhdlSignals = gLogicCounters.mVhdlSignals > 0;
    // Needs more than two nodes as well as at least one MOS transistor.
    state.mMosCharacteristics = gCircuit.mNodeCount > 2 && KORVA_GetNumberOfMosTransistors() > 0;
    state.mSeparatePattern = gSession.mSeparatePattern != 0;
    state.mLogWritten = gSession.mLogWritten != 0;
    char path[KORVA_PATH_SIZE];
    // The path is only scratch space here: the snapshot keeps whether a file was found, not where.
    // The files are looked up again for each snapshot, so one that appears or goes shows at the
    // next update.
    for (int16_t kind = kAnalysisPowerup; kind <= kAnalysisMath; kind++)
        state.mResultFile[kind] = result_FindCircuitFile(kind, path) != 0;
    // The range also covers 548, 555 and 556, which have no file; frame_TextWindowFile answers 0
    // for them and file_Exists is then not called. Entries 231 to 242 are written, so the array
    // must reach at least that far.
    for (int32_t id = 547; id <= 558; id++)
        state.mTextFile[id - 316] = frame_TextWindowFile(id, path) && file_Exists(path);
    // Depends on the four kinds of commands_MeasurementKind lying between these two constants.
    for (int16_t kind = kAnalysisDc; kind <= kAnalysisNoise; kind++)
        state.mMeasurements[kind] = KORVA_MeasureGetCount(kind) > 0;
    return state;
}

// Enabled and checked are worked out independently, so an item may be disabled and still carry its
// checkmark.
T_CommandState frame_CommandState(const T_MenuState &inState, int32_t inId) {
    T_CommandState state = {commands_Enabled(inState, inId), false};
    if (inId == 346)
        state.mChecked = inState.mSingleView;
    // The two items act as a pair. With a waveform window in front exactly one is checked: when
    // mJumpForwards is false, 343 compares false with true and is clear, 344 compares false with
    // false and is checked. Without such a window both are clear.
    if (inId == 343 || inId == 344)
        state.mChecked = inState.mFrontKind != 0 && inState.mJumpForwards == (inId == 343);
    if (inId == 562)
        state.mChecked = inState.mShowMarkers;
    if (inId == 348)
        state.mChecked = inState.mLogX;
    // The radix codes follow the menu order: 367 stands for 1, 368 for 2, 369 for 3 and 370 for 4.
    // Renumbering the commands or the codes separately would check the wrong radix.
    if (inId >= 367 && inId <= 370)
        state.mChecked = inState.mCurrentForm == TRACE_BUS && inState.mCurrentRadix == inId - 366;
    // mEditorShows is in the order of these ids, as commands_ReadFrontEditor stores it.
    if (inId >= 454 && inId <= 458)
        state.mChecked = inState.mFrontEditor && inState.mEditorShows[inId - 454];
    return state;
}

// Gives the file behind a text window command: 1 with the path, or 0 when there is none. The
// buffer must hold KORVA_PATH_SIZE characters. It is emptied first, so it is a valid string even
// for an unknown id or with no circuit loaded. Whether the file exists is left to the caller, as
// frame_CurrentMenuState does with file_Exists.
int16_t frame_TextWindowFile(int32_t inId, char *outPath) {
    outPath[0] = '\0';
    if (!gSession.mLoaded)
        return 0;
    // These five names are kept by the session; the other reports are derived from the circuit or
    // the kind of measurement further down.
    const char *named = inId == 320   ? gSession.mNetlist
                        : inId == 319 ? gSession.mPattern
                        : inId == 318 ? gSession.mReport
                        : inId == 317 ? gSession.mOperatingPoint
                        : inId == 316 ? gSession.mLog
                                      : nullptr;
    if (named != nullptr) {
        snprintf(outPath, KORVA_PATH_SIZE, "%s", named);
        // A name the session has left empty answers 0, the same as an id without a file.
        return outPath[0] != '\0';
    }
    // Reports named after the circuit, with only the suffix differing.
    static constexpr struct {
        int32_t mId;
        const char *mSuffix;
    } kReports[] = {{557, ".act"}, {558, ".tvl"}, {547, ".nze"}, {549, ".mc"}};
    // file_BuildCircuitFileName returns 0 on success, so its result is turned round to fit the 1
    // for success of this function.
    for (const auto &report : kReports)
        if (report.mId == inId)
            return file_BuildCircuitFileName(outPath, report.mSuffix) == 0;
    // Pairs each measurement report with its analysis kind. The ids do not follow the order of the
    // kinds, so the kind cannot be computed from the id.
    static constexpr struct {
        int32_t mId;
        int16_t mKind;
    } kMeasurements[] = {{550, kAnalysisOperatingPoint},
                         {553, kAnalysisDc},
                         {551, kAnalysisTransient},
                         {552, kAnalysisAc},
                         {554, kAnalysisNoise}};
    for (const auto &measurement : kMeasurements) {
        std::string path;
        // The path is built only for the matching id. Its length must be below KORVA_PATH_SIZE,
        // not equal to it, to leave room for the terminating zero; a longer path is refused
        // instead of being cut into the name of another file.
        if (measurement.mId == inId && measure_BuildResultPath(path, measurement.mKind) &&
            path.size() < KORVA_PATH_SIZE) {
            snprintf(outPath, KORVA_PATH_SIZE, "%s", path.c_str());
            return 1;
        }
    }
    return 0;
}

// Shows the help of a menu item in the prompt bar. Items added by extensions and by the model menu
// are asked first, since their ids are not in kCommandRows, and the table serves the rest.
void frame_ShowCommandHelp(int32_t inId) {
    // Zero means that no particular item is highlighted, so a general prompt is shown.
    if (inId == 0) {
        KORVA_SetMessageInPromptBar("Select a command...");
        return;
    }
    // Each call reports whether it dealt with the id; the first that did ends the search, and the
    // table is not consulted.
    if (extension_ShowHelp(inId) || help_DescribeModelItem(inId))
        return;
    const T_CommandRow *row = frame_FindCommand(inId);
    // Unknown ids and rows with a null help text, such as 459, print nothing and leave the bar as
    // it was. The text goes through "%s" because the first argument is a format: a percent sign in
    // a help text would otherwise be read as a conversion.
    if (row != nullptr && row->mHelp != nullptr)
        KORVA_SetMessageInPromptBar("%s", row->mHelp);
}
