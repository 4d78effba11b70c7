// A Hierarchy Navigator for the tests, told what to do by its environment:
//   KORVA_TEST_NAVIGATOR        "register:<ms>": registers on the bus after that many
//                               milliseconds (anything else: ends at once with code 3)
//   KORVA_TEST_NAVIGATOR_LOG    a file that gets its design argument and every message
//   KORVA_TEST_NAVIGATOR_TREE   a tree description (tree_fixture.h) it serves, or
//   KORVA_TEST_NAVIGATOR_IMAGE  a file whose bytes it serves as the tree, as they are
//   KORVA_TEST_NAVIGATOR_CURRENT  the CurrentTree it sets, in place of the design named
//   KORVA_TEST_NAVIGATOR_FAULT  "die-while-building": ends 300 ms after the design is named,
//                               the tree never built; "die-on-request": ends on the request
// As the environment's Navigator: the design a tool names (class 9, detail 6) becomes the
// product's CurrentTree and the tree is built (its event signalled); a tree request (detail 13
// with the tool's process id) is served in the tool's shared memory between its two events;
// the tool's end (detail 8) makes it show the tool, close it and end. It never stays longer
// than 20 seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nttapkp.h"
#include "platform/ipc.h"
#include "platform/profile.h"
#include "product_registry.h"
#include "tree_fixture.h"
#include "tree_transfer.h"

namespace {

constexpr int kLifetimeMs = 20000;
constexpr int kLookMs = 100;

FILE *sLog = nullptr;

void logLine(const std::string &inText) {
    if (sLog == nullptr)
        return;
    fprintf(sLog, "%s\n", inText.c_str());
    fflush(sLog);
}

std::string environment(const char *inName) {
    const char *value = getenv(inName);
    return value != nullptr ? value : "";
}

bool fault(const char *inName) {
    return environment("KORVA_TEST_NAVIGATOR_FAULT") == inName;
}

// The tree to serve; false after a message when it cannot be made.
bool loadTree(std::vector<uint8_t> &outImage) {
    std::string image = environment("KORVA_TEST_NAVIGATOR_IMAGE");
    std::string description = environment("KORVA_TEST_NAVIGATOR_TREE");
    std::string path = image.empty() ? description : image;
    if (path.empty())
        return true;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        fprintf(stderr, "HierNav: cannot read '%s'\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (!image.empty()) {
        std::string bytes = text.str();
        outImage.assign(bytes.begin(), bytes.end());
        return true;
    }
    try {
        outImage = BuildTreeImage(text.str());
    } catch (const TreeFixtureError &error) {
        fprintf(stderr, "HierNav: %s: %s\n", path.c_str(), error.what());
        return false;
    }
    return true;
}

void setCurrentTree(const std::string &inDesignPath) {
    std::string current = environment("KORVA_TEST_NAVIGATOR_CURRENT");
    if (current.empty())
        current = inDesignPath + ".sch";
    T_Product *product = OpenProductRegistry();
    if (product == nullptr)
        return;
    std::string section = "DIOEDA\\Products\\" + ProductName(*product) + "\\symbols";
    ReleaseProductRegistry(product);
    platform_WriteProfileString(section.c_str(), "CurrentTree", current.c_str(),
                                kProductRegistryFile);
}

// Lays the tree out for the tool and waits until the tool has copied it.
void serveTree(const std::vector<uint8_t> &inImage, const char *inPidText) {
    unsigned long pid = strtoul(inPidText != nullptr ? inPidText : "0", nullptr, 10);
    T_NamedEvent *ready = platform_OpenNamedEvent(TreeExchangeName(kTreeReadyEvent, pid));
    T_NamedEvent *released = platform_OpenNamedEvent(TreeExchangeName(kTreeReleasedEvent, pid));
    T_SharedMemory mapping;
    if (ready != nullptr && released != nullptr &&
        platform_CreateSharedMemory(TreeExchangeName(kTreeMapping, pid), inImage.data(),
                                    inImage.size(), mapping)) {
        platform_SignalNamedEvent(ready);
        bool copied =
            platform_WaitNamedEvent(released, nullptr, kLifetimeMs, false) == EVENT_SIGNALLED;
        logLine(copied ? "released" : "never released");
    }
    platform_CloseSharedMemory(mapping);
    platform_CloseNamedEvent(ready);
    platform_CloseNamedEvent(released);
}

} // namespace

int main(int argc, char **argv) {
    std::string what = environment("KORVA_TEST_NAVIGATOR");
    if (what.compare(0, 9, "register:") != 0)
        return 3;
    std::vector<uint8_t> image;
    if (!loadTree(image))
        return 5;
    std::this_thread::sleep_for(std::chrono::milliseconds(atoi(what.c_str() + 9)));
    std::string logPath = environment("KORVA_TEST_NAVIGATOR_LOG");
    sLog = logPath.empty() ? nullptr : fopen(logPath.c_str(), "a");
    logLine(std::string("design ") + (argc > 1 ? argv[1] : ""));
    T_NamedEvent *built = platform_CreateNamedEvent(kTreeBuiltEvent);
    TKAPP self = TKAppRegister_msg("Hierarchy Navigator");
    if (self == nullptr || built == nullptr)
        return 2;
    auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    int dieAtMs = kLifetimeMs;
    bool finished = false;
    while (!finished && elapsedMs() < dieAtMs) {
        if (!TKAppWaitMsg(self, kLookMs))
            continue;
        TKMSG message = TKAppPopMsg(self);
        int32_t messageClass = TKMessageGetClass(message);
        int32_t detail = TKMessageGetDetail(message);
        const char *data = TKMessageGetData(message);
        logLine(std::to_string(messageClass) + " " + std::to_string(detail) + " " +
                (data != nullptr ? data : "(none)"));
        if (messageClass == 9 && detail == kNavigatorDesignNamed) {
            setCurrentTree(data != nullptr ? data : "");
            if (fault("die-while-building"))
                dieAtMs = static_cast<int>(elapsedMs()) + 300;
            else
                platform_SignalNamedEvent(built);
        } else if (messageClass == 9 && detail == kNavigatorTreeRequest) {
            if (fault("die-on-request"))
                finished = true;
            else
                serveTree(image, data);
        } else if (messageClass == 9 && detail == kNavigatorToolFinished) {
            TKAPP tool = TKAppFindByName("HierNav Process");
            TKBroadcastAppMsg(tool, 0, 3, nullptr);
            TKBroadcastAppMsg(tool, 0, 1, nullptr);
            finished = true;
        }
        TKMessageDestroy(message);
    }
    // A Navigator that dies leaves its objects behind; this one cleans up all the same.
    TKAppUnregister(self);
    platform_CloseNamedEvent(built);
    return 0;
}
