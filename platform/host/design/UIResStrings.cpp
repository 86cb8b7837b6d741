/*
 * Gives out user-interface strings by resource number. The first call of GetUIResString registers
 * the table of this library under the name hostui, and the text is then loaded through the common
 * string lookup.
 */
#include "platform/host/design/UIResStrings.h"

#include <mutex>

#include "platform/host/core/StringTable.h"

namespace {

// The library's table. Name formats take the row entry name and, for matrices, the column
// entry name. No prefix is the start of a prefix tried after it by the quantity parsers.
const StringTableEntry kUIStrings[] = {
    {kUIStrGammaCategory, L"Gamma"}, {kUIStrGammaPattern, L"Gamma(*)"}, {kUIStrGammaFormat, L"Gamma(%s)"},
    {kUIStrPMatrixCategory, L"P Matrix"}, {kUIStrPMatrixPattern, L"P(*,*)"}, {kUIStrPMatrixFormat, L"P(%s,%s)"},
    {kUIStrZoCategory, L"Port Zo"}, {kUIStrZoPattern, L"Zo(*)"}, {kUIStrZoFormat, L"Zo(%s)"},
    {kUIStrSCategory, L"S Parameter"}, {kUIStrSPattern, L"S(*,*)"}, {kUIStrSFormat, L"S(%s,%s)"},
    {kUIStrPortReal2Category, L"Port Loss"}, {kUIStrPortReal2Pattern, L"Loss(%s)"},
    {kUIStrTermGammaCategory, L"Terminal Gamma"}, {kUIStrTermGammaPattern, L"TerminalGamma(*,*)"},
    {kUIStrTermGammaFormat, L"TerminalGamma(%s,%s)"},
    {kUIStrTermZoCategory, L"Terminal Port Zo"}, {kUIStrTermZoPattern, L"TerminalZo(*,*)"},
    {kUIStrTermZoFormat, L"TerminalZo(%s,%s)"},
    {kUIStrTermSCategory, L"Terminal S Parameter"}, {kUIStrTermSPattern, L"TermS(*,*)"},
    {kUIStrTermSFormat, L"TermS(%s,%s)"},
    {kUIStrPortReal1Category, L"Port Delay"}, {kUIStrPortReal1Pattern, L"Delay(%s)"},
    {kUIStrTermYCategory, L"Terminal Y Parameter"}, {kUIStrTermYPattern, L"TermY(*,*)"},
    {kUIStrTermYFormat, L"TermY(%s,%s)"},
    {kUIStrTermZCategory, L"Terminal Z Parameter"}, {kUIStrTermZPattern, L"TermZ(*,*)"},
    {kUIStrTermZFormat, L"TermZ(%s,%s)"},
    {kUIStrTMatrixCategory, L"T Matrix"}, {kUIStrTMatrixPattern, L"T(*,*)"}, {kUIStrTMatrixFormat, L"T(%s,%s)"},
    {kUIStrVSWRPattern, L"VSWR(*)"}, {kUIStrVSWRFormat, L"VSWR(%s)"},
    {kUIStrYCategory, L"Y Parameter"}, {kUIStrYPattern, L"Y(*,*)"}, {kUIStrYFormat, L"Y(%s,%s)"},
    {kUIStrZCategory, L"Z Parameter"}, {kUIStrZPattern, L"Z(*,*)"}, {kUIStrZFormat, L"Z(%s,%s)"},
};

}  // namespace

AString GetUIResString(unsigned id)
{
    static std::once_flag registered;
    // Threads that arrive during the first call wait here until registration has finished, so none
    // of them looks up a number before the table is there. If registration throws, the next call
    // tries again.
    std::call_once(registered, [] {
        // The row count is worked out from the array itself, so a new row needs no change here.
        // The table has static storage and stays valid for as long as the program runs.
        RegisterStringTable("hostui", kUIStrings, sizeof(kUIStrings) / sizeof(kUIStrings[0]));
    });
    // Only the number is passed on, not the table name.
    return LoadStringById(id);
}
