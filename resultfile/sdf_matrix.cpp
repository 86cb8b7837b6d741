// Matrices of the sub-results of an analysis: array headers, slices, element and category reads, axes.
#include <cstring>
#include <iostream>

#include "resultfile/sdf_analysis.h"
#include "resultfile/sdf_core.h"

namespace orvel {

namespace {

constexpr uint32_t id_RDBL = read_u32("RDBL");
constexpr uint32_t id_CDBL = read_u32("CDBL");
// The trailing blank belongs to the tag: tags are compared as four-byte words, so a shorter name
// is padded.
constexpr uint32_t id_INT = read_u32("INT ");
constexpr uint32_t id_BLANK = read_u32("    ");

// Gives 0 for an unknown type; read_header then returns before it sets valid, so such an array is
// refused by the readers.
uint32_t element_size_of(uint32_t type)
{
    switch (type) {
    case id_RDBL: return 8;
    case id_CDBL: return 16;
    case id_INT: return 4;
    default: return 0;
    }
}

// Reads and checks an array header against its chunk. Every element that the header
// describes must lie inside the chunk, so that reads need no further bounds checks.
sdf_array_header read_header(const iff_chunk& c)
{
    sdf_array_header h;
    const uint8_t* d = c.reader ? c.reader->data(c) : nullptr;
    if (!d || c.data_length < 8) return h;
    h.type = load_u32_be(d);
    uint32_t n = load_u32_be(d + 4);
    // The head is type, dimension count, n sizes and four blocking words: 8 + 4n + 16 bytes, or 32
    // for two dimensions. The sum is formed in 64 bits so that a huge n cannot wrap, and it is
    // checked before resize allocates for n.
    uint64_t head = 24 + 4 * uint64_t(n);
    if (head > c.data_length) return h;
    h.sizes.resize(n);
    for (uint32_t i = 0; i < n; ++i) h.sizes[i] = load_u32_be(d + 8 + 4 * size_t(i));
    const uint8_t* b = d + 8 + 4 * size_t(n);
    h.blocked_dim = load_u32_be(b);
    h.block_length = load_u32_be(b + 4);
    h.block_stride = load_u32_be(b + 8);
    h.block_count = load_u32_be(b + 12);
    // This is an offset in the file, not in the chunk, because read_slice fetches its views from
    // the file.
    h.data_start = uint64_t(c.data_offset) + head;
    h.element_size = element_size_of(h.type);
    uint64_t e = h.element_size;
    uint64_t avail = c.data_length - head;
    if (e == 0) return h;

    // Element count, guarded against overflow: more elements than bytes is already too many.
    bool zero = false;
    // Zero sizes are looked for first. With sizes {1000, 0} and 100 bytes left, the product loop
    // would refuse the array at 1000 although it is empty.
    for (uint32_t s : h.sizes) zero |= (s == 0);
    uint64_t count = 1;
    if (zero) {
        count = 0;
    } else {
        for (uint32_t s : h.sizes) {
            count *= s;
            if (count > avail) return h;
        }
    }
    h.element_count = count;

    if (h.blocked_dim == 0) {
        if (count * e > avail) return h;
    } else {
        if (h.blocked_dim > n || h.block_length == 0) return h;
        // blocked_dim counts from 1, since 0 stands for an array stored in one piece.
        uint32_t k = h.blocked_dim - 1;
        uint64_t B = h.block_length;
        uint64_t size_k = h.sizes[k];
        // Rounded up: size 10 in blocks of 4 gives (10 + 3) / 4 = 3 blocks, holding 4, 4 and 2
        // indices. A stored block count that differs is refused, because read_slice uses it to
        // recognise the short last block.
        uint64_t blocks = (size_k + B - 1) / B;
        if (blocks != h.block_count) return h;
        if (blocks > 0 && !zero) {
            uint64_t other = count / size_k; // product of the other sizes
            if (other > avail) return h;
            if (blocks > 1) {
                // Full blocks must not overlap: the stride holds a whole block.
                if (other > UINT32_MAX / B) return h;
                if (other * B * e > h.block_stride) return h;
            }
            // The last block needs room for its own rows only. With size 10, blocks of 4, 3 other
            // elements, 8-byte elements and a stride of 96, the data must reach 2 * 96 + 3 * 2 * 8
            // = 240 bytes.
            uint64_t last_rows = size_k - (blocks - 1) * B;
            uint64_t last_bytes = other * last_rows * e;
            if ((blocks - 1) * uint64_t(h.block_stride) + last_bytes > avail) return h;
        }
    }
    h.valid = true;
    return h;
}

// Copies the region [starts, starts + counts) of a dense array with the given sizes (first
// index fastest) to out, whose dimension strides (in elements) are os. Runs along the leading
// dimensions are merged when both sides are contiguous there.
void copy_region(const uint8_t* src, const uint32_t* sizes, const uint32_t* starts, const uint32_t* counts,
                 const uint64_t* os, size_t n, size_t e, uint8_t* out, std::vector<uint64_t>& fs, std::vector<uint32_t>& idx)
{
    // fs receives the source strides in elements. Sizes {4, 3} give {1, 4}, and starts {1, 2} then
    // put the base at 1 + 2 * 4 = 9.
    fs.resize(n);
    idx.assign(n, 0);
    uint64_t stride = 1;
    uint64_t base = 0;
    for (size_t i = 0; i < n; ++i) {
        fs[i] = stride;
        base += uint64_t(starts[i]) * stride;
        stride *= sizes[i];
    }
    for (size_t i = 0; i < n; ++i)
        if (counts[i] == 0) return;
    // A dimension joins the run when the run so far equals its stride on both sides. From sizes
    // {4, 3}, counts {4, 2} become one copy of 8 elements, while counts {2, 2} stay two copies of
    // 2.
    uint64_t run = n ? counts[0] : 1;
    size_t d = 1;
    while (d < n && run == fs[d] && run == os[d]) run *= counts[d++];
    const uint8_t* s = src + base * e;
    uint8_t* o = out;
    size_t run_bytes = static_cast<size_t>(run * e);
    // Works like an odometer over the dimensions outside the run. An index that reaches its count
    // goes back to 0, both pointers step back by what it had advanced, and the next dimension
    // moves on; a carry out of the last dimension ends the copy.
    for (;;) {
        std::memcpy(o, s, run_bytes);
        size_t i = d;
        for (; i < n; ++i) {
            if (++idx[i] < counts[i]) {
                s += fs[i] * e;
                o += os[i] * e;
                break;
            }
            idx[i] = 0;
            s -= (counts[i] - 1) * fs[i] * e;
            o -= (counts[i] - 1) * os[i] * e;
        }
        if (i >= n) break;
    }
}

} // namespace

void SdfAnalysisRecord::list_matrices(sdf_sub_result& sub)
{
    // The list is filled once. matrix() hands out pointers into it, and filling it again would
    // move the entries they refer to.
    if (sub.listed) return;
    sub.listed = true;
    iff_chunk data = index_->find_first(sub.chunk, iff_form, read_u32("DATA"));
    for (const iff_chunk& c : index_->children(data)) {
        sdf_matrix_entry e;
        e.chunk = c;
        sub.matrices.push_back(std::move(e));
    }
}

uint32_t SdfAnalysisRecord::matrix_count(uint32_t s)
{
    if (s >= subs_.size()) return 0;
    list_matrices(subs_[s]);
    return static_cast<uint32_t>(subs_[s].matrices.size());
}

// Parses an entry at its first request. The first inner chunk is the array header and the later
// ones are axes. An entry with a bad header is still returned and is not parsed again, so callers
// must test header.valid.
sdf_matrix_entry* SdfAnalysisRecord::matrix(uint32_t s, uint32_t m)
{
    if (m >= matrix_count(s)) return nullptr;
    sdf_matrix_entry& e = subs_[s].matrices[m];
    if (!e.parsed) {
        e.parsed = true;
        index_->parse_children(e.chunk, 0);
        e.inner = index_->children(e.chunk);
        if (!e.inner.empty()) e.header = read_header(e.inner[0]);
    }
    return &e;
}

int32_t SdfAnalysisRecord::find_matrix(uint32_t s, uint32_t id)
{
    // The count also makes sure that the list exists, and it is 0 for a bad s, which keeps the
    // loop away from subs_. If ids repeat, the first match wins.
    uint32_t n = matrix_count(s);
    for (uint32_t m = 0; m < n && m < uint32_t(INT32_MAX); ++m)
        if (subs_[s].matrices[m].chunk.id == id) return static_cast<int32_t>(m);
    return -1;
}

// Writes the slice densely, first index fastest, in the byte order of the host. When a block
// cannot be fetched, false is returned although earlier blocks may already be in the buffer, so
// its contents count only after true.
bool SdfAnalysisRecord::read_slice(const sdf_matrix_entry& m, const std::vector<uint32_t>& starts,
                                   const std::vector<uint32_t>& counts, void* out, size_t out_bytes) const
{
    const sdf_array_header& h = m.header;
    if (!h.valid) return false;
    size_t n = h.sizes.size();
    if (starts.size() != n || counts.size() != n) return false;
    uint64_t total = 1;
    for (size_t i = 0; i < n; ++i) {
        // Added in 64 bits, so a start near the 32-bit limit cannot wrap round to a small end.
        if (uint64_t(starts[i]) + counts[i] > h.sizes[i]) return false;
        total *= counts[i]; // at most the element count, which the header checked
    }
    size_t e = h.element_size;
    if (total * e > out_bytes) return false;
    // An empty slice succeeds even without a buffer. It must leave here, since the block
    // arithmetic below subtracts 1 from start plus count and divides by the blocked size.
    if (total == 0) return true;
    if (!out) return false;
    iff_reader& r = *index_;
    auto* o = static_cast<uint8_t*>(out);

    // Output strides: dense, first index fastest.
    std::vector<uint64_t> os(n);
    uint64_t st = 1;
    for (size_t i = 0; i < n; ++i) {
        os[i] = st;
        st *= counts[i];
    }
    std::vector<uint64_t> fs;
    std::vector<uint32_t> idx;

    if (h.blocked_dim == 0) {
        const uint8_t* src = r.file().view(h.data_start, h.element_count * e);
        if (!src) return false;
        copy_region(src, h.sizes.data(), starts.data(), counts.data(), os.data(), n, e, o, fs, idx);
    } else {
        size_t k = h.blocked_dim - 1;
        uint32_t B = h.block_length;
        uint32_t N = h.block_count;
        // For blocks of 4, start 3 and count 6 cover indices 3 to 8: first is 0 and end is 8 / 4 +
        // 1 = 3, so blocks 0, 1 and 2 are read.
        uint32_t first = starts[k] / B;
        uint32_t end = (starts[k] + counts[k] - 1) / B + 1;
        std::vector<uint32_t> bsizes = h.sizes, bstarts = starts, bcounts = counts;
        uint64_t other = h.element_count / h.sizes[k];
        uint64_t along = 0; // indices along k written so far
        for (uint32_t j = first; j < end; ++j) {
            // The last block is stored with its true length, which also sets the strides of the
            // dimensions after k. Size 10 in blocks of 4 leaves 10 - 2 * 4 = 2.
            uint32_t rows = (j + 1 == N) ? h.sizes[k] - (N - 1) * B : B;
            bsizes[k] = rows;
            // In the same example the blocks supply 1, 4 and 1 indices: index 3 of block 0, the
            // whole of block 1 and index 0 of block 2.
            bstarts[k] = (j == first) ? starts[k] % B : 0;
            if (j + 1 == end)
                bcounts[k] = ((starts[k] + counts[k] - 1) % B) - bstarts[k] + 1;
            else
                bcounts[k] = rows - bstarts[k];
            const uint8_t* src = r.file().view(h.data_start + uint64_t(j) * h.block_stride, other * rows * e);
            if (!src) {
                std::cout << "seek to data at " << h.data_start + uint64_t(j) * h.block_stride << " failed" << std::endl;
                return false;
            }
            // The strides of the whole slice are used for each block, so the pieces interleave
            // correctly when dimensions follow k.
            copy_region(src, bsizes.data(), bstarts.data(), bcounts.data(), os.data(), n, e, o + along * os[k] * e, fs, idx);
            along += bcounts[k];
        }
    }
    // Swapping happens in the caller's buffer after copying, which leaves the view of the file
    // unchanged.
    if (swap_) {
        if (e == 4)
            swap_in_place(o, 4, total);
        else
            swap_in_place(o, 8, total * (e / 8)); // a complex element's halves separately
    }
    return true;
}

// Both vectors are emptied first, so a failed read shows as empty results; there is no return
// value. A real matrix leaves im empty as well.
void SdfAnalysisRecord::read_element(uint32_t s, uint32_t m, const std::string& name, int category,
                                     std::vector<double>* re, std::vector<double>* im)
{
    if (re) re->clear();
    if (im) im->clear();
    if (s >= subs_.size()) return;
    sdf_matrix_entry* e = matrix(s, m);
    if (!e) {
        std::cerr << "sdf_reader_interface: Matrix index exceeds number of matrices" << std::endl;
        return;
    }
    uint32_t position = 0;
    if (!find_element(s, category, name, position)) {
        std::cerr << "sdf_reader_interface: Failed to find element " << name << std::endl;
        return;
    }
    const sdf_array_header& h = e->header;
    // The element reads are for points x elements matrices only.
    if (!h.valid || h.sizes.size() != 2 || position >= h.sizes[1]) return;
    uint32_t rows = h.sizes[0];
    // One column over all rows: the position found for the name serves directly as the second
    // index.
    std::vector<uint32_t> starts{0, position}, counts{rows, 1};
    if (h.type == id_RDBL) {
        std::vector<double> col(rows);
        if (!read_slice(*e, starts, counts, col.data(), col.size() * 8)) return;
        if (re) *re = std::move(col);
    } else if (h.type == id_CDBL) {
        std::vector<sdf::complex> col(rows);
        if (!read_slice(*e, starts, counts, col.data(), col.size() * 16)) return;
        if (re) {
            re->resize(rows);
            for (uint32_t i = 0; i < rows; ++i) (*re)[i] = col[i].re;
        }
        if (im) {
            im->resize(rows);
            for (uint32_t i = 0; i < rows; ++i) (*im)[i] = col[i].im;
        }
    }
}

// Reads the columns of one category over all rows. Currents come first and voltages follow, so
// with 3 currents and 5 voltages the voltages are columns 3 to 7. A range past the last column is
// refused by read_slice.
bool SdfAnalysisRecord::read_category_block(uint32_t s, uint32_t m, int category, void* buffer, size_t buffer_bytes)
{
    if (s >= subs_.size()) return false;
    sdf_matrix_entry* e = matrix(s, m);
    if (!e) {
        // A missing matrix is reported except for currents, where the caller only gets false.
        if (category != sdf_currents) std::cerr << "Matrix index exceeds matrix count." << std::endl;
        return false;
    }
    const sdf_name_lists* nl = name_lists(s);
    uint32_t start = 0, count = 0;
    switch (category) {
    case sdf_voltages:
        start = static_cast<uint32_t>(nl->currents.size());
        count = static_cast<uint32_t>(nl->voltages.size());
        break;
    case sdf_currents:
        count = static_cast<uint32_t>(nl->currents.size());
        break;
    case sdf_powers:
    case sdf_input_powers:
    case sdf_device_outputs:
        start = category_offset(s, category);
        count = category_size(s, category);
        break;
    default: return false;
    }
    const sdf_array_header& h = e->header;
    if (!h.valid || h.sizes.size() != 2) return false;
    std::vector<uint32_t> starts{0, start}, counts{h.sizes[0], count};
    return read_slice(*e, starts, counts, buffer, buffer_bytes);
}

std::unique_ptr<sequence_group> SdfAnalysisRecord::axis(uint32_t s, uint32_t m, uint32_t j, bool lazy)
{
    sdf_matrix_entry* e = matrix(s, m);
    // Axis j is inner chunk j + 1, after the array header. The 64-bit sum keeps the largest j from
    // wrapping to 0 and passing the test.
    if (!e || uint64_t(j) + 1 >= e->inner.size()) return nullptr;
    const iff_chunk& c = e->inner[j + 1];
    // A blank id marks a dimension that has no axis.
    if (c.id == id_BLANK) return nullptr;
    return std::make_unique<sequence_group>(c, swap_, lazy);
}

} // namespace orvel
