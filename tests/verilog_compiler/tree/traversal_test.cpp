// The visitor walk and the console tree debugger over parsed trees.
#include <cstdio>
#include <string>
#include <vector>

#include "../front_end/parse_fixture.h"

namespace {

// Records the kinds it visits; answers the given result at the n-th visit, DESCEND otherwise.
class RecordingVisitor : public V2K_Visitor {
public:
    RecordingVisitor(int inStopAt, int inAnswer) : mStopAt(inStopAt), mAnswer(inAnswer) {}
    int visit(V2K_Object *inObject) override {
        mKinds.push_back(inObject->kind());
        return static_cast<int>(mKinds.size()) == mStopAt ? mAnswer : V2K_Visitor::DESCEND;
    }
    std::vector<int> mKinds;

private:
    int mStopAt;
    int mAnswer;
};

bool contains(const std::vector<int> &inKinds, int inKind) {
    for (int kind : inKinds)
        if (kind == inKind)
            return true;
    return false;
}

using TraversalTest = ParseTest;

TEST_F(TraversalTest, TheVisitorStopsSkipsOrDescends) {
    T_Parse parsed = parse("module m; wire [3:0] a; assign a[1] = a[2 + 1]; endmodule\n");
    ASSERT_EQ(parsed.mResult, 1) << parsed.mErr;
    V2K_Node *module = unit(parsed, "m");

    RecordingVisitor skipRoot(1, V2K_Visitor::SKIP);
    EXPECT_EQ(V2K_TraverseTree(module, skipRoot), 1);
    EXPECT_EQ(skipRoot.mKinds, std::vector<int>{V2K_MODULE});

    RecordingVisitor stopAtFirstChild(2, V2K_Visitor::STOP);
    EXPECT_EQ(V2K_TraverseTree(module, stopAtFirstChild), 0);
    EXPECT_EQ(stopAtFirstChild.mKinds.size(), 2u);

    // The selects of an identifier are visited although it is a leaf.
    RecordingVisitor all(0, V2K_Visitor::STOP);
    EXPECT_EQ(V2K_TraverseTree(module, all), 1);
    EXPECT_TRUE(contains(all.mKinds, V2K_SELECT));
    EXPECT_TRUE(contains(all.mKinds, V2K_ADD));
    EXPECT_EQ(all.mKinds.front(), V2K_MODULE);

    EXPECT_EQ(V2K_TraverseTree(nullptr, all), 1);
}

// Runs the debugger on the object with the commands as its input; what it printed.
std::string debugged(V2K_Object *inObject, const char *inCommands, int *outResult) {
    FILE *input = tmpfile();
    FILE *output = tmpfile();
    fputs(inCommands, input);
    rewind(input);
    *outResult = inObject->debug(input, output);
    std::string text;
    rewind(output);
    for (int c = fgetc(output); c != EOF; c = fgetc(output))
        text += static_cast<char>(c);
    fclose(input);
    fclose(output);
    return text;
}

TEST_F(TraversalTest, TheDebuggerDescendsDecompilesGoesBackAndQuits) {
    T_Parse parsed = parse("module m; wire a, b; assign a = b; endmodule\n");
    ASSERT_EQ(parsed.mResult, 1) << parsed.mErr;
    V2K_Node *module = unit(parsed, "m");
    int result = -1;

    // "0" shows the name leaf, which returns at once; "d" writes the module, "p" goes back.
    std::string text = debugged(module, "0 d p q", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(text.rfind("Node is V2K_MODULE\n", 0), 0u) << text;
    EXPECT_NE(text.find("top.v==>1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    0               : V2K_ID: m  "), std::string::npos) << text;
    EXPECT_NE(text.find("node to debug, 'p' previous node, 'q' quit, 'd' decompile:"),
              std::string::npos);
    EXPECT_NE(text.find("Node is V2K_ID: m\n"), std::string::npos) << text;
    EXPECT_NE(text.find("decompile:module m"), std::string::npos) << text;

    // "Q" quits as "q"; an index beyond the children is ignored; the end of input quits.
    EXPECT_EQ((debugged(module, "99 Q", &result), result), 1);
    EXPECT_EQ((debugged(module, "", &result), result), 1);
    // "p" at the top answers 0.
    EXPECT_EQ((debugged(module, "p", &result), result), 0);
}

} // namespace
