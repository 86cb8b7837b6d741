/*
 * Keeps materials and their properties and moves them to and from blocks. A property is either
 * simple, a text parsed when its number is asked for, or valued, a number with a default. The
 * manager owns the materials in an ordered list and finds them through an index of case-folded
 * names that points into that list, so both have to change together. Items that the manager cannot
 * read from a block are kept and written back after the materials.
 */
#include "platform/host/materials/Material.h"

#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueKind.h"

#include <cmath>

namespace {

struct PropertyName {
    int id;
    const wchar_t* name;
};
// These names are also the keys in the written blocks. Renaming one makes properties stored under
// the old name unknown, and reading skips unknown names without a failure.
constexpr PropertyName kPropertyNames[] = {
    {CMatProperty::kRelPermittivity, L"permittivity"},
    {CMatProperty::kRelPermeability, L"permeability"},
    {CMatProperty::kBulkConductivity, L"conductivity"},
    {CMatProperty::kDielectricLossTangent, L"dielectric_loss_tangent"},
    {CMatProperty::kMagneticLossTangent, L"magnetic_loss_tangent"},
};

const AString kName(L"Name");
const AString kMaterial(L"Material");
const AString kValue(L"Value");
const AString kDefault(L"Default");

}  // namespace

// An id outside the table gives an empty name.
AString CMatProperty::IDtoName(int id)
{
    for (const PropertyName& p : kPropertyNames)
        if (p.id == id) return AString(p.name);
    return AString();
}

// Case is ignored, and a name outside the table gives kInvalidID, which callers must check for.
int CMatProperty::NameToID(const AString& name)
{
    for (const PropertyName& p : kPropertyNames)
        if (name.EqualsNoCase(AString(p.name))) return p.id;
    return kInvalidID;
}

// The text is taken as it is. SetPropertyText is the way in that checks it first.
CMatProperty CMatProperty::Simple(int id, const AString& text)
{
    CMatProperty p(id, true);
    p.m_text = text;
    return p;
}

CMatProperty CMatProperty::Valued(int id, double defaultValue)
{
    CMatProperty p(id, false);
    p.m_default = defaultValue;
    return p;
}

// Gives the parsed value of a simple property. A valued property or a text that does not parse
// returns false and leaves out untouched. The result need not be a constant, so GetMaterialData
// checks for that itself.
bool CMatProperty::GetData(Value& out) const
{
    if (!m_simple) return false;
    Value parsed(Units::kNoUnit);
    if (!parsed.SetValueText(m_text.Trimmed(), Units::kNoUnit)) return false;
    out = parsed;
    return true;
}

// A property with the same id is replaced, so a material has at most one of each.
void CMaterial::SetProperty(const CMatProperty& property)
{
    m_properties.insert_or_assign(property.GetID(), property);
}

// An empty result means that the text is a good unitless value; otherwise it is the message
// describing the fault.
AString CMaterial::CheckNumberText(const AString& text)
{
    const ValueKindFault fault = ReadValueOfKind(text, Units::kUnitless, Units::kNoUnit);
    return ValueKindFaultText(fault, text, Units::kUnitless, AString(L"material value"));
}

// A text that fails the check leaves the property as it was and puts the reason in error. On
// success error is empty.
bool CMaterial::SetPropertyText(int id, const AString& text, AString& error)
{
    error = CheckNumberText(text);
    if (!error.IsEmpty()) return false;
    SetProperty(CMatProperty::Simple(id, text));
    return true;
}

const CMatProperty* CMaterial::GetProperty(int id) const
{
    auto it = m_properties.find(id);
    return it == m_properties.end() ? nullptr : &it->second;
}

CMatProperty* CMaterial::GetProperty(int id)
{
    auto it = m_properties.find(id);
    return it == m_properties.end() ? nullptr : &it->second;
}

// A property counts only if it yields a plain number now. A missing one, a valued one not yet set,
// and a text that does not parse or is no constant all give false, with out unchanged.
bool CMaterial::GetMaterialData(int id, double& out) const
{
    const CMatProperty* p = GetProperty(id);
    if (!p) return false;
    if (!p->IsSimple()) {
        if (!p->HasValue()) return false;
        out = p->GetValue();
        return true;
    }
    Value data;
    if (!p->GetData(data) || !data.IsConstant()) return false;
    out = data.GetValue();
    return true;
}

// The default stands in only for a valued property without a value. A missing property or an
// unusable text still gives false.
bool CMaterial::GetMaterialDataOrDefault(int id, double& out) const
{
    const CMatProperty* p = GetProperty(id);
    if (p && !p->IsSimple() && !p->HasValue()) {
        out = p->GetDefault();
        return true;
    }
    return GetMaterialData(id, out);
}

// A simple property is written as name and text, a valued one as a function with its arguments.
// For example, a valued permittivity with default 1 and no value gets only Default, and with value
// 4.4 it gets both.
void CMaterial::WriteToBlock(io::CBlock& block) const
{
    io::CBlock own(kMaterial);
    own << io::CBlock_named_value(kName, io::CBlock_value(m_name));
    for (const auto& [id, p] : m_properties) {
        const AString name = CMatProperty::IDtoName(id);
        if (p.IsSimple()) {
            own << io::CBlock_named_value(name, io::CBlock_value(p.GetText()));
            continue;
        }
        io::CBlock_func f(name);
        if (p.HasValue()) f << io::CBlock_named_value(kValue, io::CBlock_value(p.GetValue()));
        // Written in every case, because ReadFromBlock rejects a function without a default.
        f << io::CBlock_named_value(kDefault, io::CBlock_value(p.GetDefault()));
        own << f;
    }
    block << own;
}

// Replaces all properties with those in the block. One bad entry makes the result false, but the
// remaining ones are still read. The material's name is not read here; the manager does that.
bool CMaterial::ReadFromBlock(const io::CBlock& block)
{
    bool ok = true;
    m_properties.clear();
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        const int id = CMatProperty::NameToID(item->Name());
        // Not a failure: the block also holds the material's own Name entry, which is no property.
        if (id == CMatProperty::kInvalidID) continue;
        if (item->ItemKind() == io::CBlock_item::kNamedValue) {
            const auto& v = static_cast<const io::CBlock_named_value&>(*item).Value();
            AString text;
            double number = 0.0;
            // Text is tried first. A bare number is accepted too and turned into text, so both
            // forms end up as simple properties.
            if (v.Query(text))
                SetProperty(CMatProperty::Simple(id, text));
            else if (v.Query(number))
                SetProperty(CMatProperty::Simple(id, Units::FormatDouble(number, AString())));
            else
                ok = false;
        } else if (item->ItemKind() == io::CBlock_item::kFunc) {
            const auto& f = static_cast<const io::CBlock_func&>(*item);
            double def = 0.0, value = 0.0;
            bool hasDefault = false, hasValue = false, bad = false;
            for (size_t i = 0; i < f.Size(); ++i) {
                const io::CBlock_func::Arg arg = f[i];
                if (arg.named && arg.name.EqualsNoCase(kDefault)) {
                    hasDefault = arg.value.Query(def);
                    bad = bad || !hasDefault;
                } else if (arg.named && arg.name.EqualsNoCase(kValue)) {
                    hasValue = arg.value.Query(value);
                    bad = bad || !hasValue;
                }
            }
            // The arguments may come in any order. Without a readable default, or with a value
            // that is not a number, the property is left out.
            if (bad || !hasDefault) {
                ok = false;
                continue;
            }
            CMatProperty p = CMatProperty::Valued(id, def);
            if (hasValue) p.SetValue(value);
            SetProperty(p);
        } else {
            ok = false;
        }
    }
    return ok;
}

const wchar_t* const CMaterialDefMgr::kBlockName = L"Materials";

CMaterialDefMgr::CMaterialDefMgr() = default;
CMaterialDefMgr::~CMaterialDefMgr() = default;

// The index holds names folded character by character, so lookups ignore case while the material
// keeps its name as given.
std::wstring CMaterialDefMgr::Key(const AString& name)
{
    std::wstring key(name);
    for (wchar_t& c : key) c = AString::FoldCase(c);
    return key;
}

CMaterial* CMaterialDefMgr::FindMaterial(const AString& name) const
{
    auto it = m_index.find(Key(name));
    return it == m_index.end() ? nullptr : it->second;
}

// Adds to the list without emptying it, in the order in which the materials are kept.
void CMaterialDefMgr::GetMaterialNames(std::vector<AString>& names) const
{
    names.reserve(names.size() + m_materials.size());
    for (const auto& m : m_materials) names.push_back(m->GetName());
}

bool CMaterialDefMgr::AddMaterial(const AString& name, const std::vector<std::pair<AString, double>>& properties)
{
    auto material = std::make_unique<CMaterial>(name);
    for (const auto& [propertyName, value] : properties) {
        const int id = CMatProperty::NameToID(propertyName);
        // One unknown property name or one infinite or NaN value rejects the whole material, and
        // nothing is added.
        if (id == CMatProperty::kInvalidID || !std::isfinite(value)) return false;
        material->SetProperty(CMatProperty::Simple(id, Units::FormatDouble(value, AString())));
    }
    return AddMaterial(std::move(material));
}

// Takes over the material, and one that is refused is destroyed on return. Refused are null, a
// blank name, and a name already taken in any case.
bool CMaterialDefMgr::AddMaterial(std::unique_ptr<CMaterial> material)
{
    if (!material || material->GetName().Trimmed().empty()) return false;
    std::wstring key = Key(material->GetName());
    if (m_index.count(key)) return false;
    // The index takes the plain pointer before ownership moves into the list. Moving the
    // unique_ptr does not move the material, so the pointer stays good.
    m_index.emplace(std::move(key), material.get());
    // The project's own materials before the temporary ones, those by their number.
    unsigned long long number = 0;
    const bool temporary = IsTemporaryName(material->GetName(), &number);
    auto at = m_materials.begin();
    // With copper, _temp_2 and _temp_10 in the list, gold stops at _temp_2 and lands after copper,
    // while _temp_3 passes _temp_2 and stops at _temp_10. Equal numbers keep the order of adding.
    while (at != m_materials.end()) {
        unsigned long long other = 0;
        if (IsTemporaryName((*at)->GetName(), &other) && (!temporary || other > number)) break;
        ++at;
    }
    m_materials.insert(at, std::move(material));
    return true;
}

// The prefix in any case has to be followed by digits only, and at least one: _temp_12 gives 12,
// while _temp_ and _temp_1a are ordinary names. The number is stored only on success, and only if
// the caller passes a place for it.
bool CMaterialDefMgr::IsTemporaryName(const AString& name, unsigned long long* number)
{
    static const AString prefix(L"_temp_");
    const int digits = name.GetLength() - prefix.GetLength();
    if (digits <= 0 || !name.Left(prefix.GetLength()).EqualsNoCase(prefix)) return false;
    unsigned long long n = 0;
    for (int i = prefix.GetLength(); i < name.GetLength(); ++i) {
        const wchar_t c = name[static_cast<size_t>(i)];
        if (c < L'0' || c > L'9') return false;
        // (a number past the largest counts as the largest)
        n = n > (~0ULL - 9) / 10 ? ~0ULL : n * 10 + static_cast<unsigned long long>(c - L'0');
    }
    if (number) *number = n;
    return true;
}

bool CMaterialDefMgr::RemoveMaterial(const AString& name)
{
    auto it = m_index.find(Key(name));
    if (it == m_index.end()) return false;
    // The pointer is taken out before its index entry is erased, as it is needed to find the owner
    // in the list. Erasing there destroys the material, so pointers from FindMaterial end here.
    CMaterial* material = it->second;
    m_index.erase(it);
    for (auto m = m_materials.begin(); m != m_materials.end(); ++m)
        if (m->get() == material) {
            m_materials.erase(m);
            break;
        }
    return true;
}

// Only counts the requests; the name is not used.
void CMaterialDefMgr::RequestMaterial(const AString&) const
{
    ++m_requests;
}

void CMaterialDefMgr::Clear()
{
    // The index goes first because its pointers lead into the list.
    m_index.clear();
    m_materials.clear();
    m_unread.clear();
}

void CMaterialDefMgr::WriteToBlock(io::CBlock& block) const
{
    io::CBlock own(kBlockName);
    for (const auto& m : m_materials) m->WriteToBlock(own);
    for (const auto& item : m_unread) own.Append(item);
    block << own;
}

bool CMaterialDefMgr::ReadFromBlock(const io::CBlock& block)
{
    // What was there before is dropped, including the items kept from an earlier read.
    Clear();
    bool ok = true;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        bool taken = false;
        if (item->ItemKind() == io::CBlock_item::kBlock && item->Name().EqualsNoCase(kMaterial)) {
            const auto& b = static_cast<const io::CBlock&>(*item);
            AString name;
            const io::CBlock_named_value* v = b.FindValue(kName);
            if (v && v->Value().Query(name)) {
                auto material = std::make_unique<CMaterial>(name);
                // A material with a bad property is not added in part: its whole block is kept as
                // unread. The same happens to a second material whose name is already taken.
                taken = material->ReadFromBlock(b) && AddMaterial(std::move(material));
            }
        }
        if (!taken) {
            // Keeping the item lets WriteToBlock put it back, so saving does not lose what could
            // not be read. The result is still false, to tell the caller.
            m_unread.push_back(io::OwnedItem(*it));
            ok = false;
        }
    }
    return ok;
}
