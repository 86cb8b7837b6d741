/*
 * Serves three scripting objects, for the design, its setups and its data blocks, through the two
 * steps of COM dispatch: GetIDsOfNames turns a name into an id, and Invoke runs the member with
 * that id. Tables of names, ids and argument counts drive both steps, so a call with an unknown id
 * or a wrong count ends before any work is done. Invoke then clears the result, selects the MFC
 * module state, converts the arguments and calls the method. The design object does this with a
 * switch over ids, while the two block objects share a template driven by an operation and a type
 * number.
 */
#include "script/OrvelSimScriptClasses.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "netlist/CircuitDataBlocks.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/Solution.h"
#include "platform/mfc/ModuleState.h"
#include "engine/OrvelSimulationSetup.h"
#include "script/ScriptDispatch.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupCmds.h"
#include "soldata/ComNetworkDataFunctions.h"

#include <iterator>
#include <list>

namespace {

// ---- The design scripting object ----

const ScriptMember kScriptMembers[] = {
    {1, L"GetName", 0},
    {2, L"GetModule", 1},
    {3, L"SetActiveEditor", 1},
    {4, L"DeleteSource", 1},
    {5, L"DeletePort", 1},
    {6, L"RenameSource", 2},
    {7, L"EditPort", 2},
    {8, L"SetBiasPointDisplay", 1},
    {9, L"AnalyzeAllNominal", 0},
    {10, L"Analyze", 1},
    {11, L"EditSource", 2},
    {12, L"CreateElement", 4},
    {13, L"ActivateDesign", 1},
    {14, L"RenameDesign", 2},
    {15, L"Undo", 0},
    {16, L"Redo", 0},
    {17, L"ImportData", 3},
    {18, L"RenameImportData", 2},
    {19, L"RemoveImportData", 1},
    {20, L"EditImportData", 6},
    {21, L"RenamePort", 2},
    {22, L"ChangeProperty", 1},
    {23, L"GetVariableValue", 1},
    {24, L"SetVariableValue", 2},
    {25, L"GetVariables", 0},
    {26, L"GetPropertyValue", 3},
    {27, L"SetPropertyValue", 4},
    {28, L"GetProperties", 2},
    {29, L"CreateReport", 1},
    {30, L"DeleteReport", 1},
    {31, L"AddOutputVariable", 2},
    {32, L"EditOutputVariable", 3},
    {33, L"DeleteOutputVariable", 1},
    {34, L"GetOutputVariableValue", 4},
    {35, L"ImportSpiceData", 2},
    {36, L"EditNotes", 1},
    {37, L"ExportNetworkData", 8},
    {38, L"ExportNMFData", 6},
    {39, L"ExportNetlist", 2},
    {40, L"DeleteAllReports", 0},
    {41, L"SetSparamDefinition", 1},
    {42, L"AnalyzeAll", 0},
    {43, L"AnalyzeAllNominalSetups", 0},
    {44, L"ExportReport", 3},
    {45, L"GetReportNames", 0},
    {46, L"SetRunERC", 1},
    {47, L"GetContextVariables", 0},
};

// The members that run with the module's resource state current.
bool UsesResourceState(DISPID id) { return (id >= 1 && id <= 21) || id == 36 || id == 37 || id == 38 || id >= 41; }

// The generic checks of a dispatch call: the member and its argument count.
HRESULT CheckCall(std::span<const ScriptMember> members, DISPID id, const DISPPARAMS* params)
{
    // The id is looked up first, so an unknown member answers DISP_E_MEMBERNOTFOUND whatever its
    // arguments are.
    const ScriptMember* member = FindScriptMember(members, id);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    // Missing params count as no arguments. The match must be exact, so there are no optional
    // arguments, and code that runs after this check may index arguments up to the declared count.
    if ((params ? params->cArgs : 0) != member->argumentCount) return DISP_E_BADPARAMCOUNT;
    return S_OK;
}

HRESULT LookUp(std::span<const ScriptMember> members, const wchar_t* name, DISPID* id)
{
    // On this and the unknown-name answer nothing is written through id, so callers must test the
    // result before using it.
    if (!id) return E_POINTER;
    const ScriptMember* member = FindScriptMember(members, name);
    if (!member) return DISP_E_UNKNOWNNAME;
    *id = member->id;
    return S_OK;
}

// ---- The setup and data-block scripting objects ----

enum class BlockOp { kDelete, kRename, kAdd, kEdit, kListSetups, kListVariations };

// Joins what dispatch needs (id, name, argument count) with what the call does. type matters only
// for kAdd and kEdit, where it is handed to the object's Add or Edit; the other operations carry
// 0.
struct BlockMember {
    ScriptMember member;
    BlockOp op;
    int type;
};

// Each Add and its Edit must carry the same type number: AddHB1Tone and EditHB1Tone both have 9.
// An Add takes the data alone, an Edit the name of the block and then the data, which is why their
// counts are 1 and 2. Members are found by id, not by position, so the order of the rows has no
// effect on dispatch.
const BlockMember kSetupMembers[] = {
    {{1, L"Delete", 1}, BlockOp::kDelete, 0},
    {{2, L"Rename", 2}, BlockOp::kRename, 0},
    {{3, L"AddHB1Tone", 1}, BlockOp::kAdd, 9},
    {{4, L"EditHB1Tone", 2}, BlockOp::kEdit, 9},
    {{5, L"AddHBnTone", 1}, BlockOp::kAdd, 17},
    {{6, L"EditHBnTone", 2}, BlockOp::kEdit, 17},
    {{7, L"AddDCAnalysis", 1}, BlockOp::kAdd, 15},
    {{8, L"EditDCAnalysis", 2}, BlockOp::kEdit, 15},
    {{9, L"AddTransient", 1}, BlockOp::kAdd, 10},
    {{10, L"EditTransient", 2}, BlockOp::kEdit, 10},
    {{11, L"AddLinearNetworkAnalysis", 1}, BlockOp::kAdd, 16},
    {{12, L"EditLinearNetworkAnalysis", 2}, BlockOp::kEdit, 16},
    {{13, L"AddAnalysisOptions", 1}, BlockOp::kAdd, 8},
    {{14, L"EditAnalysisOptions", 2}, BlockOp::kEdit, 8},
    {{15, L"AddTVNoise", 1}, BlockOp::kAdd, 20},
    {{16, L"EditTVNoise", 2}, BlockOp::kEdit, 20},
    {{17, L"AddOscillatorAnalysis", 1}, BlockOp::kAdd, 21},
    {{18, L"EditOscillatorAnalysis", 2}, BlockOp::kEdit, 21},
    {{19, L"GetSetups", 0}, BlockOp::kListSetups, 0},
    {{20, L"AddAlterBlock", 1}, BlockOp::kAdd, 22},
    {{21, L"EditAlterBlock", 2}, BlockOp::kEdit, 22},
    {{22, L"AddOscillatorNtoneAnalysis", 1}, BlockOp::kAdd, 23},
    {{23, L"EditOscillatorNtoneAnalysis", 2}, BlockOp::kEdit, 23},
    {{24, L"AddOscResonantFrequencySearch", 1}, BlockOp::kAdd, 24},
    {{25, L"EditOscResonantFrequencySearch", 2}, BlockOp::kEdit, 24},
    {{26, L"AddPXFSetup", 1}, BlockOp::kAdd, 25},
    {{27, L"EditPXFSetup", 2}, BlockOp::kEdit, 25},
    {{28, L"AddEnvelopeSetup", 1}, BlockOp::kAdd, 26},
    {{29, L"EditEnvelopeSetup", 2}, BlockOp::kEdit, 26},
    {{30, L"GetAvailableVariations", 1}, BlockOp::kListVariations, 0},
};

// Holds no listing operation, so the listing part of InvokeBlockMember is not reached through this
// table. The ids restart at 1: they have meaning only together with the object they were asked
// from.
const BlockMember kDataBlockMembers[] = {
    {{1, L"Delete", 1}, BlockOp::kDelete, 0},
    {{2, L"Rename", 2}, BlockOp::kRename, 0},
    {{3, L"AddTemperatureDataBlock", 1}, BlockOp::kAdd, kTemperatureType},
    {{4, L"EditTemperatureDataBlock", 2}, BlockOp::kEdit, kTemperatureType},
    {{5, L"AddLibRefDataBlock", 1}, BlockOp::kAdd, kLibraryBlockType},
    {{6, L"EditLibRefDataBlock", 2}, BlockOp::kEdit, kLibraryBlockType},
    {{7, L"AddNetlistDataBlock", 1}, BlockOp::kAdd, kIncludeNetlistType},
    {{8, L"EditNetlistDataBlock", 2}, BlockOp::kEdit, kIncludeNetlistType},
    {{9, L"AddSubstrateDataBlock", 1}, BlockOp::kAdd, kSubstrateDefType},
    {{10, L"EditSubstrateDataBlock", 2}, BlockOp::kEdit, kSubstrateDefType},
};

// CheckCall and LookUp take a contiguous span of ScriptMember, which a table of the larger
// BlockMember cannot provide, so the members are copied out. The caller must keep the vector alive
// while a span over it is in use.
std::vector<ScriptMember> MembersOf(std::span<const BlockMember> table)
{
    std::vector<ScriptMember> members;
    for (const BlockMember& m : table) members.push_back(m.member);
    return members;
}

// Answers null for an unknown id. The pointer refers into the static table and therefore stays
// valid after the call.
const BlockMember* FindBlockMember(std::span<const BlockMember> table, DISPID id)
{
    for (const BlockMember& m : table)
        if (m.member.id == id) return &m;
    return nullptr;
}

}  // namespace

// ---- COrvelSimScript ----

HRESULT COrvelSimScript::GetIDsOfNames(const wchar_t* name, DISPID* id) { return LookUp(kScriptMembers, name, id); }

// Runs one member of the design object. Arguments that do not convert give DISP_E_TYPEMISMATCH,
// and since conversion comes before the call in each case, the member then has not started.
HRESULT COrvelSimScript::Invoke(DISPID id, DISPPARAMS* params, CComVariant* result)
{
    if (const HRESULT hr = CheckCall(kScriptMembers, id, params); FAILED(hr)) return hr;
    // Cleared only after the check, so a rejected id or count leaves the caller's result as it
    // was.
    if (result) result->Clear();
    // Ids 22 to 35, 39 and 40 keep the module state that is already current; the others switch to
    // this module's own, in which its resources are found. The macro restores the former state
    // when Invoke returns, so it has to stand in the function's outer scope to cover the whole
    // member call.
    AFX_MODULE_STATE* state = UsesResourceState(id) ? AfxGetStaticModuleState() : AfxGetModuleState();
    AFX_MANAGE_STATE(state);
    const ScriptCall call(params);
    // Four slots are enough for the members with the most text arguments, such as CreateElement.
    // The lambda below fills them from the first argument on and stops at the first one that is
    // not text.
    AString t[4];
    LONG n = 0;
    auto texts = [&](UINT count) {
        for (UINT i = 0; i < count; ++i)
            if (!call.Text(i, t[i])) return false;
        return true;
    };
    // The cases dereference call.Argument(i) without a test and rely on the count check above:
    // each index used is below the argument count in the member's table row. A new member needs
    // both a row in kScriptMembers and a case here.
    switch (id) {
        case 1: return GetName(result);
        case 2: return texts(1) ? GetModule(t[0], result) : DISP_E_TYPEMISMATCH;
        case 3: return texts(1) ? SetActiveEditor(t[0], result) : DISP_E_TYPEMISMATCH;
        case 4: return texts(1) ? DeleteSource(t[0]) : DISP_E_TYPEMISMATCH;
        case 5: return texts(1) ? DeletePort(t[0]) : DISP_E_TYPEMISMATCH;
        case 6: return texts(2) ? RenameSource(t[0], t[1]) : DISP_E_TYPEMISMATCH;
        // Only the name is converted; the second argument goes on as the variant it came in, so
        // its form is left to EditPort. EditSource below works the same way.
        case 7: return texts(1) ? EditPort(t[0], *call.Argument(1)) : DISP_E_TYPEMISMATCH;
        // The number itself is passed on here, whereas ImportData, SetSparamDefinition and
        // SetRunERC reduce theirs to zero or non-zero.
        case 8: return call.Long(0, n) ? SetBiasPointDisplay(n) : DISP_E_TYPEMISMATCH;
        // Ids 9 and 43 are two names for the same call. Id 42 runs the same method with false.
        case 9:
        case 43: return AnalyzeAll(true);
        case 10: return texts(1) ? Analyze(t[0]) : DISP_E_TYPEMISMATCH;
        case 11: return texts(1) ? EditSource(t[0], *call.Argument(1)) : DISP_E_TYPEMISMATCH;
        case 12: return texts(4) ? CreateElement(t[0], t[1], t[2], t[3], result) : DISP_E_TYPEMISMATCH;
        case 13: return texts(1) ? ActivateDesign(t[0]) : DISP_E_TYPEMISMATCH;
        case 14: return texts(2) ? RenameDesign(t[0], t[1]) : DISP_E_TYPEMISMATCH;
        case 15: return Undo();
        case 16: return Redo();
        // The first argument stays a variant, so texts() does not fit: the text is argument 1 but
        // lands in t[0]. The third argument is a flag, and any non-zero number means true.
        case 17:
            return call.Text(1, t[0]) && call.Long(2, n) ? ImportData(*call.Argument(0), t[0], n != 0)
                                                         : DISP_E_TYPEMISMATCH;
        case 18: return texts(2) ? RenameImportData(t[0], t[1]) : DISP_E_TYPEMISMATCH;
        case 19: return texts(1) ? RemoveImportData(t[0]) : DISP_E_TYPEMISMATCH;
        // Slots and arguments do not line up: arguments 0, 2 and 3 fill t[0], t[1] and t[2],
        // argument 1 is the flag and argument 4 is passed on as a variant.
        case 20:
            // The last argument is not used.
            return call.Text(0, t[0]) && call.Long(1, n) && call.Text(2, t[1]) && call.Text(3, t[2])
                       ? EditImportData(t[0], n != 0, t[1], t[2], *call.Argument(4))
                       : DISP_E_TYPEMISMATCH;
        case 21: return texts(2) ? RenamePort(t[0], t[1]) : DISP_E_TYPEMISMATCH;
        case 22: return ChangeProperty(*call.Argument(0));
        case 23: return texts(1) ? GetVariableValue(t[0], result) : DISP_E_TYPEMISMATCH;
        case 24: return texts(2) ? SetVariableValue(t[0], t[1]) : DISP_E_TYPEMISMATCH;
        case 25: return GetVariables(result);
        case 26: return texts(3) ? GetPropertyValue(t[0], t[1], t[2], result) : DISP_E_TYPEMISMATCH;
        case 27: return texts(4) ? SetPropertyValue(t[0], t[1], t[2], t[3]) : DISP_E_TYPEMISMATCH;
        case 28: return texts(2) ? GetProperties(t[0], t[1], result) : DISP_E_TYPEMISMATCH;
        case 29: return CreateReport(*call.Argument(0));
        case 30: return texts(1) ? DeleteReport(t[0]) : DISP_E_TYPEMISMATCH;
        case 31: return texts(2) ? AddOutputVariable(t[0], t[1]) : DISP_E_TYPEMISMATCH;
        case 32: return texts(3) ? EditOutputVariable(t[0], t[1], t[2]) : DISP_E_TYPEMISMATCH;
        case 33: return texts(1) ? DeleteOutputVariable(t[0]) : DISP_E_TYPEMISMATCH;
        case 34: return texts(4) ? GetOutputVariableValue(t[0], t[1], t[2], t[3], result) : DISP_E_TYPEMISMATCH;
        case 35: return texts(2) ? ImportSpiceData(t[0], t[1]) : DISP_E_TYPEMISMATCH;
        case 36: return texts(1) ? EditNotes(t[0]) : DISP_E_TYPEMISMATCH;
        case 37: {
            // The arguments go on unchanged (see ComNetworkDataFunctions).
            LONG renormalize = 0;
            double impedance = 0;
            // Text arguments 0, 3 and 7 land in t[0], t[1] and t[2], while 1 and 4 stay variants.
            // The && chain converts from left to right and stops at the first failure, so the
            // export starts only when all six conversions have succeeded.
            return texts(1) && call.Long(2, n) && call.Text(3, t[1]) && call.Long(5, renormalize) &&
                           call.Double(6, impedance) && call.Text(7, t[2])
                       ? ComNetworkDataFunctions::ExportNetworkData(Instance(), t[0], *call.Argument(1), n, t[1],
                                                                    *call.Argument(4), renormalize, impedance, t[2])
                       : DISP_E_TYPEMISMATCH;
        }
        // Here the variants are arguments 0 and 2, so the texts 1 and 3 go to t[0] and t[1].
        // Unlike in the case above, the number n is passed after the texts.
        case 38: {
            double impedance = 0;
            return call.Text(1, t[0]) && call.Text(3, t[1]) && call.Long(4, n) && call.Double(5, impedance)
                       ? ComNetworkDataFunctions::ExportNMFData(Instance(), *call.Argument(0), t[0], *call.Argument(2),
                                                                t[1], n, impedance)
                       : DISP_E_TYPEMISMATCH;
        }
        case 39: return texts(2) ? ExportNetlist(t[0], t[1]) : DISP_E_TYPEMISMATCH;
        case 40: return DeleteAllReports();
        case 41: return call.Long(0, n) ? SetSparamDefinition(n != 0) : DISP_E_TYPEMISMATCH;
        case 42: return AnalyzeAll(false);
        case 44: return texts(3) ? ExportReport(t[0], t[1], t[2], result) : DISP_E_TYPEMISMATCH;
        case 45: return GetReportNames(result);
        case 46: return call.Long(0, n) ? SetRunERC(n != 0) : DISP_E_TYPEMISMATCH;
        case 47: return GetContextVariables(result);
        // The table and the cases both cover 1 to 47, so CheckCall has already turned away any id
        // that would end here. A row added without its case would be answered this way.
        default: return DISP_E_MEMBERNOTFOUND;
    }
}

// ---- the block operations both block scripting objects serve ----

namespace {

// Runs one row of a block table on either object. Object needs Delete, Rename, Add and Edit; the
// listing methods are optional and tested at compile time. For id 4 of the setup table the row
// gives kEdit and 9, so the call becomes object.Edit(9, name, data).
template <class Object>
HRESULT InvokeBlockMember(Object& object, std::span<const BlockMember> table, DISPID id, DISPPARAMS* params,
                          CComVariant* result)
{
    const std::vector<ScriptMember> members = MembersOf(table);
    if (const HRESULT hr = CheckCall(members, id, params); FAILED(hr)) return hr;
    if (result) result->Clear();
    // Not null here, because CheckCall has just found the same id in a copy of this table.
    const BlockMember* m = FindBlockMember(table, id);
    // Listing the setups is the one operation that keeps the current module state; all others run
    // with this module's own.
    const bool resourceState = m->op != BlockOp::kListSetups;
    AFX_MANAGE_STATE(resourceState ? AfxGetStaticModuleState() : AfxGetModuleState());
    const ScriptCall call(params);
    AString first, second;
    switch (m->op) {
        case BlockOp::kDelete: return call.Text(0, first) ? object.Delete(first) : DISP_E_TYPEMISMATCH;
        case BlockOp::kRename:
            return call.Text(0, first) && call.Text(1, second) ? object.Rename(first, second) : DISP_E_TYPEMISMATCH;
        // The data is handed over unconverted, so a value of the wrong kind is not answered with
        // DISP_E_TYPEMISMATCH at this level.
        case BlockOp::kAdd: return object.Add(m->type, *call.Argument(0));
        case BlockOp::kEdit:
            return call.Text(0, first) ? object.Edit(m->type, first, *call.Argument(1)) : DISP_E_TYPEMISMATCH;
        // The listing operations leave the switch, because naming their methods inside it would
        // not compile for an object that lacks them.
        case BlockOp::kListSetups:
        case BlockOp::kListVariations: break;
    }
    // For an object without GetSetups this block is discarded at compile time and the call falls
    // through to the last return. The test names GetSetups alone, so an object that has it must
    // offer GetAvailableVariations too.
    if constexpr (requires { object.GetSetups(result); }) {
        if (m->op == BlockOp::kListSetups) return object.GetSetups(result);
        // Only kListVariations can get here, since every other operation has returned by now.
        return call.Text(0, first) ? object.GetAvailableVariations(first, result) : DISP_E_TYPEMISMATCH;
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT LookUpBlockMember(std::span<const BlockMember> table, const wchar_t* name, DISPID* id)
{
    // Held in a local so that the span LookUp receives stays valid during the search.
    const std::vector<ScriptMember> members = MembersOf(table);
    return LookUp(members, name, id);
}

}  // namespace

// ---- COrvelSimDataBlockScript ----

HRESULT COrvelSimDataBlockScript::GetIDsOfNames(const wchar_t* name, DISPID* id)
{
    return LookUpBlockMember(kDataBlockMembers, name, id);
}

HRESULT COrvelSimDataBlockScript::Invoke(DISPID id, DISPPARAMS* params, CComVariant* result)
{
    return InvokeBlockMember(*this, kDataBlockMembers, id, params, result);
}

// Allows one temperature block per design. An existing one is recognised by its class, not by a
// type number, and ends the call with kCmdAlreadyExists before the base class creates anything.
// Other types, and a call with no block manager, go straight to the base class.
HRESULT COrvelSimDataBlockScript::Add(int type, const CComVariant& args)
{
    if (type == kTemperatureType && GetDataBlockMgr())
        for (CDataBlock* block : GetDataBlockMgr()->GetDataBlocks())
            if (dynamic_cast<CTemperatureData*>(block))
                return ComReturn(GetDesktop(), kCmdAlreadyExists, L"Temperature data already exists");
    return CSDataBlockScript::Add(type, args);
}

// ---- COrvelSimSetupScript ----

HRESULT COrvelSimSetupScript::GetIDsOfNames(const wchar_t* name, DISPID* id)
{
    return LookUpBlockMember(kSetupMembers, name, id);
}

// The setup object has both listing methods, so every operation of its table can be carried out.
HRESULT COrvelSimSetupScript::Invoke(DISPID id, DISPPARAMS* params, CComVariant* result)
{
    return InvokeBlockMember(*this, kSetupMembers, id, params, result);
}

// Like the three methods after it, only builds the command that fits setups and does not run it.
// The object comes from new and is not kept here, so the caller takes it over.
BrevixCommand* COrvelSimSetupScript::MakeAddCommand(CDataBlock* block)
{
    return new COrvelAddSimSetupCmd(Instance(), block, GetDataBlockMgr());
}

// The order matters, as both blocks have the same type: first the block being edited, and after
// the manager the one that replaces it.
BrevixCommand* COrvelSimSetupScript::MakeEditCommand(CDataBlock* block, CDataBlock* replacement)
{
    return new COrvelEditSimSetupCmd(Instance(), block, GetDataBlockMgr(), replacement);
}

BrevixCommand* COrvelSimSetupScript::MakeRemoveCommand(CDataBlock* block)
{
    return new COrvelRemoveSimSetupCmd(Instance(), block, GetDataBlockMgr());
}

BrevixCommand* COrvelSimSetupScript::MakeRenameCommand(CDataBlock* block, const AString& newName)
{
    return new COrvelRenameSimSetupCmd(Instance(), block, GetDataBlockMgr(), newName);
}

HRESULT COrvelSimSetupScript::GetSetups(CComVariant* result)
{
    // The list is the whole purpose of the call, so a missing result is an error here, whereas
    // GetAvailableVariations accepts one.
    if (!result) return E_INVALIDARG;
    std::vector<AString> names;
    // Without a manager the list stays empty and the call still succeeds. Blocks of other classes
    // are passed over, and so are setups whose id is invalid.
    if (CCSDataBlockMgr* setups = GetDataBlockMgr())
        for (CDataBlock* block : setups->GetDataBlocks())
            if (auto* setup = dynamic_cast<COrvelSimSetup*>(block); setup && setup->GetSimSetupID() != id::invalidID)
                names.push_back(setup->GetName());
    *result = TextArrayVariant(names);
    return ComReturn(GetDesktop(), kCmdSuccess);
}

// Walks from the block manager to the design, its solution manager, the named setup and that
// setup's default solution. Each step passes a null on to the next.
HRESULT COrvelSimSetupScript::GetAvailableVariations(const AString& setupName, CComVariant* result)
{
    CCSCircuit* design = GetDataBlockMgr() ? GetDataBlockMgr()->GetDesign() : nullptr;
    BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr;
    ISimulationSetup* setup = solutions ? solutions->GetISimulationSetup(setupName, false, false) : nullptr;
    ISolution* solution = setup ? setup->GetDefaultISolution() : nullptr;
    // One test covers the whole chain, so a missing design and an unknown setup name both give
    // kCmdNotFound. The result then stays empty, because it was cleared before the call.
    if (!solution) return ComReturn(GetDesktop(), kCmdNotFound);
    std::list<AString> keys;
    // The variations are asked for under the solution's own version id, so both arguments must
    // come from the same solution object.
    solution->GetAvailableVariations(keys, solution->GetVersionID());
    // The keys arrive in a list and are copied, in the same order, into the vector from which the
    // array is made. A null result drops them and the call still reports success.
    if (result) *result = TextArrayVariant(std::vector<AString>(keys.begin(), keys.end()));
    return ComReturn(GetDesktop(), kCmdSuccess);
}
