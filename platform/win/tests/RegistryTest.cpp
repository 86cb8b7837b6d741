/*
 * Tests the registry store, the registrar scripts that fill it and the type-library loader on top
 * of it. All go through the single Registry instance, which the fixture points at a temporary file
 * before each test and resets after it. Scripts and loaders write keys, which the tests read back
 * through GetString and KeyExists, partly after a Reset and a second Open to prove that they
 * reached the file.
 */
#include "platform/win/Registrar.h"
#include "platform/win/Registry.h"
#include "platform/win/TypeLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using win::Registry;
using win::RootKey;

// Registry::Instance outlives each test, so both SetUp and TearDown reset it; otherwise keys from
// one test would show up in the next.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's directory.
        dir = std::filesystem::temp_directory_path() / ("win_registry_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        file = (dir / "registry.txt").string();
        Registry::Instance().Reset();
        ASSERT_EQ(Registry::Instance().Open(file), S_OK);
    }
    void TearDown() override
    {
        Registry::Instance().Reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string file;
};

// Registers one class under a versioned and a plain name, with sub-keys, named values and a
// number. %MODULE% is filled in through AddReplacement.
const wchar_t* kClassScript = LR"(HKCR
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
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'Programmable'
			val Count = d '0x10'
		}
	}
})";

TEST_F(RegistryFixture, ScriptRegistersAndUnregistersAndPersists)
{
    win::CRegistrar r;
    // The quote in the path checks that replacement text does not end the quoted script string it
    // lands in.
    r.AddReplacement(L"MODULE", L"/opt/it's here/libthing.so");
    ASSERT_EQ(r.StringRegister(kClassScript), S_OK) << std::string(r.LastError().begin(), r.LastError().end());
    Registry& reg = Registry::Instance();
    const std::wstring clsKey = L"CLSID\\{6B29FC40-CA47-1067-B31D-00DD010662DA}";
    EXPECT_EQ(reg.GetString(RootKey::ClassesRoot, L"sample.thing", L"CurVer"), std::nullopt); // a sub-key, not a value
    EXPECT_EQ(reg.GetString(RootKey::ClassesRoot, L"Sample.Thing\\CurVer", L""), L"Sample.Thing.1");
    EXPECT_EQ(reg.GetString(RootKey::ClassesRoot, clsKey + L"\\InprocServer32", L""), L"/opt/it's here/libthing.so");
    EXPECT_EQ(reg.GetString(RootKey::ClassesRoot, clsKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_TRUE(reg.KeyExists(RootKey::ClassesRoot, clsKey + L"\\Programmable"));
    // 0x10 is read as hexadecimal and kept as the decimal text 16.
    EXPECT_EQ(reg.GetValue(RootKey::ClassesRoot, clsKey, L"Count")->text, L"16");

    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(L"Sample.Thing", &clsid), S_OK);
    EXPECT_EQ(win::GuidToString(clsid), L"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    // A failed lookup must also clear the output, which still holds the class found above.
    EXPECT_EQ(CLSIDFromProgID(L"Sample.Other", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);

    // The file holds what was registered; a fresh open reads it back.
    reg.Reset();
    ASSERT_EQ(reg.Open(file), S_OK);
    EXPECT_EQ(reg.GetString(RootKey::ClassesRoot, clsKey + L"\\InprocServer32", L""), L"/opt/it's here/libthing.so");

    // A second class under CLSID, made outside the script, shows whether unregistering removes
    // more than the script's own keys.
    reg.CreateKey(RootKey::ClassesRoot, L"CLSID\\{00000000-0000-0000-0000-000000000001}");
    ASSERT_EQ(r.StringUnregister(kClassScript), S_OK);
    EXPECT_FALSE(reg.KeyExists(RootKey::ClassesRoot, L"Sample.Thing"));
    EXPECT_FALSE(reg.KeyExists(RootKey::ClassesRoot, L"Sample.Thing.1"));
    EXPECT_FALSE(reg.KeyExists(RootKey::ClassesRoot, clsKey));
    // NoRemove keeps CLSID and the other class under it.
    EXPECT_TRUE(reg.KeyExists(RootKey::ClassesRoot, L"CLSID\\{00000000-0000-0000-0000-000000000001}"));
}

TEST_F(RegistryFixture, BadScriptsChangeNothing)
{
    win::CRegistrar r;
    r.AddReplacement(L"MODULE", L"m");
    const wchar_t* bad[] = {
        L"HKCR { A = s 'x' ",                 // missing brace
        L"HKXX { A = s 'x' }",                // unknown root
        L"HKCR { A = q 'x' }",                // unknown type
        L"HKCR { A = s 'unterminated }",      //
        L"HKCR { A = s '%OTHER%' }",          // unknown replacement
        L"HKCR { A = d 'zz' }",               //
        L"HKCR { A { val B } }",              // value without '='
        L"HKCR { val B = s 'x' }",            // value outside a key
        L"HKCR { A = s 'x' } HKCR { B = s }", // the second part is broken: the first is not run
    };
    for (const wchar_t* script : bad) {
        EXPECT_EQ(r.StringRegister(script), DISP_E_EXCEPTION) << std::string(script, script + wcslen(script));
        // Checked after each script, so a key written before the error was met is noticed at once.
        EXPECT_TRUE(Registry::Instance().AllKeys().empty());
    }
    std::wstring deep = L"HKCR {";
    // With the first brace this leaves 201 open and none closed; the parser has to return an error
    // at this depth.
    for (int i = 0; i < 200; ++i) deep += L" K {";
    EXPECT_EQ(r.StringRegister(deep), DISP_E_EXCEPTION);
}

TEST_F(RegistryFixture, MalformedFileIsRefusedAndKept)
{
    std::string other = (dir / "other.txt").string();
    {
        std::ofstream out(other);
        // The header is valid and the type letter q is not, so the failure comes after reading has
        // begun.
        out << "tarvic-registry 1\nV\tHKCR\tA\tname\tq\tvalue\n";
    }
    Registry& reg = Registry::Instance();
    // Set before the failing Open, so that a load that cleared the store first would be noticed.
    reg.SetString(RootKey::ClassesRoot, L"Keep", L"", L"1");
    EXPECT_EQ(reg.Open(other), REGDB_E_READREGDB);
    EXPECT_EQ(reg.GetString(RootKey::ClassesRoot, L"Keep", L""), L"1");
    EXPECT_EQ(reg.FilePath(), file);
    std::ifstream in(other);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "tarvic-registry 1");

    // Names with separators and line breaks survive the file.
    reg.SetString(RootKey::CurrentUser, L"Odd\tKey", L"line\nbreak", L"back\\slash");
    // The names just set hold the tab and the line feed that the file itself puts between fields
    // and lines, so they come back only if Save escapes them.
    ASSERT_EQ(reg.Save(), S_OK);
    reg.Reset();
    ASSERT_EQ(reg.Open(file), S_OK);
    EXPECT_EQ(reg.GetString(RootKey::CurrentUser, L"Odd\tKey", L"line\nbreak"), L"back\\slash");
}

TEST_F(RegistryFixture, TypeLibraryFromFile)
{
    std::string tlb = (dir / "thing.tlb").string();
    {
        std::ofstream out(tlb);
        out << "# sample\ntypelib {11111111-2222-3333-4444-555555555555} 1.0 ThingLib\n"
               "interface {11111111-2222-3333-4444-555555555556} IThing\n";
    }
    win::TypeLibInfo info;
    std::wstring wtlb(tlb.begin(), tlb.end());
    ASSERT_EQ(win::LoadTypeLib(wtlb, info), S_OK);
    EXPECT_EQ(info.name, L"ThingLib");
    ASSERT_EQ(info.interfaces.size(), 1u);
    ASSERT_EQ(win::RegisterTypeLib(info, wtlb), S_OK);
    Registry& reg = Registry::Instance();
    EXPECT_EQ(reg.GetString(RootKey::ClassesRoot, L"TypeLib\\{11111111-2222-3333-4444-555555555555}\\1.0\\0\\win32", L""),
              wtlb);
    EXPECT_EQ(reg.GetString(RootKey::ClassesRoot, L"Interface\\{11111111-2222-3333-4444-555555555556}", L""), L"IThing");
    ASSERT_EQ(win::UnRegisterTypeLib(info), S_OK);
    EXPECT_TRUE(reg.AllKeys().empty() || !reg.KeyExists(RootKey::ClassesRoot, L"TypeLib\\{11111111-2222-3333-4444-555555555555}"));

    EXPECT_EQ(win::LoadTypeLib(L"/nonexistent/x.tlb", info), TYPE_E_CANTLOADLIBRARY);
    for (const char* bad : {"typelib {1111} 1.0 X\n", "typelib {11111111-2222-3333-4444-555555555555} x 1.0\n",
                            "interface {11111111-2222-3333-4444-555555555556} IThing\n", ""}) {
        // Rewrites the same file with one bad content at a time: a short GUID, name and version
        // swapped, an interface with no typelib line before it, and nothing at all.
        std::ofstream(tlb, std::ios::trunc) << bad;
        EXPECT_EQ(win::LoadTypeLib(wtlb, info), TYPE_E_INVDATAREAD) << bad;
    }
}

} // namespace
