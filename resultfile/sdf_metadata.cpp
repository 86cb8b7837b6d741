/*
 * Turns metadata chunks into trees of values, and these into a flat table of numbered structure
 * records. The store selects the entry chunks and builds each tree at its first request, then
 * keeps it. The index fetches a tree when a record is first looked up and notes the names, the
 * record numbers of nested structures and pointers to sequences. The trees own those sequences, so
 * the store must outlive the index. Nested records get their numbers while their entry is being
 * built, so callers start at an entry and work inward.
 */
#include "resultfile/sdf_metadata.h"

#include "resultfile/sdf_reader_interface.h"

namespace orvel {

metadata_tree::metadata_tree(const iff_chunk& entry, bool swap) : swap_(swap)
{
    sdf_reader_metadata_value* v = build(entry);
    // The root stays null when the entry is a sequence or another plain value; ensure_built
    // indexes such an entry as empty.
    root_ = dynamic_cast<sdf_reader_metadata_structure*>(v);
}

sdf_reader_metadata_value* metadata_tree::build(const iff_chunk& chunk)
{
    // Recursion follows the chunk nesting, which the index bounds.
    if (chunk.kind == iff_form && chunk.id == read_u32("STRC")) {
        auto s = std::make_unique<sdf_reader_metadata_structure>(chunk);
        sdf_reader_metadata_structure* sp = s.get();
        // values_ takes ownership before the recursion, and the structures link to their members
        // by raw pointers that live as long as the tree.
        values_.push_back(std::move(s));
        std::vector<iff_chunk> kids = chunk.reader->children(chunk);
        if (kids.size() >= 2) {
            std::vector<std::string> names = sdf::read_string_table(kids[1]);
            std::map<std::string, iff_chunk> handles;
            // Names without a member chunk are dropped.
            for (size_t k = 0; k < names.size() && k + 2 < kids.size(); ++k) handles[names[k]] = kids[k + 2];
            for (const auto& [name, h] : handles) sp->members[name] = build(h);
        }
        return sp;
    }
    if (chunk.kind == iff_data && is_sequence_id(chunk.id)) {
        values_.push_back(std::make_unique<sdf_reader_metadata_sequence>(chunk, swap_));
        return values_.back().get();
    }
    values_.push_back(std::make_unique<sdf_reader_metadata_value>(chunk));
    return values_.back().get();
}

metadata_store::metadata_store(const iff_chunk& meta, bool swap) : meta_(meta), swap_(swap)
{
    if (!meta.empty()) {
        entries_ = meta.reader->children(meta);
        if (!entries_.empty()) entries_.erase(entries_.begin());
    }
    cache_.resize(entries_.size());
}

metadata_tree* metadata_store::tree(uint32_t i)
{
    if (i >= entries_.size()) return nullptr;
    if (!cache_[i]) cache_[i] = std::make_unique<metadata_tree>(entries_[i], swap_);
    return cache_[i].get();
}

// The extra record is the target of failed lookups: following it gives no names and no members.
// With a null store the entry count is 0, and ensure_built returns before it would use the store.
metadata_index::metadata_index(metadata_store* store)
    : store_(store), entry_count_(store ? store->entry_count() : 0), records_(size_t(entry_count_) + 1)
{
}

namespace {

// True when every member, at any depth, is a structure or a sequence.
bool indexable(const sdf_reader_metadata_structure* s)
{
    for (const auto& [name, v] : s->members) {
        if (auto* sub = dynamic_cast<const sdf_reader_metadata_structure*>(v)) {
            if (!indexable(sub)) return false;
        } else if (!dynamic_cast<const sdf_reader_metadata_sequence*>(v)) {
            return false;
        }
    }
    return true;
}

} // namespace

void metadata_index::ensure_built(uint32_t i)
{
    if (i >= records_.size() || records_[i].built) return;
    if (i >= entry_count_) return; // the "none" record and unbuilt nested ones stay empty
    metadata_tree* t = store_->tree(i);
    const sdf_reader_metadata_structure* root = t ? t->root() : nullptr;
    if (root) {
        // Check the whole entry first, so that a refused entry leaves the index unchanged.
        if (!indexable(root))
            throw sdf_reader_interface::sdf_reader_interface_error(4, "metadata member is neither a structure nor a sequence");
        index_structure(root, i);
    }
    records_[i].built = true; // an entry that is no structure indexes as an empty structure
}

// Records are addressed by number because emplace_back may move the vector; a reference to
// records_[r] would not survive the recursion. With 3 entries, record 3 means "none" and the first
// nested structure becomes record 4.
void metadata_index::index_structure(const sdf_reader_metadata_structure* s, uint32_t r)
{
    for (const auto& [name, v] : s->members) {
        if (auto* sub = dynamic_cast<const sdf_reader_metadata_structure*>(v)) {
            uint32_t b = static_cast<uint32_t>(records_.size());
            records_.emplace_back();
            index_structure(sub, b);
            records_[r].structures[name] = b;
        } else if (auto* seq = dynamic_cast<const sdf_reader_metadata_sequence*>(v)) {
            records_[r].sequences[name] = seq;
        }
    }
    records_[r].built = true;
}

void metadata_index::structure_names(uint32_t i, std::vector<std::string>& out)
{
    out.clear();
    ensure_built(i);
    if (i >= records_.size()) return;
    for (const auto& kv : records_[i].structures) out.push_back(kv.first);
}

uint32_t metadata_index::structure_index(uint32_t i, const std::string& name)
{
    ensure_built(i);
    if (i >= records_.size()) return entry_count_;
    auto it = records_[i].structures.find(name);
    return it == records_[i].structures.end() ? entry_count_ : it->second;
}

void metadata_index::sequence_names(uint32_t i, std::vector<std::string>& out)
{
    out.clear();
    ensure_built(i);
    if (i >= records_.size()) return;
    for (const auto& kv : records_[i].sequences) out.push_back(kv.first);
}

// Gives sdf_structure for a nested structure, the type code of its group for a sequence, and
// sdf_none for an unknown name or record.
int metadata_index::member_type(uint32_t i, const std::string& name)
{
    ensure_built(i);
    if (i >= records_.size()) return sdf_none;
    if (records_[i].structures.count(name)) return sdf_structure;
    auto it = records_[i].sequences.find(name);
    if (it == records_[i].sequences.end()) return sdf_none;
    return it->second->group().type_code();
}

const sdf_reader_metadata_sequence* metadata_index::sequence(uint32_t i, const std::string& name)
{
    ensure_built(i);
    if (i >= records_.size()) return nullptr;
    auto it = records_[i].sequences.find(name);
    return it == records_[i].sequences.end() ? nullptr : it->second;
}

} // namespace orvel
