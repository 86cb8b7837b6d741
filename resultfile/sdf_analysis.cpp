/*
 * Decodes one analysis from its indexed chunks and answers queries about its variables, sweeps,
 * points and named elements. The constructor reads most of it at once, while category totals,
 * category names and nested analyses are decoded on first request and then kept. Some const
 * queries fill these caches, so concurrent calls on one record need outside locking. Elements
 * share one flat numbering per sub-result, with currents first, then voltages, then the
 * description categories in file order; find_element and locate_element translate to and from it.
 * Counts stored in a chunk are checked against its length before they size a vector.
 */
#include "resultfile/sdf_analysis.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>

#include "resultfile/sdf_core.h"

namespace orvel {

namespace {

constexpr uint32_t id_TYPE = read_u32("TYPE");
constexpr uint32_t id_META = read_u32("META");
constexpr uint32_t id_DESC = read_u32("DESC");
constexpr uint32_t id_PRNT = read_u32("PRNT");
constexpr uint32_t id_SWEP = read_u32("SWEP");
constexpr uint32_t id_SWPI = read_u32("SWPI");
constexpr uint32_t id_SWPV = read_u32("SWPV");
constexpr uint32_t id_OFFS = read_u32("OFFS");
constexpr uint32_t id_SRLT = read_u32("SRLT");
constexpr uint32_t id_NBLS = read_u32("NBLS");
constexpr uint32_t id_SUXS = read_u32("SUXS");
constexpr uint32_t id_INIT = read_u32("INIT");
constexpr uint32_t id_ANLS = read_u32("ANLS");

// One big-endian u32 at the start of a chunk's data.
bool chunk_u32(const iff_chunk& c, uint32_t& out)
{
    // An empty handle has no reader, and a missing or short chunk returns false with out
    // untouched, so the caller's default value survives.
    const uint8_t* d = c.reader ? c.reader->data(c) : nullptr;
    if (!d || c.data_length < 4) return false;
    out = load_u32_be(d);
    return true;
}

// Unlike the 32-bit counts, which are always loaded as big-endian, doubles follow the file's byte
// order through swap.
bool chunk_f64(const iff_chunk& c, bool swap, double& out)
{
    const uint8_t* d = c.reader ? c.reader->data(c) : nullptr;
    if (!d || c.data_length < 8) return false;
    out = load_f64(d, swap);
    return true;
}

bool equal_nocase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Voltages and currents give null here, because their names come from the name lists of a
// sub-result and not from a description category.
const char* category_name(int c)
{
    switch (c) {
    case sdf_powers: return "POWR";
    case sdf_device_outputs: return "OUTS";
    case sdf_input_powers: return "PWRI";
    case sdf_noise_outputs: return "NOUT";
    case sdf_input_noise: return "IRNN";
    default: return nullptr;
    }
}

// Goes through the children once and picks them by id, in whatever order they appear. Unknown ids
// and groups are passed over, and a repeated chunk replaces what an earlier one set.
sdf_variable read_variable(const iff_chunk& entry, bool swap)
{
    (void)swap;
    sdf_variable v;
    iff_reader* r = entry.reader;
    for (const iff_chunk& c : r->children(entry)) {
        if (c.kind != iff_data) continue;
        const uint8_t* d = r->data(c);
        if (!d) continue;
        switch (c.id) {
        case read_u32("PNAM"): v.name = chunk_text(c); break;
        case read_u32("ORIG"): v.second_name = chunk_text(c); break;
        case read_u32("DFCN"): v.definition = chunk_text(c); break;
        case read_u32("DISP"): {
            v.spans.clear();
            v.display_text.clear();
            if (c.data_length < 4) break;
            uint32_t m = load_u32_be(d);
            // The count is followed by 12 bytes per span and then the text, so 2 spans need 28
            // bytes before the text starts. The sum is 64-bit, because a large count would wrap in
            // 32 bits and pass the test.
            uint64_t need = 4 + 12 * uint64_t(m);
            if (need > c.data_length) break;
            v.spans.resize(m);
            for (uint32_t k = 0; k < m; ++k) {
                v.spans[k].start = load_u32_be(d + 4 + 12 * size_t(k));
                v.spans[k].end = load_u32_be(d + 8 + 12 * size_t(k));
                v.spans[k].argument = load_u32_be(d + 12 + 12 * size_t(k));
            }
            v.display_text.assign(reinterpret_cast<const char*>(d + need), c.data_length - need);
            break;
        }
        case read_u32("EXPR"): v.expression.assign(d, d + c.data_length); break;
        case read_u32("DQNM"): v.dependencies = sdf::text_reader(c, swap, false).values(); break;
        case read_u32("QIDX"): {
            v.index_offsets.clear();
            v.index_pairs.clear();
            if (c.data_length < 4) break;
            uint32_t m = load_u32_be(d);
            // m lists need m + 1 offsets, followed by pairs of 8 bytes. With m = 2 the table ends
            // at byte 16, and a chunk of 40 bytes then holds 3 pairs; offsets {0, 1, 3} give the
            // first list one pair and the second two.
            uint64_t table = 4 + 4 * (uint64_t(m) + 1);
            if (table > c.data_length) break;
            uint64_t pairs = (c.data_length - table) / 8;
            std::vector<uint32_t> offsets(size_t(m) + 1);
            for (uint32_t k = 0; k <= m; ++k) {
                offsets[k] = load_u32_be(d + 4 + 4 * size_t(k));
                // Offsets must run forward and stay within the pairs that the chunk holds.
                if (offsets[k] > pairs || (k > 0 && offsets[k] < offsets[k - 1])) {
                    // An empty vector marks the failure: this break leaves only the inner loop,
                    // and the test after it leaves the case. A valid table has at least one
                    // offset, so the two cannot be confused.
                    offsets.clear();
                    break;
                }
            }
            if (offsets.empty()) break;
            v.index_offsets = std::move(offsets);
            v.index_pairs.resize(pairs);
            for (uint64_t p = 0; p < pairs; ++p)
                v.index_pairs[p] = {load_u32_be(d + table + 8 * p), load_u32_be(d + table + 8 * p + 4)};
            break;
        }
        default: break;
        }
    }
    return v;
}

// Chunks looked up with find_one count as missing when they appear twice, while for start and stop
// the first one is taken.
sdf_sweep read_sweep(const iff_chunk& entry, bool swap)
{
    sdf_sweep s;
    iff_reader* r = entry.reader;
    s.type = chunk_text(r->find_one(entry, iff_data, id_TYPE));
    s.device = chunk_text(r->find_one(entry, iff_data, read_u32("DEV ")));
    s.parameter = chunk_text(r->find_one(entry, iff_data, read_u32("PARM")));
    // A missing start or stop reads as 0.
    chunk_f64(r->find_first(entry, iff_data, read_u32("STRT")), swap, s.start);
    chunk_f64(r->find_first(entry, iff_data, read_u32("STOP")), swap, s.stop);
    chunk_f64(r->find_one(entry, iff_data, read_u32("STEP")), swap, s.step);
    iff_chunk rnge = r->find_one(entry, iff_data, read_u32("RNGE"));
    const uint8_t* d = r->data(rnge);
    if (d && rnge.data_length >= 4) {
        uint32_t n = load_u32_be(d);
        // A count that the chunk cannot hold leaves the value list empty instead of cutting it
        // short.
        if (4 + 8 * uint64_t(n) <= rnge.data_length) {
            s.values.resize(n);
            for (uint32_t k = 0; k < n; ++k) s.values[k] = load_f64(d + 4 + 8 * size_t(k), swap);
        }
    }
    return s;
}

} // namespace

// Keeps the reader and the metadata store as pointers, so both must outlive the record. The sweeps
// must be read before the swept values, since the number of sweeps is the row width of that table.
// A chunk that is missing leaves its member at the default.
SdfAnalysisRecord::SdfAnalysisRecord(const iff_chunk& analysis, metadata_store* metadata, bool swap)
    : chunk_(analysis), index_(analysis.reader), metadata_store_(metadata), swap_(swap)
{
    if (!index_) return;
    iff_reader& r = *index_;

    // 1, 2: type and metadata index.
    type_ = chunk_text(r.find_one(analysis, iff_data, id_TYPE));
    chunk_u32(r.find_one(analysis, iff_data, id_META), metadata_);

    // 3: element categories.
    iff_chunk desc = r.find_one(analysis, iff_cat, id_DESC);
    // A missing chunk comes back as an empty handle, which has no children, so the loops over
    // entries need no test of their own.
    for (const iff_chunk& entry : r.children(desc)) {
        sdf_category_entry e;
        std::vector<iff_chunk> kids = r.children(entry);
        if (!kids.empty()) {
            std::string name = chunk_text(kids[0]);
            // The name ends at its first zero byte, as any padding left in it would make the
            // comparison in category_named fail.
            size_t z = name.find('\0');
            if (z != std::string::npos) name.resize(z);
            e.name = std::move(name);
            // The first child is the name and the rest are kept as handles only; their contents
            // are decoded when a query first needs them.
            e.sublists.assign(kids.begin() + 1, kids.end());
        }
        categories_.push_back(std::move(e));
    }

    // 4: variables.
    iff_chunk prnt = r.find_one(analysis, iff_cat, id_PRNT);
    for (const iff_chunk& entry : r.children(prnt)) variables_.push_back(read_variable(entry, swap_));

    // 5: sweeps.
    iff_chunk swep = r.find_one(analysis, iff_cat, id_SWEP);
    for (const iff_chunk& entry : r.children(swep)) sweeps_.push_back(read_sweep(entry, swap_));

    // 6: strides.
    iff_chunk swpi = r.find_one(analysis, iff_data, id_SWPI);
    if (const uint8_t* d = r.data(swpi)) {
        // Bytes that do not fill a whole stride are dropped: 14 bytes give 3 strides.
        strides_.resize(swpi.data_length / 4);
        for (size_t k = 0; k < strides_.size(); ++k) strides_[k] = load_u32_be(d + 4 * k);
    }

    // 7: swept values. The point count is held to the rows the table stores.
    iff_chunk swpv = r.find_one(analysis, iff_data, id_SWPV);
    if (!swpv.empty()) {
        const uint8_t* d = r.data(swpv);
        if (swpv.data_length == 0) {
            // A chunk that is present but empty stands for one point without swept values.
            points_ = 1;
        } else if (d && swpv.data_length >= 8) {
            uint32_t p = load_u32_be(d + 4);
            uint64_t s = sweeps_.size();
            uint64_t stored = (swpv.data_length - 8) / 8;
            if (s == 0) {
                // Without sweeps there are no columns to tell points apart, so at most one point
                // is kept. This branch also keeps the division below from dividing by zero.
                points_ = std::min<uint32_t>(p, 1);
            } else {
                // With 2 sweeps, 10 announced points and 136 bytes, (136 - 8) / 8 = 16 values are
                // stored, so only 16 / 2 = 8 points are kept.
                points_ = static_cast<uint32_t>(std::min<uint64_t>(p, stored / s));
                table_.resize(size_t(points_) * s);
                for (size_t k = 0; k < table_.size(); ++k) table_[k] = load_f64(d + 8 + 8 * k, swap_);
            }
        }
    }

    // 8: OFFS.
    iff_chunk offs = r.find_first(analysis, iff_data, id_OFFS);
    if (const uint8_t* d = r.data(offs); d && offs.data_length >= 4) {
        uint32_t n = load_u32_be(d);
        if (4 + 4 * uint64_t(n) <= offs.data_length) {
            offs_.resize(n);
            for (uint32_t k = 0; k < n; ++k) offs_[k] = load_u32_be(d + 4 + 4 * size_t(k));
        }
    }

    // 9: sub-results.
    iff_chunk srlt = r.find_one(analysis, iff_list, id_SRLT);
    if (!srlt.empty()) {
        // The name lists in the PROP chunk are shared defaults. They serve the sub-results whose
        // own form brings no name list.
        iff_chunk prop = r.find_first(srlt, iff_prop, id_SRLT);
        if (!prop.empty()) {
            iff_chunk nbls = r.find_first(prop, iff_data, id_NBLS);
            if (!nbls.empty()) defaults_ = read_name_lists(nbls);
        }
        for (const iff_chunk& form : r.find_children(srlt, iff_form, id_SRLT)) {
            sdf_sub_result sub;
            sub.chunk = form;
            iff_chunk nbls = r.find_first(form, iff_data, id_NBLS);
            if (!nbls.empty()) {
                sub.names = read_name_lists(nbls);
                sub.has_own_names = true;
            }
            iff_chunk suxs = r.find_first(form, iff_data, id_SUXS);
            // An absent or empty chunk keeps the flag's default; otherwise any nonzero first byte
            // sets it.
            if (const uint8_t* d = r.data(suxs); d && suxs.data_length >= 1) sub.flag = d[0] != 0;
            chunk_u32(r.find_one(form, iff_data, id_META), sub.metadata);
            iff_chunk init = r.find_one(form, iff_data, id_INIT);
            if (!init.empty()) {
                // The INIT chunk is a data chunk, so the reader did not look inside it when it
                // built its index. Without this call children would find nothing.
                r.parse_children(init, 0);
                std::vector<iff_chunk> inner = r.children(init);
                // Only a leading ANLS form counts as the initial analysis. Its handle is stored
                // here, and the record is built later by initial_analysis.
                if (!inner.empty() && inner[0].kind == iff_form && inner[0].id == id_ANLS) {
                    sub.initial = inner[0];
                    sub.has_initial = true;
                }
            }
            subs_.push_back(std::move(sub));
        }
    }
}

SdfAnalysisRecord::~SdfAnalysisRecord() = default;

// The chunk holds two counts, currents then voltages, and at byte 8 an inner chunk with the names
// in the same order. child_at indexes that inner chunk on demand.
sdf_name_lists SdfAnalysisRecord::read_name_lists(const iff_chunk& nbls)
{
    sdf_name_lists lists;
    iff_reader* r = nbls.reader;
    const uint8_t* d = r->data(nbls);
    if (!d || nbls.data_length < 8) return lists;
    uint32_t c = load_u32_be(d);
    uint32_t v = load_u32_be(d + 4);
    iff_chunk table = r->child_at(nbls, nbls.data_offset + 8);
    if (table.empty()) return lists;
    std::vector<std::string> names = sdf::read_string_table(table);
    // A table with fewer names than announced gives the names it holds.
    size_t nc = std::min<size_t>(c, names.size());
    // The currents are served first. Counts of 2 and 5 with only 4 names give 2 currents and 2
    // voltages.
    size_t nv = std::min<size_t>(v, names.size() - nc);
    lists.currents.assign(names.begin(), names.begin() + nc);
    lists.voltages.assign(names.begin() + nc, names.begin() + nc + nv);
    return lists;
}

// Null means that the sub-result does not exist; one without names of its own gets the defaults,
// which may be empty. The pointer refers into this record and must not outlive it.
const sdf_name_lists* SdfAnalysisRecord::name_lists(uint32_t s) const
{
    if (s >= subs_.size()) return nullptr;
    return subs_[s].has_own_names ? &subs_[s].names : &defaults_;
}

SdfAnalysisRecord* SdfAnalysisRecord::initial_analysis(uint32_t s)
{
    if (s >= subs_.size() || !subs_[s].has_initial) return nullptr;
    sdf_sub_result& sub = subs_[s];
    // Built once and owned by the sub-result, so repeated calls return the same record. The
    // constructor does not call this method, so a chain of nested analyses is decoded one level
    // per request.
    if (!sub.nested) sub.nested = std::make_unique<SdfAnalysisRecord>(sub.initial, metadata_store_, swap_);
    return sub.nested.get();
}

const sdf_category_entry* SdfAnalysisRecord::category_named(const char* name) const
{
    // The first entry with the name wins when several share it.
    for (const sdf_category_entry& e : categories_)
        if (e.name == name) return &e;
    return nullptr;
}

uint32_t SdfAnalysisRecord::sublist_total(const sdf_category_entry& e) const
{
    if (e.sublists.empty()) return 0;
    // Only the first sublist is counted. The total is cached because offsets add up these totals
    // again and again.
    if (!e.total) e.total = sequence_group(e.sublists[0], swap_, true).total();
    return *e.total;
}

uint32_t SdfAnalysisRecord::category_size(uint32_t s, int c) const
{
    // The "DESC" categories belong to the analysis; only voltages and currents need a sub-result.
    const sdf_name_lists* nl = name_lists(s);
    switch (c) {
    case sdf_voltages: return nl ? static_cast<uint32_t>(nl->voltages.size()) : 0;
    case sdf_currents: return nl ? static_cast<uint32_t>(nl->currents.size()) : 0;
    case sdf_powers:
    case sdf_device_outputs:
    case sdf_input_powers: {
        const sdf_category_entry* e = category_named(category_name(c));
        if (!e) return 0;
        if (e->sublists.empty()) {
            std::cerr << "Index out of range" << std::endl;
            return 0;
        }
        return sublist_total(*e);
    }
    // The noise categories report size 0, which makes locate_element pass over them.
    default: return 0;
    }
}

uint32_t SdfAnalysisRecord::category_offset(uint32_t s, int c) const
{
    const sdf_name_lists* nl = name_lists(s);
    if (!nl) return 0;
    uint64_t cur = nl->currents.size();
    uint64_t cv = cur + nl->voltages.size();
    switch (c) {
    case sdf_currents: return 0;
    case sdf_voltages: return static_cast<uint32_t>(cur);
    case sdf_powers:
    case sdf_device_outputs:
    case sdf_input_powers: {
        const char* name = category_name(c);
        // With 2 currents, 3 voltages and description entries of 4 and 6 elements, the currents
        // start at 0, the voltages at 2 and the two entries at 5 and 9. Every entry before the
        // wanted one counts, including entries that have no category number.
        uint64_t off = cv;
        for (const sdf_category_entry& e : categories_) {
            if (e.name == name) break;
            off += sublist_total(e);
        }
        // The sum is kept in 64 bits and held to the largest 32-bit value, so an excessive total
        // cannot wrap round to a small offset.
        return static_cast<uint32_t>(std::min<uint64_t>(off, UINT32_MAX));
    }
    default:
        std::cerr << "sdf_reader_interface::get_category_offset(): " << "Unknown element type." << std::endl;
        return static_cast<uint32_t>(cv);
    }
}

// The output is cleared first, so an unknown category, a missing sub-result or a missing entry
// gives an empty list.
void SdfAnalysisRecord::category_names(uint32_t s, int c, std::vector<std::string>& out) const
{
    out.clear();
    const sdf_name_lists* nl = name_lists(s);
    if (c == sdf_voltages || c == sdf_currents) {
        if (nl) out = c == sdf_voltages ? nl->voltages : nl->currents;
        return;
    }
    const char* name = category_name(c);
    if (!name) return;
    if (const std::vector<std::string>* names = desc_names(name)) out = *names;
}

const std::vector<std::string>* SdfAnalysisRecord::desc_names(const char* name) const
{
    const sdf_category_entry* e = category_named(name);
    if (!e || e->sublists.empty()) return nullptr;
    if (!e->names) {
        sequence_group g(e->sublists[0], swap_, false);
        auto* t = g.first<std::string>();
        // A sublist without strings is cached as an empty list, so it is not decoded again. Null
        // is returned only when the entry or its sublist is missing.
        e->names = t ? t->values() : std::vector<std::string>();
    }
    return &*e->names;
}

bool SdfAnalysisRecord::find_element(uint32_t s, int c, const std::string& name, uint32_t& position) const
{
    const sdf_name_lists* nl = name_lists(s);
    if (!nl) return false;
    const std::vector<std::string>* names = nullptr;
    if (c == sdf_voltages)
        names = &nl->voltages;
    else if (c == sdf_currents)
        names = &nl->currents;
    else if (const char* cn = category_name(c))
        names = desc_names(cn);
    if (!names || names->empty()) return false;
    for (size_t i = 0; i < names->size(); ++i) {
        // Names are compared without regard to case, and the first match wins. position is written
        // only on success.
        if (equal_nocase((*names)[i], name)) {
            uint32_t offset = category_offset(s, c);
            uint64_t p = uint64_t(offset) + i;
            if (p > UINT32_MAX) return false;
            position = static_cast<uint32_t>(p);
            return true;
        }
    }
    return false;
}

bool SdfAnalysisRecord::locate_element(uint32_t s, uint32_t index, int& category, uint32_t& in_category) const
{
    if (!name_lists(s)) return false;
    for (int c = 0; c <= sdf_input_noise; ++c) {
        uint32_t size = category_size(s, c);
        if (size == 0) continue;
        uint32_t off = category_offset(s, c);
        // The reverse of find_element. With 2 currents and 3 voltages, index 4 lies in the voltage
        // range 2 to 4 and gives index 2 within it. The end is computed in 64 bits, so a range
        // near the 32-bit limit does not wrap.
        if (off <= index && uint64_t(index) < uint64_t(off) + size) {
            category = c;
            in_category = index - off;
            return true;
        }
    }
    return false;
}

void SdfAnalysisRecord::noise_components(std::vector<std::string>& components, std::vector<std::string>& topologies) const
{
    components.clear();
    topologies.clear();
    const sdf_category_entry* e = category_named("SXXD");
    // The two sublists run in parallel, components then topologies, so an entry with any other
    // number of sublists is not used at all.
    if (!e || e->sublists.size() != 2) return;
    sequence_group g0(e->sublists[0], swap_, false);
    sequence_group g1(e->sublists[1], swap_, false);
    if (auto* t = g0.first<std::string>()) components = t->values();
    if (auto* t = g1.first<std::string>()) topologies = t->values();
}

void SdfAnalysisRecord::noise_contributors(std::vector<int32_t>& devices, std::vector<std::string>& names) const
{
    devices.clear();
    names.clear();
    const sdf_category_entry* e = category_named("SXXI");
    if (!e || e->sublists.size() != 2) return;
    sequence_group g0(e->sublists[0], swap_, false);
    sequence_group g1(e->sublists[1], swap_, false);
    // Each list is filled only if its sublist holds that type. The lengths are not compared here,
    // so callers must check them before pairing the entries.
    if (auto* t = g0.first<int32_t>()) devices = t->values();
    if (auto* t = g1.first<std::string>()) names = t->values();
}

void SdfAnalysisRecord::point_values(uint32_t i, std::vector<double>& out) const
{
    out.clear();
    size_t s = sweeps_.size();
    if (i >= points_ || table_.empty()) return;
    // Rows are stored one after another with one value per sweep: for 2 sweeps, point 3 is made of
    // elements 6 and 7.
    out.assign(table_.begin() + size_t(i) * s, table_.begin() + size_t(i + 1) * s);
}

void SdfAnalysisRecord::swept_values(std::vector<double>& out, uint32_t first_column, uint32_t end_column,
                                     uint32_t first_row, uint32_t end_row) const
{
    out.clear();
    size_t s = sweeps_.size();
    if (table_.empty() || first_column >= end_column || first_row >= end_row) return;
    // Both ranges exclude their end. A range that leaves the table gives an empty result and is
    // not clipped. Values come out row by row.
    if (end_column > s || end_row > points_) return;
    out.reserve(size_t(end_column - first_column) * (end_row - first_row));
    for (uint32_t row = first_row; row < end_row; ++row)
        for (uint32_t col = first_column; col < end_column; ++col) out.push_back(table_[size_t(row) * s + col]);
}

// Has two ways to select. With strides, the sweep values are tested and point indices computed
// from them; without strides, each stored row is tested against the bounds. Bounds are inclusive
// in both.
void SdfAnalysisRecord::select_points(std::vector<uint32_t>& out, const std::vector<double>& lower,
                                      const std::vector<double>& upper) const
{
    out.clear();
    size_t s = sweeps_.size();
    if (!strides_.empty()) {
        // Grid mode: per sweep the indices of its values within the bounds.
        std::vector<std::vector<uint32_t>> lists(s);
        uint64_t combinations = 1;
        for (size_t k = 0; k < s; ++k) {
            uint32_t stride = k < strides_.size() ? strides_[k] : 0;
            if (stride == 0) {
                // A stride of 0 adds nothing to the point index, so one placeholder entry is
                // enough. The bounds for this sweep are not applied.
                lists[k].push_back(0);
            } else {
                const std::vector<double>& vals = sweeps_[k].values;
                for (size_t j = 0; j < vals.size(); ++j) {
                    bool ok = (k >= lower.size() || lower[k] <= vals[j]) && (k >= upper.size() || vals[j] <= upper[k]);
                    if (ok) lists[k].push_back(static_cast<uint32_t>(j));
                }
            }
            combinations *= lists[k].size();
            // One sweep without a value inside its bounds leaves no combination at all.
            if (combinations == 0) return;
            // A selection of the grid holds at most the analysis's points; more combinations
            // mean the sweeps are not a grid of this file's points. Without a point count,
            // every point needs at least one double of the file.
            uint64_t limit = points_ > 0 ? points_ : (index_ ? index_->file().length() / 8 : 0);
            // Tested after each sweep, so the product is back under the limit before the next
            // multiplication and cannot overflow, and nothing large is reserved.
            if (combinations > std::max<uint64_t>(limit, 1)) return;
        }
        out.reserve(combinations);
        std::vector<size_t> at(s, 0);
        for (uint64_t n = 0; n < combinations; ++n) {
            uint64_t flat = 0;
            // Strides {1, 3} with selected indices {0, 2} and {1} give 0 * 1 + 1 * 3 = 3 and then
            // 2 * 1 + 1 * 3 = 5.
            for (size_t k = 0; k < s; ++k) flat += uint64_t(lists[k][at[k]]) * (k < strides_.size() ? strides_[k] : 0);
            out.push_back(static_cast<uint32_t>(flat));
            for (size_t k = 0; k < s; ++k) { // first sweep fastest
                // Works like an odometer: a position that still has values ends the step, one that
                // has run out returns to 0 and carries into the next sweep.
                if (++at[k] < lists[k].size()) break;
                at[k] = 0;
            }
        }
        return;
    }
    // Table mode: bounds beyond the stored values are not tested.
    size_t row = table_.empty() ? 0 : s;
    size_t n = std::min(lower.size(), row);
    size_t m = std::min(upper.size(), row);
    for (uint32_t p = 0; p < points_; ++p) {
        const double* v = table_.empty() ? nullptr : table_.data() + size_t(p) * s;
        bool pass = true;
        // A stored NaN fails the comparison, so such a point is left out wherever a bound applies
        // to it.
        for (size_t j = 0; j < n && pass; ++j) pass = v[j] >= lower[j];
        for (size_t j = 0; j < m && pass; ++j) pass = v[j] <= upper[j];
        if (pass) out.push_back(p);
    }
}

std::string SdfAnalysisRecord::display(uint32_t i, const std::vector<std::string>& arguments) const
{
    std::string out;
    if (i >= variables_.size()) return out;
    const sdf_variable& v = variables_[i];
    size_t pos = 0;
    // Each span is replaced by its argument and the text before it is copied. For the text "a to
    // b" with spans 0 to 1 and 5 to 6 and arguments "x" and "y", the result is "x to y".
    for (const sdf_display_span& sp : v.spans) {
        // Spans that leave the text are skipped; a missing argument reads as empty.
        if (sp.start > v.display_text.size() || sp.end > v.display_text.size()) continue;
        if (pos < sp.start) out.append(v.display_text, pos, sp.start - pos);
        if (sp.argument < arguments.size()) out += arguments[sp.argument];
        // The position only moves forward, so a span that overlaps an earlier one does not cause
        // text to be copied twice.
        if (pos < sp.end) pos = sp.end;
    }
    return out;
}

} // namespace orvel
