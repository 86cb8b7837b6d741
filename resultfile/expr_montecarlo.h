// Monte Carlo data of the random functions ("limit", "unif", "aunif", "gauss", "agauss")
// and of the "sweep" nodes that instancing puts in their place.
#pragma once

#include "resultfile/expr_node.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace orvel {

// One record per random-function node as created, shared by all its copies and by the
// instance data made from them.
struct hspice_mc_shared_data {
    int32_t copy_count = 0;
    int32_t index_count = 0;
    uint8_t flag = 0;
    bool has_samples = false;
    const double* samples = nullptr;   // not owned; sample_count entries
    int32_t sample_count = 0;
    double nominal = 0.0;
    std::string text;

    // Supplies sample values (kept by the caller while the data is in use); null or an empty
    // table removes them.
    void set_samples(const double* values, int32_t count);
};

namespace ex_sweep {

class instance_data_base {
public:
    virtual ~instance_data_base() = default;
    virtual int kind() const = 0;
    virtual double value() const = 0;
    virtual void reserved_a() = 0;
    virtual void reserved_b() = 0;
    virtual int32_t copy_count() const = 0;
    virtual bool has_samples() const = 0;
    virtual double sample() const = 0;
    virtual double nominal() const = 0;
    virtual instance_data_base* clone() const = 0;
    virtual void on_simplify(const SimplifyContext&) {}
};

class hspice_mc_instance_data : public instance_data_base {
public:
    explicit hspice_mc_instance_data(boost::shared_ptr<hspice_mc_shared_data> shared)
        : shared_(std::move(shared)) {}

    int kind() const override { return 3; }
    double value() const override { return has_samples() ? sample() : nominal(); }
    void reserved_a() override {}
    void reserved_b() override {}
    int32_t copy_count() const override { return shared_->copy_count; }
    bool has_samples() const override { return shared_->has_samples; }
    // The sample at the instance index; the nominal value for an index outside the samples.
    double sample() const override;
    double nominal() const override { return shared_->nominal; }
    instance_data_base* clone() const override;

    const boost::shared_ptr<hspice_mc_shared_data>& shared() const { return shared_; }
    int32_t copy_depth = 0;
    int32_t instance_index = -1;

private:
    boost::shared_ptr<hspice_mc_shared_data> shared_;
};

} // namespace ex_sweep

// Random-function node: its arguments (2 to 4 used), the instance index and copy depth (both -1
// as created) and the shared Monte Carlo data.
struct ExprRandom : ExprMasked {
    ExprNode* args[4];
    int32_t instance_index;
    int32_t copy_depth;
    boost::shared_ptr<hspice_mc_shared_data> shared;
};

// "sweep" node: the nominal expression and its instance data (owned).
struct ExprSweep : ExprMasked {
    ExprNode* args[1];
    ex_sweep::instance_data_base* instance;
};

// Operations of the two families, used by the operations table.
void expr_install_montecarlo(ExprOps* table);
ExprNode* expr_new_random(const ExprOps* ops);

} // namespace orvel
