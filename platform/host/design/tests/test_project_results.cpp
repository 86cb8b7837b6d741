// The project's results folder, named after its project file, and the note of a design's
// saved solutions.
#include <gtest/gtest.h>

#include "platform/host/design/Project.h"

TEST(ProjectResults, ResultsFolderIsTheProjectFileWithoutItsExtensionAndResults)
{
    struct Case {
        const wchar_t* file;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"/p/amp.tvp", L"/p/amp.results/"},
        {L"/p/amp.v2.tvp", L"/p/amp.v2.results/"},
        {L"/p.d/amp", L"/p.d/amp.results/"},
        {L"/p/.hidden", L"/p/.hidden.results/"},
        {L"c:\\work\\lna.tvp", L"c:\\work\\lna.results/"},
        {L"amp.tvp", L"amp.results/"},
    };
    CProject project(L"Project1");
    EXPECT_TRUE(project.GetResultsFolder().IsEmpty());  // never saved: no results folder
    for (const Case& c : cases) {
        project.SetFileName(LongFileName(AString(c.file)));
        EXPECT_EQ(project.GetResultsFolder().FilePath(), AString(c.folder)) << c.file;
    }

    EXPECT_EQ(project.GetSolutionSaveCount(), 0);
    IProject& host = project;
    host.OnSolutionsSaved(true);
    EXPECT_EQ(project.GetSolutionSaveCount(), 1);
    EXPECT_TRUE(project.GetLastSolutionSaveComplete());
}
