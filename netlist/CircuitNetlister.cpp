#include "netlist/CircuitNetlister.h"

#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/CSDataBlockMgr.h"
#include "netlist/NportDataBlock.h"
#include "module/ModuleDesktop.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSource.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/ExpandNetlistProp.h"
#include "netlist/NameGroups.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "netlist/StatementNames.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"

#include <algorithm>
#include <optional>
#include "platform/host/core/LargeText.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "setups/NetlistWord.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace {

const char* const kSource = "CircuitNetlister";
// Room kept in the text before each component line (a longer line grows it further).
constexpr size_t kLineRoom = 4096;
constexpr size_t kMeanLineCap = 128;

MessageWindow* MessagesOf(IDesktop* desktop)
{
    return desktop ? desktop->GetMessageHandler() : GetDesktopMessageHandler();
}

const AString& Represented(const ShortedNetMap& shorted, const AString& net)
{
    if (shorted.empty()) return net;
    auto it = shorted.find(net);
    return it == shorted.end() ? net : it->second;
}

size_t ComponentCount(CCSCircuit* design)
{
    const ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    return circuit ? circuit->GetComponentCount() : 0;
}

// Finds components of circuits by name, ignoring case, as ICircuit::FindComponent does (the
// first of a name). A circuit searched often is indexed once.
class ComponentFinder {
public:
    const IComponent* Find(const ICircuit* circuit, const AString& name)
    {
        if (!circuit) return nullptr;
        Circuit& known = m_circuits[circuit];
        if (++known.searches <= kSearchesBeforeIndex) return circuit->FindComponent(name);
        if (known.byName.empty())
            for (size_t i = 0; i < circuit->GetComponentCount(); ++i)
                if (const IComponent* c = circuit->GetComponent(i)) known.byName.emplace(c->GetInstanceName(), c);
        auto it = known.byName.find(name);
        return it == known.byName.end() ? nullptr : it->second;
    }

private:
    static constexpr size_t kSearchesBeforeIndex = 8;
    struct HashNoCase {
        size_t operator()(std::wstring_view s) const
        {
            size_t h = 1469598103934665603ull;
            for (wchar_t c : s) h = (h ^ static_cast<size_t>(AString::FoldCase(c))) * 1099511628211ull;
            return h;
        }
    };
    struct EqualNoCase {
        bool operator()(std::wstring_view a, std::wstring_view b) const
        {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i] && AString::FoldCase(a[i]) != AString::FoldCase(b[i])) return false;
            return true;
        }
    };
    struct Circuit {
        size_t searches = 0;
        // Views of the components' own names.
        std::unordered_map<std::wstring_view, const IComponent*, HashNoCase, EqualNoCase> byName;
    };
    std::unordered_map<const ICircuit*, Circuit> m_circuits;
};

}  // namespace

CircuitNetlister::CircuitNetlister(CCSCircuitItem* instance, VariableServer* variables, int attributeKind,
                                   SolutionVariationKey* key, BaseSimulationSetup* setup)
    : m_instance(instance)
{
    CCSCircuit* design = instance ? instance->GetCircuit() : nullptr;
    FactoryBase* factory = design ? design->GetFactory() : nullptr;
    auto* circuitFactory = factory ? dynamic_cast<ICircuitDesignFactory*>(factory) : nullptr;
    if (circuitFactory) m_dialect.reset(circuitFactory->CreateProductNetlist(variables, setup));
    if (!m_dialect) {
        auto* own = new OrvelSimIPNetlist(nullptr, variables, setup);
        own->SetDesktop(instance ? instance->GetInstanceDesktop() : nullptr);
        m_dialect.reset(own);
    }
    if (auto* product = dynamic_cast<OrvelSimIPNetlist*>(m_dialect.get())) product->SetDesign(design);
    m_dialect->SetVariationKey(key);
    m_dialect->SetOptiAttributeKind(attributeKind);
    m_templates = std::make_unique<NetlistTemplateWriter>(*m_dialect);
}

CircuitNetlister::~CircuitNetlister() = default;

void CircuitNetlister::SetUseVariationValues(bool use)
{
    m_dialect->SetUseVariationValues(use);
}

std::vector<CCSCircuit*> CircuitNetlister::CollectSubcircuitDesigns()
{
    std::vector<CCSCircuit*> designs;
    std::unordered_set<CCSCircuit*> taken;
    std::unordered_set<IDesignInstance*> visited;
    // Depth first over the instance hierarchy; every instance is visited once.
    std::vector<CCSCircuitItem*> pending{m_instance};
    visited.insert(m_instance);
    ComponentFinder components;
    while (!pending.empty()) {
        CCSCircuitItem* parent = pending.back();
        pending.pop_back();
        CCSCircuit* parentDesign = parent->GetCircuit();
        const ICircuit* parentCircuit = parentDesign ? parentDesign->GetICircuit() : nullptr;
        std::vector<IDesignInstance*> subs;
        parent->GetSubDesignInstances(subs);
        // Designs are taken in the project's order of the sub-instances; the first
        // sub-instance's own hierarchy is walked next.
        const std::size_t firstChild = pending.size();
        for (IDesignInstance* sub : subs) {
            if (!sub || !visited.insert(sub).second) continue;
            auto* item = dynamic_cast<CCSCircuitItem*>(sub);
            CCSCircuit* design = item ? item->GetCircuit() : nullptr;
            const IComponent* placing = components.Find(parentCircuit, sub->GetInstanceName());
            // Only a circuit design placed by an ordinary component is written as a sub-circuit.
            if (!design || !placing || placing->GetComponentKind() != 0) continue;
            if (!m_dialect->IsSubcircuitNeeded(item->GetCircuitInstance())) continue;
            pending.push_back(item);
            if (taken.insert(design).second) designs.push_back(design);
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    }
    return designs;
}

namespace {
thread_local AString lastRefusal;
}  // namespace

bool EndsALine(wchar_t c)
{
    // The carriage return, the vertical tab and the form feed, the information separators a
    // reader may take for line ends, the next-line control U+0085 and the separators U+2028,
    // U+2029: a reader of the text starts a line after any of them, as after the line feed.
    return c == L'\r' || c == L'\v' || c == L'\f' || (c >= 0x1c && c <= 0x1e) || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

AString UnwritableCharacterLine(const AString& text)
{
    size_t line = 1, start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n') {
            ++line;
            start = i + 1;
            continue;
        }
        if (!EndsALine(c)) continue;
        size_t end = text.find(L'\n', i);
        if (end == AString::npos) end = text.size();
        return AString::Format(L"line %d of the netlist would hold the character U+%04X, which ends a line: ",
                               static_cast<int>(line), static_cast<unsigned>(c)) +
               L"'" + ShownText(AString(text.substr(start, end - start))) + L"'";
    }
    return AString();
}

AString CircuitNetlister::GetLastRefusal() { return lastRefusal; }

AString CircuitNetlister::GetNetlist()
{
    AString text = BuildNetlist();
    lastRefusal = m_refusal;
    return text;
}

AString CircuitNetlister::BuildNetlist()
{
    m_warnings.clear();
    m_sharedLines.clear();
    m_refusal.clear();
    TakeNetlistRefusal();
    AString text;
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    if (!BRV_ASSERT_TEXT(kSource, design, "pCircuit")) return text;
    ICircuitInstance* circuitInstance = m_instance->GetCircuitInstance();
    IProductNetlist& d = *m_dialect;
    // The design asks for its schematic's rules check before every simulation; the check
    // reports its findings itself and never stops the netlist.
    if (const ICircuit* own = design->GetICircuit(); own && design->GetRunERCBeforeSimulation() && own->OffersRulesCheck())
        own->RunRulesCheck(circuitInstance, true, MessagesOf(m_instance->GetInstanceDesktop()));

    // A name that cannot be written stops the netlist before any of it is written: it is
    // not written as it stands, nor changed into another name that its references would
    // not match.
    const std::vector<CCSCircuit*> subs = CollectSubcircuitDesigns();
    m_refusal = FindUnwritableName(subs);
    if (!m_refusal.IsEmpty()) {
        if (MessageWindow* window = MessagesOf(m_instance->GetInstanceDesktop())) {
            BrevixMessage message(BrevixMessage::kError, 0, 0, 0, 0);
            message.AddArgument(m_refusal);
            message.SetMessageText(m_refusal);
            window->Post(message);
        }
        return text;
    }

    text += d.GetCommentPrefix() + m_instance->GetInstanceName() + d.GetDesignFileExtension() + AString(L"\n");
    text += d.GetHeader(circuitInstance);
    text += GetDesignVariableBlock();
    text += GetDesignParameterBlock();
    text += GetDesignQuantityBlock();

    // Messages posted while writing belong to the instance.
    MessageWindow* window = MessagesOf(m_instance->GetInstanceDesktop());
    const BrevixCommandContext context(m_instance->GetIProject(), nullptr, m_instance, AString());
    if (window) window->SetCurrentContext(context);
    m_componentsTotal = ComponentCount(design);
    m_componentsMet = 0;
    for (CCSCircuit* sub : subs) m_componentsTotal += ComponentCount(sub);
    ShortedNetMap shorted;
    for (CCSCircuit* sub : subs) {
        CollectShortedNets(sub->GetICircuit(), shorted);
        // Each circuit's statements name their instances and ports apart.
        StatementNames names;
        const StatementNamesScope namesScope(names);
        text += GetSubcircuitHeader(sub, shorted);
        AppendCircuitBody(sub, shorted, false, text);
        text += d.GetSubcircuitEnd();
        text += L'\n';
    }

    text += L'\n';
    text += d.GetCommentPrefix();
    text += L"begin toplevel circuit\n";
    text += m_instance->GetHierarchyIncludeText(&d);
    text += m_instance->GetHierarchyLibraryText(&d);
    text += m_instance->GetGlobalNetText(&d);
    CollectShortedNets(design->GetICircuit(), shorted);
    StatementNames topNames;
    const StatementNamesScope topNamesScope(topNames);
    // The top level's body is written in place; the lines its circuits share, known once it
    // is written, go before it.
    const size_t sharedAt = text.size();
    text += L'\n';
    AppendCircuitBody(design, shorted, true, text);
    if (!m_sharedLines.empty()) {
        AString shared;
        for (const AString& line : m_sharedLines) shared += line;
        text.insert(sharedAt, shared);
    }
    text += d.GetPortStatements(circuitInstance, shorted);
    text += L'\n';
    text += d.GetCommentPrefix();
    text += L"end toplevel circuit\n";
    text += d.GetEndStatement();
    text += L'\n';
    if (window) window->SetCurrentContext(context);
    // The one check of every text the statements took, whatever route stored it (free text
    // of a template too): a character other than the line feed that ends a line for a reader
    // of the netlist (EndsALine) refuses it, so nothing stored after one starts a line.
    if (const AString where = UnwritableCharacterLine(text); !where.IsEmpty()) NoteNetlistRefusal(where);
    // A text met while writing that cannot be written (a file name the engine would read
    // as another) refuses the whole netlist.
    if (const AString why = TakeNetlistRefusal(); !why.IsEmpty()) {
        m_refusal = AString(L"Design '") + ShownText(design->GetName()) + L"', " + why;
        if (window) {
            BrevixMessage message(BrevixMessage::kError, 0, 0, 0, 0);
            message.AddArgument(m_refusal);
            message.SetMessageText(m_refusal);
            window->Post(message);
        }
        return AString();
    }
    return text;
}

AString CircuitNetlister::FindUnwritableName(const std::vector<CCSCircuit*>& subs)
{
    CCSCircuit* top = m_instance->GetCircuit();
    AString found;
    // Keeps the first name met that cannot be written; true while none was.
    const auto check = [&found](CCSCircuit* design, const AString& what, const AString& name, const AString& where) {
        if (!found.IsEmpty() || IsWritableNetlistName(name)) return found.IsEmpty();
        found = AString(L"Design '") + ShownText(design ? design->GetName() : AString()) + L"', " + what + L" '" +
                ShownText(name) + L"'" + where + L": the name cannot be written into the netlist: " +
                NetlistNameFaultText();
        return false;
    };
    check(top, L"instance name", m_instance->GetInstanceName(), AString());
    const ICircuit* own = top ? top->GetICircuit() : nullptr;
    if (const PropList* variables = own ? own->GetDesignVariables() : nullptr)
        for (const auto& p : *variables)
            if (p->GetValueObject()) check(top, L"variable", p->GetName(), AString());
    if (ICircuitInstance* circuitInstance = m_instance->GetCircuitInstance()) {
        ParameterContext context(circuitInstance);
        PropList parameters;
        circuitInstance->GetParameters(parameters);
        for (const auto& p : parameters)
            if (p->IsParameter()) check(top, L"parameter", p->PropertyName(), AString());
    }
    // The top-level circuit and every sub-circuit: variables, parameters, components with
    // their nets and parameters, and the ports' reference nodes.
    std::vector<CCSCircuit*> designs{top};
    designs.insert(designs.end(), subs.begin(), subs.end());
    for (CCSCircuit* design : designs) {
        const ICircuit* circuit = design ? design->GetICircuit() : nullptr;
        if (!circuit || !found.IsEmpty()) continue;
        if (const PropList* locals = circuit->GetLocalVariables())
            for (const auto& p : *locals)
                if (p->GetValueObject()) check(design, L"variable", p->GetName(), AString());
        if (design != top)
            if (const PropList* parameters = circuit->GetDesignParameters())
                for (const auto& p : *parameters)
                    if (p->IsAssignment()) check(design, L"parameter", p->PropertyName(), AString());
        for (size_t i = 0; i < circuit->GetComponentCount() && found.IsEmpty(); ++i) {
            const IComponent* c = circuit->GetComponent(i);
            if (!c) continue;
            const AString& name = c->GetInstanceName();
            check(design, L"component", name, AString());
            const AString of = AString(L" of '") + ShownText(name) + L"'";
            for (int p = 0; p < c->GetPinCount(); ++p)
                check(design, L"net", c->GetPinNet(p), AString(L" of pin '") + ShownText(c->GetPinName(p)) + L"'" + of);
            for (const auto& p : c->GetProps())
                if (p->TestPropFlag(1) || p->TestPropFlag(6)) check(design, L"parameter", p->PropertyName(), of);
            // A stored value the field table refuses (a hand-edited project) is not written; a
            // value of a unit kind is written as stored.
            for (const auto& p : c->GetProps()) {
                if (!found.IsEmpty()) break;
                if (p->GetKind() == Property::kButton) continue;
                const AString why =
                    design->CheckComponentPropText(c, c->GetProps(), p->PropertyName(), p->GetText(), false);
                if (!why.IsEmpty())
                    found = AString(L"Design '") + ShownText(design->GetName()) + L"', component '" + ShownText(name) +
                            L"', property '" + ShownText(p->PropertyName()) + L"': " + why;
            }
        }
        for (const AString& net : circuit->GetNetNames()) check(design, L"net", net, AString());
        // The statements of the data blocks: the texts of them the user gave.
        if (CCSDataBlockMgr* blocks = design->GetDataBlockMgr())
            for (CDataBlock* block : blocks->GetDataBlocks())
                if (found.IsEmpty() && block && !block->IsExcludedFromNetlist()) {
                    found = block->GetNetlistRefusal();
                    // A value of its field table that the block holds as stored.
                    if (found.IsEmpty()) found = block->GetValueError();
                }
        if (CCSPortMgr* ports = design->GetPortMgr())
            for (const CCSPort* port : ports->GetPorts())
                if (const IComponent* c = circuit->FindComponent(port->GetName()))
                    check(design, L"reference node", CCSPort::GetComponentRefNode(c),
                          AString(L" of port '") + ShownText(port->GetName()) + L"'");
    }
    // The sources of the top level's ports name their statements.
    if (CCSSourceMgr* sources = top ? top->GetSourceMgr() : nullptr)
        for (const CCSSource* source : sources->GetSources()) {
            check(top, L"source", source->GetName(), AString());
            // A port source's stored values, as its model's table reads them.
            const PropList* props = source->GetComponent() ? nullptr : source->GetProperties();
            if (props)
                for (const auto& each : *props) {
                const Property& p = *each;
                if (!found.IsEmpty()) break;
                if (p.GetKind() == Property::kButton) continue;
                const AString why =
                    CCSSource::CheckSourcePropertyText(top, source->GetPrimitive(), p.PropertyName(), p.GetText(), false);
                if (!why.IsEmpty())
                    found = AString(L"Design '") + ShownText(top->GetName()) + L"', source '" +
                            ShownText(source->GetName()) + L"', property '" + ShownText(p.PropertyName()) + L"': " + why;
            }
        }
    return found;
}

AString CircuitNetlister::GetDesignVariableBlock()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    const ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    const PropList* listed = circuit ? circuit->GetDesignVariables() : nullptr;
    PropList variables = listed ? *listed : PropList();
    m_dialect->SetPropertyMask(63);
    return m_dialect->GetVariableLines(variables,
                                       AString::Format(L"Design '%s' (variable)", design ? design->GetName() : AString()));
}

AString CircuitNetlister::GetDesignParameterBlock()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    ICircuitInstance* circuitInstance = m_instance ? m_instance->GetCircuitInstance() : nullptr;
    ParameterContext context(circuitInstance);
    PropList parameters;
    if (circuitInstance) circuitInstance->GetParameters(parameters);
    return m_dialect->GetParameterLines(parameters,
                                        AString::Format(L"Design '%s' (parameter)", design ? design->GetName() : AString()));
}

AString CircuitNetlister::GetDesignQuantityBlock()
{
    CCSCircuit* design = m_instance ? m_instance->GetCircuit() : nullptr;
    // The design's pin count: the ports it offers to a design that places it.
    CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    const int pins = ports ? static_cast<int>(ports->GetPorts().size()) : 0;
    return m_dialect->GetQuantityLines(pins,
                                       AString::Format(L"Design '%s' (quantity)", design ? design->GetName() : AString()));
}

AString CircuitNetlister::GetSubcircuitHeader(CCSCircuit* design, const ShortedNetMap& shorted)
{
    AString text = AString(L"\n") + m_dialect->GetSubcircuitKeyword() + AString(L" ") +
                   m_dialect->GetSubcircuitName(design);
    m_dialect->SetPropertyMask(63);
    std::vector<PortNetEntry> ports;
    const AString list = GetSubcircuitPortList(design, shorted, ports);
    text += m_dialect->GetSubcircuitPortList(list, ports);
    const ICircuit* circuit = design ? design->GetICircuit() : nullptr;
    const PropList* listed = circuit ? circuit->GetDesignParameters() : nullptr;
    PropList parameters = listed ? *listed : PropList();
    const AString caption = AString::Format(L"Design '%s' (parameter)", design ? design->GetName() : AString());
    const AString assignments = m_dialect->GetParameterAssignments(parameters, caption);
    if (!assignments.IsEmpty()) text += assignments;
    const AString quantities = m_dialect->GetQuantityDeclarations(
        design && design->GetPortMgr() ? static_cast<int>(design->GetPortMgr()->GetPorts().size()) : 0,
        AString::Format(L"Design '%s' (quantity)", design ? design->GetName() : AString()));
    if (!quantities.IsEmpty()) text += quantities;
    return text + AString(L"\n");
}

AString CircuitNetlister::GetSubcircuitPortList(CCSCircuit* design, const ShortedNetMap& shorted,
                                                std::vector<PortNetEntry>& entries)
{
    if (!BRV_ASSERT_TEXT(kSource, design, "pCircuit")) return AString();
    CCSPortMgr* mgr = design->GetPortMgr();
    const ICircuit* circuit = design->GetICircuit();
    if (!mgr || !circuit) return AString();
    std::vector<CCSPort*> ports;
    mgr->GetPortsByNumber(ports);
    AString text;
    std::unordered_set<AString> nets;  // the circuit's nets, listed when first needed
    bool netsListed = false;
    StatementNames* names = StatementNames::Current();
    for (CCSPort* port : ports) {
        // The port's number places its pin in the design's instance lines: two ports of one
        // number would take one place.
        if (names) names->NotePortNumber(port->GetPortNumber(), port->GetName(), port);
        text += AString(L" ");
        const IComponent* element = circuit->FindComponent(port->GetName());
        AString net = element && element->GetPinCount() > 0 ? element->GetPinNet(0) : AString();
        if (net.IsEmpty()) {
            // The port's own component is on no net: a net named like the port serves.
            if (!netsListed) {
                for (const AString& n : circuit->GetNetNames()) nets.insert(n);
                netsListed = true;
            }
            if (nets.count(port->GetName()) != 0) net = port->GetName();
            m_warnings.push_back(AString::Format(L"Port '%s' has no net associated with it%s.", port->GetName(),
                                                 net.IsEmpty() ? L"" : L"; the net of its name is used"));
        }
        net = Represented(shorted, net);
        if (net.IsEmpty()) net = AString(L"Port_net_not_found");
        bool unchanged = true;
        const AString legal = m_dialect->MakeLegalNodeName(net, unchanged);
        if (!unchanged)
            if (MessageWindow* window = MessagesOf(m_instance->GetInstanceDesktop())) {
                BrevixMessage m(2, 20000, 17, 20000, 6);
                m.AddArgument(net);
                m.AddArgument(legal);
                window->Post(m);
            }
        entries.push_back({element, legal});
        text += legal;
    }
    return text + AString(L" ");
}

void CircuitNetlister::AppendCircuitBody(CCSCircuit* design, const ShortedNetMap& shorted, bool topLevel,
                                         AString& out)
{
    if (!BRV_ASSERT_TEXT(kSource, design, "cscir")) return;
    const ICircuit* circuit = design->GetICircuit();
    IProductNetlist& d = *m_dialect;
    d.SetPropertyMask(63);
    // Each circuit writes under its own prefix; the top level under none.
    d.SetHierarchyPrefix(topLevel || !circuit ? AString()
                                              : AString(L"//") + circuit->GetCircuitName() + AString(L";//"));
    const PropList* listed = circuit ? circuit->GetLocalVariables() : nullptr;
    PropList locals = listed ? *listed : PropList();
    AString blocks = d.GetLocalVariableLines(locals, AString::Format(L"Design '%s' (variable)", design->GetName()));
    d.SetPropertyMask(124);
    if (CCSDataBlockMgr* mgr = design->GetDataBlockMgr()) mgr->GetNetlistText(&d, blocks);
    AppendNportStatements(design, blocks);
    out += blocks;
    if (!circuit) return;
    const AString templateName = d.GetTemplatePropertyName(d.GetProductName());
    // The design's ports are written by the port statements, not as components.
    std::unordered_set<AString> portNames;
    if (CCSPortMgr* ports = design->GetPortMgr())
        for (const CCSPort* port : ports->GetPorts()) portNames.insert(port->GetName().Lower());
    // "@ID" in a template is the component's name unless the definition's defaults give one:
    // references are looked up in the component's properties, its definition's defaults, then
    // this list.
    PropList idOnly;
    Property* idProp = idOnly.AddText(AString(L"ID"), AString());
    // The instance names of the lines, which no two components' lines share.
    StatementNames* names = StatementNames::Current();
    const AString prefix = d.GetCommentPrefix();
    const size_t componentsStart = out.size();
    int internalNets = 0;
    std::vector<AString> pins;  // reused: assigning a net keeps the pin's buffer
    const size_t count = circuit->GetComponentCount();
    for (size_t i = 0; i < count; ++i) {
        if (m_componentsMet++ == 0) m_firstLineAt = out.size();
        if (out.capacity() - out.size() < kLineRoom) {
            // Room for the netlist's remaining lines at half as much again as the mean length
            // so far (a long mean counts as kMeanLineCap): the text seldom grows by copying,
            // and room never written to costs no memory.
            const size_t mean = std::min((out.size() - m_firstLineAt) / m_componentsMet + 1, kMeanLineCap);
            const size_t left = m_componentsTotal > m_componentsMet ? m_componentsTotal - m_componentsMet : 0;
            ReserveTextRoom(out, kLineRoom + mean * left + mean * left / 2);
        }
        IComponent* c = circuit->GetComponent(i);
        if (!c || c->GetComponentKind() != 0) continue;
        if (!portNames.empty() && portNames.count(c->GetInstanceName().Lower()) != 0) continue;
        pins.resize(static_cast<size_t>(std::max(c->GetPinCount(), 0)));
        for (size_t p = 0; p < pins.size(); ++p) pins[p] = Represented(shorted, c->GetPinNet(static_cast<int>(p)));
        const IComponentDef* def = c->GetDefinition();
        idProp->SetText(c->GetInstanceName());
        // The component's own definition properties, else (a component made without them)
        // the definition's defaults.
        const PropList* definition = c->GetProps().GetDefinitionProps();
        if (!definition && def) definition = &def->GetDefaultProps();
        const PropList* withDefaults[] = {definition, &idOnly};
        const std::span<const PropList* const> fallbacks(withDefaults);
        // The component's pins are all it has: a template field naming another refuses the netlist.
        const ComponentPinsScope componentPins(c);
        const size_t lineAt = out.size();
        // A component of N-port data is written by the line its data make now, whatever
        // template it holds; the netlist leaves the component as it is.
        const PropList* props = &c->GetProps();
        std::optional<PropList> withLine;
        if (AString line; NportComponentNetlistLine(design, c, line)) {
            const Property* held = props->Find(templateName);
            if (!held || held->GetText() != line) {
                withLine.emplace(*props);
                if (!withLine->ChangeProp(templateName, line)) withLine->AddText(templateName, line);
                props = &*withLine;
            }
        }
        if (m_templates->Append(out, *props, fallbacks, templateName, pins, internalNets, c->GetInstanceName())) {
            if (out.size() > componentsStart && out.back() != L'\n') out += L'\n';
            if (names) names->NoteLines(std::wstring_view(out).substr(lineAt), L"component", c->GetInstanceName(), c, prefix);
            continue;
        }
        if (AppendInstanceLine(*c, pins, fallbacks, templateName, internalNets, out)) {
            if (names) names->NoteLines(std::wstring_view(out).substr(lineAt), L"component", c->GetInstanceName(), c, prefix);
            continue;
        }
        m_warnings.push_back(AString::Format(L"Component '%s' has no %s template and is not written.",
                                             c->GetInstanceName(), templateName));
        // A component placed from a definition whose pins join two nets is an element of the
        // circuit between them: a netlist without it is not the design's. (A symbol on one net
        // only, such as a ground, joins nothing; a component stored with neither a template
        // nor a definition, as older files keep drawing elements, is only told of.)
        // A component linked to a model that serves its own data (a dynamic N-port, or one
        // offering the engine data of its own) has its line from the host, not a template.
        const Property* data = c->GetProps().Find(AString(L"Data"));
        const bool ownLine = (data && dynamic_cast<const CDynamicNportDataObject*>(data->GetButtonClient())) ||
                             c->GetInterface(INportEngineData::kInterfaceId) != nullptr;
        int first = -1;
        for (int p = 0; def && !ownLine && p < c->GetPinCount(); ++p) {
            const AString& net = c->GetPinNet(p);
            if (net.IsEmpty()) continue;
            if (first < 0) {
                first = p;
                continue;
            }
            if (Represented(shorted, net) == Represented(shorted, c->GetPinNet(first))) continue;
            NoteNetlistRefusal(L"component '" + ShownText(c->GetInstanceName()) + L"' has no " + templateName +
                               L" template, though its pins '" + ShownText(c->GetPinName(first)) + L"' and '" +
                               ShownText(c->GetPinName(p)) + L"' are on the nets '" +
                               ShownText(c->GetPinNet(first)) + L"' and '" + ShownText(net) +
                               L"'; its statement is not written");
            break;
        }
    }
}

bool CircuitNetlister::AppendInstanceLine(IComponent& c, const std::vector<AString>& pins,
                                          std::span<const PropList* const> fallbacks, const AString& templateName,
                                          int& internalNets, AString& out)
{
    ISchematicDesign* placed = c.GetDefinitionDesign();
    AString parent;
    if (!placed && !c.GetParentDesignName(parent)) return false;
    IProductNetlist& d = *m_dialect;
    const AString& name = c.GetInstanceName();
    std::vector<AString> ports;
    if (placed && placed->GetPortNamesByNumber(ports)) {
        // The instance line connects the design's ports by name; what does not match is told.
        if (ports.empty())
            m_warnings.push_back(AString::Format(L"Design '%s' placed as '%s' has no ports; its instance line connects nothing.",
                                                 placed->GetName(), name));
        for (const AString& port : ports)
            if (c.FindPinByName(port, L"A") < 0)
                m_warnings.push_back(AString::Format(L"Port '%s' of design '%s' has no pin on '%s' and is left open.", port,
                                                     placed->GetName(), name));
        std::unordered_set<AString> portNames;
        for (const AString& port : ports) portNames.insert(port.Lower());
        for (int p = 0; p < c.GetPinCount(); ++p)
            if (portNames.count(c.GetPinName(p).Lower()) == 0)
                m_warnings.push_back(AString::Format(L"Pin '%s' of '%s' names no port of design '%s' and is not connected.",
                                                     c.GetPinName(p), name, placed->GetName()));
    }
    // The dialect's instance line is a template of its own, expanded with the component's
    // properties (their flagged ones are the instance's parameter values).
    const AString owner = placed ? placed->GetProductName() : d.GetProductName();
    PropList line;
    line.AddText(templateName, d.GetSubcircuitInstanceLine(&c, owner, true, AString(), true));
    std::vector<const PropList*> withLine(fallbacks.begin(), fallbacks.end());
    withLine.push_back(&line);
    AString text = ExpandNetlistProp(c.GetProps(), templateName, pins, d, internalNets,
                                     std::span<const PropList* const>(withLine), name);
    while (!text.IsEmpty() && (text.back() == L' ' || text.back() == L'\n')) text.pop_back();
    if (text.IsEmpty()) return false;
    out += text;
    out += L'\n';
    return true;
}

void CircuitNetlister::CollectShortedNets(const ICircuit* circuit, ShortedNetMap& shorted)
{
    shorted.clear();
    if (!circuit) return;
    // The nets of net-joining components in groups; the groups keep the order in which
    // their first net was met, and their members the order met.
    CNameGroups groups;
    for (size_t i = 0; i < circuit->GetComponentCount(); ++i) {
        const IComponent* c = circuit->GetComponent(i);
        if (!c || c->GetComponentKind() != 2) continue;
        const IComponentDef* def = c->GetDefinition();
        size_t first = SIZE_MAX;
        for (int p = 0; p < c->GetPinCount(); ++p) {
            const AString& net = c->GetPinNet(p);
            if (def) {
                // A defined joiner joins only the pins its definition declares and does
                // not isolate.
                const AString pin = c->GetPinName(p);
                bool isolated = false;
                if (!def->FindPinEntry(pin, isolated)) continue;
                if (isolated) {
                    if (MessageWindow* window = GetDesktopMessageHandler()) {
                        BrevixMessage m(2, 7004, 57493, 6, 0, c->GetInstanceName());
                        m.AddArgument(pin);
                        m.AddArgument(c->GetInstanceName());
                        m.AddArgument(c->GetPinText(p));
                        m.AddArgument(net);
                        window->Post(m);
                    }
                    continue;
                }
            }
            if (net.IsEmpty()) continue;
            const size_t id = groups.Add(net);
            if (first == SIZE_MAX)
                first = id;
            else
                groups.Join(first, id);
        }
    }
    // Members per root, in the order met: a list through `next` from each root (a root is
    // the first member of its group).
    const size_t count = groups.Size();
    constexpr size_t kEnd = SIZE_MAX;
    std::vector<size_t> next(count, kEnd), last(count, kEnd);
    std::vector<size_t> sizes(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const size_t root = groups.Root(i);
        if (last[root] != kEnd) next[last[root]] = i;
        last[root] = i;
        ++sizes[root];
    }
    shorted.reserve(count);
    std::vector<size_t> members;
    for (size_t root = 0; root < count; ++root) {
        if (sizes[root] < 2) continue;  // not a root, or a group of one
        members.clear();
        for (size_t m = root; m != kEnd; m = next[m]) members.push_back(m);
        size_t representative = root;
        bool chosen = false;
        for (size_t m : members) {
            const CNetInfo* info = circuit->FindNetInfo(groups.Name(m));
            if (info && !info->globalNames.empty()) {
                representative = m;
                chosen = true;
                break;
            }
        }
        if (!chosen) {
            std::vector<AString> named;
            for (size_t m : members) {
                const CNetInfo* info = circuit->FindNetInfo(groups.Name(m));
                if (!info || info->assignedNames.empty()) continue;
                if (!chosen) representative = m;
                chosen = true;
                named.insert(named.end(), info->assignedNames.begin(), info->assignedNames.end());
            }
            if (named.size() > 1)
                if (MessageWindow* window = GetDesktopMessageHandler()) {
                    AString joined;
                    for (const AString& n : named) joined += (joined.IsEmpty() ? AString() : AString(L", ")) + n;
                    BrevixMessage m(0, 7004, 57494, 6, 6);
                    m.AddArgument(joined);
                    m.AddArgument(circuit->GetCircuitName());
                    window->Post(m);
                }
        }
        for (size_t m : members)
            if (m != representative) shorted[groups.Name(m)] = groups.Name(representative);
    }
}
