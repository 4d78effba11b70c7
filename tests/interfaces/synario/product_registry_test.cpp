/*
 * Checks how a product is chosen and opened from the registry file, and how its paths, strings and
 * symbols are looked up, expanded and derived from one another. Each test that needs a registry
 * builds a KitEnvironment, writes the file into it and reads through an open product or through
 * the Default functions, which need none. One product can be open at a time and its opens are
 * counted, so each successful open here is paired with a release.
 */
#include "product_registry.h"

#include <gtest/gtest.h>

#include "captured.h"
#include "kit_fixture.h"
#include "kit_messages.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

// Opens, looks up and releases in one go, so that no open product is left to block a later test.
// The lookup's result is ignored: a path that isn't found comes back as "".
std::string pathOf(const char *inName) {
    std::string value;
    T_Product *product = OpenProductRegistry();
    EXPECT_NE(product, nullptr);
    if (product != nullptr) {
        GetProductPath(*product, inName, value);
        ReleaseProductRegistry(product);
    }
    return value;
}

TEST(ProductRegistry, OpensTheFirstListedProductWithoutAUsableDefault) {
    // One default is empty, the other names a product that isn't listed; both lead to the first
    // product in the list.
    for (const char *defaultName : {"", "K"}) {
        KitEnvironment environment;
        writeFile(environment.path("ECS_Registry.ini"),
                  std::string("[Settings]\nDefaultProduct=") + defaultName +
                      "\n[DIOEDA\\Products]\nSecond=A product\nThird=x\n");
        T_Product *product = OpenProductRegistry();
        ASSERT_NE(product, nullptr) << defaultName;
        EXPECT_EQ(ProductName(*product), "Second");
        EXPECT_EQ(ProductDescription(*product), "A product");
        ReleaseProductRegistry(product);
        std::string written;
        // Opening has a lasting effect: the product chosen is written back to the file as the new
        // default.
        ASSERT_TRUE(platform_IniLookup(environment.path("ECS_Registry.ini"), "Settings",
                                       "DefaultProduct", written));
        EXPECT_EQ(written, "Second");
        // The default is now named: the same product opens by it.
        product = OpenProduct("THIRD");
        ASSERT_NE(product, nullptr);
        // Names match without case, and a description of just "x" counts as none.
        EXPECT_EQ(ProductDescription(*product), "Third (product has no description)");
        ReleaseProductRegistry(product);
    }
}

TEST(ProductRegistry, ExpandsEnvironmentVariablesInValues) {
    ScopedEnv windir("WINDIR", std::string("C:\\W"));
    ScopedEnv foo("FOO", std::nullopt);
    // An unset variable gives "No" and its name, "%%" gives one percent sign, and a percent sign
    // without a partner stays as it is.
    const struct {
        const char *mText;
        const char *mExpanded;
    } cases[] = {
        {"%WINDIR%\\x", "C:\\W\\x"}, {"%FOO%\\x", "NoFOO\\x"}, {"50%% of %WINDIR%", "50% of C:\\W"},
        {"ends in %", "ends in %"},  {"a%b", "a%b"},           {"", ""}};
    for (const auto &test : cases)
        EXPECT_EQ(ExpandEnvironmentVariables(test.mText), test.mExpanded) << test.mText;

    KitEnvironment environment;
    environment.writeRegistry("Lib=%FOO%\\x\n", "Win=%WINDIR%\\x\n");
    EXPECT_EQ(pathOf("Lib"), "NoFOO\\x");
    EXPECT_EQ(DefaultProductString("win"), "C:\\W\\x");
}

TEST(ProductRegistry, DerivesPathsFromTheBinDirectory) {
    KitEnvironment environment;
    // With no other entries, everything comes from Bin. Its backslashes decide the separator, and
    // the one at its end is not doubled: "C:\P\" gives "C:\P\CONFIG".
    environment.writeRegistry("Bin=C:\\P\\\n");
    EXPECT_EQ(pathOf("Config"), "C:\\P\\CONFIG");
    EXPECT_EQ(pathOf("Root"), "C:\\P\\");
    EXPECT_EQ(pathOf("ABEL5DEV"), "C:\\P\\LIB5");

    // An entry of its own wins over a derived path, as for Examples. ABEL5DEV follows Root rather
    // than Bin once Root is given, hence "/r/LIB5".
    environment.writeRegistry("Bin=/opt/p\nExamples=/ex\nRoot=/r\n");
    EXPECT_EQ(pathOf("Config"), "/opt/p/CONFIG");
    EXPECT_EQ(pathOf("Examples"), "/ex");
    EXPECT_EQ(pathOf("Tutorial"), "/opt/p/TUTORIAL");
    EXPECT_EQ(pathOf("ABEL5DEV"), "/r/LIB5");

    // An empty Bin gives nothing to derive from, and the root directory loses its final slash.
    environment.writeRegistry("Bin=\nRoot=/r/\n");
    EXPECT_EQ(pathOf("Config"), "");
    EXPECT_EQ(GetRootDirectory(), "/r");
}

TEST(ProductRegistry, LooksUpTheLastLineOfARepeatedNameAndStringsFallBackToPaths) {
    KitEnvironment environment;
    environment.writeRegistry("Bin=/b\nLIBS=/first\nLibs=/second\n", "Name = text\nBare\n",
                              "CurrentTree=/d/x.sch\n");
    T_Product *product = OpenProductRegistry();
    ASSERT_NE(product, nullptr);
    std::string value;
    EXPECT_TRUE(GetProductPath(*product, "libs", value));
    EXPECT_EQ(value, "/second");
    EXPECT_TRUE(GetProductString(*product, "NAME", value));
    EXPECT_EQ(value, "text");
    // A line without "=" is found, with an empty value.
    EXPECT_TRUE(GetProductString(*product, "Bare", value));
    EXPECT_EQ(value, "");
    // Strings fall back to the paths, but symbols don't, and paths don't fall back to strings. A
    // failed lookup also clears the value left by the one before.
    EXPECT_TRUE(GetProductString(*product, "Bin", value));
    EXPECT_EQ(value, "/b");
    EXPECT_FALSE(GetProductSymbol(*product, "Bin", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(GetProductPath(*product, "Name", value));
    ReleaseProductRegistry(product);
    EXPECT_EQ(DefaultProductSymbol("currenttree"), "/d/x.sch");
}

TEST(ProductRegistry, OneProductIsOpenAtATime) {
    KitEnvironment environment;
    writeFile(environment.path("ECS_Registry.ini"), "[DIOEDA\\Products]\nA=first\nB=second\n");
    T_Product *a = OpenProduct("A");
    ASSERT_NE(a, nullptr);
    // While A is open, another name gets null, whether it is listed or not.
    EXPECT_EQ(OpenProduct("B"), nullptr);
    EXPECT_EQ(OpenProduct("C"), nullptr);
    // The same product under any case returns the same pointer and counts as one more open, so
    // with the call below three releases are due.
    EXPECT_EQ(OpenProduct("a"), a);
    EXPECT_EQ(OpenProductRegistry(), a);
    ReleaseProductRegistry(a);
    ReleaseProductRegistry(a);
    // Two of three releases are done, so A still holds the registry.
    EXPECT_EQ(OpenProduct("B"), nullptr);
    ReleaseProductRegistry(a);
    // Closed now: B opens.
    T_Product *b = OpenProduct("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ProductName(*b), "B");
    ReleaseProductRegistry(b);
}

TEST(ProductRegistry, WithoutAProductSaysSoAndMarksTheRunFailed) {
    KitEnvironment environment;
    auto [out, err] = captured([] { EXPECT_EQ(OpenProductRegistry(), nullptr); });
    EXPECT_EQ(err, "Cohesion HDS: Error: Cohesion products not registered with system.\n");
    EXPECT_EQ(RunFailedMark(), 1);
    captured([] {
        // Without a product these give empty texts, so callers need no null check of their own.
        EXPECT_EQ(GetRootDirectory(), "");
        EXPECT_EQ(DefaultProductSymbol("CurrentTree"), "");
    });
}

TEST(ProductRegistry, RootDirectoryIsTheProgramsWithoutARoot) {
    KitEnvironment environment;
    // The product has neither Bin nor Root, so the directory of the running program stands in for
    // the root.
    environment.writeRegistry("Other=/o\n");
    EXPECT_EQ(GetRootDirectory(), platform_ParentDir(platform_GetModulePath(nullptr)));
}

} // namespace
