// Typed readers of the sequence chunks of a result file ("BOOL", "INT ", "RDBL", "CDBL",
// "TXTS") and the sequence group that makes a "SEQ " chunk or a single sequence chunk into an
// ordered list of typed parts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resultfile/iff_reader.h"

namespace orvel {
namespace sdf {

struct complex {
    double re = 0;
    double im = 0;
};

class sequence_reader_parent {
public:
    virtual ~sequence_reader_parent() = default;
};

// Reader of one sequence chunk with elements of type T: std::string, complex, unsigned char,
// int32_t or double. The element count is checked against the chunk when the reader is made:
// a count that the chunk cannot hold makes an empty sequence. Text offset tables are checked
// at each read; a table out of order or out of the chunk delivers nothing.
template <class T>
class sequence_reader : public sequence_reader_parent {
public:
    sequence_reader(const iff_chunk& chunk, bool swap, bool lazy);

    uint32_t count() const { return count_; }
    // Elements [from, min(to, count)) into out; returns how many were delivered.
    uint32_t read(uint32_t from, uint32_t to, T* out);
    // Element i (a default value when i is not below the count).
    T at(uint32_t i);
    // All elements (loaded on first use).
    const std::vector<T>& values();
    bool loaded() const { return loaded_; }

private:
    void load();

    iff_chunk chunk_;
    bool swap_ = false;
    bool loaded_ = false;
    uint32_t count_ = 0;
    std::vector<T> values_;
};

// Kind codes of the parts of a sequence group.
enum sequence_kind : int { seq_bool = 0, seq_long = 1, seq_double = 2, seq_complex = 3, seq_text = 4 };

using text_reader = sequence_reader<std::string>;
using complex_reader = sequence_reader<complex>;
using byte_reader = sequence_reader<unsigned char>;
using long_reader = sequence_reader<int32_t>;
using double_reader = sequence_reader<double>;

// Reads a string table straight through: u32 count, count + 1 u32 offsets, then the strings one
// after the other from the end of the table, string i being offset(i + 1) - offset(i) bytes.
// An empty list when the table is out of order or runs past the chunk.
std::vector<std::string> read_string_table(const iff_chunk& chunk);

} // namespace sdf

struct sequence_part {
    int kind = 0;
    std::unique_ptr<sdf::sequence_reader_parent> reader;
};

class sequence_group {
public:
    sequence_group(const iff_chunk& chunk, bool swap, bool lazy);

    uint32_t total() const { return total_; }
    const std::vector<sequence_part>& parts() const { return parts_; }
    // Kind of the first part, or -1 when there is none.
    int first_kind() const { return parts_.empty() ? -1 : parts_.front().kind; }
    // The first part as a reader of T, or null when there is no part or it holds other elements.
    template <class T>
    sdf::sequence_reader<T>* first() const
    {
        if (parts_.empty()) return nullptr;
        return dynamic_cast<sdf::sequence_reader<T>*>(parts_.front().reader.get());
    }
    // The interface's type code of the first part: 1 text, 2 double, 3 integer, 4 byte,
    // 5 complex; 0 without a part.
    int type_code() const;

private:
    void add_part(const iff_chunk& chunk);

    iff_chunk chunk_;
    bool swap_ = false;
    bool lazy_ = false;
    uint32_t total_ = 0;
    std::vector<sequence_part> parts_;
};

// True when the id is one of the six sequence ids.
bool is_sequence_id(uint32_t id);

} // namespace orvel
