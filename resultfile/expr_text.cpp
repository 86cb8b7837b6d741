/*
 * Turns typed arithmetic into an expression tree by recursive descent and evaluates such a tree in
 * complex mode. Control descends from the loosest operators to the tightest, each level asking the
 * next for its operands, and subtrees come back up as owned results that are joined into nodes.
 * Names that are not function calls become numbered inputs, collected beside the tree while it is
 * read. An empty result means failure and passes straight up, with the first message kept. The
 * caller must supply input values in that same numbering when evaluating.
 */
#include "resultfile/expr_text.h"

#include "resultfile/expr_bytecode.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace orvel {

// Trees read from text are walked by the same recursive operations as trees read from a file.
static_assert(kTextExpressionMaxHeight == ex_serializer::kMaxExpressionDepth);

namespace {

// The length test comes first so that b[i] is valid throughout the loop. The casts matter because
// tolower is undefined for negative char values.
bool equals_no_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The functions of the text: the library's function-syntax types that compute a value from
// their arguments alone, and the aliases.
struct FunctionName {
    ExprType type;
    bool magnitude_first;  // the argument's magnitude is taken first ("dB")
};

// Looks through the aliases first, then the library's own names, so "dB" gets its magnitude step
// whatever the library calls its Db type. On false, `found` is left untouched.
bool find_function(std::string_view name, FunctionName& found)
{
    struct Alias {
        const char* name;
        ExprType type;
        bool magnitude_first;
    };
    static const Alias aliases[] = {
        {"mag", ExprType::Abs, false}, {"re", ExprType::Real, false}, {"im", ExprType::Imag, false},
        {"ln", ExprType::Log, false},  {"db", ExprType::Db, true},    {"pow", ExprType::Pow, false},
    };
    for (const Alias& a : aliases)
        if (equals_no_case(name, a.name)) {
            found = {a.type, a.magnitude_first};
            return true;
        }
    for (int t = 0; t < kExprTypeCount; ++t) {
        const ExprType type = static_cast<ExprType>(t);
        const ExprOps* ops = expr_ops(type);
        if (!ops || !ops->name || ops->precedence != -1) continue;
        // This relies on the enum's order: the random functions and Sweep stand at or after Limit.
        // A function type added before Limit becomes callable from text, one added after it does
        // not.
        if (type == ExprType::Conditional || type == ExprType::Sweep || type >= ExprType::Limit) continue;
        if (equals_no_case(name, ops->name)) {
            found = {type, false};
            return true;
        }
    }
    return false;
}

// A subtree as it is read, with its height: the nodes on its longest path from the root to a
// leaf, leaves included.
struct Built {
    // Owns the subtree, so abandoning a Built on any error path frees everything read so far.
    ExprPtr node;
    int height = 0;
    explicit operator bool() const { return node != nullptr; }
};

class TextExpressionParser {
public:
    TextExpressionParser(std::string_view text, TextExpression& out, std::string& error)
        : m_text(text), m_out(out), m_error(error)
    {
    }

    ExprPtr parse()
    {
        Built root = or_expr(0);
        // Blanks are skipped before the end test, so trailing spaces are accepted. For "1 2" the
        // tree for 1 is complete but '2' remains, giving "unexpected '2' at position 3".
        if (root && (skip(), m_pos < m_text.size())) return unexpected();
        return std::move(root.node);
    }

private:
    ExprPtr unexpected() { return fail("unexpected '" + std::string(1, m_text[m_pos]) + "'").node; }
    Built fail(const std::string& what)
    {
        // Only the first failure is recorded, because it is the closest to the cause. Positions
        // count from 1.
        if (m_error.empty()) m_error = what + " at position " + std::to_string(m_pos + 1);
        return {};
    }
    void skip()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
    }
    // Matches a prefix only, so callers must try a longer operator before a shorter one that
    // begins it. Leading blanks are consumed even when the operator does not match.
    bool take(std::string_view op)
    {
        skip();
        if (m_text.substr(m_pos, op.size()) != op) return false;
        m_pos += op.size();
        return true;
    }
    // The empty result of fail() converts to false, so its negation both records the message and
    // yields true. Depth 100 still passes, 101 is refused.
    bool too_deep(int depth) { return depth > kTextExpressionMaxDepth && !fail("the expression is nested too deeply"); }

    static Built leaf(ExprNode* node) { return {ExprPtr(node), 1}; }

    // A node over its arguments. A chain of one operator grows its tree by a level per term,
    // so the height is bounded here, where every node is made, and not by the nesting alone.
    Built make(ExprType type, Built a, Built b = {})
    {
        // A missing second argument has height 0 and does not count. "1+1+1" goes from leaves of
        // height 1 to 2, then 3, so 1000 terms just fit.
        const int height = std::max(a.height, b.height) + 1;
        if (height > kTextExpressionMaxHeight) return fail("the expression is too long or too deep");
        // Ownership passes to the new node here. On the refusal above, a and b still own their
        // trees and free them.
        if (b) return {ExprPtr(expr_call(type, {a.node.release(), b.node.release()})), height};
        return {ExprPtr(expr_call(type, {a.node.release()})), height};
    }

    using Level = Built (TextExpressionParser::*)(int);
    struct BinaryOp {
        const char* text;
        ExprType type;
    };
    // One left-associative level of binary operators over the next level.
    template <size_t N>
    Built binary(int depth, const BinaryOp (&ops)[N], Level next)
    {
        // Folding each new term into `left` gives left association: "8-3-2" becomes (8-3)-2 = 3.
        // The depth is passed on unchanged, since a chain loops here instead of recursing.
        Built left = (this->*next)(depth);
        while (left) {
            const BinaryOp* matched = nullptr;
            for (const BinaryOp& op : ops)
                if (take(op.text)) {
                    matched = &op;
                    break;
                }
            if (!matched) break;
            Built right = (this->*next)(depth);
            if (!right) return {};
            left = make(matched->type, std::move(left), std::move(right));
        }
        return left;
    }

    Built or_expr(int depth)
    {
        if (too_deep(depth)) return {};
        static const BinaryOp ops[] = {{"||", ExprType::Or}};
        return binary(depth, ops, &TextExpressionParser::and_expr);
    }
    Built and_expr(int depth)
    {
        static const BinaryOp ops[] = {{"&&", ExprType::And}};
        return binary(depth, ops, &TextExpressionParser::compare);
    }
    Built compare(int depth)
    {
        // The two-character operators must precede "<" and ">". Otherwise "a<=b" would match "<"
        // and then fail on "=b". All six share one level, so "a<b==c" reads as (a<b)==c.
        static const BinaryOp ops[] = {{"==", ExprType::Eq}, {"!=", ExprType::Ne}, {"<=", ExprType::Le},
                                       {">=", ExprType::Ge}, {"<", ExprType::Lt},   {">", ExprType::Gt}};
        return binary(depth, ops, &TextExpressionParser::sum);
    }
    Built sum(int depth)
    {
        static const BinaryOp ops[] = {{"+", ExprType::Add}, {"-", ExprType::Sub}};
        return binary(depth, ops, &TextExpressionParser::product);
    }
    Built product(int depth)
    {
        Built left = unary(depth);
        while (left) {
            skip();
            // "**" is the power, not two products.
            if (m_text.substr(m_pos, 2) == "**") break;
            ExprType type;
            if (take("*")) type = ExprType::Mul;
            else if (take("/")) type = ExprType::Div;
            else break;
            Built right = unary(depth);
            if (!right) return {};
            left = make(type, std::move(left), std::move(right));
        }
        return left;
    }
    Built unary(int depth)
    {
        // Checked here as well as in or_expr, because a run of signs such as "---1" recurses
        // through this method alone.
        if (too_deep(depth)) return {};
        if (take("-")) {
            Built a = unary(depth + 1);
            return a ? make(ExprType::Negate, std::move(a)) : Built{};
        }
        // A leading plus creates no node but still uses up a level of depth.
        if (take("+")) return unary(depth + 1);
        skip();
        // "!=" is left alone so that it is never read as a negation followed by a stray "=". Since
        // this level lies below the comparisons, "!a==b" is (!a)==b.
        if (m_text.substr(m_pos, 2) != "!=" && take("!")) {
            Built a = unary(depth + 1);
            return a ? make(ExprType::Not, std::move(a)) : Built{};
        }
        return power(depth);
    }
    // The power binds tighter than signs and to the right: -2^2 is -(2^2), 2^3^2 is 2^(3^2).
    Built power(int depth)
    {
        Built base = primary(depth);
        if (!base) return {};
        if (take("**") || take("^")) {
            // Reading the exponent through unary allows "2^-1" and makes the operator group to the
            // right. The extra depth bounds long chains of powers.
            Built exponent = unary(depth + 1);
            return exponent ? make(ExprType::Pow, std::move(base), std::move(exponent)) : Built{};
        }
        return base;
    }

    Built primary(int depth)
    {
        skip();
        if (m_pos >= m_text.size()) return fail("the expression ends too early");
        const char c = m_text[m_pos];
        if (c == '(') {
            ++m_pos;
            Built inner = or_expr(depth + 1);
            if (!inner) return {};
            // Parentheses add depth but no node, so "((1))" is still a tree of height 1.
            return take(")") ? std::move(inner) : fail("')' expected");
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
        if (is_name_start(c)) return name(depth);
        return fail("unexpected '" + std::string(1, c) + "'");
    }

    Built number()
    {
        // Only the characters that can belong to the number go to strtod: letters, digits and
        // points, and a sign after an exponent letter. Copying the rest of the text for every
        // number made reading grow with the square of the text's length.
        size_t end = m_pos;
        while (end < m_text.size()) {
            const char c = m_text[end];
            const bool sign = (c == '+' || c == '-') && end > m_pos &&
                              std::strchr("eEpP", m_text[end - 1]) != nullptr;
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && !sign) break;
            ++end;
        }
        const std::string token(m_text.substr(m_pos, end - m_pos));
        char* stop = nullptr;
        const double value = std::strtod(token.c_str(), &stop);
        if (stop == token.c_str()) return fail("a number expected");
        // Advances only past what strtod accepted, not the whole token. For "0x1e+2" the token
        // holds all six characters, but strtod stops after 0x1e (30) and "+2" is left for the sum.
        // For "2k" the 'k' remains and is reported as unexpected.
        m_pos += static_cast<size_t>(stop - token.c_str());
        return leaf(expr_make_constant(value));
    }

    Built name(int depth)
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && is_name_char(m_text[m_pos])) ++m_pos;
        const std::string_view word = m_text.substr(start, m_pos - start);
        // Remembered because the blanks after the word are skipped only to look for a parenthesis;
        // a bare name puts the position back here.
        const size_t after = m_pos;
        skip();
        const bool call = m_pos < m_text.size() && m_text[m_pos] == '(';
        FunctionName function;
        // Both conditions are needed: "abs" without parentheses is a quantity, and so is an
        // unknown name with them, such as "S(2,1)".
        if (call && find_function(word, function)) {
            ++m_pos;
            std::vector<Built> args;
            if (!take(")")) {
                do {
                    Built arg = or_expr(depth + 1);
                    if (!arg) return {};
                    args.push_back(std::move(arg));
                } while (take(","));
                if (!take(")")) return fail("')' expected after the arguments of " + std::string(word));
            }
            const ExprOps* ops = expr_ops(function.type);
            // Must come before any use of args[0], which does not exist for "abs()", and before
            // expr_call, which requires exactly the type's slot count.
            if (static_cast<int>(args.size()) < ops->min_args || static_cast<int>(args.size()) > ops->max_args)
                return fail(std::string(word) + " takes " + std::to_string(ops->min_args) + " argument" +
                            (ops->min_args == 1 ? "" : "s"));
            if (function.magnitude_first) {
                // "dB(K)" becomes Db over Abs over the variable, a tree of height 3.
                args[0] = make(ExprType::Abs, std::move(args[0]));
                if (!args[0]) return {};
            }
            return args.size() == 1 ? make(function.type, std::move(args[0]))
                                    : make(function.type, std::move(args[0]), std::move(args[1]));
        }
        std::string quantity(word);
        if (call) {
            // The quantity's argument list as written, up to its closing parenthesis.
            int open = 0;
            // Starts on the opening parenthesis, so `open` becomes 1 at once. Inner pairs are
            // copied, and the loop stops on the matching ')' without copying it: "V(a(1), 2)"
            // yields "V(a(1),2)".
            for (; m_pos < m_text.size(); ++m_pos) {
                const char c = m_text[m_pos];
                if (c == '(') ++open;
                else if (c == ')' && --open == 0) break;
                if (!std::isspace(static_cast<unsigned char>(c))) quantity += c;
            }
            if (m_pos >= m_text.size()) return fail("')' expected after the arguments of " + std::string(word));
            ++m_pos;
            quantity += ')';
        } else {
            m_pos = after;
        }
        return input(quantity);
    }

    Built input(const std::string& quantity)
    {
        // Comparison is exact, so "k" and "K" are different inputs although function names ignore
        // case. In "K+S(2,1)*K" both K leaves get index 0 and S(2,1) gets 1.
        size_t index = 0;
        while (index < m_out.inputs.size() && m_out.inputs[index] != quantity) ++index;
        if (index == m_out.inputs.size()) {
            // Only a new quantity can hit the limit; repeats of the 32 known ones still read.
            if (index >= kTextExpressionMaxInputs) return fail("too many quantities");
            m_out.inputs.push_back(quantity);
        }
        return leaf(expr_make_variable(static_cast<uint32_t>(index)));
    }

    std::string_view m_text;
    // Never exceeds m_text.size(), which the substr calls depend on, as they throw for a start
    // beyond the end.
    size_t m_pos = 0;
    TextExpression& m_out;
    std::string& m_error;
};

} // namespace

bool parse_text_expression(std::string_view text, TextExpression& out, std::string& error)
{
    // Reading into a local leaves `out` unchanged when the text is refused.
    TextExpression parsed;
    error.clear();
    ExprPtr root = TextExpressionParser(text, parsed, error).parse();
    if (!root) {
        if (error.empty()) error = "the expression does not read";
        return false;
    }
    parsed.root = std::move(root);
    out = std::move(parsed);
    return true;
}

// Needs a non-null root. An input index beyond the supplied values evaluates to NaN. The input
// tables are process-wide, so evaluations must not overlap across threads.
expr_complex evaluate_text_expression(const TextExpression& expression, const std::vector<expr_complex>& inputs)
{
    std::vector<double> real;
    real.reserve(inputs.size());
    for (const expr_complex& v : inputs) real.push_back(v.real());
    // Declared after `real`, so the previous tables are restored before that vector is freed.
    const ExprInputScope scope(real, inputs);
    return complex_value_of(expression.root.get());
}

} // namespace orvel
