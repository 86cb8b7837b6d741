/*
 * Holds the display settings of the DC bias point and moves them between memory, the desktop's
 * option keys and a block in the design. Construction loads the user's defaults from a desktop
 * section, and ReadFromBlock may then replace them with a record's own values. The product class
 * builds on the protected base helpers, so its items share one block with the base items. When a
 * block says to use the defaults, the display items stay as loaded, but the source of the DC point
 * is still read.
 */
#include "ui/tools/DCDisplayOption.h"

#include "module/ModuleDesktop.h"
#include "platform/host/design/Desktop.h"

const wchar_t* const kCircuitBiasDisplaySection = L"Circuit\\Bias display setting";
const wchar_t* const kTarvicBiasDisplaySection = L"Tarvic\\Bias display setting";

namespace {

const wchar_t* const kBlockName = L"DCDisplayOption";

// Built-in defaults, also the fallbacks of the desktop keys.
const CDCDisplayOption& BuiltIn()
{
    // The null desktop makes LoadBaseSettings return before it calls BuiltIn(). With a real
    // desktop the constructor would come back here while the static is still being initialised.
    static const CDCDisplayOption defaults(static_cast<IDesktop*>(nullptr));
    return defaults;
}

bool ReadBool(IDesktop& desktop, const AString& section, const wchar_t* key, bool fallback)
{
    return desktop.GetRegistryInt(0, section, key, fallback ? 1 : 0) != 0;
}

// Reads the unnamed arguments of a function item into the targets in order, stopping at
// the first argument that is missing or of another kind.
template <class... T>
void ReadArgs(const io::CBlock_func& func, T&... targets)
{
    io::CBlock_func::const_iterator it = func.begin();
    // Once false it stays false: if the second of three arguments fails, the first target is
    // changed and the other two keep their values.
    bool ok = true;
    auto one = [&](auto& target) {
        if (!ok) return;
        // The query works on a copy, so a failed one cannot alter the target.
        auto value = target;
        ok = io::QueryUnamedValues(it, value);
        if (ok) target = value;
    };
    (one(targets), ...);
}

}  // namespace

// CDCDisplayOption ------------------------------------------------------------------------

CDCDisplayOption::CDCDisplayOption() : CDCDisplayOption(GetDesktop()) {}

CDCDisplayOption::CDCDisplayOption(IDesktop* desktop) : m_desktop(desktop)
{
    // A virtual call from a constructor does not get to a derived override, so the derived class
    // loads its own section in its own constructor.
    CDCDisplayOption::LoadSettings(kCircuitBiasDisplaySection);
}

CDCDisplayOption::CDCDisplayOption(const CDCDisplayOption& other) : m_desktop(other.m_desktop)
{
    CDCDisplayOption::operator=(other);
}

CDCDisplayOption& CDCDisplayOption::operator=(const CDCDisplayOption& other)
{
    if (this == &other) return *this;
    m_useDefault = other.m_useDefault;
    m_fontFace = other.m_fontFace;
    m_fontStyle = other.m_fontStyle;
    m_fontSize = other.m_fontSize;
    m_currentPrecision = other.m_currentPrecision;
    m_voltagePrecision = other.m_voltagePrecision;
    m_showCurrents = other.m_showCurrents;
    m_showVoltages = other.m_showVoltages;
    m_voltageColor = other.m_voltageColor;
    m_currentColor = other.m_currentColor;
    return *this;
}

int CDCDisplayOption::GetDisplayMask() const
{
    return (m_showVoltages ? kShowVoltages : 0) | (m_showCurrents ? kShowCurrents : 0);
}

// m_useDefault is not loaded: it has no desktop key and is kept in the block only. Without a
// desktop every setting stays as it is.
void CDCDisplayOption::LoadBaseSettings(const AString& section)
{
    if (!m_desktop) return;
    // The fallbacks are the built-in values, whatever the record holds now.
    IDesktop& d = *m_desktop;
    const CDCDisplayOption& def = BuiltIn();
    m_fontFace = d.GetRegistryString(0, section, L"Font", def.m_fontFace);
    m_fontStyle = d.GetRegistryString(0, section, L"Font Style", def.m_fontStyle);
    m_fontSize = d.GetRegistryInt(0, section, L"Font Size", def.m_fontSize);
    m_voltagePrecision = d.GetRegistryInt(0, section, L"Voltage Precision", def.m_voltagePrecision);
    m_currentPrecision = d.GetRegistryInt(0, section, L"Current Precision", def.m_currentPrecision);
    m_showCurrents = ReadBool(d, section, L"Show Currents", def.m_showCurrents);
    m_showVoltages = ReadBool(d, section, L"Show Voltages", def.m_showVoltages);
    // The store takes int while colours are unsigned. The built-in 16711807 is 0xFF007F and fits,
    // so the casts keep it both ways.
    m_voltageColor = static_cast<unsigned>(
        d.GetRegistryInt(0, section, L"Voltages Color", static_cast<int>(def.m_voltageColor)));
    m_currentColor = static_cast<unsigned>(
        d.GetRegistryInt(0, section, L"Currents Color", static_cast<int>(def.m_currentColor)));
}

void CDCDisplayOption::LoadSettings(const AString& section)
{
    LoadBaseSettings(section);
}

bool CDCDisplayOption::SaveSettings(const AString& section) const
{
    if (!m_desktop) return false;
    IDesktop& d = *m_desktop;
    bool ok = d.SetRegistryString(0, section, L"Font", m_fontFace);
    // The call stands before "&& ok" so that a failed key does not keep the later ones from being
    // written. The result is true only if all of them succeeded.
    ok = d.SetRegistryString(0, section, L"Font Style", m_fontStyle) && ok;
    ok = d.SetRegistryInt(0, section, L"Font Size", m_fontSize) && ok;
    ok = d.SetRegistryInt(0, section, L"Voltage Precision", m_voltagePrecision) && ok;
    ok = d.SetRegistryInt(0, section, L"Current Precision", m_currentPrecision) && ok;
    ok = d.SetRegistryInt(0, section, L"Show Currents", m_showCurrents ? 1 : 0) && ok;
    ok = d.SetRegistryInt(0, section, L"Show Voltages", m_showVoltages ? 1 : 0) && ok;
    ok = d.SetRegistryInt(0, section, L"Voltages Color", static_cast<int>(m_voltageColor)) && ok;
    ok = d.SetRegistryInt(0, section, L"Currents Color", static_cast<int>(m_currentColor)) && ok;
    return ok;
}

void CDCDisplayOption::WriteBaseItems(io::CBlock& block) const
{
    block << io::CBlock_named_value(L"UseDefault", io::CBlock_value(m_useDefault));
    io::CBlock_func current(L"Current");
    // The argument order is the format: ReadBaseItems takes them by position. A new argument
    // belongs at the end, where reading a shorter block just stops and keeps the current value.
    current << io::CBlock_value(m_showCurrents) << io::CBlock_value(m_currentColor)
            << io::CBlock_value(m_currentPrecision);
    io::CBlock_func voltage(L"Voltage");
    voltage << io::CBlock_value(m_showVoltages) << io::CBlock_value(m_voltageColor)
            << io::CBlock_value(m_voltagePrecision);
    io::CBlock_func font(L"Font");
    font << io::CBlock_value(m_fontFace) << io::CBlock_value(m_fontStyle) << io::CBlock_value(m_fontSize);
    block << current << voltage << font;
}

bool CDCDisplayOption::ReadBaseItems(const io::CBlock& block)
{
    if (const io::CBlock_named_value* use = block.FindValue(L"UseDefault")) {
        bool on = m_useDefault;
        if (use->Value().Query(on)) m_useDefault = on;
    }
    // This also holds for a block without a readable "UseDefault": the flag the record already has
    // then decides whether the display items are read.
    if (m_useDefault) return false;
    if (const io::CBlock_func* f = block.FindFunc(L"Current")) ReadArgs(*f, m_showCurrents, m_currentColor, m_currentPrecision);
    if (const io::CBlock_func* f = block.FindFunc(L"Voltage")) ReadArgs(*f, m_showVoltages, m_voltageColor, m_voltagePrecision);
    if (const io::CBlock_func* f = block.FindFunc(L"Font")) ReadArgs(*f, m_fontFace, m_fontStyle, m_fontSize);
    return true;
}

int CDCDisplayOption::ReadFromBlock(const io::CBlock& block)
{
    ReadBaseItems(block);
    return 0;
}

bool CDCDisplayOption::WriteToBlock(io::CBlock& parent) const
{
    io::CBlock own(kBlockName);
    WriteBaseItems(own);
    parent << own;
    return !parent.Error();
}

// COrvelDCDisplayOption -------------------------------------------------------------------

COrvelDCDisplayOption::COrvelDCDisplayOption() : COrvelDCDisplayOption(GetDesktop()) {}

COrvelDCDisplayOption::COrvelDCDisplayOption(IDesktop* desktop) : CDCDisplayOption(desktop)
{
    // Replaces what the base constructor loaded from the circuit section. A key missing here gives
    // the built-in value, not the circuit one: with a circuit font size of 12 and no product key,
    // the size is 8.
    COrvelDCDisplayOption::LoadSettings(kTarvicBiasDisplaySection);
}

COrvelDCDisplayOption::COrvelDCDisplayOption(const COrvelDCDisplayOption& other) : CDCDisplayOption(other)
{
    COrvelDCDisplayOption::operator=(other);
}

COrvelDCDisplayOption& COrvelDCDisplayOption::operator=(const COrvelDCDisplayOption& other)
{
    // Without this, self-assignment would clear m_sweepValues and then copy from the emptied map.
    if (this == &other) return *this;
    CDCDisplayOption::operator=(other);
    m_showProbesOnly = other.m_showProbesOnly;
    m_showTopLevelResults = other.m_showTopLevelResults;
    m_useExistingDCSetup = other.m_useExistingDCSetup;
    m_dcSetupName = other.m_dcSetupName;
    m_sweepValues.clear();
    m_sweepValues.insert(other.m_sweepValues.begin(), other.m_sweepValues.end());
    return *this;
}

bool COrvelDCDisplayOption::operator==(const COrvelDCDisplayOption& other) const
{
    if (m_showCurrents != other.m_showCurrents || m_showVoltages != other.m_showVoltages ||
        m_showProbesOnly != other.m_showProbesOnly || m_showTopLevelResults != other.m_showTopLevelResults ||
        m_useExistingDCSetup != other.m_useExistingDCSetup)
        return false;
    // The flags are known to be equal here, so testing one is enough. A name left over while no
    // existing setup is used makes no difference.
    if (m_useExistingDCSetup && m_dcSetupName != other.m_dcSetupName) return false;
    return m_sweepValues == other.m_sweepValues;
}

void COrvelDCDisplayOption::LoadSettings(const AString& section)
{
    LoadBaseSettings(section);
    IDesktop* d = GetSettingsDesktop();
    if (!d) return;
    // The desktop defaults of the two result choices are both on.
    m_showProbesOnly = ReadBool(*d, section, L"Show Probes Only", true);
    m_showTopLevelResults = ReadBool(*d, section, L"Show Top Level Results", true);
}

bool COrvelDCDisplayOption::SaveSettings(const AString& section) const
{
    IDesktop* d = GetSettingsDesktop();
    bool ok = CDCDisplayOption::SaveSettings(section);
    if (!d) return false;
    // Only the display choices have keys. The setup choice, its name and the sweep values are kept
    // in the block alone.
    ok = d->SetRegistryInt(0, section, L"Show Probes Only", m_showProbesOnly ? 1 : 0) && ok;
    ok = d->SetRegistryInt(0, section, L"Show Top Level Results", m_showTopLevelResults ? 1 : 0) && ok;
    return ok;
}

bool COrvelDCDisplayOption::WriteToBlock(io::CBlock& parent) const
{
    // Does not call the base WriteToBlock, which would append its finished block to the parent
    // before "Other" and "Sweeps" could go in.
    io::CBlock own(kBlockName);
    WriteBaseItems(own);
    io::CBlock_func other(L"Other");
    other << io::CBlock_value(m_showProbesOnly) << io::CBlock_value(m_showTopLevelResults)
          << io::CBlock_value(m_useExistingDCSetup) << io::CBlock_value(m_dcSetupName);
    io::CBlock_func sweeps(L"Sweeps");
    // Names and values alternate in one flat list in key order: b=2 and a=1 are written as a, 1,
    // b, 2.
    for (const auto& [name, value] : m_sweepValues) sweeps << io::CBlock_value(name) << io::CBlock_value(value);
    own << other << sweeps;
    parent << own;
    return !parent.Error();
}

int COrvelDCDisplayOption::ReadFromBlock(const io::CBlock& block)
{
    const bool display = ReadBaseItems(block);
    // The DC point's source (an existing setup and its sweep values) has no desktop
    // default to follow: it is read whatever "UseDefault" says, or it would be lost.
    if (const io::CBlock_func* f = block.FindFunc(L"Other")) {
        // Locals are needed because "Other" mixes two kinds: the first two arguments count only
        // when the display items do, the last two in any case. They start from the current values,
        // so a missing argument changes nothing.
        bool probesOnly = m_showProbesOnly, topLevel = m_showTopLevelResults;
        bool useExisting = m_useExistingDCSetup;
        AString setup = m_dcSetupName;
        ReadArgs(*f, probesOnly, topLevel, useExisting, setup);
        if (display) {
            m_showProbesOnly = probesOnly;
            m_showTopLevelResults = topLevel;
        }
        m_useExistingDCSetup = useExisting;
        m_dcSetupName = setup;
    }
    const io::CBlock_item* sweeps = block.FindItem(L"Sweeps");
    if (!sweeps) return 0;
    // An item of this name that is not a function cannot hold the pairs and gives 1. No such item
    // at all is normal and gives 0.
    const auto* func = dynamic_cast<const io::CBlock_func*>(sweeps);
    if (!func) return 1;
    io::CBlock_func::const_iterator it = func->begin();
    for (;;) {
        AString name, value;
        // Both halves must be there: a, 1, b yields a=1 and drops the lone b.
        if (!io::QueryUnamedValues(it, name) || !io::QueryUnamedValues(it, value)) break;
        m_sweepValues.emplace(name, value);
    }
    return 0;
}
