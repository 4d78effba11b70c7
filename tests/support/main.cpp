// Entry of every test program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {

// Loading a circuit moves into its folder, which a test may then remove: every test starts in
// the folder the program started in, whichever ran before it in the same process.
class StartFolder : public testing::EmptyTestEventListener {
  public:
    explicit StartFolder(std::string inFolder) : mFolder(std::move(inFolder)) {}
    void OnTestStart(const testing::TestInfo &) override {
        if (chdir(mFolder.c_str()) != 0)
            perror(mFolder.c_str());
    }

  private:
    std::string mFolder;
};

} // namespace

int main(int argc, char **argv) {
    // Scratch files go below the build tree, never into a /tmp that other checkouts and the
    // sanitizer build share.
    std::error_code ignored;
    std::filesystem::create_directories(KORVA_TEST_TMP_DIR, ignored);
    setenv("TEST_TMPDIR", KORVA_TEST_TMP_DIR, 1);
    setenv("TMPDIR", KORVA_TEST_TMP_DIR, 1);
    // A home of the process's own: the user library and settings below the real home are shared
    // by every test process running at once, and a unit library one of them rewrites in place
    // may be mapped by another.
    std::string home = std::string(KORVA_TEST_TMP_DIR) + "/home-" + std::to_string(getpid());
    std::filesystem::create_directories(home, ignored);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("KORVA_USERLIB");
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(
        new StartFolder(std::filesystem::current_path(ignored).string()));
    return RUN_ALL_TESTS();
}
