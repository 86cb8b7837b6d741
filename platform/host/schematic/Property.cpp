/*
 * Holds the named properties of a list and changes, copies, writes and reads them. Edits pass
 * through ChangeAllProps: the rules, if set, complete the changes, ApplyChange carries them out
 * one by one, and a command, if given, receives a record for undo. Add keeps names unique
 * regardless of case by putting a new property in the place of the old one. Pointers to a property
 * therefore last only until it is replaced or removed. WriteToBlock and ReadFromBlock form a pair:
 * what the writer leaves out must be what the reader assumes.
 */
#include "platform/host/schematic/Property.h"
#include "platform/host/schematic/PropClientFactory.h"

#include "platform/host/core/Command.h"

#include <utility>

namespace {

// The order is shared with the indexes in KindName and the table in KindFromName, so all three
// change together. The words are written into blocks, and renaming one makes blocks already
// written unreadable.
const wchar_t* const kKindNames[] = {L"Text", L"Value", L"Variable", L"Button"};

const wchar_t* KindName(int kind)
{
    switch (kind) {
    case Property::kValue: return kKindNames[1];
    case Property::kVariable: return kKindNames[2];
    case Property::kButton: return kKindNames[3];
    // A kind outside the known ones is written as Text.
    default: return kKindNames[0];
    }
}

bool KindFromName(const AString& name, int& kind)
{
    static const int kinds[] = {Property::kText, Property::kValue, Property::kVariable, Property::kButton};
    for (int i = 0; i < 4; ++i) {
        if (name.EqualsNoCase(kKindNames[i])) {
            kind = kinds[i];
            return true;
        }
    }
    // On an unknown name the caller's kind is left as it was.
    return false;
}

}  // namespace

void Property::SetPropFlag(int bit, bool on)
{
    // Shifting a 32-bit value by a negative count or by 32 or more is undefined, so such bits are
    // ignored.
    if (bit < 0 || bit >= 32) return;
    if (on)
        m_flags |= (1u << bit);
    else
        m_flags &= ~(1u << bit);
}

ValueProp::ValueProp(const AString& name, const AString& text, int defaultUnits, int kind)
    : Property(name, kind, text), m_value(defaultUnits)
{
    // An empty text sets no value; the property then holds only its default units.
    if (!text.IsEmpty()) m_value.SetValueText(text, defaultUnits);
}

// The variable is copied as an object of its own, so editing it on a clone does not reach the
// original.
ValueProp::ValueProp(const ValueProp& other)
    : Property(other), m_value(other.m_value),
      m_opti(other.m_opti ? std::make_unique<OptiVariable>(*other.m_opti) : nullptr)
{
}

void ValueProp::SetText(const AString& text)
{
    Property::SetText(text);
    const int units = m_value.GetDefaultUnits();
    // Starting from a fresh value keeps anything of the old text from surviving, above all when
    // the new text is empty and nothing is parsed.
    m_value = Value(units);
    if (!text.IsEmpty()) m_value.SetValueText(text, units);
    // The existing variable is updated, not replaced, so pointers from GetOptiVariableForEdit stay
    // good across a change of text.
    if (m_opti) m_opti->SetValue(m_value);
}

const ValueBase* ValueProp::GetValueObject() const { return m_value.IsValid() ? m_value.GetValueBase() : nullptr; }

OptiVariable* ValueProp::GetOptiVariableForEdit()
{
    // Made on first request with the name and value of that moment. The property keeps ownership,
    // and later calls return the same object.
    if (!m_opti) m_opti = std::make_unique<OptiVariable>(GetName(), m_value);
    return m_opti.get();
}

// The base is built before m_client, so the client's text is read while the parameter still holds
// it; only then is it moved.
ButtonProp::ButtonProp(const AString& name, std::unique_ptr<IButtonPropClient> client)
    : Property(name, kButton, client ? client->GetText() : AString()), m_client(std::move(client))
{
}

ButtonProp::ButtonProp(const ButtonProp& other)
    : Property(other), m_client(other.m_client ? other.m_client->Clone() : nullptr), m_extraText(other.m_extraText)
{
}

void ButtonProp::ResetButtonText()
{
    // The base SetText is called on purpose: the override would send the button's caption on to
    // the client as its text.
    if (m_client) Property::SetText(m_client->GetButtonText(this));
}

void ButtonProp::SetText(const AString& text)
{
    Property::SetText(text);
    if (m_client) m_client->SetText(text);
}

// One of the two texts has to win: with takeText the property takes the client's, otherwise the
// client is given the property's. Without a client the property keeps its text.
void ButtonProp::SetIButtonPropClient(std::unique_ptr<IButtonPropClient> client, bool takeText)
{
    m_client = std::move(client);
    if (!m_client) return;
    if (takeText)
        Property::SetText(m_client->GetText());
    else
        m_client->SetText(GetText());
}

namespace {

// The instance properties of `list` become copies of those of `from` (the definition
// properties stay).
void AssignProps(PropList& list, const PropList& from)
{
    // Clearing first removes properties that `from` lacks, and it lets GetAllProps copy into an
    // empty list without comparing names.
    list.Clear();
    from.GetAllProps(list);
}

// The undo record of one ChangeAllProps call: the instance properties before and after it.
class PropListDeltaState : public BrevixDeltaState {
public:
    // The list is copied here as the state to redo, so the record has to be made after the changes
    // were applied. It refers to the list itself, which must outlive it.
    PropListDeltaState(PropList& list, PropList before) : m_list(list), m_before(std::move(before))
    {
        list.GetAllProps(m_after);
    }
    bool UndoIt() override
    {
        // Answers false and leaves the list alone when the change is not in place; RedoIt has the
        // opposite condition.
        if (!IsStateChangeDone()) return false;
        BrevixDeltaState::UndoIt();
        AssignProps(m_list, m_before);
        return true;
    }
    bool RedoIt() override
    {
        if (IsStateChangeDone()) return false;
        BrevixDeltaState::RedoIt();
        AssignProps(m_list, m_after);
        return true;
    }

private:
    PropList& m_list;
    PropList m_before;
    PropList m_after;
};

}  // namespace

bool PropList::ChangeProp(const AString& name, const AString& text)
{
    // Changes the text directly, without asking the rules and without an undo record, and does not
    // add a property that is missing.
    Property* p = Find(name);
    if (!p) return false;
    p->SetText(text);
    return true;
}

AString PropList::CheckText(const AString& name, const AString& text) const
{
    // A property is found by its name: one without a name could be neither listed nor read
    // back.
    if (AString(name).Trim().IsEmpty()) return AString(L"A property needs a name");
    // An empty answer means the text is accepted. The kinds are asked first and the rules only if
    // the kinds had no objection, so the caller gets a single reason.
    AString why = m_kinds ? m_kinds->CheckPropText(*this, name, text) : AString();
    if (why.IsEmpty() && m_rules) why = m_rules->CheckPropText(*this, name, text);
    return why;
}

bool PropList::SetPropText(const AString& name, const AString& text, AString& error)
{
    error = CheckText(name, text);
    if (!error.IsEmpty()) return false;
    const Property* existing = Find(name);
    // The spelling of an existing name is kept: setting "width" on a property called "Width"
    // changes its text and leaves the name.
    const TextProp given(existing ? existing->PropertyName() : name, text);
    ChangeAllProps({PropChange(given.PropertyName(), &given, existing ? PropChange::kValueChanged : PropChange::kAdded)},
                   nullptr);
    return true;
}

void PropList::GetAllProps(PropList& out) const
{
    // Into an empty list the copies go as they are: the names of a list are unique already
    // (Add keeps them so), and a list of some hundred properties is copied often.
    if (out.m_props.empty()) {
        out.m_props.reserve(m_props.size());
        for (const auto& p : m_props) out.m_props.emplace_back(p->Clone());
        return;
    }
    // Into a filled list the copies go through Add, so they replace properties of the same name
    // and leave the others.
    for (const auto& p : m_props) out.Add(std::unique_ptr<Property>(p->Clone()));
}

void PropList::ApplyChange(const PropChange& c)
{
    // Deletion wins over the other flags, and deleting a name that is not there does nothing.
    if (c.flags & PropChange::kDeleted) {
        Remove(c.name);
        return;
    }
    if (!c.prop) return;
    // A change marked as added ignores a property of that name, so the new one replaces it whole,
    // kind included, and does not merely pass on its text.
    Property* existing = (c.flags & PropChange::kAdded) ? nullptr : Find(c.name);
    // A plain text for a property (the property editor hands its texts so) is the
    // property's new text: the property keeps its kind, unit, flags and button client.
    if (existing && c.prop->GetKind() == Property::kText) {
        std::unique_ptr<Property> changed(existing->Clone());
        changed->SetText(c.prop->GetText());
        // Flags are joined, so a plain text can set flags but not clear them: 1 joined with 4
        // gives 5, and joined with 0 stays 1.
        changed->SetFlags(existing->GetFlags() | c.prop->GetFlags());
        // Add puts the changed clone in place of the old property and destroys the old one, so
        // pointers to it end here.
        Add(std::move(changed));
        return;
    }
    Add(std::unique_ptr<Property>(c.prop->Clone()));
}

PropList PropList::WithChanges(const std::vector<PropChange>& changes) const
{
    // Works on a copy, so the list itself is unchanged.
    PropList after(*this);
    for (const PropChange& c : changes) after.ApplyChange(c);
    return after;
}

void PropList::ChangeAllProps(const std::vector<PropChange>& changes, BrevixCommand* command, int)
{
    PropList before;
    // The state before is copied only when there is a command to record it for.
    if (command) GetAllProps(before);
    std::vector<PropChange> completed;
    if (m_rules) {
        // The rules work on a copy, since the caller's changes are const.
        completed = changes;
        // A plain text that adds a property takes the kind its owner knows for the name (as
        // the list is with the changes: they may set what decides the kind).
        std::unique_ptr<PropList> after;
        for (PropChange& c : completed) {
            if ((c.flags & PropChange::kDeleted) || !c.prop || c.prop->GetKind() != Property::kText) continue;
            // The text of an existing property needs no kind from the rules: ApplyChange keeps the
            // one it has.
            if (!(c.flags & PropChange::kAdded) && Find(c.name)) continue;
            // Built at most once, and only if some text needs a kind. It uses the changes as
            // given, so the order in which texts get their kinds does not matter.
            if (!after) after = std::make_unique<PropList>(WithChanges(changes));
            // No answer from the rules leaves the change as a plain text.
            if (std::unique_ptr<Property> made = m_rules->MakeProp(*after, c.name, c.prop->GetText())) {
                made->SetFlags(made->GetFlags() | c.prop->GetFlags());
                c.prop = std::shared_ptr<const Property>(std::move(made));
            }
        }
        // Called when the kinds are settled but before anything is applied, so the rules can
        // compare the old list with the coming changes.
        m_rules->FollowChanges(*this, completed);
    }
    for (const PropChange& c : m_rules ? completed : changes) ApplyChange(c);
    // Comes last because the record copies the list as it now stands.
    if (command) command->AddDeltaState(new PropListDeltaState(*this, std::move(before)));
}

// The copy gets its own definition and properties; m_rules and m_kinds are not carried over from
// the other list.
PropList::PropList(const PropList& other)
    : m_definition(other.m_definition ? std::make_unique<PropList>(*other.m_definition) : nullptr)
{
    m_props.reserve(other.m_props.size());
    for (const auto& p : other.m_props) m_props.emplace_back(p->Clone());
}

PropList& PropList::operator=(const PropList& other)
{
    if (this != &other) {
        // The copy is finished before this list is touched, so an exception while cloning leaves
        // it as it was. The old contents go with the local copy.
        PropList copy(other);
        m_props.swap(copy.m_props);
        m_definition.swap(copy.m_definition);
    }
    return *this;
}

Property* PropList::Add(std::unique_ptr<Property> prop)
{
    if (!prop) return nullptr;
    for (auto& p : m_props) {
        // The new property takes the slot of the old one, so replacing does not change the order
        // of the list.
        if (p->PropertyName().EqualsNoCase(prop->PropertyName())) {
            p = std::move(prop);
            return p.get();
        }
    }
    m_props.push_back(std::move(prop));
    return m_props.back().get();
}

Property* PropList::AddText(const AString& name, const AString& text, uint32_t flags)
{
    auto p = std::make_unique<TextProp>(name, text);
    p->SetFlags(flags);
    return Add(std::move(p));
}

Property* PropList::AddValue(const AString& name, const AString& text, int defaultUnits, uint32_t flags)
{
    auto p = std::make_unique<ValueProp>(name, text, defaultUnits);
    p->SetFlags(flags);
    return Add(std::move(p));
}

Property* PropList::Find(const AString& name) const
{
    for (const auto& p : m_props) {
        const AString& n = p->PropertyName();
        // Comparing the lengths first passes over most other names before the slower comparison
        // that ignores case.
        if (n.size() == name.size() && n.EqualsNoCase(name)) return p.get();
    }
    return nullptr;
}

bool PropList::Remove(const AString& name)
{
    for (auto it = m_props.begin(); it != m_props.end(); ++it) {
        if ((*it)->PropertyName().EqualsNoCase(name)) {
            // The iterator is no longer valid after the erase, so the loop must end here. Names
            // are unique, so there is nothing more to look for.
            m_props.erase(it);
            return true;
        }
    }
    return false;
}

void PropList::WriteToBlock(io::CBlock& block) const
{
    for (const auto& p : m_props) {
        io::CBlock_func f(L"Prop");
        // Name, kind and text are positional, and the reader counts on this order. The named
        // values after them can come in any order.
        f << io::CBlock_value(p->PropertyName()) << io::CBlock_value(KindName(p->GetKind()))
          << io::CBlock_value(p->GetText());
        f << io::CBlock_named_value(L"Flags", io::CBlock_value(static_cast<unsigned int>(p->GetFlags())));
        if (auto* v = dynamic_cast<const ValueProp*>(p.get()); v && v->GetDefaultUnits() != Units::kNoUnit)
            f << io::CBlock_named_value(L"Units", io::CBlock_value(Units::GetUnitString(v->GetDefaultUnits())));
        // The variable's name is written only when it differs; the reader sets one only if it
        // finds this item.
        if (p->GetName() != p->PropertyName())
            f << io::CBlock_named_value(L"Variable", io::CBlock_value(p->GetName()));
        if (p->IsParameter()) f << io::CBlock_named_value(L"Parameter", io::CBlock_value(true));
        if (p->IsAssignment()) f << io::CBlock_named_value(L"Assignment", io::CBlock_value(true));
        // Only the kind of the client is stored. The reader hands the property's text to the
        // factory to build the client again.
        if (IButtonPropClient* c = p->GetButtonClient())
            f << io::CBlock_named_value(L"Client", io::CBlock_value(c->GetClientKind()));
        if (auto* b = dynamic_cast<const ButtonProp*>(p.get()); b && !b->GetExtraText().IsEmpty())
            f << io::CBlock_named_value(L"Extra", io::CBlock_value(b->GetExtraText()));
        if (p->GetDisplayStyle() != 0) f << io::CBlock_named_value(L"Style", io::CBlock_value(p->GetDisplayStyle()));
        block << std::move(f);
    }
}

bool PropList::ReadFromBlock(const io::CBlock& block, AString& error, const PropClientFactory* factory)
{
    const PropClientFactory plain;
    if (!factory) factory = &plain;
    // Everything is read into this list first, so a malformed item returns false with the current
    // properties unchanged.
    PropList read;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        // Other items in the block are passed over and are not errors.
        if (item->ItemKind() != io::CBlock_item::kFunc || !item->Name().EqualsNoCase(L"Prop")) continue;
        const auto& f = static_cast<const io::CBlock_func&>(*item);
        // A button without a Client item gets a file-name client through this default.
        AString name, kindName, text, units, varName, extra, client = L"FileName";
        unsigned int flags = 0;
        int style = 0;
        bool parameter = false, assignment = false;
        int kind = Property::kText;
        int positional = 0;
        bool ok = true;
        for (const auto& arg : f) {
            if (!arg.named) {
                // A fourth positional value has no target and makes the item malformed. A named
                // value that no branch knows is ignored.
                AString* target = positional == 0 ? &name : positional == 1 ? &kindName : positional == 2 ? &text : nullptr;
                ok = ok && target && arg.value.Query(*target);
                ++positional;
            } else if (arg.name.EqualsNoCase(L"Flags")) {
                ok = ok && arg.value.Query(flags);
            } else if (arg.name.EqualsNoCase(L"Units")) {
                ok = ok && arg.value.Query(units);
            } else if (arg.name.EqualsNoCase(L"Variable")) {
                ok = ok && arg.value.Query(varName);
            } else if (arg.name.EqualsNoCase(L"Parameter")) {
                ok = ok && arg.value.Query(parameter);
            } else if (arg.name.EqualsNoCase(L"Assignment")) {
                ok = ok && arg.value.Query(assignment);
            } else if (arg.name.EqualsNoCase(L"Client")) {
                ok = ok && arg.value.Query(client);
            } else if (arg.name.EqualsNoCase(L"Extra")) {
                ok = ok && arg.value.Query(extra);
            } else if (arg.name.EqualsNoCase(L"Style")) {
                ok = ok && arg.value.Query(style);
            }
        }
        // Name and kind are required, while the text may be missing and is then empty.
        ok = ok && positional >= 2 && !name.IsEmpty() && KindFromName(kindName, kind);
        int unitCode = Units::kNoUnit;
        if (ok && !units.IsEmpty()) {
            unitCode = Units::GetFullUnitType(units, Units::kAnyUnit);
            // A unit that is given but not recognised fails the read instead of being dropped.
            ok = unitCode != Units::kInvalidUnits;
        }
        // Reached only when the block names an empty client kind, since a missing one has the
        // default.
        if (ok && kind == Property::kButton && client.IsEmpty()) ok = false;
        if (!ok) {
            error = AString::Format(L"malformed property item %d ('%s')", static_cast<int>(read.Size()) + 1, name);
            return false;
        }
        std::unique_ptr<Property> p;
        if (kind == Property::kButton)
            p = std::make_unique<ButtonProp>(name, factory->CreateClient(client, text));
        else if (kind == Property::kValue || kind == Property::kVariable)
            p = std::make_unique<ValueProp>(name, text, unitCode, kind);
        else
            p = std::make_unique<TextProp>(name, text);
        if (auto* b = dynamic_cast<ButtonProp*>(p.get())) b->SetExtraText(extra);
        p->SetFlags(flags);
        p->SetDisplayStyle(style);
        p->SetParameter(parameter);
        p->SetAssignment(assignment);
        if (!varName.IsEmpty()) p->SetVariableName(varName);
        // If a name occurs twice, the later item replaces the earlier one in its place.
        read.Add(std::move(p));
    }
    // Only the properties are replaced; the definition, the kinds and the rules of this list stay.
    m_props = std::move(read.m_props);
    return true;
}
