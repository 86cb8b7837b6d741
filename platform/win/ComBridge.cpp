/*
 * Carries COM calls between a host and a server process as length-prefixed frames over a socket.
 * Each side has a Channel that keeps lent objects in a numbered export table, while the other side
 * holds proxies that turn method calls into frames naming that number. Activation finds the
 * server's path, starts it on one end of a socket pair, waits for its hello and asks for the
 * object. Interfaces must be registered before they cross, since their slot tables drive checking
 * and dispatch. Only the thread that made a channel reads it, serving incoming calls while it
 * waits; other threads wait for it to pass replies on.
 */
#include "platform/win/ComBridge.h"

#include "platform/win/CodePage.h"
#include "platform/win/Registry.h"

#include "platform/host/core/TabFile.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <shared_mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace win::com {

namespace {

// The variable tells a started process that descriptor 3 is its channel; IsEmbedding checks both
// the variable and the descriptor.
constexpr const char* kChannelVariable = "TARVIC_COM_CHANNEL";
constexpr int kChannelFd = 3;
// The count of values travels in one byte, so this limit must not go above 255.
constexpr std::size_t kMaxValues = 64;

// Both bounds are in milliseconds: ten seconds for an activation and 10 * 60 * 1000 = 600000, ten
// minutes, for a call. Connections copy the call bound, so a later change of the default does not
// reach those already made.
std::atomic<DWORD> g_activationTimeout{10000};
std::atomic<DWORD> g_callTimeout{10 * 60 * 1000};

// ---- Interface table ----

// One registration: the identifier is kept here, not in the registering module, which may
// be unloaded (and its memory reused) before the table is searched again.
struct Registration {
    IID iid;
    InterfaceSpec spec; // spec.iid points at iid
};

// The latest registration of an identifier answers; its entries never move while they are
// registered (proxies and connections keep pointers to them).
struct InterfaceTable {
    // Lookups share this lock; registering and unregistering hold it alone.
    std::shared_mutex mutex;
    // A list keeps the address of an entry fixed while others are added or removed, which a vector
    // would not.
    std::list<Registration> entries;
};

InterfaceTable& Interfaces()
{
    static InterfaceTable table;
    return table;
}

// ---- Byte codec ----

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}
    void U8(std::uint8_t v) { m_out.push_back(v); }
    void U16(std::uint16_t v) { Raw(&v, sizeof v); }
    void U32(std::uint32_t v) { Raw(&v, sizeof v); }
    void I32(std::int32_t v) { Raw(&v, sizeof v); }
    void F64(double v) { Raw(&v, sizeof v); }
    void Guid(const GUID& g)
    {
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        Raw(g.Data4, 8);
    }
    // Bytes are copied in the machine's own order. The socket pair joins two processes of one
    // machine, so nothing is converted.
    void Raw(const void* p, std::size_t n)
    {
        auto* b = static_cast<const std::uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }

private:
    std::vector<std::uint8_t>& m_out;
};

// Takes values off a frame in the order Writer put them there. Each read is checked against the
// bytes left, so callers can chain reads with && and test the outcome once.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : m_in(in) {}
    bool U8(std::uint8_t& v) { return Raw(&v, 1); }
    bool U16(std::uint16_t& v) { return Raw(&v, sizeof v); }
    bool U32(std::uint32_t& v) { return Raw(&v, sizeof v); }
    bool I32(std::int32_t& v) { return Raw(&v, sizeof v); }
    bool F64(double& v) { return Raw(&v, sizeof v); }
    bool Guid(GUID& g) { return U32(g.Data1) && U16(g.Data2) && U16(g.Data3) && Raw(g.Data4, 8); }
    bool Raw(void* p, std::size_t n)
    {
        // A refused read leaves the position and the target untouched.
        if (n > Left()) return false;
        std::memcpy(p, m_in.data() + m_pos, n);
        m_pos += n;
        return true;
    }
    std::size_t Left() const { return m_in.size() - m_pos; }

private:
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
};

// Writes the kind as one byte and then a payload that depends on it. The text "ab" takes 1 byte
// for the kind, 4 for the length and 4 for each character, 13 in all.
void WriteValue(Writer& w, const WireValue& v)
{
    w.U8(static_cast<std::uint8_t>(v.kind));
    switch (v.kind) {
    case ArgKind::kLong:
    // An out number is sent with its value in calls as well as replies, so the callee sees what
    // the caller's variable held.
    case ArgKind::kLongOut: w.I32(v.number); break;
    case ArgKind::kDouble: w.F64(v.real); break;
    case ArgKind::kBstr:
    case ArgKind::kBstrInOut:
        if (v.isNull) {
            // This length marks a null string, which stays distinct from an empty one, written
            // with length 0.
            w.U32(0xFFFFFFFFu);
        } else {
            w.U32(static_cast<std::uint32_t>(v.text.size()));
            for (wchar_t c : v.text) w.U32(static_cast<std::uint32_t>(c));
        }
        break;
    case ArgKind::kObject: w.U32(v.object); break;
    }
}

bool ReadValue(Reader& r, WireValue& v)
{
    std::uint8_t kind;
    // The range is checked before the cast, so v.kind never holds a value the switch does not
    // know.
    if (!r.U8(kind) || kind < 1 || kind > 6) return false;
    v.kind = static_cast<ArgKind>(kind);
    switch (v.kind) {
    case ArgKind::kLong:
    case ArgKind::kLongOut: return r.I32(v.number);
    case ArgKind::kDouble: return r.F64(v.real);
    case ArgKind::kBstr:
    case ArgKind::kBstrInOut: {
        std::uint32_t n;
        if (!r.U32(n)) return false;
        if (n == 0xFFFFFFFFu) {
            v.isNull = true;
            return true;
        }
        // A character takes four bytes: with 40 bytes left at most 10 can follow, so a claimed
        // length of 1000 is refused.
        if (n > r.Left() / 4) return false; // checked before anything is allocated
        v.text.resize(n);
        // These reads cannot run short, because the length was checked against the bytes left.
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t c = 0;
            r.U32(c);
            v.text[i] = static_cast<wchar_t>(c);
        }
        return true;
    }
    case ArgKind::kObject: return r.U32(v.object);
    }
    return false;
}

bool IsOut(ArgKind k) { return k == ArgKind::kBstrInOut || k == ArgKind::kLongOut; }

// The wire form of a kind in a call: an out number travels as its kind alone.
bool KindMatches(ArgKind wire, ArgKind spec) { return wire == spec; }

// Copies an argument into its wire form without taking ownership of any string. Objects are left
// at number 0 here, since only a channel can export them.
WireValue ToWire(const Arg& a)
{
    WireValue v;
    v.kind = a.kind;
    switch (a.kind) {
    case ArgKind::kLong: v.number = a.number; break;
    case ArgKind::kDouble: v.real = a.real; break;
    case ArgKind::kBstr:
        v.isNull = a.text == nullptr;
        // The stored length is used rather than the terminator, so null characters inside the text
        // survive.
        if (a.text) v.text.assign(a.text, SysStringLen(a.text));
        break;
    case ArgKind::kBstrInOut: {
        BSTR s = a.inOutText ? *a.inOutText : nullptr;
        v.isNull = s == nullptr;
        if (s) v.text.assign(s, SysStringLen(s));
        break;
    }
    case ArgKind::kLongOut: v.number = a.outNumber ? *a.outNumber : 0; break;
    case ArgKind::kObject: break; // filled by the channel (exported)
    }
    return v;
}

// Null gives null, while an empty text gives an allocated empty string. As a failed allocation
// also gives null, a caller that must tell the two apart looks at isNull.
BSTR ToBstr(const WireValue& v)
{
    if (v.isNull) return nullptr;
    return SysAllocStringLen(v.text.data(), static_cast<unsigned>(v.text.size()));
}

int RemainingMs(std::chrono::steady_clock::time_point until)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    // A deadline already passed gives 0, because poll takes a negative timeout as no bound.
    // Fractions are cut off, so 0.9 ms left also gives 0.
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

// Adds an interface to the table or renews the entry that has the same identifier and slot table.
// A different slot table for a known identifier becomes a further entry, which hides the older one
// until it is unregistered.
void RegisterInterface(const InterfaceSpec& spec)
{
    if (!spec.iid) return;
    InterfaceTable& t = Interfaces();
    std::unique_lock lock(t.mutex);
    const IID iid = *spec.iid;
    // The same registration again (the same slot table) stays one entry.
    for (Registration& r : t.entries)
        if (r.iid == iid && r.spec.slots == spec.slots) {
            // The copied spec brings the registering module's iid pointer with it, so the next
            // line must aim it at the identifier kept in the entry.
            r.spec = spec;
            r.spec.iid = &r.iid;
            return;
        }
    Registration& r = t.entries.emplace_back(Registration{iid, spec});
    r.spec.iid = &r.iid;
}

// Both identifier and slot table must match, so a module takes out its own registration and leaves
// another module's entry for the same interface in place.
void UnregisterInterface(const InterfaceSpec& spec)
{
    if (!spec.iid) return;
    InterfaceTable& t = Interfaces();
    std::unique_lock lock(t.mutex);
    const IID iid = *spec.iid;
    t.entries.remove_if([&](const Registration& r) { return r.iid == iid && r.spec.slots == spec.slots; });
}

// Searches from the newest entry back. The pointer outlives the lock taken here, so it may be used
// only while that interface stays registered.
const InterfaceSpec* FindInterface(REFIID iid)
{
    InterfaceTable& t = Interfaces();
    std::shared_lock lock(t.mutex);
    for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it)
        if (it->iid == iid) return &it->spec;
    return nullptr;
}

// Appends one frame to out: a 4-byte length, a type byte and the fields of that type. The length
// leaves out its own 4 bytes, so a release frame has a body of 1 + 4 = 5 and takes 9 bytes. On
// failure out is cut back to its former size.
bool EncodeFrame(const Frame& f, std::vector<std::uint8_t>& out)
{
    std::size_t start = out.size();
    Writer w(out);
    w.U32(0); // length, patched below
    w.U8(static_cast<std::uint8_t>(f.type));
    switch (f.type) {
    case FrameType::kHello:
        w.U32(f.magic);
        w.U32(f.version);
        break;
    case FrameType::kCreate:
        w.U32(f.callId);
        w.Guid(f.clsid);
        w.Guid(f.iid);
        break;
    case FrameType::kCall:
        w.U32(f.callId);
        w.U32(f.objectId);
        w.U16(f.slot);
        break;
    case FrameType::kReply:
        w.U32(f.callId);
        w.I32(f.result);
        break;
    case FrameType::kRelease: w.U32(f.objectId); break;
    }
    if (f.type == FrameType::kCall || f.type == FrameType::kReply) {
        if (f.values.size() > kMaxValues) {
            out.resize(start);
            return false;
        }
        w.U8(static_cast<std::uint8_t>(f.values.size()));
        for (const WireValue& v : f.values) WriteValue(w, v);
    }
    std::size_t body = out.size() - start - 4;
    if (body > kMaxFrameBytes) {
        out.resize(start);
        return false;
    }
    auto n = static_cast<std::uint32_t>(body);
    std::memcpy(out.data() + start, &n, 4);
    return true;
}

// Decodes a body without its length prefix. A false answer may leave f partly filled, so its
// contents count only on success.
bool DecodeFrame(std::span<const std::uint8_t> body, Frame& f)
{
    if (body.size() > kMaxFrameBytes) return false;
    Reader r(body);
    std::uint8_t type;
    if (!r.U8(type) || type < 1 || type > 5) return false;
    // A fresh frame keeps values of an earlier decode from showing through in fields this type
    // does not carry.
    f = Frame();
    f.type = static_cast<FrameType>(type);
    bool ok = false;
    switch (f.type) {
    case FrameType::kHello: ok = r.U32(f.magic) && r.U32(f.version); break;
    case FrameType::kCreate: ok = r.U32(f.callId) && r.Guid(f.clsid) && r.Guid(f.iid); break;
    case FrameType::kCall: ok = r.U32(f.callId) && r.U32(f.objectId) && r.U16(f.slot); break;
    case FrameType::kReply: ok = r.U32(f.callId) && r.I32(f.result); break;
    case FrameType::kRelease: ok = r.U32(f.objectId); break;
    }
    if (!ok) return false;
    if (f.type == FrameType::kCall || f.type == FrameType::kReply) {
        std::uint8_t count;
        if (!r.U8(count) || count > kMaxValues) return false;
        f.values.resize(count);
        for (WireValue& v : f.values)
            if (!ReadValue(r, v)) return false;
    }
    // Bytes left over make the frame malformed, as both sides must agree on its exact layout.
    return r.Left() == 0;
}

// Checks values against a slot: a call must carry every argument in order, a reply only the outs.
// For a slot of kLong, kBstrInOut and kLongOut, a call has three values; its reply has two, the
// text at 0 and the number at 1.
bool ValuesFitSlot(const SlotSpec& slot, const std::vector<WireValue>& values, bool reply)
{
    // Refused before slot.args is indexed by this count.
    if (slot.argCount > kMaxArgs) return false;
    std::size_t k = 0;
    for (std::size_t i = 0; i < slot.argCount; ++i) {
        ArgKind want = slot.args[i].kind;
        if (reply && !IsOut(want)) continue;
        if (k >= values.size() || !KindMatches(values[k].kind, want)) return false;
        ++k;
    }
    return k == values.size();
}

// ---- CallArgs ----

LONG CallArgs::Long(std::size_t i) const { return i < m_slots.size() ? m_slots[i].number : 0; }
// As with the other accessors, an index past the arguments gives zero or null instead of reading
// outside the list.
double CallArgs::Double(std::size_t i) const { return i < m_slots.size() ? m_slots[i].real : 0.0; }
BSTR CallArgs::Bstr(std::size_t i) const { return i < m_slots.size() ? m_slots[i].text : nullptr; }
// Points into the slot itself, so what the called method stores there is what ServeCall sends
// back. All slots are filled before dispatch, since growing the vector would move them.
BSTR* CallArgs::BstrInOut(std::size_t i) { return i < m_slots.size() ? &m_slots[i].text : nullptr; }
LONG* CallArgs::LongOut(std::size_t i) { return i < m_slots.size() ? &m_slots[i].number : nullptr; }
IUnknown* CallArgs::Object(std::size_t i) const { return i < m_slots.size() ? m_slots[i].object : nullptr; }

// Frees each string still in its slot, including one the called method put there, and drops the
// reference on each object. A method that keeps an object must take its own reference.
CallArgs::~CallArgs()
{
    for (Slot& s : m_slots) {
        SysFreeString(s.text);
        if (s.object) s.object->Release();
    }
}

// ---- Channel ----

class Channel : public std::enable_shared_from_this<Channel> {
public:
    // Takes over the descriptor and the process handle, and makes the calling thread the owner,
    // the one that reads frames.
    Channel(int fd, HANDLE process) : m_fd(fd), m_process(process), m_owner(std::this_thread::get_id()) {}
    ~Channel()
    {
        // The socket is shut down before the process is waited for: a server leaves its serving
        // loop when it sees the end of the stream, and could not end by itself while the
        // connection stayed open. The descriptor is closed last, as releasing exports may still
        // run code that uses the channel.
        Disconnect();
        ReleaseExports();
        if (m_fd >= 0) close(m_fd);
        if (m_process) {
            detail::Reap(m_process, m_reapWaitMs);
            CloseHandle(m_process);
        }
    }

    bool Connected() const { return !m_disconnected.load(); }
    HANDLE Process() const { return m_process; }
    int Fd() const { return m_fd; }
    // How long closing waits for the server to end by itself before it is killed.
    void SetReapWait(int milliseconds) { m_reapWaitMs = milliseconds; }
    // How long a request waits for its reply.
    void SetCallTimeout(DWORD milliseconds) { m_callTimeoutMs = milliseconds; }
    bool TimedOut() const { return m_timedOut.load(); }
    bool IsOwnerThread() const { return std::this_thread::get_id() == m_owner; }

    // Whether a whole frame is already buffered.
    bool HasBufferedFrame() const
    {
        std::size_t have = m_in.size() - m_inPos;
        if (have < 4) return false;
        std::uint32_t n;
        std::memcpy(&n, m_in.data() + m_inPos, 4);
        // A length of 0 or one above the limit also counts as ready, so that ReadFrame gets to see
        // it and end the connection.
        return n == 0 || n > kMaxFrameBytes || have - 4 >= n;
    }


    // Waits up to timeoutMs (-1: no bound) for the peer's hello.
    bool ReadHello(int timeoutMs)
    {
        Frame f;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!ReadFrame(f, until)) return false;
        // Only the server sends a hello, so this is the host's one check that the peer speaks the
        // same protocol version.
        return f.type == FrameType::kHello && f.magic == kHelloMagic && f.version == kProtocolVersion;
    }

    bool SendHello()
    {
        Frame f;
        f.type = FrameType::kHello;
        f.magic = kHelloMagic;
        f.version = kProtocolVersion;
        return Send(f);
    }

    // The host's request for a new object of the server's class.
    HRESULT Create(REFCLSID clsid, REFIID iid, void** ppv)
    {
        // Looked up before anything is sent: without a proxy maker the host could not use the
        // object the server would create.
        const InterfaceSpec* spec = FindInterface(iid);
        if (!spec || !spec->makeProxy) return E_NOINTERFACE;
        Frame f;
        f.type = FrameType::kCreate;
        f.clsid = clsid;
        f.iid = iid;
        Frame reply;
        HRESULT hr = Roundtrip(f, reply);
        if (FAILED(hr)) return hr;
        if (FAILED(reply.result)) return reply.result;
        // Number 0 stands for a null object, so a successful reply must carry exactly one object
        // with another number.
        if (reply.values.size() != 1 || reply.values[0].kind != ArgKind::kObject || reply.values[0].object == 0)
            return RPC_E_INVALID_DATA;
        *ppv = spec->makeProxy(ProxyInit{shared_from_this(), reply.values[0].object, spec});
        return S_OK;
    }

    // Runs one method on the peer's object: checks the arguments against the slot, sends them,
    // waits and copies the outs back. The return value is the remote method's own result, or an
    // error of the channel when no usable reply came.
    std::int32_t Call(std::uint32_t objectId, const InterfaceSpec& spec, std::size_t slot, std::initializer_list<Arg> args)
    {
        if (slot >= spec.slotCount) return RPC_E_INVALIDMETHOD;
        const SlotSpec& s = spec.slots[slot];
        if (!s.remote) return E_NOTIMPL;
        if (args.size() != s.argCount) return E_INVALIDARG;
        Frame f;
        f.type = FrameType::kCall;
        f.objectId = objectId;
        f.slot = static_cast<std::uint16_t>(slot);
        std::size_t i = 0;
        for (const Arg& a : args) {
            if (a.kind != s.args[i].kind) return E_INVALIDARG;
            if ((a.kind == ArgKind::kBstrInOut && !a.inOutText) || (a.kind == ArgKind::kLongOut && !a.outNumber))
                return E_POINTER;
            WireValue v = ToWire(a);
            // The object is lent under the interface the slot declares, which is the one the peer
            // makes its proxy for. A null object travels as 0.
            if (a.kind == ArgKind::kObject) v.object = a.object ? Export(a.object, *s.args[i].iid) : 0;
            f.values.push_back(std::move(v));
            ++i;
        }
        Frame reply;
        HRESULT hr = Roundtrip(f, reply);
        if (FAILED(hr)) return hr;
        // The reply is checked as a whole before any out is written, so a malformed one leaves the
        // caller's variables as they were.
        if (!ValuesFitSlot(s, reply.values, true)) return RPC_E_INVALID_DATA;
        // k counts the values of the reply, which holds only outs, so it moves on at out arguments
        // alone.
        std::size_t k = 0;
        for (const Arg& a : args) {
            if (a.kind == ArgKind::kLongOut) {
                *a.outNumber = reply.values[k++].number;
            } else if (a.kind == ArgKind::kBstrInOut) {
                // The caller's old string was only copied into the call, so it is freed here
                // before the new one takes its place.
                SysFreeString(*a.inOutText);
                *a.inOutText = ToBstr(reply.values[k++]);
            }
        }
        return reply.result;
    }

    // Gives one exported object back to the peer. No reply is awaited, and after a disconnect
    // nothing is sent, because the peer releases its exports when it sees the connection end.
    void SendRelease(std::uint32_t objectId)
    {
        if (!Connected()) return;
        Frame f;
        f.type = FrameType::kRelease;
        f.objectId = objectId;
        Send(f);
    }

    // Reads and handles one frame, waiting up to timeoutMs (-1: no bound) for it. False on
    // a timeout or when the peer is gone.
    bool PumpOne(int timeoutMs)
    {
        if (!Connected()) return false;
        Frame f;
        // The largest time point is the value ReadFrame takes as no bound.
        auto until = timeoutMs < 0 ? std::chrono::steady_clock::time_point::max()
                                   : std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!ReadFrame(f, until)) return false;
        Handle(f);
        return true;
    }

    // Serves frames on the owner thread until the peer goes away.
    void ServeUntilDisconnected(REFCLSID clsid, CreateFn create)
    {
        m_serverClass = clsid;
        m_create = create;
        // With no bound, PumpOne is false only once the connection has ended.
        while (PumpOne(-1)) {
        }
        // Objects the host never gave back are released here, on the thread that served them.
        ReleaseExports();
    }

    void Disconnect()
    {
        // The exchange lets a single caller shut the socket down, whichever threads come here.
        // Shutting down, unlike closing, wakes a blocked poll and keeps the descriptor number from
        // being reused under another thread.
        if (!m_disconnected.exchange(true)) shutdown(m_fd, SHUT_RDWR);
        // The lock keeps a waiter from missing the notice between testing its condition and going
        // to sleep. Code that holds m_state must therefore not call Disconnect.
        std::lock_guard lock(m_state);
        m_changed.notify_all();
    }

private:
    struct Exported {
        IUnknown* object;
        const InterfaceSpec* spec;
    };

    // Lends an object to the peer and returns its number, or 0 when it cannot be lent. Lending the
    // same object twice gives two numbers, each with a reference of its own.
    std::uint32_t Export(IUnknown* object, REFIID iid)
    {
        const InterfaceSpec* spec = FindInterface(iid);
        void* p = nullptr;
        // The reference this query returns belongs to the export table until a release frame or
        // the end of the connection drops it.
        if (!spec || FAILED(object->QueryInterface(iid, &p)) || !p) return 0;
        std::lock_guard lock(m_state);
        std::uint32_t id = m_nextExport++;
        m_exports[id] = Exported{static_cast<IUnknown*>(p), spec};
        return id;
    }

    // Empties the table under the lock and releases outside it, since a last release can run code
    // that comes back to this channel.
    void ReleaseExports()
    {
        std::map<std::uint32_t, Exported> gone;
        {
            std::lock_guard lock(m_state);
            gone.swap(m_exports);
        }
        for (auto& [id, e] : gone) e.object->Release();
    }

    bool Send(const Frame& f)
    {
        std::vector<std::uint8_t> bytes;
        // A frame that cannot be encoded is refused before any byte goes out, so the connection
        // stays up; a failed send below ends it.
        if (!EncodeFrame(f, bytes)) return false;
        // Held for the whole frame, so frames of two threads cannot mix on the stream.
        std::lock_guard lock(m_write);
        std::size_t done = 0;
        while (done < bytes.size()) {
            // The socket may take only part: of 10 bytes with 4 taken, the next round sends the
            // remaining 6. MSG_NOSIGNAL turns a vanished peer into an error instead of a signal
            // that could end the process.
            ssize_t n = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                Disconnect();
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Sends a request and waits for its reply: the owner thread serves the peer meanwhile,
    // any other thread waits for the owner to hand the reply over.
    HRESULT Roundtrip(Frame& f, Frame& reply)
    {
        if (!Connected()) return RPC_E_DISCONNECTED;
        // The calls served while waiting may release the last proxy of this connection.
        const auto self = shared_from_this();
        {
            std::lock_guard lock(m_state);
            f.callId = m_nextCall++;
            // Entered before the request is sent; otherwise the owner thread could read a quick
            // reply and drop it as one nobody waits for.
            m_outstanding.insert(f.callId);
        }
        // A peer that stays alive without answering is not waited for without end: the call
        // has the bound in force when it is made.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_callTimeoutMs.load());
        bool sent = Send(f);
        // Looks in m_replies and must run with m_state held, unlike forget, which locks it itself.
        auto take = [&]() {
            auto it = m_replies.find(f.callId);
            if (it == m_replies.end()) return false;
            reply = std::move(it->second);
            m_replies.erase(it);
            return true;
        };
        // Also removes a reply that arrived just before the call was given up; later ones are
        // dropped by Handle.
        auto forget = [&]() {
            std::lock_guard lock(m_state);
            m_outstanding.erase(f.callId);
            m_replies.erase(f.callId);
        };
        if (!sent) {
            forget();
            return EndedAnswer();
        }
        // The owner has to keep serving: the peer may call back into this process before it
        // replies, and if both sides only waited neither would go on.
        if (IsOwnerThread()) {
            for (;;) {
                {
                    std::lock_guard lock(m_state);
                    if (take()) {
                        m_outstanding.erase(f.callId);
                        return S_OK;
                    }
                }
                // Tested after the look for a reply, so one that is already in counts even if
                // serving other calls used up the time.
                if (std::chrono::steady_clock::now() >= until) {
                    forget();
                    return Unanswered();
                }
                // Less than a millisecond left would round to 0 and make this loop spin, so the
                // wait is at least 1. A plain timeout goes round again and ends at the test above.
                if (!PumpOne(std::max(RemainingMs(until), 1)) && !Connected()) {
                    forget();
                    return EndedAnswer();
                }
            }
        }
        std::unique_lock lock(m_state);
        const bool ended =
            m_changed.wait_until(lock, until, [&]() { return m_replies.count(f.callId) || !Connected(); });
        // The reply is looked for first, so an answer that came in before the connection ended
        // still counts.
        bool got = take();
        m_outstanding.erase(f.callId);
        lock.unlock();
        if (got) return S_OK;
        return ended ? EndedAnswer() : Unanswered();
    }

    // The answer of a call under way when the connection ended: the peer was taken for hung
    // (a call went unanswered past its bound, and every call waiting on the peer failed for
    // that), or it went away.
    HRESULT EndedAnswer() const { return m_timedOut.load() ? RPC_E_TIMEOUT : RPC_E_DISCONNECTED; }

    // A request went unanswered past its bound: the connection ends, and the server's
    // process with it (it is alive but does not serve).
    HRESULT Unanswered()
    {
        m_timedOut = true; // before the end is seen, so every waiting call answers the timeout
        Disconnect();
        if (m_process) detail::Reap(m_process, 0);
        return RPC_E_TIMEOUT;
    }

    // One whole frame, read through the buffer. A timeout before its first byte leaves the
    // connection as it was; a malformed or oversized frame, or one that stops coming in
    // within a bound once it has begun, ends the connection.
    bool ReadFrame(Frame& f, std::chrono::steady_clock::time_point until)
    {
        constexpr auto kNever = std::chrono::steady_clock::time_point::max();
        auto frameUntil = kNever;
        for (;;) {
            // Bytes from m_inPos on may hold an incomplete frame or several whole ones. The loop
            // returns one as soon as it is whole and goes to the socket only when more bytes are
            // needed.
            std::size_t have = m_in.size() - m_inPos;
            std::size_t need = 4;
            if (have >= 4) {
                std::uint32_t n;
                std::memcpy(&n, m_in.data() + m_inPos, 4);
                if (n == 0 || n > kMaxFrameBytes) {
                    Disconnect();
                    return false;
                }
                // A release frame has length 5 and needs 9 bytes, so with 6 buffered the loop
                // reads on.
                need = 4 + static_cast<std::size_t>(n);
                if (have >= need) {
                    bool ok = DecodeFrame(std::span(m_in.data() + m_inPos + 4, n), f);
                    m_inPos += need;
                    if (m_inPos == m_in.size()) {
                        m_in.clear();
                        m_inPos = 0;
                    }
                    if (!ok) Disconnect();
                    return ok;
                }
            }
            // The bound for the rest of a frame is set once, when its first bytes are seen, so a
            // peer that sends a byte now and then cannot stretch it.
            if (have > 0 && frameUntil == kNever)
                frameUntil = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // Once a frame has begun, the caller's bound no longer applies: even PumpOne(0) waits
            // for the rest of it, up to the 30 seconds.
            const auto deadline = have > 0 ? frameUntil : until;
            pollfd pfd{m_fd, POLLIN, 0};
            int rc = poll(&pfd, 1, deadline == kNever ? -1 : RemainingMs(deadline));
            if (rc < 0 && errno == EINTR) continue;
            if (rc == 0) {
                if (have == 0) return false; // nothing began: the connection stays
                Disconnect();
                return false;
            }
            if (rc < 0) {
                Disconnect();
                return false;
            }
            // Moves the unread bytes to the front, so bytes already taken do not pile up in the
            // buffer.
            if (m_inPos > 0) {
                m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(m_inPos));
                m_inPos = 0;
            }
            std::size_t old = m_in.size();
            // Room is made for at least 64 KiB, so one read can take in several small frames.
            // These no longer show up in poll, which is why PumpMessages asks HasBufferedFrame as
            // well.
            m_in.resize(old + std::max<std::size_t>(need - have, 64 * 1024));
            ssize_t got = read(m_fd, m_in.data() + old, m_in.size() - old);
            // Cuts the buffer back to what really arrived, since the bytes past it were only room.
            m_in.resize(old + static_cast<std::size_t>(got > 0 ? got : 0));
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                Disconnect();
                return false;
            }
        }
    }

    void Handle(Frame& f)
    {
        switch (f.type) {
        case FrameType::kHello: break;
        case FrameType::kReply: {
            std::lock_guard lock(m_state);
            // A reply whose call was given up, or which answers no call, is dropped; stored, it
            // would stay in the map for good.
            if (m_outstanding.count(f.callId)) {
                m_replies[f.callId] = std::move(f);
                m_changed.notify_all();
            }
            break;
        }
        case FrameType::kRelease: {
            IUnknown* gone = nullptr;
            {
                std::lock_guard lock(m_state);
                auto it = m_exports.find(f.objectId);
                if (it != m_exports.end()) {
                    gone = it->second.object;
                    m_exports.erase(it);
                }
            }
            // Released without m_state: if this was the last reference, the object's end may send
            // frames or export and release through this channel.
            if (gone) gone->Release();
            break;
        }
        case FrameType::kCreate: ServeCreate(f); break;
        case FrameType::kCall: ServeCall(f); break;
        }
    }

    void Reply(std::uint32_t callId, std::int32_t result, std::vector<WireValue> values = {})
    {
        Frame r;
        r.type = FrameType::kReply;
        r.callId = callId;
        r.result = result;
        r.values = std::move(values);
        // A failed send on a live connection means the frame was refused before any of it was
        // written, so a second, smaller reply can still follow.
        if (!Send(r) && Connected()) {
            // Outs too large for a frame: the caller learns of it instead of its data.
            r.result = E_OUTOFMEMORY;
            r.values.clear();
            Send(r);
        }
    }

    // Makes an object of the served class and lends it to the host. On a host's own channel
    // m_create is null, so a create request from a server is refused.
    void ServeCreate(const Frame& f)
    {
        if (!m_create || !(f.clsid == m_serverClass)) return Reply(f.callId, REGDB_E_CLASSNOTREG);
        const InterfaceSpec* spec = FindInterface(f.iid);
        if (!spec) return Reply(f.callId, E_NOINTERFACE);
        void* p = nullptr;
        HRESULT hr = m_create(f.iid, &p);
        if (FAILED(hr) || !p) return Reply(f.callId, FAILED(hr) ? hr : E_NOINTERFACE);
        auto* object = static_cast<IUnknown*>(p);
        std::uint32_t id = Export(object, f.iid);
        // The export holds a reference of its own, so the one from the creator is dropped; if
        // exporting failed, this gives up the new object.
        object->Release();
        if (!id) return Reply(f.callId, E_NOINTERFACE);
        WireValue v;
        v.kind = ArgKind::kObject;
        v.object = id;
        Reply(f.callId, S_OK, {v});
    }

    void ServeCall(Frame& f)
    {
        IUnknown* object = nullptr;
        const InterfaceSpec* spec = nullptr;
        {
            std::lock_guard lock(m_state);
            auto it = m_exports.find(f.objectId);
            if (it != m_exports.end()) {
                object = it->second.object;
                spec = it->second.spec;
                // The extra reference keeps the object alive through the call. The method may call
                // the peer itself, and a release of this very object can be served while it waits.
                object->AddRef();
            }
        }
        if (!object) return Reply(f.callId, RPC_E_DISCONNECTED);
        std::int32_t result = RPC_E_INVALIDMETHOD;
        std::vector<WireValue> outs;
        if (f.slot < spec->slotCount && spec->slots[f.slot].remote && spec->dispatch) {
            const SlotSpec& s = spec->slots[f.slot];
            // Checked before any value is used, so below f.values[i] and s.args[i] speak of the
            // same argument.
            if (!ValuesFitSlot(s, f.values, false)) {
                result = RPC_E_INVALID_DATA;
            } else {
                // This scope ends before the reply goes out, so argument strings are freed first,
                // and a proxy the method did not keep sends its release ahead of the reply.
                CallArgs args;
                bool ok = true;
                for (std::size_t i = 0; i < f.values.size(); ++i) {
                    const WireValue& v = f.values[i];
                    CallArgs::Slot slot{v.kind};
                    slot.number = v.number;
                    slot.real = v.real;
                    if (v.kind == ArgKind::kBstr || v.kind == ArgKind::kBstrInOut) {
                        slot.text = ToBstr(v);
                        // Tells a failed allocation from a string that is null by intent.
                        if (!v.isNull && !slot.text) ok = false;
                    }
                    if (v.kind == ArgKind::kObject && v.object != 0) {
                        const InterfaceSpec* os = FindInterface(*s.args[i].iid);
                        if (!os || !os->makeProxy)
                            ok = false;
                        else
                            slot.object = os->makeProxy(ProxyInit{shared_from_this(), v.object, os});
                    }
                    args.m_slots.push_back(slot);
                }
                if (!ok) {
                    result = E_OUTOFMEMORY;
                } else {
                    result = spec->dispatch(object, f.slot, args);
                    // Outs are collected in slot order and whatever the result is, which is the
                    // order and number Call expects.
                    for (std::size_t i = 0; i < s.argCount; ++i) {
                        if (!IsOut(s.args[i].kind)) continue;
                        WireValue v;
                        v.kind = s.args[i].kind;
                        if (v.kind == ArgKind::kLongOut) {
                            v.number = args.m_slots[i].number;
                        } else {
                            BSTR t = args.m_slots[i].text;
                            v.isNull = t == nullptr;
                            if (t) v.text.assign(t, SysStringLen(t));
                        }
                        outs.push_back(std::move(v));
                    }
                }
            }
        }
        object->Release();
        Reply(f.callId, result, std::move(outs));
    }

    int m_fd;
    HANDLE m_process;
    // The thread that made the channel. m_in and m_inPos have no lock, because only this thread
    // reads frames.
    std::thread::id m_owner;
    std::atomic<bool> m_disconnected{false};
    // Serialises whole frames on the socket. Send may call Disconnect while it holds this, which
    // takes m_state, so m_write must never be taken with m_state held.
    std::mutex m_write;
    // Guards the call and export numbers, the waiting calls, the replies and the exports.
    std::mutex m_state;
    std::condition_variable m_changed;
    std::uint32_t m_nextCall = 1;
    // Starts at 1 because 0 stands for a null object on the wire.
    std::uint32_t m_nextExport = 1;
    std::set<std::uint32_t> m_outstanding;
    std::map<std::uint32_t, Frame> m_replies;
    std::map<std::uint32_t, Exported> m_exports;
    CLSID m_serverClass;
    CreateFn m_create = nullptr;
    int m_reapWaitMs = 5000;
    // Starts from the default in force when the channel is made; each request reads it once, when
    // it is sent.
    std::atomic<DWORD> m_callTimeoutMs{g_callTimeout.load()};
    std::atomic<bool> m_timedOut{false};
    std::vector<std::uint8_t> m_in; // bytes read and not yet taken, from m_inPos on
    std::size_t m_inPos = 0;
};

namespace {

// The host's connections, for PumpMessages.
struct HostChannels {
    std::mutex mutex;
    // Weak, so the list does not keep a connection open; its proxies do.
    std::vector<std::weak_ptr<Channel>> list;
};

HostChannels& Hosted()
{
    static HostChannels h;
    return h;
}

// Null for a null pointer and for an object that lives in this process, which lets the functions
// below answer false for both.
ProxyBase* AsProxy(IUnknown* object)
{
    if (!object) return nullptr;
    return dynamic_cast<ProxyBase*>(object);
}

} // namespace

ProxyBase::ProxyBase(const ProxyInit& init) : m_channel(init.channel), m_objectId(init.objectId), m_spec(init.spec) {}

// Each proxy stands for one export of the peer and gives it back here. The last proxy also lets go
// of the channel, which ends the connection.
ProxyBase::~ProxyBase()
{
    if (m_channel) m_channel->SendRelease(m_objectId);
}

std::int32_t ProxyBase::Invoke(std::size_t slot, std::initializer_list<Arg> args)
{
    return m_channel->Call(m_objectId, *m_spec, slot, args);
}

void SetActivationTimeout(DWORD milliseconds) { g_activationTimeout = milliseconds; }

void SetDefaultCallTimeout(DWORD milliseconds) { g_callTimeout = milliseconds; }

bool SetCallTimeout(IUnknown* proxy, DWORD milliseconds)
{
    ProxyBase* p = AsProxy(proxy);
    if (!p) return false;
    p->GetChannel()->SetCallTimeout(milliseconds);
    return true;
}

bool HasTimedOut(IUnknown* proxy)
{
    ProxyBase* p = AsProxy(proxy);
    return p && p->GetChannel()->TimedOut();
}

// Turns a connected socket into a proxy for a new object. The descriptor and the process handle
// belong to this function from the start and are given up on every failing path, so a caller must
// not close them afterwards.
HRESULT CreateOverSocket(int fd, HANDLE process, REFCLSID clsid, REFIID iid, void** ppv)
{
    if (!ppv) {
        close(fd);
        if (process) {
            detail::Reap(process, 0);
            CloseHandle(process);
        }
        return E_POINTER;
    }
    *ppv = nullptr;
    auto channel = std::make_shared<Channel>(fd, process);
    if (!channel->ReadHello(static_cast<int>(g_activationTimeout.load()))) {
        // Without this the channel's destructor would wait its usual 5000 ms for the process to
        // end.
        channel->SetReapWait(0); // not a server of ours, or a stuck one
        return CO_E_SERVER_EXEC_FAILURE;
    }
    // The creation is part of the activation: a server that greets and then does not
    // answer is no server.
    channel->SetCallTimeout(g_activationTimeout.load());
    HRESULT hr = channel->Create(clsid, iid, ppv);
    if (FAILED(hr)) {
        channel->SetReapWait(0);
        // A timeout is reported as a server that did not start; other failures pass through as
        // they are.
        return hr == RPC_E_TIMEOUT ? CO_E_SERVER_EXEC_FAILURE : hr;
    }
    channel->SetCallTimeout(g_callTimeout.load());
    HostChannels& h = Hosted();
    std::lock_guard lock(h.mutex);
    // Drops the entries of ended connections, so the list does not grow with each activation.
    std::erase_if(h.list, [](const std::weak_ptr<Channel>& w) { return w.expired(); });
    h.list.push_back(channel);
    return S_OK;
}

// Runs the server's side on the calling thread and returns when the host has gone. The hello goes
// out first, because the host sends nothing until it has read it.
HRESULT ServeSocket(int fd, REFCLSID clsid, CreateFn create)
{
    auto channel = std::make_shared<Channel>(fd, nullptr);
    if (!channel->SendHello()) return RPC_E_DISCONNECTED;
    channel->ServeUntilDisconnected(clsid, create);
    return S_OK;
}

bool IsEmbedding()
{
    const char* v = std::getenv(kChannelVariable);
    // The variable alone is not enough: it may have been inherited without the descriptor, and
    // F_GETFD fails on one that is not open.
    return v && std::strcmp(v, "3") == 0 && fcntl(kChannelFd, F_GETFD) >= 0;
}

HRESULT ServeEmbedding(REFCLSID clsid, CreateFn create)
{
    if (!IsEmbedding()) return CO_E_SERVER_EXEC_FAILURE;
    // Moves the channel to the lowest free descriptor from 10 up and marks it close-on-exec. A
    // program started by the server would otherwise inherit it and hold the connection open.
    int fd = fcntl(kChannelFd, F_DUPFD_CLOEXEC, 10);
    if (fd < 0) return CO_E_SERVER_EXEC_FAILURE;
    close(kChannelFd);
    // Removed so that child processes do not take themselves for embedded servers; a second call
    // here is refused for the same reason.
    unsetenv(kChannelVariable);
    return ServeSocket(fd, clsid, create);
}

// Serves what servers have sent to this thread's connections while it has no call under way, and
// returns the number of frames handled. It waits up to the timeout only when nothing is buffered.
int PumpMessages(DWORD timeoutMilliseconds)
{
    // Strong references keep each channel alive through the loop, even if a served call releases
    // its last proxy.
    std::vector<std::shared_ptr<Channel>> live;
    {
        HostChannels& h = Hosted();
        std::lock_guard lock(h.mutex);
        for (auto& w : h.list)
            if (auto c = w.lock(); c && c->Connected() && c->IsOwnerThread()) live.push_back(std::move(c));
    }
    if (live.empty()) {
        // Sleeping keeps the pace of a caller that pumps in a loop when there is no connection to
        // wait on.
        Sleep(timeoutMilliseconds);
        return 0;
    }
    std::vector<pollfd> fds;
    bool buffered = false;
    for (auto& c : live) {
        fds.push_back(pollfd{c->Fd(), POLLIN, 0});
        buffered = buffered || c->HasBufferedFrame();
    }
    int rc;
    do {
        rc = poll(fds.data(), fds.size(), buffered ? 0 : static_cast<int>(timeoutMilliseconds));
    } while (rc < 0 && errno == EINTR);
    int served = 0;
    if (rc < 0) return 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        // A closed peer also sets revents, so PumpOne runs, finds the end and marks the channel
        // disconnected.
        if (!fds[i].revents && !live[i]->HasBufferedFrame()) continue;
        while (live[i]->PumpOne(0)) ++served;
    }
    return served;
}

bool IsProxy(IUnknown* object) { return AsProxy(object) != nullptr; }

bool IsConnected(IUnknown* proxy)
{
    ProxyBase* p = AsProxy(proxy);
    return p && p->GetChannel()->Connected();
}

HANDLE GetServerProcess(IUnknown* proxy)
{
    ProxyBase* p = AsProxy(proxy);
    if (!p || !p->GetChannel()->Process()) return nullptr;
    // A duplicate is handed out because the channel closes its own handle when it ends, which may
    // be before the caller is done.
    return detail::Duplicate(p->GetChannel()->Process());
}

// Writes the three values activation needs: progId\CLSID leads to the class, and under the class
// key ProgID leads back and LocalServer32 holds the server's path. They go into the registry in
// memory first and are then saved.
HRESULT RegisterLocalServer(const std::wstring& progId, REFCLSID clsid, const std::wstring& serverPath)
{
    // A backslash separates keys, so a ProgID containing one would end up as nested keys.
    if (progId.empty() || progId.find(L'\\') != std::wstring::npos || serverPath.empty()) return E_INVALIDARG;
    Registry& reg = Registry::Instance();
    const std::wstring classKey = L"CLSID\\" + GuidToString(clsid);
    bool ok = reg.SetString(RootKey::ClassesRoot, progId + L"\\CLSID", L"", GuidToString(clsid)) &&
              reg.SetString(RootKey::ClassesRoot, classKey + L"\\ProgID", L"", progId) &&
              reg.SetString(RootKey::ClassesRoot, classKey + L"\\LocalServer32", L"", serverPath);
    if (!ok) return REGDB_E_WRITEREGDB;
    return reg.Save();
}

namespace {

// Takes a ProgID's registration from the registry file into the registry in memory, as a
// server registered by another process since the file was read; nothing else changes.
void RefreshProgIdFromFile(const std::wstring& progId)
{
    Registry& reg = Registry::Instance();
    if (reg.FilePath().empty()) return;
    std::string text;
    // Files above 16 << 20 = 16777216 bytes are not taken. Each failure here just returns, and the
    // caller finds the ProgID still unknown.
    if (tabfile::ReadWhole(reg.FilePath(), 16u << 20, text) != tabfile::ReadStatus::kRead) return;
    // The file is loaded into a separate registry, because loading it over the shared one could
    // lose values set in memory and not yet saved.
    Registry fresh;
    if (FAILED(fresh.Load(text))) return;
    auto clsid = fresh.GetString(RootKey::ClassesRoot, progId + L"\\CLSID", L"");
    if (!clsid) return;
    reg.SetString(RootKey::ClassesRoot, progId + L"\\CLSID", L"", *clsid);
    const std::wstring classKey = L"CLSID\\" + *clsid;
    for (const wchar_t* sub : {L"\\ProgID", L"\\LocalServer32"})
        if (auto v = fresh.GetString(RootKey::ClassesRoot, classKey + sub, L""))
            reg.SetString(RootKey::ClassesRoot, classKey + sub, L"", *v);
}

} // namespace

} // namespace win::com

// Activates a class in a server process of its own and returns a proxy for it. The ProgID, when
// given and known, decides the class, and clsid is used otherwise; aggregation is refused, since
// an outer object cannot span two processes.
HRESULT CoCreateInstanceForCoSimulation(const wchar_t* progId, REFCLSID clsid, IUnknown* outer, DWORD clsContext,
                                        REFIID iid, void** ppv)
{
    using namespace win;
    using namespace win::com;
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!(clsContext & CLSCTX_LOCAL_SERVER)) return REGDB_E_CLASSNOTREG;
    CLSID cls = clsid;
    if (progId && *progId) {
        CLSID found;
        if (FAILED(CLSIDFromProgID(progId, &found))) {
            // The file is read again only after a miss in memory, so a server registered by
            // another process meanwhile can be found without a restart.
            RefreshProgIdFromFile(progId);
            if (SUCCEEDED(CLSIDFromProgID(progId, &found))) cls = found;
        } else {
            cls = found;
        }
    }
    auto server = Registry::Instance().GetString(RootKey::ClassesRoot, L"CLSID\\" + GuidToString(cls) + L"\\LocalServer32", L"");
    if (!server || server->empty()) return REGDB_E_CLASSNOTREG;
    int sv[2];
    // Close-on-exec keeps both ends out of other programs started from this process; one that held
    // an end would hide the peer's closing.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return E_OUTOFMEMORY;
    std::vector<std::string> env{std::string(kChannelVariable) + "=3"};
    const std::string& registry = Registry::Instance().FilePath();
    // The server is pointed at the same registry file as the host.
    if (!registry.empty()) env.push_back(std::string(kRegistryFileVariable) + "=" + registry);
    HANDLE process = detail::Spawn({WideToUtf8(*server), "-Embedding"}, std::string(), sv[1], env);
    // The child has its own copy of this end. Were it left open here, the host would never see the
    // end of the stream when the server dies.
    close(sv[1]);
    if (!process) {
        close(sv[0]);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    return CreateOverSocket(sv[0], process, cls, iid, ppv);
}
