/*
 * Opens a result file by indexing its chunks and checking the frame from the outside in: root
 * form, version word, result form with its analysis list, then the metadata form. Both
 * constructors end in open(), which throws at the first failed check, so a constructed reader has
 * all of these. Analysis records are built later, on first request, and the reader keeps owning
 * them.
 */
#include "resultfile/sdf_core.h"

#include "resultfile/sdf_analysis.h"

namespace orvel {

uint32_t make_chunk_id(uint32_t letter, uint32_t number)
{
    // No terminator is needed, as read_u32 takes exactly four characters. Letter 27 with number 42
    // gives "B042"; higher digits are dropped, so 1042 gives the same id.
    char c[4];
    c[0] = letter < 26 ? char('a' + letter) : char('A' + (letter - 26));
    c[1] = char('0' + (number / 100) % 10);
    c[2] = char('0' + (number / 10) % 10);
    c[3] = char('0' + number % 10);
    return read_u32(c);
}

std::string chunk_text(const iff_chunk& chunk)
{
    const uint8_t* d = chunk.reader ? chunk.reader->data(chunk) : nullptr;
    if (!d) return {};
    return std::string(reinterpret_cast<const char*>(d), chunk.data_length);
}

sdf_reader::sdf_reader(const std::string& path)
{
    index_ = std::make_unique<iff_reader>(path);
    open();
}

sdf_reader::sdf_reader(const void* data, size_t size)
{
    index_ = std::make_unique<iff_reader>(data, size);
    open();
}

sdf_reader::~sdf_reader() = default;

void sdf_reader::open()
{
    if (!index_->is_valid()) throw format_error("the chunk structure of the file is broken");
    sdf1_ = index_->first_chunk();
    if (sdf1_.empty() || sdf1_.kind != iff_form || sdf1_.id != read_u32("SDF1"))
        throw format_error("the file is not a result file");

    iff_chunk vers = index_->find_one(sdf1_, iff_data, read_u32("VERS"));
    if (vers.empty()) throw format_error("the file has no single version chunk");
    const uint8_t* v = index_->data(vers);
    if (!v || vers.data_length < 4) throw format_error("the version word cannot be read");
    uint32_t word = load_u32_be(v);
    // The word is read big-endian whatever the payload order. A clear top bit means big-endian
    // payload: 0x80010001 is little-endian, version 0x10001.
    big_endian_ = (word & 0x80000000u) == 0;
    version_ = word & 0x7FFFFFFFu;
    if (version_ < 0x10000 || version_ > 0x10001) throw incompatible_version_error();

    rslt_ = index_->find_one(sdf1_, iff_form, read_u32("RSLT"));
    if (rslt_.empty()) throw format_error("the file has no single result form");
    iff_chunk anls = index_->find_one(rslt_, iff_cat, read_u32("ANLS"));
    if (anls.empty()) throw format_error("the result form has no single analysis list");
    analyses_ = index_->find_children(anls, iff_form, read_u32("ANLS"));
    records_.resize(analyses_.size());

    meta_ = index_->find_one(sdf1_, iff_form, read_u32("META"));
    if (meta_.empty()) throw format_error("the file has no single metadata form");
    metadata_ = std::make_unique<metadata_store>(meta_, big_endian_);
    opened_ = true;
}

std::string sdf_reader::analysis_type(uint32_t i) const
{
    if (i >= analyses_.size()) return {};
    return chunk_text(index_->find_one(analyses_[i], iff_data, read_u32("TYPE")));
}

SdfAnalysisRecord* sdf_reader::analysis(uint32_t i)
{
    if (i >= analyses_.size()) return nullptr;
    // The payload order doubles as the record's swap flag, because the reader is built for
    // little-endian machines only.
    if (!records_[i]) records_[i] = std::make_unique<SdfAnalysisRecord>(analyses_[i], metadata_.get(), big_endian_);
    return records_[i].get();
}

} // namespace orvel
