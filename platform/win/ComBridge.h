// Stands for COM's out-of-process support (local servers, proxies and stubs, the
// apartment's message pump): interfaces marshalled by tables of their slots' argument kinds.
#pragma once

#include "platform/win/Bstr.h"
#include "platform/win/Guid.h"
#include "platform/win/Process.h"
#include "platform/win/Unknown.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

constexpr HRESULT RPC_E_INVALIDMETHOD = MakeHResult(0x80010104u);
constexpr HRESULT RPC_E_SERVERFAULT = MakeHResult(0x80010105u);
constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108u);
constexpr HRESULT RPC_E_INVALID_DATA = MakeHResult(0x8001010Fu);
constexpr HRESULT RPC_E_TIMEOUT = MakeHResult(0x8001011Fu);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = MakeHResult(0x80080005u);

// Class-context bits of an activation.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;

namespace win::com {

// What one argument of a slot is. In-out strings and out numbers travel back in the reply;
// interface pointers travel as object ids of the side that passes them.
enum class ArgKind : std::uint8_t { kLong = 1, kDouble = 2, kBstr = 3, kBstrInOut = 4, kLongOut = 5, kObject = 6 };

inline constexpr int kMaxArgs = 10;

struct ArgSpec {
    ArgKind kind = ArgKind::kLong;
    const IID* iid = nullptr; // the interface of a kObject argument
};

// One slot after the three of IUnknown. A slot that is not remote is not marshalled:
// its proxy answers E_NOTIMPL and a call of it from the peer is refused.
struct SlotSpec {
    const char* name = "";
    bool remote = false;
    bool returnsLong = false; // the slot answers a number, not an HRESULT
    std::uint8_t argCount = 0;
    ArgSpec args[kMaxArgs] = {};
};

class CallArgs;
struct ProxyInit;

// One interface both sides marshal by: slot i of the table is vtable slot 3 + i.
struct InterfaceSpec {
    const IID* iid = nullptr;
    const char* name = "";
    const SlotSpec* slots = nullptr;
    std::size_t slotCount = 0;
    // A new proxy with one reference.
    IUnknown* (*makeProxy)(const ProxyInit& init) = nullptr;
    // Calls slot on an object of the interface with the decoded arguments.
    std::int32_t (*dispatch)(IUnknown* object, std::size_t slot, CallArgs& args) = nullptr;
};

// Makes an interface known to the bridge. Registered again with the same slot table it is
// updated; registered by other code (another copy of the definitions, in a module) the
// latest registration answers until it is unregistered. Thread-safe.
void RegisterInterface(const InterfaceSpec& spec);
// Takes back the registration made with this slot table (the one before it answers
// again): a module unregisters what it registered before it is unloaded, since the
// table's entries point into its code and data.
void UnregisterInterface(const InterfaceSpec& spec);
const InterfaceSpec* FindInterface(REFIID iid);

// One argument of an outgoing call, as the proxy method got it.
struct Arg {
    ArgKind kind;
    union {
        LONG number;
        double real;
        BSTR text;
        BSTR* inOutText;
        LONG* outNumber;
        IUnknown* object;
    };
    Arg(LONG v) : kind(ArgKind::kLong), number(v) {}
    Arg(double v) : kind(ArgKind::kDouble), real(v) {}
    Arg(BSTR v) : kind(ArgKind::kBstr), text(v) {}
    Arg(BSTR* v) : kind(ArgKind::kBstrInOut), inOutText(v) {}
    Arg(LONG* v) : kind(ArgKind::kLongOut), outNumber(v) {}
    template <class I>
        requires std::is_base_of_v<IUnknown, I>
    Arg(I* v) : kind(ArgKind::kObject), object(v) {}
};

class Channel;

struct ProxyInit {
    std::shared_ptr<Channel> channel;
    std::uint32_t objectId = 0;
    const InterfaceSpec* spec = nullptr;
};

// An object of one interface I: its IUnknown answers I and IUnknown, its reference count
// may change on any thread, and its last Release deletes it. It starts with no reference.
template <class I>
class RefCounted : public I {
public:
    virtual ~RefCounted() = default;
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!(iid == IID_IUnknown) && !(iid == IidOf<I>())) return E_NOINTERFACE;
        *ppv = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    ULONG RefCount() const { return m_refs; }

private:
    std::atomic<ULONG> m_refs{0};
};

// The marshalling half of every proxy: one remote object on one channel.
class ProxyBase {
public:
    explicit ProxyBase(const ProxyInit& init);
    virtual ~ProxyBase();
    ProxyBase(const ProxyBase&) = delete;
    ProxyBase& operator=(const ProxyBase&) = delete;

    // Sends the call and waits for its reply, serving the peer's calls meanwhile. Answers
    // the slot's result, RPC_E_DISCONNECTED once the peer is gone, RPC_E_INVALID_DATA for
    // a malformed reply, E_INVALIDARG when the arguments do not fit the slot's table,
    // RPC_E_TIMEOUT when no reply came within the connection's call bound (the bound in force
    // when the call was made), and for every call under way when another call's bound ended
    // the connection.
    std::int32_t Invoke(std::size_t slot, std::initializer_list<Arg> args);
    const std::shared_ptr<Channel>& GetChannel() const { return m_channel; }

private:
    std::shared_ptr<Channel> m_channel;
    std::uint32_t m_objectId;
    const InterfaceSpec* m_spec;
};

// The proxy of interface I: IUnknown answered locally (I and IUnknown only).
template <class I>
class Proxy : public RefCounted<I>, public ProxyBase {
public:
    explicit Proxy(const ProxyInit& init) : ProxyBase(init) {}
};

template <class P>
IUnknown* MakeProxy(const ProxyInit& init)
{
    auto* p = new P(init);
    p->AddRef();
    return static_cast<IUnknown*>(p);
}

// The decoded arguments of one incoming call; they live as long as the call. Object
// arguments are proxies (or null) that the callee AddRefs to keep.
class CallArgs {
public:
    LONG Long(std::size_t i) const;
    double Double(std::size_t i) const;
    BSTR Bstr(std::size_t i) const;
    BSTR* BstrInOut(std::size_t i);
    LONG* LongOut(std::size_t i);
    IUnknown* Object(std::size_t i) const;
    template <class I>
    I* Object(std::size_t i) const
    {
        return static_cast<I*>(Object(i));
    }

    ~CallArgs();
    CallArgs() = default;
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;

private:
    friend class Channel;
    friend struct CallArgsAccess;
    struct Slot {
        ArgKind kind;
        LONG number = 0;
        double real = 0;
        BSTR text = nullptr;
        IUnknown* object = nullptr;
    };
    std::vector<Slot> m_slots;
};

// ---- Frames: what travels over the connection (outside input on both sides) ----

enum class FrameType : std::uint8_t { kHello = 1, kCreate = 2, kCall = 3, kReply = 4, kRelease = 5 };

struct WireValue {
    ArgKind kind = ArgKind::kLong;
    LONG number = 0;
    double real = 0;
    bool isNull = false;     // a null string
    std::wstring text;
    std::uint32_t object = 0; // 0: a null interface pointer
};

struct Frame {
    FrameType type = FrameType::kHello;
    std::uint32_t callId = 0;
    std::uint32_t objectId = 0;
    std::uint16_t slot = 0;
    std::int32_t result = 0;
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    GUID clsid;
    GUID iid;
    std::vector<WireValue> values;
};

inline constexpr std::uint32_t kHelloMagic = 0x42435654; // "TVCB"
inline constexpr std::uint32_t kProtocolVersion = 1;
// The largest frame either side accepts or sends.
inline constexpr std::uint32_t kMaxFrameBytes = 32u << 20;

// Appends the frame, length prefix first. False when it would exceed kMaxFrameBytes.
bool EncodeFrame(const Frame& frame, std::vector<std::uint8_t>& out);
// Decodes one frame body (without its length prefix); every length and kind is checked
// against the bytes there are. False on anything malformed.
bool DecodeFrame(std::span<const std::uint8_t> body, Frame& frame);
// Whether values fit the slot: the call's arguments (reply false) or the reply's out
// values, the in-out strings and out numbers in argument order (reply true).
bool ValuesFitSlot(const SlotSpec& slot, const std::vector<WireValue>& values, bool reply);

// ---- Activation and serving ----

// How long an activation waits for the started server's handshake and for its answer to
// the creation of the object (default 10 s).
void SetActivationTimeout(DWORD milliseconds);
// How long a call waits for its reply on connections made from now on (default 10 min).
// A call left unanswered that long fails with RPC_E_TIMEOUT and ends its connection: the
// server is taken for hung, and its process (when the connection has one) is killed. Every
// other call under way on the connection then fails with RPC_E_TIMEOUT too; a call made
// afterwards answers RPC_E_DISCONNECTED.
void SetDefaultCallTimeout(DWORD milliseconds);
// The same bound for the connection of one proxy; false when it is not a proxy.
bool SetCallTimeout(IUnknown* proxy, DWORD milliseconds);
// Whether a call through the proxy's connection went unanswered past its bound.
bool HasTimedOut(IUnknown* proxy);
// Connects over a connected stream socket (taken over) to a server that serves clsid;
// process (may be null) is the server's process, reaped when the connection ends.
HRESULT CreateOverSocket(int fd, HANDLE process, REFCLSID clsid, REFIID iid, void** ppv);
// Serves clsid over a connected stream socket (taken over) until the peer goes away;
// create makes a new object for an interface. Calls are served on the calling thread.
using CreateFn = HRESULT (*)(REFIID iid, void** ppv);
HRESULT ServeSocket(int fd, REFCLSID clsid, CreateFn create);
// The local server's side: serves over the connection its activator handed it. False
// when this process was not started by an activation.
bool IsEmbedding();
HRESULT ServeEmbedding(REFCLSID clsid, CreateFn create);

// Serves calls that arrived on this thread's connections: waits up to timeout for the
// first, then serves it and every one already waiting. Answers how many were served.
int PumpMessages(DWORD timeoutMilliseconds);
// Whether the object is a proxy of this bridge, and whether its peer is still there.
bool IsProxy(IUnknown* object);
bool IsConnected(IUnknown* proxy);
// A new handle to the process of a proxy's server, or null (close it with CloseHandle).
HANDLE GetServerProcess(IUnknown* proxy);

// Writes the registration of a local server: ProgID -> class, class -> ProgID and the
// server's path (LocalServer32). Saves the registry when it is bound to a file.
HRESULT RegisterLocalServer(const std::wstring& progId, REFCLSID clsid, const std::wstring& serverPath);

} // namespace win::com

// The host's activation of a co-simulation server: the ProgID's class (the file registry
// re-read once when the ProgID is unknown; clsid when it stays unknown), its local server
// started and connected, and a proxy for iid. REGDB_E_CLASSNOTREG when the class or its
// server is not registered, CO_E_SERVER_EXEC_FAILURE when the server does not start, does
// not greet or does not answer the creation in time (no process is left behind).
HRESULT CoCreateInstanceForCoSimulation(const wchar_t* progId, REFCLSID clsid, IUnknown* outer, DWORD clsContext,
                                        REFIID iid, void** ppv);
