// Evaluation of the expressions that variables store as bytecode.
#include "resultfile/expr_bytecode.h"
#include "resultfile/sdf_analysis.h"

namespace orvel {

double SdfAnalysisRecord::evaluate_variable(uint32_t i, const std::vector<double>& values) const
{
    using error = sdf_reader_interface::sdf_reader_interface_error;
    if (i >= variables_.size()) throw error(4, "variable index out of range");
    const sdf_variable& v = variables_[i];
    if (v.expression.empty()) {
        if (values.size() != 1) throw error(4, "a variable without expression takes exactly one value");
        return values[0];
    }
    // The bytecode's numbers are in the payload's byte order. Its reading errors are turned into
    // this interface's one error, so that callers catch a single type.
    unsigned inputs = 0;
    ExprPtr root;
    const ExprStatus st = read_expression_bytecode_coded(v.expression, swap_, inputs, root);
    if (st != ExprStatus::ok) throw error(4, expr_status_text(st));
    if (inputs != v.index_list_count() || inputs != values.size())
        throw error(4, "the values do not match the expression's inputs");
    if (!expr_is_complete(root.get())) throw error(4, "the stored expression is incomplete");
    return expr_evaluate(root.get(), values);
}

} // namespace orvel
