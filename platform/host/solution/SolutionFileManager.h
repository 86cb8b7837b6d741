// Stands for the host's solution file manager (SolutionFileManager): a design's solution
// file in the results folder, changed through a working copy until the design is saved.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/TabFile.h"

// The file holds one block "SolutionFile" in the block text format:
//   "LastVariationID" = the last variation id handed out,
//   "VariationIDs": one function item ID('design variation key', id) per key,
//   "Definitions": the solution and setup definition blocks, by name,
//   "Keys": the variation data blocks, each named by its packed SolutionVariationKey.
// Blocks are kept in name order, so a file read and written again gives the same text.
// Every operation answers 0 on success, else one of the codes below.
class SolutionFileManager {
public:
    enum Result : int {
        kOK = 0,
        kDamaged = 1,      // the solution file (or the working copy read) is not a solution file
        kNotFound = 2,     // no block of that name
        kWriteFailed = 3,  // a file could not be written (Error() says why)
        kNoFile = 4,       // no file name set (the project was never saved)
        kBadBlock = 5,     // a block handed in cannot be stored (no name, no key block)
    };
    static const wchar_t* const kTopBlockName;  // "SolutionFile"
    // Solution files larger than this are refused as damaged rather than read: as for
    // project files, a read block tree keeps up to about 40 bytes per byte of dense short
    // items, so a solution file never needs more than about 2.5 GiB.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(64) << 20;

    SolutionFileManager() = default;
    // Removes the working copy: changes not written by UpdateOriginal go with it.
    ~SolutionFileManager();
    SolutionFileManager(const SolutionFileManager&) = delete;
    SolutionFileManager& operator=(const SolutionFileManager&) = delete;

    // The solution file and the working copy beside the design's temp folder. Both are
    // only names: nothing is read or written.
    void SetFileNames(const LongFileName& solutionFile, const LongFileName& workingCopy);
    // New names for the files of the same solutions (the project saved under a new name):
    // a working copy on disk is written anew under its new name and the old one removed.
    int MoveTo(const LongFileName& solutionFile, const LongFileName& workingCopy);
    const LongFileName& GetSolutionFile() const { return m_solutionFile; }
    const LongFileName& GetWorkingCopy() const { return m_workingCopy; }

    // Reads the solution file into the working copy (a missing file gives an empty one).
    // With `recover`, a working copy left by a session that ended without closing is read
    // instead when it reads (IsRecovered then answers true). A damaged solution file
    // answers kDamaged: the working copy starts empty, the index lists nothing until the
    // next UpdateOriginal, which keeps the damaged file as the solution file + ".damaged".
    int Open(bool recover);
    // Whether a working copy of an earlier session is there to be recovered.
    bool CanRecover() const;
    bool IsRecovered() const { return m_recovered; }
    // Whether the solution file read was damaged (until the next UpdateOriginal), and what
    // is wrong with it ("<file>: <cause>").
    bool IsDamaged() const { return m_damaged; }
    const std::string& DamageCause() const { return m_damage; }

    // Stores the blocks of a container block: the first nested block is the variation's key
    // block (named by its packed key), the further ones definition blocks. Writes the
    // working copy to disk.
    int SaveBlocks(const io::CBlock& container);
    // Stores a definition block under its name (replacing one of that name).
    int SaveDefinition(const io::CBlock& definition);
    // Stores a variation data block under its name (a packed key), replacing one of that name.
    int SaveSingleBlock(const io::CBlock& block);
    // Fills `block` with the items of the stored variation data block of block's name;
    // kNotFound (block emptied) when there is none.
    int LoadSingleBlock(io::CBlock& block) const;
    // The same for a definition block.
    int LoadDefinition(io::CBlock& block) const;
    // Appends the packed keys of the stored variation data blocks in name order: those of
    // the working copy, or with `solutionFile` those of the solution file as it is on disk.
    // A damaged file answers kDamaged and lists nothing.
    int IndexKeyList(std::list<AString>& keys, bool solutionFile) const;
    // Removes the variation data blocks of those packed keys from the working copy; the
    // solution file keeps them until UpdateOriginal.
    int DeleteOldBlocks(const std::set<AString>& keys);
    // Writes the working copy as the solution file: to a temporary file beside it, then
    // renamed over it, so a failed write keeps the old solution file whole. The temporary
    // files that writes of the solution file and of the working copy left when their
    // process ended before them are removed first.
    int UpdateOriginal();
    // UpdateOriginal in two steps, for a save of several files as one: WriteOriginalAside
    // writes the working copy's content under a temporary name beside the solution file
    // (kOK, or an error with Error() set, the solution file as it was); PutOriginalInPlace
    // then replaces the solution file with it and does the rest of UpdateOriginal.
    // DiscardOriginal drops what was written aside (so does the manager's end).
    int WriteOriginalAside();
    int PutOriginalInPlace();
    void DiscardOriginal() { m_aside.Discard(); }
    // Removes the temporary files beside `file` that writes of it left when their process
    // ended before the rename (".<name>.<process id>.<n>.<hex>.tmp" of processes no longer
    // running); those of live processes stay.
    static void RemoveWritesOfEndedProcesses(const LongFileName& file);

    // The id of a design-variation key: the one the solution file holds for it, else the
    // next one (kept from then on). Ids start at 1 and are never reused.
    long GetVariationID(const AString& designVariationKey);
    // The id already given to a key, or 0.
    long FindVariationID(const AString& designVariationKey) const;

    // The solution file's text of the working copy.
    std::string WriteText() const;
    // Replaces the working copy by the solution file text (kDamaged, working copy
    // unchanged, when it is none).
    int ReadText(std::string_view text);
    // Why the last operation failed.
    const std::string& Error() const { return m_error; }

private:
    struct Content {
        // Packed blocks (binary block format), by name.
        std::map<AString, std::string> keys;
        std::map<AString, std::string> definitions;
        std::map<AString, long> variationIds;
        long lastVariationId = 0;
    };
    static bool Parse(std::string_view text, Content& content, std::string& error);
    // Reads a solution file from disk: kOK (a missing file gives empty content), kDamaged.
    static int ReadFile(const LongFileName& file, Content& content, std::string& error);
    int FlushWorkingCopy();
    // The tree of the file's text: it shares the stored blocks.
    io::CBlock MakeRoot() const;
    // Writes the text to `file` as it is made, never held whole: kOK, or kWriteFailed (the
    // file left as it was, Error() set) when it cannot be written or would be larger than
    // a solution file may be.
    int WriteFile(const LongFileName& file);
    // The same, written aside into `replacement` (not put in place).
    int WriteFileAside(const LongFileName& file, tabfile::Replacement& replacement);

    LongFileName m_solutionFile;
    LongFileName m_workingCopy;
    Content m_content;
    bool m_recovered = false;
    bool m_damaged = false;
    std::string m_damage;
    std::string m_error;
    tabfile::Replacement m_aside;
};
