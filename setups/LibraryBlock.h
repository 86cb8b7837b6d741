// A library or include reference of a circuit design: makes the simulator read one section
// of a library file (".lib") or a whole model file (".inc"). The block keeps the file name as
// the user gave it, where to look for it, the section and the full path resolved from them.
#pragma once

#include "module/DataBlock.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/ui/FileSelect.h"

class CLibraryBlock : public CDataBlock {
public:
    // Where the file name is looked for: the host file selector's locations (kUsePath, a
    // path; kPersonalLib, kUserLib, kSysLib, the library folders; kProjectDir).
    using Location = CFileSelect::FileLocation;
    // The folders a file name is resolved against (the host's library and project folders).
    using Folders = DesignFolders;

    explicit CLibraryBlock(CCSCircuit* owner, bool stream = true);

    MUndoableObject* Clone() override;
    // From another library block: name, file name, location, path and section.
    void Assign(MUndoableObject* source) override;
    // A line of its own: ".lib" with the quoted path (in the form of this system, on which
    // the engine opens it) and the section, or ".inc" with the quoted path when there is no
    // section.
    void GetNetlistText(AString& text) override;
    // The texts of its statement that come from the user: the file name and the section.
    void GetNetlistTexts(std::vector<NetlistText>& texts) const override;
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddLibRefDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditLibRefDataBlock"); }
    bool Write(io::CBlock& block) override;

    // Stores the resolved path with back-slashes.
    void SetFilePath(const AString& path);
    const AString& GetFilePath() const { return m_path; }
    const AString& GetFileName() const { return m_fileName; }
    void SetFileName(const AString& name) { m_fileName = name; }
    int GetLocation() const { return m_location; }
    void SetLocation(int location) { m_location = location; }
    const AString& GetSection() const { return m_section; }
    void SetSection(const AString& section) { m_section = section; }

    // The full path of `fileName` looked for at `location`: a library folder, "\" and the
    // name; for the project folder (and a path without a drive or leading separator) the
    // folder and the name, with a separator between them when the folder has none at its end.
    static AString ResolvePath(int location, const AString& fileName, const Folders& folders);
    // The folders of the owner design's project; empty texts without one.
    Folders GetFolders() const;

    static constexpr int kIconId = 622;

private:
    AString m_fileName;
    AString m_path;
    int m_location = CFileSelect::kUsePath;
    AString m_section;
};
