// Stands for the host core's material model as substrate definitions use it: material
// properties by id (CMatProperty), materials with their property values (CMaterial) and a
// project's material definitions with its library's add and remove (CMaterialDefMgr).
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class Value;

// One property of a material. A simple property holds a value text (a number or an
// expression, possibly with a unit); a valued property holds a number, possibly unset,
// and a default that stands in while it is unset.
class CMatProperty {
public:
    enum EnumPropertyID : int {
        kInvalidID = -1,
        kRelPermittivity = 3,
        kRelPermeability = 4,
        kBulkConductivity = 6,
        kDielectricLossTangent = 7,
        kMagneticLossTangent = 8,
    };

    // The property's name in material definitions ("permittivity", "permeability",
    // "conductivity", "dielectric_loss_tangent", "magnetic_loss_tangent"); empty for an
    // unknown id. NameToID ignores case and answers kInvalidID for an unknown name.
    static AString IDtoName(int id);
    static int NameToID(const AString& name);

    static CMatProperty Simple(int id, const AString& text);
    static CMatProperty Valued(int id, double defaultValue);

    int GetID() const { return m_id; }
    bool IsSimple() const { return m_simple; }
    // Simple properties: the value text as stored, and its value (the text parsed with no
    // default unit; false when it does not parse).
    const AString& GetText() const { return m_text; }
    void SetText(const AString& text) { m_text = text; }
    bool GetData(Value& out) const;
    // Valued properties: the number when set, and the default.
    bool HasValue() const { return m_hasValue; }
    double GetValue() const { return m_value; }
    void SetValue(double value)
    {
        m_value = value;
        m_hasValue = true;
    }
    double GetDefault() const { return m_default; }

private:
    CMatProperty(int id, bool simple) : m_id(id), m_simple(simple) {}

    int m_id;
    bool m_simple;
    AString m_text;
    bool m_hasValue = false;
    double m_value = 0.0;
    double m_default = 0.0;
};

class CMaterial {
public:
    explicit CMaterial(const AString& name) : m_name(name) {}

    const AString& GetName() const { return m_name; }
    // Sets or replaces the property of the property's id.
    void SetProperty(const CMatProperty& property);
    // Why the text cannot be a material number: a number of no unit or of another kind
    // ("3F"), empty, not finite or unreadable; empty when it can.
    static AString CheckNumberText(const AString& text);
    // The checked setter of a simple property: refused (nothing changes, `error` names the
    // value) as CheckNumberText says.
    bool SetPropertyText(int id, const AString& text, AString& error);
    bool RemoveProperty(int id) { return m_properties.erase(id) > 0; }
    const CMatProperty* GetProperty(int id) const;
    CMatProperty* GetProperty(int id);
    const std::map<int, CMatProperty>& GetProperties() const { return m_properties; }

    // The property's number without variable values: a simple property's text when it
    // is a constant, a valued property's number when set; false otherwise.
    bool GetMaterialData(int id, double& out) const;
    // As GetMaterialData, except that a valued property without a number answers its
    // default.
    bool GetMaterialDataOrDefault(int id, double& out) const;

    // Block "Material": "Name", each simple property as name = text, each valued one as
    // a function item name(Value=..., Default=...) ("Value" only when set).
    void WriteToBlock(io::CBlock& block) const;
    // Reads the properties of such a block (the name is the caller's); unknown items are
    // skipped. False when a known property is malformed (it is left out).
    bool ReadFromBlock(const io::CBlock& block);

private:
    AString m_name;
    std::map<int, CMatProperty> m_properties;
};

// The project's material definitions, found by name ignoring case: its own materials in the
// order they were added, then the temporary ones substrates make for their layers ("_temp_<n>",
// by n). The order is the one a list read back from its block takes, so a project saved, read
// and saved again keeps its bytes whenever the temporary materials were made.
class CMaterialDefMgr {
public:
    CMaterialDefMgr();
    ~CMaterialDefMgr();
    CMaterialDefMgr(const CMaterialDefMgr&) = delete;
    CMaterialDefMgr& operator=(const CMaterialDefMgr&) = delete;

    CMaterial* FindMaterial(const AString& name) const;
    bool MaterialExists(const AString& name) const { return FindMaterial(name) != nullptr; }
    size_t GetCount() const { return m_materials.size(); }
    CMaterial* GetAt(size_t i) const { return i < m_materials.size() ? m_materials[i].get() : nullptr; }
    // The names of the material list, in order.
    void GetMaterialNames(std::vector<AString>& names) const;

    // The library's add: a material of that name with simple properties given by name and
    // number. Refused (false, nothing added) for an empty name, a name the project has
    // (ignoring case), an unknown property name or a number that is not finite.
    bool AddMaterial(const AString& name, const std::vector<std::pair<AString, double>>& properties);
    // Adds a material made by the caller; refused (the material deleted) as above.
    bool AddMaterial(std::unique_ptr<CMaterial> material);
    // The library's remove; false when the project has no material of that name.
    bool RemoveMaterial(const AString& name);
    // Counts the calls of GetRequestCount: the host's request of a material by name (the
    // built-in "air" and "pec" are loaded on request).
    void RequestMaterial(const AString& name) const;
    int GetRequestCount() const { return m_requests; }
    void Clear();

    // Block "Materials" holding one "Material" block per material, in order.
    void WriteToBlock(io::CBlock& block) const;
    // Replaces the list by the materials of a "Materials" block. An item that is no
    // material, a material without a name or with a name read before, and a material with a
    // malformed property are not taken into the list but kept as they stand and written
    // back after the list; the answer is false when there was any.
    bool ReadFromBlock(const io::CBlock& block);
    bool HasUnreadItems() const { return !m_unread.empty(); }

    static const wchar_t* const kBlockName;  // "Materials"

    // Whether the name is one of a temporary material: "_temp_" and a number, in any case;
    // `number` takes the number.
    static bool IsTemporaryName(const AString& name, unsigned long long* number = nullptr);

private:
    static std::wstring Key(const AString& name);

    std::vector<std::unique_ptr<CMaterial>> m_materials;
    std::unordered_map<std::wstring, CMaterial*> m_index;
    std::vector<std::shared_ptr<io::CBlock_item>> m_unread;
    mutable int m_requests = 0;
};
