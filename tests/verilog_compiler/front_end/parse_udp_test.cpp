// The grammar of user-defined primitives and specify blocks: the rows of a state table, the
// symbols the parser refuses, paths with their delays, pulse-style declarations and timing
// checks with their events and edge descriptors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse_fixture.h"

namespace {

using Udp = ParseTest;

// The entries of the primitive's table, as shapes.
std::vector<std::string> entries(const T_Parse &inParse, const char *inName) {
    // A primitive that is not in the library gives an empty list, so the caller's comparison fails
    // without a null being followed.
    std::vector<std::string> found;
    auto *primitive = static_cast<V2K_PrimitiveDecl *>(unit(inParse, inName));
    if (primitive == nullptr)
        return found;
    auto *table = static_cast<V2K_Node *>(primitive->getTable());
    // Child 0 of the table is the initial statement and child 1 the list of rows.
    auto *list = static_cast<V2K_Node *>(table->child(1));
    for (size_t i = 0; i < list->childCount(); i++)
        found.push_back(shape(list->child(i)));
    return found;
}

// The items of the module's first specify block, as shapes.
std::vector<std::string> specifyItems(const T_Parse &inParse) {
    // Only the first specify block is read, as the loop ends after it; a module without one gives
    // an empty list.
    std::vector<std::string> found;
    for (V2K_Object *item : items(inParse)) {
        if (item->kind() != V2K_SPECIFY_BLOCK)
            continue;
        auto *list = static_cast<V2K_Node *>(static_cast<V2K_Node *>(item)->child(0));
        for (size_t i = 0; i < list->childCount(); i++)
            found.push_back(shape(list->child(i)));
        break;
    }
    return found;
}

// Checks the table in two ways, by the kinds of its nodes and by the text written back from it,
// because neither tells the whole.
TEST_F(Udp, TableRowsGiveSymbolsAndEdges) {
    T_Parse result = parse("primitive p (q, a, b);\n"
                           "  output q; reg q;\n"
                           "  input a, b;\n"
                           "  initial q = 1'b0;\n"
                           "  table\n"
                           "    0 1 : 0 : 1;\n"
                           "    01 : ? : - ;\n"
                           "    (01) x : 0 : X;\n"
                           "    (0 1) ? : 1 : 0;\n"
                           "    (x) * : b : 1;\n"
                           "  endtable\n"
                           "endprimitive\n");
    // Only syntax messages are ruled out here; the result of the run and other messages are left
    // open.
    EXPECT_EQ(result.mErr.find("Illegal syntax"), std::string::npos) << result.mErr;
    auto *primitive = static_cast<V2K_PrimitiveDecl *>(unit(result, "p"));
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(shape(primitive->getDeclarations()),
              "DECL_LIST(OUTPUT_DECL(ID_LIST(q)), DECL(ID_LIST(q)), INPUT_DECL(ID_LIST(a, b)))");
    // The initial statement is kept inside the table node, although the source has it before the
    // table keyword.
    EXPECT_EQ(shape(static_cast<V2K_Node *>(primitive->getTable())->child(0)),
              "INITIAL(ASSIGN(q, 1'b0))");
    // Symbols and edges show only their kind in a shape, so these entries prove the structure and
    // not the characters. The unspaced "01" of the second row gives two symbols, just like "0 1",
    // whereas the parenthesised pairs give one edge. The star of the last row is a symbol.
    EXPECT_EQ(entries(result, "p"),
              (std::vector<std::string>{
                  "SEQUENTIAL_ENTRY(SYM_EDGE_LIST(TABLE_SYMBOL, TABLE_SYMBOL), TABLE_SYMBOL, "
                  "TABLE_SYMBOL)",
                  "SEQUENTIAL_ENTRY(SYM_EDGE_LIST(TABLE_SYMBOL, TABLE_SYMBOL), TABLE_SYMBOL, "
                  "TABLE_SYMBOL)",
                  "SEQUENTIAL_ENTRY(SYM_EDGE_LIST(TABLE_EDGE, TABLE_SYMBOL), TABLE_SYMBOL, "
                  "TABLE_SYMBOL)",
                  "SEQUENTIAL_ENTRY(SYM_EDGE_LIST(TABLE_EDGE, TABLE_SYMBOL), TABLE_SYMBOL, "
                  "TABLE_SYMBOL)",
                  "SEQUENTIAL_ENTRY(SYM_EDGE_LIST(TABLE_EDGE, TABLE_SYMBOL), TABLE_SYMBOL, "
                  "TABLE_SYMBOL)",
              }));
    // The characters of the rows, as written back.
    char *text = primitive->getTable()->isNode()
                     ? static_cast<V2K_Node *>(primitive->getTable())->writeToString(nullptr, 0)
                     : nullptr;
    // The buffer belongs to the caller, so it is copied into a string before it is freed.
    std::string written = text != nullptr ? text : "";
    V2K_Free(text);
    // The text is put into a uniform form: "X" comes back as "x", "(0 1)" as "(01)", "01" as "0
    // 1", and the one-character edge "(x)" as "(0x)". Each row is searched for separately, so
    // their order is not checked here.
    for (const char *row : {"0 1 : 0 : 1;", "0 1 : ? : -;", "(01) x : 0 : x;", "(01) ? : 1 : 0;",
                            "(0x) * : b : 1;", "initial\n"})
        EXPECT_NE(written.find(row), std::string::npos) << row << "\n" << written;
    // The entry stands at the line of its first colon.
    auto *list = static_cast<V2K_Node *>(static_cast<V2K_Node *>(primitive->getTable())->child(1));
    EXPECT_EQ(list->child(2)->line(), 8);
}

TEST_F(Udp, MalformedSymbolsAreSyntaxErrors) {
    struct T_Case {
        const char *mRow;
        const char *mToken;
    };
    // The token is the one the message must name. The characters 2 and z are no table symbols, an
    // output takes one character and not "01", and an edge in parentheses takes neither "01 x" nor
    // the three characters of "011".
    const T_Case cases[] = {
        {"0 1 : 2 ;", "2"},           {"0 1 : z ;", "z"},           {"0 1 : 01 : 1 ;", "01"},
        {"(01 x) 1 : 0 : 1 ;", "01"}, {"(011) 1 : 0 : 1 ;", "011"},
    };
    for (const T_Case &item : cases) {
        T_Parse result = parse(std::string("primitive p (q, a, b);\n  output q; input a, b;\n"
                                           "  table\n    ") +
                               item.mRow + "\n  endtable\nendprimitive\n");
        EXPECT_EQ(result.mResult, 0) << item.mRow;
        EXPECT_NE(result.mErr.find(
                      error("top.v", 4, std::string("Illegal syntax with '") + item.mToken + "'.")),
                  std::string::npos)
            << item.mRow << result.mErr;
    }
    // A primitive needs a port declaration after its header.
    T_Parse bare =
        parse("primitive p (output q, input a);\n  table 0 : 0; endtable\nendprimitive\n");
    // The ports declared in the header do not count as such declarations, so the parser stops at
    // the table keyword.
    EXPECT_NE(bare.mErr.find("Illegal syntax with 'table'."), std::string::npos) << bare.mErr;
}

// Covers each sort of specify item once or more in one block. The shapes are compared first; the
// slots that shape leaves out are then looked at directly.
TEST_F(Udp, SpecifyItems) {
    T_Parse result = parse("module m (input d, clk, en, output q, o);\n"
                           "  specify\n"
                           "    specparam t1 = 1:2:3, t2 = (4, 5);\n"
                           "    (d => q) = 10;\n"
                           "    (posedge d, clk -*> q, o) = (1, 2, 3);\n"
                           "    (negedge clk => (q +: d)) = (2, 3);\n"
                           "    (clk *> (o[0] - : d)) = 1;\n"
                           "    if (en) (d => q) = 4;\n"
                           "    ifnone (d => o) = 5;\n"
                           "    $setup(d, posedge clk &&& en, 10);\n"
                           "    $width(negedge clk, , 20);\n"
                           "    $hold(edge [01, 0x, X1] clk, d &&& en, 3);\n"
                           "    pulsestyle_onevent q, o;\n"
                           "    noshowcancelled q;\n"
                           "  endspecify\n"
                           "endmodule\n");
    EXPECT_EQ(result.mErr.find("Illegal syntax"), std::string::npos) << result.mErr;
    EXPECT_NE(result.mErr.find(warning("top.v", 12,
                                       "Unexpected character argument X1 in $setup system "
                                       "function.")),
              std::string::npos)
        << result.mErr;
    // The descriptor 0x from the same list must pass without such a warning.
    EXPECT_EQ(result.mErr.find("argument 0x"), std::string::npos) << result.mErr;
    // Matched with the source, kw38 is "=>", kw39 is "*>", kw36 and kw37 are the plus and minus
    // polarities, and kw71 and kw72 stand for if and ifnone. A destination with a data source, as
    // in "(q +: d)", makes the path an EDGE_SENSITIVE_PATH_DECL even without an edge keyword,
    // while the posedge path without one stays a PATH_DECL. The polarity may be written apart from
    // its colon, as in "- :".
    EXPECT_EQ(specifyItems(result),
              (std::vector<std::string>{
                  "SPECPARAM_DECL(ASSIGN_LIST(ASSIGN(t1, MINTYPEMAX_EXPR(1, 2, 3)), ASSIGN(t2, "
                  "4)))",
                  "PATH_DECL(PATH_DESC(PATH_LIST(SPECIFY_TERM_DESC(d)), kw38, "
                  "PATH_LIST(SPECIFY_TERM_DESC(q))), PATH_DELAY(10))",
                  "PATH_DECL(PATH_DESC(kw1, PATH_LIST(SPECIFY_TERM_DESC(d), "
                  "SPECIFY_TERM_DESC(clk)), kw37, kw39, PATH_LIST(SPECIFY_TERM_DESC(q), "
                  "SPECIFY_TERM_DESC(o))), PATH_DELAY(1, 2, 3))",
                  "EDGE_SENSITIVE_PATH_DECL(EDGE_PATH_DESC(kw2, PATH_LIST(SPECIFY_TERM_DESC(clk)), "
                  "kw38, PATH_LIST(SPECIFY_TERM_DESC(q, kw36, d))), PATH_DELAY(2, 3))",
                  "EDGE_SENSITIVE_PATH_DECL(EDGE_PATH_DESC(PATH_LIST(SPECIFY_TERM_DESC(clk)), "
                  "kw39, PATH_LIST(SPECIFY_TERM_DESC(o[0], kw37, d))), PATH_DELAY(1))",
                  "STATE_DEPEND_PATH_DECL(kw71, en, PATH_DECL(PATH_DESC(PATH_LIST("
                  "SPECIFY_TERM_DESC(d)), kw38, PATH_LIST(SPECIFY_TERM_DESC(q))), PATH_DELAY(4)))",
                  "STATE_DEPEND_PATH_DECL(kw72, PATH_DECL(PATH_DESC(PATH_LIST("
                  "SPECIFY_TERM_DESC(d)), kw38, PATH_LIST(SPECIFY_TERM_DESC(o))), PATH_DELAY(5)))",
                  "SYSTEM_TIMING_CHECK($setup, EXPR_LIST(d, TIMING_CHECK_EVENT(kw1, clk, "
                  "TIMING_CHECK_COND(en)), 10))",
                  "SYSTEM_TIMING_CHECK($width, EXPR_LIST(TIMING_CHECK_EVENT(kw2, clk), 20))",
                  "SYSTEM_TIMING_CHECK($hold, EXPR_LIST(TIMING_CHECK_EVENT(EDGE_CONTROL_SPEC("
                  "EXPR_LIST(01, 0x, X1)), clk), TIMING_CHECK_EVENT(d, TIMING_CHECK_COND(en)), "
                  "3))",
                  "PULSESTYLE_DECL(kw40, PATH_LIST(SPECIFY_TERM_DESC(q), SPECIFY_TERM_DESC(o)))",
                  "SHOWCANCELLED_DECL(kw43, PATH_LIST(SPECIFY_TERM_DESC(q)))",
              }));
    // A path delay keeps its first value before eleven empty entries.
    std::vector<V2K_Object *> found = items(result);
    // The specify block is the last thing in the module, and its child 0 is the list of items.
    auto *block = static_cast<V2K_Node *>(found.back());
    auto *list = static_cast<V2K_Node *>(block->child(0));
    // Item 2 is the posedge path with the delay (1, 2, 3); child 0 of its declaration is the
    // description and child 1 the delay.
    auto *delay = static_cast<V2K_Node *>(static_cast<V2K_Node *>(list->child(2))->child(1));
    // The 14 children are the value 1, eleven nulls, then 2 and 3, so the second value is found at
    // index 12. The shape above shows only the three values because it skips nulls.
    ASSERT_EQ(delay->childCount(), 14u);
    EXPECT_EQ(shape(delay->child(12)), "2");
    // The empty argument of $width stays in its place.
    auto *width = static_cast<V2K_Node *>(static_cast<V2K_Node *>(list->child(8))->child(1));
    ASSERT_EQ(width->childCount(), 3u);
    EXPECT_EQ(width->child(1), nullptr);
}

} // namespace
