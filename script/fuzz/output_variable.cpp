// Output-variable expressions, the input being the expression's text: reading it, evaluating
// what reads and freeing it never crash, and no tree that reads is higher than the bound that
// keeps the recursive evaluation and freeing within the stack. Through the design scripting
// object the text is added as an output variable and its value asked for: the report system
// reads the text with the module's reader and refuses (516) what does not read or has no
// solution; the output variable is kept and deleted again.
#include "script/fuzz/ScriptFuzzInput.h"

#include "resultfile/expr_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The nodes on the longest path from the root to a leaf, counted without recursion.
int Height(orvel::ExprNode* root)
{
    int highest = 0;
    std::vector<std::pair<orvel::ExprNode*, int>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        highest = std::max(highest, level);
        orvel::ExprNode** args = node->ops->args(node);
        const int32_t count = node->ops->arg_count(node);
        for (int32_t i = 0; args && i < count; ++i)
            if (args[i]) pending.emplace_back(args[i], level + 1);
    }
    return highest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Long enough for chains well past the height bound (about 2,000 characters).
    if (size > 1 << 20) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    {
        orvel::TextExpression expression;
        std::string error;
        if (orvel::parse_text_expression(text, expression, error)) {
            if (!expression.root || !error.empty()) std::abort();
            if (Height(expression.root.get()) > orvel::kTextExpressionMaxHeight) std::abort();
            if (expression.inputs.size() > orvel::kTextExpressionMaxInputs) std::abort();
            const std::vector<orvel::expr_complex> values(expression.inputs.size(), {1.5, -0.5});
            (void)orvel::evaluate_text_expression(expression, values);
        } else if (error.empty() || expression.root) {
            std::abort();
        }
    }

    fuzz::ScriptFuzzDesign d;
    const CComVariant name(L"v");
    const CComVariant expression(std::wstring(AString::FromUTF8(text)));
    if (d.Call(31, {name, expression}) != 0) std::abort();
    // Nothing is solved: whether the text reads or not, the value is refused.
    if (d.Call(34, {name, CComVariant(L"Setup"), CComVariant(L"Sweep"), CComVariant(L"F=1GHz")}) != 516) std::abort();
    if (d.Call(33, {name}) != 0) std::abort();
    return 0;
}
