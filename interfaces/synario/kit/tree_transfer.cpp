/*
 * Fetches the design tree from a running Hierarchy Navigator through a fixed sequence of waits and
 * signals. GetDesignTree waits until the tree is built, checks that it belongs to the wanted
 * design, creates two events, sends the request and waits again before copying the shared memory.
 * T_Exchange holds the handles throughout, so an early return still closes what was opened.
 * Failures before the request show their own message; later ones are collected as a reason and
 * shown after the release signal.
 */
#include "tree_transfer.h"

#include <strings.h>
#include <unistd.h>
#include <vector>

#include "design_tree.h"
#include "host_startup.h"
#include "kit_build.h"
#include "kit_messages.h"
#include "kit_paths.h"
#include "platform/ipc.h"
#include "platform/paths.h"
#include "product_registry.h"

namespace {

// The Navigator builds a large tree in minutes; handing it over takes seconds.
constexpr int kTreeBuildWaitMs = 900000;
constexpr int kTreeHandOverWaitMs = 120000;

// The handles of one exchange, closed in one place whatever step ends it.
struct T_Exchange {
    // Passed to both waits, so the end of the Navigator is noticed before the time limit runs out.
    T_ProcessWatch mNavigator;
    // Opened under a fixed name, while the two events below are created here under names ending in
    // this process's id.
    T_NamedEvent *mBuilt = nullptr;
    T_NamedEvent *mReady = nullptr;
    T_NamedEvent *mReleased = nullptr;

    // An early return gets here with the later handles still null, so the close calls have to
    // accept null.
    ~T_Exchange() {
        platform_CloseNamedEvent(mReady);
        platform_CloseNamedEvent(mReleased);
        platform_EndProcessWatch(mNavigator);
        platform_CloseNamedEvent(mBuilt);
    }
};

// The Navigator's tree is the design's when its CurrentTree names the design, extension and
// letter case aside. False after the message.
bool navigatorHoldsDesign(const std::string &inDesignPath) {
    // Stays empty when the registry cannot be opened; only the cross-probe build stops for that,
    // other builds go on to the comparison.
    std::string current;
    T_Product *product = OpenProductRegistry();
    if (product != nullptr) {
        GetProductSymbol(*product, "CurrentTree", current);
        ReleaseProductRegistry(product);
    } else if (KitBuild() == KIT_BUILD_CROSSPROBE) {
        ShowError("The Hierarchy Navigator failed to set CurrentTree.");
        return false;
    }
    // With this, a CurrentTree of "/work/Top.xyz" matches the design path "/work/top".
    current = ChangeExtension(platform_NormalizeSeparators(current.c_str()), "");
    if (strcasecmp(current.c_str(), inDesignPath.c_str()) == 0)
        return true;
    ShowError("The Hierarchy Navigator is open on a different design.\nClose the Hierarchy "
              "Navigator, and restart this process.");
    return false;
}

// Creates the tool's two events; false after the message.
bool createExchangeEvents(T_Exchange &ioExchange, unsigned long inPid) {
    bool crossProbe = KitBuild() == KIT_BUILD_CROSSPROBE;
    ioExchange.mReady = platform_CreateNamedEvent(TreeExchangeName(kTreeReadyEvent, inPid));
    if (ioExchange.mReady == nullptr) {
        ShowError(crossProbe ? "Unable to create events for getting the tree from the Hierarchy "
                               "Navigator."
                             : "Unable to create event for Hierarchy Navigator.");
        return false;
    }
    // If this fails, mReady already exists and is closed by the destructor of T_Exchange.
    ioExchange.mReleased = platform_CreateNamedEvent(TreeExchangeName(kTreeReleasedEvent, inPid));
    if (ioExchange.mReleased == nullptr) {
        ShowError(crossProbe ? "Unable to create events for getting the tree from the Hierarchy "
                               "Navigator."
                             : "Unable to create event for netlist process.");
        return false;
    }
    return true;
}

// Copies the tree the Navigator laid out; "" when it is loaded, else the reason.
std::string copyTree(unsigned long inPid) {
    T_SharedMemory mapping;
    if (!platform_OpenSharedMemory(TreeExchangeName(kTreeMapping, inPid), mapping))
        return "Failed to open the tree file mapping.";
    // The image is a private copy, which is why the mapping can be closed before the blocks are
    // loaded from it.
    std::vector<uint8_t> image;
    bool copied = platform_ReadSharedMemory(mapping, image);
    platform_CloseSharedMemory(mapping);
    std::string reason;
    if (!copied)
        reason = "Failed to map view of the tree file.";
    else
        LoadDesignTreeImage(image.data(), image.size(), reason);
    return reason;
}

} // namespace

// For process 4711, kTreeReadyEvent gives "DIO.HierNav.Event.Nav.4711", so two tools running at
// once do not share events.
std::string TreeExchangeName(const char *inName, unsigned long inPid) {
    return inName + std::to_string(inPid);
}

bool GetDesignTree(const std::string &inDesignPath) {
    T_Exchange exchange;
    if (!platform_WatchProcess(gHostState.mNavigatorPid, exchange.mNavigator) ||
        (exchange.mBuilt = platform_OpenNamedEvent(kTreeBuiltEvent)) == nullptr) {
        ShowError("Unable to communicate with the Hierarchy Navigator.");
        return false;
    }
    switch (
        platform_WaitNamedEvent(exchange.mBuilt, &exchange.mNavigator, kTreeBuildWaitMs, true)) {
    case EVENT_PROCESS_ENDED:
        ShowError("The Hierarchy Navigator died while we were waiting for the tree to build.");
        return false;
    case EVENT_TIMED_OUT:
        // The missing blank is the environment's own text.
        ShowError("Timed out waiting for the Hierarchy Navigatorto build the tree.");
        return false;
    case EVENT_SIGNALLED:
        break;
    }
    if (!navigatorHoldsDesign(inDesignPath))
        return false;
    auto pid = static_cast<unsigned long>(getpid());
    // Both events must exist before the request goes out, because the Navigator learns only the
    // process id and has to find them by name.
    if (!createExchangeEvents(exchange, pid))
        return false;
    NotifyNavigator(kNavigatorTreeRequest, std::to_string(pid).c_str());

    std::string reason;
    switch (platform_WaitNamedEvent(exchange.mReady, &exchange.mNavigator, kTreeHandOverWaitMs,
                                    false)) {
    case EVENT_PROCESS_ENDED:
        reason = "The Hierarchy Navigator died while we were waiting for the tree.";
        break;
    case EVENT_TIMED_OUT:
        reason = "Timed out waiting for the tree.";
        break;
    case EVENT_SIGNALLED:
        reason = copyTree(pid);
        break;
    }
    // The Navigator waits for this whatever became of the copy.
    platform_SignalNamedEvent(exchange.mReleased);
    // Shown after the release, so the Navigator is not kept waiting while the user reads the
    // message.
    if (!reason.empty()) {
        ShowError("Failed to get the design hierarchy from the Hierarchy Navigator.\n" + reason);
        return false;
    }
    return true;
}
