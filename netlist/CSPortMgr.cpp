#include "netlist/CSPortMgr.h"

#include "module/CSCircuit.h"
#include "module/OrvelSimDesign.h"
#include "module/VectorDeltaState.h"
#include "netlist/CSSourceMgr.h"
#include "platform/host/design/Factory.h"
#include "platform/mfc/DialogEdits.h"
#include "platform/mfc/ModuleState.h"
#include "ui/elements/PortDlg.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/values/Units.h"

#include <algorithm>

namespace {

const char* const kSource = "CCSPortMgr";

// The stored port names: the arguments of the function item; else the words of the older
// named text (the first named value of the name that holds a text), separated by blanks
// (`older` set). False when the block has neither.
bool ReadPortNames(const io::CBlock& block, std::vector<AString>& names, bool& older)
{
    names.clear();
    older = false;
    const AString key = CCSPortMgr::GetBlockName();
    if (const io::CBlock_func* f = block.FindFunc(key); f && block.Found()) {
        for (const auto& arg : *f) {
            AString name;
            if (!arg.named && arg.value.Query(name)) names.push_back(name);
        }
        return true;
    }
    // The first named value of the name that holds a text: one of another type is no list.
    AString text;
    const io::CBlock_named_value* v = nullptr;
    for (auto it = block.begin(); it != block.end() && !v; ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kNamedValue && item->Name().CompareNoCase(key) == 0 &&
            static_cast<const io::CBlock_named_value*>(item)->Value().Query(text))
            v = static_cast<const io::CBlock_named_value*>(item);
    }
    if (!v) return false;
    older = true;
    int start = 0;
    for (;;) {
        const int blank = text.Find(L' ', start);
        const AString word = blank < 0 ? text.Mid(start) : text.Mid(start, blank - start);
        if (!word.IsEmpty()) names.push_back(word);
        if (blank < 0) break;
        start = blank + 1;
    }
    return true;
}

// The older text cannot tell a blank inside a name from one between names: a word that
// names no component is joined with the words after it while that names one.
std::vector<AString> JoinSplitNames(const std::vector<AString>& words, const ICircuit* circuit)
{
    constexpr size_t kMostWords = 8;
    std::vector<AString> names;
    for (size_t i = 0; i < words.size(); ++i) {
        if (!circuit || circuit->FindComponent(words[i])) {
            names.push_back(words[i]);
            continue;
        }
        AString joined = words[i];
        size_t used = 0;
        for (size_t j = i + 1; j < words.size() && j - i < kMostWords && !used; ++j) {
            joined += AString(L" ") + words[j];
            if (circuit->FindComponent(joined)) used = j - i;
        }
        names.push_back(used ? joined : words[i]);
        i += used;
    }
    return names;
}

// A new port's default reference impedance: 50 + j0 ohm.
void SetDefaultImpedance(CCSPort& port, BrevixCommand* command)
{
    Value r(CCSPort::kImpedanceTextUnits), x(CCSPort::kImpedanceTextUnits);
    if (port.GetImpedanceValues(r, x)) return;
    port.SetImpedance(Value(50.0, Units::kOhm), Value(0.0, Units::kOhm), command);
}

}  // namespace

AString CCSPortMgr::GetGenericPortTemplate()
{
    return AString(L"PORT:@InterfacePort %0 ?RefNode(@RefNode):( %1 ) PNUM=@pnum "
                   L"&($=#)^(Name,pnum,RefNode,type,InterfacePort,Direction,EditPort,PortSymbol,RefImpedance)");
}

CCSPortMgr::~CCSPortMgr()
{
    for (CCSPort* p : m_ports) delete p;
    m_ports.clear();
}

void CCSPortMgr::InsertPort(CCSPort* port, BrevixCommand* command)
{
    port->LinkTuner();
    if (!command) {
        // Nothing could take the port back out or delete it: it is kept, not lost.
        BRV_ASSERT_TEXT(kSource, false, "cmd");
        m_ports.push_back(port);
        return;
    }
    auto* delta = new ManagedVectorDeltaState<CCSPort>(m_ports);
    delta->AddInserted(port);
    delta->Apply(delta->GetInserted(), {});
    command->AddDeltaState(delta);
}

CCSPort* CCSPortMgr::AddPort(IComponent* component, BrevixCommand* command, bool initialize)
{
    if (!component) return nullptr;
    const auto existing = FindPortByName(CCSPort::GetComponentName(component));
    if (existing != m_ports.end()) return *existing;
    auto* port = new CCSPort(component, m_design);
    if (initialize) {
        port->SetPortNumber(GetNextFreePortNumber(), command);
        SetDefaultImpedance(*port, command);
        // Designs of this module answer neither kind question: no template property.
        port->SetNetlistTemplate(AString(), GetGenericPortTemplate(), command);
    }
    port->AttachEditPortButton(command);
    port->ConvertImpedanceTextsToValues(command);
    port->CompactSources(command);
    InsertPort(port, command);
    return port;
}

void CCSPortMgr::WriteNetlist(AString&, IProductNetlist*, const ShortedNetMap&) {}

int CCSPortMgr::ReadFromBlock(const io::CBlock& block)
{
    // Reading gives the design its ports anew, from the schematic just read.
    for (CCSPort* p : m_ports) delete p;
    m_ports.clear();
    m_unmatched.clear();
    InitialReadCommand command;
    std::vector<AString> names;
    bool older = false;
    if (!ReadPortNames(block, names, older)) return 2;
    ICircuit* circuit = m_design ? m_design->GetICircuit() : nullptr;
    if (older) names = JoinSplitNames(names, circuit);
    for (const AString& name : names) {
        // A name without a component, or one named twice, gives no port.
        IComponent* component = circuit && !name.IsEmpty() ? circuit->FindComponent(name) : nullptr;
        if (component && AddPort(component, &command, false)) continue;
        const bool known = FindPortByName(name) != m_ports.end() ||
                           std::any_of(m_unmatched.begin(), m_unmatched.end(),
                                       [&](const AString& n) { return n.EqualsNoCase(name); });
        if (!name.IsEmpty() && !known) m_unmatched.push_back(name);
    }
    return 0;
}

bool CCSPortMgr::WriteToBlock(io::CBlock& block) const
{
    io::CBlock_func f(GetBlockName());
    for (const CCSPort* p : m_ports) f << io::CBlock_value(p->GetName());
    for (const AString& name : m_unmatched)
        if (FindPortByName(name) == m_ports.end()) f << io::CBlock_value(name);
    block << f;
    return true;
}

CCSPortMgr::const_iterator CCSPortMgr::FindPortByName(const AString& name) const
{
    return std::find_if(m_ports.begin(), m_ports.end(),
                        [&](const CCSPort* p) { return p->GetName().CompareNoCase(name) == 0; });
}

bool CCSPortMgr::IsNameFree(const AString& name) const
{
    if (FindPortByName(name) != m_ports.end()) return false;
    return !m_design || !m_design->FindDataBlockByName(name);
}

int CCSPortMgr::GetNextFreePortNumber() const
{
    // Among N ports one of 1..N+1 is free, so the search is bounded by the list.
    std::vector<bool> used(m_ports.size() + 2, false);
    for (const CCSPort* p : m_ports) {
        const int n = p->GetPortNumber();
        if (n > 0 && static_cast<size_t>(n) < used.size()) used[static_cast<size_t>(n)] = true;
    }
    for (size_t n = 1; n < used.size(); ++n)
        if (!used[n]) return static_cast<int>(n);
    return static_cast<int>(used.size());
}

CCSPort* CCSPortMgr::FindPortByTerm(const AString& term) const
{
    for (CCSPort* p : m_ports)
        if (p->GetTerm().CompareNoCase(term) == 0) return p;
    return nullptr;
}

bool CCSPortMgr::RemovePort(const AString& name, BrevixCommand* command)
{
    const auto it = FindPortByName(name);
    if (it == m_ports.end()) return false;
    // Without a command the port could be neither kept for undo nor deleted safely.
    if (!BRV_ASSERT_TEXT(kSource, command, "cmd")) return false;
    CCSPort* port = *it;
    if (CCSSourceMgr* sources = m_design ? m_design->GetSourceMgr() : nullptr) {
        std::vector<AString> attached;
        for (int i = 1; i <= port->GetSourceCount(); ++i) attached.push_back(port->GetSourceName(i));
        // A source that a placed component or another port holds stays with it.
        for (const AString& source : attached)
            if (OwnerOfSource(port, source).IsEmpty()) sources->RemoveSource(source, command);
    }
    auto* delta = new ManagedVectorDeltaState<CCSPort>(m_ports);
    delta->AddRemoved(port);
    delta->Apply({}, delta->GetRemoved());
    command->AddDeltaState(delta);
    return true;
}

AString CCSPortMgr::OwnerOfSource(const CCSPort* port, const AString& name) const
{
    if (CCSSourceMgr* sources = m_design ? m_design->GetSourceMgr() : nullptr) {
        const auto it = sources->FindSource(name);
        if (it != sources->GetSources().end() && (*it)->GetComponent())
            return (*it)->GetComponent()->GetInstanceName();
    }
    for (const CCSPort* other : m_ports) {
        if (other == port) continue;
        for (int i = 1; i <= other->GetSourceCount(); ++i)
            if (other->GetSourceName(i).EqualsNoCase(name)) return other->GetName();
    }
    return AString();
}

bool CCSPortMgr::RemovePortOfComponent(IComponent* component, BrevixCommand* command)
{
    return component && RemovePort(component->GetInstanceName(), command);
}

bool CCSPortMgr::GetPortsByNumber(std::vector<CCSPort*>& ports) const
{
    ports.insert(ports.end(), m_ports.begin(), m_ports.end());
    std::stable_sort(ports.begin(), ports.end(),
                     [](const CCSPort* a, const CCSPort* b) { return a->GetPortNumber() < b->GetPortNumber(); });
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i]->GetPortNumber() != static_cast<int>(i + 1)) return false;
    return true;
}

// Product manager -----------------------------------------------------------------------

COrvelSimPortMgr::COrvelSimPortMgr(COrvelSimDesign* design) : CCSPortMgr(design) {}

CCSPort* COrvelSimPortMgr::AddPort(IComponent* component, BrevixCommand* command, bool initialize)
{
    if (!component || !dynamic_cast<COrvelSimDesign*>(GetDesign())) return nullptr;
    if (FindPortByName(CCSPort::GetComponentName(component)) != GetPorts().end()) return nullptr;
    auto* port = new COrvelSimPort(component, GetDesign());
    const AString templateName = COrvelSimPort::GetTemplatePropertyName();
    if (initialize) {
        port->SetPortNumber(GetNextFreePortNumber(), command);
        SetDefaultImpedance(*port, command);
        port->SetNetlistTemplate(templateName, COrvelSimPort::GetNoSourcePortTemplate(), command);
    }
    port->AttachEditPortButton(command);
    port->ConvertImpedanceTextsToValues(command);
    port->CompactSources(command);
    // A port read with some of its sources switched off keeps the template that says so.
    if (initialize || !port->HasSourceChoiceTemplate()) {
        AString text;
        port->BuildNetlistTemplate(text);
        port->SetNetlistTemplate(templateName, text, command);
    }
    InsertPort(port, command);
    return port;
}

int COrvelSimPortMgr::EditPort(CCSPort* port)
{
    auto* product = dynamic_cast<COrvelSimPort*>(port);
    if (!product) return 0;
    FactoryBase* factory = GetDesign() ? GetDesign()->GetFactory() : nullptr;
    AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
    CIPortDlg dialog(product, nullptr);
    const int result = static_cast<int>(dialog.DoModal());
    // The sources the dialog made are the edit copy's now (its queued additions), until the
    // caller commits them or discards the copy: the manager stops counting them as pending.
    if (CCSSourceMgr* sources = GetDesign() ? GetDesign()->GetSourceMgr() : nullptr)
        for (const CCSPort::PendingSource& pending : product->GetPendingSourceChanges())
            if (!pending.current && pending.edited) sources->RemovePendingSource(pending.edited.get());
    // OK on the dialog as it opened is no edit: what it wrote on opening (a number below 1
    // shown as 1) is dropped, and the caller finds nothing to commit.
    if (result == IDOK && IsLeftAsOpened(dialog)) product->DiscardEdit();
    return result;
}
