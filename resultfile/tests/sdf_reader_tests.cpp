// The reader interface on files made by the test writer.
#include <gtest/gtest.h>

#include <cmath>

#include "resultfile/sdf_core.h"
#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"
#include "resultfile/testsupport/sdf_samples.h"
#include "resultfile/testsupport/sdf_writer.h"

using namespace orvel;
using namespace sdfw;
using reader_ptr = std::unique_ptr<sdf_reader_interface>;

namespace {

// Most callers pass a temporary such as write(f), which is gone once the statement ends while the
// reader stays in use, so these tests rely on a reader that no longer needs the caller's bytes
// after opening.
reader_ptr open_bytes(const bytes& b) { return open_sdf_reader(b.data(), b.size()); }

// Turns the outcome of opening into a number that a table can hold: 0 when the reader is built,
// otherwise the code in the exception. An exception of another type is not caught here and fails
// the test that called.
int open_code(const bytes& b)
{
    try {
        open_bytes(b);
        return 0;
    } catch (const sdf_reader_interface::sdf_reader_interface_error& e) {
        return e.code();
    }
}

// Both byte orders, each opened through a real file.
class SampleFile : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        file_ = std::make_unique<temp_file>(write(sample_file(GetParam())));
        r_ = open_sdf_reader(file_->path());
        // A fatal assertion in SetUp keeps the test body from running, so each body may assume
        // that analysis 0 is current.
        ASSERT_NE(r_->select_analysis(0), nullptr);
    }
    // Must stay declared before r_: members are destroyed in reverse order, so the reader goes
    // first and the file it was opened from goes after it.
    std::unique_ptr<temp_file> file_;
    reader_ptr r_;
};

// Runs each TEST_P body twice. The parameter is handed to sample_file in SetUp, where true asks
// for the big-endian form.
INSTANTIATE_TEST_SUITE_P(ByteOrder, SampleFile, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

} // namespace

TEST(SdfOpen, ErrorsAreCoded)
{
    file_def good;
    // Edits the chunk tree of a default file before it is serialized, which allows damage that
    // file_def has no field for. The changes below rely on the order of the children: "VERS"
    // first, the result chunk with its "CAT ANLS" second, the metadata last.
    auto with = [](auto change) {
        chunk c = file_chunk(file_def{});
        change(c);
        return serialize(c);
    };
    struct Case {
        const char* what;
        bytes file;
        int code;
    };
    // These versions surround the accepted ones: 0xFFFF is just below 0x10000 and 0x10002 just
    // above 0x10001, the two that the next test opens, while 0x20000 differs in the upper half.
    file_def v2, v0, v3;
    v2.version = 0x20000;
    v0.version = 0xFFFF;
    v3.version = 0x10002;
    // Code 2 stands for a file whose structure is wrong, code 3 for a well-formed file with a
    // version that is not accepted. A chunk that must occur once is refused both when missing and
    // when doubled.
    std::vector<Case> cases = {
        {"valid", write(good), 0},
        {"empty file", {}, 2},
        {"11 bytes", bytes(11, 0), 2},
        {"other form type", serialize(form("SDF2", {})), 2},
        {"data chunk first", serialize(data("SDF1", {0, 0, 0, 0})), 2},
        {"version 0x20000", write(v2), 3},
        {"version 0xFFFF", write(v0), 3},
        {"version 0x10002", write(v3), 3},
        {"two VERS", with([](chunk& c) { c.children.push_back(c.children[0]); }), 2},
        {"no VERS", with([](chunk& c) { c.children.erase(c.children.begin()); }), 2},
        {"short VERS", with([](chunk& c) { c.children[0].data.resize(3); }), 2},
        {"two CAT ANLS", with([](chunk& c) { c.children[1].children.push_back(c.children[1].children[0]); }), 2},
        {"two RSLT", with([](chunk& c) { c.children.push_back(c.children[1]); }), 2},
        {"no META", with([](chunk& c) { c.children.pop_back(); }), 2},
        {"broken structure", with([](chunk& c) { c.children[1].size_override = 1000; }), 2},
    };
    // The checks do not stop at a mismatch, so one run reports each failing row, named by its
    // text.
    for (const Case& c : cases) EXPECT_EQ(open_code(c.file), c.code) << c.what;

    // A path that cannot be opened has its own code, 1, which keeps it apart from a file that
    // opens but has bad contents.
    try {
        open_sdf_reader("/nonexistent/result.sdf");
        FAIL();
    } catch (const sdf_reader_interface::sdf_reader_interface_error& e) {
        EXPECT_EQ(e.code(), 1);
    }
    // A directory must end in the reader's own exception too; which code it carries is left open
    // here.
    EXPECT_THROW(open_sdf_reader("/tmp"), sdf_reader_interface::sdf_reader_interface_error);
}

TEST(SdfOpen, VersionAndByteOrder)
{
    file_def f;
    f.version = 0x10001;
    reader_ptr r = open_bytes(write(f));
    EXPECT_EQ(r->get_version(), 0x10001u);
    EXPECT_EQ(r->is_version_supported(), 1);
    EXPECT_EQ(r->get_byte_order(), 1);
    EXPECT_EQ(r->get_analysis_count(), 0u); // an empty CAT ANLS
    f.version = 0x10000;
    f.big_endian = false;
    r = open_bytes(write(f));
    EXPECT_EQ(r->get_version(), 0x10000u);
    EXPECT_EQ(r->get_byte_order(), 0);
    // The first number picks a letter, a to z for 0 to 25 and then A to Z for 26 to 51; the second
    // becomes three digits padded with zeros. So (27, 120) is B120 and (0, 7) is a007. Comparing
    // with read_u32 pins the order of the four characters within the number.
    EXPECT_EQ(make_chunk_id(51, 999), read_u32("Z999"));
    EXPECT_EQ(make_chunk_id(0, 7), read_u32("a007"));
    EXPECT_EQ(make_chunk_id(27, 120), read_u32("B120"));
}

TEST_P(SampleFile, AnalysesAndTypes)
{
    EXPECT_EQ(r_->get_analysis_count(), 2u);
    EXPECT_EQ(r_->get_analysis_type(0), "HB");
    EXPECT_EQ(r_->get_analysis_type(1), "TRAN");
    // Index 2 is one past the last analysis and gives an empty string, not an exception.
    EXPECT_EQ(r_->get_analysis_type(2), "");
    EXPECT_EQ(r_->get_current_analysis_type(), "HB");
    EXPECT_EQ(r_->select_analysis(0), r_->select_analysis(0)); // created once
    r_->select_analysis(1);
    EXPECT_EQ(r_->get_current_analysis_type(), "TRAN");
    // The same query gives 4 while the first analysis is current, so answers must follow the
    // selection and not linger from the analysis before.
    EXPECT_EQ(r_->matrix_count(0), 0u);

    // An analysis without a type still counts and can be selected; its type reads as empty by both
    // routes.
    file_def untyped;
    untyped.analyses.emplace_back();
    reader_ptr u = open_bytes(write(untyped));
    u->select_analysis(0);
    EXPECT_EQ(u->get_current_analysis_type(), "");
    EXPECT_EQ(u->get_analysis_type(0), "");
}

TEST_P(SampleFile, SweepsAndPoints)
{
    ASSERT_EQ(r_->get_sweep_count(), 2u);
    EXPECT_EQ(r_->get_sweep_type(0), "LIN");
    EXPECT_EQ(r_->get_sweep_device(0), "V1");
    EXPECT_EQ(r_->get_sweep_parameter(1), "r");
    EXPECT_EQ(r_->get_sweep_start(0), 1.0);
    EXPECT_EQ(r_->get_sweep_stop(1), 20.0);
    EXPECT_EQ(r_->get_sweep_step(0), 1.0);
    EXPECT_EQ(r_->get_sweep_step(1), 0.0); // absent
    std::vector<double> d;
    r_->get_sweep_values(d, 1);
    EXPECT_EQ(d, (std::vector<double>{10, 20}));

    // Three values of sweep 0 times two of sweep 1. Sweep 0 varies fastest, so point 4 = 1 + 3 * 1
    // takes index 1 of both sweeps, the values 2 and 20.
    EXPECT_EQ(r_->get_point_count(), 6u);
    r_->get_point_values(4, d);
    EXPECT_EQ(d, (std::vector<double>{2, 20}));
    // Both ranges exclude their end: sweeps from 1 up to 2, points from 2 up to 5. Points 2, 3 and
    // 4 have indices 0, 1 and 1 in sweep 1, hence 10, 20, 20.
    r_->get_swept_values(d, 1, 2, 2, 5);
    EXPECT_EQ(d, (std::vector<double>{10, 20, 20}));

    // Grid mode: strides 1 and 3; bounds [2, 3] and [0, 100] give the points 1, 2, 4, 5.
    std::vector<uint32_t> pts;
    r_->select_points(pts, {2, 0}, {3, 100});
    EXPECT_EQ(pts, (std::vector<uint32_t>{1, 2, 4, 5}));
    // Only the value 2 (index 1) passes in sweep 0 and only 20 (index 1) in sweep 1, so the point
    // is 1 * 1 + 3 * 1 = 4.
    r_->select_points(pts, {2, 15}, {2, 100});
    EXPECT_EQ(pts, (std::vector<uint32_t>{4}));
    // No value of sweep 0 lies in [5, 9]. One sweep without a match empties the whole selection,
    // and the points left from the call before must go as well.
    r_->select_points(pts, {5, 0}, {9, 100});
    EXPECT_TRUE(pts.empty());
}

TEST(SdfPoints, TableModeZeroStridesAndSwpvForms)
{
    analysis_def a;
    a.type = "T";
    a.sweeps = {sweep_def{"LIN", 0, 1, {}, "", "", {1, 2, 3}}, sweep_def{"LIN", 0, 1, {}, "", "", {7, 8}}};
    a.points_kind = analysis_def::table;
    a.points = 3;
    // One row of two values for each point: (1, 7), (2, 8), (3, 7).
    a.point_table = {1, 7, 2, 8, 3, 7};
    file_def f;
    f.analyses = {a};
    // Table mode (no "SWPI").
    reader_ptr r = open_bytes(write(f));
    r->select_analysis(0);
    std::vector<uint32_t> pts;
    // The lower list is shorter than the number of sweeps, so sweep 1 has no lower bound. Point 0
    // fails because 1 < 2, point 1 because 8 > 7, and only point 2 with (3, 7) is left.
    r->select_points(pts, {2}, {3, 7});
    EXPECT_EQ(pts, (std::vector<uint32_t>{2}));
    r->select_points(pts, {}, {});
    EXPECT_EQ(pts.size(), 3u);

    // A zero stride contributes index 0 whatever its values.
    f.analyses[0].strides = std::vector<uint32_t>{1, 0};
    r = open_bytes(write(f));
    r->select_analysis(0);
    // The bounds [100, 200] match neither 7 nor 8, yet they exclude nothing because the stride of
    // sweep 1 is 0. Sweep 0 passes with the values 1 and 2, so the points are 0 and 1.
    r->select_points(pts, {1, 100}, {2, 200});
    EXPECT_EQ(pts, (std::vector<uint32_t>{0, 1}));

    // "SWPV" of length 0 is one point; none is no point; a point count beyond the table is held to it.
    f.analyses[0].points_kind = analysis_def::empty_points;
    r = open_bytes(write(f));
    r->select_analysis(0);
    EXPECT_EQ(r->get_point_count(), 1u);
    // Starts with a value in it, so that the check below shows the call emptying the vector and
    // not merely leaving it alone.
    std::vector<double> d{9};
    r->get_point_values(0, d);
    EXPECT_TRUE(d.empty());
    f.analyses[0].points_kind = analysis_def::no_points;
    r = open_bytes(write(f));
    r->select_analysis(0);
    EXPECT_EQ(r->get_point_count(), 0u);
    f.analyses[0].points_kind = analysis_def::table;
    // The table still holds six numbers, and with two sweeps to a point that is three points,
    // whatever count is stored.
    f.analyses[0].points = 1000000;
    r = open_bytes(write(f));
    r->select_analysis(0);
    EXPECT_EQ(r->get_point_count(), 3u);
}

TEST_P(SampleFile, CategoriesAndPositions)
{
    // Currents 0-1, voltages 2-4, outputs 5-8, powers 9-10, then the input power.
    EXPECT_EQ(r_->get_category_offset(0, sdf_currents), 0u);
    EXPECT_EQ(r_->get_category_offset(0, sdf_voltages), 2u);
    EXPECT_EQ(r_->get_category_offset(0, sdf_device_outputs), 5u);
    EXPECT_EQ(r_->get_category_offset(0, sdf_powers), 9u);
    EXPECT_EQ(r_->get_category_offset(0, sdf_input_powers), 11u);
    EXPECT_EQ(r_->get_category_offset(0, 42), 5u); // unknown: C + V
    EXPECT_EQ(r_->get_category_size(0, sdf_voltages), 3u);
    EXPECT_EQ(r_->get_category_size(0, sdf_device_outputs), 4u);
    // The analysis names two noise outputs, as read further down, but they take up no positions in
    // this sub-result.
    EXPECT_EQ(r_->get_category_size(0, sdf_noise_outputs), 0u);
    EXPECT_EQ(r_->get_power_count(), 2u);
    EXPECT_EQ(r_->get_output_count(), 4u);
    EXPECT_EQ(r_->get_input_power_count(), 1u);
    EXPECT_EQ(r_->get_voltage_count(0), 3u);
    EXPECT_EQ(r_->get_current_count(1), 1u);

    int cat = -1;
    uint32_t idx = 0;
    // Works backwards from a position: 6 falls in the outputs 5 to 8, so its index within the
    // category is 6 - 5 = 1.
    ASSERT_TRUE(r_->locate_element(0, 6, cat, idx));
    EXPECT_EQ(cat, sdf_device_outputs);
    EXPECT_EQ(idx, 1u);
    ASSERT_TRUE(r_->locate_element(0, 3, cat, idx));
    EXPECT_EQ(cat, sdf_voltages);
    // The input power at 11 holds the last position, so 12 belongs to no category.
    EXPECT_FALSE(r_->locate_element(0, 12, cat, idx));

    uint32_t pos = 0;
    // The result counts from the start of the sub-result, not of the category: the first voltage
    // is at 2, and the second power below at 9 + 1 = 10.
    EXPECT_TRUE(r_->find_element(0, sdf_voltages, "N1", pos)); // stored in lower case
    EXPECT_EQ(pos, 2u);
    EXPECT_TRUE(r_->find_element(0, sdf_powers, "p2", pos));
    EXPECT_EQ(pos, 10u);
    EXPECT_FALSE(r_->find_element(0, sdf_voltages, "nx", pos));

    std::vector<std::string> s, t;
    r_->get_noise_output_names(s);
    EXPECT_EQ(s, (std::vector<std::string>{"onoise", "inoise"}));
    r_->get_input_noise_names(s);
    EXPECT_EQ(s, (std::vector<std::string>{"irn"}));
    r_->get_noise_components(s, t);
    EXPECT_EQ(s, (std::vector<std::string>{"R1", "R2"}));
    EXPECT_EQ(t, (std::vector<std::string>{"thermal", "shot"}));
    std::vector<int32_t> dev;
    r_->get_noise_contributors(dev, s);
    EXPECT_EQ(dev, (std::vector<int32_t>{7, -2}));
    EXPECT_EQ(s, (std::vector<std::string>{"Q1", "Q2"}));

    // Sub-result 0 uses the default lists; sub-result 1 has its own.
    r_->get_voltage_names(0, s);
    r_->get_default_voltage_names(t);
    EXPECT_EQ(s, t);
    r_->get_current_names(1, s);
    EXPECT_EQ(s, (std::vector<std::string>{"Ix"}));
    // Outputs come after currents and voltages, so the offset moves with the sub-result's own
    // lists: 3 here against 5 in sub-result 0. An offset must not be carried from one sub-result
    // to another.
    EXPECT_EQ(r_->get_category_offset(1, sdf_device_outputs), 3u);
    EXPECT_TRUE(r_->get_sub_result_flag(0));
    EXPECT_FALSE(r_->get_sub_result_flag(1));
}

TEST_P(SampleFile, Variables)
{
    ASSERT_EQ(r_->get_variable_count(), 2u);
    EXPECT_EQ(r_->get_variable_name(0), "gain");
    EXPECT_EQ(r_->get_variable_second_name(0), "gain_orig");
    EXPECT_EQ(r_->get_variable_definition(0), "V(out)/V(in)");
    EXPECT_EQ(r_->get_variable_display_text(0), "abcde");
    // The span replaces the part "cde" of "abcde" with the argument, which gives "ab" + "XY". The
    // end of a span, 5 here, is the position after its last character.
    EXPECT_EQ(r_->get_variable_display(0, {"XY"}), "abXY");
    EXPECT_EQ(r_->get_variable_display(1, {"XY"}), "");
    std::vector<sdf_display_span> spans;
    r_->get_variable_display_spans(0, spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].end, 5u);
    EXPECT_EQ(r_->get_variable_dependency_name(0, 1), "V(in)");
    EXPECT_EQ(r_->get_variable_index_list_count(0), 2u);
    EXPECT_EQ(r_->get_variable_index_pair_count(0, 0), 2u);
    // The arguments are the variable, the list and the pair within the list, so this is the second
    // pair of the first list and the next line the first pair of the second.
    EXPECT_EQ(r_->get_variable_index_pair(0, 0, 1), (std::pair<uint32_t, uint32_t>{3, 4}));
    EXPECT_EQ(r_->get_variable_index_pair(0, 1, 0), (std::pair<uint32_t, uint32_t>{5, 6}));
    // Refusals: a list, pair or variable that is not there.
    EXPECT_EQ(r_->get_variable_index_pair(0, 1, 1), (std::pair<uint32_t, uint32_t>{0, 0}));
    EXPECT_EQ(r_->get_variable_index_pair_count(0, 2), 0u);
    EXPECT_EQ(r_->get_variable_name(2), "");

    // Without an expression a variable evaluates to its single input.
    EXPECT_EQ(r_->evaluate_variable(1, {2.5}), 2.5);
    // The number of values must match the number of inputs exactly; a surplus value is an error
    // with code 4 and is not ignored.
    try {
        r_->evaluate_variable(1, {1, 2});
        FAIL();
    } catch (const sdf_reader_interface::sdf_reader_interface_error& e) {
        EXPECT_EQ(e.code(), 4);
    }
    EXPECT_THROW(r_->evaluate_variable(9, {1}), sdf_reader_interface::sdf_reader_interface_error);
}

TEST_P(SampleFile, NestedInitialAnalyses)
{
    EXPECT_FALSE(r_->has_initial_analysis(0));
    ASSERT_TRUE(r_->has_initial_analysis(1));
    // Kept for the last check: after going two levels down and back, selecting analysis 0 must
    // still give the same record.
    const SdfAnalysisRecord* outer = r_->select_analysis(0);
    const SdfAnalysisRecord* dc = r_->enter_initial_analysis(1);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(r_->get_current_analysis_type(), "DC");
    EXPECT_EQ(r_->get_analysis_metadata(), 2u); // the "none" index: two entries
    std::vector<std::string> s;
    r_->get_current_names(0, s);
    EXPECT_EQ(s, (std::vector<std::string>{"Iz"}));
    ASSERT_TRUE(r_->has_initial_analysis(0));
    ASSERT_NE(r_->enter_initial_analysis(0), nullptr);
    EXPECT_EQ(r_->get_current_analysis_type(), "OP");
    // The return value is the number of levels still open: 1 after leaving "OP" for "DC", then 0
    // back in the outer analysis.
    EXPECT_EQ(r_->leave_initial_analysis(), 1u);
    EXPECT_EQ(r_->get_current_analysis_type(), "DC");
    EXPECT_EQ(r_->leave_initial_analysis(), 0u);
    EXPECT_EQ(r_->get_current_analysis_type(), "HB");
    EXPECT_EQ(r_->select_analysis(0), outer);
}

TEST_P(SampleFile, EnterAndLeaveStayPaired)
{
    const SdfAnalysisRecord* hb = r_->select_analysis(0);
    ASSERT_NE(r_->enter_initial_analysis(1), nullptr);
    EXPECT_EQ(r_->leave_initial_analysis(), 0u);
    EXPECT_EQ(r_->get_current_analysis_type(), "HB");
    // Leaving with an empty stack changes nothing.
    EXPECT_EQ(r_->leave_initial_analysis(), 0u);
    EXPECT_EQ(r_->get_current_analysis_type(), "HB");
    // Entering a sub-result without an initial analysis still pairs with its leave.
    EXPECT_EQ(r_->enter_initial_analysis(0), nullptr);
    EXPECT_EQ(r_->get_current_analysis_type(), "");
    EXPECT_EQ(r_->get_sweep_count(), 0u);
    EXPECT_EQ(r_->leave_initial_analysis(), 0u);
    EXPECT_EQ(r_->select_analysis(0), hb);
    EXPECT_EQ(r_->get_current_analysis_type(), "HB");
}

TEST_P(SampleFile, Metadata)
{
    // Metadata indices below the number of entries are real ones, and the number itself, 2 here,
    // means none.
    EXPECT_EQ(r_->get_analysis_metadata(), 1u);
    EXPECT_EQ(r_->get_sub_result_metadata(0), 1u);
    EXPECT_EQ(r_->get_sub_result_metadata(1), 2u); // none
    r_->select_analysis(1);
    EXPECT_EQ(r_->get_analysis_metadata(), 2u);
    // Looking up a member of "none" gives "none" again, so lookups can be chained without testing
    // each step.
    EXPECT_EQ(r_->structure_index(2, "b"), 2u);

    std::vector<std::string> names;
    r_->sequence_names(0, names);
    EXPECT_EQ(names, (std::vector<std::string>{"a"}));
    r_->structure_names(0, names);
    EXPECT_EQ(names, (std::vector<std::string>{"b"}));
    EXPECT_EQ(r_->member_type(0, "b"), sdf_structure);
    EXPECT_EQ(r_->member_type(0, "a"), sdf_double);
    EXPECT_EQ(r_->member_type(0, "A"), sdf_none); // names are case-sensitive
    uint32_t b = r_->structure_index(0, "b");
    EXPECT_EQ(b, 3u); // the first record after the two entries and "none"
    std::vector<double> d, im;
    EXPECT_EQ(r_->member_values(b, "x", d), 1u);
    EXPECT_EQ(d, (std::vector<double>{4.5}));
    // The return value is the number of values read, and the vector is replaced, not appended to:
    // it held the single 4.5 before.
    EXPECT_EQ(r_->member_values(0, "a", d), 2u);
    EXPECT_EQ(d[1], 2.5);

    EXPECT_EQ(r_->member_type(1, "t"), sdf_text);
    EXPECT_EQ(r_->member_type(1, "c"), sdf_complex_type);
    EXPECT_EQ(r_->member_type(1, "i"), sdf_integer);
    EXPECT_EQ(r_->member_type(1, "y"), sdf_byte);
    EXPECT_EQ(r_->member_type(1, "s"), sdf_double);
    std::vector<std::string> t;
    EXPECT_EQ(r_->member_values(1, "t", t), 3u);
    EXPECT_EQ(t[2], "gamma");
    EXPECT_EQ(r_->member_values(1, "c", d, im), 2u);
    EXPECT_EQ(im[1], -2.0);
    std::vector<int32_t> l;
    EXPECT_EQ(r_->member_values(1, "i", l), 3u);
    EXPECT_EQ(l[0], -5);
    std::vector<unsigned char> y;
    EXPECT_EQ(r_->member_values(1, "y", y), 2u);
    EXPECT_EQ(r_->member_values(1, "s", d), 1u); // the first part
    // A name that is not found returns 0 and leaves the vector as it was. This differs from the
    // axis reads, which empty it, so callers must look at the count.
    d = {7};
    EXPECT_EQ(r_->member_values(1, "missing", d), 0u);
    EXPECT_EQ(d, (std::vector<double>{7}));
    // A member that exists with another type is an exception, unlike a missing one; text is not
    // converted to numbers.
    EXPECT_THROW(r_->member_values(1, "t", d), sdf_reader_interface::type_mismatch_error);
    // Out-of-range records answer nothing.
    EXPECT_EQ(r_->structure_index(99, "b"), 2u);
    EXPECT_EQ(r_->member_type(99, "a"), sdf_none);
}

TEST(SdfMetadata, StoredIndicesBeyondTheEntriesMeanNone)
{
    file_def f = sample_file(true);
    f.analyses[0].metadata = 3; // the number of the nested record of entry 0's "b"
    f.analyses[0].subs[0].metadata = 77;
    reader_ptr r = open_bytes(write(f));
    r->select_analysis(0);
    // Must come before the two checks below: this lookup brings record 3 into being. Only then do
    // they show that a stored 3 is judged against the two entries of the file and not against the
    // records made while reading.
    EXPECT_EQ(r->structure_index(0, "b"), 3u);
    EXPECT_EQ(r->get_analysis_metadata(), 2u);
    EXPECT_EQ(r->get_sub_result_metadata(0), 2u);
}

TEST(SdfCategories, OffsetOfACategoryWithoutEntryCountsAllEntries)
{
    file_def f = sample_file(false);
    auto& cats = f.analyses[0].categories;
    cats.erase(cats.begin() + 1); // no "POWR"
    reader_ptr r = open_bytes(write(f));
    r->select_analysis(0);
    // C + V + outputs 4 + input power 1 + noise outputs 2 + input noise 1 + 2 + 2.
    EXPECT_EQ(r->get_category_offset(0, sdf_powers), 5u + 4 + 1 + 2 + 1 + 2 + 2);
    EXPECT_EQ(r->get_category_size(0, sdf_powers), 0u);
    // With the two powers gone the input power moves up from 11 to 5 + 4 = 9.
    EXPECT_EQ(r->get_category_offset(0, sdf_input_powers), 9u);
}

TEST(SdfMetadata, EntriesThatAreNotStructuresOrHoldPlainValues)
{
    file_def f;
    // Entry 0 is a bare list of numbers and no structure; entry 1 is a structure with one readable
    // member and one of an unknown kind. The first just has no names, the second is refused.
    f.metadata = {rdbl({1}, true), structure({{"ok", rdbl({1}, true)}, {"odd", data("XXXX", {1})}})};
    reader_ptr r = open_bytes(write(f));
    std::vector<std::string> names;
    r->sequence_names(0, names); // not a structure: empty
    EXPECT_TRUE(names.empty());
    try {
        r->sequence_names(1, names);
        FAIL();
    } catch (const sdf_reader_interface::sdf_reader_interface_error& e) {
        EXPECT_EQ(e.code(), 4);
    }
    // The refused entry stays refused, and nothing was added to the index.
    EXPECT_THROW(r->member_type(1, "ok"), sdf_reader_interface::sdf_reader_interface_error);
}

TEST_P(SampleFile, MatrixListsTypesAndSlices)
{
    ASSERT_EQ(r_->matrix_count(0), 4u);
    std::vector<uint32_t> dims;
    r_->matrix_dims(dims, 0, 0);
    EXPECT_EQ(dims, (std::vector<uint32_t>{6, 11}));
    EXPECT_EQ(r_->matrix_size(0, 1), 6u * 11 * 16);
    EXPECT_EQ(r_->matrix_type(0, 0), sdf_double);
    EXPECT_EQ(r_->matrix_type(0, 1), sdf_complex_type);
    EXPECT_EQ(r_->matrix_type(0, 2), sdf_integer);
    EXPECT_EQ(r_->matrix_type(0, 9), sdf_none);
    EXPECT_TRUE(r_->is_matrix_complex(0, 1));
    EXPECT_FALSE(r_->is_matrix_complex(0, 4));
    // The size is in bytes: 2 * 2 doubles of 8 bytes each. A slice of 7 rows does not fit the 6
    // points and gives 0.
    EXPECT_EQ(r_->slice_size(0, 0, {2, 2}), 32u);
    EXPECT_EQ(r_->slice_size(0, 0, {7, 2}), 0u);

    // 3 x 4 array: the slice from (1, 2) of 2 x 2 is (1,2), (2,2), (1,3), (2,3).
    auto [found, m] = r_->find_matrix(0, 27, 120);
    ASSERT_TRUE(found);
    double out[4];
    ASSERT_TRUE(r_->read_nd_array(0, m, out, sizeof out, {1, 2}, {2, 2}));
    // The first dimension varies fastest and the sample stores 0, 1, 2 and so on, so element (r,
    // c) of the 3 x 4 array is r + 3 * c: (1, 2) is 1 + 6 = 7 and (1, 3) is 1 + 9 = 10.
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[1], 8.0);
    EXPECT_EQ(out[2], 10.0);
    EXPECT_EQ(out[3], 11.0);
    // Refused: a slice beyond the matrix, a wrong rank, a buffer too small.
    EXPECT_FALSE(r_->read_nd_array(0, m, out, sizeof out, {2, 2}, {2, 2}));
    EXPECT_FALSE(r_->read_nd_array(0, m, out, sizeof out, {0}, {2}));
    EXPECT_FALSE(r_->read_nd_array(0, m, out, sizeof out - 1, {1, 2}, {2, 2}));

    EXPECT_EQ(r_->find_matrix(0, 0, 7), (std::pair<bool, int32_t>{true, 2}));
    // A valid id that no matrix has is an ordinary answer, with index -1. Numbers that cannot form
    // an id, a letter above 51 or digits above 999, throw instead.
    EXPECT_EQ(r_->find_matrix(0, 1, 7), (std::pair<bool, int32_t>{false, -1}));
    EXPECT_THROW(r_->find_matrix(0, 52, 0), sdf_reader_interface::sdf_reader_interface_error);
    EXPECT_THROW(r_->find_matrix(0, 0, 1000), sdf_reader_interface::sdf_reader_interface_error);

    int32_t ints[4];
    // The size is in bytes, 4 * 4 = 16 for this integer matrix, and its values arrive as 32-bit
    // integers without conversion.
    ASSERT_TRUE(r_->read_matrix(0, 2, reinterpret_cast<double*>(ints), sizeof ints));
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(ints[3], -4);
}

TEST_P(SampleFile, WholeMatricesAndBlockedSlices)
{
    std::vector<double> re(66);
    std::vector<uint32_t> dims;
    ASSERT_TRUE(r_->read_matrix_with_dims(0, 0, re.data(), re.size() * 8, dims));
    EXPECT_EQ(dims, (std::vector<uint32_t>{6, 11}));
    // The points of one element lie together, so element e starts at e * 6 and point p follows at
    // e * 6 + p.
    for (uint32_t e = 0; e < 11; ++e)
        for (uint32_t p = 0; p < 6; ++p) ASSERT_EQ(re[e * 6 + p], sample_value(p, e));

    // The complex matrix is stored in blocks of 4 points (the last holding 2), padded.
    std::vector<sdf::complex> c(66);
    ASSERT_TRUE(r_->read_matrix(0, 1, c.data(), c.size() * 16));
    for (uint32_t e = 0; e < 11; ++e)
        for (uint32_t p = 0; p < 6; ++p) {
            ASSERT_EQ(c[e * 6 + p].re, sample_value(p, e));
            ASSERT_EQ(c[e * 6 + p].im, -sample_value(p, e));
        }
    // Points 3 to 5 of elements 4 and 5: from blocks 0 and 1.
    std::vector<sdf::complex> s(6);
    ASSERT_TRUE(r_->read_nd_array(0, 1, s.data(), s.size() * 16, {3, 4}, {3, 2}));
    // The slice is packed to its own shape: a column has 3 points here and not 6, so element 5,
    // point 3 is at 1 * 3 + 0.
    for (uint32_t e = 0; e < 2; ++e)
        for (uint32_t p = 0; p < 3; ++p) EXPECT_EQ(s[e * 3 + p].re, sample_value(p + 3, e + 4));
    EXPECT_FALSE(r_->read_matrix(0, 1, c.data(), c.size() * 16 - 1));
}

TEST(SdfMatrix, BlocksAlongTheSecondDimension)
{
    // 10 x 2 stored in blocks of 4 along dimension 1 would hold both columns in block 0; store
    // a 2 x 10 array blocked along dimension 2 and a 10 x 2 blocked along dimension 1 instead.
    for (bool big : {true, false}) {
        for (uint32_t dim : {1u, 2u}) {
            file_def f;
            f.big_endian = big;
            analysis_def a;
            sub_result_def s;
            matrix_def m;
            m.array.sizes = dim == 1 ? std::vector<uint32_t>{10, 2} : std::vector<uint32_t>{2, 10};
            for (int i = 0; i < 20; ++i) m.array.values.push_back(i);
            m.array.blocked_dim = dim;
            m.array.block_length = 4;
            m.array.stride_pad = 4;
            s.matrices = {m};
            a.subs = {s};
            f.analyses = {a};
            reader_ptr r = open_bytes(write(f));
            r->select_analysis(0);
            // Rows 3 to 8 of column 1 (dimension 1) or column 3 to 8 of row 1 (dimension 2):
            // blocks 0, 1 and 2, the last holding 2 indices.
            std::vector<uint32_t> starts = dim == 1 ? std::vector<uint32_t>{3, 1} : std::vector<uint32_t>{1, 3};
            std::vector<uint32_t> counts = dim == 1 ? std::vector<uint32_t>{6, 1} : std::vector<uint32_t>{1, 6};
            double out[6];
            ASSERT_TRUE(r->read_nd_array(0, 0, out, sizeof out, starts, counts));
            // The values count up with the first dimension fastest. In the 10 x 2 array row 3 of
            // column 1 is 10 + 3 = 13 and each row adds 1; in the 2 x 10 array column 3 of row 1
            // is 1 + 2 * 3 = 7 and each column adds 2.
            for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], dim == 1 ? 13 + i : 7 + 2 * i) << big << dim << i;
            double all[20];
            ASSERT_TRUE(r->read_matrix(0, 0, all, sizeof all));
            // A whole read gives the original order with no trace of the blocks or their padding.
            for (int i = 0; i < 20; ++i) EXPECT_EQ(all[i], i);
        }
    }
}

TEST_P(SampleFile, ElementValuesAndCategoryBlocks)
{
    std::vector<double> re, im;
    // Found without regard to case as the second voltage, so its values come from matrix column 2
    // + 1 = 3.
    r_->get_voltage_values(0, 0, "N2", re);
    ASSERT_EQ(re.size(), 6u);
    for (uint32_t p = 0; p < 6; ++p) EXPECT_EQ(re[p], sample_value(p, 3));
    r_->get_output_values(0, 1, "o3", re, im); // the blocked complex matrix
    ASSERT_EQ(re.size(), 6u);
    ASSERT_EQ(im.size(), 6u);
    for (uint32_t p = 0; p < 6; ++p) {
        EXPECT_EQ(re[p], sample_value(p, 7));
        EXPECT_EQ(im[p], -sample_value(p, 7));
    }
    r_->get_power_values(0, 0, "P2", re);
    EXPECT_EQ(re[5], sample_value(5, 10));
    r_->get_current_values(0, 1, "I1", re, im);
    EXPECT_EQ(im[0], -sample_value(0, 0));
    r_->get_input_power_values(0, 1, "pin", re, im);
    EXPECT_TRUE(re.empty()) << "the input power lies beyond the 11 elements of the matrix";
    r_->get_voltage_values(0, 0, "nowhere", re);
    EXPECT_TRUE(re.empty());
    // The sub-result has four matrices, so index 4 is the first one out of range.
    r_->get_voltage_values(0, 4, "n1", re);
    EXPECT_TRUE(re.empty());
    r_->get_voltage_values(0, 2, "n1", re, im); // an integer matrix gives no doubles
    EXPECT_TRUE(re.empty());

    std::vector<double> block(6 * 3);
    ASSERT_TRUE(r_->read_voltage_block(0, 0, block.data(), block.size() * 8));
    for (uint32_t e = 0; e < 3; ++e)
        for (uint32_t p = 0; p < 6; ++p) EXPECT_EQ(block[e * 6 + p], sample_value(p, e + 2));
    // Two currents of 6 points need 12 doubles, exactly the size passed here; the last one is
    // point 5 of element 1.
    ASSERT_TRUE(r_->read_current_block(0, 0, block.data(), 12 * 8));
    EXPECT_EQ(block[11], sample_value(5, 1));
    std::vector<sdf::complex> cb(6 * 4);
    ASSERT_TRUE(r_->read_output_block(0, 1, cb.data(), cb.size() * 16));
    // The block holds the outputs only, so index 23 = 3 * 6 + 5 is point 5 of the fourth output,
    // which is element 5 + 3 = 8 of the matrix.
    EXPECT_EQ(cb[23].im, -sample_value(5, 8));
    ASSERT_TRUE(r_->read_power_block(0, 0, block.data(), 12 * 8));
    EXPECT_EQ(block[0], sample_value(0, 9));
    // Refused for its position, 11, which lies past the matrix's last element, 10, and not for the
    // buffer, which is larger than needed.
    EXPECT_FALSE(r_->read_input_power_block(0, 0, block.data(), block.size() * 8));
    EXPECT_FALSE(r_->read_voltage_block(0, 0, block.data(), 10));
    EXPECT_FALSE(r_->read_voltage_block(0, 9, block.data(), block.size() * 8));
}

TEST_P(SampleFile, Axes)
{
    EXPECT_TRUE(r_->has_axis(0, 0, 0));
    EXPECT_TRUE(r_->has_axis(0, 0, 1));
    EXPECT_FALSE(r_->has_axis(0, 0, 2));
    EXPECT_FALSE(r_->has_axis(0, 9, 0));
    EXPECT_EQ(r_->axis_type(0, 0, 0), sdf_double);
    EXPECT_EQ(r_->axis_length(0, 0, 0), 6u);
    std::vector<double> d;
    // The last two arguments are a start and a count. From index 2 only four of the six values
    // remain, so a count of 100 is cut to 4.
    r_->axis_doubles(0, 0, 0, d, 2, 100);
    EXPECT_EQ(d, (std::vector<double>{2, 3, 4, 5}));
    std::vector<std::string> s;
    r_->axis_strings(0, 0, 1, s);
    EXPECT_EQ(s.size(), 11u);
    EXPECT_EQ(s[4], "n3");
    EXPECT_THROW(r_->axis_doubles(0, 0, 1, d, 0, 1), sdf_reader_interface::type_mismatch_error);
    EXPECT_TRUE(r_->is_axis_complex(0, 1, 0));
    std::vector<sdf::complex> c;
    r_->axis_complex(0, 1, 0, c);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].im, 4.0);
    std::vector<int32_t> l;
    r_->axis_longs(0, 1, 1, l);
    EXPECT_EQ(l, (std::vector<int32_t>{1, 2, 3}));

    // A blank axis chunk stands for no axis; the axis reads empty their output.
    EXPECT_FALSE(r_->has_axis(0, 3, 0));
    s = {"stale"};
    r_->axis_strings(0, 3, 0, s);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(r_->axis_type(0, 3, 0), sdf_none);
    // A "SEQ " axis: the stored total, the first part's values.
    EXPECT_EQ(r_->axis_length(0, 3, 1), 5u);
    r_->axis_doubles(0, 3, 1, d, 0, 10);
    EXPECT_EQ(d, (std::vector<double>{1, 2}));
}

TEST(SdfExpression, StoredExpressionsEvaluateOrAnswerACodedError)
{
    for (bool big : {true, false}) {
        file_def f;
        analysis_def a;
        variable_def v;
        v.name = "expr";
        // abs(in0 + in1)
        v.expression = bytecode(2, {"abs"}, big).push_inputs({0, 1}).call_operator(1, 2).call_symbol(0, 1).take();
        v.index_lists = {{{0, 0}}, {{1, 0}}};
        variable_def broken = v;
        broken.expression.resize(broken.expression.size() - 2); // ends inside an instruction
        variable_def lists = v;
        lists.index_lists.pop_back(); // inputs and index lists disagree
        a.variables = {v, broken, lists};
        f.big_endian = big;
        f.analyses = {a};
        // Opening succeeds although two of the three variables are damaged; the damage shows only
        // when such a variable is evaluated, and variable 0 is unaffected.
        reader_ptr r = open_bytes(write(f));
        r->select_analysis(0);
        // The sum 1.5 - 4.0 is -2.5, so a negative total is needed to show that abs is applied.
        EXPECT_EQ(r->evaluate_variable(0, {1.5, -4.0}), 2.5);
        auto code = [&](uint32_t i, const std::vector<double>& values) {
            try {
                r->evaluate_variable(i, values);
                return 0;
            } catch (const sdf_reader_interface::sdf_reader_interface_error& e) {
                return e.code();
            }
        };
        // One value for two inputs; the variable itself is sound, which separates this case from
        // the two below, where the values are right and the stored data is not.
        EXPECT_EQ(code(0, {1.5}), 4);
        EXPECT_EQ(code(1, {1.5, 2.0}), 4);
        EXPECT_EQ(code(2, {1.5, 2.0}), 4);
    }
}
