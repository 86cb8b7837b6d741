// Expression nodes: printing, cloning, releasing, negation, simplification, masks and lists.
#include "resultfile/expr_messages.h"
#include "resultfile/expr_montecarlo.h"
#include "resultfile/expr_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace orvel {
namespace {

ExprNode* V(uint32_t n) { return expr_make_variable(n); }
ExprNode* K(double v) { return expr_make_constant(v); }
// The new node takes over its arguments, so destroying the root releases the whole tree.
ExprNode* call(ExprType t, std::initializer_list<ExprNode*> a) { return expr_call(t, a); }

// Checks that the printed text keeps the grouping of the tree with few brackets. A right operand
// of equal precedence is bracketed, as in node:0-(node:1-node:2), while a left one is not; **
// brackets a nested power on either side.
TEST(ExprPrint, Table)
{
    // The trees are raw pointers built with the table; the loop below releases each one after
    // printing it.
    struct Case {
        ExprNode* tree;
        const char* text;
    } cases[] = {
        {V(33), "node:33"},
        {call(ExprType::Sub, {V(0), call(ExprType::Sub, {V(1), V(2)})}), "node:0-(node:1-node:2)"},
        {call(ExprType::Sub, {call(ExprType::Sub, {V(0), V(1)}), V(2)}), "node:0-node:1-node:2"},
        {call(ExprType::Negate, {call(ExprType::Sub, {V(0), V(1)})}), "-(node:0-node:1)"},
        {call(ExprType::Pow, {call(ExprType::Pow, {V(0), V(1)}), V(2)}), "(node:0**node:1)**node:2"},
        {call(ExprType::Pow, {V(0), call(ExprType::Pow, {V(1), V(2)})}), "node:0**(node:1**node:2)"},
        {call(ExprType::Atan2, {call(ExprType::Add, {V(0), V(1)}), V(2)}), "atan2(node:0+node:1,node:2)"},
        {call(ExprType::Not, {V(0)}), "!(node:0)"},
        {call(ExprType::Mul, {call(ExprType::Add, {V(0), V(1)}), V(2)}), "(node:0+node:1)*node:2"},
        {call(ExprType::Add, {call(ExprType::Mul, {V(0), V(1)}), V(2)}), "node:0*node:1+node:2"},
        {call(ExprType::Or, {call(ExprType::And, {V(0), V(1)}), call(ExprType::Lt, {V(2), K(1)})}),
         "node:0&&node:1||node:2<1"},
        {call(ExprType::Sin, {call(ExprType::Add, {V(0), K(0.5)})}), "sin(node:0+0.5)"},
        {call(ExprType::Conditional, {V(0), K(1), K(2)}), "conditional(node:0,1,2)"},
        {call(ExprType::Gauss, {K(5), K(1), K(3), K(0)}), "gauss(5,1,3,0)"},
        {K(0.1), "0.1"},
        {K(1.0 / 3.0), "0.3333333333333333"},
        {K(1e300), "1e+300"},
        {expr_make_list(), "()"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(expr_to_string(c.tree), c.text);
        expr_destroy(c.tree);
    }
}

TEST(ExprPrint, ListAndEmptySlots)
{
    ExprArgList* l = expr_make_list();
    expr_list_append(l, V(0));
    expr_list_append(l, call(ExprType::Add, {V(1), K(2)}));
    EXPECT_EQ(expr_to_string(l), "(node:0,node:1+2)");
    // A list reports itself as not complete even when all its arguments are.
    EXPECT_FALSE(expr_is_complete(l));
    expr_destroy(l);

    // A node made this way has no argument yet. Printing, the completeness query and cloning must
    // all cope with the empty slot.
    ExprPtr empty(expr_make(ExprType::Cos));
    EXPECT_EQ(expr_to_string(empty.get()), "cos()");
    EXPECT_FALSE(expr_is_complete(empty.get()));
    ExprPtr copy(expr_clone(empty.get()));
    EXPECT_EQ(expr_to_string(copy.get()), "cos()");
}

TEST(ExprList, GrowthSequence)
{
    ExprArgList* l = expr_make_list();
    EXPECT_EQ(l->capacity, 0);
    // A full list grows by half its capacity plus 4: 0 to 4, 4 to 10, 10 to 19. The steps show at
    // the first, fifth and eleventh append.
    int expected[] = {4, 4, 4, 4, 10, 10, 10, 10, 10, 10, 19};
    for (int i = 0; i < 11; ++i) {
        expr_list_append(l, K(i));
        EXPECT_EQ(l->capacity, expected[i]) << i;
        EXPECT_EQ(l->count, i + 1);
    }
    ExprPtr copy(expr_clone(l));
    // The copy is allocated for the 11 elements present and does not inherit the spare room of 19.
    EXPECT_EQ(static_cast<ExprArgList*>(copy.get())->capacity, 11);
    EXPECT_EQ(expr_to_string(copy.get()), expr_to_string(l));
    // an argument list is its own list; any other node is wrapped
    EXPECT_EQ(l->ops->as_list(l), l);
    expr_destroy(l);
    // The new list takes over the constant, so destroying the list releases both.
    ExprArgList* wrapped = expr_ops(ExprType::Constant)->as_list(K(7));
    EXPECT_EQ(expr_to_string(wrapped), "(7)");
    expr_destroy(wrapped);
}

TEST(ExprOpsRecord, TypeTable)
{
    EXPECT_EQ(expr_ops(ExprType::Constant)->flags, 0x02u);
    EXPECT_EQ(expr_ops(ExprType::Variable)->flags, 0x80u);
    EXPECT_EQ(expr_ops(ExprType::ArgList)->flags, 0x01u);
    EXPECT_EQ(expr_ops(ExprType::Sweep)->flags, 0x10u);
    EXPECT_EQ(expr_ops(ExprType::Db)->flags, 0x60u);
    EXPECT_EQ(expr_ops(ExprType::Real)->flags, 0x40u);
    EXPECT_EQ(expr_ops(ExprType::Pow)->precedence, 12);
    EXPECT_EQ(expr_ops(ExprType::Or)->precedence, 2);
    EXPECT_EQ(expr_ops(ExprType::Shr)->precedence, 9);
    // -1 marks a function that is printed in call form and has no place among the operators.
    EXPECT_EQ(expr_ops(ExprType::Hypot)->precedence, -1);
    EXPECT_EQ(expr_ops(ExprType::Unif)->min_args, 2);
    EXPECT_EQ(expr_ops(ExprType::Unif)->max_args, 3);
    EXPECT_EQ(expr_ops(ExprType::Gauss)->max_args, 4);
    // Each record must sit at the index of its own type and have these handlers filled in. A new
    // type inserted in the enumeration but not in the table shows up here.
    for (int t = 0; t < kExprTypeCount; ++t) {
        const ExprOps* o = expr_ops(static_cast<ExprType>(t));
        EXPECT_EQ(static_cast<int>(o->type), t);
        EXPECT_TRUE(o->clone && o->release && o->eval && o->eval_complex && o->derivative &&
                    o->derivative_complex && o->print && o->simplify && o->args && o->negate)
            << t;
    }
}

TEST(ExprNode, MasksAndQueries)
{
    ExprPtr v(V(33));
    // A mask has 32 bits and variable n sets bit n modulo 32, so 33 sets bit 1. A mask therefore
    // cannot tell variable 33 from variable 1; variable_index below gives the exact number.
    EXPECT_EQ(expr_mask(v.get()), 2u);
    EXPECT_EQ(v->ops->variable_index(v.get()), 33u);

    ExprPtr raw(expr_make(ExprType::Add));
    EXPECT_EQ(expr_mask(raw.get()), 0u); // a node made empty carries 0

    ExprPtr sum(call(ExprType::Add, {V(0), call(ExprType::Mul, {K(2), V(5)})}));
    // The masks of the arguments are combined: bit 0 for variable 0 and bit 5, 0x20, for variable
    // 5 inside the product.
    EXPECT_EQ(expr_mask(sum.get()), 0x21u);
    EXPECT_TRUE(sum->ops->depends_on_variable(sum.get()));
    EXPECT_FALSE(sum->ops->has_marked_leaf(sum.get()));
    EXPECT_TRUE(sum->ops->any_arg(sum.get(), kExprFieldIsComplete));
    // A node that is not a variable also answers 0, so this result alone does not identify
    // variable 0.
    EXPECT_EQ(sum->ops->variable_index(sum.get()), 0u);

    ExprPtr k(call(ExprType::Add, {K(1), K(2)}));
    EXPECT_FALSE(k->ops->depends_on_variable(k.get()));
}

TEST(ExprNode, Negate)
{
    // "!" unwraps
    ExprNode* n = call(ExprType::Not, {V(0)});
    // The function gets the address of the pointer because negation may replace the root; here the
    // "!" is removed and its argument takes its place.
    expr_negate(&n);
    EXPECT_EQ(expr_type(n), ExprType::Variable);
    expr_destroy(n);

    // comparisons turn into their complement, same node
    struct {
        ExprType from, to;
    } comps[] = {{ExprType::Gt, ExprType::Le}, {ExprType::Le, ExprType::Gt}, {ExprType::Lt, ExprType::Ge},
                 {ExprType::Ge, ExprType::Lt}, {ExprType::Eq, ExprType::Ne}, {ExprType::Ne, ExprType::Eq}};
    for (auto c : comps) {
        ExprNode* m = call(c.from, {V(0), V(1)});
        ExprNode* before = m;
        expr_negate(&m);
        // Only the type of the node changes, so other pointers to it stay valid.
        EXPECT_EQ(m, before);
        EXPECT_EQ(expr_type(m), c.to);
        expr_destroy(m);
    }

    // others get a "!" above them
    ExprNode* s = call(ExprType::Add, {V(0), V(1)});
    expr_negate(&s);
    EXPECT_EQ(expr_to_string(s), "!(node:0+node:1)");
    // The second negation removes the "!" added by the first instead of stacking another one.
    expr_negate(&s);
    EXPECT_EQ(expr_to_string(s), "node:0+node:1");
    expr_destroy(s);
}

TEST(ExprNode, CloneCaches)
{
    ExprNode* e = call(ExprType::Exp, {V(0)});
    ExprNode* c = call(ExprType::Cos, {V(0)});
    double x = 0.5;
    expr_evaluate(e, {&x, 1});
    expr_evaluate(c, {&x, 1});
    ExprPtr e2(expr_clone(e)), c2(expr_clone(c));
    // The clone of an exp node carries the cached result along, so it holds exp(0.5) without being
    // evaluated.
    EXPECT_EQ(static_cast<ExprUnaryCached*>(e2.get())->cache.real(), std::exp(0.5));
    // The clone of a cos node starts with an empty cache and has to be evaluated before that cache
    // is of use.
    EXPECT_EQ(static_cast<ExprUnaryCached*>(c2.get())->cache, expr_complex(0, 0));
    // For cos the cached value is the argument itself, not the result.
    EXPECT_EQ(static_cast<ExprUnaryCached*>(c)->cache.real(), 0.5);
    EXPECT_EQ(expr_mask(c2.get()), 1u);
    expr_destroy(e);
    expr_destroy(c);
}

// Counts the two product hooks, so a test can tell that a product was visited from a product that
// collapsed to zero.
struct CountingObserver : SimplifyObserver {
    int before = 0, zero = 0;
    void before_product(uint32_t*) override { ++before; }
    void after_zero_product(uint32_t*) override { ++zero; }
};

// Takes over the tree. Simplification may replace the root, so it works on the address of n, and
// what gets printed and destroyed is the resulting root, not the one passed in.
std::string simplified(ExprNode* n, const SimplifyContext& ctx = {})
{
    expr_simplify(&n, ctx);
    std::string s = expr_to_string(n);
    expr_destroy(n);
    return s;
}

TEST(ExprSimplify, Rules)
{
    // A constant first operand decides and, or and the conditional, and the part that remains is
    // simplified in turn. A zero factor removes the other operand unseen, so 0*log(node:0) is 0. A
    // factor of 1 disappears only on the left: 1*(2+3) becomes 5, but node:0*1 stays. A
    // conditional on a variable keeps both branches and simplifies each.
    struct Case {
        ExprNode* tree;
        const char* text;
    } cases[] = {
        {call(ExprType::Add, {K(1), K(2)}), "3"},
        {call(ExprType::Sin, {K(0)}), "0"},
        {call(ExprType::Add, {V(0), call(ExprType::Mul, {K(2), K(3)})}), "node:0+6"},
        {call(ExprType::Mul, {K(0), call(ExprType::Log, {V(0)})}), "0"},
        {call(ExprType::Mul, {K(1), call(ExprType::Add, {K(2), K(3)})}), "5"},
        {call(ExprType::Mul, {V(0), K(1)}), "node:0*1"},
        {call(ExprType::And, {K(0), V(0)}), "0"},
        {call(ExprType::And, {K(2), call(ExprType::Add, {K(1), K(1)})}), "2"},
        {call(ExprType::And, {V(0), K(3)}), "node:0"},
        {call(ExprType::And, {V(0), K(0)}), "0"},
        {call(ExprType::Or, {K(0), call(ExprType::Add, {V(1), K(0)})}), "node:1+0"},
        {call(ExprType::Or, {K(4), V(0)}), "4"},
        {call(ExprType::Or, {V(0), K(3)}), "3"},
        {call(ExprType::Or, {V(0), K(0)}), "node:0"},
        {call(ExprType::Conditional, {K(1), call(ExprType::Add, {K(1), K(1)}), V(0)}), "2"},
        {call(ExprType::Conditional, {K(0), V(0), call(ExprType::Sub, {K(5), K(1)})}), "4"},
        {call(ExprType::Conditional, {V(0), call(ExprType::Sub, {K(5), K(1)}), V(1)}), "conditional(node:0,4,node:1)"},
    };
    for (auto& c : cases)
        EXPECT_EQ(simplified(c.tree), c.text);
}

TEST(ExprSimplify, ProductHooksAndDivisor)
{
    CountingObserver obs;
    SimplifyContext ctx;
    ctx.observer = &obs;
    EXPECT_EQ(simplified(call(ExprType::Mul, {V(0), K(0)}), ctx), "0");
    // One product gives one call of each hook: the first on reaching the product, the second
    // because it became zero.
    EXPECT_EQ(obs.before, 1);
    EXPECT_EQ(obs.zero, 1);

    // A constant divisor smaller in magnitude than this is raised to it and keeps its sign: 0
    // becomes 0.001 and -1e-5 becomes -0.001, while 2 is left alone. In the last case 1/0 thus
    // folds to 1/0.001 = 1000.
    ctx.min_divisor = 1e-3;
    EXPECT_EQ(simplified(call(ExprType::Div, {V(0), K(0)}), ctx), "node:0/0.001");
    EXPECT_EQ(simplified(call(ExprType::Div, {V(0), K(-1e-5)}), ctx), "node:0/-0.001");
    EXPECT_EQ(simplified(call(ExprType::Div, {V(0), K(2)}), ctx), "node:0/2");
    EXPECT_EQ(simplified(call(ExprType::Div, {K(1), K(0)}), ctx), "1000");
}

TEST(ExprSimplify, MasksAfterSimplify)
{
    ExprNode* raw = expr_make(ExprType::Mul);
    // Filling the slots directly bypasses expr_call, so the mask stays 0 until simplification
    // recomputes it as bit 0 plus bit 3, which is 9.
    ExprNode** a = raw->ops->args(raw);
    a[0] = V(0);
    a[1] = V(3);
    EXPECT_EQ(expr_mask(raw), 0u);
    expr_simplify(&raw, SimplifyContext{});
    EXPECT_EQ(expr_mask(raw), 0x9u);
    ExprNode* l = expr_make_list();
    // The list takes over raw, so only the list is destroyed at the end.
    expr_list_append(static_cast<ExprArgList*>(l), raw);
    expr_list_append(static_cast<ExprArgList*>(l), call(ExprType::Add, {K(1), K(1)}));
    expr_simplify(&l, SimplifyContext{});
    EXPECT_EQ(expr_to_string(l), "(node:0*node:3,2)");
    // Unlike an operator, a list does not combine the masks of its elements.
    EXPECT_EQ(expr_mask(l), 0u);
    expr_destroy(l);
}

// ---- Monte Carlo -----------------------------------------------------------------------

TEST(ExprMonteCarlo, CopyNumbering)
{
    // The node as created has depth -1 and index -1, which tells it apart from its copies.
    ExprPtr g(call(ExprType::Gauss, {K(5), K(1), K(3), K(0)}));
    auto* orig = static_cast<ExprRandom*>(g.get());
    EXPECT_EQ(orig->copy_depth, -1);
    EXPECT_EQ(orig->instance_index, -1);

    // First-generation copies get depth 0 but no index, and leave the shared counter at 0.
    ExprPtr c1(expr_clone(g.get())), c2(expr_clone(g.get()));
    auto* r1 = static_cast<ExprRandom*>(c1.get());
    auto* r2 = static_cast<ExprRandom*>(c2.get());
    EXPECT_EQ(r1->copy_depth, 0);
    EXPECT_EQ(r1->instance_index, -1);
    EXPECT_EQ(r2->copy_depth, 0);
    EXPECT_EQ(orig->shared->copy_count, 0);
    EXPECT_EQ(r1->shared, orig->shared);

    // Copies of a copy draw their index from the shared counter, so these two get 1 and 2.
    ExprPtr d1(expr_clone(c1.get())), d2(expr_clone(c1.get()));
    EXPECT_EQ(static_cast<ExprRandom*>(d1.get())->copy_depth, 1);
    EXPECT_EQ(static_cast<ExprRandom*>(d1.get())->instance_index, 1);
    EXPECT_EQ(static_cast<ExprRandom*>(d2.get())->instance_index, 2);
    // From here down a copy keeps the index of its source, although the counter still advances:
    // the three deeper copies bring it to 3.
    ExprPtr e1(expr_clone(d2.get()));
    EXPECT_EQ(static_cast<ExprRandom*>(e1.get())->instance_index, 2);
    EXPECT_EQ(orig->shared->copy_count, 3);
    // The original and its five copies hold the same shared data.
    EXPECT_EQ(orig->shared.use_count(), 6);
}

TEST(ExprMonteCarlo, InstancingAndSweep)
{
    // a node as created is never instanced
    ExprNode* g = call(ExprType::Gauss, {call(ExprType::Add, {K(2), K(3)}), K(1), K(3), K(0)});
    // The argument 2+3 is not folded in a random function, which is why the sweep below still
    // prints it.
    expr_simplify(&g, SimplifyContext{});
    EXPECT_EQ(expr_type(g), ExprType::Gauss);

    ExprNode* copy = expr_clone(g);
    // Taken before simplification, which puts a sweep node in place of the random node this is
    // read from.
    auto shared = static_cast<ExprRandom*>(copy)->shared;
    expr_simplify(&copy, SimplifyContext{});
    ASSERT_EQ(expr_type(copy), ExprType::Sweep);
    EXPECT_EQ(expr_to_string(copy), "sweep(2+3)");
    EXPECT_EQ(value_of(copy), 5.0);
    // Instancing evaluated the first argument, 2+3, and recorded it as the nominal value.
    EXPECT_EQ(shared->nominal, 5.0);
    auto* sweep = static_cast<ExprSweep*>(copy);
    auto* inst = static_cast<ex_sweep::hspice_mc_instance_data*>(sweep->instance);
    EXPECT_EQ(inst->kind(), 3);
    EXPECT_EQ(inst->copy_depth, 0);
    EXPECT_EQ(inst->instance_index, -1);
    EXPECT_TRUE(expr_is_complete(copy));

    // copies of the instance data are numbered 0, 1, 2; copies of copies keep their index
    ExprPtr s0(expr_clone(copy)), s1(expr_clone(copy)), s2(expr_clone(copy));
    auto idx = [](ExprNode* n) {
        return static_cast<ex_sweep::hspice_mc_instance_data*>(static_cast<ExprSweep*>(n)->instance)->instance_index;
    };
    EXPECT_EQ(idx(s0.get()), 0);
    EXPECT_EQ(idx(s1.get()), 1);
    EXPECT_EQ(idx(s2.get()), 2);
    ExprPtr s11(expr_clone(s1.get()));
    EXPECT_EQ(idx(s11.get()), 1);

    // with samples: each copy takes its own sample; derivatives vanish
    const double samples[] = {10, 11, 12};
    // A copy uses its instance index to pick from the samples, so s0 reads 10, s1 reads 11 and s2
    // reads 12.
    shared->set_samples(samples, 3);
    EXPECT_EQ(value_of(s0.get()), 10.0);
    EXPECT_EQ(value_of(s2.get()), 12.0);
    EXPECT_EQ(value_of(copy), 5.0); // index -1 lies outside the samples: nominal
    EXPECT_EQ(complex_value_of(s1.get()), expr_complex(11, 0));
    EXPECT_EQ(derivative_of(s1.get(), ~0u), 0.0);

    std::ostringstream os;
    // This stream flag makes printing write the current value, 11, instead of the text of the
    // expression.
    os.iword(expr_value_mode_slot()) = 1;
    expr_print(s1.get(), os, 0);
    EXPECT_EQ(os.str(), "11");
    // Without samples the copies fall back to the nominal value.
    shared->set_samples(nullptr, 0);
    EXPECT_EQ(value_of(s1.get()), 5.0);

    expr_destroy(copy);
    expr_destroy(g);
}

TEST(ExprMonteCarlo, SweepOverVariableKeepsDerivative)
{
    ExprNode* u = call(ExprType::Unif, {call(ExprType::Mul, {V(0), V(0)}), K(1), K(0)});
    ExprNode* c = expr_clone(u);
    double x = 3;
    // The scope is open before simplification and stays open for the evaluations below, so v0
    // reads as 3 throughout.
    ExprInputScope in({&x, 1});
    expr_simplify(&c, SimplifyContext{});
    ASSERT_EQ(expr_type(c), ExprType::Sweep);
    // The sweep node takes on the mask of its argument, bit 0 for v0.
    EXPECT_EQ(expr_mask(c), 1u);
    EXPECT_EQ(value_of(c), 9.0);
    // Without samples the sweep passes the derivative of its argument through: v0*v0 at 3 gives
    // 2*3 = 6. With samples the derivative is 0, as the test above shows.
    EXPECT_EQ(derivative_of(c, 1), 6.0);
    expr_destroy(c);
    expr_destroy(u);
}

} // namespace
} // namespace orvel
