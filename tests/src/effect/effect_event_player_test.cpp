// Effect-event players: Begin, End and Update from the window and tick calls, retried Begins, the override
// lists and the creation by element type id.
#include "src/effect/effect_event_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "src/effect/effect_event_players_weather.h"
#include "src/effect/effect_play_cmn.h"

namespace {
namespace effect_event_player_test {

// Records its calls as letters, so that a whole sequence can be compared as one string.
// beginAnswer lets a case play a Begin that is refused.
class Scripted : public EffectEventPlayer {
public:
    bool Begin(const EffectEventParams&) override {
        log += "B";
        return beginAnswer;
    }
    void End() override { log += "E"; }
    // NaN gets its own mark because converting it to int is undefined.
    void Update(const EffectEventParams& p) override { log += std::isnan(p.time) ? "Un" : "U" + std::to_string(int(p.time)); }
    bool beginAnswer = true;
    std::string log;
};

EffectEventParams At(float t) {
    EffectEventParams p;
    p.time = t;
    return p;
}

TEST(EffectEventPlayer, WindowAndTicksBecomeBeginUpdateAndEnd) {
    struct Case {
        const char* name;
        bool beginAnswer;
        // The calls: 'a' SetActive(true), 'i' SetActive(false), a digit d a Tick at time d.
        const char* calls;
        const char* log;
        int32_t state;
    };
    // In "a33" the first tick begins and updates, and the second is ignored because its time is
    // unchanged. In "a334" with a refusing Begin, the tick at 3 asks, the repeated 3 does not, and
    // 4 asks again, giving "BB" with no update. Leaving the window forgets the last time, so
    // "a3ia3" begins twice at 3.
    const Case cases[] = {
        {"two ticks at one time begin and update once", true, "a33", "BU3", kEffectEventRunning},
        {"later ticks update", true, "a345", "BU3U4U5", kEffectEventRunning},
        {"a tick outside the window does nothing", true, "3a", "", kEffectEventArmed},
        {"leaving ends once", true, "a3ii", "BU3E", kEffectEventIdle},
        {"leaving while armed still ends", false, "a3i", "BE", kEffectEventIdle},
        {"a refused begin is asked again on a new time only", false, "a334", "BB", kEffectEventArmed},
        {"re-entering begins again at the same time", true, "a3ia3", "BU3EBU3", kEffectEventRunning},
        {"entering twice arms once", true, "aa3", "BU3", kEffectEventRunning},
    };
    for (const Case& c : cases) {
        // A fresh player for each case, so no state or last time carries over.
        Scripted p;
        p.beginAnswer = c.beginAnswer;
        for (const char* k = c.calls; *k != '\0'; ++k) {
            if (*k == 'a') p.SetActive(true);
            else if (*k == 'i') p.SetActive(false);
            else p.Tick(At(float(*k - '0')));
        }
        EXPECT_EQ(p.log, c.log) << c.name;
        EXPECT_EQ(p.state, c.state) << c.name;
    }
}

TEST(EffectEventPlayer, ANaNTimeIsNewOnEveryTick) {
    Scripted p;
    p.SetActive(true);
    // NaN compares unequal to itself, so the check for an unchanged time never holds and both
    // ticks update. Begin still runs once, as the player is already running by the second tick.
    p.Tick(At(NAN));
    p.Tick(At(NAN));
    EXPECT_EQ(p.log, "BUnUn");
}

TEST(EffectEventPlayer, TheLatestBegunOverrideIsInForce) {
    // Held by pointer so that each player can be destroyed at a chosen point while the other lives
    // on.
    auto first = std::make_unique<EffectSeaTopEventPlayer>();
    auto second = std::make_unique<EffectSeaTopEventPlayer>();
    EffectOverrideNode& list = g_EffectSeaTopOverrides;
    // The list is global, so the test relies on earlier ones having left it empty.
    ASSERT_EQ(EffectOverrideFront(list), nullptr);
    EXPECT_TRUE(first->Begin(At(0)));
    EXPECT_EQ(EffectOverrideFront(list), first->record);
    EXPECT_TRUE(second->Begin(At(0)));
    EXPECT_TRUE(second->Begin(At(1))) << "a linked node stays where it is";
    EXPECT_EQ(EffectOverrideFront(list), second->record);
    // Ending the first while the second runs changes nothing visible; ending twice is harmless.
    first->End();
    first->End();
    EXPECT_EQ(EffectOverrideFront(list), second->record);
    // End took the node out, so this Begin links it anew at the front, ahead of the second. A
    // Begin on a node still linked would not move it.
    EXPECT_TRUE(first->Begin(At(2)));
    EXPECT_EQ(EffectOverrideFront(list), first->record);
    // Destroying the running override gives the earlier one back.
    first.reset();
    EXPECT_EQ(EffectOverrideFront(list), second->record);
    second->End();
    EXPECT_EQ(EffectOverrideFront(list), nullptr);
    second.reset();  // ended, then destroyed
    EXPECT_EQ(list.next, nullptr);
}

TEST(EffectEventPlayer, AnOverrideCopiesTheElementsParametersIntoItsRecord) {
    // The type is stored low byte first: 0x04 * 256 + 0x4F = 1103. The parameters start at byte 4,
    // so 12 - 4 = 8 bytes reach the record, and record[8] beyond them stays 0.
    uint8_t kind[12] = {0x4F, 0x04, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};  // type 1103 = 0x44F, then parameters
    EffectCmnData data;
    data.kind = kind;
    data.kindSize = sizeof kind;
    EffectEventParams params = At(0);
    params.element = &data;
    EffectRainFilterEventPlayer rain;
    EXPECT_TRUE(rain.Begin(params));
    EXPECT_EQ(rain.record[0], 1);
    EXPECT_EQ(rain.record[7], 8);
    EXPECT_EQ(rain.record[8], 0);
    EXPECT_EQ(EffectOverrideFront(g_EffectRainFilterOverrides), rain.record);
    rain.End();
    EXPECT_EQ(EffectOverrideFront(g_EffectRainFilterOverrides), nullptr);
}

TEST(EffectEventPlayer, EachEventTypeHasItsPlayerAndOthersNone) {
    const int32_t withPlayer[] = {1016, 1017, 1032, 1044, 1045, 1051, 1052, 1054, 1057, 1060, 1065,
                                  1069, 1072, 1073, 1076, 1078, 1079, 1080, 1081, 1082, 1089};
    for (int32_t type : withPlayer) {
        // The caller owns the created player, hence the unique_ptr.
        std::unique_ptr<EffectEventPlayer> p(CreateEffectEventPlayer(type));
        ASSERT_NE(p, nullptr) << type;
        EXPECT_EQ(p->state, kEffectEventIdle);
        // The lowest finite float as last time makes a first tick at 0 count as new, so it is not
        // taken for a repeat.
        EXPECT_EQ(p->lastTime, -FLT_MAX);
    }
    // 1050 and 1090 lie right beside types that have a player, so a lookup by range instead of by
    // exact id would fail here.
    for (int32_t type : {1000, 1050, 1090, 0, -1}) EXPECT_EQ(CreateEffectEventPlayer(type), nullptr) << type;
    // The loop above only shows that some player comes back; these two ids also check that it is
    // the right class.
    std::unique_ptr<EffectEventPlayer> sea(CreateEffectEventPlayer(1060));
    EXPECT_NE(dynamic_cast<EffectSeaTopEventPlayer*>(sea.get()), nullptr);
    std::unique_ptr<EffectEventPlayer> reflection(CreateEffectEventPlayer(1078));
    EXPECT_NE(dynamic_cast<EffectReflectionEventPlayer*>(reflection.get()), nullptr);
}

}  // namespace effect_event_player_test
}  // namespace
