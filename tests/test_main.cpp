// The test program's entry point. Before any test runs, HOME, XDG_DATA_HOME
// and XDG_CONFIG_HOME point into a fresh folder of the build tree, so that no
// test reaches the game folders of the user who runs the suite; caches (the GL
// driver's shaders) go to one folder of the build tree that every run shares.
// Around each
// test the environment and the quit timer are checked: a test that leaves a
// variable changed or a quit timer waiting fails, and the next test still
// starts as it would in a process of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/platform.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// build/test-home/<pid>: home, data and config folders of this run.
class Sandbox : public ::testing::Environment {
public:
    void SetUp() override {
        const fs::path all = fs::path(TSV_BUILD_DIR) / "test-home";
        RemoveStale(all);
        root_ = all / std::to_string(getpid());
        std::error_code ec;
        fs::remove_all(root_, ec);
        for (const char* sub : {"home", "data", "config"}) fs::create_directories(root_ / sub);
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        const fs::path cache = fs::path(TSV_BUILD_DIR) / "test-cache";
        fs::create_directories(cache);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

private:
    // Folders of runs that ended without cleaning up (killed, crashed).
    static void RemoveStale(const fs::path& all) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(all, ec)) {
            const std::string name = e.path().filename().string();
            char* end = nullptr;
            const long pid = std::strtol(name.c_str(), &end, 10);
            if (pid <= 0 || *end || kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
            fs::remove_all(e.path(), ec);
        }
    }
    fs::path root_;
};

std::map<std::string, std::string> Environment() {
    std::map<std::string, std::string> vars;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return vars;
}

class LeftoverCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { before_ = Environment(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::map<std::string, std::string> after = Environment();
        for (const auto& [name, value] : before_) {
            const auto it = after.find(name);
            if (it != after.end() && it->second == value) continue;
            ADD_FAILURE() << "the test left " << name << (it == after.end() ? " unset" : " changed");
            setenv(name.c_str(), value.c_str(), 1);
        }
        for (const auto& [name, value] : after) {
            if (before_.count(name)) continue;
            ADD_FAILURE() << "the test left " << name << " set";
            unsetenv(name.c_str());
        }
        if (plat::CancelQuitAfter()) ADD_FAILURE() << "the test left its quit timer waiting";
    }
    std::map<std::string, std::string> before_;
};

}  // namespace

int main(int argc, char** argv) {
    // No window on the user's display and no sound from their speakers,
    // unless the run asks for other drivers.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Sandbox);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverCheck);
    return RUN_ALL_TESTS();
}
