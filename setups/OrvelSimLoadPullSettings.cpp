/*
 * Converts load-pull settings to and from a named block and checks whether they can be used. Read
 * starts from the defaults and takes over the items it can, noting failures in its result; Write
 * stores frequencies and impedances as texts that Read parses back. The presence of the block is
 * itself the enabled flag. Neither direction checks validity, which is left to IsValid.
 */
#include "setups/OrvelSimLoadPullSettings.h"

#include <cmath>

#include "module/ModuleDesktop.h"
#include "module/namedvalue/NamedValue.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/values/Units.h"
#include "setups/OrvelSimSetup.h"

const wchar_t* const OrvelSimLoadPullSettings::kBlockName = L"LoadpullSettings";

namespace {

const wchar_t* const kPortName = L"PortName";
const wchar_t* const kGammaRI = L"GammaRI";
const wchar_t* const kTunerFreqs = L"TunerFreqs";
const wchar_t* const kDefTunerImp = L"DefTunerImp";
const wchar_t* const kRefImp = L"RefImp";
const wchar_t* const kDCRes = L"DCRes";
const wchar_t* const kFreqImpMap = L"FreqImpMap";

AString ImpedanceText(std::complex<double> z) { return Units::ComplexToText(z, Units::kNoUnit); }

// Tells the user which stored entries could not be read and were left out.
void ReportUnreadable(const wchar_t* item, const std::vector<AString>& entries)
{
    // Without a message window nothing is told, and the caller's result of 1 is then the only
    // sign. Two entries are listed as '1x', '2y', each cut to 60 characters.
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window || entries.empty())
        return;
    AString list;
    for (const AString& entry : entries)
        list += (list.empty() ? L"'" : L", '") + entry.Left(60) + L"'";
    BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 0);
    m.SetMessageText(AString(L"Load pull settings: ") + item + L" entries " + list +
                     L" could not be read and were left out.");
    window->Post(m);
}

// Whether an item that is there read (one that is absent leaves its field as it is).
bool ReadOrAbsent(const io::CBlock& block, const wchar_t* key, const io::CBlock& afterRead)
{
    // The read has already run when this is entered, because its result is an argument. This only
    // judges it: an absent key passes, and a key that is there but was not found readable fails.
    return !block.FindValue(AString(key)) || afterRead.Found();
}

}  // namespace

AString OrvelSimLoadPullSettings::FrequencyText(double hz, bool plain)
{
    // Stored texts always carry their unit: without it "2GHz" would read back as 2 Hz.
    MustWriteUnitsScope units(true);
    return Units::FloatToText(hz, plain ? Units::kNoUnit : Units::GetScaleUnits(hz, Units::kGHz));
}

AString OrvelSimLoadPullSettings::GetTunerFrequenciesText(bool plain) const
{
    AString text;
    for (double f : m_tunerFreqs) {
        if (!text.empty())
            text += L",";
        text += FrequencyText(f, plain);
    }
    return text;
}

std::set<double> OrvelSimLoadPullSettings::ParseFrequencies(const AString& text, std::vector<AString>* bad)
{
    // The set sorts the values and drops repeats, so "2GHz,1GHz,2GHz" yields two frequencies.
    // Values that are not finite count as bad, and a NaN would also break the ordering the set
    // relies on.
    std::set<double> frequencies;
    if (text.Trimmed().empty())
        return frequencies;
    for (const AString& piece : text.Split(AString(L","))) {
        double hz = 0;
        if (Units::TextToFloat(piece, hz, Units::kNoUnit) && std::isfinite(hz))
            frequencies.insert(hz);
        else if (bad)
            bad->push_back(piece);
    }
    return frequencies;
}

bool OrvelSimLoadPullSettings::IsValid(const COrvelSimSetup* setup) const
{
    if (!setup)
        return IsValidForPorts(nullptr);
    const std::vector<AString> ports = setup->GetDesignPortNames();
    return IsValidForPorts(&ports);
}

bool OrvelSimLoadPullSettings::IsValidForPorts(const std::vector<AString>* designPorts) const
{
    if (!m_enabled)
        return true;
    if (m_portName.empty())
        return false;
    if (designPorts) {
        bool found = false;
        // The comparison is exact, so "port1" does not match a design port "Port1".
        for (const AString& port : *designPorts)
            found = found || port == m_portName;
        if (!found)
            return false;
    }
    return !m_tunerFreqs.empty();
}

// Does not look at m_enabled itself. The caller must skip the call for disabled settings, because
// Read turns them on whenever it finds this block.
bool OrvelSimLoadPullSettings::Write(io::CBlock& block) const
{
    io::CBlock settings{AString(kBlockName)};
    settings << io::CBlock_named_value(AString(kPortName), io::CBlock_value(m_portName));
    settings << io::CBlock_named_value(AString(kGammaRI), io::CBlock_value(m_gammaRI));
    settings << io::CBlock_named_value(AString(kTunerFreqs), io::CBlock_value(GetTunerFrequenciesText(false)));
    settings << io::CBlock_named_value(AString(kDefTunerImp), io::CBlock_value(ImpedanceText(m_defTunerImp)));
    settings << io::CBlock_named_value(AString(kRefImp), io::CBlock_value(ImpedanceText(m_refImp)));
    settings << io::CBlock_named_value(AString(kDCRes), io::CBlock_value(m_dcRes));
    // An empty map is not written. Read takes the absent item as an empty map, having reset the
    // object first.
    if (!m_freqImpMap.empty()) {
        io::CBlock_func map{AString(kFreqImpMap)};
        // Each pair becomes one text, frequency then impedance. Read splits it at the comma and
        // wants exactly two pieces, so neither part may contain a comma of its own.
        for (const auto& [hz, z] : m_freqImpMap)
            map << io::CBlock_value(FrequencyText(hz, false) + L"," + ImpedanceText(z));
        settings << map;
    }
    block << settings;
    return true;
}

int OrvelSimLoadPullSettings::Read(const io::CBlock& block)
{
    *this = OrvelSimLoadPullSettings();
    const io::CBlockPtr settings = block.FindBlock(AString(kBlockName));
    // No block means disabled settings with default values, which is not an error.
    if (!settings)
        return 0;
    m_enabled = true;
    int result = 0;
    const io::CBlock& stored = *settings;
    if (!ReadOrAbsent(stored, kPortName, ReadNamedAString(stored, MakeNamedAStringTarget(kPortName, m_portName))) ||
        !ReadOrAbsent(stored, kGammaRI, ReadNamedBool(stored, MakeNamedBoolTarget(kGammaRI, m_gammaRI))))
        result = 1;

    AString text;
    if (ReadOrAbsent(stored, kTunerFreqs, ReadNamedAString(stored, MakeNamedAStringTarget(kTunerFreqs, text)))) {
        std::vector<AString> bad;
        // With the item absent, `text` is still empty and so is the list. That counts as read, but
        // IsValid refuses enabled settings without a tuner frequency.
        m_tunerFreqs = ParseFrequencies(text, &bad);
        if (!bad.empty()) {
            ReportUnreadable(kTunerFreqs, bad);
            result = 1;
        }
    } else {
        result = 1;
    }

    // Both impedances follow the same steps through a pointer to their field. The field is
    // assigned only after the whole text has parsed, so an unreadable one keeps its default of 50
    // + 0j.
    for (auto [key, field] : {std::pair{kDefTunerImp, &m_defTunerImp}, std::pair{kRefImp, &m_refImp}}) {
        text.clear();
        if (!settings->FindValue(AString(key)))
            continue;
        std::complex<double> z;
        if (ReadNamedAString(stored, MakeNamedAStringTarget(key, text)).Found() &&
            Units::TextToComplex(text, z, Units::kNoUnit))
            *field = z;
        else
            result = 1;
    }
    if (!ReadOrAbsent(stored, kDCRes, ReadNamedDouble(stored, MakeNamedDoubleTarget(kDCRes, m_dcRes))))
        result = 1;

    if (const io::CBlock_item* item = settings->FindItem(AString(kFreqImpMap))) {
        const auto* map = dynamic_cast<const io::CBlock_func*>(item);
        // The map is the last item read, so returning here skips no other item.
        if (!map)
            return 1;
        std::vector<AString> bad;
        for (const auto& arg : *map) {
            AString entry;
            std::vector<AString> pieces;
            double hz = 0;
            std::complex<double> z;
            // The order of the tests matters: `pieces` is filled inside the condition, and its two
            // elements are used only once the size is known to be 2.
            const bool ok = arg.value.Query(entry) && (pieces = entry.Split(AString(L","))).size() == 2 &&
                            Units::TextToFloat(pieces[0], hz, Units::kNoUnit) && std::isfinite(hz) &&
                            Units::TextToComplex(pieces[1], z, Units::kNoUnit);
            // If a frequency occurs twice, the later entry replaces the earlier one.
            if (ok)
                m_freqImpMap[hz] = z;
            else
                bad.push_back(arg.value.IsText() ? entry : AString(L"(not a text)"));
        }
        if (!bad.empty()) {
            ReportUnreadable(kFreqImpMap, bad);
            result = 1;
        }
    }
    return result;
}
