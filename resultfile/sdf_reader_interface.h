// The reader of one simulator result file ("SDF1"), as the rest of the module sees it, and the
// factory that opens one.
//
// Conventions of every operation:
// - s is a sub-result index, m a matrix index, i an analysis, variable, sweep, point or metadata
//   record index as the operation says; all of them refer to the current analysis (selected by
//   select_analysis or entered by enter_initial_analysis).
// - An index out of range, or any query while no analysis is current, gets the operation's empty
//   answer: 0, false, an empty text, an emptied output list, or nothing read. Raw-buffer reads
//   take the buffer's size in bytes and read nothing (answering false) when it is too small.
// - Errors are raised only as sdf_reader_interface_error (code 4 after opening) or, for a typed
//   read of a sequence of another type, as its type_mismatch_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvel {

class SdfAnalysisRecord;
class sdf_reader_metadata_value;
namespace sdf {
struct complex;
}

// A span [start, end) of a variable's display text that is replaced by argument `argument`.
struct sdf_display_span {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t argument = 0;
};

// Element categories.
enum sdf_category : int {
    sdf_voltages = 0,
    sdf_currents = 1,
    sdf_powers = 2,
    sdf_device_outputs = 3,
    sdf_input_powers = 4,
    sdf_noise_outputs = 5,
    sdf_input_noise = 6,
};

// Value type codes.
enum sdf_type_code : int { sdf_none = 0, sdf_text = 1, sdf_double = 2, sdf_integer = 3, sdf_byte = 4, sdf_complex_type = 5, sdf_structure = 6 };

class sdf_reader_interface {
public:
    // The reader's one error: 1 file error, 2 format error, 3 incompatible version, 4 any
    // other failure.
    class sdf_reader_interface_error : public std::exception {
    public:
        explicit sdf_reader_interface_error(int code, std::string message = {});
        int code() const { return code_; }
        const char* what() const noexcept override { return message_.c_str(); }

    private:
        int code_;
        std::string message_;
    };
    // A typed read of an axis or metadata sequence that holds values of another type (code 4).
    class type_mismatch_error : public sdf_reader_interface_error {
    public:
        type_mismatch_error() : sdf_reader_interface_error(4, "sequence holds values of another type") {}
    };

    virtual ~sdf_reader_interface() = default; // 0

    // File and analyses.
    virtual uint32_t get_version() = 0;                          // 1: bits 0-30 of the version word
    virtual int is_version_supported() = 0;                      // 2: 1 for 0x10000..0x10001
    virtual int get_byte_order() = 0;                            // 3: 0 little-endian payload, 1 big-endian
    virtual uint32_t get_analysis_count() = 0;                   // 4
    virtual std::string get_analysis_type(uint32_t i) = 0;       // 5: read from the file at each call
    virtual std::string get_current_analysis_type() = 0;         // 6
    // 7: makes analysis i current and returns its record; an index out of range leaves no
    // analysis current and answers null.
    virtual const SdfAnalysisRecord* select_analysis(uint32_t i) = 0;
    // 8: pushes the current analysis and makes the nested analysis of sub-result s current. When
    // s has none, the current analysis is still pushed (so that the paired leave restores it)
    // and no analysis is current; the answer is then null.
    virtual const SdfAnalysisRecord* enter_initial_analysis(uint32_t s) = 0;
    // 9: pops the stack into the current analysis; returns the remaining depth. With an empty
    // stack nothing changes and the answer is 0.
    virtual uint32_t leave_initial_analysis() = 0;
    virtual bool has_initial_analysis(uint32_t s) = 0; // 10

    // Variables.
    virtual uint32_t get_variable_count() = 0;                                                     // 11
    virtual std::string get_variable_name(uint32_t i) = 0;                                         // 12
    virtual std::string get_variable_second_name(uint32_t i) = 0;                                  // 13
    virtual std::string get_variable_definition(uint32_t i) = 0;                                   // 14
    virtual std::string get_variable_display(uint32_t i, const std::vector<std::string>& arguments) = 0; // 15
    virtual std::string get_variable_display_text(uint32_t i) = 0;                                 // 16
    virtual void get_variable_display_spans(uint32_t i, std::vector<sdf_display_span>& out) = 0;   // 17
    virtual uint32_t get_variable_index_list_count(uint32_t i) = 0;                                // 18
    virtual std::string get_variable_dependency_name(uint32_t i, uint32_t j) = 0;                  // 19
    virtual uint32_t get_variable_index_pair_count(uint32_t i, uint32_t k) = 0;                    // 20
    virtual std::pair<uint32_t, uint32_t> get_variable_index_pair(uint32_t i, uint32_t k, uint32_t n) = 0; // 21
    // 22: the variable's stored expression evaluated for the input values (code 4 on any mismatch).
    virtual double evaluate_variable(uint32_t i, const std::vector<double>& values) = 0;

    // Sweeps and points.
    virtual uint32_t get_sweep_count() = 0;                   // 23
    virtual std::string get_sweep_type(uint32_t i) = 0;       // 24: without trailing blanks
    virtual std::string get_sweep_device(uint32_t i) = 0;     // 25
    virtual std::string get_sweep_parameter(uint32_t i) = 0;  // 26
    virtual double get_sweep_start(uint32_t i) = 0;           // 27
    virtual double get_sweep_stop(uint32_t i) = 0;            // 28
    virtual double get_sweep_step(uint32_t i) = 0;            // 29
    virtual void get_sweep_values(std::vector<double>& out, uint32_t i) = 0; // 30
    // 31: rows [first_row, end_row) of columns [first_column, end_column), row after row.
    virtual void get_swept_values(std::vector<double>& destination, uint32_t first_column, uint32_t end_column,
                                  uint32_t first_row, uint32_t end_row) = 0;
    virtual uint32_t get_point_count() = 0;                                   // 32
    virtual void get_point_values(uint32_t i, std::vector<double>& out) = 0; // 33
    // 34: flat indices of the points whose swept values lie within the bounds (inclusive).
    virtual void select_points(std::vector<uint32_t>& out, const std::vector<double>& lower,
                               const std::vector<double>& upper) = 0;

    // Element names.
    virtual void get_voltage_names(uint32_t s, std::vector<std::string>& out) = 0;  // 35
    virtual void get_current_names(uint32_t s, std::vector<std::string>& out) = 0;  // 36
    virtual void get_default_voltage_names(std::vector<std::string>& out) = 0;      // 37
    virtual void get_default_current_names(std::vector<std::string>& out) = 0;      // 38
    virtual void get_power_names(std::vector<std::string>& out) = 0;                // 39
    virtual void get_input_power_names(std::vector<std::string>& out) = 0;          // 40
    virtual void get_output_names(std::vector<std::string>& out) = 0;               // 41
    virtual void get_noise_output_names(std::vector<std::string>& out) = 0;         // 42
    virtual void get_input_noise_names(std::vector<std::string>& out) = 0;          // 43
    virtual void get_noise_components(std::vector<std::string>& components, std::vector<std::string>& topologies) = 0; // 44
    virtual void get_noise_contributors(std::vector<int32_t>& devices, std::vector<std::string>& names) = 0;          // 45
    virtual bool get_sub_result_flag(uint32_t s) = 0; // 46

    // Matrices.
    virtual uint32_t matrix_count(uint32_t s) = 0;                                         // 47
    virtual void matrix_dims(std::vector<uint32_t>& out, uint32_t s, uint32_t m) = 0;      // 48
    virtual uint64_t slice_size(uint32_t s, uint32_t m, const std::vector<uint32_t>& counts) = 0; // 49: bytes
    virtual uint64_t matrix_size(uint32_t s, uint32_t m) = 0;                              // 50: bytes
    virtual bool read_matrix(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes) = 0;       // 51
    virtual bool read_matrix(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes) = 0; // 52
    virtual bool read_nd_array(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes,
                               const std::vector<uint32_t>& starts, const std::vector<uint32_t>& counts) = 0; // 53
    virtual bool read_nd_array(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes,
                               const std::vector<uint32_t>& starts, const std::vector<uint32_t>& counts) = 0; // 54
    virtual bool read_matrix_with_dims(uint32_t s, uint32_t m, double* buffer, size_t buffer_bytes,
                                       std::vector<uint32_t>& dims) = 0; // 55
    virtual bool read_matrix_with_dims(uint32_t s, uint32_t m, sdf::complex* buffer, size_t buffer_bytes,
                                       std::vector<uint32_t>& dims) = 0; // 56
    // 57: (found, index) of the first matrix with the generated id of (letter, number); raises
    // code 4 for a letter of 52 or more or a number of 1000 or more.
    virtual std::pair<bool, int32_t> find_matrix(uint32_t s, uint32_t letter, uint32_t number) = 0;
    virtual const sdf_reader_metadata_value* get_empty() = 0; // 58: always null

    // Metadata (the entry count stands for "none").
    virtual uint32_t get_analysis_metadata() = 0;                                        // 59
    virtual uint32_t get_sub_result_metadata(uint32_t s) = 0;                            // 60
    virtual void structure_names(uint32_t i, std::vector<std::string>& out) = 0;         // 61
    virtual uint32_t structure_index(uint32_t i, const std::string& name) = 0;           // 62
    virtual void sequence_names(uint32_t i, std::vector<std::string>& out) = 0;          // 63
    virtual int member_type(uint32_t i, const std::string& name) = 0;                    // 64
    virtual uint32_t member_values(uint32_t i, const std::string& name, std::vector<double>& re,
                                   std::vector<double>& im) = 0;                                     // 65
    virtual uint32_t member_values(uint32_t i, const std::string& name, std::vector<double>& out) = 0;        // 66
    virtual uint32_t member_values(uint32_t i, const std::string& name, std::vector<std::string>& out) = 0;   // 67
    virtual uint32_t member_values(uint32_t i, const std::string& name, std::vector<unsigned char>& out) = 0; // 68
    virtual uint32_t member_values(uint32_t i, const std::string& name, std::vector<int32_t>& out) = 0;       // 69

    // Axes of a matrix (axis j is the chunk j + 1 inside the matrix).
    virtual bool has_axis(uint32_t s, uint32_t m, uint32_t j) = 0;                                  // 70
    virtual int axis_type(uint32_t s, uint32_t m, uint32_t j) = 0;                                  // 71
    virtual bool is_axis_complex(uint32_t s, uint32_t m, uint32_t j) = 0;                           // 72
    virtual uint32_t axis_length(uint32_t s, uint32_t m, uint32_t j) = 0;                           // 73
    virtual void axis_strings(uint32_t s, uint32_t m, uint32_t j, std::vector<std::string>& out) = 0; // 74
    virtual void axis_doubles(uint32_t s, uint32_t m, uint32_t j, std::vector<double>& out, uint32_t from,
                              uint32_t to) = 0;                                                      // 75
    virtual void axis_complex(uint32_t s, uint32_t m, uint32_t j, std::vector<sdf::complex>& out) = 0; // 76
    virtual void axis_longs(uint32_t s, uint32_t m, uint32_t j, std::vector<int32_t>& out) = 0;       // 77

    // One named element over all points of a rank-2 matrix.
    virtual void get_voltage_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) = 0; // 78
    virtual void get_voltage_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re) = 0;                           // 79
    virtual void get_current_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) = 0; // 80
    virtual void get_current_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re) = 0;                           // 81
    virtual void get_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) = 0;   // 82
    virtual void get_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re) = 0;                             // 83
    virtual void get_input_power_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) = 0; // 84
    virtual void get_output_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re, std::vector<double>& im) = 0;  // 85
    virtual void get_output_values(uint32_t s, uint32_t m, const std::string& name, std::vector<double>& re) = 0;                            // 86

    // Element categories and positions.
    virtual uint32_t get_voltage_count(uint32_t s, uint32_t ignored = 0) = 0; // 87
    virtual uint32_t get_current_count(uint32_t s, uint32_t ignored = 0) = 0; // 88
    virtual uint32_t get_power_count() = 0;                                   // 89
    virtual uint32_t get_input_power_count() = 0;                             // 90
    virtual uint32_t get_output_count() = 0;                                  // 91
    virtual uint32_t get_category_size(uint32_t s, int category) = 0;         // 92
    virtual uint32_t get_category_offset(uint32_t s, int category) = 0;       // 93
    virtual bool find_element(uint32_t s, int category, const std::string& name, uint32_t& position) = 0; // 94
    virtual void get_category_names(uint32_t s, int category, std::vector<std::string>& out) = 0;       // 95
    virtual bool locate_element(uint32_t s, uint32_t position, int& category, uint32_t& index) = 0;     // 96
    virtual bool is_matrix_complex(uint32_t s, uint32_t m) = 0; // 97
    virtual int matrix_type(uint32_t s, uint32_t m) = 0;        // 98

    // The whole block of one category over all points of a rank-2 matrix, points fastest.
    virtual bool read_voltage_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) = 0;     // 99
    virtual bool read_current_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) = 0;     // 100
    virtual bool read_power_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) = 0;       // 101
    virtual bool read_input_power_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) = 0; // 102
    virtual bool read_output_block(uint32_t s, uint32_t m, void* buffer, size_t buffer_bytes) = 0;      // 103
};

// Opens a result file (path passed unchanged to the system's file open). Raises
// sdf_reader_interface_error: 1 the file cannot be opened, 2 format error, 3 incompatible
// version, 4 any other failure.
std::unique_ptr<sdf_reader_interface> open_sdf_reader(const std::string& path);
// The same for a file held in memory (the bytes are copied).
std::unique_ptr<sdf_reader_interface> open_sdf_reader(const void* data, size_t size);

} // namespace orvel
