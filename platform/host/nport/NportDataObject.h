// The host N-port data library as the module reaches it: component data with ports, a name,
// a file and its items in the project file; N-port data objects holding a network solution,
// dynamic objects linked to a field-solver design, the field-solver N-port object linked to a
// 3-D design, and the engine-data interface (id 40500) through which a linked component
// serves its network data for a variation key.
#pragma once

#include <complex>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/schematic/Property.h"

// The network solution type and the netlist writer belong to the module; the library only
// carries them.
class CNetworkDataSolution;
class IProductNetlist;
class BaseComponentData;
class IProgressMonitor;
class Variable;

// Stands for the host's component-data interface: the client of a component's "Data" button
// that holds the component's data.
class IComponentData : public IButtonPropClient {
public:
    virtual BaseComponentData* GetComponentData() = 0;
};

// Stands for the host's component data base of N-port data: the number of ports, the text the
// data is listed under (its name), the data file and the items kept in the project file.
class BaseComponentData : public IComponentData {
public:
    BaseComponentData* GetComponentData() override { return this; }
    int GetNumberOfPorts() const { return m_ports; }
    void SetNumberOfPorts(int ports) { m_ports = ports; }
    const AString& GetItemText() const { return m_itemText; }
    void SetItemText(const AString& text) { m_itemText = text; }
    const AString& GetFileName() const { return m_fileName; }
    void SetFileName(const AString& path) { m_fileName = path; }
    // The button's value is the data file.
    AString GetText() const override { return m_fileName; }
    void SetText(const AString& text) override { m_fileName = text; }
    // Names the data after its kind ("NPort1"): with `unique` the first number that no
    // definition of the host's N-port component library is named with, else 1.
    void AutoGenerateName(bool unique);
    virtual AString GetNameBase() const { return AString(L"NPort"); }
    // The object's own items: "Ports" and "File". Reading answers 0, or -1 for a missing or
    // impossible port count (nothing is changed then).
    virtual io::ReadError DoDataExchange(io::CBlock& block, bool read);

private:
    int m_ports = 0;
    AString m_itemText;
    AString m_fileName;
};

// Stands for the host N-port data library's product customisation: the configuration a
// product gives the N-port data it uses.
class CNPortProductCustomization {
public:
    // Sets the configuration type; with update the owning data refreshes what depends on it.
    void SetConfigurationType(int type, bool update)
    {
        m_type = type;
        if (update) ++m_updates;
    }
    int GetConfigurationType() const { return m_type; }
    int GetUpdateCount() const { return m_updates; }
    // The options the product's netlist gives the data: how it is taken at DC, interpolated
    // between and extrapolated beyond its frequencies ("" leaves the simulator's default).
    const AString& GetNetlistDCOption() const { return m_dc; }
    const AString& GetNetlistInterpOption() const { return m_interp; }
    const AString& GetNetlistExtrapOption() const { return m_extrap; }
    void SetNetlistOptions(const AString& dc, const AString& interp, const AString& extrap)
    {
        m_dc = dc;
        m_interp = interp;
        m_extrap = extrap;
    }

private:
    int m_type = 0;
    int m_updates = 0;
    AString m_dc, m_interp, m_extrap;
};

// The data-source kinds of N-port data: none (the data alone), a data file, a solution the
// object holds.
enum NportDataSourceKind : int { kNportSourceNone = 0, kNportSourceFile = 1, kNportSourceSolution = 2 };

// The network solution classes belong to the module: it registers how the library reads a
// stored solution block into a solution, stores one and counts its ports.
class INetworkSolutionLibrary {
public:
    virtual ~INetworkSolutionLibrary() = default;
    // The solution a block describes (its "ObjectType" names the kind); null, with `error`
    // set, for an unknown kind or a block that does not read whole.
    virtual std::shared_ptr<CNetworkDataSolution> ReadSolution(const io::CBlock& block, AString& error) const = 0;
    // Fills the block (named as the library names solution blocks); false when it cannot.
    virtual bool WriteSolution(CNetworkDataSolution& solution, io::CBlock& block) const = 0;
    virtual int GetPortCount(const CNetworkDataSolution& solution) const = 0;
    // The solution a packed text holds (the form the engine is served N-port data in); null,
    // with `error` set, when the text holds none or one without ports or frequencies.
    virtual std::shared_ptr<CNetworkDataSolution> UnpackSolution(const AString& packed, AString& error) const = 0;
};
// The library registered (null until one is; the last one registered counts).
void SetNetworkSolutionLibrary(const INetworkSolutionLibrary* library);
const INetworkSolutionLibrary* GetNetworkSolutionLibrary();

// Stands for the host's N-port data object: component data with its configuration, its kind
// of data source, its icon and the network solution it holds.
class CNportDataObject : public BaseComponentData {
public:
    IButtonPropClient* Clone() const override { return new CNportDataObject(*this); }
    AString GetClientKind() const override { return AString(L"NportData"); }

    // The name is the text the data is listed under.
    AString GetName() const { return GetItemText(); }
    void SetName(const AString& name) { SetItemText(name); }
    int GetIconId() const { return m_iconId; }
    void SetIconId(int id) { m_iconId = id; }
    int GetDataSourceKind() const { return m_kind; }
    void SetDataSourceKind(int kind) { m_kind = kind; }

    // The configuration code: the configuration type of the product customisation.
    int GetConfigurationCode() const { return m_customization.GetConfigurationType(); }
    // Configuration flags 1 to 4.
    bool GetConfigurationFlag(int n) const { return n >= 1 && n <= 4 && m_flags[n - 1]; }
    void SetConfigurationFlag(int n, bool on)
    {
        if (n >= 1 && n <= 4) m_flags[n - 1] = on;
    }
    CNPortProductCustomization& GetProductCustomization() { return m_customization; }
    const CNPortProductCustomization& GetProductCustomization() const { return m_customization; }
    // The data file's full path.
    const AString& GetFilePath() const { return GetFileName(); }
    // The device of the data file the component stands for ("" when the file holds one).
    const AString& GetDeviceName() const { return m_device; }
    void SetDeviceName(const AString& device) { m_device = device; }
    // Every port refers to one common reference pin (else each port has its own).
    bool GetCommonReference() const { return m_commonReference; }
    void SetCommonReference(bool on) { m_commonReference = on; }

    // The solution the object holds (null: none). The host makes the solution on request
    // from its stored data; this object only has the one it was given, so `create` asks
    // for nothing more.
    CNetworkDataSolution* GetSolution(bool create) const;
    void SetSolution(std::shared_ptr<CNetworkDataSolution> solution);
    // Gives the object its own solution again (the host rebuilds what depends on it).
    void ResetSolution() { SetSolution(m_solution); }
    // How often a solution was set (the object given its own again counts).
    int GetSolutionSetCount() const { return m_solutionSets; }

    // The name as the netlist writes it: blanks, quotes and control characters become '_'.
    AString GetNetlistName() const;
    // The model statement of the data: ".nport <name> <ports> file=<file>" for a file source,
    // ".nport <name> <ports> data=\"<name>\"" for a held solution, with no line end. The
    // name's blanks, quotes and control characters become '_'. `file` is the data file as the
    // engine opens it, written as it is given: the netlist writer resolves the stored name
    // against the project's folders and quotes it (the library knows no project). Without
    // it the stored name is written between double quotes, its quotes and control characters
    // made '_'. The writer is the product's (may be null).
    virtual AString GetNetlistString(IProductNetlist* writer, const AString& file = AString()) const;

    // The object's own dialog (name, data file, port count; see CNportDataDlg): whether the
    // user ended it with OK.
    virtual bool ShowBaseComponentDialog();
    // What the owner of the data says of a name typed in the object's dialog: why the data
    // cannot take it, which the dialog shows in a box and stays open (empty: it can). Unset,
    // the dialog takes any name that is not empty. Copies of the object keep it.
    using NameCheck = std::function<AString(const AString& name)>;
    void SetNameCheck(NameCheck check) { m_nameCheck = std::move(check); }
    // Why the data cannot take the name (NameCheck); empty when it can.
    AString CheckName(const AString& name) const { return m_nameCheck ? m_nameCheck(name) : AString(); }

    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

    // The data as a script gives it, and as imported data keeps it: the object's optional
    // items ("Name", "File", "Device", "CommonReference", "Kind") and the network
    // solution's block ("SolutionData", read through the registered library). Reading sets
    // the port count from the solution and, without a "Kind", the solution as the data
    // source; false, with `error` set and the object unchanged, for an item of the wrong
    // type, a kind other than 0 to 2, no solution block or one that does not read.
    bool ReadDataBlock(const io::CBlock& block, AString& error);
    // False when the solution cannot be stored (no library, or the library refuses).
    bool WriteDataBlock(io::CBlock& block) const;

private:
    int m_iconId = 3502;
    int m_kind = kNportSourceFile;
    int m_solutionSets = 0;
    bool m_flags[4] = {false, false, false, false};
    CNPortProductCustomization m_customization;
    std::shared_ptr<CNetworkDataSolution> m_solution;
    AString m_device;
    bool m_commonReference = false;
    NameCheck m_nameCheck;
};

// Stands for the host's dynamic N-port data object: a dynamic link to a design of one of the
// environment's field solvers, whose solution it holds.
class CDynamicNportDataObject : public CNportDataObject {
public:
    CDynamicNportDataObject();
    IButtonPropClient* Clone() const override { return new CDynamicNportDataObject(*this); }
    const AString& GetLinkedDesign() const { return m_design; }
    void SetLinkedDesign(const AString& design) { m_design = design; }
    // The variables of the linked design, in its order (they stay the object's).
    void GetVariables(std::vector<Variable*>& variables) const;
    // Gives the linked design a variable with its value text (replacing one of that name).
    void SetLinkedVariable(const AString& name, const AString& valueText);
    // The linked model's dialog (the name, the linked design, the ports).
    bool ShowBaseComponentDialog() override;
    // Adds "LinkedDesign" to the items.
    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

private:
    AString m_design;
    std::vector<std::shared_ptr<Variable>> m_variables;
};

// Stands for the host's engine data of a linked component: the component's network data as
// a solution object, or packed into one text (the co-simulation form).
template <class T>
struct EngineData_T {
    std::shared_ptr<T> object;
    AString packedText;
    bool IsEmpty() const { return object == nullptr && packedText.IsEmpty(); }
};

// Stands for the engine-data interface of N-port components (interface id 40500 of the host's
// N-port data library): the linked data object and its network data for a variation key.
class INportEngineData {
public:
    static constexpr int kInterfaceId = 40500;
    virtual ~INportEngineData() = default;
    virtual CNportDataObject* GetDataObject() = 0;
    // The variables of the linked data that a variation key names (none by default).
    virtual void GetVariables(std::vector<Variable*>& variables) { variables.clear(); }
    // The network data for the variation key; false (data empty) when there is none.
    virtual bool GetEngineData(const AString& variationKey, EngineData_T<CNetworkDataSolution>& data) = 0;
};

// Stands for the host's N-port object of a design of the 3-D field solver: it offers the
// engine-data interface and serves the data kept for each variation key.
class CKreltNportDataObject : public CDynamicNportDataObject, public INportEngineData {
public:
    CKreltNportDataObject() { SetIconId(26); }
    IButtonPropClient* Clone() const override { return new CKreltNportDataObject(*this); }
    AString GetNameBase() const override { return AString(L"KreltModel"); }
    CNportDataObject* GetDataObject() override { return this; }
    // The linked design's variables (see CDynamicNportDataObject).
    void GetVariables(std::vector<Variable*>& variables) override
    {
        variables.clear();
        CDynamicNportDataObject::GetVariables(variables);
    }
    // The data kept for the key, else the data kept under the empty key (the nominal design).
    bool GetEngineData(const AString& variationKey, EngineData_T<CNetworkDataSolution>& data) override;
    void SetEngineData(const AString& variationKey, const EngineData_T<CNetworkDataSolution>& data)
    {
        m_data[variationKey] = data;
    }
    // The data kept, by variation key.
    const std::map<AString, EngineData_T<CNetworkDataSolution>>& GetKeptEngineData() const { return m_data; }
    // The keys asked for, in order.
    const std::vector<AString>& GetRequestedKeys() const { return m_requested; }
    // The output variables the linked design offers to circuits that place it, by name in
    // the design's order.
    const std::vector<AString>& GetOutputVariableNames() const { return m_outputVariables; }
    void SetOutputVariableNames(std::vector<AString> names) { m_outputVariables = std::move(names); }

    // Output variables of the linked design. A circuit excites the design's ports with the
    // voltages its terminals have at a frequency; the design then computes its output
    // variables (fields, far-field quantities) for that excitation. The variation key
    // (`key`) is the linked design's complete variation key; a point key adds the options of
    // the value and its frequency as further entries: key + " Theta='..' Phi='..'
    // Freq='..'".
    struct ExcitationPoint {
        double frequency = 0.0;
        std::vector<std::complex<double>> voltages;  // one per port, in port order
    };
    // Takes the port voltages of the points for the key; false (nothing kept) when a point
    // does not give one voltage per port.
    virtual bool ReceiveExcitationInformation(const AString& key, const std::vector<ExcitationPoint>& points);
    // The values of an output variable at the frequencies without excitation (the design's
    // own sources); false when the design has no such variable or gives no value.
    virtual bool GetOutputVariableValues(const AString& variable, const AString& key,
                                         const std::vector<double>& frequencies, const AString& geometry,
                                         std::vector<double>& values, IProgressMonitor* progress);
    // The value of an output variable at the point key's frequency under the excitation
    // received for it; false without excitation for that frequency or without a value.
    virtual bool GetOutputVariableValue(const AString& variable, const AString& pointKey, const AString& geometry,
                                        double& value);

    // What the linked design computes: the output variable's value for a request (false: no
    // value). Without a function the design gives no values.
    struct OutputRequest {
        AString variable;
        AString geometry;
        double frequency = 0.0;
        // The point key's entries (name, value text) in order; empty for a request without
        // excitation.
        std::vector<std::pair<AString, AString>> entries;
        // The port voltages at the frequency (null: the design's own sources).
        const std::vector<std::complex<double>>* excitation = nullptr;
    };
    using OutputFunction = std::function<bool(const OutputRequest&, double&)>;
    void SetOutputFunction(OutputFunction function) { m_output = std::move(function); }
    // The calls of the three operations above, in order: "excitation", "values" or "value",
    // with the key they were given.
    struct OutputCall {
        AString operation;
        AString key;
    };
    const std::vector<OutputCall>& GetOutputCalls() const { return m_calls; }

private:
    struct ReceivedExcitation {
        AString key;
        std::vector<std::complex<double>> voltages;
    };
    OutputFunction m_output;
    std::vector<OutputCall> m_calls;
    std::map<double, ReceivedExcitation> m_excitation;  // by frequency, the last received

    std::vector<AString> m_outputVariables;
    std::map<AString, EngineData_T<CNetworkDataSolution>> m_data;
    std::vector<AString> m_requested;
};

// Builds the N-port data object a stored block describes into `object` (which takes
// ownership): a field-solver object when "Dynamic" is true, a dynamic one when the block has
// "LinkedDesign", else a file object; its items read through DoDataExchange. False (object
// untouched) when the items do not read.
bool GenerateComponentData(const io::CBlock& block, CNportDataObject*& object);

// The host's file extension of a file-type code (with its dot; "" for codes it has none for):
// 30 and 31 network data files that carry their own reference impedances, 48 network data
// of the touchstone kind, 51 and 54 the product's own network data files.
AString GetHostFileExtension(int code);
// The file-type code of a path by its extension (ignoring case), 0 when the host has none.
int GetHostFileType(const AString& path);
// The extension of a path with its dot ("" when the last name has none).
AString DotExt(const AString& path);
