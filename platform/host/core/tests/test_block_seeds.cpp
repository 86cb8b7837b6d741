// The binary fuzz seeds are the text seeds in the binary encoding. This test keeps
// them so; with TARVIC_WRITE_SEEDS=1 in the environment it (re)writes them.
#include <gtest/gtest.h>

#include "platform/host/core/Block.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(BlockFuzzSeeds, BinarySeedsMatchTextSeeds)
{
    const fs::path seeds = fs::path(TARVIC_FOLDER_DIR) / "fuzz" / "seeds";
    if (!fs::is_directory(seeds / "block_text")) GTEST_SKIP() << "seed folder not found: " << seeds;
    const char* env = std::getenv("TARVIC_WRITE_SEEDS");
    const bool write = env && std::string(env) == "1";
    int converted = 0;
    for (const auto& e : fs::directory_iterator(seeds / "block_text")) {
        io::CBlock block;
        if (!io::ReadBlockText(ReadFile(e.path()), block).ok) continue;  // seeds of malformed input stay text only
        const std::string bytes = io::WriteBlockBinary(block);
        const fs::path target = seeds / "block_binary" / (e.path().stem().string() + ".bin");
        if (write) {
            std::ofstream(target, std::ios::binary) << bytes;
        } else {
            EXPECT_EQ(ReadFile(target), bytes) << target << " is stale: rerun with TARVIC_WRITE_SEEDS=1";
        }
        ++converted;
    }
    EXPECT_GT(converted, 0);
}

}  // namespace
