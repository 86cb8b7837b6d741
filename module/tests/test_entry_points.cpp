// Module entry points: start-up order, the exports (in process and through the built
// library) and COM registration of the four classes.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>
#include <fstream>
#include <unistd.h>

#include "module/OrvelSimFactory.h"
#include "script/OrvelSimScriptClasses.h"
#include "module/OrvelsimApp.h"
#include "platform/host/core/Message.h"
#include "platform/host/design/HostLibraries.h"
#include "platform/host/design/Report.h"
#include "platform/win/Registry.h"

namespace {

// The log is compared as a whole vector, so a missing, extra or swapped entry fails. The order is
// that of the calls, not of the numbers: category 55813 stands before 55811, and domain 55802
// follows category 55815. A new start-up step has to be added here at the place where it runs.
const std::vector<AString> kExpectedStartup = {
    L"InitBrevixUIResources(0)",
    L"InitNportDataLibrary(0)",
    L"InitCircuitResources(0)",
    L"category 55800 Transfer function",
    L"category 55801 Device Properties",
    L"category 55804 Noise Output",
    L"category 55805 Input Referred Noise",
    L"category 55806 Power Conversion Gain",
    L"category 55810 Push Excitations",
    L"category 55813 DynLink Output Vars",
    L"category 55811 IQ Voltage",
    L"category 55812 IQ Current",
    L"category 55814 Conste IQ Voltage",
    L"category 55815 Conste IQ Current",
    L"domain 55802 Oscillator",
    L"domain 55803 Noise",
    L"domain 55807 Transfer Function",
    L"domain 55808 Time-Frequency",
    L"domain 55809 Transient Time",
    L"InitHierarchyProductLibrary in Tarvic",
};

// Detaches and attaches the module by hand, and ends with it attached again, because the other
// tests in this process use the same module object.
TEST(StartUp, AttachRegistersEverythingInOrder)
{
    // The module attached itself when the program started.
    EXPECT_EQ(host::GetStartupLog(), kExpectedStartup);
    EXPECT_TRUE(AtlModule().IsInitialized());
    EXPECT_EQ(GetMessageLibraryName(24000), L"Tarvic");
    EXPECT_EQ(rep::GetCustomCategoryName(55813), L"DynLink Output Vars");
    EXPECT_EQ(rep::GetCustomDomainName(55808), L"Time-Frequency");

    // Detach and attach again: the same sequence, and the module state is the host's again after.
    host::ClearStartupLog();
    // The log was emptied before this call, so the comparison below covers the detach as well: an
    // entry written while detaching would break the match with the twenty expected ones.
    EXPECT_EQ(GetOrvelsimApp().ExitInstance(), 0);
    EXPECT_FALSE(AtlModule().IsInitialized());
    EXPECT_TRUE(GetOrvelsimApp().InitInstance());
    EXPECT_EQ(host::GetStartupLog(), kExpectedStartup);
    // The current module state must differ from this module's own. An attach that switched to the
    // module's state and did not switch back would make the two equal.
    EXPECT_NE(AfxGetModuleState(), AfxGetStaticModuleState());
    EXPECT_TRUE(GetOrvelsimApp().DoCommand(ID_HELP));
}

// One type argument supplies both the interface identifier and the cast, so the two cannot
// disagree. A pointer that is not null carries a reference which the caller has to release.
template <class I>
I* GetFactoryInterface()
{
    return static_cast<I*>(DllGetFactoryInterface(IidOf<I>()));
}

// Follows the module lock through the life of a factory: free with no factory, held from the first
// request, free after the last release. It counts references exactly, so it needs a start with no
// factory left over from another test.
TEST(Exports, OneFactoryLockedWhileReferenced)
{
    ASSERT_EQ(GetProductFactory(), nullptr);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    // An unsupported interface: null, but the factory made by the call stays and holds its lock.
    EXPECT_EQ(DllGetFactoryInterface(IID_IClassFactory), nullptr);
    // This pointer is borrowed. GetProductFactory adds no reference, so made is not released below
    // and serves just for comparing addresses.
    COrvelSimFactory* made = GetProductFactory();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);

    IOrvelSimFactory* a = GetFactoryInterface<IOrvelSimFactory>();
    IOrvelSimFactory* b = GetFactoryInterface<IOrvelSimFactory>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetProductFactory(), made);
    // a and b hold one reference each and this call adds the third. If the refused request above
    // or GetProductFactory had left a reference behind, the count would be 4.
    EXPECT_EQ(a->AddRef(), 3u); // two references from the calls
    a->Release();

    IFactory* f = GetFactoryInterface<IFactory>();
    IDesignFactory* d = GetFactoryInterface<IDesignFactory>();
    ASSERT_NE(f, nullptr);
    // Both pointers are compared as IFactory, since pointers to different interfaces of one object
    // need not have the same address.
    EXPECT_EQ(static_cast<IFactory*>(d), f);
    EXPECT_EQ(f->GetProductName(), L"Tarvic");
    IUnknown* u1 = nullptr;
    IUnknown* u2 = nullptr;
    // COM identity: asking any interface of an object for IUnknown must give the same pointer. The
    // two queries start from different interfaces, and each adds a reference that is released
    // below.
    f->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1));
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2));
    EXPECT_EQ(u1, u2);
    u1->Release();
    u2->Release();
    f->Release();
    d->Release();
    a->Release();
    // Six references have been taken since a was requested, not counting the AddRef already
    // undone, and five are gone. The one held by b is enough to keep the lock, and its release is
    // the one that returns 0.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(b->Release(), 0u);

    // The last release ends the factory and its lock; a later request makes a new factory
    // instead of reaching the ended one.
    EXPECT_EQ(GetProductFactory(), nullptr);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    IOrvelSimFactory* again = GetFactoryInterface<IOrvelSimFactory>();
    ASSERT_NE(again, nullptr);
    // The new factory starts with this request's reference alone, so a single release ends it;
    // nothing carries over from the earlier one.
    EXPECT_EQ(again->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// Covers two kinds of class object: the one for the product factory hands out a shared object,
// while those for the scripting classes make a new object for each call.
TEST(Exports, ClassObjectsOfTheObjectMap)
{
    IClassFactory* cf = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_OrvelSimFactory, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    IOrvelSimFactory* viaCom = nullptr;
    ASSERT_EQ(cf->CreateInstance(nullptr, IidOf<IOrvelSimFactory>(), reinterpret_cast<void**>(&viaCom)), S_OK);
    // Activation through COM and the host's entry point reach the same product factory.
    IOrvelSimFactory* viaHost = GetFactoryInterface<IOrvelSimFactory>();
    EXPECT_EQ(viaCom, viaHost);
    IOrvelSimFactory* second = nullptr;
    ASSERT_EQ(cf->CreateInstance(nullptr, IidOf<IOrvelSimFactory>(), reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(second, viaCom);
    void* p = nullptr;
    // viaCom serves here just as an outer object that is not null. The shared factory refuses to
    // become part of another object, and nothing is created, so p needs no release.
    EXPECT_EQ(cf->CreateInstance(viaCom, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    // second, viaHost and viaCom are one address but three references. All three have to go before
    // GetProductFactory can answer null.
    second->Release();
    viaHost->Release();
    viaCom->Release();
    cf->Release();
    EXPECT_EQ(GetProductFactory(), nullptr);

    // The scripting classes: a new object per activation, aggregation allowed.
    for (const CLSID* clsid : {&CLSID_OrvelSimScript, &CLSID_OrvelSimDataBlockScript, &CLSID_OrvelSimSetupScript}) {
        // cf is used again for each class, which works because the previous class object was
        // released first, here and at the end of each pass.
        ASSERT_EQ(DllGetClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
        IUnknown* x = nullptr;
        IUnknown* y = nullptr;
        ASSERT_EQ(cf->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&x)), S_OK);
        ASSERT_EQ(cf->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&y)), S_OK);
        // Both objects are alive at this point, so different addresses prove two objects; had x
        // been released first, its memory could have been used again for y.
        EXPECT_NE(x, y);
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
        IUnknown* inner = nullptr;
        // x is the outer object. COM allows an aggregated object to be created with a request for
        // IUnknown and no other interface, and the pointer returned controls the inner object's
        // own life. It is therefore released before x, to which the inner object refers.
        EXPECT_EQ(cf->CreateInstance(x, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
        ASSERT_NE(inner, nullptr);
        inner->Release();
        x->Release();
        y->Release();
        cf->Release();
    }
    // Objects and class objects have all been released by now, so nothing may still hold the
    // module.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    void* none = nullptr;
    EXPECT_EQ(DllGetClassObject(GUID_NULL, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
}

// Gives each test a registry file in a folder of its own and points the module's file name into
// that folder, so that the registered server path can be predicted. A test that needs the type
// library there writes it itself.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("module_reg_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The registry is one instance shared by the whole process, so it is reset before it is
        // opened on this test's file.
        win::Registry::Instance().Reset();
        ASSERT_EQ(win::Registry::Instance().Open((dir / "registry.txt").string()), S_OK);
        // Just the path matters: no library file of this name is written, and the test compares
        // the registered InprocServer32 value with it.
        AtlModule().SetModuleFileName((dir / "libtarvic.so").wstring());
    }
    void TearDown() override
    {
        // The process-wide module name and registry are put back before the folder goes, so
        // neither refers to a deleted folder afterwards.
        AtlModule().SetModuleFileName(L"");
        win::Registry::Instance().Reset();
        std::filesystem::remove_all(dir);
    }
    // Kept out of SetUp so that a test can also register with no type library present.
    void WriteTypeLibrary()
    {
        // The stream is a temporary object, so the file is closed at the end of this statement and
        // is complete before registration looks for it.
        std::ofstream(dir / "libtarvic.tlb") << "typelib {15797E50-A9A2-4F88-871D-02900D76B0E7} 1.0 OrvelsimLib\n"
                                                "interface {108AB642-CC16-44F7-919D-C1707F63BDBA} IOrvelSimFactory\n";
    }
    std::filesystem::path dir;
};

TEST_F(Registration, FourClassesAndTheTypeLibrary)
{
    WriteTypeLibrary();
    ASSERT_EQ(DllRegisterServer(), S_OK);
    win::Registry& reg = win::Registry::Instance();
    const auto cr = win::RootKey::ClassesRoot;
    // One row of expected registry contents. programmable tells whether the Programmable key must
    // exist; the product factory's class must not have it.
    struct Class {
        const wchar_t* progId;
        const CLSID* clsid;
        const wchar_t* description;
        bool programmable;
    };
    const Class classes[] = {
        {L"BrevixArdelion.OrvelSim", &CLSID_OrvelSimFactory, L"OrvelSimFactory Class", false},
        {L"OrvelSim.OrvelSimScript", &CLSID_OrvelSimScript, L"OrvelSimScript Class", true},
        {L"OrvelSim.OrvelSimDataBlockScript", &CLSID_OrvelSimDataBlockScript, L"OrvelSimDataBlockScript Class", true},
        {L"OrvelSim.OrvelSimSetupScript", &CLSID_OrvelSimSetupScript, L"OrvelSimSetupScript Class", true},
    };
    for (const Class& c : classes) {
        std::wstring progId = c.progId;
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK) << AString(progId).UTF8();
        EXPECT_EQ(clsid, *c.clsid);
        // The versioned name has to lead to the same class as the plain one:
        // BrevixArdelion.OrvelSim and BrevixArdelion.OrvelSim.1 both give CLSID_OrvelSimFactory.
        ASSERT_EQ(CLSIDFromProgID((progId + L".1").c_str(), &clsid), S_OK);
        EXPECT_EQ(clsid, *c.clsid);
        // CurVer leads from the plain name to the versioned one. Below, the class key points back
        // to both, ProgID to the versioned name and VersionIndependentProgID to the plain one.
        EXPECT_EQ(reg.GetString(cr, progId + L"\\CurVer", L""), progId + L".1");
        EXPECT_EQ(reg.GetString(cr, progId, L""), c.description);
        std::wstring key = L"CLSID\\" + win::GuidToString(*c.clsid);
        EXPECT_EQ(reg.GetString(cr, key, L""), c.description);
        EXPECT_EQ(reg.GetString(cr, key + L"\\ProgID", L""), progId + L".1");
        EXPECT_EQ(reg.GetString(cr, key + L"\\VersionIndependentProgID", L""), progId);
        EXPECT_EQ(reg.GetString(cr, key + L"\\InprocServer32", L""), (dir / "libtarvic.so").wstring());
        EXPECT_EQ(reg.GetString(cr, key + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
        EXPECT_EQ(reg.GetString(cr, key + L"\\TypeLib", L""), win::GuidToString(LIBID_OrvelsimLib));
        // Compared for equality rather than just checked for presence, so a Programmable key on
        // the product factory's class fails too.
        EXPECT_EQ(reg.KeyExists(cr, key + L"\\Programmable"), c.programmable);
    }
    // The loop looks up the classes it knows about; the count also catches a fifth one.
    EXPECT_EQ(reg.SubKeys(cr, L"CLSID").size(), 4u);
    EXPECT_FALSE(reg.KeyExists(cr, L"AppID")); // the application-identifier script is not run
    EXPECT_TRUE(reg.KeyExists(cr, L"TypeLib\\" + win::GuidToString(LIBID_OrvelsimLib) + L"\\1.0"));

    EXPECT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_TRUE(reg.SubKeys(cr, L"CLSID").empty());
    CLSID clsid;
    // The name must be gone as well as the class key, or a lookup by name would lead to a class
    // that is no longer registered.
    EXPECT_EQ(CLSIDFromProgID(L"BrevixArdelion.OrvelSim", &clsid), CO_E_CLASSSTRING);
    EXPECT_FALSE(reg.KeyExists(cr, L"TypeLib\\" + win::GuidToString(LIBID_OrvelsimLib)));
    EXPECT_EQ(DllUnregisterServer(), S_OK); // nothing left to remove: still success
}

// WriteTypeLibrary is not called here. The classes are registered before the type library, and its
// failure does not take them back, so the last class of the table can still be found by name.
TEST_F(Registration, MissingTypeLibraryFailsAfterTheClasses)
{
    EXPECT_EQ(DllRegisterServer(), TYPE_E_CANTLOADLIBRARY);
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(L"OrvelSim.OrvelSimSetupScript", &clsid), S_OK);
    // Removes what the failed registration left, and succeeds although the type library had not
    // been registered.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}

TEST(Exports, ThreadsAskingTogetherGetOneFactory)
{
    // The first requests race: every thread must get the same factory, and the counts
    // must come back to nothing.
    constexpr int kThreads = 4;
    // A race may not show in a single run, so it is repeated. Each round has to start with no
    // factory, or the threads would merely find an existing one.
    for (int round = 0; round < 100; ++round) {
        ASSERT_EQ(GetProductFactory(), nullptr);
        std::atomic<int> ready{0};
        // Each thread writes its own element, and the array is read after the joins, so it needs
        // no lock.
        IOrvelSimFactory* got[kThreads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // A starting gate: each thread counts itself in and waits until all four have
                // arrived, so that the requests fall as close together as possible.
                ++ready;
                while (ready.load() < kThreads) std::this_thread::yield();
                got[t] = GetFactoryInterface<IOrvelSimFactory>();
            });
        for (auto& th : threads) th.join();
        for (int t = 0; t < kThreads; ++t) ASSERT_EQ(got[t], got[0]) << "round " << round;
        // Every element has just been found equal to the first, so one check for null covers all
        // four.
        ASSERT_NE(got[0], nullptr);
        // Dropped together as well: the last one ends the factory exactly once.
        threads.clear();
        for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { got[t]->Release(); });
        for (auto& th : threads) th.join();
        EXPECT_EQ(DllCanUnloadNow(), S_OK);
    }
}

// The same exports through the built library, as the host loads it.
class BuiltLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not
        // in the middle of a test. RTLD_LOCAL keeps its symbols from serving libraries loaded
        // later.
        handle = dlopen(TARVIC_MODULE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        // dlsym gives an untyped address, so nothing checks the PFN type against the real export;
        // the two have to be kept in step by hand.
        getFactory = reinterpret_cast<PFN_DllGetFactoryInterface>(dlsym(handle, "DllGetFactoryInterface"));
        canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
        getClassObject = reinterpret_cast<PFN_DllGetClassObject>(dlsym(handle, "DllGetClassObject"));
        ASSERT_TRUE(getFactory && canUnload && getClassObject);
        // These two are looked up but not called, as they would change the registration.
        ASSERT_TRUE(dlsym(handle, "DllRegisterServer") && dlsym(handle, "DllUnregisterServer"));
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, so the handle may still be
        // null.
        if (handle) dlclose(handle);
    }
    void* handle = nullptr;
    PFN_DllGetFactoryInterface getFactory = nullptr;
    PFN_DllCanUnloadNow canUnload = nullptr;
    PFN_DllGetClassObject getClassObject = nullptr;
};

// Repeats the main steps of the in-process tests through function pointers. The refused request
// comes first again, and the factory it makes is the one that the later requests receive.
TEST_F(BuiltLibrary, ExportsBehaveAsInProcess)
{
    EXPECT_EQ(canUnload(), S_OK);
    EXPECT_EQ(getFactory(IID_IClassFactory), nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    auto* a = static_cast<IOrvelSimFactory*>(getFactory(IidOf<IOrvelSimFactory>()));
    auto* b = static_cast<IOrvelSimFactory*>(getFactory(IidOf<IOrvelSimFactory>()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    auto* f = static_cast<IFactory*>(getFactory(IidOf<IFactory>()));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetProductDisplayName(), L"Tarvic Circuit");
    EXPECT_EQ(f->GetFileTypeID(), 139);
    f->Release();
    IClassFactory* cf = nullptr;
    ASSERT_EQ(getClassObject(CLSID_OrvelSimFactory, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    IOrvelSimFactory* viaCom = nullptr;
    ASSERT_EQ(cf->CreateInstance(nullptr, IidOf<IOrvelSimFactory>(), reinterpret_cast<void**>(&viaCom)), S_OK);
    EXPECT_EQ(viaCom, a);
    viaCom->Release();
    cf->Release();
    // f and viaCom have been released, which leaves a and b. They are the same address, so this
    // release leaves one reference and the next leaves none.
    EXPECT_EQ(a->Release(), 1u);
    EXPECT_EQ(canUnload(), S_FALSE);
    EXPECT_EQ(b->Release(), 0u);
    // No factory is left in the library when TearDown closes it.
    EXPECT_EQ(canUnload(), S_OK);
}

} // namespace
