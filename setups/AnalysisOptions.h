// Simulator option sets. Every option is described once, as a typed prototype with its
// name, default, description, engine key and group; a set refers to a fixed prototype
// table and keeps only its overrides (values that differ from the default, or forced).
#pragma once

#include <memory>
#include <vector>

#include "module/OrvelsimApp.h"  // TARVIC_EXPORT
#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/values/Value.h"
#include "platform/mfc/CString.h"
#include "setups/NetlistWord.h"

class CAnalysisOptions {
public:
    // The kind of an option value (OptionValue::GetKind).
    // kStoredKind: a value a project holds for an option that the option's kind does not
    // take (StoredOptionValue).
    enum OptionKind : int { kBoolKind = 0, kIntKind = 1, kRealKind = 2, kKeyKind = 3, kValueKind = 4, kStoredKind = 5 };

    // One option value: a prototype of the table, or an override owned by one set.
    class OptionValue {
    public:
        OptionValue(const AString& name, const wchar_t* description, const AString& engineKey, int group)
            : m_name(name), m_description(description), m_engineKey(engineKey), m_group(group) {}
        virtual ~OptionValue() = default;
        OptionValue(const OptionValue&) = default;
        OptionValue& operator=(const OptionValue&) = delete;

        // A new value of the same class with the same fields (null in the base).
        virtual std::unique_ptr<OptionValue> Clone() const { return nullptr; }
        virtual int GetKind() const = 0;
        // Replaces `text` with "key=value" as the engine reads it.
        virtual void GetNetlistText(AString& text) const = 0;
        // Appends one named value, keyed by the option's name, to `block`.
        virtual void WriteItem(io::CBlock& block) const = 0;
        // The value as the option pages show it.
        virtual AString GetValueText() const = 0;

        const AString& GetName() const { return m_name; }
        // The prototype's description (not owned); null for an override.
        const wchar_t* GetDescription() const { return m_description; }
        const AString& GetEngineKey() const { return m_engineKey; }
        int GetGroup() const { return m_group; }

    private:
        AString m_name;
        const wchar_t* m_description;
        AString m_engineKey;
        int m_group;
    };

    // The five kinds: T is the value held, Kind its code.
    template <class T, int Kind>
    class TypedOptionValue : public OptionValue {
    public:
        TypedOptionValue(const AString& name, const T& value, const wchar_t* description, const AString& engineKey,
                         int group)
            : OptionValue(name, description, engineKey, group), m_value(value) {}

        std::unique_ptr<OptionValue> Clone() const override { return std::make_unique<TypedOptionValue>(*this); }
        int GetKind() const override { return Kind; }
        void GetNetlistText(AString& text) const override;
        void WriteItem(io::CBlock& block) const override;
        AString GetValueText() const override;

        const T& GetValue() const { return m_value; }
        void SetValue(const T& value) { m_value = value; }

    private:
        T m_value;
    };
    using BoolOptionValue = TypedOptionValue<bool, kBoolKind>;
    using IntOptionValue = TypedOptionValue<int, kIntKind>;
    using RealOptionValue = TypedOptionValue<double, kRealKind>;
    using KeyOptionValue = TypedOptionValue<AString, kKeyKind>;
    using ValueOptionValue = TypedOptionValue<Value, kValueKind>;

    // A value read from a project for an option whose kind does not take it ("nan" for a
    // number, "5ns" for a frequency): kept as it was stored, so the project saves byte for
    // byte, and never written into a netlist. It reads as the option's default, and gives
    // way to any value set afterwards, except the default itself set without force (a page
    // that showed the default and wrote it back changes nothing).
    class StoredOptionValue : public OptionValue {
    public:
        StoredOptionValue(const AString& name, const io::CBlock_value& stored, const AString& engineKey, int group)
            : OptionValue(name, nullptr, engineKey, group), m_stored(stored) {}
        std::unique_ptr<OptionValue> Clone() const override { return std::make_unique<StoredOptionValue>(*this); }
        int GetKind() const override { return kStoredKind; }
        void GetNetlistText(AString& text) const override { text = GetEngineKey() + L"=" + GetValueText(); }
        void WriteItem(io::CBlock& block) const override;
        AString GetValueText() const override { return StoredValueText(m_stored); }

    private:
        io::CBlock_value m_stored;
    };

    CAnalysisOptions() = default;
    virtual ~CAnalysisOptions();
    CAnalysisOptions(const CAnalysisOptions&) = delete;
    CAnalysisOptions& operator=(const CAnalysisOptions&) = delete;

    // The prototype table the set refers to (not owned; it outlives the set).
    void SetPrototypeTable(OptionValue* const* table, int count);
    OptionValue* const* GetPrototypeTable() const { return m_prototypes; }
    int GetPrototypeCount() const { return m_prototypeCount; }

    // The overrides in the order they were added.
    const std::vector<std::unique_ptr<OptionValue>>& GetOverrides() const { return m_overrides; }

    // The first prototype (in table order) / the override whose name equals `name`
    // ignoring case; null when none.
    OptionValue* FindPrototype(const AString& name) const;
    bool FindPrototype(const AString& name, OptionValue*& prototype) const;
    OptionValue* FindOverride(const AString& name) const;
    bool FindOverride(const AString& name, OptionValue*& override_) const;
    // True when an override of that name was there and is now gone.
    bool RemoveOverride(const AString& name);
    void ClearOverrides() { m_overrides.clear(); }
    // Replaces this set's overrides by clones of the source's, in its order.
    void CopyOverrides(const CAnalysisOptions& source);

    // The override of the name, else the prototype; false when neither exists or the
    // one found is of another kind than the form's. With `asBool` the int form reads a
    // bool option as 0 or 1.
    bool GetValue(const AString& name, bool& value) const;
    bool GetValue(const AString& name, int& value, bool asBool = false) const;
    bool GetValue(const AString& name, double& value) const;
    bool GetValue(const AString& name, CString& value) const;
    bool GetValue(const AString& name, Value& value) const;
    // The prototype's default alone.
    bool GetDefaultValue(const AString& name, CString& value) const;
    bool GetDefaultValue(const AString& name, Value& value) const;

    // Sets an option: a value equal to the default is not stored (and removes an
    // override) unless `force` is set; false, with nothing changed, for an unknown name
    // or a kind mismatch.
    // The bool form is the module's own; the other four are exported.
    __attribute__((visibility("hidden"))) bool SetValue(const AString& name, bool value, bool force = false);
    TARVIC_EXPORT bool SetValue(const AString& name, int value, bool force = false);
    TARVIC_EXPORT bool SetValue(const AString& name, double value, bool force = false);
    TARVIC_EXPORT bool SetValue(const AString& name, const CString& value, bool force = false);
    TARVIC_EXPORT bool SetValue(const AString& name, const Value& value, bool force = false);
    // Plain C strings would silently pick the bool form; say CString or Value instead.
    bool SetValue(const AString& name, const char* value, bool force = false) = delete;
    bool SetValue(const AString& name, const wchar_t* value, bool force = false) = delete;

    // A keyword override left out of the netlist, and why.
    struct RefusedItem {
        AString name;
        NetlistWordFault fault;
    };
    // Appends " key=value" for every override of `group` (of every group when `group` is
    // negative), in override order, stored values aside (StoredOptionValue: they never
    // leave). Overrides that share an engine key stay separate items.
    // A keyword whose text is not a netlist word (NetlistWord.h) is left out, and added to
    // `refused` when given.
    void AppendNetlistItems(AString& text, int group, std::vector<RefusedItem>* refused = nullptr) const;
    // Appends one named value per override, in override order.
    void WriteOverrides(io::CBlock& block) const;
    // What became of one stored item.
    // kKept: not of the option's kind, kept as stored (a StoredOptionValue).
    enum class ItemRead { kStored, kNoSuchOption, kNotOfKind, kKept };
    // Reads one stored item as an override (forced, so a stored default stays one): the
    // value is read by the kind of the prototype of its name, taking the forms other
    // writers leave as well: a number for a keyword (its text) or a value with unit (a
    // value without unit), 0 or 1 or "true" or "false" for a switch, a number written as
    // text for a number option. Nothing changes for a name without prototype or a value
    // that reads as none of these, unless `keep` is set (an item of the project file): then
    // a value that is not of its option's kind is kept as stored (StoredOptionValue).
    ItemRead ReadStoredItem(const io::CBlock_named_value& item, bool keep = false);
    // The first override holding a value kept as stored; null when none.
    const StoredOptionValue* FindStoredValue() const;
    // Why the option's kind does not take the stored value: "'nan' is not a finite number.",
    // "'5ns' is not a frequency.", "'x' is not a whole number.".
    AString StoredValueFault(const AString& name, const AString& storedText) const;
    bool ReadOverride(const io::CBlock_named_value& item) { return ReadStoredItem(item) == ItemRead::kStored; }
    // What an option of that kind holds, as a message says it ("a whole number").
    static AString KindName(int kind);
    // A stored value as text: the text itself, "true" or "false", a number as written.
    static AString StoredValueText(const io::CBlock_value& stored);

private:
    template <class T, int Kind>
    bool GetTyped(const OptionValue* option, T& value) const;
    // The steps of every SetValue form; `sameAsCurrent` compares with an existing override.
    template <class T, int Kind, class SameAsCurrent>
    bool SetTyped(const AString& name, const T& value, bool force, bool keepCallerCase, SameAsCurrent sameAsCurrent);

    int m_prototypeCount = 0;
    OptionValue* const* m_prototypes = nullptr;
    std::vector<std::unique_ptr<OptionValue>> m_overrides;
};

// Prototype builders: the engine key is the name itself when `engineKey` is empty; the
// description is kept as a pointer, not copied.
CAnalysisOptions::OptionValue* MakeBoolOption(const wchar_t* name, bool value, const wchar_t* description,
                                              const wchar_t* engineKey, int group);
CAnalysisOptions::OptionValue* MakeIntOption(const wchar_t* name, int value, const wchar_t* description,
                                             const wchar_t* engineKey, int group);
CAnalysisOptions::OptionValue* MakeRealOption(const wchar_t* name, double value, const wchar_t* description,
                                              const wchar_t* engineKey, int group);
CAnalysisOptions::OptionValue* MakeKeyOption(const wchar_t* name, const wchar_t* value, const wchar_t* description,
                                             const wchar_t* engineKey, int group);
CAnalysisOptions::OptionValue* MakeValueOption(const wchar_t* name, const Value& value, const wchar_t* description,
                                               const wchar_t* engineKey, int group);
