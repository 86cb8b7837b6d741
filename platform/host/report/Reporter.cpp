/*
 * Keeps the settings of a report dialog as numbered items, on pages or on the reporter itself, and
 * converts item texts to numbers and unit choices. SetReporterItem is the way in by text key:
 * SplitItemKey takes the key apart, the kind selects the page's items or the reporter's own, and
 * the value goes into the item found or made there. ScriptedReporter holds all this in memory and
 * hands out its tabs as copies. Pages must be added with AddPage before a key can address them.
 */
#include "platform/host/report/Reporter.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

bool ReporterItem::GetIntegerText(int& value) const
{
    const AString text = text_.Trimmed();
    // Without this test an empty text would pass as 0, because wcstol would stop at the terminator
    // at once.
    if (text.IsEmpty()) return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    // wcstol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    const long v = std::wcstol(begin, &end, 10);
    // The whole text must be used up, so "12.5" fails at the point. The int limits matter where
    // long is wider: 3000000000 fits a 64-bit long but not an int.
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
    // wcstod also accepts "inf" and "nan", which isfinite turns away; 1e999 overflows and is
    // refused as well. The decimal sign it expects follows the C locale.
    if (errno != 0 || *end != L'\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

AString ReporterItem::GetUnitName() const
{
    std::vector<AString> choices;
    // A negative index must be ruled out before the cast to size_t below, which would turn it into
    // a huge number.
    if (unitType_ == Units::kInvalidUnitType || unitIndex_ < 0) return AString();
    Units::GetTypeChoices(unitType_, choices);
    return static_cast<size_t>(unitIndex_) < choices.size() ? choices[static_cast<size_t>(unitIndex_)] : AString();
}

bool ReporterItem::SelectUnit(const AString& name)
{
    std::vector<AString> choices;
    if (unitType_ == Units::kInvalidUnitType) return false;
    Units::GetTypeChoices(unitType_, choices);
    // The first match wins. When nothing matches, the former selection stays.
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
    // A lookup by find does not create an entry, unlike AddItem. The returned pointer stays good
    // while other items are added, since a std::map does not move its elements.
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
    // A number the set does not have is ignored; no item is made for it.
    if (ReporterItem* item = GetItem(number)) item->SetAvailable(false);
}

namespace {

bool WholeNumber(std::wstring_view text, int& value)
{
    // Nine digits give at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow. Signs and blanks are refused as non-digits.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        // "28" is built as 2, then 2 * 10 + 8. On a later bad character the value is left half
        // built, so it counts only when the result is true.
        value = value * 10 + (c - L'0');
    }
    return true;
}

// The kind, page and item of a key ("text.11.28" gives "text", 11, 28); false for no item key.
bool SplitItemKey(const AString& key, std::wstring& kind, int& page, int& item)
{
    const std::wstring_view all(key);
    const size_t dot = all.find(L'.');
    if (dot == std::wstring_view::npos) return false;
    kind = std::wstring(all.substr(0, dot));
    const std::wstring_view rest = all.substr(dot + 1);
    // These kinds have one number and leave the page untouched; "item.1.2" fails because the
    // second dot is no digit. Kinds are compared with case, so "Item.1" is no key.
    if (kind == L"item" || kind == L"unit") return WholeNumber(rest, item);
    if (kind != L"text" && kind != L"flag" && kind != L"names") return false;
    const size_t second = rest.find(L'.');
    return second != std::wstring_view::npos && WholeNumber(rest.substr(0, second), page) &&
           WholeNumber(rest.substr(second + 1), item);
}

}  // namespace

bool IsReporterItemKey(const AString& key)
{
    std::wstring kind;
    int page = 0, item = 0;
    // Tests the form only: a key may pass here and still name a page the reporter lacks.
    return SplitItemKey(key, kind, page, item);
}

bool SetReporterItem(IReporter& reporter, const AString& key, const AString& text, const std::vector<AString>& names,
                     AString& error)
{
    std::wstring kind;
    int page = 0, number = 0;
    if (!SplitItemKey(key, kind, page, number)) {
        error = AString(L"no settings item '") + key + AString(L"'");
        return false;
    }
    const bool onPage = kind != L"item" && kind != L"unit";
    ReporterItemSet* items = onPage ? reporter.GetPage(page) : &reporter.GetItems();
    if (!items) {
        error = AString::Format(L"the report has no settings page %d", page);
        return false;
    }
    // The item exists from here on, even if its unit name is refused below.
    ReporterItem& target = items->AddItem(number);
    if (kind == L"item" || kind == L"text") {
        target.SetText(text);
    } else if (kind == L"flag") {
        // Any other text, an empty one included, clears the flag.
        target.SetFlag(text == AString(L"1") || text.EqualsNoCase(AString(L"true")));
    } else if (kind == L"names") {
        target.SetNames(names);
    } else {
        // The type must be set first, because SelectUnit searches that type's choices and fails at
        // once while the type is invalid.
        target.SetUnitType(Units::kTime);
        if (!target.SelectUnit(text)) {
            error = AString(L"no time unit '") + text + AString(L"'");
            return false;
        }
    }
    return true;
}

std::vector<Subsweep> ScriptedReporter::GetSubsweeps(const SimValueContext& context) const
{
    auto it = domainSubsweeps_.find(context.GetDomainID());
    // An entry for the domain wins even when its list is empty; the general list is used only when
    // there is no entry.
    return it != domainSubsweeps_.end() ? it->second : subsweeps_;
}

ReporterTab ScriptedReporter::GetTab(Axis axis) const
{
    const ReporterTab& tab = tabs_[axis];
    ReporterTab copy;
    copy.context = tab.context;
    // Components are held by unique_ptr and so must be cloned; what the receiver does to its
    // copies does not reach the tab.
    for (const auto& c : tab.components) copy.components.push_back(c->Clone());
    return copy;
}

void ScriptedReporter::AddTabComponent(Axis axis, const TraceComponent& component)
{
    // A clone is stored, so the caller's component need not outlive the call.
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
    // An existing page is returned unchanged, and the kind and context given are then ignored. A
    // new slot starts out null and is filled here, so GetPage finds a real page.
    if (!page) page = std::make_unique<ReporterPage>(number, kind, context);
    return *page;
}
