/*
 * Reads the first sub-circuit header out of a SPICE file and turns it into a component definition,
 * and keeps such definitions in a library that looks them up by name. A file passes through size
 * and type checks into one string, which the text parser scans for the sub-circuit's name and
 * pins. Those two results stay in the data object, so a read has to succeed before a component can
 * be created from it. The file name and sub-circuit name are then added to the definition as
 * default properties.
 */
#include "platform/host/nport/SpcDataObject.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Files larger than this are not SPICE data a user imports.
constexpr std::streamoff kMaxFileSize = 64 * 1024 * 1024;

}  // namespace

// The library keeps ownership of the result; null means no name matches, ignoring case.
const IComponentDef* CSpiceDefinitionLibrary::FindDefinition(const AString& name) const
{
    for (const auto& d : m_defs)
        if (d->GetDefName().EqualsNoCase(name)) return d.get();
    return nullptr;
}

bool CSpiceDefinitionLibrary::AddDefinition(std::unique_ptr<CComponentDef> def)
{
    // Names stay unique regardless of case: with "Amp" held, "AMP" is refused, and the refused
    // definition is destroyed on return because it was passed by value.
    if (!def || FindDefinition(def->GetDefName())) return false;
    m_defs.push_back(std::move(def));
    return true;
}

std::vector<AString> CSpiceDefinitionLibrary::GetNames() const
{
    std::vector<AString> names;
    for (const auto& d : m_defs) names.push_back(d->GetDefName());
    return names;
}

bool SpcDataObject::ReadSPCData(AString& error)
{
    // Only a regular file is read: a device or a pipe could give data without end.
    std::error_code ec;
    const std::filesystem::path path(m_file.UTF8());
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = AString(L"cannot open the SPICE file '") + m_file + AString(L"'");
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > static_cast<std::uintmax_t>(kMaxFileSize)) {
        error = AString(L"the SPICE file '") + m_file + AString(L"' is too large");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = AString(L"cannot open the SPICE file '") + m_file + AString(L"'");
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Keeps just the bytes really read, in case the file became shorter after its size was taken.
    text.resize(static_cast<size_t>(in.gcount()));
    return ReadSPCText(text, error);
}

// Earlier results are cleared first, so a failed parse leaves both name and pins empty.
bool SpcDataObject::ReadSPCText(const std::string& text, AString& error)
{
    m_subckt.Empty();
    m_pins.clear();
    // Logical lines: a line beginning with "+" continues the one before.
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '*') continue;
        // ".SUBCKT amp in out" followed by "+ vcc params: g=2" becomes one line, giving "amp" with
        // pins in, out and vcc. Skipped blank and "*" lines in between do not break the
        // continuation.
        if (line[first] == '+' && !lines.empty())
            lines.back().append(1, ' ').append(line, first + 1, std::string::npos);
        else
            lines.push_back(line.substr(first));
    }
    for (const std::string& l : lines) {
        std::istringstream words(l);
        std::string keyword;
        words >> keyword;
        if (AString(keyword).Lower() != AString(L".subckt")) continue;
        std::string name;
        // The first .subckt line decides: without a name or pins the read fails, and later ones
        // are not tried.
        if (!(words >> name)) break;
        m_subckt = AString(name);
        std::string pin;
        // Pins end where the parameters ("name=value" or "params:") begin.
        while (words >> pin) {
            if (pin.find('=') != std::string::npos || AString(pin).Lower() == AString(L"params:")) break;
            m_pins.push_back(AString(pin));
        }
        if (m_pins.empty()) break;
        return true;
    }
    m_subckt.Empty();
    m_pins.clear();
    error = AString(L"the SPICE file '") + m_file + AString(L"' holds no sub-circuit with pins");
    return false;
}

std::unique_ptr<CComponentDef> SpcDataObject::CreateComponent() const
{
    // Null until pins were read and a name is set; the definition takes the object's name, not the
    // sub-circuit's.
    if (m_pins.empty() || m_name.IsEmpty()) return nullptr;
    return std::make_unique<CComponentDef>(m_name, m_pins);
}

void SpcDataObject::InitializeComp(CComponentDef& def) const
{
    def.GetDefaultProps().AddText(AString(L"File"), m_file);
    def.GetDefaultProps().AddText(AString(L"Subckt"), m_subckt);
    // X is the SPICE element letter for a sub-circuit call.
    def.SetInstancePrefix(AString(L"X"));
}
