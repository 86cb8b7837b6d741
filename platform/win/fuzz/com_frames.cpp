// Frames from the peer are outside input: a byte stream is fed to a serving side (the
// first byte 0) or to a host side during activation (otherwise). Lengths, object ids,
// slots and argument kinds must be checked; no crash, no hang, no huge allocation.
#include "platform/win/ComBridge.h"
#include "platform/win/tests/ComTestPeer.h"

#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

void Drain(int fd)
{
    char buf[4096];
    while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    test_peer::Register();
    const bool serverSide = data[0] == 0;
    std::vector<std::uint8_t> stream;
    if (!serverSide) { // the host reads the server's greeting first
        win::com::Frame hello;
        hello.type = win::com::FrameType::kHello;
        hello.magic = win::com::kHelloMagic;
        hello.version = win::com::kProtocolVersion;
        win::com::EncodeFrame(hello, stream);
    }
    stream.insert(stream.end(), data + 1, data + size);

    // Decoding on its own: a frame body either decodes whole or is refused.
    win::com::Frame frame;
    if (win::com::DecodeFrame(std::span(data + 1, size - 1), frame) && frame.type == win::com::FrameType::kCall &&
        frame.slot < std::size(test_peer::kSlots))
        (void)win::com::ValuesFitSlot(test_peer::kSlots[frame.slot], frame.values, false);

    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
    int big = 1 << 20;
    setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    if (write(sv[0], stream.data(), stream.size()) != static_cast<ssize_t>(stream.size())) {
        close(sv[0]);
        close(sv[1]);
        return 0;
    }
    shutdown(sv[0], SHUT_WR); // the peer says nothing more: every wait ends
    if (serverSide) {
        win::com::ServeSocket(sv[1], test_peer::kPeerClass, &test_peer::CreatePeer);
    } else {
        void* p = nullptr;
        if (SUCCEEDED(win::com::CreateOverSocket(sv[1], nullptr, test_peer::kPeerClass, ITestPeer::kIid, &p)) && p) {
            auto* peer = static_cast<ITestPeer*>(p);
            peer->Twice(2);
            peer->Release();
        }
    }
    Drain(sv[0]);
    close(sv[0]);
    return 0;
}
