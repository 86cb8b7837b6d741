/*
 * Supplies the neutral netlist dialect and the text helpers for writing names, paths and values
 * into a netlist. The shared line builders call virtual methods for keyword, name and value, so a
 * dialect that overrides one of these changes the lines without new line code. File names pass
 * through EngineFilePath, which cleans them and leaves the reason for a refusal in a slot kept per
 * thread. GetHeader also refills the fold set, so it has to run before GetFoldSet is read.
 */
#include "netlist/BasicProductNetlist.h"

#include "module/DataBlock.h"
#include "module/OrvelSimFactory.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Variable.h"

namespace {

AString SetToBackSlashes(const AString& path)
{
    AString s(path);
    s.Replace(L'/', L'\\');
    return s;
}

}  // namespace

// The result points into text's own buffer, so text must outlive it and stay unchanged. Null means
// that no character of set occurs.
const wchar_t* FindFirstOf(const AString& text, const AString& set)
{
    const size_t at = text.find_first_of(set);
    return at == AString::npos ? nullptr : text.c_str() + at;
}

bool HasNoneOf(const AString& text, const AString& set)
{
    // The sets are a few characters: a plain loop beats a search of the set per character.
    for (wchar_t c : text)
        for (wchar_t s : set)
            if (c == s) return false;
    return true;
}

// Replacement comes first and the blank test sees its result: with : replaced by _, a:b c becomes
// a_b c and is then put in quotes. A text that already holds a quote is not wrapped.
AString ReplaceChars(const AString& text, const AString& set, wchar_t replacement, bool quoteIfBlank)
{
    AString out(text);
    for (wchar_t& c : out)
        if (set.find(c) != AString::npos) c = replacement;
    if (quoteIfBlank && out.find(L' ') != AString::npos && out.find(L'"') == AString::npos)
        return L"\"" + out + L"\"";
    return out;
}

// C:/a/b turns into C:\\a\\b. Empty tokens are kept because a leading or doubled separator would
// otherwise vanish: \\srv\x splits into two empty pieces, srv and x, and joins to \\\\srv\\x.
AString DoubleBackslashes(const AString& path)
{
    std::vector<AString> pieces;
    SetToBackSlashes(path).TokenizeString(L"\\", pieces, AString::kKeepEmptyTokens);
    return AString::Join(pieces, L"\\\\");
}

namespace {
// The one rule for control characters; a tab is blank space in a netlist line and stays.
bool IsControl(wchar_t c) { return c != L'\t' && IsControlCharacter(c); }
}  // namespace

bool HasControlChars(const AString& text)
{
    for (wchar_t c : text)
        if (IsControl(c)) return true;
    return false;
}

bool IsWritableNetlistName(const AString& name)
{
    return !HasControlCharacter(name);
}

const wchar_t* NetlistNameFaultText() { return L"it holds a line break or another control character"; }

AString ReplaceControlChars(const AString& text)
{
    AString out(text);
    for (wchar_t& c : out)
        if (IsControl(c)) c = L'_';
    return out;
}

namespace {
thread_local AString netlistRefusal;
}  // namespace

// Keeps the first reason until TakeNetlistRefusal empties the slot. Take it before starting
// another netlist on the same thread, or an old reason hides the new one.
void NoteNetlistRefusal(const AString& why)
{
    if (netlistRefusal.IsEmpty()) netlistRefusal = why;
}

AString TakeNetlistRefusal()
{
    AString why;
    why.swap(netlistRefusal);
    return why;
}

AString EngineFilePath(const AString& given, IDesignMgr* designMgr, MessageWindow* messages, const AString& item)
{
    return EngineFilePath(given, CFileSelect::kUsePath, designMgr, messages, item);
}

// A refusal does not stop the work: the reason is noted and a cleaned path is still returned, so
// the caller has to ask TakeNetlistRefusal. A problem in resolving the path is posted as a warning
// instead, when there is a message window.
AString EngineFilePath(const AString& given, int location, IDesignMgr* designMgr, MessageWindow* messages,
                       const AString& item)
{
    const DesignFolders folders = designMgr ? designMgr->GetFolders() : DesignFolders{};
    // A name that would end its quotes or its line, or that names a folder, is refused.
    AString fault = NetlistTextFault(given, true);
    if (fault.IsEmpty() && !given.Trimmed().empty()) fault = CFileSelect::FileNameFault(given, location, folders);
    if (!fault.IsEmpty())
        NoteNetlistRefusal((item.IsEmpty() ? AString() : item + L": ") + L"the file name '" + ShownText(given) +
                           L"' cannot be written into the netlist: " + fault);
    AString path = given;
    // One quote is taken off each end, independently of the other, since QuotedFileName adds its
    // own pair.
    if (!path.IsEmpty() && path.front() == L'"') path.erase(0, 1);
    if (!path.IsEmpty() && path.back() == L'"') path.pop_back();
    AString problem;
    path = CFileSelect::ResolvePath(location, path, folders, &problem);
    if (!problem.IsEmpty() && messages) {
        // The name is written as it stands: the engine looks for it where it runs.
        BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 0);
        if (!item.IsEmpty()) problem = item + L": " + problem;
        m.SetMessageText(problem);
        m.AddArgument(problem);
        messages->Post(m);
    }
    path = AString(LongFileName(path).NativePath());
    // Runs after resolving and conversion, so it also covers characters they bring in. A quote
    // inside would end the quoted name early: a"b.lib becomes a_b.lib. Tabs do not get the
    // exception that IsControl makes.
    for (wchar_t& c : path)
        if (IsControlCharacter(c) || c == L'"') c = L'_';
    // The engine reads it: no netlist written later may go to it.
    if (fault.IsEmpty() && !path.Trimmed().empty()) outputfiles::NoteDesignFile(path.UTF8(), item.UTF8());
    return path;
}

AString QuotedFileName(const AString& given, IDesignMgr* designMgr, MessageWindow* messages, const AString& item)
{
    return AString(L"\"") + EngineFilePath(given, designMgr, messages, item) + AString(L"\"");
}

// A dialect with a desktop gets that desktop's handler as it is, null included; the fallback
// serves a missing dialect or desktop. Callers must test the result, as PostMessage does.
MessageWindow* GetNetlistMessageHandler(IProductNetlist* dialect)
{
    if (dialect)
        if (IDesktop* desktop = dialect->GetDesktop()) return desktop->GetMessageHandler();
    return GetDesktopMessageHandler();
}

BasicProductNetlist::BasicProductNetlist(ICircuitDesignFactory* factory) : m_factoryInterface(factory) {}

BasicProductNetlist::~BasicProductNetlist() { m_foldSet.clear(); }

// The leading :: picks the free function; without it the method would call itself.
IDesktop* BasicProductNetlist::GetDesktop() { return ::GetDesktop(); }

void BasicProductNetlist::PostMessage(const BrevixMessage& message)
{
    if (MessageWindow* window = GetNetlistMessageHandler(this)) window->Post(message);
}

AString BasicProductNetlist::GetHeader(ICircuitInstance* instance)
{
    // Cleared even for a null instance, so variables of an earlier design do not stay. The set
    // holds plain pointers that it does not own.
    m_foldSet.clear();
    if (instance) {
        if (IVariableServer* provider = instance->GetVariableProvider()) {
            std::vector<Variable*> vars;
            provider->GetVariables(vars);
            m_foldSet.insert(vars.begin(), vars.end());
        }
    }
    return AString();
}

void BasicProductNetlist::GetQuoteChars(wchar_t& open, wchar_t& close)
{
    open = L'{';
    close = L'}';
}

AString BasicProductNetlist::GetProductName()
{
    if (!m_factoryInterface) return AString();
    // The cast is not checked at run time, so interface 1 of the factory must be an IFactory.
    auto* product = static_cast<IFactory*>(m_factoryInterface->GetInterface(1));
    return product ? product->GetProductName() : AString();
}

AString BasicProductNetlist::MakeLegalNodeName(const AString& name, bool& unchanged)
{
    unchanged = true;
    return name;
}

AString BasicProductNetlist::GetPropertyValueText(const Property* prop, bool& ok, bool, const AString&)
{
    ok = true;
    return prop ? prop->GetText() : AString();
}

AString BasicProductNetlist::GetSubcircuitName(IDesign* design) { return design ? design->GetName() : AString(); }

// With keyword .param, name R and value 50 the line is .param R=50; the base keyword is empty, so
// its lines begin with a blank. Parameters are chosen by IsParameter, the two other kinds by
// having a value object. Local variables keep their names without MakeLegalVariableName.
AString BasicProductNetlist::PropertyLines(PropList& props, const AString& caption, LineKind kind)
{
    AString out;
    const AString keyword = GetParameterKeyword();
    for (const auto& p : props) {
        AString name;
        if (kind == LineKind::kParameters) {
            if (!p->IsParameter()) continue;
            name = MakeLegalVariableName(p->PropertyName());
        } else {
            if (!p->GetValueObject()) continue;
            name = kind == LineKind::kVariables ? MakeLegalVariableName(p->GetName()) : p->GetName();
        }
        bool ok = true;
        const AString value = GetPropertyValueText(p.get(), ok, false, caption);
        out += AString::Format(L"%s %s=%s\n", keyword, name, value);
    }
    return out;
}

AString BasicProductNetlist::GetParameterLines(PropList& props, const AString& caption)
{
    return PropertyLines(props, caption, LineKind::kParameters);
}

AString BasicProductNetlist::GetVariableLines(PropList& props, const AString& caption)
{
    return PropertyLines(props, caption, LineKind::kVariables);
}

AString BasicProductNetlist::GetLocalVariableLines(PropList& props, const AString& caption)
{
    return PropertyLines(props, caption, LineKind::kLocalVariables);
}

AString BasicProductNetlist::GetParameterAssignments(PropList& props, const AString& caption)
{
    AString line;
    for (const auto& p : props) {
        if (!p->IsAssignment()) continue;
        bool ok = true;
        const AString value = GetPropertyValueText(p.get(), ok, false, caption);
        // An override of GetPropertyValueText may clear ok. The message is posted then, but the
        // assignment is still written with the value returned. The version in this class leaves ok
        // true, so nothing is posted.
        if (!ok && !value.IsEmpty()) {
            BrevixMessage m(2, 20000, 17, 20000, 6, AString(), AString());
            m.AddArgument(p->GetText());
            m.AddArgument(value);
            PostMessage(m);
        }
        line += p->PropertyName() + L"=" + value + L" ";
    }
    return line;
}

// Goes through the virtual GetDesktop, so a dialect with its own desktop reads its folders from
// there. Without a desktop the path is empty.
AString BasicProductNetlist::LibraryFolder(const wchar_t* key)
{
    IDesktop* desktop = GetDesktop();
    if (!desktop) return AString();
    return SetToBackSlashes(desktop->GetRegistryString(0, kLibrarySection, key, AString()));
}

AString BasicProductNetlist::GetProjectDir() { return SetToBackSlashes(m_projectFolder); }

bool BasicProductNetlist::GetComponentModelText(IComponent*, AString&, AString&)
{
    BRV_FAIL("BasicProductNetlist", "Not implemented");
    return false;
}

bool BasicProductNetlist::GetModelTextsForIds(int, const std::set<int>&, AString&, AString&)
{
    BRV_FAIL("BasicProductNetlist", "Not implemented");
    return false;
}
