// Entry of every test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char **argv) {
    // Scratch files go below the build tree, never into a /tmp that other checkouts and the
    // sanitizer build share.
    std::error_code ignored;
    std::filesystem::create_directories(KORVA_TEST_TMP_DIR, ignored);
    setenv("TEST_TMPDIR", KORVA_TEST_TMP_DIR, 1);
    setenv("TMPDIR", KORVA_TEST_TMP_DIR, 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
