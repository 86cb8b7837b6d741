// The port statements of the product's port manager: each product port's template expanded
// with the statements of its sources spliced into its source lines, its load-pull
// parameters and its noise table.
#include "netlist/CSPortMgr.h"

#include "module/CSCircuit.h"
#include "netlist/BasicProductNetlist.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/ExpandNetlistProp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "netlist/SourceNoiseData.h"
#include "netlist/StatementNames.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/I18n.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "setups/OrvelSimLoadPullSettings.h"
#include "setups/OrvelSimSetup.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

// The text of a list written between "[" and "]": a bracket or a control character inside
// would close the list (or the statement) early and becomes a blank.
AString ListText(const AString& text)
{
    AString out = text;
    for (wchar_t& c : out)
        if (IsControlCharacter(c) || c == L'[' || c == L']') c = L' ';
    return out;
}

AString Number(double value)
{
    return i18n::MakeNumberString("%-g", value);
}

bool IsNameCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// The first occurrence of the word in the text that is a whole word, or npos.
size_t FindWord(const AString& text, const AString& word, size_t from = 0)
{
    for (size_t a = text.find(word, from); a != AString::npos; a = text.find(word, a + 1)) {
        const size_t b = a + word.size();
        if ((a == 0 || !IsNameCharacter(text[a - 1])) && (b >= text.size() || !IsNameCharacter(text[b]))) return a;
    }
    return AString::npos;
}

// Puts each source statement in place of its placeholder "sourcevalue<i>" in the expanded
// port text, in one pass: a placeholder is a whole word (so "sourcevalue1" is not found in
// "sourcevalue10" nor in a name that merely contains it), the template puts it last on its
// source line (so a net of that name earlier on the line is no placeholder), each is
// replaced once, and an inserted statement is never searched again.
AString SpliceSourceStatements(const AString& text, const std::map<AString, AString>& statements)
{
    if (statements.empty()) return text;
    std::map<AString, bool> used;
    // The last word of every line, when it is a placeholder: where it goes.
    std::vector<std::pair<size_t, size_t>> spots;  // (start, length)
    for (size_t line = 0; line < text.size();) {
        size_t end = text.find(L'\n', line);
        if (end == AString::npos) end = text.size();
        size_t last = end;
        while (last > line && (text[last - 1] == L' ' || text[last - 1] == L'\t' || text[last - 1] == L'\r')) --last;
        size_t first = last;
        while (first > line && IsNameCharacter(text[first - 1])) --first;
        if (first < last) {
            const AString word = text.substr(first, last - first);
            if (statements.count(word) && !used[word]) {
                used[word] = true;
                spots.emplace_back(first, last - first);
            }
        }
        line = end + 1;
    }
    // A placeholder that no line ends with (a template laid out otherwise): its first
    // occurrence as a whole word.
    for (const auto& [key, statement] : statements) {
        if (used[key]) continue;
        for (size_t a = FindWord(text, key); a != AString::npos; a = FindWord(text, key, a + 1)) {
            const size_t b = a + key.size();
            bool inside = false;
            for (const auto& [s, n] : spots) inside = inside || (a < s + n && s < b);
            if (inside) continue;
            spots.emplace_back(a, key.size());
            used[key] = true;
            break;
        }
    }
    std::sort(spots.begin(), spots.end());
    AString out;
    out.reserve(text.size() + 64 * spots.size());
    size_t from = 0;
    for (const auto& [at, length] : spots) {
        out.append(text, from, at - from);
        out += statements.at(text.substr(at, length));
        from = at + length;
    }
    out.append(text, from, AString::npos);
    return out;
}

// The load-pull properties of a port: the tuner's parameters, each default left out.
void AddLoadPullProperties(const OrvelSimLoadPullSettings& l, PropList& extra)
{
    extra.AddText(AString(L"LoadPull"), AString(L"On"));
    if (l.IsGammaRealImag()) extra.AddText(AString(L"IsRealImag"), AString(L"On"));
    extra.AddText(AString(L"TunerFreqs"), l.GetTunerFrequenciesText(true));
    const auto tuner = l.GetDefaultTunerImpedance(), reference = l.GetReferenceImpedance();
    if (tuner.real() != 50) extra.AddText(AString(L"rdef"), Number(tuner.real()));
    if (tuner.imag() != 0) extra.AddText(AString(L"xdef"), Number(tuner.imag()));
    if (reference.real() != 50) extra.AddText(AString(L"ref_real"), Number(reference.real()));
    if (reference.imag() != 0) extra.AddText(AString(L"ref_imag"), Number(reference.imag()));
    if (l.GetDCResistance() != 50) extra.AddText(AString(L"rdc"), Number(l.GetDCResistance()));
    const auto& map = l.GetFrequencyImpedanceMap();
    if (map.empty()) return;
    AString freqs, reals, imags;
    for (const auto& [f, z] : map) {  // ascending frequency
        if (!freqs.IsEmpty()) {
            freqs += L',';
            reals += L',';
            imags += L',';
        }
        freqs += Number(f);
        reals += Number(z.real());
        imags += Number(z.imag());
    }
    extra.AddText(AString(L"z_freqs"), freqs);
    extra.AddText(AString(L"z_real"), reals);
    extra.AddText(AString(L"z_imag"), imags);
}

// The statement of one source of a port, with its file, I/Q, noise and power-port clauses.
AString SourceStatement(const CCSSource& source, const COrvelSimPort& port, IProductNetlist& netlist,
                        const AString& templateProp, int& internalNets)
{
    // The committed list is read as it stands: nothing here changes it, so no copy is made.
    static const PropList kNone;
    const PropList& s = source.GetProperties() ? *source.GetProperties() : kNone;
    const AString caption = AString::Format(L"Port '%s', source '%s'", port.GetName(), source.GetName());
    AString t = ExpandNetlistProp(s, templateProp, {}, netlist, internalNets, nullptr, caption);
    const SourceKind kind = source.GetKind();
    if (const Property* file = s.Find(AString(L"file"))) {
        IDesignMgr* designMgr = port.GetDesign() ? port.GetDesign()->GetIDesignMgr() : nullptr;
        MessageWindow* messages = GetNetlistMessageHandler(&netlist);
        if (kind == 9) t += AString(L" PWL_FILE=") + QuotedFileName(file->GetText(), designMgr, messages, caption);
        if (kind == 12) t += AString(L" FILE=") + QuotedFileName(file->GetText(), designMgr, messages, caption);
    }
    const Property* times = s.Find(AString(L"times"));
    const Property* it = s.Find(AString(L"I_t"));
    const Property* qt = s.Find(AString(L"Q_t"));
    if (kind == 12 && times && it && qt) {
        t += AString(L" times=[") + ListText(times->GetText()) + AString(L"]");
        t += AString(L" I_t=[") + ListText(it->GetText()) + AString(L"]");
        t += AString(L" Q_t=[") + ListText(qt->GetText()) + AString(L"]");
    }
    if (const Property* noiseFile = s.Find(COrvelSimPort::GetNoiseFileKey())) {
        CSourceNoiseData data(port.GetDesign() ? port.GetDesign()->GetIDesignMgr() : nullptr,
                              GetNetlistMessageHandler(&netlist));
        if (data.ReadFile(noiseFile->GetText())) t += AString(L" noisevec=[") + data.GetDataText() + AString(L"]");
    }
    if (const Property* noise = s.Find(COrvelSimPort::GetNoiseDataKey()))
        t += AString(L" noisevec=[") + QuoteNoiseDataText(noise->GetText()) + AString(L"]");
    if (source.GetPolarity() == 3 && kind != 12) {
        double r = 0, x = 0;
        if (!port.GetImpedance(r, x)) r = x = 0;
        t += AString::Format(L" PORTNUM=%d RZ=%.15g IZ=%.15g", port.GetPortNumber(), r, x);
    }
    return t;
}

// The port's noise table for its "noisedata" marker.
AString PortNoiseTable(const COrvelSimPort& port, IProductNetlist& netlist)
{
    if (const Property* data = port.FindProperty(COrvelSimPort::GetNoiseDataKey()))
        return AString(L"noisevec=[") + QuoteNoiseDataText(data->GetText()) + AString(L"] ");
    if (const Property* file = port.FindProperty(COrvelSimPort::GetNoiseFileKey())) {
        CSourceNoiseData noise(port.GetDesign() ? port.GetDesign()->GetIDesignMgr() : nullptr,
                               GetNetlistMessageHandler(&netlist));
        if (noise.ReadFile(file->GetText())) return AString(L"noisevec=[") + noise.GetDataText() + AString(L"] ");
    }
    return AString();
}

// Why a text of the port that its template writes as a word of its statements cannot be
// written: its reference node, number or name holds a character of the templates' own.
AString StoredWordFault(const COrvelSimPort& port)
{
    static const struct {
        const wchar_t* property;
        const wchar_t* what;
    } kWords[] = {{L"RefNode", L"its reference node"}, {L"pnum", L"its number"}, {L"InterfacePort", L"its name"}};
    const PropList& p = port.GetComponent()->GetProps();
    for (const auto& word : kWords) {
        const Property* stored = p.Find(AString(word.property));
        if (!stored) continue;
        if (const AString fault = TemplateCharacterFault(stored->GetText()); !fault.IsEmpty())
            return AString(word.what) + L" '" + ShownText(stored->GetText()) + L"' cannot be written: " + fault;
    }
    return AString();
}

}  // namespace

void COrvelSimPortMgr::WriteNetlist(AString& out, IProductNetlist* netlist, const ShortedNetMap& shorted)
{
    if (!netlist) return;
    const auto* product = dynamic_cast<OrvelSimIPNetlist*>(netlist);
    COrvelSimSetup* setup = product ? product->GetAnalysisSetup() : nullptr;
    const AString templateProp = netlist->GetTemplatePropertyName(netlist->GetProductName());
    CCSSourceMgr* sources = GetDesign() ? GetDesign()->GetSourceMgr() : nullptr;
    int internalNets = 0;
    // The sources by name (lower case), the first of a name as the manager's lookup finds it:
    // each port looks its sources up here rather than walking the list.
    std::unordered_map<AString, const CCSSource*> byName;
    if (sources)
        for (const CCSSource* s : sources->GetSources()) byName.emplace(s->GetName().Lower(), s);
    std::map<AString, AString> statements;
    std::vector<AString> pins(2);
    StatementNames* names = StatementNames::Current();
    const AString prefix = netlist->GetCommentPrefix();
    for (CCSPort* each : GetPorts()) {
        auto* port = dynamic_cast<COrvelSimPort*>(each);
        IComponent* component = port ? port->GetComponent() : nullptr;
        if (!component) continue;
        const PropList& p = component->GetProps();
        // The texts the template writes as words of the statements are read through their
        // references once: one that holds the templates' own characters would be read again
        // as template text (a reference node "@ID" would drop the node), and is refused.
        if (const AString fault = StoredWordFault(*port); !fault.IsEmpty()) {
            NoteNetlistRefusal(AString(L"port '") + ShownText(port->GetName()) + L"': " + fault +
                               L"; its statement is not written");
            continue;
        }
        if (names) names->NotePortNumber(port->GetPortNumber(), port->GetName(), port);
        statements.clear();
        const int n = port->GetSourceCount();
        for (int i = 1; i <= n; ++i) {
            const Property* key = p.Find(AString::Format(L"source%d", i));
            const AString value = AString::Format(L"sourcevalue%d", i);
            const auto found = key ? byName.find(key->GetText().Lower()) : byName.end();
            if (!key || !p.Find(value) || found == byName.end()) {
                // A source the port names but the design does not define has no statement:
                // the line would keep its placeholder, which the engine cannot read. The
                // netlist is refused, naming the port and the source.
                NoteNetlistRefusal(AString::Format(L"port '%s': its source %d ('%s') is not defined; its statement is "
                                                   L"not written",
                                                   ShownText(port->GetName()), i,
                                                   ShownText(key ? key->GetText() : AString())));
                continue;
            }
            statements[value] = SourceStatement(*found->second, *port, *netlist, templateProp, internalNets);
        }

        AString net = component->GetPinCount() > 0 ? component->GetPinNet(0) : AString();
        if (!net.IsEmpty()) {
            const auto it = shorted.find(net);
            if (it != shorted.end()) net = it->second;
        } else {
            net = component->GetInstanceName();
        }
        pins[0] = net;
        pins[1] = CCSPort::GetComponentRefNode(component);
        if (pins[1].IsEmpty()) pins[1] = AString(L"0");

        PropList extra;
        // A port component without its "InterfacePort" is named by its instance name: two
        // such ports would otherwise give elements of one name.
        if (!p.Find(AString(L"InterfacePort"))) extra.AddText(AString(L"InterfacePort"), port->GetName());
        if (setup && setup->IsLoadPullEnabled() &&
            port->GetName().EqualsNoCase(setup->GetLoadPullSettings()->GetPortName()))
            AddLoadPullProperties(*setup->GetLoadPullSettings(), extra);

        const AString caption = AString::Format(L"Port '%s'", port->GetName());
        AString text = ExpandNetlistProp(p, templateProp, pins, *netlist, internalNets, &extra, caption);
        // The noise marker of the port's own line is replaced before the statements come in.
        if (port->HasNoiseData()) {
            const AString marker = COrvelSimPort::GetNoiseDataKey();
            const size_t at = FindWord(text, marker);
            if (at != AString::npos) text.replace(at, marker.size(), PortNoiseTable(*port, *netlist));
        }
        const size_t lineAt = out.size();
        out += SpliceSourceStatements(text, statements);
        out += L'\n';
        if (names) names->NoteLines(std::wstring_view(out).substr(lineAt), L"port", port->GetName(), port, prefix);
    }
}
