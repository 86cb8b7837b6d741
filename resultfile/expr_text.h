// Expressions typed as text (output variables), read into trees of the expression library.
//
// The text is arithmetic over numbers and quantities: + - * / and ^ (or **) for the power,
// comparisons (< <= > >= == !=), && || !, parentheses, and the library's functions by name,
// ignoring case (abs, sqrt, exp, log, log10, sin ... atan2, hypot, min, max, real, imag,
// phase ...), with "mag" for abs, "re"/"im" for real/imag, "ln" for log and "dB" for
// 20·log10 of the magnitude. Any other name is a quantity: with an argument list in
// parentheses the quantity is the name with its list as written ("S(2,1)"), else the bare
// name ("K"). Each quantity is one input of the tree, numbered in order of first use.
#pragma once

#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "resultfile/expr_node.h"

namespace orvel {

struct TextExpression {
    ExprPtr root;
    // The quantities, by input number (spaces removed from argument lists).
    std::vector<std::string> inputs;
};

// Deepest nesting of parentheses, calls and signs, and most quantities, that a text may have.
inline constexpr int kTextExpressionMaxDepth = 100;
inline constexpr size_t kTextExpressionMaxInputs = 32;
// Most nodes on a path from the root of the tree to a leaf, leaves included: the bound of the
// trees read from result files, which the recursive evaluation and freeing stay within. A chain
// of one operator adds a level per term ("1+1+...+1" reads up to 1000 terms); a text beyond the
// bound is refused as too long or too deep.
inline constexpr int kTextExpressionMaxHeight = 1000;

// Reads the text; false, with `error` saying where, for a text that does not read.
bool parse_text_expression(std::string_view text, TextExpression& out, std::string& error);

// The value of the tree in complex mode for the inputs' values (by input number).
expr_complex evaluate_text_expression(const TextExpression& expression, const std::vector<expr_complex>& inputs);

} // namespace orvel
