// What the host programs of the GUI tests share: they embed the kernel with its windows, which
// their own GLib loop carries, for a user of their own in a scratch directory.
#pragma once

#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "korva/shell.h"

namespace host {

// The scratch directory, named by newUser.
inline std::string gDirectory;

[[noreturn]] inline void fail(const std::string &inWhat) {
    fprintf(stderr, "FAIL: %s\n", inWhat.c_str());
    exit(1);
}

// Writes a file below the scratch directory.
inline void write(const std::string &inName, const std::string &inText) {
    std::ofstream(gDirectory + "/" + inName, std::ios::binary) << inText;
}

// The output of a command run by the shell.
inline std::string run(const std::string &inCommand) {
    std::string output;
    if (FILE *pipe = popen(inCommand.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// The host's loop turns until the condition holds, 30 s at most.
inline void pumpUntil(const std::string &inWhat, const std::function<bool()> &inCondition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > end)
            fail(inWhat);
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(10000);
    }
}

// The scratch directory emptied for a user of its own who chose a dialect and shows no tips.
inline void newUser(const std::string &inDirectory) {
    gDirectory = inDirectory;
    run("rm -rf '" + gDirectory + "' && mkdir -p '" + gDirectory + "/config' '" + gDirectory +
        "/home'");
    setenv("KORVA_CONFIG_DIR", (gDirectory + "/config").c_str(), 1);
    setenv("HOME", (gDirectory + "/home").c_str(), 1);
    write("config/registry.ini", "[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\Spice]\n"
                                 "Flavor=dword:4\n"
                                 "[HKEY_CURRENT_USER\\Software\\Tarsel\\Korva 5.5\\Tips]\n"
                                 "Show=dword:0\n");
}

// The kernel embedded with its windows, once its main window is there: the context to finalize.
inline void *startKernel() {
    void *context = KORVA_InitPraxo(1);
    if (context == nullptr)
        fail("no embedded context");
    pumpUntil("no main window", [] {
        int32_t main = 0;
        return KORVA_GetViewerWindow(&main) == 0 && main != 0;
    });
    return context;
}

} // namespace host
