/*
 * Walks the imported setups of the design's solution manager and writes each solution into a block
 * named after its item, whose text form is printed to the standard output. Names and data are
 * escaped before printing.
 */
#include "tools/host/ImportDataSteps.h"

#include <cstdio>

#include "platform/host/core/Block.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"

namespace host {

bool RunImportDataStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    // Any other word leaves `handled` as it was, so a false result alone does not mean a failure.
    if (w.empty() || w[0] != "imported") return false;
    handled = true;
    BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr;
    if (!solutions) {
        error = "imported: the design keeps no solutions";
        return false;
    }
    const std::vector<ImportDataSetup*> items = solutions->GetImportedData();
    std::printf("imported data: %zu item(s)\n", items.size());
    for (const ImportDataSetup* item : items) {
        const ImportDataSolution* solution = item->GetImportDataSolution();
        // An item without a solution is skipped but was counted in the line printed above, so
        // fewer entries than announced may follow.
        if (!solution) continue;
        io::CBlock data{item->GetName()};
        solution->WriteData(data);
        // The stored texts show their control characters as escapes: none ends a line.
        std::printf("%s: %ls\n%s", EscapeControlCharacters(item->GetName()).UTF8().c_str(),
                    ImportDataSolution::KindWord(solution->GetImportKind()),
                    EscapeControlCharactersInLines(AString::FromUTF8(io::WriteBlockText(data))).UTF8().c_str());
    }
    return true;
}


}  // namespace host
