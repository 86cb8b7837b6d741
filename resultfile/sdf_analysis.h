// The record of one analysis of a result file: type, element categories, variables, sweeps,
// swept points and sub-results with their names, matrices and nested analyses.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "resultfile/iff_reader.h"
#include "resultfile/sdf_metadata.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"

namespace orvel {

struct sdf_name_lists {
    std::vector<std::string> currents;
    std::vector<std::string> voltages;
};

struct sdf_sweep {
    std::string type;
    double start = 0;
    double stop = 0;
    double step = 0;
    std::string device;
    std::string parameter;
    std::vector<double> values;
};

struct sdf_variable {
    std::string name;
    std::string second_name;
    std::string definition;
    std::string display_text;
    std::vector<sdf_display_span> spans;
    std::vector<uint8_t> expression;
    std::vector<std::string> dependencies;
    // Index lists: list k is pairs [offsets[k], offsets[k + 1]).
    std::vector<uint32_t> index_offsets;
    std::vector<std::pair<uint32_t, uint32_t>> index_pairs;

    uint32_t index_list_count() const { return index_offsets.empty() ? 0 : uint32_t(index_offsets.size() - 1); }
};

// The header of one array chunk, checked against the chunk: a header that is not `valid`
// describes no readable data.
struct sdf_array_header {
    bool valid = false;
    uint32_t type = 0;
    uint32_t element_size = 0;
    std::vector<uint32_t> sizes;
    uint32_t blocked_dim = 0; // 1-based, 0 = not blocked
    uint32_t block_length = 0;
    uint32_t block_stride = 0;
    uint32_t block_count = 0;
    uint64_t data_start = 0; // file position of the first element
    uint64_t element_count = 0;
};

struct sdf_matrix_entry {
    iff_chunk chunk;
    bool parsed = false;
    std::vector<iff_chunk> inner; // array chunk, then the axes
    sdf_array_header header;
};

class SdfAnalysisRecord;

struct sdf_sub_result {
    iff_chunk chunk;
    bool has_own_names = false;
    sdf_name_lists names;
    bool flag = false;
    uint32_t metadata = 0;
    bool has_initial = false;
    iff_chunk initial;
    std::unique_ptr<SdfAnalysisRecord> nested;
    bool listed = false;
    std::vector<sdf_matrix_entry> matrices;
};

struct sdf_category_entry {
    std::string name;
    std::vector<iff_chunk> sublists;
    // Sub-list 0's total and names, read on first use.
    mutable std::optional<uint32_t> total;
    mutable std::optional<std::vector<std::string>> names;
};

class SdfAnalysisRecord {
public:
    SdfAnalysisRecord(const iff_chunk& analysis, metadata_store* metadata, bool swap);
    ~SdfAnalysisRecord();

    const std::string& type() const { return type_; }
    uint32_t metadata_index() const { return metadata_; }
    bool swap() const { return swap_; }

    // Sub-results.
    uint32_t sub_result_count() const { return static_cast<uint32_t>(subs_.size()); }
    const sdf_name_lists& default_names() const { return defaults_; }
    // The sub-result's own lists, or the defaults; null for s out of range.
    const sdf_name_lists* name_lists(uint32_t s) const;
    uint32_t sub_result_metadata(uint32_t s) const { return s < subs_.size() ? subs_[s].metadata : 0; }
    bool sub_result_flag(uint32_t s) const { return s < subs_.size() && subs_[s].flag; }
    bool has_initial_analysis(uint32_t s) const { return s < subs_.size() && subs_[s].has_initial; }
    // The nested analysis of sub-result s, built on first use; null when it has none.
    SdfAnalysisRecord* initial_analysis(uint32_t s);

    // Categories.
    const std::vector<sdf_category_entry>& categories() const { return categories_; }
    uint32_t category_size(uint32_t s, int c) const;
    uint32_t category_offset(uint32_t s, int c) const;
    void category_names(uint32_t s, int c, std::vector<std::string>& out) const;
    bool find_element(uint32_t s, int c, const std::string& name, uint32_t& position) const;
    bool locate_element(uint32_t s, uint32_t index, int& category, uint32_t& in_category) const;
    void noise_components(std::vector<std::string>& components, std::vector<std::string>& topologies) const;
    void noise_contributors(std::vector<int32_t>& devices, std::vector<std::string>& names) const;

    // Sweeps and points.
    const std::vector<sdf_sweep>& sweeps() const { return sweeps_; }
    const std::vector<uint32_t>& strides() const { return strides_; }
    uint32_t point_count() const { return points_; }
    void point_values(uint32_t i, std::vector<double>& out) const;
    void swept_values(std::vector<double>& out, uint32_t first_column, uint32_t end_column, uint32_t first_row,
                      uint32_t end_row) const;
    void select_points(std::vector<uint32_t>& out, const std::vector<double>& lower, const std::vector<double>& upper) const;
    const std::vector<uint32_t>& offs() const { return offs_; }

    // Variables.
    const std::vector<sdf_variable>& variables() const { return variables_; }
    std::string display(uint32_t i, const std::vector<std::string>& arguments) const;
    double evaluate_variable(uint32_t i, const std::vector<double>& values) const;

    // Matrices of sub-result s (see sdf_matrix.cpp).
    uint32_t matrix_count(uint32_t s);
    // The matrix with its inner chunks and checked header; null for an index out of range.
    sdf_matrix_entry* matrix(uint32_t s, uint32_t m);
    // The index of the first matrix with that chunk id, or -1.
    int32_t find_matrix(uint32_t s, uint32_t id);
    // Reads the slice [starts, starts + counts) of the matrix into out (dense, first index
    // fastest), in machine byte order; false (nothing read) when the slice is out of the
    // matrix or the buffer is smaller than the slice.
    bool read_slice(const sdf_matrix_entry& m, const std::vector<uint32_t>& starts, const std::vector<uint32_t>& counts,
                    void* out, size_t out_bytes) const;
    // One element (dimension-1 position `position`) of a rank-2 matrix over all points.
    void read_element(uint32_t s, uint32_t m, const std::string& name, int category, std::vector<double>* re,
                      std::vector<double>* im);
    bool read_category_block(uint32_t s, uint32_t m, int category, void* buffer, size_t buffer_bytes);
    // The axis's sequence group, or null when the matrix has no such axis.
    std::unique_ptr<sequence_group> axis(uint32_t s, uint32_t m, uint32_t j, bool lazy);

private:
    static sdf_name_lists read_name_lists(const iff_chunk& nbls);
    uint32_t sublist_total(const sdf_category_entry& e) const;
    const sdf_category_entry* category_named(const char* name) const;
    // Sub-list 0's names of the first entry with that name (read once), or null.
    const std::vector<std::string>* desc_names(const char* name) const;
    void list_matrices(sdf_sub_result& sub);

    iff_chunk chunk_;
    iff_reader* index_ = nullptr;
    metadata_store* metadata_store_ = nullptr;
    bool swap_ = false;
    uint32_t metadata_ = 0;
    std::string type_;
    std::vector<sdf_category_entry> categories_;
    std::vector<sdf_sweep> sweeps_;
    std::vector<uint32_t> strides_;
    uint32_t points_ = 0;
    std::vector<double> table_; // points_ rows of sweeps_.size() doubles (or none)
    std::vector<uint32_t> offs_;
    std::vector<sdf_variable> variables_;
    sdf_name_lists defaults_;
    std::vector<sdf_sub_result> subs_;
};

} // namespace orvel
