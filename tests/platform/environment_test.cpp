/*
 * Checks which environment values are masked before they are shown, first name by name through
 * platform_ShownEnvironmentValue and then in the whole sorted listing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/environment.h"

namespace {

TEST(Environment, ValuesOfNamesThatSuggestSecretsAreMasked) {
    // KEY counts in either case, alone or after an underscore, but not as the start of a longer
    // word: API_KEY and key are masked, KEYBOARD_LAYOUT and KEYS are not.
    const struct {
        const char *mName;
        bool mMasked;
    } cases[] = {
        {"GITHUB_TOKEN", true},
        {"aws_secret_access_key", true},
        {"DB_PASSWORD", true},
        {"PASSWD", true},
        {"GOOGLE_CREDENTIALS", true},
        {"API_KEY", true},
        {"key", true},
        {"KEYBOARD_LAYOUT", false},
        {"HOME", false},
        {"KORVA_USERLIB", false},
        {"PATH", false},
        {"KEYS", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform_ShownEnvironmentValue(c.mName, "value"),
                  c.mMasked ? "********" : "value")
            << c.mName;
}

TEST(Environment, ListingIsSortedAndMasked) {
    setenv("KORVA_ENV_TEST_TOKEN", "hidden", 1);
    setenv("KORVA_ENV_TEST_PLAIN", "shown", 1);
    auto entries = platform_ListEnvironment();
    bool token = false;
    bool plain = false;
    for (size_t i = 0; i < entries.size(); i++) {
        // The comparison is strict, so a name listed twice fails as well.
        if (i > 0) {
            EXPECT_LT(entries[i - 1].first, entries[i].first);
        }
        // Where either entry lands depends on the surrounding environment, so the flags gather
        // over the whole list.
        token = token || entries[i] == std::pair<std::string, std::string>("KORVA_ENV_TEST_TOKEN",
                                                                           "********");
        plain = plain ||
                entries[i] == std::pair<std::string, std::string>("KORVA_ENV_TEST_PLAIN", "shown");
    }
    EXPECT_TRUE(token && plain);
}

} // namespace
