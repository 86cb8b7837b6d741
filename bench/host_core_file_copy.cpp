// Copying a 1 GB file with LFN_Copy against the system's own copies of the same file on
// the same disk: std::filesystem::copy_file and the cp program. The file is made in the
// working folder (run the program from the build folder) and deleted at the end.
#include <benchmark/benchmark.h>

#include "platform/host/core/LongFileName.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = size_t(1) << 30;

// The source file, written once; it and the copies go when the program ends.
struct BigFile {
    fs::path source = fs::current_path() / ("bench_copy_" + std::to_string(::getpid()) + ".bin");
    fs::path target = fs::current_path() / ("bench_copy_" + std::to_string(::getpid()) + ".out");
    BigFile()
    {
        std::ofstream out(source, std::ios::binary);
        std::vector<char> chunk(size_t(1) << 20);
        for (size_t done = 0; done < kFileBytes; done += chunk.size()) {
            for (size_t i = 0; i < chunk.size(); i += 64) chunk[i] = static_cast<char>((done + i) * 2654435761u >> 24);
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    ~BigFile()
    {
        std::error_code error;
        fs::remove(source, error);
        fs::remove(target, error);
    }
};

BigFile& File()
{
    static BigFile file;
    return file;
}

// Every copy starts with the earlier copies' data on disk (untimed), so none pays for the
// write-back of another.
void Settle(benchmark::State& state)
{
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
}

void BM_LFN_Copy(benchmark::State& state)
{
    const LongFileName from(AString::FromUTF8(File().source.string()));
    const LongFileName to(AString::FromUTF8(File().target.string()));
    for (auto _ : state) {
        Settle(state);
        if (!LFN_Copy(from, to, kLFNCopyReplace)) state.SkipWithError("LFN_Copy failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_StdFilesystemCopy(benchmark::State& state)
{
    for (auto _ : state) {
        Settle(state);
        std::error_code error;
        if (!fs::copy_file(File().source, File().target, fs::copy_options::overwrite_existing, error))
            state.SkipWithError("copy_file failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_CpProgram(benchmark::State& state)
{
    std::string src = File().source.string(), dst = File().target.string();
    char cp[] = "cp";
    char* argv[] = {cp, src.data(), dst.data(), nullptr};
    for (auto _ : state) {
        Settle(state);
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// Each copy in turn, twice, so that none profits alone from a warm cache.
BENCHMARK(BM_LFN_Copy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StdFilesystemCopy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpProgram)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LFN_Copy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StdFilesystemCopy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpProgram)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
