// korva_ole: the simulator a user starts interactively, and the automation server through
// which other programs drive it. With "-RegServer" or "-UnregServer" ending its command line
// it only registers or unregisters its class (no kernel starts); otherwise it serves the
// automation socket and hands the whole command line to the kernel's interactive entry.
#include <cstdio>
#include <string>

#include "hosts/automation/registration.h"
#include "hosts/ole/command_line.h"
#include "hosts/ole/server.h"
#include "korva_api.h"
#include "platform/library.h"
#include "platform/process.h"

int main(int argc, char **argv) {
    std::string line = platform_JoinCommandLine(argc, argv);
    switch (ole_RegistrationWord(line)) {
    case OLE_UNREGISTER:
        registration_Unregister();
        return 0;
    case OLE_REGISTER: {
        std::string reason;
        if (registration_Register(platform_GetModulePath(nullptr), reason))
            return 0;
        fprintf(stderr, "korva_ole: registration failed: %s\n", reason.c_str());
        return 1;
    }
    case OLE_SERVE:
        break;
    }
    std::string reason;
    // The simulator still runs for its user when it cannot serve clients.
    if (!automation_StartServer(reason))
        fprintf(stderr, "korva_ole: automation is off: %s\n", reason.c_str());
    return KORVA_RunInteractive(line.data());
}
