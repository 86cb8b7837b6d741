// The tone editor raising its tone count from 1 to N (rows named, filled and placed, then
// the lists taken back at OK) and the matrix editor's OK over N rows of three cells, each
// beside a plain loop doing the same work on vectors of texts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_set>

#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/setup/EditMatrixValuesDlg.h"
#include "ui/setup/EditToneMaxkDlg.h"

namespace {

// Drives two modal setup dialogs without a user and compares their cost with vector loops. Each
// dialog benchmark first puts a module state in place for its whole run, then for every round
// builds a new dialog, fills its public lists, installs a scripted driver and calls DoModal,
// during which the script presses OK. The driver has to be installed before DoModal, and the lists
// are read back after it returns. The tone benchmark times the whole round, the matrix one just
// the click.
struct ModuleResources {
    AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    // Takes the address of state, so it must stay declared after it; members are destroyed in
    // reverse order, which ends this one first.
    AFX_MAINTAIN_STATE2 current{&state};
};

void BM_ToneEditorRaiseCount(benchmark::State& state)
{
    ModuleResources resources;
    const AString count = AString::Format(L"%d", static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CEditToneMaxkDlg dialog(nullptr, AString(), AString(L"F"), false, AString(), 7, false, false, nullptr);
        // Every round starts again from a single row, so typing the count always has the same
        // number of rows to add.
        dialog.m_numTones = 1;
        dialog.m_names = {L"F1"};
        dialog.m_values = {L"1GHz"};
        dialog.m_numbers = {L"7"};
        CFunctionUiDriver user([&](CDialog& d) {
            d.TypeText(CEditToneMaxkDlg::IDC_TONE_COUNT, count);
            d.ClickButton(IDOK);
        });
        CScopedUiDriver scope(&user);
        dialog.DoModal();
        benchmark::DoNotOptimize(dialog.m_names.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ToneEditorRaiseCount)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ToneEditorRaiseCountReference(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::vector<AString>> rows{{L"F1", L"1GHz", L"7"}};
        std::unordered_set<AString, AStringHashNoCase, AStringEqualNoCase> names{L"F1"};
        for (int k = 2; k <= count; ++k) {
            AString name = AString::Format(L"%s%d", L"F", k);
            // The set ignores case and insert reports whether the name was free. F2, F3 and so on
            // never collide here, so a count of 250 gives 250 rows; the lookup is there for its
            // cost.
            if (!names.insert(name).second) continue;
            rows.push_back({name, AString(L"1Ghz"), AString::Format(L"%d", 7)});
        }
        std::vector<AString> n, v, m;
        for (const auto& row : rows) {
            n.push_back(row[0]);
            v.push_back(row[1]);
            m.push_back(row[2]);
        }
        benchmark::DoNotOptimize(n.data());
    }
}
BENCHMARK(BM_ToneEditorRaiseCountReference)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Rows of three cells: one in four all empty, the others with an empty middle cell.
std::vector<AString> MatrixRows(int count)
{
    std::vector<AString> rows;
    for (int i = 0; i < count; ++i) rows.push_back(i % 4 == 3 ? AString(L",,") : AString::Format(L"%d,,-%d", i, i));
    return rows;
}

// Only the click on OK is timed.
void BM_MatrixEditorOk(benchmark::State& state)
{
    ModuleResources resources;
    const std::vector<AString> rows = MatrixRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CEditMatrixValuesDlg dialog(nullptr, AString(), 3, AString(L"F"), 4, false, true, nullptr);
        dialog.m_rows = rows;
        double seconds = 0;
        // The script runs inside DoModal and leaves its measurement in seconds, which is handed
        // over as the iteration time once the dialog has closed. With UseManualTime, building and
        // filling the dialog stay out of the result.
        CFunctionUiDriver user([&](CDialog& d) {
            const auto start = std::chrono::steady_clock::now();
            d.ClickButton(IDOK);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
        CScopedUiDriver scope(&user);
        dialog.DoModal();
        benchmark::DoNotOptimize(dialog.m_rows.data());
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_MatrixEditorOk)->Arg(2500)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MatrixEditorOkReference(benchmark::State& state)
{
    std::vector<std::vector<AString>> cells;
    for (const AString& row : MatrixRows(static_cast<int>(state.range(0)))) {
        std::vector<AString> r(3);
        size_t start = 0;
        for (int c = 0; c < 3; ++c) {
            const size_t comma = row.find(L',', start);
            r[c] = AString(row.substr(start, comma == AString::npos ? AString::npos : comma - start));
            // After the last cell comma is npos and start wraps to 0, so each row needs its two
            // commas for three cells to be read properly.
            start = comma + 1;
        }
        cells.push_back(std::move(r));
    }
    for (auto _ : state) {
        std::vector<AString> out;
        const AString d = AString::Format(L"%d", 4);
        for (const auto& row : cells) {
            AString joined;
            bool empty = true;
            for (size_t c = 0; c < row.size(); ++c) {
                if (c > 0) joined += L",";
                joined += row[c].IsEmpty() ? d : row[c];
                // Tests the original cell, not the filled-in text: 5,,-5 is kept as 5,4,-5, while
                // a row of three empty cells is joined as 4,4,4 and then dropped. Of 2,500 rows
                // 1,875 remain.
                empty = empty && row[c].IsEmpty();
            }
            if (!empty) out.push_back(joined);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MatrixEditorOkReference)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
