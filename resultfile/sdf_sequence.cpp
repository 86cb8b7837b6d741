/*
 * Decodes sequence chunks into typed arrays and gathers them into groups. A reader's constructor
 * checks the stored count against the chunk's length, and read() then takes its elements from the
 * chunk bytes or, once load() has run, from the cached vector. A group makes one reader per
 * recognised chunk and tags it with a kind code, which later picks the type to cast the reader
 * back to. Counts and text offsets are big-endian whatever the swap flag says; the flag governs
 * numeric elements only.
 */
#include "resultfile/sdf_sequence.h"

#include <cstring>

namespace orvel {
namespace sdf {

namespace {

// Bytes one element takes in the chunk, which the count check and the start position in read()
// rely on. Strings vary in length, so they get 0 and are handled through their offset table
// instead.
template <class T> constexpr uint32_t element_size = sizeof(T);
template <> constexpr uint32_t element_size<complex> = 16;
template <> constexpr uint32_t element_size<std::string> = 0;

template <class T>
void decode(const uint8_t* p, uint32_t n, bool swap, T* out)
{
    // Copying bytes puts no alignment demand on p, which points just past a 4-byte count and so
    // may not suit an 8-byte T.
    std::memcpy(out, p, size_t(n) * sizeof(T));
    if constexpr (sizeof(T) > 1) {
        if (swap) swap_in_place(out, sizeof(T), n);
    }
}

template <>
void decode<complex>(const uint8_t* p, uint32_t n, bool swap, complex* out)
{
    // Goes field by field, re at byte 0 and im at byte 8 of each 16-byte element, so the two
    // doubles are swapped separately and never as one 16-byte unit.
    for (uint32_t i = 0; i < n; ++i) {
        out[i].re = load_f64(p + 16 * size_t(i), swap);
        out[i].im = load_f64(p + 16 * size_t(i) + 8, swap);
    }
}

} // namespace

template <class T>
sequence_reader<T>::sequence_reader(const iff_chunk& chunk, bool swap, bool lazy) : chunk_(chunk), swap_(swap)
{
    const uint8_t* d = chunk.reader ? chunk.reader->data(chunk) : nullptr;
    // Returning early leaves count_ at 0, which makes read() return before it touches
    // chunk_.reader, so a null reader is never followed.
    if (!d || chunk.data_length < 4) return;
    uint32_t n = load_u32_be(d);
    uint64_t room = chunk.data_length - 4;
    if constexpr (std::is_same_v<T, std::string>) {
        // Text needs one offset more than it has strings: a count of 2 takes 12 bytes after the
        // count. The sum is done in 64 bits because a huge count would wrap in 32.
        if ((uint64_t(n) + 1) * 4 > room) return;
    } else {
        // In 32 bits, 0x20000000 doubles would come to 0 bytes and pass; widened, they exceed the
        // room.
        if (uint64_t(n) * element_size<T> > room) return;
    }
    count_ = n;
    if (!lazy) load();
}

template <class T>
uint32_t sequence_reader<T>::read(uint32_t from, uint32_t to, T* out)
{
    if (to > count_) to = count_;
    if (to <= from) return 0;
    uint32_t n = to - from;
    if (loaded_) {
        // Indexes fit because load() sets count_ to the size of values_, and to was clipped to
        // count_ above.
        for (uint32_t i = 0; i < n; ++i) out[i] = values_[from + i];
        return n;
    }
    const uint8_t* d = chunk_.reader->data(chunk_);
    if constexpr (std::is_same_v<T, std::string>) {
        // Offsets are measured from the start of the data; the strings follow the table.
        uint64_t table_end = 4 + (uint64_t(count_) + 1) * 4;
        const uint8_t* offs = d + 4 + 4 * uint64_t(from);
        uint32_t prev = load_u32_be(offs);
        // Checking the first offset is enough to keep the strings out of the table, since the loop
        // below refuses a later offset that is smaller.
        if (prev < table_end) return 0;
        // The whole requested range is checked before a string is assigned, so a bad table leaves
        // out unchanged.
        for (uint32_t i = 1; i <= n; ++i) {
            uint32_t cur = load_u32_be(offs + 4 * uint64_t(i));
            if (cur < prev || cur > chunk_.data_length) return 0;
            prev = cur;
        }
        prev = load_u32_be(offs);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t cur = load_u32_be(offs + 4 * uint64_t(i + 1));
            out[i].assign(reinterpret_cast<const char*>(d + prev), cur - prev);
            prev = cur;
        }
    } else {
        decode<T>(d + 4 + uint64_t(from) * element_size<T>, n, swap_, out);
    }
    return n;
}

template <class T>
void sequence_reader<T>::load()
{
    if (loaded_) return;
    // loaded_ is still false here, so read() decodes from the chunk rather than from the empty
    // cache.
    std::vector<T> v(count_);
    uint32_t got = count_ ? read(0, count_, v.data()) : 0;
    if (got != count_) v.clear(); // a bad text table: nothing
    values_ = std::move(v);
    // A lazy text reader can report a nonzero count until its first load, then 0 if the table
    // proves bad. Setting loaded_ even then means the table is not tried again.
    count_ = static_cast<uint32_t>(values_.size());
    loaded_ = true;
}

template <class T>
T sequence_reader<T>::at(uint32_t i)
{
    load();
    return i < values_.size() ? values_[i] : T{};
}

template <class T>
const std::vector<T>& sequence_reader<T>::values()
{
    load();
    return values_;
}

// The member bodies live in this file, so each element type needs its instantiation here; another
// T would compile elsewhere but fail to link.
template class sequence_reader<std::string>;
template class sequence_reader<complex>;
template class sequence_reader<unsigned char>;
template class sequence_reader<int32_t>;
template class sequence_reader<double>;

std::vector<std::string> read_string_table(const iff_chunk& chunk)
{
    std::vector<std::string> out;
    const uint8_t* d = chunk.reader ? chunk.reader->data(chunk) : nullptr;
    if (!d || chunk.data_length < 4) return out;
    uint32_t n = load_u32_be(d);
    uint64_t table_end = 4 + (uint64_t(n) + 1) * 4;
    if (table_end > chunk.data_length) return out;
    // Offsets count only by their differences, so the base they start from is irrelevant. With
    // offsets 0, 1, 4 the table ends at 16, and the strings take byte 16 and bytes 17 to 19.
    uint32_t first = load_u32_be(d + 4);
    uint32_t prev = first;
    for (uint32_t i = 1; i <= n; ++i) {
        uint32_t cur = load_u32_be(d + 4 + 4 * uint64_t(i));
        if (cur < prev) return out;
        prev = cur;
    }
    // Since the offsets never fall, last minus first is the total text size, and this one check
    // covers each string copied below.
    if (table_end + (uint64_t(prev) - first) > chunk.data_length) return out;
    out.reserve(n);
    uint64_t pos = table_end;
    prev = first;
    for (uint32_t i = 1; i <= n; ++i) {
        uint32_t cur = load_u32_be(d + 4 + 4 * uint64_t(i));
        out.emplace_back(reinterpret_cast<const char*>(d + pos), cur - prev);
        pos += cur - prev;
        prev = cur;
    }
    return out;
}

} // namespace sdf

bool is_sequence_id(uint32_t id)
{
    switch (id) {
    case read_u32("SEQ "):
    case read_u32("BOOL"):
    case read_u32("INT "):
    case read_u32("RDBL"):
    case read_u32("CDBL"):
    case read_u32("TXTS"):
        return true;
    default:
        return false;
    }
}

sequence_group::sequence_group(const iff_chunk& chunk, bool swap, bool lazy) : chunk_(chunk), swap_(swap), lazy_(lazy)
{
    if (chunk.empty()) return;
    if (chunk.kind == iff_data && chunk.id == read_u32("SEQ ")) {
        const uint8_t* d = chunk.reader->data(chunk);
        if (!d || chunk.data_length < 8) return;
        // The stored total is taken as it is, without comparing it with the parts' own counts.
        total_ = load_u32_be(d);
        // The stored part count is not trusted for reserving room.
        chunk.reader->parse_children(chunk, 8);
        // The parts begin after two 4-byte fields, so a child indexed inside those 8 bytes is left
        // out.
        for (const iff_chunk& c : chunk.reader->children(chunk))
            if (c.offset >= chunk.data_offset + 8) add_part(c);
    } else {
        add_part(chunk);
        uint64_t sum = 0;
        // The casts are unchecked and rely on add_part() setting kind and reader type together; a
        // new kind needs a case here too.
        for (const sequence_part& p : parts_) {
            switch (p.kind) {
            case sdf::seq_bool: sum += static_cast<sdf::byte_reader*>(p.reader.get())->count(); break;
            case sdf::seq_long: sum += static_cast<sdf::long_reader*>(p.reader.get())->count(); break;
            case sdf::seq_double: sum += static_cast<sdf::double_reader*>(p.reader.get())->count(); break;
            case sdf::seq_complex: sum += static_cast<sdf::complex_reader*>(p.reader.get())->count(); break;
            default: sum += static_cast<sdf::text_reader*>(p.reader.get())->count(); break;
            }
        }
        total_ = static_cast<uint32_t>(sum);
    }
}

void sequence_group::add_part(const iff_chunk& c)
{
    if (c.kind != iff_data) return;
    sequence_part p;
    switch (c.id) {
    case read_u32("BOOL"):
        p.kind = sdf::seq_bool;
        p.reader = std::make_unique<sdf::byte_reader>(c, swap_, lazy_);
        break;
    case read_u32("INT "):
        p.kind = sdf::seq_long;
        p.reader = std::make_unique<sdf::long_reader>(c, swap_, lazy_);
        break;
    case read_u32("RDBL"):
        p.kind = sdf::seq_double;
        p.reader = std::make_unique<sdf::double_reader>(c, swap_, lazy_);
        break;
    case read_u32("CDBL"):
        p.kind = sdf::seq_complex;
        p.reader = std::make_unique<sdf::complex_reader>(c, swap_, lazy_);
        break;
    case read_u32("TXTS"):
        p.kind = sdf::seq_text;
        p.reader = std::make_unique<sdf::text_reader>(c, swap_, lazy_);
        break;
    default:
        // Chunks with other ids are skipped without an error, so parts_ can be shorter than the
        // list of children.
        return;
    }
    parts_.push_back(std::move(p));
}

int sequence_group::type_code() const
{
    switch (first_kind()) {
    case sdf::seq_bool: return 4;
    case sdf::seq_long: return 3;
    case sdf::seq_double: return 2;
    case sdf::seq_complex: return 5;
    case sdf::seq_text: return 1;
    default: return 0;
    }
}

} // namespace orvel
