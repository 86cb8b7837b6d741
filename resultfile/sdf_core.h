// The file core of the result reader: opens an "SDF1" file, checks its frame and version,
// finds its analyses and metadata, and creates the analysis records on demand.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "resultfile/iff_reader.h"
#include "resultfile/sdf_metadata.h"

namespace orvel {

class SdfAnalysisRecord;

// The generated id of a letter number (0 to 51) and a number (0 to 999): 'a' + L or 'A' + L - 26,
// then the three digits of the number ("a007", "Z999").
uint32_t make_chunk_id(uint32_t letter, uint32_t number);

class sdf_reader {
public:
    class format_error : public std::exception {
    public:
        explicit format_error(const char* what) : what_(what) {}
        const char* what() const noexcept override { return what_; }

    private:
        const char* what_;
    };
    class incompatible_version_error : public std::exception {
    public:
        const char* what() const noexcept override { return "incompatible result file version"; }
    };

    explicit sdf_reader(const std::string& path);
    sdf_reader(const void* data, size_t size);
    ~sdf_reader();

    uint32_t version() const { return version_; }
    bool is_big_endian() const { return big_endian_; }
    uint32_t analysis_count() const { return static_cast<uint32_t>(analyses_.size()); }
    // The analysis's "TYPE" text, or an empty text (also for an index out of range).
    std::string analysis_type(uint32_t i) const;
    // The record of analysis i, created on first use; null for an index out of range.
    SdfAnalysisRecord* analysis(uint32_t i);
    metadata_store& metadata() { return *metadata_; }
    iff_reader& index() { return *index_; }

private:
    void open();

    bool opened_ = false;
    std::unique_ptr<iff_reader> index_;
    uint32_t version_ = 0;
    bool big_endian_ = false;
    iff_chunk sdf1_, rslt_, meta_;
    std::vector<iff_chunk> analyses_;
    std::vector<std::unique_ptr<SdfAnalysisRecord>> records_;
    std::unique_ptr<metadata_store> metadata_;
};

// The whole data of a chunk as text.
std::string chunk_text(const iff_chunk& chunk);

} // namespace orvel
