// Stands for the ATL COM support the module's classes are built on: the module object
// with its lock count and object map, COM objects (plain, aggregated, singleton), class
// factories, COM maps and registration through the module's REGISTRY scripts.
#pragma once

#include <atomic>

#include "platform/win/Guid.h"
#include "platform/win/ModuleInstance.h"
#include "platform/win/Unknown.h"
#include "platform/win/WinTypes.h"

#include <new>
#include <string>

using ATL_CREATORFUNC = HRESULT(void* outer, REFIID iid, void** ppv);
using ATL_UPDATEREGISTRYFUNC = HRESULT(BOOL doRegister);

// One COM class of a module: its class identifier, registration, class factory and creator.
struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    ATL_UPDATEREGISTRYFUNC* pfnUpdateRegistry;
    HRESULT (*pfnGetClassObject)(ATL_CREATORFUNC* create, REFIID iid, void** ppv);
    ATL_CREATORFUNC* pfnCreateInstance;
    IUnknown* pCF; // the class factory, made on first request and kept until Term
};

// The COM part of one module: lock count, object map, class objects, registration.
class CComModule {
public:
    // libid: the type library's identifier, or null when registration reads it from the file.
    HRESULT Init(_ATL_OBJMAP_ENTRY* objectMap, HINSTANCE instance, const GUID* libid = nullptr);
    // Releases the cached class factories; the module is uninitialised afterwards.
    void Term();
    bool IsInitialized() const { return m_objectMap != nullptr; }

    LONG Lock() { return ++m_lockCount; }
    LONG Unlock() { return --m_lockCount; }
    LONG GetLockCount() const { return m_lockCount; }

    // The class factory of a class of the object map, asked for iid.
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv);
    // Runs each entry's registration script in map order, then (with the flag) registers the
    // type library "<module file without extension>.tlb"; the first failure is returned.
    HRESULT RegisterServer(BOOL registerTypeLib = FALSE, const CLSID* clsid = nullptr);
    // Removes each entry's registration (and the type library); the first failure is returned,
    // after every removal has been tried.
    HRESULT UnregisterServer(BOOL unregisterTypeLib = FALSE, const CLSID* clsid = nullptr);
    // Runs REGISTRY resource id of the module with "%MODULE%" set to the module's file.
    HRESULT UpdateRegistryFromResource(int resourceId, BOOL doRegister);

    HINSTANCE GetModuleInstance() const { return m_instance; }
    std::wstring GetModuleFileName() const;
    // Replaces the module file name registration uses (a module linked into a program).
    void SetModuleFileName(const std::wstring& path) { m_fileName = path; }
    std::wstring GetTypeLibPath() const;

private:
    _ATL_OBJMAP_ENTRY* m_objectMap = nullptr;
    HINSTANCE m_instance = nullptr;
    const GUID* m_libid = nullptr;
    std::atomic<LONG> m_lockCount{0};
    std::wstring m_fileName;
};

// The module object of the COM server this code is linked into; each server defines it once.
CComModule& AtlModule();

// Reference count and outer object of a COM object. The count is atomic, so references
// may be taken and dropped from any thread.
class CComObjectRootBase {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    void SetVoid(void*) {}
    ULONG InternalAddRef() { return ++m_dwRef; }
    ULONG InternalRelease() { return --m_dwRef; }
    // Takes a reference only while the object still has one (it is not being destroyed).
    bool InternalAddRefIfAlive()
    {
        ULONG n = m_dwRef.load();
        while (n != 0)
            if (m_dwRef.compare_exchange_weak(n, n + 1)) return true;
        return false;
    }
    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppv) { return m_pOuterUnknown->QueryInterface(iid, ppv); }
    ULONG GetRefCount() const { return m_dwRef; }

protected:
    std::atomic<ULONG> m_dwRef{0};
    IUnknown* m_pOuterUnknown = nullptr;
};

class CComSingleThreadModel {};
template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {};
using CComObjectRoot = CComObjectRootEx<CComSingleThreadModel>;

// A COM object of class Base: one module lock while it lives; deleted by its last Release.
template <class Base>
class CComObject : public Base {
public:
    explicit CComObject(void* = nullptr) { AtlModule().Lock(); }
    ~CComObject()
    {
        this->m_dwRef = 1;
        this->FinalRelease();
        AtlModule().Unlock();
    }
    HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->InternalQueryInterface(iid, ppv); }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override
    {
        ULONG n = this->InternalRelease();
        if (n == 0) delete this;
        return n;
    }
    // A new object with reference count 0 (FinalConstruct done); null on failure.
    static HRESULT CreateInstance(CComObject<Base>** pp)
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        auto* p = new (std::nothrow) CComObject<Base>();
        if (!p) return E_OUTOFMEMORY;
        p->InternalAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// As CComObject without the module lock (class factories).
template <class Base>
class CComObjectNoLock : public Base {
public:
    explicit CComObjectNoLock(void* = nullptr) {}
    ~CComObjectNoLock()
    {
        this->m_dwRef = 1;
        this->FinalRelease();
    }
    HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->InternalQueryInterface(iid, ppv); }
    ULONG AddRef() override { return this->InternalAddRef(); }
    ULONG Release() override
    {
        ULONG n = this->InternalRelease();
        if (n == 0) delete this;
        return n;
    }
};

// A COM object owned by its class factory rather than by its references: every reference
// holds one module lock; the last Release does not delete it.
template <class Base>
class CComObjectGlobal : public Base {
public:
    explicit CComObjectGlobal(void* = nullptr) { m_hResFinalConstruct = this->FinalConstruct(); }
    ~CComObjectGlobal() { this->FinalRelease(); }
    HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->InternalQueryInterface(iid, ppv); }
    ULONG AddRef() override
    {
        AtlModule().Lock();
        return this->InternalAddRef();
    }
    ULONG Release() override
    {
        AtlModule().Unlock();
        return this->InternalRelease();
    }
    HRESULT m_hResFinalConstruct;
};

// The inner object of an aggregate: its IUnknown delegates to the outer object.
template <class Base>
class CComContainedObject : public Base {
public:
    explicit CComContainedObject(void* outer) { this->m_pOuterUnknown = static_cast<IUnknown*>(outer); }
    HRESULT QueryInterface(REFIID iid, void** ppv) override { return this->OuterQueryInterface(iid, ppv); }
    ULONG AddRef() override { return this->OuterAddRef(); }
    ULONG Release() override { return this->OuterRelease(); }
};

// An object of class Contained made as part of an outer object: its own IUnknown is the
// non-delegating one the outer object holds; one module lock while it lives.
template <class Contained>
class CComAggObject : public IUnknown, public CComObjectRoot {
public:
    explicit CComAggObject(void* outer) : m_contained(outer) { AtlModule().Lock(); }
    virtual ~CComAggObject()
    {
        m_dwRef = 1;
        m_contained.FinalRelease();
        AtlModule().Unlock();
    }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (iid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained.InternalQueryInterface(iid, ppv);
    }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override
    {
        ULONG n = InternalRelease();
        if (n == 0) delete this;
        return n;
    }
    CComContainedObject<Contained> m_contained;
};

// Makes one object of T (constructed with the outer pointer) and asks it for iid.
template <class T>
class CComCreator {
public:
    static HRESULT CreateInstance(void* outer, REFIID iid, void** ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        T* p = new (std::nothrow) T(outer);
        if (!p) return E_OUTOFMEMORY;
        p->SetVoid(outer);
        p->InternalAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalRelease();
        if (SUCCEEDED(hr)) hr = p->QueryInterface(iid, ppv);
        if (FAILED(hr)) delete p;
        return hr;
    }
};

template <HRESULT hr>
class CComFailCreator {
public:
    static HRESULT CreateInstance(void*, REFIID, void** ppv)
    {
        if (ppv) *ppv = nullptr;
        return hr;
    }
};

// Uses Plain without an outer object and Aggregated with one.
template <class Plain, class Aggregated>
class CComCreator2 {
public:
    static HRESULT CreateInstance(void* outer, REFIID iid, void** ppv)
    {
        return outer ? Aggregated::CreateInstance(outer, iid, ppv) : Plain::CreateInstance(outer, iid, ppv);
    }
};

// Generates InternalQueryInterface over the listed interfaces; IUnknown is the first entry.
#define BEGIN_COM_MAP(cls)                                                          \
public:                                                                             \
    HRESULT InternalQueryInterface(REFIID iid_, void** ppv_)                        \
    {                                                                               \
        if (!ppv_) return E_POINTER;                                                \
        *ppv_ = nullptr;                                                            \
        IUnknown* first_ = nullptr;                                                 \
        IUnknown* hit_ = nullptr;

#define COM_INTERFACE_ENTRY_IID(iidValue, I)                                        \
    {                                                                               \
        I* p_ = static_cast<I*>(this);                                              \
        if (!first_) first_ = static_cast<IUnknown*>(p_);                           \
        if (!hit_ && iid_ == (iidValue)) {                                          \
            hit_ = static_cast<IUnknown*>(p_);                                      \
            *ppv_ = p_;                                                             \
        }                                                                           \
    }

#define COM_INTERFACE_ENTRY(I) COM_INTERFACE_ENTRY_IID(IidOf<I>(), I)

#define END_COM_MAP()                                                               \
    if (!hit_ && iid_ == IID_IUnknown && first_) {                                  \
        hit_ = first_;                                                              \
        *ppv_ = first_;                                                             \
    }                                                                               \
    if (!hit_) return E_NOINTERFACE;                                                \
    hit_->AddRef();                                                                 \
    return S_OK;                                                                    \
    }

// The ordinary class factory: one new object per CreateInstance. (Everything here is
// inline: it locks the module of the server it is compiled into.)
class CComClassFactory : public IClassFactory, public CComObjectRoot {
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    virtual ~CComClassFactory() = default;
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // An aggregated object can only be asked for its IUnknown.
        if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        if (!m_pfnCreateInstance) return E_UNEXPECTED;
        return m_pfnCreateInstance(outer, iid, ppv);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock)
            AtlModule().Lock();
        else
            AtlModule().Unlock();
        return S_OK;
    }
    void SetCreateInstance(ATL_CREATORFUNC* fn) { m_pfnCreateInstance = fn; }

protected:
    ATL_CREATORFUNC* m_pfnCreateInstance = nullptr;
};

// The singleton class factory: every activation answers the one object it caches; objects
// made by it cannot be aggregated.
template <class T>
class CComClassFactorySingleton : public CComClassFactory {
public:
    ~CComClassFactorySingleton() override { delete m_obj; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!m_obj) {
            m_obj = new (std::nothrow) CComObjectGlobal<T>();
            if (!m_obj) return E_OUTOFMEMORY;
        }
        if (FAILED(m_obj->m_hResFinalConstruct)) return m_obj->m_hResFinalConstruct;
        return m_obj->QueryInterface(iid, ppv);
    }
    // The cached object, null before the first activation.
    T* GetCachedObject() const { return m_obj; }

private:
    CComObjectGlobal<T>* m_obj = nullptr;
};

// Default creators of a class: aggregation allowed, ordinary class factory.
template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    using _CreatorClass = CComCreator2<CComCreator<CComObject<T>>, CComCreator<CComAggObject<T>>>;
    using _ClassFactoryCreatorClass = CComCreator<CComObjectNoLock<CComClassFactory>>;
    static const CLSID& GetObjectCLSID() { return *pclsid; }
};

#define DECLARE_NOT_AGGREGATABLE(x) \
public:                             \
    using _CreatorClass = CComCreator2<CComCreator<CComObject<x>>, CComFailCreator<CLASS_E_NOAGGREGATION>>;

#define DECLARE_AGGREGATABLE(x) \
public:                         \
    using _CreatorClass = CComCreator2<CComCreator<CComObject<x>>, CComCreator<CComAggObject<x>>>;

#define DECLARE_CLASSFACTORY_SINGLETON(x) \
public:                                   \
    using _ClassFactoryCreatorClass = CComCreator<CComObjectNoLock<CComClassFactorySingleton<x>>>;

#define DECLARE_REGISTRY_RESOURCEID(id) \
public:                                 \
    static HRESULT UpdateRegistry(BOOL doRegister) { return AtlModule().UpdateRegistryFromResource(id, doRegister); }

// Makes the class factory of an entry and hands it its creator.
template <class Factory>
HRESULT AtlCreateClassFactory(ATL_CREATORFUNC* create, REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto* cf = new (std::nothrow) Factory();
    if (!cf) return E_OUTOFMEMORY;
    cf->SetCreateInstance(create);
    HRESULT hr = cf->QueryInterface(iid, ppv);
    if (FAILED(hr)) delete cf;
    return hr;
}

template <class Creator>
struct AtlClassFactoryOf;
template <class Factory>
struct AtlClassFactoryOf<CComCreator<Factory>> {
    static HRESULT Get(ATL_CREATORFUNC* create, REFIID iid, void** ppv)
    {
        return AtlCreateClassFactory<Factory>(create, iid, ppv);
    }
};

#define BEGIN_OBJECT_MAP(x) static _ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, cls)                                                                  \
    {&clsid, &cls::UpdateRegistry, &AtlClassFactoryOf<cls::_ClassFactoryCreatorClass>::Get,       \
     &cls::_CreatorClass::CreateInstance, nullptr},
#define END_OBJECT_MAP() {nullptr, nullptr, nullptr, nullptr, nullptr}};
