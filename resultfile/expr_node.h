// Expression trees of the result-file expression library.
//
// An expression node is a plain record whose first word points to the static operations
// record (ExprOps) of its node type; every behaviour of a node is reached through that
// record. Parents own their arguments; the root belongs to whoever created it.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

namespace orvel {

using expr_complex = std::complex<double>;

struct ExprNode;
struct ExprOps;
struct ExprArgList;
struct SimplifyContext;

// Node types. The order is this library's own; nothing stores these numbers.
enum class ExprType : uint8_t {
    Constant, Variable, ArgList,
    // plain one-argument
    Negate, Not, Floor, Ceil,
    // cached one-argument
    Abs, Acos, Asin, Atan, Cos, Cosh, Exp, Sin, Sinh, Sqrt, Tan, Tanh, Log10, Log, Db,
    Real, Imag, Phase, Int, Nint, Sgn, Asinh, Acosh, Atanh,
    // plain two-argument
    Add, Sub, And, Or,
    // cached two-argument
    Mul, Div, Pow, Pwr, Atan2, Eq, Ne, Gt, Lt, Ge, Le, BitAnd, BitOr, BitXor, BitXnor,
    Shl, Shr, Sign, Min, Max, Hypot, Fmod,
    Conditional,
    // random functions
    Limit, Unif, Aunif, Gauss, Agauss,
    Sweep,
    Count
};
constexpr int kExprTypeCount = static_cast<int>(ExprType::Count);

// Type flags (ExprOps::flags).
enum : uint32_t {
    kExprFlagList = 0x01,
    kExprFlagConstant = 0x02,
    kExprFlagSweep = 0x10,
    kExprFlagMagnitude = 0x20,
    kExprFlagRealValued = 0x40,
    kExprFlagVariable = 0x80,
};

// Field numbers of ExprOps, as given to any_arg.
enum : int {
    kExprFieldIsComplete = 17,
    kExprFieldHasMarkedLeaf = 19,
    kExprFieldDependsOnVariable = 20,
};

// The per-type operations record: one static instance per node type, built on first use.
struct ExprOps {
    uint32_t flags;
    const char* name;          // operator sign or function name; nullptr for leaves and lists
    int32_t precedence;        // -1 for function syntax
    int32_t min_args;
    int32_t max_args;
    ExprNode* (*clone)(const ExprNode*);
    void (*release)(ExprNode*);
    void (*eval)(ExprNode*, double*);
    void (*eval_complex)(ExprNode*, expr_complex*);
    void (*derivative)(const ExprNode*, double*, uint32_t wrt_mask);
    void (*derivative_complex)(const ExprNode*, expr_complex*, uint32_t wrt_mask);
    std::ostream& (*print)(const ExprNode*, std::ostream&, int32_t outer_precedence);
    uint32_t (*dependency_mask)(const ExprNode*);
    void (*simplify)(ExprNode** slot, const SimplifyContext&);
    ExprArgList* (*as_list)(ExprNode*);
    ExprNode** (*args)(ExprNode*);
    int32_t (*arg_count)(const ExprNode*);
    bool (*is_complete)(const ExprNode*);
    uint32_t (*variable_index)(const ExprNode*);
    bool (*has_marked_leaf)(const ExprNode*);
    bool (*depends_on_variable)(const ExprNode*);
    bool (*any_arg)(const ExprNode*, int field);
    void (*negate)(ExprNode** slot);
    ExprType type;             // which type this record describes
};

// ---- node layouts ----------------------------------------------------------------------

struct ExprNode {
    const ExprOps* ops;
};

struct ExprConstant : ExprNode {
    double value;
};

// Every node type but constants and argument lists carries a dependency mask after ops.
struct ExprMasked : ExprNode {
    uint32_t dependency_mask;
};

struct ExprVariable : ExprMasked {
    uint32_t index;
};

struct ExprArgList : ExprNode {
    int32_t count;
    int32_t capacity;
    ExprNode** items;
};

struct ExprUnary : ExprMasked {
    ExprNode* args[1];
};

struct ExprUnaryCached : ExprUnary {
    expr_complex cache;
};

struct ExprBinary : ExprMasked {
    ExprNode* args[2];
};

struct ExprBinaryCached : ExprBinary {
    expr_complex cache[2];
};

struct ExprConditional : ExprMasked {
    ExprNode* args[3];
    expr_complex cache[3];
};

// ---- process-wide input tables ---------------------------------------------------------

// The tables from which a variable reference for input n takes element n. A reference whose
// index is not below current_value_count gives NaN. When current_complex_values is null,
// complex evaluation takes (real element, 0).
extern const double* current_real_values;
extern const expr_complex* current_complex_values;
extern std::size_t current_value_count;

// Points the input tables at caller-owned values for the life of the scope, then restores them.
class ExprInputScope {
public:
    explicit ExprInputScope(std::span<const double> real, std::span<const expr_complex> complex = {});
    ~ExprInputScope();
    ExprInputScope(const ExprInputScope&) = delete;
    ExprInputScope& operator=(const ExprInputScope&) = delete;

private:
    const double* saved_real_;
    const expr_complex* saved_complex_;
    std::size_t saved_count_;
};

// ---- simplification --------------------------------------------------------------------

class SimplifyObserver {
public:
    virtual ~SimplifyObserver() = default;
    virtual void before_product(uint32_t* scratch) = 0;
    virtual void after_zero_product(uint32_t* scratch) = 0;
};

struct SimplifyContext {
    double min_divisor = 1e-300;
    SimplifyObserver* observer = nullptr;
};

// ---- creation, destruction and the type-independent operations -------------------------

const ExprOps* expr_ops(ExprType type);

ExprNode* expr_make_constant(double value);
ExprNode* expr_make_variable(uint32_t input_index);
ExprArgList* expr_make_list();
// A new node of the given named type with empty argument slots and mask 0.
ExprNode* expr_make(ExprType type);
// A new node of the given type over the given arguments (taken over), its dependency mask the
// union of theirs. The argument count must be the type's slot count.
ExprNode* expr_call(ExprType type, std::initializer_list<ExprNode*> args);

// Releases what the node owns, then frees the node. Null is ignored.
void expr_destroy(ExprNode* node);
// Destroys the node in the slot (unless it is the new one) and stores the new one.
void expr_replace(ExprNode** slot, ExprNode* node);
// Appends an item (taken over) to an argument list.
void expr_list_append(ExprArgList* list, ExprNode* item);

struct ExprDeleter {
    void operator()(ExprNode* n) const { expr_destroy(n); }
};
using ExprPtr = std::unique_ptr<ExprNode, ExprDeleter>;

inline ExprType expr_type(const ExprNode* n) { return n->ops->type; }
uint32_t expr_mask(const ExprNode* n);
// Sets the node's dependency mask to the union of its arguments' masks (nodes that carry one).
void expr_update_mask(ExprNode* n);

inline double value_of(ExprNode* n)
{
    double v;
    n->ops->eval(n, &v);
    return v;
}
inline expr_complex complex_value_of(ExprNode* n)
{
    expr_complex v;
    n->ops->eval_complex(n, &v);
    return v;
}
// Derivatives read the caches of the latest evaluation in the same mode.
inline double derivative_of(const ExprNode* n, uint32_t wrt_mask)
{
    double v;
    n->ops->derivative(n, &v, wrt_mask);
    return v;
}
inline expr_complex complex_derivative_of(const ExprNode* n, uint32_t wrt_mask)
{
    expr_complex v;
    n->ops->derivative_complex(n, &v, wrt_mask);
    return v;
}

inline ExprNode* expr_clone(const ExprNode* n) { return n->ops->clone(n); }
inline void expr_simplify(ExprNode** slot, const SimplifyContext& ctx) { (*slot)->ops->simplify(slot, ctx); }
inline void expr_negate(ExprNode** slot) { (*slot)->ops->negate(slot); }
inline bool expr_is_complete(const ExprNode* n) { return n->ops->is_complete(n); }
std::ostream& expr_print(const ExprNode* n, std::ostream& os, int32_t outer_precedence = 0);
std::string expr_to_string(const ExprNode* n);

// The per-stream word that makes "sweep" nodes print their values instead of their form.
int expr_value_mode_slot();

// Evaluates the tree in real mode over the given inputs.
double expr_evaluate(ExprNode* root, std::span<const double> values);

} // namespace orvel
