#include "platform/host/nport/NportDataObject.h"

#include "platform/mfc/Dialog.h"

namespace {

// MB_OKCANCEL of the host's message boxes.
constexpr unsigned kOkCancel = 1;
constexpr int kMaxPorts = 100000;

// The text with each character of `bad` and each control character replaced by '_'.
AString Sanitized(const AString& text, const wchar_t* bad)
{
    std::wstring s = text;
    for (wchar_t& c : s)
        if (c < 0x20 || c == 0x7f || std::wstring_view(bad).find(c) != std::wstring_view::npos) c = L'_';
    return AString(s);
}

}  // namespace

io::ReadError BaseComponentData::DoDataExchange(io::CBlock& block, bool read)
{
    if (!read) {
        block << io::CBlock_named_value(AString(L"Ports"), io::CBlock_value(m_ports));
        block << io::CBlock_named_value(AString(L"File"), io::CBlock_value(m_fileName));
        return 0;
    }
    int ports = -1;
    AString file;
    const io::CBlock_named_value* p = block.FindValue(AString(L"Ports"));
    if (!p || !p->Value().Query(ports) || ports < 0 || ports > kMaxPorts) return -1;
    if (const io::CBlock_named_value* f = block.FindValue(AString(L"File")))
        if (!f->Value().Query(file)) return -1;
    m_ports = ports;
    m_fileName = file;
    return 0;
}

CNetworkDataSolution* CNportDataObject::GetSolution(bool) const
{
    return m_solution.get();
}

void CNportDataObject::SetSolution(std::shared_ptr<CNetworkDataSolution> solution)
{
    m_solution = std::move(solution);
    ++m_solutionSets;
}

AString CNportDataObject::GetNetlistName() const
{
    return Sanitized(GetName(), L" \"'");
}

AString CNportDataObject::GetNetlistString(IProductNetlist*) const
{
    AString text = AString(L".nport ") + GetNetlistName() + AString::Format(L" %d ", GetNumberOfPorts());
    if (m_kind == kNportSourceFile)
        text += AString(L"file=\"") + Sanitized(GetFileName(), L"\"") + AString(L"\"");
    else
        text += AString(L"data=\"") + GetNetlistName() + AString(L"\"");
    return text;
}

bool CNportDataObject::ShowBaseComponentDialog()
{
    IUiDriver* driver = AfxGetUiDriver();
    if (!driver) return false;
    const AString text = AString(L"N-port data '") + GetName() + AString(L"': ") + GetFileName();
    return driver->MessageBox(text, AString(L"N-port Data"), kOkCancel) == IDOK;
}

io::ReadError CNportDataObject::DoDataExchange(io::CBlock& block, bool read)
{
    CNPortProductCustomization& c = m_customization;
    AString dc = c.GetNetlistDCOption(), interp = c.GetNetlistInterpOption(), extrap = c.GetNetlistExtrapOption();
    const std::pair<const wchar_t*, AString*> texts[] = {
        {L"Device", &m_device}, {L"DCOption", &dc}, {L"InterpOption", &interp}, {L"ExtrapOption", &extrap}};
    if (!read) {
        BaseComponentData::DoDataExchange(block, false);
        block << io::CBlock_named_value(AString(L"Kind"), io::CBlock_value(m_kind));
        // Written only when set, so data without them is stored as before.
        for (const auto& [name, text] : texts)
            if (!text->IsEmpty()) block << io::CBlock_named_value(AString(name), io::CBlock_value(*text));
        if (m_commonReference) block << io::CBlock_named_value(AString(L"CommonReference"), io::CBlock_value(true));
        return 0;
    }
    int kind = m_kind;
    if (const io::CBlock_named_value* k = block.FindValue(AString(L"Kind")))
        if (!k->Value().Query(kind) || (kind != kNportSourceFile && kind != kNportSourceSolution)) return -1;
    AString values[4];
    for (size_t i = 0; i < std::size(texts); ++i)
        if (const io::CBlock_named_value* v = block.FindValue(AString(texts[i].first)))
            if (!v->Value().Query(values[i])) return -1;
    bool common = false;
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"CommonReference")))
        if (!v->Value().Query(common)) return -1;
    if (BaseComponentData::DoDataExchange(block, true) != 0) return -1;
    m_kind = kind;
    m_device = values[0];
    c.SetNetlistOptions(values[1], values[2], values[3]);
    m_commonReference = common;
    return 0;
}

CDynamicNportDataObject::CDynamicNportDataObject()
{
    SetDataSourceKind(kNportSourceSolution);
}

io::ReadError CDynamicNportDataObject::DoDataExchange(io::CBlock& block, bool read)
{
    if (!read) {
        CNportDataObject::DoDataExchange(block, false);
        block << io::CBlock_named_value(AString(L"LinkedDesign"), io::CBlock_value(m_design));
        return 0;
    }
    AString design;
    if (const io::CBlock_named_value* d = block.FindValue(AString(L"LinkedDesign")))
        if (!d->Value().Query(design)) return -1;
    if (CNportDataObject::DoDataExchange(block, true) != 0) return -1;
    m_design = design;
    return 0;
}

bool CKreltNportDataObject::GetEngineData(const AString& variationKey, EngineData_T<CNetworkDataSolution>& data)
{
    m_requested.push_back(variationKey);
    auto it = m_data.find(variationKey);
    if (it == m_data.end()) it = m_data.find(AString());
    data = it != m_data.end() ? it->second : EngineData_T<CNetworkDataSolution>();
    return !data.IsEmpty();
}

bool GenerateComponentData(const io::CBlock& block, CNportDataObject*& object)
{
    bool dynamic = false;
    if (const io::CBlock_named_value* d = block.FindValue(AString(L"Dynamic"))) d->Value().Query(dynamic);
    std::unique_ptr<CNportDataObject> made;
    if (dynamic)
        made = std::make_unique<CKreltNportDataObject>();
    else if (block.FindValue(AString(L"LinkedDesign")))
        made = std::make_unique<CDynamicNportDataObject>();
    else
        made = std::make_unique<CNportDataObject>();
    io::CBlock copy = block;
    if (made->DoDataExchange(copy, true) != 0) return false;
    object = made.release();
    return true;
}

AString GetHostFileExtension(int code)
{
    switch (code) {
    case 30: return AString(L".sdf");
    case 31: return AString(L".ydf");
    case 48: return AString(L".ts");
    case 51: return AString(L".nmf");
    case 54: return AString(L".enmf");
    default: return AString();
    }
}

int GetHostFileType(const AString& path)
{
    const AString ext = DotExt(path);
    if (ext.IsEmpty()) return 0;
    for (int code : {30, 31, 48, 51, 54})
        if (ext.EqualsNoCase(GetHostFileExtension(code))) return code;
    return 0;
}

AString DotExt(const AString& path)
{
    const std::wstring s = path;
    const size_t slash = s.find_last_of(L"/\\");
    const size_t dot = s.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return AString();
    return AString(s.substr(dot));
}
