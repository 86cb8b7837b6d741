// The reader object behind sdf_reader_interface and the factory that opens one.
#include "resultfile/sdf_readerX.h"

#include <iostream>
#include <new>

#include "resultfile/sdf_analysis.h"

namespace orvel {

sdf_reader_interface::sdf_reader_interface_error::sdf_reader_interface_error(int code, std::string message)
    : code_(code), message_(std::move(message))
{
    // A message passed in is kept; an empty one is replaced by the text for the code. Code 4 has
    // no text of its own and takes the default.
    if (message_.empty()) {
        switch (code) {
        case 1: message_ = "the result file cannot be opened"; break;
        case 2: message_ = "the result file is malformed"; break;
        case 3: message_ = "the result file has an incompatible version"; break;
        default: message_ = "result file reader error"; break;
        }
    }
}

// metadata_ is built from a pointer into *core_, so core_ must be declared before it in the class:
// members are initialised in declaration order, whatever the order written here. The core must
// also stay in place while the index is used.
sdf_readerX::sdf_readerX(std::unique_ptr<sdf_reader> core) : core_(std::move(core)), metadata_(&core_->metadata())
{
    // This count doubles as the "none" answer of the metadata getters, matching the index's empty
    // record.
    metadata_count_ = core_->metadata().entry_count();
}

sdf_readerX::~sdf_readerX() = default;

const sdf_name_lists* sdf_readerX::names(uint32_t s) const
{
    return current_ ? current_->name_lists(s) : nullptr;
}

std::string sdf_readerX::get_current_analysis_type()
{
    return current_ ? current_->type() : std::string();
}

// The selection is replaced even when the core returns null; the accessors then answer as if
// nothing were selected. The stack of entered analyses is not touched.
const SdfAnalysisRecord* sdf_readerX::select_analysis(uint32_t i)
{
    current_ = core_->analysis(i);
    return current_;
}

// The old selection is pushed even when there is no initial analysis to enter, so each call needs
// its own leave_initial_analysis(), also after a null result.
const SdfAnalysisRecord* sdf_readerX::enter_initial_analysis(uint32_t s)
{
    stack_.push_back(current_);
    current_ = current_ ? current_->initial_analysis(s) : nullptr;
    return current_;
}

// Returns the depth that remains. After two enters the calls give 1 and then 0; a further call
// also gives 0 but leaves the selection as it is.
uint32_t sdf_readerX::leave_initial_analysis()
{
    if (stack_.empty()) return 0;
    current_ = stack_.back();
    stack_.pop_back();
    return static_cast<uint32_t>(stack_.size());
}

bool sdf_readerX::has_initial_analysis(uint32_t s)
{
    return current_ && current_->has_initial_analysis(s);
}

// Variables.

const sdf_variable* sdf_readerX::variable(uint32_t i) const
{
    // The common guard of the variable getters: null covers both a missing selection and an index
    // past the end, and the getters turn it into an empty value.
    if (!current_ || i >= current_->variables().size()) return nullptr;
    return &current_->variables()[i];
}

uint32_t sdf_readerX::get_variable_count()
{
    return current_ ? static_cast<uint32_t>(current_->variables().size()) : 0;
}

std::string sdf_readerX::get_variable_name(uint32_t i)
{
    const sdf_variable* v = variable(i);
    return v ? v->name : std::string();
}

std::string sdf_readerX::get_variable_second_name(uint32_t i)
{
    const sdf_variable* v = variable(i);
    return v ? v->second_name : std::string();
}

std::string sdf_readerX::get_variable_definition(uint32_t i)
{
    const sdf_variable* v = variable(i);
    return v ? v->definition : std::string();
}

std::string sdf_readerX::get_variable_display(uint32_t i, const std::vector<std::string>& arguments)
{
    return current_ ? current_->display(i, arguments) : std::string();
}

std::string sdf_readerX::get_variable_display_text(uint32_t i)
{
    const sdf_variable* v = variable(i);
    return v ? v->display_text : std::string();
}

void sdf_readerX::get_variable_display_spans(uint32_t i, std::vector<sdf_display_span>& out)
{
    out.clear();
    if (const sdf_variable* v = variable(i)) out = v->spans;
}

uint32_t sdf_readerX::get_variable_index_list_count(uint32_t i)
{
    const sdf_variable* v = variable(i);
    return v ? v->index_list_count() : 0;
}

std::string sdf_readerX::get_variable_dependency_name(uint32_t i, uint32_t j)
{
    const sdf_variable* v = variable(i);
    return v && j < v->dependencies.size() ? v->dependencies[j] : std::string();
}

uint32_t sdf_readerX::get_variable_index_pair_count(uint32_t i, uint32_t k)
{
    const sdf_variable* v = variable(i);
    if (!v || k >= v->index_list_count()) return 0;
    // index_offsets holds running totals, one more than there are lists. With offsets {0, 2, 5},
    // list 1 has 5 - 2 = 3 pairs, and its pair 1 is index_pairs[2 + 1].
    return v->index_offsets[k + 1] - v->index_offsets[k];
}

std::pair<uint32_t, uint32_t> sdf_readerX::get_variable_index_pair(uint32_t i, uint32_t k, uint32_t n)
{
    const sdf_variable* v = variable(i);
    if (!v || k >= v->index_list_count()) return {0, 0};
    // A stored pair may also be {0, 0}, so this answer does not prove that n was out of range;
    // callers should take their limit from get_variable_index_pair_count().
    if (n >= v->index_offsets[k + 1] - v->index_offsets[k]) return {0, 0};
    return v->index_pairs[v->index_offsets[k] + n];
}

double sdf_readerX::evaluate_variable(uint32_t i, const std::vector<double>& values)
{
    // Throws where the other variable getters return an empty value, because a returned number
    // could be mistaken for a result.
    if (!current_ || i >= current_->variables().size())
        throw sdf_reader_interface_error(4, "variable index out of range");
    return current_->evaluate_variable(i, values);
}

// Sweeps and points.

const sdf_sweep* sdf_readerX::sweep(uint32_t i) const
{
    // Plays the same part for sweeps as variable() does for variables.
    if (!current_ || i >= current_->sweeps().size()) return nullptr;
    return &current_->sweeps()[i];
}

uint32_t sdf_readerX::get_sweep_count()
{
    return current_ ? static_cast<uint32_t>(current_->sweeps().size()) : 0;
}

std::string sdf_readerX::get_sweep_type(uint32_t i)
{
    const sdf_sweep* w = sweep(i);
    if (!w) return {};
    // Trims a copy, so the stored type keeps its padding. Leading blanks stay, and a type made of
    // blanks alone becomes empty.
    std::string t = w->type;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) t.pop_back();
    return t;
}

std::string sdf_readerX::get_sweep_device(uint32_t i)
{
    const sdf_sweep* w = sweep(i);
    return w ? w->device : std::string();
}

std::string sdf_readerX::get_sweep_parameter(uint32_t i)
{
    const sdf_sweep* w = sweep(i);
    return w ? w->parameter : std::string();
}

double sdf_readerX::get_sweep_start(uint32_t i)
{
    const sdf_sweep* w = sweep(i);
    // 0.0 also stands for a missing sweep, so callers should compare the index with
    // get_sweep_count() to tell it from a stored zero.
    return w ? w->start : 0.0;
}

double sdf_readerX::get_sweep_stop(uint32_t i)
{
    const sdf_sweep* w = sweep(i);
    return w ? w->stop : 0.0;
}

double sdf_readerX::get_sweep_step(uint32_t i)
{
    const sdf_sweep* w = sweep(i);
    return w ? w->step : 0.0;
}

void sdf_readerX::get_sweep_values(std::vector<double>& out, uint32_t i)
{
    // Cleared before the lookup, so that a missing sweep does not leave values of an earlier call
    // in out. The other getters that fill a vector by category, point or name list follow the same
    // rule.
    out.clear();
    if (const sdf_sweep* w = sweep(i)) out = w->values;
}

void sdf_readerX::get_swept_values(std::vector<double>& destination, uint32_t first_column, uint32_t end_column,
                                   uint32_t first_row, uint32_t end_row)
{
    destination.clear();
    if (current_) current_->swept_values(destination, first_column, end_column, first_row, end_row);
}

uint32_t sdf_readerX::get_point_count()
{
    return current_ ? current_->point_count() : 0;
}

void sdf_readerX::get_point_values(uint32_t i, std::vector<double>& out)
{
    out.clear();
    if (current_) current_->point_values(i, out);
}

void sdf_readerX::select_points(std::vector<uint32_t>& out, const std::vector<double>& lower, const std::vector<double>& upper)
{
    out.clear();
    if (current_) current_->select_points(out, lower, upper);
}

// Names.

void sdf_readerX::get_voltage_names(uint32_t s, std::vector<std::string>& out)
{
    out.clear();
    if (const sdf_name_lists* nl = names(s)) out = nl->voltages;
}

void sdf_readerX::get_current_names(uint32_t s, std::vector<std::string>& out)
{
    out.clear();
    if (const sdf_name_lists* nl = names(s)) out = nl->currents;
}

void sdf_readerX::get_default_voltage_names(std::vector<std::string>& out)
{
    out.clear();
    // These names belong to the analysis itself, so no sub-result number is needed.
    if (current_) out = current_->default_names().voltages;
}

void sdf_readerX::get_default_current_names(std::vector<std::string>& out)
{
    out.clear();
    if (current_) out = current_->default_names().currents;
}

// The getters without a sub-result parameter read sub-result 0; for another one, call
// get_category_names() directly.
void sdf_readerX::get_power_names(std::vector<std::string>& out) { get_category_names(0, sdf_powers, out); }
void sdf_readerX::get_input_power_names(std::vector<std::string>& out) { get_category_names(0, sdf_input_powers, out); }
void sdf_readerX::get_output_names(std::vector<std::string>& out) { get_category_names(0, sdf_device_outputs, out); }
void sdf_readerX::get_noise_output_names(std::vector<std::string>& out) { get_category_names(0, sdf_noise_outputs, out); }
void sdf_readerX::get_input_noise_names(std::vector<std::string>& out) { get_category_names(0, sdf_input_noise, out); }

void sdf_readerX::get_noise_components(std::vector<std::string>& components, std::vector<std::string>& topologies)
{
    components.clear();
    topologies.clear();
    if (current_) current_->noise_components(components, topologies);
}

void sdf_readerX::get_noise_contributors(std::vector<int32_t>& devices, std::vector<std::string>& names)
{
    devices.clear();
    names.clear();
    if (current_) current_->noise_contributors(devices, names);
}

bool sdf_readerX::get_sub_result_flag(uint32_t s)
{
    // False can mean a cleared flag or that no analysis is selected.
    return current_ && current_->sub_result_flag(s);
}

// Matrices.

sdf_matrix_entry* sdf_readerX::matrix(uint32_t s, uint32_t m)
{
    // A non-null entry implies that an analysis is selected, which read_whole() and read_nd() rely
    // on when they use current_ without a test. The entry stays in the analysis record and must
    // not be freed.
    return current_ ? current_->matrix(s, m) : nullptr;
}

uint32_t sdf_readerX::matrix_count(uint32_t s)
{
    return current_ ? current_->matrix_count(s) : 0;
}

void sdf_readerX::matrix_dims(std::vector<uint32_t>& out, uint32_t s, uint32_t m)
{
    out.clear();
    sdf_matrix_entry* e = matrix(s, m);
    // An entry whose header failed its checks gives no dimensions, the same as a missing matrix.
    if (e && e->header.valid) out = e->header.sizes;
}

// Gives the buffer size in bytes that a slice with these counts needs: {10, 2} of a CDBL matrix
// takes 20 * 16 = 320. Starts are not known here, so read_slice may still refuse the slice. An
// empty slice and an unreadable one both give 0.
uint64_t sdf_readerX::slice_size(uint32_t s, uint32_t m, const std::vector<uint32_t>& counts)
{
    sdf_matrix_entry* e = matrix(s, m);
    if (!e || !e->header.valid || counts.size() != e->header.sizes.size()) return 0;
    uint64_t n = 1;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > e->header.sizes[i]) return 0; // a slice larger than the matrix is unreadable
        n *= counts[i];
    }
    return n * e->header.element_size;
}

uint64_t sdf_readerX::matrix_size(uint32_t s, uint32_t m)
{
    sdf_matrix_entry* e = matrix(s, m);
    if (!e || !e->header.valid) return 0;
    // The product is bounded by the size of the chunk, as read_header compared it with the bytes
    // available. 0 means an empty matrix as well as an unreadable one.
    return e->header.element_count * e->header.element_size;
}

bool sdf_readerX::read_whole(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes, std::vector<uint32_t>* dims)
{
    // dims is emptied first and filled after the data has been read, so non-empty dimensions mean
    // that the buffer is complete.
    if (dims) dims->clear();
    sdf_matrix_entry* e = matrix(s, m);
    if (!e || !e->header.valid) return false;
    // Starts of zero with the full sizes as counts make the whole matrix one slice, so the buffer
    // check of read_slice applies here too.
    std::vector<uint32_t> starts(e->header.sizes.size(), 0);
    if (!current_->read_slice(*e, starts, e->header.sizes, buffer, buffer_bytes)) return false;
    if (dims) *dims = e->header.sizes;
    return true;
}

// The size is in bytes, not elements: a 10 x 3 RDBL matrix needs 240. The overloads do not compare
// the pointer type with the element type, so callers choose between them with matrix_type(); a
// CDBL matrix takes up two doubles per element.
bool sdf_readerX::read_matrix(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes)
{
    return read_whole(s, m, buffer, buffer_bytes, nullptr);
}

bool sdf_readerX::read_matrix(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes)
{
    return read_whole(s, m, buffer, buffer_bytes, nullptr);
}

bool sdf_readerX::read_nd(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes, const std::vector<uint32_t>& starts,
                          const std::vector<uint32_t>& counts)
{
    sdf_matrix_entry* e = matrix(s, m);
    if (!e) return false;
    // The header needs no test here, because read_slice refuses an invalid one along with starts
    // or counts of the wrong length.
    return current_->read_slice(*e, starts, counts, buffer, buffer_bytes);
}

bool sdf_readerX::read_nd_array(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes,
                                const std::vector<uint32_t>& starts, const std::vector<uint32_t>& counts)
{
    return read_nd(s, m, buffer, buffer_bytes, starts, counts);
}

bool sdf_readerX::read_nd_array(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes,
                                const std::vector<uint32_t>& starts, const std::vector<uint32_t>& counts)
{
    return read_nd(s, m, buffer, buffer_bytes, starts, counts);
}

bool sdf_readerX::read_matrix_with_dims(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes, std::vector<uint32_t>& dims)
{
    return read_whole(s, m, buffer, buffer_bytes, &dims);
}

bool sdf_readerX::read_matrix_with_dims(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes,
                                        std::vector<uint32_t>& dims)
{
    return read_whole(s, m, buffer, buffer_bytes, &dims);
}

std::pair<bool, int32_t> sdf_readerX::find_matrix(uint32_t s, uint32_t letter, uint32_t number)
{
    // The limits are checked before the id is composed: letter runs from 0 to 51 and number from 0
    // to 999. Values outside throw, whereas an id that is not found gives {false, -1}.
    if (letter >= 52 || number >= 1000) throw sdf_reader_interface_error(4, "matrix id out of range");
    if (!current_) return {false, -1};
    int32_t m = current_->find_matrix(s, make_chunk_id(letter, number));
    return {m >= 0, m};
}

// Metadata.

// A stored index that names no entry answers "none": beyond the entries lie the records of
// nested structures, which a file must not reach by number.
uint32_t sdf_readerX::get_analysis_metadata()
{
    if (!current_) return metadata_count_;
    uint32_t m = current_->metadata_index();
    // A stored 0 means "none" too. With 5 entries, 3 is returned as it is, while 0, 5 and 9 all
    // become 5.
    return m == 0 || m >= metadata_count_ ? metadata_count_ : m;
}

uint32_t sdf_readerX::get_sub_result_metadata(uint32_t s)
{
    if (!current_) return metadata_count_;
    uint32_t m = current_->sub_result_metadata(s);
    return m == 0 || m >= metadata_count_ ? metadata_count_ : m;
}

// These lookups build the record on first use, so each of them can raise error code 4 for an entry
// with an unsupported member.
void sdf_readerX::structure_names(uint32_t i, std::vector<std::string>& out) { metadata_.structure_names(i, out); }
uint32_t sdf_readerX::structure_index(uint32_t i, const std::string& name) { return metadata_.structure_index(i, name); }
void sdf_readerX::sequence_names(uint32_t i, std::vector<std::string>& out) { metadata_.sequence_names(i, out); }
int sdf_readerX::member_type(uint32_t i, const std::string& name) { return metadata_.member_type(i, name); }

// Separates three cases: null for a name that is no sequence, null for a sequence without parts,
// which has no type to compare, and an exception when there are parts but not of type T. The
// reader returned belongs to the metadata tree.
template <class T>
sdf::sequence_reader<T>* sdf_readerX::typed_member(uint32_t i, const std::string& name)
{
    const sdf_reader_metadata_sequence* seq = metadata_.sequence(i, name);
    if (!seq) return nullptr;
    if (seq->group().parts().empty()) return nullptr;
    auto* r = seq->group().first<T>();
    if (!r) throw type_mismatch_error();
    return r;
}

uint32_t sdf_readerX::member_values(uint32_t i, const std::string& name, std::vector<double>& re, std::vector<double>& im)
{
    auto* r = typed_member<sdf::complex>(i, name);
    // On a return of 0 from here the vectors keep what they held before, so callers must go by the
    // count and not by the vector sizes. The other member_values overloads behave the same way.
    if (!r) return 0;
    const std::vector<sdf::complex>& v = r->values();
    // Both vectors get the same length, with element k of each forming one complex value.
    re.resize(v.size());
    im.resize(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
        re[k] = v[k].re;
        im[k] = v[k].im;
    }
    return static_cast<uint32_t>(v.size());
}

uint32_t sdf_readerX::member_values(uint32_t i, const std::string& name, std::vector<double>& out)
{
    auto* r = typed_member<double>(i, name);
    if (!r) return 0;
    out = r->values();
    return static_cast<uint32_t>(out.size());
}

uint32_t sdf_readerX::member_values(uint32_t i, const std::string& name, std::vector<std::string>& out)
{
    auto* r = typed_member<std::string>(i, name);
    if (!r) return 0;
    out = r->values();
    return static_cast<uint32_t>(out.size());
}

uint32_t sdf_readerX::member_values(uint32_t i, const std::string& name, std::vector<unsigned char>& out)
{
    auto* r = typed_member<unsigned char>(i, name);
    if (!r) return 0;
    out = r->values();
    return static_cast<uint32_t>(out.size());
}

uint32_t sdf_readerX::member_values(uint32_t i, const std::string& name, std::vector<int32_t>& out)
{
    auto* r = typed_member<int32_t>(i, name);
    if (!r) return 0;
    out = r->values();
    return static_cast<uint32_t>(out.size());
}

// Axes.

bool sdf_readerX::has_axis(uint32_t s, uint32_t m, uint32_t j)
{
    sdf_matrix_entry* e = matrix(s, m);
    // Repeats the conditions of SdfAnalysisRecord::axis() without building a sequence group; a
    // change to the axis layout must be made in both places.
    return e && uint64_t(j) + 1 < e->inner.size() && e->inner[j + 1].id != read_u32("    ");
}

int sdf_readerX::axis_type(uint32_t s, uint32_t m, uint32_t j)
{
    // The group is a temporary made for this call and freed on return. The lazy flag is set
    // because the type code is wanted here and not the values.
    auto g = current_ ? current_->axis(s, m, j, true) : nullptr;
    return g ? g->type_code() : sdf_none;
}

bool sdf_readerX::is_axis_complex(uint32_t s, uint32_t m, uint32_t j)
{
    // A missing axis has type sdf_none and therefore counts as not complex.
    return axis_type(s, m, j) == sdf_complex_type;
}

uint32_t sdf_readerX::axis_length(uint32_t s, uint32_t m, uint32_t j)
{
    auto g = current_ ? current_->axis(s, m, j, true) : nullptr;
    return g ? g->total() : 0;
}

// T follows from the vector passed in. A missing axis or one without parts gives false and an
// empty vector, while an axis of another type throws, so a wrong choice of getter is not mistaken
// for an absent axis.
template <class T>
bool sdf_readerX::axis_values(uint32_t s, uint32_t m, uint32_t j, std::vector<T>& out)
{
    out.clear();
    auto g = current_ ? current_->axis(s, m, j, false) : nullptr;
    if (!g || g->parts().empty()) return false;
    auto* r = g->first<T>();
    if (!r) throw type_mismatch_error();
    out = r->values();
    return true;
}

// The wrappers drop the result of axis_values(), so here an absent axis shows as an empty vector.
void sdf_readerX::axis_strings(uint32_t s, uint32_t m, uint32_t j, std::vector<std::string>& out) { axis_values(s, m, j, out); }
void sdf_readerX::axis_complex(uint32_t s, uint32_t m, uint32_t j, std::vector<sdf::complex>& out) { axis_values(s, m, j, out); }
void sdf_readerX::axis_longs(uint32_t s, uint32_t m, uint32_t j, std::vector<int32_t>& out) { axis_values(s, m, j, out); }

void sdf_readerX::axis_doubles(uint32_t s, uint32_t m, uint32_t j, std::vector<double>& out, uint32_t from, uint32_t to)
{
    out.clear();
    // Opened lazily, since just the range from from up to but not including to is asked of the
    // reader.
    auto g = current_ ? current_->axis(s, m, j, true) : nullptr;
    if (!g || g->parts().empty()) return;
    auto* r = g->first<double>();
    if (!r) throw type_mismatch_error();
    // The end is cut to the values present: with 100 values, from 90 and to 200 give the 10 values
    // 90 to 99.
    if (to > r->count()) to = r->count();
    // Must come before the subtraction, which is unsigned and would wrap to a huge size when from
    // lies at or past the end.
    if (to <= from) return;
    out.resize(to - from);
    // The vector is cut to the number of values that read() reports, so a short read leaves no
    // zero filler at the end.
    out.resize(r->read(from, to, out.data()));
}

// Element values.

void sdf_readerX::element(uint32_t s, uint32_t m, const std::string& name, int category, std::vector<double>* re,
                          std::vector<double>* im)
{
    // read_element clears the vectors too, but it is not reached when no analysis is selected.
    if (re) re->clear();
    if (im) im->clear();
    if (current_) current_->read_element(s, m, name, category, re, im);
}

void sdf_readerX::get_voltage_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im)
{
    element(s, m, name, sdf_voltages, &re, &im);
}
// Without im, a complex matrix yields its real parts and the imaginary ones are dropped silently;
// is_matrix_complex() tells whether that matters.
void sdf_readerX::get_voltage_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re)
{
    element(s, m, name, sdf_voltages, &re, nullptr);
}
void sdf_readerX::get_current_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im)
{
    element(s, m, name, sdf_currents, &re, &im);
}
void sdf_readerX::get_current_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re)
{
    element(s, m, name, sdf_currents, &re, nullptr);
}
void sdf_readerX::get_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im)
{
    element(s, m, name, sdf_powers, &re, &im);
}
void sdf_readerX::get_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re)
{
    element(s, m, name, sdf_powers, &re, nullptr);
}
void sdf_readerX::get_input_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re,
                                         std::vector<double>& im)
{
    element(s, m, name, sdf_input_powers, &re, &im);
}
void sdf_readerX::get_output_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im)
{
    element(s, m, name, sdf_device_outputs, &re, &im);
}
void sdf_readerX::get_output_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re)
{
    element(s, m, name, sdf_device_outputs, &re, nullptr);
}

// Categories.

uint32_t sdf_readerX::get_voltage_count(uint32_t s, uint32_t)
{
    // Counted from the name lists of the sub-result, so the number does not depend on a matrix.
    const sdf_name_lists* nl = names(s);
    return nl ? static_cast<uint32_t>(nl->voltages.size()) : 0;
}

uint32_t sdf_readerX::get_current_count(uint32_t s, uint32_t)
{
    const sdf_name_lists* nl = names(s);
    return nl ? static_cast<uint32_t>(nl->currents.size()) : 0;
}

uint32_t sdf_readerX::get_power_count() { return get_category_size(0, sdf_powers); }
uint32_t sdf_readerX::get_input_power_count() { return get_category_size(0, sdf_input_powers); }
uint32_t sdf_readerX::get_output_count() { return get_category_size(0, sdf_device_outputs); }

uint32_t sdf_readerX::get_category_size(uint32_t s, int category)
{
    return current_ ? current_->category_size(s, category) : 0;
}

uint32_t sdf_readerX::get_category_offset(uint32_t s, int category)
{
    return current_ ? current_->category_offset(s, category) : 0;
}

bool sdf_readerX::find_element(uint32_t s, int category, const std::string& name, uint32_t& position)
{
    // Gives the caller a defined position even when no analysis is selected; the result alone
    // tells whether the name was found, as 0 is also a real position.
    position = 0;
    return current_ && current_->find_element(s, category, name, position);
}

void sdf_readerX::get_category_names(uint32_t s, int category, std::vector<std::string>& out)
{
    out.clear();
    if (current_) current_->category_names(s, category, out);
}

bool sdf_readerX::locate_element(uint32_t s, uint32_t position, int& category, uint32_t& index)
{
    // With no analysis selected, category and index are left as the caller set them, so they may
    // be read only after true.
    return current_ && current_->locate_element(s, position, category, index);
}

bool sdf_readerX::is_matrix_complex(uint32_t s, uint32_t m)
{
    sdf_matrix_entry* e = matrix(s, m);
    if (!e) {
        std::cerr << "Matrix index exceeds matrix count." << std::endl;
        return false;
    }
    // The type is tested together with valid, because read_header stores the type before its
    // checks and it may be set in a refused header.
    return e->header.valid && e->header.type == read_u32("CDBL");
}

int sdf_readerX::matrix_type(uint32_t s, uint32_t m)
{
    sdf_matrix_entry* e = matrix(s, m);
    if (!e || !e->header.valid) return sdf_none;
    // A valid header has one of these three types, since read_header refuses types of unknown
    // size. A new element type must therefore be added both to element_size_of() and here.
    switch (e->header.type) {
    case read_u32("RDBL"): return sdf_double;
    case read_u32("CDBL"): return sdf_complex_type;
    case read_u32("INT "): return sdf_integer;
    default: return sdf_none;
    }
}

bool sdf_readerX::block(uint32_t s, uint32_t m, int category, void* buffer, size_t buffer_bytes)
{
    // Gives false for a missing selection, matrix or category and for a buffer too small; the
    // buffer size is in bytes, over all rows of the category's columns.
    return current_ && current_->read_category_block(s, m, category, buffer, buffer_bytes);
}

bool sdf_readerX::read_voltage_block(uint32_t s, uint32_t m, void* buffer, size_t bytes) { return block(s, m, sdf_voltages, buffer, bytes); }
bool sdf_readerX::read_current_block(uint32_t s, uint32_t m, void* buffer, size_t bytes) { return block(s, m, sdf_currents, buffer, bytes); }
bool sdf_readerX::read_power_block(uint32_t s, uint32_t m, void* buffer, size_t bytes) { return block(s, m, sdf_powers, buffer, bytes); }
bool sdf_readerX::read_input_power_block(uint32_t s, uint32_t m, void* buffer, size_t bytes) { return block(s, m, sdf_input_powers, buffer, bytes); }
bool sdf_readerX::read_output_block(uint32_t s, uint32_t m, void* buffer, size_t bytes) { return block(s, m, sdf_device_outputs, buffer, bytes); }

// The factory.

namespace {

// Takes a callable rather than a finished core, so that the file is opened inside the try block
// and failures of the constructor are translated as well. Callers then have one error type to
// handle, told apart by its code.
template <class Open>
std::unique_ptr<sdf_reader_interface> open_with(Open open)
{
    using error = sdf_reader_interface::sdf_reader_interface_error;
    try {
        return std::make_unique<sdf_readerX>(open());
    } catch (const iff_reader::file_error&) {
        throw error(1);
    } catch (const file::error&) {
        throw error(1);
    } catch (const sdf_reader::format_error& e) {
        // The malformed case keeps the detail of the original exception, while the others use the
        // standard text for their code.
        throw error(2, std::string("the result file is malformed: ") + e.what());
    } catch (const sdf_reader::incompatible_version_error&) {
        throw error(3);
    } catch (const error&) {
        // Must stand before the catch-all, which would otherwise turn a reader error with its own
        // code and message into a plain code 4.
        throw;
    } catch (...) {
        // Whatever else is thrown, running out of memory included, ends as code 4.
        throw error(4);
    }
}

} // namespace

std::unique_ptr<sdf_reader_interface> open_sdf_reader(const std::string& path)
{
    // The lambda runs before open_with returns, so capturing the parameters by reference is sound.
    return open_with([&] { return std::make_unique<sdf_reader>(path); });
}

std::unique_ptr<sdf_reader_interface> open_sdf_reader(const void* data, size_t size)
{
    return open_with([&] { return std::make_unique<sdf_reader>(data, size); });
}

} // namespace orvel
