/*
 * Moves imported data between stored blocks and the solutions that hold it, and finds those
 * solutions again by name or for reports. Reading goes into local objects first, and the held data
 * is replaced only once the whole block has passed its checks. An item's setup and its default
 * solution have to carry the same name, because the lookup by name refuses a solution named
 * otherwise. Report extractors for N-port data are made on demand through one registered function
 * pointer, which has to be set before a report can get any.
 */
#include "platform/host/solution/ImportData.h"

#include <cmath>

#include "platform/host/nport/DataNumber.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SolutionReporter.h"

namespace {

// A value as a number: a finite one as every reader of data takes it.
bool NumberOf(const io::CBlock_value& value, double& number)
{
    // Infinity and NaN are refused here. A NaN in a row would also make a table unequal to itself,
    // since tables are compared value by value.
    return ReadDataNumber(value, number) && std::isfinite(number);
}

// The texts of a list item, found as a function item ("Key(...)"); false when an argument
// is no text.
bool TextsOf(const io::CBlock_func& func, std::vector<AString>& texts)
{
    // Texts are appended as they are found, so on false the list may already hold the first ones;
    // a caller has to drop it then, as Read does by returning.
    for (size_t i = 0; i < func.Size(); ++i) {
        AString text;
        if (func[i].named || !func[i].value.Query(text)) return false;
        texts.push_back(text);
    }
    return true;
}

}  // namespace

// ---- DataTableFormat ----

bool DataTableFormat::Read(const io::CBlock& block, AString& error)
{
    const io::CBlock_func* names = block.FindFunc(AString(L"ColumnNames"));
    std::vector<AString> columnNames, units;
    // The null test has to come first because TextsOf takes a reference. An empty list is refused
    // too, so a table that reads has at least one column.
    if (!names || !TextsOf(*names, columnNames) || columnNames.empty()) {
        error = AString(L"A data table names its columns: ColumnNames is a list of texts");
        return false;
    }
    for (const AString& n : columnNames)
        if (n.Trimmed().IsEmpty()) {
            // Trimming serves only this test: a name of blanks is refused, while " f " is stored
            // with its blanks. Two columns of the same name are accepted.
            error = AString(L"A column of a data table has an empty name");
            return false;
        }
    if (const io::CBlock_item* u = block.FindItem(AString(L"ColumnUnits"))) {
        // FindItem finds an item of whatever kind, so a ColumnUnits that is no list is an error
        // instead of passing as absent. The kind test also has to precede the cast.
        if (u->ItemKind() != io::CBlock_item::kFunc || !TextsOf(*static_cast<const io::CBlock_func*>(u), units) ||
            units.size() != columnNames.size()) {
            error = AString(L"ColumnUnits gives one unit text per column");
            return false;
        }
    }
    AString file;
    // A missing file name is no fault: the text stays empty and replaces the name held before.
    if (const io::CBlock_named_value* f = block.FindValue(AString(L"FileName")); f && !f->Value().Query(file)) {
        error = AString(L"The file name of a data table is a text");
        return false;
    }
    std::vector<std::vector<double>> rows;
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        // Items of other names are passed over, so the table can share its block with items such
        // as "Linked".
        if (!item->Name().EqualsNoCase(AString(L"Row"))) continue;
        // Counts from one and only over rows: after two accepted rows the next is reported as row
        // 3, whatever other items lie between.
        const size_t number = rows.size() + 1;
        if (item->ItemKind() != io::CBlock_item::kFunc) {
            error = AString::Format(L"Row %zu of the data table is not a list of numbers", number);
            return false;
        }
        const auto& func = *static_cast<const io::CBlock_func*>(item);
        std::vector<double> row;
        for (size_t i = 0; i < func.Size(); ++i) {
            double value = 0.0;
            if (func[i].named || !NumberOf(func[i].value, value)) {
                error = AString::Format(L"Row %zu, column %zu of the data table is not a number", number,
                                        row.size() + 1);
                return false;
            }
            row.push_back(value);
        }
        // With three columns, Row(1, 2) is refused as "Row 1 of the data table has 2 values for 3
        // columns". A row without values fails here as well.
        if (row.size() != columnNames.size()) {
            error = AString::Format(L"Row %zu of the data table has %zu values for %zu columns", number, row.size(),
                                    columnNames.size());
            return false;
        }
        rows.push_back(std::move(row));
    }
    // Every check is behind this point, so the members change together or not at all.
    m_columns.clear();
    for (size_t i = 0; i < columnNames.size(); ++i)
        m_columns.push_back(Column{columnNames[i], i < units.size() ? units[i] : AString()});
    m_rows = std::move(rows);
    m_fileName = file;
    return true;
}

void DataTableFormat::Write(io::CBlock& block) const
{
    // The units are written with one text per column even where none was given, which meets the
    // count that Read asks for.
    io::CBlock_func names{AString(L"ColumnNames")}, units{AString(L"ColumnUnits")};
    for (const Column& c : m_columns) {
        names << io::CBlock_value(c.name);
        units << io::CBlock_value(c.unit);
    }
    block << names << units;
    for (const std::vector<double>& row : m_rows) {
        io::CBlock_func r{AString(L"Row")};
        for (double v : row) r << io::CBlock_value(v);
        block << r;
    }
    if (!m_fileName.IsEmpty()) block << io::CBlock_named_value(AString(L"FileName"), io::CBlock_value(m_fileName));
}

// ---- the solutions ----

const wchar_t* ImportDataSolution::KindWord(Kind kind) { return kind == kDataTable ? L"DataTable" : L"NPortData"; }

bool DataTableSolution::WriteData(io::CBlock& block) const
{
    block << io::CBlock_named_value(AString(L"Linked"), io::CBlock_value(m_linked));
    m_format.Write(block);
    return true;
}

bool DataTableSolution::ReadData(const io::CBlock& block, AString& error)
{
    // Without a "Linked" item the solution becomes unlinked, whatever it was before. Both parts
    // are read into locals, so a fault in the table also leaves the link flag as it was.
    bool linked = false;
    if (const io::CBlock_named_value* l = block.FindValue(AString(L"Linked")); l && !l->Value().Query(linked)) {
        error = AString(L"Linked of a data table is true or false");
        return false;
    }
    DataTableFormat format;
    if (!format.Read(block, error)) return false;
    m_format = std::move(format);
    m_linked = linked;
    return true;
}

bool DataTableSolution::HasSameData(const ImportDataSolution& other) const
{
    // The cast gives null for N-port data, which then counts as different. The table's file name
    // takes part in the comparison, the solution's name does not.
    const auto* table = dynamic_cast<const DataTableSolution*>(&other);
    return table && table->m_format == m_format && table->m_linked == m_linked;
}

const CNetworkDataSolution* NportImportDataSolution::GetNetworkDataSolution(const IDesignInstance*, long)
{
    // Variation and version are ignored: each request gets the one network solution of the object.
    return m_object.GetSolution(false);
}

const CNetworkDataSolution* NportImportDataSolution::GetNetworkDataSolution(const AString&, long)
{
    return m_object.GetSolution(false);
}

bool NportImportDataSolution::HasValidSolutionData(const IDesignInstance*, long) const
{
    return IsValid() && m_object.GetSolution(false) != nullptr;
}

bool NportImportDataSolution::HasValidVariation(const AString&, long) const
{
    // The null instance and version 0 are only fillers, as the function called looks at neither.
    return HasValidSolutionData(nullptr, 0);
}

namespace {
ImportDataExtractorMaker g_extractorMaker = nullptr;
}  // namespace

void SetImportDataExtractorMaker(ImportDataExtractorMaker maker) { g_extractorMaker = maker; }

ImportDataExtractorMaker GetImportDataExtractorMaker() { return g_extractorMaker; }

ISimDataExtractor* NportImportDataSolution::GetISimDataExtractor() const
{
    // An extractor made earlier is reused. Without a maker nothing is stored, so a later call
    // tries again once one is registered.
    if (ISimDataExtractor* held = HFSolution::GetISimDataExtractor()) return held;
    if (!g_extractorMaker) return nullptr;
    // The getter is const, but keeping the new extractor changes the solution, hence the cast.
    auto* self = const_cast<NportImportDataSolution*>(this);
    BaseSimulationSetup* setup = GetISimulationSetup();
    // A solution without a setup passes a null manager, so a maker has to cope with that.
    self->SetDataExtractor(g_extractorMaker(setup ? setup->GetISolutionMgr() : nullptr, self));
    return HFSolution::GetISimDataExtractor();
}

bool NportImportDataSolution::WriteData(io::CBlock& block) const { return m_object.WriteDataBlock(block); }

bool NportImportDataSolution::ReadData(const io::CBlock& block, AString& error)
{
    CNportDataObject object;
    if (!object.ReadDataBlock(block, error)) return false;
    // Going through SetDataObject raises the data version, so readers learn of the new data; a
    // failed read leaves the version alone.
    SetDataObject(object);
    return true;
}

bool NportImportDataSolution::HasSameData(const ImportDataSolution& other) const
{
    const auto* nport = dynamic_cast<const NportImportDataSolution*>(&other);
    if (!nport) return false;
    const CNportDataObject& a = m_object;
    const CNportDataObject& b = nport->m_object;
    // The network solutions are compared by identity: two separate objects with equal numbers
    // count as different.
    return a.GetName() == b.GetName() && a.GetFileName() == b.GetFileName() &&
           a.GetDataSourceKind() == b.GetDataSourceKind() && a.GetNumberOfPorts() == b.GetNumberOfPorts() &&
           a.GetDeviceName() == b.GetDeviceName() && a.GetSolution(false) == b.GetSolution(false);
}

// ---- the setup ----

ImportDataSolution* ImportDataSetup::GetImportDataSolution() const
{
    return dynamic_cast<ImportDataSolution*>(GetDefaultSolution());
}

void ImportDataSetup::SetImportDataSolution(ImportDataSolution* solution)
{
    // Null is ignored, so this cannot be used to clear the solution held.
    if (!solution) return;
    // The name is set before the solution is attached, because FindImportDataSolution accepts only
    // a solution named as its setup.
    solution->SetName(GetName());
    AddDefaultSolution(solution);
}

void ImportDataSetup::SetName(const AString& name)
{
    BaseSimulationSetup::SetName(name);
    // The solution has to follow the new name, or the lookup by name would no longer find the
    // item. A setup that has no solution yet is just renamed.
    if (ImportDataSolution* solution = GetImportDataSolution()) solution->SetName(name);
}

ImportDataSolution* FindImportDataSolution(BaseSolutionManager* manager, const AString& name)
{
    // Only the items are looked at: a setup that shares an item's name (a project stored
    // so) does not hide the item.
    ISimulationSetup* setup = manager ? manager->FindImportedData(name) : nullptr;
    ISolution* solution = setup ? setup->GetDefaultISolution() : nullptr;
    // The setup's solution of the same name holds the data.
    if (!solution || !solution->GetSolutionName().EqualsNoCase(setup->GetName())) return nullptr;
    return dynamic_cast<ImportDataSolution*>(solution);
}

unsigned ISolutionReporter::GetISimDataExtractors(std::vector<ISimDataExtractor*>& out, unsigned reportType, bool)
{
    const auto* manager = dynamic_cast<const BaseSolutionManager*>(this);
    // Only report type 0 gets imported data. The count returned covers what the caller already had
    // in the list: two entries before and one added give 3.
    if (!manager || reportType != 0) return static_cast<unsigned>(out.size());
    for (ImportDataSetup* item : manager->GetImportedData()) {
        // Data tables drop out at this cast, as does a setup without a solution.
        auto* nport = dynamic_cast<NportImportDataSolution*>(item->GetImportDataSolution());
        // Asking for the extractor may create it. A null one, as when no maker is registered, is
        // left out of the list.
        if (ISimDataExtractor* extractor = nport ? nport->GetISimDataExtractor() : nullptr) out.push_back(extractor);
    }
    return static_cast<unsigned>(out.size());
}
