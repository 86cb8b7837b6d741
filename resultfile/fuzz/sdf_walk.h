// Walks every analysis, nested analysis, sweep, variable, matrix, axis and metadata entry of
// an opened result file through the reader interface, as a user of the reader would. Used by
// the fuzz harness and by the robustness tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resultfile/sdf_reader_interface.h"
#include "resultfile/sdf_sequence.h"

namespace orvel::sdf_walk {

// Returns a small checksum of what was read, so that nothing is optimised away.
inline uint64_t walk_metadata(sdf_reader_interface& r, uint32_t record, int depth)
{
    uint64_t sum = 0;
    // Records are reached by index, so nothing here rules out a chain that leads back to an
    // earlier record. The cap ends such a chain after depths 0 to 64.
    if (depth > 64) return sum;
    try {
        std::vector<std::string> names;
        r.sequence_names(record, names);
        for (const std::string& n : names) {
            int t = r.member_type(record, n);
            sum += static_cast<uint64_t>(t);
            // Each member has its own try, so a member that raises the reader's error adds 1 and
            // the loop goes on with the next name. An error in the matching read also skips the
            // second read as doubles.
            try {
                std::vector<double> d, im;
                std::vector<std::string> s;
                std::vector<unsigned char> b;
                std::vector<int32_t> l;
                // The type picks the overload that fits the member. A type outside these five is
                // read only by the call after the switch.
                switch (t) {
                case sdf_text: sum += r.member_values(record, n, s); break;
                case sdf_double: sum += r.member_values(record, n, d); break;
                case sdf_integer: sum += r.member_values(record, n, l); break;
                case sdf_byte: sum += r.member_values(record, n, b); break;
                case sdf_complex_type: sum += r.member_values(record, n, d, im); break;
                default: break;
                }
                sum += r.member_values(record, n, d); // may be of another type
            } catch (const sdf_reader_interface::sdf_reader_interface_error&) {
                sum += 1;
            }
        }
        r.structure_names(record, names);
        // The nested call has its own name vector and catches the reader's errors itself, so a
        // broken structure does not stop its siblings. A reader error from structure_index does
        // end this loop.
        for (const std::string& n : names) sum += walk_metadata(r, r.structure_index(record, n), depth + 1);
    } catch (const sdf_reader_interface::sdf_reader_interface_error&) {
        sum += 3;
    }
    return sum;
}

// Reads whatever analysis is current in the reader, so the caller must have selected or entered
// one first. Loop counts come from the reader and are capped, which bounds these loops when a file
// announces huge counts. Errors raised outside the try blocks leave this function and reach the
// caller.
inline uint64_t walk_analysis(sdf_reader_interface& r, int depth)
{
    uint64_t sum = r.get_current_analysis_type().size();
    std::vector<double> d, im;
    std::vector<std::string> s, s2;
    std::vector<uint32_t> u;
    std::vector<int32_t> l;
    std::vector<sdf_display_span> spans;

    for (uint32_t i = 0, n = r.get_sweep_count(); i < n && i < 64; ++i) {
        sum += r.get_sweep_type(i).size() + r.get_sweep_device(i).size() + r.get_sweep_parameter(i).size();
        sum += r.get_sweep_start(i) != 0 ? 1 : 0;
        sum += r.get_sweep_stop(i) != 0 ? 1 : 0;
        sum += r.get_sweep_step(i) != 0 ? 1 : 0;
        r.get_sweep_values(d, i);
        sum += d.size();
    }
    uint32_t points = r.get_point_count();
    for (uint32_t p = 0; p < points && p < 64; ++p) {
        r.get_point_values(p, d);
        sum += d.size();
    }
    // The column range covers every sweep and the row range stops at 64 points: 200 points ask for
    // rows 0 to 64, 10 points for rows 0 to 10.
    r.get_swept_values(d, 0, r.get_sweep_count(), 0, points < 64 ? points : 64);
    sum += d.size();
    // Bounds are given for two sweeps only, and are wide enough to let ordinary values through, so
    // this asks for nearly everything rather than for a narrow selection.
    r.select_points(u, {-1e300, -1e300}, {1e300, 1e300});
    sum += u.size();

    for (uint32_t i = 0, n = r.get_variable_count(); i < n && i < 64; ++i) {
        sum += r.get_variable_name(i).size() + r.get_variable_second_name(i).size() + r.get_variable_definition(i).size();
        sum += r.get_variable_display(i, {"a", "b", "c"}).size() + r.get_variable_display_text(i).size();
        r.get_variable_display_spans(i, spans);
        sum += spans.size();
        uint32_t lists = r.get_variable_index_list_count(i);
        for (uint32_t k = 0; k < lists && k < 16; ++k) {
            uint32_t pairs = r.get_variable_index_pair_count(i, k);
            for (uint32_t q = 0; q < pairs && q < 16; ++q) sum += r.get_variable_index_pair(i, k, q).first;
        }
        sum += r.get_variable_dependency_name(i, 0).size();
        try {
            // One input of 1.5 per index list, so three lists give {1.5, 1.5, 1.5}. A variable
            // without lists still gets a single 2.0, so the input is never empty.
            std::vector<double> in(lists, 1.5);
            if (in.empty()) in.push_back(2.0);
            sum += r.evaluate_variable(i, in) != 0 ? 1 : 0;
        } catch (const std::exception&) {
            sum += 1;
        }
    }

    r.get_default_voltage_names(s);
    sum += s.size();
    r.get_default_current_names(s);
    sum += s.size();
    r.get_power_names(s);
    sum += s.size();
    r.get_input_power_names(s);
    sum += s.size();
    r.get_output_names(s);
    sum += s.size();
    r.get_noise_output_names(s);
    sum += s.size();
    r.get_input_noise_names(s);
    sum += s.size();
    r.get_noise_components(s, s2);
    sum += s.size() + s2.size();
    // The noise section as the noise tools take it: every contributor names one of the
    // components by its index, and has a source name.
    std::vector<std::string> components, topologies;
    r.get_noise_components(components, topologies);
    r.get_noise_contributors(l, s);
    // The lists are parallel, so equal lengths add 1 for each pair. Unequal lengths are not an
    // error here, they only change the checksum.
    sum += l.size() + s.size() + (components.size() == topologies.size() ? 1 : 0) + (l.size() == s.size() ? 1 : 0);
    // The sign is tested before the cast, because a negative index cast to size_t would become a
    // huge number. An index of -1, or one past the components, adds 1 and reads nothing.
    for (int32_t k : l) sum += k >= 0 && static_cast<size_t>(k) < components.size() ? components[size_t(k)].size() : 1;
    sum += r.get_power_count() + r.get_input_power_count() + r.get_output_count();
    sum += r.get_analysis_metadata();

    // Sub-results 0 to 7 are asked for without checking how many exist, so the reader's answers
    // for absent ones are exercised too.
    for (uint32_t sub = 0; sub < 8; ++sub) {
        uint32_t matrices = r.matrix_count(sub);
        r.get_voltage_names(sub, s);
        sum += s.size();
        r.get_current_names(sub, s2);
        sum += s2.size();
        sum += r.get_sub_result_flag(sub) + r.get_sub_result_metadata(sub);
        for (int c = 0; c <= sdf_input_noise; ++c) {
            // Offsets are asked for only up to sdf_input_powers. In sdf_analysis.cpp the noise
            // categories have no offset of their own and end in the branch that prints an unknown
            // type.
            sum += r.get_category_size(sub, c) + (c <= sdf_input_powers ? r.get_category_offset(sub, c) : 0);
            std::vector<std::string> names;
            r.get_category_names(sub, c, names);
            uint32_t pos = 0;
            // A round trip: the first name gives a position, and the position is turned back into
            // a category and index. Adding idx + 1 keeps a hit at index 0 apart from a miss, which
            // adds 0.
            if (!names.empty() && r.find_element(sub, c, names[0], pos)) {
                int cat = 0;
                uint32_t idx = 0;
                sum += r.locate_element(sub, pos, cat, idx) ? idx + 1 : 0;
            }
        }
        for (uint32_t m = 0; m < matrices && m < 16; ++m) {
            r.matrix_dims(u, sub, m);
            sum += u.size() + static_cast<uint64_t>(r.matrix_type(sub, m)) + r.is_matrix_complex(sub, m);
            uint64_t bytes = r.matrix_size(sub, m);
            // Matrices above 1 MiB (1048576 bytes) are not read, which keeps the buffer and the
            // repeated reads below small.
            if (bytes > 0 && bytes <= (1u << 20)) {
                // The division rounds down, so one more element covers any remainder: 40 bytes
                // give 3 elements, or 48 bytes of capacity. The reads below all reuse this buffer
                // and pass that capacity along.
                std::vector<sdf::complex> buf(bytes / 16 + 1);
                sum += r.read_matrix(sub, m, buf.data(), buf.size() * 16);
                std::vector<uint32_t> dims;
                sum += r.read_matrix_with_dims(sub, m, reinterpret_cast<double*>(buf.data()), buf.size() * 16, dims);
                // A slice from 1 in every dimension.
                std::vector<uint32_t> starts(u.size()), counts(u.size());
                for (size_t k = 0; k < u.size(); ++k) {
                    // Dimensions {5, 1, 3} give starts {1, 0, 1} and counts {4, 1, 2}. A dimension
                    // of 0 or 1 keeps start 0, as starting at 1 would leave nothing of it.
                    starts[k] = u[k] > 1 ? 1 : 0;
                    counts[k] = u[k] - starts[k];
                }
                if (r.slice_size(sub, m, counts) <= buf.size() * 16)
                    sum += r.read_nd_array(sub, m, buf.data(), buf.size() * 16, starts, counts);
                sum += r.read_voltage_block(sub, m, buf.data(), buf.size() * 16);
                sum += r.read_current_block(sub, m, buf.data(), buf.size() * 16);
                sum += r.read_power_block(sub, m, buf.data(), buf.size() * 16);
                sum += r.read_input_power_block(sub, m, buf.data(), buf.size() * 16);
                sum += r.read_output_block(sub, m, buf.data(), buf.size() * 16);
                // s and s2 still hold the voltage and current names read at the top of the
                // sub-result loop. Refilling either one in between would ask for names of
                // something else.
                if (!s.empty()) {
                    r.get_voltage_values(sub, m, s[0], d, im);
                    sum += d.size() + im.size();
                }
                if (!s2.empty()) {
                    r.get_current_values(sub, m, s2[0], d);
                    sum += d.size();
                }
            }
            for (uint32_t j = 0; j < 4; ++j) {
                if (!r.has_axis(sub, m, j)) continue;
                try {
                    sum += static_cast<uint64_t>(r.axis_type(sub, m, j)) + r.axis_length(sub, m, j);
                    switch (r.axis_type(sub, m, j)) {
                    case sdf_text: {
                        std::vector<std::string> a;
                        r.axis_strings(sub, m, j, a);
                        sum += a.size();
                        break;
                    }
                    case sdf_complex_type: {
                        std::vector<sdf::complex> a;
                        r.axis_complex(sub, m, j, a);
                        sum += a.size();
                        break;
                    }
                    case sdf_integer: r.axis_longs(sub, m, j, l); break;
                    default: r.axis_doubles(sub, m, j, d, 0, 100); break;
                    }
                } catch (const sdf_reader_interface::sdf_reader_interface_error&) {
                    sum += 1;
                }
            }
        }
        try {
            auto [found, idx] = r.find_matrix(sub, 0, 0);
            // Adding 1 to the index lets a match at index 0 count. An error here adds nothing.
            sum += found ? uint64_t(idx) + 1 : 0;
        } catch (const sdf_reader_interface::sdf_reader_interface_error&) {
        }
        // The noise contributions of the point (category 5: index 15 the contribution array,
        // 14 its sideband frequencies), read whole with their dimensions as the noise tools
        // read them, and indexed as frequencies x outputs x contributors [x sidebands].
        for (uint32_t index : {15u, 14u}) {
            try {
                const auto [found, at] = r.find_matrix(sub, 5, index);
                // Inside the try, continue still moves on to the next of the two indices, so a
                // missing contribution array does not stop the look at its frequencies.
                if (!found || at < 0) continue;
                const uint32_t m = static_cast<uint32_t>(at);
                const uint64_t bytes = r.matrix_size(sub, m);
                if (bytes == 0 || bytes > (1u << 20)) continue;
                std::vector<double> values(bytes / 8 + 2);
                std::vector<uint32_t> dims;
                sum += r.read_matrix_with_dims(sub, m, values.data(), values.size() * 8, dims);
                uint64_t count = dims.empty() ? 0 : 1;
                // Multiplies the dimensions while holding the product to 2^24, so it cannot wrap.
                // {100, 2, 30} gives 6000; a zero dimension or a product above the limit gives 0,
                // which then stays 0.
                for (uint32_t dim : dims) count = dim == 0 || count > (1u << 24) / dim ? 0 : count * dim;
                // Touches the last element that the dimensions promise, but only when that element
                // lies inside the buffer.
                if (count > 0 && count <= values.size()) sum += values[size_t(count - 1)] != 0 ? 1 : 0;
            } catch (const sdf_reader_interface::sdf_reader_interface_error&) {
                sum += 1;
            }
        }
        // Levels 0 to 8 are walked; an analysis at depth 8 does not enter another one.
        if (depth < 8 && r.has_initial_analysis(sub)) {
            // Entering makes the nested analysis current, so leaving must come before the next
            // sub-result is asked for. Otherwise the rest of this loop would read the wrong
            // analysis.
            if (r.enter_initial_analysis(sub)) sum += walk_analysis(r, depth + 1);
            r.leave_initial_analysis();
        }
    }
    return sum;
}

inline uint64_t walk(sdf_reader_interface& r)
{
    uint64_t sum = r.get_version() + r.get_byte_order() + r.is_version_supported();
    uint32_t n = r.get_analysis_count();
    for (uint32_t i = 0; i < n && i < 16; ++i) {
        sum += r.get_analysis_type(i).size();
        if (r.select_analysis(i)) sum += walk_analysis(r, 0);
    }
    // Without a current analysis the metadata index answers the entry count ("none").
    r.select_analysis(UINT32_MAX);
    uint32_t entries = r.get_analysis_metadata();
    // The bound is inclusive: 3 entries walk records 0, 1, 2 and 3. A record that the reader
    // rejects with its own error is absorbed in walk_metadata.
    for (uint32_t e = 0; e <= entries && e < 16; ++e) sum += walk_metadata(r, e, 0);
    return sum;
}

} // namespace orvel::sdf_walk
