// Cross-probing messages. Their channel is a Unix-domain socket in the user's own runtime
// directory, never a network socket; a peer of another user is refused even when the
// directory's mode would let it in.
#include "kernel/shell/crossprobe.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/core/circuit.h"
#include "kernel/core/runstate.h"
#include "kernel/core/text.h"
#include "kernel/results/logictrace.h"
#include "kernel/results/output.h"
#include "kernel/results/traceextract.h"
#include "kernel/results/traces.h"
#include "kernel/shell/resultwindows.h"
#include "kernel/shell/session.h"
#include "kernel/viewer/fit.h"
#include "kernel/viewer/redraw.h"
#include "kernel/viewer/resources.h"
#include "kernel/viewer/select.h"
#include "korva/messages.h"
#include "korva/shell.h"
#include "korva/z3av.h"
#include "platform/ipc.h"
#include "platform/registry.h"
#include "platform/windowing.h"

namespace {

// Words are separated by blanks, double quotes and "=".
std::vector<std::string> crossprobe_Words(const std::string &inText) {
    // Runs of separators give no empty words, so `network="A,B"` becomes "network" and "A,B".
    // Commas stay inside a word; crossprobe_ShowNames splits them later.
    std::vector<std::string> words;
    std::string word;
    for (char c : inText) {
        if (c == ' ' || c == '"' || c == '=') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The word after the first word equal to the key, or null.
const std::string *crossprobe_Item(const std::vector<std::string> &inWords, const char *inKey) {
    // Stopping one short of the end means a key that is the last word has no value and gives null.
    // The result points into inWords, so it holds only as long as that vector lives unchanged.
    for (size_t i = 0; i + 1 < inWords.size(); i++)
        if (inWords[i] == inKey)
            return &inWords[i + 1];
    return nullptr;
}

// Transient, small-signal and DC windows, in that order; the last open one's result.
int16_t crossprobe_ShowInWindows(const char *inName, int16_t inAdd) {
    // Stays 0 when none of the three windows is open; a closed window leaves the result of an
    // earlier one in place.
    int16_t result = 0;
    for (int16_t kind : {5, 4, 3})
        if (frame_FindAnalysisWindow(kind) != nullptr)
            result = KORVA_ShowNet(inName, kind, inAdd);
    return result;
}

// Shows the comma-separated names of a "shownet" or "showdev" text in the open result windows.
int16_t crossprobe_ShowNames(const std::string &inText) {
    // Searched in the raw text because the word splitting below drops the "=". 0 shows the net
    // alone, 1 adds it to what the window already has.
    int16_t add = inText.find("action=show") != std::string::npos ? 0 : 1;
    std::vector<std::string> words = crossprobe_Words(inText);
    const std::string *names = nullptr;
    // The first "network" or "device" that has a word after it wins; later ones are ignored.
    for (size_t i = 0; i + 1 < words.size() && names == nullptr; i++)
        if (words[i] == "network" || words[i] == "device")
            names = &words[i + 1];
    if (names == nullptr)
        return 0;
    size_t start = 0;
    // For "A,B" the first turn finds the comma at 1 and takes "A"; the second starts at 2, finds
    // no comma, takes "B" and leaves the loop.
    while (start <= names->size()) {
        size_t end = names->find(',', start);
        // Without a further comma the count is huge, and substr cuts it at the end of the text.
        std::string name = names->substr(start, end - start);
        crossprobe_ShowInWindows(name.c_str(), add);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Tells that a name list was found, not that a window could show the names.
    return 1;
}

int16_t crossprobe_LoadAndRun(const std::vector<std::string> &inWords) {
    const std::string *directory = crossprobe_Item(inWords, "pathname");
    const std::string *file = crossprobe_Item(inWords, "filename");
    if (directory == nullptr || file == nullptr)
        return 0;
    std::string path = *directory;
    // The separator is added only when missing: "/tmp" and "/tmp/" both give "/tmp/a.cir" for the
    // file "a.cir".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += *file;
    const std::string *action = crossprobe_Item(inWords, "action");
    // The order matters: the menu command runs on the new circuit, so it waits for a successful
    // load. Without an action the circuit is loaded and nothing is run.
    if (KORVA_LoadCircuit(path.c_str()) && KORVA_IsCircuitLoaded() && action != nullptr)
        KORVA_RunMenuCommand(action->c_str());
    return 1;
}

// A stream socket may deliver a message in pieces, so reading goes on until inSize bytes have
// arrived. A size of 0 succeeds without reading.
bool crossprobe_ReadAll(int inDescriptor, void *outBuffer, size_t inSize) {
    char *buffer = static_cast<char *>(outBuffer);
    while (inSize > 0) {
        ssize_t got = read(inDescriptor, buffer, inSize);
        // A signal interrupted the call before data came; nothing is lost and the read is
        // repeated.
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the peer closed its end early; a negative count here is a real error or the
        // receive time limit.
        if (got <= 0)
            return false;
        buffer += got;
        inSize -= static_cast<size_t>(got);
    }
    return true;
}

// Builds the number byte by byte, so it does not depend on the host's byte order: 53 52 41 54
// (hex) gives 0x54415253. The casts come before the shifts to keep the top byte out of a signed
// int's sign bit. On failure outValue is untouched.
bool crossprobe_ReadNumber(int inDescriptor, uint32_t *outValue) {
    unsigned char bytes[4];
    if (!crossprobe_ReadAll(inDescriptor, bytes, sizeof bytes))
        return false;
    *outValue = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

// Sends the low byte and three zeros, which is enough for the 0 or 1 that crossprobe_Dispatch
// returns.
void crossprobe_Answer(int inDescriptor, int16_t inResult) {
    unsigned char bytes[4] = {static_cast<unsigned char>(inResult), 0, 0, 0};
    ssize_t written = write(inDescriptor, bytes, sizeof bytes);
    (void)written; // a peer that left does not want the answer
}

} // namespace

// Adds one net by name without the message parsing, so a comma in the name does not split it.
int16_t KORVA_DispatchShowNet(const char *inNetName) {
    return inNetName != nullptr ? crossprobe_ShowInWindows(inNetName, 1) : 0;
}

int16_t crossprobe_Dispatch(uint32_t inTag, const char *inData, size_t inSize) {
    if (inTag != kCrossProbeTag || inData == nullptr)
        return 0;
    // The text ends at the first NUL or after inSize bytes, whichever comes first, so data without
    // a terminator is not read past its end.
    std::string text(inData, strnlen(inData, inSize));
    // The command is recognised by its first seven characters; a shorter text just compares
    // unequal.
    if (text.compare(0, 7, "shownet") == 0 || text.compare(0, 7, "showdev") == 0)
        return crossprobe_ShowNames(text);
    std::vector<std::string> words = crossprobe_Words(text);
    if (text.compare(0, 7, "command") == 0) {
        const std::string *action = crossprobe_Item(words, "action");
        if (action == nullptr)
            return 0;
        // The answer 1 means that the word was handed on; what the menu command returned is not
        // looked at.
        KORVA_RunMenuCommand(action->c_str());
        return 1;
    }
    // Both spellings are accepted and need the path items that crossprobe_LoadAndRun looks for.
    if (text.compare(0, 12, "load&command") == 0 || text.compare(0, 12, "load_command") == 0)
        return crossprobe_LoadAndRun(words);
    return 0;
}

int16_t crossprobe_ReadRegistry() {
    std::string text;
    // The key's default value is stored under the name registry exports give it.
    if (platform_RegistryRead(REGISTRY_USER, "KORVA\\CrossProbing", "@", nullptr, &text) !=
        REGISTRY_TEXT)
        return 0;
    // With its terminator the text passed on takes at most 1024 bytes; a longer one is cut.
    text = text.substr(0, 1023);
    return crossprobe_Dispatch(kCrossProbeTag, text.c_str(), text.size() + 1);
}

int crossprobe_OpenSocket() {
    std::string path;
    std::string reason;
    // Both this step and the listening one can fail, and either is reported with its reason while
    // the kernel goes on without cross-probing.
    if (!platform_CopyDataSocketPath("crossprobe", path, reason)) {
        KORVA_Error("cross-probing is off: %s\n", reason.c_str());
        return -1;
    }
    int listening = platform_ListenUserSocket(path, 8, reason);
    if (listening < 0)
        KORVA_Error("cross-probing is off: %s\n", reason.c_str());
    return listening;
}

int16_t crossprobe_ReceiveOne(int inListening) {
    // SOCK_CLOEXEC keeps the connection from being inherited by a program the kernel starts.
    int connection = accept4(inListening, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return -1;
    // A peer that stops sending must not hold the kernel's thread.
    timeval limit = {2, 0};
    // A read that gets nothing for two seconds fails, crossprobe_ReadAll then returns false and
    // crossprobe_Serve gives up without an answer.
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    int16_t result = crossprobe_Serve(connection, getuid());
    // crossprobe_Serve leaves the connection open on each of its returns, so it is closed here.
    close(connection);
    return result;
}

int16_t crossprobe_Serve(int inConnection, uid_t inOwner) {
    // The peer is checked before a single byte of its message is read.
    if (!platform_PeerIs(inConnection, inOwner))
        return 0;
    uint32_t tag = 0;
    uint32_t length = 0;
    // The tag comes before the length on the wire, and the left-to-right evaluation reads them in
    // that order. The length is checked against the maximum before memory is reserved for it.
    if (!crossprobe_ReadNumber(inConnection, &tag) ||
        !crossprobe_ReadNumber(inConnection, &length) || length > kCopyDataMaximum)
        return 0;
    std::vector<char> text(length);
    if (!crossprobe_ReadAll(inConnection, text.data(), length))
        return 0;
    // A length of 0 gives an empty text, which matches no command and is answered with 0.
    int16_t result = crossprobe_Dispatch(tag, text.data(), text.size());
    crossprobe_Answer(inConnection, result);
    return result;
}

namespace {

// These are the analysis kinds that crossprobe_ShowInWindows passes on.
constexpr int16_t kShowNetTransient = 5;
constexpr int16_t kShowNetSmallSignal = 4;
// A bus that cross-probing adds shows its value in hexadecimal.
constexpr int16_t kShowNetBusRadix = 1;

bool shownetHas(int16_t inKind, const std::string &inName) {
    return viewer_FindTrace(inKind, inName.c_str()) != nullptr;
}

// A trace of the name read from the kind's result file into a new graph.
bool shownetAddFromFile(int16_t inKind, const std::string &inName) {
    int16_t graph = -1;
    return trace_AddFromFile(inKind, inName.c_str(), &graph, 1, nullptr) != 0;
}

bool shownetAddBus(const std::string &inName) {
    int16_t graph = -1;
    return trace_AddBus(kShowNetTransient, inName.c_str(), inName.c_str(), kShowNetBusRadix,
                        &graph) != 0;
}

// What showing a net found: the trace to show and whether one was added for it.
struct T_ShowNetFind {
    // The trace's exact name, which KORVA_ShowNet looks up again to get the trace itself.
    std::string mShown;
    // Decides there whether the trace's graph is fitted or just its label selected.
    bool mAdded = false;
};

// The logic side of a transient window for a logic signal of the name; false when the name is
// none, or its trace could not be added.
bool shownetLogicSignal(const std::string &inName, T_ShowNetFind &ioFind) {
    // The name goes in as an argument to "%s", so a percent sign in it is not taken for a format.
    int32_t signal = KORVA_GetLogicNodeIndex("%s", inName.c_str());
    if (signal < 0)
        return false;
    int16_t graph = -1;
    std::string upper = text_Upper(inName);
    // An index of 0 or below means there is no analog node of that name, and the logic trace alone
    // is shown.
    if (nametable_GetIndex(&gCircuit.mAnalogNodes, "%s", upper.c_str()) <= 0) {
        if (!shownetHas(kShowNetTransient, inName)) {
            if (!trace_AddLogicSignal(inName.c_str(), signal, &graph))
                return false;
            ioFind.mAdded = true;
        }
        ioFind.mShown = inName;
        return true;
    }
    // An interface node: its logic trace and its voltage.
    if (!shownetHas(kShowNetTransient, upper) &&
        trace_AddLogicSignal(upper.c_str(), signal, &graph))
        ioFind.mAdded = true;
    std::string voltage = "V(" + upper + ")";
    if (!shownetHas(kShowNetTransient, voltage) && shownetAddFromFile(kShowNetTransient, voltage))
        ioFind.mAdded = true;
    // For an interface node "out" this is V(OUT). It is named even when it could not be added;
    // KORVA_ShowNet then finds no trace and returns 0.
    ioFind.mShown = voltage;
    return true;
}

// The logic side of a transient window: a logic signal or a bus of the name; false when the
// analog side is to be tried.
bool shownetLogicSide(const std::string &inName, T_ShowNetFind &ioFind) {
    // A logic signal in the given spelling settles the logic side. Otherwise a trace already there
    // is preferred to a new bus, and the upper-case name is tried last.
    if (KORVA_GetLogicNodeIndex("%s", inName.c_str()) >= 0)
        return shownetLogicSignal(inName, ioFind);
    if (shownetHas(kShowNetTransient, inName)) {
        ioFind.mShown = inName;
        return true;
    }
    std::string upper = text_Upper(inName);
    if (shownetAddBus(inName)) {
        ioFind = {inName, true};
        return true;
    }
    if (shownetLogicSignal(upper, ioFind))
        return true;
    if (shownetAddBus(upper)) {
        ioFind = {upper, true};
        return true;
    }
    return false;
}

// The analog side of any kind: the name, its voltage or the current of its device; false when
// nothing of it exists or can be added.
bool shownetAnalogSide(int16_t inKind, const std::string &inName, T_ShowNetFind &ioFind) {
    std::string name = text_Upper(inName);
    std::string suffix = inKind == kShowNetSmallSignal ? "DB" : "";
    std::string voltage = "V" + suffix + "(" + name + ")";
    // Both spellings are looked for among the existing traces before the result file is read, so a
    // net already shown is not added again.
    for (const std::string &existing : {name, voltage})
        if (shownetHas(inKind, existing)) {
            ioFind.mShown = existing;
            return true;
        }
    for (const std::string &candidate : {name, voltage})
        if (shownetAddFromFile(inKind, candidate)) {
            ioFind = {candidate, true};
            return true;
        }
    std::string current;
    // The empty name is excluded first because strchr also finds the terminating NUL. The first
    // letter picks the current: "r1" gives I(R1), "m1" ID(M1) and "q1" IC(Q1), or ICDB(Q1) in a
    // small-signal window.
    if (!name.empty() && strchr("IVRCLD", name[0]) != nullptr)
        current = "I" + suffix + "(" + name + ")";
    else if (!name.empty() && (name[0] == 'M' || name[0] == 'J'))
        current = "ID" + suffix + "(" + name + ")";
    else if (!name.empty() && name[0] == 'Q')
        current = "IC" + suffix + "(" + name + ")";
    if (current.empty())
        return false;
    if (shownetHas(inKind, current)) {
        ioFind.mShown = current;
        return true;
    }
    if (!shownetAddFromFile(inKind, current))
        return false;
    ioFind = {current, true};
    return true;
}

} // namespace

int16_t KORVA_ShowNet(const char *inNetName, int16_t inAnalysis, int16_t inAddShow) {
    void *window = frame_FindAnalysisWindow(inAnalysis);
    if (!gSession.mLoaded || inNetName == nullptr || window == nullptr ||
        inAnalysis == kAnalysisOperatingPoint)
        return 0;
    T_ShowNetFind find;
    // In a transient window the logic side goes first, and the analog side is tried when it finds
    // nothing.
    bool found = (inAnalysis == kShowNetTransient && shownetLogicSide(inNetName, find)) ||
                 shownetAnalogSide(inAnalysis, inNetName, find);
    if (!found)
        return 0;
    ViewerTrace *trace = viewer_FindTrace(inAnalysis, find.mShown.c_str());
    if (trace == nullptr)
        return 0;
    if (inAddShow != 0 && inAddShow != 1)
        return 0;
    // Must be given back with viewer_ReleaseWindowContext below; there is no return between the
    // null check and that call.
    ViewerWindowContext *context = viewer_GetWindowContext(window, 1);
    if (context == nullptr)
        return 0;
    if (inAddShow == 1) {
        // mSingleGraph is -1 when the window is not limited to one graph. Adding a net to a
        // limited window first brings the other traces back.
        bool left = context->mSingleGraph != -1;
        if (left) {
            context->mSingleGraph = -1;
            viewer_ShowAllTraces(inAnalysis);
        }
        if (find.mAdded) {
            viewer_FitGraphs(inAnalysis, trace->mGraph, nullptr, nullptr, nullptr);
            viewer_UnselectAll(context);
            viewer_RedrawWindow(window, context, -1);
        } else {
            // An existing trace needs a redraw only when the other graphs have just come back;
            // otherwise selecting its label is enough.
            if (left) {
                viewer_UnselectAll(context);
                viewer_RedrawWindow(window, context, -1);
            }
            viewer_SelectTraceLabel(context, find.mShown.c_str(), 1);
        }
    } else {
        context->mSingleGraph = trace->mGraph;
        // Hides the other traces of the kind and clears the flag on the one to show, which may
        // have been hidden by an earlier call.
        for (ViewerTrace *other = gResultLists.mTraces[inAnalysis]; other != nullptr;
             other = other->mNext)
            other->mFlags =
                other == trace ? other->mFlags & ~TRACE_HIDDEN : other->mFlags | TRACE_HIDDEN;
        // The trace is passed as well, unlike when adding, where just its graph is given.
        viewer_FitGraphs(inAnalysis, trace->mGraph, trace, nullptr, nullptr);
        viewer_UnselectAll(context);
        viewer_RedrawWindow(window, context, -1);
    }
    viewer_ReleaseWindowContext(context, window);
    return 1;
}
