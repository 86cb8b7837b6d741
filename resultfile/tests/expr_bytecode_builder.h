// Test helper: writes expression bytecode instruction by instruction, and encodes whole trees.
#pragma once

#include "resultfile/expr_node.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvel::exprtest {

// Byte by byte (vector::insert of small arrays trips a false overflow warning of GCC 12 at -O3).
inline void append_bytes(std::vector<uint8_t>& out, const uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(p[i]);
}

// Builds the code section as calls arrive and puts the header in front only in bytes(), once the
// symbol and instruction counts are known. The push and call methods return the builder so that
// they can be chained.
class BytecodeBuilder {
public:
    // reversed: multi-byte numbers are written in the byte order opposite to this machine's
    // (read them with swap = true).
    explicit BytecodeBuilder(uint16_t inputs = 0, bool reversed = false) : inputs_(inputs), reversed_(reversed) {}

    // Adds an entry on each call, even for a repeated name, and returns the index to hand to
    // call_sym().
    unsigned symbol(const std::string& name)
    {
        symbols_.push_back(name);
        return static_cast<unsigned>(symbols_.size() - 1);
    }

    BytecodeBuilder& push_vars(std::vector<uint32_t> idx, unsigned width = 1) { return push_ints(6, idx, width); }
    BytecodeBuilder& push_var(uint32_t n, unsigned width = 1) { return push_ints(6, {n}, width); }
    BytecodeBuilder& push_uint(uint32_t v, unsigned width = 4) { return push_ints(5, {v}, width); }
    BytecodeBuilder& push_int(int32_t v, unsigned width = 4)
    {
        // The cast keeps the two's complement bits, so -1 in width 1 is written as 0xFF, and
        // signed values can share the unsigned path.
        return push_ints(4, {static_cast<uint32_t>(v)}, width);
    }
    BytecodeBuilder& push_double(double v)
    {
        header(2, 8, 1);
        number(&v, 8);
        return *this;
    }
    BytecodeBuilder& push_float(float v)
    {
        header(2, 4, 1);
        number(&v, 4);
        return *this;
    }
    BytecodeBuilder& call_op(uint32_t op, unsigned count, unsigned width = 1) { return call(1, op, count, width); }
    BytecodeBuilder& call_sym(uint32_t sym, unsigned count, unsigned width = 1) { return call(0, sym, count, width); }
    // One instruction given byte by byte.
    BytecodeBuilder& raw(std::vector<uint8_t> b)
    {
        // The bytes go in as given, without reversal, and count as one instruction however many
        // they encode.
        append_bytes(code_, b.data(), b.size());
        ++instructions_;
        return *this;
    }
    // Changes the instruction count written in the header.
    BytecodeBuilder& instruction_count(unsigned k)
    {
        // Only the written number changes, not the code, so a test can make the header claim more
        // or fewer instructions than follow.
        forced_count_ = static_cast<int>(k);
        return *this;
    }

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        // Layout: input count, symbol count, the names each ended by a zero byte, instruction
        // count, then the code. The three counts are 16 bits wide and follow the chosen byte
        // order; the names do not.
        put16(out, inputs_);
        put16(out, static_cast<uint16_t>(symbols_.size()));
        for (const auto& s : symbols_) {
            append_bytes(out, reinterpret_cast<const uint8_t*>(s.data()), s.size());
            out.push_back(0);
        }
        put16(out, static_cast<uint16_t>(forced_count_ >= 0 ? forced_count_ : instructions_));
        append_bytes(out, code_.data(), code_.size());
        return out;
    }

private:
    void put16(std::vector<uint8_t>& out, uint16_t v) const
    {
        uint8_t b[2];
        std::memcpy(b, &v, 2);
        if (reversed_)
            std::swap(b[0], b[1]);
        append_bytes(out, b, 2);
    }
    void number(const void* p, unsigned width)
    {
        // The buffer holds 8 bytes, so width must not exceed 8.
        uint8_t b[8];
        std::memcpy(b, p, width);
        if (reversed_)
            std::reverse(b, b + width);
        append_bytes(code_, b, width);
    }
    void header(unsigned opcode, unsigned width, unsigned count)
    {
        // Packs the opcode into the low three bits, a width code from bit 3 and a count code from
        // bit 6. push_double gives 2 + (3 << 3) + (1 << 6) = 0x5A, with no extra bytes.
        unsigned k = 0;
        if (width == 2) k = 1;
        else if (width == 4) k = 2;
        else if (width == 8) k = 3;
        // Only counts 1 to 3 fit in the first byte; 0, or 4 and up, is stored as code 0 with the
        // count in a byte of its own.
        unsigned c = (count >= 1 && count <= 3) ? count : 0;
        code_.push_back(static_cast<uint8_t>(opcode | (k << 3) | (c << 6)));
        // Width 1 has code 0 and is spelled out in the next byte, ahead of a count byte. So
        // call_op(1, 2) becomes 0x81, 1, 1: head, width, operator number.
        if (k == 0)
            code_.push_back(static_cast<uint8_t>(width));
        if (c == 0)
            code_.push_back(static_cast<uint8_t>(count));
        ++instructions_;
    }
    void operand(uint32_t v, unsigned width)
    {
        // Must write as many bytes as header() announced, so integer and index widths are 1, 2 or
        // 4; narrower widths keep just the low bits of the value.
        if (width == 1) {
            code_.push_back(static_cast<uint8_t>(v));
        } else if (width == 2) {
            uint16_t s = static_cast<uint16_t>(v);
            number(&s, 2);
        } else {
            number(&v, 4);
        }
    }
    BytecodeBuilder& push_ints(unsigned opcode, const std::vector<uint32_t>& v, unsigned width)
    {
        header(opcode, width, static_cast<unsigned>(v.size()));
        for (uint32_t x : v)
            operand(x, width);
        return *this;
    }
    BytecodeBuilder& call(unsigned opcode, uint32_t index, unsigned count, unsigned width)
    {
        header(opcode, width, count);
        operand(index, width);
        return *this;
    }

    uint16_t inputs_;
    bool reversed_;
    std::vector<std::string> symbols_;
    std::vector<uint8_t> code_;
    unsigned instructions_ = 0;
    // Negative means no override, which lets a forced count of 0 still take effect.
    int forced_count_ = -1;
};

// Builtin operator number of a node type, or -1.
inline int builtin_operator_of(ExprType t)
{
    // The result is written as the call_op operand, so the numbers must match those the bytecode's
    // reader uses. A type that yields -1 is called by symbol name instead.
    switch (t) {
    case ExprType::Negate: return 0;
    case ExprType::Add: return 1;
    case ExprType::Sub: return 2;
    case ExprType::Mul: return 3;
    case ExprType::Div: return 4;
    case ExprType::Pow: return 5;
    case ExprType::And: return 6;
    case ExprType::Or: return 7;
    case ExprType::Not: return 8;
    case ExprType::Eq: return 9;
    case ExprType::Gt: return 10;
    case ExprType::Lt: return 11;
    case ExprType::Ge: return 12;
    case ExprType::Le: return 13;
    case ExprType::Ne: return 14;
    case ExprType::BitAnd: return 15;
    case ExprType::BitOr: return 16;
    case ExprType::BitXor: return 17;
    case ExprType::BitXnor: return 18;
    case ExprType::Shl: return 19;
    case ExprType::Shr: return 20;
    default: return -1;
    }
}

// Symbol name under which the bytecode calls a function type.
inline std::string symbol_name_of(ExprType t)
{
    // These four are named here explicitly; other types use the name in their operations table.
    switch (t) {
    case ExprType::Real: return "vr";
    case ExprType::Imag: return "vi";
    case ExprType::Phase: return "vp";
    case ExprType::Conditional: return "if";
    default: return expr_ops(t)->name;
    }
}

// Encodes a tree of constants, variable references, operators and functions (one symbol
// entry per distinct function name).
class TreeEncoder {
public:
    // Use one encoder per tree: neither the code nor the names are cleared, so a second encode()
    // would append to the first tree's instructions.
    explicit TreeEncoder(uint16_t inputs, bool reversed = false) : b_(inputs, reversed) {}

    std::vector<uint8_t> encode(const ExprNode* root)
    {
        walk(root);
        return b_.bytes();
    }

private:
    void walk(const ExprNode* n)
    {
        // Visits children before their parent, so operands are pushed before the call that uses
        // them. For 1 + input 2 it writes push_double 1, push_var 2, then call_op 1 with count 2.
        ExprType t = expr_type(n);
        if (t == ExprType::Constant) {
            b_.push_double(static_cast<const ExprConstant*>(n)->value);
            return;
        }
        if (t == ExprType::Variable) {
            // Four bytes hold the full 32-bit operand, so no index is cut short.
            b_.push_var(static_cast<const ExprVariable*>(n)->index, 4);
            return;
        }
        // args() takes a non-const node; the walk itself only reads the tree.
        ExprNode* const* a = n->ops->args(const_cast<ExprNode*>(n));
        int32_t c = n->ops->arg_count(n);
        for (int32_t i = 0; i < c; ++i)
            walk(a[i]);
        // An argument list adds its children's instructions but no call of its own.
        if (t == ExprType::ArgList)
            return;
        int op = builtin_operator_of(t);
        if (op >= 0) {
            b_.call_op(static_cast<uint32_t>(op), static_cast<unsigned>(c));
            return;
        }
        std::string name = symbol_name_of(t);
        // A position in names_ doubles as the symbol index in b_. That holds because names are
        // added to both together, here and nowhere else.
        auto it = std::find(names_.begin(), names_.end(), name);
        unsigned idx;
        if (it == names_.end()) {
            idx = b_.symbol(name);
            names_.push_back(name);
        } else {
            idx = static_cast<unsigned>(it - names_.begin());
        }
        b_.call_sym(idx, static_cast<unsigned>(c));
    }

    BytecodeBuilder b_;
    std::vector<std::string> names_;
};

} // namespace orvel::exprtest
