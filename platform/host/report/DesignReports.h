// Stands for the host's keeping of a design's reports: the 2-D reports of the design's
// instances, saved with the project (one "DesignReports" block per design) and recomputed
// when a solution they show has new data. It serves the design's derived-data manager,
// which owns it, so the reports go with their design.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/solution/DesignDerivedDataManager.h"

class CProject;
class DesignBase;
class IDesignInstance;
class ISimDataExtractor;
class Report2D;
class Trace;

class DesignReports : public IDerivedDataClient {
public:
    static const wchar_t* const kBlockName;  // "DesignReports"

    // The reports of the design; made and handed to its derived-data manager on first use
    // when `create` (else null when it has none yet). Null without a design.
    static DesignReports* Of(DesignBase* design, bool create = true);
    // Every design's reports living now, oldest first.
    static std::vector<DesignReports*> GetLiving();

    explicit DesignReports(DesignBase* design);
    ~DesignReports() override;
    DesignReports(const DesignReports&) = delete;
    DesignReports& operator=(const DesignReports&) = delete;

    DesignBase* GetDesign() const { return design_; }

    // Takes the report; answers it (null for none).
    Report2D* AddReport(std::unique_ptr<Report2D> report);
    // The reports of an instance, in the order they were added.
    std::vector<Report2D*> GetReports(const IDesignInstance* instance) const;
    const std::vector<std::unique_ptr<Report2D>>& GetAllReports() const { return reports_; }
    bool HoldsReport(const Report2D* report) const;
    // Frees the report (its traces, and the point sets only they held); false when not held.
    bool DeleteReport(const Report2D* report);
    // Hands the report back to the caller (an undone addition keeps it); null when not held.
    std::unique_ptr<Report2D> TakeReport(const Report2D* report);
    // The instance's report of that title (ignoring case), or null.
    Report2D* FindReport(const IDesignInstance* instance, const AString& title) const;
    // Frees every report of the instance; answers how many.
    int DeleteReportsOf(const IDesignInstance* instance);

    // The extractor of a solution of the design, by the solution's id. By default the
    // living extractor of that solution among the design's solution manager's, else the
    // extractor of a point set of the reports that shows it.
    using ExtractorFinder = std::function<ISimDataExtractor*(long solutionID)>;
    void SetExtractorFinder(ExtractorFinder finder) { finder_ = std::move(finder); }
    ISimDataExtractor* FindExtractor(long solutionID) const;

    // New data of a solution: every trace of the reports whose point set shows that
    // solution (and, filtered, whose report's instance variation holds the filter's
    // assignments) is marked dirty; then the dirty ones among them are recomputed. A trace
    // whose solution's extractor cannot be found stays dirty for a later pass.
    int OnNewSolution(const NewSolutionData& data) override;
    // Recomputes the dirty traces of the instance's reports (null: of every report) whose
    // display type is selected by `mask` (bit n for display type n; -1 every one); with
    // `on` their new curves are added to those they hold.
    int AccumulateAllReports(IDesignInstance* instance, bool on, int mask) override;
    void OnDeleteInstance(IDesignInstance* instance) override { DeleteReportsOf(instance); }

    // Recomputes every trace of the report through the extractor of the solution it shows;
    // answers how many traces were recomputed (a trace whose extractor cannot be found keeps
    // what it held).
    int LoadReport(Report2D& report) const;
    // Recomputes the traces (the report's traces, all of one solution and version) through
    // the solution's extractor: each point set is loaded once, by the contexted road when
    // the extractor offers it, else point by point, and each trace takes the curves of its
    // y quantity. Answers how many traces were recomputed.
    static int UpdateTraces(const std::vector<Trace*>& traces, ISimDataExtractor* extractor, int reportType,
                            int message, bool accumulate);
    // Whether a variation key text (name='value' ...) holds every assignment of a filter
    // ("name=value" joined by ","; quotes around values allowed; names ignore case, values
    // compare as texts or as plain numbers). An empty filter holds for every key.
    static bool VariationMatchesFilter(const AString& key, const AString& filter);

    // The "DesignReports" block: "Design" (the design's name), then per report a "Report"
    // block with "InstanceID", "InstanceName" and the report's "Report2D" block, then the
    // report blocks this design could not place and the other items read, as they were.
    void Write(io::CBlock& block) const;
    // Reads the reports of such a block: each goes to the design's instance of its id, else
    // of its name. A report for no instance of the design, or a malformed one, is kept as
    // read (and written back) and named in `errors`.
    void Read(const io::CBlock& block, std::vector<AString>& errors);
    size_t GetUnplacedCount() const { return unplaced_.size(); }
    bool HasKeptItems() const { return !kept_.empty(); }

private:
    DesignBase* design_;
    std::vector<std::unique_ptr<Report2D>> reports_;
    std::vector<io::CBlock> unplaced_;
    std::vector<std::shared_ptr<io::CBlock_item>> kept_;
    ExtractorFinder finder_;
};

// The project file's part of the reports: one "DesignReports" block per design that holds
// reports (or report blocks it could not place), after the designs.
void WriteProjectReports(const CProject& project, io::CBlock& root);
// Takes the "DesignReports" blocks out of `others` (the items of the project's top block
// that are no design) and reads each into the design of its name; a block of no design of
// the project stays in `others`, so the project writes it back. Problems go to `errors`.
void ReadProjectReports(CProject& project, std::vector<std::shared_ptr<io::CBlock_item>>& others,
                        std::vector<AString>& errors);
