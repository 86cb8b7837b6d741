// The expression bytecode reader: a stack machine that rebuilds expression trees.
#include "resultfile/expr_bytecode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvel {

namespace {

// Indexed directly by the operator number stored in the bytecode, so the order belongs to the
// format: 0 is Negate, 1 is Add, 20 is Shr. Reordering or inserting an entry changes the meaning
// of existing blobs.
const ExprType kBuiltinOperators[ExprBuiltinOperators::count] = {
    ExprType::Negate, ExprType::Add, ExprType::Sub, ExprType::Mul, ExprType::Div, ExprType::Pow, ExprType::And,
    ExprType::Or, ExprType::Not, ExprType::Eq, ExprType::Gt, ExprType::Lt, ExprType::Ge, ExprType::Le,
    ExprType::Ne, ExprType::BitAnd, ExprType::BitOr, ExprType::BitXor, ExprType::BitXnor, ExprType::Shl,
    ExprType::Shr,
};

struct SymbolEntry {
    ExprType type;
    // When set, type holds ExprType::Count instead of a real node type, so it must be tested
    // before type is handed to expr_make.
    bool pass_through;
};

const std::unordered_map<std::string_view, SymbolEntry>& symbol_table()
{
    // Built on the first call and kept for the program's life; the keys are views of string
    // literals, so they stay valid. Several names share one node type: "ln" and "log" both give
    // Log, and "abs", "vm" and "im" all give Abs.
    static const std::unordered_map<std::string_view, SymbolEntry> table = {
        {"abs", {ExprType::Abs, false}},
        {"acos", {ExprType::Acos, false}},
        {"asin", {ExprType::Asin, false}},
        {"atan", {ExprType::Atan, false}},
        {"atan2", {ExprType::Atan2, false}},
        {"ceil", {ExprType::Ceil, false}},
        {"cos", {ExprType::Cos, false}},
        {"cosh", {ExprType::Cosh, false}},
        {"db", {ExprType::Db, false}},
        {"exp", {ExprType::Exp, false}},
        {"floor", {ExprType::Floor, false}},
        {"int", {ExprType::Int, false}},
        {"log10", {ExprType::Log10, false}},
        {"ln", {ExprType::Log, false}},
        {"log", {ExprType::Log, false}},
        {"nint", {ExprType::Nint, false}},
        {"sgn", {ExprType::Sgn, false}},
        {"sin", {ExprType::Sin, false}},
        {"sinh", {ExprType::Sinh, false}},
        {"sqrt", {ExprType::Sqrt, false}},
        {"tan", {ExprType::Tan, false}},
        {"tanh", {ExprType::Tanh, false}},
        {"fmod", {ExprType::Fmod, false}},
        {"is_equal", {ExprType::Eq, false}},
        {"is_not_equal", {ExprType::Ne, false}},
        {"is_greater", {ExprType::Gt, false}},
        {"is_greater_equal", {ExprType::Ge, false}},
        {"is_less", {ExprType::Lt, false}},
        {"is_less_equal", {ExprType::Le, false}},
        {"max", {ExprType::Max, false}},
        {"min", {ExprType::Min, false}},
        {"pow", {ExprType::Pow, false}},
        {"pwr", {ExprType::Pwr, false}},
        {"sign", {ExprType::Sign, false}},
        {"conditional", {ExprType::Conditional, false}},
        {"if", {ExprType::Conditional, false}},
        {"limit", {ExprType::Limit, false}},
        {"unif", {ExprType::Unif, false}},
        {"aunif", {ExprType::Aunif, false}},
        {"gauss", {ExprType::Gauss, false}},
        {"agauss", {ExprType::Agauss, false}},
        {"v", {ExprType::Count, true}},
        {"vr", {ExprType::Real, false}},
        {"vi", {ExprType::Imag, false}},
        {"vm", {ExprType::Abs, false}},
        {"vdb", {ExprType::Db, false}},
        {"vp", {ExprType::Phase, false}},
        {"i", {ExprType::Count, true}},
        {"ir", {ExprType::Real, false}},
        {"ii", {ExprType::Imag, false}},
        {"im", {ExprType::Abs, false}},
        {"idb", {ExprType::Db, false}},
        {"ip", {ExprType::Phase, false}},
        {"par", {ExprType::Count, true}},
        {"hypot", {ExprType::Hypot, false}},
        {"acosh", {ExprType::Acosh, false}},
        {"asinh", {ExprType::Asinh, false}},
        {"atanh", {ExprType::Atanh, false}},
    };
    return table;
}

using namespace ex_serializer;

// Bounded reader over the blob.
class Cursor {
public:
    // Keeps the pointer without copying, so the blob must outlive the cursor and any view that
    // text() returns.
    Cursor(const uint8_t* p, std::size_t n, bool swap) : p_(p), n_(n), swap_(swap) {}

    uint8_t u8()
    {
        need(1);
        return p_[pos_++];
    }

    // An unsigned operand of 1, 2 or 4 bytes in the blob's byte order.
    uint32_t unsigned_operand(unsigned width)
    {
        // Callers admit widths 1, 2 and 4 before coming here: the buffer holds four bytes, while
        // take also accepts a width of 8.
        uint8_t b[4] = {};
        take(b, width);
        switch (width) {
        case 1: return b[0];
        // memcpy reads the value without any alignment demand on the buffer; take has already put
        // the bytes into machine order.
        case 2: {
            uint16_t v;
            std::memcpy(&v, b, 2);
            return v;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, b, 4);
            return v;
        }
        default: throw format_error();
        }
    }

    uint16_t u16() { return static_cast<uint16_t>(unsigned_operand(2)); }

    int32_t signed_operand(unsigned width)
    {
        // The unsigned value is narrowed to the operand's width first so that its sign bit
        // extends: the single byte 0xFE arrives as 254 and leaves as -2.
        uint32_t u = unsigned_operand(width);
        switch (width) {
        case 1: return static_cast<int8_t>(u);
        case 2: return static_cast<int16_t>(u);
        default: return static_cast<int32_t>(u);
        }
    }

    double real_operand(unsigned width)
    {
        // The caller admits widths 4 and 8 only; a four-byte float is widened to double on return.
        uint8_t b[8] = {};
        take(b, width);
        if (width == 4) {
            float f;
            std::memcpy(&f, b, 4);
            return f;
        }
        double d;
        std::memcpy(&d, b, 8);
        return d;
    }

    // Returns a view into the blob without its terminator and moves past both: for "abs" the view
    // has 3 characters and the position advances by 4. A name with no zero byte before the end of
    // the blob is a format_error.
    std::string_view text()
    {
        if (pos_ >= n_)
            throw format_error();
        const uint8_t* start = p_ + pos_;
        const void* end = std::memchr(start, 0, n_ - pos_);
        if (!end)
            throw format_error();
        std::size_t len = static_cast<const uint8_t*>(end) - start;
        pos_ += len + 1;
        return std::string_view(reinterpret_cast<const char*>(start), len);
    }

    std::size_t remaining() const { return n_ - pos_; }

private:
    void need(std::size_t k) const
    {
        // Written as a subtraction because pos_ never exceeds n_, so it cannot wrap, whereas pos_
        // + k could overflow for a large k.
        if (k > n_ - pos_)
            throw format_error();
    }

    // Copies width bytes in this machine's order (reversed when the blob's order differs).
    void take(uint8_t* out, unsigned width)
    {
        // The width can come straight from the blob, so this also rejects sizes such as 16 or 128
        // before anything is copied.
        if (width != 1 && width != 2 && width != 4 && width != 8)
            throw format_error();
        need(width);
        std::memcpy(out, p_ + pos_, width);
        pos_ += width;
        if (swap_)
            std::reverse(out, out + width);
    }

    const uint8_t* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
    bool swap_;
};

struct StackEntry {
    // Owned by the stack while the entry is in it; the entry itself frees nothing when erased.
    ExprNode* node;
    // Levels in this subtree: 1 for a leaf, one more than the deepest argument for a call.
    int depth;
};

// The node stack; owns what it holds until the result leaves it.
class NodeStack {
public:
    ~NodeStack()
    {
        // Frees the nodes that are still on the stack when reading ends with an exception.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            expr_destroy(it->node);
    }
    void push(ExprNode* n, int depth)
    {
        // The guard frees the node if push_back throws; it lets go only once the vector holds the
        // pointer.
        ExprPtr guard(n);
        entries_.push_back({n, depth});
        guard.release();
    }
    std::size_t size() const { return entries_.size(); }
    // Direct access for code that moves nodes out: whoever removes an entry takes over its node.
    std::vector<StackEntry>& entries() { return entries_; }

private:
    std::vector<StackEntry> entries_;
};

struct Symbol {
    ExprType type;
    bool pass_through;
};

// Replaces the top count entries by one call node. Every check comes before the first pop, so when
// one fails the stack still owns all its nodes and the new node is freed by its ExprPtr.
void run_call(NodeStack& stack, const Symbol& sym, unsigned count)
{
    auto& e = stack.entries();
    if (sym.pass_through) {
        if (count > e.size())
            throw stack_underflow_error();
        if (count != 1)
            throw unsupported_instruction_error();
        return; // its single argument stays on the stack as the call's value
    }
    ExprPtr node(expr_make(sym.type));
    if (count > e.size())
        throw stack_underflow_error();
    // The blob's count must equal the node type's own argument count, because the loop below fills
    // exactly count slots.
    if (static_cast<int32_t>(count) != node->ops->arg_count(node.get()))
        throw unsupported_instruction_error();
    int depth = 0;
    for (std::size_t i = e.size() - count; i < e.size(); ++i)
        depth = std::max(depth, e[i].depth);
    // Depth is tracked as the tree grows, so an overly deep tree is refused without ever being
    // walked recursively.
    if (depth + 1 > kMaxExpressionDepth)
        throw format_error();
    ExprNode** slots = node->ops->args(node.get());
    // The top of the stack is the last argument, so the slots fill from the back: with a, then b
    // pushed, Sub gets slots[0] = a and slots[1] = b.
    for (unsigned i = count; i-- > 0;) {
        slots[i] = e.back().node;
        e.pop_back();
    }
    // Must follow the filling of the slots, since the mask is derived from the arguments;
    // derivatives read it to skip subtrees that do not depend on the chosen variables.
    expr_update_mask(node.get());
    stack.push(node.release(), depth + 1);
}

} // namespace

ExprType ExprBuiltinOperators::at(int index)
{
    return (index >= 0 && index < count) ? kBuiltinOperators[index] : ExprType::Count;
}

// On an unknown name the two output parameters are left untouched.
bool ExprSymbolTable::lookup(std::string_view name, ExprType& type, bool& pass_through)
{
    const auto& table = symbol_table();
    auto it = table.find(name);
    if (it == table.end())
        return false;
    type = it->second.type;
    pass_through = it->second.pass_through;
    return true;
}

namespace ex_serializer {

// The blob is read strictly in order: input count, symbol count, zero-terminated symbol names,
// instruction count, instructions. Leaves push nodes, calls combine the topmost ones, and what
// remains on the stack at the end becomes the result. Bytes after the last instruction are not
// looked at.
ExprPtr read_expression_bytecode(const uint8_t* blob, std::size_t size, unsigned& input_count, bool swap)
{
    // A null blob counts as empty, so the first read below throws format_error.
    if (!blob)
        size = 0;
    Cursor in(blob, size, swap);
    const unsigned inputs = in.u16() & 0xffu;
    // Set before the rest is read, so the caller sees it even if a later step throws.
    input_count = inputs;

    const unsigned symbol_count = in.u16();
    std::vector<Symbol> calls;
    // The count comes from the file. Each name takes at least its terminator byte, so the bytes
    // left bound the number of names, and a short blob cannot cause a large reservation.
    calls.reserve(std::min<std::size_t>(symbol_count, in.remaining()));
    for (unsigned i = 0; i < symbol_count; ++i) {
        std::string_view name = in.text();
        Symbol s{};
        // A name is rejected here even if no instruction ever calls it.
        if (!ExprSymbolTable::lookup(name, s.type, s.pass_through))
            throw unknown_symbol_error();
        calls.push_back(s);
    }

    const unsigned instruction_count = in.u16();
    NodeStack stack;
    for (unsigned k = 0; k < instruction_count; ++k) {
        // Low three bits are the opcode, the next three the width code, the top two the count
        // code. 0x5A is 01 011 010: opcode 2, width 1 << 3 = 8, count 1, which is one double
        // constant.
        const uint8_t ib = in.u8();
        const unsigned opcode = ib & 7u;
        const unsigned width_code = (ib >> 3) & 7u;
        const unsigned count_code = (ib >> 6) & 3u;
        // Code 0 means that the value follows in a byte of its own, the width byte before the
        // count byte. Codes 1 to 7 give 2 to 128, so a width of 1 can be written only with the
        // extra byte.
        const unsigned width = width_code == 0 ? in.u8() : (1u << width_code);
        const unsigned count = count_code == 0 ? in.u8() : count_code;
        switch (opcode) {
        case 0: {
            if (width != 1 && width != 2 && width != 4)
                throw format_error();
            const uint32_t index = in.unsigned_operand(width);
            if (index >= calls.size())
                throw format_error();
            run_call(stack, calls[index], count);
            break;
        }
        case 1: {
            if (width != 1 && width != 2 && width != 4)
                throw format_error();
            const uint32_t index = in.unsigned_operand(width);
            // Keeps the index inside kBuiltinOperators, which is read without a further check.
            if (index >= static_cast<uint32_t>(ExprBuiltinOperators::count))
                throw unsupported_instruction_error();
            run_call(stack, Symbol{kBuiltinOperators[index], false}, count);
            break;
        }
        case 2:
            if (width != 4 && width != 8)
                throw format_error();
            for (unsigned i = 0; i < count; ++i)
                stack.push(expr_make_constant(in.real_operand(width)), 1);
            break;
        case 4:
        case 5:
        case 6:
            if (width != 1 && width != 2 && width != 4)
                throw format_error();
            for (unsigned i = 0; i < count; ++i) {
                if (opcode == 4) {
                    stack.push(expr_make_constant(in.signed_operand(width)), 1);
                } else {
                    const uint32_t v = in.unsigned_operand(width);
                    if (opcode == 5) {
                        stack.push(expr_make_constant(static_cast<double>(v)), 1);
                    } else {
                        // Bounds each variable by the declared input count; evaluation later
                        // relies on this together with its comparison of that count to the number
                        // of values.
                        if (v >= inputs)
                            throw format_error();
                        stack.push(expr_make_variable(v), 1);
                    }
                }
            }
            break;
        // Opcode 3 is reported as unsupported, while 7, the one value left for default, counts as
        // malformed.
        case 3:
            throw unsupported_instruction_error();
        default:
            throw format_error();
        }
    }

    auto& e = stack.entries();
    if (e.size() == 1) {
        // The ExprPtr takes the node before the entry is dropped, so it has an owner throughout.
        ExprPtr root(e.back().node);
        e.pop_back();
        return root;
    }
    // Zero entries, or two and more, are gathered into a list node in stack order.
    ExprPtr list(expr_make_list());
    auto* l = static_cast<ExprArgList*>(list.get());
    // The list adds one level above its items, and this is checked before any of them moves.
    for (const StackEntry& s : e)
        if (s.depth + 1 > kMaxExpressionDepth)
            throw format_error();
    // Move the items over one by one: the list owns each as soon as it is appended.
    std::size_t moved = 0;
    try {
        for (; moved < e.size(); ++moved)
            expr_list_append(l, e[moved].node);
    } catch (...) {
        // The first moved items belong to the list by now. Dropping them from the stack avoids a
        // double free, and the item whose append failed stays for the stack to free.
        e.erase(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(moved));
        throw;
    }
    // Forgets the pointers without freeing them, as the list owns the nodes now.
    e.clear();
    return list;
}

} // namespace ex_serializer

const char* expr_status_text(ExprStatus status)
{
    switch (status) {
    case ExprStatus::ok: return "ok";
    case ExprStatus::unknown_symbol: return "unknown symbol in expression bytecode";
    case ExprStatus::format: return "malformed expression bytecode";
    case ExprStatus::stack_underflow: return "expression bytecode stack underflow";
    case ExprStatus::unsupported_instruction: return "unsupported expression bytecode instruction";
    case ExprStatus::input_count_mismatch: return "expression input count differs from the values given";
    case ExprStatus::incomplete: return "expression bytecode leaves no complete expression";
    case ExprStatus::no_memory: return "out of memory reading expression bytecode";
    }
    // Reached only for a value that is not one of the enumerators, such as an integer cast to
    // ExprStatus.
    return "unknown";
}

ExprStatus read_expression_bytecode_coded(std::span<const uint8_t> blob, bool swap, unsigned& input_count,
                                          ExprPtr& root) noexcept
{
    try {
        // root is assigned only when reading succeeds; on an error it keeps what it held, while
        // input_count may already have changed.
        root = ex_serializer::read_expression_bytecode(blob.data(), blob.size(), input_count, swap);
        return ExprStatus::ok;
    } catch (const unknown_symbol_error&) {
        return ExprStatus::unknown_symbol;
    } catch (const format_error&) {
        return ExprStatus::format;
    } catch (const stack_underflow_error&) {
        return ExprStatus::stack_underflow;
    } catch (const unsupported_instruction_error&) {
        return ExprStatus::unsupported_instruction;
    } catch (const std::bad_alloc&) {
        return ExprStatus::no_memory;
    } catch (...) {
        // Keeps the noexcept promise: any other exception is reported as a format error instead of
        // ending the program.
        return ExprStatus::format;
    }
}

ExprStatus evaluate_expression_bytecode(std::span<const uint8_t> blob, bool swap, std::span<const double> values,
                                        double& result) noexcept
{
    unsigned inputs = 0;
    ExprPtr root;
    ExprStatus st = read_expression_bytecode_coded(blob, swap, inputs, root);
    if (st != ExprStatus::ok)
        return st;
    // Equal counts guarantee that every variable index in the tree, checked against the input
    // count during reading, has a value.
    if (inputs != values.size())
        return ExprStatus::input_count_mismatch;
    if (!expr_is_complete(root.get()))
        return ExprStatus::incomplete;
    try {
        // The caller's result is written only on the path that returns ok.
        result = expr_evaluate(root.get(), values);
    } catch (...) {
        return ExprStatus::no_memory; // only the warning log can fail to allocate
    }
    return ExprStatus::ok;
}

} // namespace orvel
