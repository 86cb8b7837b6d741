/*
 * Keeps a design's solution data in memory as packed blocks and variation ids (m_content) and
 * moves it between that content, a working copy on disk and the solution file. Reading runs
 * through ReadFile and Parse into the group readers; writing runs from MakeRoot through
 * WriteFileAside, which streams text to a temporary file that is then put in place. File names are
 * set first, then Open fills the content. SaveBlocks and MoveTo can write the working copy, while
 * the other saves, deletions and new variation ids change memory only. A save of the solution file
 * is WriteOriginalAside followed by PutOriginalInPlace.
 */
#include "platform/host/solution/SolutionFileManager.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <signal.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/host/core/TabFile.h"

// MakeRoot writes this name and Parse demands it, so another value would make existing solution
// files read as damaged.
const wchar_t* const SolutionFileManager::kTopBlockName = L"SolutionFile";

namespace {

const wchar_t* const kLastVariationID = L"LastVariationID";
const wchar_t* const kVariationIDs = L"VariationIDs";
const wchar_t* const kVariationIDItem = L"ID";
const wchar_t* const kDefinitions = L"Definitions";
const wchar_t* const kKeys = L"Keys";

using BlockMap = std::map<AString, std::string>;

// A stored block is kept packed, in the binary block format: a small fraction of the
// memory of its tree, which a design of many setups would otherwise keep per definition.
std::string Pack(const io::CBlock& block)
{
    std::string packed = io::WriteBlockBinary(block);
    packed.shrink_to_fit();  // the writer reserves more than it needs
    return packed;
}

bool Unpack(const std::string& packed, io::CBlock& block) { return io::ReadBlockBinary(packed, block).ok; }

// The nested blocks of a stored group, by name; false when the group holds anything else.
bool ReadGroup(const io::CBlock& group, BlockMap& blocks, std::string& error)
{
    for (auto it = group.begin(); it != group.end(); ++it) {
        if ((*it)->ItemKind() != io::CBlock_item::kBlock || (*it)->Name().IsEmpty()) {
            error = std::string("the group ").append(group.Name().UTF8()).append(" holds an item that is no named block");
            return false;
        }
        // Of two blocks with the same name the later one wins, as the assignment replaces the
        // packed text.
        blocks[(*it)->Name()] = Pack(static_cast<const io::CBlock&>(**it));
    }
    return true;
}

// Raises `last` to the largest id met, so a file that says LastVariationID 3 but holds an ID item
// with 7 leaves `last` at 7, and the next new key gets 8 rather than an id already in use.
bool ReadVariationIDs(const io::CBlock& group, std::map<AString, long>& ids, long& last, std::string& error)
{
    for (auto it = group.begin(); it != group.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        const auto* func = item->ItemKind() == io::CBlock_item::kFunc ? static_cast<const io::CBlock_func*>(item)
                                                                       : nullptr;
        AString key;
        long id = 0;
        io::CBlock_func::const_iterator arg = func ? func->begin() : io::CBlock_func::const_iterator();
        // The order of the tests matters: an item that is no function leaves `arg` default-made,
        // and the chain stops at !func before it is used. The size is checked before the key and
        // then the id are read through the same iterator.
        if (!func || !func->Name().EqualsNoCase(AString(kVariationIDItem)) || func->Size() != 2 ||
            !io::QueryUnamedValues(arg, key) || !io::QueryUnamedValues(arg, id) || id <= 0) {
            error = "a variation id is not ID('key', number above 0)";
            return false;
        }
        ids[key] = id;
        if (id > last) last = id;
    }
    return true;
}

// The group's blocks are unpacked one at a time as the file is written (the stored blocks
// stay as they are until then).
void AppendGroup(io::CBlock& root, const wchar_t* name, const BlockMap& blocks)
{
    // These pointers lead into the caller's map, so the tree must be written before its entries
    // are replaced or erased and while the map is alive.
    std::vector<const std::string*> packed;
    packed.reserve(blocks.size());
    for (const auto& entry : blocks) packed.push_back(&entry.second);
    // Taken before the call below, since the vector is moved into the lambda there and the order
    // in which arguments are evaluated is not fixed.
    const size_t count = packed.size();
    root.Append(std::make_shared<io::CBlockMadeOnWrite>(
        AString(name), count, [packed = std::move(packed)](size_t i, io::CBlock& into) {
            auto block = std::make_shared<io::CBlock>();
            if (Unpack(*packed[i], *block)) into.Append(std::move(block));
        }));
}

}  // namespace

SolutionFileManager::~SolutionFileManager()
{
    // A session that is killed does not get here, which is how a working copy stays behind for
    // CanRecover to find.
    if (m_workingCopy.Exists()) LFN_Delete(m_workingCopy);
}

void SolutionFileManager::SetFileNames(const LongFileName& solutionFile, const LongFileName& workingCopy)
{
    m_solutionFile = solutionFile;
    m_workingCopy = workingCopy;
}

namespace {

// A file is never written larger than it may be read back.
bool FitsReading(const LongFileName& file, std::uintmax_t bytes, std::string& error)
{
    // The limit itself still passes: 64 MiB is 67108864 bytes, and one byte more is refused. The
    // shift by 20 in the message turns bytes back into MiB.
    if (bytes <= SolutionFileManager::kMaxFileBytes) return true;
    error = file.NativePath() + ": the solutions exceed the size a solution file may have (" +
            std::to_string(SolutionFileManager::kMaxFileBytes >> 20) + " MiB); the file is left as it was";
    return false;
}

}  // namespace

int SolutionFileManager::MoveTo(const LongFileName& solutionFile, const LongFileName& workingCopy)
{
    // Copied before the names change, as the old path is needed below to find and delete the old
    // working copy.
    const LongFileName old = m_workingCopy;
    m_solutionFile = solutionFile;
    m_workingCopy = workingCopy;
    if (old == workingCopy || !old.Exists()) return kOK;
    LFN_Delete(old);
    // The new copy is made from m_content, not from the old file, so it also carries changes that
    // had not been flushed yet.
    return FlushWorkingCopy();
}

// Collects into a local Content and hands it over only at the end, so a text that fails halfway
// leaves the caller's content untouched. ReadFile and ReadText both rely on this.
bool SolutionFileManager::Parse(std::string_view text, Content& content, std::string& error)
{
    io::CBlock root;
    const io::CBlockReadResult read = io::ReadBlockText(text, root);
    if (!read.ok) {
        error = read.message;
        return false;
    }
    if (root.Name() != AString(kTopBlockName)) {
        error = std::string("not a solution file (top block '").append(root.Name().Left(60).UTF8()).append("')");
        return false;
    }
    Content c;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        const AString& name = item->Name();
        if (item->ItemKind() == io::CBlock_item::kNamedValue && name.EqualsNoCase(AString(kLastVariationID))) {
            long last = 0;
            if (!static_cast<const io::CBlock_named_value*>(item)->Value().Query(last) || last < 0) {
                error = "'LastVariationID' is not a number of 0 or more";
                return false;
            }
            // Only ever raised, here and in ReadVariationIDs, so the result is the same whichever
            // of the two items comes first in the file.
            if (last > c.lastVariationId) c.lastVariationId = last;
            continue;
        }
        // Other items, and blocks of other names below, are passed over without an error. They are
        // not kept either, so the next write drops them.
        if (item->ItemKind() != io::CBlock_item::kBlock) continue;
        const auto& group = static_cast<const io::CBlock&>(*item);
        bool ok = true;
        if (name.EqualsNoCase(AString(kVariationIDs)))
            ok = ReadVariationIDs(group, c.variationIds, c.lastVariationId, error);
        else if (name.EqualsNoCase(AString(kDefinitions)))
            ok = ReadGroup(group, c.definitions, error);
        else if (name.EqualsNoCase(AString(kKeys)))
            ok = ReadGroup(group, c.keys, error);
        if (!ok) return false;
    }
    content = std::move(c);
    return true;
}

int SolutionFileManager::ReadFile(const LongFileName& file, Content& content, std::string& error)
{
    // Emptied first, so a missing file, an unset name and a damaged file all leave the caller with
    // empty content; only the result code tells damage from absence.
    content = Content();
    if (file.IsEmpty()) return kOK;
    const std::string path = file.NativePath();
    std::string text, cause;
    switch (tabfile::ReadWhole(path, kMaxFileBytes, text, &cause)) {
    case tabfile::ReadStatus::kRead: break;
    case tabfile::ReadStatus::kMissing: return kOK;
    case tabfile::ReadStatus::kTooLarge:
        error = path + ": larger than a solution file may be (" + std::to_string(kMaxFileBytes >> 20) + " MiB)";
        return kDamaged;
    case tabfile::ReadStatus::kUnreadable: error = path + ": " + cause; return kDamaged;
    }
    if (!Parse(text, content, error)) {
        error = path + ": " + error;
        return kDamaged;
    }
    return kOK;
}

int SolutionFileManager::ReadText(std::string_view text)
{
    Content content;
    if (!Parse(text, content, m_error)) return kDamaged;
    m_content = std::move(content);
    return kOK;
}

std::string SolutionFileManager::WriteText() const { return io::WriteBlockText(MakeRoot()); }

int SolutionFileManager::WriteFile(const LongFileName& file)
{
    tabfile::Replacement replacement;
    const int written = WriteFileAside(file, replacement);
    if (written != kOK) return written;
    return replacement.PutInPlace(&m_error) ? kOK : kWriteFailed;
}

int SolutionFileManager::WriteFileAside(const LongFileName& file, tabfile::Replacement& replacement)
{
    // Must outlive the Write call below: `produce` refers to it, and its groups unpack their
    // blocks from m_content while the text is being made.
    const io::CBlock root = MakeRoot();
    const auto produce = [&](const tabfile::PieceWriter& write, std::string& cause) {
        // Counted inside `produce`, so each run of it starts from zero.
        std::uintmax_t bytes = 0;
        return io::WriteBlockText(root, [&](std::string_view piece) {
            // The piece is added to the total before the test, so the one that would pass the
            // limit is not written, and the false result ends the write.
            bytes += piece.size();
            return FitsReading(file, bytes, cause) && write(piece);
        });
    };
    return replacement.Write(file.NativePath(), produce, &m_error) ? kOK : kWriteFailed;
}

io::CBlock SolutionFileManager::MakeRoot() const
{
    io::CBlock root{AString(kTopBlockName)};
    root << io::CBlock_named_value(AString(kLastVariationID), io::CBlock_value(m_content.lastVariationId));
    auto ids = std::make_shared<io::CBlock>(AString(kVariationIDs));
    // Each key gives one item, such as ID('key', 3), in the form ReadVariationIDs accepts.
    for (const auto& [key, id] : m_content.variationIds) {
        io::CBlock_func item{AString(kVariationIDItem)};
        item << io::CBlock_value(key) << io::CBlock_value(id);
        *ids << item;
    }
    root.Append(std::move(ids));
    AppendGroup(root, kDefinitions, m_content.definitions);
    AppendGroup(root, kKeys, m_content.keys);
    return root;
}

bool SolutionFileManager::CanRecover() const
{
    // Tests only that the file exists. A copy flushed by this session counts too, so recovery has
    // to be decided before the first flush.
    return m_workingCopy.Exists();
}

int SolutionFileManager::Open(bool recover)
{
    m_recovered = false;
    m_damaged = false;
    m_damage.clear();
    m_error.clear();
    if (recover && CanRecover()) {
        // Read into locals, so a working copy that is damaged changes neither m_content nor
        // m_error, and the solution file is read instead.
        Content content;
        std::string error;
        if (ReadFile(m_workingCopy, content, error) == kOK) {
            m_content = std::move(content);
            m_recovered = true;
            return kOK;
        }
    }
    if (ReadFile(m_solutionFile, m_content, m_error) != kOK) {
        m_damaged = true;
        // Kept apart from m_error, which later operations overwrite, so that DamageCause still
        // answers until the next successful save.
        m_damage = m_error;
        return kDamaged;
    }
    return kOK;
}

int SolutionFileManager::FlushWorkingCopy()
{
    // With no working copy name the changes live in memory only, and that counts as success.
    if (m_workingCopy.IsEmpty()) return kOK;
    const AString folder = m_workingCopy.DirPath();
    if (!folder.IsEmpty()) LFN_CreateDirectory(LongFileName(folder));
    return WriteFile(m_workingCopy);
}

int SolutionFileManager::SaveBlocks(const io::CBlock& container)
{
    // Stays true until a named block is stored, so values and unnamed blocks ahead of the key
    // block do not take its place. Blocks K, S1, S2 give keys[K], definitions[S1] and
    // definitions[S2].
    bool first = true;
    for (auto it = container.begin(); it != container.end(); ++it) {
        if ((*it)->ItemKind() != io::CBlock_item::kBlock) continue;
        const auto& block = static_cast<const io::CBlock&>(**it);
        if (block.Name().IsEmpty()) continue;
        (first ? m_content.keys : m_content.definitions)[block.Name()] = Pack(block);
        first = false;
    }
    // Still true means nothing was stored, so the working copy on disk is left alone.
    if (first) {
        m_error = "the container holds no key block";
        return kBadBlock;
    }
    return FlushWorkingCopy();
}

int SolutionFileManager::SaveDefinition(const io::CBlock& definition)
{
    if (definition.Name().IsEmpty()) return kBadBlock;
    m_content.definitions[definition.Name()] = Pack(definition);
    return kOK;
}

int SolutionFileManager::SaveSingleBlock(const io::CBlock& block)
{
    if (block.Name().IsEmpty()) return kBadBlock;
    m_content.keys[block.Name()] = Pack(block);
    return kOK;
}

namespace {

int LoadFrom(const BlockMap& blocks, io::CBlock& block)
{
    const AString name = block.Name();
    const auto found = blocks.find(name);
    // A stored block that does not unpack is answered like an absent one, and the block is cleared
    // so that no partly read items remain.
    if (found == blocks.end() || !Unpack(found->second, block)) {
        block.Clear();
        return SolutionFileManager::kNotFound;
    }
    return SolutionFileManager::kOK;
}

}  // namespace

int SolutionFileManager::LoadSingleBlock(io::CBlock& block) const
{
    return LoadFrom(m_content.keys, block);
}

int SolutionFileManager::LoadDefinition(io::CBlock& block) const
{
    return LoadFrom(m_content.definitions, block);
}

int SolutionFileManager::IndexKeyList(std::list<AString>& keys, bool solutionFile) const
{
    if (solutionFile) {
        // Reads the file anew on each call, so it still lists keys that DeleteOldBlocks removed
        // from memory. The member m_content is not touched.
        Content content;
        std::string error;
        if (ReadFile(m_solutionFile, content, error) != kOK) return kDamaged;
        for (const auto& entry : content.keys) keys.push_back(entry.first);
        return kOK;
    }
    // The flag, not the content, decides here: keys saved after a damaged Open are not listed
    // until PutOriginalInPlace clears it, though LoadSingleBlock finds them.
    if (m_damaged) return kDamaged;
    for (const auto& entry : m_content.keys) keys.push_back(entry.first);
    return kOK;
}

int SolutionFileManager::DeleteOldBlocks(const std::set<AString>& keys)
{
    // Keys that are not stored are ignored. Definitions and variation ids stay, so a variation
    // solved again gets its former id.
    for (const AString& key : keys) m_content.keys.erase(key);
    return kOK;
}

namespace {

// Whether a process of that id runs (one of another user's counts as running).
bool ProcessRuns(long pid)
{
    // For kill, 0 and negative numbers mean process groups rather than one process, so they are
    // ruled out first.
    if (pid <= 0) return false;
    if (pid == static_cast<long>(::getpid())) return true;
    // Signal 0 delivers nothing and only checks that the process can be signalled; EPERM means
    // that it exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The process id of a write's temporary name "<prefix><pid>.<n>.<hex>.tmp", or 0 when the
// name is not of that form.
long WriterOf(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    size_t at = prefix.size();
    // Moves `at` past a run of digits and accepts 1 to 10 decimal or 1 to 16 hex ones. The limit
    // of 10 keeps std::stol below from overflowing a 64-bit long. The cast to unsigned char is
    // needed because the ctype functions are undefined for negative values.
    const auto digits = [&](bool hex) {
        const size_t start = at;
        while (at < name.size() && (hex ? std::isxdigit(static_cast<unsigned char>(name[at]))
                                         : std::isdigit(static_cast<unsigned char>(name[at]))))
            ++at;
        return at > start && at - start <= (hex ? 16u : 10u);
    };
    const size_t pidStart = at;
    // When the digits end the name, name[at] reads the string's terminating null, which is no dot,
    // so the name is rejected. With prefix ".a.sol.", the name ".a.sol.4711.2.9f.tmp" gives 4711.
    if (!digits(false) || name[at] != '.') return 0;
    const long pid = std::stol(name.substr(pidStart, at - pidStart));
    ++at;
    if (!digits(false) || name[at] != '.') return 0;
    ++at;
    if (!digits(true) || name.compare(at, std::string::npos, ".tmp") != 0) return 0;
    return pid;
}

}  // namespace

void SolutionFileManager::RemoveWritesOfEndedProcesses(const LongFileName& file)
{
    if (file.IsEmpty()) return;
    const std::filesystem::path path(file.NativePath());
    std::string prefix(1, '.');
    prefix.append(path.filename().string()).push_back('.');
    // A bare file name has no parent path, and the current folder is searched then.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; the loop just ends.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const long pid = WriterOf(it->path().filename().string(), prefix);
        std::error_code kind;
        // is_regular_file follows links, so the separate is_symlink test is what leaves links
        // alone.
        if (pid == 0 || ProcessRuns(pid) || !it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        std::error_code removed;
        std::filesystem::remove(it->path(), removed);
    }
}

int SolutionFileManager::UpdateOriginal()
{
    const int written = WriteOriginalAside();
    return written == kOK ? PutOriginalInPlace() : written;
}

int SolutionFileManager::WriteOriginalAside()
{
    // Drops what an earlier call wrote, so that if this one fails, PutOriginalInPlace has no older
    // content to put in place.
    m_aside.Discard();
    if (m_solutionFile.IsEmpty()) {
        m_error = "the solution file has no name (the project was never saved)";
        return kNoFile;
    }
    const AString folder = m_solutionFile.DirPath();
    if (!folder.IsEmpty()) LFN_CreateDirectory(LongFileName(folder));
    // What writes of processes killed meanwhile left beside both.
    RemoveWritesOfEndedProcesses(m_solutionFile);
    RemoveWritesOfEndedProcesses(m_workingCopy);
    // A damaged solution file is kept aside, never overwritten unseen.
    if (m_damaged && m_solutionFile.Exists() &&
        !LFN_Copy(m_solutionFile, LongFileName(m_solutionFile.FilePath() + L".damaged"), kLFNCopyReplace)) {
        // Returns before anything is written aside, so the damaged file cannot be replaced without
        // its copy. An earlier ".damaged" file is replaced by the new one.
        m_error = m_solutionFile.NativePath() + ": the damaged solution file cannot be kept aside";
        return kWriteFailed;
    }
    return WriteFileAside(m_solutionFile, m_aside);
}

int SolutionFileManager::PutOriginalInPlace()
{
    if (!m_aside.IsWritten()) {
        m_error = m_solutionFile.NativePath() + ": nothing was written to put in its place";
        return kWriteFailed;
    }
    // On failure the damage flag and the working copy stay, so the unsaved changes are still on
    // disk. What goes in place is the content as it was at WriteOriginalAside; later changes
    // remain in memory only.
    if (!m_aside.PutInPlace(&m_error)) return kWriteFailed;
    m_damaged = false;
    m_damage.clear();
    // The solution file now holds everything the working copy held.
    if (m_workingCopy.Exists()) LFN_Delete(m_workingCopy);
    return kOK;
}

long SolutionFileManager::GetVariationID(const AString& designVariationKey)
{
    const auto found = m_content.variationIds.find(designVariationKey);
    if (found != m_content.variationIds.end()) return found->second;
    // Incremented before use: from 0 the first key gets 1, and after a file whose highest id is 7
    // the next gets 8. The new id reaches disk with the next write.
    const long id = ++m_content.lastVariationId;
    m_content.variationIds.emplace(designVariationKey, id);
    return id;
}

long SolutionFileManager::FindVariationID(const AString& designVariationKey) const
{
    const auto found = m_content.variationIds.find(designVariationKey);
    // 0 cannot be mistaken for a real id, as ReadVariationIDs refuses ids below 1 and new ones
    // start at 1.
    return found == m_content.variationIds.end() ? 0 : found->second;
}
