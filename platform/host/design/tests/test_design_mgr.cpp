// The project's design manager: the project folder as the host sets it and the library
// folders named by the desktop's options.
#include <gtest/gtest.h>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/design/Project.h"

TEST(DesignMgr, FoldersCarryBackSlashesAndTheProjectFolderEndsWithOne)
{
    CDesktop desktop;
    CProject project(L"P");
    CDesignMgr& mgr = project.DesignMgr();
    EXPECT_EQ(project.GetDesignMgr(), &mgr);
    EXPECT_TRUE(mgr.GetProjectDir().empty());  // never saved
    EXPECT_TRUE(mgr.GetSysLibDir().empty());   // no desktop yet

    mgr.SetProjectDir(L"/work/projects/amp");
    EXPECT_EQ(mgr.GetProjectDir(), AString(L"\\work\\projects\\amp\\"));
    mgr.SetProjectDir(L"d:\\proj\\");
    EXPECT_EQ(mgr.GetProjectDir(), AString(L"d:\\proj\\"));

    mgr.SetDesktop(&desktop);
    EXPECT_TRUE(mgr.GetUserLibDir().empty());
    desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kPersonalLibKey, L"/home/me/personallib/");
    desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kUserLibKey, L"c:\\tarvic\\userlib");
    desktop.SetRegistryString(0, CDesignMgr::kLibrarySection, CDesignMgr::kSysLibKey, L"c:/tarvic/syslib");
    const DesignFolders folders = mgr.GetFolders();
    EXPECT_EQ(folders.personal, AString(L"\\home\\me\\personallib"));
    EXPECT_EQ(folders.user, AString(L"c:\\tarvic\\userlib"));
    EXPECT_EQ(folders.system, AString(L"c:\\tarvic\\syslib"));
    EXPECT_EQ(folders.project, AString(L"d:\\proj\\"));

    // A design reaches them through its project.
    DesignBase design(nullptr, &project, L"D");
    EXPECT_EQ(design.GetIDesignMgr(), &mgr);
    DesignBase orphan(nullptr, nullptr, L"O");
    EXPECT_EQ(orphan.GetIDesignMgr(), nullptr);
}
