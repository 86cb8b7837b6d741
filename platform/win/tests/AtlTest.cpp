/*
 * Checks the COM object framework through a small module with two classes, one made by an ordinary
 * factory and one by a singleton factory. The object map and the script table are handed to the
 * shared module before each test; tests then get factories or objects from it, or have it register
 * its classes. Reference counts decide when objects die, and the module's lock count together with
 * a count of live widgets shows whether they did. Both must be back at zero after a test, because
 * the next one uses the same module.
 */
#include "platform/win/Atl.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

CComModule& AtlModule()
{
    // Built on the first call and kept until the program ends, so whatever a test sets on the
    // module stays set until it is undone.
    static CComModule module;
    return module;
}

namespace {

struct IWidget : IUnknown {
    TARVIC_DECLARE_IID(0xA0000001, 0x0001, 0x0001, 0x80, 0, 0, 0, 0, 0, 0, 1);
    virtual int Value() = 0;
};
// Derives from IUnknown separately from IWidget, so an object with both interfaces contains two
// IUnknown bases at different addresses.
struct IGadget : IUnknown {
    TARVIC_DECLARE_IID(0xA0000002, 0x0001, 0x0001, 0x80, 0, 0, 0, 0, 0, 0, 2);
    virtual int Twice() = 0;
};

// Must agree with the identifier text in the registration scripts below; the two forms are not
// derived from each other.
constexpr CLSID CLSID_Widget{0xB0000001, 1, 1, {0x80, 0, 0, 0, 0, 0, 0, 1}};
constexpr CLSID CLSID_Single{0xB0000002, 1, 1, {0x80, 0, 0, 0, 0, 0, 0, 2}};

// Counts CWidget objects only. CSingle leaves it alone, so a leaked singleton would not show here.
int g_live = 0;

class CWidget : public CComObjectRoot, public CComCoClass<CWidget, &CLSID_Widget>, public IWidget, public IGadget {
public:
    CWidget() { ++g_live; }
    virtual ~CWidget() { --g_live; }
    // Selects the entry with id 501 in kScripts as this class's registration script.
    DECLARE_REGISTRY_RESOURCEID(501)
    BEGIN_COM_MAP(CWidget)
    COM_INTERFACE_ENTRY(IWidget)
    COM_INTERFACE_ENTRY(IGadget)
    END_COM_MAP()
    int Value() override { return 7; }
    int Twice() override { return 14; }
};

class CSingle : public CComObjectRoot, public CComCoClass<CSingle, &CLSID_Single>, public IWidget {
public:
    // Refuses any outer object, even one that asks for IUnknown, unlike CWidget.
    DECLARE_NOT_AGGREGATABLE(CSingle)
    DECLARE_CLASSFACTORY_SINGLETON(CSingle)
    DECLARE_REGISTRY_RESOURCEID(502)
    BEGIN_COM_MAP(CSingle)
    COM_INTERFACE_ENTRY(IWidget)
    END_COM_MAP()
    virtual ~CSingle() = default;
    int Value() override { return 1; }
};

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_Widget, CWidget)
OBJECT_ENTRY(CLSID_Single, CSingle)
END_OBJECT_MAP()

const win::RegistryResource kScripts[] = {
    {501, L"HKCR { Test.Widget = s 'Widget' { CLSID = s '{B0000001-0001-0001-8000-000000000001}' } "
          L"NoRemove CLSID { ForceRemove {B0000001-0001-0001-8000-000000000001} = s 'Widget' "
          L"{ InprocServer32 = s '%MODULE%' } } }"},
    {502, L"HKCR { Test.Single = s 'Single' { CLSID = s '{B0000002-0001-0001-8000-000000000002}' } }"},
};
// The 2 is the number of entries in kScripts and has to follow when a script is added.
const win::ModuleInstance kInstance{&kScripts, kScripts, 2};

// An outer object that aggregates one inner object.
struct Outer : IUnknown {
    // Starts at 1 for the test's own hold. The object lives on the stack, so Release just counts
    // and never deletes.
    ULONG refs = 1;
    // The inner object's own IUnknown, which does not forward to the outer one. Releasing it is
    // what destroys the inner object.
    IUnknown* inner = nullptr;
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        // Answered here and not by the inner object, so the pair shows a single identity whichever
        // interface is asked.
        if (iid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // The pointer comes from the inner object, but the reference is counted on this one: refs
        // goes from 1 to 2.
        return inner->QueryInterface(iid, ppv);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

class AtlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(AtlModule().Init(ObjectMap, &kInstance), S_OK);
        ASSERT_EQ(AtlModule().GetLockCount(), 0);
    }
    void TearDown() override
    {
        // Term comes before the checks, so that anything the module itself still holds is let go
        // first.
        AtlModule().Term();
        EXPECT_EQ(AtlModule().GetLockCount(), 0);
        EXPECT_EQ(g_live, 0);
    }
};

TEST_F(AtlFixture, ObjectLifetimeLocksAndInterfaces)
{
    CComObject<CWidget>* w = nullptr;
    ASSERT_EQ(CComObject<CWidget>::CreateInstance(&w), S_OK);
    // A new object starts with no references, so the first successful query below is what takes
    // ownership of it. The count then goes 1 for g, 2 for u1 and 3 for u2; the three releases
    // bring it back to 0 and delete the object.
    EXPECT_EQ(w->GetRefCount(), 0u);
    EXPECT_EQ(AtlModule().GetLockCount(), 1);

    IGadget* g = nullptr;
    ASSERT_EQ(w->QueryInterface(IidOf<IGadget>(), reinterpret_cast<void**>(&g)), S_OK);
    EXPECT_EQ(g->Twice(), 14);
    IUnknown* u1 = nullptr;
    IUnknown* u2 = nullptr;
    ASSERT_EQ(g->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1)), S_OK);
    ASSERT_EQ(w->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2)), S_OK);
    EXPECT_EQ(u1, u2); // one identity
    // The cast has to name IWidget, since a direct cast from the object to IUnknown would be
    // ambiguous.
    EXPECT_EQ(u1, static_cast<IUnknown*>(static_cast<IWidget*>(w)));
    // Starts non-null so that the check below proves a failed query clears the pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(w->QueryInterface(IidOf<IClassFactory>(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(w->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    u1->Release();
    u2->Release();
    EXPECT_EQ(g->Release(), 0u);
    EXPECT_EQ(g_live, 0);
    EXPECT_EQ(AtlModule().GetLockCount(), 0);
}

TEST_F(AtlFixture, OrdinaryClassFactoryMakesNewObjectsAndAggregates)
{
    IClassFactory* cf = nullptr;
    ASSERT_EQ(AtlModule().GetClassObject(CLSID_Widget, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    EXPECT_EQ(AtlModule().GetLockCount(), 0); // class factories do not lock the module
    IWidget* a = nullptr;
    IWidget* b = nullptr;
    ASSERT_EQ(cf->CreateInstance(nullptr, IidOf<IWidget>(), reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(cf->CreateInstance(nullptr, IidOf<IWidget>(), reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(AtlModule().GetLockCount(), 2);
    a->Release();
    b->Release();

    Outer outer;
    void* p = nullptr;
    // An aggregated object can be asked only for IUnknown at creation, because the outer object
    // needs the inner's own IUnknown to control its life.
    EXPECT_EQ(cf->CreateInstance(&outer, IidOf<IWidget>(), &p), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(cf->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    EXPECT_EQ(AtlModule().GetLockCount(), 1);
    IGadget* g = nullptr;
    ASSERT_EQ(outer.QueryInterface(IidOf<IGadget>(), reinterpret_cast<void**>(&g)), S_OK);
    EXPECT_EQ(g->Twice(), 14);
    // The inner object's interfaces belong to the outer object.
    EXPECT_EQ(outer.refs, 2u);
    // Traces the outer count: 2 with g held, 3 once id is fetched through g, then back to 1 after
    // both releases.
    IUnknown* id = nullptr;
    ASSERT_EQ(g->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&id)), S_OK);
    EXPECT_EQ(id, static_cast<IUnknown*>(&outer));
    id->Release();
    g->Release();
    EXPECT_EQ(outer.refs, 1u);
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(AtlModule().GetLockCount(), 0);

    // A lock taken by a client counts just like a live object and must be paired with an unlock,
    // or the check in TearDown fails.
    EXPECT_EQ(cf->LockServer(TRUE), S_OK);
    EXPECT_EQ(AtlModule().GetLockCount(), 1);
    cf->LockServer(FALSE);
    cf->Release();
}

TEST_F(AtlFixture, SingletonFactoryCachesOneObjectAndRefusesAggregation)
{
    IClassFactory* cf = nullptr;
    ASSERT_EQ(AtlModule().GetClassObject(CLSID_Single, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    IWidget* a = nullptr;
    IWidget* b = nullptr;
    ASSERT_EQ(cf->CreateInstance(nullptr, IidOf<IWidget>(), reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(cf->CreateInstance(nullptr, IidOf<IWidget>(), reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);
    // One object but two locks, one for each pointer handed out. Both are gone after the two
    // releases.
    EXPECT_EQ(AtlModule().GetLockCount(), 2);
    a->Release();
    b->Release();
    EXPECT_EQ(AtlModule().GetLockCount(), 0);
    Outer outer;
    void* p = nullptr;
    EXPECT_EQ(cf->CreateInstance(&outer, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    cf->Release();

    void* x = reinterpret_cast<void*>(1);
    EXPECT_EQ(AtlModule().GetClassObject(GUID_NULL, IID_IClassFactory, &x), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(x, nullptr);
}

TEST_F(AtlFixture, RegistersEveryClassThenTheTypeLibrary)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    auto dir = std::filesystem::temp_directory_path() / ("win_atl_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    win::Registry& reg = win::Registry::Instance();
    reg.Reset();
    ASSERT_EQ(reg.Open((dir / "reg.txt").string()), S_OK);
    AtlModule().SetModuleFileName((dir / "libwidget.so").wstring());

    // Without the type library file the classes are registered and the type library fails.
    EXPECT_EQ(AtlModule().RegisterServer(TRUE), TYPE_E_CANTLOADLIBRARY);
    EXPECT_TRUE(reg.KeyExists(win::RootKey::ClassesRoot, L"Test.Single"));
    // Shows that %MODULE% in the script was replaced by the module file name set above.
    EXPECT_EQ(reg.GetString(win::RootKey::ClassesRoot, L"CLSID\\{B0000001-0001-0001-8000-000000000001}\\InprocServer32", L""),
              (dir / "libwidget.so").wstring());

    // The type library is looked for beside the module, under the same name with the extension
    // tlb. The second registration runs over the keys the first one left and must still succeed.
    std::ofstream(dir / "libwidget.tlb") << "typelib {B0000009-0001-0001-8000-000000000009} 1.0 WidgetLib\n";
    EXPECT_EQ(AtlModule().RegisterServer(TRUE), S_OK);
    EXPECT_TRUE(reg.KeyExists(win::RootKey::ClassesRoot, L"TypeLib\\{B0000009-0001-0001-8000-000000000009}"));
    EXPECT_EQ(AtlModule().UnregisterServer(TRUE), S_OK);
    EXPECT_FALSE(reg.KeyExists(win::RootKey::ClassesRoot, L"Test.Widget"));
    EXPECT_FALSE(reg.KeyExists(win::RootKey::ClassesRoot, L"Test.Single"));
    EXPECT_TRUE(reg.SubKeys(win::RootKey::ClassesRoot, L"CLSID").empty());
    EXPECT_FALSE(reg.KeyExists(win::RootKey::ClassesRoot, L"TypeLib\\{B0000009-0001-0001-8000-000000000009}"));

    // The module outlives this test, so the file name is cleared before the folder it points into
    // is removed.
    AtlModule().SetModuleFileName(L"");
    reg.Reset();
    std::filesystem::remove_all(dir);
}

} // namespace
