/*
 * Checks the bridge that carries COM calls between a host and a server over a socket, and the
 * launching and ending of server processes. The fixture tests call a real server thread through a
 * proxy; the frame tests play one side by hand, writing raw frames to see what the other side
 * accepts or refuses. The process tests run shell scripts in place of servers and look at
 * arguments, exit codes and leftover processes. Interface registrations, timeouts and the registry
 * are shared by the whole program, so a test that changes them puts them back.
 */
#include "platform/win/ComBridge.h"
#include "platform/win/ComError.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/tests/ComTestPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using win::com::ArgKind;
using win::com::Frame;
using win::com::FrameType;
using win::com::WireValue;

// A failure code that no other check here expects, so finding it in an answer shows that the
// peer's own result was passed on.
constexpr HRESULT E_ACCESSDENIED_FOR_TEST = MakeHResult(0x80070005u);

// Passes the length explicitly, so characters after an embedded null are kept.
BSTR MakeBstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<unsigned>(s.size())); }
// Gives an empty text for a null string too, so tests that care about the difference compare the
// pointer itself.
std::wstring Text(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

// The result starts with the four-byte length; the frame body begins at offset 4. The check is an
// EXPECT because an ASSERT can be used only in functions that return nothing.
std::vector<std::uint8_t> Encode(const Frame& f)
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(win::com::EncodeFrame(f, bytes));
    return bytes;
}

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Reads one frame from a raw socket, waiting up to a bound for each piece of it.
bool ReadRawFrame(int fd, Frame& f, int boundMs = 5000)
{
    // A stream may deliver a frame in pieces, so this reads on until n bytes are in. The bound
    // starts again for each wait, so a slow sender can take longer than boundMs in total. End of
    // stream, an error and a timeout all give false.
    auto readExact = [&](std::uint8_t* p, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, boundMs) <= 0) return false;
            ssize_t got = read(fd, p + done, n - done);
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
    std::uint8_t head[4];
    if (!readExact(head, 4)) return false;
    std::uint32_t n;
    std::memcpy(&n, head, 4);
    // Limits the buffer to 1 MiB before allocating, since the length comes straight from the
    // stream.
    if (n > 1u << 20) return false;
    std::vector<std::uint8_t> body(n);
    return readExact(body.data(), n) && win::com::DecodeFrame(body, f);
}

// Leaves the other fields at their defaults; callers fill in text, object or the null mark as the
// kind needs.
WireValue Value(ArgKind kind, LONG number = 0)
{
    WireValue v;
    v.kind = kind;
    v.number = number;
    return v;
}

// The greeting the server side sends first; a host waits for it before anything else.
Frame Hello()
{
    Frame f;
    f.type = FrameType::kHello;
    f.magic = win::com::kHelloMagic;
    f.version = win::com::kProtocolVersion;
    return f;
}

// A peer server on its own thread over a socket pair; the test thread is the host.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_peer::Register();
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        serverFd = sv[1];
        // The descriptor is copied into the thread, because sv is gone once SetUp returns.
        server = std::thread([fd = sv[1]]() { win::com::ServeSocket(fd, test_peer::kPeerClass, &test_peer::CreatePeer); });
        void* p = nullptr;
        ASSERT_EQ(win::com::CreateOverSocket(sv[0], nullptr, test_peer::kPeerClass, ITestPeer::kIid, &p), S_OK);
        remote = static_cast<ITestPeer*>(p);
    }
    void TearDown() override
    {
        if (remote) remote->Release();
        server.join(); // the server ends when the host's last proxy has gone
    }

    // Kept so that a test can cut the connection under a live proxy.
    int serverFd = -1;
    std::thread server;
    // Holds one reference. It stays null when the creation fails, which TearDown allows for.
    ITestPeer* remote = nullptr;
};

TEST_F(BridgeTest, EveryArgumentKindArrivesAndComesBackUnchanged)
{
    // Makes sure the calls below really cross the socket and do not reach a local object directly.
    ASSERT_TRUE(win::com::IsProxy(remote));
    BSTR s = MakeBstr(test_peer::kSampleText);
    // Ends in a null character, which would be lost if the text were sent as far as its terminator
    // instead of by length.
    BSTR io = MakeBstr(L"\u00fcber" + std::wstring(1, L'\0'));
    LONG out = 0;
    EXPECT_EQ(remote->Echo(test_peer::kSampleLong, test_peer::kSampleDouble, s, &io, &out), S_OK);
    EXPECT_EQ(out, test_peer::kSampleLong + 1);
    EXPECT_EQ(Text(io), L"\u00fcber" + std::wstring(1, L'\0') + test_peer::kSampleText);
    SysFreeString(s);
    SysFreeString(io);

    // A null string stays null; an in-out string may start null.
    BSTR nullIo = nullptr;
    // The string pointer passed in is valid and the string it holds is null. In the last check
    // below the pointer itself is null, and that is refused with E_POINTER.
    EXPECT_EQ(remote->Echo(0, 0.0, nullptr, &nullIo, &out), S_OK);
    EXPECT_EQ(nullIo, nullptr);

    EXPECT_EQ(remote->Twice(21), 42);
    // The result -14 has the sign of a failed HRESULT, yet it must arrive as an ordinary value.
    EXPECT_EQ(remote->Twice(-7), -14);
    EXPECT_EQ(remote->NotMarshalled(), E_NOTIMPL);
    EXPECT_EQ(remote->Echo(1, 1.0, nullptr, nullptr, &out), E_POINTER);
}

TEST_F(BridgeTest, CallbacksNestBothWaysAndRunOnTheHostThread)
{
    auto* local = new test_peer::Peer();
    // The test's own reference. It keeps the object alive after the proxies have let go and
    // explains the final count of 1.
    local->AddRef();
    // host -> server -> host -> server -> host: Echo with the sample values at the bottom.
    EXPECT_EQ(remote->Bounce(local, 4), S_OK);
    EXPECT_EQ(local->lastLong, test_peer::kSampleLong);
    EXPECT_EQ(local->lastDouble, test_peer::kSampleDouble);
    EXPECT_EQ(local->lastText, test_peer::kSampleText);
    // Without this the loop below would pass with no recorded calls at all.
    ASSERT_FALSE(local->threads.empty());
    for (auto id : local->threads) EXPECT_EQ(id, std::this_thread::get_id());
    // The server's proxies of the host object are released when its calls end.
    for (int i = 0; i < 100 && local->RefCount() > 1; ++i) win::com::PumpMessages(10);
    EXPECT_EQ(local->RefCount(), 1u);
    local->Release();
}

TEST_F(BridgeTest, AGonePeerAnswersEveryLaterCallAtOnce)
{
    EXPECT_EQ(remote->Twice(1), 2);
    // Shuts both directions at the socket, so the host sees the stream end as if the server had
    // died. The server thread ends as well, and TearDown can still join it.
    shutdown(serverFd, SHUT_RDWR);
    auto start = std::chrono::steady_clock::now();
    // Twice has no separate status, so the failure code comes back in place of the number.
    EXPECT_EQ(remote->Twice(1), RPC_E_DISCONNECTED);
    BSTR io = nullptr;
    LONG out = 5;
    EXPECT_EQ(remote->Echo(1, 1.0, nullptr, &io, &out), RPC_E_DISCONNECTED);
    // A failed call leaves the caller's output as it was.
    EXPECT_EQ(out, 5);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(win::com::IsConnected(remote));
    EXPECT_STREQ(_com_error(RPC_E_DISCONNECTED).ErrorMessage(), L"The object invoked has disconnected from its clients.");
}

// The host checks what the server sends: a bad frame ends the connection, a reply whose
// values do not fit the slot fails the call.
TEST(BridgeFrames, TheHostRefusesMalformedServerFrames)
{
    test_peer::Register();
    // Takes the length as given and does not compute it from the body, so the two can disagree.
    // The least significant byte goes first.
    auto withLength = [](std::uint32_t n, std::initializer_list<std::uint8_t> body) {
        std::vector<std::uint8_t> b;
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        for (std::uint8_t x : body) b.push_back(x);
        return b;
    };
    // A well-formed reply to call 1 that carries a number, where the answer to a creation has to
    // carry an object.
    Frame wrongKind;
    wrongKind.type = FrameType::kReply;
    wrongKind.callId = 1;
    wrongKind.values.push_back(Value(ArgKind::kLong));
    std::vector<std::uint8_t> stringTooLong = Encode(wrongKind);
    // A reply body here is the type byte 4, a four-byte call id, a four-byte result and a value
    // count, ten bytes when there are no values; the eleventh byte in the trailing case therefore
    // belongs to nothing. In the string case one value of kind 3 claims a length of 0xFF, 0xFF, 0,
    // 0, which is 65535, and the frame ends right there.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        HRESULT expected;
    } cases[] = {
        {"huge length", withLength(0xFFFFFFF0u, {4}), RPC_E_DISCONNECTED},
        {"zero length", withLength(0, {}), RPC_E_DISCONNECTED},
        {"unknown type", withLength(5, {9, 1, 0, 0, 0}), RPC_E_DISCONNECTED},
        {"string longer than frame", withLength(15, {4, 1, 0, 0, 0, 0, 0, 0, 0, 1, 3, 0xFF, 0xFF, 0, 0}),
         RPC_E_DISCONNECTED},
        {"trailing bytes", withLength(11, {4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 7}), RPC_E_DISCONNECTED},
        {"no values", withLength(10, {4, 1, 0, 0, 0, 0, 0, 0, 0, 0}), RPC_E_INVALID_DATA},
        {"wrong value kind", Encode(wrongKind), RPC_E_INVALID_DATA},
    };
    for (const auto& c : cases) {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        // Greeting and bad frame are written before the host starts. They wait in the socket's
        // buffer, so one thread can play both sides.
        WriteAll(sv[1], Encode(Hello()));
        WriteAll(sv[1], c.bytes);
        void* p = nullptr;
        EXPECT_EQ(win::com::CreateOverSocket(sv[0], nullptr, test_peer::kPeerClass, ITestPeer::kIid, &p), c.expected)
            << c.what;
        EXPECT_EQ(p, nullptr);
        close(sv[1]);
    }
}

// Plays the host by hand, so that it can send calls a real proxy would never build. After each
// refusal the next request is still answered, which shows that a bad call fails alone and the
// connection lives on.
TEST(BridgeFrames, TheServerChecksObjectsSlotsAndKinds)
{
    test_peer::Register();
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    std::thread server([fd = sv[1]]() { win::com::ServeSocket(fd, test_peer::kPeerClass, &test_peer::CreatePeer); });
    int fd = sv[0];
    Frame f;
    ASSERT_TRUE(ReadRawFrame(fd, f));
    EXPECT_EQ(f.type, FrameType::kHello);

    Frame create;
    create.type = FrameType::kCreate;
    create.callId = 1;
    create.clsid = GUID_NULL;
    create.iid = ITestPeer::kIid;
    WriteAll(fd, Encode(create));
    ASSERT_TRUE(ReadRawFrame(fd, f));
    EXPECT_EQ(f.result, REGDB_E_CLASSNOTREG); // not the server's class
    create.clsid = test_peer::kPeerClass;
    WriteAll(fd, Encode(create));
    ASSERT_TRUE(ReadRawFrame(fd, f));
    ASSERT_EQ(f.result, S_OK);
    ASSERT_EQ(f.values.size(), 1u);
    // The server chooses this id, so later calls take it from the reply and do not assume a value.
    const std::uint32_t object = f.values[0].object;

    // Sends one call and reads the next frame as its answer. That holds as long as the called slot
    // does not call back, which is why the bounce below is written out by hand.
    auto call = [&](std::uint32_t obj, std::uint16_t slot, std::vector<WireValue> values) {
        Frame c;
        c.type = FrameType::kCall;
        c.callId = 7;
        c.objectId = obj;
        c.slot = slot;
        c.values = std::move(values);
        WriteAll(fd, Encode(c));
        Frame r;
        EXPECT_TRUE(ReadRawFrame(fd, r));
        EXPECT_EQ(r.callId, 7u);
        return r;
    };
    WireValue number = Value(ArgKind::kLong, 4);
    // In order: an object id never handed out, a slot number out of range, and a slot that cannot
    // be called remotely. Slot 2 then gets no value and a value of the wrong kind, and at last the
    // one number it takes: 4 comes back as 8.
    EXPECT_EQ(call(object + 100, 2, {number}).result, RPC_E_DISCONNECTED);
    EXPECT_EQ(call(object, 9, {number}).result, RPC_E_INVALIDMETHOD);
    EXPECT_EQ(call(object, 3, {}).result, RPC_E_INVALIDMETHOD);
    EXPECT_EQ(call(object, 2, {}).result, RPC_E_INVALID_DATA);
    WireValue real = Value(ArgKind::kDouble);
    EXPECT_EQ(call(object, 2, {real}).result, RPC_E_INVALID_DATA);
    EXPECT_EQ(call(object, 2, {number}).result, 8);

    // An object argument travels as the sender's id: the server calls back on it.
    WireValue mine = Value(ArgKind::kObject);
    // An id picked by this side. The server does not look it up among its own objects but uses it
    // as the target when it calls back.
    mine.object = 55;
    Frame bounce;
    bounce.type = FrameType::kCall;
    bounce.callId = 8;
    bounce.objectId = object;
    bounce.slot = 1;
    bounce.values = {mine, number};
    WriteAll(fd, Encode(bounce));
    ASSERT_TRUE(ReadRawFrame(fd, f));
    ASSERT_EQ(f.type, FrameType::kCall);
    EXPECT_EQ(f.objectId, 55u);
    EXPECT_EQ(f.slot, 1);
    Frame refuse;
    refuse.type = FrameType::kReply;
    // The answer must carry the id of the server's call, not the 8 of the bounce that is still
    // waiting underneath.
    refuse.callId = f.callId;
    refuse.result = E_ACCESSDENIED_FOR_TEST;
    WriteAll(fd, Encode(refuse));
    do { // the server releases its proxy of object 55 before it answers
        ASSERT_TRUE(ReadRawFrame(fd, f));
    } while (f.type == FrameType::kRelease);
    EXPECT_EQ(f.callId, 8u);
    EXPECT_EQ(f.result, E_ACCESSDENIED_FOR_TEST);

    close(fd);
    server.join();
}

// What a module registers goes when it takes it back: the registration before answers
// again, and no registration depends on the registering code's memory (its identifier
// included) once it is gone.
TEST(BridgeFrames, ARegistrationTakenBackUncoversTheOneBefore)
{
    test_peer::Register();
    // The entry expected back at the end of both halves. It is compared by address, so the entry
    // must also stay where it is while others come and go.
    const win::com::InterfaceSpec* before = win::com::FindInterface(ITestPeer::kIid);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->slots, test_peer::kSlots);

    // Another copy of the definitions, as a loaded module holds them.
    auto module = std::make_unique<std::pair<IID, std::vector<win::com::SlotSpec>>>(
        ITestPeer::kIid, std::vector<win::com::SlotSpec>(std::begin(test_peer::kSlots), std::end(test_peer::kSlots)));
    const win::com::InterfaceSpec copy{&module->first, "ITestPeer", module->second.data(), module->second.size(),
                                       &win::com::MakeProxy<test_peer::PeerProxy>, &test_peer::Dispatch};
    // Registered twice on purpose: the single unregister below has to clear both, or the lookup
    // would still find the copy.
    win::com::RegisterInterface(copy);
    win::com::RegisterInterface(copy);
    const win::com::InterfaceSpec* latest = win::com::FindInterface(ITestPeer::kIid);
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->slots, module->second.data());
    // The registry keeps its own copy of the identifier and does not point into the module's
    // memory.
    EXPECT_NE(latest->iid, &module->first);
    win::com::UnregisterInterface(copy);
    // The memory goes before the lookup, so a leftover entry would be caught pointing at slots
    // that no longer exist.
    module.reset();
    EXPECT_EQ(win::com::FindInterface(ITestPeer::kIid), before);

    // A registration whose identifier's memory is gone still finds, registers and unregisters.
    auto iid = std::make_unique<IID>(ITestPeer::kIid);
    const std::vector<win::com::SlotSpec> slots(std::begin(test_peer::kSlots), std::end(test_peer::kSlots));
    win::com::RegisterInterface(win::com::InterfaceSpec{iid.get(), "ITestPeer", slots.data(), slots.size(), nullptr, nullptr});
    iid.reset();
    test_peer::Register();
    // The same identifier at a different address: a registration is recognised by the identifier's
    // value together with its slot table, which is why slots has to be the same array in both
    // calls.
    const IID again = ITestPeer::kIid;
    win::com::UnregisterInterface(win::com::InterfaceSpec{&again, "ITestPeer", slots.data(), slots.size(), nullptr, nullptr});
    EXPECT_EQ(win::com::FindInterface(ITestPeer::kIid), before);
}

TEST(BridgeFrames, EncodeDecodeRoundTrip)
{
    Frame f;
    f.type = FrameType::kCall;
    f.callId = 9;
    f.objectId = 3;
    f.slot = 1;
    WireValue s = Value(ArgKind::kBstrInOut);
    s.text = test_peer::kSampleText;
    WireValue n = Value(ArgKind::kBstr);
    n.isNull = true;
    f.values = {s, n};
    auto bytes = Encode(f);
    Frame back;
    // Skips the four length bytes, since decoding takes the body alone.
    ASSERT_TRUE(win::com::DecodeFrame(std::span(bytes).subspan(4), back));
    EXPECT_EQ(back.values.size(), 2u);
    EXPECT_EQ(back.values[0].text, test_peer::kSampleText);
    EXPECT_TRUE(back.values[1].isNull);
    // Every cut of a frame is refused.
    for (std::size_t cut = 4; cut < bytes.size(); ++cut)
        EXPECT_FALSE(win::com::DecodeFrame(std::span(bytes).subspan(4, cut - 4), back)) << cut;
}

TEST(BridgeFrames, AServerThatNeverGreetsFailsWithinTheBound)
{
    test_peer::Register();
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    // The setting belongs to no single connection, so the usual 10000 is put back below for the
    // tests that follow.
    win::com::SetActivationTimeout(200);
    auto start = std::chrono::steady_clock::now();
    void* p = nullptr;
    EXPECT_EQ(win::com::CreateOverSocket(sv[0], nullptr, test_peer::kPeerClass, ITestPeer::kIid, &p),
              CO_E_SERVER_EXEC_FAILURE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    win::com::SetActivationTimeout(10000);
    close(sv[1]);
}

// A peer that is alive but does not answer is waited for within a bound only: at the
// creation (the activation's bound) and at every later call (the connection's call bound),
// on the connection's own thread and on any other. The connection then ends, and every call
// under way on it fails with the timeout, whichever thread made it and whatever its own bound;
// a call made afterwards finds the connection ended.
TEST(BridgeFrames, APeerThatStopsAnsweringFailsTheCallWithinTheBound)
{
    test_peer::Register();
    struct Case {
        // skip
        const char* what;
        bool answersCreation;
        // Tells which thread makes the call with the 60 s bound; the other thread then makes the
        // one with the 200 ms bound.
        bool ownerWaitsFirst;  // the connection's own thread makes the call that waits long
    };
    const Case cases[] = {
        {"silent at the creation", false, false},
        {"the owner's long call ended by another thread's timeout", true, true},
        {"another thread's long call ended by the owner's timeout", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        // The peer greets, answers the creation (or not), and reads every call, answering none,
        // until the host closes the connection.
        std::atomic<int> callsSeen{0};
        // Counts calls without answering them, so the host's wait can end by its timeout alone.
        // The loop ends when the read fails, normally because the host has closed its side.
        std::thread peer([fd = sv[1], answers = c.answersCreation, &callsSeen]() {
            WriteAll(fd, Encode(Hello()));
            Frame f;
            while (ReadRawFrame(fd, f, 30000)) {
                if (f.type == FrameType::kCall) ++callsSeen;
                if (!answers || f.type != FrameType::kCreate) continue;
                Frame reply;
                reply.type = FrameType::kReply;
                reply.callId = f.callId;
                WireValue object = Value(ArgKind::kObject);
                // An arbitrary id that the host will use as the target of its calls; no object
                // stands behind it here.
                object.object = 1;
                reply.values = {object};
                WriteAll(fd, Encode(reply));
            }
            close(fd);
        });
        win::com::SetActivationTimeout(300);
        void* p = nullptr;
        auto start = std::chrono::steady_clock::now();
        const HRESULT created = win::com::CreateOverSocket(sv[0], nullptr, test_peer::kPeerClass, ITestPeer::kIid, &p);
        // Put back at once, before any check can leave the test early.
        win::com::SetActivationTimeout(10000);
        if (!c.answersCreation) {
            EXPECT_EQ(created, CO_E_SERVER_EXEC_FAILURE);
            EXPECT_EQ(p, nullptr);
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
            peer.join();
            continue;
        }
        ASSERT_EQ(created, S_OK);
        auto* remote = static_cast<ITestPeer*>(p);
        // The first call waits with a long bound; once the peer has it, the second is made
        // with a short one. The second's timeout ends the connection under the first.
        auto first = [&]() {
            EXPECT_TRUE(win::com::SetCallTimeout(remote, 60000));
            return remote->Twice(1);
        };
        auto second = [&]() {
            // Waits up to about 10 s until the peer has read the first call. Setting the short
            // bound sooner could give it to the first call too, and the case would prove nothing.
            for (int i = 0; i < 10000 && callsSeen.load() == 0; ++i) std::this_thread::sleep_for(1ms);
            EXPECT_EQ(callsSeen.load(), 1) << "the first call reached the peer";
            EXPECT_TRUE(win::com::SetCallTimeout(remote, 200));
            return remote->Twice(2);
        };
        HRESULT owners = S_OK;
        HRESULT others = S_OK;
        start = std::chrono::steady_clock::now();
        // The test thread created the connection and so owns it; this second thread is the
        // outsider. Exactly one of them runs first and the other runs second.
        std::thread other([&]() { others = c.ownerWaitsFirst ? second() : first(); });
        owners = c.ownerWaitsFirst ? first() : second();
        other.join();
        // A hang guard that still tells the short bound's end from the first call's own 60 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "not the first call's long wait";
        EXPECT_EQ(owners, RPC_E_TIMEOUT) << std::hex << owners;
        EXPECT_EQ(others, RPC_E_TIMEOUT) << std::hex << others;
        EXPECT_FALSE(win::com::IsConnected(remote));
        // A connection ended by a timeout is told apart from one the peer closed, although later
        // calls on it report RPC_E_DISCONNECTED either way.
        EXPECT_TRUE(win::com::HasTimedOut(remote));
        EXPECT_EQ(remote->Twice(1), RPC_E_DISCONNECTED);
        EXPECT_STREQ(_com_error(RPC_E_TIMEOUT).ErrorMessage(),
                     L"This operation returned because the timeout period expired.");
        // Dropping the last proxy closes the host's side, which ends the peer's read loop. Joining
        // before this would wait for the peer's own 30 s bound.
        remote->Release();
        peer.join();
    }
    auto* local = new test_peer::Peer();
    local->AddRef();
    // A local object is no proxy and has no connection, so there is no bound to set and no timeout
    // to report.
    EXPECT_FALSE(win::com::SetCallTimeout(local, 10));
    EXPECT_FALSE(win::com::HasTimedOut(local));
    local->Release();
}

// ---- Processes ----

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tarvic-process-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path Script(const std::string& name, const std::string& body)
    {
        fs::path p = dir / name;
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before it can be run.
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
        return p;
    }

    // Polls until the process ends (bounded), as the module's registration wait does.
    static bool WaitDone(HANDLE h, DWORD& code)
    {
        // At most 500 rounds of 10 ms, about five seconds.
        for (int i = 0; i < 500; ++i) {
            if (IsProcessDone(h, &code)) return true;
            Sleep(10);
        }
        return false;
    }

    fs::path dir;
};

TEST_F(ProcessTest, LaunchRunsThePathWithExactlyTheGivenArguments)
{
    fs::path folder = dir / "work folder";
    fs::create_directories(folder);
    // The name contains spaces and both kinds of quotes, which would break a launch that went
    // through a shell or cut the line at the first space. The script writes each argument followed
    // by a bar, and it writes to a relative path, so finding the file in folder also proves the
    // working directory.
    fs::path program = Script("my \"engine\" 'tool'.sh", "printf '%s|' \"$@\" > args.txt\nexit 3\n");
    const std::wstring p = program.wstring();
    // The same command twice: first with the path unquoted and uneven spaces and a tab between
    // arguments, then with the path in quotes. Both must give the same three arguments.
    for (const std::wstring& line : {p + L"  -regserver two\tthree ", L"\"" + p + L"\" -regserver two three"}) {
        HANDLE h = nullptr;
        ASSERT_TRUE(LaunchProcess(p, folder.wstring(), line, h));
        ASSERT_NE(GetProcessId(h), 0);
        DWORD code = 0;
        ASSERT_TRUE(WaitDone(h, code));
        EXPECT_EQ(code, 3u);
        std::ifstream in(folder / "args.txt");
        std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(args, "-regserver|two|three|");
        EXPECT_TRUE(CloseHandle(h));
    }
    // The first word is dropped as the program's name even when it differs from the path; a line
    // with nothing after the name gives an empty list.
    EXPECT_EQ(win::SplitCommandLine(L"a.exe", L"other.exe x  y"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(win::SplitCommandLine(L"a.exe", L"a.exe"), std::vector<std::string>{});
    HANDLE none = nullptr;
    EXPECT_FALSE(LaunchProcess((dir / "missing").wstring(), L"", L"missing -regserver", none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(IsProcessDone(nullptr, nullptr));
}

TEST_F(ProcessTest, ActivationFailuresLeaveNoProcessBehind)
{
    test_peer::Register();
    win::Registry& reg = win::Registry::Instance();
    reg.Reset();
    const std::wstring classKey = L"CLSID\\" + win::GuidToString(test_peer::kPeerClass) + L"\\LocalServer32";
    void* p = nullptr;
    // Not registered, and not registered as a local server.
    EXPECT_EQ(CoCreateInstanceForCoSimulation(L"Test.Peer", test_peer::kPeerClass, nullptr, 0x15, ITestPeer::kIid, &p),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(win::com::RegisterLocalServer(L"Test.Peer", test_peer::kPeerClass, (dir / "missing").wstring()), S_OK);
    // The class is registered by now, but the context value 0x1 does not allow a local server, so
    // the program is not even tried. With 0x15 it is tried, and the missing file turns the result
    // into a launch failure.
    EXPECT_EQ(CoCreateInstanceForCoSimulation(L"Test.Peer", test_peer::kPeerClass, nullptr, 0x1, ITestPeer::kIid, &p),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstanceForCoSimulation(L"Test.Peer", GUID_NULL, nullptr, 0x15, ITestPeer::kIid, &p),
              CO_E_SERVER_EXEC_FAILURE);
    // A program that is not a server: one that ends at once, one that never answers.
    fs::path pidFile = dir / "pid";
    // The exec keeps the shell's process id for the sleep, so the id written to the file is that
    // of the process the bridge has to end.
    for (const std::string& body : {std::string("exit 0\n"), "echo $$ > '" + pidFile.string() + "'\nexec sleep 30\n"}) {
        // Replaces just the program path of the class registered above; the name Test.Peer still
        // leads to it.
        reg.SetString(win::RootKey::ClassesRoot, classKey, L"", Script("server.sh", body).wstring());
        win::com::SetActivationTimeout(300);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(CoCreateInstanceForCoSimulation(L"Test.Peer", GUID_NULL, nullptr, 0x15, ITestPeer::kIid, &p),
                  CO_E_SERVER_EXEC_FAILURE);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(p, nullptr);
        win::com::SetActivationTimeout(10000);
    }
    std::ifstream in(pidFile);
    long pid = 0;
    ASSERT_TRUE(in >> pid);
    // Signal 0 sends nothing and only asks whether the process exists. A killed process that
    // nobody has waited for would still be found, so a failure here shows it was reaped as well.
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0); // killed and reaped

    // A server that greets and then answers nothing is ended within the bound too.
    const std::string greets = "echo $$ > '" + pidFile.string() +
                               "'\nprintf '\\011\\000\\000\\000\\001TVCB\\001\\000\\000\\000' >&3\nexec sleep 30\n";
    reg.SetString(win::RootKey::ClassesRoot, classKey, L"", Script("greets.sh", greets).wstring());
    win::com::SetActivationTimeout(300);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CoCreateInstanceForCoSimulation(L"Test.Peer", GUID_NULL, nullptr, 0x15, ITestPeer::kIid, &p),
              CO_E_SERVER_EXEC_FAILURE);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    win::com::SetActivationTimeout(10000);
    std::ifstream again(pidFile);
    long greeter = 0;
    ASSERT_TRUE(again >> greeter);
    // The id file is reused, so a different id shows that the second script really ran.
    EXPECT_NE(greeter, pid);
    EXPECT_NE(kill(static_cast<pid_t>(greeter), 0), 0);
    reg.Reset();
}

TEST_F(ProcessTest, TerminateEndsARunningProcessAndLeavesAnEndedOneAlone)
{
    HANDLE h = nullptr;
    ASSERT_TRUE(LaunchProcess(Script("forever.sh", "exec sleep 30\n").wstring(), L"", L"forever.sh", h));
    const long pid = GetProcessId(h);
    EXPECT_FALSE(IsProcessDone(h, nullptr));
    // The process is gone when this returns: the next check asks once, without polling, and
    // already gets the exit code 7 passed here.
    EXPECT_TRUE(win::TerminateProcess(h, 7));
    DWORD code = 0;
    EXPECT_TRUE(IsProcessDone(h, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0);  // killed and reaped
    EXPECT_TRUE(CloseHandle(h));

    ASSERT_TRUE(LaunchProcess(Script("quick.sh", "exit 4\n").wstring(), L"", L"quick.sh", h));
    ASSERT_TRUE(WaitDone(h, code));
    // Ending a process that has already ended counts as success, but the 7 is ignored and the
    // script's own 4 stays.
    EXPECT_TRUE(win::TerminateProcess(h, 7));
    EXPECT_TRUE(IsProcessDone(h, &code));
    EXPECT_EQ(code, 4u) << "an ended process keeps its own exit status";
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(win::TerminateProcess(nullptr, 1));
}

} // namespace
