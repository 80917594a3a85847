// A fresh folder under the build tree for a test's files, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // Null when no test is running; the name is then "t_x".
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info ? info->test_suite_name() : "t") + "_" + (info ? info->name() : "x");
        // Names of parameterised tests contain slashes, which would otherwise become nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        path = std::filesystem::path(TSV_BUILD_DIR) / "test-tmp" / (name + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have taken rights away from the folder, which would block its removal. The
        // error code keeps the destructor from throwing.
        std::filesystem::permissions(path, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::u16string Wide() const { return path.u16string(); }
    std::string Str() const { return path.string(); }
};
