// Stands for the host's imported-data framework: data brought into a design from outside
// (a table of columns, N-port data) kept as a setup of the design's solution manager whose
// solution of the same name holds the data. DataTableFormat is a table read from a block;
// ImportDataSolution is the solution of an imported item, DataTableSolution and
// NportImportDataSolution its two kinds; ImportDataSetup is the item's setup.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/host/solution/SimulationSetup.h"

// A table of named columns of numbers, each column with an optional unit, and the file it
// was read from (empty when none).
class DataTableFormat {
public:
    struct Column {
        AString name;
        AString unit;
        bool operator==(const Column&) const = default;
    };

    // Reads the table from a block: "ColumnNames" (a list of texts, at least one, none
    // empty), "ColumnUnits" (optional, one text per column), every "Row" in order (one
    // number per column; a text that reads whole as a number counts as that number) and
    // "FileName" (optional text). False, with `error` naming the fault and the table
    // unchanged, for anything else of these items.
    bool Read(const io::CBlock& block, AString& error);
    // The same items (every number as a real).
    void Write(io::CBlock& block) const;

    const std::vector<Column>& GetColumns() const { return m_columns; }
    const std::vector<std::vector<double>>& GetRows() const { return m_rows; }
    const AString& GetFileName() const { return m_fileName; }
    void SetFileName(const AString& file) { m_fileName = file; }
    bool operator==(const DataTableFormat&) const = default;

private:
    std::vector<Column> m_columns;
    std::vector<std::vector<double>> m_rows;
    AString m_fileName;
};

// The solution of an imported item: it holds the data, which it stores in and reads from
// a block of the item.
class ImportDataSolution : public HFSolution {
public:
    enum Kind : int { kDataTable = 0, kNportData = 1 };
    ImportDataSolution(BaseSimulationSetup* setup, const AString& name) : HFSolution(setup, name) {}

    virtual Kind GetImportKind() const = 0;
    // The kind's word in a stored item ("DataTable", "NPortData").
    static const wchar_t* KindWord(Kind kind);
    virtual bool WriteData(io::CBlock& block) const = 0;
    // False, with `error` set and the solution unchanged, when the block does not read.
    virtual bool ReadData(const io::CBlock& block, AString& error) = 0;
    // Whether the solution holds the same data as another.
    virtual bool HasSameData(const ImportDataSolution& other) const = 0;
};

// An imported data table; `linked` keeps the table tied to the file it was read from.
class DataTableSolution : public ImportDataSolution {
public:
    DataTableSolution(BaseSimulationSetup* setup, const AString& name, const DataTableFormat& format, bool linked)
        : ImportDataSolution(setup, name), m_format(format), m_linked(linked)
    {
    }
    Kind GetImportKind() const override { return kDataTable; }
    const DataTableFormat& GetFormat() const { return m_format; }
    void SetFormat(const DataTableFormat& format) { m_format = format; }
    bool IsLinked() const { return m_linked; }
    // "Linked" and the table's items.
    bool WriteData(io::CBlock& block) const override;
    bool ReadData(const io::CBlock& block, AString& error) override;
    bool HasSameData(const ImportDataSolution& other) const override;

private:
    DataTableFormat m_format;
    bool m_linked;
};

// Imported N-port data: the N-port data object (a copy the solution owns) with its network
// solution, which the solution hands out as its network data.
class NportImportDataSolution : public ImportDataSolution {
public:
    NportImportDataSolution(BaseSimulationSetup* setup, const AString& name, const CNportDataObject& object)
        : ImportDataSolution(setup, name), m_object(object)
    {
    }
    Kind GetImportKind() const override { return kNportData; }
    const CNportDataObject& GetDataObject() const { return m_object; }
    void SetDataObject(const CNportDataObject& object)
    {
        m_object = object;
        ++m_dataVersion;
    }
    // Counts the data the solution was given (SetDataObject, ReadData): what reads the data
    // knows when to read them again.
    long GetDataVersion() const { return m_dataVersion; }
    // The object's network solution, for any design variation.
    const CNetworkDataSolution* GetNetworkDataSolution(const IDesignInstance* instance, long versionID) override;
    const CNetworkDataSolution* GetNetworkDataSolution(const AString& key, long versionID) override;
    // Reports read the data as network data of every design variation and version, as long
    // as the object holds a network solution.
    bool HasValidSolutionData(const IDesignInstance* instance, long versionID) const override;
    bool HasValidVariation(const AString& key, long versionID) const override;
    // The report extractor of the data: made on first use by the registered maker (null
    // while none is registered).
    ISimDataExtractor* GetISimDataExtractor() const override;
    // The object's data block (see CNportDataObject::ReadDataBlock).
    bool WriteData(io::CBlock& block) const override;
    bool ReadData(const io::CBlock& block, AString& error) override;
    // The same object items and the same network solution object.
    bool HasSameData(const ImportDataSolution& other) const override;

private:
    CNportDataObject m_object;
    long m_dataVersion = 0;
};

// The setup of one imported item: it holds one solution, of the same name, that holds the
// data. It is kept with the project in the manager's "ImportedData" block, never in the
// solution file.
class ImportDataSetup : public BaseSimulationSetup {
public:
    static constexpr const wchar_t* kImportDataSetupType = L"ImportData";
    ImportDataSetup(BaseSolutionManager* manager, long id, const AString& name)
        : BaseSimulationSetup(manager, name)
    {
        SetID(id);
    }
    AString GetSimSetupTypeName() const override { return AString(kImportDataSetupType); }
    ImportDataSolution* GetImportDataSolution() const;
    // Takes the solution over as the setup's one solution (named as the setup).
    void SetImportDataSolution(ImportDataSolution* solution);
    // Renames the setup and its solution.
    void SetName(const AString& name) override;
    // Imported data needs no run.
    bool NeedsToSimulate(IDesignInstance*) const override { return false; }
};

// The imported item of a solution manager's setup of that name (ignoring case), or null.
ImportDataSolution* FindImportDataSolution(BaseSolutionManager* manager, const AString& name);

// Reports read imported N-port data through an extractor of the module (the network
// quantities are the module's): it registers how one is made for a solution (the solution
// owns what it makes). The last maker registered counts; null: none.
using ImportDataExtractorMaker = ISimDataExtractor* (*)(BaseSolutionManager* manager,
                                                        NportImportDataSolution* solution);
void SetImportDataExtractorMaker(ImportDataExtractorMaker maker);
ImportDataExtractorMaker GetImportDataExtractorMaker();
