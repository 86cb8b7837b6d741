/*
 * Builds a circuit design and saves, reads and copies its setups, data blocks, ports, sources and
 * solutions. Blocks live in two lists, the setup manager's and the design's own block manager's,
 * and the creating, listing and scripting methods choose between them. WriteItem and ReadItem are
 * counterparts over one block tree. Reading depends on order: early control blocks, setups, the
 * schematic, N-port data, sources and ports, then solutions. Items that were not read wait in
 * m_kept and m_repeated, and the next save writes them again.
 */
#include "module/OrvelSimDesign.h"

#include "substrate/SubstrateDef.h"
#include "substrate/SubstrateDefDlg.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "netlist/CircuitDataBlocks.h"
#include "module/CSDataBlockMgr.h"
#include "module/ComponentNames.h"
#include "setups/CosimulationOptions.h"
#include "module/DataBlockScript.h"
#include "module/DesignConversions.h"
#include "platform/host/core/BaseClipboard.h"
#include "module/ModuleDesktop.h"
#include "module/namedvalue/NamedValue.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/OrvelSimFactory.h"
#include "setups/OrvelSimSetupMgr.h"
#include "module/PortReferenceDesign.h"
#include "module/PortScript.h"
#include "module/SourceScript.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NportDataBlock.h"
#include "netlist/ModulationSource.h"
#include "netlist/NoiseBlocks.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/mfc/ModuleState.h"
#include "setups/AlterDataBlock.h"
#include "setups/DCSetup.h"
#include "setups/EnvelopeSetup.h"
#include "setups/HB1ToneSetup.h"
#include "setups/HBnToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OscillatorNtoneSetup.h"
#include "setups/OscillatorSetup.h"
#include "setups/OscResonantFrequencySetup.h"
#include "setups/PXFSetup.h"
#include "setups/TVNoiseSetup.h"
#include "setups/TransientSetup.h"
#include "setups/AlterDataBlockDlg.h"
#include "setups/LibraryBlock.h"
#include "setups/LibraryBlockDlg.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimAnalysisOptionsDlg.h"
#include "platform/host/solution/BaseSolutionManager.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// The position of a name is the method's number, 0 or 1 as IOrvelDesign lists them. Swapping the
// names would give a held m_integrationMethod the other meaning.
const wchar_t* const kIntegrationNames[] = {L"Fourier Integration", L"FFT"};

// The parts of the design block that the design reads itself: each is the first item of
// its name (ignoring case) and kind, as the readers look it up.
struct DesignPart {
    const wchar_t* name;
    io::CBlock_item::Kind kind;
};
// The port list has two entries because it may be a function item or an older named text, and each
// needs its own index. A part newly read by the design needs an entry here too: without one,
// ReadItem would also put the item in m_kept, and the next save would write it twice.
const DesignPart kDesignParts[] = {
    {L"name", io::CBlock_item::kNamedValue},           {L"ControlBlocks", io::CBlock_item::kBlock},
    {L"SimSetups", io::CBlock_item::kBlock},           {L"SolutionManager", io::CBlock_item::kBlock},
    {L"SParamCircuitDef", io::CBlock_item::kNamedValue}, {L"IntegrationMethod", io::CBlock_item::kNamedValue},
    {L"DynLinkOutputVars", io::CBlock_item::kNamedValue}, {L"CosimulationOptions", io::CBlock_item::kBlock},
    {L"portmgr", io::CBlock_item::kFunc},              {L"portmgr", io::CBlock_item::kNamedValue}};
constexpr size_t kDesignPartCount = sizeof(kDesignParts) / sizeof(kDesignParts[0]);

// The index of the design part `item` is, or kDesignPartCount. The port list's older form,
// a named text, is one only when the block has no function item of the list (which the
// port manager reads instead) and it holds a text.
size_t DesignPartOf(const io::CBlock_item& item, bool hasPortListFunc)
{
    for (size_t i = 0; i < kDesignPartCount; ++i) {
        if (item.ItemKind() != kDesignParts[i].kind || item.Name().CompareNoCase(AString(kDesignParts[i].name)) != 0)
            continue;
        AString text;
        // Leaving the loop at once marks the item as no part. For example, a named port list
        // beside a function item gives 10, the count, instead of its index 9, so ReadItem keeps it
        // without reporting a repeat.
        if (item.ItemKind() == io::CBlock_item::kNamedValue && item.Name().CompareNoCase(CCSPortMgr::GetBlockName()) == 0 &&
            (hasPortListFunc || !static_cast<const io::CBlock_named_value&>(item).Value().Query(text)))
            return kDesignPartCount;
        return i;
    }
    return kDesignPartCount;
}

// A repeated part is kept as stored, not read: the user is told so.
void ReportRepeatedPart(const AString& design, const AString& part)
{
    // Without a desktop there is nowhere to post, so the report is dropped. The caller keeps the
    // item either way.
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window) return;
    BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 0);
    m.SetMessageText(L"Design '" + design + L"': a second '" + part.Left(60) +
                     L"' is kept as stored and not read.");
    window->Post(m);
}

// The kinds of "ControlBlocks" in the order the reader makes them; other items follow.
const wchar_t* const kControlReadOrder[] = {L"libblock",      L"includeblock", L"temperatureblock",
                                            L"SubstrateData", L"AlterData",    L"NportData",
                                            L"loadpulltunerblock", L"modulationsourceblock",
                                            L"noisesourceblock"};

// The kinds in the order a read design lists its blocks: the order of the ReadDataBlocks
// calls of ReadItem, N-port data last (read after the schematic, whose components it finds).
const wchar_t* const kControlListOrder[] = {L"libblock",      L"includeblock",       L"temperatureblock",
                                            L"SubstrateData", L"AlterData",          L"loadpulltunerblock",
                                            L"modulationsourceblock", L"noisesourceblock", L"NportData"};

// The item name a block is stored under in "ControlBlocks".
AString StoredItemName(const CDataBlock* block)
{
    // These two kinds are recognised by class and given the names the reader asks for. The result
    // has to match an entry of kControlListOrder, or GetDataBlockReadRank puts the block last.
    if (dynamic_cast<const CLibraryBlock*>(block)) return AString(L"libblock");
    if (dynamic_cast<const CSubstrateDef*>(block)) return AString(L"SubstrateData");
    return block->GetItemName();
}

}  // namespace

COrvelSimDesign::COrvelSimDesign(FactoryBase* factory, IProject* project, const AString& name, bool flag)
    : CCSCircuit(factory, project, name)
{
    LoadDesignBitmaps();
    SetMenuIds(101, 102, 103, 104);
    SetDefaultInstanceBlockNames(AString(L"TarvicCircuit"), AString(L"RFICCircuit"));
    SetProductName(COrvelSimFactory::kProductName);
    SetSourceMgr(new COrvelSimSourceMgr(this));
    SetPortMgr(new COrvelSimPortMgr(this));
    m_setupMgr = std::make_unique<COrvelSimSetupMgr>(this);
    SetSolutionManager(new OrvelSimSolutionMgr(this));
    GetSolutionMgr()->UpdateResultPaths();
    m_cosimOptions = std::make_unique<CCosimulationOptions>(this, true);
    // When the flag is set this call is left out. ReadItem makes the same call itself once the
    // setups, ports and sources are in place.
    if (!flag) GetISolutionMgr()->InitializeFromDesign(true);
    Initialize();
    // Only the product's own factory carries these preferences; under another factory the members
    // keep their initial values. They are starting values: ReadItem later replaces the
    // S-parameter, integration and dynamic-link choices where the stored design holds them.
    if (auto* product = dynamic_cast<COrvelSimFactory*>(factory)) {
        SetUseCircuitSparamDefinition(product->GetCircuitSparamDef());
        m_integrationMethod = product->GetIntegrationType();
        SetRunERCBeforeSimulation(product->GetRunERCBeforeSimulation());
        m_dynLinkOutputVars = product->GetUseDynLinkOutputVars();
    }
}

COrvelSimDesign::~COrvelSimDesign()
{
    // Commands refer to both managers' lists; the setups go before the control blocks.
    ClearCommandHistory();
    // The instances show the design's lists: they go before them.
    DestroyDesignInstances();
    m_cosimOptions.reset();
    m_dataBlockScript.reset();
    m_portScript.reset();
    m_setupMgr.reset();
}

// Takes the same order as the destructor, commands, then instances, then setups, before the base
// releases its share. From here on m_setupMgr is null, a state the tests in WriteControlBlocks,
// FillDataBlockCombo and EnsureSimulationSetups allow for. The destructor may still run
// afterwards, since resetting an empty pointer does nothing.
void COrvelSimDesign::DestroyAppData()
{
    ClearCommandHistory();
    DestroyDesignInstances();
    m_setupMgr.reset();
    CCSCircuit::DestroyAppData();
}

// Turns a type number into a new block of the matching class, or null for a number without a case.
// The module state is switched to the factory's until the method returns, so MFC looks up
// resources in that module while a constructor runs; without a factory the current state stays.
// Nothing here puts the block into a manager's list, so that is left to the caller.
CDataBlock* COrvelSimDesign::CreateDataBlock(int type)
{
    FactoryBase* factory = GetFactory();
    AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
    switch (type) {
    case kLibraryBlockType: return new CLibraryBlock(this, true);
    case kIncludeNetlistType: return new CIncludeNetlist(this, true);
    case kTemperatureType: return new CTemperatureData(this, true);
    case kNportDataType: return new CNportDataBlock(this, nullptr, true);
    case kAnalysisOptionsType: return new COrvelSimAnalysisOptions(this);
    // An alter block starts out bound to the setup manager. Those read from "ControlBlocks" are
    // bound to the design's block manager afterwards, in ReadControlBlocksBeforeSchematic.
    case kAlterBlockType: return new CAlterDataBlock(this, m_setupMgr.get());
    case kHB1ToneSetupType: return new CHB1ToneSetup(this, true);
    case kTransientSetupType: return new CTransientSetup(this, true);
    case kDCSetupType: return new CDCSetup(this, true);
    case CLNASetup::kType: return new CLNASetup(this, true);
    case CTVNoiseSetup::kType: return new CTVNoiseSetup(this, true);
    case CHBnToneSetup::kType: return new CHBnToneSetup(this, true);
    case CEnvelopeSetup::kType: return new CEnvelopeSetup(this, true);
    case COscillatorSetup::kType: return new COscillatorSetup(this, true);
    case COscillatorNtoneSetup::kType: return new COscillatorNtoneSetup(this, true);
    case COscResonantFrequencySetup::kType: return new COscResonantFrequencySetup(this, true);
    case CPXFSetup::kType: return new CPXFSetup(this, true);
    case CModulationSource::kType: return new CModulationSource(this, true);
    case CNoiseSourceBlock::kType: return new CNoiseSourceBlock(this, true);
    case kSubstrateDefType: return new CSubstrateDef(this, true);
    default:
        // Setup blocks of other kinds are not part of this build.
        return nullptr;
    }
}

// A load-pull tuner is recognised by its stored item name, ignoring case, and the type number is
// not looked at for it, because CreateDataBlock has no case that makes a CIPortLPT. Other names go
// by type and can give null.
CDataBlock* COrvelSimDesign::CreateStoredDataBlock(int type, const AString& itemName)
{
    if (itemName.CompareNoCase(AString(L"loadpulltunerblock")) == 0) {
        FactoryBase* factory = GetFactory();
        AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
        return new CIPortLPT(this, true);
    }
    return CreateDataBlock(type);
}

// The class of the block decides, not its type number. The dialog is created on the heap and
// handed to the caller, and kinds without a dialog of their own here are passed on to the base.
CDialog* COrvelSimDesign::CreateEditDialog(CDataBlock* block)
{
    if (auto* options = dynamic_cast<COrvelSimAnalysisOptions*>(block))
        return new COrvelSimAnalysisOptionsDlg(options, kAnalysisUnknown, nullptr);
    if (auto* library = dynamic_cast<CLibraryBlock*>(block)) return new CLibraryBlockDlg(library, nullptr);
    if (auto* substrate = dynamic_cast<CSubstrateDef*>(block)) return new CSubstrateDefDlg(substrate, nullptr);
    if (auto* alter = dynamic_cast<CAlterDataBlock*>(block)) return new CAlterDataBlockDlg(alter, nullptr);
    return CCSCircuit::CreateEditDialog(block);
}

void COrvelSimDesign::LoadDesignBitmaps()
{
    FactoryBase* factory = GetFactory();
    AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
    // Only an entry already present for the command is changed; if there is none, nothing is
    // added.
    for (auto& [command, bitmap] : GetCommandBitmaps())
        if (command == 55500) bitmap = 1100;
}

// Null when no block could be made, as the cast passes a null on unchanged.
CSubstrateDef* COrvelSimDesign::NewSubstrateDefinition(IDesignInstance* instance, const AString& baseName)
{
    return dynamic_cast<CSubstrateDef*>(AddNewDataBlock(instance, kSubstrateDefType, baseName));
}

void COrvelSimDesign::FillDataBlockCombo(CComboBox* combo, int type)
{
    if (type != kAlterBlockType) {
        CCSCircuit::FillDataBlockCombo(combo, type);
        return;
    }
    // Alter blocks are taken from the setup manager alone, so those read from "ControlBlocks",
    // which are in the design's own list, do not appear. The combo is not emptied first: names are
    // added to what it already shows.
    if (!combo || !m_setupMgr) return;
    for (CDataBlock* b : m_setupMgr->GetDataBlocks())
        if (b->GetType() == kAlterBlockType) combo->AddString(b->GetName());
}

// The numbers are block types and have to stay in step with the cases of CreateDataBlock, which
// answers null for one it does not know. The block is not entered in either manager here;
// AddNewDataBlock is the route that goes through one.
CDataBlock* COrvelSimDesign::CreateSetupForKeyword(const AString& keyword)
{
    if (keyword == AString(L"LNA")) return CreateDataBlock(16);
    if (keyword == AString(L"HB")) return CreateDataBlock(17);
    return nullptr;
}

CDataBlock* COrvelSimDesign::AddNewDataBlock(IDesignInstance* instance, int type, const AString& baseName)
{
    // Types 7 and 8 belong to the setup manager and the others to the design's own list. After
    // DestroyAppData there is no setup manager, so those two types then give null.
    CCSDataBlockMgr* mgr = (type == 7 || type == 8) ? m_setupMgr.get() : GetDataBlockMgr();
    return mgr ? mgr->CreateDataBlock(instance, type, baseName) : nullptr;
}

bool COrvelSimDesign::WriteControlBlocks(io::CBlock& block)
{
    // Moved, not copied, into `block`: a list of many setups is a large tree.
    if (m_setupMgr)
        if (auto setups = m_setupMgr->MakeSetupsBlock(AString(L"SimSetups"))) block.Append(std::move(setups));
    return CCSCircuit::WriteControlBlocks(block);
}

void COrvelSimDesign::OrderControlItems(io::CBlock& control)
{
    // Written in the reader's grouping, a saved design reads back with its blocks in the
    // order they were written, so saving it again gives the same text.
    auto rank = [](const AString& name) {
        // The rank is the position in kControlReadOrder, and unknown names share 9, the number of
        // entries. Items NportData, libblock, X, libblock get 5, 0, 9, 0 and come out as libblock,
        // libblock, NportData, X. The sort must be stable, since blocks of one kind would
        // otherwise change places from save to save.
        int r = 0;
        for (const wchar_t* k : kControlReadOrder) {
            if (name.CompareNoCase(AString(k)) == 0) return r;
            ++r;
        }
        return r;
    };
    // The vector holds shared pointers to the items, so they outlive the Clear below and can be
    // appended again in their new order.
    std::vector<std::shared_ptr<io::CBlock_item>> items(control.begin(), control.end());
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return rank(a->Name()) < rank(b->Name()); });
    control.Clear();
    for (auto& item : items) control.Append(item);
}

// Gives the place of the block's kind in a freshly read design, not in the saved text. N-port data
// shows the difference: it ranks 8 here but 5 in OrderControlItems, because it is read only after
// the schematic. A null block gets 9, the same as an unknown kind.
int COrvelSimDesign::GetDataBlockReadRank(const CDataBlock* block) const
{
    // A kind the reader does not read goes last.
    int rank = 0;
    if (!block) return static_cast<int>(std::size(kControlListOrder));
    const AString name = StoredItemName(block);
    for (const wchar_t* kind : kControlListOrder) {
        if (name.CompareNoCase(AString(kind)) == 0) return rank;
        ++rank;
    }
    return rank;
}

bool COrvelSimDesign::WriteItem(io::CBlock& block, bool flag, int readMethod)
{
    const bool baseOk = HierarchyDesignBase::WriteItem(block, flag, readMethod);
    WriteLibraries(block);
    WriteControlBlocks(block);
    if (m_cosimOptions) {
        io::CBlock cosim(m_cosimOptions->GetItemName());
        if (m_cosimOptions->Write(cosim)) block.Append(std::make_shared<io::CBlock>(std::move(cosim)));
    }
    if (CCSSourceMgr* sources = GetSourceMgr()) sources->WriteToBlock(block);
    if (CCSPortMgr* ports = GetPortMgr()) ports->WriteToBlock(block);
    // An item kept for having a known name but another kind, such as a block called "name", may
    // stand ahead of the design's own part. DesignPartOf compares name and kind together, so the
    // next reading does not mistake it for that part.
    for (const auto& item : m_kept) block.Append(item);
    WriteModuleItem(block, readMethod);

    AString solutionsName;
    OrvelSolutionMgr::GetBlockName(solutionsName);
    io::CBlock solutions(solutionsName);
    OrvelSimSolutionMgr* solutionMgr = GetSolutionMgr();
    // With method 1 the solution manager decides, and its refusal leaves the solutions block out
    // altogether. With other methods the block is appended even when there are no collections or
    // extractors to put in it, provided the hierarchy base wrote its share.
    if (readMethod == 1) {
        if (solutionMgr && solutionMgr->WriteToDesignBlock(solutions, flag))
            block.Append(std::make_shared<io::CBlock>(std::move(solutions)));
    } else {
        // The stored collections go back as well, so that saving loses nothing.
        if (solutionMgr) solutionMgr->WriteCollections(solutions);
        if (solutionMgr)
            if (auto extractors = solutionMgr->MakeExtractorsBlock()) solutions.Append(std::move(extractors));
        if (baseOk) block.Append(std::make_shared<io::CBlock>(std::move(solutions)));
    }
    block << MakeNamedBoolValue(AString(L"SParamCircuitDef"), GetUseCircuitSparamDefinition()).NamedValue();
    int method = m_integrationMethod;
    io::DoDataExchangeEnum(block, false, AString(L"IntegrationMethod"), 0, 2, kIntegrationNames, method, 0);
    block << MakeNamedBoolValue(AString(L"DynLinkOutputVars"), m_dynLinkOutputVars).NamedValue();
    // Repeated parts follow the design's own, so that reading the saved block reads the
    // same part again.
    for (const auto& item : m_repeated) block.Append(item);
    return true;
}

// Each call picks out the items of one name, so the order of the calls, not that of the stored
// items, settles the order of the design's list. A change here has to be made in kControlListOrder
// as well. N-port data is left to the callers, because ReadItem must read the schematic in
// between.
void COrvelSimDesign::ReadControlBlocksBeforeSchematic(const io::CBlock& control)
{
    ReadDataBlocks(control, kLibraryBlockType, AString(L"libblock"));
    ReadDataBlocks(control, kIncludeNetlistType, AString(L"includeblock"));
    ReadDataBlocks(control, kTemperatureType, AString(L"temperatureblock"));
    ReadDataBlocks(control, kSubstrateDefType, AString(L"SubstrateData"));
    ReadDataBlocks(control, kAlterBlockType, AString(L"AlterData"));
    // Tuners before the ports, which link to the tuner their "tuner" names.
    ReadDataBlocks(control, kLoadPullTunerType, AString(L"loadpulltunerblock"));
    ReadDataBlocks(control, CModulationSource::kType, AString(L"modulationsourceblock"));
    ReadDataBlocks(control, CNoiseSourceBlock::kType, AString(L"noisesourceblock"));
    // Alter blocks stored among the control blocks stay there: their commands go to that list.
    for (CDataBlock* b : GetDataBlocks())
        if (auto* alter = dynamic_cast<CAlterDataBlock*>(b)) alter->SetDataBlockMgr(GetDataBlockMgr());
}

// Copies by writing the other design's elements into a block in memory and reading that block here
// with the readers ReadItem uses. WriteControlBlocks also puts the other design's "SimSetups" into
// the block, but nothing here reads them, so setups are not copied.
void COrvelSimDesign::CopyElementsFrom(COrvelSimDesign& from)
{
    if (&from == this) return;
    io::CBlock block(AString(L"DesignCopy"));
    from.WriteControlBlocks(block);
    if (const CCSSourceMgr* sources = from.GetSourceMgr()) sources->WriteToBlock(block);
    if (const CCSPortMgr* ports = from.GetPortMgr()) ports->WriteToBlock(block);
    const io::CBlockPtr control = block.FindBlock(AString(L"ControlBlocks"));
    if (control && block.Found()) {
        ReadControlBlocksBeforeSchematic(*control);
        // No schematic is read in this route, so N-port data follows the other control blocks
        // directly. It still comes before the sources and ports, as in ReadItem.
        ReadDataBlocks(*control, kNportDataType, AString(L"NportData"));
    }
    if (CCSSourceMgr* sources = GetSourceMgr()) sources->ReadFromBlock(block);
    if (CCSPortMgr* ports = GetPortMgr()) ports->ReadFromBlock(block);
}

io::ReadError COrvelSimDesign::ReadItem(const io::CBlock& block, int readMethod, CloneContext* context)
{
    AString name = GetName();
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"name"), name));
    if (block.Found()) SetName(name);
    ReadLibraries(block);
    // A design read in full names the pastes of schematic elements again.
    if (readMethod == 0)
        if (ICircuitMgr* circuits = GetICircuitMgr(GetIDesignMgr()))
            if (BaseClipboard* clipboard = circuits->GetClipboard()) clipboard->ResetPasteName(GetName());

    const io::CBlockPtr control = block.FindBlock(AString(L"ControlBlocks"));
    // Found() tells of the latest lookup in the block, so the answer is saved now: the lookup of
    // "SimSetups" comes before hasControl is used again. The other tests of Found() likewise have
    // to follow their own lookup directly.
    const bool hasControl = control && block.Found();
    if (hasControl) ReadControlBlocksBeforeSchematic(*control);
    const io::CBlockPtr setups = block.FindBlock(AString(L"SimSetups"));
    // A design without stored setups hands over an empty block, so the setup manager goes through
    // its reading in both cases.
    if (m_setupMgr) m_setupMgr->ReadSetups(setups && block.Found() ? *setups : io::CBlock(AString(L"SimSetups")));

    HierarchyDesignBase::ReadItem(block, readMethod, context);
    if (hasControl) {
        ReadDataBlocks(*control, kNportDataType, AString(L"NportData"));
        // Items of kinds no reader asks for are kept as they stand.
        for (auto it = control->begin(); it != control->end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            // Only blocks can be asked for, so a named value or function item among the control
            // blocks is kept even when its name is one of the known kinds.
            bool isAsked = false;
            if (item->ItemKind() == io::CBlock_item::kBlock)
                for (const wchar_t* a : kControlReadOrder) isAsked = isAsked || item->Name().CompareNoCase(AString(a)) == 0;
            if (!isAsked) KeepUnreadControlItem(*it);
        }
    }

    if (m_cosimOptions) {
        const io::CBlockPtr cosim = block.FindBlock(m_cosimOptions->GetItemName());
        if (cosim && block.Found()) m_cosimOptions->ReadFromBlock(*cosim);
    }
    CCSSourceMgr* sources = GetSourceMgr();
    if (sources) sources->ReadFromBlock(block);
    if (CCSPortMgr* ports = GetPortMgr()) ports->ReadFromBlock(block);
    WarnOfSharedNames(this);

    // Every item the design does not read goes back as it stands: unknown items, items of
    // a known name but another kind, and repeated parts (only the first one is read).
    m_kept.clear();
    m_repeated.clear();
    // Marks the parts already met, by their index in kDesignParts. For the items name, name,
    // ControlBlocks, the first sets seen[0], the second is reported and goes to m_repeated, and
    // the third sets seen[1].
    bool seen[kDesignPartCount] = {};
    bool seenSchematic = false;
    // Settled before the loop because position does not matter: a function item further down
    // already makes a named list above it one that was not read.
    const bool hasPortListFunc = block.FindFunc(CCSPortMgr::GetBlockName()) && block.Found();
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item& item = *io::CBlock::Item(it);
        // The source manager's list and the port sources it read.
        if (sources && sources->WasItemRead(&item)) continue;
        const size_t part = DesignPartOf(item, hasPortListFunc);
        if (part < kDesignPartCount && !seen[part]) {
            seen[part] = true;
            continue;
        }
        if (part < kDesignPartCount) {
            ReportRepeatedPart(GetName(), item.Name());
            // A second port list of the older form: the design writes its ports as the
            // function item, beside which a named list is no part read again but an item kept
            // in its place, so it is kept in its place now (saved, read and saved again, the
            // design saves the same).
            if (item.ItemKind() == io::CBlock_item::kNamedValue &&
                item.Name().CompareNoCase(CCSPortMgr::GetBlockName()) == 0)
                m_kept.push_back(io::OwnedItem(*it));
            else
                m_repeated.push_back(io::OwnedItem(*it));
            continue;
        }
        // The hierarchy base reads every instance block and the first schematic.
        if (part == kDesignPartCount && item.ItemKind() == io::CBlock_item::kBlock &&
            IsHierarchyDesignItem(item.Name())) {
            // Instance blocks are dropped from the bookkeeping here. A second "Circuit" passes
            // both tests and ends up in m_kept below.
            if (!item.Name().EqualsNoCase(AString(L"Circuit"))) continue;
            if (!seenSchematic) {
                seenSchematic = true;
                continue;
            }
        }
        m_kept.push_back(io::OwnedItem(*it));
    }

    // Only the stored solutions can change the result. It stays 1 when there is no solution
    // manager or no solutions block, however the other parts were read.
    io::ReadError result = 1;
    if (OrvelSimSolutionMgr* solutionMgr = GetSolutionMgr()) {
        // Comes after the setups, sources and ports, so the manager starts from a design whose
        // elements are all there, and before the stored solutions are read into it.
        solutionMgr->InitializeFromDesign(true);
        AString solutionsName;
        OrvelSolutionMgr::GetBlockName(solutionsName);
        const io::CBlockPtr solutions = block.FindBlock(solutionsName);
        if (solutions && block.Found())
            result = solutionMgr->ReadFromDesignBlock(*solutions, solutionMgr->CanRecoverSolutions());
    }
    ReadModuleItem(block, readMethod, nullptr);

    bool sparam = GetUseCircuitSparamDefinition();
    ReadNamedBool(block, MakeNamedBoolTarget(AString(L"SParamCircuitDef"), sparam));
    if (block.Found()) SetUseCircuitSparamDefinition(sparam);
    // The value is read into a local, so a failed read leaves m_integrationMethod as it was. The
    // cast is needed because the same exchange function serves writing and takes a block it may
    // change; the true argument selects reading.
    int method = m_integrationMethod;
    if (io::DoDataExchangeEnum(const_cast<io::CBlock&>(block), true, AString(L"IntegrationMethod"), 0, 2,
                               kIntegrationNames, method, 0) == io::kReadOK)
        m_integrationMethod = method;
    bool dynLink = m_dynLinkOutputVars;
    ReadNamedBool(block, MakeNamedBoolTarget(AString(L"DynLinkOutputVars"), dynLink));
    if (block.Found()) m_dynLinkOutputVars = dynLink;
    return result;
}

void COrvelSimDesign::EnsureSimulationSetups()
{
    if (m_setupMgr) m_setupMgr->CreateMissingSimulationSetups();
}

bool COrvelSimDesign::GetPortReferenceData(const AString& keyCompare, const AString& pinName,
                                           const std::vector<double>& frequencies, IComponent* component,
                                           std::vector<AComplex>& values)
{
    // Replaces the interface's default, which answers false with no values, for a design that can
    // link N-ports.
    return PortRenormalization::GetNportReferenceData(this, keyCompare, pinName, frequencies, component, values);
}

OrvelSimSolutionMgr* COrvelSimDesign::GetSolutionMgr() const
{
    // Null when there is no solution manager or it is of another class, which is why ReadItem and
    // WriteItem test the result. The constructor may use it untested, having just set a manager of
    // this class.
    return dynamic_cast<OrvelSimSolutionMgr*>(GetISolutionMgr());
}

// Each module is made at its first request and stays with the design, so later requests get the
// same object and the caller must not delete it. "SimSetup" and "DataBlock" use one class and
// differ in the manager handed to it. Letter case is ignored, and an unknown name gives null.
IScriptModule* COrvelSimDesign::GetScriptModule(const AString& name)
{
    if (name.CompareNoCase(AString(L"SimSetup")) == 0) {
        if (!m_setupScript) m_setupScript = std::make_unique<CDataBlockScript>(this, m_setupMgr.get(), true);
        return m_setupScript.get();
    }
    if (name.CompareNoCase(AString(L"Port")) == 0) {
        if (!m_portScript) m_portScript = std::make_unique<CPortScript>(this);
        return m_portScript.get();
    }
    if (name.CompareNoCase(AString(L"Source")) == 0) {
        if (!m_sourceScript) m_sourceScript = std::make_unique<CSourceScript>(this);
        return m_sourceScript.get();
    }
    if (name.CompareNoCase(AString(L"PortReference")) == 0) {
        if (!m_portReferenceScript) m_portReferenceScript = std::make_unique<CPortReferenceScript>(this);
        return m_portReferenceScript.get();
    }
    if (name.CompareNoCase(AString(L"DataBlock")) != 0) return nullptr;
    if (!m_dataBlockScript) m_dataBlockScript = std::make_unique<CDataBlockScript>(this, GetDataBlockMgr());
    return m_dataBlockScript.get();
}

IDesignInstance* COrvelSimDesign::CreateDesignInstance(BrevixCommand* command, IItem* parent, int, int)
{
    // An instance without a given parent goes under the project's item 1; with no project either,
    // the parent stays null. The two numbers the caller passes are not used.
    if (!parent && GetIProject()) parent = GetIProject()->GetProjectItem(1);
    auto* instance = new COrvelSimDesignInstance(this, GetName(), AString(), parent, command, true);
    AddDesignInstance(instance, command);
    return instance;
}
