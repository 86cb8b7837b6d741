// Reader of the postfix bytecode in which the simulator stores the expressions of derived
// result variables, and the entry through which the result reader evaluates them.
#pragma once

#include "resultfile/expr_node.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

namespace orvel {

namespace ex_serializer {

// Base of the four reading errors (they carry no data).
struct error : std::exception {
    const char* what() const noexcept override { return "expression bytecode error"; }
};
struct unknown_symbol_error : error {
    const char* what() const noexcept override { return "unknown symbol in expression bytecode"; }
};
struct format_error : error {
    const char* what() const noexcept override { return "malformed expression bytecode"; }
};
struct stack_underflow_error : error {
    const char* what() const noexcept override { return "expression bytecode stack underflow"; }
};
struct unsupported_instruction_error : error {
    const char* what() const noexcept override { return "unsupported expression bytecode instruction"; }
};

// Deepest tree the reader builds; deeper trees are rejected with format_error so that the
// recursive operations on a tree read from a file stay within the stack.
constexpr int kMaxExpressionDepth = 1000;

// Rebuilds the tree stored in blob[0, size). input_count receives the low 8 bits of the
// blob's input-count word; every variable index in the blob is checked against it. swap: the
// blob's multi-byte numbers have their bytes reversed relative to this machine (the result
// file's payload is big-endian). The tree's dependency masks are set as it is built, so
// derivatives work without a simplification pass. Throws the four errors above.
ExprPtr read_expression_bytecode(const uint8_t* blob, std::size_t size, unsigned& input_count, bool swap);

} // namespace ex_serializer

// The node types of the bytecode's "call builtin operator" instruction, by operator number.
struct ExprBuiltinOperators {
    static constexpr int count = 21;
    // ExprType::Count for a number outside the table.
    static ExprType at(int index);
};

// The function names of the bytecode's "call symbol" instruction (exact, case-sensitive).
struct ExprSymbolTable {
    // False for an unknown name. "v", "i" and "par" set pass_through: no node stands behind
    // them, and a call hands its single argument on unchanged.
    static bool lookup(std::string_view name, ExprType& type, bool& pass_through);
};

// Coded result of evaluating a stored expression.
enum class ExprStatus : int {
    ok = 0,
    unknown_symbol = 1,          // ex_serializer::unknown_symbol_error
    format = 2,                  // ex_serializer::format_error (also a truncated blob)
    stack_underflow = 3,         // ex_serializer::stack_underflow_error
    unsupported_instruction = 4, // ex_serializer::unsupported_instruction_error
    input_count_mismatch = 5,    // the blob's input count differs from the number of values
    incomplete = 6,              // the blob leaves no single complete expression
    no_memory = 7,
};

const char* expr_status_text(ExprStatus status);

// Reads the blob, checks that its input count equals values.size(), and evaluates the
// expression in real mode over the values. Throws nothing.
ExprStatus evaluate_expression_bytecode(std::span<const uint8_t> blob, bool swap, std::span<const double> values,
                                        double& result) noexcept;

// Reads the blob, reporting a reading error as a code instead of an exception.
ExprStatus read_expression_bytecode_coded(std::span<const uint8_t> blob, bool swap, unsigned& input_count,
                                          ExprPtr& root) noexcept;

} // namespace orvel
