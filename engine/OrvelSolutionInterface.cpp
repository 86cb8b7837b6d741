/*
 * Answers the engine's two requests about linked network data, one for the packed data and one for
 * a variation key. Each public method converts its BSTR arguments inside Serve, which runs the
 * private worker, hands over the reply and turns exceptions into a status; queued messages are
 * posted afterwards. The worker checks the arguments, parses the assignments against the variables
 * of the linked design or component and builds the complete key from them. A list shared by all
 * objects of the class records the designs being served, so that circular links come to an end.
 */
#include "engine/OrvelSolutionInterface.h"

#include "module/ModuleDesktop.h"
#include "module/OrvelSimDesignInstance.h"
#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkDataSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/Definitions.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/solution/Solution.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const char* const kSource = "COrvelSolutionInterface";

AString TextOf(BSTR text)
{
    // The length comes from the BSTR itself, so embedded null characters survive; a null BSTR
    // reads as empty text.
    return text ? AString(std::wstring(text, SysStringLen(text))) : AString();
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsSeparator(wchar_t c) { return IsBlank(c) || c == L',' || c == L';'; }

AString Trimmed(const AString& text)
{
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    // For text of blanks only, first has reached last, and the result is empty.
    return AString(text.substr(first, last - first));
}

// The designs of the requests being served (the design asking and the design asked for),
// innermost last: a request that reaches one of them again (a design linking itself, or a
// circle of links) is served from what is there and never starts another run of it.
std::vector<const IDesign*>& ServingDesigns()
{
    // One list for the whole process: nested requests may arrive through different interface
    // objects and must still see each other's designs.
    static std::vector<const IDesign*> serving;
    return serving;
}

// Keeps the two designs of a request on the list for the length of a block. The destructor removes
// the last two entries whatever they are, so scopes must close in the reverse of the order they
// opened, as nested local objects do. A copy would remove two entries more than were added, hence
// the deleted copy operations.
class ServingScope {
public:
    ServingScope(const IDesign* asking, const IDesign* asked)
    {
        ServingDesigns().push_back(asking);
        ServingDesigns().push_back(asked);
    }
    ~ServingScope()
    {
        ServingDesigns().pop_back();
        ServingDesigns().pop_back();
    }
    ServingScope(const ServingScope&) = delete;
    ServingScope& operator=(const ServingScope&) = delete;
};

bool IsBeingServed(const IDesign* design)
{
    const std::vector<const IDesign*>& serving = ServingDesigns();
    return std::find(serving.begin(), serving.end(), design) != serving.end();
}

// A packed network solution; empty when the solution does not pack.
AString Pack(CNetworkDataSolution* solution, bool binary)
{
    if (!solution) return AString();
    CCoSimulationExportVisitor visitor(binary, false);
    // A visit that answers false may have left partial text in the visitor, so that text is not
    // used.
    return solution->Accept(&visitor) ? visitor.m_PackedText : AString();
}

// The N-port engine-data interface of the named component of a design's circuit, or null.
INportEngineData* LinkedComponentData(DesignBase* design, const AString& componentName)
{
    ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    // Only a design that lacks a circuit is reported; a null design passes the check and gives
    // null quietly below.
    if (!BRV_ASSERT_TEXT(kSource, !design || circuit, "circuit")) return nullptr;
    IComponent* component = circuit && !componentName.IsEmpty() ? circuit->FindComponent(componentName) : nullptr;
    // The cast holds only because the id asked for belongs to the same interface type.
    return component ? static_cast<INportEngineData*>(component->GetInterface(INportEngineData::kInterfaceId))
                     : nullptr;
}

// Replaces an in-out text with the answer.
void SetReply(BSTR* out, const AString& text)
{
    if (!out) return;
    // The new text is allocated before the old one is freed, so a failed allocation leaves the
    // caller's text intact. The caller must pass null or a valid BSTR in the slot, because the old
    // value goes to SysFreeString.
    BSTR made = SysAllocStringLen(text.data(), static_cast<unsigned>(text.size()));
    if (!made) return;
    SysFreeString(*out);
    *out = made;
}

// Serves one request: its status and HRESULT, its reply text handed over only when the data
// were delivered, and no exception out.
template <class Request>
HRESULT Serve(BSTR* reply, LONG* status, Request request)
{
    // Without a place for the status the request is not run at all.
    if (!status) return E_POINTER;
    LONG answer = COrvelSolutionInterface::kCannotServe;
    HRESULT hr = E_FAIL;
    try {
        AString text;
        hr = request(text, answer);
        if (answer == COrvelSolutionInterface::kDelivered) SetReply(reply, text);
    } catch (...) {
        // The request may have set another status before it threw, so both results are put back to
        // failure.
        answer = COrvelSolutionInterface::kCannotServe;
        hr = E_FAIL;
    }
    *status = answer;
    return hr;
}

// The HRESULT that goes with a status. Two statuses share E_FAIL, so only the status tells a
// request that cannot be served from one without data. Export returns its results directly and
// must keep to the same pairs.
HRESULT ResultOf(LONG status)
{
    switch (status) {
    case COrvelSolutionInterface::kDelivered: return S_OK;
    case COrvelSolutionInterface::kLinkedStopped: return S_FALSE;
    default: return E_FAIL;
    }
}

}  // namespace

bool COrvelSolutionInterface::ReadSweepKind(const AString& sweepKind, const AString& useSweepKind, int& kind)
{
    kind = FrequencySolutionDefinition::SweepKindOfName(sweepKind);
    const AString use = Trimmed(useSweepKind);
    if (use.IsEmpty()) return true;
    const std::string digits = use.UTF8();
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    // The whole text must be one integer: "2.0" stops at the point and "abc" has no digits, so
    // both fail.
    if (end == digits.c_str() || *end != '\0' || errno == ERANGE) return false;
    // Only zero has an effect; 1 or -3 leaves the kind as named.
    if (value == 0) kind = FrequencySolutionDefinition::kDefault;
    return true;
}

bool COrvelSolutionInterface::ReadFrequencies(const AString& text, std::vector<double>& frequencies)
{
    frequencies.clear();
    const std::string narrow = text.UTF8();
    const char* p = narrow.c_str();
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ',') ++p;
        // The terminating null ends the list, also after trailing separators.
        if (*p == '\0') break;
        char* end = nullptr;
        const double f = std::strtod(p, &end);
        // A read that fails ends the list: no number, an infinite or undefined one, or a
        // number run into other characters.
        if (end == p || !std::isfinite(f)) break;
        // For "1e9, 2e9 3GHz" the third number stops at G: the list keeps 1e9 and 2e9 and the
        // answer is true. A semicolon is no separator here, so "1;2" gives nothing and answers
        // false.
        if (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n' && *end != ',') break;
        frequencies.push_back(f);
        p = end;
    }
    return !frequencies.empty();
}

// Reads one assignment per turn of the loop: a name, an equals sign, then a quoted or bare value.
// Entries collect in a local text that reaches the caller only after the last one parsed, so any
// failure leaves parsed empty.
bool COrvelSolutionInterface::ParseAssignments(const AString& text, const std::vector<Variable*>& variables,
                                               AString& parsed)
{
    parsed.clear();
    const size_t n = text.size();
    size_t i = 0;
    AString out;
    for (;;) {
        while (i < n && IsSeparator(text[i])) ++i;
        if (i >= n) break;
        // A name also stops at a quote, which then fails the check for the equals sign.
        const size_t nameStart = i;
        while (i < n && !IsSeparator(text[i]) && text[i] != L'=' && text[i] != L'\'' && text[i] != L'"') ++i;
        AString name(text.substr(nameStart, i - nameStart));
        if (name.IsEmpty()) return false;
        // "_$w" becomes "$w"; a lone "_" or a name such as "_w" stays as it is.
        if (name.size() >= 2 && name[0] == L'_' && name[1] == L'$') name.erase(0, 1);
        while (i < n && IsBlank(text[i])) ++i;
        // Blanks may stand on either side of the equals sign, but a comma or semicolon may not
        // come before it.
        if (i >= n || text[i] != L'=') return false;
        ++i;
        while (i < n && IsBlank(text[i])) ++i;
        AString value;
        // Text with separators inside needs quotes. Bare l=3 mm reads the value 3, then takes mm
        // for the next name and fails because no equals sign follows it.
        if (i < n && (text[i] == L'\'' || text[i] == L'"')) {
            const wchar_t quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    // A doubled quote stands for one quote character, so 'a''b' reads as a'b; a
                    // single one closes the value. The other kind of quote is ordinary text.
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed) return false;
        } else {
            while (i < n && !IsSeparator(text[i])) value += text[i++];
        }
        value = Trimmed(value);
        // Nothing after the equals sign, an empty pair of quotes and quoted blanks all fail here.
        if (value.IsEmpty()) return false;

        Variable* variable = nullptr;
        for (Variable* v : variables)
            if (v && v->GetName().EqualsNoCase(name)) {
                variable = v;
                break;
            }
        if (!variable) return false;
        // The variable's units serve both for reading the value and for writing it back.
        Value read(variable->GetUnits());
        if (!read.SetValueText(value, variable->GetUnits())) return false;
        // The entry takes the variable's own spelling: W=2mm for a variable named w is stored
        // under w.
        varkey::AppendEntry(out, variable->GetName(), read.GetValueText());
    }
    parsed = out;
    return true;
}

HRESULT COrvelSolutionInterface::ExportComponentData(BSTR designName, BSTR componentName, BSTR sweepKind,
                                                     BSTR useSweepKind, BSTR assignments, BSTR frequencies,
                                                     BSTR* packedData, LONG* status)
{
    // The arguments are converted inside the callback so that an exception thrown there is also
    // caught by Serve.
    const HRESULT hr = Serve(packedData, status, [&](AString& packed, LONG& answer) {
        return Export(TextOf(designName), TextOf(componentName), TextOf(sweepKind), TextOf(useSweepKind),
                      TextOf(assignments), TextOf(frequencies), packed, answer);
    });
    // Posted whatever the outcome, so messages from a failed request are shown too.
    PostPendingMessages();
    return hr;
}

HRESULT COrvelSolutionInterface::ResolveComponentKey(BSTR designName, BSTR componentName, BSTR assignments,
                                                     BSTR* reply, LONG* status)
{
    const HRESULT hr = Serve(reply, status, [&](AString& text, LONG& answer) {
        return Resolve(TextOf(designName), TextOf(componentName), TextOf(assignments), text, answer);
    });
    PostPendingMessages();
    return hr;
}

// Looks for a design under the full name first and uses the circuit component only when there is
// none. The status is set ahead of each stage, so an early return reports the stage that failed:
// kCannotServe up to the solution lookup, kNoVariationData once the data are being fetched.
HRESULT COrvelSolutionInterface::Export(const AString& designName, const AString& componentName,
                                        const AString& sweepKind, const AString& useSweepKind,
                                        const AString& assignments, const AString& frequencies, AString& packed,
                                        LONG& status)
{
    status = kCannotServe;
    // Lengths are checked before parsing starts, which bounds the work on any one argument.
    for (const AString* text : {&designName, &componentName, &sweepKind, &useSweepKind, &assignments, &frequencies})
        if (text->size() > kMaxArgumentLength) return E_FAIL;
    if (designName.IsEmpty() || frequencies.IsEmpty()) return E_FAIL;
    int kind = FrequencySolutionDefinition::kDefault;
    std::vector<double> points;
    if (!ReadSweepKind(sweepKind, useSweepKind, kind) || !ReadFrequencies(frequencies, points)) return E_FAIL;
    // The points are moved into the definition and must not be used after this line.
    FrequencySolutionDefinition definition(std::move(points), kind);

    DesignBase* served = m_instance ? m_instance->GetDesignBase() : nullptr;
    IDesignMgr* designs = served ? served->GetIDesignMgr() : nullptr;
    if (!BRV_ASSERT_TEXT(kSource, designs, "designMgr")) return E_FAIL;
    auto* linked = dynamic_cast<DesignBase*>(designs->FindDesign(designName));
    INportEngineData* component = nullptr;
    const size_t colon = designName.find(L':');
    // Exactly one colon is accepted: "Filter:Top" looks for the circuit in Top, while "A:B:C"
    // names no component. With nothing after the colon the owner stays null.
    if (colon != AString::npos && designName.find(L':', colon + 1) == AString::npos) {
        const AString circuitDesign(designName.substr(colon + 1));
        auto* owner = circuitDesign.IsEmpty() ? nullptr : dynamic_cast<DesignBase*>(designs->FindDesign(circuitDesign));
        component = LinkedComponentData(owner, componentName);
    }
    if (!linked && !component) return E_FAIL;

    std::vector<Variable*> variables;
    if (linked)
        linked->GetVariables(variables, true);
    else
        component->GetVariables(variables);
    AString parsed;
    if (!ParseAssignments(assignments, variables, parsed)) return E_FAIL;
    const AString key = SolutionVariationKey::BuildCompleteVariationKey(parsed, variables);

    if (linked) {
        auto* manager = dynamic_cast<HierarchySolutionManager*>(linked->GetISolutionMgr());
        if (!manager) return E_FAIL;
        RunStatusType run = kRunStatusNotStarted;
        ISolution* solution = nullptr;
        {
            // A design that takes part in a request being served already (this design, or one
            // further out whose run waits for that request) answers from its solutions:
            // running it again from here would never end.
            const bool simulate = linked != served && !IsBeingServed(linked);
            // Opened only after simulate is decided, because it lists linked itself and the search
            // would then always find it. If A asks for B and B's run asks for A, A is on the list
            // and is not run again. The block ends the entry as soon as the solution is back.
            ServingScope scope(served, linked);
            solution = manager->GetISolution(key, &definition, nullptr, run, simulate);
        }
        // Tested before the solution is looked at, so a stopped run is reported as stopped and not
        // as missing data.
        if (run == kRunStatusStopped) {
            status = kLinkedStopped;
            return S_FALSE;
        }
        BRV_ASSERT_TEXT(kSource, solution, "solution");
        // A null solution also casts to null and leaves through the same return as one of another
        // type.
        auto* hf = dynamic_cast<IHFSolution*>(solution);
        status = kNoVariationData;
        if (!hf) return E_FAIL;
        const CNetworkDataSolution* data = hf->GetNetworkDataSolution(key, solution->GetVersionID());
        packed = Pack(const_cast<CNetworkDataSolution*>(data), true);
        if (packed.IsEmpty()) return E_FAIL;
        status = kDelivered;
        return S_OK;
    }

    // Reached only without a linked design, so component is not null here.
    EngineData_T<CNetworkDataSolution> data;
    status = kNoVariationData;
    if (!component->GetEngineData(key, data) || data.IsEmpty()) return E_FAIL;
    // The packed text is made from the data's solution when the data hold none.
    packed = data.packedText.IsEmpty() ? Pack(data.object.get(), false) : data.packedText;
    if (packed.IsEmpty()) return E_FAIL;
    status = kDelivered;
    return S_OK;
}

HRESULT COrvelSolutionInterface::Resolve(const AString& designName, const AString& componentName,
                                         const AString& assignments, AString& reply, LONG& status)
{
    status = kCannotServe;
    for (const AString* text : {&designName, &componentName, &assignments})
        if (text->size() > kMaxArgumentLength) return E_FAIL;
    // Only the presence of the design name is checked; unlike Export, this looks for the component
    // in the served design's own circuit.
    if (designName.IsEmpty()) return E_FAIL;
    DesignBase* served = m_instance ? m_instance->GetDesignBase() : nullptr;
    INportEngineData* component = LinkedComponentData(served, componentName);
    if (!component) return E_FAIL;
    std::vector<Variable*> variables;
    component->GetVariables(variables);
    AString parsed;
    if (!ParseAssignments(assignments, variables, parsed)) return E_FAIL;
    reply = SolutionVariationKey::BuildCompleteVariationKey(parsed, variables);
    // An empty key counts as no data, so the caller gets no reply text for it.
    status = reply.IsEmpty() ? kNoVariationData : kDelivered;
    return ResultOf(status);
}

void COrvelSolutionInterface::PostPendingMessages() const
{
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window) return;
    IProject* project = m_instance ? m_instance->GetIProject() : nullptr;
    // Each message is owned by the loop and freed once posted; a null one ends the loop. Without
    // an instance the project is null as well.
    while (std::unique_ptr<BrevixMessage> message = window->TakePending())
        window->Post(DesktopMessage(*message, project, m_instance));
}
