// The front-end session: its tables, the option check, and the analysis of the arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch.h"
#include "verilog_compiler/front_end/index_files.h"
#include "verilog_compiler/front_end/library_search.h"
#include "verilog_compiler/front_end/session.h"
#include "verilog_compiler/tree/tree.h"

namespace {

using Words = std::vector<std::string>;

// A session as the program makes it: the pool installed and the console catalogue.
class Session : public testing::Test {
protected:
    // The index paths are set by a free function and not by the session, so they are put back to
    // empty before and after each test; a test that points them at its scratch directory leaves
    // nothing to the next one.
    void SetUp() override {
        VERILOG_SetIndexPaths("", "");
        mSession = new V2K_Session(nullptr, nullptr, nullptr, true);
        mSession->replaceMessages(new VERILOG_ConsoleCatalogue());
    }
    void TearDown() override {
        // A test may have ended the session itself and set the pointer to null; the delete then
        // does nothing.
        delete mSession;
        VERILOG_SetIndexPaths("", "");
    }

    // The pointers refer to the characters of the given strings, so the words must stay alive and
    // unchanged as long as the result is used. A braced list written in a call lives until the end
    // of that whole expression, which is enough for the helpers below.
    static std::vector<const char *> pointers(const Words &inWords) {
        std::vector<const char *> result;
        for (const std::string &word : inWords)
            result.push_back(word.c_str());
        return result;
    }

    // Copies the texts out of the list, so that the result can be compared after the list is gone.
    static Words words(const V2K_ArgumentList &inList) {
        Words result;
        for (int i = 0; i < inList.count(); i++)
            result.emplace_back(inList.at(i));
        return result;
    }

    // The arguments start at index 0; no program name stands in front. The array of pointers is
    // gone after the call, so a test that looks at names afterwards relies on what the session has
    // kept.
    int analyse(const Words &inWords) {
        std::vector<const char *> arguments = pointers(inWords);
        return mSession->analyse(static_cast<int>(arguments.size()), arguments.data());
    }

    // What one option check gives: its result, the arguments sorted to the design and to the tool,
    // and what it printed to standard output.
    struct T_Check {
        int mResult;
        Words mDesign;
        Words mTool;
        std::string mOut;
    };

    // Both lists are local and are copied into words before they go. The capture is fetched before
    // returning, because Google Test allows one running capture of a stream at a time.
    T_Check checkArguments(const Words &inWords) {
        std::vector<const char *> arguments = pointers(inWords);
        V2K_ArgumentList design;
        V2K_ArgumentList tool;
        testing::internal::CaptureStdout();
        int result = mSession->processCommandLine(static_cast<int>(arguments.size()),
                                                  arguments.data(), &design, &tool);
        std::string out = testing::internal::GetCapturedStdout();
        return {result, words(design), words(tool), out};
    }

    // A plain pointer, so that a test can end the session before TearDown does.
    V2K_Session *mSession = nullptr;
    // As a member of the fixture, the directory is destroyed after TearDown, so its files outlast
    // the session.
    ScratchDir mDir;
};

// The allocator, the current session and its messages are reached through global getters. Ending
// the session must clear the three, or later code would reach freed objects. Setting the member to
// null keeps TearDown from deleting the session a second time.
TEST_F(Session, InstallsItsPoolUntilItEnds) {
    EXPECT_NE(V2K_GetAllocator(), nullptr);
    EXPECT_EQ(V2K_GetSession(), mSession);
    delete mSession;
    mSession = nullptr;
    EXPECT_EQ(V2K_GetAllocator(), nullptr);
    EXPECT_EQ(V2K_GetSession(), nullptr);
    EXPECT_EQ(V2K_GetMessages(), nullptr);
}

// The table is filled by the constructor, as no analysis runs first. The flags are compared as a
// whole, so an extra flag fails as much as a missing one: "$sformat" must be task, function and
// signed at once.
TEST_F(Session, SystemTasksAndFunctions) {
    struct Case {
        const char *mName;
        int32_t mWidth;
        uint32_t mFlags;
    };
    const uint32_t kSigned = V2K_SystemTaskInfo::kSigned;
    const uint32_t kTask = V2K_SystemTaskInfo::kTask;
    const uint32_t kFunction = V2K_SystemTaskInfo::kFunction;
    const Case cases[] = {
        {"$display", 0, kTask},
        {"$sync$nor$plane", 0, kTask},
        {"$setuphold", 0, kTask},
        {"$dist_exponential", 32, kSigned | kFunction},
        {"$fgets", 32, kFunction},
        {"$sformat", 32, kSigned | kTask | kFunction},
        {"$realtime", 64, kSigned | kFunction},
        {"$stime", 64, kFunction},
        {"$signed", V2K_SystemTaskInfo::kArgumentWidth, kSigned | kFunction},
        {"$discontinuity", V2K_SystemTaskInfo::kArgumentWidth, kFunction},
        {"$driver_state", 1, kFunction},
        {"$driver_strength", 6, kFunction},
    };
    for (const Case &test : cases) {
        // A missing name ends the test here, since the next lines read through the pointer.
        const V2K_SystemTaskInfo *info = mSession->findSystemTask(test.mName);
        ASSERT_NE(info, nullptr) << test.mName;
        EXPECT_EQ(info->mWidth, test.mWidth) << test.mName;
        EXPECT_EQ(info->mFlags, test.mFlags) << test.mName;
    }
    EXPECT_EQ(mSession->findSystemTask("$nosuch"), nullptr);
    // Adding a name that is already there replaces its entry: the width of "$display" goes from 0
    // to 8.
    mSession->addSystemTask("$display", 8, true, false, true);
    EXPECT_EQ(mSession->findSystemTask("$display")->mWidth, 8);
}

// A plus sign separates definitions within one argument, so "+define+A=1+B" gives A the body "1"
// and defines B without a body, which is a null text and not an empty one.
TEST_F(Session, CommandLineMacrosOutliveSourceDefinitions) {
    EXPECT_EQ(analyse({"+define+A=1+B", "+define+W = 3"}), 1);
    V2K_MacroDefinition *a = mSession->findMacro("A");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->mBody.text(), "1");
    EXPECT_EQ(a->mFlags, V2K_MacroDefinition::kCommandLine);
    ASSERT_NE(mSession->findMacro("B"), nullptr);
    EXPECT_TRUE(mSession->findMacro("B")->mBody.isNull());
    // The name stops at the blank, the body starts after the equals sign.
    ASSERT_NE(mSession->findMacro("W"), nullptr);
    EXPECT_STREQ(mSession->findMacro("W")->mBody.text(), " 3");

    auto *source = new V2K_MacroDefinition();
    source->mBody = V2K_InternedString("2");
    // The definition from the command line wins: A keeps the body "1", and the "2" from the source
    // has no effect.
    mSession->defineMacro("A", source);
    EXPECT_STREQ(mSession->findMacro("A")->mBody.text(), "1");
    // Other macros are replaced and removed; macros survive a new analysis.
    source = new V2K_MacroDefinition();
    source->mBody = V2K_InternedString("x");
    mSession->defineMacro("S", source);
    EXPECT_EQ(analyse({}), 1);
    EXPECT_STREQ(mSession->findMacro("S")->mBody.text(), "x");
    mSession->undefineMacro("S");
    // Removing a name that is no longer defined must be harmless, hence the second call.
    mSession->undefineMacro("S");
    EXPECT_EQ(mSession->findMacro("S"), nullptr);
}

// A keyword has to be added before it is found. An AMS function is entered as a keyword too, but
// that does not make every one of them answer to findAmsFunction: "abs" with 73 gives 73 back,
// while "ddt" with 121 gives kNoAmsFunction, the same answer as for the plain keyword "module".
TEST_F(Session, KeywordsAndAmsFunctions) {
    int code = 0;
    EXPECT_EQ(mSession->findKeyword("module", &code), 0);
    mSession->addKeyword("module", 300);
    EXPECT_EQ(mSession->findKeyword("module", &code), 1);
    EXPECT_EQ(code, 300);
    mSession->addAmsFunction("abs", 301, 73);
    mSession->addAmsFunction("ddt", 302, 121);
    EXPECT_EQ(mSession->findAmsFunction("abs"), 73);
    EXPECT_EQ(mSession->findKeyword("ddt", &code), 1);
    EXPECT_EQ(code, 302);
    EXPECT_EQ(mSession->findAmsFunction("ddt"), V2K_Session::kNoAmsFunction);
    EXPECT_EQ(mSession->findAmsFunction("module"), V2K_Session::kNoAmsFunction);
}

// Covers how processCommandLine sorts arguments into the design and tool lists, takes the words of
// command files in their place, and gives up with result 0 and two empty lists when a command file
// cannot be used.
TEST_F(Session, OptionCheckSplitsAndExpandsTheArguments) {
    // Tries the word rules of a command file: a block comment is skipped, a line feed separates
    // words like a blank, and a quoted name keeps its blank, so "b c.v" is one argument.
    writeFile(mDir / "a.f", "-work mylib /* c */\n\"b c.v\" -out o.v\n");
    // The line comment ends at the line feed, so "+incdir+inc" on the next line still counts. The
    // inner "-f" stands in the middle, which shows that its words land between "x.v" and
    // "+incdir+inc".
    writeFile(mDir / "nested.f", "x.v -f " + mDir / "a.f" + " // rest\n+incdir+inc");
    writeFile(mDir / "help.f", "a.v -HeLp b.v");
    // A file that names itself would expand for ever without a limit on the nesting. The "s.v"
    // read on the way must not be left in the design list.
    writeFile(mDir / "self.f", "s.v -f " + mDir / "self.f");
    const std::string usageStart = "\nCommand Line options:\n";
    struct Case {
        Words mArguments;
        T_Check mExpected;
    };
    // Options match without regard to case, as "-V" and "+LIBRESCAN" show, and a value option
    // takes the next argument along to its own list: "-out x.v" goes to the tool, "-work lib" to
    // the design. An unknown option is dropped with a message but does not fail the check, and the
    // argument after it is not taken as its value: "-foo a.v" leaves "a.v" as a design file. The
    // two messages differ by a blank before the dots.
    const Case cases[] = {
        {{"-work", "lib", "a.v", "-y", "dir", "-V", "f.v", "+libext+.v", "+LIBRESCAN", "+liborder"},
         {1,
          {"-work", "lib", "a.v", "-y", "dir", "-V", "f.v", "+libext+.v", "+LIBRESCAN",
           "+liborder"},
          {},
          ""}},
        {{"+incdir+i", "+define+A=1", "-optimal_multid_convert", "--ams", "-convert", "-elab"},
         {1,
          {"+incdir+i", "+define+A=1", "-optimal_multid_convert"},
          {"--ams", "-convert", "-elab"},
          ""}},
        {{"-out", "x.v", "-magic", "m", "-decompile_hierarchically", "a.v"},
         {1, {"a.v"}, {"-out", "x.v", "-magic", "m", "-decompile_hierarchically"}, ""}},
        {{"-foo", "a.v", "+bar"},
         {1,
          {"a.v"},
          {},
          "Unknown option -foo. Ignoring and continuing ..\n"
          "Unknown option +bar. Ignoring and continuing..\n"}},
        // A value option standing last is dropped.
        {{"a.v", "-work"}, {1, {"a.v"}, {}, ""}},
        {{"a.v", "-out"}, {1, {"a.v"}, {}, ""}},
        {{"a.v", "-f"}, {1, {"a.v"}, {}, ""}},
        // Command files expand in place, nested too.
        {{"top.v", "-f", mDir / "nested.f", "z.v"},
         {1,
          {"top.v", "x.v", "-work", "mylib", "b c.v", "+incdir+inc", "z.v"},
          {"-out", "o.v"},
          ""}},
        {{"-f", mDir / "missing.f", "a.v"}, {0, {}, {}, mDir / "missing.f is not a valid file\n"}},
        {{"-f", mDir.path()}, {0, {}, {}, mDir.path() + " is not a valid file\n"}},
        {{"-f", mDir / "self.f"}, {0, {}, {}, mDir / "self.f: command files nested too deeply\n"}},
    };
    for (const Case &test : cases) {
        T_Check check = checkArguments(test.mArguments);
        EXPECT_EQ(check.mResult, test.mExpected.mResult) << test.mArguments[0];
        EXPECT_EQ(check.mDesign, test.mExpected.mDesign) << test.mArguments[0];
        EXPECT_EQ(check.mTool, test.mExpected.mTool) << test.mArguments[0];
        EXPECT_EQ(check.mOut, test.mExpected.mOut) << test.mArguments[0];
    }
    // Help is recognised in upper, lower or mixed case, after other arguments and inside a command
    // file. In the last case the word "-bar" follows the command file and must not be reported
    // either.
    for (const Words &help :
         {Words{"-help"}, Words{"a.v", "-HELP", "-foo"}, Words{"-f", mDir / "help.f", "-bar"}}) {
        T_Check check = checkArguments(help);
        EXPECT_EQ(check.mResult, 0);
        EXPECT_EQ(check.mOut.substr(0, usageStart.size()), usageStart) << help[0];
        // Nothing after "-help" is looked at.
        EXPECT_EQ(check.mOut.find("Unknown option"), std::string::npos) << check.mOut;
    }
    // No arguments at all is a valid command line.
    EXPECT_EQ(checkArguments({}).mResult, 1);
}

// The library options build one search context. "-y" and "-v" add entries in the order of the
// command line, here the directory "lib" and then the file "cells.v", and "+libext+.v+.vh" gives
// the context two extensions. "+incdir+" is split at the plus signs in the same way.
TEST_F(Session, TheAnalysisReadsLibraryOptionsAndIncludeDirectories) {
    EXPECT_EQ(analyse({"-y", "lib", "+libext+.v+.vh", "-v", "cells.v", "+incdir+inc+../common",
                       "+librescan", "-optimal_multid_convert"}),
              1);
    ASSERT_EQ(mSession->libraryContexts().count(), 1u);
    V2K_Library *context = mSession->currentLibraryContext();
    ASSERT_NE(context, nullptr);
    // The counts are asserted before the elements are read, so a short list ends the test instead
    // of being read past its end.
    ASSERT_EQ(context->entryCount(), 2u);
    EXPECT_EQ(context->entry(0)->kind(), V2K_LibrarySource::DIRECTORY);
    EXPECT_STREQ(context->entry(0)->name(), "lib");
    EXPECT_EQ(context->entry(1)->kind(), V2K_LibrarySource::FILE);
    EXPECT_STREQ(context->entry(1)->name(), "cells.v");
    ASSERT_NE(context->extensions(), nullptr);
    ASSERT_EQ(context->extensions()->count(), 2u);
    EXPECT_STREQ(static_cast<const char *>(context->extensions()->at(0)), ".v");
    EXPECT_STREQ(static_cast<const char *>(context->extensions()->at(1)), ".vh");
    const V2K_PtrArray *directories = mSession->includeDirectories();
    ASSERT_NE(directories, nullptr);
    ASSERT_EQ(directories->count(), 2u);
    EXPECT_STREQ(static_cast<const char *>(directories->at(0)), "inc");
    EXPECT_STREQ(static_cast<const char *>(directories->at(1)), "../common");
    EXPECT_TRUE(mSession->libraryFlags() & V2K_LIBRARY_RESCAN);
    EXPECT_TRUE(mSession->optionFlags() & V2K_OPTION_OPTIMAL_MULTID);

    // A new analysis starts afresh; extensions alone make no search context, and a last "-y"
    // names an entry after itself.
    EXPECT_EQ(analyse({"+libext+.v"}), 1);
    EXPECT_EQ(mSession->libraryContexts().count(), 0u);
    EXPECT_EQ(mSession->includeDirectories(), nullptr);
    EXPECT_FALSE(mSession->libraryFlags() & V2K_LIBRARY_RESCAN);
    // This differs from processCommandLine, where "-work", "-out" or "-f" standing last is
    // dropped.
    EXPECT_EQ(analyse({"-y"}), 1);
    ASSERT_NE(mSession->currentLibraryContext(), nullptr);
    EXPECT_STREQ(mSession->currentLibraryContext()->entry(0)->name(), "-y");
}

// Library names compare without regard to case. The analyses for "work", "other" and "WORK"
// therefore leave two libraries: "WORK" takes the first place from "work", and "other" stays
// second.
TEST_F(Session, ASecondAnalysisReplacesTheWorkLibraryOfTheSameName) {
    EXPECT_EQ(analyse({"-work", "work"}), 1);
    EXPECT_EQ(analyse({"-work", "other"}), 1);
    EXPECT_EQ(analyse({"-work", "WORK"}), 1);
    V2K_Root *root = mSession->root();
    ASSERT_EQ(root->childCount(), 2u);
    EXPECT_STREQ(static_cast<V2K_Lib *>(root->child(0))->getName(), "WORK");
    EXPECT_STREQ(static_cast<V2K_Lib *>(root->child(1))->getName(), "other");
    EXPECT_EQ(root->findLibrary("Other"), root->child(1));

    // Files found by a library search go into libraries of their own, outside the root.
    V2K_Lib *found = nullptr;
    const char *none[] = {"+librescan"};
    for (const char *name : {"dummy_0", "dummy_1"}) {
        // The number in the name goes on counting although the library before it has been deleted.
        // The library has no parent, so the root will not delete it and the test has to.
        EXPECT_EQ(mSession->analyseFiles(1, none, false, &found), 1);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->getName(), name);
        EXPECT_EQ(found->getParent(), nullptr);
        delete found;
    }

    EXPECT_EQ(V2K_ReleaseDesign(root->child(1)), 1);
    ASSERT_EQ(root->childCount(), 1u);
    // After the release the old pointer is not used again; the session is asked for its root anew
    // and must have one without children.
    EXPECT_EQ(V2K_ReleaseDesign(root), 1);
    ASSERT_NE(mSession->root(), nullptr);
    EXPECT_EQ(mSession->root()->childCount(), 0u);
}

// Unlike analyse, these calls of analyseFiles keep the contexts that are already there: five calls
// leave five, and the newest is the current one. Deleting the found library does not take its
// context away.
TEST_F(Session, LibraryContextsOfEveryListLastUntilTheNextAnalysis) {
    // Each list of found library files brings its own context.
    const char *arguments[] = {"-v", "cells.v"};
    V2K_Lib *found = nullptr;
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(mSession->analyseFiles(2, arguments, false, &found), 1);
        delete found;
    }
    EXPECT_EQ(mSession->libraryContexts().count(), 5u);
    EXPECT_EQ(mSession->currentLibraryContext(), mSession->libraryContexts().at(4));
    EXPECT_EQ(analyse({}), 1);
    EXPECT_EQ(mSession->libraryContexts().count(), 0u);
}

TEST_F(Session, AMissingDesignFileEndsTheAnalysis) {
    writeFile(mDir / "b.v", "module b; endmodule\n");
    testing::internal::CaptureStderr();
    // "c.v" does not exist either, but the analysis stops at "missing.v", so one error is counted
    // and printed. The context already made for "-y lib" is dropped as well.
    EXPECT_EQ(analyse({"-y", "lib", mDir / "b.v", mDir / "missing.v", mDir / "c.v"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: File '" + mDir / "missing.v" + "' does not exist.\n");
    EXPECT_EQ(mSession->messages()->errorCount(), 1);
    EXPECT_EQ(mSession->libraryContexts().count(), 0u);
}

// The entries under the heading of the analysed file are stale once it is analysed again, so
// "old.vh" has to go. The heading itself and the section of the other file stay.
TEST_F(Session, TheAnalysisClearsTheDependencySectionOfTheFirstDesignFile) {
    std::string first = mDir / "first.v";
    writeFile(first, "module first; endmodule\n");
    // The paths must be set before the analysis, which looks for "circuit.dep" there.
    VERILOG_SetIndexPaths(mDir.path().c_str(), "circuit");
    writeFile(mDir / "circuit.dep", "[" + first + "]\nold.vh=yes\n[other.v]\nkept.vh=yes\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(analyse({first}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Analysing design file " + first + "\n");
    std::string index = readFile(mDir / "circuit.dep");
    EXPECT_EQ(index.find("old.vh"), std::string::npos) << index;
    EXPECT_NE(index.find("[" + first + "]"), std::string::npos) << index;
    EXPECT_NE(index.find("kept.vh=yes"), std::string::npos) << index;
}

// With nothing to clear, the text of the index must stay the same to the last character, so it is
// compared as a whole.
TEST_F(Session, AnIndexWithoutEntriesForTheDesignFileIsLeftUntouched) {
    std::string first = mDir / "first.v";
    writeFile(first, "module first; endmodule\n");
    VERILOG_SetIndexPaths(mDir.path().c_str(), "circuit");
    // Without a section for the file, and with an empty one.
    for (const std::string &kept :
         {std::string("[other.v]\nkept.vh=yes\n"), "[" + first + "]\n[other.v]\nkept.vh=yes\n"}) {
        writeFile(mDir / "circuit.dep", kept);
        testing::internal::CaptureStdout();
        EXPECT_EQ(analyse({first}), 1);
        // The capture keeps the progress line out of the test output; its text is not checked
        // here.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(readFile(mDir / "circuit.dep"), kept);
    }
}

TEST_F(Session, CheckSourceFileTellsRegularFilesApart) {
    writeFile(mDir / "a.v", "");
    // The two switches are independent: mPrint announces a file that is accepted, mComplain
    // reports a path that is refused. Neither changes the result.
    struct Case {
        std::string mPath;
        bool mPrint;
        bool mComplain;
        int mResult;
        std::string mOut;
    };
    // An empty file is still a valid source file, while a directory is refused although it exists.
    const Case cases[] = {
        {mDir / "a.v", true, true, 1, "Analysing design file " + mDir / "a.v" + "\n"},
        {mDir / "a.v", false, true, 1, ""},
        {mDir / "none.v", true, true, 0, mDir / "none.v is not a valid file\n"},
        {mDir.path(), true, true, 0, mDir.path() + " is not a valid file\n"},
        {mDir.path(), true, false, 0, ""},
    };
    for (const Case &test : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(mSession->checkSourceFile(test.mPath.c_str(), test.mPrint, test.mComplain),
                  test.mResult)
            << test.mPath;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), test.mOut) << test.mPath;
    }
}

// Making a task declaration enters it for a later check, and runPendingChecks then binds the
// names. Two declarations share "t", one has "u" to itself, and one is withdrawn before the run.
TEST_F(Session, PendingSubprogramsAreDeclaredInSourceOrder) {
    V2K_SymbolTable table(SK_MODULE);
    V2K_Binding *shared = table.declare(BC_UNRESOLVED, "t", 0);
    V2K_Binding *alone = table.declare(BC_UNRESOLVED, "u", 0);
    auto task = [](V2K_Binding *inName, int32_t inLine) {
        auto *declaration =
            new V2K_TaskDecl(0, new V2K_Id(inName), nullptr, nullptr, nullptr, nullptr, nullptr);
        // The line is set after the constructor has run, so the order can only be settled when the
        // checks run, not when a declaration is entered.
        declaration->setLocation(0, inLine);
        return declaration;
    };
    // Entered out of order: the earlier line declares the name, the later one is reported.
    V2K_TaskDecl *later = task(shared, 7);
    V2K_TaskDecl *earlier = task(shared, 3);
    V2K_TaskDecl *other = task(alone, 9);
    V2K_TaskDecl *removed = task(table.declare(BC_UNRESOLVED, "r", 0), 1);
    mSession->removePendingCheck(removed);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(mSession->runPendingChecks(), 0);
    // The two streams are joined, so the test does not depend on which of them carries the
    // message.
    std::string printed = testing::internal::GetCapturedStdout();
    printed += testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Object 't', previously declared at line '3'"), std::string::npos)
        << printed;
    EXPECT_EQ(shared->getDeclaration(), earlier);
    EXPECT_EQ(shared->bindingClass(), BC_TASK);
    EXPECT_EQ(alone->getDeclaration(), other);
    EXPECT_EQ(alone->bindingClass(), BC_TASK);
    // Declared names are not declared again by a later run.
    delete later;
    // The result is now 1: nothing is pending that could clash, and "t" and "u" are not reported
    // as declared twice.
    EXPECT_EQ(mSession->runPendingChecks(), 1);
    delete earlier;
    delete other;
    delete removed;
}

// The analysis with "-y" comes first because the instantiations need a current context to join.
// Both places must follow the life of the nodes, otherwise they would keep pointers to deleted
// ones.
TEST_F(Session, InstantiationsAreRegisteredByModuleName) {
    EXPECT_EQ(analyse({"-y", "lib"}), 1);
    V2K_Library *context = mSession->currentLibraryContext();
    ASSERT_NE(context, nullptr);
    // An instantiation made from a module name joins the registry and the current context.
    V2K_NodeFactory &factory = *mSession->factory();
    V2K_Instantiation *first =
        factory.createInstantiation("sub", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    V2K_Instantiation *second =
        factory.createInstantiation("sub", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    V2K_InternedString module("sub");
    EXPECT_TRUE(context->changed());
    EXPECT_EQ(context->references().count(), 2u);
    ASSERT_NE(mSession->instantiationsOf(module), nullptr);
    EXPECT_EQ(mSession->instantiationsOf(module)->count(), 2u);
    delete first;
    // One reference to "sub" is left, so the context still counts as changed; deleting the second
    // one clears that.
    EXPECT_TRUE(context->changed());
    EXPECT_EQ(mSession->instantiationsOf(module)->count(), 1u);
    delete second;
    EXPECT_FALSE(context->changed());
    EXPECT_EQ(context->references().count(), 0u);
    // With its last instantiation gone the module has no list at all: the lookup gives null, not
    // an empty list.
    EXPECT_EQ(mSession->instantiationsOf(module), nullptr);
}

// The directory and the circuit are joined with one slash, whether or not the directory ends with
// one, and an empty directory becomes ".". An absolute circuit path is used as it stands, so "out"
// with "/elsewhere/c" gives "/elsewhere/c.dep".
TEST(V2KIndexFiles, PathsFromTheOutputDirectoryAndTheCircuit) {
    struct Case {
        const char *mOutputDir;
        const char *mCircuit;
        const char *mDependencies;
        const char *mUnits;
    };
    const Case cases[] = {
        {"", "", "./.dep", "./.units"},
        {"", "c", "./c.dep", "./c.units"},
        {"out", "c", "out/c.dep", "out/c.units"},
        {"out/", "c", "out/c.dep", "out/c.units"},
        {"out", "", "out/.dep", "out/.units"},
        // The kernel passes the base of its own index files.
        {"/work/out", "/work/out/c", "/work/out/c.dep", "/work/out/c.units"},
        {"out", "/elsewhere/c", "/elsewhere/c.dep", "/elsewhere/c.units"},
    };
    for (const Case &test : cases) {
        VERILOG_SetIndexPaths(test.mOutputDir, test.mCircuit);
        EXPECT_STREQ(VERILOG_DependencyIndexPath(), test.mDependencies) << test.mCircuit;
        EXPECT_STREQ(VERILOG_UnitsIndexPath(), test.mUnits) << test.mCircuit;
    }
    // This test has no fixture to restore the paths, so it does so itself.
    VERILOG_SetIndexPaths("", "");
}

} // namespace
