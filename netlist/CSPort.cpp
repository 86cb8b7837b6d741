/*
 * Reads and changes a circuit port, whose settings are named text properties of a component. Reads
 * go through FindProperty, which looks at the edit copy once StartEditing has run and at the
 * component's committed properties before that. A change takes one of two paths: with a command
 * its records are applied to the component at once, without one they alter the edit copy and queue
 * in m_pending. The product port adds noise settings, numbered sources with value entries, and a
 * netlist template built from them. The template refers to properties by name, so sources, their
 * count and noise have to be set before it is rebuilt.
 */
#include "netlist/CSPort.h"

#include "module/CSCircuit.h"
#include "module/ComponentChangeRules.h"
#include "module/ComponentNames.h"
#include "module/ComponentValueKinds.h"
#include "module/FieldTable.h"
#include "module/OrvelSimDesign.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/PortTunerBlock.h"
#include "module/CSDataBlockMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/I18n.h"
#include "platform/host/values/Units.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <unordered_set>

namespace {

const char* const kSource = "CCSPort";
const wchar_t* const kDefaultSymbol = L"defaultinterfaceport";

// Registry of the addresses of existing port objects, filled by the constructor and emptied by the
// destructor. Being a function-local static, it is created on first use, so no initialization
// order has to be kept.
std::unordered_set<const CCSPort*>& LivePorts()
{
    static std::unordered_set<const CCSPort*> ports;
    return ports;
}

// source<i> and sourcevalue<i>.
AString SourceKey(int i) { return AString::Format(L"source%d", i); }
AString SourceValueKey(int i) { return AString::Format(L"sourcevalue%d", i); }

// The number i of a property named source<i> (i a positive decimal number), else 0.
int SourceIndexOf(const AString& name)
{
    // Splits the name into base and number: source12 gives 12, while sourcevalue3 has another base
    // and gives 0. The upper bound keeps the cast from long to int in range.
    AString base;
    long number = 0;
    if (!i18n::ParseName(name, base, number) || number <= 0 || number > 1000000) return 0;
    return base.EqualsNoCase(AString(L"source")) ? static_cast<int>(number) : 0;
}

// A property deleted during an edit stays in the edit copy under this flag, and the port's reads
// treat it as absent. Null counts as not hidden, so callers still need their own null test.
bool IsHidden(const Property* p) { return p && p->TestPropFlag(CCSPort::kFlagPendingDelete); }

}  // namespace

// Button callback ---------------------------------------------------------------------

IButtonPropClient* CCSPort::CBtnCallback::OnClickButton(ButtonProp* button)
{
    // The component may outlive the port object that bound the button.
    return IsLivePort(m_port) ? m_port->OnClickButton(button) : nullptr;
}

// A button whose port is gone keeps the label a live port would give it, without the port being
// followed.
AString CCSPort::CBtnCallback::GetButtonText(const ButtonProp* button) const
{
    return IsLivePort(m_port) ? m_port->GetButtonText(button) : AString(L"Edit");
}

// Construction and identity -----------------------------------------------------------

CCSPort::CCSPort(IComponent* component, CCSCircuit* design) : m_design(design), m_component(component)
{
    // Registered by address, so that callbacks can later ask whether the port still exists. The
    // two calls below run for each port object made on the component, clones included, not once
    // per component.
    LivePorts().insert(this);
    EquipComponentValueKinds(design, component);
    EquipComponentChangeRules(design, component);
}

CCSPort::~CCSPort()
{
    // From here on a button callback still holding this address answers by itself instead of
    // calling into the port.
    LivePorts().erase(this);
}

bool CCSPort::IsLivePort(const CCSPort* port)
{
    // The pointer is compared and not followed, so the address of a destroyed port may be passed.
    // Null is not live.
    return port && LivePorts().count(port) != 0;
}

AString CCSPort::GetName() const
{
    return GetComponentName(m_component);
}

AString CCSPort::GetComponentName(const IComponent* component)
{
    return component ? component->GetInstanceName() : AString();
}

int CCSPort::GetComponentPortNumber(const IComponent* component)
{
    // Works from the component alone and so sees committed values; a pnum changed in an open edit
    // copy shows up in GetPortNumber instead. A missing component, a missing pnum and a text that
    // is no number all give 0.
    if (!component) return 0;
    PropList copy;
    component->GetProps().GetAllProps(copy);
    const Property* p = copy.Find(AString(L"pnum"));
    int n = 0;
    return p && p->GetText().IsNumber(n, 10) ? n : 0;
}

AString CCSPort::GetComponentRefNode(const IComponent* component)
{
    // Gives the stored text as it is: ground comes back as 0 here, while GetRefNodeDisplay turns
    // it into the word Ground.
    const Property* p = component ? component->GetProps().Find(AString(L"RefNode")) : nullptr;
    return p ? p->GetText() : AString();
}

PropList* CCSPort::GetComponentProperties() const
{
    // This is the component's own committed list, not the edit copy; writing to it bypasses the
    // pending records of an edit.
    return m_component ? &m_component->GetProps() : nullptr;
}

void CCSPort::StartEditing()
{
    // Switches the port to its edit copy: later reads look there, and changes without a command
    // are accepted from now on. The copy is refilled from the committed properties. A port without
    // a component edits an empty list.
    m_editing = true;
    m_editCopy.Clear();
    if (m_component) m_component->GetProps().GetAllProps(m_editCopy);
}

io::ReadError CCSPort::DoDataExchange(io::CBlock&, bool)
{
    // Nothing is read or written: the port's settings are properties of the component, so the
    // block is left untouched and success is reported.
    return io::kReadOK;
}

// Reads --------------------------------------------------------------------------------

Property* CCSPort::FindProperty(const AString& name) const
{
    // Single entry for reading a property by name. Null means that it does not exist or that its
    // deletion is pending.
    Property* p = nullptr;
    if (m_editing) {
        p = m_editCopy.Find(name);
    } else {
        // The scratch list is refilled on each call, so a pointer returned for a port that is not
        // being edited holds only until the next read. Callers copy the text before they ask for
        // another property.
        m_scratch.Clear();
        if (m_component) m_component->GetProps().GetAllProps(m_scratch);
        p = m_scratch.Find(name);
    }
    return IsHidden(p) ? nullptr : p;
}

int CCSPort::GetPortNumber() const
{
    // Same rule as GetComponentPortNumber, but through FindProperty, so a number changed in an
    // open edit is seen.
    const Property* p = FindProperty(AString(L"pnum"));
    int n = 0;
    return p && p->GetText().IsNumber(n, 10) ? n : 0;
}

AString CCSPort::GetRefNodeDisplay() const
{
    const Property* p = FindProperty(AString(L"RefNode"));
    if (!p) return AString();
    // The stored 0 is shown as Ground, and SetRefNode maps the word back. A missing property gives
    // an empty text, which keeps "not set" apart from ground.
    return p->GetText().EqualsNoCase(AString(L"0")) ? AString(L"Ground") : p->GetText();
}

AString CCSPort::GetTerm() const
{
    const Property* p = FindProperty(AString(L"term"));
    return p ? p->GetText() : AString();
}

AString CCSPort::GetRefImpedanceText() const
{
    const Property* p = FindProperty(AString(L"RefImpedance"));
    return p ? p->GetText() : AString();
}

AString CCSPort::GetTunerName() const
{
    const Property* p = FindProperty(AString(L"tuner"));
    return p ? p->GetText() : AString();
}

AString CCSPort::GetSourceName(int i) const
{
    const Property* p = FindProperty(SourceKey(i));
    return p ? p->GetText() : AString();
}

int CCSPort::GetSourceCount() const
{
    // Counts the filled source entries whatever their numbers: source1 and source3 give 2.
    // CompactSources compares this count with the numbers in use to find gaps. The local list
    // keeps the shared scratch copy, and pointers into it, undisturbed.
    PropList fresh;
    const PropList* list = &m_editCopy;
    if (!m_editing) {
        if (m_component) m_component->GetProps().GetAllProps(fresh);
        list = &fresh;
    }
    int count = 0;
    for (const auto& p : *list)
        if (!IsHidden(p.get()) && !p->GetText().IsEmpty() && SourceIndexOf(p->PropertyName()) > 0) ++count;
    return count;
}

int CCSPort::GetPortSymbolFlag() const
{
    // A stored PortSymbol decides, and a text that is no number counts as 0. Without the property
    // the flag is derived from the present symbol: the default interface port or no definition
    // gives 0, another definition gives 1.
    if (const Property* p = FindProperty(AString(L"PortSymbol"))) {
        int n = 0;
        return p->GetText().IsNumber(n, 10) ? n : 0;
    }
    const IComponentDef* def = m_component ? m_component->GetDefinition() : nullptr;
    return def && !def->GetDefName().EqualsNoCase(AString(kDefaultSymbol)) ? 1 : 0;
}

bool CCSPort::GetValuePair(const wchar_t* first, const wchar_t* second, Value& a, Value& b) const
{
    // Reads two related properties and reports whether at least one exists. A missing one leaves
    // its output as the caller set it, so with rz alone present the result is true and b keeps its
    // initial value.
    MustWriteUnitsScope units(true);
    // Each read refills the scratch copy: take the text before the next read.
    bool found = false;
    for (const auto& [name, value] : {std::pair<const wchar_t*, Value*>{first, &a}, {second, &b}}) {
        const Property* p = FindProperty(AString(name));
        if (!p) continue;
        found = true;
        value->SetValueText(p->GetText(), kImpedanceTextUnits);
    }
    return found;
}

bool CCSPort::GetImpedanceValues(Value& r, Value& x) const
{
    return GetValuePair(L"rz", L"iz", r, x);
}

bool CCSPort::GetAdmittanceValues(Value& g, Value& b) const
{
    // ry and iy are the real and imaginary part of the admittance; GetPropValueKind gives both the
    // conductance kind in siemens.
    return GetValuePair(L"ry", L"iy", g, b);
}

bool CCSPort::GetImpedance(double& r, double& x) const
{
    // A part that is missing or does not evaluate counts as 0. When neither part exists the result
    // is false and r and x are left untouched.
    Value vr(kImpedanceTextUnits), vx(kImpedanceTextUnits);
    if (!GetImpedanceValues(vr, vx)) return false;
    r = vr.IsValid() ? vr.GetValue() : 0.0;
    x = vx.IsValid() ? vx.GetValue() : 0.0;
    return true;
}

bool CCSPort::GetAdmittance(double& g, double& b) const
{
    Value vg(kImpedanceTextUnits), vb(kImpedanceTextUnits);
    if (!GetAdmittanceValues(vg, vb)) return false;
    g = vg.IsValid() ? vg.GetValue() : 0.0;
    b = vb.IsValid() ? vb.GetValue() : 0.0;
    return true;
}

AString CCSPort::GetDisplayText() const
{
    // The impedance is taken from the first source that exists: the admittance, then the
    // impedance, then 50 + j0 ohm. A term text replaces whichever was found.
    AString rText, xText;
    double g = 0, b = 0, r = 0, x = 0;
    if (GetAdmittance(g, b)) {
        // Z = 1/(g + jb) = (g - jb)/(g*g + b*b). With g = 0.01 and b = 0.01, d is 0.0002, which
        // gives r = 50 and x = -50.
        const double d = g * g + b * b;
        // An admittance of practically zero is an open circuit; the large resistance stands for it
        // and avoids a division by zero.
        if (d < 1e-30) {
            r = 1e30;
            x = 0;
        } else {
            r = g / d;
            x = -b / d;
        }
        rText = AString::Format(L"%g", r);
        xText = AString::Format(L"%g", x);
    } else if (GetImpedance(r, x)) {
        rText = AString::Format(L"%g", r);
        xText = AString::Format(L"%g", x);
    } else {
        rText = AString(L"50ohm");
        xText = AString(L"0ohm");
    }
    AString value;
    // Moves the sign in front of the j: an xText of -50 becomes " - j50", so port 1 reads "Z1 = 50
    // - j50" and not "50 + j-50".
    if (!xText.IsEmpty() && xText[0] == L'-')
        value = rText + AString(L" - j") + xText.Mid(1);
    else
        value = rText + AString(L" + j") + xText;
    const AString term = GetTerm();
    if (!term.IsEmpty()) value = term;
    return AString::Format(L"Z%d = %s", GetPortNumber(), value);
}

// The change mechanism ----------------------------------------------------------------

bool CCSPort::Begin(Change& change, BrevixCommand* command)
{
    // Chooses the list a change is worked out on: under a command a fresh copy of the component's
    // properties, otherwise the edit copy. Altering the fresh copy does not reach the component;
    // the records handed to Finish do. On false the caller must stop, since target is not set.
    if (command) {
        if (m_component) m_component->GetProps().GetAllProps(change.fresh);
        change.target = &change.fresh;
        return true;
    }
    // A committed port has no edit copy to take a change: it would be recorded and never
    // applied.
    if (!BRV_ASSERT_TEXT(kSource, m_editing, "cmd")) return false;
    change.target = &m_editCopy;
    return true;
}

void CCSPort::Finish(Change& change, BrevixCommand* command)
{
    // Hands the records on: to the component as one batch under the command, or to the end of
    // m_pending in the order they were made. A change that recorded nothing has no effect.
    if (change.records.empty()) return;
    if (command) {
        if (m_component) m_component->GetProps().ChangeAllProps(change.records, command, 1);
    } else {
        for (PropChange& c : change.records) m_pending.push_back(std::move(c));
    }
    change.records.clear();
}

Property* CCSPort::FindAny(const PropList& list, const AString& name)
{
    // Unlike FindProperty this also returns a property whose deletion is pending.
    return list.Find(name);
}

Property* CCSPort::AddProperty(Change& change, std::unique_ptr<Property> prop)
{
    // A property that exists counts, also when its deletion is pending.
    if (FindAny(*change.target, prop->PropertyName())) return nullptr;
    // The flag is set before the property is moved into the list. Afterwards prop is empty, which
    // is why the record takes its name from the added property.
    prop->SetPropFlag(kFlagChanged);
    Property* added = change.target->Add(std::move(prop));
    change.records.emplace_back(added->PropertyName(), added, PropChange::kAdded);
    return added;
}

// Gives the unit kind and the unit assumed for a bare number, ignoring case in the name. The two
// temperatures differ: 300 means kelvin in noisetemporig but degrees Celsius in noisetemp. For
// other names the result is false and both outputs stay as they were.
bool CCSPort::GetPropValueKind(const AString& name, int& unitType, int& defaultUnits)
{
    static const struct {
        const wchar_t* name;
        int unitType;
        int units;
    } kKinds[] = {{L"rz", Units::kResistance, Units::kOhm},          {L"iz", Units::kResistance, Units::kOhm},
                  {L"ry", Units::kConductance, Units::kSiemens},     {L"iy", Units::kConductance, Units::kSiemens},
                  {L"noisetemporig", Units::kTemperature, Units::kKelvin},
                  {L"noisetemp", Units::kTemperature, Units::kCelsius}};
    for (const auto& kind : kKinds) {
        if (!name.EqualsNoCase(AString(kind.name))) continue;
        unitType = kind.unitType;
        defaultUnits = kind.units;
        return true;
    }
    return false;
}

AString CCSPort::CheckPropertyText(const AString& name, const AString& text) const
{
    // The component's own rules (a switch that is 0 or 1) hold for an edit copy's texts too.
    const PropList* committed = m_component ? &m_component->GetProps() : nullptr;
    // Three checks run in turn: the component's change rules, names already taken, and the port's
    // own field kinds. The first reason found is returned, and an empty text means the value is
    // accepted.
    const IPropChangeRules* rules = committed ? committed->GetChangeRules() : nullptr;
    const AString why = rules ? rules->CheckPropText(*committed, name, text) : AString();
    if (!why.IsEmpty()) return why;
    if (AString taken = CheckComponentNameText(m_design, m_component, name, text); !taken.IsEmpty()) return taken;
    return CheckPortPropertyText(m_design, name, text);
}

// Checks the text by the kind of the property. With unitKinds false the properties with a unit
// pass unchecked, and without a design there is nothing to evaluate them with, so they pass too.
// Other names are looked up in the field table; a name not found there is accepted.
AString CCSPort::CheckPortPropertyText(const CCSCircuit* design, const AString& name, const AString& text,
                                       bool unitKinds)
{
    int unitType = Units::kAnyUnit, units = Units::kNoUnit;
    if (GetPropValueKind(name, unitType, units)) {
        if (!unitKinds) return AString();
        return design ? design->CheckValueOfKind(text, unitType, units, name, kPropValueNames) : AString();
    }
    // The port's other fields of a kind: its number, reference node and noise table.
    if (const FieldEntry* entry = FindFieldEntry(AString(L"port"), name)) return FieldFault(design, *entry, text);
    return AString();
}

Property* CCSPort::AddTextProperty(const AString& name, const AString& text, BrevixCommand* command,
                                   std::initializer_list<int> flags)
{
    // The check comes before Begin, so a refused text changes nothing and its reason is left in
    // m_valueError. Null is also returned without an edit copy or command, or when the name
    // already exists; m_valueError is not set then.
    if (const AString refused = CheckPropertyText(name, text); !refused.IsEmpty()) {
        m_valueError = refused;
        return nullptr;
    }
    Change change;
    if (!Begin(change, command)) return nullptr;
    auto prop = std::make_unique<TextProp>(name, text);
    prop->SetPropFlags(flags);
    Property* added = AddProperty(change, std::move(prop));
    Finish(change, command);
    // Under a command the added property belongs to the local fresh copy, which ends with this
    // function. The caller is given the component's own property instead.
    if (added && command) return m_component ? m_component->GetProps().Find(name) : nullptr;
    return added;
}

Property* CCSPort::AddValueProperty(const AString& name, const Value& value, BrevixCommand* command)
{
    Change change;
    if (!Begin(change, command)) return nullptr;
    // The text is stored together with the default units of the value, so a bare number keeps its
    // unit.
    Property* added =
        AddProperty(change, std::make_unique<ValueProp>(name, value.GetValueText(), value.GetDefaultUnits()));
    Finish(change, command);
    // As in AddTextProperty, the property in the fresh copy must not be returned, because that
    // copy goes away here.
    if (added && command) return m_component ? m_component->GetProps().Find(name) : nullptr;
    return added;
}

bool CCSPort::ChangeProperty(const AString& name, const AString& text, BrevixCommand* command)
{
    // A refused text leaves both the list and the pending records as they were; the reason is in
    // m_valueError. False also means that there is no edit copy to change, or that the property is
    // missing or hidden.
    if (const AString refused = CheckPropertyText(name, text); !refused.IsEmpty()) {
        m_valueError = refused;
        return false;
    }
    Change change;
    if (!Begin(change, command)) return false;
    Property* p = change.target->Find(name);
    if (!p || IsHidden(p)) return false;
    change.target->ChangeProp(name, text);
    p->SetPropFlag(kFlagChanged);
    change.records.emplace_back(name, p, PropChange::kValueChanged);
    Finish(change, command);
    return true;
}

void CCSPort::DeleteProperty(const AString& name, BrevixCommand* command)
{
    // A missing property, or one whose deletion is already pending, ends the call, so no second
    // deletion is recorded and callers need not test first.
    const Property* found = FindProperty(name);
    if (!found) return;
    if (!command && !BRV_ASSERT_TEXT(kSource, m_editing, "cmd")) return;
    std::vector<PropChange> records;
    records.emplace_back(name, found, PropChange::kDeleted);
    if (command) {
        if (m_component) m_component->GetProps().ChangeAllProps(records, command, 1);
        return;
    }
    m_pending.push_back(std::move(records.front()));
    // The entry is flagged and not removed from the copy: reads then skip it, while SetOrAddText
    // can still find it and bring it back.
    if (Property* inCopy = m_editCopy.Find(name)) inCopy->SetPropFlag(kFlagPendingDelete);
}

void CCSPort::SetOrAddText(const AString& name, const AString& text, BrevixCommand* command,
                           std::initializer_list<int> flags)
{
    // Three cases: a visible property gets the new text, a hidden one in the edit copy is revived,
    // and otherwise the property is added. The flags apply to the last two; a property that is
    // merely changed keeps its own.
    if (FindProperty(name)) {
        ChangeProperty(name, text, command);
        return;
    }
    if (!command) {
        // An edit that deletes a property and sets it again brings the hidden property
        // back; the pending deletion is then followed by the property as it is now.
        if (Property* hidden = m_editCopy.Find(name); hidden && IsHidden(hidden)) {
            hidden->SetPropFlag(kFlagPendingDelete, false);
            hidden->SetText(text);
            hidden->SetPropFlags(flags);
            hidden->SetPropFlag(kFlagChanged);
            m_pending.emplace_back(name, hidden, PropChange::kAdded);
            return;
        }
    }
    AddTextProperty(name, text, command, flags);
}

// Setters ------------------------------------------------------------------------------

void CCSPort::SetPortNumber(int number, BrevixCommand* command)
{
    SetOrAddText(AString(L"pnum"), AString::Format(L"%d", number), command);
}

void CCSPort::SetRefNode(const AString& text, BrevixCommand* command)
{
    const AString name(L"RefNode");
    const bool present = FindProperty(name) != nullptr;
    // An empty text removes the reference node. The word Ground, in any case, is stored as 0, the
    // form the netlist and UpdateSymbol compare with.
    if (text.IsEmpty()) {
        if (present) DeleteProperty(name, command);
        return;
    }
    const AString stored = text.EqualsNoCase(AString(L"Ground")) ? AString(L"0") : text;
    if (present)
        ChangeProperty(name, stored, command);
    else
        AddTextProperty(name, stored, command);
}

void CCSPort::SetTerm(const AString& text, bool isTerm, BrevixCommand* command)
{
    // Sets term directly, or sets RefImpedance and derives term from it. For RefImpedance Z0 in a
    // design named Amp the second pass stores "Z0:Amp", quotes included. An empty text clears
    // both.
    const AString name(isTerm ? L"term" : L"RefImpedance");
    const bool present = FindProperty(name) != nullptr;
    if (text.IsEmpty()) {
        if (present) DeleteProperty(name, command);
    } else if (present) {
        ChangeProperty(name, text, command);
    } else {
        AddTextProperty(name, text, command);
    }
    // Ends the recursion: the nested call below passes isTerm as true and returns here.
    if (isTerm) return;
    const AString designName = m_design ? m_design->GetName() : AString();
    SetTerm(text.IsEmpty() ? AString() : AString(L"\"") + text + AString(L":") + designName + AString(L"\""), true,
            command);
}

void CCSPort::Rename(const AString& name, BrevixCommand* command)
{
    // A component without "InterfacePort" is named by its instance name in the netlist: the
    // new name is added then, so the rename is not lost.
    SetOrAddText(AString(L"InterfacePort"), name, command);
}

void CCSPort::SetPortSymbolFlag(int flag, BrevixCommand* command)
{
    const AString name(L"PortSymbol");
    // A property that exists keeps its flags; kFlagSourceB is given only to a newly added one.
    if (FindProperty(name))
        ChangeProperty(name, AString::Format(L"%d", flag), command);
    else
        AddTextProperty(name, AString::Format(L"%d", flag), command, {kFlagSourceB});
}

void CCSPort::SetImpedance(const Value& r, const Value& x, BrevixCommand* command)
{
    // Sets the two parts independently; an existing one receives the text, a new one also the
    // default units. ry and iy are left alone, and GetDisplayText prefers them, so a port changing
    // over from admittance also needs ClearAdmittance.
    const std::pair<const wchar_t*, const Value*> parts[] = {{L"rz", &r}, {L"iz", &x}};
    for (const auto& [name, value] : parts) {
        if (FindProperty(AString(name)))
            ChangeProperty(AString(name), value->GetValueText(), command);
        else
            AddValueProperty(AString(name), *value, command);
    }
}

void CCSPort::ClearImpedance(BrevixCommand* command)
{
    // A part that is not there is skipped by DeleteProperty, so clearing an impedance that was
    // never set does nothing.
    DeleteProperty(AString(L"rz"), command);
    DeleteProperty(AString(L"iz"), command);
}

void CCSPort::SetAdmittance(const Value& g, const Value& b, BrevixCommand* command)
{
    // Counterpart of SetImpedance. rz and iz remain stored, but GetDisplayText no longer uses them
    // while an admittance part exists.
    const std::pair<const wchar_t*, const Value*> parts[] = {{L"ry", &g}, {L"iy", &b}};
    for (const auto& [name, value] : parts) {
        if (FindProperty(AString(name)))
            ChangeProperty(AString(name), value->GetValueText(), command);
        else
            AddValueProperty(AString(name), *value, command);
    }
}

void CCSPort::ClearAdmittance(BrevixCommand* command)
{
    DeleteProperty(AString(L"ry"), command);
    DeleteProperty(AString(L"iy"), command);
}

CIPortLPT* CCSPort::FindTunerBlock(const AString& name) const
{
    // The cast makes a block of another type count as not found. Null therefore covers an empty
    // name, no design, no block manager, no such block and a block that is no tuner.
    if (name.IsEmpty() || !m_design) return nullptr;
    CCSDataBlockMgr* mgr = m_design->GetDataBlockMgr();
    return mgr ? dynamic_cast<CIPortLPT*>(mgr->FindBlock(name)) : nullptr;
}

void CCSPort::ReleaseTuner(const AString& name)
{
    // The owner is cleared only if it is this port; a tuner since taken over by another port keeps
    // its owner.
    if (CIPortLPT* tuner = FindTunerBlock(name); tuner && tuner->GetOwnerPort() == this) tuner->SetOwnerPort(nullptr);
}

void CCSPort::LinkTuner()
{
    // Restores the owner of the tuner named in the properties. No property changes, so no command
    // is needed.
    if (CIPortLPT* tuner = FindTunerBlock(GetTunerName())) tuner->SetOwnerPort(this);
}

void CCSPort::SetTunerName(const AString& name, BrevixCommand* command)
{
    const AString key(L"tuner");
    // The old name is read before anything changes, since it is needed to release the old tuner.
    // The owner held by a tuner block is not part of the change records: it switches at once, also
    // during an edit.
    const AString current = GetTunerName();
    const bool present = FindProperty(key) != nullptr;
    if (name.IsEmpty()) {
        if (present) {
            ReleaseTuner(current);
            DeleteProperty(key, command);
        }
        return;
    }
    if (present) {
        ReleaseTuner(current);
        ChangeProperty(key, name, command);
    } else {
        AddTextProperty(key, name, command);
    }
    if (CIPortLPT* tuner = FindTunerBlock(name)) tuner->SetOwnerPort(this);
}

void CCSPort::SetNetlistTemplate(const AString& propertyName, const AString& text, BrevixCommand* command)
{
    // During an edit the template is only remembered, the last call winning, and the edit copy is
    // not altered. FindProperty therefore keeps returning the template the edit started with.
    if (!command) {
        if (!BRV_ASSERT_TEXT(kSource, m_editing, "cmd")) return;
        m_pendingTemplateName = propertyName;
        m_pendingTemplateText = text;
        return;
    }
    if (propertyName.IsEmpty() || !m_component) return;
    Change change;
    if (!Begin(change, command)) return;
    if (Property* p = change.target->Find(propertyName)) {
        p->SetText(text);
        // Writing the template also takes back a pending deletion; otherwise the new text would
        // stay hidden from the port's reads.
        p->SetPropFlag(kFlagPendingDelete, false);
        p->SetPropFlag(kFlagChanged);
        change.records.emplace_back(propertyName, p, PropChange::kValueChanged);
    } else {
        AddProperty(change, std::make_unique<TextProp>(propertyName, text));
    }
    Finish(change, command);
}

void CCSPort::SetSourceName(int i, const AString& name, BrevixCommand* command)
{
    // Source numbers start at 1; other numbers are ignored.
    if (i <= 0) return;
    SetOrAddText(SourceKey(i), name, command);
}

void CCSPort::RemoveSource(int i, BrevixCommand* command)
{
    // Deleting leaves a gap that the compaction closes: with source1 to source3, removing 2 moves
    // the name of source3 to source2.
    DeleteProperty(SourceKey(i), command);
    CompactSources(command);
}

void CCSPort::CompactSources(BrevixCommand* command)
{
    // Renumbers the sources to 1 .. n in their present order. With source1 = A and source3 = B, n
    // is 2 and source2 is empty, so both entries are deleted and written back as source1 = A and
    // source2 = B. When 1 .. n are all filled nothing is touched.
    const int n = GetSourceCount();
    bool complete = true;
    for (int i = 1; i <= n && complete; ++i) complete = !GetSourceName(i).IsEmpty();
    if (complete) return;
    std::vector<AString> names;
    // Every non-empty source<i> is counted, so n of them are found by i = n + gaps; the
    // bound only guards against a count that changes under the scan.
    for (int i = 1; static_cast<int>(names.size()) < n && i <= 2 * n + 1000; ++i) {
        const AString name = GetSourceName(i);
        if (name.IsEmpty()) continue;
        names.push_back(name);
        DeleteProperty(SourceKey(i), command);
    }
    for (size_t j = 0; j < names.size(); ++j) SetOrAddText(SourceKey(static_cast<int>(j) + 1), names[j], command);
}

// The plain port matches no settings, and ApplySettings below changes nothing; COrvelSimPort
// implements the pair.
bool CCSPort::MatchesSettings(double, double, const std::vector<AString>&) const
{
    return false;
}

void CCSPort::ApplySettings(double, double, const std::vector<AString>&) {}

CCSPort* CCSPort::Clone() const
{
    // The clone is a second port object on the same component with an edit copy of its own. It
    // starts from the committed properties, so uncommitted edits of this port are not carried
    // over. The caller owns the returned object.
    auto* copy = new CCSPort(m_component, m_design);
    copy->StartEditing();
    return copy;
}

// The plain port stores no source count; COrvelSimPort keeps it in NSRC.
void CCSPort::SetNoiseSourceCount(int, BrevixCommand*) {}

// The text is left as passed in; COrvelSimPort composes the actual template.
void CCSPort::BuildNetlistTemplate(AString&) const {}

void CCSPort::AttachEditPortButton(BrevixCommand* command)
{
    // Binds the component's EditPort button to this port object, adding the button if there is
    // none. A property of that name that is not a button is left alone.
    const AString name(L"EditPort");
    Change change;
    if (!Begin(change, command)) return;
    PropList& target = *change.target;
    if (Property* existing = target.Find(name)) {
        auto* button = dynamic_cast<ButtonProp*>(existing);
        if (!button) return;
        // An existing button may still hold the callback of an earlier port object, which would no
        // longer react, so it gets a new one for this port.
        button->SetIButtonPropClient(std::make_unique<CBtnCallback>(this), false);
        change.records.emplace_back(name, button, PropChange::kChangedWithClient);
    } else {
        auto button = std::make_unique<ButtonProp>(name, std::make_unique<CBtnCallback>(this));
        Property* added = target.Add(std::move(button));
        change.records.emplace_back(name, added, PropChange::kAdded);
        // Only a newly added button is entered in the design type's netlist template; a button
        // that was there before leaves the template as it is.
        const AString templateName =
            (m_design ? m_design->GetDesignTypeName() : AString()) + AString(L"Netlist");
        if (Property* tmpl = target.Find(templateName); tmpl && !IsHidden(tmpl)) {
            const AString marker(L")^(");
            AString text = tmpl->GetText();
            const int at = text.Find(marker);
            if (at >= 0) {
                const AString before = text;
                // The marker is three characters long, so at + 3 is the place right after its
                // opening parenthesis. With both names missing, ")^(x" becomes ")^(EditPort,x" and
                // then ")^(PortSymbol,EditPort,x". Both insertions lie behind the marker, so at
                // stays valid for the second.
                if (!text.Contains(name)) text = text.Left(at + 3) + AString(L"EditPort,") + text.Mid(at + 3);
                if (!text.Contains(AString(L"PortSymbol")))
                    text = text.Left(at + 3) + AString(L"PortSymbol,") + text.Mid(at + 3);
                // No change is recorded when the template already holds both names.
                if (text != before) {
                    target.ChangeProp(templateName, text);
                    change.records.emplace_back(templateName, tmpl, PropChange::kValueChanged);
                }
            }
        }
    }
    Finish(change, command);
}

void CCSPort::ConvertImpedanceTextsToValues(BrevixCommand* command)
{
    if (!command && !BRV_ASSERT_TEXT(kSource, m_editing, "cmd")) return;
    const std::pair<const wchar_t*, int> parts[] = {
        {L"rz", Units::kOhm}, {L"iz", Units::kOhm}, {L"ry", Units::kSiemens}, {L"iy", Units::kSiemens}};
    // Replaces plain text properties by value properties with the same text and an explicit
    // default unit. One that is already a value property is skipped, so a repeated call changes
    // nothing more.
    for (const auto& [name, units] : parts) {
        const Property* p = FindProperty(AString(name));
        if (!p || dynamic_cast<const ValueProp*>(p)) continue;
        // Copied before the deletion: DeleteProperty reads through FindProperty, which may refill
        // the scratch list that p points into.
        const AString text = p->GetText();
        DeleteProperty(AString(name), command);
        if (!command) {
            // The text property is hidden in the edit copy with its deletion pending; the
            // value property takes its place there.
            auto prop = std::make_unique<ValueProp>(AString(name), text, units);
            prop->SetPropFlag(kFlagChanged);
            // Added directly, because AddProperty would refuse the name: the hidden text property
            // still counts as existing.
            Property* added = m_editCopy.Add(std::move(prop));
            m_pending.emplace_back(AString(name), added, PropChange::kAdded);
            continue;
        }
        Change change;
        // The deletion has already been applied to the component, so the fresh copy fetched here
        // no longer holds the name and AddProperty accepts it.
        if (!Begin(change, command)) return;
        AddProperty(change, std::make_unique<ValueProp>(AString(name), text, units));
        Finish(change, command);
    }
}

void CCSPort::UpdateSymbol(BrevixCommand* command)
{
    // Works out the name of the symbol that fits the port, looks it up in the component library
    // and swaps the definition. Two sources whose first has polarity 2, with RefNode n1, give
    // port_isourcen_ref.
    if (!m_component || !m_design) return;
    AString wanted;
    if (GetPortSymbolFlag() != 0) {
        const int n = GetSourceCount();
        if (n == 0) {
            wanted = AString(L"port_term");
        } else {
            CCSSourceMgr* sources = m_design->GetSourceMgr();
            const CCSSource* first = nullptr;
            if (sources) {
                // The source numbered 1 decides the symbol for all of the port's sources, so the
                // numbering has to be compact by now. If its name is not known to the source
                // manager the symbol stays as it is.
                auto it = sources->FindSource(GetSourceName(1));
                if (it != sources->GetSources().end()) first = *it;
            }
            if (!BRV_ASSERT_TEXT(kSource, first, "pSrc")) return;
            // Polarity 2 selects the current source symbols, anything else the voltage source
            // ones. BuildNetlistTemplate uses the same test to choose its shunt form.
            const bool current = first->GetPolarity() == 2;
            wanted = AString(n == 1 ? (current ? L"port_isource" : L"port_vsource")
                                    : (current ? L"port_isourcen" : L"port_vsourcen"));
        }
        // Only a reference node other than ground needs the symbol variant with a reference pin;
        // empty and 0 do not.
        const Property* ref = FindProperty(AString(L"RefNode"));
        if (ref && !ref->GetText().IsEmpty() && ref->GetText() != AString(L"0")) wanted += AString(L"_ref");
    } else {
        wanted = AString(kDefaultSymbol);
    }
    const ICircuitMgr* library = m_design->GetComponentLibrary();
    const IComponentDef* def = library ? library->FindDefinition(wanted) : nullptr;
    // The name is compared again, so a definition found under another name is not put on the
    // component.
    if (!def || !def->GetDefName().EqualsNoCase(wanted)) return;
    ICircuit* circuit = m_design->GetICircuit();
    // Without a circuit or a schematic there is nothing to change the symbol on.
    if (!BRV_ASSERT_TEXT(kSource, circuit, "ic")) return;
    ISchematic* schematic = circuit->GetSchematic();
    if (!BRV_ASSERT_TEXT(kSource, schematic, "isch")) return;
    // Read before SetDefinition replaces it; the schematic is told the old definition after the
    // change. A component that had none is reported with the default port symbol.
    const IComponentDef* previous = m_component->GetDefinition();
    if (!m_component->SetDefinition(def, command)) return;
    if (!previous && library) previous = library->FindDefinition(AString(kDefaultSymbol));
    schematic->OnComponentDefinitionChanged(command, m_component, previous);
}

IButtonPropClient* CCSPort::OnClickButton(ButtonProp*)
{
    // The design is given this port to edit; without a design the click has no effect.
    if (m_design) m_design->EditPortItem(this);
    return nullptr;
}

AString CCSPort::GetButtonText(const ButtonProp*) const
{
    return AString(L"Edit");
}

// Product port --------------------------------------------------------------------------

namespace {

// Common tail of the port's resistor lines: the load pull parameters, or else RZ and IZ with 50
// and 0 as fallbacks, the same defaults GetDisplayText shows. The trailing space is needed because
// the noise part is appended directly behind it.
const wchar_t* const kLoadPullParameters =
    L"?LoadPull(?IsRealImag(gamma_real=ZReal gamma_imag=ZImag):(gamma_mag=ZRho gamma_ang=ZAng) "
    L"tuner_freqs=[@(TunerFreqs)] ?ref_real(ref_real=@ref_real) ?ref_imag(ref_imag=@ref_imag) ?rdef(rdef=@rdef) "
    L"?xdef(xdef=@xdef) ?rdc(rdc=@rdc) ?z_freqs(z_freqs=[@(z_freqs)] z_real=[@(z_real)] z_imag=[@(z_imag)])):"
    L"(?RZ(RZ=@rz):(RZ=50) ?IZ(IZ=@iz):(IZ=0)) ";

// Whether a source's model keyword is the product's I/Q kind ("?ssiq", a first letter of
// v, i or p).
bool IsIQKeyword(const AString& primitive)
{
    // Case is ignored: VSSIQ matches, while ssiq alone fails on its length.
    const AString k = primitive.Lower();
    return k.size() == 5 && (k[0] == L'v' || k[0] == L'i' || k[0] == L'p') && k.Mid(1) == AString(L"ssiq");
}

}  // namespace

AString COrvelSimPort::GetPortTemplateNoSource()
{
    // The resistor between %0 and the reference node, or %1 if no RefNode is set. The line must
    // keep starting with "R@InterfacePort ", by which TemplateWithNoisePart recognizes the port's
    // own templates.
    return AString(L"R@InterfacePort %0 ?RefNode(@RefNode):( %1 ) PORTNUM=@pnum ") + kLoadPullParameters;
}

AString COrvelSimPort::GetPortStatementTemplate()
{
    // Closing line of the port's templates; with sources, BuildNetlistTemplate appends the NSRC
    // parameter to it.
    return AString(L".PORT %0 ?RefNode(@RefNode):( %1 ) @pnum R@InterfacePort");
}

AString COrvelSimPort::GetPortTemplateSeriesSources()
{
    // The resistor ends at the internal node %_0, from which the sources continue in series to the
    // reference.
    return AString(L"R@InterfacePort %0 %_0 PORTNUM=@pnum ") + kLoadPullParameters;
}

AString COrvelSimPort::GetLastSeriesSourceFormat()
{
    // Passed through Format, so a doubled percent sign leaves a single one for the netlist. V,
    // source2, 1 and sourcevalue2 give "V@source2 %_1 ?RefNode(@RefNode):( %1 ) @sourcevalue2".
    return AString(L"%s@%s %%_%d ?RefNode(@RefNode):( %%1 ) @%s \n");
}

AString COrvelSimPort::GetSeriesSourceFormat()
{
    // A source between two internal nodes: V, source1, 0, 1 and sourcevalue1 give "V@source1 %_0
    // %_1 @sourcevalue1".
    return AString(L"%s@%s %%_%d %%_%d @%s \n");
}

AString COrvelSimPort::GetPortTemplateShuntSources()
{
    // The resistor lies between %0 and node 0, and so do the sources written with
    // GetShuntSourceFormat, which puts them in parallel.
    return AString(L"R@InterfacePort %0 0 PORTNUM=@pnum ") + kLoadPullParameters;
}

AString COrvelSimPort::GetShuntSourceFormat()
{
    return AString(L"%s@%s %%0 0 @%s \n");
}

AString COrvelSimPort::GetSourceKeyFormat()
{
    // Must give the same names as SourceKey: the template is written with that one and searched
    // with this one.
    return AString(L"source%d");
}

AString COrvelSimPort::GetSourceValueKeyFormat()
{
    return AString(L"sourcevalue%d");
}

AString COrvelSimPort::GetNoiseDataKey()
{
    return AString(L"noisedata");
}

AString COrvelSimPort::GetNoiseFileKey()
{
    return AString(L"noisefile");
}

AString COrvelSimPort::GetNoSourcePortTemplate()
{
    // Equals what BuildNetlistTemplate produces for a port without sources and with noise off.
    return GetPortTemplateNoSource() + AString(L"\n") + GetPortStatementTemplate();
}

bool COrvelSimPort::IsNoiseEnabled() const
{
    // Only the number 1 turns noise on; a missing property or another text means off.
    const Property* p = FindProperty(AString(L"noise"));
    int n = 0;
    return p && p->GetText().IsNumber(n, 10) && n == 1;
}

void COrvelSimPort::SetNoiseEnabled(bool on, BrevixCommand* command)
{
    const AString name(L"noise");
    // Turning noise off on a port that has no switch adds nothing, since a missing switch already
    // means off.
    if (FindProperty(name))
        ChangeProperty(name, AString(on ? L"1" : L"0"), command);
    else if (on)
        AddTextProperty(name, AString(L"1"), command);
}

AString COrvelSimPort::GetNoiseTemperatureText() const
{
    // The temperature as the user entered it, not the converted one of the netlist statement.
    const Property* p = FindProperty(AString(L"noisetemporig"));
    return p ? p->GetText() : AString();
}

AString COrvelSimPort::StatementNoiseTemperature(const AString& entered)
{
    // Converts an entered temperature to the plain Celsius number of the statement; a bare number
    // is kelvin. 300 gives 26.85. The 15 digits cut off the rounding remainder that the
    // subtraction leaves in a double.
    FloatValue value(entered, Units::kNoUnit);
    const double kelvin = value.GetValue();
    FloatValue stored(Units::ConvertFromSI(kelvin, Units::kCelsius), Units::kNoUnit);
    return stored.GetValueText(AString(L"%.15g"), false);
}

AString COrvelSimPort::CheckNoiseSwitchText(const AString& text)
{
    // The comparison is exact, so 01 or a 1 with a space is refused too.
    if (text == AString(L"0") || text == AString(L"1")) return AString();
    return AString(L"the noise switch is 0 (off) or 1 (on), not '") + ShownText(text) + L"'";
}

AString COrvelSimPort::TemplateWithNoisePart(const AString& text, bool on, bool table)
{
    const AString part(L"noise=@noise noisetemp=@noisetemp ");
    const size_t end = text.find(L'\n');
    // Only the port's own templates: a first line that is the port's resistor, ended by a
    // line of its own.
    if (end == AString::npos || text.find(AString(L"R@InterfacePort ")) != 0) return text;
    // The text from an earlier noise part up to the line end is replaced, so applying the function
    // twice gives the same result, and turning noise off also drops the table word. Without such a
    // part in the first line, the new one goes to the end of that line.
    size_t at = text.find(part);
    if (at == AString::npos || at > end) at = end;
    AString noise;
    // The word noisedata is added for either kind of table, whether it comes from noisedata or
    // noisefile.
    if (on) noise = part + (table ? GetNoiseDataKey() : AString());
    return AString(text.substr(0, at)) + noise + AString(text.substr(end));
}

namespace {

const wchar_t* const kNoiseSwitch = L"noise";
const wchar_t* const kNoiseTemp = L"noisetemp";
const wchar_t* const kNoiseTempEntered = L"noisetemporig";

bool NamesOne(const AString& name, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* n : names)
        if (name.EqualsNoCase(AString(n))) return true;
    return false;
}

// An entered temperature that is a plain number (kelvin) or names its unit.
bool IsPlainNumber(const AString& text)
{
    const AString t = text.Trimmed();
    if (t.IsEmpty()) return false;
    wchar_t* end = nullptr;
    // The conversion stops at the first character it cannot use: nothing is left over for 25, but
    // "cel" is for 25cel.
    std::wcstod(t.c_str(), &end);
    return end && *end == L'\0';
}

}  // namespace

// Completes a set of changes to a port's properties so that both noise temperatures and the
// netlist template stay in step. Follow-up changes are appended to the caller's vector and the
// list itself is not modified. If both temperatures were changed, the entered one wins.
void COrvelSimPort::FollowNoiseChanges(const PropList& list, std::vector<PropChange>& changes)
{
    bool entered = false, statement = false, any = false;
    for (const PropChange& c : changes) {
        entered = entered || c.name.EqualsNoCase(AString(kNoiseTempEntered));
        statement = statement || c.name.EqualsNoCase(AString(kNoiseTemp));
        any = any || NamesOne(c.name, {kNoiseSwitch, kNoiseTemp, kNoiseTempEntered, L"noisedata", L"noisefile"});
    }
    if (!any) return;
    // The properties as they will be after the changes; the steps below decide by this list and
    // not by the present one.
    PropList after = list.WithChanges(changes);
    // Each change made is one more change of the list, made on `after` too.
    const auto set = [&](const AString& name, const AString& text) {
        if (const Property* p = after.Find(name)) {
            // A text that is already right adds no change.
            if (p->GetText() == text) return;
            std::unique_ptr<Property> changed(p->Clone());
            changed->SetText(text);
            changed->SetPropFlag(kFlagChanged);
            changes.emplace_back(p->PropertyName(), changed.get(), PropChange::kValueChanged);
        } else {
            TextProp added(name, text);
            added.SetPropFlag(kFlagChanged);
            changes.emplace_back(name, &added, PropChange::kAdded);
        }
        // Rebuilt after each follow-up so that the next step sees it. Pointers previously taken
        // from this list must not be used after a call.
        after = list.WithChanges(changes);
    };
    const auto remove = [&](const AString& name) {
        if (!after.Find(name)) return;
        changes.emplace_back(name, nullptr, PropChange::kDeleted);
        after = list.WithChanges(changes);
    };
    const AString temp(kNoiseTemp), orig(kNoiseTempEntered);
    if (entered) {
        // The temperature as entered is the setting; the statement's is made from it.
        if (const Property* given = after.Find(orig))
            set(temp, StatementNoiseTemperature(given->GetText()));
        else
            remove(temp);
    } else if (statement) {
        // The statement's temperature given alone is degrees Celsius unless it names its
        // unit: that is the setting as entered.
        if (const Property* given = after.Find(temp)) {
            // Copied first, because the first set replaces the list that given points into. 27 is
            // stored as the entered 27cel, from which the statement's number is made again; a text
            // that names its unit is kept as it is.
            const AString text = given->GetText().Trimmed();
            set(orig, IsPlainNumber(text) ? text + AString(L"cel") : text);
            set(temp, StatementNoiseTemperature(after.Find(orig)->GetText()));
        } else {
            remove(orig);
        }
    }
    const Property* on = after.Find(AString(kNoiseSwitch));
    int n = 0;
    const bool enabled = on && on->GetText().IsNumber(n, 10) && n == 1;
    // Noise switched on without any temperature gets the default, in both the entered and the
    // statement form, since the template refers to noisetemp.
    if (enabled && !after.Find(orig) && !after.Find(temp)) {
        set(orig, GetDefaultNoiseTemperature());
        set(temp, StatementNoiseTemperature(GetDefaultNoiseTemperature()));
    }
    const bool table = after.Find(GetNoiseDataKey()) || after.Find(GetNoiseFileKey());
    if (const Property* t = after.Find(GetTemplatePropertyName())) {
        // Comes last, when switch and table are settled. A template that is not the port's own
        // form comes back unchanged and adds no change.
        const AString text = TemplateWithNoisePart(t->GetText(), enabled, table);
        if (text != t->GetText()) set(t->PropertyName(), text);
    }
}

void COrvelSimPort::SetNoiseTemperature(const AString& text, BrevixCommand* command)
{
    // Keeps the pair together: for an entered 300, noisetemp becomes 26.85 for the statement and
    // noisetemporig keeps 300 for display.
    const AString number = StatementNoiseTemperature(text);
    const AString temp(L"noisetemp"), orig(L"noisetemporig");
    if (FindProperty(temp) && FindProperty(orig)) {
        ChangeProperty(temp, number, command);
        ChangeProperty(orig, text, command);
    } else {
        AddTextProperty(temp, number, command);
        AddTextProperty(orig, text, command);
    }
}

bool COrvelSimPort::HasNoiseData() const
{
    return FindProperty(GetNoiseDataKey()) || FindProperty(GetNoiseFileKey());
}

void COrvelSimPort::CopyNoiseDataTo(PropList& list) const
{
    // At most one of the two is copied: the table held in the port goes before the reference to a
    // file.
    if (const Property* data = FindProperty(GetNoiseDataKey()))
        list.AddText(GetNoiseDataKey(), data->GetText());
    else if (const Property* file = FindProperty(GetNoiseFileKey()))
        list.AddText(GetNoiseFileKey(), file->GetText());
}

void COrvelSimPort::ApplyNoiseProperty(const PropList& list, const AString& name, BrevixCommand* command)
{
    // The given list is taken as the full state of this property: if the name is missing there, it
    // is deleted from the port.
    const Property* given = list.Find(name);
    const bool present = FindProperty(name) != nullptr;
    if (given)
        SetOrAddText(name, given->GetText(), command);
    else if (present)
        DeleteProperty(name, command);
}

void COrvelSimPort::CopyNoiseDataFrom(const PropList& list, BrevixCommand* command)
{
    // Both names are applied, so a list holding just noisefile also removes a noisedata the port
    // had.
    ApplyNoiseProperty(list, GetNoiseDataKey(), command);
    ApplyNoiseProperty(list, GetNoiseFileKey(), command);
}

void COrvelSimPort::SetSourceName(int i, const AString& name, BrevixCommand* command)
{
    if (i <= 0) return;
    SetOrAddText(SourceKey(i), name, command);
    // The value entry has its own name as text: source 2 gets sourcevalue2 = "sourcevalue2". NSRC
    // is not updated here; ApplySettings does that after adding a source.
    SetOrAddText(SourceValueKey(i), SourceValueKey(i), command, {kFlagSourceA, kFlagSourceB});
}

void COrvelSimPort::RemoveSource(int i, BrevixCommand* command)
{
    // Name and value entry go together, so that no sourcevalue is left without its source.
    DeleteProperty(SourceKey(i), command);
    DeleteProperty(SourceValueKey(i), command);
    CompactSources(command);
}

void COrvelSimPort::CompactSources(BrevixCommand* command)
{
    // Same aim as the plain port's compaction, for pairs of entries. With source1 = A and source4
    // = B, n is 2: the entries numbered 4 are deleted, source2 becomes B with its value entry, and
    // NSRC is set to 2.
    const int n = GetSourceCount();
    bool complete = true;
    for (int i = 1; i <= n && complete; ++i) complete = !GetSourceName(i).IsEmpty();
    if (complete) return;
    std::vector<AString> names;
    for (int i = 1; static_cast<int>(names.size()) < n && i <= 2 * n + 1000; ++i) {
        const AString name = GetSourceName(i);
        // The names are all read before anything is deleted or overwritten; otherwise those beyond
        // n would be lost.
        if (!name.IsEmpty()) names.push_back(name);
    }
    // Stored ports may have more than one gap: every entry past the n kept ones goes.
    for (const AString& key : PropertyNamesPast(n)) DeleteProperty(key, command);
    for (size_t j = 0; j < names.size(); ++j) {
        const int k = static_cast<int>(j) + 1;
        SetOrAddText(SourceKey(k), names[j], command);
        SetOrAddText(SourceValueKey(k), SourceValueKey(k), command, {kFlagSourceA, kFlagSourceB});
    }
    SetNoiseSourceCount(n, command);
}

void COrvelSimPort::SetNoiseSourceCount(int count, BrevixCommand* command)
{
    // The template of a port with sources refers to this property as @NSRC.
    SetOrAddText(AString(L"NSRC"), AString::Format(L"%d", count), command, {kFlagSourceA, kFlagSourceB});
}

std::vector<AString> COrvelSimPort::PropertyNamesPast(int n) const
{
    // Lists source and sourcevalue entries numbered above n, empty ones included. The names are
    // returned as copies, so the caller can delete by them without disturbing a walk through the
    // list.
    PropList fresh;
    const PropList* list = &GetEditCopy();
    if (!IsEditing()) {
        if (GetComponent()) GetComponent()->GetProps().GetAllProps(fresh);
        list = &fresh;
    }
    std::vector<AString> names;
    for (const auto& p : *list) {
        AString base;
        long number = 0;
        if (IsHidden(p.get()) || !i18n::ParseName(p->PropertyName(), base, number) || number <= n) continue;
        if (base.EqualsNoCase(AString(L"source")) || base.EqualsNoCase(AString(L"sourcevalue")))
            names.push_back(p->PropertyName());
    }
    return names;
}

std::vector<AString> COrvelSimPort::AttachedSourceNames() const
{
    std::vector<AString> names;
    // Assumes numbering without gaps: the count serves as the highest number, so a gap would give
    // an empty name and leave out the last source.
    const int n = GetSourceCount();
    for (int i = 1; i <= n; ++i) names.push_back(GetSourceName(i));
    return names;
}

bool COrvelSimPort::TemplateHoldsSourceKey(const AString& text, int number)
{
    // Looks for the key as a complete word: source1 is not found in source12, because the
    // character after the match continues the name. The search then goes on behind that place.
    const AString key = AString::Format(GetSourceKeyFormat().c_str(), number);
    for (size_t at = text.find(key); at != AString::npos; at = text.find(key, at + 1)) {
        const size_t end = at + key.size();
        if (end >= text.size() || !(std::iswalnum(text[end]) || text[end] == L'_')) return true;
    }
    return false;
}

bool COrvelSimPort::HasSourceChoiceTemplate() const
{
    // True for a template that drives only some of the attached sources, with NSRC giving their
    // number. With three sources, a template holding @source1 and @source3 and an NSRC of 2
    // qualifies; one that drives all three does not.
    const int n = GetSourceCount();
    // Each read refills the port's scratch copy: the texts are taken one by one.
    const Property* stored = FindProperty(GetTemplatePropertyName());
    const AString text = stored ? stored->GetText() : AString();
    const Property* count = FindProperty(AString(L"NSRC"));
    const AString countText = count ? count->GetText() : AString();
    // By now the scratch list may have been refilled, so stored is only tested for null and its
    // text is not read again.
    if (n == 0 || !stored || !count) return false;
    // Every "@source<digits>" of the template must name an attached source.
    int keys = 0;
    const AString marker(L"@source");
    for (size_t at = text.find(marker); at != AString::npos; at = text.find(marker, at + 1)) {
        // Digits stop being taken once the number reaches 100000, which prevents overflow; such a
        // number exceeds the source count and is refused below.
        size_t end = at + marker.size();
        int number = 0;
        while (end < text.size() && std::iswdigit(text[end]) && number < 100000) number = number * 10 + (text[end++] - L'0');
        if (end == at + marker.size()) continue;  // "@sourcevalue..."
        if (number < 1 || number > n) return false;
        ++keys;
    }
    int driven = 0;
    for (int i = 1; i <= n; ++i) driven += TemplateHoldsSourceKey(text, i) ? 1 : 0;
    int nsrc = -1;
    // Comparing keys with driven rejects a template that names a source twice: two uses of
    // @source1 give 2 keys but 1 driven source.
    return keys == driven && driven < n && countText.Trimmed().IsNumber(nsrc, 10) && nsrc == driven;
}

void COrvelSimPort::UpdateNetlistTemplate(BrevixCommand* command)
{
    // Rebuilds the whole template from the present properties. Without a command it is held back
    // as the pending template.
    AString text;
    BuildNetlistTemplate(text);
    SetNetlistTemplate(GetTemplatePropertyName(), text, command);
}

void COrvelSimPort::BuildNetlistTemplate(AString& out) const
{
    AString noise;
    if (IsNoiseEnabled()) {
        // Must stay equal to the part TemplateWithNoisePart searches for, or a later noise change
        // would add a second one instead of replacing this.
        noise = AString(L"noise=@noise noisetemp=@noisetemp ");
        if (HasNoiseData()) noise += GetNoiseDataKey();
    }
    const int n = GetSourceCount();
    if (n > 0) {
        bool shunt = false;
        AString letter;
        CCSSourceMgr* sources = GetDesign() ? GetDesign()->GetSourceMgr() : nullptr;
        if (sources) {
            auto it = sources->FindSource(GetSourceName(1));
            if (it != sources->GetSources().end()) {
                // The first source sets form and element letter for all: polarity 2 gives shunt
                // sources with I, an I/Q keyword series sources with A, others series sources with
                // V.
                shunt = (*it)->GetPolarity() == 2;
                letter = AString(shunt ? L"I" : IsIQKeyword((*it)->GetPrimitive()) ? L"A" : L"V");
            }
        }
        out = (shunt ? GetPortTemplateShuntSources() : GetPortTemplateSeriesSources()) + noise + AString(L"\n");
        // In series, source i lies between %_(i-1) and %_i, and the last one ends at the
        // reference. Three sources use %_0 to %_1, %_1 to %_2, and %_2 to the reference; a single
        // one goes from %_0 straight to it.
        for (int i = 1; i <= n; ++i) {
            const AString key = SourceKey(i), value = SourceValueKey(i);
            if (shunt)
                out += AString::Format(GetShuntSourceFormat().c_str(), letter, key, value);
            else if (i == n)
                out += AString::Format(GetLastSeriesSourceFormat().c_str(), letter, key, i - 1, value);
            else
                out += AString::Format(GetSeriesSourceFormat().c_str(), letter, key, i - 1, i, value);
        }
        out += GetPortStatementTemplate() + AString(L" NSRC=@NSRC");
    }
    // Without sources the plain template is written only into an empty text, so a caller passes an
    // empty one to get a new template.
    if (out.IsEmpty())
        out = GetPortTemplateNoSource() + noise + AString(L"\n") + GetPortStatementTemplate();
}

bool COrvelSimPort::MatchesSettings(double r, double x, const std::vector<AString>& sourceNames) const
{
    double pr = 0, px = 0;
    // A port without an impedance is compared as 0 + j0, not as the 50 ohm shown by
    // GetDisplayText. The comparison is exact, with no tolerance.
    if (!GetImpedance(pr, px)) pr = px = 0;
    if (pr != r || px != x) return false;
    const std::vector<AString> attached = AttachedSourceNames();
    // Every requested source must be attached, in any order and ignoring case; further attached
    // sources do not prevent a match.
    for (const AString& name : sourceNames) {
        const bool found = std::any_of(attached.begin(), attached.end(),
                                       [&](const AString& a) { return a.EqualsNoCase(name); });
        if (!found) return false;
    }
    return true;
}

void COrvelSimPort::ApplySettings(double r, double x, const std::vector<AString>& sourceNames)
{
    // No command is passed on, so the port must be in editing, as a clone is. With A attached and
    // a and B requested, a is skipped, B becomes source2 and NSRC becomes 2.
    SetImpedance(Value(r, Units::kOhm), Value(x, Units::kOhm), nullptr);
    // New sources follow the attached ones, so the numbering stays 1 .. NSRC.
    for (const AString& name : sourceNames) {
        // Read again for each name, so that a source just added is counted and a name given twice
        // is attached once.
        const std::vector<AString> attached = AttachedSourceNames();
        if (std::any_of(attached.begin(), attached.end(), [&](const AString& a) { return a.EqualsNoCase(name); }))
            continue;
        const int number = static_cast<int>(attached.size()) + 1;
        SetSourceName(number, name, nullptr);
        SetNoiseSourceCount(number, nullptr);
    }
    // Comes last because the template is composed from the sources set above.
    UpdateNetlistTemplate(nullptr);
}

CCSPort* COrvelSimPort::Clone() const
{
    // Null for a design of another type, which callers have to expect. Otherwise the caller owns
    // the new port, which edits its own copy of the committed properties.
    if (!dynamic_cast<COrvelSimDesign*>(GetDesign())) return nullptr;
    auto* copy = new COrvelSimPort(GetComponent(), GetDesign());
    copy->StartEditing();
    return copy;
}
