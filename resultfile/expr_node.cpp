// Node creation, the operations table and the type-independent operations of expression
// nodes: clone, release, print, dependency masks, simplification, negation and queries.
#include "resultfile/expr_node.h"

#include "resultfile/expr_montecarlo.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace orvel {

// Builds and runs expression trees whose nodes carry a pointer to an operations table instead of
// virtual methods. build_table turns the rows of kTypes into that table on the first call of
// expr_ops, gives each type defaults, overrides them by family and then lets the math and Monte
// Carlo installers add theirs. A parent owns its children, and operations that may replace a node
// take the address of the slot holding it. Simplification works from the children upwards, folds
// constants and refreshes the dependency masks that the queries use to skip subtrees. Evaluation
// reads its inputs from globals that ExprInputScope sets and restores.
void expr_install_math(ExprOps* table); // expr_functions.cpp

// The inputs of the evaluation in progress, borrowed from the caller of ExprInputScope. They are
// global, so one set of inputs is current at a time.
const double* current_real_values = nullptr;
const expr_complex* current_complex_values = nullptr;
std::size_t current_value_count = 0;

// The initializer list saves the current inputs before the body overwrites them. The arrays behind
// the spans must stay alive as long as the scope does.
ExprInputScope::ExprInputScope(std::span<const double> real, std::span<const expr_complex> complex)
    : saved_real_(current_real_values), saved_complex_(current_complex_values), saved_count_(current_value_count)
{
    current_real_values = real.data();
    current_complex_values = complex.empty() ? nullptr : complex.data();
    current_value_count = real.size();
    // With both arrays given, the count is the smaller size, so an index below it is valid in
    // either: 5 real and 3 complex values give 3. With no real values, 4 complex ones give 4.
    if (!complex.empty() && (real.empty() || complex.size() < real.size()))
        current_value_count = complex.size();
    if (real.empty() && !complex.empty())
        current_value_count = complex.size();
}

// Restoring the saved inputs lets scopes nest, provided they end in reverse order of creation, as
// local variables do.
ExprInputScope::~ExprInputScope()
{
    current_real_values = saved_real_;
    current_complex_values = saved_complex_;
    current_value_count = saved_count_;
}

namespace {

// The family fixes which struct a node is allocated as and which operations it gets, so expr_make
// and build_table must agree on it.
enum class Family : uint8_t { Constant, Variable, List, Unary, UnaryCached, Binary, BinaryCached, Conditional, Random, Sweep };

// One row of static facts about a node type. A higher precedence binds tighter, and -1 marks types
// written as a function call.
struct TypeInfo {
    ExprType type;
    Family family;
    const char* name;
    int32_t precedence;
    int32_t min_args;
    int32_t max_args;
    uint32_t flags;
};

// Rows must follow the numeric order of ExprType, because family_of and expr_make use the type as
// an index into this array.
constexpr TypeInfo kTypes[] = {
    {ExprType::Constant, Family::Constant, nullptr, 13, 0, 0, kExprFlagConstant},
    {ExprType::Variable, Family::Variable, nullptr, 13, 0, 0, kExprFlagVariable},
    {ExprType::ArgList, Family::List, nullptr, 13, 0, 0, kExprFlagList},
    {ExprType::Negate, Family::Unary, "-", 13, 1, 1, 0},
    {ExprType::Not, Family::Unary, "!", 13, 1, 1, 0},
    {ExprType::Floor, Family::Unary, "floor", -1, 1, 1, 0},
    {ExprType::Ceil, Family::Unary, "ceil", -1, 1, 1, 0},
    {ExprType::Abs, Family::UnaryCached, "abs", -1, 1, 1, 0x60},
    {ExprType::Acos, Family::UnaryCached, "acos", -1, 1, 1, 0},
    {ExprType::Asin, Family::UnaryCached, "asin", -1, 1, 1, 0},
    {ExprType::Atan, Family::UnaryCached, "atan", -1, 1, 1, 0},
    {ExprType::Cos, Family::UnaryCached, "cos", -1, 1, 1, 0},
    {ExprType::Cosh, Family::UnaryCached, "cosh", -1, 1, 1, 0},
    {ExprType::Exp, Family::UnaryCached, "exp", -1, 1, 1, 0},
    {ExprType::Sin, Family::UnaryCached, "sin", -1, 1, 1, 0},
    {ExprType::Sinh, Family::UnaryCached, "sinh", -1, 1, 1, 0},
    {ExprType::Sqrt, Family::UnaryCached, "sqrt", -1, 1, 1, 0},
    {ExprType::Tan, Family::UnaryCached, "tan", -1, 1, 1, 0},
    {ExprType::Tanh, Family::UnaryCached, "tanh", -1, 1, 1, 0},
    {ExprType::Log10, Family::UnaryCached, "log10", -1, 1, 1, 0},
    {ExprType::Log, Family::UnaryCached, "log", -1, 1, 1, 0},
    {ExprType::Db, Family::UnaryCached, "db", -1, 1, 1, 0x60},
    {ExprType::Real, Family::UnaryCached, "real", -1, 1, 1, 0x40},
    {ExprType::Imag, Family::UnaryCached, "imag", -1, 1, 1, 0x40},
    {ExprType::Phase, Family::UnaryCached, "phase", -1, 1, 1, 0x60},
    {ExprType::Int, Family::UnaryCached, "int", -1, 1, 1, 0},
    {ExprType::Nint, Family::UnaryCached, "nint", -1, 1, 1, 0},
    {ExprType::Sgn, Family::UnaryCached, "sgn", -1, 1, 1, 0},
    {ExprType::Asinh, Family::UnaryCached, "asinh", -1, 1, 1, 0},
    {ExprType::Acosh, Family::UnaryCached, "acosh", -1, 1, 1, 0},
    {ExprType::Atanh, Family::UnaryCached, "atanh", -1, 1, 1, 0},
    {ExprType::Add, Family::Binary, "+", 10, 2, 2, 0},
    {ExprType::Sub, Family::Binary, "-", 10, 2, 2, 0},
    {ExprType::And, Family::Binary, "&&", 3, 2, 2, 0},
    {ExprType::Or, Family::Binary, "||", 2, 2, 2, 0},
    {ExprType::Mul, Family::BinaryCached, "*", 11, 2, 2, 0},
    {ExprType::Div, Family::BinaryCached, "/", 11, 2, 2, 0},
    {ExprType::Pow, Family::BinaryCached, "**", 12, 2, 2, 0},
    {ExprType::Pwr, Family::BinaryCached, "pwr", -1, 2, 2, 0},
    {ExprType::Atan2, Family::BinaryCached, "atan2", -1, 2, 2, 0},
    {ExprType::Eq, Family::BinaryCached, "==", 7, 2, 2, 0},
    {ExprType::Ne, Family::BinaryCached, "!=", 7, 2, 2, 0},
    {ExprType::Gt, Family::BinaryCached, ">", 8, 2, 2, 0},
    {ExprType::Lt, Family::BinaryCached, "<", 8, 2, 2, 0},
    {ExprType::Ge, Family::BinaryCached, ">=", 8, 2, 2, 0},
    {ExprType::Le, Family::BinaryCached, "<=", 8, 2, 2, 0},
    {ExprType::BitAnd, Family::BinaryCached, "&", 6, 2, 2, 0},
    {ExprType::BitOr, Family::BinaryCached, "|", 4, 2, 2, 0},
    {ExprType::BitXor, Family::BinaryCached, "^", 5, 2, 2, 0},
    {ExprType::BitXnor, Family::BinaryCached, "~^", 5, 2, 2, 0},
    {ExprType::Shl, Family::BinaryCached, "<<", 9, 2, 2, 0},
    {ExprType::Shr, Family::BinaryCached, ">>", 9, 2, 2, 0},
    {ExprType::Sign, Family::BinaryCached, "sign", -1, 2, 2, 0},
    {ExprType::Min, Family::BinaryCached, "min", -1, 2, 2, 0},
    {ExprType::Max, Family::BinaryCached, "max", -1, 2, 2, 0},
    {ExprType::Hypot, Family::BinaryCached, "hypot", -1, 2, 2, 0},
    {ExprType::Fmod, Family::BinaryCached, "fmod", -1, 2, 2, 0},
    {ExprType::Conditional, Family::Conditional, "conditional", -1, 3, 3, 0},
    {ExprType::Limit, Family::Random, "limit", -1, 2, 2, 0},
    {ExprType::Unif, Family::Random, "unif", -1, 2, 3, 0},
    {ExprType::Aunif, Family::Random, "aunif", -1, 2, 3, 0},
    {ExprType::Gauss, Family::Random, "gauss", -1, 3, 4, 0},
    {ExprType::Agauss, Family::Random, "agauss", -1, 3, 4, 0},
    {ExprType::Sweep, Family::Sweep, "sweep", -1, 1, 1, kExprFlagSweep},
};
// Checks the number of rows only; a pair of swapped rows would still compile.
static_assert(sizeof(kTypes) / sizeof(kTypes[0]) == kExprTypeCount);

Family family_of(const ExprNode* n) { return kTypes[static_cast<int>(n->ops->type)].family; }

// Nodes differ in size but are freed through a base pointer, so they are built in raw storage that
// free_node can return without knowing T. Value-initialization gives a plain struct null slots and
// a zero mask.
template <class T>
T* alloc_node(const ExprOps* ops)
{
    T* n = new (::operator new(sizeof(T))) T();
    n->ops = ops;
    return n;
}

// Runs no destructor, so a type's release operation must already have given up whatever the node
// owns.
void free_node(ExprNode* n) { ::operator delete(n); }

// ---- argument access -------------------------------------------------------------------

ExprNode** args_none(ExprNode*) { return nullptr; }
ExprNode** args_list(ExprNode* n) { return static_cast<ExprArgList*>(n)->items; }
ExprNode** args_unary(ExprNode* n) { return static_cast<ExprUnary*>(n)->args; }
ExprNode** args_binary(ExprNode* n) { return static_cast<ExprBinary*>(n)->args; }
ExprNode** args_conditional(ExprNode* n) { return static_cast<ExprConditional*>(n)->args; }

// Reports the number of slots, not of arguments supplied. Optional or unfilled slots are null,
// which is why loops over arguments have to accept null.
int32_t arg_count_fixed(const ExprNode* n) { return n->ops->max_args; }
int32_t arg_count_list(const ExprNode* n) { return static_cast<const ExprArgList*>(n)->count; }

// The args operation takes a non-const node, hence the cast; the result type keeps the slots
// themselves read-only.
ExprNode* const* const_args(const ExprNode* n) { return n->ops->args(const_cast<ExprNode*>(n)); }

uint32_t mask_none(const ExprNode*) { return 0; }
// Valid only for structs derived from ExprMasked. Constants and lists use mask_none instead.
uint32_t mask_word(const ExprNode* n) { return static_cast<const ExprMasked*>(n)->dependency_mask; }

// Reads the masks stored in the direct children, so these must be up to date. Variables 1 and 3
// contribute 2 and 8, giving 10.
uint32_t union_of_args(const ExprNode* n)
{
    uint32_t m = 0;
    ExprNode* const* a = const_args(n);
    int32_t c = n->ops->arg_count(n);
    for (int32_t i = 0; i < c; ++i)
        if (a[i])
            m |= a[i]->ops->dependency_mask(a[i]);
    return m;
}

void set_mask(ExprNode* n, uint32_t m) { static_cast<ExprMasked*>(n)->dependency_mask = m; }

// ---- clone -----------------------------------------------------------------------------

ExprNode* clone_or_null(const ExprNode* n) { return n ? n->ops->clone(n) : nullptr; }

ExprNode* clone_constant(const ExprNode* n)
{
    return expr_make_constant(static_cast<const ExprConstant*>(n)->value);
}

ExprNode* clone_variable(const ExprNode* n)
{
    auto* src = static_cast<const ExprVariable*>(n);
    auto* v = alloc_node<ExprVariable>(n->ops);
    v->index = src->index;
    v->dependency_mask = src->dependency_mask;
    return v;
}

// The copy's capacity equals the source's count, so spare room is not carried over and the next
// append to the copy reallocates.
ExprNode* clone_list(const ExprNode* n)
{
    auto* src = static_cast<const ExprArgList*>(n);
    auto* l = expr_make_list();
    ExprPtr guard(l);
    if (src->count > 0) {
        l->items = new ExprNode*[static_cast<size_t>(src->count)]();
        l->capacity = src->count;
        for (int32_t i = 0; i < src->count; ++i) {
            l->items[i] = clone_or_null(src->items[i]);
            // The count grows with each finished item, so if a later clone throws, releasing the
            // partial list visits only items that were made.
            l->count = i + 1;
        }
    }
    return guard.release();
}

// Copies the mask as it stands and each slot of the struct, null ones included. A cache is not
// copied, so a cached type starts with the one a new node has.
template <class T>
ExprNode* clone_fixed(const ExprNode* n)
{
    auto* src = static_cast<const T*>(n);
    auto* c = alloc_node<T>(n->ops);
    ExprPtr guard(c);
    c->dependency_mask = src->dependency_mask;
    for (size_t i = 0; i < std::size(src->args); ++i)
        c->args[i] = clone_or_null(src->args[i]);
    return guard.release();
}

// Adds the cached value to the plain copy for four types; the others keep the cache of a new node.
ExprNode* clone_unary_cached(const ExprNode* n)
{
    ExprNode* c = clone_fixed<ExprUnaryCached>(n);
    switch (n->ops->type) {
    case ExprType::Exp:
    case ExprType::Sqrt:
    case ExprType::Tan:
    case ExprType::Tanh:
        static_cast<ExprUnaryCached*>(c)->cache = static_cast<const ExprUnaryCached*>(n)->cache;
        break;
    default:
        break;
    }
    return c;
}

// ---- release ---------------------------------------------------------------------------

void release_none(ExprNode*) {}

// Destroys the items from last to first and leaves a valid empty list, since pointer, count and
// capacity are all reset.
void release_list(ExprNode* n)
{
    auto* l = static_cast<ExprArgList*>(n);
    for (int32_t i = l->count - 1; i >= 0; --i) {
        expr_destroy(l->items[i]);
        l->items[i] = nullptr;
    }
    delete[] l->items;
    l->items = nullptr;
    l->count = 0;
    l->capacity = 0;
}

// Finds the slots through the table, so it serves the types with a fixed number of arguments.
// Clearing each slot keeps a destroyed child from being reached again.
void release_args(ExprNode* n)
{
    ExprNode** a = n->ops->args(n);
    int32_t c = n->ops->arg_count(n);
    for (int32_t i = 0; i < c; ++i) {
        expr_destroy(a[i]);
        a[i] = nullptr;
    }
}

// ---- print -----------------------------------------------------------------------------

std::ostream& print_or_nothing(const ExprNode* n, std::ostream& os, int32_t outer)
{
    return n ? n->ops->print(n, os, outer) : os;
}

std::ostream& print_constant(const ExprNode* n, std::ostream& os, int32_t)
{
    // Selects general notation with 16 significant digits, so 0.1 prints as 0.1 and a third as
    // 0.3333333333333333. Both settings stay on the stream afterwards.
    os.unsetf(std::ios_base::floatfield);
    return os << std::setprecision(16) << static_cast<const ExprConstant*>(n)->value;
}

std::ostream& print_variable(const ExprNode* n, std::ostream& os, int32_t)
{
    return os << "node:" << static_cast<const ExprVariable*>(n)->index;
}

std::ostream& print_list(const ExprNode* n, std::ostream& os, int32_t)
{
    auto* l = static_cast<const ExprArgList*>(n);
    os << '(';
    for (int32_t i = 0; i < l->count; ++i) {
        if (i)
            os << ',';
        print_or_nothing(l->items[i], os, 0);
    }
    return os << ')';
}

// A null argument prints as nothing but keeps its comma, so the positions of later arguments
// remain visible.
std::ostream& print_function(const ExprNode* n, std::ostream& os, int32_t)
{
    os << n->ops->name << '(';
    ExprNode* const* a = const_args(n);
    int32_t c = n->ops->arg_count(n);
    for (int32_t i = 0; i < c; ++i) {
        if (i)
            os << ',';
        print_or_nothing(a[i], os, 0);
    }
    return os << ')';
}

std::ostream& print_unary(const ExprNode* n, std::ostream& os, int32_t outer)
{
    if (n->ops->type == ExprType::Negate) {
        // The operand is printed at level 13, so a sum below it, at precedence 10, gets
        // parentheses: -(node:0+node:1).
        os << '-';
        return print_or_nothing(static_cast<const ExprUnary*>(n)->args[0], os, 13);
    }
    return print_function(n, os, outer);
}

// Writes an operator between its operands or, for a negative precedence, a call. Setting outer to
// 0 makes -1 < 0 hold in the call case, so the same two tests print its parentheses:
// min(node:0,node:1).
std::ostream& print_binary(const ExprNode* n, std::ostream& os, int32_t outer)
{
    const int32_t p = n->ops->precedence;
    auto* b = static_cast<const ExprBinary*>(n);
    if (p < 0) {
        os << n->ops->name;
        outer = 0;
    }
    if (p < outer)
        os << '(';
    // The left operand of "**" (12) is raised to 13, so a nested power is parenthesized on this
    // side too: (a**b)**c. Other operators group to the left and need no parentheses here.
    print_or_nothing(b->args[0], os, p == 12 ? 13 : p);
    if (p < 0)
        os << ',';
    else
        os << n->ops->name;
    // One level higher than the operator itself, so an equal operator on the right is
    // parenthesized: a-(b-c) keeps its meaning, while (a-b)-c prints as a-b-c.
    print_or_nothing(b->args[1], os, p + 1);
    if (p < outer)
        os << ')';
    return os;
}

// ---- simplify --------------------------------------------------------------------------

bool is_constant(const ExprNode* n) { return n && (n->ops->flags & kExprFlagConstant); }
// The cast is unchecked, so call is_constant first.
double constant_value(const ExprNode* n) { return static_cast<const ExprConstant*>(n)->value; }

// The call may put another node in the slot and destroy the old one, so callers must read the
// child again through the slot afterwards.
void simplify_slot(ExprNode** slot, const SimplifyContext& ctx)
{
    if (*slot)
        (*slot)->ops->simplify(slot, ctx);
}

// Value and constant are both made before expr_replace destroys the old node, whose arguments the
// evaluation still needs.
void fold(ExprNode** slot)
{
    double v = value_of(*slot);
    expr_replace(slot, expr_make_constant(v));
}

// Puts argument i of the node in the node's slot and destroys the node with its other arguments.
void replace_by_arg(ExprNode** slot, int i)
{
    ExprNode* node = *slot;
    ExprNode** a = node->ops->args(node);
    ExprNode* keep = a[i];
    // Emptying the slot detaches the kept child; otherwise expr_destroy would take it down with
    // its parent.
    a[i] = nullptr;
    *slot = keep;
    expr_destroy(node);
}

void simplify_nothing(ExprNode**, const SimplifyContext&) {}

// A list is never folded, even when its items are all constants, since its items must stay
// separate.
void simplify_list(ExprNode** slot, const SimplifyContext& ctx)
{
    auto* l = static_cast<ExprArgList*>(*slot);
    for (int32_t i = 0; i < l->count; ++i)
        simplify_slot(&l->items[i], ctx);
}

// A constant operand turns the whole node into a constant, so sqrt(4) becomes 2. Otherwise the
// mask is rebuilt, as the simplified operand may depend on fewer variables.
void simplify_unary(ExprNode** slot, const SimplifyContext& ctx)
{
    auto* u = static_cast<ExprUnary*>(*slot);
    simplify_slot(&u->args[0], ctx);
    if (is_constant(u->args[0]))
        fold(slot);
    else
        u->dependency_mask = union_of_args(u);
}

// Rules that drop an operand return at once, because the node b points to has been destroyed by
// then. The rest leave the switch and reach the common folding step at the end.
void simplify_binary(ExprNode** slot, const SimplifyContext& ctx)
{
    auto* b = static_cast<ExprBinary*>(*slot);
    switch (b->ops->type) {
    case ExprType::Mul: {
        // The observer receives the same word before the factors are simplified and again when the
        // right factor turns out to be zero.
        uint32_t scratch = 0;
        if (ctx.observer)
            ctx.observer->before_product(&scratch);
        simplify_slot(&b->args[0], ctx);
        if (is_constant(b->args[0])) {
            double v = constant_value(b->args[0]);
            // A zero on the left settles the product, so 0*x becomes the existing constant 0 and x
            // is destroyed without being simplified.
            if (v == 0.0) {
                replace_by_arg(slot, 0);
                return;
            }
            // 1*x becomes x. It is simplified only after moving up, so that a further replacement
            // lands in the slot the product occupied.
            if (v == 1.0) {
                replace_by_arg(slot, 1);
                simplify_slot(slot, ctx);
                return;
            }
        }
        simplify_slot(&b->args[1], ctx);
        // A zero on the right also removes a left factor that is not constant: x*0 becomes 0.
        if (is_constant(b->args[1]) && constant_value(b->args[1]) == 0.0) {
            replace_by_arg(slot, 1);
            if (ctx.observer)
                ctx.observer->after_zero_product(&scratch);
            return;
        }
        break;
    }
    case ExprType::Div: {
        simplify_slot(&b->args[0], ctx);
        simplify_slot(&b->args[1], ctx);
        if (is_constant(b->args[1])) {
            auto* c = static_cast<ExprConstant*>(b->args[1]);
            const double m = ctx.min_divisor;
            // Moves a constant divisor near zero out to the limit and keeps its sign, before the
            // quotient can be folded. With a limit of 1e-12, -1e-15 becomes -1e-12 and 0 becomes
            // 1e-12; a divisor equal to the limit is unchanged.
            if (-m < c->value && c->value < m)
                c->value = c->value < 0 ? -m : m;
        }
        break;
    }
    case ExprType::And:
    case ExprType::Or: {
        const bool is_and = b->ops->type == ExprType::And;
        simplify_slot(&b->args[0], ctx);
        if (is_constant(b->args[0])) {
            const bool truth = constant_value(b->args[0]) != 0.0;
            // True when the left side leaves the decision to the right: a true left of "&&" or a
            // false left of "||". Thus 0||x becomes x, while 0&&x becomes 0 and x is never
            // simplified.
            if (truth == is_and) {
                replace_by_arg(slot, 1);
                simplify_slot(slot, ctx);
            } else {
                replace_by_arg(slot, 0);
            }
            return;
        }
        simplify_slot(&b->args[1], ctx);
        if (is_constant(b->args[1])) {
            const bool truth = constant_value(b->args[1]) != 0.0;
            // "&&": true right -> left, false right -> right; "||": true right -> right, false -> left
            replace_by_arg(slot, (truth == is_and) ? 0 : 1);
            return;
        }
        b->dependency_mask = union_of_args(b);
        return;
    }
    default:
        simplify_slot(&b->args[0], ctx);
        simplify_slot(&b->args[1], ctx);
        break;
    }
    // The slots are read again here, since simplifying may have replaced either operand. 2+3
    // becomes the constant 5.
    if (is_constant(b->args[0]) && is_constant(b->args[1]))
        fold(slot);
    else
        b->dependency_mask = union_of_args(b);
}

// A constant condition leaves only the chosen branch: slot 1 for a non-zero value, slot 2 for
// zero. The other branch is destroyed unsimplified, and the chosen one is simplified in the
// conditional's place.
void simplify_conditional(ExprNode** slot, const SimplifyContext& ctx)
{
    auto* c = static_cast<ExprConditional*>(*slot);
    simplify_slot(&c->args[0], ctx);
    if (is_constant(c->args[0])) {
        replace_by_arg(slot, constant_value(c->args[0]) != 0.0 ? 1 : 2);
        simplify_slot(slot, ctx);
        return;
    }
    simplify_slot(&c->args[1], ctx);
    simplify_slot(&c->args[2], ctx);
    c->dependency_mask = union_of_args(c);
}

// ---- negate ----------------------------------------------------------------------------

void negate_wrap(ExprNode** slot)
{
    ExprNode* node = *slot;
    // Created before the slot is touched, so the tree is unchanged if allocation fails. The new
    // node then owns the old one and has the same dependencies.
    auto* n = static_cast<ExprUnary*>(expr_make(ExprType::Not));
    n->args[0] = node;
    n->dependency_mask = node->ops->dependency_mask(node);
    *slot = n;
}

void negate_unary(ExprNode** slot)
{
    // Negating a Not node removes it and brings its operand back to the slot instead of stacking a
    // second one.
    if ((*slot)->ops->type == ExprType::Not)
        replace_by_arg(slot, 0);
    else
        negate_wrap(slot);
}

// Comparisons turn into their opposite, so a>b becomes a<=b without a new node. Other operators of
// this family are wrapped in a Not node.
void negate_binary(ExprNode** slot)
{
    ExprNode* n = *slot;
    ExprType to;
    switch (n->ops->type) {
    case ExprType::Eq: to = ExprType::Ne; break;
    case ExprType::Ne: to = ExprType::Eq; break;
    case ExprType::Gt: to = ExprType::Le; break;
    case ExprType::Le: to = ExprType::Gt; break;
    case ExprType::Lt: to = ExprType::Ge; break;
    case ExprType::Ge: to = ExprType::Lt; break;
    default:
        negate_wrap(slot);
        return;
    }
    // Exchanging the table pointer is enough because both types belong to one family and so share
    // struct and argument layout.
    n->ops = expr_ops(to);
}

// ---- queries ---------------------------------------------------------------------------

ExprArgList* as_list_wrap(ExprNode* n)
{
    // The new list takes ownership of the node, whereas as_list_self returns the list it was
    // given. In both cases the caller continues with the returned list.
    ExprArgList* l = expr_make_list();
    expr_list_append(l, n);
    return l;
}
ExprArgList* as_list_self(ExprNode* n) { return static_cast<ExprArgList*>(n); }

bool true_query(const ExprNode*) { return true; }
bool false_query(const ExprNode*) { return false; }

// Checks each slot up to max_args, so one empty slot at any depth makes the whole expression
// incomplete.
bool complete_fixed(const ExprNode* n)
{
    ExprNode* const* a = const_args(n);
    for (int32_t i = 0; i < n->ops->max_args; ++i)
        if (!a[i] || !a[i]->ops->is_complete(a[i]))
            return false;
    return true;
}

// Zero is also the index of the first variable, so the result means something only after the
// node's type is known.
uint32_t index_none(const ExprNode*) { return 0; }
uint32_t index_variable(const ExprNode* n) { return static_cast<const ExprVariable*>(n)->index; }

// Maps a field number to its query so that any_arg can apply it to a child; an unknown number
// answers false.
bool field_query(const ExprNode* n, int field)
{
    switch (field) {
    case kExprFieldIsComplete: return n->ops->is_complete(n);
    case kExprFieldHasMarkedLeaf: return n->ops->has_marked_leaf(n);
    case kExprFieldDependsOnVariable: return n->ops->depends_on_variable(n);
    default: return false;
    }
}

bool any_arg_none(const ExprNode*, int) { return false; }

// Looks at direct children only. Depth comes from the queries themselves, which call any_arg again
// on inner nodes.
bool any_arg_args(const ExprNode* n, int field)
{
    ExprNode* const* a = const_args(n);
    int32_t c = n->ops->arg_count(n);
    for (int32_t i = 0; i < c; ++i)
        if (a[i] && field_query(a[i], field))
            return true;
    return false;
}

// A zero mask means no variable lies below, so the subtree is skipped without a walk.
bool marked_leaf_inner(const ExprNode* n)
{
    return n->ops->dependency_mask(n) != 0 && n->ops->any_arg(n, kExprFieldHasMarkedLeaf);
}

// The mask test also makes a sweep node with samples answer false once its mask is refreshed,
// although its expression may hold variables.
bool depends_inner(const ExprNode* n)
{
    return n->ops->dependency_mask(n) != 0 && n->ops->any_arg(n, kExprFieldDependsOnVariable);
}

ExprOps* build_table()
{
    static ExprOps table[kExprTypeCount];
    for (const TypeInfo& t : kTypes) {
        ExprOps& o = table[static_cast<int>(t.type)];
        // Clears the entry before the defaults go in, so the installers have to run after this
        // loop or their functions would be lost.
        o = ExprOps{};
        o.type = t.type;
        o.flags = t.flags;
        o.name = t.name;
        o.precedence = t.precedence;
        o.min_args = t.min_args;
        o.max_args = t.max_args;
        o.negate = negate_wrap;
        o.variable_index = index_none;
        o.has_marked_leaf = marked_leaf_inner;
        o.depends_on_variable = depends_inner;
        o.any_arg = any_arg_args;
        o.as_list = as_list_wrap;
        o.arg_count = arg_count_fixed;
        o.dependency_mask = mask_word;
        o.release = release_args;
        o.is_complete = complete_fixed;
        switch (t.family) {
        case Family::Constant:
            o.clone = clone_constant;
            o.release = release_none;
            o.print = print_constant;
            o.dependency_mask = mask_none;
            o.simplify = simplify_nothing;
            o.args = args_none;
            o.is_complete = true_query;
            o.has_marked_leaf = false_query;
            o.depends_on_variable = false_query;
            o.any_arg = any_arg_none;
            break;
        case Family::Variable:
            o.clone = clone_variable;
            o.release = release_none;
            o.print = print_variable;
            o.simplify = simplify_nothing;
            o.args = args_none;
            o.is_complete = true_query;
            o.variable_index = index_variable;
            o.has_marked_leaf = false_query;
            o.depends_on_variable = true_query;
            o.any_arg = any_arg_none;
            break;
        case Family::List:
            o.clone = clone_list;
            o.release = release_list;
            o.print = print_list;
            o.dependency_mask = mask_none;
            o.simplify = simplify_list;
            o.as_list = as_list_self;
            o.args = args_list;
            o.arg_count = arg_count_list;
            // A list counts as incomplete whatever it holds, so an expression with a list as an
            // argument is incomplete too.
            o.is_complete = false_query;
            break;
        case Family::Unary:
            o.clone = clone_fixed<ExprUnary>;
            o.print = print_unary;
            o.simplify = simplify_unary;
            o.args = args_unary;
            o.negate = negate_unary;
            break;
        case Family::UnaryCached:
            o.clone = clone_unary_cached;
            o.print = print_function;
            o.simplify = simplify_unary;
            o.args = args_unary;
            break;
        case Family::Binary:
            o.clone = clone_fixed<ExprBinary>;
            o.print = print_binary;
            o.simplify = simplify_binary;
            o.args = args_binary;
            break;
        case Family::BinaryCached:
            o.clone = clone_fixed<ExprBinaryCached>;
            o.print = print_binary;
            o.simplify = simplify_binary;
            o.args = args_binary;
            o.negate = negate_binary;
            break;
        case Family::Conditional:
            o.clone = clone_fixed<ExprConditional>;
            o.print = print_function;
            o.simplify = simplify_conditional;
            o.args = args_conditional;
            break;
        case Family::Random:
        case Family::Sweep:
            o.print = print_function;
            break; // the Monte Carlo operations fill the rest
        }
    }
    // The eval and derivative operations are not set in the loop above; the installers supply
    // those shown for random and sweep nodes.
    expr_install_math(table);
    expr_install_montecarlo(table);
    return table;
}

} // namespace

const ExprOps* expr_ops(ExprType type)
{
    // Built once, on the first call. Code that runs inside build_table must not call expr_ops,
    // because re-entering the initialization of a local static is undefined.
    static ExprOps* table = build_table();
    return &table[static_cast<int>(type)];
}

ExprNode* expr_make_constant(double value)
{
    auto* c = alloc_node<ExprConstant>(expr_ops(ExprType::Constant));
    c->value = value;
    return c;
}

ExprNode* expr_make_variable(uint32_t input_index)
{
    auto* v = alloc_node<ExprVariable>(expr_ops(ExprType::Variable));
    v->index = input_index;
    // The mask has 32 bits, so inputs share them: input 33 sets bit 1, the same as input 1. A
    // clear bit rules an input out, but a set bit does not say which input it is.
    v->dependency_mask = 1u << (input_index % 32);
    return v;
}

ExprArgList* expr_make_list() { return alloc_node<ExprArgList>(expr_ops(ExprType::ArgList)); }

// Returns a node with empty slots. Whoever fills them must call expr_update_mask afterwards, as
// expr_call does.
ExprNode* expr_make(ExprType type)
{
    // Keeps a number past the last type from indexing beyond the tables below.
    if (static_cast<int>(type) >= kExprTypeCount)
        throw std::invalid_argument("expr_make: no such node type");
    const ExprOps* ops = expr_ops(type);
    switch (kTypes[static_cast<int>(type)].family) {
    case Family::Constant: return expr_make_constant(0.0);
    case Family::Variable: return expr_make_variable(0);
    case Family::List: return expr_make_list();
    case Family::Unary: return alloc_node<ExprUnary>(ops);
    case Family::UnaryCached: return alloc_node<ExprUnaryCached>(ops);
    case Family::Binary: return alloc_node<ExprBinary>(ops);
    case Family::BinaryCached: return alloc_node<ExprBinaryCached>(ops);
    case Family::Conditional: return alloc_node<ExprConditional>(ops);
    case Family::Random: return expr_new_random(ops);
    case Family::Sweep: {
        // The instance stays null until one is attached; the sweep operations test for that.
        auto* s = alloc_node<ExprSweep>(ops);
        return s;
    }
    }
    return nullptr;
}

// Takes ownership of the arguments. Surplus ones are destroyed, so a one-argument function given
// two keeps the first, and slots without an argument stay null.
ExprNode* expr_call(ExprType type, std::initializer_list<ExprNode*> args)
{
    ExprNode* n = expr_make(type);
    ExprNode** slots = n->ops->args(n);
    int32_t i = 0;
    const int32_t c = n->ops->arg_count(n);
    for (ExprNode* a : args) {
        if (i < c)
            slots[i++] = a;
        else
            expr_destroy(a);
    }
    expr_update_mask(n);
    return n;
}

// Accepts null. The release operation destroys the children, which recurses through the tree, and
// must run while the node's memory is still valid.
void expr_destroy(ExprNode* node)
{
    if (!node)
        return;
    node->ops->release(node);
    free_node(node);
}

void expr_replace(ExprNode** slot, ExprNode* node)
{
    // Without this test, storing the node a slot already holds would destroy it and leave the slot
    // dangling.
    if (*slot != node)
        expr_destroy(*slot);
    *slot = node;
}

void expr_list_append(ExprArgList* l, ExprNode* item)
{
    if (l->count >= l->capacity) {
        // Capacity grows 0, 4, 10, 19, so repeated appends copy seldom. The 64-bit product cannot
        // overflow before the limit is checked.
        int64_t grown = static_cast<int64_t>(l->capacity) * 3 / 2 + 4;
        if (grown > std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        // Allocated before the old array is freed, so a failure leaves the list as it was and the
        // item with the caller.
        auto** items = new ExprNode*[static_cast<size_t>(grown)]();
        for (int32_t i = 0; i < l->count; ++i)
            items[i] = l->items[i];
        delete[] l->items;
        l->items = items;
        l->capacity = static_cast<int32_t>(grown);
    }
    l->items[l->count++] = item;
}

uint32_t expr_mask(const ExprNode* n) { return n->ops->dependency_mask(n); }

// Refreshes one node from its direct children, so after a change deep in a tree it has to be
// called from the bottom up. Constants, variables and lists have nothing to recompute.
void expr_update_mask(ExprNode* n)
{
    switch (family_of(n)) {
    case Family::Constant:
    case Family::Variable:
    case Family::List:
        return;
    case Family::Sweep: {
        auto* s = static_cast<ExprSweep*>(n);
        const bool samples = s->instance && s->instance->has_samples();
        // Samples replace the expression's value, so the node then depends on no variable.
        s->dependency_mask = (!samples && s->args[0]) ? expr_mask(s->args[0]) : 0;
        return;
    }
    default:
        set_mask(n, union_of_args(n));
        return;
    }
}

std::ostream& expr_print(const ExprNode* n, std::ostream& os, int32_t outer_precedence)
{
    return n->ops->print(n, os, outer_precedence);
}

std::string expr_to_string(const ExprNode* n)
{
    std::ostringstream os;
    // Level 0 puts no parentheses around the outermost operator. A new stream's mode word is 0, so
    // sweep nodes print in their "sweep(...)" form.
    expr_print(n, os, 0);
    return os.str();
}

int expr_value_mode_slot()
{
    // Each xalloc call reserves another index, so the static makes writers and readers of the mode
    // use the same one.
    static const int slot = std::ios_base::xalloc();
    return slot;
}

double expr_evaluate(ExprNode* root, std::span<const double> values)
{
    // Makes the values current for this call only; the previous inputs return even if the
    // evaluation throws.
    ExprInputScope scope(values);
    return value_of(root);
}

} // namespace orvel
