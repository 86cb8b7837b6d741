/*
 * Turns chunk trees and descriptions of result files into bytes. A description is first walked
 * into a tree of data and group chunks, and write_chunk then emits that tree recursively, with the
 * size of each chunk computed before its content goes out. Some payloads (SEQ, NBLS, INIT and the
 * matrices) contain chunks that are already serialised, so those parts are fixed bytes before the
 * outer chunk exists. Two byte orders run side by side: structural integers are big-endian, while
 * array and sweep numbers follow a flag passed down unchanged from file_def.
 */
#include "resultfile/testsupport/sdf_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace sdfw {

namespace {

// High byte first whatever the payload order is, so sizes, counts and offsets can be read before
// the byte order is known: 0x01020304 gives 01 02 03 04.
void put_u32(bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 24));
    b.push_back(uint8_t(v >> 16));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

// An id takes exactly four bytes in the file: a shorter one is filled with blanks and a longer one
// is cut after the fourth character.
void put_id(bytes& b, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i) b.push_back(i < id.size() ? uint8_t(id[i]) : uint8_t(' '));
}

void put_f64(bytes& b, double d, bool big)
{
    // The bit pattern is copied into an integer so that the shifts below pick bytes by value,
    // independent of the host's own byte order. For 1.0 (0x3FF0000000000000) the big order starts
    // 3F F0 and the little order ends F0 3F.
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i) {
        int shift = big ? 56 - 8 * i : 8 * i;
        b.push_back(uint8_t(v >> shift));
    }
}

void put_i32(bytes& b, int32_t x, bool big)
{
    // Shifting the unsigned copy keeps negative values in two's complement: -2 becomes FF FF FF FE
    // in the big order.
    uint32_t v = static_cast<uint32_t>(x);
    for (int i = 0; i < 4; ++i) {
        int shift = big ? 24 - 8 * i : 8 * i;
        b.push_back(uint8_t(v >> shift));
    }
}

// Leaves data empty, because write_chunk and size() look only at the children once group is set.
chunk group(const std::string& g, const std::string& type, std::vector<chunk> children)
{
    chunk c;
    c.group = g;
    c.id = type;
    c.children = std::move(children);
    return c;
}

// Emits one chunk to whichever sink is not null. A data chunk is id, size, payload; a group is its
// group word, size, type id, children. The non-empty group field alone decides between the two
// forms.
void write_chunk(const chunk& c, bytes* vec, std::ostream* os)
{
    bytes head;
    put_id(head, c.group.empty() ? c.id : c.group);
    // An override changes this field and, through padded(), the sizes of the enclosing groups; the
    // bytes emitted for the content stay the true ones.
    put_u32(head, static_cast<uint32_t>(c.size()));
    if (!c.group.empty()) put_id(head, c.id);
    auto emit = [&](const uint8_t* p, size_t n) {
        if (vec) vec->insert(vec->end(), p, p + n);
        if (os) os->write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
    };
    emit(head.data(), head.size());
    // The type id counts as content of a group, hence the start at 4.
    uint64_t written = c.group.empty() ? 0 : 4;
    if (c.group.empty()) {
        emit(c.data.data(), c.data.size());
        written += c.data.size();
    } else {
        for (const chunk& k : c.children) {
            write_chunk(k, vec, os);
            written += k.padded();
        }
    }
    // Pad the true content to an even length (an overridden size does not change the content).
    uint64_t content = c.group.empty() ? c.data.size() : written;
    // Only a data chunk can need this byte: padded() is even for every child and the type id adds
    // 4, so the count of a group is even. The pad byte is not part of the chunk's own size field,
    // only of what the parent counts.
    if (content & 1) {
        uint8_t zero = 0;
        emit(&zero, 1);
    }
}

} // namespace

// Works the size out afresh from the whole subtree at each call. A 3-byte payload has size 3 and
// padded length 12, so a FORM holding just that chunk has size 4 + 12 = 16.
uint64_t chunk::size() const
{
    if (size_override) return *size_override;
    if (group.empty()) return data.size();
    uint64_t n = 4;
    for (const chunk& k : children) n += k.padded();
    return n;
}

chunk data(const std::string& id, bytes payload)
{
    chunk c;
    c.id = id;
    c.data = std::move(payload);
    return c;
}

chunk form(const std::string& type, std::vector<chunk> children) { return group("FORM", type, std::move(children)); }
chunk list(const std::string& type, std::vector<chunk> children) { return group("LIST", type, std::move(children)); }
chunk cat(const std::string& type, std::vector<chunk> children) { return group("CAT ", type, std::move(children)); }
chunk prop(const std::string& type, std::vector<chunk> children) { return group("PROP", type, std::move(children)); }

// Collects the whole result in memory; the stream overload below writes headers and payloads as
// the walk reaches them and keeps no second copy of the tree's bytes.
bytes serialize(const chunk& c)
{
    bytes b;
    write_chunk(c, &b, nullptr);
    return b;
}

void serialize(const chunk& c, std::ostream& out) { write_chunk(c, nullptr, &out); }

// Puts the chunks back to back with no enclosing group; each has its own padding, so the next one
// starts at an even offset.
bytes serialize_all(const std::vector<chunk>& top)
{
    bytes b;
    for (const chunk& c : top) write_chunk(c, &b, nullptr);
    return b;
}

payload& payload::u32(uint32_t v)
{
    put_u32(b_, v);
    return *this;
}
payload& payload::u8(uint8_t v)
{
    b_.push_back(v);
    return *this;
}
payload& payload::i32(int32_t v)
{
    put_i32(b_, v, big_);
    return *this;
}
payload& payload::f64(double v)
{
    put_f64(b_, v, big_);
    return *this;
}
// Adds neither a length nor a terminator. A caller that needs a closing zero appends it with
// u8(0), as analysis_chunk does for NAME.
payload& payload::text(const std::string& s)
{
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
}
payload& payload::raw(const bytes& b)
{
    b_.insert(b_.end(), b.begin(), b.end());
    return *this;
}

// Lays out the count n, then n + 1 offsets from the start of the payload, then the characters
// without separators. For {"ab", "c"} the header takes 4 + 4 * 3 = 16 bytes, so the offsets are
// 16, 18 and 19, followed by "abc".
bytes txts_payload(const std::vector<std::string>& strings)
{
    bytes b;
    uint32_t n = static_cast<uint32_t>(strings.size());
    put_u32(b, n);
    uint32_t off = 4 + 4 * (n + 1);
    for (const std::string& s : strings) {
        put_u32(b, off);
        off += static_cast<uint32_t>(s.size());
    }
    // The extra offset marks the end, so the length of each string is the next offset minus its
    // own, the last one included. Empty strings give equal neighbours, and an empty list still
    // writes one offset, 8.
    put_u32(b, off);
    for (const std::string& s : strings) b.insert(b.end(), s.begin(), s.end());
    return b;
}

chunk txts(const std::vector<std::string>& strings, const std::string& id) { return data(id, txts_payload(strings)); }

chunk rdbl(const std::vector<double>& v, bool big)
{
    payload p(big);
    p.u32(static_cast<uint32_t>(v.size()));
    for (double d : v) p.f64(d);
    return data("RDBL", p.take());
}

// The count is the number of pairs, not of doubles: two complex values write 2 and then four
// doubles.
chunk cdbl(const std::vector<std::pair<double, double>>& v, bool big)
{
    payload p(big);
    p.u32(static_cast<uint32_t>(v.size()));
    for (auto [re, im] : v) p.f64(re).f64(im);
    return data("CDBL", p.take());
}

chunk ints(const std::vector<int32_t>& v, bool big)
{
    payload p(big);
    p.u32(static_cast<uint32_t>(v.size()));
    for (int32_t x : v) p.i32(x);
    return data("INT ", p.take());
}

chunk bools(const std::vector<uint8_t>& v)
{
    payload p;
    p.u32(static_cast<uint32_t>(v.size()));
    for (uint8_t x : v) p.u8(x);
    return data("BOOL", p.take());
}

// Embeds the parts as finished bytes, each with its own header and padding. An overridden size
// inside a part therefore does not alter the size of the SEQ chunk. total is written as given and
// is not compared with what the parts hold.
chunk seq(uint32_t total, std::vector<chunk> parts)
{
    bytes b;
    put_u32(b, total);
    put_u32(b, static_cast<uint32_t>(parts.size()));
    b.reserve(b.size() + 64);
    for (const chunk& c : parts) {
        bytes s = serialize(c);
        b.insert(b.end(), s.begin(), s.end());
    }
    return data("SEQ ", std::move(b));
}

// Letters 0 to 25 give a to z and 26 to 51 give A to Z. The number is taken modulo 1000 so that
// the id keeps four characters and put_id cuts nothing: (0, 7) gives "a007" and (26, 1000) gives
// "A000".
std::string matrix_id(uint32_t letter, uint32_t number)
{
    std::string s(1, letter < 26 ? char('a' + letter) : char('A' + letter - 26));
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03u", number % 1000);
    return s + digits;
}

// Writes a fixed header (type, dimension count, sizes, blocked dimension, block length, stride,
// block count) and then the elements. Both layouts draw elements by their dense index, so blocking
// changes only the order and the padding in the file, not the values.
chunk array_chunk(const array_def& a, bool big, const std::string& id)
{
    // parts is the number of doubles an element takes from the source and e its bytes in the file.
    // The type has to match with its blank, "INT "; a type that is neither this nor CDBL is
    // written as one double per element.
    size_t parts = a.type == "CDBL" ? 2 : 1;
    size_t e = a.type == "CDBL" ? 16 : a.type == "INT " ? 4 : 8;
    size_t n = a.sizes.size();
    uint64_t count = 1;
    for (uint32_t s : a.sizes) count *= s;
    // A complex element occupies two neighbouring entries of values: index 3 reads entries 6 and
    // 7.
    auto value = [&](uint64_t index, int part) {
        if (a.generate) return a.generate(index, part);
        return a.values[index * parts + part];
    };

    bytes b;
    put_id(b, a.type);
    put_u32(b, static_cast<uint32_t>(n));
    for (uint32_t s : a.sizes) put_u32(b, s);
    put_u32(b, a.blocked_dim);
    put_u32(b, a.block_length);
    uint32_t stride = 0, blocks = 0;
    uint64_t other = 1;
    // blocked_dim counts from 1, must not exceed the number of sizes, and needs a non-zero
    // block_length, which divides below. Sizes {3, 5} of doubles, blocked along dimension 2 with
    // length 2 and 8 pad bytes, give other = 3, stride = 3 * 2 * 8 + 8 = 56 and blocks = 6 / 2 =
    // 3. Without blocking both fields stay 0.
    if (a.blocked_dim) {
        size_t k = a.blocked_dim - 1;
        for (size_t i = 0; i < n; ++i)
            if (i != k) other *= a.sizes[i];
        stride = static_cast<uint32_t>(other * a.block_length * e + a.stride_pad);
        blocks = (a.sizes[k] + a.block_length - 1) / a.block_length;
    }
    put_u32(b, stride);
    put_u32(b, blocks);
    b.reserve(b.size() + count * e + blocks * a.stride_pad);

    auto put_element = [&](uint64_t index) {
        if (a.type == "INT ")
            put_i32(b, static_cast<int32_t>(value(index, 0)), big);
        else
            for (size_t p = 0; p < parts; ++p) put_f64(b, value(index, int(p)), big);
    };

    if (!a.blocked_dim) {
        for (uint64_t i = 0; i < count; ++i) put_element(i);
        return data(id, std::move(b));
    }
    // Blocked: each block holds its indices along k, laid out first index fastest.
    size_t k = a.blocked_dim - 1;
    // Steps of the dense index for each dimension, first index fastest: sizes {3, 5} give 1 and 3.
    std::vector<uint64_t> strides(n);
    uint64_t st = 1;
    for (size_t i = 0; i < n; ++i) {
        strides[i] = st;
        st *= a.sizes[i];
    }
    for (uint32_t j = 0; j < blocks; ++j) {
        std::vector<uint32_t> bs = a.sizes;
        uint32_t first = j * a.block_length;
        // The last block holds only what is left: with size 5 and length 2, block 2 starts at 4
        // and is 1 long.
        bs[k] = std::min(a.block_length, a.sizes[k] - first);
        uint64_t bcount = 1;
        for (uint32_t s : bs) bcount *= s;
        std::vector<uint32_t> idx(n, 0);
        for (uint64_t q = 0; q < bcount; ++q) {
            // Turns the position inside the block into the dense index by shifting dimension k by
            // the block's start. With the sizes above, position {1, 0} of block 1 is 1 * 1 + (0 +
            // 2) * 3 = 7.
            uint64_t lin = 0;
            for (size_t i = 0; i < n; ++i) lin += uint64_t(idx[i] + (i == k ? first : 0)) * strides[i];
            put_element(lin);
            // Counts up like an odometer: the first index moves, and on reaching its limit in this
            // block it returns to 0 and carries into the next one.
            for (size_t i = 0; i < n; ++i) {
                if (++idx[i] < bs[i]) break;
                idx[i] = 0;
            }
        }
        // Padding goes only between blocks. Every block before the last is full, so block j starts
        // at j times the stride.
        if (j + 1 < blocks) b.insert(b.end(), a.stride_pad, 0xEE);
    }
    return data(id, std::move(b));
}

// Both lists share one embedded TXTS chunk, currents first; the two leading counts tell where to
// split it. Two currents and one voltage write 2, 1 and a table of three names.
chunk name_lists_chunk(const std::vector<std::string>& currents, const std::vector<std::string>& voltages)
{
    bytes b;
    put_u32(b, static_cast<uint32_t>(currents.size()));
    put_u32(b, static_cast<uint32_t>(voltages.size()));
    std::vector<std::string> all = currents;
    all.insert(all.end(), voltages.begin(), voltages.end());
    bytes t = serialize(txts(all));
    b.insert(b.end(), t.begin(), t.end());
    return data("NBLS", std::move(b));
}

namespace {

// Leaves out the chunk of an empty field. The expression goes in as ready bytes, so its numbers
// must already have the byte order of the file.
chunk variable_chunk(const variable_def& v, bool big)
{
    std::vector<chunk> kids;
    if (!v.name.empty()) kids.push_back(data("PNAM", payload().text(v.name).take()));
    if (!v.orig.empty()) kids.push_back(data("ORIG", payload().text(v.orig).take()));
    if (!v.definition.empty()) kids.push_back(data("DFCN", payload().text(v.definition).take()));
    // An empty display text is still written when has_display is set or there are spans. The text
    // has no length of its own: it fills the payload after the count and the triples.
    if (v.has_display || !v.spans.empty()) {
        payload p;
        p.u32(static_cast<uint32_t>(v.spans.size()));
        for (const auto& s : v.spans) p.u32(s[0]).u32(s[1]).u32(s[2]);
        p.text(v.display);
        kids.push_back(data("DISP", p.take()));
    }
    if (!v.expression.empty()) kids.push_back(data("EXPR", v.expression));
    if (!v.dependencies.empty()) kids.push_back(txts(v.dependencies, "DQNM"));
    // The offsets here count pairs from the start of the pair data, not bytes as in txts_payload.
    // Lists of 2 and 1 pairs write the count 2, the offsets 0, 2, 3 and then three pairs.
    if (!v.index_lists.empty()) {
        payload p;
        p.u32(static_cast<uint32_t>(v.index_lists.size()));
        uint32_t off = 0;
        for (const auto& l : v.index_lists) {
            p.u32(off);
            off += static_cast<uint32_t>(l.size());
        }
        p.u32(off);
        for (const auto& l : v.index_lists)
            for (auto [a, b] : l) p.u32(a).u32(b);
        kids.push_back(data("QIDX", p.take()));
    }
    (void)big;
    return form("PRNT", std::move(kids));
}

// Everything except STEP is written even when empty; an absent STEP is how a sweep without a step
// differs from one with step 0.
chunk sweep_chunk(const sweep_def& s, bool big)
{
    std::vector<chunk> kids;
    kids.push_back(data("TYPE", payload().text(s.type).take()));
    kids.push_back(data("STRT", payload(big).f64(s.start).take()));
    kids.push_back(data("STOP", payload(big).f64(s.stop).take()));
    if (s.step) kids.push_back(data("STEP", payload(big).f64(*s.step).take()));
    kids.push_back(data("DEV ", payload().text(s.device).take()));
    kids.push_back(data("PARM", payload().text(s.parameter).take()));
    payload r(big);
    r.u32(static_cast<uint32_t>(s.values.size()));
    for (double d : s.values) r.f64(d);
    kids.push_back(data("RNGE", r.take()));
    return form("SWEP", std::move(kids));
}

} // namespace

// Builds one ANLS form and calls itself for the initial analysis of a sub-result. The DESC, PRNT
// and SWEP containers are present even when they hold nothing, while the other parts depend on
// their fields.
chunk analysis_chunk(const analysis_def& a, bool big)
{
    std::vector<chunk> kids;
    if (a.type) kids.push_back(data("TYPE", payload().text(*a.type).take()));
    if (a.metadata) kids.push_back(data("META", payload().u32(a.metadata).take()));
    std::vector<chunk> desc;
    for (const category_def& c : a.categories) {
        std::vector<chunk> entry;
        entry.push_back(data("NAME", payload().text(c.name).u8(0).take()));
        for (const chunk& s : c.sublists) entry.push_back(s);
        desc.push_back(form("DESC", std::move(entry)));
    }
    kids.push_back(cat("DESC", std::move(desc)));
    std::vector<chunk> prnt;
    for (const variable_def& v : a.variables) prnt.push_back(variable_chunk(v, big));
    kids.push_back(cat("PRNT", std::move(prnt)));
    std::vector<chunk> swep;
    for (const sweep_def& s : a.sweeps) swep.push_back(sweep_chunk(s, big));
    kids.push_back(cat("SWEP", std::move(swep)));
    // SWPI has no count of its own, so the number of strides follows from the chunk size. A set
    // but empty vector still writes an empty chunk.
    if (a.strides) {
        payload p;
        for (uint32_t s : *a.strides) p.u32(s);
        kids.push_back(data("SWPI", p.take()));
    }
    // An absent SWPV, an empty one and one with a table are three distinct states. The table's
    // rows are written as given, without comparing their number with points.
    if (a.points_kind == analysis_def::empty_points) {
        kids.push_back(data("SWPV", {}));
    } else if (a.points_kind == analysis_def::table) {
        payload p(big);
        p.u32(0).u32(a.points);
        for (double d : a.point_table) p.f64(d);
        kids.push_back(data("SWPV", p.take()));
    }
    if (!a.offs.empty()) {
        payload p;
        p.u32(static_cast<uint32_t>(a.offs.size()));
        for (uint32_t o : a.offs) p.u32(o);
        kids.push_back(data("OFFS", p.take()));
    }
    if (a.has_subs) {
        std::vector<chunk> srlt;
        // In IFF a PROP supplies defaults to the forms of its type that follow in the list, so it
        // must come first. A sub-result with own_names set overrides it with its own NBLS.
        srlt.push_back(prop("SRLT", {name_lists_chunk(a.default_currents, a.default_voltages)}));
        for (const sub_result_def& s : a.subs) {
            std::vector<chunk> sk;
            if (s.own_names) sk.push_back(name_lists_chunk(s.currents, s.voltages));
            sk.push_back(data("SUXS", {uint8_t(s.flag ? 1 : 0)}));
            if (s.metadata) sk.push_back(data("META", payload().u32(s.metadata).take()));
            // The nested analysis is wrapped as bytes in a data chunk, so it does not appear as a
            // child group of this form. The recursion ends where initial is null.
            if (s.initial) sk.push_back(data("INIT", serialize(analysis_chunk(*s.initial, big))));
            std::vector<chunk> mats;
            for (const matrix_def& m : s.matrices) {
                // The matrix payload is the array chunk followed directly by the axis chunks. An
                // axis is known by its position, so one that is missing still needs its blank
                // placeholder chunk.
                bytes inner = serialize(array_chunk(m.array, big));
                for (const chunk& ax : m.axes) {
                    bytes x = serialize(ax);
                    inner.insert(inner.end(), x.begin(), x.end());
                }
                mats.push_back(data(matrix_id(m.letter, m.number), std::move(inner)));
            }
            sk.push_back(form("DATA", std::move(mats)));
            srlt.push_back(form("SRLT", std::move(sk)));
        }
        kids.push_back(list("SRLT", std::move(srlt)));
    }
    return form("ANLS", std::move(kids));
}

// Names and members are paired by position only, so both loops must run over the same order.
chunk structure(const std::vector<std::pair<std::string, chunk>>& members)
{
    std::vector<chunk> kids;
    kids.push_back(data("ID  ", payload().u32(0).take()));
    std::vector<std::string> names;
    for (const auto& m : members) names.push_back(m.first);
    kids.push_back(txts(names));
    for (const auto& m : members) kids.push_back(m.second);
    return form("STRC", std::move(kids));
}

chunk file_chunk(const file_def& f)
{
    std::vector<chunk> kids;
    // The top bit marks little-endian numbers: version 0x10000 gives 0x80010000. The word itself
    // is big-endian in both cases, so it can be read first.
    kids.push_back(data("VERS", payload().u32(f.version | (f.big_endian ? 0u : 0x80000000u)).take()));
    std::vector<chunk> anls;
    for (const analysis_def& a : f.analyses) anls.push_back(analysis_chunk(a, f.big_endian));
    kids.push_back(form("RSLT", {cat("ANLS", std::move(anls))}));
    std::vector<chunk> meta;
    // This filler is the first child, so f.metadata[0] becomes the second. The entries are
    // finished chunks, and their numbers must already be in the byte order of f.
    meta.push_back(data("BIND", payload().u32(0).take()));
    for (const chunk& m : f.metadata) meta.push_back(m);
    kids.push_back(form("META", std::move(meta)));
    return form("SDF1", std::move(kids));
}

bytes write(const file_def& f) { return serialize(file_chunk(f)); }

// One byte per index and one for their number, so a call takes at most 255 indices: {0, 2} gives
// 06 01 02 00 02. count_ grows by one per instruction, however many inputs it pushes.
bytecode& bytecode::push_inputs(const std::vector<uint8_t>& indices)
{
    // Opcode 6, width byte present (width code 0), count byte present (count code 0).
    code_.push_back(0x06);
    code_.push_back(1);
    code_.push_back(static_cast<uint8_t>(indices.size()));
    code_.insert(code_.end(), indices.begin(), indices.end());
    ++count_;
    return *this;
}

bytecode& bytecode::push_double(double v)
{
    // Opcode 2, width code 3 (8 bytes), count code 1.
    code_.push_back(0x5A);
    put_f64(code_, v, big_);
    ++count_;
    return *this;
}

bytecode& bytecode::call_operator(uint8_t op, uint8_t args)
{
    code_.push_back(0x01); // opcode 1, width byte, count byte
    code_.push_back(1);
    code_.push_back(args);
    code_.push_back(op);
    ++count_;
    return *this;
}

bytecode& bytecode::call_symbol(uint8_t symbol, uint8_t args)
{
    code_.push_back(0x00);
    code_.push_back(1);
    code_.push_back(args);
    code_.push_back(symbol);
    ++count_;
    return *this;
}

// Puts the header in front of the collected instructions: input count, symbol count,
// zero-terminated symbols, instruction count. These 16-bit fields follow big_, unlike the
// structural integers of chunks. Nothing is moved out, so it can be called again after more
// instructions.
bytes bytecode::take() const
{
    bytes b;
    auto u16 = [&](uint16_t v) {
        if (big_) {
            b.push_back(uint8_t(v >> 8));
            b.push_back(uint8_t(v));
        } else {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        }
    };
    u16(inputs_);
    u16(static_cast<uint16_t>(symbols_.size()));
    for (const std::string& s : symbols_) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    u16(count_);
    b.insert(b.end(), code_.begin(), code_.end());
    return b;
}

std::vector<std::string> numbered_names(const std::string& prefix, uint32_t count)
{
    std::vector<std::string> v;
    v.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name(prefix);
        name += std::to_string(i);
        v.push_back(std::move(name));
    }
    return v;
}

std::vector<std::string> check_seed_files(const std::string& dir,
                                          const std::vector<std::pair<std::string, bytes>>& files, bool rewrite)
{
    namespace fs = std::filesystem;
    std::vector<std::string> differing;
    if (rewrite) fs::create_directories(dir);
    for (const auto& [name, content] : files) {
        const fs::path p = fs::path(dir) / (name + ".sdf");
        if (rewrite) {
            std::ofstream out(p, std::ios::binary);
            out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
            continue;
        }
        std::ifstream in(p, std::ios::binary);
        bytes committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened counts as empty and so differs from any non-empty content.
        if (!in.good() && !in.eof()) committed.clear();
        if (committed != content) differing.push_back(name);
    }
    return differing;
}

temp_file::temp_file()
{
    // mkstemp replaces the X characters in place, so the name must be a writable array. It also
    // creates the file; the descriptor is closed at once because later access goes through the
    // path.
    char name[] = "/tmp/sdf_test_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("cannot create a temporary file");
    ::close(fd);
    path_ = name;
}

// Once the delegated constructor has returned, the object counts as constructed, so a throw from
// this body still runs the destructor and removes the file.
temp_file::temp_file(const bytes& b) : temp_file()
{
    FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write a temporary file");
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

temp_file::~temp_file() { std::remove(path_.c_str()); }

} // namespace sdfw
