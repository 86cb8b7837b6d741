// COM registration of one class (script register and unregister, in memory) and the
// ProgID lookup behind every engine and scripting-class activation.
#include <benchmark/benchmark.h>

#include "platform/win/Registrar.h"
#include "platform/win/Registry.h"

namespace {

// Both benchmarks add a MODULE replacement before using this script, since %MODULE% has no other
// source for its value. In registrar script syntax, NoRemove keeps the shared CLSID key on
// unregistration, and ForceRemove clears the class's own key before writing it.
const wchar_t kScript[] = LR"(HKCR
{
	Sample.Thing.1 = s 'Thing Class'
	{
		CLSID = s '{6B29FC40-CA47-1067-B31D-00DD010662DA}'
	}
	Sample.Thing = s 'Thing Class'
	{
		CLSID = s '{6B29FC40-CA47-1067-B31D-00DD010662DA}'
		CurVer = s 'Sample.Thing.1'
	}
	NoRemove CLSID
	{
		ForceRemove {6B29FC40-CA47-1067-B31D-00DD010662DA} = s 'Thing Class'
		{
			ProgID = s 'Sample.Thing.1'
			VersionIndependentProgID = s 'Sample.Thing'
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'TypeLib' = s '{15797E50-A9A2-4F88-871D-02900D76B0E7}'
		}
	}
})";

void BM_RegisterAndUnregisterClass(benchmark::State& state)
{
    // The registry is a single shared instance, so each benchmark empties it on entry and on exit
    // and leaves no keys for the other.
    win::Registry::Instance().Reset();
    win::CRegistrar r;
    r.AddReplacement(L"MODULE", L"/opt/tarvic/bin/libtarvic.so");
    for (auto _ : state) {
        // Registering and unregistering share one iteration, so the reported time is for the pair.
        benchmark::DoNotOptimize(r.StringRegister(kScript));
        benchmark::DoNotOptimize(r.StringUnregister(kScript));
    }
    win::Registry::Instance().Reset();
}
BENCHMARK(BM_RegisterAndUnregisterClass);

void BM_CLSIDFromProgID(benchmark::State& state)
{
    win::Registry::Instance().Reset();
    win::CRegistrar r;
    r.AddReplacement(L"MODULE", L"/opt/tarvic/bin/libtarvic.so");
    r.StringRegister(kScript);
    // A registry with some thousand other classes around it.
    for (int i = 0; i < 2000; ++i)
        win::Registry::Instance().SetString(win::RootKey::ClassesRoot, L"Other.Class" + std::to_wstring(i) + L"\\CLSID", L"",
                                            L"{00000000-0000-0000-0000-000000000000}");
    CLSID clsid;
    // Only this loop is timed; the registration and the 2000 filler classes are set up before it.
    for (auto _ : state) benchmark::DoNotOptimize(CLSIDFromProgID(L"Sample.Thing", &clsid));
    win::Registry::Instance().Reset();
}
BENCHMARK(BM_CLSIDFromProgID);

} // namespace
