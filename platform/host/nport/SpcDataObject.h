// Stands for the host N-port library's SPICE-data object (SpcDataObject) and the library of
// component definitions it adds to: a SPICE sub-circuit file imported as a component.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/schematic/Schematic.h"

#include <memory>
#include <vector>

// The definitions imported from SPICE files (owned), found by name like the host's others.
class CSpiceDefinitionLibrary : public ICircuitMgr {
public:
    const IComponentDef* FindDefinition(const AString& name) const override;
    // Takes the definition; false (and the definition destroyed) when the name is taken.
    bool AddDefinition(std::unique_ptr<CComponentDef> def);
    size_t GetCount() const { return m_defs.size(); }
    // The definitions' names, in the order added.
    std::vector<AString> GetNames() const;

private:
    std::vector<std::unique_ptr<CComponentDef>> m_defs;
};

class SpcDataObject {
public:
    // The library receiving the object's component (not owned).
    explicit SpcDataObject(CSpiceDefinitionLibrary* library) : m_library(library) {}

    void SetName(const AString& name) { m_name = name; }
    const AString& GetName() const { return m_name; }
    void SetFile(const AString& path) { m_file = path; }
    const AString& GetFile() const { return m_file; }
    CSpiceDefinitionLibrary* GetLibrary() const { return m_library; }

    // Reads the file's first ".subckt <name> <pin> ..." statement (continuation lines
    // beginning with "+" joined, comments "*" skipped): the sub-circuit name and its pins.
    // False, with `error` set, for a file that cannot be read or holds no such statement.
    bool ReadSPCData(AString& error);
    const AString& GetSubcircuitName() const { return m_subckt; }
    const std::vector<AString>& GetPinNames() const { return m_pins; }
    // The text the reader parses, for callers that hold it already (the file is not read).
    bool ReadSPCText(const std::string& text, AString& error);

    // A new definition named as the object with the pins read; null before a read.
    std::unique_ptr<CComponentDef> CreateComponent() const;
    // Gives the definition the object's default properties: "File" (the file) and "Subckt"
    // (the sub-circuit name), and the instance prefix "X".
    void InitializeComp(CComponentDef& def) const;

private:
    CSpiceDefinitionLibrary* m_library;
    AString m_name;
    AString m_file;
    AString m_subckt;
    std::vector<AString> m_pins;
};
