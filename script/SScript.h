// The implementation behind the design scripting object: bound to a circuit design
// instance and the desktop, it analyses, looks up the design's script modules, edits
// ports and sources, reports, notes and design settings, exports the netlist, and
// reports every outcome through ComReturn. Every change is an undoable command of the
// design, recorded as a script command.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/win/Dispatch.h"

class BaseSolutionManager;
class BrevixCommand;
class CCSCircuit;
class CCSPort;
class CCSSource;
class COrvelSimDesignInstance;
class DesignBase;
class DesignInstanceBase;
class IDesignEditorInstance;
class IDesktop;
class IProject;
namespace io {
class CBlock;
}

class CSScript {
public:
    virtual ~CSScript() = default;

    // Binds the instance; the desktop is the one the instance gives.
    void Init(IDesignEditorInstance* instance);
    IDesignEditorInstance* GetDesignInstance() const { return m_instance; }
    IDesktop* GetDesktop() const { return m_desktop; }

    HRESULT GetName(CComVariant* result);
    // The script module of that name (the design's own, "DataBlock", "SimSetup", a host
    // module); 521 for an instance of another product, 536 when nothing matches.
    HRESULT GetModule(const AString& name, CComVariant* result);
    // The scripting object of the design's editor of that name for this instance; 536 with
    // the editor's name when the design has no such editor or it offers no object.
    HRESULT SetActiveEditor(const AString& name, CComVariant* result);
    HRESULT DeleteSource(const AString& name);
    HRESULT DeletePort(const AString& name);
    HRESULT RenameSource(const AString& name, const AString& newName);
    HRESULT RenamePort(const AString& name, const AString& newName);
    // An edit copy takes the argument array; 9 when it rejects it.
    HRESULT EditPort(const AString& name, const CComVariant& args);
    HRESULT EditSource(const AString& name, const CComVariant& args);
    // Mode 0 none, 1 voltages, 2 currents, 3 both; 514 outside, 521 for an instance of
    // another product; a mode other than 0 runs the bias point first when no values are loaded.
    HRESULT SetBiasPointDisplay(LONG mode);
    HRESULT Analyze(const AString& setupName);
    HRESULT AnalyzeAll(bool nominal);
    // The design of that name in the project becomes the desktop's active design; 525 when
    // there is none.
    HRESULT ActivateDesign(const AString& name);
    // A new element through the project's circuit manager: the definition's name, the
    // element's name (empty: the circuit manager names it) and a property text
    // "NAME=TEXT;NAME=TEXT..." (each property the element has takes the text, another is
    // added as a text property); `where` is empty (this design) or "design[:suffix]", split
    // at its last ":", the suffix following the element's name (525 when no design has the
    // name). The design becomes the desktop's active one first. An element of a design's
    // symbol places that design as a sub-design instance. The result is the element's
    // identifier: the component keeps it (also in the project file) and the circuit
    // manager's FindElement finds the element by it. A refusal gives the code and text the
    // circuit manager filled (514 for a name or property text with a control character).
    HRESULT CreateElement(const AString& definition, const AString& name, const AString& properties,
                          const AString& where, CComVariant* result);
    // Nothing happens when `oldName` is not the design's name.
    HRESULT RenameDesign(const AString& oldName, const AString& newName);
    HRESULT Undo();
    HRESULT Redo();
    // A report with its traces from the argument block (see
    // DesignInstanceBase::DoCreateNewReportFromScript): 9 with the block's own error when it
    // cannot be read, 516 with the reason when the report system refuses.
    HRESULT CreateReport(const CComVariant& args);
    HRESULT DeleteReport(const AString& name);
    HRESULT DeleteAllReports();
    HRESULT GetReportNames(CComVariant* result);
    // The report's traces as a text table (format "csv" or "tab"); the result is 1 when the
    // file was written, else 0, and the call succeeds either way.
    HRESULT ExportReport(const AString& report, const AString& file, const AString& format, CComVariant* result);
    // Output variables of the design's solution manager, through the report system (516
    // with its text when it refuses): add, edit (the variable of `name` takes `newName`, or
    // keeps its name when that is empty, and the expression stripped of blanks), delete.
    HRESULT AddOutputVariable(const AString& name, const AString& expression);
    HRESULT EditOutputVariable(const AString& name, const AString& expression, const AString& newName);
    HRESULT DeleteOutputVariable(const AString& name);
    // The value of an output variable on a solved variation: the solution (setup) name, the
    // report context (domain) and the variation with the point, as the report system's
    // DispGetOutputVariableValue reads them.
    HRESULT GetOutputVariableValue(const AString& name, const AString& solution, const AString& context,
                                   const AString& variation, CComVariant* result);
    HRESULT EditNotes(const AString& text);
    // The design's netlist, with the setup's analysis statements when the setup is one
    // of the product's, written to the file (the design's name + ".netlist" when empty).
    HRESULT ExportNetlist(const AString& setupName, const AString& fileName);
    HRESULT SetSparamDefinition(bool circuitDefinition);
    HRESULT SetRunERC(bool run);
    // The names of the solution manager's output variables, in order.
    HRESULT GetContextVariables(CComVariant* result);
    // Property and variable playback through the host's property-change command (its
    // DoScriptPlayback family): each answers the host function's code with its text.
    // A change block of component properties (see PropChangeCommand::DoScriptPlayback).
    HRESULT ChangeProperty(const CComVariant& args);
    // The design's variables and the project's ("$" names): their names, the value text of
    // one, and an undoable change (or addition) of one.
    HRESULT GetVariables(CComVariant* result);
    HRESULT GetVariableValue(const AString& name, CComVariant* result);
    HRESULT SetVariableValue(const AString& name, const AString& value);
    // Properties of a schematic component (the property server, by its instance name; the
    // tab text is the property editor's and does not select anything here): the names,
    // one text, and a change of one text as a change block of one property.
    HRESULT GetProperties(const AString& tab, const AString& server, CComVariant* result);
    HRESULT GetPropertyValue(const AString& tab, const AString& server, const AString& property, CComVariant* result);
    HRESULT SetPropertyValue(const AString& tab, const AString& server, const AString& property, const AString& value);
    // The SPICE file becomes the component definition of that name, through the design's
    // "Port" script module and its recorded command.
    HRESULT ImportSpiceData(const AString& component, const AString& file);
    // Imported data. Import: the argument array (a block, else 9) named "NPortData"
    // (ignoring case) is N-port data read by an N-port data object of an automatic name (9
    // when it does not read or yields no network solution; the name and flag are not
    // used); any other block is a data table imported under the name, kept linked to its
    // file when the flag is set (9 when the table does not read). Rename and remove find the
    // item by name (515 when no imported item has it). Edit: 515 when no setup has the
    // name, 514 when its solution is no imported data; a table reads the argument array as
    // its new data and takes the file name; N-port data gets a new object named `dataName`
    // whose data-source mode is 2 with the flag, else 1 with a file name (which it keeps),
    // else 0, and whose network solution the argument array gives (9 without one).
    HRESULT ImportData(const CComVariant& args, const AString& name, bool flag);
    HRESULT RenameImportData(const AString& name, const AString& newName);
    HRESULT RemoveImportData(const AString& name);
    HRESULT EditImportData(const AString& name, bool flag, const AString& fileName, const AString& dataName,
                           const CComVariant& args);
    // An operation whose host service this environment does not offer: 515 with the text.
    HRESULT NotAvailable(const wchar_t* operation);

protected:
    DesignInstanceBase* Instance() const;
    COrvelSimDesignInstance* ProductInstance() const;
    CCSCircuit* Design() const;
    BaseSolutionManager* Solutions() const;
    IProject* Project() const;
    // 0 for a host answer of 0, else the code with its text.
    HRESULT PlaybackResult(long code, const AString& error) const;
    // 0 for a report-system answer of 0, else 516 with its text.
    HRESULT OutputVariableResult(long code, const AString& error) const;
    HRESULT Return(long code, const AString& text = AString()) const;
    HRESULT Exec(BrevixCommand* command) const;
    // The port or the committed source of that name (ignoring case), or null.
    CCSPort* FindPort(const AString& name) const;
    CCSSource* FindSource(const AString& name) const;
    // The argument array as a block of the project-file format; false, with the code and
    // text returned through ComReturn in `result`, when it is no block or does not export.
    bool ArgumentBlock(const CComVariant& args, io::CBlock& block, HRESULT& result) const;

private:
    IDesignEditorInstance* m_instance = nullptr;
    IDesktop* m_desktop = nullptr;
};
