// Design-script steps on a design's analysis setups: the setup wizard played by UI
// scripts, setups of the scripted kinds (one-tone and N-tone harmonic balance, envelope,
// linear network, time-varying noise) added and edited by script, a setup's netlist, and
// the "Analysis" folder of the design's instance.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/design/DesignBase.h"

#include <optional>
#include <string>
#include <vector>

class CDesktop;
class IDesktop;
class CProjectTree;
class CScriptedUiDriver;

namespace host {

// Runs a command of one of the design's script modules and prints what it answers; false
// with `error` set when it fails. `output` (when given) receives the answer as well.
bool RunScriptStep(DesignBase* design, const wchar_t* command, const std::vector<ScriptArgInfo>& args,
                   std::string& error, const wchar_t* module = L"DataBlock", AString* output = nullptr);

// A script word as an option value: an integer, a real number, true or false, else a text.
io::CBlock_value TypedScriptValue(const std::string& text);

// Splits the words w[first..] into sweeps ("VAR=DATA", appended to the block as sweep
// definitions, in order) and the other words, in order.
bool SplitSweeps(const std::vector<std::string>& w, size_t first, io::CBlock& sweeps, std::vector<std::string>& rest,
                 std::string& error);
// Appends every item of `from` to `to`.
void AppendItems(io::CBlock& to, const io::CBlock& from);
// What a setup or data block of the module holds, as the block argument of its edit: an edit
// step starts from it and replaces only what its words give, so that every field they do not
// give keeps what the block holds. False with `error` set when the module has no such block.
bool LoadHeldBlock(DesignBase* design, const wchar_t* module, const std::string& name, io::CBlock& held,
                   std::string& error);
// The held block with the items of `given` in place of the held items of their names (where
// the first of them stood), the given items of other names after; what `given` does not name
// stays as held. Named as `given`. With an empty `held` (an add) this is `given`.
io::CBlock OverlayItems(const io::CBlock& held, const io::CBlock& given);
// The function item `name` of the held block, or null.
const io::CBlock_func* HeldFunction(const io::CBlock& held, const wchar_t* name);

// A function item of positional arguments as a step writes it: each argument its words give,
// else the one the block holds at that place, else the fallback; the item ends before the
// first argument that is none of these, so that the block keeps its own from there on.
class StepArguments {
public:
    StepArguments(const wchar_t* name, const io::CBlock& held);
    StepArguments& Given(const io::CBlock_value& value);
    StepArguments& Kept(const std::optional<io::CBlock_value>& fallback = std::nullopt);
    // The held argument at `index`, or null.
    const io::CBlock_value* HeldAt(size_t index) const;
    size_t Count() const { return m_args.size(); }
    io::CBlock_func Item() const;

private:
    AString m_name;
    const io::CBlock_func* m_held;
    std::vector<std::optional<io::CBlock_value>> m_args;
};

// A comma-separated list; false for an empty entry.
bool SplitList(const std::string& text, std::vector<std::string>& items);
// Up to nine decimal digits.
bool IsCount(const std::string& text);

// Queues the UI scripts w[first..] on the driver; false with `error` set when one does
// not parse.
bool AddUiScripts(CScriptedUiDriver& driver, const std::vector<std::string>& w, size_t first, std::string& error);
// How each dialog the driver ran ended (OK, Cancel or Finish), its problems and boxes.
void PrintDialogRecords(const CScriptedUiDriver& driver);
// What the driver's scripts left undone, kept for the step runner (PrintDialogRecords notes
// it): an action a control did not take, an OK or Finish the dialog did not end on, a script
// no dialog opened for; each with what the dialog told meanwhile, by a box of its own or of
// the host's `desktop` from the `asked`th box on.
void NoteDialogShortfalls(const CScriptedUiDriver& driver, const CDesktop* desktop = nullptr, size_t asked = 0);
// The reasons noted since the last call; emptied by the call.
std::vector<std::string> TakeDialogShortfalls();
// The same, then the message boxes of the host's desktop from the `asked`th on (those the
// dialogs' checks asked), as "box:" lines.
void PrintDialogRecords(const CScriptedUiDriver& driver, const IDesktop* desktop, size_t asked);
// How many message boxes the host's desktop has asked so far (0 for another desktop).
size_t AskedBoxCount(const IDesktop* desktop);
// The desktop's message boxes from the `asked`th on and its messages from the `posted`th on.
void PrintDesktopNews(CDesktop& desktop, size_t asked, size_t posted);

// The steps of this file (see the step table, DesignSteps.cpp); false with `handled` left false when `w`
// is none of them.
bool RunSetupStep(DesignBase* design, CDesktop& desktop, CProjectTree& tree, const std::vector<std::string>& w,
                  bool& handled, std::string& error);

}  // namespace host
