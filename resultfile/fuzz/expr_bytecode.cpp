// Fuzz harness of the expression bytecode reader and of every operation on the trees it
// builds. The first byte selects the byte order (bit 0: swap); the rest is the blob.
#include "resultfile/expr_bytecode.h"
#include "resultfile/expr_messages.h"
#include "resultfile/expr_node.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    MessageCatalogue::instance().reset();
    const bool swap = (data[0] & 1) != 0;
    std::span<const uint8_t> blob(data + 1, size - 1);

    unsigned inputs = 0;
    ExprPtr root;
    if (read_expression_bytecode_coded(blob, swap, inputs, root) != ExprStatus::ok)
        return 0;

    std::vector<double> real(inputs);
    std::vector<expr_complex> cplx(inputs);
    for (unsigned i = 0; i < inputs; ++i) {
        real[i] = 0.5 + i * 0.75 - (i % 3 == 0 ? 4.0 : 0.0);
        cplx[i] = expr_complex(real[i], 0.25 * (i % 5) - 0.5);
    }
    double r = 0;
    (void)evaluate_expression_bytecode(blob, swap, real, r);

    ExprInputScope in(real, cplx);
    (void)value_of(root.get());
    (void)derivative_of(root.get(), ~0u);
    (void)complex_value_of(root.get());
    (void)complex_derivative_of(root.get(), 0x5u);
    std::ostringstream os;
    expr_print(root.get(), os, 0);
    (void)expr_is_complete(root.get());
    (void)root->ops->depends_on_variable(root.get());

    // copies of copies: random functions are instanced into sweep nodes by simplification
    ExprNode* copy = expr_clone(root.get());
    ExprNode* copy2 = expr_clone(copy);
    SimplifyContext ctx;
    ctx.min_divisor = 1e-12;
    expr_simplify(&copy2, ctx);
    ExprNode* copy3 = expr_clone(copy2);
    (void)value_of(copy2);
    (void)derivative_of(copy2, ~0u);
    expr_negate(&copy3);
    (void)complex_value_of(copy3);
    std::ostringstream os2;
    os2.iword(expr_value_mode_slot()) = 1;
    expr_print(copy3, os2, 0);
    expr_destroy(copy3);
    expr_destroy(copy2);
    expr_destroy(copy);
    return 0;
}
