// What the solution folder's tests share: a design of a project, and an empty folder of its
// own for each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/host/design/Project.h"

struct PlainDesign : IDesign {
    PlainDesign(IProject* project, const wchar_t* name) : project(project), name(name) {}
    AString GetName() const override { return name; }
    IProject* GetIProject() const override { return project; }
    IProject* project;
    AString name;
};

// A new empty folder in the temp folder, named by the prefix, the process and the test.
inline std::filesystem::path FreshTestFolder(const std::string& prefix)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        (prefix + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
