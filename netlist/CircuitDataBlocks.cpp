#include "netlist/CircuitDataBlocks.h"

#include "module/CSCircuit.h"
#include "module/namedvalue/NamedValue.h"
#include "netlist/BasicProductNetlist.h"
#include "netlist/IProductNetlist.h"
#include "netlist/NetlistText.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueKind.h"

namespace {

// Writes the block's own named block: in scripting mode named by the item name.
io::CBlock& Named(io::CBlock& inner, const CDataBlock& block, const wchar_t* storedName)
{
    inner.SetName(block.IsInScripting() ? block.GetItemName() : AString(storedName));
    inner << MakeNamedAStringValue(AString(L"name"), block.GetName()).NamedValue();
    return inner;
}

bool ReadName(const io::CBlock& block, CDataBlock& target)
{
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"name"), name));
    if (block.Found()) target.SetName(name);
    return block.Found();
}

// The folders an include file name is resolved against.
struct IncludeFolders {
    AString personal, user, system, project;
};
IncludeFolders FoldersOf(CCSCircuit* design)
{
    IDesignMgr* mgr = design ? design->GetIDesignMgr() : nullptr;
    if (!mgr) return {};
    const DesignFolders folders = mgr->GetFolders();
    return {folders.personal, folders.user, folders.system, folders.project};
}

}  // namespace

// Temperature -------------------------------------------------------------------------

CTemperatureData::CTemperatureData(CCSCircuit* owner, bool) : CDataBlock(owner)
{
    SetType(34408);
    SetIconId(629);
}

MUndoableObject* CTemperatureData::Clone()
{
    auto* copy = new CTemperatureData(GetOwnerDesign(), true);
    copy->SetName(GetName());
    copy->m_mode = m_mode;
    copy->m_value = m_value;
    copy->m_step = m_step;
    copy->m_stop = m_stop;
    return copy;
}

void CTemperatureData::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CTemperatureData*>(source);
    if (!other || other == this) return;
    SetName(other->GetName());
    m_mode = other->m_mode;
    m_value = other->m_value;
    m_step = other->m_step;
    m_stop = other->m_stop;
}

void CTemperatureData::GetNetlistText(AString& text)
{
    Value value(Units::kNoUnit);
    value.SetValueText(m_value, 90);
    text = AString(L"\n.temp ");
    text += Units::FloatToText(value.GetValue(), 80);
    text += AString(L"\n");
}

AString CTemperatureData::GetValueError() const
{
    // Read as the netlist reads it: a bare number is in kelvin.
    Value value(Units::kNoUnit);
    ValueKindFault fault = ReadValueOfKind(m_value, Units::kTemperature, Units::kNoUnit, &value);
    // Only numbers are a temperature, as in the edit dialog.
    if (fault == ValueKindFault::kNone && value.IsExpression()) fault = ValueKindFault::kUnreadable;
    if (fault != ValueKindFault::kNone)
        return ValueKindFaultText(fault, m_value, Units::kTemperature, AString(L"temperature"));
    if (Units::ConvertFromSI(value.GetValue(), Units::kKelvin) < 0)
        return AString(L"ERROR: Temperature is less than absolute zero");
    return AString();
}

io::ReadError CTemperatureData::ReadFromBlock(const io::CBlock& block)
{
    ReadName(block, *this);
    const io::CBlock_func* func = block.FindFunc(AString(L"temperaturedata"));
    if (!func) return -1;  // the caller reports the block unreadable
    io::CBlock_func::const_iterator it = func->begin();
    int mode = 0;
    if (!io::QueryUnamedValues(it, mode)) return -1;
    AString value;
    if (!io::QueryUnamedValues(it, value)) return -1;
    // The step and stop texts the dialog took follow, when the block holds any.
    AString step, stop;
    if (io::QueryUnamedValues(it, step)) io::QueryUnamedValues(it, stop);
    m_mode = mode;
    m_value = value;
    m_step = step;
    m_stop = stop;
    return 0;
}

bool CTemperatureData::Write(io::CBlock& block)
{
    io::CBlock inner;
    Named(inner, *this, L"temperatureblock");
    io::CBlock_func func(AString(L"temperaturedata"));
    func << io::CBlock_value(m_mode) << io::CBlock_value(m_value);
    // The step and stop texts as typed, only when there are any: a block without them is
    // written as it always was.
    if (!m_step.IsEmpty() || !m_stop.IsEmpty()) func << io::CBlock_value(m_step) << io::CBlock_value(m_stop);
    inner << func;
    block << inner;
    return !(block.Error() && inner.Error());
}

// Include netlist ---------------------------------------------------------------------

CIncludeNetlist::CIncludeNetlist(CCSCircuit* owner, bool) : CDataBlock(owner)
{
    SetType(34422);
    SetIconId(626);
}

MUndoableObject* CIncludeNetlist::Clone()
{
    auto* copy = new CIncludeNetlist(GetOwnerDesign(), true);
    copy->SetName(GetName());
    copy->m_fileName = m_fileName;
    copy->m_location = m_location;
    copy->SetFilePath(m_path);
    return copy;
}

void CIncludeNetlist::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CIncludeNetlist*>(source);
    if (!other || other == this) return;
    SetName(other->GetName());
    m_fileName = other->m_fileName;
    m_location = other->m_location;
    SetFilePath(other->m_path);
}

void CIncludeNetlist::SetFilePath(const AString& path)
{
    m_path = path;
    m_path.Replace(L'/', L'\\');
}

AString CIncludeNetlist::ResolvePath(const AString& fileName, int location, const AString& personalLib,
                                     const AString& userLib, const AString& systemLib, const AString& projectFolder)
{
    AString path = CFileSelect::ResolvePath(location, fileName, DesignFolders{personalLib, userLib, systemLib, projectFolder});
    path.Replace(L'/', L'\\');
    return path;
}

void CIncludeNetlist::ResolvePath()
{
    const IncludeFolders folders = FoldersOf(GetOwnerDesign());
    SetFilePath(ResolvePath(m_fileName, m_location, folders.personal, folders.user, folders.system, folders.project));
}

void CIncludeNetlist::GetNetlistTexts(std::vector<NetlistText>& texts) const
{
    texts.push_back({L"file name", m_fileName, true, m_location});
}

void CIncludeNetlist::GetNetlistText(AString& text)
{
    // The engine runs on this system: it opens the path in this system's form.
    // A double quote inside the name is refused (GetNetlistTexts); a pair around it is how a
    // name with blanks is given, and the statement's own pair stands in for it.
    // The name is resolved against the folders as they are now (set, maybe, after the block
    // was read).
    // One whose folder is not known is written as it stands, and told.
    AString path;
    if (m_fileName.IsEmpty()) {
        path = AString(LongFileName(m_path).NativePath());
    } else {
        CCSCircuit* design = GetOwnerDesign();
        IDesktop* desktop = design ? design->GetDesktop() : nullptr;
        path = EngineFilePath(m_fileName, m_location, design ? design->GetIDesignMgr() : nullptr,
                              desktop ? desktop->GetMessageHandler() : GetNetlistMessageHandler(nullptr),
                              L"Include reference '" + ShownText(GetName()) + L"'");
    }
    path.Remove(L'"');
    text += AString(L"\n.inc ");
    text += NetlistQuotedText(path);
    text += AString(L"\n");
}

io::ReadError CIncludeNetlist::ReadFromBlock(const io::CBlock& block)
{
    ReadName(block, *this);
    AString fileName = m_fileName;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"filename"), fileName));
    if (block.Found()) m_fileName = fileName;
    int location = m_location;
    ReadNamedInt(block, MakeNamedIntTarget(AString(L"filelocation"), location));
    if (block.Found()) m_location = location;
    ResolvePath();
    return 0;
}

bool CIncludeNetlist::Write(io::CBlock& block)
{
    io::CBlock inner;
    Named(inner, *this, L"includeblock");
    inner << MakeNamedAStringValue(AString(L"filename"), m_fileName).NamedValue();
    inner << MakeNamedIntValue(AString(L"filelocation"), m_location).NamedValue();
    block << inner;
    return !(block.Error() && inner.Error());
}
