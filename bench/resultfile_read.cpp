// Reading big result files: opening and indexing, whole matrices, category blocks, and one
// element over all points of a matrix stored one point per block. The files are written to
// /tmp by the test writer on first use and removed at exit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"
#include "resultfile/testsupport/sdf_writer.h"

namespace {

using namespace sdfw;

// File A: 4 real matrices of 5,000 points x 1,250 elements (50 MB each, two of them blocked by
// 100 points), 250 currents and 1,000 voltages. File B: one complex matrix of 10,000 points x
// 2,000 elements (320 MB), stored one point per block as a simulation writes it.
constexpr uint32_t kPointsA = 5000, kElementsA = 1250, kCurrentsA = 250, kMatricesA = 4;
constexpr uint32_t kPointsB = 10000, kElementsB = 2000;

double value_a(uint32_t m, uint64_t index) { return double(m) * 1e9 + double(index); }
double value_b(uint64_t index, int part) { return part ? -double(index) : double(index) * 0.5; }

void write_file(const std::string& path, const file_def& f)
{
    std::ofstream out(path, std::ios::binary);
    serialize(file_chunk(f), out);
    if (!out) throw std::runtime_error("cannot write " + path);
}

// File A's structure with 5 points per matrix (100 kB): opening costs the same.
struct Files {
    std::string a = "/tmp/tarvic_bench_resultfile_a.sdf";
    std::string b = "/tmp/tarvic_bench_resultfile_b.sdf";
    std::string c = "/tmp/tarvic_bench_resultfile_c.sdf";
    Files()
    {
        write_file(a, file_a(kPointsA));
        write_file(c, file_a(5));
        write_b();
    }
    static file_def file_a(uint32_t points)
    {
        file_def fa;
        analysis_def an;
        an.type = "HB";
        an.default_currents = numbered_names("i", kCurrentsA);
        an.default_voltages = numbered_names("v", kElementsA - kCurrentsA);
        sub_result_def s;
        for (uint32_t m = 0; m < kMatricesA; ++m) {
            matrix_def md;
            md.number = m;
            md.array.sizes = {points, kElementsA};
            md.array.generate = [m](uint64_t i, int) { return value_a(m, i); };
            if (m % 2) {
                md.array.blocked_dim = 1;
                md.array.block_length = 100;
            }
            s.matrices.push_back(md);
        }
        an.subs = {s};
        fa.analyses = {an};
        return fa;
    }
    void write_b()
    {
        file_def fb;
        analysis_def bn;
        bn.type = "TRAN";
        bn.default_voltages = numbered_names("n", kElementsB);
        sub_result_def sb;
        matrix_def mb;
        mb.array.type = "CDBL";
        mb.array.sizes = {kPointsB, kElementsB};
        mb.array.generate = value_b;
        mb.array.blocked_dim = 1;
        mb.array.block_length = 1;
        sb.matrices = {mb};
        bn.subs = {sb};
        fb.analyses = {bn};
        write_file(b, fb);
    }
    ~Files()
    {
        std::remove(a.c_str());
        std::remove(b.c_str());
        std::remove(c.c_str());
    }
};

const Files& files()
{
    static Files f;
    return f;
}

long resident_kb()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_OpenAndIndex(benchmark::State& state)
{
    const std::string& path = state.range(0) == 0 ? files().a : state.range(0) == 1 ? files().b : files().c;
    long before = resident_kb();
    long after = before;
    for (auto _ : state) {
        auto r = orvel::open_sdf_reader(path);
        r->select_analysis(0);
        benchmark::DoNotOptimize(r->matrix_count(0));
        after = resident_kb();
    }
    state.counters["rss_growth_kB"] = double(after - before);
}
BENCHMARK(BM_OpenAndIndex)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ReadWholeMatrices(benchmark::State& state)
{
    auto r = orvel::open_sdf_reader(files().a);
    r->select_analysis(0);
    std::vector<double> buf(size_t(kPointsA) * kElementsA);
    // Results agree with the values written, element by element, once.
    for (uint32_t m = 0; m < kMatricesA; ++m) {
        if (!r->read_matrix(0, m, buf.data(), buf.size() * 8)) state.SkipWithError("read failed");
        for (size_t i = 0; i < buf.size(); i += 997)
            if (buf[i] != value_a(m, i)) state.SkipWithError("wrong value");
    }
    for (auto _ : state) {
        for (uint32_t m = 0; m < kMatricesA; ++m) r->read_matrix(0, m, buf.data(), buf.size() * 8);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMatricesA * int64_t(buf.size() * 8));
}
BENCHMARK(BM_ReadWholeMatrices)->Unit(benchmark::kMillisecond);

void BM_ReadCategoryBlocks(benchmark::State& state)
{
    auto r = orvel::open_sdf_reader(files().a);
    r->select_analysis(0);
    std::vector<double> volts(size_t(kPointsA) * (kElementsA - kCurrentsA)), currents(size_t(kPointsA) * kCurrentsA);
    r->read_voltage_block(0, 1, volts.data(), volts.size() * 8);
    if (volts[7] != value_a(1, uint64_t(kCurrentsA) * kPointsA + 7)) state.SkipWithError("wrong value");
    for (auto _ : state) {
        for (uint32_t m = 0; m < kMatricesA; ++m) {
            r->read_voltage_block(0, m, volts.data(), volts.size() * 8);
            r->read_current_block(0, m, currents.data(), currents.size() * 8);
        }
        benchmark::DoNotOptimize(volts.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMatricesA * int64_t((volts.size() + currents.size()) * 8));
}
BENCHMARK(BM_ReadCategoryBlocks)->Unit(benchmark::kMillisecond);

// A straightforward reader of one element of file B: one positioned read per point.
std::vector<double> naive_element(const std::string& path, uint32_t element)
{
    // Layout of file B: the array chunk's elements start after the fixed frame; find them from
    // the reader's own header words instead of hard-coding: search for the "CDBL" type word.
    std::vector<double> out;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return out;
    std::vector<char> head(1 << 20);
    ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    std::string h(head.data(), got > 0 ? size_t(got) : 0);
    size_t at = h.find("CDBL");
    if (at != std::string::npos) {
        off_t data = off_t(at) + 4 * 8; // type, rank, 2 sizes, 4 block words
        off_t block = off_t(kElementsB) * 16;
        for (uint32_t p = 0; p < kPointsB; ++p) {
            unsigned char b[8];
            if (::pread(fd, b, 8, data + p * block + off_t(element) * 16) != 8) break;
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i) v = (v << 8) | b[i]; // big-endian payload
            double d;
            std::memcpy(&d, &v, 8);
            out.push_back(d);
        }
    }
    ::close(fd);
    return out;
}

void BM_ReadOneElementOverAllPoints(benchmark::State& state)
{
    auto r = orvel::open_sdf_reader(files().b);
    r->select_analysis(0);
    std::vector<double> re, im;
    const uint32_t element = 1234;
    r->get_voltage_values(0, 0, "n1234", re, im);
    std::vector<double> naive = naive_element(files().b, element);
    if (re != naive || re.size() != kPointsB) state.SkipWithError("differs from the straightforward reader");
    for (uint32_t p = 0; p < kPointsB; ++p)
        if (im[p] != value_b(uint64_t(element) * kPointsB + p, 1)) state.SkipWithError("wrong value");
    for (auto _ : state) {
        r->get_voltage_values(0, 0, "n1234", re, im);
        benchmark::DoNotOptimize(re.data());
    }
    state.counters["points"] = double(re.size());
}
BENCHMARK(BM_ReadOneElementOverAllPoints)->Unit(benchmark::kMicrosecond);

void BM_StraightforwardElementRead(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(naive_element(files().b, 1234));
}
BENCHMARK(BM_StraightforwardElementRead)->Unit(benchmark::kMicrosecond);

} // namespace
