// Replay driver for fuzz harnesses when libFuzzer is not available: runs the harness
// on every seed file given (files or folders), then on deterministic pseudo-random
// mutations of them (or on random buffers when there are no seeds).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void addFile(const std::filesystem::path& p, std::vector<Bytes>& out)
{
    std::ifstream in(p, std::ios::binary);
    out.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void run(const Bytes& b)
{
    // Copy into an exactly sized buffer so that overruns are caught by the sanitizers.
    std::vector<uint8_t> copy(b);
    LLVMFuzzerTestOneInput(copy.empty() ? nullptr : copy.data(), copy.size());
}

Bytes mutate(const Bytes& seed, std::mt19937_64& rng)
{
    Bytes b = seed;
    int steps = 1 + static_cast<int>(rng() % 8);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 6) {
        case 0: // flip a bit
            if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        case 1: // overwrite a byte with an interesting value
            if (!b.empty()) {
                static const uint8_t vals[] = {0, 1, 0x7f, 0x80, 0xff, '"', '\\', '{', '}', '(', ')', '=', '\n'};
                b[rng() % b.size()] = vals[rng() % sizeof(vals)];
            }
            break;
        case 2: // truncate
            if (!b.empty()) b.resize(rng() % b.size());
            break;
        case 3: // insert random bytes
        {
            size_t pos = b.empty() ? 0 : rng() % (b.size() + 1);
            size_t n = 1 + rng() % 8;
            for (size_t i = 0; i < n; ++i) b.insert(b.begin() + static_cast<long>(pos), static_cast<uint8_t>(rng()));
            break;
        }
        case 4: // erase a range
            if (!b.empty()) {
                size_t pos = rng() % b.size();
                size_t n = 1 + rng() % std::min<size_t>(16, b.size() - pos);
                b.erase(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
            }
            break;
        default: // duplicate a range
            if (!b.empty() && b.size() < (1u << 20)) {
                size_t pos = rng() % b.size();
                size_t n = 1 + rng() % std::min<size_t>(64, b.size() - pos);
                Bytes part(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
                b.insert(b.begin() + static_cast<long>(rng() % (b.size() + 1)), part.begin(), part.end());
            }
            break;
        }
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    long runs = 1000;
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::strtol(argv[i] + 7, nullptr, 10);
            continue;
        }
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p, ec))
                if (e.is_regular_file()) addFile(e.path(), seeds);
        } else if (std::filesystem::is_regular_file(p, ec)) {
            addFile(p, seeds);
        }
    }
    for (auto& s : seeds) run(s);
    std::mt19937_64 rng(0x7a11c0de);
    for (long i = 0; i < runs; ++i) {
        if (seeds.empty()) {
            Bytes b(rng() % 512);
            for (auto& c : b) c = static_cast<uint8_t>(rng());
            run(b);
        } else {
            run(mutate(seeds[rng() % seeds.size()], rng));
        }
    }
    std::printf("replayed %zu seeds and %ld mutations\n", seeds.size(), runs);
    return 0;
}
