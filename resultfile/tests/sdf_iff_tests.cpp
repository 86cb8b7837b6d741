// The file layer, the chunk index and the sequence readers.
#include <gtest/gtest.h>

#include "resultfile/iff_reader.h"
#include "resultfile/sdf_file.h"
#include "resultfile/sdf_sequence.h"
#include "resultfile/testsupport/sdf_writer.h"

using namespace orvel;
using namespace sdfw;

namespace {

iff_reader index_of(const bytes& b) { return iff_reader(b.data(), b.size()); }

} // namespace

TEST(SdfFile, ReadsSeeksAndReportsShortReads)
{
    // Nine bytes make two whole 4-byte elements and leave one byte over, which the short read
    // below needs.
    bytes b = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    temp_file t(b);
    file f(t.path());
    EXPECT_EQ(f.length(), 9u);
    uint32_t w[2] = {0xAAAAAAAA, 0xBBBBBBBB};
    EXPECT_EQ(read_u32_be(w, 2, f), 2u);
    EXPECT_EQ(w[0], 0x01020304u);
    EXPECT_EQ(w[1], 0x05060708u);
    EXPECT_EQ(f.tell(), 8u);
    // A short read delivers the whole elements there are and leaves the rest untouched.
    w[0] = 0xCCCCCCCC;
    // One byte is left, less than an element, so nothing is delivered and w[0] keeps its marker.
    EXPECT_EQ(f.read(w, 4, 1), 0u);
    EXPECT_EQ(w[0], 0xCCCCCCCCu);
    EXPECT_NE(f.last_error(), 0);
    EXPECT_EQ(f.read(w, 0, 3), 0u);
    EXPECT_EQ(f.read(w, 4, 0), 0u);
    // seek() returns true on failure. Position 9, the end itself, is allowed; 10 is not.
    EXPECT_FALSE(f.seek(9));
    EXPECT_TRUE(f.seek(10));
    EXPECT_FALSE(f.seek(4));
    // From position 4, going back 4 reaches 0. One step more is refused and leaves the position at
    // 0.
    EXPECT_FALSE(f.seek_relative(-4));
    EXPECT_TRUE(f.seek_relative(-1));
    EXPECT_EQ(f.tell(), 0u);
    EXPECT_EQ(f.view(8, 1)[0], 9);
    EXPECT_EQ(f.view(8, 2), nullptr);
    // Added in 64 bits, this offset and length would wrap to 1 and seem to fit.
    EXPECT_EQ(f.view(UINT64_MAX, 2), nullptr);
}

TEST(SdfFile, OpenFailuresCarryTheErrorNumber)
{
    EXPECT_THROW(file("/nonexistent/dir/x.sdf"), file::error);
    try {
        // Opening a directory must fail as well, and the exception must carry a nonzero error
        // number.
        file f("/tmp");
        FAIL();
    } catch (const file::error& e) {
        EXPECT_NE(e.errnum(), 0);
    }
    // An empty file is not an error: it opens with length 0.
    temp_file empty;
    file f(empty.path());
    EXPECT_EQ(f.length(), 0u);
}

TEST(SdfFile, ByteOrderHelpers)
{
    EXPECT_EQ(read_u32("SDF1"), 0x53444631u);
    uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t dst[8];
    // Two 4-byte elements are reversed separately, giving 4 3 2 1 8 7 6 5.
    swap_elements(src, dst, 4, 2);
    EXPECT_EQ(dst[0], 4);
    EXPECT_EQ(dst[4], 8);
    swap_elements(src, src, 8, 1); // coinciding ranges
    EXPECT_EQ(src[0], 8);
    EXPECT_EQ(src[7], 1);
}

TEST(IffIndex, ShortFilesAndSingleChunks)
{
    // One byte short of the 12 that the next case shows to be enough. The index is invalid but
    // still counts one node.
    bytes eleven(11, 0);
    EXPECT_FALSE(index_of(eleven).is_valid());
    EXPECT_EQ(index_of(eleven).node_count(), 1u);

    bytes twelve = serialize(data("ABCD", {0, 0, 0, 0}));
    ASSERT_EQ(twelve.size(), 12u);
    iff_reader r = index_of(twelve);
    EXPECT_TRUE(r.is_valid());
    EXPECT_EQ(r.first_chunk().id, read_u32("ABCD"));
    EXPECT_EQ(r.first_chunk().data_length, 4u);
}

TEST(IffIndex, GroupsPaddingAndSecondTopLevelChunk)
{
    bytes b = serialize_all({form("TEST", {data("ODD ", {1, 2, 3}), data("NEXT", {9, 9}), cat("KIND", {})}),
                             data("MORE", {1})});
    iff_reader r = index_of(b);
    ASSERT_TRUE(r.is_valid());
    iff_chunk top = r.first_chunk();
    EXPECT_EQ(top.kind, iff_form);
    EXPECT_EQ(top.id, read_u32("TEST"));
    // A group's data starts after the 8-byte chunk header and the 4-byte group type.
    EXPECT_EQ(top.data_offset, 12u);
    auto kids = r.children(top);
    // ASSERT stops the test here on a wrong count, so the indexing below cannot run past the
    // vector.
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0].data_length, 3u);
    EXPECT_EQ(kids[1].offset, kids[0].offset + 12); // 8 + 3 + 1 pad byte
    EXPECT_EQ(kids[1].id, read_u32("NEXT"));
    EXPECT_EQ(kids[2].kind, iff_cat);
    EXPECT_EQ(r.find_children(top, iff_data, read_u32("NEXT")).size(), 1u);
    EXPECT_TRUE(r.find_one(top, iff_cat, read_u32("NONE")).empty());
    // The top-level chunk after the first is never indexed.
    EXPECT_EQ(r.node_count(), 5u);
}

TEST(IffIndex, OverrunningChildInvalidatesAndKeepsEarlierSiblings)
{
    chunk bad = data("BAD ", {1, 2, 3, 4});
    bad.size_override = 5; // one byte past the parent's data
    chunk parent = form("TEST", {data("GOOD", {1, 2}), bad});
    // 4 bytes of group type, 8 + 2 for GOOD and 8 + 4 for BAD. The parent's size is pinned to
    // this, so only the child's false size is at fault.
    parent.size_override = 4 + 10 + 12; // the true size of the content
    iff_reader r = index_of(serialize(parent));
    EXPECT_FALSE(r.is_valid());
    auto kids = r.children(r.first_chunk());
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0].id, read_u32("GOOD"));

    // A size near 2^32 cannot pass by wrapping around.
    chunk huge = data("HUGE", {1, 2, 3, 4});
    // Adding the 8 header bytes gives exactly 2^32, which is 0 in 32-bit arithmetic.
    huge.size_override = 0xFFFFFFF8u;
    chunk holder = form("TEST", {huge});
    holder.size_override = 4 + 12;
    EXPECT_FALSE(index_of(serialize(holder)).is_valid());
}

TEST(IffIndex, GroupsShorterThanTheirTypeAndDeepNestingAreInvalid)
{
    chunk small = form("TEST", {});
    // A group must hold at least its 4-byte type, so a size of 2 is invalid even when nested in a
    // sound parent.
    small.size_override = 2;
    bytes b = serialize(form("OUTR", {small}));
    EXPECT_FALSE(index_of(b).is_valid());

    chunk c = data("LEAF", {});
    // Wraps the leaf in four more groups than max_depth, well past the limit rather than right at
    // it.
    for (uint32_t i = 0; i < iff_reader::max_depth + 4; ++i) c = form("NEST", {c});
    EXPECT_FALSE(index_of(serialize(c)).is_valid());
}

TEST(IffIndex, LazyChildrenAreIndexedOnceAndFoundAgain)
{
    bytes inner = serialize_all({data("AAAA", {1}), data("BBBB", {2, 3})});
    bytes b = serialize(form("TEST", {data("HOLD", inner)}));
    iff_reader r = index_of(b);
    iff_chunk hold = r.children(r.first_chunk())[0];
    size_t before = r.node_count();
    // AAAA takes 8 header bytes, 1 data byte and 1 pad byte, so BBBB starts at 10. Asking for it
    // first indexes it ahead of its earlier sibling.
    iff_chunk second = r.child_at(hold, hold.data_offset + 10);
    EXPECT_EQ(second.id, read_u32("BBBB"));
    EXPECT_EQ(r.node_count(), before + 1);
    // The first call adds only AAAA, as BBBB is already known; the second adds nothing.
    r.parse_children(hold, 0);
    r.parse_children(hold, 0);
    EXPECT_EQ(r.node_count(), before + 2);
    auto kids = r.children(hold);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0].id, read_u32("AAAA")); // kept in file order
    EXPECT_EQ(r.child_at(hold, hold.data_offset).node, kids[0].node);
    // A position where no chunk fits gives an empty handle.
    EXPECT_TRUE(r.child_at(hold, hold.data_offset + 13).empty());
}

TEST(SdfSequence, TextTablesFollowTheirOffsets)
{
    // Count 2, offsets 16, 16, 19: an empty string and a 3-byte string; 19 bytes of data.
    bytes t = payload().u32(2).u32(16).u32(16).u32(19).text("xyz").take();
    ASSERT_EQ(t.size(), 19u);
    iff_reader r = index_of(serialize(data("TXTS", t)));
    // Made lazy, so the count is available before the offsets are checked; the first at() then
    // loads the table.
    sdf::text_reader tr(r.first_chunk(), false, true);
    EXPECT_EQ(tr.count(), 2u);
    EXPECT_EQ(tr.at(0), "");
    EXPECT_EQ(tr.at(1), "xyz");
    EXPECT_EQ(tr.at(2), ""); // out of range: refused

    // Offsets out of order, before the table or past the chunk deliver nothing.
    for (auto offs : std::vector<std::array<uint32_t, 3>>{{16, 19, 17}, {8, 16, 19}, {16, 16, 40}}) {
        bytes bad = payload().u32(2).u32(offs[0]).u32(offs[1]).u32(offs[2]).text("xyz").take();
        iff_reader rb = index_of(serialize(data("TXTS", bad)));
        sdf::text_reader br(rb.first_chunk(), false, false);
        EXPECT_TRUE(br.values().empty());
        // read_string_table() accepts any starting offset, so the last two tables fail on size: 16
        // + (19 - 8) = 27 and 16 + (40 - 16) = 40, both over 19 bytes. The first fails because 17
        // follows 19.
        EXPECT_TRUE(sdf::read_string_table(rb.first_chunk()).empty());
    }
}

TEST(SdfSequence, NumericReadsClipAndSwap)
{
    std::vector<double> v = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The same flag picks the byte order written and whether the reader swaps, so the test expects
    // a little-endian machine.
    for (bool big : {true, false}) {
        iff_reader r = index_of(serialize(rdbl(v, big)));
        sdf::double_reader dr(r.first_chunk(), big, true);
        double out[16];
        // A range whose end lies before its start delivers nothing; an end past the count is
        // clipped to it.
        EXPECT_EQ(dr.read(5, 3, out), 0u);
        EXPECT_EQ(dr.read(0, 100, out), 10u);
        EXPECT_EQ(out[9], 9.0);
        EXPECT_EQ(dr.at(4), 4.0);
    }
    iff_reader rc = index_of(serialize(cdbl({{1.5, -2.5}}, true)));
    sdf::complex_reader cr(rc.first_chunk(), true, false);
    EXPECT_EQ(cr.at(0).re, 1.5);
    EXPECT_EQ(cr.at(0).im, -2.5);

    // A count that the chunk cannot hold makes an empty sequence.
    bytes lie = payload().u32(1000000).f64(1).take();
    iff_reader rl = index_of(serialize(data("RDBL", lie)));
    EXPECT_EQ(sdf::double_reader(rl.first_chunk(), true, false).count(), 0u);
}

TEST(SdfSequence, GroupsOfParts)
{
    // The blank-named chunk between the two sequences is not a known id, so it is skipped and two
    // parts remain.
    iff_reader r = index_of(serialize(seq(42, {rdbl({1, 2}, true), data("    ", {}), txts({"a"})})));
    sequence_group g(r.first_chunk(), true, true);
    EXPECT_EQ(g.total(), 42u); // the stored total, not a sum
    ASSERT_EQ(g.parts().size(), 2u);
    EXPECT_EQ(g.type_code(), 2);
    ASSERT_NE(g.first<double>(), nullptr);
    // Only the first part is looked at, so the text in the second part does not count.
    EXPECT_EQ(g.first<std::string>(), nullptr);

    iff_reader r7 = index_of(serialize(rdbl({1, 2, 3, 4, 5, 6, 7}, false)));
    sequence_group g7(r7.first_chunk(), false, false);
    // Without an enclosing SEQ chunk there is no stored total, so it is summed from the single
    // part.
    EXPECT_EQ(g7.total(), 7u);
    EXPECT_EQ(g7.parts().size(), 1u);

    // An unknown id leaves the group without parts, hence total 0 and type code 0.
    iff_reader ro = index_of(serialize(data("OTHR", {0, 0, 0, 1})));
    sequence_group go(ro.first_chunk(), false, false);
    EXPECT_EQ(go.total(), 0u);
    EXPECT_EQ(go.type_code(), 0);
}
