#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/control.h"
#include "platform/sound/cue_sheet_format.h"
#include "platform/sound/kit.h"
#include "platform/sound/output_device.h"
#include "tests/support/sound_data_writer.h"

namespace {

namespace ps = plat::sound;

class SoundKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ps::control().reset();
        ps::library_config config;
        config.output_channels = 6;
        work.resize(static_cast<size_t>(ps::library_work_size(config)));
        ASSERT_TRUE(ps::initialize_library(config, work.data(), static_cast<int32_t>(work.size())));
    }
    void TearDown() override { ps::control().reset(); }

    ps::player* NewPlayer() {
        ps::player_config config;
        playerWork.emplace_back(static_cast<size_t>(ps::player_work_size(config)));
        return ps::create_player(config, playerWork.back().data(), static_cast<int32_t>(playerWork.back().size()));
    }
    ps::cue_sheet* LoadSheet(const std::string& bytes) {
        const int32_t size = ps::cue_sheet_work_size(bytes.data(), static_cast<int32_t>(bytes.size()));
        if (size <= 0) return nullptr;
        sheetWork.emplace_back(static_cast<size_t>(size));
        return ps::load_cue_sheet(bytes.data(), static_cast<int32_t>(bytes.size()), sheetWork.back().data(), size);
    }

    std::vector<uint8_t> work;
    std::vector<std::vector<uint8_t>> playerWork, sheetWork;
};

TEST_F(SoundKitTest, CuePlaysThroughPrepAndEndsAfterItsLength) {
    ps::control().set_prep_time_us(10000);
    ps::cue_sheet* sheet = LoadSheet(zelk_test::write_test_cue_sheet({{3, "hit", 100, 0, {}}}));
    ASSERT_NE(sheet, nullptr);
    ps::player* p = NewPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ps::player_status(p), ps::kStopped);
    ps::player_set_cue(p, sheet, 3);
    const uint32_t id = ps::player_start(p);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(ps::player_status(p), ps::kPrep);
    ps::control().advance_us(10000);
    EXPECT_EQ(ps::player_status(p), ps::kPlaying);
    EXPECT_EQ(ps::playback_status(id), ps::kPlaying);
    ps::control().advance_us(99000);
    EXPECT_EQ(ps::player_status(p), ps::kPlaying);
    ps::control().advance_us(1000);
    EXPECT_EQ(ps::player_status(p), ps::kPlayEnd);
    // A new start leaves the old playback id behind.
    const uint32_t second = ps::player_start(p);
    EXPECT_NE(second, id);
    EXPECT_EQ(ps::playback_status(id), ps::kStopped);
}

TEST_F(SoundKitTest, UnknownCueAndMissingFileEndInError) {
    ps::cue_sheet* sheet = LoadSheet(zelk_test::write_test_cue_sheet({{1, "a", 100, 0, {}}}));
    ps::player* p = NewPlayer();
    ps::player_set_cue(p, sheet, 2);
    ps::player_start(p);
    EXPECT_EQ(ps::player_status(p), ps::kError);
    ps::player_set_file(p, "data/snda2/stream/none.adx");
    ps::player_start(p);
    EXPECT_EQ(ps::player_status(p), ps::kError);
    ps::control().add_stream_file("data/snda2/stream/a.adx", 2, 48000, 2000);
    ps::player_set_file(p, "data/snda2/stream/a.adx");
    const uint32_t id = ps::player_start(p);
    EXPECT_EQ(ps::player_status(p), ps::kPlaying);
    ps::playback_format format;
    ASSERT_TRUE(ps::playback_get_format(id, &format));
    EXPECT_EQ(format.samples, 96000);
    ps::control().advance_frames(60);
    EXPECT_EQ(ps::playback_time_ms(id), 1000);
    EXPECT_GE(ps::control().error_count(), 2u);
}

TEST_F(SoundKitTest, PauseHoldsTheClockAndReleasedStopsTakeTheirTime) {
    ps::cue_sheet* sheet = LoadSheet(zelk_test::write_test_cue_sheet({{1, "a", 1000, 0, {}}}));
    ps::player* p = NewPlayer();
    ps::player_set_cue(p, sheet, 1);
    ps::player_pause(p, true);  // a player paused before its start starts paused
    const uint32_t id = ps::player_start(p);
    ps::control().advance_us(5000000);
    EXPECT_EQ(ps::player_status(p), ps::kPlaying);
    EXPECT_EQ(ps::playback_time_ms(id), 0);
    ps::player_pause(p, false);
    ps::control().advance_us(400000);
    EXPECT_EQ(ps::playback_time_ms(id), 400);

    ps::control().set_release_time_us(50000);
    ps::player_stop(p);
    EXPECT_EQ(ps::player_status(p), ps::kPlaying);
    ps::control().advance_us(50000);
    EXPECT_EQ(ps::player_status(p), ps::kStopped);
    ps::player_start(p);
    ps::player_stop_now(p);
    EXPECT_EQ(ps::player_status(p), ps::kStopped);
}

TEST_F(SoundKitTest, ControlsReadBack) {
    ps::cue_sheet* sheet =
        LoadSheet(zelk_test::write_test_cue_sheet({{7, "engine", 0, 0, {"Distance", "Filter"}}}));
    ASSERT_EQ(ps::cue_sheet_aisac_count(sheet, 7), 2);
    EXPECT_STREQ(ps::cue_sheet_aisac_name(sheet, 7, 1), "Filter");
    EXPECT_EQ(ps::cue_sheet_aisac_name(sheet, 7, 2), nullptr);
    ps::player* p = NewPlayer();
    ps::player_set_cue(p, sheet, 7);
    ps::player_start(p);
    ps::player_set_volume(p, 0.5f);
    ps::player_set_pan_angle(p, 90.0f);
    ps::player_set_interior_distance(p, 0.25f);
    ps::player_set_pan_volume(p, 0.75f);
    ps::player_set_pitch(p, 100.0f);
    ps::player_set_aisac(p, "Filter", 0.3f);
    ps::player_set_bus_send(p, "BUS1", 0.6f);
    ps::player_set_setting(p, 177, 0);
    ps::player_update(p);
    const ps::player_info info = ps::control().player_state(p);
    EXPECT_EQ(info.status, ps::kPlaying);  // length 0 plays until stopped
    EXPECT_FLOAT_EQ(info.volume, 0.5f);
    EXPECT_FLOAT_EQ(info.pan_angle, 90.0f);
    EXPECT_FLOAT_EQ(info.interior_distance, 0.25f);
    EXPECT_FLOAT_EQ(info.pan_volume, 0.75f);
    EXPECT_FLOAT_EQ(info.pitch, 100.0f);
    EXPECT_FLOAT_EQ(info.aisac_value("Filter"), 0.3f);
    EXPECT_FLOAT_EQ(info.bus_send("BUS1"), 0.6f);
    EXPECT_EQ(info.updates, 1u);
    ASSERT_EQ(info.settings.size(), 1u);
    EXPECT_EQ(info.settings[0], std::make_pair(177, 0));
}

TEST_F(SoundKitTest, CueSheetsOutOfShapeAreRefused) {
    const std::string good = zelk_test::write_test_cue_sheet({{1, "a", 10, 0, {"X"}}});
    EXPECT_GT(ps::cue_sheet_work_size(good.data(), static_cast<int32_t>(good.size())), 0);
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"magic", 0, 0},
        {"cue count past the end", 8, 1000},
        {"cue records past the end", 12, 0xFFFFFFF0u},
        {"AISAC list past the end", 20, 0xFFFFFFF0u},
        {"strings past the end", 28, 0x10000},
        {"name outside the strings", 32 + 4, 999},
        {"AISAC range outside the list", 32 + 20, 2},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        for (int i = 0; i < 4; ++i) bad[c.offset + i] = static_cast<char>(c.value >> (8 * i));
        EXPECT_LE(ps::cue_sheet_work_size(bad.data(), static_cast<int32_t>(bad.size())), 0) << c.what;
    }
    // The AISAC list's entries name texts of the string area too: one past its end, or at a text whose end the
    // area cuts off, is refused.
    const auto word = [](const std::string& b, size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
        return v;
    };
    const size_t aisacAt = word(good, 20);
    const uint32_t stringsSize = word(good, 28);
    for (uint32_t entry : {stringsSize, 999u}) {
        std::string bad = good;
        for (int i = 0; i < 4; ++i) bad[aisacAt + size_t(i)] = static_cast<char>(entry >> (8 * i));
        EXPECT_LE(ps::cue_sheet_work_size(bad.data(), static_cast<int32_t>(bad.size())), 0) << entry;
    }
    {
        std::string bad = good;
        const uint32_t nameAt = word(good, aisacAt), cut = nameAt + 1;  // the area ends inside "X"
        for (int i = 0; i < 4; ++i) bad[28 + size_t(i)] = static_cast<char>(cut >> (8 * i));
        for (int i = 0; i < 4; ++i) bad[32 + 4 + size_t(i)] = static_cast<char>(0xFFu);  // the cue has no name
        EXPECT_LE(ps::cue_sheet_work_size(bad.data(), static_cast<int32_t>(bad.size())), 0);
        for (int i = 0; i < 4; ++i) bad[28 + size_t(i)] = static_cast<char>((cut + 1) >> (8 * i));
        EXPECT_GT(ps::cue_sheet_work_size(bad.data(), static_cast<int32_t>(bad.size())), 0);  // with its end, it reads
    }
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_LE(ps::cue_sheet_work_size(good.data(), static_cast<int32_t>(cut)), 0) << cut;
}

// Cues may name one AISAC list between them; the sheet keeps each name once rather than a copy per cue, so
// many cues over one long list cannot make a small sheet take memory without bound.
TEST_F(SoundKitTest, CuesSharingAnAisacListReadTheSheetsOneCopy) {
    std::string bytes = zelk_test::write_test_cue_sheet({{1, "a", 10, 0, {"Distance", "Filter"}}, {2, "b", 10, 0, {}}});
    const size_t second = plat::sound::kCueSheetHeaderSize + plat::sound::kCueRecordSize;
    for (int i = 0; i < 4; ++i) bytes[second + 16 + i] = 0;                        // first name index 0
    for (int i = 0; i < 4; ++i) bytes[second + 20 + i] = i == 0 ? char(2) : '\0';  // two names
    ps::cue_sheet* sheet = LoadSheet(bytes);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(ps::cue_sheet_aisac_count(sheet, 2), 2);
    for (int32_t k = 0; k < 2; ++k) {
        const char* mine = ps::cue_sheet_aisac_name(sheet, 2, k);
        ASSERT_NE(mine, nullptr) << k;
        EXPECT_STREQ(mine, k == 0 ? "Distance" : "Filter");
        EXPECT_EQ(mine, ps::cue_sheet_aisac_name(sheet, 1, k)) << k;
    }
    EXPECT_EQ(ps::cue_sheet_aisac_name(sheet, 2, 2), nullptr);
}

// Names that point at one text of the string area read that one text: a sheet of many entries naming one long
// text costs no more than its file.
TEST_F(SoundKitTest, AisacEntriesNamingOneTextReadTheSheetsOneCopy) {
    std::string bytes = zelk_test::write_test_cue_sheet({{1, "a", 10, 0, {"Distance", "Filter"}}});
    const size_t aisacAt = size_t(uint8_t(bytes[20])) | size_t(uint8_t(bytes[21])) << 8 |
                           size_t(uint8_t(bytes[22])) << 16 | size_t(uint8_t(bytes[23])) << 24;
    for (int i = 0; i < 4; ++i) bytes[aisacAt + 4 + size_t(i)] = bytes[aisacAt + size_t(i)];  // entry 1 names entry 0's text
    ps::cue_sheet* sheet = LoadSheet(bytes);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(ps::cue_sheet_aisac_count(sheet, 1), 2);
    const char* first = ps::cue_sheet_aisac_name(sheet, 1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "Distance");
    EXPECT_EQ(ps::cue_sheet_aisac_name(sheet, 1, 1), first);
}

TEST_F(SoundKitTest, SpeakerAnglesMustBeOrdered) {
    EXPECT_FALSE(ps::set_speaker_angles_4ch(45.0f, -45.0f, -135.0f, 135.0f));
    EXPECT_FALSE(ps::control().speakers().angles_4ch_set);
    EXPECT_TRUE(ps::set_speaker_angles_4ch(-45.0f, 45.0f, -135.0f, 135.0f));
    EXPECT_TRUE(ps::control().speakers().angles_4ch_set);
    EXPECT_EQ(ps::control().speakers().angles_4ch_refused, 1u);
}

TEST_F(SoundKitTest, WorkAreasMustFit) {
    ps::voice_pool_config pool;
    pool.voices = 4;
    std::vector<uint8_t> small(16);
    EXPECT_EQ(ps::create_voice_pool(pool, small.data(), 16), nullptr);
    ps::player_config config;
    EXPECT_EQ(ps::create_player(config, nullptr, 0), nullptr);
    ps::control().fail_player_creation(true);
    EXPECT_EQ(NewPlayer(), nullptr);
}

TEST_F(SoundKitTest, OutputDeviceFollowsTheControlSide) {
    ps::output_device_info info;
    EXPECT_EQ(ps::query_default_output_device(&info), ps::device_query::found);
    EXPECT_TRUE(info.format_read);
    EXPECT_EQ(info.format.sample_rate, 48000u);
    ps::control().set_output_device(u"usb", {1, 2, 44100});
    ps::query_default_output_device(&info);
    EXPECT_EQ(info.id, u"usb");
    EXPECT_EQ(info.format.sample_rate, 44100u);
    ps::control().fail_format_read(true);
    ps::query_default_output_device(&info);
    EXPECT_FALSE(info.format_read);
    ps::control().unplug_output_device();
    EXPECT_EQ(ps::query_default_output_device(&info), ps::device_query::no_device);
    ps::control().fail_device_enumerator(true);
    EXPECT_EQ(ps::query_default_output_device(&info), ps::device_query::enumerator_failed);
    EXPECT_EQ(ps::control().device_queries(), 5u);
}

struct LevelWord {
    std::atomic<int32_t> peak{0};
    std::atomic<uint32_t> calls{0};
};
void KeepPeak(void* user, uint32_t, uint32_t channels, uint32_t samples, int16_t* const* data) {
    auto* level = static_cast<LevelWord*>(user);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < samples; ++i) {
            const int32_t v = data[c][i] < 0 ? -data[c][i] : data[c][i];
            if (v > level->peak.load()) level->peak.store(v);
        }
    level->calls.fetch_add(1);
}

TEST_F(SoundKitTest, SampleCallbackIsFedFromAnyThreadWhilePlayersComeAndGo) {
    ps::player* p = NewPlayer();
    LevelWord level;
    ps::player_set_sample_callback(p, &KeepPeak, &level);
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        int16_t v = 1;
        while (!stop.load()) {
            ps::control().feed_samples(p, {{v, static_cast<int16_t>(-v)}, {0, 0}});
            v = static_cast<int16_t>(v % 1000 + 1);
        }
    });
    // The main thread keeps changing the kit while samples arrive.
    for (int i = 0; i < 2000; ++i) {
        ps::player* other = NewPlayer();
        ps::player_set_volume(p, float(i % 10) / 10.0f);
        ps::destroy_player(other);
        if (i % 100 == 0) ps::player_set_sample_callback(p, &KeepPeak, &level);
    }
    while (level.calls.load() == 0) std::this_thread::yield();
    ps::player_clear_callback(p);
    const uint32_t after = level.calls.load();
    EXPECT_FALSE(ps::control().feed_samples(p, {{1}}));
    stop.store(true);
    feeder.join();
    EXPECT_EQ(level.calls.load(), after);
    EXPECT_GT(level.peak.load(), 0);
}

TEST_F(SoundKitTest, APausedPlayerPreparesAndHoldsItsStreamBuffered) {
    ps::control().set_prep_time_us(100000);
    ps::control().add_stream_file("s.adx", 2, 48000, 1000);
    ps::player* p = NewPlayer();
    ps::player_pause(p, true);
    ps::player_set_file(p, "s.adx");
    const uint32_t id = ps::player_start(p);
    EXPECT_EQ(ps::player_status(p), ps::kPrep);
    ps::control().advance_us(100000);
    // Buffered while paused: it reports playing, but no time passes.
    EXPECT_EQ(ps::player_status(p), ps::kPlaying);
    ps::control().advance_us(5000000);
    EXPECT_EQ(ps::playback_time_ms(id), 0);
    EXPECT_EQ(ps::playback_sample_count_96k(id), 0);
    ps::player_pause(p, false);
    ps::control().advance_us(250000);
    EXPECT_EQ(ps::playback_time_ms(id), 250);
    EXPECT_EQ(ps::playback_sample_count_96k(id), 24000);
    ps::control().advance_us(750000);
    EXPECT_EQ(ps::player_status(p), ps::kPlayEnd);
    EXPECT_EQ(ps::playback_sample_count_96k(id + 100), -1);
}

// Stream files come from the kit's file source when the control side did not register them.
struct SourceRecord {
    std::string asked;
    std::string bytes;
};
bool ServeStreamFile(const char* path, ps::stream_file_info* out, void* user) {
    auto* r = static_cast<SourceRecord*>(user);
    r->asked = path;
    return ps::parse_stream_file_header(r->bytes.data(), static_cast<uint32_t>(r->bytes.size()), out);
}

TEST_F(SoundKitTest, StreamFilesComeFromTheFileSource) {
    SourceRecord source{"", zelk_test::write_test_stream_file(6, 48000, 48000 * 3)};
    ps::set_stream_file_source(&ServeStreamFile, &source);
    ps::player* p = NewPlayer();
    ps::player_set_file(p, "data/snda2/stream/x.adx");
    const uint32_t id = ps::player_start(p);
    EXPECT_EQ(source.asked, "data/snda2/stream/x.adx");
    EXPECT_EQ(ps::player_status(p), ps::kPlaying);
    ps::playback_format format;
    ASSERT_TRUE(ps::playback_get_format(id, &format));
    EXPECT_EQ(format.channels, 6u);
    EXPECT_EQ(format.samples, 48000 * 3);
    // A registered file is not asked for.
    ps::control().add_stream_file("reg.adx", 2, 48000, 10);
    ps::player_set_file(p, "reg.adx");
    ps::player_start(p);
    EXPECT_EQ(ps::control().stream_source_queries(), 1u);
    source.bytes = "not a stream";
    ps::player_set_file(p, "data/snda2/stream/y.adx");
    ps::player_start(p);
    EXPECT_EQ(ps::player_status(p), ps::kError);
    // Reset forgets the source.
    ps::control().reset();
    EXPECT_EQ(ps::control().stream_source_queries(), 0u);
}

TEST(SoundKitStreamHeader, RefusesAnythingButAWholeValidHeader) {
    const std::string good = zelk_test::write_test_stream_file(2, 44100, 44100);
    ps::stream_file_info info;
    ASSERT_TRUE(ps::parse_stream_file_header(good.data(), static_cast<uint32_t>(good.size()), &info));
    EXPECT_EQ(info.length_ms, 1000u);
    struct Case {
        size_t offset;
        uint32_t value;
        const char* why;
    };
    const Case cases[] = {
        {0, 0x4D525454, "magic"}, {4, 2, "version"},        {8, 0, "no channels"},
        {8, 9, "too many channels"}, {12, 0, "no rate"},     {12, 192001, "rate too high"},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        for (int i = 0; i < 4; ++i) bad[c.offset + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
        EXPECT_FALSE(ps::parse_stream_file_header(bad.data(), static_cast<uint32_t>(bad.size()), &info)) << c.why;
    }
    EXPECT_FALSE(ps::parse_stream_file_header(good.data(), 19, &info));
    EXPECT_FALSE(ps::parse_stream_file_header(nullptr, 20, &info));
    // A length that rounds to no milliseconds still has one; an endless one stays 0.
    const std::string tiny = zelk_test::write_test_stream_file(1, 48000, 1);
    ASSERT_TRUE(ps::parse_stream_file_header(tiny.data(), static_cast<uint32_t>(tiny.size()), &info));
    EXPECT_EQ(info.length_ms, 1u);
    const std::string endless = zelk_test::write_test_stream_file(1, 48000, 0);
    ASSERT_TRUE(ps::parse_stream_file_header(endless.data(), static_cast<uint32_t>(endless.size()), &info));
    EXPECT_EQ(info.length_ms, 0u);
    const std::string longest = zelk_test::write_test_stream_file(1, 1, 0xFFFFFFFFu);
    ASSERT_TRUE(ps::parse_stream_file_header(longest.data(), static_cast<uint32_t>(longest.size()), &info));
    EXPECT_EQ(info.length_ms, 0xFFFFFFFFu);
}

struct FloatPeak {
    uint32_t format = 99;
    float peak = 0.0f;
};
void KeepFloatPeak(void* user, uint32_t format, uint32_t channels, uint32_t samples, int16_t* const* data) {
    auto* r = static_cast<FloatPeak*>(user);
    r->format = format;
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < samples; ++i) r->peak = std::max(r->peak, reinterpret_cast<const float*>(data[c])[i]);
}

TEST_F(SoundKitTest, FloatSamplesArriveWithTheirFormatWord) {
    ps::player* p = NewPlayer();
    FloatPeak peak;
    ps::player_set_sample_callback(p, &KeepFloatPeak, &peak);
    ASSERT_TRUE(ps::control().feed_float_samples(p, {{0.25f, -0.9f}, {0.5f, 0.1f}}));
    EXPECT_EQ(peak.format, 1u);
    EXPECT_FLOAT_EQ(peak.peak, 0.5f);
}

}  // namespace
