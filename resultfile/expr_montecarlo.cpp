// Random-function nodes, Monte Carlo instance data and the "sweep" node.
#include "resultfile/expr_montecarlo.h"

#include <iomanip>
#include <new>
#include <ostream>

namespace orvel {

// Evaluates random functions at their nominal value and, after copying and simplifying, at one
// entry of a table of samples. expr_new_random gives a node a shared record, and clones keep
// pointing to it while they track depth and index. Simplifying a clone swaps it for a sweep node
// whose instance data holds the same record, so samples set there reach the sweeps made from that
// function. Sweep operations ask the instance data for samples first and otherwise use the nominal
// expression. expr_install_montecarlo must run after the table's defaults are set, as it fills
// only part of each entry.
void hspice_mc_shared_data::set_samples(const double* values, int32_t count)
{
    samples = (values && count > 0) ? values : nullptr;
    sample_count = samples ? count : 0;
    has_samples = samples != nullptr;
}

namespace ex_sweep {

double hspice_mc_instance_data::sample() const
{
    const hspice_mc_shared_data& s = *shared_;
    if (s.samples && instance_index >= 0 && instance_index < s.sample_count)
        return s.samples[instance_index];
    // Reached with index -1, as random_simplify leaves it, or when the table is too short: index 5
    // with 3 samples gives the nominal value.
    return s.nominal;
}

// Depth decides the index. Copying a depth 0 instance takes the next free index, so from
// index_count 0 its first two copies get 0 and 1. Copying one of those gives depth 2 and keeps its
// index, so both read the same sample. Although const, the method changes the shared counters.
instance_data_base* hspice_mc_instance_data::clone() const
{
    auto* c = new hspice_mc_instance_data(shared_);
    c->copy_depth = copy_depth + 1;
    ++shared_->copy_count;
    if (c->copy_depth > 1) {
        c->instance_index = instance_index;
    } else {
        c->instance_index = shared_->index_count;
        ++shared_->index_count;
    }
    return c;
}

} // namespace ex_sweep

namespace {

// ---- random functions ------------------------------------------------------------------

ExprNode** random_args(ExprNode* n) { return static_cast<ExprRandom*>(n)->args; }

// A node as created has depth -1. Its copy gets depth 0 and no index, a copy of that gets depth 1
// and a new index, and deeper copies inherit the index they were copied from.
ExprNode* random_clone(const ExprNode* n)
{
    auto* src = static_cast<const ExprRandom*>(n);
    auto* c = static_cast<ExprRandom*>(expr_new_random(n->ops));
    ExprPtr guard(c);
    c->dependency_mask = src->dependency_mask;
    for (int i = 0; i < n->ops->max_args; ++i)
        c->args[i] = src->args[i] ? expr_clone(src->args[i]) : nullptr;
    // Replaces the record that expr_new_random made for the copy, so source and copy count in the
    // same place.
    c->shared = src->shared;
    c->copy_depth = src->copy_depth + 1;
    hspice_mc_shared_data& s = *src->shared;
    if (src->copy_depth < 0) {
        c->instance_index = -1;
    } else if (src->copy_depth == 0) {
        ++s.index_count;
        ++s.copy_count;
        c->instance_index = s.index_count;
    } else {
        ++s.copy_count;
        c->instance_index = src->instance_index;
    }
    return guard.release();
}

void random_release(ExprNode* n)
{
    auto* r = static_cast<ExprRandom*>(n);
    for (int i = 0; i < n->ops->max_args; ++i) {
        expr_destroy(r->args[i]);
        r->args[i] = nullptr;
    }
    // free_node returns the memory without running a destructor, so the reference to the shared
    // record has to be dropped here.
    r->shared.reset();
}

// The random functions evaluate to their nominal value, the first argument.
void random_eval(ExprNode* n, double* out)
{
    ExprNode* x = static_cast<ExprRandom*>(n)->args[0];
    x->ops->eval(x, out);
}

void random_eval_complex(ExprNode* n, expr_complex* out)
{
    ExprNode* x = static_cast<ExprRandom*>(n)->args[0];
    x->ops->eval_complex(x, out);
}

void random_derivative(const ExprNode* n, double* out, uint32_t wrt)
{
    const ExprNode* x = static_cast<const ExprRandom*>(n)->args[0];
    x->ops->derivative(x, out, wrt);
}

void random_derivative_complex(const ExprNode* n, expr_complex* out, uint32_t wrt)
{
    const ExprNode* x = static_cast<const ExprRandom*>(n)->args[0];
    x->ops->derivative_complex(x, out, wrt);
}

// Takes over both pointers only after expr_make has succeeded. The dependency mask is left for the
// caller to copy or compute.
ExprNode* new_sweep(ExprNode* nominal, ex_sweep::instance_data_base* instance)
{
    auto* s = static_cast<ExprSweep*>(expr_make(ExprType::Sweep));
    s->args[0] = nominal;
    s->instance = instance;
    return s;
}

// Instancing: a copied random-function node becomes a "sweep" node over its nominal expression.
void random_simplify(ExprNode** slot, const SimplifyContext&)
{
    auto* r = static_cast<ExprRandom*>(*slot);
    // Read before the replacement below, which destroys the random node together with its
    // arguments.
    double nominal = 0.0;
    if (r->args[0])
        nominal = value_of(r->args[0]);
    if (r->copy_depth < 0)
        return;
    auto* data = new ex_sweep::hspice_mc_instance_data(r->shared);
    ExprNode* arg = nullptr;
    ExprNode* sweep = nullptr;
    try {
        arg = r->args[0] ? expr_clone(r->args[0]) : nullptr;
        sweep = new_sweep(arg, data);
    } catch (...) {
        expr_destroy(arg);
        delete data;
        throw;
    }
    expr_update_mask(sweep);
    // Destroys the random node. The shared record survives because the instance data, now owned by
    // the sweep node, holds its own reference.
    expr_replace(slot, sweep);
    // At depth 0 and index -1 the sweep itself yields the nominal value, while each clone taken
    // directly from it receives an index of its own.
    data->copy_depth = 0;
    data->instance_index = -1;
    data->shared()->nominal = nominal;
}

// ---- "sweep" ---------------------------------------------------------------------------

ExprNode** sweep_args(ExprNode* n) { return static_cast<ExprSweep*>(n)->args; }

bool sweep_has_samples(const ExprSweep* s) { return s->instance && s->instance->has_samples(); }

double sweep_nominal(const ExprSweep* s) { return s->instance ? s->instance->nominal() : 0.0; }

ExprNode* sweep_clone(const ExprNode* n)
{
    auto* src = static_cast<const ExprSweep*>(n);
    ExprPtr arg(src->args[0] ? expr_clone(src->args[0]) : nullptr);
    std::unique_ptr<ex_sweep::instance_data_base> data(src->instance ? src->instance->clone() : nullptr);
    auto* s = static_cast<ExprSweep*>(new_sweep(arg.release(), data.release()));
    s->dependency_mask = src->dependency_mask;
    return s;
}

void sweep_release(ExprNode* n)
{
    auto* s = static_cast<ExprSweep*>(n);
    expr_destroy(s->args[0]);
    s->args[0] = nullptr;
    delete s->instance;
    s->instance = nullptr;
}

void sweep_eval(ExprNode* n, double* out)
{
    auto* s = static_cast<ExprSweep*>(n);
    if (sweep_has_samples(s))
        *out = s->instance->value();
    else if (s->args[0])
        s->args[0]->ops->eval(s->args[0], out);
    else
        *out = sweep_nominal(s);
}

void sweep_eval_complex(ExprNode* n, expr_complex* out)
{
    auto* s = static_cast<ExprSweep*>(n);
    if (sweep_has_samples(s))
        *out = expr_complex(s->instance->value(), 0.0);
    else if (s->args[0])
        s->args[0]->ops->eval_complex(s->args[0], out);
    else
        *out = expr_complex(sweep_nominal(s), 0.0);
}

// A sample is a fixed number, so its derivative is zero whatever variables the nominal expression
// holds.
void sweep_derivative(const ExprNode* n, double* out, uint32_t wrt)
{
    auto* s = static_cast<const ExprSweep*>(n);
    if (sweep_has_samples(s) || !s->args[0])
        *out = 0.0;
    else
        s->args[0]->ops->derivative(s->args[0], out, wrt);
}

void sweep_derivative_complex(const ExprNode* n, expr_complex* out, uint32_t wrt)
{
    auto* s = static_cast<const ExprSweep*>(n);
    if (sweep_has_samples(s) || !s->args[0])
        *out = expr_complex(0.0, 0.0);
    else
        s->args[0]->ops->derivative_complex(s->args[0], out, wrt);
}

bool sweep_is_complete(const ExprNode* n)
{
    auto* s = static_cast<const ExprSweep*>(n);
    if (sweep_has_samples(s))
        return true;
    return s->args[0] && s->args[0]->ops->is_complete(s->args[0]);
}

// The sweep node stays even over a constant expression, so samples supplied later still take
// effect. The mask comes last because it depends on the simplified expression and on whether
// samples exist.
void sweep_simplify(ExprNode** slot, const SimplifyContext& ctx)
{
    auto* s = static_cast<ExprSweep*>(*slot);
    if (s->args[0])
        s->args[0]->ops->simplify(&s->args[0], ctx);
    if (s->instance)
        s->instance->on_simplify(ctx);
    expr_update_mask(s);
}

std::ostream& sweep_print(const ExprNode* n, std::ostream& os, int32_t)
{
    auto* s = static_cast<const ExprSweep*>(n);
    // A non-zero word in this stream slot asks for values, so the "sweep(" wrapper is left out.
    if (os.iword(expr_value_mode_slot()) != 0) {
        os.unsetf(std::ios_base::floatfield);
        if (sweep_has_samples(s))
            return os << std::setprecision(16) << s->instance->sample();
        if (s->args[0])
            return expr_print(s->args[0], os, 0);
        return os << std::setprecision(16) << sweep_nominal(s);
    }
    os << "sweep(";
    if (s->args[0])
        expr_print(s->args[0], os, 0);
    return os << ')';
}

} // namespace

ExprNode* expr_new_random(const ExprOps* ops)
{
    // Raw storage with placement new matches free_node, which calls ::operator delete.
    // Value-initialization leaves the argument slots null.
    auto* r = new (::operator new(sizeof(ExprRandom))) ExprRandom();
    r->ops = ops;
    r->instance_index = -1;
    r->copy_depth = -1;
    try {
        r->shared = boost::shared_ptr<hspice_mc_shared_data>(new hspice_mc_shared_data());
    } catch (...) {
        ::operator delete(r);
        throw;
    }
    return r;
}

void expr_install_montecarlo(ExprOps* table)
{
    // Printing, argument count, mask and completeness of these types stay as build_table set them.
    for (ExprType t : {ExprType::Limit, ExprType::Unif, ExprType::Aunif, ExprType::Gauss, ExprType::Agauss}) {
        ExprOps& o = table[static_cast<int>(t)];
        o.clone = random_clone;
        o.release = random_release;
        o.eval = random_eval;
        o.eval_complex = random_eval_complex;
        o.derivative = random_derivative;
        o.derivative_complex = random_derivative_complex;
        o.simplify = random_simplify;
        o.args = random_args;
    }
    ExprOps& s = table[static_cast<int>(ExprType::Sweep)];
    s.clone = sweep_clone;
    s.release = sweep_release;
    s.eval = sweep_eval;
    s.eval_complex = sweep_eval_complex;
    s.derivative = sweep_derivative;
    s.derivative_complex = sweep_derivative_complex;
    s.print = sweep_print;
    s.simplify = sweep_simplify;
    s.args = sweep_args;
    s.is_complete = sweep_is_complete;
}

} // namespace orvel
