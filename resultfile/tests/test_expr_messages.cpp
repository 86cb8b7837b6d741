// The expression library's message catalogue.
#include "resultfile/expr_messages.h"
#include "resultfile/expr_node.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The catalogue is one object shared by the whole process. reset() also restores the default
// budget, trailer and saved length, so settings made in one test cannot reach the next.
struct MessageCatalogueTest : ::testing::Test {
    MessageCatalogue& cat = MessageCatalogue::instance();
    void SetUp() override { cat.reset(); }
    void TearDown() override { cat.reset(); }
};

TEST_F(MessageCatalogueTest, FormatMessage)
{
    const std::string args[4] = {"A", "B", "C", "D"};
    // $1 to $4 insert arguments and $$ gives a plain dollar. $9 has no argument and stays as
    // written, and a lone $ at the end is dropped. "$$$1" is read from the left: a dollar, then
    // argument 1.
    struct {
        const char* templ;
        const char* out;
    } cases[] = {
        {"a$$b$", "a$b"}, {"$9x", "$9x"}, {"$1-$2-$3-$4", "A-B-C-D"}, {"", ""}, {"plain", "plain"},
        {"$", ""},        {"$$$1", "$A"}, {"x$4$1y", "xDAy"},
    };
    for (auto& c : cases)
        EXPECT_EQ(MessageCatalogue::format_message(c.templ, args), c.out) << c.templ;
}

TEST_F(MessageCatalogueTest, ExpressionMessageAndFreeText)
{
    ExprArgList* l = expr_make_list();
    expr_list_append(l, expr_make_variable(0));
    expr_list_append(l, expr_make_variable(1));
    cat.set_code(22).add_expression(l).emit(0);
    EXPECT_EQ(cat.log_text(), "Expression cannot be evaluated \"(node:0,node:1)\"\n");
    // emit() clears the code, so the next message starts without one.
    EXPECT_EQ(cat.code(), 0);
    // evaluating an argument list posts the same message and gives 0
    EXPECT_EQ(value_of(l), 0.0);
    EXPECT_EQ(complex_value_of(l), expr_complex(0, 0));
    expr_destroy(l);
    // One explicit emit, one real and one complex evaluation.
    EXPECT_EQ(cat.emitted_count(), 3);

    cat.reset();
    cat.add_text("a warning").emit(0);
    cat.add_text("next").emit(0); // the buffers were emptied
    EXPECT_EQ(cat.log_text(), "a warning\nnext\n");

    cat.reset();
    // There are four arguments, so the fifth text is appended to the fourth: "3" and "!" become
    // "3!".
    cat.set_code(32).add_text("X1").add_text("4").add_text("sub").add_text("3").add_text("!").emit(0);
    EXPECT_EQ(cat.log_text(), "X1 with 4 nodes, does not match subcircuit sub with 3! interface nodes.\n");
    EXPECT_EQ(cat.template_of(17), "");
    EXPECT_EQ(cat.template_of(39), "$1: value required");
}

TEST_F(MessageCatalogueTest, BudgetBoundsTheLog)
{
    // The message that brings the budget to 0 is replaced by the trailer, so a budget of 3 logs
    // two messages.
    cat.set_budget(3);
    cat.set_trailer("[cut]");
    cat.add_text("one").emit(0);
    cat.add_text("two").emit(0);
    cat.add_text("three").emit(0); // budget reaches 0: closed with the trailer
    cat.add_text("four").emit(0);
    EXPECT_EQ(cat.log_text(), "one\ntwo\n[cut]");
    EXPECT_EQ(cat.emitted_count(), 2);

    cat.reset();
    cat.set_budget(2);
    // Closing the log cuts it to this length before the trailer is added, which leaves "ab" of
    // "abcdef".
    cat.set_saved_length(2);
    cat.set_trailer("...");
    cat.add_text("abcdef").emit(0);
    cat.add_text("x").emit(0);
    EXPECT_EQ(cat.log_text(), "ab...");

    // by default the log stops growing after a bounded number of messages
    cat.reset();
    for (int i = 0; i < MessageCatalogue::kDefaultBudget + 50; ++i)
        cat.add_text("warning").emit(0);
    EXPECT_EQ(cat.emitted_count(), MessageCatalogue::kDefaultBudget - 1);
    const std::string log = cat.log_text();
    // Each "warning" takes 8 characters with its newline, and the default trailer takes 33.
    EXPECT_EQ(log.size(), static_cast<size_t>(MessageCatalogue::kDefaultBudget - 1) * 8 + 33);
    EXPECT_EQ(log.substr(log.size() - 33), "Further messages are not logged.\n");
    // and nothing more is collected once the log is closed
    for (int i = 0; i < 1000; ++i)
        cat.add_text("warning").emit(0);
    EXPECT_EQ(cat.log_text(), log);
}

} // namespace
} // namespace orvel
