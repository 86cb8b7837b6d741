/*
 * Plays script steps that add, edit, show or print analysis setups of a design, either by commands
 * of its "SimSetup" module or through the wizard driven by UI scripts. An add or edit step turns
 * its words into a block of named items. For an edit the setup's present block is read back first,
 * and the new items are laid over it, so what the words leave out keeps its value. Wizard steps
 * queue their scripts, run the command, then print the dialogs, boxes and messages that appeared.
 * Dialog failures also collect in a list shared by all steps until TakeDialogShortfalls empties
 * it.
 */
#include "tools/host/SetupSteps.h"
#include "tools/host/DesignSteps.h"

#include "platform/host/core/ControlCharacter.h"

#include "platform/host/core/Block.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/ProjectTree.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/ValueKind.h"
#include "platform/mfc/UiDriver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace host {

namespace {

ScriptArgInfo TextArg(const std::string& text) { return ScriptArgInfo(AString(), AString(text)); }

// The block argument of a one-tone harmonic-balance setup: its name, the harmonic number,
// the tone and, when given, the method and the refinement request (else those held).
bool HB1ToneArg(const std::string& name, const std::vector<std::string>& w, size_t first, const io::CBlock& held,
                io::CBlock& b, std::string& error)
{
    // The subtraction is unsigned, so `first` must not exceed w.size(). RunSetupStep ensures this
    // by requiring the name word, which stands just before `first`.
    const size_t count = w.size() - first;
    if (count < 2 || count > 4) {
        error = w[0] + ": expected MAXK TONE [METHOD [REFINE]]";
        return false;
    }
    const std::string& maxk = w[first];
    // Nine digits at most keeps std::stoi below from overflowing: 999999999 still fits a 32-bit
    // int.
    if (maxk.empty() || maxk.size() > 9 || maxk.find_first_not_of("0123456789") != std::string::npos) {
        error = "bad harmonic number '" + maxk + "'";
        return false;
    }
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    StepArguments data(L"HB1ToneData", held);
    data.Given(io::CBlock_value(std::stoi(maxk)));
    // Three positions follow the harmonic number: tone, method and refinement. With "7 1GHz" the
    // tone is given and the other two are asked of the held item. On an add nothing is held there,
    // so the item ends after the tone.
    for (size_t i = first + 1; i < first + 4; ++i) {
        if (i < w.size())
            data.Given(io::CBlock_value(AString(w[i])));
        else
            data.Kept();
    }
    b << data.Item();
    return true;
}

}  // namespace

// Sorts words by whether they contain '=', so sweeps may stand anywhere among the others; `rest`
// keeps the order of the plain words. Both outputs are appended to and not cleared, so the caller
// passes them in empty.
bool SplitSweeps(const std::vector<std::string>& w, size_t first, io::CBlock& sweeps, std::vector<std::string>& rest,
                 std::string& error)
{
    for (size_t i = first; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos) {
            rest.push_back(w[i]);
            continue;
        }
        // The first '=' splits the word, so "f=a=b" is variable "f" with data "a=b". An empty
        // side, as in "=1" or "f=", is an error.
        if (eq == 0 || eq + 1 == w[i].size()) {
            error = "bad sweep '" + w[i] + "' (expected VAR=DATA)";
            return false;
        }
        io::CBlock sweep(SweepDefinition::GetDataKeyword());
        SweepDefinition(AString(w[i].substr(0, eq)), AString(w[i].substr(eq + 1))).Write(sweep);
        sweeps << sweep;
    }
    return true;
}

// Copies the items and not the enclosing block, so the sweeps gathered in a "Sweeps" block land
// directly in the setup's block and that helper name disappears.
void AppendItems(io::CBlock& to, const io::CBlock& from)
{
    for (const auto& item : from) to.Append(item);
}

// Asks the module for the block as text and parses it again, so the caller gets a copy of its own
// and changes to it do not touch the setup.
bool LoadHeldBlock(DesignBase* design, const wchar_t* module, const std::string& name, io::CBlock& held,
                   std::string& error)
{
    IScriptModule* script = design->GetScriptModule(module);
    AString text, failure;
    // `failure` is set by the command, so it is used just when there was a module to run it; a
    // missing module gets a fixed message.
    if (!script || !script->RunScriptCommand(AString(L"Held"), {TextArg(name)}, text, failure)) {
        error = script ? failure.UTF8() : std::string("the design has no data blocks");
        return false;
    }
    held = io::CBlock();
    const io::CBlockReadResult read = io::ReadBlockText(text.UTF8(), held);
    if (!read.ok) {
        error = "'" + name + "' could not be read back: " + read.message;
        return false;
    }
    return true;
}

// Merges by item name, ignoring case. Given items take the place of the first held item of their
// name, further held ones of that name are dropped, and new names go to the end. Held A, S, S, B
// with given S', C, where S' is also named S, makes A, S', B, C. With nothing held the result is
// the given items in their order.
io::CBlock OverlayItems(const io::CBlock& held, const io::CBlock& given)
{
    auto givesName = [&given](const AString& name) {
        for (const auto& item : given)
            if (item->Name().EqualsNoCase(name)) return true;
        return false;
    };
    io::CBlock made(given.Name());
    std::vector<AString> placed;
    for (const auto& item : held) {
        if (!givesName(item->Name())) {
            made.Append(item);
            continue;
        }
        bool done = false;
        // `placed` records the names already replaced. Without it, two held items of one name
        // would each bring in the full set of given ones, doubling them.
        for (const AString& name : placed) done = done || name.EqualsNoCase(item->Name());
        if (done) continue;
        placed.push_back(item->Name());
        for (const auto& own : given)
            if (own->Name().EqualsNoCase(item->Name())) made.Append(own);
    }
    // A given name that replaced nothing was not in the held block, so its items are still due.
    for (const auto& own : given) {
        bool done = false;
        for (const AString& name : placed) done = done || name.EqualsNoCase(own->Name());
        if (!done) made.Append(own);
    }
    return made;
}

// The result points into `held` and is null when there is no such item or it is not a function
// item; the kind check is what makes the static_cast valid.
const io::CBlock_func* HeldFunction(const io::CBlock& held, const wchar_t* name)
{
    const io::CBlock_item* item = held.FindItem(AString(name));
    return item && item->ItemKind() == io::CBlock_item::kFunc ? static_cast<const io::CBlock_func*>(item) : nullptr;
}

// Keeps a pointer into `held`, so that block must outlive this object and stay unchanged
// meanwhile.
StepArguments::StepArguments(const wchar_t* name, const io::CBlock& held) : m_name(name), m_held(HeldFunction(held, name))
{
}

StepArguments& StepArguments::Given(const io::CBlock_value& value)
{
    m_args.emplace_back(value);
    return *this;
}

// The number of arguments so far is the position looked up, so Given and Kept must be called once
// per argument, in the item's own order. A held value wins over the fallback. With neither, an
// empty entry is stored and Item ends there.
StepArguments& StepArguments::Kept(const std::optional<io::CBlock_value>& fallback)
{
    const io::CBlock_value* held = HeldAt(m_args.size());
    m_args.push_back(held ? std::optional<io::CBlock_value>(*held) : fallback);
    return *this;
}

// Null both when the setup holds no such item and when the item is shorter than `index`, so Kept
// treats the two cases alike.
const io::CBlock_value* StepArguments::HeldAt(size_t index) const
{
    return m_held && index < m_held->Size() ? &(*m_held)[index].value : nullptr;
}

// Arguments have meaning by position, so a gap cannot be skipped: the later values would move up
// into the wrong places. The item is cut at the first empty entry instead, and anything after it
// is dropped even if it was given.
io::CBlock_func StepArguments::Item() const
{
    io::CBlock_func item{m_name};
    for (const auto& arg : m_args) {
        if (!arg) break;
        item << *arg;
    }
    return item;
}

namespace {

// The block argument of a linear network setup: its name, the flag (LNA, LNAG, LNAN or
// LNAGN: group delay, noise), the group-delay perturbation in percent, the input noise
// probe, and its sweeps; the perturbation, the probe and the sweeps not given are those held.
bool LNAArg(const std::string& name, const std::vector<std::string>& w, size_t first, const io::CBlock& held,
            io::CBlock& b, std::string& error)
{
    io::CBlock sweeps(L"Sweeps");
    std::vector<std::string> rest;
    if (!SplitSweeps(w, first, sweeps, rest, error)) return false;
    // The order carries the meaning: bit 0 of the index is group delay and bit 1 is noise. LNA is
    // 0, LNAG 1, LNAN 2 and LNAGN 3, which is both. Reordering the names would break the two tests
    // below.
    static const char* const kFlags[] = {"LNA", "LNAG", "LNAN", "LNAGN"};
    int flag = -1;
    for (int i = 0; i < 4 && !rest.empty(); ++i)
        if (rest[0] == kFlags[i]) flag = i;
    double perturbation = 0.1;
    // `flag` is still -1 when no plain word was given or the first is none of the four names, so
    // this also covers an empty `rest`.
    if (flag < 0 || rest.size() > 3) {
        error = w[0] + ": expected LNA|LNAG|LNAN|LNAGN [PERCENT [PROBE]] [VAR=DATA...]";
        return false;
    }
    if (rest.size() > 1 && !ReadDecimalNumber(AString(rest[1]), perturbation)) {
        error = "bad perturbation '" + rest[1] + "'";
        return false;
    }
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    StepArguments data(L"LinearFrequencyData", held);
    data.Given(io::CBlock_value((flag & 1) != 0));
    // An edit without PERCENT keeps the held perturbation; 0.1 applies when nothing is held. The
    // fallback also prevents a gap, which would cut off the noise flag and the probe that follow.
    if (rest.size() > 1)
        data.Given(io::CBlock_value(perturbation));
    else
        data.Kept(io::CBlock_value(perturbation));
    data.Given(io::CBlock_value((flag & 2) != 0));
    if (rest.size() > 2)
        data.Given(io::CBlock_value(AString(rest[2])));
    else
        data.Kept(io::CBlock_value(AString()));
    b << data.Item();
    AppendItems(b, sweeps);
    return true;
}

// The block argument of a DC setup: its name and its sweeps ("VAR=DATA" words; none given:
// those held).
bool DCArg(const std::string& name, const std::vector<std::string>& w, size_t first, const io::CBlock&,
           io::CBlock& b, std::string& error)
{
    io::CBlock sweeps(L"Sweeps");
    std::vector<std::string> rest;
    if (!SplitSweeps(w, first, sweeps, rest, error)) return false;
    // A DC setup takes no words besides sweeps, so a plain word can only be a mistyped sweep; the
    // first one is reported.
    if (!rest.empty()) {
        error = "bad sweep '" + rest[0] + "' (expected VAR=DATA)";
        return false;
    }
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    // With no sweeps given nothing is appended, and OverlayItems then leaves the held ones alone.
    // Sweep blocks made here share one name, so giving even one replaces every held block of that
    // name.
    AppendItems(b, sweeps);
    return true;
}

// The block argument of a transient setup: its name and its step and stop pairs (none
// given: those held).
bool TransientArg(const std::string& name, const std::vector<std::string>& w, size_t first, const io::CBlock& held,
                  io::CBlock& b, std::string& error)
{
    if ((w.size() - first) % 2 != 0) {
        error = w[0] + ": expected pairs of STEP STOP";
        return false;
    }
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock_func data(L"TransientData");
    for (size_t i = first; i < w.size(); ++i) data << io::CBlock_value(AString(w[i]));
    // An empty data item would replace the held pairs in OverlayItems, so an edit without pairs
    // leaves it out. An add has nothing held and gets the item even when it is empty.
    if (w.size() > first || !HeldFunction(held, L"TransientData")) b << data;
    return true;
}

}  // namespace

// Each entry must be non-empty: "a,b" gives two entries, while "", "a,,b" and "a," fail. On
// failure `items` holds what was split so far, the empty entry included.
bool SplitList(const std::string& text, std::vector<std::string>& items)
{
    items.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (items.back().empty()) return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// The limit of nine digits keeps the number within a 32-bit int, whatever the digits are.
bool IsCount(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

namespace {

// The tone set of a multi-tone setup as the script gives it: the tones and the highest
// harmonic of each, the words after them, and what the setup holds (empty for an add).
struct ToneSetWords {
    std::vector<std::string> tones;
    std::vector<std::string> maxks;
    std::vector<std::string> rest;
    // A reference, so the block must outlive the set; MultiToneArg builds the set on its own stack
    // for the length of one call.
    const io::CBlock& held;
    bool Has(size_t i) const { return i < rest.size(); }
    io::CBlock_value Word(size_t i) const { return io::CBlock_value(AString(rest[i])); }
    // The word `i` when given, else what the setup holds there (ending the item when it holds
    // nothing: the setup keeps its own).
    void Put(StepArguments& data, size_t i) const
    {
        if (Has(i))
            data.Given(Word(i));
        else
            data.Kept();
    }
    int Count() const { return static_cast<int>(tones.size()); }
};

// The tone keys and highest harmonics as a function item's arguments: "F1", its harmonic, ...
void AppendMaxkPairs(StepArguments& data, const ToneSetWords& set)
{
    // The keys count from 1 in the order of the tones: harmonics 7,3 become "F1", "7", "F2", "3".
    // Since these arguments are all Given, held pairs at the same positions are not consulted, and
    // the number of tones may change in an edit.
    for (size_t i = 0; i < set.maxks.size(); ++i)
        data.Given(io::CBlock_value(AString::Format(L"F%d", static_cast<int>(i + 1))))
            .Given(io::CBlock_value(AString(set.maxks[i])));
}

// The same pairs as AppendMaxkPairs makes, for the kinds that keep them in an item of their own.
io::CBlock_func MaxkItem(const wchar_t* name, const ToneSetWords& set)
{
    io::CBlock_func item{AString(name)};
    for (size_t i = 0; i < set.maxks.size(); ++i)
        item << io::CBlock_value(AString::Format(L"F%d", static_cast<int>(i + 1))) << io::CBlock_value(AString(set.maxks[i]));
    return item;
}

// An empty list still makes an item, without arguments. Adding that item to the block therefore
// replaces a held list of the same name with an empty one.
io::CBlock_func ListItem(const wchar_t* name, const std::vector<std::string>& entries)
{
    io::CBlock_func item{AString(name)};
    for (const std::string& entry : entries) item << io::CBlock_value(AString(entry));
    return item;
}

// The kinds' items: N-tone harmonic balance ([METHOD [REFINE [TRIMTOL]]]), envelope
// ([STOP [STEP [MODBW [ENVMETHOD]]]]) and periodic transfer function ([SSANALYSIS
// [MAXSIDEBANDS [RELHARMS]]], comma lists). The words not given keep what the setup holds.
bool HBnToneItems(io::CBlock& b, const ToneSetWords& set, std::string& error)
{
    double trim = 0;
    // Read before anything is added to the block, so a bad number fails with no kind item written.
    if (set.Has(2) && !ReadDecimalNumber(AString(set.rest[2]), trim)) {
        error = "bad trim tolerance '" + set.rest[2] + "'";
        return false;
    }
    // The solver's words stand before the tone pairs: each not given is the one held, or the
    // setup's default.
    StepArguments data(L"HBnTone", set.held);
    data.Given(io::CBlock_value(set.Count()));
    // These positions need fallbacks because the tone pairs come after them: one gap would make
    // Item drop all the pairs. Two tones with harmonics 7,3 and no optional words, on an add, make
    // 2, "", "", 0.0, "F1", "7", "F2", "3".
    for (size_t i = 0; i < 2; ++i) {
        if (set.Has(i))
            data.Given(set.Word(i));
        else
            data.Kept(io::CBlock_value(AString()));
    }
    if (set.Has(2))
        data.Given(io::CBlock_value(trim));
    else
        data.Kept(io::CBlock_value(0.0));
    AppendMaxkPairs(data, set);
    b << data.Item() << ListItem(L"HBnValues", set.tones);
    return true;
}

bool EnvelopeItems(io::CBlock& b, const ToneSetWords& set, std::string&)
{
    // The tone count comes first, then a held value or "0", the four optional words and three held
    // values. On an add with STOP alone the item ends after STOP, as the next position has neither
    // a word nor a held value.
    StepArguments data(L"EnvelopeData", set.held);
    data.Given(io::CBlock_value(set.Count())).Kept(io::CBlock_value(AString(L"0")));
    for (size_t i = 0; i < 4; ++i) set.Put(data, i);
    // The solver's method, refinement and trim tolerance, as held.
    data.Kept().Kept().Kept();
    b << data.Item() << MaxkItem(L"EnvelopeMaxkValues", set) << ListItem(L"EnvelopeTonesValues", set.tones);
    return true;
}

// Time-varying noise ([SSANALYSIS [METHOD]]): the probes, the sideband choice and the
// solver's other words as held; a reference sideband per tone, those held kept in tone order
// and "1" for a tone the setup did not hold.
bool TVNoiseItems(io::CBlock& b, const ToneSetWords& set, std::string&)
{
    // The optional words are not neighbours in this item: SSANALYSIS goes to position 5 and METHOD
    // to position 7, counted from 0, with a flag between them. On an add without SSANALYSIS the
    // item ends after its first five arguments.
    StepArguments data(L"TVNoiseData", set.held);
    const io::CBlock_value none{AString()};
    data.Given(io::CBlock_value(set.Count())).Kept(none).Kept(none).Kept(none).Kept(none);
    set.Put(data, 0);
    data.Kept(io::CBlock_value(false));
    set.Put(data, 1);
    data.Kept().Kept();
    std::vector<std::string> sidebands;
    // Stops at the number of tones, so when an edit lowers that number the held sidebands beyond
    // it are left out.
    if (const io::CBlock_func* heldSidebands = HeldFunction(set.held, L"TVNoiseRefSideband"))
        for (size_t i = 0; i < heldSidebands->Size() && sidebands.size() < set.tones.size(); ++i) {
            AString text;
            if ((*heldSidebands)[i].value.Query(text)) sidebands.push_back(text.UTF8());
        }
    // Pads up to one entry per tone: one held "2" and three tones give "2", "1", "1".
    sidebands.resize(set.tones.size(), "1");
    b << data.Item() << MaxkItem(L"TVNoiseMaxkValues", set) << ListItem(L"TVNoiseTonesValues", set.tones)
      << ListItem(L"TVNoiseRefSideband", sidebands);
    return true;
}

bool PXFItems(io::CBlock& b, const ToneSetWords& set, std::string& error)
{
    // Both lists are split before the block is touched. One that is not given stays empty, which
    // matters for the items written at the end.
    std::vector<std::string> maxSidebands, relHarms;
    if (set.Has(1) && !SplitList(set.rest[1], maxSidebands)) {
        error = "bad sideband list '" + set.rest[1] + "'";
        return false;
    }
    if (set.Has(2) && !SplitList(set.rest[2], relHarms)) {
        error = "bad harmonic list '" + set.rest[2] + "'";
        return false;
    }
    StepArguments data(L"PXFData", set.held);
    data.Given(io::CBlock_value(set.Count()));
    set.Put(data, 0);
    // Highest sidebands given are the ones the statement takes (not a held list of sidebands).
    if (set.Has(1))
        data.Given(io::CBlock_value(false));
    else
        data.Kept(io::CBlock_value(false));
    data.Kept().Kept().Kept();
    b << data.Item() << MaxkItem(L"PXFMaxkValues", set) << ListItem(L"PXFTonesValues", set.tones);
    // On an edit, a list without its word is left out so that OverlayItems keeps the held one. On
    // an add `held` is empty and both items are written, without arguments when no words were
    // given.
    if (set.Has(2) || set.held.Empty()) b << ListItem(L"PXFRelHarmNums", relHarms);
    if (set.Has(1) || set.held.Empty()) b << ListItem(L"PXFMaxSideband", maxSidebands);
    return true;
}

// One kind of multi-tone setup. `step` is the part of the step's name after "add-" or "edit-",
// `add` and `edit` are the module's commands, and `items` writes the kind's own items.
struct MultiToneStep {
    const char* step;
    const wchar_t* add;
    const wchar_t* edit;
    const char* optional;
    // Must agree with the usage text in `optional` and with the highest index the builder reads;
    // MultiToneArg refuses more words than this.
    size_t optionalWords;
    bool (*items)(io::CBlock& block, const ToneSetWords& set, std::string& error);
};
// RunSetupStep searches this table, so a further kind needs a row and a builder here and no new
// branch there.
const MultiToneStep kMultiToneSteps[] = {
    {"hbntone", L"AddHBnTone", L"EditHBnTone", "[METHOD [REFINE [TRIMTOL]]]", 3, HBnToneItems},
    {"envelope", L"AddEnvelopeSetup", L"EditEnvelopeSetup", "[STOP [STEP [MODBW [ENVMETHOD]]]]", 4, EnvelopeItems},
    {"tvnoise", L"AddTVNoise", L"EditTVNoise", "[SSANALYSIS [METHOD]]", 2, TVNoiseItems},
    {"pxf", L"AddPXFSetup", L"EditPXFSetup", "[SSANALYSIS [MAXSIDEBANDS [RELHARMS]]]", 3, PXFItems},
};

// The block argument of a multi-tone setup: its name, the tones and their highest
// harmonics (two comma-separated lists of one length), the kind's optional words and the
// sweeps.
bool MultiToneArg(const MultiToneStep& kind, const std::string& name, const std::vector<std::string>& w, size_t first,
                  const io::CBlock& held, io::CBlock& b, std::string& error)
{
    ToneSetWords set{{}, {}, {}, held};
    io::CBlock sweeps(L"Sweeps");
    std::vector<std::string> words;
    if (!SplitSweeps(w, first, sweeps, words, error)) return false;
    // Two lists plus the kind's optional words; sweeps are already taken out and do not count. For
    // tvnoise this allows two to four words.
    if (words.size() < 2 || words.size() > 2 + kind.optionalWords) {
        error = w[0] + ": expected TONES MAXKS " + kind.optional + " [VAR=DATA...]";
        return false;
    }
    // The lists are matched by position, the second harmonic number belonging to the second tone,
    // so unequal lengths have no meaning.
    if (!SplitList(words[0], set.tones) || !SplitList(words[1], set.maxks) || set.tones.size() != set.maxks.size()) {
        error = "tones '" + words[0] + "' and harmonics '" + words[1] + "' are no two lists of one length";
        return false;
    }
    for (const std::string& maxk : set.maxks) {
        if (!IsCount(maxk)) {
            error = "bad harmonic number '" + maxk + "'";
            return false;
        }
    }
    // The builders index from the first optional word, so the two lists are cut off. The length
    // check above makes begin() + 2 valid.
    set.rest.assign(words.begin() + 2, words.end());
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    if (!kind.items(b, set, error)) return false;
    AppendItems(b, sweeps);
    return true;
}

// The setup wizard played by the UI scripts; prints how each dialog ended and the message
// boxes the desktop showed meanwhile.
bool RunWizard(DesignBase* d, CDesktop& desktop, const std::vector<std::string>& w, bool edit, std::string& error)
{
    // An edit has the setup's name at w[2], which moves the scripts one word on.
    const size_t firstScript = edit ? 3 : 2;
    if (w.size() <= firstScript) {
        error = w[0] + ": expected " + (edit ? "a setup name and " : "") + "UI scripts";
        return false;
    }
    CScriptedUiDriver driver;
    if (!AddUiScripts(driver, w, firstScript, error)) return false;
    // Counts taken before the wizard runs mark where its own boxes and messages begin; the
    // desktop's lists also hold those of earlier steps.
    const size_t asked = desktop.GetAskedBoxes().size();
    const size_t posted = desktop.GetMessageHandler()->GetMessages().size();
    bool ok = false;
    AString answer;
    {
        // The braces end the driver's scope before anything is printed. The result is kept and not
        // returned at once, so a failed run still shows its dialogs and messages.
        CScopedUiDriver scope(&driver);
        ok = edit ? RunScriptStep(d, L"WizardEdit", {TextArg(w[2])}, error, L"SimSetup", &answer)
                  : RunScriptStep(d, L"Wizard", {}, error, L"SimSetup", &answer);
    }
    // The dialogs, the boxes the desktop asked meanwhile, then the messages posted.
    PrintDialogRecords(driver, &desktop, asked);
    // The boxes were printed by the call above, so the present count is passed as the start: the
    // box loop finds nothing and just the messages follow.
    PrintDesktopNews(desktop, desktop.GetAskedBoxes().size(), posted);
    // The statement of the setup the wizard added or edited.
    const std::wstring& said = answer;
    // The setup's name is taken from the answer, between its first and last quote, so a name
    // containing a quote survives. In "added 'HB 1'" the quotes are at 6 and 11, and four
    // characters from 7 give "HB 1". A single quote makes both positions equal and is skipped
    // below.
    const size_t open = said.find(L'\'');
    const size_t close = said.rfind(L'\'');
    IScriptModule* setups = d->GetScriptModule(L"SimSetup");
    AString statement, failure;
    // The statement is extra output: if it cannot be had, nothing is printed and the step's result
    // stays that of the wizard.
    if (ok && setups && open != std::wstring::npos && close > open &&
        setups->RunScriptCommand(AString(L"Statement"), {TextArg(AString(said.substr(open + 1, close - open - 1)).UTF8())},
                                 statement, failure))
        std::printf("  statement: %s", statement.UTF8().c_str());
    return ok;
}

}  // namespace

// Stops at the first script the driver refuses; those before it have already been added to the
// driver.
bool AddUiScripts(CScriptedUiDriver& driver, const std::vector<std::string>& w, size_t first, std::string& error)
{
    for (size_t i = first; i < w.size(); ++i) {
        AString uiError;
        if (!driver.AddScript(AString(w[i]), &uiError)) {
            error = "bad UI script: " + uiError.UTF8();
            return false;
        }
    }
    return true;
}

namespace {

void PrintAskedSince(const CDesktop& desktop, size_t asked)
{
    for (size_t i = asked; i < desktop.GetAskedBoxes().size(); ++i)
        std::printf("    box: %s\n", desktop.GetAskedBoxes()[i].text.UTF8().c_str());
}

}  // namespace

// `asked` and `posted` are the list lengths noted before the action, so the entries from those
// positions on are the new ones.
void PrintDesktopNews(CDesktop& desktop, size_t asked, size_t posted)
{
    PrintAskedSince(desktop, asked);
    // The messages posted meanwhile: severity, library, number and arguments.
    const auto& messages = desktop.GetMessageHandler()->GetMessages();
    for (size_t i = posted; i < messages.size(); ++i) {
        const BrevixMessage& m = messages[i].GetMessage();
        const int severity = m.GetSeverity();
        // A severity that is neither error nor info is printed as a warning. An error of library
        // 3, number 17, with one argument "R1" reads "error 3/17: R1".
        std::string line = (severity == BrevixMessage::kError  ? "error "
                            : severity == BrevixMessage::kInfo ? "info "
                                                               : "warning ") +
                           std::to_string(m.GetLibrary()) + "/" + std::to_string(m.GetId());
        // A message of no table says its text itself.
        if (m.GetLibrary() == 0 && m.GetId() == 0)
            line.append(": ").append(EscapeControlCharacters(m.GetMessageText()).UTF8());
        for (const AString& a : m.GetArguments()) line.append(": ").append(EscapeControlCharacters(a).UTF8());
        std::printf("    message: %s\n", line.c_str());
    }
}

namespace {

// The one list behind NoteDialogShortfalls and TakeDialogShortfalls. It is static, so reasons
// outlast the step that noted them and add up until taken.
std::vector<std::string>& DialogShortfalls()
{
    static std::vector<std::string> reasons;
    return reasons;
}

}  // namespace

void NoteDialogShortfalls(const CScriptedUiDriver& driver, const CDesktop* desktop, size_t asked)
{
    for (const UiDialogRecord& r : driver.Records()) {
        // What the dialog told says why it did not do what was asked.
        std::string told;
        // The dialog's own first box is preferred as the explanation. Failing that, the first box
        // the desktop asked since `asked` is used; the size check keeps that index in range.
        if (!r.messageBoxes.empty())
            told = " (" + EscapeControlCharacters(r.messageBoxes.front()).UTF8() + ")";
        else if (desktop && desktop->GetAskedBoxes().size() > asked)
            told = " (" + EscapeControlCharacters(desktop->GetAskedBoxes()[asked].text).UTF8() + ")";
        const std::string head = "dialog " + std::to_string(r.templateId) + ": ";
        for (const AString& e : r.errors) DialogShortfalls().push_back(head + e.UTF8() + told);
        // A refused end is noted just when no error was, since the errors already explain the
        // dialog and would otherwise be joined by a second reason.
        if (r.errors.empty() && r.endRefused) DialogShortfalls().push_back(head + "its OK or Finish left it open" + told);
    }
    // Scripts still waiting mean that fewer dialogs opened than the step provided for, which no
    // dialog record can show.
    if (const size_t left = driver.PendingScripts())
        DialogShortfalls().push_back(left == 1 ? "no dialog opened for a UI script"
                                               : "no dialog opened for " + std::to_string(left) + " UI scripts");
}

// The swap hands over the reasons and leaves the shared list empty, so each is reported once and
// does not carry over to a later step.
std::vector<std::string> TakeDialogShortfalls()
{
    std::vector<std::string> reasons;
    reasons.swap(DialogShortfalls());
    return reasons;
}

namespace {

void PrintRecords(const CScriptedUiDriver& driver)
{
    for (const UiDialogRecord& r : driver.Records()) {
        // 12325: the setup wizard's Finish.
        const char* end = r.result == 12325 ? "Finish" : r.result == IDOK ? "OK" : "Cancel";
        std::printf("  dialog %u %s\n", r.templateId, end);
        // Each text typed into a control that differs from what it showed, where the dialog's
        // OK or Finish applied it: the field of the item it sets.
        if (r.result == IDOK || r.result == 12325)
            for (const auto& [id, text] : r.typed) {
                // A control with no recorded text counts as changed; one where the typed text
                // equals the shown text does not. Controls without a known field are passed over
                // silently.
                const auto shown = r.texts.find(id);
                const char* field = DialogControlField(r.templateId, id);
                if (field && (shown == r.texts.end() || shown->second != text))
                    std::printf("    sets %d -> %s\n", id, field);
            }
        for (const AString& e : r.errors) std::printf("    problem: %s\n", e.UTF8().c_str());
        for (const AString& b : r.messageBoxes) std::printf("    box: %s\n", b.UTF8().c_str());
        for (int i = 0; i < r.beeps; ++i) std::printf("    beep\n");
    }
}

}  // namespace

// Without a desktop, just the boxes recorded by the dialogs themselves can explain a shortfall.
void PrintDialogRecords(const CScriptedUiDriver& driver)
{
    NoteDialogShortfalls(driver);
    PrintRecords(driver);
}

void PrintDialogRecords(const CScriptedUiDriver& driver, const IDesktop* desktop, size_t asked)
{
    // The cast gives null for a null desktop or one of another class; the dialogs are then still
    // noted and printed, without the desktop's boxes.
    const auto* host = dynamic_cast<const CDesktop*>(desktop);
    NoteDialogShortfalls(driver, host, asked);
    PrintRecords(driver);
    if (host) PrintAskedSince(*host, asked);
}

// Call it before the action and pass the result as `asked` to PrintDialogRecords. It gives 0 for a
// desktop that is not a CDesktop, which matches that function printing no desktop boxes then.
size_t AskedBoxCount(const IDesktop* desktop)
{
    const auto* host = dynamic_cast<const CDesktop*>(desktop);
    return host ? host->GetAskedBoxes().size() : 0;
}

// A false result has two meanings: with `handled` set the step failed and `error` says why,
// otherwise the step is not one of these. `w` must not be empty, as its first word is read at
// once.
bool RunSetupStep(DesignBase* d, CDesktop& desktop, CProjectTree& tree, const std::vector<std::string>& w,
                  bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op == "analysis-folder") {
        handled = true;
        if (w.size() != 2) {
            error = op + ": expected 1 argument";
            return false;
        }
        // The "Analysis" folder of the design's first instance, with what it holds.
        IItem* instance = d->GetDesignInstances().empty()
                              ? nullptr
                              : static_cast<IItem*>(d->GetDesignInstances().front()->GetInterface(kIDesignInstanceItemId));
        IItem* folder = nullptr;
        if (instance)
            for (IItem* child : tree.GetChildren(instance))
                if (child->GetItemText().EqualsNoCase(AString(L"Analysis"))) folder = child;
        if (!folder) {
            error = "the design's instance has no Analysis folder";
            return false;
        }
        std::printf("%s", tree.Dump(folder).UTF8().c_str());
        return true;
    }
    if (op == "setup-wizard" || op == "setup-wizard-edit") {
        handled = true;
        return RunWizard(d, desktop, w, op == "setup-wizard-edit", error);
    }
    // The add step of a kind names the setup, its edit step the setup and its new name;
    // the words after the name make the kind's block argument. An edit starts from what the
    // setup holds: every field its words do not give keeps its value.
    using MakeItems = std::function<bool(const std::string&, size_t, const io::CBlock&, io::CBlock&)>;
    // Shared by every add and edit step. In an edit w[2] is the present name and w[3] the new one,
    // with the kind's words from 4; in an add w[2] is the name and the words start at 3.
    auto kindStep = [&](bool edit, const wchar_t* add, const wchar_t* editCommand, const std::string& fields,
                        const MakeItems& makeItems) {
        handled = true;
        const size_t nameAt = edit ? 3 : 2;
        if (w.size() <= nameAt) {
            error = op + ": expected " + (edit ? "NAME NEWNAME " : "NAME ") + fields;
            return false;
        }
        // Stays empty on an add, which is how the builders tell an add from an edit and why their
        // fallbacks apply there.
        io::CBlock held;
        if (edit && !LoadHeldBlock(d, L"SimSetup", w[2], held, error)) return false;
        io::CBlock given(L"SimSetup");
        if (!makeItems(w[nameAt], nameAt + 1, held, given)) return false;
        // An edit command takes the old name and then the block, whose "Name" item carries the new
        // one; an add command takes the block alone.
        std::vector<ScriptArgInfo> args;
        if (edit) args.push_back(TextArg(w[2]));
        args.emplace_back(OverlayItems(held, given));
        return RunScriptStep(d, edit ? editCommand : add, args, error, L"SimSetup");
    };
    // Adapts a builder to the form kindStep calls by supplying the step's words and the error
    // text. Those are captured by reference, so the result must be used within this call.
    auto with = [&](auto make) {
        return MakeItems([&, make](const std::string& name, size_t first, const io::CBlock& held, io::CBlock& b) {
            return make(name, w, first, held, b, error);
        });
    };
    if (op == "add-hb1tone" || op == "edit-hb1tone")
        return kindStep(op == "edit-hb1tone", L"AddHB1Tone", L"EditHB1Tone", "MAXK TONE [METHOD [REFINE]]",
                        with(HB1ToneArg));
    if (op == "add-lna" || op == "edit-lna")
        return kindStep(op == "edit-lna", L"AddLinearNetworkAnalysis", L"EditLinearNetworkAnalysis",
                        "LNA|LNAG|LNAN|LNAGN [PERCENT [PROBE]] [VAR=DATA...]", with(LNAArg));
    if (op == "add-dc" || op == "edit-dc")
        return kindStep(op == "edit-dc", L"AddDCAnalysis", L"EditDCAnalysis", "[VAR=DATA...]", with(DCArg));
    if (op == "add-transient" || op == "edit-transient")
        return kindStep(op == "edit-transient", L"AddTransient", L"EditTransient", "[STEP STOP...]",
                        with(TransientArg));
    // The names are put together from the table, so "edit-pxf" matches the row "pxf" with `edit`
    // set. The builder also needs its row, which the lambda passes on to MultiToneArg.
    for (const MultiToneStep& kind : kMultiToneSteps) {
        const bool add = op == std::string("add-") + kind.step;
        const bool edit = op == std::string("edit-") + kind.step;
        if (add || edit)
            return kindStep(edit, kind.add, kind.edit, std::string("TONES MAXKS ") + kind.optional,
                            [&](const std::string& name, size_t first, const io::CBlock& held, io::CBlock& b) {
                                return MultiToneArg(kind, name, w, first, held, b, error);
                            });
    }
    if (op == "setup-netlist" || op == "setup-sweeps" || op == "setup-outputs") {
        handled = true;
        if (w.size() != 3) {
            error = op + ": expected 2 arguments";
            return false;
        }
        const wchar_t* command = op == "setup-netlist" ? L"Netlist" : op == "setup-sweeps" ? L"Sweeps" : L"Outputs";
        return RunScriptStep(d, command, {TextArg(w[2])}, error, L"SimSetup");
    }
    // `handled` is left as the caller set it, so the caller can try other groups of steps.
    return false;
}


}  // namespace host
