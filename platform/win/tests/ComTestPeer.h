// A test interface of every argument kind, and an object implementing it, that the
// bridge's tests and its fuzz harness marshal both ways.
#pragma once

#include "platform/win/ComBridge.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The order of the four methods is the slot number. kSlots, the numbers PeerProxy gives Invoke and
// the cases in Dispatch repeat it by hand, so a method added, removed or moved here must change in
// all three.
struct ITestPeer : IUnknown {
    TARVIC_DECLARE_IID(0x0C3E6A10, 0x77B1, 0x4D22, 0x8E, 0x05, 0x31, 0x4A, 0x9C, 0x6D, 0x20, 0x01);
    // *io becomes its old text followed by s (unchanged when s is null); *out = a + 1 (wrapping).
    virtual HRESULT Echo(LONG a, double b, BSTR s, BSTR* io, LONG* out) = 0;
    // depth 0: calls peer->Echo with the sample values and checks what comes back;
    // otherwise peer->Bounce(this, depth - 1).
    virtual HRESULT Bounce(ITestPeer* peer, LONG depth) = 0;
    virtual LONG Twice(LONG v) = 0; // wrapping
    virtual HRESULT NotMarshalled() = 0;

protected:
    ~ITestPeer() = default;
};

namespace test_peer {

using win::com::ArgKind;
using win::com::SlotSpec;

// Row n describes slot n. The second flag is set just for Twice, the one method returning a plain
// LONG instead of an HRESULT. Bounce also names the interface of its object argument.
inline constexpr SlotSpec kSlots[] = {
    {"Echo", true, false, 5,
     {{ArgKind::kLong}, {ArgKind::kDouble}, {ArgKind::kBstr}, {ArgKind::kBstrInOut}, {ArgKind::kLongOut}}},
    {"Bounce", true, false, 2, {{ArgKind::kObject, &ITestPeer::kIid}, {ArgKind::kLong}}},
    {"Twice", true, true, 1, {{ArgKind::kLong}}},
    {"NotMarshalled"},
};

// The nulls are appended one by one because a wide literal converted to std::wstring ends at its
// first null. One null sits inside and one at the end, so code that looks for a terminator loses
// text.
inline const std::wstring kSampleText = std::wstring(L"\u00e9t\u00e9 \u6f22\u5b57 \U0001F600 a") + L'\0' + L"b" + L'\0';
inline constexpr LONG kSampleLong = -123456789;
// Far below the range of float, so a pass through float would turn it into zero.
inline constexpr double kSampleDouble = -1.25e-300;

class Peer final : public win::com::RefCounted<ITestPeer> {
public:
    HRESULT Echo(LONG a, double b, BSTR s, BSTR* io, LONG* out) override
    {
        // Note takes the same non-recursive mutex, so it has to finish before the lock below.
        Note();
        std::lock_guard lock(mutex);
        lastLong = a;
        lastDouble = b;
        lastText = s ? std::wstring(s, SysStringLen(s)) : std::wstring();
        lastTextNull = s == nullptr;
        if (!io || !out) return E_POINTER;
        *out = static_cast<LONG>(static_cast<std::uint32_t>(a) + 1u);
        if (!s) return S_OK;
        // Copied out before *io is freed, as the old text is part of the new one.
        std::wstring joined = (*io ? std::wstring(*io, SysStringLen(*io)) : std::wstring()) + lastText;
        SysFreeString(*io);
        *io = SysAllocStringLen(joined.data(), static_cast<unsigned>(joined.size()));
        *out = static_cast<LONG>(static_cast<std::uint32_t>(a) + 1u);
        return S_OK;
    }
    // With peers A and B, A.Bounce(B, 2) calls B.Bounce(A, 1), then A.Bounce(B, 0), which calls
    // B.Echo. No lock is held across these calls, since the chain comes back into the same object.
    HRESULT Bounce(ITestPeer* peer, LONG depth) override
    {
        Note();
        if (!peer) return E_POINTER;
        if (depth > 0) return peer->Bounce(this, depth - 1);
        BSTR s = SysAllocStringLen(kSampleText.data(), static_cast<unsigned>(kSampleText.size()));
        BSTR io = SysAllocString(L"<");
        LONG out = 0;
        HRESULT hr = peer->Echo(kSampleLong, kSampleDouble, s, &io, &out);
        std::wstring back = io ? std::wstring(io, SysStringLen(io)) : std::wstring();
        SysFreeString(s);
        SysFreeString(io);
        if (FAILED(hr)) return hr;
        return back == L"<" + kSampleText && out == kSampleLong + 1 ? S_OK : E_FAIL;
    }
    LONG Twice(LONG v) override
    {
        Note();
        return static_cast<LONG>(2u * static_cast<std::uint32_t>(v)); // wraps as the peer's numbers may
    }
    HRESULT NotMarshalled() override { return S_OK; }

    void Note()
    {
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
    }

    std::mutex mutex;
    std::vector<std::thread::id> threads;
    LONG lastLong = 0;
    double lastDouble = 0;
    std::wstring lastText;
    // Tells a null string from an empty one; both leave lastText empty.
    bool lastTextNull = false;
};

class PeerProxy final : public win::com::Proxy<ITestPeer> {
public:
    using Proxy::Proxy;
    HRESULT Echo(LONG a, double b, BSTR s, BSTR* io, LONG* out) override { return Invoke(0, {a, b, s, io, out}); }
    HRESULT Bounce(ITestPeer* peer, LONG depth) override { return Invoke(1, {peer, depth}); }
    LONG Twice(LONG v) override { return Invoke(2, {v}); }
    HRESULT NotMarshalled() override { return Invoke(3, {}); }
};

inline std::int32_t Dispatch(IUnknown* object, std::size_t slot, win::com::CallArgs& a)
{
    auto* p = static_cast<ITestPeer*>(object);
    switch (slot) {
    case 0: return p->Echo(a.Long(0), a.Double(1), a.Bstr(2), a.BstrInOut(3), a.LongOut(4));
    case 1: return p->Bounce(a.Object<ITestPeer>(0), a.Long(1));
    case 2: return p->Twice(a.Long(0));
    }
    // Slot 3, NotMarshalled, ends here, like a slot number out of range.
    return RPC_E_INVALIDMETHOD;
}

inline void Register()
{
    win::com::RegisterInterface(win::com::InterfaceSpec{&ITestPeer::kIid, "ITestPeer", kSlots, std::size(kSlots),
                                                        &win::com::MakeProxy<PeerProxy>, &Dispatch});
}

inline constexpr CLSID kPeerClass{0x0C3E6A11, 0x77B1, 0x4D22, {0x8E, 0x05, 0x31, 0x4A, 0x9C, 0x6D, 0x20, 0x01}};

// The server's class: a new Peer per activation.
inline HRESULT CreatePeer(REFIID iid, void** ppv)
{
    // The temporary reference keeps the object alive during QueryInterface, whatever that call
    // returns, and is given back before the result goes to the caller.
    auto* p = new Peer();
    p->AddRef();
    HRESULT hr = p->QueryInterface(iid, ppv);
    p->Release();
    return hr;
}

} // namespace test_peer
