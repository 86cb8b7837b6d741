// Stands for the host report dialog as report code sees it (IReporter): the report type, the
// design instance, sub-sweeps, domain, the X, Y and Z tabs and the numbered settings pages.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"

class IDesignInstance;

// One numbered item of a settings page: a text, a flag, a unit selection, a list of names,
// and whether the user may change it.
class ReporterItem {
public:
    const AString& GetText() const { return text_; }
    void SetText(const AString& text) { text_ = text; }
    // The text as a whole integer or plain number (blanks around it allowed); false, with
    // `value` unchanged, when it is not one.
    bool GetIntegerText(int& value) const;
    bool GetNumberText(double& value) const;

    bool GetFlag() const { return flag_; }
    void SetFlag(bool flag) { flag_ = flag; }

    // The unit selection: a position among the unit choices of the item's unit type
    // (Units::GetTypeIndex), read back as the unit's name (empty for no valid selection).
    void SetUnitType(int unitType) { unitType_ = unitType; }
    int GetUnitType() const { return unitType_; }
    void SetUnitIndex(int index) { unitIndex_ = index; }
    int GetUnitIndex() const { return unitIndex_; }
    AString GetUnitName() const;
    // Selects the choice of that name (ignoring case); false when the type has none.
    bool SelectUnit(const AString& name);

    const std::vector<AString>& GetNames() const { return names_; }
    void SetNames(std::vector<AString> names) { names_ = std::move(names); }

    bool IsAvailable() const { return available_; }
    void SetAvailable(bool available) { available_ = available; }

private:
    AString text_;
    bool flag_ = false;
    int unitType_ = Units::kInvalidUnitType;
    int unitIndex_ = -1;
    std::vector<AString> names_;
    bool available_ = true;
};

// Numbered items.
class ReporterItemSet {
public:
    // Null when the set has no item of that number.
    ReporterItem* GetItem(int number);
    const ReporterItem* GetItem(int number) const;
    // The item of that number, made when missing.
    ReporterItem& AddItem(int number) { return items_[number]; }
    // Makes an item unavailable when the set has it.
    void MakeUnavailable(int number);

private:
    std::map<int, ReporterItem> items_;
};

// A numbered settings page: its kind, its context, the integer it gives new trace
// components and its items.
class ReporterPage : public ReporterItemSet {
public:
    ReporterPage(int number, int kind, const SimValueContext& context) : number_(number), kind_(kind), context_(context) {}
    int GetNumber() const { return number_; }
    int GetKind() const { return kind_; }
    const SimValueContext& GetSimValueContext() const { return context_; }
    void SetSimValueContext(const SimValueContext& context) { context_ = context; }
    int GetComponentPage() const { return componentPage_; }
    void SetComponentPage(int page) { componentPage_ = page; }

private:
    int number_;
    int kind_;
    SimValueContext context_;
    int componentPage_ = 0;
};

// What one axis tab shows: its context and its trace components (the receiver's own copies).
struct ReporterTab {
    SimValueContext context;
    std::vector<std::unique_ptr<TraceComponent>> components;
};

class IReporter {
public:
    enum Axis { kXAxis, kYAxis, kZAxis };

    virtual ~IReporter() = default;
    // The report type's name ("Standard", "Eye Diagram", "Constellation", ...).
    virtual AString GetReportType() const = 0;
    virtual IDesignInstance* GetDesignInstance() const = 0;
    // The sub-sweeps the report draws over in a context (the first is the x axis).
    virtual std::vector<Subsweep> GetSubsweeps(const SimValueContext& context) const = 0;
    virtual bool Is3D() const = 0;
    virtual int GetDomain() const = 0;
    virtual ReporterTab GetTab(Axis axis) const = 0;
    // Null when the reporter has no page of that number.
    virtual ReporterPage* GetPage(int number) = 0;
    // The items addressed on the reporter itself.
    virtual ReporterItemSet& GetItems() = 0;

    ReporterTab GetXTab() const { return GetTab(kXAxis); }
    ReporterTab GetYTab() const { return GetTab(kYAxis); }
    ReporterTab GetZTab() const { return GetTab(kZAxis); }
};

// The settings items of a reporter as the report dialog keeps them, each under a key:
// "item.N" (the text) and "unit.N" (a time unit) of the reporter's own item N; "text.P.N",
// "flag.P.N" (1 or true sets it) and "names.P.N" (a list of names) of item N of page P.
bool IsReporterItemKey(const AString& key);
// Sets the item the key names from `text` (texts, units and flags) or `names` (names), making
// the item when missing. False, with `error` set, for a key of no item, a page the reporter
// does not have or a unit of no time unit.
bool SetReporterItem(IReporter& reporter, const AString& key, const AString& text, const std::vector<AString>& names,
                     AString& error);

// A reporter set up by code: for tests and for the stand-in host's report steps.
class ScriptedReporter : public IReporter {
public:
    AString GetReportType() const override { return reportType_; }
    void SetReportType(const AString& type) { reportType_ = type; }
    IDesignInstance* GetDesignInstance() const override { return instance_; }
    void SetDesignInstance(IDesignInstance* instance) { instance_ = instance; }
    // The sub-sweeps set for the context's domain, else the ones set for every context.
    std::vector<Subsweep> GetSubsweeps(const SimValueContext& context) const override;
    void SetSubsweeps(std::vector<Subsweep> subsweeps) { subsweeps_ = std::move(subsweeps); }
    void SetSubsweeps(int domain, std::vector<Subsweep> subsweeps) { domainSubsweeps_[domain] = std::move(subsweeps); }
    bool Is3D() const override { return is3D_; }
    void Set3D(bool is3D) { is3D_ = is3D; }
    int GetDomain() const override { return domain_; }
    void SetDomain(int domain) { domain_ = domain; }

    // Copies of the tab's components.
    ReporterTab GetTab(Axis axis) const override;
    void SetTabContext(Axis axis, const SimValueContext& context) { tabs_[axis].context = context; }
    void AddTabComponent(Axis axis, const TraceComponent& component);

    ReporterPage* GetPage(int number) override;
    // The page of that number, made (with that kind and context) when missing.
    ReporterPage& AddPage(int number, int kind, const SimValueContext& context);
    ReporterItemSet& GetItems() override { return items_; }

private:
    AString reportType_ = L"Standard";
    IDesignInstance* instance_ = nullptr;
    std::vector<Subsweep> subsweeps_;
    std::map<int, std::vector<Subsweep>> domainSubsweeps_;
    bool is3D_ = false;
    int domain_ = rep::kDomainSweep;
    ReporterTab tabs_[3];
    std::map<int, std::unique_ptr<ReporterPage>> pages_;
    ReporterItemSet items_;
};
