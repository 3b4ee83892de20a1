// The end of a billiards game: statistics, celebration, the prize shot hand-over, closing talk and fade.
#include <cmath>
#include <cstdio>

#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/minigame/05Billiard/billiard_context.h"
#include "src/minigame/05Billiard/billiard_game_tasks.h"
#include "src/minigame/05Billiard/billiard_match_settings.h"
#include "src/minigame/05Billiard/billiard_players.h"
#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_screens.h"
#include "src/minigame/05Billiard/billiard_sound.h"
#include "src/minigame/05Billiard/billiard_task_main.h"
#include "src/minigame/05Billiard/billiard_window.h"
#include "src/msg/ccc.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/reactive_object/reactive_object.h"
#include "src/msg/scenario_state.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/string_tbl/text_tables.h"

namespace mng_billiard {

namespace billiard_result {

// Colours picks one of these two tags for each side of a compared pair. FormatBilliardResultText
// passes kPlain again after a value, so that yellow does not run on into the text behind it.
constexpr const char* kBetter = "<Color:255,255,0,255>";
constexpr const char* kPlain = "<Color:255,255,255,255>";
// The screen prints the text as it stands, so one percent sign is written as one.
constexpr const char* kRateFormat = "%.1f%%";
// The width of two is a minimum: 7 prints as " 7回" and lines up under "12回", while a count of 100
// simply takes one place more.
constexpr const char* kCountFormat = "%2d回";
constexpr int32_t kClosingTalk = 0x1830114;
constexpr int32_t kRewardAgainTalk = 0x18306FA;
constexpr int32_t kTalkKind = 17;
constexpr uint32_t kCelebrationFrames = 180;
constexpr float kWalkwayX = 2.0561f;
constexpr float kWalkwayZ = 1.405f;
// The pose at the table end: the end point, the stance of each player, the motions (placing, then standing)
// of a figure and of a numbered CPU's, the camera's two fields of view and its lift and pull-back.
constexpr float kEndPointX = 0.8060675f;
// One row per player: an offset in the figure's own frame, which BilliardResultEndPose turns by
// the heading and takes off the end point. A larger z stands the figure farther out from the
// table.
constexpr float kStance[2][3] = {{-0.1666667f, 0.0f, 1.2999995f}, {-0.0555556f, 0.0f, 1.6111081f}};
constexpr int32_t kPlaceMotion[2] = {3233, 3228};
constexpr int32_t kPoseMotion[2] = {3232, 3227};
constexpr float kPoseFov[2] = {0.87266463f, 0.61086524f};
constexpr float kPoseLift = 0.80889267f;
constexpr float kPosePullBack = 1.75f;
constexpr float kPoseRaise = 1.65f;
constexpr int32_t kHeadBone = 13;
// 65536 / (2 * pi): a figure's heading is a 16-bit angle with 65536 units to the full turn, so pi
// / 2 becomes 16384.
constexpr float kRadiansToAngle = 10430.378f;
// The celebration: motions by outcome (winner, loser, no winner) and kind of figure, the places beside the
// table, the numbered CPUs' scale and the camera's field of view.
constexpr int32_t kCelebrationMotion[3][2] = {{3229, 3224}, {3230, 3225}, {3232, 3227}};
constexpr float kCelebrationZ = 1.11f;
constexpr float kCelebrationPairX = 0.6f;
constexpr float kOpponentHeightScale = 165.0f / 185.0f;
constexpr float kCelebrationFov = 0.5235988f;

// A player without a shot gets 0 instead of a division by zero; 3 successes in 8 shots give 37.5.
float Rate(const BilliardResultStats& s) { return s.shots != 0 ? 100.0f * float(s.successes) / float(s.shots) : 0.0f; }

// Text returned by value: each formatted piece has its own storage in the caller until the final
// snprintf has read it, so two values of a pair cannot overwrite each other.
struct Cell {
    char text[32];
};
Cell FormatRate(const BilliardResultStats& s) {
    Cell c{};
    std::snprintf(c.text, sizeof c.text, kRateFormat, double(Rate(s)));
    return c;
}
Cell FormatCount(uint32_t n) {
    Cell c{};
    std::snprintf(c.text, sizeof c.text, kCountFormat, int(n));
    return c;
}
// The colours of a pair: the better value yellow, equal values white.
void Colours(int32_t cmp, const char* out[2]) {
    // cmp is the sign of first against second, where positive means that the first is better: 1
    // colours out[0], -1 colours out[1], 0 neither.
    out[0] = cmp > 0 ? kBetter : kPlain;
    out[1] = cmp < 0 ? kBetter : kPlain;
}
// Compared rather than subtracted, because the unsigned difference 2 - 5 would wrap to a huge
// positive number.
int32_t Compare(uint32_t a, uint32_t b) { return a > b ? 1 : (a < b ? -1 : 0); }

// A press of confirm or cancel on the player's own input (a CPU player's input never presses).
bool Pressed(int32_t player) {
    CBilliardInputBase* input = GetPlayerInput(player & 1);
    return input != nullptr && input->IsPressed(BilliardDecideMask() | BilliardCancelMask()) != 0;
}
// Human, or a CPU with a number: a player whose figure the result shows.
bool IsShownPlayer(const BilliardMatchSettings& s, int32_t p) { return s.isCpu[p & 1] == 0 || HasCpuCharacter(&s, p); }
void SetMusicVolume(int32_t volume, int32_t frames) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    // A negative stream handle means that no ambient stream plays; it has to be ruled out before
    // the cast, which would turn it into a large unsigned handle.
    if (scene != nullptr && scene->m_ambientStream >= 0) snd_stream::SetVolume(uint32_t(scene->m_ambientStream), volume, frames);
}
// Maps m_winScreen to its screen. -1, the value for no win screen, falls to the default, so
// callers test the returned pointer and not the number.
CBilliardCSEScene* WinScreen(CBilliardCSEManager& screens, int32_t which) {
    switch (which) {
    case 0: return &screens.m_youWin;
    case 1: return &screens.m_youLose;
    case 2: return &screens.m_1pWin;
    case 3: return &screens.m_2pWin;
    default: return nullptr;
    }
}

// The celebration's frames at the game's speed (a faster game waits fewer frames).
uint32_t CelebrationFrames() {
    // A missing action manager or a speed of 0 counts as speed 1, which also keeps the division
    // below defined. At speed 2 the 180 frames become 90.
    const uint32_t speed = g_pActionManager != nullptr && g_pActionManager->m_gameSpeed != 0 ? g_pActionManager->m_gameSpeed : 1;
    return kCelebrationFrames / speed;
}

Human* Figure(int32_t p) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr ? scene->m_humans[p & 1] : nullptr;
}
// 1 for a CPU with a number (the hostess motions), 0 for a human or a CPU without one.
int32_t FigureKind(int32_t p) {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    return scene != nullptr && scene->m_matchSettings.isCpu[p & 1] != 0 && HasCpuCharacter(&scene->m_matchSettings, p) ? 1 : 0;
}
void ChangeFigureMotion(Human* human, int32_t id) {
    if (human != nullptr && human->m_motion != nullptr) human->m_motion->ChangeMotion(id);
}
// The table-local position of a figure's bone (its own position while it has no motion).
void BonePosition(Human* human, int32_t bone, float out[4]) {
    EntityVec4 at = human->CurrentPosition();
    Motion::HumanMotion* motion = human->m_motion;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // The bone is loaded on a pushed identity matrix so that its translation, elements 12 to 14,
    // is not mixed with whatever the thread's stack held. If the push fails, the figure's own
    // position stands in.
    if (motion != nullptr && stack != nullptr && stack->push()) {
        stack->load_identity();
        motion->LoadBoneMatrixUpdated(uint32_t(bone));
        at = EntityVec4{stack->top[12], stack->top[13], stack->top[14], 1.0f};
        // Balances the push above; without it each call would leave one more matrix on the
        // thread's stack, and PoseCamera calls this every frame.
        stack->pop();
    }
    out[0] = at.x - kBilliardTableOrigin[0];
    out[1] = at.y - kBilliardTableOrigin[1];
    out[2] = at.z - kBilliardTableOrigin[2];
    out[3] = 1.0f;
}
// The reverse of BonePosition's shift: takes table-local coordinates and adds the table origin.
// The figure must not be null. The heading is cut to 16 bits, so sums beyond a full turn wrap
// round.
void PlaceFigure(Human* human, const float table[3], int32_t heading) {
    human->SetPosition(EntityVec4{table[0] + kBilliardTableOrigin[0], table[1] + kBilliardTableOrigin[1],
                                  table[2] + kBilliardTableOrigin[2], 1.0f});
    human->SetAngle(heading & 0xFFFF);
}

}  // namespace billiard_result

// Computes where a player's figure stands at a table end, without touching the scene. The side
// chooses the end, the player chooses the stance, and the result is in table-local coordinates, as
// PlaceFigure expects. The near end gives the far end's position mirrored through the table
// centre.
BilliardResultPose BilliardResultEndPose(int32_t side, int32_t player) {
    using namespace billiard_result;
    BilliardResultPose pose{};
    // Sides 1 and 3 use the end at positive x, sides 0 and 2 the one at negative x.
    const bool far = side == 1 || side == 3;
    const float endX = far ? kEndPointX : -kEndPointX;
    const float endYaw = far ? 0.0f : 3.14159265f;
    pose.outward[0] = far ? 1.0f : -1.0f;
    const float* s = kStance[player & 1];
    // The end yaw and the stance's yaw are both table yaws (yaw t points along (cos t, 0, -sin t)); their
    // sum, taken as the figure's heading, stands the figure on the end walkway facing the table.
    const float h = endYaw + std::atan2(-s[2], s[0]);
    // The mask brings negative angles into range: for player 0 at the far end h is about -1.698,
    // which rounds to -17714 units and is stored as 47822.
    pose.heading = int32_t(std::lround(h * kRadiansToAngle)) & 0xFFFF;
    // The stance turned by the heading, taken off the end point.
    const float c = std::cos(h), n = std::sin(h);
    // For player 0 at the far end the turned stance is about (-1.268, 0, -0.331), so the figure
    // stands near x = 0.806 + 1.268 = 2.074 and z = 0.331, just beyond the table end.
    pose.position[0] = endX - (s[0] * c + s[2] * n);
    pose.position[1] = -s[1];
    pose.position[2] = -(s[2] * c - s[0] * n);
    return pose;
}

// Formats the numbers into cells first and then fills one of three bound texts: the solo one, the
// four-ball one with the rates alone, or the full comparison. The argument order has to follow the
// conversions of the bound text. Both stats entries are read even in solo play, so the array must
// hold two. Text beyond the capacity is cut.
void FormatBilliardResultText(char* out, uint32_t capacity, const BilliardResultStats stats[2],
                              const char* const names[2], bool alone, bool fourBall) {
    using namespace billiard_result;
    if (out == nullptr || capacity == 0) return;
    out[0] = '\0';
    const Cell rate[2] = {FormatRate(stats[0]), FormatRate(stats[1])};
    const Cell fouls[2] = {FormatCount(stats[0].fouls), FormatCount(stats[1].fouls)};
    const Cell combos[2] = {FormatCount(stats[0].combinations), FormatCount(stats[1].combinations)};
    const Cell kisses[2] = {FormatCount(stats[0].kisses), FormatCount(stats[1].kisses)};
    const Cell cannons[2] = {FormatCount(stats[0].cannons), FormatCount(stats[1].cannons)};
    // The bound formats have been checked for exactly these conversions when they were bound.
    if (alone) {
        std::snprintf(out, capacity, BilliardsResultFormatText1, rate[0].text, fouls[0].text, combos[0].text,
                      kisses[0].text, cannons[0].text);
        return;
    }
    // The raw rates are compared, not the printed ones, so two sides that both show 33.3% can
    // still be coloured differently.
    const float r0 = Rate(stats[0]), r1 = Rate(stats[1]);
    const char* cr[2];
    Colours(r0 > r1 ? 1 : (r0 < r1 ? -1 : 0), cr);
    // A null name becomes an empty string, since passing null to a %s conversion is undefined.
    const char* n0 = names[0] != nullptr ? names[0] : "";
    const char* n1 = names[1] != nullptr ? names[1] : "";
    if (fourBall) {
        std::snprintf(out, capacity, BilliardsResultFormatText3, kPlain, n0, kPlain, kPlain, n1, cr[0], rate[0].text,
                      kPlain, cr[1], rate[1].text);
        return;
    }
    const char *cf[2], *cc[2], *ck[2], *cn[2];
    // The arguments are swapped against the lines below: with 2 fouls against 5, Compare(5, 2) is
    // 1 and the first player is coloured.
    Colours(Compare(stats[1].fouls, stats[0].fouls), cf);  // fewer fouls is better
    Colours(Compare(stats[0].combinations, stats[1].combinations), cc);
    Colours(Compare(stats[0].kisses, stats[1].kisses), ck);
    Colours(Compare(stats[0].cannons, stats[1].cannons), cn);
    std::snprintf(out, capacity, BilliardsResultFormatText2, kPlain, n0, kPlain, kPlain, n1, cr[0], rate[0].text,
                  kPlain, cr[1], rate[1].text, cf[0], fouls[0].text, kPlain, cf[1], fouls[1].text, cc[0],
                  combos[0].text, kPlain, cc[1], combos[1].text, ck[0], kisses[0].text, kPlain, ck[1],
                  kisses[1].text, cn[0], cannons[0].text, kPlain, cn[1], cannons[1].text);
}

// Follows a ray from (x, z) along (dx, dz) and returns the side of the walkway rectangle it meets
// first. From the centre along (0.707, 0.707), side 2 is reached at z = 2.056, outside its span of
// 1.405, while side 3 is reached at x = 1.405, inside 2.0561, so the answer is 3.
int32_t BilliardResultWalkwaySide(float x, float z, float dx, float dz) {
    using namespace billiard_result;
    // Sides 0 and 2 are the ends x = -/+2.0561, 1 and 3 the long sides z = -/+1.405.
    const float bounds[4] = {-kWalkwayX, -kWalkwayZ, kWalkwayX, kWalkwayZ};
    // Side 0 is also the answer when no side is hit, as with a zero direction.
    int32_t best = 0;
    float bestRatio = INFINITY;
    for (int32_t side = 0; side < 4; ++side) {
        const bool alongX = (side & 1) == 0;
        const float d = alongX ? dx : dz;
        // A ray parallel to this pair of sides never meets them, and dividing by such a small
        // component would give a useless ratio.
        if (std::fabs(d) < 1.1920929e-7f) continue;
        const float t = (bounds[side] - (alongX ? x : z)) / d;
        // A negative ratio means that the side lies behind the starting point.
        if (t < 0.0f) continue;
        const float other = alongX ? z + t * dz : x + t * dx;
        // The ray crosses the side's infinite line here, but beyond the corner, so another side is
        // the real exit.
        if (std::fabs(other) > (alongX ? kWalkwayZ : kWalkwayX)) continue;
        if (t < bestRatio) {
            bestRatio = t;
            best = side;
        }
    }
    return best;
}

CBilliardTaskResult::CBilliardTaskResult() : CBilliardTask(kTaskResult, 3) {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || scene->m_tasks == nullptr) return;
    // The selection window becomes a task of its own. m_select is set only when the task list took
    // the window; a refused one is deleted here, so the member never points at freed memory.
    auto* select = new CBilliardTaskSelectWindow;
    if (scene->m_tasks->Add(select)) m_select = select;
    else delete select;
}

// Resets the result and starts its chain of states: pose at the table end, statistics,
// celebration, prize shot if earned, closing talk, fade. A step that lacks its figure or has
// nobody to show jumps ahead instead of stopping the chain. The start data is copied into m_start
// because the states read it over many frames.
void CBilliardTaskResult::Start(const BilliardResultStart& start) {
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_tasks != nullptr) {
        // The static casts rely on the task id alone, so each id has to belong to exactly this
        // class. Either pointer can be null, and later states test for it.
        m_camera = static_cast<CBilliardTaskCamera*>(scene->m_tasks->Find(kTaskCamera));
        m_reward = static_cast<CBilliardTaskReward*>(scene->m_tasks->Find(kTaskReward));
    }
    ResetHandlers();
    // Cleared after ResetHandlers, so the task counts as busy from here whatever the reset did to
    // the flag.
    m_idle = 0;
    m_start = start;
    m_continue = 0;
    m_winScreen = -1;
    m_jingle = -1;
    m_talkRequested = 0;
    ++m_starts;
    HideCharacters();
    // While the result is up the pause system leaves the game alone.
    Bind(kBindDraw10, &CBilliardTaskResult::DrawResult);
    SetState(&CBilliardTaskResult::HideHud);
}

void CBilliardTaskResult::HideHud() {
    // This hold is released by End, or earlier by StartReward so that the prize shot is played
    // with its HUD.
    BeginHudHide(1);
    SetState(&CBilliardTaskResult::PlaceShownPlayer);
}

void CBilliardTaskResult::PlaceShownPlayer() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene != nullptr && !billiard_result::IsShownPlayer(scene->m_matchSettings, m_start.shownPlayer)) {
        SetStateNow(&CBilliardTaskResult::ShowStatistics);
        return;
    }
    // Turns the yaw into a table direction: heading 0 looks along +x, a quarter turn along -z. The
    // minus sign is the same yaw convention that BilliardResultEndPose uses.
    const float dx = std::cos(m_start.heading), dz = -std::sin(m_start.heading);
    m_endSide = BilliardResultWalkwaySide(m_start.ballPosition[0], m_start.ballPosition[2], dx, dz);
    const int32_t p = m_start.shownPlayer & 1;
    Human* figure = billiard_result::Figure(p);
    if (figure == nullptr) {
        SetStateNow(&CBilliardTaskResult::ShowStatistics);
        return;
    }
    const BilliardResultPose pose = BilliardResultEndPose(m_endSide, p);
    billiard_result::PlaceFigure(figure, pose.position, pose.heading);
    for (int32_t i = 0; i < 4; ++i) m_poseOutward[i] = pose.outward[i];
    billiard_result::ChangeFigureMotion(figure, billiard_result::kPlaceMotion[billiard_result::FigureKind(p)]);
    if (scene != nullptr)
        if (reactive_object* prop = scene->GetProp()) figure->HoldObject(prop, 3, 0);
    // PoseCamera compares this pointer with the scene's figure each frame, and m_frames = 0 makes
    // it run its one-time setup on its first call.
    m_posed = figure;
    m_motionSwitched = 0;
    m_frames = 0;
    SetState(&CBilliardTaskResult::PoseCamera);
}

// Runs once a frame while the camera moves round the posed figure. The first call sets both ends
// of the camera move; later calls keep the view on the head and swap the placing motion for the
// standing one.
void CBilliardTaskResult::PoseCamera() {
    using namespace billiard_result;
    CBilliardScene* scene = GetCurrentBilliardScene();
    Human* figure = m_posed;
    // The figure may have been removed or replaced since it was placed; the stored pointer is not
    // used unless the scene still has the same one.
    if (scene == nullptr || figure == nullptr || figure != Figure(m_start.shownPlayer)) {
        SetStateNow(&CBilliardTaskResult::ShowStatistics);
        return;
    }
    const int32_t kind = FigureKind(m_start.shownPlayer);
    if (m_frames == 0) {
        figure->SetHidden(1);
        scene->ShowProp(true);
        if (m_camera != nullptr) {
            const EntityVec4 where = figure->CurrentPosition();
            const float base[3] = {where.x - kBilliardTableOrigin[0], where.y - kBilliardTableOrigin[1],
                                   where.z - kBilliardTableOrigin[2]};
            BilliardCameraBlend& blend = m_camera->m_blend;
            // The outward vector points away from the table, so subtracting it pulls the eye back
            // over the table: a figure at x = 2.07 is seen from about x = 0.32.
            for (int32_t i = 0; i < 3; ++i) blend.from.eye[i] = base[i] - kPosePullBack * m_poseOutward[i];
            blend.from.eye[1] += kPoseLift;
            blend.from.eye[3] = 1.0f;
            for (int32_t i = 0; i < 4; ++i) blend.to.eye[i] = blend.from.eye[i];
            // Both eyes share x and z and differ in height alone. With the figure at height 0 the
            // camera rises from 0.809 to 1.335 while the view narrows.
            blend.to.eye[1] *= kPoseRaise;
            blend.from.fov = kPoseFov[0];
            blend.to.fov = kPoseFov[1];
            // A slow ease-out view of the winners.
            m_camera->Start(0, kCelebrationFrames, 1, 1);
        }
    }
    ++m_frames;
    if (m_camera != nullptr) {
        float head[4];
        BonePosition(figure, kHeadBone, head);
        // Written to both ends of the blend each frame, so the view follows the moving head
        // whatever the blend's progress is.
        for (int32_t i = 0; i < 4; ++i) m_camera->m_blend.from.lookAt[i] = m_camera->m_blend.to.lookAt[i] = head[i];
    }
    // The flag lets the change happen once; without it the standing motion would be restarted
    // whenever the current one may be left.
    if (m_motionSwitched == 0 && figure->m_motion != nullptr && figure->m_motion->MayBeLeft()) {
        ChangeFigureMotion(figure, kPoseMotion[kind]);
        m_motionSwitched = 1;
    }
    // A figure without a motion has nothing to switch.
    if (figure->m_motion == nullptr) m_motionSwitched = 1;
    // Both conditions are needed: a long placing motion keeps the state past its time, and a short
    // one does not end it early. At speed 1 the state is left on the 181st call.
    if (m_frames > CelebrationFrames() && m_motionSwitched != 0) SetState(&CBilliardTaskResult::ShowStatistics);
}

void CBilliardTaskResult::ShowStatistics() {
    CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) {
        SetState(&CBilliardTaskResult::WaitStatistics);
        return;
    }
    const BilliardMatchSettings& s = scene->m_matchSettings;
    BilliardResultStats stats[2];
    for (int32_t p = 0; p < 2; ++p) {
        const BilliardPlayerStats& v = scene->visitStats[p];
        // Filled by position, so this list must keep the order in which BilliardResultStats
        // declares its members.
        stats[p] = {v.shots, v.fouls, v.scoringShots, v.techniqueCombination, v.techniqueKiss, v.techniqueCarom};
    }
    const char* const names[2] = {GetPlayerName(0), GetPlayerName(1)};
    const BilliardRuleRow& row = BilliardRuleRowFor(s.ruleSet);
    char text[1024];
    FormatBilliardResultText(text, sizeof text, stats, names, IsSolo(&s), row.kind == kGameFourBall);
    // Four-ball shows the two sides' points beside the statistics: the match that just ended still holds them.
    const int32_t* points = nullptr;
    if (row.kind == kGameFourBall && scene->m_tasks != nullptr)
        if (const auto* match = static_cast<const CBilliardTaskMatch*>(scene->m_tasks->Find(kTaskMatch)))
            points = match->m_rules.scores;
    if (scene->m_screens != nullptr) scene->m_screens->m_result.Open(text, points, int32_t(row.kind));
    SetState(&CBilliardTaskResult::WaitStatistics);
}

void CBilliardTaskResult::WaitStatistics() {
    // Either player may dismiss the statistics. The state waits for that press even when there was
    // no screen to open.
    if (!billiard_result::Pressed(0) && !billiard_result::Pressed(1)) return;
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_screens != nullptr)
        scene->m_screens->m_result.Close();
    SetState(&CBilliardTaskResult::CountPlayers);
}

// Decides whether there is a celebration. It is skipped when neither player has a figure to show,
// and in solo play except in the kBilliardChallengeB context. Player 1 is not counted in solo
// play.
void CBilliardTaskResult::CountPlayers() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr) {
        SetStateNow(&CBilliardTaskResult::ClosingTalk);
        return;
    }
    const BilliardMatchSettings& s = scene->m_matchSettings;
    const bool alone = IsSolo(&s);
    m_playersShown = 0;
    for (int32_t p = 0; p < (alone ? 1 : 2); ++p)
        if (billiard_result::IsShownPlayer(s, p)) ++m_playersShown;
    if (m_playersShown == 0 || (alone && mng_billiard::GetPlayContext() != kBilliardChallengeB)) {
        SetStateNow(&CBilliardTaskResult::ClosingTalk);
        return;
    }
    // With two figures the camera follows the winner; with one it follows player 0.
    m_followed = m_playersShown == 1 ? 0 : (m_start.outcome.winner & 1);
    m_frames = 0;
    SetState(&CBilliardTaskResult::Celebrate);
}

// Filters the figures for Celebrate. A true answer also guarantees that Figure(p) is not null,
// which Celebrate relies on when it uses the pointer without a test.
bool CBilliardTaskResult::IsCelebrated(int32_t p) const {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    if (scene == nullptr || billiard_result::Figure(p) == nullptr) return false;
    if (p == 1 && IsSolo(&scene->m_matchSettings)) return false;
    return billiard_result::IsShownPlayer(scene->m_matchSettings, p);
}

// Spreads the set-up over three calls: the motions change on the first, the figures are placed and
// the camera is set on the second, and the win screen and jingle come on the third, which also
// leaves the state.
void CBilliardTaskResult::Celebrate() {
    using namespace billiard_result;
    const uint32_t frame = m_frames++;
    CBilliardScene* scene = GetCurrentBilliardScene();
    const bool alone = scene == nullptr || IsSolo(&scene->m_matchSettings);
    const int32_t winner = m_start.outcome.winner & 1;
    if (frame == 0) {
        for (int32_t p = 0; p < 2; ++p) {
            if (!IsCelebrated(p)) continue;
            // The no-winner row goes first, because outcome.winner still holds some number then
            // and must not pick the winning motion.
            const int32_t row = m_start.outcome.noWinner != 0 ? 2 : (p == winner ? 0 : 1);
            ChangeFigureMotion(Figure(p), kCelebrationMotion[row][FigureKind(p)]);
        }
        return;
    }
    if (frame == 1) {
        int32_t placed = 0;
        for (int32_t p = 0; p < 2; ++p) {
            if (!IsCelebrated(p)) continue;
            Human* figure = Figure(p);
            // A single figure stands in the middle; of two, the first placed stands at +0.6 and
            // the second at -0.6. placed counts figures, not player numbers.
            const float x = m_playersShown == 1 ? 0.0f : (placed == 0 ? kCelebrationPairX : -kCelebrationPairX);
            const float at[3] = {x, 0.0f, kCelebrationZ};
            // 0x8000 is half a turn in 16-bit angle units.
            PlaceFigure(figure, at, 0x8000);
            figure->DropHeldObjects();
            if (FigureKind(p) != 0) figure->SetScale(kOpponentHeightScale);
            ++placed;
        }
        if (scene != nullptr) scene->ShowProp(false);
        if (Human* followed = Figure(m_followed); followed != nullptr && m_camera != nullptr) {
            BilliardCameraBlend& blend = m_camera->m_blend;
            float head[4];
            // Read after PlaceFigure and SetScale, because the camera has to aim at the head in
            // its new place and not at the table end.
            BonePosition(followed, kHeadBone, head);
            for (int32_t i = 0; i < 4; ++i) blend.to.lookAt[i] = head[i];
            for (int32_t i = 0; i < 4; ++i) blend.to.eye[i] = head[i];
            // The figure stands at z = 1.11, so taking the same amount off the head's z puts the
            // eye close to the table's centre line, level with the head and looking straight at
            // it.
            blend.to.eye[2] -= kCelebrationZ;
            blend.from.fov = blend.to.fov = kCelebrationFov;
            const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
            for (int32_t i = 0; i < 4; ++i) blend.to.up[i] = up[i];
            // Set up on the followed player's head and held at its start.
            m_camera->Start(0, CelebrationFrames(), 1, 1);
            // Shows the first view at once and holds it there; the move does not run until
            // StartWait calls Run.
            m_camera->Apply(0.0f);
            m_camera->Pause();
        }
        return;
    }
    for (int32_t p = 0; p < 2; ++p)
        if (IsCelebrated(p)) Figure(p)->SetHidden(1);
    m_winScreen = -1;
    // Solo games and games without a winner keep -1 and get neither screen nor jingle. In versus
    // play the number names the winning player (2 or 3); against a CPU it tells player 0 whether
    // he won (0) or lost (1).
    if (!alone && m_start.outcome.noWinner == 0) {
        if (mng_billiard::IsVersusMode()) m_winScreen = winner == 0 ? 2 : 3;
        else m_winScreen = winner == 0 ? 0 : 1;
    }
    if (scene != nullptr && scene->m_screens != nullptr)
        if (CBilliardCSEScene* screen = billiard_result::WinScreen(*scene->m_screens, m_winScreen)) screen->ShowAndReplay();
    // The screen comes with its jingle: the lose jingle with the you-lose screen, else the win jingle (in
    // versus play for either winner).
    m_jingle = -1;
    if (m_winScreen >= 0 && scene != nullptr && scene->m_sounds != nullptr && scene->m_sounds->m_game != nullptr) {
        CBilliardSEGame& sounds = *scene->m_sounds->m_game;
        m_jingle = m_winScreen == 1 ? sounds.PlayLossJingle() : sounds.PlayWinJingle();
    }
    billiard_result::SetMusicVolume(66, 0);
    m_waitTimer = 30;
    SetState(&CBilliardTaskResult::StartWait);
}

void CBilliardTaskResult::StartWait() {
    if (m_camera != nullptr) m_camera->Run();
    m_frames = 0;
    SetState(&CBilliardTaskResult::WaitCelebration);
}

void CBilliardTaskResult::WaitCelebration() {
    ++m_frames;
    // A press only brings the music back up; the celebration lasts as long as its camera move.
    if (m_frames > billiard_result::CelebrationFrames() && billiard_result::Pressed(0))
        billiard_result::SetMusicVolume(100, 30);
    // Without a camera there is no move to wait for, and the celebration ends on the first call.
    if (m_camera != nullptr && !m_camera->IsDone()) return;
    SetStateNow(&CBilliardTaskResult::EndCelebration);
}

void CBilliardTaskResult::EndCelebration() {
    // The screen has to be hidden before m_winScreen is cleared, since that number is what finds
    // it.
    if (CBilliardScene* scene = GetCurrentBilliardScene(); scene != nullptr && scene->m_screens != nullptr)
        if (CBilliardCSEScene* screen = billiard_result::WinScreen(*scene->m_screens, m_winScreen)) screen->HideIfBuilt();
    m_winScreen = -1;
    SetStateNow(&CBilliardTaskResult::CheckReward);
}

void CBilliardTaskResult::CheckReward() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    // A prize shot needs all of this: an opponent, a decided game, player 0 as the winner, a
    // numbered CPU as player 1, and a reward task to run it.
    const bool reward = scene != nullptr && !IsSolo(&scene->m_matchSettings) && m_start.outcome.noWinner == 0 &&
                        (m_start.outcome.winner & 1) == 0 && HasCpuCharacter(&scene->m_matchSettings, 1) &&
                        m_reward != nullptr;
    if (reward) SetStateNow(&CBilliardTaskResult::RewardGreeting);
    else SetState(&CBilliardTaskResult::ClosingTalk);
}

// Greets before the prize shot when this opponent's reward was seen before. A first reward skips
// this talk, because CBilliardTaskReward opens with its own greeting. The check has to come before
// m_reward->Start, which marks the opponent as seen.
void CBilliardTaskResult::RewardGreeting() {
    const CBilliardScene* scene = GetCurrentBilliardScene();
    const int32_t opponent = scene != nullptr ? scene->m_matchSettings.character[1] : -1;
    if (!IsBilliardRewardSeen(opponent)) {
        SetStateNow(&CBilliardTaskResult::StartReward);
        return;
    }
    // A refused request leaves the state unchanged, so the talk is asked for again on the next
    // call.
    if (RequestBilliardTalk(billiard_result::kRewardAgainTalk, 0, billiard_result::kTalkKind))
        SetState(&CBilliardTaskResult::WaitRewardGreeting);
}

void CBilliardTaskResult::WaitRewardGreeting() {
    if (IsBilliardTalkIdle()) SetStateNow(&CBilliardTaskResult::StartReward);
}

void CBilliardTaskResult::StartReward() {
    EndHudHide();
    if (m_reward != nullptr) m_reward->Start(m_start.rewardLevel);
    SetState(&CBilliardTaskResult::WaitReward);
}

void CBilliardTaskResult::WaitReward() {
    // The reward task runs its own states meanwhile; with no such task the result moves on at
    // once.
    if (m_reward != nullptr && !m_reward->IsIdle()) return;
    SetStateNow(&CBilliardTaskResult::AfterReward);
}

void CBilliardTaskResult::AfterReward() {
    BeginHudHide(1);
    // m_completed is set at the end of the pose sequence and nowhere else. After it the result
    // stops the sound and ends without closing talk or fade; an item prize takes the closing talk.
    if (m_reward != nullptr && m_reward->m_completed != 0) {
        m_continue = 0;
        snd_stream::StopAll(120);
        End();
        return;
    }
    SetState(&CBilliardTaskResult::ClosingTalk);
}

void CBilliardTaskResult::ClosingTalk() {
    const int32_t context = mng_billiard::GetPlayContext();
    // A context outside 0 to 6 reads row 0, so the table is never indexed out of range.
    const uint8_t flags = BilliardContextRows[context >= 0 && context < 7 ? context : 0].flags;
    // Contexts without this bit have no closing talk. m_continue is still 0 from Start then, so
    // FadeOut really fades.
    if ((flags & 0x4) == 0) {
        SetStateNow(&CBilliardTaskResult::FadeOut);
        return;
    }
    const int32_t variant =
        mng_billiard::IsVersusMode() ? 2 : (context == kBilliardHostess || context == kBilliardStoryMatch ? 6 : 3);
    if (RequestBilliardTalk(billiard_result::kClosingTalk, variant, billiard_result::kTalkKind)) SetState(&CBilliardTaskResult::WaitClosingTalk);
}

void CBilliardTaskResult::WaitClosingTalk() {
    if (!IsBilliardTalkIdle()) return;
    // Read only when the talk has ended, so the value is the one the talk left behind; 1 means
    // that play continues.
    m_continue = CScenarioState::GetNamedCounter(0) == 1 ? 1 : 0;
    SetStateNow(&CBilliardTaskResult::FadeOut);
}

void CBilliardTaskResult::FadeOut() {
    // When play continues the result ends with picture and sound untouched; otherwise both go down
    // over the same 120 frames.
    if (m_continue != 0) {
        End();
        return;
    }
    ScreenFadeStart(120, 1.0f, kScreenFadeDefaultPriority);
    snd_stream::StopAll(120);
    // Has to match the length of the fade and the sound stop above, as WaitFade itself tests
    // nothing before it ends the task.
    m_waitTimer = 120;
    SetState(&CBilliardTaskResult::WaitFade);
}

void CBilliardTaskResult::WaitFade() { End(); }

void CBilliardTaskResult::End() {
    // The HUD hold does not outlive the result.
    EndHudHide();
    ResetHandlers();
}

}  // namespace mng_billiard
