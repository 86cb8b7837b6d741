// Stands for the host's layout of a design instance as circuit designs use it: the layout
// (interface 11 of a design instance) with its layer collection, which is also the
// instance's stackup: layers with a name, a layer type, a kind and a make-up of
// sub-layers (material, thickness, roughness). The layout is kept with the instance.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/values/Value.h"

#include <memory>
#include <unordered_map>
#include <vector>

class BrevixCommand;
class IDesignInstance;

// Interface id under which a design instance answers its layout (ILayout).
enum : int { kILayoutInterfaceId = 11 };

// A layer colour, 8 bits per channel.
struct SLayerColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const SLayerColor& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const SLayerColor& o) const { return !(*this == o); }
};

// The make-up of a stackup layer: its sub-layers, bottom first.
class ILayerMakeup {
public:
    virtual ~ILayerMakeup() = default;
    virtual int GetCount() const = 0;
    // Sub-layer i; an index outside the make-up answers an empty name and zero values.
    virtual AString GetMaterialName(int i) const = 0;
    virtual Value GetThickness(int i) const = 0;
    virtual FloatValue GetRoughness(int i) const = 0;
};

// A layer of the stackup. Layer types: 0 signal, 1 dielectric, 2 ground; others are the
// host's (kept as read).
class IStackupLayer {
public:
    virtual ~IStackupLayer() = default;
    virtual AString GetName() const = 0;
    virtual int GetLayerType() const = 0;
    // The make-up, or null when the layer has none.
    virtual ILayerMakeup* GetMakeup() = 0;
    // The host's layer kind (1 a dielectric), display colour and fill-pattern code (0 and
    // 8 none, 1 solid, 2-7 hatched).
    virtual int GetKind() const = 0;
    virtual const SLayerColor& GetColor() const = 0;
    virtual int GetPattern() const = 0;
};

class CLayerMakeup : public ILayerMakeup {
public:
    struct SubLayer {
        AString material;
        Value thickness{Units::kLengthDefault};
        FloatValue roughness{0.0, Units::kLengthDefault};
    };

    int GetCount() const override { return static_cast<int>(m_subLayers.size()); }
    AString GetMaterialName(int i) const override;
    Value GetThickness(int i) const override;
    FloatValue GetRoughness(int i) const override;

    void Add(const SubLayer& subLayer) { m_subLayers.push_back(subLayer); }
    SubLayer& At(int i) { return m_subLayers.at(static_cast<size_t>(i)); }
    const std::vector<SubLayer>& GetSubLayers() const { return m_subLayers; }
    void Clear() { m_subLayers.clear(); }

private:
    std::vector<SubLayer> m_subLayers;
};

// A layer of the layout. Its material and thickness are those of the first sub-layer of its
// make-up; setting them on a layer without make-up gives it one.
class CLayoutLayer : public IStackupLayer {
public:
    CLayoutLayer(const AString& name, int type) : m_name(name), m_type(type) {}

    AString GetName() const override { return m_name; }
    int GetLayerType() const override { return m_type; }
    ILayerMakeup* GetMakeup() override { return m_makeup.get(); }
    CLayerMakeup* GetLayerMakeup() { return m_makeup.get(); }
    // Gives the layer an (empty) make-up when it has none, and answers it.
    CLayerMakeup& EnsureMakeup();
    void RemoveMakeup() { m_makeup.reset(); }

    void SetLayerType(int type) { m_type = type; }
    // The host's second attribute of a layer (its kind).
    int GetKind() const override { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    AString GetMaterial() const;
    void SetMaterial(const AString& material);
    Value GetThickness() const;
    void SetThickness(const Value& thickness);
    const Value& GetElevation() const { return m_elevation; }
    void SetElevation(const Value& elevation) { m_elevation = elevation; }
    const AString& GetOwnerId() const { return m_ownerId; }
    void SetOwnerId(const AString& id) { m_ownerId = id; }
    int GetPattern() const override { return m_pattern; }
    void SetPattern(int pattern) { m_pattern = pattern; }
    const SLayerColor& GetColor() const override { return m_color; }
    void SetColor(const SLayerColor& color) { m_color = color; }
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

private:
    AString m_name;
    int m_type;
    int m_kind = 1;
    std::unique_ptr<CLayerMakeup> m_makeup;
    Value m_elevation{0.0, Units::kLengthDefault};
    AString m_ownerId;
    int m_pattern = 0;
    SLayerColor m_color;
    bool m_visible = true;
};

// The layer collection of a layout, bottom first; it is the instance's stackup.
class CLayoutLayers {
public:
    CLayoutLayers();
    ~CLayoutLayers();
    CLayoutLayers(const CLayoutLayers&) = delete;
    CLayoutLayers& operator=(const CLayoutLayers&) = delete;

    int GetCount() const { return static_cast<int>(m_layers.size()); }
    CLayoutLayer* GetAt(int i) const;
    // The layer of that name, ignoring case, or null.
    CLayoutLayer* FindLayer(const AString& name) const;
    // The layers whose layer type is one of the types, in the collection's order.
    std::vector<IStackupLayer*> GetLayersByTypes(const std::vector<int>& types) const;
    // Appends a layer; refused (null, the layer deleted) for an empty name or one the
    // collection has.
    CLayoutLayer* Add(std::unique_ptr<CLayoutLayer> layer);
    bool Remove(const AString& name);
    void Clear();

private:
    static std::wstring Key(const AString& name);

    std::vector<std::unique_ptr<CLayoutLayer>> m_layers;
    std::unordered_map<std::wstring, CLayoutLayer*> m_index;
};

// The layout of a design instance.
class ILayout {
public:
    virtual ~ILayout() = default;
    virtual CLayoutLayers* GetLayers() = 0;
    // Adds a layer (owner id, name, layer type, material, thickness, elevation, kind, fill
    // pattern, colour, visible); null when the collection refuses the name.
    virtual CLayoutLayer* AddLayer(const AString& ownerId, const AString& name, int type, const AString& material,
                                   const Value& thickness, const Value& elevation, int kind, int pattern,
                                   const SLayerColor& color, bool visible) = 0;
    // Brings the layout in step with an executed command.
    virtual void Synchronize(BrevixCommand* command) = 0;
};

class CLayout : public ILayout {
public:
    CLayout();
    ~CLayout() override;

    CLayoutLayers* GetLayers() override { return &m_layers; }
    CLayoutLayer* AddLayer(const AString& ownerId, const AString& name, int type, const AString& material,
                           const Value& thickness, const Value& elevation, int kind, int pattern,
                           const SLayerColor& color, bool visible) override;
    void Synchronize(BrevixCommand* command) override;
    int GetSynchronizeCount() const { return m_synchronizations; }

    bool Empty() const { return m_layers.GetCount() == 0; }
    // Block "Layout": one block "Layer" per layer with "Name", "Type", "Kind", "Owner",
    // "Elevation", "Pattern", "Color"(r, g, b), "Visible" and, when the layer has a
    // make-up, "Makeup"=true and one "SubLayer"(material, thickness, roughness) per
    // sub-layer (value texts, a bare number in millimetres).
    void WriteToBlock(io::CBlock& block) const;
    // Replaces the layers by those of a "Layout" block. A layer without a name, with a
    // name read before, or with values that do not read is still taken as far as it reads;
    // the answer is false when anything was skipped.
    bool ReadFromBlock(const io::CBlock& block);

    static const wchar_t* const kBlockName;  // "Layout"

private:
    CLayoutLayers m_layers;
    int m_synchronizations = 0;
};

// The layout a design editor shows for an instance: its layout once one has been made, else
// null (the query makes none).
ILayout* FindEditorLayout(IDesignInstance* instance);

// The host's layer creation from a substrate: the owner's design makes the layers of the
// named substrate's stack in the owner's layout (interface 11), the layers marked with the
// owner id. False when the design has no such substrate, the owner no layout, or the
// design makes no layers.
bool CreateLayersFromSubstrate(IDesignInstance* owner, const AString& substrate, const AString& ownerId);

// Interface id of the 3-D layout editor among the interfaces of a design's additional editor.
enum : int { kI3DLayoutEditorId = 16 };

// Stands for the host's 3-D layout editor of a design: it shows the layouts of the design in
// three dimensions and is refreshed when the design changed.
class I3DLayoutEditor {
public:
    virtual ~I3DLayoutEditor() = default;
    virtual void Refresh() = 0;
};

// Stands for the host's additional editor of a design (one of a named kind, beside the
// schematic and the layout); the kind "layout3d" is the 3-D layout editor.
class CAdditionalEditor : public I3DLayoutEditor {
public:
    explicit CAdditionalEditor(const AString& kind) : m_kind(kind) {}
    const AString& GetKind() const { return m_kind; }
    // The 3-D layout editor (interface 16) for the kind "layout3d"; null otherwise.
    void* GetInterface(int id);
    void Refresh() override { ++m_refreshes; }
    int GetRefreshCount() const { return m_refreshes; }

    static const wchar_t* const kLayout3D;  // "layout3d"

private:
    AString m_kind;
    int m_refreshes = 0;
};
