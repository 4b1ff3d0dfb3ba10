/*
 * Exercises the audio device on SDL's dummy driver, with short tones written to a temporary folder
 * for each test. Playback there ends by game time: a test starts clips on channels, passes seconds
 * to Update and asks which channels still play. Where a call must reach the mixer itself, the
 * state is read back through SDL_mixer. Misuse is checked by counting captured log lines, so an
 * additional message breaks a test just as a missing one does.
 */
#include "platform/audio/audio_device.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "platform/log/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

/// A mono 16-bit 44.1 kHz WAV file of a quiet tone lasting `seconds`.
void WriteTone(const fs::path& file, double seconds) {
    // Half a second gives 22050 frames, which at two bytes each make 44100 bytes of sound.
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * 44100));
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        // Lowest byte first, as WAV requires, whatever the byte order of the machine.
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xff));
    };
    bytes += "RIFF";
    // The RIFF size counts what follows it: 36 bytes of remaining header plus the sound. For half
    // a second that is 44136.
    put(36 + frames * 2, 4);
    bytes += "WAVEfmt ";
    // The length of the format block, whose fields follow in a fixed order: coding, channels,
    // frames per second, bytes per second, bytes per frame, bits per sample.
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(44100, 4);
    put(44100 * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(frames * 2, 4);
    // Going through the signed and then the unsigned 16-bit type keeps the bit pattern of negative
    // samples: -3000 becomes 0xF448. A step of 0.06 radians per frame makes a tone of about 421
    // Hz.
    for (std::uint32_t i = 0; i < frames; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 0.06))), 2);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Counts matching lines, not matches: a line that holds the fragment twice adds one.
int CountLines(const LogCapture& log, std::string_view fragment) {
    int count = 0;
    for (const std::string& line : log.Lines())
        if (line.find(fragment) != std::string::npos) ++count;
    return count;
}

class AudioDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before AudioDevice::Open, since SDL picks its driver when audio starts.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Log::SetStderr(false);
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep tests that run in parallel processes out of each other's
        // folders.
        m_Dir = fs::temp_directory_path() /
                ("starfloe_audio_" + std::string(test->name()) + "_" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        WriteTone(m_Dir / "short.wav", 0.5);
        WriteTone(m_Dir / "blip.wav", 0.1);
        m_Device = AudioDevice::Open();
        // A failed ASSERT in SetUp skips the test body, so tests can use both clips without
        // checking them for null. TearDown still runs.
        ASSERT_EQ(m_Device->LoadFolder(m_Dir), 2);
        m_Short = m_Device->Clip("short");
        m_Blip = m_Device->Clip("blip");
        ASSERT_TRUE(m_Short && m_Blip);
    }
    void TearDown() override {
        m_Device.reset();
        std::error_code ignored;
        // With an error code this overload reports failure instead of throwing, so a leftover file
        // cannot fail the test.
        fs::remove_all(m_Dir, ignored);
        Log::SetStderr(true);
    }

    fs::path m_Dir;
    std::unique_ptr<AudioDevice> m_Device;
    // Both clips come from the device opened in SetUp. A test that replaces `m_Device` has to look
    // them up again.
    const AudioClip* m_Short = nullptr;
    const AudioClip* m_Blip = nullptr;
};

TEST_F(AudioDeviceTest, OpensSilentlyOnTheDummyDriverWithOneLine) {
    // The first device is closed before the capture starts, so only the lines of the new one are
    // counted.
    m_Device.reset();
    LogCapture log;
    m_Device = AudioDevice::Open();
    EXPECT_FALSE(m_Device->HasDevice());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("silent"));
    EXPECT_FLOAT_EQ(m_Device->MasterVolume(), 1.0f);
    // An argument of -1 asks SDL_mixer for the volume without changing it.
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

TEST_F(AudioDeviceTest, LoadsTheGameSoundsByName) {
    // The result counts the clips added by this call, so the two from SetUp are not in the 20.
    EXPECT_EQ(m_Device->LoadFolder(fs::path(STARFLOE_BUILD_ASSETS) / "audio"), 20);
    for (const char* name :
         {"getFish_1",       "getFish_2",    "getFish_3",    "buttonClick", "buttonBack",
          "tapToContinue",   "surfSelect",   "genderSelect", "buttonBuy",   "penguineExplosion",
          "penguineRevival", "openChest",    "goldSound",    "dead",        "giftFlying",
          "giftStop",        "laserPrepare", "laserShoot",   "music_menu",  "music_ingame"}) {
        const AudioClip* clip = m_Device->Clip(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->Name(), name);
        EXPECT_NE(clip->Chunk(), nullptr) << name;  // decoded by the mixer, even on dummy
        EXPECT_GT(clip->Duration(), 0.0f) << name;
    }
    // The expected length works out at 22.857 s.
    EXPECT_NEAR(m_Device->Clip("music_menu")->Duration(), 32 * 60.0 / 84, 1e-3);
    // Loading a second folder leaves earlier clips, and pointers to them, valid.
    EXPECT_NEAR(m_Short->Duration(), 0.5, 1e-4);
}

TEST_F(AudioDeviceTest, BadFilesAndNamesLogOnceAndTheRestLoad) {
    const fs::path folder = m_Dir / "mixed";
    // A directory whose name ends like a sound file must be passed over.
    fs::create_directories(folder / "folder.wav");
    WriteTone(folder / "good.wav", 0.2);
    // The extension matches in capitals too, while the clip's name keeps its case.
    WriteTone(folder / "LOUD.WAV", 0.2);
    std::ofstream(folder / "broken.wav") << "this is not a sound";
    std::ofstream(folder / "empty.wav");
    std::ofstream(folder / "notes.txt") << "ignored";
    WriteTone(folder / "short.wav", 0.3);  // the name is taken already

    LogCapture log;
    EXPECT_EQ(m_Device->LoadFolder(folder), 2);
    EXPECT_NE(m_Device->Clip("good"), nullptr);
    EXPECT_NE(m_Device->Clip("LOUD"), nullptr);
    EXPECT_EQ(CountLines(log, "broken.wav"), 1);
    EXPECT_EQ(CountLines(log, "empty.wav"), 1);
    EXPECT_EQ(CountLines(log, "'short'"), 1);
    // One line each for the broken, the empty and the duplicate file. The directory and the text
    // file are skipped without a word.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_NEAR(m_Device->Clip("short")->Duration(), 0.5, 1e-4);  // the first one stays

    log.Clear();
    EXPECT_EQ(m_Device->Clip("broken"), nullptr);
    // Asking again for the same missing name adds no second line, so a lookup repeated on each
    // frame cannot flood the log.
    EXPECT_EQ(m_Device->Clip("broken"), nullptr);
    EXPECT_EQ(m_Device->Clip("nothing"), nullptr);
    EXPECT_EQ(CountLines(log, "no clip named 'broken'"), 1);
    EXPECT_EQ(CountLines(log, "no clip named 'nothing'"), 1);

    log.Clear();
    EXPECT_EQ(m_Device->LoadFolder(m_Dir / "missing"), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(AudioDeviceTest, OneShotPlaysPausesAndEndsOnGameTime) {
    // Channel -1 lets the device choose, 0 loops means a single pass, and 1 is full volume.
    const int channel = m_Device->Play(*m_Short, -1, 0, 1);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(m_Device->IsPlaying(channel));
    EXPECT_TRUE(m_Device->IsPlaying(-1));
    m_Device->Update(0.2f);
    EXPECT_TRUE(m_Device->IsPlaying(channel));

    m_Device->Pause(channel);
    EXPECT_FALSE(m_Device->IsPlaying(channel));
    EXPECT_TRUE(m_Device->IsPaused(channel));
    m_Device->Update(10);  // a paused clip does not move on
    m_Device->Resume(channel);
    EXPECT_TRUE(m_Device->IsPlaying(channel));
    EXPECT_FALSE(m_Device->IsPaused(channel));
    // The clip has now played 0.2 + 0.29 = 0.49 s of its 0.5 s; the next 0.02 s ends it. Had the
    // pause counted, it would be over already.
    m_Device->Update(0.29f);
    EXPECT_TRUE(m_Device->IsPlaying(channel));
    m_Device->Update(0.02f);
    EXPECT_FALSE(m_Device->IsPlaying(channel));
    EXPECT_FALSE(m_Device->IsPlaying(-1));

    EXPECT_EQ(m_Device->Play(*m_Short, channel, 0, 1), channel);
    m_Device->Stop(channel);
    EXPECT_FALSE(m_Device->IsPlaying(channel));
    EXPECT_FALSE(m_Device->IsPaused(channel));
}

// The loop count is the number of repeats after the first pass: 2 gives three passes, 1.5 s for
// this clip. It still plays at 1.4 s and has ended at 1.51 s. A count of -1 never ends.
TEST_F(AudioDeviceTest, LoopsLastTheirPasses) {
    const int forever = m_Device->Play(*m_Short, -1, -1, 1);
    const int thrice = m_Device->Play(*m_Short, -1, 2, 1);
    m_Device->Update(1.4f);
    EXPECT_TRUE(m_Device->IsPlaying(thrice));
    m_Device->Update(0.11f);
    EXPECT_FALSE(m_Device->IsPlaying(thrice));
    m_Device->Update(1000);
    EXPECT_TRUE(m_Device->IsPlaying(forever));
}

TEST_F(AudioDeviceTest, CallsReachTheMixer) {
    // A looping clip never ends by itself, so the mixer's own state can be read back.
    const int channel = m_Device->Play(*m_Short, -1, -1, 0.5f);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Playing(channel), 1);
    EXPECT_EQ(Mix_GetChunk(channel), m_Short->Chunk());
    // Half of MIX_MAX_VOLUME, which is 128.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);
    // Mix_Paused is not read back: SDL_mixer keeps the pause time as its flag, and that time is
    // 0 during the first millisecond after SDL starts, as in a test process of its own.
    m_Device->Stop(channel);
    EXPECT_EQ(Mix_Playing(channel), 0);
}

// Channels are reserved from 0 upwards, and a one-shot that names no channel must land above them,
// here on 2 or higher.
TEST_F(AudioDeviceTest, OneShotsShareTheUnreservedChannels) {
    EXPECT_EQ(m_Device->ReserveChannel(), 0);
    EXPECT_EQ(m_Device->ReserveChannel(), 1);
    const int first = m_Device->Play(*m_Blip, -1, 0, 1);
    const int second = m_Device->Play(*m_Blip, -1, 0, 1);
    EXPECT_GE(first, 2);
    EXPECT_GE(second, 2);
    EXPECT_NE(first, second);
    EXPECT_TRUE(m_Device->IsPlaying(first));
    EXPECT_TRUE(m_Device->IsPlaying(second));

    m_Device->Update(0.2f);
    EXPECT_EQ(m_Device->Play(*m_Blip, -1, 0, 1), first);  // free again once it ended
}

TEST_F(AudioDeviceTest, SilentDeviceReusesTheOldestChannelWhenAllAreBusy) {
    // Update may never be called (a tool, a test): one-shots must still find a channel.
    std::set<int> used;
    const int oldest = m_Device->Play(*m_Blip, -1, 0, 1);
    used.insert(oldest);
    for (int i = 1; i < AudioDevice::kChannels; ++i) used.insert(m_Device->Play(*m_Blip, -1, 0, 1));
    // As many different channels as there are calls: none is reused while another is still free.
    EXPECT_EQ(used.size(), static_cast<std::size_t>(AudioDevice::kChannels));
    EXPECT_EQ(m_Device->Play(*m_Short, -1, 0, 1), oldest);
}

TEST_F(AudioDeviceTest, ReservingEveryChannelLeavesNoneForOneShots) {
    for (int i = 0; i < AudioDevice::kChannels; ++i) EXPECT_EQ(m_Device->ReserveChannel(), i);
    LogCapture log;
    EXPECT_EQ(m_Device->ReserveChannel(), -1);
    EXPECT_EQ(m_Device->Play(*m_Blip, -1, 0, 1), -1);
    // One line for the refused reservation and one for the one-shot that found no channel.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(m_Device->Play(*m_Blip, 5, 0, 1), 5);  // its owner may still use it
}

TEST_F(AudioDeviceTest, VolumesAreClampedToZeroToOne) {
    const int channel = m_Device->Play(*m_Short, -1, -1, 1);
    // NaN has a case of its own because it compares false with both limits, so a plain clamp would
    // let it through. It must give silence.
    const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f},
                                             {1.0f, 1.0f},  {3.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& [given, expected] : cases) {
        m_Device->SetMasterVolume(given);
        EXPECT_FLOAT_EQ(m_Device->MasterVolume(), expected) << given;
        EXPECT_EQ(Mix_MasterVolume(-1), std::lround(expected * MIX_MAX_VOLUME)) << given;
        m_Device->SetVolume(channel, given);
        // The mixer keeps channel and master volume apart, so this reads the channel's own value:
        // 0.25 gives 32, even with the master at 0.25 as well.
        EXPECT_EQ(Mix_Volume(channel, -1), std::lround(expected * MIX_MAX_VOLUME)) << given;
        // Naming a busy channel replaces its clip, and the volume given to Play is clamped like
        // the others.
        m_Device->Play(*m_Blip, channel, 0, given);
        EXPECT_EQ(Mix_Volume(channel, -1), std::lround(expected * MIX_MAX_VOLUME)) << given;
    }
}

TEST_F(AudioDeviceTest, BadArgumentsLogAndChangeNothing) {
    const int playing = m_Device->Play(*m_Short, -1, -1, 1);
    LogCapture log;
    EXPECT_EQ(m_Device->Play(*m_Blip, AudioDevice::kChannels, 0, 1), -1);
    EXPECT_EQ(m_Device->Play(*m_Blip, -2, 0, 1), -1);
    m_Device->Stop(99);
    m_Device->Pause(-5);
    // Relies on the device having no more than 32 channels. With more, this call would be valid
    // and the line count below would change.
    m_Device->Resume(32);
    m_Device->SetVolume(1000, 0.5f);
    EXPECT_FALSE(m_Device->IsPlaying(77));
    EXPECT_FALSE(m_Device->IsPaused(-1));
    m_Device->Update(-1);
    m_Device->Update(std::numeric_limits<float>::quiet_NaN());
    // Two lines from Play, four from the channel calls and two from Update. The two queries answer
    // false without logging.
    EXPECT_EQ(log.Lines().size(), 8u);
    EXPECT_TRUE(m_Device->IsPlaying(playing));

    log.Clear();
    const int once = m_Device->Play(*m_Blip, -1, -7, 1);  // nonsense loop count: played once
    ASSERT_GE(once, 0);
    EXPECT_EQ(log.Lines().size(), 1u);
    m_Device->Update(0.11f);
    EXPECT_FALSE(m_Device->IsPlaying(once));
}

}  // namespace
}  // namespace platform
