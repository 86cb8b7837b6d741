/*
 * Holds noise data as text lines, stores them as the arguments of one function item and writes
 * them as the rows of a ".noisesource" statement. The base class handles the lines and the two
 * type fields, while the derived class adds the name, the netlist text, the value check and the
 * renaming of references. Lines are kept as read; they are taken apart only to infer the source
 * type and to check values.
 */
#include "netlist/NoiseBlocks.h"

#include "module/CSCircuit.h"
#include "module/namedvalue/NamedValue.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/NetlistText.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/values/Units.h"

namespace {
const wchar_t* const kRowsItem = L"noisedata";
}

CNoiseBlock::CNoiseBlock(CCSCircuit* design, bool) : CDataBlock(design)
{
    SetIconId(679);
}

CNoiseBlock::~CNoiseBlock() = default;

bool CNoiseBlock::WriteRows(io::CBlock& block) const
{
    io::CBlock_func func{AString(kRowsItem)};
    for (const AString& line : m_lines) func << io::CBlock_value(line);
    block << func;
    return !block.Error();
}

// Without the function item the read fails and the lines and types stay as they were.
io::ReadError CNoiseBlock::ReadFromBlock(const io::CBlock& block)
{
    const io::CBlock_func* func = block.FindFunc(AString(kRowsItem));
    if (!func) {
        BRV_ASSERT_TEXT("noiseblock", false, "0");
        return -1;
    }
    // The lines read replace the list: reading a block again gives each line once.
    std::vector<AString> lines;
    for (io::CBlock_func::const_iterator it = func->begin(); !it.AtEnd();) {
        AString line;
        if (io::QueryUnamedValues(it, line)) lines.push_back(line);
    }
    m_lines = std::move(lines);
    // The type is not part of the stored item, so it is worked out from the keywords, with 2 for
    // lines that show none. Both fields get the same value, as the lines just read are also the
    // last saved state.
    m_sourceType = m_savedType = InferSourceType(m_lines, 2);
    return 0;
}

// RFLO or NCOR settles the answer at once, while PN and RFUP are only remembered, since a later
// line may still show 2. PN wins over RFUP whatever their order: "RFUP=..." followed by "PN=..."
// gives 0, and a further "NCOR=..." would give 2. Lines without "=" have no keyword and do not
// count.
int CNoiseBlock::InferSourceType(const std::vector<AString>& lines, int fallback)
{
    bool pn = false, up = false;
    for (const AString& line : lines) {
        const size_t eq = line.find(L'=');
        if (eq == AString::npos) continue;
        const AString keyword = AString(line.substr(0, eq)).Trimmed();
        if (keyword.EqualsNoCase(AString(L"RFLO")) || keyword.EqualsNoCase(AString(L"NCOR"))) return 2;
        pn = pn || keyword.EqualsNoCase(AString(L"PN"));
        up = up || keyword.EqualsNoCase(AString(L"RFUP"));
    }
    return pn ? 0 : up ? 1 : fallback;
}

// Leaves out the name, which Clone and Assign set themselves before calling this.
void CNoiseBlock::AssignNoise(const CNoiseBlock& other)
{
    m_sourceType = other.m_sourceType;
    m_savedType = other.m_savedType;
    m_lines = other.m_lines;
}

CNoiseSourceBlock::CNoiseSourceBlock(CCSCircuit* design, bool stream) : CNoiseBlock(design, stream)
{
    SetType(kType);
}

CNoiseSourceBlock::~CNoiseSourceBlock() = default;

MUndoableObject* CNoiseSourceBlock::Clone()
{
    auto* copy = new CNoiseSourceBlock(GetOwnerDesign(), true);
    copy->SetName(GetName());
    copy->AssignNoise(*this);
    return copy;
}

void CNoiseSourceBlock::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CNoiseSourceBlock*>(source);
    if (!other || other == this) return;
    SetName(other->GetName());
    AssignNoise(*other);
}

AString CNoiseSourceBlock::GetValueError() const
{
    // Each line is split into a keyword and its values; a free row has no "=", so its keyword
    // stays empty and the whole line is read as values.
    for (const AString& line : GetDataLines()) {
        AString keyword;
        AString values = line;
        if (const size_t equals = line.find(L'='); equals != AString::npos) {
            keyword = AString(line.substr(0, equals)).Trimmed();
            values = AString(line.substr(equals + 1));
        }
        bool first = true;
        for (const AString& token : values.Split(AString(L" "))) {
            // Trailing or doubled blanks produce empty tokens. They are skipped before the
            // first-column flag is cleared, so a leading blank does not shift the offset column.
            if (token.Trimmed().IsEmpty()) continue;
            // Every value of an FDEV line is an offset, but only the first of a free row: in "1kHz
            // -100" the 1kHz is read as a frequency and -100 as a number of any kind.
            const bool offset = keyword.EqualsNoCase(AString(L"FDEV")) || (keyword.IsEmpty() && first);
            first = false;
            const int unitType = offset ? Units::kFrequency : Units::kAnyUnit;
            const ValueKindFault fault = ReadDesignValue(token, unitType, Units::kNoUnit);
            if (fault != ValueKindFault::kNone)
                return AString(L"Noise source '") + ShownText(GetName()) + L"': the " + (offset ? L"offset " : L"value ") +
                       ValueKindFaultText(fault, token, unitType, AString());
        }
    }
    return AString();
}

void CNoiseSourceBlock::GetNetlistTexts(std::vector<NetlistText>& texts) const
{
    texts.push_back({L"name", GetName()});
    for (const AString& row : GetDataLines()) texts.push_back({L"row", row});
}

void CNoiseSourceBlock::GetNetlistText(AString& text)
{
    text += AString(L"\n.noisesource ");
    text += NetlistBlockName(GetName());
    text += AString(L" (\n");
    for (const AString& line : GetDataLines()) {
        // The "+" continues the statement, so each data line stays a row of its own within it.
        text += AString(L"+\t");
        text += NetlistSafeText(line);
        text += AString(L"\n");
    }
    text += AString(L")\n");
}

io::ReadError CNoiseSourceBlock::ReadFromBlock(const io::CBlock& block)
{
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"name"), name));
    if (block.Found()) SetName(name);
    // The name is handled here and the rows by the base class, whose result is the result of the
    // whole read.
    return CNoiseBlock::ReadFromBlock(block);
}

void CNoiseSourceBlock::SetNameUndoable(const AString& name, BrevixCommand* command)
{
    // Kept from before the rename, since sources refer to the block by this name until the call
    // below updates them under the same command.
    const AString oldName = GetName();
    CDataBlock::SetNameUndoable(name, command);
    CCSSourceMgr* sources = GetOwnerDesign() ? GetOwnerDesign()->GetSourceMgr() : nullptr;
    if (sources && oldName != name)
        sources->RenameBlockReferences(CCSSourceMgr::BlockReference::kNoise, oldName, name, command);
}

bool CNoiseSourceBlock::Write(io::CBlock& block)
{
    io::CBlock inner;
    inner.SetName(IsInScripting() ? GetItemName() : AString(L"noisesourceblock"));
    inner << MakeNamedAStringValue(AString(L"Name"), GetName()).NamedValue();
    // Adds the rows behind the name inside the inner block, where ReadFromBlock looks for both.
    WriteRows(inner);
    block << inner;
    return !(block.Error() && inner.Error());
}
