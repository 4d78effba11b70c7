// Bindings: the list of the objects that use a name, and what the end of a binding does to them.
#include <gtest/gtest.h>

#include <vector>

#include "tree_fixture.h"

namespace {

// Exercises the two-way tie between a binding and the objects that refer to it. Creating,
// re-binding or deleting a reference updates the binding's list, and destroying the binding makes
// its users fall back to the bare name text. The tests build objects by hand through the fixture's
// factory, without parsing, so they also do their own deletes, and the order of those deletes is
// often what is being tested. The last two tests cover hierarchical names, which take their
// declaration from the final part, and cloning.
class Bindings : public TreeTest {};

TEST_F(Bindings, ElevenReferencesTurnTheListIntoASet) {
    V2K_Binding binding("n", BC_OBJECT);
    EXPECT_EQ(binding.referenceMode(), V2K_Binding::REFS_NONE);
    std::vector<V2K_Object *> uses;
    const int expectedMode[] = {V2K_Binding::REFS_ONE, V2K_Binding::REFS_ARRAY};
    for (int i = 0; i < 11; i++) {
        uses.push_back(factory().createReference(&binding, nullptr));
        // One reference gives REFS_ONE, the second to the tenth REFS_ARRAY, and the eleventh, at i
        // = 10, REFS_SET. The printed i + 1 is the number of references held at that point.
        int mode = i == 0 ? expectedMode[0] : i < 10 ? expectedMode[1] : V2K_Binding::REFS_SET;
        EXPECT_EQ(binding.referenceMode(), mode) << i + 1;
    }
    V2K_PtrArray listed(11);
    binding.collectReferences(listed);
    EXPECT_EQ(listed.count(), 11u);
    // Deleting a reference takes it out of its binding's list, here out of the set form, so
    // nothing is left to collect afterwards.
    for (V2K_Object *use : uses)
        delete use;
    V2K_PtrArray none(1);
    binding.collectReferences(none);
    EXPECT_EQ(none.count(), 0u);
}

TEST_F(Bindings, RemovalsKeepTheEmptyEntriesOfTheArrayAtItsFront) {
    V2K_Binding binding("n", BC_OBJECT);
    std::vector<V2K_Object *> uses;
    for (int i = 0; i < 4; i++)
        uses.push_back(factory().createReference(&binding, nullptr));
    // Removes one entry from the middle and then the first, leaving uses[1] and uses[3]. The two
    // deleted pointers stay in the vector, so the final loop names the live objects instead of
    // walking it.
    delete uses[2];
    delete uses[0];
    V2K_PtrArray listed(4);
    binding.collectReferences(listed);
    ASSERT_EQ(listed.count(), 2u);
    // A new use fills an empty entry instead of growing the array.
    V2K_Object *again = factory().createReference(&binding, nullptr);
    V2K_PtrArray after(4);
    binding.collectReferences(after);
    EXPECT_EQ(after.count(), 3u);
    for (V2K_Object *use : {uses[1], uses[3], again})
        delete use;
}

TEST_F(Bindings, ReBindingMovesAReferenceBetweenLists) {
    V2K_Binding from("a", BC_OBJECT);
    V2K_Binding to("b", BC_OBJECT);
    auto *use = static_cast<V2K_Reference *>(factory().createReference(&from, nullptr));
    // Leaves the list of from and enters that of to in one call; the counts 0 and 1 below check
    // both halves.
    use->setBinding(&to);
    V2K_PtrArray listed(1);
    from.collectReferences(listed);
    EXPECT_EQ(listed.count(), 0u);
    to.collectReferences(listed);
    EXPECT_EQ(listed.count(), 1u);
    // Unbinding keeps the text of the last binding, so the name is now "b" and not the "a" it was
    // created with.
    use->setBinding(nullptr);
    EXPECT_STREQ(use->getName(), "b");
    EXPECT_EQ(use->getBinding(), nullptr);
    delete use;
}

// Three kinds of user hang on one module binding: plain references, the name of a function call
// and an instantiation. Only the instantiation is also tracked by the session, under its module's
// name, and only while it has no module binding.
TEST_F(Bindings, DestroyingABindingUnbindsItsUsesAndMakesItsInstantiationsBlackBoxes) {
    V2K_SymbolTable library(SK_LIBRARY);
    V2K_Binding *module = library.declare(BC_MODULE, "sub", 0);
    V2K_Binding *instance = library.declare(BC_INSTANCE, "u1", 0);
    std::vector<V2K_Object *> uses;
    for (int i = 0; i < 3; i++)
        uses.push_back(factory().createReference(module, nullptr));
    V2K_FunctionCall *call =
        factory().createFunctionCall(factory().createId(module), nullptr, nullptr);
    V2K_Instantiation *instantiation = factory().createInstantiation(
        module, nullptr, nullptr, nullptr, instance, nullptr, nullptr);
    EXPECT_EQ(instantiation->getModuleBinding(), module);
    EXPECT_STREQ(instantiation->getInstanceName(), "u1");
    EXPECT_EQ(mSession->instantiationsOf(V2K_InternedString("sub")), nullptr);

    // Taking the binding out of the table does not destroy it, so the delete that follows is up to
    // the test. That delete is what unbinds the users.
    library.removeBinding(module);
    delete module;
    for (V2K_Object *use : uses) {
        EXPECT_EQ(V2K_BindingOf(use), nullptr);
        EXPECT_STREQ(V2K_NameOf(use), "sub");
    }
    EXPECT_EQ(call->getNameBinding(), nullptr);
    EXPECT_STREQ(V2K_NameOf(call->getNameId()), "sub");
    // The instantiation waits again under its module's name.
    EXPECT_EQ(instantiation->getModuleBinding(), nullptr);
    EXPECT_STREQ(instantiation->getTypeName(), "sub");
    const V2K_HashSet *waiting = mSession->instantiationsOf(V2K_InternedString("sub"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->count(), 1u);
    for (V2K_Object *use : uses)
        delete use;
    delete call;
    delete instantiation;
    // The deleted instantiation has left the session's waiting set, and a name with nobody waiting
    // gives null rather than an empty set.
    EXPECT_EQ(mSession->instantiationsOf(V2K_InternedString("sub")), nullptr);
}

TEST_F(Bindings, ANamedBlockDeclaresItsNameAndLetsGoOfIt) {
    V2K_SymbolTable module(SK_MODULE);
    V2K_Binding *name = module.declare(BC_UNRESOLVED, "blk", 0);
    // Building the block turns the unresolved name into a BC_NAMED_BLOCK and makes the block its
    // declaration. The name is the block's child 0.
    V2K_SeqBlock *block = factory().createSeqBlock(factory().createId(name), nullptr, nullptr,
                                                   factory().createStmtList(), nullptr);
    EXPECT_EQ(name->getDeclaration(), block);
    EXPECT_EQ(name->bindingClass(), BC_NAMED_BLOCK);
    EXPECT_EQ(block->getNameBinding(), name);
    // The name's end unbinds the block's name, which keeps its text.
    module.removeBinding(name);
    delete name;
    EXPECT_EQ(block->getNameBinding(), nullptr);
    EXPECT_STREQ(V2K_NameOf(block->child(0)), "blk");
    delete block;

    // A block that goes first leaves its name without declaration.
    V2K_Binding *other = module.declare(BC_UNRESOLVED, "other", 0);
    delete factory().createFork(factory().createId(other), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(other->getDeclaration(), nullptr);
}

TEST_F(Bindings, AHierarchicalNameStandsForItsLastPart) {
    V2K_SymbolTable module(SK_MODULE);
    V2K_Binding *top = module.declare(BC_INSTANCE, "top", 0);
    V2K_Binding *sig = module.declare(BC_OBJECT, "sig", 0);
    V2K_Object *declaration = factory().createIdList();
    sig->setDeclaration(declaration);
    V2K_PtrArray parts(3);
    parts.append(factory().createReference(top, nullptr));
    // This part is made from text alone and has no binding, yet the path below still counts as
    // bound.
    parts.append(factory().createId("u1"));
    parts.append(factory().createReference(sig, nullptr));
    V2K_Binding *path = module.makeHierarchicalBinding(&parts);
    module.insertEntry(path);
    // The text is allocated for the caller, who has to release it with V2K_Free.
    char *written = path->toText();
    EXPECT_STREQ(written, "top.u1.sig");
    V2K_Free(written);
    EXPECT_TRUE(path->isHierarchical());
    EXPECT_TRUE(path->isPathBound());
    EXPECT_EQ(path->getDeclaration(), declaration);
    testing::internal::CaptureStdout();
    // A path has no declaration of its own to set; it shows the one of sig. The call is refused
    // with a message on standard output, hence the capture, and the declaration stays as it was.
    path->setDeclaration(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Internal tool error!!!"),
              std::string::npos);
    EXPECT_EQ(path->getDeclaration(), declaration);
    delete declaration;
}

TEST_F(Bindings, ACloneKeepsTheNameAndFlagsAndFollowsTheCopyMap) {
    V2K_Binding source("n", BC_PORT);
    source.setTypeCode(V2K_TYPE_REG);
    source.setSigned(true);
    source.setDirection(V2K_DIR_OUTPUT);
    source.setMarks(3);
    // This state is not copied as it stands: 1 in the source becomes 2 in the copy, while the
    // marks stay at 3.
    source.setAssignmentState(1);
    V2K_Binding discipline("electrical", BC_DISCIPLINE);
    // Has the same name as the original discipline, so only the pointer comparison below shows
    // that the link went through the map.
    V2K_Binding copiedDiscipline("electrical", BC_DISCIPLINE);
    source.setLink(&discipline);
    V2K_CopyMap map(V2K_IdentityEqual, V2K_IdentityHash, 1);
    map.insertUnique(&discipline, &copiedDiscipline);
    V2K_Binding *copy = source.clone(&map);
    EXPECT_STREQ(copy->name(), "n");
    EXPECT_EQ(copy->bindingClass(), BC_PORT);
    EXPECT_EQ(copy->typeCode(), V2K_TYPE_REG);
    EXPECT_TRUE(copy->isSigned());
    EXPECT_EQ(copy->direction(), V2K_DIR_OUTPUT);
    EXPECT_EQ(copy->marks(), 3);
    EXPECT_EQ(copy->assignmentState(), 2);
    EXPECT_EQ(copy->link(), &copiedDiscipline);
    EXPECT_EQ(copy->getDeclaration(), nullptr);
    // Without a map the link is dropped instead of pointing at the source's discipline.
    V2K_Binding *unmapped = source.clone(nullptr);
    EXPECT_EQ(unmapped->link(), nullptr);
    delete unmapped;
    delete copy;
}

} // namespace
