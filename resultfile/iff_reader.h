// Index of the chunk tree of an IFF-85 file.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "resultfile/sdf_file.h"

namespace orvel {

// Chunk kinds: the four group chunks, then every other id (a data chunk).
enum iff_kind : uint32_t { iff_form = 0, iff_list = 1, iff_cat = 2, iff_prop = 3, iff_data = 4 };

class iff_reader;

// A handle of one indexed chunk. For a group the id is its type id and the data starts after
// that type id. Handles are plain values and stay valid while their reader lives. An empty
// handle has id 0, all lengths and offsets 0 and no reader.
struct iff_chunk {
    uint32_t kind = iff_data;
    uint32_t id = 0;
    uint32_t total_length = 0;
    uint32_t offset = 0;
    uint32_t data_length = 0;
    uint32_t data_offset = 0;
    iff_reader* reader = nullptr;
    uint32_t node = 0;

    bool empty() const { return reader == nullptr; }
    bool is_group() const { return kind < iff_data; }
};

struct iff_node {
    uint32_t kind = iff_data;
    uint32_t id = 0;
    uint32_t total_length = 0;
    uint32_t offset = 0;
    uint32_t data_length = 0;
    uint32_t data_offset = 0;
    uint32_t depth = 0;
    // Children in offset order, as a linked list of node indices (0 = none).
    uint32_t first_child = 0;
    uint32_t last_child = 0;
    uint32_t next_sibling = 0;
    // Smallest start (relative to the data) from which the inner chunks have been indexed.
    uint32_t parsed_from = UINT32_MAX;
};

class iff_reader {
public:
    // Nesting deeper than this many chunk levels makes the index invalid.
    static constexpr uint32_t max_depth = 96;

    // Raised when the file cannot be opened.
    class file_error : public std::exception {
    public:
        explicit file_error(int errnum) : errnum_(errnum) {}
        int errnum() const { return errnum_; }
        const char* what() const noexcept override { return "result file cannot be opened"; }

    private:
        int errnum_;
    };

    // Opens the file and indexes its group structure; raises file::error when it cannot be opened.
    explicit iff_reader(const std::string& path);
    // Indexes an in-memory copy of a file.
    iff_reader(const void* data, size_t size);
    iff_reader(const iff_reader&) = delete;
    iff_reader& operator=(const iff_reader&) = delete;

    bool is_valid() const { return valid_; }
    orvel::file& file() { return *file_; }
    const std::string& path() const { return path_; }

    // The first top-level chunk (an empty handle when the file holds none).
    iff_chunk first_chunk();
    // All indexed children of a chunk, in offset order.
    std::vector<iff_chunk> children(const iff_chunk& chunk) const;
    // The indexed children with that kind and id, in offset order.
    std::vector<iff_chunk> find_children(const iff_chunk& chunk, uint32_t kind, uint32_t id) const;
    // The one child with that kind and id; an empty handle when there are none or several.
    iff_chunk find_one(const iff_chunk& chunk, uint32_t kind, uint32_t id) const;
    // The first child with that kind and id, or an empty handle.
    iff_chunk find_first(const iff_chunk& chunk, uint32_t kind, uint32_t id) const;
    // The child that starts at a file position, indexing it first when it is not yet known;
    // an empty handle when no chunk fits there.
    iff_chunk child_at(const iff_chunk& chunk, uint32_t position);
    // Indexes the chunks inside the chunk's data from start bytes into the data to its end.
    void parse_children(const iff_chunk& chunk, uint32_t start);

    // The chunk's data bytes (data_length of them); null for an empty handle.
    const uint8_t* data(const iff_chunk& chunk) const;

    size_t node_count() const { return nodes_.size(); }

private:
    void build_index();
    iff_chunk handle(uint32_t node) const;
    // Indexes the chunk at position as a child of parent, inserted after `after` (0 = at the
    // front); returns the new node, 0 on failure.
    uint32_t parse(uint32_t parent, uint32_t position, uint32_t after);

    std::string path_;
    std::unique_ptr<orvel::file> file_;
    std::vector<iff_node> nodes_;
    bool valid_ = false;
};

} // namespace orvel
