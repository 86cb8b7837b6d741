#include "tools/engine/ResultWriter.h"

#include "resultfile/testsupport/sdf_writer.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace engine_tool {

namespace {

sdfw::analysis_def MakeAnalysis(const ResultAnalysis& spec, std::uint32_t metadata)
{
    sdfw::analysis_def a;
    a.type = spec.type;
    a.metadata = metadata;
    const std::size_t points = PointCount(spec);
    std::vector<std::uint32_t> strides;
    std::uint32_t stride = 1;
    for (const ResultSweep& sw : spec.sweeps) {
        sdfw::sweep_def s;
        s.type = "LIST";
        s.parameter = sw.parameter;
        s.values = sw.values;
        s.start = sw.values.front();
        s.stop = sw.values.back();
        a.sweeps.push_back(std::move(s));
        strides.push_back(sw.values.size() > 1 ? stride : 0);
        stride *= static_cast<std::uint32_t>(sw.values.size());
    }
    if (!strides.empty()) a.strides = strides;
    if (spec.sweeps.empty()) {
        a.points_kind = sdfw::analysis_def::empty_points; // one point
    } else {
        a.points_kind = sdfw::analysis_def::table;
        a.points = static_cast<std::uint32_t>(points);
        for (std::size_t p = 0; p < points; ++p) {
            std::size_t rest = p;
            for (const ResultSweep& sw : spec.sweeps) {
                a.point_table.push_back(sw.values[rest % sw.values.size()]);
                rest /= sw.values.size();
            }
        }
    }
    // Element order: currents, then voltages.
    std::vector<const ResultQuantity*> elements;
    bool complex = false;
    for (bool currents : {true, false})
        for (const ResultQuantity& q : spec.quantities)
            if (q.current == currents) {
                elements.push_back(&q);
                (currents ? a.default_currents : a.default_voltages).push_back(q.name);
                complex = complex || q.complex;
            }
    sdfw::sub_result_def sub;
    sdfw::matrix_def m;
    m.array.type = complex ? "CDBL" : "RDBL";
    m.array.sizes = {static_cast<std::uint32_t>(points), static_cast<std::uint32_t>(elements.size())};
    m.array.values.reserve(points * elements.size() * (complex ? 2 : 1));
    for (const ResultQuantity* q : elements)
        for (std::size_t p = 0; p < points; ++p) {
            double re = 0, im = 0;
            QuantityValue(spec, *q, p, re, im);
            m.array.values.push_back(re);
            if (complex) m.array.values.push_back(im);
        }
    sub.matrices.push_back(std::move(m));
    a.subs.push_back(std::move(sub));
    return a;
}

} // namespace

bool WriteResultFile(const ResultSpec& spec, const std::string& path, std::string& error)
{
    sdfw::file_def f;
    f.big_endian = !spec.littleEndian;
    // Metadata entry 0 is never referred to; entry k > 0 holds a named analysis's id.
    f.metadata.push_back(sdfw::structure({{"filler", sdfw::rdbl({0}, f.big_endian)}}));
    for (const ResultAnalysis& a : spec.analyses) {
        std::uint32_t metadata = 0;
        if (!a.name.empty()) {
            metadata = static_cast<std::uint32_t>(f.metadata.size());
            f.metadata.push_back(
                sdfw::structure({{"PARAMETERS", sdfw::structure({{"analysis_id", sdfw::txts({a.name})}})}}));
        }
        f.analyses.push_back(MakeAnalysis(a, metadata));
    }
    const sdfw::bytes bytes = sdfw::write(f);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "the file could not be written";
        return false;
    }
    error = std::to_string(bytes.size()) + " bytes";
    return true;
}

} // namespace engine_tool
