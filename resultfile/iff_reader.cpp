/*
 * Builds a tree of the chunks in a file or memory block and answers lookups on it. Both
 * constructors open the data and index the top chunk, and parse descends from there through the
 * group chunks. Data chunks are not searched for inner chunks until child_at or parse_children
 * asks for it. Nodes live in one vector and refer to each other by index, where 0 is the root and
 * therefore also serves as "none". A chunk that does not fit, at any time, clears the valid flag
 * but leaves the nodes indexed so far.
 */
#include "resultfile/iff_reader.h"

namespace orvel {

namespace {

// Ids have exactly four characters, so the one for iff_cat needs its trailing space. Any id not
// listed is a data chunk.
uint32_t kind_of(uint32_t id)
{
    switch (id) {
    case read_u32("FORM"): return iff_form;
    case read_u32("LIST"): return iff_list;
    case read_u32("CAT "): return iff_cat;
    case read_u32("PROP"): return iff_prop;
    default: return iff_data;
    }
}

} // namespace

iff_reader::iff_reader(const std::string& path) : path_(path)
{
    try {
        file_ = std::make_unique<orvel::file>(path);
    } catch (const orvel::file::error& e) {
        throw file_error(e.errnum());
    }
    build_index();
}

iff_reader::iff_reader(const void* data, size_t size)
{
    try {
        file_ = std::make_unique<orvel::file>(data, size);
    } catch (const orvel::file::error& e) {
        throw file_error(e.errnum());
    }
    build_index();
}

void iff_reader::build_index()
{
    file_->seek(0);
    uint32_t length = file_->length();
    iff_node root;
    root.total_length = length;
    root.data_length = length;
    nodes_.push_back(root);
    // 12 bytes are the smallest group: 8 of header and 4 of type id. A shorter file keeps only the
    // root and stays invalid. The flag is set before parse, because parse clears it on failure.
    if (length >= 12) {
        valid_ = true;
        parse(0, 0, 0);
    }
}

iff_chunk iff_reader::handle(uint32_t node) const
{
    const iff_node& n = nodes_[node];
    iff_chunk h;
    h.kind = n.kind;
    h.id = n.id;
    h.total_length = n.total_length;
    h.offset = n.offset;
    h.data_length = n.data_length;
    h.data_offset = n.data_offset;
    h.reader = const_cast<iff_reader*>(this);
    h.node = node;
    return h;
}

iff_chunk iff_reader::first_chunk()
{
    uint32_t first = nodes_[0].first_child;
    return first ? handle(first) : iff_chunk{};
}

uint32_t iff_reader::parse(uint32_t parent, uint32_t position, uint32_t after)
{
    // A copy, not a reference: push_back and the recursion below can move the vector's storage.
    const iff_node p = nodes_[parent];
    if (p.depth >= max_depth) {
        valid_ = false;
        return 0;
    }
    // The header must lie in the parent's data.
    uint64_t parent_end = uint64_t(p.data_offset) + p.data_length;
    if (position < p.data_offset || uint64_t(position) + 8 > parent_end) {
        valid_ = false;
        return 0;
    }
    uint32_t head[3] = {0, 0, 0};
    // The read continues in the file from here, so the type id of a group can be fetched further
    // down without another seek.
    if (file_->seek(position) || read_u32_be(head, 2, *file_) != 2) {
        valid_ = false;
        return 0;
    }
    iff_node n;
    n.kind = kind_of(head[0]);
    n.id = head[0];
    uint32_t size = head[1];
    // Bounds on the true sizes, so that a size close to 2^32 cannot pass by wrapping.
    if (uint64_t(position) + uint64_t(size) + 8 > parent_end) {
        valid_ = false;
        return 0;
    }
    n.offset = position;
    n.total_length = size + 8;
    n.depth = p.depth + 1;
    if (n.kind != iff_data) {
        // A group must hold at least its type id.
        if (size < 4 || read_u32_be(&head[2], 1, *file_) != 1) {
            valid_ = false;
            return 0;
        }
        // A group is known by its type id, and its data starts after that id. A FORM at 0 with
        // size 20 has total length 28, data offset 12 and data length 16.
        n.id = head[2];
        n.data_offset = position + 12;
        n.data_length = size - 4;
    } else {
        n.data_offset = position + 8;
        n.data_length = size;
    }

    uint32_t index = static_cast<uint32_t>(nodes_.size());
    // Link into the parent's children after `after` (0 = at the front).
    if (after == 0) {
        n.next_sibling = nodes_[parent].first_child;
        nodes_[parent].first_child = index;
    } else {
        n.next_sibling = nodes_[after].next_sibling;
        nodes_[after].next_sibling = index;
    }
    if (n.next_sibling == 0) nodes_[parent].last_child = index;
    nodes_.push_back(n);

    if (n.kind != iff_data) {
        uint64_t end = uint64_t(n.data_offset) + n.data_length;
        uint64_t cursor = n.data_offset;
        uint32_t prev = 0;
        while (cursor < end) {
            uint32_t child = parse(index, static_cast<uint32_t>(cursor), prev);
            // A child that fails ends the search of this group, since the start of the next one is
            // unknown. The group itself and its earlier children stay indexed.
            if (child == 0) break;
            prev = child;
            cursor = uint64_t(nodes_[child].offset) + nodes_[child].total_length;
            // Chunks start at even positions. A child at 12 with size 5 ends at 25, so the next is
            // looked for at 26.
            cursor += cursor & 1;
        }
        nodes_[index].parsed_from = 0;
    }
    return index;
}

std::vector<iff_chunk> iff_reader::children(const iff_chunk& chunk) const
{
    std::vector<iff_chunk> out;
    if (chunk.reader != this) return out;
    for (uint32_t c = nodes_[chunk.node].first_child; c; c = nodes_[c].next_sibling) out.push_back(handle(c));
    return out;
}

std::vector<iff_chunk> iff_reader::find_children(const iff_chunk& chunk, uint32_t kind, uint32_t id) const
{
    std::vector<iff_chunk> out;
    if (chunk.reader != this) return out;
    for (uint32_t c = nodes_[chunk.node].first_child; c; c = nodes_[c].next_sibling)
        if (nodes_[c].kind == kind && nodes_[c].id == id) out.push_back(handle(c));
    return out;
}

// A second match gives up at once, so callers cannot take an arbitrary one of several duplicates.
iff_chunk iff_reader::find_one(const iff_chunk& chunk, uint32_t kind, uint32_t id) const
{
    if (chunk.reader != this) return {};
    uint32_t found = 0;
    for (uint32_t c = nodes_[chunk.node].first_child; c; c = nodes_[c].next_sibling) {
        if (nodes_[c].kind == kind && nodes_[c].id == id) {
            if (found) return {};
            found = c;
        }
    }
    return found ? handle(found) : iff_chunk{};
}

iff_chunk iff_reader::find_first(const iff_chunk& chunk, uint32_t kind, uint32_t id) const
{
    if (chunk.reader != this) return {};
    for (uint32_t c = nodes_[chunk.node].first_child; c; c = nodes_[c].next_sibling)
        if (nodes_[c].kind == kind && nodes_[c].id == id) return handle(c);
    return {};
}

iff_chunk iff_reader::child_at(const iff_chunk& chunk, uint32_t position)
{
    if (chunk.reader != this) return {};
    uint32_t prev = 0;
    for (uint32_t c = nodes_[chunk.node].first_child; c; c = nodes_[c].next_sibling) {
        if (nodes_[c].offset == position) return handle(c);
        // The list is in offset order, so no later child can match, and prev is the node after
        // which the new chunk must be linked to keep that order.
        if (nodes_[c].offset > position) break;
        prev = c;
    }
    uint32_t n = parse(chunk.node, position, prev);
    return n ? handle(n) : iff_chunk{};
}

void iff_reader::parse_children(const iff_chunk& chunk, uint32_t start)
{
    if (chunk.reader != this) return;
    uint32_t node = chunk.node;
    // An odd start is rounded up, so 5 becomes 6.
    start += start & 1;
    if (nodes_[node].parsed_from <= start) return; // already indexed from there on
    uint64_t end = uint64_t(nodes_[node].data_offset) + nodes_[node].data_length;
    uint64_t cursor = uint64_t(nodes_[node].data_offset) + start;
    // Walk the known children alongside the cursor, so that re-indexing costs one pass.
    uint32_t prev = 0;
    uint32_t known = nodes_[node].first_child;
    while (cursor < end) {
        while (known && nodes_[known].offset < cursor) {
            prev = known;
            known = nodes_[known].next_sibling;
        }
        uint32_t c;
        if (known && nodes_[known].offset == cursor) {
            c = known;
        } else {
            // parse may grow the node vector, so this loop holds indices and looks nodes up afresh
            // instead of keeping references.
            c = parse(node, static_cast<uint32_t>(cursor), prev);
            if (c == 0) break;
        }
        prev = c;
        known = nodes_[c].next_sibling;
        cursor = uint64_t(nodes_[c].offset) + nodes_[c].total_length;
        cursor += cursor & 1;
    }
    // Set even when a chunk failed and the loop stopped early, so the same range is not tried
    // again.
    nodes_[node].parsed_from = start;
}

const uint8_t* iff_reader::data(const iff_chunk& chunk) const
{
    if (chunk.reader != this) return nullptr;
    return file_->view(chunk.data_offset, chunk.data_length);
}

} // namespace orvel
