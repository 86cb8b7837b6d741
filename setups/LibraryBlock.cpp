/*
 * Keeps a reference to a model or library file, stores it in blocks and turns it into one netlist
 * statement. The file name and location are the lasting data; the full path is derived from them
 * and the design's folders, so reading a block resolves it again and writing leaves it out. For
 * the netlist, a non-empty file name is resolved afresh through the owner design, and the kept
 * path serves only when the name is empty.
 */
#include "setups/LibraryBlock.h"

#include "module/CSCircuit.h"
#include "module/namedvalue/NamedValue.h"
#include "netlist/BasicProductNetlist.h"
#include "netlist/IProductNetlist.h"
#include "netlist/NetlistText.h"
#include "platform/host/core/FileUtilities.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/ui/FileSelect.h"

namespace {

const wchar_t* const kStoredName = L"libblock";

// Text written between double quotes: a double quote inside would end the quoted text.
AString Unquoted(const AString& text)
{
    // Quotes are dropped from what NetlistSafeText returns; the caller adds the enclosing pair
    // itself.
    AString out;
    for (wchar_t c : NetlistSafeText(text))
        if (c != L'"') out += c;
    return out;
}

}  // namespace

CLibraryBlock::CLibraryBlock(CCSCircuit* owner, bool) : CDataBlock(owner)
{
    SetType(kLibraryBlockType);
    SetIconId(kIconId);
}

MUndoableObject* CLibraryBlock::Clone()
{
    auto* copy = new CLibraryBlock(GetOwnerDesign(), true);
    copy->Assign(this);
    return copy;
}

void CLibraryBlock::Assign(MUndoableObject* source)
{
    auto* other = dynamic_cast<CLibraryBlock*>(source);
    // Null, an object of another type or the block itself leaves everything as it was.
    if (!other || other == this) return;
    CDataBlock::SetName(other->GetName());
    m_fileName = other->m_fileName;
    m_location = other->m_location;
    SetFilePath(other->m_path);
    m_section = other->m_section;
}

void CLibraryBlock::SetFilePath(const AString& path)
{
    m_path = path;
    CFileUtilities::SetToBackSlashes(m_path);
}

AString CLibraryBlock::ResolvePath(int location, const AString& fileName, const Folders& folders)
{
    return CFileSelect::ResolvePath(location, fileName, folders);
}

CLibraryBlock::Folders CLibraryBlock::GetFolders() const
{
    CCSCircuit* design = GetOwnerDesign();
    // A block without a design, or a design without a manager, ends in empty folders instead of a
    // null access.
    IDesignMgr* mgr = design ? design->GetIDesignMgr() : nullptr;
    return mgr ? mgr->GetFolders() : Folders{};
}

void CLibraryBlock::GetNetlistTexts(std::vector<NetlistText>& texts) const
{
    texts.push_back({L"file name", m_fileName, true, m_location});
    texts.push_back({L"section", m_section});
}

void CLibraryBlock::GetNetlistText(AString& text)
{
    const AString section = NetlistSafeText(m_section);
    // The test uses the cleaned section, the same text that is written below, so the statement
    // word and the presence of a section agree.
    text += section.empty() ? AString(L"\n.inc \"") : AString(L"\n.lib \"");
    // The engine runs on this system: it opens the path in this system's form. The name is
    // resolved against the folders as they are now (set, maybe, after the block was read);
    // one whose folder is not known is written as it stands, and told.
    if (m_fileName.empty()) {
        text += Unquoted(AString(LongFileName(m_path).NativePath()));
    } else {
        CCSCircuit* design = GetOwnerDesign();
        IDesktop* desktop = design ? design->GetDesktop() : nullptr;
        text += EngineFilePath(m_fileName, m_location, design ? design->GetIDesignMgr() : nullptr,
                               desktop ? desktop->GetMessageHandler() : GetNetlistMessageHandler(nullptr),
                               L"Library reference '" + ShownText(GetName()) + L"'");
    }
    text += L'"';
    if (!section.empty()) {
        // A section with a blank needs quotes to stay one word: tt is written as it is, fast
        // corner becomes "fast corner". One that already starts with a quote is not wrapped again.
        if (section.Find(L' ') < 0 || section.front() == L'"')
            text += AString(L" ") + section;
        else
            text += AString(L" \"") + Unquoted(section) + AString(L"\"");
    }
    text += L'\n';
}

io::ReadError CLibraryBlock::ReadFromBlock(const io::CBlock& block)
{
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"name"), name));
    if (block.Found()) SetName(name);
    // The value starts from the current member and is taken over only when the block has the item,
    // so a missing item keeps the old setting. Location and section work alike.
    AString fileName = m_fileName;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"filename"), fileName));
    if (block.Found()) m_fileName = fileName;
    int location = m_location;
    ReadNamedInt(block, MakeNamedIntTarget(AString(L"filelocation"), location));
    if (block.Found()) m_location = location;
    // Must come after the file name and location are read, since it combines both.
    SetFilePath(ResolvePath(m_location, m_fileName, GetFolders()));
    AString section = m_section;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(L"section"), section));
    if (block.Found()) m_section = section;
    return io::kReadOK;
}

bool CLibraryBlock::Write(io::CBlock& block)
{
    // The values are gathered in an item of their own, which joins the caller's block once it is
    // filled.
    io::CBlock inner(IsInScripting() ? GetItemName() : AString(kStoredName));
    inner << MakeNamedAStringValue(AString(L"name"), GetName()).NamedValue();
    inner << MakeNamedAStringValue(AString(L"filename"), m_fileName).NamedValue();
    inner << MakeNamedIntValue(AString(L"filelocation"), m_location).NamedValue();
    inner << MakeNamedAStringValue(AString(L"section"), m_section).NamedValue();
    block << inner;
    return !(block.Error() && inner.Error());
}
