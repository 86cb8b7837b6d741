// Stands for the host report system's traces (Trace, Trace2D, Trace3D) and their extended
// information (ExtTraceInfo): two or three components drawn from one point set, saved in the
// trace's own block of its report.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/values/Value.h"

// Further settings of a trace (eye diagrams, constellations, spectra): a mode, a second
// count, a count and a value.
struct ExtTraceInfo {
    int mode = 0;
    int secondCount = 0;
    int count = 0;
    FloatValue value;

    bool operator==(const ExtTraceInfo& o) const
    {
        return mode == o.mode && secondCount == o.secondCount && count == o.count && value == o.value;
    }
};

class Trace {
public:
    // Read results: everything read, an expected item missing (what was there is taken),
    // a malformed block (nothing changed).
    static constexpr int kReadOk = 0;
    static constexpr int kReadIncomplete = 2;
    static constexpr int kReadFailed = -1;

    virtual ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // The point set the trace is drawn from; null once that point set is gone.
    SolutionPointSet* GetSolutionPointSet() const { return set_; }
    const AString& GetName() const { return name_; }
    void SetName(const AString& name) { name_ = name; }
    // The report's id of the trace (0 until a report adds it).
    long GetID() const { return id_; }
    void SetID(long id) { id_ = id; }

    // x, y and for a 3-D trace z, owned by the trace.
    int GetComponentCount() const { return static_cast<int>(components_.size()); }
    TraceComponent* GetComponent(int index) const;
    TraceComponent* GetXComponent() const { return GetComponent(0); }
    TraceComponent* GetYComponent() const { return GetComponent(1); }
    TraceComponent* GetZComponent() const { return GetComponent(2); }
    bool Is3D() const { return components_.size() == 3; }
    // Whether the trace was made to be found again over the same components.
    bool GetReuse() const { return reuse_; }
    void SetReuse(bool reuse) { reuse_ = reuse; }

    // A dirty trace is recomputed at the next report update.
    void MarkItDirty() { dirty_ = true; }
    bool IsDirty() const { return dirty_; }
    // The report is about to recompute the trace: the dirty mark is cleared. `message`
    // is the update's reason as the report gives it.
    virtual void BeginPostprocessingUpdate(int message);
    int GetUpdateCount() const { return updates_; }
    int GetLastUpdateMessage() const { return lastMessage_; }

    void SetExtendedTraceInfo(const ExtTraceInfo& info) { info_ = info; }
    // Null when the trace has none.
    const ExtTraceInfo* GetExtendedTraceInfo() const { return info_ ? &*info_ : nullptr; }
    ExtTraceInfo* GetExtendedTraceInfo() { return info_ ? &*info_ : nullptr; }

    // The trace's own block: Name, Reuse, Dirty, one "TraceComponent" block per component,
    // "ExtTraceInfo"(mode, second count, count, SI value, units) when it has one, then the
    // items this class did not know when the block was read. False when the block reports
    // an error.
    virtual bool Write(io::CBlock& block) const;
    // kReadOk, kReadIncomplete (no name) or kReadFailed (components not matching the trace
    // or malformed items; the trace unchanged). Items of unknown names are kept for Write.
    virtual int Read(const io::CBlock& block);
    const io::CBlock& GetKeptItems() const { return kept_; }

    // The name under which a report stores the trace's class, so that the class is made
    // again when the report is read: a product trace class answers its own; the host's
    // classes answer the name they were read with (empty for one never stored).
    virtual AString GetTraceClassName() const { return className_; }
    void SetStoredClassName(const AString& name) { className_ = name; }

    // The curves the last update of the trace gave it (one record per curve of its y
    // quantity); with `accumulate` they are added to those it holds, else they replace them.
    const std::vector<CurveRecord>& GetCurves() const { return curves_; }
    void SetCurves(std::vector<CurveRecord> curves, bool accumulate);

protected:
    // Lists the trace with the point set (null: none) under a unique name made from the y
    // component's quantity, over copies of the components.
    Trace(SolutionPointSet* set, std::initializer_list<const TraceComponent*> components);
    // A derived trace that reads and writes items of its own names them here, so that the
    // base neither keeps nor repeats them.
    virtual bool OwnsBlockItem(const AString& /*name*/) const { return false; }

private:
    friend class SolutionPointSet;
    // The point set is being deleted.
    void DetachFromPointSet();

    SolutionPointSet* set_;
    std::vector<std::unique_ptr<TraceComponent>> components_;
    AString name_;
    long id_ = 0;
    bool reuse_ = false;
    bool dirty_ = false;
    int updates_ = 0;
    int lastMessage_ = 0;
    std::optional<ExtTraceInfo> info_;
    io::CBlock kept_;
    AString className_;
    std::vector<CurveRecord> curves_;
};

class Trace2D : public Trace {
public:
    Trace2D(SolutionPointSet* set, const TraceComponent& x, const TraceComponent& y) : Trace(set, {&x, &y}) {}
};

class Trace3D : public Trace {
public:
    Trace3D(SolutionPointSet* set, const TraceComponent& x, const TraceComponent& y, const TraceComponent& z)
        : Trace(set, {&x, &y, &z})
    {
    }
};
