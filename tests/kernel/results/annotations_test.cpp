// Graph annotations follow their graphs: deleting a graph takes its annotations and moves
// those of later graphs down with them; an owner's annotations go together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/results/annotations.h"
#include "kernel/results/output.h"
#include "kernel/results/traces.h"

namespace {

class Cosmetics : public testing::Test {
protected:
    // Graphs and result lists are global, so they are emptied here even if a test stopped halfway.
    void TearDown() override {
        viewer_FreeAllGraphs();
        output_ResetTable(&gResultLists);
    }

    static void add(int16_t inGraph, const ViewerTrace *inOwner, const char *inText) {
        ViewerCosmetic annotation{};
        annotation.mOwnerGraph = inGraph;
        annotation.mOwner = inOwner;
        snprintf(annotation.mText, sizeof annotation.mText, "%s", inText);
        ASSERT_EQ(cosmetic_Add(kTraceGenericKind, annotation), 1);
    }

    // "text@graph" of every annotation, in order.
    static std::vector<std::string> listed() {
        std::vector<std::string> found;
        for (const ViewerCosmetic *a = cosmetic_GetFirst(kTraceGenericKind); a != nullptr;
             a = a->mNextCosmetic)
            found.push_back(std::string(a->mText) + "@" + std::to_string(a->mOwnerGraph));
        return found;
    }
};

TEST_F(Cosmetics, DeletingAGraphTakesItsAnnotationsAndMovesTheLaterOnes) {
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(viewer_NewGraph(kTraceGenericKind, 1), i);
    // The owner is recognized by its address, so an empty trace is enough.
    ViewerTrace owner = {};
    add(0, nullptr, "a");
    add(1, &owner, "b");
    add(2, nullptr, "c");
    add(1, nullptr, "d");
    // Both b and d go with graph 1, whether they have an owner or not. Graph 2 becomes graph 1,
    // and c follows it.
    viewer_DeleteGraph(kTraceGenericKind, 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"a@0", "c@1"}));
    add(0, &owner, "e");
    // With -1 for the graph the owner alone decides: e goes, while a on the same graph stays.
    cosmetic_DeleteMatching(kTraceGenericKind, &owner, -1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"a@0", "c@1"}));
    // With a null owner the graph number decides. Null does not match annotations without an
    // owner, or a would go too.
    cosmetic_DeleteMatching(kTraceGenericKind, nullptr, 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"a@0"}));
    viewer_FreeAllGraphs();
    EXPECT_EQ(cosmetic_GetFirst(kTraceGenericKind), nullptr);
}

} // namespace
