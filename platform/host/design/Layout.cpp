/*
 * Keeps a design instance's layer stack, saves it to and loads it from a block tree, and answers
 * the layout, substrate and 3-D editor queries around it. The layer collection owns the layers in
 * order and finds them by case-folded name through an index of plain pointers, so both containers
 * must change together. AddLayer and ReadFromBlock both enter layers through the collection's Add,
 * which turns away empty and repeated names. A layer's material and thickness are not fields of
 * the layer: they are read and written through sub-layer 0 of its make-up.
 */
#include "platform/host/design/Layout.h"

#include "platform/host/design/DesignBase.h"

#include <algorithm>

namespace {

const AString kLayer(L"Layer");
const AString kName(L"Name");
const AString kType(L"Type");
const AString kKind(L"Kind");
const AString kOwner(L"Owner");
const AString kElevation(L"Elevation");
const AString kPattern(L"Pattern");
const AString kColor(L"Color");
const AString kVisible(L"Visible");
const AString kMakeup(L"Makeup");
const AString kSubLayer(L"SubLayer");

// False both when the name is absent and when its value does not convert to T; the caller cannot
// tell the two apart.
template <class T>
bool ReadNamed(const io::CBlock& block, const AString& key, T& out)
{
    const io::CBlock_named_value* v = block.FindValue(key);
    return v && v->Value().Query(out);
}

// A length text; a bare number is in the host's length unit.
bool ReadLength(const AString& text, Value& out)
{
    // Parsing goes into a local, so a text that fails leaves `out` as it was. Blank text is
    // accepted and gives the freshly built value.
    Value v(Units::kLengthDefault);
    if (!text.Trimmed().empty() && !v.SetValueText(text.Trimmed(), Units::kLengthDefault)) return false;
    out = v;
    return true;
}

}  // namespace

AString CLayerMakeup::GetMaterialName(int i) const
{
    // The range test comes before the cast, since -1 as size_t would be a huge index. With two
    // sub-layers, 0 and 1 are valid and 2 gives the empty name.
    return i >= 0 && i < GetCount() ? m_subLayers[static_cast<size_t>(i)].material : AString();
}

Value CLayerMakeup::GetThickness(int i) const
{
    return i >= 0 && i < GetCount() ? m_subLayers[static_cast<size_t>(i)].thickness : Value(0.0, Units::kLengthDefault);
}

FloatValue CLayerMakeup::GetRoughness(int i) const
{
    return i >= 0 && i < GetCount() ? m_subLayers[static_cast<size_t>(i)].roughness
                                    : FloatValue(0.0, Units::kLengthDefault);
}

CLayerMakeup& CLayoutLayer::EnsureMakeup()
{
    if (!m_makeup) m_makeup = std::make_unique<CLayerMakeup>();
    return *m_makeup;
}

AString CLayoutLayer::GetMaterial() const
{
    return m_makeup ? m_makeup->GetMaterialName(0) : AString();
}

void CLayoutLayer::SetMaterial(const AString& material)
{
    CLayerMakeup& makeup = EnsureMakeup();
    // At() throws for an index that is not there, so a new or emptied make-up first gets its
    // sub-layer 0. Sub-layers above it stay untouched.
    if (makeup.GetCount() == 0) makeup.Add(CLayerMakeup::SubLayer());
    makeup.At(0).material = material;
}

Value CLayoutLayer::GetThickness() const
{
    // A layer without a make-up and one whose make-up is empty both answer zero length.
    return m_makeup ? m_makeup->GetThickness(0) : Value(0.0, Units::kLengthDefault);
}

void CLayoutLayer::SetThickness(const Value& thickness)
{
    CLayerMakeup& makeup = EnsureMakeup();
    if (makeup.GetCount() == 0) makeup.Add(CLayerMakeup::SubLayer());
    makeup.At(0).thickness = thickness;
}

CLayoutLayers::CLayoutLayers() = default;
CLayoutLayers::~CLayoutLayers() = default;

// Storing, finding and removing must all fold names here; that is what makes "Top" and "TOP" the
// same layer.
std::wstring CLayoutLayers::Key(const AString& name)
{
    std::wstring key(name);
    for (wchar_t& c : key) c = AString::FoldCase(c);
    return key;
}

CLayoutLayer* CLayoutLayers::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_layers[static_cast<size_t>(i)].get() : nullptr;
}

std::vector<IStackupLayer*> CLayoutLayers::GetLayersByTypes(const std::vector<int>& types) const
{
    std::vector<IStackupLayer*> out;
    for (const auto& layer : m_layers)
        if (std::find(types.begin(), types.end(), layer->GetLayerType()) != types.end()) out.push_back(layer.get());
    return out;
}

CLayoutLayer* CLayoutLayers::FindLayer(const AString& name) const
{
    auto it = m_index.find(Key(name));
    return it == m_index.end() ? nullptr : it->second;
}

CLayoutLayer* CLayoutLayers::Add(std::unique_ptr<CLayoutLayer> layer)
{
    if (!layer || layer->GetName().empty()) return nullptr;
    std::wstring key = Key(layer->GetName());
    if (m_index.count(key)) return nullptr;
    // The plain pointer is taken before the move empties `layer`. It stays valid while m_layers
    // grows, because the vector moves the unique_ptrs and not the layers.
    CLayoutLayer* added = layer.get();
    m_index.emplace(std::move(key), added);
    m_layers.push_back(std::move(layer));
    return added;
}

bool CLayoutLayers::Remove(const AString& name)
{
    auto it = m_index.find(Key(name));
    if (it == m_index.end()) return false;
    // The pointer is saved before its index entry goes, as it is needed to find the owner in
    // m_layers. Erasing that owner deletes the layer, so pointers handed out for it earlier must
    // no longer be used.
    CLayoutLayer* layer = it->second;
    m_index.erase(it);
    for (auto l = m_layers.begin(); l != m_layers.end(); ++l)
        if (l->get() == layer) {
            m_layers.erase(l);
            break;
        }
    return true;
}

void CLayoutLayers::Clear()
{
    m_index.clear();
    m_layers.clear();
}

const wchar_t* const CLayout::kBlockName = L"Layout";

CLayout::CLayout() = default;
CLayout::~CLayout() = default;

CLayoutLayer* CLayout::AddLayer(const AString& ownerId, const AString& name, int type, const AString& material,
                                const Value& thickness, const Value& elevation, int kind, int pattern,
                                const SLayerColor& color, bool visible)
{
    auto layer = std::make_unique<CLayoutLayer>(name, type);
    layer->SetOwnerId(ownerId);
    // SetMaterial creates the make-up and its sub-layer 0, and SetThickness then fills that same
    // one, so the new layer has exactly one sub-layer.
    layer->SetMaterial(material);
    layer->SetThickness(thickness);
    layer->SetElevation(elevation);
    layer->SetKind(kind);
    layer->SetPattern(pattern);
    layer->SetColor(color);
    layer->SetVisible(visible);
    return m_layers.Add(std::move(layer));
}

void CLayout::Synchronize(BrevixCommand*)
{
    ++m_synchronizations;
}

void CLayout::WriteToBlock(io::CBlock& block) const
{
    // The layers go into a "Layout" block nested in the block passed in, whereas ReadFromBlock
    // takes that nested block itself.
    io::CBlock own(kBlockName);
    for (int i = 0; i < m_layers.GetCount(); ++i) {
        CLayoutLayer* layer = m_layers.GetAt(i);
        io::CBlock b(kLayer);
        b << io::CBlock_named_value(kName, io::CBlock_value(layer->GetName()));
        b << io::CBlock_named_value(kType, io::CBlock_value(layer->GetLayerType()));
        b << io::CBlock_named_value(kKind, io::CBlock_value(layer->GetKind()));
        b << io::CBlock_named_value(kOwner, io::CBlock_value(layer->GetOwnerId()));
        b << io::CBlock_named_value(kElevation, io::CBlock_value(layer->GetElevation().GetValueText()));
        b << io::CBlock_named_value(kPattern, io::CBlock_value(layer->GetPattern()));
        io::CBlock_func color(kColor);
        color << io::CBlock_value(layer->GetColor().red) << io::CBlock_value(layer->GetColor().green)
              << io::CBlock_value(layer->GetColor().blue);
        b << color;
        b << io::CBlock_named_value(kVisible, io::CBlock_value(layer->GetVisible()));
        if (const CLayerMakeup* makeup = layer->GetLayerMakeup()) {
            // The flag tells an empty make-up from none: a make-up without sub-layers is written
            // as the flag alone and is still there after reading.
            b << io::CBlock_named_value(kMakeup, io::CBlock_value(true));
            for (const CLayerMakeup::SubLayer& s : makeup->GetSubLayers()) {
                io::CBlock_func sub(kSubLayer);
                sub << io::CBlock_value(s.material) << io::CBlock_value(s.thickness.GetValueText())
                    << io::CBlock_value(s.roughness.GetValueText());
                b << sub;
            }
        }
        own << b;
    }
    block << own;
}

bool CLayout::ReadFromBlock(const io::CBlock& block)
{
    // The old layers go before anything is read, so pointers to them become invalid even when the
    // answer is false.
    m_layers.Clear();
    bool ok = true;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(kLayer)) continue;
        const auto& b = static_cast<const io::CBlock&>(*item);
        AString name;
        int type = 1;
        // Name and type are the required values. Without either, this layer is dropped and reading
        // goes on with the next.
        if (!ReadNamed(b, kName, name) || !ReadNamed(b, kType, type)) {
            ok = false;
            continue;
        }
        auto layer = std::make_unique<CLayoutLayer>(name, type);
        int number = 0;
        if (ReadNamed(b, kKind, number)) layer->SetKind(number);
        if (ReadNamed(b, kPattern, number)) layer->SetPattern(number);
        AString text;
        if (ReadNamed(b, kOwner, text)) layer->SetOwnerId(text);
        Value length(Units::kLengthDefault);
        if (ReadNamed(b, kElevation, text)) {
            if (ReadLength(text, length))
                layer->SetElevation(length);
            else
                ok = false;
        }
        bool flag = true;
        if (ReadNamed(b, kVisible, flag)) layer->SetVisible(flag);
        if (const io::CBlock_func* color = b.FindFunc(kColor)) {
            // The channels are read into a local, so a colour with two values, or with one that
            // does not read, leaves the layer's colour at its default.
            SLayerColor c;
            if (color->Size() == 3 && (*color)[0].value.Query(c.red) && (*color)[1].value.Query(c.green) &&
                (*color)[2].value.Query(c.blue))
                layer->SetColor(c);
            else
                ok = false;
        }
        bool hasMakeup = false;
        if (ReadNamed(b, kMakeup, hasMakeup) && hasMakeup) {
            CLayerMakeup& makeup = layer->EnsureMakeup();
            for (auto s = b.begin(); s != b.end(); ++s) {
                const io::CBlock_item* subItem = io::CBlock::Item(s);
                if (subItem->ItemKind() != io::CBlock_item::kFunc || !subItem->Name().EqualsNoCase(kSubLayer)) continue;
                const auto& f = static_cast<const io::CBlock_func&>(*subItem);
                CLayerMakeup::SubLayer sub;
                AString thickness, roughness;
                if (f.Size() < 1 || !f[0].value.Query(sub.material)) {
                    ok = false;
                    continue;
                }
                // A thickness that does not read only turns the answer false. The sub-layer is
                // still added with its default thickness, so the ones after it keep their index.
                if (f.Size() > 1 && (!f[1].value.Query(thickness) || !ReadLength(thickness, sub.thickness))) ok = false;
                if (f.Size() > 2) {
                    FloatValue r(0.0, Units::kLengthDefault);
                    if (f[2].value.Query(roughness) &&
                        (roughness.Trimmed().empty() || r.SetValueText(roughness.Trimmed(), Units::kLengthDefault)))
                        sub.roughness = r;
                    else
                        ok = false;
                }
                makeup.Add(sub);
            }
        }
        // The first of two equal names wins: after "Top", a layer "TOP" is refused and deleted,
        // and the answer turns false.
        if (!m_layers.Add(std::move(layer))) ok = false;
    }
    return ok;
}

ILayout* FindEditorLayout(IDesignInstance* instance)
{
    // The cast gives null for a null instance as well as for one not built on DesignInstanceBase,
    // so either answers null.
    auto* base = dynamic_cast<DesignInstanceBase*>(instance);
    return base ? base->FindLayout() : nullptr;
}

bool CreateLayersFromSubstrate(IDesignInstance* owner, const AString& substrate, const AString& ownerId)
{
    IDesign* design = owner ? owner->GetIDesign() : nullptr;
    // GetInterface answers an untyped pointer, so this cast relies on the design returning an
    // IHierarchyDesign pointer for this id.
    auto* hierarchy = design ? static_cast<IHierarchyDesign*>(design->GetInterface(kIHierarchyDesignId)) : nullptr;
    return hierarchy && hierarchy->CreateLayoutLayers(owner, substrate, ownerId);
}

const wchar_t* const CAdditionalEditor::kLayout3D = L"layout3d";

void* CAdditionalEditor::GetInterface(int id)
{
    // The conversion to I3DLayoutEditor* must come before the one to void*, because the caller can
    // only cast back to the type that was put in.
    if (id == kI3DLayoutEditorId && m_kind.EqualsNoCase(kLayout3D)) return static_cast<I3DLayoutEditor*>(this);
    return nullptr;
}

CAdditionalEditor* DesignBase::InitializeAdditionalEditor(const AString& kind)
{
    // There is one editor per kind: asking again, in whatever case, answers the one made first.
    for (const auto& editor : m_additionalEditors)
        if (editor->GetKind().EqualsNoCase(kind)) return editor.get();
    if (!kind.EqualsNoCase(CAdditionalEditor::kLayout3D)) return nullptr;
    // Held by unique_ptr, an editor keeps its address when the vector grows, so pointers answered
    // earlier stay good.
    m_additionalEditors.push_back(std::make_unique<CAdditionalEditor>(kind));
    return m_additionalEditors.back().get();
}
