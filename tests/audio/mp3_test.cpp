// The MP3 folder player: its settings file, the track list, and switching
// itself off when the folder gives nothing to play.
#include <fstream>
#include <sstream>
#include <string>

#include "../core/temp_folder.h"
#include "audio_fixtures.h"
#include "core/log.h"
#include "core/wide.h"

namespace {

// Tests the MP3 player's settings and track list without decoding any music. Small files written
// to a temporary folder stand for the player's folder, the MP3_ functions read them, and the
// results are checked in the shared mp3State. MP3_SetPlayer comes before MP3_LoadSettings, because
// the folder and player name it is given decide which settings file is read or created.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class Mp3Test : public SoundTest {
public:
    TempFolder temp;
    std::string SettingsFile() const { return temp.Str() + "/Ann.Mp3"; }
    void SetPlayer() { MP3_SetPlayer(temp.Wide().c_str(), u"Ann"); }
};

TEST_F(Mp3Test, APlayerWithoutASettingsFileGetsOneWithThePlayerOff) {
    SetPlayer();
    // Switched on beforehand, so that the 0 found afterwards must come from the loading. The file
    // it creates holds RANDOM but not PLAYING, which matches the two flags.
    mp3State.playing = 1;
    MP3_LoadSettings();
    EXPECT_EQ(ReadFile(SettingsFile()), " DIR \"\"\" RANDOM END");
    EXPECT_EQ(mp3State.playing, 0);
    EXPECT_EQ(mp3State.random, 1);
    EXPECT_EQ(mp3State.folder[0], 0);
}

TEST_F(Mp3Test, ReadingTheSettingsFile) {
    SetPlayer();
    struct Case {
        const char* text;
        uint8_t random, playing;
        const char16_t* folder;
    } cases[] = {
        {" DIR \"Music\" END", 0, 0, u"Music"},
        {" DIR \"Music\" RANDOM PLAYING END", 1, 1, u"Music"},
        {" RANDOMLY DIR \"x\" PLAYS", 1, 1, u"x"},  // only the first three letters count
        {" DIR \"y\" STOP RANDOM", 0, 0, u"y"},      // any other word ends the reading
    };
    // The state is not reset between cases, so loading has to clear flags the file does not name:
    // the third case leaves both at 1 and the fourth expects both at 0. There STOP ends the
    // reading before RANDOM is reached.
    for (const Case& c : cases) {
        WriteFile(SettingsFile(), c.text);
        MP3_LoadSettings();
        EXPECT_EQ(mp3State.random, c.random) << c.text;
        EXPECT_EQ(mp3State.playing, c.playing) << c.text;
        EXPECT_EQ(std::u16string(mp3State.folder), c.folder) << c.text;
    }
    MP3_SetPlayer(temp.Wide().c_str(), nullptr);
    // 7 is neither of the values the cases above produce, so finding it again shows that the load
    // did not touch the flag.
    mp3State.random = 7;
    MP3_LoadSettings();  // no current player: nothing changes
    EXPECT_EQ(mp3State.random, 7);
}

TEST_F(Mp3Test, TrackNamesEndInAPointAndMp3InAnyCase) {
    struct Case {
        const char16_t* name;
        bool track;
    } cases[] = {{u"a.mp3", true}, {u"B.MP3", true}, {u"c.Mp3", true}, {u".mp3", true},
                 {u"a.mp4", false}, {u"amp3", false}, {u"a.mp3.txt", false}, {u"mp3", false}};
    // The name has to end in the four characters with the point: ".mp3" alone is enough, while
    // "amp3" and "mp3" lack the point.
    for (const Case& c : cases) EXPECT_EQ(MP3_IsTrackName(c.name), c.track) << WSTR_ToUtf8(c.name);
}

TEST_F(Mp3Test, TheListTakesNinetyNineTracksSortedIgnoringCase) {
    // Numbers from 1000 to 1149 all have four digits, so alphabetical order is also numerical
    // order.
    for (int i = 0; i < 150; ++i) WriteFile(temp.Str() + "/t" + std::to_string(1000 + i) + ".mp3", "");
    WriteFile(temp.Str() + "/A0.MP3", "");
    WriteFile(temp.Str() + "/a1.mp3", "");
    WriteFile(temp.Str() + "/notes.txt", "");
    // A folder with a track's name must be left out. If it were listed it would sort between
    // a1.mp3 and t1000.mp3 and shift the entries after it.
    std::filesystem::create_directories(temp.path / "folder.mp3");
    WSTR_Copy(mp3State.folder, 512, temp.Wide().c_str());
    MP3_ListTracks();
    ASSERT_EQ(mp3State.trackCount, MP3_MAX_TRACKS);
    EXPECT_EQ(std::u16string(mp3State.tracks[0]), u"A0.MP3");
    EXPECT_EQ(std::u16string(mp3State.tracks[1]), u"a1.mp3");
    // The first two places go to A0.MP3 and a1.mp3, so entry i holds number 1000 + (i - 2): entry
    // 2 is t1000.mp3. The tracks dropped at the limit are the last in the alphabet.
    for (int i = 2; i < MP3_MAX_TRACKS; ++i) EXPECT_EQ(WSTR_ToUtf8(mp3State.tracks[i]), "t" + std::to_string(998 + i) + ".mp3");
}

TEST_F(Mp3Test, AFolderWithNothingPlayableSwitchesThePlayerOffAndTheMusicComesBack) {
    struct Case {
        const char* what;
        bool files;
    } cases[] = {{"an empty folder", false}, {"only files that are not MP3 data", true}};
    for (const Case& c : cases) {
        TempFolder music;
        if (c.files)
            for (int i = 0; i < 5; ++i) WriteFile(music.Str() + "/bad" + std::to_string(i) + ".mp3", "not an mp3 at all");
        mp3State = Mp3State{};
        WSTR_Copy(mp3State.folder, 512, (music.Wide() + u"/").c_str());
        mp3State.playing = 1;
        // Cleared first, so that the 1 expected below can only be set by MP3_Init as it gives up.
        // With five unreadable files it must also come to an end instead of trying them for ever.
        soundState.refresh = 0;
        MP3_Init();
        EXPECT_EQ(mp3State.playing, 0) << c.what;
        EXPECT_EQ(mp3State.buffer, nullptr) << c.what;
        EXPECT_EQ(soundState.refresh, 1) << c.what;
    }
}

}  // namespace
