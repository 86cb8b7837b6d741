// Stands for the host's design manager of a project (IDesignMgr): what a design asks of
// the project it belongs to, here the folders where the files a design refers to are
// looked for: the project's folder and the environment's three library folders.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/BaseClipboard.h"
#include "platform/host/schematic/Schematic.h"

#include <memory>
#include <vector>

class IDesign;
class IDesktop;

// The folders a file name is resolved against, with "\" separators.
struct DesignFolders {
    AString personal, user, system, project;
};

class IDesignMgr {
public:
    virtual ~IDesignMgr() = default;
    // The folder the project file lies in, ending with "\"; empty for a project never saved.
    virtual AString GetProjectDir() const { return AString(); }
    // The personal, user and system library folders; empty when the environment has none.
    virtual AString GetPersonalLibDir() const { return AString(); }
    virtual AString GetUserLibDir() const { return AString(); }
    virtual AString GetSysLibDir() const { return AString(); }
    DesignFolders GetFolders() const { return {GetPersonalLibDir(), GetUserLibDir(), GetSysLibDir(), GetProjectDir()}; }
    // The project's design of that name (ignoring case), or null.
    virtual IDesign* FindDesign(const AString& /*name*/) const { return nullptr; }
};

// The stand-in host's design manager: the project folder as the host sets it when it opens
// or saves the project, the library folders from the desktop's options (section "Library
// Folders", keys "PersonalLib", "UserLib" and "SysLib"). It is the project's circuit
// manager as well, with the clipboard of schematic elements.
class CDesignMgr : public IDesignMgr, public CCircuitMgr {
public:
    static constexpr const wchar_t* kLibrarySection = L"Library Folders";
    static constexpr const wchar_t* kPersonalLibKey = L"PersonalLib";
    static constexpr const wchar_t* kUserLibKey = L"UserLib";
    static constexpr const wchar_t* kSysLibKey = L"SysLib";

    // Any separators; kept with "\" and one at the end (empty stays empty).
    void SetProjectDir(const AString& folder);
    // The desktop whose options name the library folders (not owned; null: none).
    void SetDesktop(IDesktop* desktop) { m_desktop = desktop; }

    AString GetProjectDir() const override { return m_projectDir; }
    AString GetPersonalLibDir() const override { return LibraryDir(kPersonalLibKey); }
    AString GetUserLibDir() const override { return LibraryDir(kUserLibKey); }
    AString GetSysLibDir() const override { return LibraryDir(kSysLibKey); }
    // The designs it finds by name: the project's list (not owned; null: none).
    void SetDesigns(const std::vector<std::unique_ptr<IDesign>>* designs) { m_designs = designs; }
    IDesign* FindDesign(const AString& name) const override;
    BaseClipboard* GetClipboard() override { return &m_clipboard; }

private:
    AString LibraryDir(const wchar_t* key) const;

    AString m_projectDir;
    IDesktop* m_desktop = nullptr;
    const std::vector<std::unique_ptr<IDesign>>* m_designs = nullptr;
    BaseClipboard m_clipboard;
};
