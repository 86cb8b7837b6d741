// Expressions typed as text: their precedence, functions and quantities, their values in
// complex mode, and the texts that do not read with where they stop.
#include <gtest/gtest.h>

#include "resultfile/expr_text.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

using orvel::expr_complex;
using orvel::TextExpression;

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
    std::string many;
    for (int i = 0; i <= 32; ++i) many += (i ? "+q" : "q") + std::to_string(i);
    EXPECT_FALSE(orvel::parse_text_expression(many, e, error));
    EXPECT_EQ(error.rfind("too many quantities", 0), 0u) << error;
}

}  // namespace
