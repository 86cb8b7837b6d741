// The result-file reader: the file core, the current analysis, the metadata index and the
// stack of entered initial analyses.
#pragma once

#include <memory>
#include <vector>

#include "resultfile/sdf_core.h"
#include "resultfile/sdf_metadata.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"

namespace orvel {

// Implements sdf_reader_interface for one open result file on top of a file core that it owns.
// Version, byte order, analysis count and analysis type come straight from the core and need no
// selected analysis. Queries on variables, sweeps, matrices, axes and metadata refer to the
// current analysis, so select_analysis or enter_initial_analysis has to come before them. Entering
// a nested analysis saves the current one on a stack and leaving restores it, so the same index
// can mean other data before and after either call. The private lookups take the same indices and
// return pointers to the matching records, whose types are only declared here.
struct sdf_name_lists;
struct sdf_variable;
struct sdf_sweep;
struct sdf_matrix_entry;

// An object can be neither copied nor moved: the unique_ptr member rules out copying, and the
// declared destructor keeps the compiler from adding a move. Hold it through a pointer. The
// interface's operations are pure virtual, so a new one there needs an override here, or this
// class becomes abstract and can no longer be created.
class sdf_readerX : public sdf_reader_interface {
public:
    // Takes over ownership of the core. It must not be null, because the inline queries below
    // dereference core_ without a test.
    explicit sdf_readerX(std::unique_ptr<sdf_reader> core);
    ~sdf_readerX() override;

    uint32_t get_version() override { return core_->version(); }
    // Both ends of the range are included: 0x10001 answers 1, while 0xFFFF and 0x10002 answer 0.
    int is_version_supported() override { return core_->version() >= 0x10000 && core_->version() <= 0x10001; }
    int get_byte_order() override { return core_->is_big_endian() ? 1 : 0; }
    uint32_t get_analysis_count() override { return core_->analysis_count(); }
    // The index goes to the core as it is, so the empty answer for an index out of range depends
    // on the core's own check.
    std::string get_analysis_type(uint32_t i) override { return core_->analysis_type(i); }
    std::string get_current_analysis_type() override;
    const SdfAnalysisRecord* select_analysis(uint32_t i) override;
    // Each enter needs its own leave, even when the answer is null. Example: with A current,
    // entering nested B leaves the stack at [A]; entering a sub-result of B that has no nested
    // analysis makes it [A, B] with nothing current. The first leave then restores B and returns
    // 1, the second restores A and returns 0.
    const SdfAnalysisRecord* enter_initial_analysis(uint32_t s) override;
    // A result of 0 does not tell whether something was restored: both popping the last entry and
    // calling with an empty stack give it. Check depth() beforehand where the difference matters.
    uint32_t leave_initial_analysis() override;
    bool has_initial_analysis(uint32_t s) override;

    uint32_t get_variable_count() override;
    std::string get_variable_name(uint32_t i) override;
    std::string get_variable_second_name(uint32_t i) override;
    std::string get_variable_definition(uint32_t i) override;
    std::string get_variable_display(uint32_t i, const std::vector<std::string>& arguments) override;
    std::string get_variable_display_text(uint32_t i) override;
    // Offsets count into the text from get_variable_display_text, with the end excluded: a span
    // with start 2 and end 5 covers the characters at 2, 3 and 4.
    void get_variable_display_spans(uint32_t i, std::vector<sdf_display_span>& out) override;
    uint32_t get_variable_index_list_count(uint32_t i) override;
    std::string get_variable_dependency_name(uint32_t i, uint32_t j) override;
    uint32_t get_variable_index_pair_count(uint32_t i, uint32_t k) override;
    std::pair<uint32_t, uint32_t> get_variable_index_pair(uint32_t i, uint32_t k, uint32_t n) override;
    double evaluate_variable(uint32_t i, const std::vector<double>& values) override;

    uint32_t get_sweep_count() override;
    std::string get_sweep_type(uint32_t i) override;
    std::string get_sweep_device(uint32_t i) override;
    std::string get_sweep_parameter(uint32_t i) override;
    double get_sweep_start(uint32_t i) override;
    double get_sweep_stop(uint32_t i) override;
    double get_sweep_step(uint32_t i) override;
    void get_sweep_values(std::vector<double>& out, uint32_t i) override;
    // Columns come before rows in the parameters, yet the output runs row by row. Columns [1, 3)
    // of rows [0, 2) give four values in the order r0c1, r0c2, r1c1, r1c2. All four bounds share
    // one type, so the compiler cannot catch a swapped pair.
    void get_swept_values(std::vector<double>& destination, uint32_t first_column, uint32_t end_column, uint32_t first_row,
                          uint32_t end_row) override;
    uint32_t get_point_count() override;
    void get_point_values(uint32_t i, std::vector<double>& out) override;
    void select_points(std::vector<uint32_t>& out, const std::vector<double>& lower, const std::vector<double>& upper) override;

    void get_voltage_names(uint32_t s, std::vector<std::string>& out) override;
    void get_current_names(uint32_t s, std::vector<std::string>& out) override;
    void get_default_voltage_names(std::vector<std::string>& out) override;
    void get_default_current_names(std::vector<std::string>& out) override;
    void get_power_names(std::vector<std::string>& out) override;
    void get_input_power_names(std::vector<std::string>& out) override;
    void get_output_names(std::vector<std::string>& out) override;
    void get_noise_output_names(std::vector<std::string>& out) override;
    void get_input_noise_names(std::vector<std::string>& out) override;
    void get_noise_components(std::vector<std::string>& components, std::vector<std::string>& topologies) override;
    void get_noise_contributors(std::vector<int32_t>& devices, std::vector<std::string>& names) override;
    bool get_sub_result_flag(uint32_t s) override;

    uint32_t matrix_count(uint32_t s) override;
    void matrix_dims(std::vector<uint32_t>& out, uint32_t s, uint32_t m) override;
    uint64_t slice_size(uint32_t s, uint32_t m, const std::vector<uint32_t>& counts) override;
    // The size needs 64 bits: a matrix of 65536 by 65536 doubles takes 2^35 bytes, which would
    // wrap to 0 in a uint32_t.
    uint64_t matrix_size(uint32_t s, uint32_t m) override;
    // The buffer's pointer type picks the overload, so a bare nullptr is ambiguous and does not
    // compile. The size is in bytes, not elements: room for 10 doubles is passed as 80.
    bool read_matrix(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes) override;
    bool read_matrix(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes) override;
    bool read_nd_array(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes, const std::vector<uint32_t>& starts,
                       const std::vector<uint32_t>& counts) override;
    bool read_nd_array(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes,
                       const std::vector<uint32_t>& starts, const std::vector<uint32_t>& counts) override;
    bool read_matrix_with_dims(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes, std::vector<uint32_t>& dims) override;
    bool read_matrix_with_dims(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes,
                               std::vector<uint32_t>& dims) override;
    std::pair<bool, int32_t> find_matrix(uint32_t s, uint32_t letter, uint32_t number) override;
    const sdf_reader_metadata_value* get_empty() override { return nullptr; }

    // "None" is the number of entries, not 0, because 0 is a valid index. With 5 entries the valid
    // answers are 0 to 4 and 5 means none, so compare with the count rather than testing for zero.
    uint32_t get_analysis_metadata() override;
    uint32_t get_sub_result_metadata(uint32_t s) override;
    void structure_names(uint32_t i, std::vector<std::string>& out) override;
    uint32_t structure_index(uint32_t i, const std::string& name) override;
    void sequence_names(uint32_t i, std::vector<std::string>& out) override;
    // Lets a caller learn the stored type first and pick the matching member_values overload,
    // since a typed read of a sequence of another type raises type_mismatch_error.
    int member_type(uint32_t i, const std::string& name) override;
    uint32_t member_values(uint32_t i, const std::string& name, std::vector<double>& re, std::vector<double>& im) override;
    uint32_t member_values(uint32_t i, const std::string& name, std::vector<double>& out) override;
    uint32_t member_values(uint32_t i, const std::string& name, std::vector<std::string>& out) override;
    uint32_t member_values(uint32_t i, const std::string& name, std::vector<unsigned char>& out) override;
    uint32_t member_values(uint32_t i, const std::string& name, std::vector<int32_t>& out) override;

    bool has_axis(uint32_t s, uint32_t m, uint32_t j) override;
    int axis_type(uint32_t s, uint32_t m, uint32_t j) override;
    bool is_axis_complex(uint32_t s, uint32_t m, uint32_t j) override;
    uint32_t axis_length(uint32_t s, uint32_t m, uint32_t j) override;
    void axis_strings(uint32_t s, uint32_t m, uint32_t j, std::vector<std::string>& out) override;
    void axis_doubles(uint32_t s, uint32_t m, uint32_t j, std::vector<double>& out, uint32_t from, uint32_t to) override;
    void axis_complex(uint32_t s, uint32_t m, uint32_t j, std::vector<sdf::complex>& out) override;
    void axis_longs(uint32_t s, uint32_t m, uint32_t j, std::vector<int32_t>& out) override;

    void get_voltage_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) override;
    void get_voltage_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re) override;
    void get_current_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) override;
    void get_current_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re) override;
    void get_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) override;
    void get_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re) override;
    // Has no overload without the imaginary part, unlike the voltage, current, power and output
    // versions, so callers pass both vectors.
    void get_input_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re,
                                std::vector<double>& im) override;
    void get_output_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) override;
    void get_output_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re) override;

    // The default is repeated from the interface because default arguments follow the static type
    // of the call. Without it, a one-argument call through sdf_readerX would not compile. Keep
    // both defaults equal.
    uint32_t get_voltage_count(uint32_t s, uint32_t ignored = 0) override;
    uint32_t get_current_count(uint32_t s, uint32_t ignored = 0) override;
    uint32_t get_power_count() override;
    uint32_t get_input_power_count() override;
    uint32_t get_output_count() override;
    uint32_t get_category_size(uint32_t s, int category) override;
    uint32_t get_category_offset(uint32_t s, int category) override;
    bool find_element(uint32_t s, int category, const std::string& name, uint32_t& position) override;
    void get_category_names(uint32_t s, int category, std::vector<std::string>& out) override;
    bool locate_element(uint32_t s, uint32_t position, int& category, uint32_t& index) override;
    bool is_matrix_complex(uint32_t s, uint32_t m) override;
    int matrix_type(uint32_t s, uint32_t m) override;

    // With void* the compiler cannot check the element type as it does for read_matrix, so the
    // caller has to match the buffer to is_matrix_complex. Points run fastest: over 100 points,
    // point 5 of the second voltage is element 1 * 100 + 5 = 105.
    bool read_voltage_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) override;
    bool read_current_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) override;
    bool read_power_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) override;
    bool read_input_power_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) override;
    bool read_output_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) override;

    // Depth of the stack of entered initial analyses.
    size_t depth() const { return stack_.size(); }

private:
    const sdf_name_lists* names(uint32_t s) const;
    const sdf_variable* variable(uint32_t i) const;
    const sdf_sweep* sweep(uint32_t i) const;
    // Unlike the three lookups above, this one is not const and hands out a mutable entry, so a
    // const method cannot call it.
    sdf_matrix_entry* matrix(uint32_t s, uint32_t m);
    // Taking void* lets double and complex buffers share one signature, but the element type is
    // lost on the way in; buffer_bytes is the only measure of the room available.
    bool read_whole(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes, std::vector<uint32_t>* dims);
    bool read_nd(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes, const std::vector<uint32_t>& starts,
                 const std::vector<uint32_t>& counts);
    void element(uint32_t s, uint32_t m, const std::string& name, int category, std::vector<double>* re, std::vector<double>* im);
    bool block(uint32_t s, uint32_t m, int category, void* buffer, size_t buffer_bytes);
    // Only the declaration is in this header, so a use with a new T needs the template's body in
    // sight or an explicit instantiation for that T.
    template <class T>
    sdf::sequence_reader<T>* typed_member(uint32_t i, const std::string& name);
    template <class T>
    bool axis_values(uint32_t s, uint32_t m, uint32_t j, std::vector<T>& out);

    // Declared first, so it is built before the other members and destroyed after them. An
    // initializer of a later member has to use core_, as the constructor's parameter has been
    // moved from by then.
    std::unique_ptr<sdf_reader> core_;
    // Null until an analysis is selected, and again after a failed select or enter, so it needs a
    // test before use. Being a raw pointer, it frees nothing when replaced.
    SdfAnalysisRecord* current_ = nullptr;
    metadata_index metadata_;
    uint32_t metadata_count_ = 0;
    // Holds raw pointers, so popping an entry or destroying the vector does not delete the record.
    // A saved record has to stay alive until its leave.
    std::vector<SdfAnalysisRecord*> stack_;
};

} // namespace orvel
