// Evaluation of the expressions that variables store as bytecode.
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
    throw error(4, "expression evaluation is not available");
}

} // namespace orvel
