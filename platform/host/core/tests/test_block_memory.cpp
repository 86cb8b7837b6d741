// The memory a read tree keeps stays a bounded multiple of the document's size, whatever
// the shape of its items; the host's project-size cap relies on that multiple.
#include "platform/host/core/Block.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace {

size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(BlockMemory, ATreeKeepsABoundedMultipleOfItsText)
{
    // The densest shapes: one-character values, long lists of one-digit arguments,
    // empty nested blocks, complex entries.
    constexpr double kMaxBytesPerInputByte = 40;
    const char* const shapes[] = {"a=1\n", "f(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)\n",
                                  "{ 'b'\n} 'b'\n", "c(0, 0)\n"};
    for (const char* shape : shapes) {
        std::string doc = "{ 'x'\n";
        while (doc.size() < (1u << 20)) doc += shape;
        doc += "} 'x'\n";
        const size_t before = HeapInUse();
        io::CBlock tree;
        ASSERT_TRUE(io::ReadBlockText(doc, tree).ok);
        const size_t after = HeapInUse();
        if (after <= before) GTEST_SKIP() << "the heap cannot be measured in this build";
        EXPECT_LE(static_cast<double>(after - before) / static_cast<double>(doc.size()), kMaxBytesPerInputByte) << shape;
    }
}

}  // namespace
