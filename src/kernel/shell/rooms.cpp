// Start-up of the kernel's rooms: the shell, at the top, has each room register with the rooms
// below it what those call up to it (kernel/README.md gives their order).
#include "kernel/compiled/hdlunit.h"
#include "kernel/core/editors.h"
#include "kernel/core/model.h"
#include "kernel/core/params.h"
#include "kernel/core/process.h"
#include "kernel/core/report.h"
#include "kernel/core/text.h"
#include "kernel/core/ui.h"
#include "kernel/devices/family.h"
#include "kernel/logic/delta.h"
#include "kernel/logic/signal.h"
#include "kernel/netlist/families.h"
#include "kernel/netlist/library.h"
#include "kernel/results/erc.h"
#include "kernel/results/output.h"
#include "kernel/results/toggle.h"
#include "kernel/results/traces.h"
#include "kernel/shell/dialog.h"
#include "kernel/shell/dispatch.h"
#include "kernel/shell/editor.h"
#include "kernel/shell/frame.h"
#include "kernel/shell/hooks.h"
#include "kernel/shell/menubar.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "kernel/shell/tcl.h"
#include "kernel/shell/toolbar.h"
#include "kernel/shell/viewerdialogs.h"
#include "kernel/solver/mcreport.h"
#include "kernel/solver/montecarlo.h"
#include "kernel/solver/opwindow.h"
#include "kernel/solver/solver.h"
#include "kernel/solver/transient.h"
#include "kernel/viewer/magnetize.h"
#include "kernel/viewer/rundisplay.h"
#include "sparse/sparse.h"

// Runs as the library loads, before any entry. Nothing calls into this file: programs linking
// the static kernel ask for the name (src/kernel/CMakeLists.txt) to bring it in.
extern "C" const bool korva_RoomsRegistered = [] {
    // The lowest room first: a new circuit frees the records of the highest first.
    netlist_RegisterCircuitTables();
    // Each call only enters a room's tables in the list; moving a line changes the order in which
    // a circuit is taken apart.
    compiled_RegisterCircuitTables();
    logic_RegisterCircuitTables();
    results_RegisterCircuitTables();
    solver_RegisterCircuitTables();
    viewer_RegisterCircuitTables();
    // Registered last, these tables are the first to be freed, and those of the netlist,
    // registered first, are the last.
    magnetize_RegisterCircuitTables();
    // The trace code lies below the viewer and does not call it by name, so the release of a trace
    // reaches the magnetized cursor through this pointer.
    traces_SetReleaseObserver(magnetize_ReleaseTrace);
    // The matrix library takes its test of circuit quantities from the solver by pointer too.
    sparse_SetCircuitQuantityTest(solver_IsQuantityUnknown);
    param_SetMonteCarloValue(mc_ParameterValue);
    output_RegisterFormulaReferences();
    // Compiling and matching come as a pair from the Tcl side: replace both or neither.
    text_SetWildcardMatcher(tcl_CompileWildcard, tcl_MatchWildcard);
    // The members are named here, and C++ wants them in the order of their declaration. One left
    // out still compiles and gets its default, a null pointer unless the struct says otherwise, so
    // a new service needs its line here as well.
    viewer_SetRunDisplayServices({.mBeginOperatingPointWindow = opwindow_Begin,
                                  .mTransientReachedEnd = transient_ReachedEnd,
                                  .mShowRunReport = mc_ShowRunReport});
    // One call sets both observers although they live in different rooms: the toggle count in the
    // results, the progress display in the viewer.
    logic_SetObservers(toggle_NoteSignalChange, viewer_ShowLogicProgress);
    // Waiting for a process gets the paint pump, not the frame_PumpOneMessage that the user
    // interface services receive below.
    process_SetWaitPump(frame_PumpPaintMessages);
    report_SetPromptBar(frame_SetPromptBarText);
    report_SetErrorDialog(viewer_ShowErrorDialog);
    editors_SetServices({.mOpenFile = editor_OpenFile,
                         .mFindByPath = editor_FindByPath,
                         .mIsModified = editor_IsModified,
                         .mSave = editor_Save,
                         .mRevert = editor_Revert,
                         .mGetFirstVisibleLine = editor_GetFirstVisibleLine,
                         .mScrollLines = editor_ScrollLines,
                         .mCloseByPath = editor_CloseByPath,
                         .mSetTextFont = editor_SetTextFont});
    // For loading, the rooms below get session_LoadCircuit and not session_OpenCircuit, which
    // would close the child windows, open editors and ask about a missing pattern file.
    ui_SetServices({.mPumpOneMessage = frame_PumpOneMessage,
                    .mSetPromptBarText = frame_SetPromptBarText,
                    .mGetPromptBarText = frame_GetPromptBarText,
                    .mSetProgress = frame_SetProgress,
                    .mUpdateMenus = frame_UpdateMenus,
                    .mDispatchCommand = frame_DispatchCommand,
                    .mCreateAnalysisWindow = frame_CreateAnalysisWindow,
                    .mCreateOperatingPointWindow = frame_CreateOperatingPointWindow,
                    .mIsAnalysisWindow = frame_IsAnalysisWindow,
                    .mFindAnalysisWindow = frame_FindAnalysisWindow,
                    .mShowResultWindow = frame_ShowResultWindow,
                    .mInvalidateAnalysisWindows = frame_InvalidateAnalysisWindows,
                    .mSelectFontIntoAnalysisWindows = frame_SelectFontIntoAnalysisWindows,
                    .mShowTimestepProblem = transient_ShowTimestepProblem,
                    .mRunHook = hook_Run,
                    .mLoadCircuit = session_LoadCircuit,
                    .mAskTextString = viewer_AskTextString,
                    .mIsMouseButtonHeld = frame_IsMouseButtonHeld,
                    .mShowAnalogSignalMenu = viewer_ShowAnalogSignalMenu,
                    .mShowAnalogGraphMenu = viewer_ShowAnalogGraphMenu,
                    .mShowLogicGraphMenu = viewer_ShowLogicGraphMenu});
    // Filled by position, unlike the lists above: the three functions must stand in the order of
    // the struct's members.
    model_SetServices({device_FindTrapValue, device_TryOnModel, library_LoadModel});
    // The value itself tells nothing; the constant exists so that its initializer makes the calls
    // above.
    return true;
}();
