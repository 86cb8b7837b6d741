// The report extractor of imported N-port data: the data's network quantities (S, Y, Z ...,
// named as a linear network solution names them) over the frequencies the data hold, read
// on the point road of the report system. The data need no run: every design variation
// and version sees the same values.
#pragma once

#include <complex>
#include <memory>

#include "platform/host/report/SimDataExtractor.h"
#include "platform/host/values/Value.h"

class CNetworkDataSolution;
class CNetworkModalSolution;
class NetworkDataQuantityParser;
class NportImportDataSolution;

class ImportedNportDataExtractor : public HFSimDataExtractor, public IValueParser {
public:
    ImportedNportDataExtractor(BaseSolutionManager* manager, NportImportDataSolution* solution);
    ~ImportedNportDataExtractor() override;

    // The imported item's name.
    AString GetSolutionDisplayName() const override;
    // The network categories and their quantity names (none while the data hold no network
    // solution).
    void GetCategoryNames(int reportType, const AString& context, std::vector<AString>& names) const override;
    void GetQuantityNames(int reportType, const AString& context, const AString& category,
                          std::vector<AString>& names) const override;
    bool GetQuantityValueStateInContext(const AString& quantity, const SimValueContext& context,
                                        ValueState& state) override;
    // The frequency sweep "F": the data's frequencies.
    int GetReportSweeps(std::vector<SweepBase*>& sweeps, int reportType, const SimValueContext* context,
                        int displayType, bool flag) override;

    // The point road: a value is filled with a leading placeholder, then its value at every
    // x of every curve (the frequency the first sub-sweep, one curve).
    bool ActivatePointSet(SolutionPointSet* pointSet) override;
    void ResetPointIteration() override;
    void AdvancePointIndex() override { ++m_index; }
    void FillPointSetData(SolutionPointSet* pointSet, SimValue* value) override;
    double GetRealValueAtPoint(const ValueBase* value) override;
    std::complex<double> GetComplexValueAtPoint(const ValueBase* value) override;

    // Makes the extractor of an imported item (the maker registered with the host).
    static ISimDataExtractor* Make(BaseSolutionManager* manager, NportImportDataSolution* solution);

private:
    // Follows the data: an edited item brings another network solution, which the
    // post-processor (or the parser of terminal data) and the frequency sweep take up. Null
    // while the data hold none.
    CNetworkDataSolution* Sync();
    // Whether the quantity is one of the data, and its kind and matrix entry.
    bool Parse(const AString& quantity, int& kind, int& row, int& col);
    // The value of the quantity at a frequency; NaN when the data have none there.
    std::complex<double> ValueAt(const SimValue& value, double frequency);

    NportImportDataSolution* m_solution;
    CNetworkDataSolution* m_synced = nullptr;
    long m_syncedVersion = -1;  // the data version taken up
    // Data other than modal data (terminal data) are listed and parsed on a modal solution
    // of their ports holding their first point's matrices, and read point by point.
    std::unique_ptr<CNetworkModalSolution> m_shape;
    std::unique_ptr<NetworkDataQuantityParser> m_parser;
    size_t m_index = 0;
};
