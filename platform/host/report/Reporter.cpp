#include "platform/host/report/Reporter.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

bool ReporterItem::GetIntegerText(int& value) const
{
    const AString text = text_.Trimmed();
    if (text.IsEmpty()) return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const long v = std::wcstol(begin, &end, 10);
    if (errno != 0 || *end != L'\0' || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool ReporterItem::GetNumberText(double& value) const
{
    const AString text = text_.Trimmed();
    if (text.IsEmpty()) return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const double v = std::wcstod(begin, &end);
    if (errno != 0 || *end != L'\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

AString ReporterItem::GetUnitName() const
{
    std::vector<AString> choices;
    if (unitType_ == Units::kInvalidUnitType || unitIndex_ < 0) return AString();
    Units::GetTypeChoices(unitType_, choices);
    return static_cast<size_t>(unitIndex_) < choices.size() ? choices[static_cast<size_t>(unitIndex_)] : AString();
}

bool ReporterItem::SelectUnit(const AString& name)
{
    std::vector<AString> choices;
    if (unitType_ == Units::kInvalidUnitType) return false;
    Units::GetTypeChoices(unitType_, choices);
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].EqualsNoCase(name)) {
            unitIndex_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

ReporterItem* ReporterItemSet::GetItem(int number)
{
    auto it = items_.find(number);
    return it == items_.end() ? nullptr : &it->second;
}

const ReporterItem* ReporterItemSet::GetItem(int number) const
{
    auto it = items_.find(number);
    return it == items_.end() ? nullptr : &it->second;
}

void ReporterItemSet::MakeUnavailable(int number)
{
    if (ReporterItem* item = GetItem(number)) item->SetAvailable(false);
}

std::vector<Subsweep> ScriptedReporter::GetSubsweeps(const SimValueContext& context) const
{
    auto it = domainSubsweeps_.find(context.GetDomainID());
    return it != domainSubsweeps_.end() ? it->second : subsweeps_;
}

ReporterTab ScriptedReporter::GetTab(Axis axis) const
{
    const ReporterTab& tab = tabs_[axis];
    ReporterTab copy;
    copy.context = tab.context;
    for (const auto& c : tab.components) copy.components.push_back(c->Clone());
    return copy;
}

void ScriptedReporter::AddTabComponent(Axis axis, const TraceComponent& component)
{
    tabs_[axis].components.push_back(component.Clone());
}

ReporterPage* ScriptedReporter::GetPage(int number)
{
    auto it = pages_.find(number);
    return it == pages_.end() ? nullptr : it->second.get();
}

ReporterPage& ScriptedReporter::AddPage(int number, int kind, const SimValueContext& context)
{
    std::unique_ptr<ReporterPage>& page = pages_[number];
    if (!page) page = std::make_unique<ReporterPage>(number, kind, context);
    return *page;
}
