// The root classes: locations, size words, the tree edits, the wrapping of statement bodies and
// the selects of a name.
#include <gtest/gtest.h>

#include <string>

#include "support/captured.h"
#include "tree_fixture.h"

namespace {

class Objects : public TreeTest {
protected:
    // Tells whether captured output holds the tool's internal error, which the tests expect when a
    // tree edit breaks the rule of one parent per node.
    static bool reportsInternal(const std::string &inOut) {
        return inOut.find("Internal tool error!!!") != std::string::npos;
    }
};

TEST_F(Objects, LocationsHoldAnyLineOfAnyFile) {
    char name[32];
    // Indexes are given in the order of entry from 0, so f4999.v gets 4999 and the next new file
    // 5000.
    for (int i = 0; i < 5000; i++) {
        snprintf(name, sizeof name, "f%d.v", i);
        mSession->fileNames()->add(name);
    }
    V2K_ArrayNode *list = factory().createExprList();
    list->setFileAndLine("f4999.v", 600001);
    EXPECT_EQ(list->line(), 600001);
    EXPECT_EQ(list->fileIndex(), 4999);
    EXPECT_STREQ(list->fileName(), "f4999.v");
    // A leaf answers its parent's location, a select its own line.
    V2K_Object *leaf = id("a");
    // An identifier stores no location of its own. Appending it gives it a parent, and its line
    // and file are read from there.
    list->append(leaf);
    EXPECT_EQ(leaf->line(), 600001);
    EXPECT_STREQ(leaf->fileName(), "f4999.v");
    V2K_Select *select = factory().createSelect("s", nullptr);
    // A select stores its own line but no file: the line stays 700001 while the file name comes
    // from the list.
    select->setLine(700001);
    list->append(select);
    EXPECT_EQ(select->line(), 700001);
    EXPECT_STREQ(select->fileName(), "f4999.v");
    // An unknown file is entered.
    V2K_ArrayNode *other = factory().createExprList();
    other->setFileAndLine("new.v", 3);
    EXPECT_EQ(other->fileIndex(), 5000);
    // Replaces both halves of the location, so the file index goes back from 5000 to 4999 along
    // with the line.
    other->copyLocation(list);
    EXPECT_EQ(other->line(), 600001);
    EXPECT_EQ(other->fileIndex(), 4999);
    delete other;
    delete list;
}

TEST_F(Objects, UnsetAndParentlessLocations) {
    V2K_ArrayNode *list = factory().createExprList();
    EXPECT_EQ(list->line(), 0);
    EXPECT_EQ(list->fileIndex(), 0);
    V2K_Object *leaf = id("a");
    EXPECT_EQ(leaf->line(), -1);
    EXPECT_EQ(leaf->fileIndex(), -1);
    EXPECT_STREQ(leaf->fileName(), "(null)");
    delete leaf;
    delete list;
}

TEST_F(Objects, SizeWordsKeepTheSignedFlagAndTellWhetherASizeWasSet) {
    V2K_BinaryOp *add = factory().createAdd(id("a"), id("b"), nullptr);
    EXPECT_FALSE(add->hasSize());
    add->setSigned(1);
    // setSize() returns the previous word, flags included, so the width has to be masked out. The
    // low 30 bits are 0 here because no size was set before.
    uint32_t before = add->setSize(12);
    EXPECT_EQ(before & 0x3FFFFFFFu, 0u);
    // The signed flag shares the word with the size and must survive the change of size.
    EXPECT_TRUE(add->isSigned());
    EXPECT_TRUE(add->hasSize());
    EXPECT_EQ(add->getSize(), 12u);
    uint32_t previous = add->setSize(40);
    EXPECT_EQ(previous & 0x3FFFFFFFu, 12u);
    EXPECT_EQ(add->getSize(), 40u);
    delete add;

    // An identifier's width has 28 bits; a min:typ:max expression's 14.
    V2K_Object *name = id("a");
    // This value has 29 bits. The highest is cut off, and the flag test below shows that it does
    // not spill into the signed flag.
    name->setSize(0x1FFFFFFF);
    EXPECT_EQ(name->getSize(), 0x0FFFFFFFu);
    EXPECT_FALSE(name->isSigned());
    V2K_Object *range = factory().createMintypemaxExpr(nullptr, nullptr, nullptr);
    // 0x4001 is 2^14 + 1; with 14 bits kept, 1 remains.
    range->setSize(0x4001);
    EXPECT_EQ(range->getSize(), 1u);
    V2K_Object *condition = factory().createQuestionColon(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(condition->setSize(70000), 0u);
    // 70000 does not fit in 16 bits, so this kind must keep a wider size than a min:typ:max
    // expression does.
    EXPECT_EQ(condition->getSize(), 70000u);
    // Kinds without size keep the defaults.
    V2K_Object *list = factory().createExprList();
    // A list has no place for a size, so the call has no effect and hasSize() stays false.
    list->setSize(5);
    EXPECT_FALSE(list->hasSize());
    for (V2K_Object *object : {name, range, condition, list})
        delete object;
}

TEST_F(Objects, AnAppendedChildThatHasAParentIsReportedAndMovesAllTheSame) {
    V2K_ArrayNode *first = factory().createExprList();
    V2K_ArrayNode *second = factory().createExprList();
    V2K_Object *item = id("a");
    first->append(item);
    // The misuse is reported but not refused: the item's parent becomes the second list while the
    // first still has it as a child.
    auto [out, err] = captured([&] { second->append(item); });
    EXPECT_TRUE(reportsInternal(out)) << out << err;
    EXPECT_EQ(item->getParent(), second);
    // The first list still holds it until the caller takes it out.
    first->detach(item);
    EXPECT_EQ(first->childCount(), 0u);
    // takeChild() hands the item back without deleting it, so it can be appended again, this time
    // without breaking the rule of one parent.
    EXPECT_EQ(second->takeChild(0), item);
    second->append(item);
    EXPECT_EQ(item->getParent(), second);
    delete first;
    delete second;
}

TEST_F(Objects, ReplacingAChild) {
    V2K_BinaryOp *add = factory().createAdd(id("a"), id("b"), nullptr);
    V2K_Object *right = add->getRight();
    // The operand finds its own place in the parent, puts the new identifier there and gives it
    // the parent.
    EXPECT_EQ(right->replaceWith(id("c")), 1);
    EXPECT_STREQ(V2K_NameOf(add->getRight()), "c");
    EXPECT_EQ(add->getRight()->getParent(), add);
    // A null replacement leaves the member empty.
    EXPECT_EQ(add->getLeft()->replaceWith(nullptr), 1);
    EXPECT_EQ(add->getLeft(), nullptr);
    // A replacement that has a parent, and an object without one, are refused.
    V2K_Object *orphan = id("x");
    EXPECT_EQ(orphan->replaceWith(nullptr), 0);
    // The operand offered as its own replacement already has a parent, so it is refused and the
    // tree stays as it is.
    EXPECT_EQ(add->getRight()->replaceWith(add->getRight()), 0);
    // It never got into a tree, so the test still has to delete it.
    delete orphan;
    delete add;
}

TEST_F(Objects, InsertingBeforeAChildOfAList) {
    V2K_ArrayNode *list = factory().createExprList();
    V2K_Object *a = id("a");
    V2K_Object *c = id("c");
    list->append(a);
    list->append(c);
    // The child asks its parent list to make room: a, c becomes a, b, c, and the new item gets the
    // list as parent.
    EXPECT_EQ(c->insertBefore(id("b")), 1);
    ASSERT_EQ(list->childCount(), 3u);
    EXPECT_STREQ(V2K_NameOf(list->child(0)), "a");
    EXPECT_STREQ(V2K_NameOf(list->child(1)), "b");
    EXPECT_STREQ(V2K_NameOf(list->child(2)), "c");
    EXPECT_EQ(list->child(1)->getParent(), list);
    // The parent of an operand is not a list.
    V2K_BinaryOp *add = factory().createAdd(id("x"), id("y"), nullptr);
    V2K_Object *extra = id("z");
    // An operator has fixed places for its operands and cannot take one more. The refusal leaves
    // extra without a parent, so the caller keeps it.
    EXPECT_EQ(add->getLeft()->insertBefore(extra), 0);
    EXPECT_EQ(extra->getParent(), nullptr);
    delete extra;
    delete add;
    delete list;
}

TEST_F(Objects, ReplacingTheSelectsOfAName) {
    V2K_PtrArray selects(3);
    for (const char *name : {"i", "j", "k"})
        selects.append(id(name));
    V2K_Select *select = factory().createSelect("m", &selects);
    V2K_Object *middle = select->getSelect(1);
    // A null replacement removes the select and closes the gap, so k moves from index 2 to 1. An
    // operand replaced by null leaves an empty place instead.
    EXPECT_EQ(middle->replaceWith(nullptr), 1);
    ASSERT_EQ(select->getSelectCount(), 2u);
    EXPECT_STREQ(V2K_NameOf(select->getSelect(0)), "i");
    EXPECT_STREQ(V2K_NameOf(select->getSelect(1)), "k");
    EXPECT_EQ(select->getSelect(0)->replaceWith(id("n")), 1);
    EXPECT_STREQ(V2K_NameOf(select->getSelect(0)), "n");
    EXPECT_EQ(select->replaceSelect(select->getSelect(1), nullptr), 1);
    ASSERT_EQ(select->getSelectCount(), 1u);
    // The last select can go too; the node then stays as a select with a count of 0.
    EXPECT_EQ(select->replaceSelect(select->getSelect(0), nullptr), 1);
    EXPECT_EQ(select->getSelectCount(), 0u);
    V2K_Object *stranger = id("s");
    // An object that is not among the selects is refused and remains the caller's.
    EXPECT_EQ(select->replaceSelect(stranger, nullptr), 0);
    delete stranger;
    delete select;

    // A name takes any number of selects.
    V2K_PtrArray many(100);
    for (int i = 0; i < 100; i++)
        many.append(id("i"));
    V2K_Select *wide = factory().createSelect("m", &many);
    EXPECT_EQ(wide->getSelectCount(), 100u);
    // The last of the hundred is stored and has the select as its parent like the others.
    EXPECT_EQ(wide->getSelect(99)->getParent(), wide);
    delete wide;
}

TEST_F(Objects, StatementBodiesAreBlocks) {
    mSession->setDefaultMark(true);
    V2K_ArrayNode *condition = factory().createExprList();
    condition->setFileAndLine("f.v", 7);
    V2K_If *branch = factory().createIf(condition, nullptr, nullptr, nullptr, nullptr);
    V2K_Object *then = branch->child(2);
    ASSERT_NE(then, nullptr);
    EXPECT_EQ(then->kind(), V2K_SEQ_BLOCK);
    EXPECT_EQ(then->line(), 7);
    EXPECT_EQ(branch->child(4), nullptr);
    delete branch;

    // A repeat keeps an event-controlled body; any other body is wrapped with its line.
    V2K_Object *controlled = factory().createEventControlStmt(nullptr, nullptr);
    V2K_Object *repeat = factory().createRepeat(id("n"), controlled);
    EXPECT_EQ(static_cast<V2K_Node *>(repeat)->child(1), controlled);
    delete repeat;
    mSession->fileNames()->add("g.v");
    V2K_Object *body = factory().createTaskCall(id("t"), nullptr, nullptr);
    body->setFileAndLine("g.v", 12);
    auto *loop = static_cast<V2K_Node *>(factory().createForever(body));
    auto *block = static_cast<V2K_SeqBlock *>(loop->child(0));
    ASSERT_EQ(block->kind(), V2K_SEQ_BLOCK);
    EXPECT_EQ(block->line(), 12);
    EXPECT_EQ(block->getNameBinding(), nullptr);
    auto *statements = static_cast<V2K_Node *>(block->getStatements());
    ASSERT_EQ(statements->kind(), V2K_STMT_LIST);
    EXPECT_EQ(statements->child(0), body);
    // A task's body keeps the file of its own location.
    V2K_Object *taskBody = factory().createDisable(id("b"));
    taskBody->setFileAndLine("g.v", 20);
    auto *task = factory().createTaskDecl(0, id("t"), nullptr, nullptr, nullptr, taskBody, nullptr);
    // The file and line come from the body's own location, g.v and 20, not from the task, which
    // was given none.
    EXPECT_STREQ(task->getBody()->fileName(), "g.v");
    EXPECT_EQ(task->getBody()->line(), 20);
    EXPECT_FALSE(task->isAutomatic());
    delete task;
    delete loop;
}

TEST_F(Objects, PropagatingALocationFillsChildrenWithoutALine) {
    V2K_ArrayNode *outer = factory().createExprList();
    V2K_ArrayNode *inner = factory().createExprList();
    inner->setLine(-1);
    outer->append(inner);
    outer->setFileAndLine("p.v", 44);
    // The location was set after the append and inner keeps its own copy, so nothing reaches it
    // until this call.
    outer->propagateLocation();
    EXPECT_EQ(inner->line(), 44);
    EXPECT_STREQ(inner->fileName(), "p.v");
    delete outer;
}

TEST_F(Objects, TheRootFindsAndCreatesLibrariesByName) {
    V2K_Root *root = mSession->root();
    V2K_Lib *work = root->createLibrary("Work");
    ASSERT_NE(work, nullptr);
    // Libraries are looked up without regard to case, while the name keeps the spelling it was
    // created with.
    EXPECT_EQ(root->findLibrary("WORK"), work);
    EXPECT_STREQ(work->getName(), "Work");
    ASSERT_NE(work->getSymbolTable(), nullptr);
    EXPECT_EQ(work->getSymbolTable()->kind(), SK_LIBRARY);
    auto [out, err] = captured([&] {
        // Differs from "Work" in case alone and is therefore a duplicate: the result is null, with
        // a message on the standard output.
        EXPECT_EQ(root->createLibrary("work"), nullptr);
        EXPECT_EQ(root->createLibrary(nullptr), nullptr);
    });
    EXPECT_NE(out.find("Creation failed. Object 'work' is already declared."), std::string::npos)
        << out;
    EXPECT_NE(out.find("Creation failed. Argument '1' of create-PI"), std::string::npos) << out;
    EXPECT_FALSE(work->isOnDemand());
    V2K_Lib *found = factory().createLibraryOnDemand("uselib_work");
    EXPECT_TRUE(found->isOnDemand());
    // This library came from the factory and not from the root, and the test deletes it itself.
    delete found;
}

TEST_F(Objects, ALibraryFilesItemsByKindAndOwnsItsSideLists) {
    V2K_Lib *library = factory().createLibrary("lib");
    V2K_Object *nature = factory().createNature(id("electrical"), nullptr);
    // addItem() sorts by kind: natures and disciplines go to lists of their own, and the module
    // becomes an ordinary child. That is why three items give a count of 1 in each place.
    library->addItem(nature);
    library->addItem(factory().createDiscipline(id("d"), nullptr, nullptr, V2K_KW_NONE, nullptr));
    library->addItem(factory().createModule(id("m"), nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(library->natures().count(), 1u);
    EXPECT_EQ(library->disciplines().count(), 1u);
    EXPECT_EQ(library->childCount(), 1u);
    EXPECT_EQ(library->natures().at(1), nullptr);
    V2K_Object *other = factory().createNature(id("thermal"), nullptr);
    // The new nature takes the index of the old one and gets the library as its parent.
    EXPECT_EQ(library->replaceInSideLists(nature, other), 1);
    EXPECT_EQ(library->natures().at(0), other);
    EXPECT_EQ(other->getParent(), library);
    delete library;
}

TEST_F(Objects, AModuleStartsWithoutDelayModeAndFlags) {
    V2K_Module *module =
        factory().createModule(id("m"), nullptr, nullptr, nullptr, nullptr, nullptr);
    // A negative mode means that none was set; a mode set later reads back as its own number, 3
    // for DELAY_ZERO.
    EXPECT_LT(module->delayMode(), 0);
    EXPECT_EQ(module->moduleFlags() & 0x71, 0);
    EXPECT_EQ(module->timescale(), nullptr);
    EXPECT_EQ(module->getUnitWord(), 0);
    EXPECT_FALSE(module->hasSize());
    module->setDelayMode(V2K_Module::DELAY_ZERO);
    EXPECT_EQ(module->delayMode(), 3);
    module->setSize(1);
    EXPECT_TRUE(module->hasSize());
    module->setTimescale("1ns/1ps");
    EXPECT_STREQ(module->timescale(), "1ns/1ps");
    delete module;
}

TEST_F(Objects, NewAttributesReplaceAndDeleteTheOldOnes) {
    V2K_Declaration *declaration = factory().createGenvarDecl(factory().createIdList());
    V2K_Object *first = factory().createAttrInstance(nullptr);
    declaration->setAttributes(first);
    EXPECT_EQ(first->getParent(), declaration);
    V2K_Object *second = factory().createAttrInstance(nullptr);
    // The first attribute is deleted by this call, so the pointer first must not be used from here
    // on.
    declaration->setAttributes(second);
    EXPECT_EQ(declaration->getAttributes(), second);
    V2K_BinaryOp *add = factory().createAdd(id("a"), id("b"), nullptr);
    add->setAttributes(factory().createAttrInstance(nullptr));
    add->setAttributes(factory().createAttrInstance(nullptr));
    // Expressions follow the same rule as declarations: the last attribute set is the one kept,
    // with the operator as parent.
    EXPECT_EQ(add->getAttributes()->getParent(), add);
    delete add;
    delete declaration;
}

TEST_F(Objects, IsInTaskAsksTheEnclosingDeclarations) {
    V2K_StmtList *statements = factory().createStmtList();
    V2K_Object *statement = factory().createDisable(id("b"));
    statements->append(statement);
    V2K_TaskDecl *task = factory().createTaskDecl(
        0, id("t"), nullptr, nullptr, nullptr,
        factory().createSeqBlock(id("blk"), nullptr, nullptr, statements, nullptr), nullptr);
    // The search climbs through the parents, from the statement to the list, the named block and
    // then the task.
    EXPECT_TRUE(statement->isInTask());
    delete task;
    V2K_Object *inFunction = factory().createDisable(id("b"));
    V2K_FunctionDecl *function = factory().createFunctionDecl(
        0, 0, 0, nullptr, id("f"), nullptr, nullptr, nullptr, inFunction, nullptr);
    // A function is an enclosing declaration as well, but it does not count as a task.
    EXPECT_FALSE(inFunction->isInTask());
    delete function;
}

TEST_F(Objects, KeywordsAndTypeCodesConvertBothWays) {
    EXPECT_EQ(V2K_KeywordToTypeCode(V2K_KW_REG), V2K_TYPE_REG);
    EXPECT_EQ(V2K_KeywordToTypeCode(V2K_KW_TRIREG), V2K_TYPE_TRIREG);
    EXPECT_EQ(V2K_KeywordToTypeCode(V2K_KW_NET_WITHOUT_TYPE), V2K_TYPE_UNTYPED_NET);
    // A keyword that names no type has a code of its own for "absent" as its answer.
    EXPECT_EQ(V2K_KeywordToTypeCode(V2K_KW_SIGNED), V2K_TYPE_ABSENT);
    for (int type = 0; type <= V2K_TYPE_TIME + 1; type++) {
        int keyword = V2K_TypeCodeToKeyword(type);
        // Codes 2 to 12 and 14 to 19 have a keyword; the others in the loop, such as 0, 1 and 13,
        // must give a negative number. The loop runs one past V2K_TYPE_TIME to test the upper
        // edge.
        bool hasKeyword = (type >= 2 && type <= 12) || (type >= 14 && type <= 19);
        EXPECT_EQ(keyword >= 0, hasKeyword) << type;
        if (hasKeyword) {
            // Each code that has a keyword must come back unchanged from the trip through it.
            EXPECT_EQ(V2K_KeywordToTypeCode(keyword), type) << type;
        }
    }
    V2K_FunctionDecl *function = factory().createFunctionDecl(
        0, V2K_TYPE_INTEGER, 1, nullptr, id("f"), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(function->declaredTypeCode(), V2K_TYPE_INTEGER);
    // Here the sign comes from the third argument of the call, and the function reports it both as
    // a written keyword and as its signedness.
    EXPECT_TRUE(function->hasSignedKeyword());
    EXPECT_TRUE(function->isSigned());
    delete function;
    EXPECT_STREQ(V2K_KindName(V2K_MODULE), "V2K_MODULE");
    EXPECT_STREQ(V2K_KindName(V2K_LAST_NODE), "V2K_LAST_NODE");
    // A number without a kind gives null, so the result must be tested before it is printed.
    EXPECT_EQ(V2K_KindName(213), nullptr);
}

} // namespace
