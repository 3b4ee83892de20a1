// The karaoke game for tests: the stage's player person and an idle talk layer, a sound port whose streams have a clock the test sets and can refuse to start,
// the karaoke layouts and pack mounted from memory, an action manager, and helpers that load a chart into the
// game through its own sink and run frames of the song step.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/ccc.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cse_projects.h"
#include "tests/support/boot_data_minigames_karaoke.h"
#include "tests/support/csb_writer.h"
#include "tests/support/karaoke_chart_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_tables_scope.h"

namespace zelk_test {

// The singers' models are ready as soon as they are made.
inline void MakeSingersReady(mng_karaoke::MiniGameKaraoke* game) {
    if (game == nullptr) return;
    for (mng_karaoke::KaraokeSinger* singer : game->singers)
        if (singer != nullptr && singer->GetHuman() != nullptr && singer->GetHuman()->m_humanDraw != nullptr)
            singer->GetHuman()->m_humanDraw->m_state = CHumanDraw::kReady;
}

// Cues are recorded; streams are numbered from 1, their time is set by the test, and a stream can be made to
// fail (it never starts) or to stay unbuffered (it never reports playing).
class FakeKaraokeSound final : public mng_karaoke::KaraokeSoundPort {
public:
    struct Stream {
        std::string path;
        bool started = false;
        bool fails = false;
        bool buffered = true;  // false: prepared, its data still on the way (it does not report playing)
        int32_t volume = 0;
        int32_t stopFrames = -1;  // -1 not stopped
        float seconds = 0.0f;
    };
    void PlayCue(uint32_t cueId, int32_t* handle) override {
        cues.push_back(cueId);
        if (handle != nullptr) *handle = static_cast<int32_t>(cues.size());
        if (handle != nullptr) playing[*handle] = true;
    }
    void StopCue(int32_t handle) override {
        stoppedCues.push_back(handle);
        playing[handle] = false;
    }
    bool IsCuePlaying(int32_t handle) override { return playing.count(handle) != 0 && playing[handle]; }
    int32_t PrepareStream(const char* path) override {
        streams.push_back(Stream{path});
        return static_cast<int32_t>(streams.size());
    }
    Stream* Find(int32_t s) { return s >= 1 && size_t(s) <= streams.size() ? &streams[size_t(s) - 1] : nullptr; }
    void StartStream(int32_t s, int32_t volume, int32_t) override {
        if (Stream* st = Find(s)) {
            st->volume = volume;
            if (!st->fails) st->started = true;
        }
    }
    void StopStream(int32_t s, int32_t frames) override {
        if (Stream* st = Find(s)) {
            st->stopFrames = frames;
            st->started = false;
        }
    }
    bool IsStreamValid(int32_t s) override { return Find(s) != nullptr; }
    bool IsStreamStarted(int32_t s) override { return Find(s) != nullptr && Find(s)->started; }
    bool IsStreamPlaying(int32_t s) override {
        return Find(s) != nullptr && Find(s)->buffered && Find(s)->stopFrames == -1;
    }
    float StreamSeconds(int32_t s) override { return Find(s) != nullptr ? Find(s)->seconds : 0.0f; }
    float StreamLengthFrames(int32_t) override { return 0.0f; }
    int32_t StreamVolume(int32_t s) override { return Find(s) != nullptr ? Find(s)->volume : 0; }
    void SetStreamVolume(int32_t s, int32_t volume, int32_t) override {
        if (Stream* st = Find(s)) st->volume = volume;
    }

    // Sheets: a load is refused for a sheet in `refused`; a held sheet is loaded unless it is in `pending`.
    bool LoadSheet(uint32_t sheet) override {
        if (refused.count(sheet) != 0) return false;
        ++sheets[sheet];
        return true;
    }
    void ReleaseSheet(uint32_t sheet) override {
        if (sheets.count(sheet) != 0 && --sheets[sheet] == 0) sheets.erase(sheet);
        releasedSheets.push_back(sheet);
    }
    bool IsSheetLoaded(uint32_t sheet) override { return sheets.count(sheet) != 0 && pending.count(sheet) == 0; }
    int32_t SheetHolds(uint32_t sheet) const { return sheets.count(sheet) != 0 ? sheets.at(sheet) : 0; }

    std::map<uint32_t, int32_t> sheets;  // held sheets and their load count
    std::set<uint32_t> refused, pending;
    std::vector<uint32_t> releasedSheets;
    std::vector<uint32_t> cues;
    std::vector<int32_t> stoppedCues;
    std::map<int32_t, bool> playing;
    std::vector<Stream> streams;
};

class KaraokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFade = g_ScreenFade;
        ScreenFadeReset();  // the game waits for a running fade, and nothing here would step one to its end
        mng_karaoke::SetKaraokeSoundPort(&sound);
        manager = new CActionManager();
        g_pActionManager = manager;
        // The karaoke stage: its player's person, and a talk layer that is up.
        g_pEntityManager = &registry;
        player = new Human(EntityVec4{0.0f, 0.0f, 0.0f, 1.0f}, 0, 1, "c_am_hodan", 0, -1);
        player->SetIdFromValue(mng_karaoke::kKaraokePlayerModel);
        registry.RegisterId(player);
        player->CreateRenderPasses();
        conversation = BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        ASSERT_NE(conversation, nullptr);
        conversation->state = kCCCCStateReady;
    }
    void TearDown() override {
        mng_karaoke::MiniGameKaraoke::DeleteInstance(&game);
        registry.UnregisterId(player);
        delete player;
        player = nullptr;
        g_pEntityManager = nullptr;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        if (packMount != 0) vqd::archive_unmount(packMount);
        delete layouts;
        layouts = nullptr;
        mng_karaoke::SetKaraokeSoundPort(nullptr);
        g_ScreenFade = savedFade;
    }

    // The layouts and the language pack (with the given members) on the test's file system.
    // More layouts (another screen over the game) may join the karaoke ones.
    void MountData(std::vector<ParMember> packMembers = {},
                   const std::vector<std::pair<std::string, CsbProjectSpec>>& moreLayouts = {}) {
        std::vector<std::pair<std::string, CsbProjectSpec>> all = KaraokeLayouts();
        all.insert(all.end(), moreLayouts.begin(), moreLayouts.end());
        layouts = new CseProjects(all);
        pack = write_par(packMembers);
        outer = write_par({ParMember{"karaoke_en.par", pack, 0, -1}});
        packMount = vqd::archive_mount("data/minigame", outer.data(), outer.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(packMount, 0u);
    }
    void MakeGame() {
        game = new mng_karaoke::MiniGameKaraoke();
        game->requested = mng_karaoke::eKaraokeSetup;
    }
    // The chart through the game's own sink, then the scoring values as the song load leaves them.
    void LoadChart(const KaraokeChartSpec& spec) {
        const std::vector<uint8_t> file = write_karaoke_chart(spec);
        report = mng_karaoke::ParseKaraokeChart(file.data(), file.size(), *game);
        game->PrepareScoring();
    }
    // A frame of the action's update with the face buttons pressed and held.
    void Frame(uint32_t pressed = 0, uint32_t held = 0) {
        game->pressedBits = pressed;
        game->heldBits = held;
        MakeSingersReady(game);
        game->FrameUpdate();
        CseProjects::Pump();
    }

    // The story flags the visit reads and writes (first visit, the singers' spot) start as in a fresh game.
    zelk_test::ScenarioTablesScope tables{true};
    ScreenFadeState savedFade{};
    FakeKaraokeSound sound;
    CActionManager* manager = nullptr;
    CActEntityManager registry;
    Human* player = nullptr;
    CCCC* conversation = nullptr;
    CseProjects* layouts = nullptr;
    std::string pack, outer;
    uint32_t packMount = 0;
    mng_karaoke::MiniGameKaraoke* game = nullptr;
    mng_karaoke::KaraokeChartReport report;
};

}  // namespace zelk_test
