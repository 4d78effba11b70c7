// A Hierarchy Navigator for the start-up tests, told what to do by KORVA_TEST_NAVIGATOR:
// "exit" ends at once; "register:<ms>" registers on the bus after that many milliseconds and
// logs every message it receives (and its design argument) to KORVA_TEST_NAVIGATOR_LOG; the
// tool's end message (class 9, detail 8) makes it show the tool, close it and end. It never
// stays longer than 20 seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "nttapkp.h"

int main(int argc, char **argv) {
    const char *what = getenv("KORVA_TEST_NAVIGATOR");
    if (what == nullptr || strncmp(what, "register:", 9) != 0)
        return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(atoi(what + 9)));
    const char *logPath = getenv("KORVA_TEST_NAVIGATOR_LOG");
    FILE *log = logPath != nullptr ? fopen(logPath, "a") : nullptr;
    if (log != nullptr) {
        fprintf(log, "design %s\n", argc > 1 ? argv[1] : "");
        fflush(log);
    }
    TKAPP self = TKAppRegister_msg("Hierarchy Navigator");
    if (self == nullptr)
        return 2;
    for (int waited = 0; waited < 20000; waited += 100) {
        if (!TKAppWaitMsg(self, 100))
            continue;
        TKMSG message = TKAppPopMsg(self);
        int32_t messageClass = TKMessageGetClass(message);
        int32_t detail = TKMessageGetDetail(message);
        const char *data = TKMessageGetData(message);
        if (log != nullptr) {
            fprintf(log, "%d %d %s\n", messageClass, detail, data != nullptr ? data : "(none)");
            fflush(log);
        }
        TKMessageDestroy(message);
        if (messageClass == 9 && detail == 8) {
            TKAPP tool = TKAppFindByName("HierNav Process");
            TKBroadcastAppMsg(tool, 0, 3, nullptr);
            TKBroadcastAppMsg(tool, 0, 1, nullptr);
            break;
        }
    }
    TKAppUnregister(self);
    return 0;
}
