// The player boat's cues, its rider's voices and the pad vibration of its hits, heard through the sound core
// with the chase's two cue sheets loaded, the boost read from pad 0 and the hit particle spawned by the
// particle manager.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/input_device_manager.h"
#include "src/minigame/32BoatChase/mgbc_boat_player.h"
#include "src/minigame/32BoatChase/mgbc_human.h"
#include "src/ptc/ptc_instance.h"
#include "src/ptc/ptc_manager.h"
#include "src/sixaxis_listener.h"
#include "src/snd_sys_cue/voice.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/32BoatChase/bc_rider_motion.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace boat_player_sound {

constexpr uint32_t kEffects = 1650, kVoices = 1652;
constexpr uint32_t Cue(uint32_t sheet, uint32_t n) { return sheet << 16 | n; }

// Where a cue was heard: at the boat, at the hit particle's point.
enum class At { Boat, Particle };

struct Heard {
    uint32_t cue;
    At at;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << "0x" << std::hex << h.cue << std::dec << (h.at == At::Boat ? " at the boat" : " at the particle");
}

// Public: the table's actions reach the boat and the pad through the fixture.
class MgBcPlayerSound : public zelk_test::SoundCoreTest {
public:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("player_chase_effects", zelk_test::numbered_cues(16, 0, 0));  // play until stopped
        WriteSheet("player_chase_voices", zelk_test::numbered_cues(8, 0, 0));
        InstallTable({{kEffects, "player_chase_effects"}, {kVoices, "player_chase_voices"}});
        for (uint32_t s : {kEffects, kVoices}) {
            ASSERT_EQ(snd_cue::LoadSheet(s, nullptr, 0, 0), 1);
            ASSERT_TRUE(StepUntilReady(s));
        }
        StartActions();
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {int32_t(kBcPlayerHitEffect)});
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        listener = new CSIXAXISListener("MgBcPlayerSound");
        CActInputDeviceManager::AttachListener(0, listener, 7);
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        savedRandom = g_Random15State;
    }
    void TearDown() override {
        boat.reset();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        g_Random15State = savedRandom;
        Brix::reset_pad_vibration();
        SoundCoreTest::TearDown();
    }
    // A fresh boat driving at its pose, its swell held still so that only the rider's motion draws numbers.
    void NewBoat() {
        boat = std::make_unique<CMgBcBoatPlayer>();
        const float pose[4] = {3.0f, 0.0f, 7.0f, 0.0f};
        boat->SetPose(pose, 0);
        boat->m_normalMaxSpeed = boat->m_maxSpeed = 0.8f;
        boat->m_pitchRate = 0;
        bc_rider_test::StartRiderOn(*boat, kBcMotionDrive);
    }
    // One input read with the buttons pressed this frame.
    void Press(uint32_t buttons) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        boat->HandleInput(listener);
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    // One boat step with the generator set so that the rider's draw is the given one.
    void UpdateWithDraw(uint32_t state) {
        g_Random15State = state;
        boat->Update(nullptr);
    }
    static bool Near(const float* a, const float* b) {
        for (int k = 0; k < 3; ++k)
            if (std::fabs(a[k] - b[k]) > 1e-4f) return false;
        return true;
    }
    // The cues started since the last call, oldest first, each placed at the boat or at the live hit
    // particle (a cue at neither point fails the test).
    std::vector<Heard> Listen() {
        std::vector<Heard> out;
        const float* particle = nullptr;
        for (size_t i = 0; i < ptc->LiveCount(); ++i)
            if (const CPtcInstance* p = ptc->LiveAt(i); p != nullptr && p->m_effectId == kBcPlayerHitEffect) particle = p->m_matrix + 12;
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) {
            if (seen.count(v->m_handle) != 0) continue;
            seen.insert(v->m_handle);
            EXPECT_NE(v->m_flags & snd_sys_cue::kVoicePositioned, 0u) << std::hex << v->m_cueId;
            if (boat != nullptr && Near(v->m_position, boat->m_position)) {
                out.push_back({v->m_cueId, At::Boat});
            } else if (particle != nullptr && Near(v->m_position, particle)) {
                out.push_back({v->m_cueId, At::Particle});
            } else {
                ADD_FAILURE() << "cue " << std::hex << v->m_cueId << " at neither the boat nor the particle";
            }
        }
        Frames(2);
        return out;
    }

    vqd::PadState pads[vqd::kPadStateCount] = {};
    CSIXAXISListener* listener = nullptr;
    CActionPtcMan* ptc = nullptr;
    bc_rider_test::RiderMotions motions;  // before the boat: its rider gets a motion
    std::unique_ptr<CMgBcBoatPlayer> boat;
    std::set<uint32_t> seen;
    uint32_t savedRandom = 0;
};

TEST_F(MgBcPlayerSound, EachActionOfTheBoatSoundsItsCuesWhereTheyHappenAndTheHitsShakeTheFirstPad) {
    // Generator states: from 0 the draw is 127 (d about 0.008), from 300 it is 25627 (d about 1.56).
    constexpr uint32_t kLow = 0, kHigh = 300;
    struct Case {
        const char* what;
        std::function<void(MgBcPlayerSound&)> act;
        std::vector<Heard> heard;
        int32_t vibration;  // the first pad's pattern afterwards
    };
    const Heard whoosh{Cue(kEffects, 4), At::Boat}, boostVoice{Cue(kVoices, 1), At::Boat};
    const Heard hit{Cue(kEffects, 8), At::Particle}, hurt{Cue(kVoices, 2), At::Boat};
    const Heard attackVoice{Cue(kVoices, 0), At::Boat}, swing{Cue(kEffects, 10), At::Boat};
    const Heard aimEnter{Cue(kEffects, 11), At::Boat}, aimVoice{Cue(kVoices, 4), At::Boat};
    const auto swingWith = [](uint32_t draw) {
        return [draw](MgBcPlayerSound& t) {
            t.boat->GetRider()->SetMotionId(6674);  // aiming
            t.Press(kBcButtonAttack);
            t.UpdateWithDraw(draw);
        };
    };
    const auto enterAimWith = [](uint32_t draw, bool toggleWasOn) {
        return [draw, toggleWasOn](MgBcPlayerSound& t) {
            if (toggleWasOn) t.boat->m_playerFlags |= kBcPlayerAimVoice;
            t.boat->SetAim(1, 1);
            t.UpdateWithDraw(draw);
        };
    };
    const Case kCases[] = {
        {"boost above half the normal maximum", [](MgBcPlayerSound& t) { t.boat->m_speed = 0.41f; t.Press(kBcButtonBoost); },
         {whoosh, boostVoice}, Brix::kVibrationIdle},
        {"boost at half the normal maximum", [](MgBcPlayerSound& t) { t.boat->m_speed = 0.4f; t.Press(kBcButtonBoost); },
         {boostVoice}, Brix::kVibrationIdle},
        {"hit by the CPU boat", [](MgBcPlayerSound& t) { t.boat->TakeHit(); }, {hit, hurt}, 3},
        {"hurt by an obstacle", [](MgBcPlayerSound& t) { t.boat->OnObstacleDamage(); }, {hurt}, 7},
        {"swing with a low draw", swingWith(kLow), {attackVoice, swing}, Brix::kVibrationIdle},
        {"swing with a high draw", swingWith(kHigh), {swing}, Brix::kVibrationIdle},
        {"swing while the rider's voice plays",
         [&](MgBcPlayerSound& t) {
             enterAimWith(kLow, false)(t);
             EXPECT_EQ(t.Listen(), (std::vector<Heard>{aimEnter, aimVoice}));
             swingWith(kLow)(t);
         },
         {swing}, Brix::kVibrationIdle},
        {"aim entered, voice toggled on, low draw", enterAimWith(kLow, false), {aimEnter, aimVoice}, Brix::kVibrationIdle},
        {"aim entered, voice toggled on, high draw", enterAimWith(kHigh, false), {aimEnter}, Brix::kVibrationIdle},
        {"aim entered, voice toggled off", enterAimWith(kLow, true), {aimEnter}, Brix::kVibrationIdle},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        NewBoat();
        Brix::reset_pad_vibration();
        Listen();
        c.act(*this);
        EXPECT_EQ(Listen(), c.heard);
        EXPECT_EQ(Brix::vibration_state.slots[0].state, c.vibration);
        for (int32_t s = 1; s < Brix::kVibrationSlotCount; ++s) EXPECT_EQ(Brix::vibration_state.slots[s].state, Brix::kVibrationIdle) << s;
        if (c.vibration != Brix::kVibrationIdle) { EXPECT_EQ(Brix::vibration_state.slots[0].precedence, 2); }
        ptc->KillAll();
    }
}

}  // namespace boat_player_sound
}  // namespace
