/*
 * Keeps N-port data and moves it to and from blocks, netlist lines and requests for solutions and
 * output values. Each class's exchange method handles its own items and passes the rest to its
 * base, and a read parses into locals first, so a refused block leaves the object as it was.
 * Solution contents pass through one registered library, which must be set before a data block is
 * read or written. For linked data, excitations received earlier are looked up again when a value
 * at a single point is asked for.
 */
#include "platform/host/nport/NportDataObject.h"

#include <algorithm>
#include <cmath>

#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

#include "platform/mfc/Dialog.h"

namespace {

// Upper bound for a port count read from a block. The lower bound there is 0, not the 1 the
// dialogs ask for.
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

// Returns 0 on success and -1 on a refused block. "Ports" is required on a read; a missing "File"
// is accepted and clears the file name held before.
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

// The pointer does not pass ownership: it holds only while this object, or another holder of the
// shared solution, keeps it.
CNetworkDataSolution* CNportDataObject::GetSolution(bool) const
{
    return m_solution.get();
}

// The counter rises on each call, also when the same solution or null is set.
void CNportDataObject::SetSolution(std::shared_ptr<CNetworkDataSolution> solution)
{
    m_solution = std::move(solution);
    ++m_solutionSets;
}

// The name must stay one word of the netlist line, so blanks and quotes are replaced: my "amp"
// becomes my__amp_.
AString CNportDataObject::GetNetlistName() const
{
    return Sanitized(GetName(), L" \"'");
}

// A source file given by the caller goes in as it is, without added quotes; otherwise the object's
// own file name is quoted, with inner quotes replaced. Other kinds refer to the data by name: "amp
// 1" with 2 ports and a solution gives .nport amp_1 2 data="amp_1".
AString CNportDataObject::GetNetlistString(IProductNetlist*, const AString& file) const
{
    AString text = AString(L".nport ") + GetNetlistName() + AString::Format(L" %d ", GetNumberOfPorts());
    if (m_kind == kNportSourceFile && !file.IsEmpty())
        text += AString(L"file=") + file;
    else if (m_kind == kNportSourceFile)
        text += AString(L"file=\"") + Sanitized(GetFileName(), L"\"") + AString(L"\"");
    else
        text += AString(L"data=\"") + GetNetlistName() + AString(L"\"");
    return text;
}

io::ReadError CNportDataObject::DoDataExchange(io::CBlock& block, bool read)
{
    CNPortProductCustomization& c = m_customization;
    AString dc = c.GetNetlistDCOption(), interp = c.GetNetlistInterpOption(), extrap = c.GetNetlistExtrapOption();
    // The order matters: a read fills values[] by the same index, then takes 0 as the device and 1
    // to 3 as the DC, interpolation and extrapolation options. The pointers serve only the write.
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
    // A block without "Kind" keeps the kind the object already has, such as the one a linked
    // model's constructor sets.
    int kind = m_kind;
    if (const io::CBlock_named_value* k = block.FindValue(AString(L"Kind")))
        if (!k->Value().Query(kind) || (kind != kNportSourceFile && kind != kNportSourceSolution)) return -1;
    // A text missing from the block ends up empty, which matches the write leaving out empty
    // texts.
    AString values[4];
    for (size_t i = 0; i < std::size(texts); ++i)
        if (const io::CBlock_named_value* v = block.FindValue(AString(texts[i].first)))
            if (!v->Value().Query(values[i])) return -1;
    bool common = false;
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"CommonReference")))
        if (!v->Value().Query(common)) return -1;
    // The base assigns its members itself, so it is read after every other item has passed. Called
    // earlier, it would leave new ports and file behind when a later item is refused.
    if (BaseComponentData::DoDataExchange(block, true) != 0) return -1;
    m_kind = kind;
    m_device = values[0];
    c.SetNetlistOptions(values[1], values[2], values[3]);
    m_commonReference = common;
    return 0;
}

namespace {

// Not owned: the registered library must outlive its use here. While it is null, data blocks can
// be neither read nor written.
const INetworkSolutionLibrary* g_solutionLibrary = nullptr;

// The named value's text (untouched when absent); false when it is there but no text.
bool QueryText(const io::CBlock& block, const wchar_t* name, AString& text)
{
    const io::CBlock_named_value* v = block.FindValue(AString(name));
    return !v || v->Value().Query(text);
}

}  // namespace

void SetNetworkSolutionLibrary(const INetworkSolutionLibrary* library) { g_solutionLibrary = library; }

const INetworkSolutionLibrary* GetNetworkSolutionLibrary() { return g_solutionLibrary; }

// Unlike DoDataExchange, items missing here keep their present values, except the kind, which
// falls back to a solution. The port count is not looked up in the block but comes from the
// solution.
bool CNportDataObject::ReadDataBlock(const io::CBlock& block, AString& error)
{
    AString name = GetName(), file = GetFileName(), device = m_device;
    bool common = m_commonReference;
    int kind = kNportSourceSolution;
    if (!QueryText(block, L"Name", name) || !QueryText(block, L"File", file) || !QueryText(block, L"Device", device)) {
        error = AString(L"The name, file and device of N-port data are texts");
        return false;
    }
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"CommonReference")); v && !v->Value().Query(common)) {
        error = AString(L"CommonReference of N-port data is true or false");
        return false;
    }
    if (const io::CBlock_named_value* v = block.FindValue(AString(L"Kind"));
        v && (!v->Value().Query(kind) || kind < kNportSourceNone || kind > kNportSourceSolution)) {
        error = AString(L"The data-source kind of N-port data is 0, 1 or 2");
        return false;
    }
    const io::CBlockPtr data = block.FindBlock(AString(L"SolutionData"));
    if (!data || !block.Found()) {
        error = AString(L"The N-port data holds no network solution (block SolutionData)");
        return false;
    }
    if (!g_solutionLibrary) {
        error = AString(L"No network solution library is registered");
        return false;
    }
    // When no solution comes back, the reason is whatever the library put in error.
    std::shared_ptr<CNetworkDataSolution> solution = g_solutionLibrary->ReadSolution(*data, error);
    if (!solution) return false;
    // Nothing below can refuse the block any more, so the members change together or not at all.
    SetName(name);
    SetFileName(file);
    m_device = device;
    m_commonReference = common;
    m_kind = kind;
    // Must come before SetSolution, which moves the pointer away and leaves nothing to count ports
    // from.
    SetNumberOfPorts(g_solutionLibrary->GetPortCount(*solution));
    SetSolution(std::move(solution));
    return true;
}

bool CNportDataObject::WriteDataBlock(io::CBlock& block) const
{
    if (!m_solution || !g_solutionLibrary) return false;
    // The solution is written to a block of its own first, so a failure leaves the caller's block
    // untouched.
    io::CBlock data{AString(L"SolutionData")};
    if (!g_solutionLibrary->WriteSolution(*m_solution, data)) return false;
    block << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(GetName()));
    block << io::CBlock_named_value(AString(L"File"), io::CBlock_value(GetFileName()));
    if (!m_device.IsEmpty()) block << io::CBlock_named_value(AString(L"Device"), io::CBlock_value(m_device));
    if (m_commonReference) block << io::CBlock_named_value(AString(L"CommonReference"), io::CBlock_value(true));
    block << io::CBlock_named_value(AString(L"Kind"), io::CBlock_value(m_kind));
    block << data;
    return true;
}

// With this kind, the netlist line refers to the model by name instead of by a file.
CDynamicNportDataObject::CDynamicNportDataObject()
{
    SetDataSourceKind(kNportSourceSolution);
}

io::ReadError CDynamicNportDataObject::DoDataExchange(io::CBlock& block, bool read)
{
    if (!read) {
        CNportDataObject::DoDataExchange(block, false);
        // Written even when empty, because GenerateComponentData recognises a linked model by the
        // presence of this item.
        block << io::CBlock_named_value(AString(L"LinkedDesign"), io::CBlock_value(m_design));
        return 0;
    }
    // Parsed before the base read, which changes members as soon as it succeeds.
    AString design;
    if (const io::CBlock_named_value* d = block.FindValue(AString(L"LinkedDesign")))
        if (!d->Value().Query(design)) return -1;
    if (CNportDataObject::DoDataExchange(block, true) != 0) return -1;
    m_design = design;
    return 0;
}

// Appends without clearing the list. The pointers are not owning, and SetLinkedVariable drops the
// model's hold on a variable it replaces.
void CDynamicNportDataObject::GetVariables(std::vector<Variable*>& variables) const
{
    for (const std::shared_ptr<Variable>& v : m_variables) variables.push_back(v.get());
}

void CDynamicNportDataObject::SetLinkedVariable(const AString& name, const AString& valueText)
{
    // A known name gets a new object in its old position; the old one is not changed, so others
    // sharing it still see the former value.
    auto made = std::make_shared<Variable>(name, valueText);
    for (std::shared_ptr<Variable>& v : m_variables)
        if (v->GetName() == name) {
            v = std::move(made);
            return;
        }
    m_variables.push_back(std::move(made));
}

// All points are checked before one is stored, so a refused call adds no excitation, though it is
// still logged. Each point needs one voltage per port; while the port count is 0, any number but
// none will do.
bool CKreltNportDataObject::ReceiveExcitationInformation(const AString& key, const std::vector<ExcitationPoint>& points)
{
    m_calls.push_back({AString(L"excitation"), key});
    if (points.empty()) return false;
    for (const ExcitationPoint& p : points)
        if (p.voltages.empty() || (GetNumberOfPorts() > 0 && static_cast<int>(p.voltages.size()) != GetNumberOfPorts()))
            return false;
    // There is one entry per frequency: a later call for the same frequency replaces both voltages
    // and key, even when it comes from another variation.
    for (const ExcitationPoint& p : points) m_excitation[p.frequency] = ReceivedExcitation{key, p.voltages};
    return true;
}

bool CKreltNportDataObject::GetOutputVariableValues(const AString& variable, const AString& key,
                                                    const std::vector<double>& frequencies, const AString& geometry,
                                                    std::vector<double>& values, IProgressMonitor* /*progress*/)
{
    m_calls.push_back({AString(L"values"), key});
    if (!m_output) return false;
    // Collected apart, so the caller's values gain either a result for each frequency or nothing.
    // An empty frequency list succeeds and adds nothing.
    std::vector<double> out;
    OutputRequest request;
    request.variable = variable;
    request.geometry = geometry;
    for (const double f : frequencies) {
        request.frequency = f;
        double v = 0.0;
        if (!m_output(request, v)) return false;
        out.push_back(v);
    }
    values.insert(values.end(), out.begin(), out.end());
    return true;
}

// Answers for the single point the key describes. The key must parse and hold exactly one "Freq",
// and a matching excitation must have been received before.
bool CKreltNportDataObject::GetOutputVariableValue(const AString& variable, const AString& pointKey,
                                                   const AString& geometry, double& value)
{
    m_calls.push_back({AString(L"value"), pointKey});
    OutputRequest request;
    if (!m_output || !varkey::Parse(pointKey, request.entries)) return false;
    const AString* frequency = nullptr;
    for (const auto& [name, text] : request.entries)
        if (name == AString(L"Freq")) {
            if (frequency) return false;  // a point has one frequency
            frequency = &text;
        }
    if (!frequency) return false;
    FloatValue f(0.0, Units::kNoUnit);
    if (!f.SetValueText(*frequency, Units::kNoUnit)) return false;
    // The frequency as the key writes it: the excitation of the nearest frequency within a
    // relative 1e-9.
    const double wanted = f.GetValue();
    const ReceivedExcitation* excitation = nullptr;
    double nearest = 0.0;
    for (const auto& [frequency, received] : m_excitation) {
        const double distance = std::fabs(frequency - wanted);
        // The tolerance scales with the frequency but not below 1: for 1e9 it is 1, so 1e9 + 0.5
        // matches and 1e9 + 2 does not; for 0 it is 1e-9. At equal distance the first one met
        // stays.
        if (distance <= 1e-9 * std::max(std::fabs(wanted), 1.0) && (!excitation || distance < nearest)) {
            excitation = &received;
            nearest = distance;
        }
    }
    // The excitation must have come for this variation: the point key starts with its key.
    if (!excitation || pointKey.compare(0, excitation->key.size(), excitation->key) != 0) return false;
    request.variable = variable;
    request.geometry = geometry;
    // The frequency passed on is the key's, not the slightly different one the excitation may be
    // stored under.
    request.frequency = f.GetValue();
    // Points into m_excitation, so it must not be kept beyond the call.
    request.excitation = &excitation->voltages;
    return m_output(request, value);
}

bool CKreltNportDataObject::GetEngineData(const AString& variationKey, EngineData_T<CNetworkDataSolution>& data)
{
    m_requested.push_back(variationKey);
    auto it = m_data.find(variationKey);
    // The entry under the empty key answers for variations without their own. An entry that exists
    // but is empty does not fall back to it.
    if (it == m_data.end()) it = m_data.find(AString());
    // Overwritten in either case, so a caller never keeps data from an earlier request.
    data = it != m_data.end() ? it->second : EngineData_T<CNetworkDataSolution>();
    return !data.IsEmpty();
}

// On success the caller owns the object; on failure the pointer is left untouched. "Dynamic" is
// tested first, so it decides even when the block also has "LinkedDesign".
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
    // DoDataExchange serves both directions and takes a block it may change, hence the copy of the
    // const one.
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

// The reverse of GetHostFileExtension, ignoring letter case: AMP.TS gives 48, and an unknown or
// missing extension gives 0.
int GetHostFileType(const AString& path)
{
    const AString ext = DotExt(path);
    if (ext.IsEmpty()) return 0;
    // A code added to GetHostFileExtension must be added here too, or its files are not
    // recognised.
    for (int code : {30, 31, 48, 51, 54})
        if (ext.EqualsNoCase(GetHostFileExtension(code))) return code;
    return 0;
}

AString DotExt(const AString& path)
{
    const std::wstring s = path;
    const size_t slash = s.find_last_of(L"/\\");
    const size_t dot = s.rfind(L'.');
    // A dot before the last slash belongs to a folder: dir.v1/amp has no extension, while
    // dir.v1/amp.x.ts gives .ts. The test for a missing slash is needed because npos is larger
    // than any position, and a plain amp.ts would otherwise count as having none.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return AString();
    return AString(s.substr(dot));
}
