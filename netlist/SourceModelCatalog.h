// The catalogue of independent-source models: for each model keyword and class word the
// ordered parameter records (name, value kind, unit kind, default, range, description),
// built once at load and read-only afterwards, and the value object with which a property
// row checks a parameter text against its default and range.
#pragma once

#include <cstdint>

#include "platform/host/core/AString.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"

// What a source parameter holds.
enum class SourceParamKind : int32_t {
    Real = 0,               // a real number with a unit
    Integer = 1,            // a whole number
    NoiseDataName = 2,      // the name of a noise data block ("" for none)
    ModulationName = 3,     // the name of a modulation source ("" for none)
    HarmonicNumber = 4,     // a harmonic number
    Choice = 5,             // one word of the blank-separated list in the range text
    FileName = 6,           // an external file name
    TunerName = 7,          // the name of a load-pull tuner
    WaveformPointList = 8,  // a list of waveform points
    IQPointList = 9,        // a list of time and I/Q data points
};

// One parameter record. The records of a model lie one after another and end with a
// record whose fields are all zero (null name).
struct SourceParamEntry {
    const wchar_t* Name;
    SourceParamKind Kind;
    int32_t UnitKind;  // a Units::UnitType code
    int32_t IsRequired;
    const wchar_t* DefaultText;
    int32_t AuxFlag;
    const wchar_t* RangeText;  // "[0,INF)", "(-INF,INF)", a choice list, or ""
    int32_t Reserved;
    const wchar_t* Description;

    AString GetName() const { return AString(Name); }
    AString GetDefault() const { return AString(DefaultText); }
    AString GetRange() const { return AString(RangeText); }
    AString GetDescription() const { return AString(Description); }
};

// One source model. It does not own its parameter records; copies share them.
class SourceModelDescriptor {
public:
    // Ends a group's array: empty texts, no records, a parameter count of -1.
    SourceModelDescriptor() = default;
    SourceModelDescriptor(const wchar_t* keyword, const wchar_t* modelClass, int32_t attrA, int32_t attrB,
                          const wchar_t* description, const wchar_t* netlistElement,
                          const wchar_t* netlistOptions, const SourceParamEntry* params);

    const AString& GetKeyword() const { return Keyword; }
    const AString& GetClass() const { return Class; }
    int32_t GetAttrA() const { return AttrA; }
    int32_t GetAttrB() const { return AttrB; }
    const AString& GetDescription() const { return Description; }
    const AString& GetNetlistElement() const { return NetlistElement; }
    const AString& GetNetlistOptions() const { return NetlistOptions; }
    const SourceParamEntry* GetParams() const { return Params; }
    int32_t GetParamCount() const { return ParamCount; }
    bool GetHasVoltageParam() const { return HasVoltageParam; }
    bool GetHasCurrentParam() const { return HasCurrentParam; }

    // The record whose name equals `name` ignoring case (whole names), or null.
    const SourceParamEntry* FindParam(const AString& name) const;

private:
    AString Keyword;
    AString Class;  // "MH", "SOURCE", "MODULATE" or "TUNER"
    int32_t AttrA = 0;
    int32_t AttrB = 0;
    AString Description;
    AString NetlistElement;  // "VSRC", "ISRC" or ""
    AString NetlistOptions;
    const SourceParamEntry* Params = nullptr;
    int32_t ParamCount = -1;
    bool HasVoltageParam = false;
    bool HasCurrentParam = false;
};

// An ordered list of models: a group (a view of a constant array) or the catalogue
// proper (its own array, the groups' models concatenated).
class SourceModelCatalog {
public:
    // The ending group of a sequence of groups: no models, a count of -1.
    SourceModelCatalog() = default;
    // A group over an array ended by a default-constructed descriptor; it counts the
    // leading descriptors that have parameter records.
    explicit SourceModelCatalog(const SourceModelDescriptor* models);
    // The catalogue proper from groups ended by a group without models.
    explicit SourceModelCatalog(const SourceModelCatalog* const* groups);
    ~SourceModelCatalog();
    SourceModelCatalog(const SourceModelCatalog&) = delete;
    SourceModelCatalog& operator=(const SourceModelCatalog&) = delete;

    // The first model whose class equals `className` exactly and whose keyword equals
    // `keyword` ignoring case, or null.
    const SourceModelDescriptor* FindModel(const AString& keyword, const AString& className) const;

    const SourceModelDescriptor* GetModels() const { return Models; }
    int32_t GetModelCount() const { return ModelCount; }
    bool GetOwnsModels() const { return OwnsModels; }

private:
    const SourceModelDescriptor* Models = nullptr;
    int32_t ModelCount = -1;
    bool OwnsModels = false;
};

// The module's catalogue of source models.
extern const SourceModelCatalog TheSourceModelCatalog;

// The SI unit of a unit kind (the first of its units that converts to SI by 1), or
// Units::kNoUnit.
Units::FullUnitType GetSIUnitForUnitKind(Units::UnitType unitKind);

// The kind of value the parameter `name` of the model `keyword` (of the class, "MH" for an
// independent source, "MODULATE" for a modulation) takes: the unit
// type of its unit kind, and the unit a bare number is read in (the kind's default unit, as
// the source grid's unit cell has it). False for a model or parameter the catalogue lacks and
// for a parameter that holds no number with a unit (a name, a choice, a text, a point list).
bool GetSourceParamValueKind(const AString& keyword, const AString& name, int& unitType, int& defaultUnits,
                             const wchar_t* modelClass = L"MH");

// A parameter's default as a value with a unit, with its range or choice list, as a
// property row keeps it to check what the user types.
class SourceParamValue : public Value {
public:
    explicit SourceParamValue(const SourceParamEntry* entry);

    // Binds the record and derives the default, the bounds and the choices from it.
    void SetEntry(const SourceParamEntry* entry);
    // Bounds from an interval text ("[0,INF)", "(0,1)") or the words of a choice list.
    void ParseRange(const AString& rangeText);

    AString GetDefaultText() const;
    // Whether the text stands for the parameter's default.
    bool Equals(const AString& text) const;
    // Whether the text is an allowed value of the parameter.
    bool IsAllowed(const AString& text) const;

    const SourceParamEntry* GetEntry() const { return Entry; }
    bool IsLowerClosed() const { return LowerClosed; }
    bool IsUpperClosed() const { return UpperClosed; }
    const Value& GetLower() const { return Lower; }
    const Value& GetUpper() const { return Upper; }
    const AString& GetChoices() const { return Choices; }

private:
    void SetNoBounds();
    // Whether the parameter is a number (real, whole or harmonic number).
    bool HoldsNumber() const;

    const SourceParamEntry* Entry = nullptr;
    bool LowerClosed = false;
    Value Lower;
    bool UpperClosed = false;
    Value Upper;
    AString Choices;
};
