/*
 * Parses the text of an arithmetic expression into a flat list of nodes linked by index, compiles
 * that list on first use into instructions for a small stack machine, and runs them to get a
 * number. Writing the text back and working out the kind of the result walk the same nodes from
 * root_. Variables are reached through anchors, so a reference whose variable is gone evaluates to
 * NaN. The instructions, the stack size and the anchor list are caches of the nodes: an edit to
 * the nodes has to clear compiled_, and the text follows only when RegenerateText is called.
 */
#include "platform/host/values/Expression.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/host/values/ValueText.h"
#include "platform/host/values/Variable.h"

namespace {

using Fn = double (*)(const double* a, int n);

// The parser checks the argument count against the two limits, so fn reads its arguments without a
// check of its own; only functions with a varying count look at n.
struct Function {
    const wchar_t* name;
    int minArgs;
    int maxArgs;
    Fn fn;
};

// The sign is dropped before the logarithm, so -10 gives 20, and 0 gives minus infinity.
double Db20(double x) { return 20.0 * std::log10(std::fabs(x)); }
double Sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }

// A call node stores its function as an index into this table, and names match without regard to
// case. Angles are in radians, and ln and log are both the natural logarithm. The arguments are
// values already computed, so "if" picks between two finished results. An upper limit above 255
// would not fit the uint8_t count that Compile stores.
const Function kFunctions[] = {
    {L"sin", 1, 1, [](const double* a, int) { return std::sin(a[0]); }},
    {L"cos", 1, 1, [](const double* a, int) { return std::cos(a[0]); }},
    {L"tan", 1, 1, [](const double* a, int) { return std::tan(a[0]); }},
    {L"asin", 1, 1, [](const double* a, int) { return std::asin(a[0]); }},
    {L"acos", 1, 1, [](const double* a, int) { return std::acos(a[0]); }},
    {L"atan", 1, 1, [](const double* a, int) { return std::atan(a[0]); }},
    {L"atan2", 2, 2, [](const double* a, int) { return std::atan2(a[0], a[1]); }},
    {L"sinh", 1, 1, [](const double* a, int) { return std::sinh(a[0]); }},
    {L"cosh", 1, 1, [](const double* a, int) { return std::cosh(a[0]); }},
    {L"tanh", 1, 1, [](const double* a, int) { return std::tanh(a[0]); }},
    {L"exp", 1, 1, [](const double* a, int) { return std::exp(a[0]); }},
    {L"ln", 1, 1, [](const double* a, int) { return std::log(a[0]); }},
    {L"log", 1, 1, [](const double* a, int) { return std::log(a[0]); }},
    {L"log10", 1, 1, [](const double* a, int) { return std::log10(a[0]); }},
    {L"sqrt", 1, 1, [](const double* a, int) { return std::sqrt(a[0]); }},
    {L"abs", 1, 1, [](const double* a, int) { return std::fabs(a[0]); }},
    {L"floor", 1, 1, [](const double* a, int) { return std::floor(a[0]); }},
    {L"ceil", 1, 1, [](const double* a, int) { return std::ceil(a[0]); }},
    {L"round", 1, 1, [](const double* a, int) { return std::round(a[0]); }},
    {L"int", 1, 1, [](const double* a, int) { return std::trunc(a[0]); }},
    {L"sgn", 1, 1, [](const double* a, int) { return Sign(a[0]); }},
    {L"sign", 1, 1, [](const double* a, int) { return Sign(a[0]); }},
    {L"db", 1, 1, [](const double* a, int) { return Db20(a[0]); }},
    {L"pow", 2, 2, [](const double* a, int) { return std::pow(a[0], a[1]); }},
    {L"hypot", 2, 2, [](const double* a, int) { return std::hypot(a[0], a[1]); }},
    {L"mod", 2, 2, [](const double* a, int) { return std::fmod(a[0], a[1]); }},
    {L"if", 3, 3, [](const double* a, int) { return a[0] != 0.0 ? a[1] : a[2]; }},
    {L"min", 1, 64, [](const double* a, int n) {
         double r = a[0];
         for (int i = 1; i < n; ++i)
             r = std::min(r, a[i]);
         return r;
     }},
    {L"max", 1, 64, [](const double* a, int n) {
         double r = a[0];
         for (int i = 1; i < n; ++i)
             r = std::max(r, a[i]);
         return r;
     }},
};
constexpr int kFunctionCount = static_cast<int>(sizeof kFunctions / sizeof kFunctions[0]);

int FindFunction(const AString& name)
{
    for (int i = 0; i < kFunctionCount; ++i)
        if (name.EqualsNoCase(kFunctions[i].name))
            return i;
    return -1;
}

// Tree depth a chain of operators may reach (each level is one recursion when compiling).
constexpr int kMaxTreeDepth = 2000;

}  // namespace

// Recursive-descent parser; every failure sets `error` and unwinds with -1.
class Expression::Parser {
public:
    // The text is held as a view, so it must outlive the parser; Parse keeps both within one call.
    Parser(Expression& e, std::wstring_view s, IValueParser* resolver) : e_(e), s_(s), resolver_(resolver)
    {
        // About one node per two characters; growing the node list moves its texts.
        const size_t guess = std::min<size_t>(s.size() / 2 + 2, 512);
        e_.nodes_.reserve(guess);
        depth_.reserve(guess);
    }

    // Text left over after a complete expression is a failure as well: "2 3" stops after the 2 and
    // reports the '3' at position 3, counting from 1 in the trimmed text. root_ is set only on
    // success, and so is error only on failure.
    bool Run(AString& error)
    {
        const int root = ParseOr();
        if (root >= 0) {
            SkipBlanks();
            if (pos_ < s_.size())
                Fail(AString::Format(L"Unexpected '%c' at position %d.", s_[pos_], static_cast<int>(pos_ + 1)));
        }
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        e_.root_ = root;
        return true;
    }

private:
    // The first message is kept, because it was raised closest to the cause. The result -1 stands
    // in for a node index, so a parse method can return the call directly.
    int Fail(const AString& message)
    {
        if (error_.empty())
            error_ = message;
        return -1;
    }

    void SkipBlanks()
    {
        while (pos_ < s_.size() && valtext::IsBlank(s_[pos_]))
            ++pos_;
    }

    // Moves past blanks even when the operator is not there, and otherwise leaves the position
    // alone. It compares only as many characters as op has, so callers must try a longer operator
    // before a shorter one that starts it.
    bool Peek(const wchar_t* op)
    {
        SkipBlanks();
        size_t n = 0;
        while (op[n]) {
            if (pos_ + n >= s_.size() || s_[pos_ + n] != op[n])
                return false;
            ++n;
        }
        return true;
    }

    bool Accept(const wchar_t* op)
    {
        if (!Peek(op))
            return false;
        pos_ += std::wcslen(op);
        return true;
    }

    int Depth(int node) const { return node >= 0 ? depth_[static_cast<size_t>(node)] : 0; }

    // Nodes are only appended during parsing, with depth_ kept in step, so indices handed out
    // earlier stay valid as the list grows. A chain such as 1+1+1 deepens the tree without nesting
    // the parser, so this limit, not kMaxDepth, is what bounds the recursion of later walks over
    // it.
    int Add(Node n, int depth)
    {
        if (depth > kMaxTreeDepth)
            return Fail(L"The expression is too long or nested too deeply.");
        e_.nodes_.push_back(std::move(n));
        depth_.push_back(depth);
        return static_cast<int>(e_.nodes_.size()) - 1;
    }

    // The right operand may have failed, so both indices are checked before a node is made. In
    // 1+2*3 the numbers have depth 1, the product 2 and the sum 3.
    int Binary(Op op, int a, int b)
    {
        if (a < 0 || b < 0)
            return -1;
        Node n;
        n.op = op;
        n.a = a;
        n.b = b;
        return Add(std::move(n), 1 + std::max(Depth(a), Depth(b)));
    }

    // This and the binary levels below work alike: parse the next tighter level, then fold each
    // further operand into left. Equal operators thus group from the left, 8-3-2 as (8-3)-2. A
    // failed operand makes left -1, which ends the loop.
    int ParseOr()
    {
        int left = ParseAnd();
        while (left >= 0 && Accept(L"||"))
            left = Binary(Op::Or, left, ParseAnd());
        return left;
    }

    int ParseAnd()
    {
        int left = ParseEquality();
        while (left >= 0 && Accept(L"&&"))
            left = Binary(Op::And, left, ParseEquality());
        return left;
    }

    int ParseEquality()
    {
        int left = ParseRelation();
        while (left >= 0) {
            if (Accept(L"=="))
                left = Binary(Op::Eq, left, ParseRelation());
            else if (Accept(L"!="))
                left = Binary(Op::Ne, left, ParseRelation());
            else
                break;
        }
        return left;
    }

    int ParseRelation()
    {
        int left = ParseAdditive();
        while (left >= 0) {
            // The two-character forms come first; "<" would also match the start of "<=" and leave
            // the "=" behind as the start of an operand.
            if (Accept(L"<="))
                left = Binary(Op::Le, left, ParseAdditive());
            else if (Accept(L">="))
                left = Binary(Op::Ge, left, ParseAdditive());
            else if (Accept(L"<"))
                left = Binary(Op::Lt, left, ParseAdditive());
            else if (Accept(L">"))
                left = Binary(Op::Gt, left, ParseAdditive());
            else
                break;
        }
        return left;
    }

    int ParseAdditive()
    {
        int left = ParseMultiplicative();
        while (left >= 0) {
            if (Accept(L"+"))
                left = Binary(Op::Add, left, ParseMultiplicative());
            else if (Accept(L"-"))
                left = Binary(Op::Sub, left, ParseMultiplicative());
            else
                break;
        }
        return left;
    }

    int ParseMultiplicative()
    {
        int left = ParseUnary();
        while (left >= 0) {
            if (Peek(L"**"))
                break;  // power, handled below the unary level
            if (Accept(L"*"))
                left = Binary(Op::Mul, left, ParseUnary());
            else if (Accept(L"/"))
                left = Binary(Op::Div, left, ParseUnary());
            else
                break;
        }
        return left;
    }

    // Counts one level of nesting for as long as it lives. The destructor gives the level back on
    // the failing returns too. Signs, parentheses and calls use it.
    struct Nest {
        explicit Nest(Parser& p) : p_(p) { ++p_.nesting_; }
        ~Nest() { --p_.nesting_; }
        Parser& p_;
    };

    int ParseUnary()
    {
        SkipBlanks();
        if (pos_ < s_.size() && (s_[pos_] == L'-' || s_[pos_] == L'+' || s_[pos_] == L'!'))
            return ParseSigned();
        return ParsePower();
    }

    // The operand is a unary again, so signs can be stacked, and it reaches ParsePower before the
    // sign is applied: -2^2 is -(2^2), or -4. A plus sign leaves no node, so it is lost when the
    // text is regenerated.
    int ParseSigned()
    {
        Nest nest(*this);
        if (nesting_ > kMaxDepth)
            return Fail(L"The expression is nested too deeply.");
        if (Accept(L"-")) {
            const int operand = ParseUnary();
            if (operand < 0)
                return -1;
            Node n;
            n.op = Op::Neg;
            n.a = operand;
            return Add(std::move(n), 1 + Depth(operand));
        }
        if (Accept(L"+"))
            return ParseUnary();
        // A "!=" here has no left operand. It falls through to ParsePower, where ParsePrimary
        // reports the '!' as unexpected.
        if (Peek(L"!") && !Peek(L"!=")) {
            // Peek has already moved past the blanks, so the position is on the '!' itself.
            ++pos_;
            const int operand = ParseUnary();
            if (operand < 0)
                return -1;
            Node n;
            n.op = Op::Not;
            n.a = operand;
            return Add(std::move(n), 1 + Depth(operand));
        }
        return ParsePower();
    }

    // Reading the exponent as a unary allows a sign in it, as in 2^-1, and groups powers from the
    // right: 2^3^2 is 2^(3^2), or 512.
    int ParsePower()
    {
        const int base = ParsePrimary();
        if (base < 0)
            return -1;
        if (Accept(L"^") || Accept(L"**"))
            return Binary(Op::Pow, base, ParseUnary());
        return base;
    }

    int ParsePrimary()
    {
        SkipBlanks();
        if (pos_ >= s_.size())
            return Fail(L"The expression ends too early.");
        const wchar_t c = s_[pos_];
        if (c == L'(') {
            ++pos_;
            Nest nest(*this);
            if (nesting_ > kMaxDepth)
                return Fail(L"The expression is nested too deeply.");
            const int inner = ParseOr();
            if (inner < 0)
                return -1;
            if (!Accept(L")"))
                return Fail(L"A closing parenthesis is missing.");
            return inner;
        }
        // A dot starts a number only with a digit after it, so .5 is read and a lone dot is
        // reported as unexpected.
        if (valtext::IsDigit(c) || (c == L'.' && pos_ + 1 < s_.size() && valtext::IsDigit(s_[pos_ + 1])))
            return ParseNumber();
        if (valtext::IsIdentStart(c))
            return ParseName();
        return Fail(AString::Format(L"Unexpected '%c' at position %d.", c, static_cast<int>(pos_ + 1)));
    }

    // A suffix must touch the digits. A unit is stored beside the number, which stays as typed
    // until Compile converts it: 2mm keeps 2 and its unit. A bare prefix is applied at once: 2k
    // becomes 2000 with the text "2k" and no unit.
    int ParseNumber()
    {
        const size_t start = pos_;
        double v = 0;
        const size_t end = valtext::ScanUnsignedNumber(s_, pos_, v);
        if (end == pos_)
            return Fail(L"A number is expected.");
        pos_ = end;
        size_t suffixEnd = pos_;
        while (suffixEnd < s_.size() && valtext::IsIdentChar(s_[suffixEnd]) && s_[suffixEnd] != L'$')
            ++suffixEnd;
        Node n;
        n.op = Op::Number;
        n.text = AString(s_.substr(start, end - start));
        if (suffixEnd > pos_) {
            const std::wstring_view suffix = s_.substr(pos_, suffixEnd - pos_);
            int units = Units::kNoUnit;
            double scale = 1;
            if (!valtext::LookupSuffix(suffix, units, scale))
                return Fail(L"Unknown unit '" + AString(suffix) + L"'.");
            if (units == Units::kNoUnit) {
                // A bare SI prefix scales the number and stays part of its text.
                int pow10 = 0;
                double scale2 = 1;
                valtext::LookupSuffix(suffix, units, scale2, &pow10);
                // Moving the decimal point of the typed digits avoids the rounding that a product
                // with a scale such as 1e-3 brings, since binary cannot hold that scale exactly.
                // The product remains as the fallback.
                if (!valtext::ScaleDecimal(s_.substr(start, end - start), pow10, v))
                    v *= scale;
                n.text = AString(s_.substr(start, suffixEnd - start));
            } else {
                n.units = units;
            }
            pos_ = suffixEnd;
        }
        // Checked after the scaling, so a prefix that pushes the value beyond the range of a
        // double is caught as well.
        if (!std::isfinite(v))
            return Fail(L"The number '" + AString(s_.substr(start, pos_ - start)) + L"' is out of range.");
        n.number = v;
        return Add(std::move(n), 1);
    }

    int ParseName()
    {
        const size_t start = pos_;
        while (pos_ < s_.size() && valtext::IsIdentChar(s_[pos_]))
            ++pos_;
        const AString name(s_.substr(start, pos_ - start));
        // A parenthesis after the name, with or without blanks between, makes it a function, even
        // where a variable has the same name.
        if (Peek(L"(")) {
            const int f = FindFunction(name);
            if (f < 0)
                return Fail(L"Unknown function '" + name + L"'.");
            Accept(L"(");
            Nest nest(*this);
            if (nesting_ > kMaxDepth)
                return Fail(L"The expression is nested too deeply.");
            std::vector<int> args;
            int depth = 0;
            // An empty list is let through here and turned down by the count check below, since
            // the functions in the table take at least one argument.
            if (!Accept(L")")) {
                for (;;) {
                    const int arg = ParseOr();
                    if (arg < 0)
                        return -1;
                    args.push_back(arg);
                    depth = std::max(depth, Depth(arg));
                    if (Accept(L")"))
                        break;
                    if (!Accept(L","))
                        return Fail(L"A comma or closing parenthesis is missing after an argument of '" + name + L"'.");
                }
            }
            const Function& fn = kFunctions[f];
            if (static_cast<int>(args.size()) < fn.minArgs || static_cast<int>(args.size()) > fn.maxArgs)
                return Fail(AString::Format(L"Wrong number of arguments for '%s'.", fn.name));
            Node n;
            n.op = Op::Call;
            n.func = f;
            // The arguments were gathered in a local list because calls inside them append their
            // own entries to args_ first. This keeps the entries of one call side by side: in
            // min(1, max(2, 3)) the inner call owns entries 0 and 1, the outer one 2 and 3.
            n.a = static_cast<int>(e_.args_.size());
            n.b = static_cast<int>(args.size());
            n.name = name;
            e_.args_.insert(e_.args_.end(), args.begin(), args.end());
            return Add(std::move(n), depth + 1);
        }
        // The resolver is asked only about names that the name space does not know; without one,
        // or without an answer from it, the parse fails.
        Variable* var = VariableNameSpace::Resolve(name);
        if (!var && resolver_)
            var = resolver_->ResolveUnknownName(name);
        if (!var)
            return Fail(L"Unknown variable '" + name + L"'.");
        Node n;
        n.op = Op::Var;
        n.var = var->GetAnchor();
        n.name = name;
        return Add(std::move(n), 1);
    }

    Expression& e_;
    std::wstring_view s_;
    IValueParser* resolver_;
    size_t pos_ = 0;
    int nesting_ = 0;
    // The depth of the subtree under each entry of e_.nodes_, at the same index; needed only while
    // parsing.
    std::vector<int> depth_;
    AString error_;
};

// Takes over the parsed form and the unit settings but not the compiled state, so the copy
// compiles for itself when first used.
Expression::Expression(const Expression& other)
    : ValueBase(other), nodes_(other.nodes_), args_(other.args_), root_(other.root_), text_(other.text_),
      explicitUnits_(other.explicitUnits_), defaultUnits_(other.defaultUnits_)
{
}

Expression& Expression::operator=(const Expression& other)
{
    if (this != &other) {
        nodes_ = other.nodes_;
        args_ = other.args_;
        root_ = other.root_;
        text_ = other.text_;
        explicitUnits_ = other.explicitUnits_;
        defaultUnits_ = other.defaultUnits_;
        // The old instructions hold bare pointers to anchors that the replaced nodes may have been
        // the last to keep alive, so they must not run again.
        compiled_ = false;
        program_.clear();
    }
    return *this;
}

Expression::~Expression() = default;

// Returns null with error set on failure, and the half-built expression goes with it. The length
// limit applies to the trimmed text, which is also what gets stored, so blanks at the ends neither
// count nor survive.
std::unique_ptr<Expression> Expression::Parse(const AString& text, IValueParser* resolver, AString& error)
{
    const std::wstring_view s = valtext::TrimView(text);
    if (s.empty()) {
        error = L"The expression is empty.";
        return nullptr;
    }
    if (s.size() > kMaxLength) {
        error = L"The expression is too long.";
        return nullptr;
    }
    auto e = std::make_unique<Expression>();
    Parser p(*e, s, resolver);
    if (!p.Run(error))
        return nullptr;
    e->text_ = AString(s);
    return e;
}

// Rebuilds the caches from the nodes. Operands are emitted before their operator, so 1+2*3 becomes
// 1, 2, 3, *, + and the tracked depth peaks at 3, the number of stack slots Evaluate then needs.
void Expression::Compile() const
{
    program_.clear();
    stackDepth_ = 0;
    int depth = 0;
    // Post-order walk; the tree depth is bounded by the parser.
    struct Walker {
        const Expression& e;
        int& depth;
        int& maxDepth;
        void Emit(const Instr& i, int pops, int pushes)
        {
            e.program_.push_back(i);
            depth += pushes - pops;
            maxDepth = std::max(maxDepth, depth);
        }
        void Walk(int index)
        {
            const Node& n = e.nodes_[static_cast<size_t>(index)];
            switch (n.op) {
            case Op::Number: {
                // Decimal units scale the typed digits exactly.
                double si = Units::ConvertToSI(n.number, n.units);
                int k = 0;
                const UnitDefinition* d = Units::GetUnitDef(n.units);
                if (n.units != Units::kNoUnit && d && d->GetDecimalPower(k))
                    valtext::ScaleDecimal(n.text, k, si);
                Emit({Op::Number, 0, 0, si, nullptr}, 0, 1);
                break;
            }
            case Op::Var:
                // The instruction holds a bare pointer and relies on the node to keep the anchor
                // alive, which is why replacing or dropping n.var requires a new compile.
                Emit({Op::Var, 0, 0, 0, n.var.get()}, 0, 1);
                break;
            case Op::Neg:
            case Op::Not:
                Walk(n.a);
                Emit({n.op, 0, 0, 0, nullptr}, 1, 1);
                break;
            case Op::Call:
                // Walking the arguments in order leaves them side by side on the stack, first one
                // lowest, as the function expects its array.
                for (int k = 0; k < n.b; ++k)
                    Walk(e.args_[static_cast<size_t>(n.a + k)]);
                Emit({Op::Call, static_cast<uint8_t>(n.b), static_cast<int16_t>(n.func), 0, nullptr}, n.b, 1);
                break;
            default:
                Walk(n.a);
                Walk(n.b);
                Emit({n.op, 0, 0, 0, nullptr}, 2, 1);
                break;
            }
        }
    };
    if (root_ >= 0) {
        Walker w{*this, depth, stackDepth_};
        w.Walk(root_);
    }
    anchors_.clear();
    constantsHaveUnits_ = false;
    // A variable used several times gets one entry, in the order of first use.
    for (const Instr& in : program_)
        if (in.op == Op::Var && std::find(anchors_.begin(), anchors_.end(), in.var) == anchors_.end())
            anchors_.push_back(in.var);
    for (const Node& n : nodes_)
        if (n.op == Op::Number && n.units != Units::kNoUnit)
            constantsHaveUnits_ = true;
    compiled_ = true;
}

double Expression::Evaluate() const
{
    if (root_ < 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (!compiled_)
        Compile();
    // Pushes are not checked against the array's size; stackDepth_ from Compile is what guarantees
    // the room. Up to 64 slots need no allocation.
    double small[64];
    std::vector<double> big;
    double* st = small;
    if (stackDepth_ > 64) {
        big.resize(static_cast<size_t>(stackDepth_));
        st = big.data();
    }
    int sp = 0;
    for (const Instr& in : program_) {
        switch (in.op) {
        case Op::Number: st[sp++] = in.number; break;
        case Op::Var:
            st[sp++] = in.var->variable ? in.var->variable->GetValue() : std::numeric_limits<double>::quiet_NaN();
            break;
        case Op::Neg: st[sp - 1] = -st[sp - 1]; break;
        // Whatever differs from 0 counts as true, NaN included, so the negation of NaN is 0.
        case Op::Not: st[sp - 1] = st[sp - 1] == 0.0 ? 1.0 : 0.0; break;
        // The right operand is on top of the stack. Lowering sp leaves it readable at st[sp],
        // while the left one at st[sp - 1] takes the result; the other binary operators follow the
        // same pattern.
        case Op::Add: --sp; st[sp - 1] += st[sp]; break;
        case Op::Sub: --sp; st[sp - 1] -= st[sp]; break;
        case Op::Mul: --sp; st[sp - 1] *= st[sp]; break;
        case Op::Div: --sp; st[sp - 1] /= st[sp]; break;
        case Op::Pow:
            --sp;
            st[sp - 1] = st[sp] == 2.0 ? st[sp - 1] * st[sp - 1] : std::pow(st[sp - 1], st[sp]);
            break;
        case Op::Lt: --sp; st[sp - 1] = st[sp - 1] < st[sp] ? 1.0 : 0.0; break;
        case Op::Le: --sp; st[sp - 1] = st[sp - 1] <= st[sp] ? 1.0 : 0.0; break;
        case Op::Gt: --sp; st[sp - 1] = st[sp - 1] > st[sp] ? 1.0 : 0.0; break;
        case Op::Ge: --sp; st[sp - 1] = st[sp - 1] >= st[sp] ? 1.0 : 0.0; break;
        case Op::Eq: --sp; st[sp - 1] = st[sp - 1] == st[sp] ? 1.0 : 0.0; break;
        case Op::Ne: --sp; st[sp - 1] = st[sp - 1] != st[sp] ? 1.0 : 0.0; break;
        // Both sides have been computed by now, so there is no short cut: the left side does not
        // keep the right one from being evaluated.
        case Op::And: --sp; st[sp - 1] = (st[sp - 1] != 0.0 && st[sp] != 0.0) ? 1.0 : 0.0; break;
        case Op::Or: --sp; st[sp - 1] = (st[sp - 1] != 0.0 || st[sp] != 0.0) ? 1.0 : 0.0; break;
        case Op::Call: {
            // Steps back to the first argument, whose slot then receives the result.
            sp -= in.nargs;
            st[sp] = kFunctions[in.func].fn(st + sp, in.nargs);
            ++sp;
            break;
        }
        }
    }
    return sp == 1 ? st[0] : std::numeric_limits<double>::quiet_NaN();
}

bool Expression::HasUnitOperands() const
{
    if (!compiled_)
        Compile();
    if (constantsHaveUnits_)
        return true;
    for (const VariableAnchor* a : anchors_)
        if (a->variable && a->variable->GetUnits() != Units::kNoUnit)  // the only unit of the unitless kind
            return true;
    return false;
}

// A unit on the whole expression is applied first of all. Otherwise operands with units are
// already in SI and the result stands, and only a plain result takes the default unit. With a
// default of mm, 2*3 gives 0.006, and 2mm*3 gives 0.006 too, without a second conversion.
double Expression::GetValue() const
{
    const double x = Evaluate();
    if (explicitUnits_ != Units::kNoUnit)
        return Units::ConvertToSI(x, explicitUnits_);
    if (HasUnitOperands())
        return x;
    return Units::ConvertToSI(x, defaultUnits_);
}

int Expression::GetUnits() const
{
    return explicitUnits_ != Units::kNoUnit ? explicitUnits_ : defaultUnits_;
}

AString Expression::GetValueText() const
{
    // The parentheses make the unit apply to the whole: 1+2 in mm is written (1+2)mm, as 1+2mm
    // would put the unit on the 2 alone.
    if (explicitUnits_ != Units::kNoUnit && Units::GetMustWriteUnits()) {
        const AString unit = Units::GetUnitString(explicitUnits_);
        if (!unit.empty())
            return L"(" + text_ + L")" + unit;
    }
    return text_;
}

bool Expression::IsConstant() const
{
    for (const Node& n : nodes_)
        if (n.op == Op::Var)
            return false;
    return true;
}

bool Expression::UsesVariable(const Variable* v) const
{
    // Without this check a null argument would match a reference whose variable is gone, since its
    // anchor holds null as well.
    if (!v)
        return false;
    for (const Node& n : nodes_)
        if (n.op == Op::Var && n.var && n.var->variable == v)
            return true;
    return false;
}

// Appends to the caller's list without looking at what is there; duplicates are removed only among
// this expression's own variables, and missing ones are left out.
void Expression::GetVariables(std::vector<Variable*>& variables) const
{
    if (!compiled_)
        Compile();
    // Two anchors may name one variable (one of them left by an earlier variable of its name).
    std::vector<Variable*> own;
    for (const VariableAnchor* a : anchors_)
        if (a->variable && std::find(own.begin(), own.end(), a->variable) == own.end())
            own.push_back(a->variable);
    variables.insert(variables.end(), own.begin(), own.end());
}

// Answers only when the whole expression is one reference. Parentheses and a plus sign leave no
// node, so (x) and +x count as well; x*1 does not.
Variable* Expression::GetSingleVariable() const
{
    if (root_ < 0)
        return nullptr;
    const Node& n = nodes_[static_cast<size_t>(root_)];
    return n.op == Op::Var && n.var ? n.var->variable : nullptr;
}

// Reports the first such reference in the order of the nodes. The name stored in the node is used,
// as there is no variable left to ask.
bool Expression::NamesMissingVariable(AString* name) const
{
    for (const Node& n : nodes_)
        if (n.op == Op::Var && (!n.var || !n.var->variable)) {
            if (name)
                *name = n.name;
            return true;
        }
    return false;
}

// Returns the number of references changed. The node takes the new name along with the anchor, but
// text_ keeps the old wording until RegenerateText runs.
int Expression::ReplaceVariable(const Variable* from, Variable* to)
{
    int count = 0;
    if (!to)
        return 0;  // a reference must keep a variable
    for (Node& n : nodes_)
        if (n.op == Op::Var && n.var && n.var->variable == from) {
            n.var = to->GetAnchor();
            n.name = to->GetName();
            ++count;
        }
    if (count)
        compiled_ = false;
    return count;
}

// Freezes the listed variables at their present values. The result tells whether the expression is
// now free of variables, not whether something was replaced. text_ is left as it was.
bool Expression::ReplaceSomeVariablesWithConstants(const std::set<Variable*>& variables)
{
    bool changed = false;
    for (Node& n : nodes_)
        if (n.op == Op::Var && n.var && n.var->variable && variables.count(n.var->variable)) {
            const double si = n.var->variable->GetValue();
            n.op = Op::Number;
            n.number = si;
            n.units = Units::kNoUnit;
            n.text = valtext::FormatDouble(si, AString());
            // Gives up the node's hold on the anchor, which the compiled program may still point
            // at; compiled_ is cleared below before the program can run again.
            n.var.reset();
            changed = true;
        }
    if (changed)
        compiled_ = false;
    return IsConstant();
}

bool Expression::RemoveUnitsFromConstants()
{
    bool changed = false;
    for (Node& n : nodes_)
        if (n.op == Op::Number && n.units != Units::kNoUnit) {
            // The conversion needs the old unit and the text needs the converted number, so the
            // order of these steps matters: 2mm becomes 0.002 with no unit.
            n.number = Units::ConvertToSI(n.number, n.units);
            n.units = Units::kNoUnit;
            n.text = valtext::FormatDouble(n.number, AString());
            changed = true;
        }
    if (changed)
        compiled_ = false;
    return changed;
}

int Expression::Precedence(Op op)
{
    // The parser's levels; higher binds tighter.
    switch (op) {
    case Op::Or: return 1;
    case Op::And: return 2;
    case Op::Eq: case Op::Ne: return 3;
    case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: return 4;
    case Op::Add: case Op::Sub: return 5;
    case Op::Mul: case Op::Div: return 6;
    case Op::Neg: case Op::Not: return 7;
    case Op::Pow: return 8;
    default: return 9;  // numbers, variables, calls
    }
}

const wchar_t* Expression::OpText(Op op)
{
    switch (op) {
    case Op::Add: return L"+";
    case Op::Sub: return L"-";
    case Op::Mul: return L"*";
    case Op::Div: return L"/";
    case Op::Pow: return L"^";
    case Op::Lt: return L"<";
    case Op::Le: return L"<=";
    case Op::Gt: return L">";
    case Op::Ge: return L">=";
    case Op::Eq: return L"==";
    case Op::Ne: return L"!=";
    case Op::And: return L"&&";
    case Op::Or: return L"||";
    default: return L"";
    }
}

// Appends the text of one subtree, with parentheses only where the parser would otherwise group
// the result differently. A parentPrecedence of 0 means that no operator surrounds the subtree, as
// at the root or in an argument list.
void Expression::Regenerate(int index, int parentPrecedence, bool rightSide, AString& out) const
{
    const Node& n = nodes_[static_cast<size_t>(index)];
    switch (n.op) {
    case Op::Number: {
        AString t = n.text.empty() ? valtext::FormatDouble(n.number, AString()) : n.text;
        if (n.units != Units::kNoUnit)
            t += Units::GetUnitString(n.units);
        const bool negative = !t.empty() && t[0] == L'-';
        // The parser reads numbers without a sign, so a negative one comes from a replaced
        // variable. Squaring -3 has to be written (-3)^2, because -3^2 would be read back as
        // -(3^2).
        if (negative && parentPrecedence > 0)
            out += L"(" + t + L")";
        else
            out += t;
        return;
    }
    case Op::Var:
        // The variable's current name is preferred, so a renamed variable shows up correctly; the
        // stored name serves once the variable is gone.
        out += n.var && n.var->variable ? n.var->variable->GetName() : n.name;
        return;
    case Op::Call: {
        out += kFunctions[n.func].name;
        out += L"(";
        for (int k = 0; k < n.b; ++k) {
            if (k)
                out += L", ";
            Regenerate(args_[static_cast<size_t>(n.a + k)], 0, false, out);
        }
        out += L")";
        return;
    }
    case Op::Neg:
    case Op::Not: {
        const int p = Precedence(n.op);
        const bool paren = p < parentPrecedence;
        if (paren)
            out += L"(";
        out += n.op == Op::Neg ? L"-" : L"!";
        Regenerate(n.a, p, false, out);
        if (paren)
            out += L")";
        return;
    }
    default: {
        const int p = Precedence(n.op);
        // Left-associative operators need parentheses on an equal right operand; power is
        // right-associative and needs them on an equal left operand.
        bool paren = p < parentPrecedence;
        // So (8-3)-2 is written 8-3-2 while 8-(3-2) keeps its parentheses, and 2^(3^2) is written
        // 2^3^2 while (2^3)^2 keeps them.
        if (p == parentPrecedence)
            paren = n.op == Op::Pow ? !rightSide : rightSide;
        if (paren)
            out += L"(";
        Regenerate(n.a, p, false, out);
        out += OpText(n.op);
        Regenerate(n.b, p, true, out);
        if (paren)
            out += L")";
        return;
    }
    }
}

void Expression::RegenerateText()
{
    if (root_ < 0)
        return;
    AString out;
    Regenerate(root_, 0, false, out);
    text_ = out;
}

// Takes off an outermost call with a single argument: db(x) becomes x, with db, as it was typed,
// in name. Something like db(x)+1 is refused and left unchanged. The old call node stays in nodes_
// unused, so the indices of the others do not shift.
bool Expression::StripFunction(AString& name)
{
    if (root_ < 0)
        return false;
    const Node& n = nodes_[static_cast<size_t>(root_)];
    if (n.op != Op::Call || n.b != 1)
        return false;
    name = n.name;
    root_ = args_[static_cast<size_t>(n.a)];
    compiled_ = false;
    RegenerateText();
    return true;
}

// The kind of a quantity as powers of its base quantities: seconds, metres, kilograms,
// amperes, kelvin, radians and decibels.
struct Expression::Dimension {
    // kUnknown means the kind cannot be told from the expression, kMixed that kinds clash, as in a
    // length plus a time. The powers have a meaning only with kKnown and stay zero otherwise.
    enum State { kKnown, kUnknown, kMixed };
    State state = kKnown;
    std::array<int, 7> powers{};

    static Dimension Of(State state)
    {
        Dimension d;
        d.state = state;
        return d;
    }
    // A known kind with all powers zero is a bare number.
    bool IsPlain() const { return state == kKnown && powers == std::array<int, 7>{}; }
    bool operator==(const Dimension& other) const { return state == other.state && powers == other.powers; }
};

namespace {

using Powers = std::array<int, 7>;

struct KindPowers {
    int unitType;
    Powers powers;  // s, m, kg, A, K, rad, dB
};

// Multiplying quantities adds their rows and dividing subtracts them: kVoltage less kCurrent gives
// {-3, 2, 1, -2}, which is the row of kResistance. The rows must stay distinct, because
// GetResultUnitType takes the first one that matches.
const KindPowers kKindPowers[] = {
    {Units::kFrequency, {-1, 0, 0, 0, 0, 0, 0}},  {Units::kResistance, {-3, 2, 1, -2, 0, 0, 0}},
    {Units::kConductance, {3, -2, -1, 2, 0, 0, 0}}, {Units::kCapacitance, {4, -2, -1, 2, 0, 0, 0}},
    {Units::kInductance, {-2, 2, 1, -2, 0, 0, 0}},  {Units::kLength, {0, 1, 0, 0, 0, 0, 0}},
    {Units::kTime, {1, 0, 0, 0, 0, 0, 0}},          {Units::kAngle, {0, 0, 0, 0, 0, 1, 0}},
    {Units::kPower, {-3, 2, 1, 0, 0, 0, 0}},        {Units::kVoltage, {-3, 2, 1, -1, 0, 0, 0}},
    {Units::kCurrent, {0, 0, 0, 1, 0, 0, 0}},       {Units::kTemperature, {0, 0, 0, 0, 1, 0, 0}},
    {Units::kDecibel, {0, 0, 0, 0, 0, 0, 1}},       {Units::kUnitless, {0, 0, 0, 0, 0, 0, 0}},
};

// The functions whose result is of the kind their arguments share.
bool KeepsKind(const AString& name)
{
    for (const wchar_t* f : {L"abs", L"floor", L"ceil", L"round", L"int", L"min", L"max", L"hypot", L"mod"})
        if (name.EqualsNoCase(f))
            return true;
    return false;
}

}  // namespace

// Derives the kind from units and operators alone, without computing a value. A clash outranks an
// unknown, so it is reported even when another part cannot be judged.
Expression::Dimension Expression::DimensionOf(int index, int depth) const
{
    using D = Dimension;
    if (index < 0 || depth > kMaxTreeDepth)
        return D::Of(D::kUnknown);
    const Node& n = nodes_[static_cast<size_t>(index)];
    auto kindOfUnits = [](int units) {
        if (units == Units::kNoUnit)
            return D{};
        const int type = Units::ConvertToUnitType(units);
        for (const KindPowers& k : kKindPowers)
            if (k.unitType == type) {
                D d;
                d.powers = k.powers;
                return d;
            }
        // A unit without a row in the table is unknown, not a bare number.
        return D::Of(D::kUnknown);
    };
    // Two quantities added, compared or chosen between: of one kind, a bare number taking
    // the kind of the other.
    auto same = [](const D& a, const D& b) {
        if (a.state == D::kMixed || b.state == D::kMixed)
            return D::Of(D::kMixed);
        if (a.state == D::kUnknown || b.state == D::kUnknown)
            return D::Of(D::kUnknown);
        // So 1mm + 2 is a length, while 1mm + 1ns falls through to a clash.
        if (a.IsPlain())
            return b;
        if (b.IsPlain() || a == b)
            return a;
        return D::Of(D::kMixed);
    };
    // For results that are bare numbers whatever went in, such as comparisons. An unknown operand
    // no longer matters then, but a clash inside still has to come out.
    auto plain = [](const D& a) { return a.state == D::kMixed ? a : D{}; };
    auto scaled = [](D a, const D& b, int sign) {
        if (a.state == D::kMixed || b.state == D::kMixed)
            return D::Of(D::kMixed);
        if (a.state == D::kUnknown || b.state == D::kUnknown)
            return D::Of(D::kUnknown);
        for (size_t i = 0; i < a.powers.size(); ++i)
            a.powers[i] += sign * b.powers[i];
        return a;
    };
    // A base raised to a power: a quantity of a kind only to a whole constant power.
    auto power = [&](int base, int exponent) {
        D b = DimensionOf(base, depth + 1);
        const D e = DimensionOf(exponent, depth + 1);
        if (b.state == D::kMixed || e.state == D::kMixed)
            return D::Of(D::kMixed);
        if (b.IsPlain() || b.state == D::kUnknown)
            return b;
        // The exponent must be a number in the text itself; a computed one such as 1+1 leaves the
        // kind unknown. With 1mm^2 the metre's power 1 becomes 2. The bound of 64 also keeps the
        // cast to int in range.
        const Node& en = nodes_[static_cast<size_t>(exponent)];
        if (en.op != Op::Number || en.units != Units::kNoUnit || en.number != std::trunc(en.number) ||
            std::fabs(en.number) > 64)
            return D::Of(D::kUnknown);
        for (int& p : b.powers)
            p *= static_cast<int>(en.number);
        return b;
    };
    switch (n.op) {
    case Op::Number:
        return kindOfUnits(n.units);
    case Op::Var: {
        // A global constant is of the kind of its unit; a variable may hold a value of any.
        const Variable* var = n.var ? n.var->variable : nullptr;
        if (!var)
            return D::Of(D::kUnknown);
        // The lookup goes by name, so the pointers are compared: a variable that merely shares its
        // name with a constant is not taken for it.
        const Variable* constant = Value::FindConstant(var->GetName());
        return constant == var ? kindOfUnits(var->GetUnits()) : D::Of(D::kUnknown);
    }
    case Op::Neg:
        return DimensionOf(n.a, depth + 1);
    case Op::Not:
        return plain(DimensionOf(n.a, depth + 1));
    case Op::Add:
    case Op::Sub:
        return same(DimensionOf(n.a, depth + 1), DimensionOf(n.b, depth + 1));
    case Op::Mul:
        return scaled(DimensionOf(n.a, depth + 1), DimensionOf(n.b, depth + 1), 1);
    case Op::Div:
        return scaled(DimensionOf(n.a, depth + 1), DimensionOf(n.b, depth + 1), -1);
    case Op::Pow:
        return power(n.a, n.b);
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
    case Op::Eq:
    case Op::Ne:
    case Op::And:
    case Op::Or:
        return plain(same(DimensionOf(n.a, depth + 1), DimensionOf(n.b, depth + 1)));
    case Op::Call: {
        // The table's spelling is used, not the typed one, so IF and if are treated alike.
        const AString name(kFunctions[n.func].name);
        auto arg = [&](int i) { return DimensionOf(args_[static_cast<size_t>(n.a + i)], depth + 1); };
        if (name == L"pow")
            return power(args_[static_cast<size_t>(n.a)], args_[static_cast<size_t>(n.a + 1)]);
        // The condition adds no kind of its own, but a clash within it still marks the whole
        // result.
        if (name == L"if")
            return same(plain(arg(0)), same(arg(1), arg(2)));
        if (name == L"sqrt") {
            D d = arg(0);
            if (d.state != D::kKnown)
                return d;
            // Halving undoes a square: sqrt(1mm*1mm) goes from metre power 2 to 1 and is a length
            // again. An odd power has no whole half, so the result is unknown.
            for (int& p : d.powers) {
                if (p % 2 != 0)
                    return D::Of(D::kUnknown);
                p /= 2;
            }
            return d;
        }
        // The arguments are merged even for functions that return a bare number, so atan2 of a
        // length and a time is still reported as a clash.
        D d = n.b > 0 ? arg(0) : D{};
        for (int i = 1; i < n.b; ++i)
            d = same(d, arg(i));
        return KeepsKind(name) ? d : plain(d);
    }
    }
    return D::Of(D::kUnknown);
}

// Clashing kinds give kInvalidUnitType, and an undecidable kind gives kAnyUnit, as does an
// expression without a root. A known kind with no row in the table, such as a length times a
// length, gives kNoUnitType. Bare numbers match the kUnitless row.
int Expression::GetResultUnitType() const
{
    const Dimension d = DimensionOf(root_, 0);
    if (d.state == Dimension::kMixed)
        return Units::kInvalidUnitType;
    if (d.state == Dimension::kUnknown)
        return Units::kAnyUnit;
    for (const KindPowers& k : kKindPowers)
        if (k.powers == d.powers)
            return k.unitType;
    return Units::kNoUnitType;
}
