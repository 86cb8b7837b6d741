/*
 * Builds in-memory descriptions of result files and turns some of them into bytes with write. Two
 * local helpers supply a predictable matrix and a minimal analysis; sample_analysis adds
 * hand-filled axes, sweeps and nested analyses, and sample_file wraps the result with metadata.
 * The byte order must be passed down through these calls, because payload helpers such as rdbl and
 * ints take it while the description is built, before write runs.
 */
#include "resultfile/testsupport/sdf_samples.h"

namespace sdfw {

namespace {

// The point varies fastest, so point p of element e is cell e * points + p: with 6 points, element
// 3 at point 2 is cell 20 and holds 203. CDBL pushes two numbers per cell, which doubles the
// length of values.
array_def points_by_elements(const std::string& type, uint32_t points, uint32_t elements)
{
    array_def a;
    a.type = type;
    a.sizes = {points, elements};
    for (uint32_t e = 0; e < elements; ++e) {
        for (uint32_t p = 0; p < points; ++p) {
            a.values.push_back(sample_value(p, e));
            if (type == "CDBL") a.values.push_back(-sample_value(p, e));
        }
    }
    return a;
}

// The two matrix columns match one default current plus one default voltage, so another name needs
// another column. sample_analysis indexes subs[0] of the result and relies on the sub-result
// pushed here.
analysis_def small_analysis(const std::string& type, uint32_t metadata)
{
    analysis_def a;
    a.type = type;
    a.metadata = metadata;
    a.points_kind = analysis_def::empty_points;
    a.default_currents = {"Iz"};
    a.default_voltages = {"vz"};
    sub_result_def s;
    matrix_def m;
    m.array = points_by_elements("RDBL", 1, 2);
    s.matrices.push_back(m);
    a.subs.push_back(s);
    return a;
}

} // namespace

analysis_def sample_analysis(bool big)
{
    analysis_def a;
    a.type = "HB";
    a.metadata = 1;
    a.categories.push_back({"OUTS", {txts({"o1", "o2", "o3", "o4"})}});
    a.categories.push_back({"POWR", {txts({"P1", "p2"})}});
    a.categories.push_back({"PWRI", {txts({"pin"})}});
    a.categories.push_back({"NOUT", {txts({"onoise", "inoise"})}});
    a.categories.push_back({"IRNN", {txts({"irn"})}});
    a.categories.push_back({"SXXD", {txts({"R1", "R2"}), txts({"thermal", "shot"})}});
    a.categories.push_back({"SXXI", {ints({7, -2}, big), txts({"Q1", "Q2"})}});

    variable_def v;
    v.name = "gain";
    v.orig = "gain_orig";
    v.definition = "V(out)/V(in)";
    v.display = "abcde";
    v.has_display = true;
    v.spans = {{2, 5, 0}};
    v.dependencies = {"V(out)", "V(in)"};
    v.index_lists = {{{1, 2}, {3, 4}}, {{5, 6}}};
    a.variables.push_back(v);
    variable_def plain;
    plain.name = "plain";
    a.variables.push_back(plain);

    sweep_def s1;
    s1.type = "LIN \t\r\n";
    s1.start = 1;
    s1.stop = 3;
    s1.step = 1;
    s1.device = "V1";
    s1.parameter = "dc";
    s1.values = {1, 2, 3};
    sweep_def s2;
    s2.type = "LIST";
    s2.start = 10;
    s2.stop = 20;
    s2.device = "R1";
    s2.parameter = "r";
    s2.values = {10, 20};
    a.sweeps = {s1, s2};
    a.strides = std::vector<uint32_t>{1, 3};
    a.points_kind = analysis_def::table;
    a.points = 6;
    // The first sweep varies fastest, in step with strides 1 and 3: point 4 is 1 * 1 + 1 * 3, so
    // its row is 2, 20.
    for (int p = 0; p < 6; ++p) {
        a.point_table.push_back(1 + p % 3);
        a.point_table.push_back(10 + 10 * (p / 3));
    }
    a.offs = {5, 6};
    a.default_currents = {"I1", "I2"};
    a.default_voltages = {"n1", "N2", "n3"};

    sub_result_def s0;
    s0.flag = true;
    s0.metadata = 1;
    matrix_def m0;
    m0.letter = 0;
    m0.number = 0;
    // The 11 columns are 2 currents, 3 voltages, 4 OUTS names and 2 POWR names, in the order of
    // the text axis below.
    m0.array = points_by_elements("RDBL", 6, 11);
    m0.axes = {rdbl({0, 1, 2, 3, 4, 5}, big), txts({"I1", "I2", "n1", "N2", "n3", "o1", "o2", "o3", "o4", "P1", "p2"})};
    matrix_def m1;
    m1.number = 1;
    m1.array = points_by_elements("CDBL", 6, 11);
    m1.array.blocked_dim = 1;
    // 4 divides neither 6 nor 11, so the last block is a partial one.
    m1.array.block_length = 4;
    m1.array.stride_pad = 8;
    m1.axes = {cdbl({{1, 2}, {3, 4}}, big), ints({1, 2, 3}, big)};
    matrix_def m2;
    m2.number = 7;
    m2.array.type = "INT ";
    m2.array.sizes = {2, 2};
    m2.array.values = {1, -2, 3, -4};
    matrix_def m3;
    m3.letter = 27;
    m3.number = 120;
    m3.array.sizes = {3, 4};
    for (int i = 0; i < 12; ++i) m3.array.values.push_back(i);
    // The 5 given to seq is the total length of its parts, 2 + 0 + 3; the blank part adds nothing.
    m3.axes = {data("    ", {}), seq(5, {rdbl({1, 2}, big), data("    ", {}), rdbl({3, 4, 5}, big)})};
    s0.matrices = {m0, m1, m2, m3};

    sub_result_def s1r;
    s1r.own_names = true;
    s1r.currents = {"Ix"};
    s1r.voltages = {"va", "vb"};
    auto inner = std::make_shared<analysis_def>(small_analysis("DC", 2));
    inner->subs[0].initial = std::make_shared<analysis_def>(small_analysis("OP", 0));
    s1r.initial = inner;
    matrix_def m4;
    // Three columns for this sub-result's own names, Ix, va and vb, in place of the defaults.
    m4.array = points_by_elements("RDBL", 6, 3);
    s1r.matrices = {m4};

    a.subs = {s0, s1r};
    return a;
}

file_def sample_file(bool big)
{
    file_def f;
    f.big_endian = big;
    f.analyses.push_back(sample_analysis(big));
    analysis_def tran;
    tran.type = "TRAN";
    tran.has_subs = false;
    f.analyses.push_back(tran);
    chunk entry_a = structure({{"b", structure({{"x", rdbl({4.5}, big)}})}, {"a", rdbl({1.5, 2.5}, big)}});
    chunk entry_b = structure({{"t", txts({"alpha", "", "gamma"})},
                               {"c", cdbl({{1, -1}, {2, -2}}, big)},
                               {"i", ints({-5, 6, 7}, big)},
                               {"y", bools({1, 0})},
                               {"s", seq(3, {rdbl({8}, big), rdbl({9, 10}, big)})}});
    // Keep this order: sample_analysis refers to metadata by number, 1 for itself and its first
    // sub-result, 2 for the nested DC analysis.
    f.metadata = {entry_a, entry_b};
    return f;
}

std::vector<std::pair<std::string, bytes>> seed_files()
{
    std::vector<std::pair<std::string, bytes>> out;
    out.emplace_back("sample_be", write(sample_file(true)));
    out.emplace_back("sample_le", write(sample_file(false)));
    file_def tiny;
    tiny.analyses.push_back(small_analysis("DC", 0));
    out.emplace_back("tiny", write(tiny));
    // A file with an expression variable.
    file_def expr;
    analysis_def a = small_analysis("AC", 0);
    variable_def v;
    v.name = "sum";
    // Computes abs(in0 + in1). The two inputs need the two index lists below, since evaluation
    // fails when the counts differ.
    v.expression = bytecode(2, {"abs"}, true).push_inputs({0, 1}).call_operator(1, 2).call_symbol(0, 1).take();
    v.index_lists = {{{0, 0}}, {{1, 0}}};
    a.variables.push_back(v);
    expr.analyses.push_back(a);
    out.emplace_back("expr", write(expr));
    return out;
}

bytes single_point_file(const std::string& type)
{
    file_def f;
    analysis_def a;
    a.type = type;
    a.points_kind = analysis_def::empty_points;
    sub_result_def sub;
    matrix_def m;
    m.array.sizes = {1, 1};
    m.array.values = {0};
    sub.matrices.push_back(m);
    a.subs.push_back(sub);
    f.analyses.push_back(a);
    return write(f);
}

} // namespace sdfw
