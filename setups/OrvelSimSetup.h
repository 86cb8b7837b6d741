// The base of every analysis setup of a circuit design: the solution-options, additional
// options and alter-block names, the sweeps, the output and noise-output quantities, the
// load-pull settings, the enabled flag and the link by id to the host-side setup that
// carries the analysis' solutions. Each analysis kind adds its own parameters.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "module/DataBlock.h"
#include "module/OrvelsimApp.h"  // TARVIC_EXPORT
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Value.h"
#include "setups/AnalysisKind.h"
#include "setups/OrvelSimLoadPullSettings.h"

class CCSCircuitItem;
class CNode;
class COrvelNode;
class COrvelSimDesign;
class COrvelSimSetupMgr;
class IItem;
class IProductNetlist;
class OrvelSimulationSetup;
class OrvelSolutionMgr;
class Variable;

// Receives the frequency sweeps of a design's setups when the design exports its sweeps:
// a label, the sweep's last frequency and the sweep definitions.
class IFrequencySweepReceiver {
public:
    virtual ~IFrequencySweepReceiver() = default;
    virtual void AddFrequencySweeps(const AString& label, const FloatValue& lastFrequency,
                                    const std::vector<NamedSweepDefinition>& sweeps) = 0;
};

class COrvelSimSetup : public CDataBlock {
public:
    // Which noise filter text (GetNoiseFilterText): noise outputs, custom noise outputs,
    // device noise outputs.
    enum NoiseFilter : int { kNoiseOutputs = 1, kCustomNoiseOutputs = 2, kDeviceNoiseOutputs = 3 };

    COrvelSimSetup(CCSCircuit* owner, COrvelSimSetupMgr* manager);
    // Destroys the output nodes and the sweep definitions the setup holds.
    ~COrvelSimSetup() override;
    COrvelSimSetup(const COrvelSimSetup&) = delete;
    COrvelSimSetup& operator=(const COrvelSimSetup&) = delete;

    // CDataBlock
    CCSDataBlockMgr* GetDataBlockMgr() override;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    // Sets the name; a setup of the design's list also tells the solution manager and
    // its host-side setup.
    void SetName(const AString& name) override;
    // After an add command: links the host-side setup (a pasted setup gets its own).
    void OnDataBlockCommand(BrevixCommand* command) override;
    AString GetItemName() const override { return AString(L"SimSetup"); }
    // Writes the base items straight into `block`; kinds write their whole block.
    bool Write(io::CBlock& block) override { return WriteBaseItems(block); }

    // The setup's piece of netlist: the kind's statement with the option lines, the
    // ".alter" sections and the print statement, put in front of the last ".end" of the
    // netlist text (at its end when the text has none). When a stored text cannot be
    // written into the statement (GetStatementError), nothing is put in: the error is
    // posted and the answer is false; so too for an empty text (a netlist not built).
    bool InsertIntoNetlist(AString& netlist);
    // One text that the kind writes into its statement, and the field it is. A text the
    // statement may write between quotes (a tone, an expression) need not be one word.
    struct StatementText {
        const wchar_t* field;
        AString text;
        bool quoted = false;
    };
    // The texts the kind writes into its statement (none in the base). Each must be a
    // netlist word (NetlistWord.h), a quoted one free of control characters; texts the
    // statement leaves out when empty are given only when they are not.
    virtual void GetStatementTexts(std::vector<StatementText>&) const {}
    // Why the statement cannot be built: "Design 'Amp', setup 'Tr': the step text cannot be
    // written into the statement: its text holds a line break or another control
    // character", for the first text that is not a netlist word, or for the first sweep
    // variable or custom noise output that the netlist cannot write as a name
    // (IsWritableNetlistName); empty when it can.
    AString GetStatementError() const;
    // A setup's statement is refused for GetStatementError, then for a value of its own
    // (GetValueError) or of its options block that is not of its field's kind: so a value
    // a project holds as it was stored never leaves in a statement.
    AString GetNetlistRefusal() const override;
    // One field of the kind whose value is of a known kind, with the texts it holds (a list
    // field one per entry, a number its text): the kind's table of value fields, the one
    // check of every route (GetValueError) and of the listing of the fields ('ValueKinds').
    enum class FieldKind { kValue, kCount, kChoice };
    struct ValueText {
        const wchar_t* field;        // "tone", "stop time", ...
        std::vector<AString> texts;  // as the setup holds them
        int unitType;                // of a value: Units::kAnyUnit for a finite number of any kind
        FieldKind kind = FieldKind::kValue;  // kCount: a whole number written in decimal
        bool emptyAllowed = false;   // an empty text states none
        // Whether names and expressions are taken, as the field's page reads them.
        ValueNames names = ValueNames::kDefinedNames;
        // The least count a kCount takes (a count of steps or harmonics, where none would
        // mean nothing, from 1); no bound when not finite.
        double least = -HUGE_VAL;
        // The words a kChoice takes (letter case aside): those its page's drop-down list offers.
        std::vector<const wchar_t*> choices = {};
    };
    // A count field that starts at `least`.
    static ValueText CountField(const wchar_t* field, std::vector<AString> texts, double least)
    {
        ValueText t{field, std::move(texts), Units::kNoUnit, FieldKind::kCount};
        t.least = least;
        return t;
    }
    // The harmonic-balance solver's method ("HB", "Shooting") and refinement ("No", "Yes"),
    // as their pages' drop-down lists offer them.
    static void AddSolverChoiceFields(std::vector<ValueText>& texts, const AString& method, const AString& autoRefine)
    {
        texts.push_back(ChoiceField(L"method", method, {L"HB", L"Shooting"}));
        texts.push_back(ChoiceField(L"auto-refine solution", autoRefine, {L"No", L"Yes"}));
    }
    // A text field that takes one of `choices` (an empty text states none).
    static ValueText ChoiceField(const wchar_t* field, const AString& text, std::vector<const wchar_t*> choices)
    {
        ValueText t{field, {text}, Units::kNoUnit, FieldKind::kChoice, true, ValueNames::kNumberOnly};
        t.choices = std::move(choices);
        return t;
    }
    // The value fields of the kind, every one also when it holds no entry (none in the
    // base: the sweeps are checked by the base itself).
    virtual void GetValueTexts(std::vector<ValueText>&) const {}
    // "Design 'Amp', setup 'H2': the tone '5ns' is not a frequency.", for the first text of
    // a value field that is not a value of its kind in the design's variables (an empty one
    // where a value is needed, a count that is not a whole number), then for the first
    // value of a sweep; empty when all are. The setup commands refuse a setup that tells
    // one, so no route (page, wizard, step, script) stores such a text; a project's text is
    // kept as stored and refused where it leaves (GetNetlistRefusal).
    AString GetValueError() const override;
    // The kinds' lists (tones, highest harmonics, sidebands, time pairs) hold texts.
    bool HoldsListsOfTexts() const override { return true; }
    // The texts of a number field: a whole number, a real number, a map's values.
    static std::vector<AString> CountText(int count);
    static std::vector<AString> NumberText(double number);
    template <class Map>
    static std::vector<AString> MapValues(const Map& map)
    {
        std::vector<AString> values;
        for (const auto& entry : map) values.push_back(entry.second);
        return values;
    }
    // Adds the text when it is not empty; the list form each entry that is not.
    static void AddStatementText(std::vector<StatementText>& texts, const wchar_t* field, const AString& text);
    static void AddStatementText(std::vector<StatementText>& texts, const wchar_t* field,
                                 const std::vector<AString>& entries);
    // The kinds write their statement into `text` and then call this: the ".OPTIONS" lines
    // of the options block and the additional options go in front of the statement, the
    // ".alter" sections and an empty line behind it.
    void GetNetlistText(AString& text) override;
    using CDataBlock::GetNetlistText;
    // Appends "\n.print <analysis> <outputs>\n"; nothing without a host-side setup or outputs.
    virtual void GetPrintStatement(AString& text);
    // Appends the noise outputs, separated by ",".
    virtual void GetNoiseOutputList(AString& text);
    // Appends one ".alter" section per alteration of the alter block the setup names.
    void GetAlterText(AString& text);
    // Appends " SWEEP \n" and one "+ " line per sweep that gives one; nothing without any.
    void GetSweepText(AString& text);
    // One "+ " line per sweep that gives one: a range's text or the point list.
    AString GetSweepLines();
    // The text of one range of a sweep, ending with "\n".
    AString GetRangeSweepText(const SweepDefinition& definition, const SweepRange& range);
    // Appends " POI <count>" and the sweep's values; false (with a message naming
    // `variable`) when the definition gives no sweep.
    bool GetPointListText(const SweepDefinition& definition, const AString& variable, AString& text);
    // A value text as a plain netlist number (a temperature in degrees Celsius).
    static AString ToneToNetlistText(const AString& value);
    // The default parameter lines of the load-pull sweep variables; empty when load-pull
    // is off.
    AString GetLoadPullParameterText(IProductNetlist* netlist);

    // What the kinds answer.
    virtual AString GetNetlistKeyword() = 0;
    virtual AString GetTypeName() { return AString(L"BaseSetup"); }
    virtual int GetAnalysisKind() { return kAnalysisUnknown; }
    virtual int GetOptionGroup() { return 3; }
    virtual bool IsGroupDelayEnabled() { return false; }
    virtual bool IsNoiseEnabled() { return false; }
    virtual bool HasInputNoiseProbe() { return false; }
    virtual bool UsesFrequencySweepInitialGuess() { return false; }
    virtual bool IsDCBiasRun() { return false; }
    virtual void GetMaxHarmonics(std::vector<int>&) {}
    // The frequency texts of the tones its results are solved at, one per highest harmonic
    // (GetMaxHarmonics) in the same order; an empty text for a tone whose frequency the
    // engine finds (an oscillator's own). None for a kind whose results hold no tones it
    // asks for (a resonant-frequency search gives the probe current over its spectrum).
    virtual void GetToneTexts(std::vector<AString>&) {}
    virtual AString GetHarmonicsText() { return AString(); }
    virtual void SetHarmonicsText(const AString&) {}
    virtual AString GetNoiseFilterText(int) { return AString(); }
    virtual void SetNoiseFilterText(const AString&, int) {}
    virtual void GetInputProbeNames(AString&, AString&, bool&) {}
    virtual void GetOutputProbeNames(AString&, AString&) {}
    // The sidebands the analysis offers; the kinds without sidebands add none.
    virtual void GetSidebandList(std::vector<AString>&) const {}
    // Whether the setup's parameters match the "Data" item of a harmonic-balance or linear
    // network frequency solution definition block; the other kinds match none.
    virtual bool MatchesDefinitionData(const io::CBlock&) const { return false; }
    // Appends the analysis' intrinsic variables; returns the vector's size.
    virtual int GetIntrinsicVariables(std::vector<Variable*>& variables) { return static_cast<int>(variables.size()); }
    // Appends the setup's own sweep pointers (not copies); returns their number.
    virtual int GetSweepDefinitions(std::vector<SweepDefinition*>& definitions);
    virtual bool IsAnalysisEnabled() { return m_analysisEnabled; }

    // The setup's row in the instance's "Analysis" folder (the caller owns it); null for
    // a setup without one.
    virtual IItem* CreateTreeItem(CCSCircuitItem*) { return nullptr; }
    // The host-side setup, made when missing (null without a solution manager).
    virtual OrvelSimulationSetup* GetSimulationSetup();
    // Makes the host-side setup under the stored id when it is missing; false when one exists.
    virtual bool CreateSimulationSetup();
    // Makes and registers the host-side setup when the manager holds none of this id.
    bool EnsureSimulationSetup();
    void RemoveSimulationSetup();

    COrvelSimDesign* GetDesign() const;
    long GetSimSetupID() const { return m_simSetupId; }
    // A run of a copy under a name of its own gives the copy a host setup of its own.
    void SetSimSetupID(long id) { m_simSetupId = id; }
    const AString& GetOptionName() const { return m_optionName; }
    void SetOptionName(const AString& name) { m_optionName = name; }
    const AString& GetAdditionalOptions() const { return m_additionalOptions; }
    void SetAdditionalOptions(const AString& text) { m_additionalOptions = text; }
    AString GetAlterBlockName() const { return m_alterBlockName; }
    void SetAlterBlockName(const AString& name) { m_alterBlockName = name; }
    // 1 and 2: the noise filter texts; any other value: FilterText.
    AString GetOutputFilterText(int kind);
    void SetFilterText(const AString& text) { m_filterText = text; }
    void SetAnalysisEnabled(bool enabled) { m_analysisEnabled = enabled; }

    bool IsLoadPullEnabled() const { return m_loadPull.IsEnabled(); }
    OrvelSimLoadPullSettings* GetLoadPullSettings() { return &m_loadPull; }
    void SetLoadPullSettings(const OrvelSimLoadPullSettings& settings) { m_loadPull = settings; }
    // The names of the design's ports, in the port list's order.
    std::vector<AString> GetDesignPortNames() const;

    // Sweeps. The setup owns the definitions it holds; see SetSweepDefinitions.
    // The first definition whose variable is `name` (case-sensitive).
    SweepDefinition* FindSweepDefinition(const AString& name) const;
    bool IsSweepOffset(const AString& name, int& offset) const;
    // Appends and takes over a definition (one the setup holds already is not added again).
    void AddSweepDefinition(SweepDefinition* definition);
    // The list becomes the given definitions, in order: pointers the setup holds stay
    // its own, others are copied (the caller keeps what it passed in); held definitions
    // not passed in are destroyed.
    TARVIC_EXPORT void SetSweepDefinitions(const std::vector<SweepDefinition*>& definitions);
    void DeleteSweepDefinitions();
    bool WriteSweepDefinitions(io::CBlock& block);
    // Reads the block's sweep definitions (the older grouped form "Sweeps" too) in place of
    // the held ones.
    io::ReadError ReadSweepDefinitions(const io::CBlock& block);

    // Output lists: Get appends deep copies the caller owns; Set replaces the list by
    // deep copies of the given output nodes (the caller keeps them).
    void GetOutputQuantities(std::vector<CNode*>& nodes) const;
    void GetNoiseOutputQuantities(std::vector<CNode*>& nodes) const;
    void SetOutputQuantities(const std::vector<CNode*>& nodes);
    void SetNoiseOutputQuantities(const std::vector<CNode*>& nodes);
    // Turns legacy output texts into nodes, then drops the nodes whose instance path no
    // longer exists below the top instance; only while the outputs are unresolved, and
    // not without an instance.
    void ResolveOutputQuantities(IDesignInstance* top);
    // With no outputs yet: the harmonics text and FilterText (pieces "V(path.net)" and
    // "I(path.name_id)") become selected output nodes.
    void ConvertLegacyOutputTexts();
    bool AreOutputsUnresolved() const { return m_outputsUnresolved; }

    // The base items (the first ten of a setup's block) into `block`.
    bool WriteBaseItems(io::CBlock& block);
    // What the block of every kind starts with: the base items, then "Name". The kind adds
    // its own items and ends with EndKindBlock.
    io::CBlock BeginKindBlock();
    // Appends the sweeps to `own`, then moves `own` into `block`; true unless `block` reports an error.
    bool EndKindBlock(io::CBlock& own, io::CBlock& block);
    // The read steps every kind starts with: the base items, then "Name" (absent: empty)
    // through SetName.
    void ReadBaseItemsAndName(const io::CBlock& block);
    // Copies the setup part of another setup (not its name, type or manager).
    using CDataBlock::AssignBase;
    void AssignBase(const COrvelSimSetup& other);
    // The copy steps every setup kind shares: a new setup of the kind holding this one's data;
    // and, for another setup of the same kind, its base part and name copied into this one
    // (answers that setup, or null with nothing copied for another kind or this setup itself).
    template <class Kind>
    MUndoableObject* CloneKind(Kind* self)
    {
        auto* copy = new Kind(self->GetDesign());
        copy->Assign(self);
        return copy;
    }
    template <class Kind>
    Kind* AssignKindBase(MUndoableObject* source)
    {
        auto* other = dynamic_cast<Kind*>(source);
        if (!other || other == this) return nullptr;
        AssignBase(*other);
        SetName(other->GetName());
        return other;
    }

    // Hands every frequency sweep ("F") to the receiver; other sweeps, and sweeps whose
    // points cannot be computed, are left out with a warning naming their variable.
    void ExportFrequencySweeps(IFrequencySweepReceiver& receiver);

    // True when one of the design's ports has that name (ignoring case).
    bool IsPortName(const AString& name) const;
    // The netlist name of a port ("R" and its name: ports are written as resistors) or of a
    // probe component named "<anything>_<id>" (its instance prefix and id, "V" for a current
    // probe); empty when the name is neither.
    AString GetProbeNetlistName(const AString& name) const;

protected:
    // Rebuilds the three noise filter texts from the noise output nodes.
    void UpdateNoiseFilterTexts();

private:
    OrvelSolutionMgr* GetSolutionMgrChecked() const;
    // Whether the setup is in its manager's list (not a copy on its way).
    bool IsInManager() const;
    bool MakeSimulationSetup(bool reuseStoredId);
    static std::vector<std::unique_ptr<COrvelNode>> CloneNodes(const std::vector<std::unique_ptr<COrvelNode>>& from);
    static void CopyNodes(const std::vector<std::unique_ptr<COrvelNode>>& from, std::vector<CNode*>& to);
    static void StoreCopies(const std::vector<CNode*>& from, std::vector<std::unique_ptr<COrvelNode>>& to);
    static void ReadNodes(const io::CBlock& block, const wchar_t* name, std::vector<std::unique_ptr<COrvelNode>>& to);

    std::vector<std::unique_ptr<SweepDefinition>> m_sweeps;
    COrvelSimSetupMgr* m_manager;
    long m_simSetupId;
    AString m_optionName;
    AString m_additionalOptions;
    AString m_alterBlockName;
    AString m_filterText;
    bool m_analysisEnabled = true;
    OrvelSimLoadPullSettings m_loadPull;
    std::vector<std::unique_ptr<COrvelNode>> m_outputs;
    bool m_outputsUnresolved = false;
    std::vector<std::unique_ptr<COrvelNode>> m_noiseOutputs;
};
