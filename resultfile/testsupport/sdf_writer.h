// Writer of result files for the tests, fuzz seeds and benchmarks: chunk trees serialised in
// the IFF-85 layout, payload helpers in either byte order, and a description of a whole
// result file (analyses, sweeps, variables, sub-results with blocked matrices, nested initial
// analyses, metadata structures) turned into bytes.
//
// Built as the test-support library resultfile_testsupport: a folder's tests and fuzz harnesses
// use it through TEST_LIBS resultfile_testsupport in the folder's tarvic_folder() call, and
// bench/<folder>_*.cpp through the same. Not part of the module. The usual road:
//
//   sdfw::file_def f;                       // analyses, metadata entries, byte order
//   f.analyses.push_back(a);                // a: sdfw::analysis_def
//   sdfw::bytes b = sdfw::write(f);         // the whole file
//   sdfw::temp_file t(b);                   // or open_sdf_reader(b.data(), b.size())
//
// Metadata: f.metadata holds entries made with structure(); an analysis or sub-result names
// its entry by its position in f.metadata, and 0 means none (so entry 0 is reachable by no
// analysis: put a filler there).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace sdfw {

using bytes = std::vector<uint8_t>;

// One chunk: a group ("FORM", "LIST", "CAT ", "PROP") with a type id and children, or a data
// chunk with its payload. size_override writes another size than the true one (for
// malformed files).
struct chunk {
    std::string group; // empty for a data chunk
    std::string id;    // type id of a group, chunk id of a data chunk
    bytes data;
    std::vector<chunk> children;
    std::optional<uint32_t> size_override;

    // Size field and padded length in the file.
    uint64_t size() const;
    uint64_t padded() const
    {
        uint64_t s = size();
        return 8 + s + (s & 1);
    }
};

chunk data(const std::string& id, bytes payload);
chunk form(const std::string& type, std::vector<chunk> children);
chunk list(const std::string& type, std::vector<chunk> children);
chunk cat(const std::string& type, std::vector<chunk> children);
chunk prop(const std::string& type, std::vector<chunk> children);

bytes serialize(const chunk& c);
void serialize(const chunk& c, std::ostream& out);
bytes serialize_all(const std::vector<chunk>& top);

// Payload builder: structural integers are always big-endian; numbers in the payload order.
class payload {
public:
    explicit payload(bool big_endian = true) : big_(big_endian) {}
    payload& u32(uint32_t v);
    payload& u8(uint8_t v);
    payload& i32(int32_t v);
    payload& f64(double v);
    payload& text(const std::string& s);
    payload& raw(const bytes& b);
    bytes take() { return std::move(b_); }
    const bytes& get() const { return b_; }

private:
    bool big_;
    bytes b_;
};

// Sequence chunks.
chunk txts(const std::vector<std::string>& strings, const std::string& id = "TXTS");
bytes txts_payload(const std::vector<std::string>& strings);
chunk rdbl(const std::vector<double>& v, bool big_endian);
chunk cdbl(const std::vector<std::pair<double, double>>& v, bool big_endian);
chunk ints(const std::vector<int32_t>& v, bool big_endian);
chunk bools(const std::vector<uint8_t>& v);
chunk seq(uint32_t total, std::vector<chunk> parts);

// The generated id of (letter, number): "a007", "Z999".
std::string matrix_id(uint32_t letter, uint32_t number);

// An array chunk holding a dense array (first index fastest). values holds the elements as
// doubles ("RDBL"), (re, im) pairs flattened ("CDBL") or integers as doubles ("INT ").
// blocked_dim (1-based, 0 = none) stores the data in blocks of block_length along it, each
// block padded by stride_pad bytes.
struct array_def {
    std::string type = "RDBL";
    std::vector<uint32_t> sizes;
    std::vector<double> values;
    // When set, element values come from it instead of `values`: (dense index, part) with
    // part 0 the real and 1 the imaginary half.
    std::function<double(uint64_t, int)> generate;
    uint32_t blocked_dim = 0;
    uint32_t block_length = 0;
    uint32_t stride_pad = 0;
};
chunk array_chunk(const array_def& a, bool big_endian, const std::string& id = "MTRX");

struct matrix_def {
    uint32_t letter = 0;
    uint32_t number = 0;
    array_def array;
    std::vector<chunk> axes; // chunk j + 1 inside the matrix; data("    ", {}) for no axis
};

struct sweep_def {
    std::string type;
    double start = 0, stop = 0;
    std::optional<double> step;
    std::string device, parameter;
    std::vector<double> values;
};

struct variable_def {
    std::string name, orig, definition;
    std::vector<std::array<uint32_t, 3>> spans;
    std::string display;
    bool has_display = false;
    bytes expression;
    std::vector<std::string> dependencies;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> index_lists;
};

struct analysis_def;

struct sub_result_def {
    bool own_names = false;
    std::vector<std::string> currents, voltages;
    bool flag = false;
    uint32_t metadata = 0;
    std::shared_ptr<analysis_def> initial;
    std::vector<matrix_def> matrices;
};

struct category_def {
    std::string name;
    std::vector<chunk> sublists;
};

struct analysis_def {
    std::optional<std::string> type;
    uint32_t metadata = 0;
    std::vector<category_def> categories;
    std::vector<variable_def> variables;
    std::vector<sweep_def> sweeps;
    std::optional<std::vector<uint32_t>> strides;
    // "SWPV": absent, empty (one point) or the point count with the rows of swept values.
    enum { no_points, empty_points, table } points_kind = no_points;
    uint32_t points = 0;
    std::vector<double> point_table;
    std::vector<uint32_t> offs;
    bool has_subs = true;
    std::vector<std::string> default_currents, default_voltages;
    std::vector<sub_result_def> subs;
};

struct file_def {
    bool big_endian = true;
    uint32_t version = 0x10000;
    std::vector<analysis_def> analyses;
    std::vector<chunk> metadata; // entries (FORM "STRC" ...); the skipped first child is added
};

chunk name_lists_chunk(const std::vector<std::string>& currents, const std::vector<std::string>& voltages);
chunk analysis_chunk(const analysis_def& a, bool big_endian);
chunk file_chunk(const file_def& f);
bytes write(const file_def& f);

// A metadata structure: FORM "STRC" with an "ID  " chunk, the member-name table, then the members.
chunk structure(const std::vector<std::pair<std::string, chunk>>& members);

// Expression bytecode: a header (input count, symbols) and instructions.
class bytecode {
public:
    bytecode(uint16_t inputs, std::vector<std::string> symbols, bool big_endian)
        : inputs_(inputs), symbols_(std::move(symbols)), big_(big_endian) {}
    bytecode& push_inputs(const std::vector<uint8_t>& indices);
    bytecode& push_double(double v);
    bytecode& call_operator(uint8_t op, uint8_t args);
    bytecode& call_symbol(uint8_t symbol, uint8_t args);
    bytes take() const;

private:
    uint16_t inputs_;
    std::vector<std::string> symbols_;
    bool big_;
    uint16_t count_ = 0;
    bytes code_;
};

// Element names "prefix0", "prefix1", ... for big files.
std::vector<std::string> numbered_names(const std::string& prefix, uint32_t count);

// The committed seed files of a fuzz harness against their generator's output: with rewrite
// set, writes every file into dir as name + ".sdf" (creating dir) and answers nothing;
// otherwise answers the names whose committed file is missing or differs.
std::vector<std::string> check_seed_files(const std::string& dir,
                                          const std::vector<std::pair<std::string, bytes>>& files, bool rewrite);

// A unique file under /tmp holding the bytes; removed by the destructor.
class temp_file {
public:
    explicit temp_file(const bytes& b);
    temp_file();
    ~temp_file();
    temp_file(const temp_file&) = delete;
    temp_file& operator=(const temp_file&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace sdfw
