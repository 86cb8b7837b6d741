// The DC bias display records: built-in and desktop defaults, the "DCDisplayOption" block,
// the display mask, copies and the comparison that decides whether the bias is computed
// again.
#include <gtest/gtest.h>

#include "platform/host/design/Desktop.h"
#include "ui/tools/DCDisplayOption.h"

namespace {

io::CBlock Parse(const std::string& text)
{
    io::CBlock block;
    const io::CBlockReadResult r = io::ReadBlockText(text, block);
    EXPECT_TRUE(r.ok) << r.message;
    return block;
}

std::string Written(const CDCDisplayOption& options)
{
    io::CBlock parent(L"Instance");
    EXPECT_TRUE(options.WriteToBlock(parent));
    return io::WriteBlockText(parent);
}

// The "DCDisplayOption" block of a written parent.
io::CBlock OptionBlock(const std::string& parentText)
{
    const io::CBlock parent = Parse(parentText);
    io::CBlockPtr own = parent.FindBlock(L"DCDisplayOption");
    EXPECT_TRUE(own);
    return own ? *own : io::CBlock();
}

const char* const kStored = R"({ 'DCDisplayOption'
  UseDefault=false
  Current(false, 255, 5)
  Voltage(true, 65280, 6)
  Font('Courier', 'Bold', 11)
  Other(false, false, true, 'DC1')
  Sweeps('Vdd', '3.3', 'Vg', '-1')
} 'DCDisplayOption'
)";

TEST(DCDisplayOption, BuiltInDefaultsWithoutDesktop)
{
    const COrvelDCDisplayOption o(static_cast<IDesktop*>(nullptr));
    EXPECT_TRUE(o.m_useDefault);
    EXPECT_EQ(o.m_fontFace, L"Arial");
    EXPECT_EQ(o.m_fontStyle, L"Regular");
    EXPECT_EQ(o.m_fontSize, 8);
    EXPECT_EQ(o.m_currentPrecision, 3);
    EXPECT_EQ(o.m_voltagePrecision, 3);
    EXPECT_EQ(o.m_voltageColor, 128u);
    EXPECT_EQ(o.m_currentColor, 16711807u);
    EXPECT_FALSE(o.m_showProbesOnly);
    EXPECT_TRUE(o.m_showTopLevelResults);
    EXPECT_FALSE(o.m_useExistingDCSetup);
    EXPECT_EQ(o.GetDisplayMask(), 3);
}

TEST(DCDisplayOption, DesktopDefaultsAndMissingKeys)
{
    CDesktop desktop;
    // An empty store: every key falls back to its built-in value, but the product's two
    // result choices default to on.
    const COrvelDCDisplayOption empty(&desktop);
    EXPECT_EQ(empty.m_voltagePrecision, 3);
    EXPECT_EQ(empty.m_currentPrecision, 3);
    EXPECT_EQ(empty.m_currentColor, 16711807u);
    EXPECT_TRUE(empty.m_showProbesOnly);
    EXPECT_TRUE(empty.m_showTopLevelResults);

    // The product record reads its own section, which replaces the generic one's values.
    desktop.SetRegistryInt(0, kCircuitBiasDisplaySection, L"Font Size", 20);
    desktop.SetRegistryInt(0, kCircuitBiasDisplaySection, L"Voltage Precision", 9);
    desktop.SetRegistryInt(0, kTarvicBiasDisplaySection, L"Voltage Precision", 5);
    desktop.SetRegistryString(0, kTarvicBiasDisplaySection, L"Font", L"Helvetica");
    desktop.SetRegistryInt(0, kTarvicBiasDisplaySection, L"Show Currents", 0);
    desktop.SetRegistryInt(0, kTarvicBiasDisplaySection, L"Show Probes Only", 0);
    const CDCDisplayOption generic(&desktop);
    EXPECT_EQ(generic.m_fontSize, 20);
    EXPECT_EQ(generic.m_voltagePrecision, 9);
    const COrvelDCDisplayOption product(&desktop);
    EXPECT_EQ(product.m_fontSize, 8) << "a key missing from the product section reads as the built-in value";
    EXPECT_EQ(product.m_voltagePrecision, 5);
    EXPECT_EQ(product.m_fontFace, L"Helvetica");
    EXPECT_FALSE(product.m_showCurrents);
    EXPECT_FALSE(product.m_showProbesOnly);
    EXPECT_EQ(product.GetDisplayMask(), 1);

    // Saving writes every key; a fresh record reads them back.
    COrvelDCDisplayOption edited(&desktop);
    edited.m_currentColor = 42;
    edited.m_fontStyle = L"Italic";
    edited.m_showTopLevelResults = false;
    edited.m_useExistingDCSetup = true;  // never stored in the desktop
    EXPECT_TRUE(edited.SaveSettings(kTarvicBiasDisplaySection));
    const COrvelDCDisplayOption reread(&desktop);
    EXPECT_EQ(reread.m_currentColor, 42u);
    EXPECT_EQ(reread.m_fontStyle, L"Italic");
    EXPECT_FALSE(reread.m_showTopLevelResults);
    EXPECT_FALSE(reread.m_useExistingDCSetup);
    EXPECT_FALSE(COrvelDCDisplayOption(static_cast<IDesktop*>(nullptr)).SaveSettings(kTarvicBiasDisplaySection));
}

TEST(DCDisplayOption, DisplayMask)
{
    CDCDisplayOption o(static_cast<IDesktop*>(nullptr));
    struct Case {
        bool voltages, currents;
        int mask;
    };
    for (const Case c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 2}, Case{true, true, 3}}) {
        o.m_showVoltages = c.voltages;
        o.m_showCurrents = c.currents;
        EXPECT_EQ(o.GetDisplayMask(), c.mask);
    }
}

TEST(DCDisplayOption, BlockRoundTrip)
{
    COrvelDCDisplayOption o(static_cast<IDesktop*>(nullptr));
    EXPECT_EQ(o.ReadFromBlock(Parse(kStored)), 0);
    EXPECT_FALSE(o.m_useDefault);
    EXPECT_FALSE(o.m_showCurrents);
    EXPECT_EQ(o.m_currentColor, 255u);
    EXPECT_EQ(o.m_currentPrecision, 5);
    EXPECT_EQ(o.m_voltageColor, 65280u);
    EXPECT_EQ(o.m_voltagePrecision, 6);
    EXPECT_EQ(o.m_fontFace, L"Courier");
    EXPECT_EQ(o.m_fontStyle, L"Bold");
    EXPECT_EQ(o.m_fontSize, 11);
    EXPECT_FALSE(o.m_showProbesOnly);
    EXPECT_FALSE(o.m_showTopLevelResults);
    EXPECT_TRUE(o.m_useExistingDCSetup);
    EXPECT_EQ(o.m_dcSetupName, L"DC1");
    const std::map<AString, AString> sweeps{{L"Vdd", L"3.3"}, {L"Vg", L"-1"}};
    EXPECT_EQ(o.GetSweepValues(), sweeps);

    // Write, read, write gives the same text.
    const std::string first = Written(o);
    COrvelDCDisplayOption back(static_cast<IDesktop*>(nullptr));
    EXPECT_EQ(back.ReadFromBlock(OptionBlock(first)), 0);
    EXPECT_EQ(Written(back), first);
    EXPECT_EQ(back.m_fontFace, L"Courier");
    EXPECT_EQ(back.m_sweepValues, sweeps);

    // Every item is written whatever "UseDefault" holds; an empty map writes "Sweeps()".
    const COrvelDCDisplayOption fresh(static_cast<IDesktop*>(nullptr));
    const io::CBlock written = OptionBlock(Written(fresh));
    for (const wchar_t* item : {L"UseDefault", L"Current", L"Voltage", L"Font", L"Other", L"Sweeps"})
        EXPECT_NE(written.FindItem(item), nullptr) << AString(item).UTF8();
    ASSERT_NE(written.FindFunc(L"Sweeps"), nullptr);
    EXPECT_TRUE(written.FindFunc(L"Sweeps")->Empty());
    COrvelDCDisplayOption none(static_cast<IDesktop*>(nullptr));
    none.m_useDefault = false;
    EXPECT_EQ(none.ReadFromBlock(written), 0);
    EXPECT_TRUE(none.m_sweepValues.empty());

    // The generic record writes no product items.
    const CDCDisplayOption generic(static_cast<IDesktop*>(nullptr));
    const io::CBlock genericBlock = OptionBlock(Written(generic));
    EXPECT_EQ(genericBlock.FindItem(L"Other"), nullptr);
    EXPECT_EQ(genericBlock.FindItem(L"Sweeps"), nullptr);
}

TEST(DCDisplayOption, UseDefaultKeepsTheDisplayDefaultsButNotTheSetupChoice)
{
    CDesktop desktop;
    desktop.SetRegistryInt(0, kTarvicBiasDisplaySection, L"Current Precision", 7);
    COrvelDCDisplayOption o(&desktop);
    std::string text = kStored;
    text.replace(text.find("UseDefault=false"), 16, "UseDefault=true");
    EXPECT_EQ(o.ReadFromBlock(Parse(text)), 0);
    EXPECT_TRUE(o.m_useDefault);
    // Display settings stay as the desktop defaults gave them.
    EXPECT_TRUE(o.m_showCurrents);
    EXPECT_EQ(o.m_currentPrecision, 7);
    EXPECT_EQ(o.m_currentColor, 16711807u);
    EXPECT_EQ(o.m_fontFace, L"Arial");
    EXPECT_EQ(o.m_fontSize, 8);
    EXPECT_TRUE(o.m_showProbesOnly);
    EXPECT_TRUE(o.m_showTopLevelResults);
    // The DC point's source has no desktop default: it survives.
    EXPECT_TRUE(o.m_useExistingDCSetup);
    EXPECT_EQ(o.m_dcSetupName, L"DC1");
    EXPECT_EQ(o.m_sweepValues.size(), 2u);
}

TEST(DCDisplayOption, DamagedItems)
{
    struct Case {
        const char* items;
        int answer;
        size_t sweeps;
        int currentPrecision;
        AString setup;
    };
    const Case cases[] = {
        // An odd count keeps the complete pairs.
        {"Sweeps('a', '1', 'b', '2', 'c')", 0, 2, 3, L""},
        // Reading stops at the first argument that is not a text.
        {"Sweeps('a', '1', 5, '2', 'c', 'd')", 0, 1, 3, L""},
        // "Sweeps" of another kind of item.
        {"Sweeps=3", 1, 0, 3, L""},
        {"{ 'Sweeps'\n} 'Sweeps'", 1, 0, 3, L""},
        // Function items read their arguments up to the first unusable one.
        {"Current(true, 12)", 0, 0, 3, L""},
        {"Current(true, -5, 9)", 0, 0, 3, L""},
        {"Current(true, 5, 9, 'extra')", 0, 0, 9, L""},
        {"Other(true, true, true)", 0, 0, 3, L""},
        {"Other(true, true, true, 'DC2')", 0, 0, 3, L"DC2"},
        {"UseDefault='yes'", 0, 0, 3, L""},
    };
    for (const Case& c : cases) {
        COrvelDCDisplayOption o(static_cast<IDesktop*>(nullptr));
        o.m_useDefault = false;
        const std::string text =
            std::string("{ 'DCDisplayOption'\n  UseDefault=false\n  ") + c.items + "\n} 'DCDisplayOption'\n";
        EXPECT_EQ(o.ReadFromBlock(Parse(text)), c.answer) << c.items;
        EXPECT_EQ(o.m_sweepValues.size(), c.sweeps) << c.items;
        EXPECT_EQ(o.m_currentPrecision, c.currentPrecision) << c.items;
        EXPECT_EQ(o.m_dcSetupName, c.setup) << c.items;
    }
    // A name already in the map keeps its value.
    COrvelDCDisplayOption o(static_cast<IDesktop*>(nullptr));
    o.m_sweepValues[L"a"] = L"kept";
    o.ReadFromBlock(Parse("{ 'DCDisplayOption'\n Sweeps('a', 'new', 'b', '2')\n} 'DCDisplayOption'\n"));
    EXPECT_EQ(o.m_sweepValues[L"a"], L"kept");
    EXPECT_EQ(o.m_sweepValues[L"b"], L"2");
}

TEST(DCDisplayOption, CopyAndCompare)
{
    COrvelDCDisplayOption a(static_cast<IDesktop*>(nullptr));
    a.ReadFromBlock(Parse(kStored));
    COrvelDCDisplayOption b(static_cast<IDesktop*>(nullptr));
    b.m_sweepValues[L"stale"] = L"x";
    b = a;
    EXPECT_EQ(Written(b), Written(a));
    EXPECT_EQ(b.m_sweepValues.count(L"stale"), 0u) << "the map is emptied before it is refilled";
    EXPECT_TRUE(a == b);

    // Font, colours, precisions and use-default are not compared.
    b.m_fontFace = L"Times";
    b.m_fontSize = 30;
    b.m_currentColor = 1;
    b.m_voltageColor = 2;
    b.m_currentPrecision = 9;
    b.m_voltagePrecision = 1;
    b.m_useDefault = !a.m_useDefault;
    EXPECT_TRUE(a == b);

    // The setup name counts only while an existing setup is used.
    b = a;
    b.m_dcSetupName = L"other";
    EXPECT_FALSE(a == b);
    a.m_useExistingDCSetup = b.m_useExistingDCSetup = false;
    EXPECT_TRUE(a == b);

    // Every compared setting on its own makes a difference.
    const std::vector<void (*)(COrvelDCDisplayOption&)> changes = {
        [](COrvelDCDisplayOption& o) { o.m_showCurrents = !o.m_showCurrents; },
        [](COrvelDCDisplayOption& o) { o.m_showVoltages = !o.m_showVoltages; },
        [](COrvelDCDisplayOption& o) { o.m_showProbesOnly = !o.m_showProbesOnly; },
        [](COrvelDCDisplayOption& o) { o.m_showTopLevelResults = !o.m_showTopLevelResults; },
        [](COrvelDCDisplayOption& o) { o.m_useExistingDCSetup = !o.m_useExistingDCSetup; },
        [](COrvelDCDisplayOption& o) { o.m_sweepValues[L"Vdd"] = L"5"; },
        [](COrvelDCDisplayOption& o) { o.m_sweepValues[L"extra"] = L"1"; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        COrvelDCDisplayOption changed = a;
        changes[i](changed);
        EXPECT_FALSE(a == changed) << "change " << i;
    }

    // The generic copy takes the ten display settings.
    CDCDisplayOption generic(static_cast<IDesktop*>(nullptr));
    generic = a;
    EXPECT_EQ(generic.m_fontFace, a.m_fontFace);
    EXPECT_EQ(generic.m_currentColor, a.m_currentColor);
    EXPECT_EQ(generic.m_useDefault, a.m_useDefault);
}

}  // namespace
