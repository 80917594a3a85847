// The widget-test screen plus an archive of the game's own pages (the files
// under content/data/pages), a fresh data folder and registry, for tests of
// the player pages, the high-score dialog and the settings page.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../core/temp_folder.h"
#include "test_env.h"
#include "core/archive.h"
#include "core/files.h"
#include "core/lmo_format.h"
#include "core/registry.h"
#include "core/wide.h"
#include "ui/pages.h"
#include "ui/players.h"
#include "ui_fixture.h"

// Each test gets its own install and data folders, an archive built from the page sources and an
// empty set of page slots. Tests drive the pages through Choose, one call for each frame.
class FrontEndTest : public UiTest {
protected:
    TempFolder dir;
    // Declared after dir because its value uses dir. Members are destroyed in reverse, so the
    // variable is put back before the folder object goes. It is also set before SetUp runs, and so
    // before REG_Create.
    ScopedEnv configHome{"XDG_CONFIG_HOME", dir.Str() + "/config"};
    void SetUp() override {
        UiTest::SetUp();
        pageState = PageState{};
        for (int32_t s = 0; s < PAG_SLOTS; ++s) PAG_Clear(s);
        REG_Create("Software\\MothLantern\\Tessavon");
        const std::filesystem::path install = dir.path / "game", data = dir.path / "data";
        std::filesystem::create_directories(install);
        std::filesystem::create_directories(data);
        // The paths must be in place before LMO_FindArchives and PLR_ResetForTests run below.
        WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, install.u16string().c_str());
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, data.u16string().c_str());
        std::vector<LMO_SourceEntry> entries = {{"TXT_GAMEID", Bytes("#GAMEID TSVN\n")}};
        const std::filesystem::path pages = std::filesystem::path(TSV_SOURCE_DIR) / "content/data/pages";
        for (const char* cid : {"PAG_PIWELCOME", "PAG_PICREATE", "PAG_PIDELETE", "PAG_PISELECT", "PAG_HSOPTIONS",
                                "PAG_HSCONFIRM", "PAG_HSRESTORE", "PAG_SETTINGS"})
            entries.push_back({cid, Bytes(Read(pages / (std::string(cid) + ".Pag")))});
        std::vector<uint8_t> out;
        std::string why;
        ASSERT_TRUE(LMO_BuildArchive(entries, &out, &why)) << why;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the search for archives.
        std::ofstream(install / "Tessavon.lmo", std::ios::binary).write((const char*)out.data(), (std::streamsize)out.size());
        ASSERT_TRUE(LMO_FindArchives());
        PLR_ResetForTests();
    }
    void TearDown() override {
        // Undone before UiTest::TearDown, so that no player, registry or page state reaches the
        // next test.
        PLR_ResetForTests();
        REG_Close();
        for (int32_t s = 0; s < PAG_SLOTS; ++s) PAG_Clear(s);
        UiTest::TearDown();
    }
    static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
    // A missing page file gives an empty string here, not a failure.
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // One frame in which the page button with this action id is chosen (0: none).
    template <typename F>
    auto Choose(int32_t action, F run) {
        UI_BeginFrame();
        // Set after UI_BeginFrame and before run, so the page code finds the action as this
        // frame's choice without a mouse position.
        widgetState.lastChosen = action;
        auto result = run();
        // Input lasts one frame: a key set before the call is seen by run and gone afterwards, so
        // a test sets it again for each press.
        inputState.leftClicked = 0;
        inputState.doubleClick = 0;
        inputState.lastKey = 0;
        std::memset(inputState.pressed, 0, sizeof inputState.pressed);
        return result;
    }
    std::filesystem::path Players() const { return dir.path / "data/Players"; }
    // Profiles for the players folder (plain token text is read as it is).
    void PutPlayer(const std::string& name) {
        std::filesystem::create_directories(Players());
        std::string codes;
        // The name is written as decimal character codes, each followed by a space: "Al" becomes
        // "65 108 ".
        for (char c : name) codes += std::to_string((int)c) + " ";
        std::ofstream(Players() / (name + ".Plr"), std::ios::binary) << " VER 1 NAM \"\"" << codes << "\" END";
    }
};
