// Splits the sub-sweeps of a point-set request into the data's own axis (the primary sweep)
// and the secondary sweeps, steps through the combinations of the secondary values and
// gathers the extracted columns into curves keyed by their variable values.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/VariableValues.h"

class Column;
class ColumnBufferPool;
class OrvelSimDataExtractor;
class SubsweepVector;
class Variable;

// Rules that every walk over a solution's sweep combinations shares: a "MonteCarlo" sweep
// carries trial numbers, not values of a variable; a "$name" variable is keyed "_$name"; the
// intrinsic temperature is shown in degrees Celsius rather than in SI.
bool IsMonteCarloSweepName(const AString& name);
AString SweepValueKeyName(const AString& name);
void ConvertTemperatureEntriesFromSI(std::map<AString, double>& values);

class SubsweepHandler {
public:
    using TraceKey = IPointSetReceiver::TraceKey;

    // Neither pointer is owned; both must outlive the handler (the definition may be null).
    SubsweepHandler(OrvelSimDataExtractor* extractor, const SubsweepVector& subsweeps,
                    const ReportTypeSolutionDefinition* definition);
    ~SubsweepHandler();
    SubsweepHandler(const SubsweepHandler&) = delete;
    SubsweepHandler& operator=(const SubsweepHandler&) = delete;

    // Whether the variable is the data's own axis for the extractor's analysis.
    bool IsPrimaryVariable(const Variable* variable) const;

    int GetCombinationCount() const { return combinationCount_; }
    int GetCurrentCombination() const { return current_; }
    // -1, or a combination from 0 on; other values are refused (false, unchanged).
    bool SetCurrentCombination(int combination);
    // Sets the values of the secondary sweeps for the current combination (the first
    // secondary sweep varies fastest); false before a combination is set.
    bool ApplyCurrentCombination();
    // Sets the primary value of `column` (appended to the x column values).
    void SetColumnValue(Variable* variable, int column, bool clearXColumn)
    {
        // The common case, one call per primary column: the next column of the variable set last.
        if (!clearXColumn && variable && variable == cachedVariable_ && variable == pendingVariable_ && column >= 0 &&
            static_cast<size_t>(column) < sweepValues_.front().size()) {
            const double value = sweepValues_.front()[static_cast<size_t>(column)];
            cachedEntry_->second = value;
            xValues_.push_back(value);
            pendingValue_ = value;
            return;
        }
        SetColumnValueChecked(variable, column, clearXColumn);
    }
    // SetColumnValue(variable, i, false) for every primary column i in order.
    void SetAllColumnValues(Variable* variable);
    void ConvertTemperaturesFromSI();

    // Files an extraction: takes both columns (either may be null).
    void AddCurve(bool removePrimaryFromKey, TraceKey traceKey, Column* xColumn, Column* yColumn);
    // Keeps `column` unless it equals the last x column (then it is deleted); returns the
    // index of the x column to use, -1 for a null column without any registered.
    int RegisterXColumn(Column* column);
    // Whether the x column registered last is a column of doubles in that unit holding
    // exactly the values of the primary sweep (a curve filed with a null x column then takes
    // it). The answer is kept: the columns registered do not change.
    bool LastXColumnHoldsPrimaryValues(int units) const;
    // Hands every curve to the receiver, then deletes the y columns and forgets the curves.
    void EmitCurves(bool emptyData, IPointSetReceiver* receiver, void* extra);
    // The y columns the handler deletes give their memory to `pool` first (null: none; not
    // owned, it must outlive the handler or be unset).
    void SetColumnPool(ColumnBufferPool* pool) { pool_ = pool; }
    ColumnBufferPool* GetColumnPool() const { return pool_; }
    // A curve whose result lacks `lacking` of the `asked` points of its x list: the tally
    // (summed over the curves noted since the last take) tells the quantity's loader to say so.
    void NoteLackingPoints(size_t lacking, size_t asked)
    {
        lacking_ += lacking;
        asked_ += asked;
    }
    // The tally (points lacking, points asked) since the last take, and a new tally.
    std::pair<size_t, size_t> TakeLackingPoints()
    {
        const std::pair<size_t, size_t> tally(lacking_, asked_);
        lacking_ = asked_ = 0;
        return tally;
    }

    // What the extraction reads.
    const VariableValues& GetValues() const
    {
        FlushPrimaryValue();
        return values_;
    }
    const VariableValues& GetValuesWithTrials() const { return valuesWithTrials_; }
    const std::map<AString, double>& GetValueMap() const { return valueMap_; }
    const std::vector<double>& GetXColumnValues() const { return xValues_; }
    int GetPrimaryPosition() const { return primaryPosition_; }
    const AString& GetXName() const { return xName_; }
    int GetXUnits() const { return xUnits_; }
    bool IsSweepDomain() const { return sweepDomain_; }
    bool IsIndexDomain() const { return indexDomain_; }
    int GetDomainID() const { return domainId_; }
    const AString& GetDomainName() const { return domainName_; }
    // The report definition the handler was made for (null: none); its context carries the
    // report's settings.
    const ReportTypeSolutionDefinition* GetDefinition() const { return definition_; }
    int GetSweepCount() const { return static_cast<int>(sweepVariables_.size()); }
    Variable* GetSweepVariable(int position) const;
    const std::vector<double>* GetSweepValues(int position) const;
    int GetXColumnCount() const { return static_cast<int>(xColumns_.size()); }
    // Whether a "MonteCarlo" sweep was expanded into the values of trial variables.
    bool HasTrialVariables() const { return !trialVariables_.empty(); }
    int GetCurveCount() const { return static_cast<int>(curves_.size()); }

private:
    struct CurveEntry {
        std::map<TraceKey, Column*> y;
        std::map<TraceKey, std::vector<bool>> valid;
    };
    // Curves by the key text of their variable values: the text is made once per filing,
    // and its order is that of VariableValues.
    struct Curve {
        VariableValues key;
        std::map<int, CurveEntry> entries;
    };

    void SplitSweeps(const SubsweepVector& subsweeps);
    std::map<AString, double>::iterator StoreValue(const AString& name, double value);
    void FlushPrimaryValue() const;
    void SetColumnValueChecked(Variable* variable, int column, bool clearXColumn);
    CurveEntry& FindEntry(const VariableValues& key, int xIndex);
    void AddAtPrimaryFirst(const VariableValues& key, TraceKey traceKey, Column* xColumn, Column* yColumn);
    // `ownX`: the x column holds the y values' own primary values (else they are the first
    // primary values in order).
    void SpreadOverPrimary(VariableValues& key, TraceKey traceKey, Column* xColumn, Column* yColumn, bool ownX);
    void DeleteCurves();
    // Deletes a y column, its memory kept by the pool when there is one.
    void Discard(Column* column);

    OrvelSimDataExtractor* extractor_;
    const ReportTypeSolutionDefinition* definition_;
    int combinationCount_ = 1;
    std::vector<std::vector<double>> sweepValues_;
    std::vector<Variable*> sweepVariables_;
    std::vector<std::vector<double>> trialValues_;
    std::vector<Variable*> trialVariables_;
    int primaryPosition_ = 0;
    AString xName_;
    int xUnits_ = 0;
    bool sweepDomain_ = false;
    bool indexDomain_ = false;
    int domainId_ = 0;
    AString domainName_;
    int current_ = -1;
    // The primary value reaches `values_` when something reads it: setting all primary
    // columns in a row then costs one update instead of one per column.
    mutable VariableValues values_;
    mutable Variable* pendingVariable_ = nullptr;
    mutable double pendingValue_ = 0.0;
    // The value-map entry of the variable set last by SetColumnValue.
    Variable* cachedVariable_ = nullptr;
    std::map<AString, double>::iterator cachedEntry_;
    VariableValues valuesWithTrials_;
    std::map<AString, double> valueMap_;
    std::vector<double> xValues_;
    std::map<AString, Curve> curves_;
    std::vector<Column*> xColumns_;
    // Variables made for sub-sweeps whose sweep has none (named after the sub-sweep).
    std::vector<std::unique_ptr<Variable>> ownVariables_;
    size_t lacking_ = 0;
    size_t asked_ = 0;
    ColumnBufferPool* pool_ = nullptr;
    // The last answer of LastXColumnHoldsPrimaryValues: for the column count and the unit.
    mutable size_t checkedXCount_ = 0;
    mutable int checkedXUnits_ = 0;
    mutable bool checkedXHolds_ = false;
};
