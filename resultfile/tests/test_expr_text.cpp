// Expressions typed as text: their precedence, functions and quantities, their values in
// complex mode, and the texts that do not read with where they stop.
#include <gtest/gtest.h>

#include "resultfile/expr_text.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <time.h>

namespace {

using orvel::expr_complex;
using orvel::TextExpression;

// A chain of one operator: first, then "<op>term" until the text holds `terms` terms.
std::string Chain(const std::string& first, const std::string& next, size_t terms)
{
    std::string text = first;
    text.reserve(first.size() + next.size() * terms);
    for (size_t i = 1; i < terms; ++i) text += next;
    return text;
}

std::string Group(const std::string& text)
{
    std::string group(1, '(');
    group += text;
    group += ')';
    return group;
}

// The processor time of this thread, in seconds: what the reading itself costs, whatever else
// the machine runs meanwhile.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The shortest of a few readings of the text, in seconds of processor time.
double ShortestReading(const std::string& text, int readings)
{
    double shortest = 0.0;
    for (int i = 0; i < readings; ++i) {
        TextExpression e;
        std::string error;
        const double start = ThreadSeconds();
        const bool read = orvel::parse_text_expression(text, e, error);
        const double took = ThreadSeconds() - start;
        EXPECT_TRUE(read) << error;
        if (i == 0 || took < shortest) shortest = took;
    }
    return shortest;
}

TEST(ExprText, ValuesOfTexts)
{
    const expr_complex s21(3.0, -4.0), k(1.5, 0.0);
    struct Case {
        const char* text;
        std::vector<std::string> inputs;  // the quantities, in order of first use
        expr_complex value;
    };
    const Case cases[] = {
        {"1 + 2 * 3", {}, 7.0},
        {"(1 + 2) * 3", {}, 9.0},
        {"-2^2", {}, -4.0},
        {"2^3^2", {}, 512.0},
        {"2**3", {}, 8.0},
        {"8 / 4 / 2", {}, 1.0},
        {"1e3 - .5", {}, 999.5},
        {"3 > 2 && 1 <= 1", {}, 1.0},
        {"!(1 == 1) || 0 != 0", {}, 0.0},
        {"mag(S(2,1))", {"S(2,1)"}, 5.0},
        {"MAG( S( 2, 1 ) )", {"S(2,1)"}, 5.0},
        {"dB(S(2,1))", {"S(2,1)"}, 20 * std::log10(5.0)},
        {"re(S(2,1)) + im(S(2,1))", {"S(2,1)"}, -1.0},
        {"real(S(2,1)) * K", {"S(2,1)", "K"}, 4.5},
        {"S(2,1) * 2", {"S(2,1)"}, s21 * 2.0},
        {"hypot(3, 4) + min(K, 2) + max(1, 2)", {"K"}, 8.5},
        {"sqrt(K * K) + abs(-1) + ln(exp(2))", {"K"}, 4.5},
        {"atan2(1, 1) * 4", {}, 4 * std::atan(1.0)},
    };
    for (const Case& c : cases) {
        TextExpression e;
        std::string error;
        ASSERT_TRUE(orvel::parse_text_expression(c.text, e, error)) << c.text << ": " << error;
        EXPECT_EQ(e.inputs, c.inputs) << c.text;
        std::vector<expr_complex> values;
        for (const std::string& q : e.inputs) values.push_back(q == "K" ? k : s21);
        const expr_complex v = orvel::evaluate_text_expression(e, values);
        EXPECT_NEAR(v.real(), c.value.real(), 1e-12 * (1 + std::abs(c.value))) << c.text;
        EXPECT_NEAR(v.imag(), c.value.imag(), 1e-12 * (1 + std::abs(c.value))) << c.text;
    }
}

TEST(ExprText, TextsThatDoNotReadSayWhere)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "the expression ends too early at position 1"},
        {"1 +", "the expression ends too early at position 4"},
        {"(1 + 2", "')' expected at position 7"},
        {"mag(S(2,1)", "')' expected after the arguments of mag at position 11"},
        {"S(2,1", "')' expected after the arguments of S at position 6"},
        {"1 2", "unexpected '2' at position 3"},
        {"1 # 2", "unexpected '#' at position 3"},
        {"atan2(1)", "atan2 takes 2 arguments at position 9"},
        {"mag()", "mag takes 1 argument at position 6"},
    };
    for (const auto& [text, why] : cases) {
        TextExpression e;
        std::string error;
        EXPECT_FALSE(orvel::parse_text_expression(text, e, error)) << text;
        EXPECT_EQ(error, why) << text;
    }
    // Nesting and the number of quantities are bounded.
    TextExpression e;
    std::string error;
    EXPECT_FALSE(orvel::parse_text_expression(std::string(5000, '(') + "1", e, error));
    EXPECT_EQ(error.rfind("the expression is nested too deeply", 0), 0u) << error;
    // At the nesting bound a text reads; a level more does not.
    const int depth = orvel::kTextExpressionMaxDepth;
    const std::pair<std::string, bool> nestings[] = {
        {std::string(depth, '(') + "1" + std::string(depth, ')'), true},
        {std::string(depth + 1, '(') + "1" + std::string(depth + 1, ')'), false},
        {std::string(depth, '-') + "1", true},
        {std::string(depth + 1, '-') + "1", false},
        {Chain("2", "^2", depth + 1), true},
        {Chain("2", "^2", depth + 2), false},
    };
    for (const auto& [text, reads] : nestings) {
        EXPECT_EQ(orvel::parse_text_expression(text, e, error), reads) << text;
        if (!reads) {
            EXPECT_EQ(error.rfind("the expression is nested too deeply", 0), 0u) << error;
        }
    }
    std::string many;
    for (int i = 0; i <= 32; ++i) many += (i ? "+q" : "q") + std::to_string(i);
    EXPECT_FALSE(orvel::parse_text_expression(many, e, error));
    EXPECT_EQ(error.rfind("too many quantities", 0), 0u) << error;
}

// A chain of one operator grows the tree by a level per term: chains up to the height the
// evaluation and freeing stay within read and evaluate, longer ones are refused where the
// tree passes the bound, however long the text.
TEST(ExprText, ChainsOfOneOperatorAreBoundedByTheTreeHeight)
{
    const expr_complex k(2.5, 1.0);
    struct Case {
        std::string text;
        bool reads;
        expr_complex value;  // when it reads, K being 2.5+1i
    };
    const size_t limit = orvel::kTextExpressionMaxHeight;
    const Case cases[] = {
        {Chain("1", "+1", 1000), true, 1000.0},
        {Chain("K", "+1", 1000), true, k + 999.0},
        {Chain("K", "*1", 1000), true, k},
        {Chain("mag(S(2,1))", "+1", limit - 1), true, 5.0 + double(limit - 2)},
        {Chain("1", "-1", limit), true, 2.0 - double(limit)},
        {Chain("1", "+1", limit + 1), false, 0.0},
        {Chain("mag(S(2,1))", "+1", limit), false, 0.0},
        {Chain("dB(S(2,1))", "+1", limit - 1), false, 0.0},  // dB takes the magnitude first
        {Chain("K", "&&1", 5000), false, 0.0},
        {Chain("mag(S(2,1))", "+1", 100000), false, 0.0},
        {Chain("1", "+1", 1000000), false, 0.0},
        {Chain("K", "*2.5", 1000000), false, 0.0},
        {Group(Chain("1", "+1", 999)) + "+1", true, 1000.0},
        {Group(Chain("1", "+1", 1000)) + "+1", false, 0.0},
    };
    for (const Case& c : cases) {
        const std::string head = c.text.substr(0, 24) + "... (" + std::to_string(c.text.size()) + " characters)";
        TextExpression e;
        std::string error;
        const bool read = orvel::parse_text_expression(c.text, e, error);
        ASSERT_EQ(read, c.reads) << head << ": " << error;
        if (read) {
            std::vector<expr_complex> values;
            for (const std::string& q : e.inputs) values.push_back(q == "K" ? k : expr_complex(3.0, -4.0));
            const expr_complex v = orvel::evaluate_text_expression(e, values);
            EXPECT_NEAR(v.real(), c.value.real(), 1e-9) << head;
            EXPECT_NEAR(v.imag(), c.value.imag(), 1e-9) << head;
        } else {
            const std::string prefix = "the expression is too long or too deep at position ";
            ASSERT_EQ(error.rfind(prefix, 0), 0u) << head << ": " << error;
            // The reading stopped there, within the first few thousand characters.
            EXPECT_LE(std::stoul(error.substr(prefix.size())), 5 * limit) << head << ": " << error;
            EXPECT_FALSE(e.root) << head;
        }
    }
    // Refused where the tree would grow past the bound.
    TextExpression e;
    std::string error;
    EXPECT_FALSE(orvel::parse_text_expression(Chain("1", "+1", limit + 5), e, error));
    EXPECT_EQ(error, "the expression is too long or too deep at position " + std::to_string(2 * (limit + 1)));
}

// Reading takes time in proportion to the text: ten times the text takes about ten times as
// long, far from the hundred times of a reading that grows with the square of the text (which
// took hours for texts of a few megabytes). Each text is read whole, with its value: chains of
// parenthesised chains (a tree within the bounds), and one long number. The speed itself is
// measured by the benchmark of the reader.
TEST(ExprText, ReadingGrowsWithTheLengthOfTheText)
{
    const std::string inner = Group(Chain("1", "+1", 100));            // 100 terms
    const std::string middle = Group(Chain(inner, "+" + inner, 100));  // 10^4
    auto number = [](size_t zeros) {
        std::string digits = "1.";
        digits.append(zeros, '0');
        return digits + "1e+3*K";
    };
    struct Case {
        std::string small, large;  // the large text is ten times the small one
        expr_complex smallValue, largeValue;
    };
    const Case cases[] = {
        {Chain(middle, "+" + middle, 10), Chain(middle, "+" + middle, 100), 1e5, 1e6},
        {number(200000), number(2000000), 2500.0, 2500.0},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.large.size(), 2000000u);
        ASSERT_NEAR(double(c.large.size()) / double(c.small.size()), 10.0, 0.01);
        const std::pair<const std::string*, expr_complex> texts[] = {{&c.small, c.smallValue},
                                                                      {&c.large, c.largeValue}};
        for (const auto& [text, value] : texts) {
            TextExpression e;
            std::string error;
            ASSERT_TRUE(orvel::parse_text_expression(*text, e, error)) << error;
            EXPECT_NEAR(orvel::evaluate_text_expression(e, {expr_complex(2.5, 0.0)}).real(), value.real(), 1e-6);
        }
        // The shortest of a few readings of each; the small text is read more often, its
        // readings being short.
        const double small = ShortestReading(c.small, 9);
        const double large = ShortestReading(c.large, 3);
        EXPECT_LT(large, 40 * small) << c.large.size() << " characters: " << large << " s against " << small
                                     << " s for a tenth of them";
    }
}

// Numbers read as far as they go, the rest of the text left to the operators.
TEST(ExprText, NumbersStopWhereTheyEnd)
{
    const std::pair<const char*, double> cases[] = {
        {"1e3+1", 1001.0},  {"2.5e-1*4", 1.0}, {"1e+1-1", 9.0}, {"0x10+1", 17.0},
        {"1.5E2 - 50", 100.0}, {".5+.5", 1.0},  {"3 ", 3.0},     {"0x1p+2*2", 8.0},
    };
    for (const auto& [text, value] : cases) {
        TextExpression e;
        std::string error;
        ASSERT_TRUE(orvel::parse_text_expression(text, e, error)) << text << ": " << error;
        EXPECT_DOUBLE_EQ(orvel::evaluate_text_expression(e, {}).real(), value) << text;
    }
    const std::pair<const char*, const char*> refused[] = {
        {"1e", "unexpected 'e' at position 2"},
        {"2x3", "unexpected 'x' at position 2"},
        {"1.5.5", "unexpected '.' at position 4"},
    };
    for (const auto& [text, why] : refused) {
        TextExpression e;
        std::string error;
        EXPECT_FALSE(orvel::parse_text_expression(text, e, error)) << text;
        EXPECT_EQ(error, why) << text;
    }
}

}  // namespace
