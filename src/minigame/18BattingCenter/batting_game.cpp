#include "src/minigame/18BattingCenter/batting_game.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/item_inventory.h"
#include "src/minigame/18BattingCenter/batting_frame.h"
#include "src/minigame/18BattingCenter/batting_pad.h"
#include "src/minigame/18BattingCenter/batting_pitcher.h"
#include "src/minigame/18BattingCenter/batting_rule.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

namespace {

constexpr uint32_t kBattingCourseLoaderFlags[kBattingCourseCount] = {1, 2, 4, 4, 0, 512};

float BattingFraction() { return static_cast<float>(Random15()) / 32767.0f; }

uint32_t BattingReadWord(uint32_t offset) {
    uint32_t v = 0;
    if (g_pSaveData != nullptr) std::memcpy(&v, g_pSaveData->Record() + offset, 4);
    return v;
}

void BattingWriteWord(uint32_t offset, uint32_t v) {
    if (g_pSaveData != nullptr) std::memcpy(g_pSaveData->Record() + offset, &v, 4);
}

bool BattingFlag(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }

}  // namespace

int32_t ChooseBattingCourse() {
    static const int32_t kOrder[][2] = {{550, 0}, {551, 1}, {552, 2}, {553, 3}, {1342, 4},
                                        {1049, 5}, {1365, 1}, {1366, 2}, {1392, 3}};
    for (const auto& entry : kOrder)
        if (BattingFlag(entry[0])) return entry[1];
    return 0;
}

uint32_t BattingLoaderFlags(int32_t course) {
    return kBattingCourseLoaderFlags[course >= 0 && course < kBattingCourseCount ? course : 0];
}

MGBattingGame::MGBattingGame() {
    g_Batting.game = this;
    g_Batting.score = &score;
    SelectBattingStageFrames();
    randomValue = Random15();
    prizes = {};
    ring = {};
    cameraModeSent = 2;
    if (g_pActionManager != nullptr) g_pActionManager->PushRequest(2);
    if (BattingFlag(1365) || BattingFlag(1366) || BattingFlag(1392)) {
        CScenarioState::SetNamedFlag(1393, 0);
        CScenarioState::SetNamedFlag(1394, 1);
    }
    if (BattingFlag(1342)) {
        CScenarioState::SetNamedFlag(1343, 0);
        CScenarioState::SetNamedFlag(1344, 1);
    }
}

MGBattingGame::~MGBattingGame() {
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
    delete pitcher;
    pitcher = nullptr;
    humans.DestroyBatter();
    batter = nullptr;
    delete rule;
    rule = nullptr;
    balls.Clear();
    resource.Release();
    delete pad;
    pad = nullptr;
    if (g_Batting.score == &score) g_Batting.score = nullptr;
    if (g_Batting.game == this) g_Batting.game = nullptr;
}

void MGBattingGame::Start() {
    const int32_t course = ChooseBattingCourse();
    g_Batting.course = course;
    g_Batting.cameraMode = 1;
    g_Batting.balls_per_game = course == kBattingKing ? 10 : 20;
    g_Batting.showTargets = course <= kBattingUltraHard;
    if (course == kBattingKing) {
        g_Batting.humanPitcher = true;
    } else {
        CScenarioState::SetNamedFlag(582, 1);
        g_Batting.humanPitcher = false;
    }
    requested = 1;
}

float MGBattingGame::Step() {
    if (g_pActionManager == nullptr) return 0.5f;
    const float g = g_pActionManager->GetScaledDeltaTime(0);
    const uint32_t m = g_pActionManager->m_gameSpeed;
    return g * (m > 1 ? static_cast<float>(m) : 1.0f) * 0.5f;
}

bool MGBattingGame::Decide() {
    if (decideSource) return decideSource();
    return pad != nullptr && pad->DecidePressed();
}

bool MGBattingGame::IsGameOver() const {
    switch (g_Batting.course) {
        case kBattingKing: return (flags & kBattingFlagKingWon) != 0 || thrown >= g_Batting.balls_per_game;
        // The ranking game lasts while the batter keeps hitting.
        case kBattingRanking: return (flags & kBattingFlagLastHit) == 0;
        default: return thrown >= g_Batting.balls_per_game;
    }
}

bool MGBattingGame::Countdown() {
    timer -= Step();
    return timer <= 0.0f;
}

bool MGBattingGame::JudgedNearEnd() const {
    return judged != nullptr && judged->kind == kBallStruck && judged->mode == kBallOnPath && judged->Remaining() < 0.2f;
}

void MGBattingGame::Update() {
    for (;;) {
        if (requested != kBattingNoRequest) {
            state = requested;
            requested = kBattingNoRequest;
        }
        if (!RunState()) break;
    }
    PerFrame(Step());
}

void MGBattingGame::PerFrame(float step) {
    if (score.pending != 0) {
        score.pending = 0;
        score.pendingMultiplier = 0;
    }
    field.Update(step);
    balls.Update(step);
    humans.Update(step);
    if (pitcher != nullptr) pitcher->Update(step);
    sound.Update();
    slowMotion.Update(g_pActionManager != nullptr && g_pActionManager->m_gameSpeed > 1
                          ? static_cast<float>(g_pActionManager->m_gameSpeed)
                          : 1.0f);
    SendCameraMode();
}

void MGBattingGame::SendCameraMode() {
    int32_t wanted = 1;
    if ((flags & kBattingFlagCameraMode0) != 0) {
        wanted = 0;
        flags &= ~kBattingFlagCameraMode0;
    }
    if (wanted == cameraModeSent) return;
    cameraModeSent = wanted;
    if (g_pActionManager != nullptr) {
        g_pActionManager->PushClearRequest();
        g_pActionManager->PushRequest(static_cast<uint32_t>(wanted));
    }
}

void MGBattingGame::ChoosePitchType() {
    const int32_t course = std::clamp(g_Batting.course, 0, kBattingCourseCount - 1);
    const int32_t n = resource.pitchLists.count[course];
    if (n > 0) {
        pitchType = resource.pitchLists.entries[course][thrown % n];
        return;
    }
    const int32_t types = resource.pitchTypes.count;
    pitchType = types > 0 ? (Random15() >> 1) % types : 0;
}

MGBattingBall* MGBattingGame::LaunchPitch() {
    const MGBattingVec c = pitcher != nullptr ? pitcher->GetReleasePoint() : MGBattingVec{0, 1, 18.44f, 1};
    const MGBattingPlacement& box = g_Batting.batterBox;
    const float r1 = BattingFraction(), r2 = BattingFraction();
    MGBattingVec e{box.origin[0], box.origin[1], box.origin[2], 1.0f};
    e = e + MGBattingVec{box.axes[0][0], box.axes[0][1], box.axes[0][2], 0} * ((r1 - 0.5f) * 0.4f) +
        MGBattingVec{box.axes[1][0], box.axes[1][1], box.axes[1][2], 0} * (0.6f + 0.5f * r2);
    const float h = std::atan2(e.x - c.x, e.z - c.z);
    const MGBattingPitchType& type = PitchTypeRow(resource.pitchTypes, pitchType);
    const float bx = (type.breakVec.x < 1e30f ? type.breakVec.x : 0.0f) + BattingFraction() - 0.5f;
    const float by = (type.breakVec.y < 1e30f ? type.breakVec.y : 0.0f) + BattingFraction() - 0.5f;
    const MGBattingVec accel = MGBattingVec{std::cos(h) * bx, by, -std::sin(h) * bx, 0.0f} * (2.0f / 3.0f);
    // A type without a usable speed is thrown at 120 km/h rather than taking no time or for ever.
    const float speed = type.speed > 1.0f && type.speed < 1e30f ? type.speed : 120.0f;
    const float duration = 66.384f / speed * 1.5f;
    MGBattingBallParams p;
    p.kind = kBallPitched;
    p.mode = kBallOnPath;
    p.flags = 1;
    p.owner = -1;
    if (g_Batting.course == kBattingKing) {
        p.swirlAmplitude = 1.5f;
        p.swirlAngle = 3.14159265f;
    }
    BallFlightPath::Aim(p.path, c, e, duration, accel, 0.74f);
    if (pitcher != nullptr && !pitcher->IsCharacter()) sound.PlayCue(kBattingCueRelease, c);
    return balls.Create(p);
}

int32_t MGBattingGame::JudgeSwing() {
    MGBattingBall* candidate = FindSwingBall(balls);
    const float m = g_pActionManager != nullptr && g_pActionManager->m_gameSpeed > 1 ? float(g_pActionManager->m_gameSpeed) : 1.0f;
    const bool inContact = candidate != nullptr && SwingInContact(*candidate, m);
    const MGBattingVec origin = batter != nullptr ? batter->position + MGBattingVec{0, 1, 0, 0} : MGBattingVec{0, 1, 0, 1};
    MGBattingVec direction{0.0f, 0.15f, -1.0f, 0.0f};
    if (!inContact) direction = field.AimAssist(origin, direction, 2.0f);
    field.JudgeSwing(hitList, origin, direction);
    judged = candidate;
    contact = inContact ? 1 : 0;
    ++swings;
    if (candidate != nullptr && candidate->Remaining() > 0.5f) judged = nullptr;
    static const int32_t kSwingMotions[3] = {3703, 3705, 3907};
    if (batter != nullptr) {
        if (judged != nullptr) {
            const MGBattingSwingRate rate = SwingRateFor(judged->Remaining());
            batter->PlayMotion(kSwingMotions[stance % 3], rate.start, rate.accel);
            batter->timeToContact = rate.stepsToContact;
        } else {
            batter->PlayMotion(kSwingMotions[stance % 3]);
        }
        sound.PlayCue(kBattingCueSwing, batter->position);
    }
    if (contact != 0 && judged != nullptr) sound.PlayVoice(8);
    contactsInRow = contact != 0 ? contactsInRow + 1 : 0;
    whiffsInRow = judged != nullptr ? 0 : whiffsInRow + 1;
    targetsHit = static_cast<int32_t>(hitList.CountStandingHits());
    if (targetsHit != 0 && hitCount >= 0) ++hitCount;
    return judged != nullptr ? 16 : 18;
}

void MGBattingGame::SendJudgedBall() {
    MGBattingBall* ball = judged;
    if (ball == nullptr) return;
    const bool freeCourse = g_Batting.course >= kBattingKing;
    const bool missed = freeCourse ? contact == 0 : (contact == 0 || targetsHit == 0);
    sound.PlayCue(missed ? kBattingCuePass : kBattingCueHit, ball->position);
    if (contact != 0 || targetsHit >= 2) slowMotion.Push(30.0f, 0.1f);
    RequestPadVibration(contact != 0 ? 7 : 0, 2, 1, 0, 0);
    if (targetsHit >= 2) trophyPending = 1;
    const MGBattingVec c = ball->position;
    const MGBattingVec d = aimFromPanel != 0 ? aimPoint : hitList.finalPoint;
    MGBattingVec back = c - d;
    const float backLength = Length3(back);
    const MGBattingVec l = backLength > 1.1920929e-7f ? d + back * (0.2f / backLength) : d;
    const MGBattingVec travel = l - c;
    float duration = std::sqrt(travel.x * travel.x + travel.z * travel.z) / 24.0f;
    if (contact == 0) duration *= 2.0f;
    if (!(duration > 0.0f)) duration = 1.0f / 30.0f;
    MGBattingVec r{BattingFraction() - 0.5f, BattingFraction() - 0.5f, BattingFraction() - 0.5f, 0.0f};
    const float travelSq = Dot3(travel, travel);
    if (std::sqrt(travelSq) > 1.1920929e-7f) r = r - travel * (Dot3(r, travel) / travelSq);
    const MGBattingVec accel = r * (contact != 0 ? -39.2f : -9.8f) + MGBattingVec{0.0f, -9.8f, 0.0f, 0.0f};
    BallFlightPath::Aim(ball->path, c, l, duration, accel, 0.74f);
    ball->kind = kBallStruck;
    ball->mode = kBallOnPath;
    ball->t = 0.0f;
    ball->owner = 0;
    ball->swirlAmplitude = 0.0f;
    ball->notifyCount = std::min(hitList.count, kBallNotifyCapacity);
    for (int32_t i = 0; i < ball->notifyCount; ++i) ball->notify[i] = hitList.entries[i].target;
    if (g_Batting.course == kBattingRanking && contact != 0) {
        AddPoints(1, 1);
        sound.QueuePanelJingle(false);
    }
}

void MGBattingGame::StoreRecords() {
    const int32_t course = g_Batting.course;
    if (course < 0 || course > kBattingUltraHard) return;
    const uint32_t best = BattingReadWord(kBattingBestOffset + 4u * static_cast<uint32_t>(course));
    const uint32_t points = static_cast<uint32_t>(std::max(score.points, 0));
    BattingWriteWord(kBattingBestOffset + 4u * static_cast<uint32_t>(course), std::max(best, points));
    if (score.points >= TopThreshold(resource.Tables(), course))
        BattingWriteWord(kBattingClearedOffset, BattingReadWord(kBattingClearedOffset) | (1u << course));
}

void MGBattingGame::SetChallengeFlagsAtEnd() {
    const bool won = (BattingFlag(1365) && hitCount > 9) || (BattingFlag(1366) && score.points >= 2600) ||
                     (BattingFlag(1392) && score.points >= 4000);
    if (won) {
        CScenarioState::SetNamedFlag(1393, 1);
        CScenarioState::SetNamedFlag(1394, 0);
    }
    if ((flags & kBattingFlagKingWon) != 0 && BattingFlag(1342)) {
        CScenarioState::SetNamedFlag(1343, 1);
        CScenarioState::SetNamedFlag(1344, 0);
    }
}

bool MGBattingGame::StorePrize(int32_t n) {
    const uint16_t item = static_cast<uint16_t>(prizes.entries[n].item);
    const int32_t list = ItemHasAttr16(item) != 0 ? 3 : 0;
    const int32_t slot = FindEmptyInventorySlot(list);
    return slot >= 0 && AddInventoryItem(list, slot, item, 0, 0, 1, 4) != nullptr;
}

bool MGBattingGame::RunState() {
    const int32_t course = g_Batting.course;
    switch (state) {
        case 0: return false;
        case 1:
            if (pad == nullptr) pad = MGBattingPad::Create();
            if (pad == nullptr) return false;
            return Go(2);
        case 2: {
            uint32_t loader = BattingLoaderFlags(course) | 16u;
            if (BattingFlag(14)) loader |= 8u;
            if (g_Batting.humanPitcher) loader |= 256u;
            if (!resource.Load(loader)) return false;
            if (BattingFlag(614)) {
                CScenarioState::SetNamedFlag(614, 0);
                SetActionPauseFlags(GetActionById(269), 6);  // the batting centre action
            }
            return Go(3);
        }
        case 3: {
            const CCCC* talk = GetCCCC();
            if (talk != nullptr && talk->state != kCCCCStateBuilt && talk->state != kCCCCStateReady) return false;
            if (!resource.Poll()) return false;
            return Go(4);
        }
        case 4:
            if (course == kBattingUltraHard) {
                if (ring.count < 0) PinupOrder(ring, resource.Tables(), static_cast<int32_t>(g_Batting.gamesStarted));
                if (ring.count > 0 && (!resource.RequestPicture(ring.Current()) || !resource.RequestPicture(ring.Next())))
                    return false;
            }
            return Go(5);
        case 5:
            if (!resource.ArePicturesLoaded()) return false;
            if (pitcher == nullptr) {
                pitcher = g_Batting.humanPitcher ? static_cast<MGBattingPitcher*>(MGBattingPitcherHuman::Create(g_Batting.machine))
                                                 : MGBattingPitcherMovie::Create(g_Batting.machine);
                if (pitcher == nullptr) return false;
            }
            // Away from the batting stage there is no cage: no targets are shown or set up.
            if (!resource.HasStage()) g_Batting.showTargets = false;
            sound.PlayAmbience();
            flags |= kBattingFlagRunning;
            hitCount = 0;
            return Go(6);
        case 6:
            batter = humans.CreateBatter();
            if (batter == nullptr) return false;
            batter->position = {g_Batting.batterBox.origin[0], g_Batting.batterBox.origin[1], g_Batting.batterBox.origin[2], 1.0f};
            delete rule;
            rule = MGBattingRule::Create(course);
            if (rule == nullptr) return false;
            rule->Start();
            thrown = swings = 0;
            score.points = 0;
            ++g_Batting.gamesStarted;
            return Go(7);
        case 7:
            if (course <= kBattingUltraHard) BattingWriteWord(kBattingPlayedOffset, BattingReadWord(kBattingPlayedOffset) | (1u << course));
            contactsInRow = whiffsInRow = hitsInRow = missesInRow = 0;
            batter->PlayMotion((g_Batting.gamesStarted & 1u) != 0 ? 2226 : 2224);
            sound.PlayCue(kBattingCueStart, batter->position);
            timer = 60.0f;
            voiced = false;
            return Go(8);
        case 8:
            if (Countdown() && !voiced) {
                sound.PlayVoice(3);
                voiced = true;
            }
            if (!batter->MotionFinished()) return false;
            if (!voiced) sound.PlayVoice(3);
            return Go(9);
        case 9: return Go(10);  // no course has a pre-game talk
        case 10: return Go(11);
        case 11:
            if (g_Batting.humanPitcher) {
                flags |= kBattingFlagCameraMode0;
                requested = 12;
                return false;
            }
            return Go(12);
        case 12:
            if ((flags & kBattingFlagWindUp) == 0) {
                if (pitcher == nullptr || !pitcher->StartPitch()) return false;
                flags |= kBattingFlagWindUp;
            }
            counter = 0;
            batter->PlayMotion(2225);
            rule->OnNewPitch();
            if (field.FindStandingBonus() != nullptr && (flags & kBattingFlagTargetCamera) == 0) {
                flags |= kBattingFlagTargetCamera;
                counter = 130;
            } else {
                flags &= ~kBattingFlagTargetCamera;
            }
            ChoosePitchType();
            if (course == kBattingRanking) balls.KeepNewest(kBallLoose, 20);
            return Go(13);
        case 13:
            if (counter > 0) --counter;
            if (pitcher == nullptr || !pitcher->IsReleased()) return false;
            pitcher->AfterRelease();
            flags &= ~kBattingFlagWindUp;
            LaunchPitch();
            ++thrown;
            return Go(14);
        case 14:
            readyPlayed = 0;
            stance = Random15() % 3;
            return Go(15);
        case 15: {
            if (balls.Count(kBallPitched) == 0) return Go(20);
            if (readyPlayed == 0) {
                float nearest = 1e30f;
                for (MGBattingBall* b = balls.FindFirst(kBallPitched); b != nullptr; b = balls.FindNext(kBallPitched, b))
                    nearest = std::min(nearest, b->Remaining());
                if (nearest <= 0.5f) {
                    static const int32_t kReady[3] = {3702, 3704, 3906};
                    batter->PlayMotion(kReady[stance % 3]);
                    readyPlayed = 1;
                }
            }
            if (!Decide()) return false;
            return Go(JudgeSwing());
        }
        case 16:
            if (hitList.CountHitsOfClass(kTargetBillboard) != 0) flags |= kBattingFlagBillboard;
            if (course == kBattingRanking && contact != 0) flags |= kBattingFlagWindUp, pitcher->StartPitch();
            if (course == kBattingKing && contact != 0) flags |= kBattingFlagKingWon;
            return Go(17);
        case 17:
            if (batter->timeToContact > 0.0f) return false;
            SendJudgedBall();
            if (course == kBattingKing) return Go(contact != 0 ? 24 : 22);
            if (course == kBattingRanking) {
                // The ranking game goes straight on after a hit: the hit is what keeps it running.
                if (contact != 0) flags |= kBattingFlagLastHit;
                return Go(contact != 0 ? 32 : 22);
            }
            return Go(targetsHit != 0 ? 24 : 22);
        case 18:
            timer = !IsGameOver() && whiffsInRow < 2 ? 15.0f : 30.0f;
            return Go(19);
        case 19:
            if (!Countdown()) return false;
            return Go(22);
        case 20:
            timer = 2.0f;
            return Go(21);
        case 21:
            if (Decide()) {
                static const int32_t kLate[3] = {3703, 3705, 3907};
                batter->PlayMotion(kLate[stance % 3]);
                sound.PlayCue(kBattingCueSwing, batter->position);
                ++whiffsInRow;
                return Go(18);
            }
            if (!Countdown()) return false;
            return Go(22);
        case 22:
            batter->PlayMotion(2225);
            flags &= ~kBattingFlagLastHit;
            return Go(23);
        case 23:
            if (StruckBallFlying()) return false;
            sound.PlayVoice(5);
            ++missesInRow;
            hitsInRow = 0;
            return Go(30);
        case 24:
            flags |= kBattingFlagLastHit;
            timer = 0.0f;
            return Go(25);
        case 25:
            if (hitList.CountBonusHits() != 0 && JudgedNearEnd()) return Go(26);
            if (rule->IsClearingSwing(static_cast<int32_t>(hitList.CountHitsOfClass(kTargetMain))) && JudgedNearEnd()) return Go(28);
            if (StruckBallFlying()) return false;
            if (hitList.CountHitsOfClass(kTargetMain) + hitList.CountHitsOfClass(kTargetBonus) != 0 || targetsHit != 0) sound.PlayVoice(4);
            ++hitsInRow;
            missesInRow = 0;
            if (trophyPending != 0) {
                UnlockTrophy(36);
                trophyPending = 0;
            }
            return Go(30);
        case 26:
        case 28:
            slowMotion.Push(30.0f, 0.1f);
            return Go(state + 1);
        case 27:
        case 29:
            if (StruckBallFlying()) return false;
            sound.PlayVoice(4);
            ++hitsInRow;
            missesInRow = 0;
            if (state == 29) field.StartShine();
            if (trophyPending != 0) {
                UnlockTrophy(36);
                trophyPending = 0;
            }
            return Go(30);
        case 30:
            timer = (flags & kBattingFlagCheer) != 0 ? 45.0f : 30.0f;
            flags &= ~kBattingFlagCheer;
            if (IsGameOver()) sound.PlayCue(kBattingCueLastBall, batter->position);
            return Go(31);
        case 31:
            if (!Countdown() && !Decide()) return false;
            if (course == kBattingRanking && (flags & kBattingFlagLastHit) == 0) return Go(38);
            return Go(rule->IsCourseCleared() ? 33 : 32);
        case 32:
            if (IsGameOver()) return Go(38);
            return Go(11);
        case 33:
            counter = 0;
            return Go(34);
        case 34:
            if (counter >= PinupAreaCount(resource.Tables(), ring.Current())) return Go(36);
            timer = 30.0f;
            return Go(35);
        case 35:
            if (Decide()) return Go(36);
            if (!Countdown()) return false;
            ++counter;
            return Go(34);
        case 36:
            timer = 150.0f;
            ringAdvanced = false;
            return Go(37);
        case 37:
            if (!ringAdvanced) {
                if (!Countdown() && !Decide()) return false;
                resource.ReleasePicture(ring.Current());
                ring.Advance();
                ringAdvanced = true;
            }
            if (ring.count > 0 && (!resource.RequestPicture(ring.Current()) || !resource.RequestPicture(ring.Next())))
                return false;
            return Go(32);
        case 38: {
            bool won;
            if (course == kBattingKing) won = (flags & kBattingFlagKingWon) != 0;
            else if (course == kBattingRanking) won = g_pSaveData != nullptr &&
                     static_cast<int64_t>(score.points) > static_cast<int64_t>(GetRankingA(g_pSaveData->Section(42), kBattingRankingRecord));
            else won = score.points >= kBattingClearPoints[course];
            batter->PlayMotion(won ? 2227 : 2228);
            sound.PlayVoice(won ? 6 : 7);
            timer = 30.0f;
            SetChallengeFlagsAtEnd();
            return Go(39);
        }
        case 39:
            if (!Countdown()) return false;
            return Go(41);  // the result list is shown by the panels
        case 40: return Go(41);
        case 41:
            prizes = {};
            AddCoursePrizes(prizes, resource.Tables(), course, score.points);
            if (prizes.count != 0 && course == kBattingHard) CScenarioState::SetNamedFlag(554, 1);
            if ((flags & kBattingFlagBillboard) != 0) AddPrize(prizes, RandomBillboardItem(resource.Tables()), 1);
            if (ring.count > 0) AddPinupPrizes(ring.done, ring, prizes, resource.Tables());
            if (prizes.count == 0) return Go(47);
            counter = 0;
            return Go(42);
        case 42:
            if (counter >= static_cast<int32_t>(prizes.count)) return Go(47);
            return Go(StorePrize(counter) ? 43 : 44);
        case 43:
            if (!Decide()) return false;
            return Go(46);
        case 44:
            if (!Decide()) return false;
            ChangeItemCount(static_cast<uint16_t>(prizes.entries[counter].item), 1, 0, 0, 0);
            return Go(45);
        case 45: {
            const CCCC* talk = GetCCCC();
            if (talk != nullptr && talk->CountOpenPopups() != 0) return false;
            return Go(counter + 1 >= static_cast<int32_t>(prizes.count) ? 47 : 46);
        }
        case 46:
            ++counter;
            return Go(42);
        case 47:
            if (!batter->MotionFinished()) return false;
            return Go(48);
        case 48:
            StoreRecords();
            ScreenFadeStart(120, 1.0f, 0);
            return Go(49);
        case 49: {
            if (ScreenFadeIsActive() && !ScreenFadeIsOpaque()) return false;
            CScenarioState* live = CScenarioState::Get();
            const uint32_t notify = live != nullptr ? live->notifyEnabled : 0;
            if (live != nullptr) live->notifyEnabled = 0;
            CScenarioState::AddNamedCounter(16, 1);
            if (live != nullptr) live->notifyEnabled = notify;
            return Go(0);
        }
        default: return false;
    }
}
