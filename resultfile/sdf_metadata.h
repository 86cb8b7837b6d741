// Metadata of a result file: named structures whose members are structures or typed
// sequences, and the reader's flat index of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resultfile/iff_reader.h"
#include "resultfile/sdf_sequence.h"

namespace orvel {

class sdf_reader_metadata_value {
public:
    explicit sdf_reader_metadata_value(const iff_chunk& chunk) : chunk_(chunk) {}
    virtual ~sdf_reader_metadata_value() = default;
    const iff_chunk& chunk() const { return chunk_; }

private:
    iff_chunk chunk_;
};

class sdf_reader_metadata_sequence : public sdf_reader_metadata_value {
public:
    sdf_reader_metadata_sequence(const iff_chunk& chunk, bool swap) : sdf_reader_metadata_value(chunk), group_(chunk, swap, false) {}
    const sequence_group& group() const { return group_; }

private:
    sequence_group group_;
};

class sdf_reader_metadata_structure : public sdf_reader_metadata_value {
public:
    using sdf_reader_metadata_value::sdf_reader_metadata_value;
    // Members by name (byte-wise, case-sensitive order).
    std::map<std::string, sdf_reader_metadata_value*> members;
};

// The values of one metadata entry; owns them all.
class metadata_tree {
public:
    metadata_tree(const iff_chunk& entry, bool swap);
    sdf_reader_metadata_structure* root() const { return root_; }

private:
    sdf_reader_metadata_value* build(const iff_chunk& chunk);

    bool swap_;
    std::vector<std::unique_ptr<sdf_reader_metadata_value>> values_;
    sdf_reader_metadata_structure* root_ = nullptr;
};

// The metadata of a file: entry i is child i + 1 of FORM "META".
class metadata_store {
public:
    metadata_store(const iff_chunk& meta, bool swap);
    uint32_t entry_count() const { return static_cast<uint32_t>(entries_.size()); }
    // The tree of entry i, built on first use; null for an index out of range.
    metadata_tree* tree(uint32_t i);

private:
    iff_chunk meta_;
    std::vector<iff_chunk> entries_;
    std::vector<std::unique_ptr<metadata_tree>> cache_;
    bool swap_;
};

// The reader's index of structures: records 0 .. entry count - 1 are the entries, the record
// numbered entry count stands for "none", and nested structures get records at the end.
class metadata_index {
public:
    explicit metadata_index(metadata_store* store);

    uint32_t entry_count() const { return entry_count_; }
    // Builds record i when it is an entry not yet built. Raises the reader's error (code 4)
    // when the entry holds a member that is neither a structure nor a sequence.
    void ensure_built(uint32_t i);
    void structure_names(uint32_t i, std::vector<std::string>& out);
    uint32_t structure_index(uint32_t i, const std::string& name);
    void sequence_names(uint32_t i, std::vector<std::string>& out);
    int member_type(uint32_t i, const std::string& name);
    // The sequence member, or null.
    const sdf_reader_metadata_sequence* sequence(uint32_t i, const std::string& name);
    size_t record_count() const { return records_.size(); }

private:
    struct record {
        bool built = false;
        std::map<std::string, uint32_t> structures;
        std::map<std::string, const sdf_reader_metadata_sequence*> sequences;
    };
    void index_structure(const sdf_reader_metadata_structure* s, uint32_t r);

    metadata_store* store_;
    uint32_t entry_count_;
    std::vector<record> records_;
};

} // namespace orvel
