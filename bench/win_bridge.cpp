// The bridge's round trip: one call carrying a 1 KB string to a server on another
// thread over a socket pair and its reply (the string comes back in an in-out argument),
// against the same call made on the object directly.
#include <benchmark/benchmark.h>

#include "platform/win/ComBridge.h"
#include "platform/win/tests/ComTestPeer.h"

#include <string>
#include <sys/socket.h>
#include <thread>

namespace {

const std::wstring kText(1024 / sizeof(wchar_t), L'x');

void EchoLoop(benchmark::State& state, ITestPeer* peer)
{
    BSTR s = SysAllocStringLen(kText.data(), static_cast<unsigned>(kText.size()));
    for (auto _ : state) {
        BSTR io = nullptr;
        LONG out = 0;
        HRESULT hr = peer->Echo(1, 2.0, s, &io, &out);
        benchmark::DoNotOptimize(hr);
        SysFreeString(io);
    }
    SysFreeString(s);
}

void BM_DirectCall(benchmark::State& state)
{
    auto* local = new test_peer::Peer();
    local->AddRef();
    EchoLoop(state, local);
    local->Release();
}
BENCHMARK(BM_DirectCall);

void BM_BridgeRoundTrip(benchmark::State& state)
{
    test_peer::Register();
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    std::thread server([fd = sv[1]]() { win::com::ServeSocket(fd, test_peer::kPeerClass, &test_peer::CreatePeer); });
    void* p = nullptr;
    if (FAILED(win::com::CreateOverSocket(sv[0], nullptr, test_peer::kPeerClass, ITestPeer::kIid, &p))) {
        state.SkipWithError("no connection");
    } else {
        EchoLoop(state, static_cast<ITestPeer*>(p));
        static_cast<ITestPeer*>(p)->Release();
    }
    server.join();
}
BENCHMARK(BM_BridgeRoundTrip)->UseRealTime();

} // namespace
