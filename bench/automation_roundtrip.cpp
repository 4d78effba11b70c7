// Round trips of automation calls against the same trips to a bare echo server, for
// bench/automation_roundtrip.sh: prints the seconds of inCalls GetVersion calls through the
// client library to the running korva_ole, then of as many frames echoed on a Unix-domain
// socket of the same kind.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "hosts/automation/calls.h"
#include "hosts/automation/methods.h"
#include "hosts/automation/wire.h"
#include "korva/automation.h"

namespace {

double seconds(std::chrono::steady_clock::time_point inStart) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inStart).count();
}

// The echo server answers each frame with the frame, as the simulator answers each call.
void echo(int inListening) {
    int connection = accept(inListening, nullptr, nullptr);
    std::string frame;
    while (automation_ReceiveFrame(connection, frame) && automation_SendFrame(connection, frame)) {
    }
    close(connection);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: korva_automation_roundtrip <calls> <scratch dir>\n");
        return 1;
    }
    int calls = atoi(argv[1]);
    char reason[512];
    KorvaAutomation *client = KorvaAutomation_Connect(reason, sizeof reason);
    if (client == nullptr) {
        fprintf(stderr, "korva_automation_roundtrip: %s\n", reason);
        return 1;
    }
    double version = 0.0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; i++)
        if (KorvaAutomation_GetVersion(client, &version) != KORVA_AUTOMATION_S_OK) {
            fprintf(stderr, "korva_automation_roundtrip: GetVersion failed\n");
            return 1;
        }
    double automation = seconds(start);
    KorvaAutomation_Disconnect(client);

    std::string path = std::string(argv[2]) + "/echo";
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listening, 1) != 0) {
        perror("korva_automation_roundtrip: echo server");
        return 1;
    }
    std::thread server(echo, listening);
    int connection = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(connection, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        perror("korva_automation_roundtrip: echo client");
        return 1;
    }
    // The same request the client library sends for GetVersion.
    KorvaAutomationValue values[2] = {automation_OutputValue(&version), {}};
    std::string request = automation_CallRequest(*automation_FindMethod("GetVersion"), values);
    std::string reply;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; i++)
        if (!automation_SendFrame(connection, request) ||
            !automation_ReceiveFrame(connection, reply)) {
            fprintf(stderr, "korva_automation_roundtrip: echo failed\n");
            return 1;
        }
    double bare = seconds(start);
    close(connection);
    server.join();
    close(listening);
    printf("%.6f %.6f\n", automation, bare);
    return 0;
}
