#include <gtest/gtest.h>

#include "platform/host/values/Units.h"
#include "setups/OrvelSimLoadPullSettings.h"
#include "setups/tests/SetupsTestDesktop.h"

namespace {

using Settings = OrvelSimLoadPullSettings;

io::CBlock ReadText(const char* text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

std::string Written(const Settings& settings)
{
    io::CBlock block(L"SimSetup");
    EXPECT_TRUE(settings.Write(block));
    return io::WriteBlockText(block);
}

Settings Sample()
{
    Settings s;
    s.SetEnabled(true);
    s.SetPortName(L"Port2");
    s.SetGammaRealImag(true);
    s.SetTunerFrequencies({1e9, 2.5e9, 900e6});
    s.SetDefaultTunerImpedance({25, -3.5});
    s.SetReferenceImpedance({75, 0});
    s.SetDCResistance(1e6);
    s.SetFrequencyImpedanceMap({{1e9, {10, 20}}, {3e9, {-1, 0.25}}});
    return s;
}

TEST(LoadPullSettings, NoBlockReadsAsDisabledDefaults)
{
    Settings s = Sample();
    EXPECT_EQ(s.Read(io::CBlock(L"SimSetup")), 0);
    EXPECT_EQ(s, Settings());
    EXPECT_FALSE(s.IsEnabled());
    EXPECT_EQ(s.GetDefaultTunerImpedance(), std::complex<double>(50, 0));
    EXPECT_EQ(s.GetReferenceImpedance(), std::complex<double>(50, 0));
    EXPECT_EQ(s.GetDCResistance(), 50);
    // An empty block is enabled with the defaults.
    EXPECT_EQ(s.Read(ReadText("{ 'SimSetup'\n{ 'LoadpullSettings'\n} 'LoadpullSettings'\n} 'SimSetup'\n")), 0);
    EXPECT_TRUE(s.IsEnabled());
    EXPECT_TRUE(s.GetTunerFrequencies().empty());
}

TEST(LoadPullSettings, BlockRoundTripsWithScaledUnits)
{
    const Settings s = Sample();
    EXPECT_EQ(s.GetTunerFrequenciesText(false), L"900MHz,1GHz,2.5GHz");
    EXPECT_EQ(s.GetTunerFrequenciesText(true), L"900000000,1000000000,2500000000");
    const std::string text = Written(s);
    EXPECT_NE(text.find("FreqImpMap('1GHz,10+20j', '3GHz,-1+0.25j')"), std::string::npos) << text;
    Settings again;
    EXPECT_EQ(again.Read(ReadText(text.c_str())), 0);
    EXPECT_EQ(again, s);
    EXPECT_EQ(Written(again), text);

    // Without a map there is no "FreqImpMap" item; units are written whatever the host's mode.
    Settings plain = s;
    plain.SetFrequencyImpedanceMap({});
    MustWriteUnitsScope noUnits(false);
    const std::string plainText = Written(plain);
    EXPECT_EQ(plainText.find("FreqImpMap"), std::string::npos);
    EXPECT_NE(plainText.find("TunerFreqs='900MHz,1GHz,2.5GHz'"), std::string::npos) << plainText;
    EXPECT_EQ(again.Read(ReadText(plainText.c_str())), 0);
    EXPECT_EQ(again, plain);
}

TEST(LoadPullSettings, TunerFrequenciesAreASetOfHertz)
{
    const struct {
        const wchar_t* text;
        std::set<double> expected;
        size_t bad;
    } cases[] = {
        {L"1GHz,2GHz,1GHz", {1e9, 2e9}, 0},
        {L"2e9", {2e9}, 0},
        {L"2GHz", {2e9}, 0},
        {L"", {}, 0},
        {L"1GHz,abc,3GHz", {1e9, 3e9}, 1},
        {L"1GHz,,2GHz", {1e9, 2e9}, 1},
    };
    for (const auto& c : cases) {
        std::vector<AString> bad;
        EXPECT_EQ(Settings::ParseFrequencies(c.text, &bad), c.expected) << AString(c.text).UTF8();
        EXPECT_EQ(bad.size(), c.bad) << AString(c.text).UTF8();
    }
}

class LoadPullReadTest : public SetupsDesktopTest {};

// Damaged entries are left out and reported; the readable ones around them are kept.
TEST_F(LoadPullReadTest, UnreadableEntriesAreReportedNotTruncating)
{
    Settings s;
    EXPECT_EQ(s.Read(ReadText("{ 'S'\n{ 'LoadpullSettings'\n"
                              "  PortName='P1'\n  TunerFreqs='1GHz,abc,3GHz'\n"
                              "  FreqImpMap('1GHz,50+1j', '2GHz,50,1', 4, '3GHz,20-2j')\n"
                              "} 'LoadpullSettings'\n} 'S'\n")),
              1);
    EXPECT_EQ(s.GetTunerFrequencies(), (std::set<double>{1e9, 3e9}));
    const Settings::FrequencyImpedanceMap expected{{1e9, {50, 1}}, {3e9, {20, -2}}};
    EXPECT_EQ(s.GetFrequencyImpedanceMap(), expected);
    ASSERT_EQ(Messages().GetCount(), 2u);
    EXPECT_EQ(Messages().GetMessages()[0].GetMessage().GetSeverity(), BrevixMessage::kWarning);
    EXPECT_TRUE(Messages().GetMessages()[0].GetMessage().GetMessageText().Contains(L"'abc'"));
    EXPECT_TRUE(Messages().GetMessages()[1].GetMessage().GetMessageText().Contains(L"'2GHz,50,1'"));

    // A map that is no function item, and impedances that do not parse.
    EXPECT_EQ(s.Read(ReadText("{ 'S'\n{ 'LoadpullSettings'\n  FreqImpMap='1GHz,50'\n"
                              "  RefImp='x'\n  DCRes='high'\n} 'LoadpullSettings'\n} 'S'\n")),
              1);
    EXPECT_TRUE(s.GetFrequencyImpedanceMap().empty());
    EXPECT_EQ(s.GetReferenceImpedance(), std::complex<double>(50, 0));
    EXPECT_EQ(s.GetDCResistance(), 50);
}

TEST(LoadPullSettings, ValidityWithAndWithoutDesignPorts)
{
    const std::vector<AString> ports{L"Port1", L"Port2"};
    const std::vector<AString> portDeleted{L"Port1"};
    Settings s = Sample();
    EXPECT_TRUE(s.IsValidForPorts(&ports));
    EXPECT_FALSE(s.IsValidForPorts(&portDeleted));
    EXPECT_TRUE(s.IsValidForPorts(nullptr));
    s.SetPortName(L"port2");  // the port compare keeps case
    EXPECT_FALSE(s.IsValidForPorts(&ports));
    s.SetPortName(L"Port2");
    s.SetTunerFrequencies({});
    EXPECT_FALSE(s.IsValidForPorts(&ports));
    EXPECT_FALSE(s.IsValidForPorts(nullptr));
    s = Sample();
    s.SetPortName(L"");
    EXPECT_FALSE(s.IsValidForPorts(nullptr));
    s.SetEnabled(false);
    EXPECT_TRUE(s.IsValidForPorts(&portDeleted));
}

}  // namespace
