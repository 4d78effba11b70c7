// A scratch configuration directory holding the environment's product registry, so that the
// kit's look-ups read the files a test writes.
#pragma once

#include <filesystem>
#include <string>

#include "scratch.h"

// A runtime directory of the test's own, short enough for socket names, in place of the user's.
class RuntimeDir {
public:
    RuntimeDir() : mPath(makePath()), mRuntime("XDG_RUNTIME_DIR", mPath) {}
    ~RuntimeDir() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    RuntimeDir(const RuntimeDir &) = delete;
    RuntimeDir &operator=(const RuntimeDir &) = delete;

    const std::string &path() const { return mPath; }

private:
    static std::string makePath() {
        char name[] = "/tmp/korva_rt_XXXXXX";
        if (mkdtemp(name) == nullptr)
            ADD_FAILURE() << "no runtime directory";
        return name;
    }

    std::string mPath;
    ScopedEnv mRuntime;
};

class KitEnvironment {
public:
    KitEnvironment() : mConfig("KORVA_CONFIG_DIR", mDir.path()) {}

    const ScratchDir &dir() const { return mDir; }
    std::string path(const std::string &inName) const { return mDir / inName; }

    // ECS_Registry.ini with one product "Korva" whose paths, strings and symbols sections
    // hold the lines given.
    void writeRegistry(const std::string &inPaths, const std::string &inStrings = "",
                       const std::string &inSymbols = "") const {
        writeFile(path("ECS_Registry.ini"),
                  "[Settings]\nDefaultProduct=\n[DIOEDA\\Products]\nKorva=Korva product\n"
                  "[DIOEDA\\Products\\Korva\\paths]\n" +
                      inPaths + "[DIOEDA\\Products\\Korva\\strings]\n" + inStrings +
                      "[DIOEDA\\Products\\Korva\\symbols]\n" + inSymbols);
    }

private:
    ScratchDir mDir;
    ScopedEnv mConfig;
};
