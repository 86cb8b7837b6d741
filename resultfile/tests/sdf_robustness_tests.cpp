// Damaged files, hostile counts and indices that callers pass: every case gets the coded error
// or an empty answer. Also keeps the committed fuzz seeds in step with their generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "resultfile/fuzz/sdf_walk.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/testsupport/sdf_samples.h"
#include "resultfile/testsupport/sdf_writer.h"

using namespace orvel;
using namespace sdfw;
using reader_ptr = std::unique_ptr<sdf_reader_interface>;

namespace {

reader_ptr open_bytes(const bytes& b) { return open_sdf_reader(b.data(), b.size()); }

// Opens and walks the bytes; false when opening failed with a code.
bool open_and_walk(const bytes& b)
{
    try {
        reader_ptr r = open_bytes(b);
        sdf_walk::walk(*r);
        return true;
    } catch (const sdf_reader_interface::sdf_reader_interface_error& e) {
        EXPECT_GE(e.code(), 1);
        EXPECT_LE(e.code(), 4);
        return false;
    }
}

// The sample file with one chunk of analysis 0 changed.
bytes with_analysis(const std::function<void(chunk& analysis)>& change, bool big = true)
{
    chunk f = file_chunk(sample_file(big));
    chunk& anls = f.children[1].children[0].children[0];
    change(anls);
    return serialize(f);
}

chunk* find(chunk& parent, const std::string& group, const std::string& id)
{
    for (chunk& c : parent.children)
        if (c.group == group && c.id == id) return &c;
    return nullptr;
}

// Sub-result s's FORM "SRLT" in an analysis chunk.
chunk& sub_form(chunk& anls, size_t s) { return find(anls, "LIST", "SRLT")->children[1 + s]; }

// The array chunk of matrix m of sub-result 0 rewritten with other header words.
bytes with_array_words(size_t m, const std::function<void(bytes& array_data)>& change)
{
    return with_analysis([&](chunk& a) {
        chunk& mat = find(sub_form(a, 0), "FORM", "DATA")->children[m];
        // The matrix data starts with the array chunk: its 8-byte header, then the words.
        uint32_t size = (uint32_t(mat.data[4]) << 24) | (uint32_t(mat.data[5]) << 16) | (uint32_t(mat.data[6]) << 8) | mat.data[7];
        bytes arr(mat.data.begin() + 8, mat.data.begin() + 8 + size);
        change(arr);
        bytes rest(mat.data.begin() + 8 + size, mat.data.end());
        mat.data = serialize(data("MTRX", arr));
        mat.data.insert(mat.data.end(), rest.begin(), rest.end());
    });
}

void set_word(bytes& b, size_t word, uint32_t v)
{
    b[4 * word] = uint8_t(v >> 24);
    b[4 * word + 1] = uint8_t(v >> 16);
    b[4 * word + 2] = uint8_t(v >> 8);
    b[4 * word + 3] = uint8_t(v);
}

} // namespace

TEST(SdfRobustness, EveryTruncationOpensOrFailsWithACode)
{
    bytes full = write(sample_file(true));
    size_t opened = 0;
    for (size_t n = 0; n < full.size(); n += 3) {
        bytes part(full.begin(), full.begin() + n);
        opened += open_and_walk(part);
    }
    EXPECT_EQ(opened, 0u) << "a truncated frame never passes as a whole file";
    EXPECT_TRUE(open_and_walk(full));
}

TEST(SdfRobustness, CorruptedBytesNeverCrash)
{
    for (bool big : {true, false}) {
        bytes full = write(sample_file(big));
        std::mt19937 rng(big ? 7 : 11);
        for (int round = 0; round < 400; ++round) {
            bytes b = full;
            for (int k = 0; k < 4; ++k) {
                size_t at = rng() % b.size();
                static const uint8_t vals[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0x10};
                b[at] = (rng() & 1) ? vals[rng() % 6] : uint8_t(b[at] ^ (1u << (rng() % 8)));
            }
            open_and_walk(b);
        }
    }
}

TEST(SdfRobustness, HostileCountsInsideChunks)
{
    auto walks = [](const bytes& b) {
        reader_ptr r = open_bytes(b);
        sdf_walk::walk(*r);
        r->select_analysis(0);
        return r;
    };
    // A category name list whose count claims far more names than the chunk holds.
    reader_ptr r = walks(with_analysis([](chunk& a) {
        chunk& outs = find(a, "CAT ", "DESC")->children[0];
        outs.children[1].data[0] = 0x7F;
    }));
    std::vector<std::string> s;
    r->get_output_names(s);
    EXPECT_TRUE(s.empty());

    // "NBLS" announcing more names than its table holds gives the names there are.
    r = walks(with_analysis([](chunk& a) {
        chunk& nbls = find(a, "LIST", "SRLT")->children[0].children[0];
        nbls.data[0] = 0x10;
    }));
    r->get_default_current_names(s);
    EXPECT_EQ(s.size(), 5u);
    r->get_default_voltage_names(s);
    EXPECT_TRUE(s.empty());

    // "DISP", "QIDX" and "RNGE" counts beyond their chunks.
    r = walks(with_analysis([](chunk& a) {
        chunk& var = find(a, "CAT ", "PRNT")->children[0];
        for (chunk& c : var.children)
            if (c.id == "DISP" || c.id == "QIDX") c.data[0] = 0x40;
        find(a, "CAT ", "SWEP")->children[0].children.back().data[0] = 0x40;
    }));
    std::vector<sdf_display_span> spans;
    r->get_variable_display_spans(0, spans);
    EXPECT_TRUE(spans.empty());
    EXPECT_EQ(r->get_variable_index_list_count(0), 0u);
    std::vector<double> d;
    r->get_sweep_values(d, 0);
    EXPECT_TRUE(d.empty());

    // "QIDX" offsets out of order.
    r = walks(with_analysis([](chunk& a) {
        chunk& var = find(a, "CAT ", "PRNT")->children[0];
        for (chunk& c : var.children)
            if (c.id == "QIDX") c.data[7] = 9;
    }));
    EXPECT_EQ(r->get_variable_index_list_count(0), 0u);

    // Grid selection whose combinations exceed what the file can hold.
    analysis_def big;
    for (int k = 0; k < 3; ++k) {
        sweep_def w;
        w.type = "LIN";
        for (int j = 0; j < 2000; ++j) w.values.push_back(j);
        big.sweeps.push_back(w);
    }
    big.strides = std::vector<uint32_t>{1, 2000, 4000000};
    file_def f;
    f.analyses = {big};
    r = walks(write(f));
    std::vector<uint32_t> pts;
    r->select_points(pts, {0, 0, 0}, {1e9, 1e9, 1e9});
    EXPECT_TRUE(pts.empty());
}

TEST(SdfRobustness, ArrayHeadersAreCheckedAgainstTheirChunks)
{
    // Matrix 1 of sub-result 0 is the CDBL 6 x 11 array blocked along dimension 1 by 4 rows.
    // Words: 0 type, 1 rank, 2-3 sizes, 4 blocked dim, 5 block length, 6 stride, 7 block count.
    struct Case {
        const char* what;
        size_t word;
        uint32_t value;
    };
    std::vector<Case> cases = {
        {"block length 0", 5, 0},
        {"blocked dimension beyond the rank", 4, 3},
        {"block count that does not match", 7, 5},
        {"overlapping blocks", 6, 16},
        {"stride past the chunk", 6, 100000},
        {"points beyond the data", 2, 7},
        {"huge size", 3, 0xFFFFFFFF},
        {"huge rank", 1, 0x40000000},
        {"unknown element type", 0, 0x41424344},
    };
    for (const Case& c : cases) {
        bytes b = with_array_words(1, [&](bytes& arr) { set_word(arr, c.word, c.value); });
        reader_ptr r = open_bytes(b);
        r->select_analysis(0);
        std::vector<uint32_t> dims;
        r->matrix_dims(dims, 0, 1);
        EXPECT_TRUE(dims.empty()) << c.what;
        EXPECT_EQ(r->matrix_size(0, 1), 0u) << c.what;
        std::vector<sdf::complex> buf(66, sdf::complex{-1, -1});
        EXPECT_FALSE(r->read_matrix(0, 1, buf.data(), buf.size() * 16)) << c.what;
        EXPECT_EQ(buf[0].re, -1) << c.what;
        std::vector<double> re{5}, im{5};
        r->get_voltage_values(0, 1, "n1", re, im);
        EXPECT_TRUE(re.empty() && im.empty()) << c.what;
        sdf_walk::walk(*r);
    }
    // A rank-3 matrix is refused by the element and category reads, but reads whole.
    bytes b3 = with_analysis([](chunk& a) {
        matrix_def m;
        m.array.sizes = {6, 11, 2};
        m.array.values.assign(132, 1.0);
        sub_result_def s;
        s.matrices = {m};
        // Replace matrix 0 of sub-result 0 with the rank-3 one.
        chunk& dat = *find(sub_form(a, 0), "FORM", "DATA");
        dat.children[0].data = serialize(array_chunk(m.array, true));
    });
    reader_ptr r = open_bytes(b3);
    r->select_analysis(0);
    std::vector<double> re{5};
    r->get_voltage_values(0, 0, "n1", re);
    EXPECT_TRUE(re.empty());
    std::vector<double> block(6 * 11 * 2);
    EXPECT_FALSE(r->read_voltage_block(0, 0, block.data(), block.size() * 8));
    EXPECT_TRUE(r->read_matrix(0, 0, block.data(), block.size() * 8));
}

TEST(SdfRobustness, CallerIndicesAreRefused)
{
    reader_ptr r = open_bytes(write(sample_file(true)));
    // Before any analysis is selected every query answers empty.
    std::vector<std::string> s{"x"};
    std::vector<double> d{1};
    EXPECT_EQ(r->get_current_analysis_type(), "");
    EXPECT_EQ(r->get_sweep_count(), 0u);
    EXPECT_EQ(r->get_variable_name(0), "");
    EXPECT_EQ(r->matrix_count(0), 0u);
    EXPECT_FALSE(r->has_initial_analysis(1));
    r->get_voltage_names(0, s);
    EXPECT_TRUE(s.empty());
    r->get_voltage_values(0, 0, "n1", d);
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(r->get_analysis_metadata(), 2u);
    EXPECT_THROW(r->evaluate_variable(0, {1}), sdf_reader_interface::sdf_reader_interface_error);
    EXPECT_EQ(r->enter_initial_analysis(1), nullptr);
    EXPECT_EQ(r->leave_initial_analysis(), 0u);

    // An analysis index out of range leaves no analysis current.
    ASSERT_NE(r->select_analysis(0), nullptr);
    EXPECT_EQ(r->select_analysis(2), nullptr);
    EXPECT_EQ(r->get_current_analysis_type(), "");
    r->select_analysis(0);

    // Sub-result, matrix, sweep, point, variable and metadata indices out of range.
    EXPECT_EQ(r->matrix_count(7), 0u);
    EXPECT_EQ(r->matrix_size(0, 4), 0u);
    EXPECT_FALSE(r->read_matrix(7, 0, d.data(), 8));
    EXPECT_FALSE(r->read_matrix(0, 0, static_cast<double*>(nullptr), 0));
    EXPECT_EQ(r->get_sweep_type(5), "");
    EXPECT_EQ(r->get_sweep_start(5), 0.0);
    r->get_point_values(6, d);
    EXPECT_TRUE(d.empty());
    r->get_swept_values(d, 0, 3, 0, 2);
    EXPECT_TRUE(d.empty());
    r->get_swept_values(d, 0, 2, 5, 7);
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(r->get_variable_display(0, {}), "ab"); // a missing argument is skipped
    EXPECT_EQ(r->get_variable_dependency_name(0, 9), "");
    EXPECT_FALSE(r->get_sub_result_flag(9));
    EXPECT_EQ(r->get_sub_result_metadata(9), 2u);
    EXPECT_EQ(r->get_category_size(9, sdf_voltages), 0u);
    uint32_t pos = 0;
    EXPECT_FALSE(r->find_element(9, sdf_voltages, "n1", pos));
    EXPECT_FALSE(r->has_initial_analysis(9));
    EXPECT_EQ(r->enter_initial_analysis(9), nullptr);
    EXPECT_EQ(r->leave_initial_analysis(), 0u);
    EXPECT_EQ(r->get_current_analysis_type(), "HB");
    EXPECT_FALSE(r->has_axis(0, 0, UINT32_MAX));
    EXPECT_EQ(r->structure_index(UINT32_MAX, "a"), 2u);
}

TEST(SdfRobustness, DeeplyNestedFilesAreFormatErrors)
{
    chunk c = data("LEAF", {});
    for (int i = 0; i < 200; ++i) c = form("STRC", {c});
    file_def f;
    f.metadata = {c};
    try {
        open_bytes(write(f));
        FAIL();
    } catch (const sdf_reader_interface::sdf_reader_interface_error& e) {
        EXPECT_EQ(e.code(), 2);
    }
}

TEST(SdfRobustness, FileAndMemorySourcesAgree)
{
    bytes b = write(sample_file(false));
    temp_file t(b);
    reader_ptr a = open_sdf_reader(t.path());
    reader_ptr m = open_bytes(b);
    EXPECT_EQ(sdf_walk::walk(*a), sdf_walk::walk(*m));
}

// The committed seeds of the fuzz harness are the generator's output. Set SDF_WRITE_SEEDS=1 to
// rewrite them after changing the generator.
TEST(SdfFuzzSeeds, CommittedSeedsMatchTheGenerator)
{
    const std::string dir = std::string(TARVIC_FOLDER_DIR) + "/fuzz/seeds/sdf_open";
    EXPECT_EQ(check_seed_files(dir, seed_files(), std::getenv("SDF_WRITE_SEEDS") != nullptr),
              std::vector<std::string>{});
    for (const auto& [name, content] : seed_files()) EXPECT_TRUE(open_and_walk(content)) << name;
}
