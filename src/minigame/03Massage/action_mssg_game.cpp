/*
 * Plays one massage as a chain of numbered states: 1 start, 2 massage, 3 finish, 4 success
 * picture, 5 failure picture, 6 result, 7 exit. A handler picks the following state through
 * m_nextState, which Update adopts after the handler has run. Heat-action pushes arrive through
 * RegisterPush and feed the stand gauge; its band paces the heart, whose beats earn points, and
 * those points set the strength of the finish strokes. m_outcome carries the reason a phase ended
 * to the success or failure branch and the result, so it is set before EndMassage or EndFinish is
 * called.
 */
#include "src/minigame/03Massage/action_mssg_game.h"

#include <cstdint>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/screen_effect_params.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hud/press_notice.h"
#include "src/minigame/03Massage/mssg_manager.h"
#include "src/minigame/03Massage/mssg_widget_base.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/massage_records.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/util/pad_vibration.h"

namespace {

// RegisterPush indexes these three tables separately. Drift entries 5 to 9 mirror 0 to 4 with the
// sign turned: strength 2, step 2 and drift 7 give 1000, 1274 and -45, the values the constructor
// primes the gauge with.
constexpr float kMssgPushStrengths[5] = {200.0f, 600.0f, 1000.0f, 1500.0f, 2000.0f};
constexpr int32_t kMssgPushSteps[5] = {182, 546, 1274, 2002, 2366};
constexpr int32_t kMssgPushDrifts[10] = {0, 22, 45, 68, 113, 0, -22, -45, -68, -113};
constexpr int32_t kMssgStartEffect = 7;
constexpr int32_t kMssgFinishEffect = 8;
constexpr uint32_t kMssgOverloadCue = 0x4100002;
constexpr uint32_t kMssg2DPassMask = 0x400000;
constexpr int32_t kMssgPauseManagerId = 42;
constexpr uint32_t kMssgHActEndedFlag = 0x8000000u;

// The start effect is a white fade; the finish effect a white gradation whose bands reach across the screen.
FadeParams MssgStartEffectRecord() {
    FadeParams fade;
    fade.alpha = fade.blue = fade.green = fade.red = 255;
    return fade;
}

GradationParams MssgFinishEffectRecord() {
    GradationParams g;
    g.flags = 3;
    for (GradationBands* bands : {&g.from, &g.to}) {
        bands->bandStart = 2000.0f;
        bands->bandEnd = 2000.0f;
    }
    return g;
}

CActionMssgMan* MssgManager() { return GetMssgManager(); }

const MassageCourseRecord* MssgCourseRecord() {
    CActionMssgMan* manager = MssgManager();
    return manager != nullptr ? &manager->GetCourseRecord() : nullptr;
}

int32_t MssgCourseValue(int32_t k) {
    const MassageCourseRecord* record = MssgCourseRecord();
    return record != nullptr ? record->v[k] : 0;
}

int32_t MssgCurrentCourse() {
    CActionMssgMan* manager = MssgManager();
    return manager != nullptr ? manager->m_course : 0;
}

// Both the action manager and the heat-action manager must be there for the heat-action steps.
CActionHActManager* MssgHAct() { return g_pActionManager != nullptr ? GetHActManager() : nullptr; }

// Takes a 64-bit value so the caller's sum or product is complete before it is clamped: 2147483647
// + 1 comes back as 2147483647 instead of wrapping.
int32_t MssgSaturate(int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }

bool MssgIsNull(const char* name) { return std::strcmp(name, "null") == 0; }

void MssgSetFlagOnce(int32_t flag) {
    if (CScenarioState::TestNamedFlag(flag, 1) == 0) CScenarioState::SetNamedFlag(flag, 1);
}

}  // namespace

CActionMssgGame::CActionMssgGame(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    MssgSetFlagOnce(mssg_flags::kEntered);
    COwnedSIXAXISListener::Attach(&m_listener, 0, 7);
    m_standGauge = new CMssgStandGauge();
    m_standGauge->Prime(1000.0f, 1274, -45);
    m_heart = new CMssgHeart();
    m_score = new CMssgScore();
    m_pointEff = new CMssgPointEff();
    m_finishGauge = new CMssgFinishGauge();
    m_finishTimer = new CMssgFinishTimer();
    m_pic = new CMssgPic();
    m_result = new CMssgResult();
    m_pushKeys = new MssgPushKey[kMssgPushKeys]();
    ShowActionButton(4, 30);
}

CActionMssgGame::~CActionMssgGame() {
    if (CActionHActManager* hact = GetHActManager()) hact->m_wholeFrame = 0;
    COwnedSIXAXISListener::Release(&m_listener);
    delete m_standGauge;
    delete m_heart;
    delete m_score;
    delete m_pointEff;
    delete m_finishGauge;
    delete m_finishTimer;
    delete m_pic;
    delete m_result;
    delete[] m_pushKeys;
    StopEffect(kMssgStartEffect, &m_startEffect);
    StopEffect(kMssgFinishEffect, &m_finishEffect);
    if (m_overloadSound != 0xFFFFFFFFu) snd_cue::Stop(m_overloadSound, 0);
    ShowActionButton(0, 30);
    StopPadVibration(0);
}

void CActionMssgGame::CreateDrawNode() { new CDrawBase(this, nullptr, kMssg2DPassMask, 1); }

// The slot returns to -1 even when the effect manager is gone, so a second call does nothing and
// callers need not know whether the effect is running.
void CActionMssgGame::StopEffect(int32_t kind, int32_t* slot) {
    if (*slot < 0) return;
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->StopRequest(kind, *slot);
    *slot = -1;
}

void CActionMssgGame::RequestStart() {
    if (CScenarioState::TestNamedFlag(mssg_flags::kFirstVisitDone, 1) == 0) {
        if (CActionBase* pause = GetActionById(kMssgPauseManagerId)) SetActionPauseFlags(pause, 6);
        CScenarioState::SetNamedFlag(mssg_flags::kFirstVisitDone, 1);
    }
    // Only books state 1: the next Update still runs the old state's handler before adopting it,
    // and StartMassage follows one Update later.
    m_nextState = 1;
}

void CActionMssgGame::Update() {
    switch (m_state) {
        case 1: StartMassage(); break;
        case 2: UpdateMassage(); break;
        case 3: UpdateFinish(); break;
        case 4: UpdateSuccessPicture(); break;
        case 5: UpdateFailurePicture(); break;
        case 6: UpdateResult(); break;
        case 7: UpdateExit(); break;
        default: break;
    }
    m_standGauge->FadeStep();
    m_heart->FadeStep();
    m_score->FadeStep();
    m_finishTimer->FadeStep();
    // Adopted last, so a handler's choice takes effect on the next update: a massage that ends in
    // this frame gets its first UpdateFinish one frame later. The last m_nextState set in a frame
    // wins.
    m_state = m_nextState;
}

void CActionMssgGame::StartMassage() {
    m_nextState = 2;
    CActionMssgMan* manager = MssgManager();
    if (manager != nullptr) manager->StartBgm();
    const MssgCourseInfo& course = MssgCourse(MssgCurrentCourse());
    // For a course whose action is named "null" nothing is requested, and UpdateMassage then goes
    // straight to the finish phase unless another heat action is active or reserved.
    if (CActionHActManager* hact = GetHActManager(); hact != nullptr && !MssgIsNull(course.massageAction)) {
        const float zero[4] = {};
        hact->RequestByName(course.massageAction, zero, 0);
    }
    if (CSEObj* intro = mssg::Item(0, course.introItem)) {
        intro->Restart(0);
        intro->SetAnim(1, 0);
        mssg::Show(intro, 1);
        intro->SetScreenFit(1);
    }
    StopEffect(kMssgStartEffect, &m_startEffect);
    if (CScreenEffectManager* effects = GetScreenEffectManager()) {
        ScreenEffectTiming timing;
        timing.fadeIn = 1;
        const FadeParams record = MssgStartEffectRecord();
        m_startEffect = effects->Request(kMssgStartEffect, timing, &record, 0.0f, 1.0f);
        // The effect is held at 0 here, and again by UpdateMassage on each frame until the heat
        // action plays, so it covers the time the action needs to load.
        if (m_startEffect >= 0) effects->SetParam(kMssgStartEffect, m_startEffect, 0.0f);
    }
    m_picAlpha = 0.0f;
    m_standGauge->Start();
    m_heart->Start();
    m_score->Start();
    m_pointEff->Setup();
}

void CActionMssgGame::UpdateMassage() {
    m_standGauge->Step(m_listener);
    const float over = m_standGauge->GetOverRatio();
    // The picture's alpha follows the overload ratio by at most 1/15 a frame and is clamped to it,
    // so it does not swing past: from 0 towards 0.1 it goes to about 0.067, then 0.1. A full
    // change takes about 15 frames.
    if (m_picAlpha < over)
        m_picAlpha = m_picAlpha + 1.0f / 15.0f > over ? over : m_picAlpha + 1.0f / 15.0f;
    else if (m_picAlpha > over)
        m_picAlpha = m_picAlpha - 1.0f / 15.0f < over ? over : m_picAlpha - 1.0f / 15.0f;
    m_pic->Show(1, m_picAlpha);
    if (m_picAlpha > 0.0f) {
        // The cue is started again whenever it has run out, so the sound lasts as long as the
        // picture shows; its volume follows the same alpha.
        if (m_overloadSound == 0xFFFFFFFFu || snd_cue::IsPlaying(&m_overloadSound) == 0)
            snd_cue::Play(kMssgOverloadCue, &m_overloadSound, 0, 0);
        snd_cue::SetVolume(m_overloadSound, m_picAlpha);
    } else if (m_overloadSound != 0xFFFFFFFFu) {
        snd_cue::Stop(m_overloadSound, 0);
        m_overloadSound = 0xFFFFFFFFu;
    }
    m_heart->Step(m_standGauge->GetBand(), true);
    const bool beat = m_heart->IsBeat();
    m_score->Step(beat, MssgCourseValue(kMssgPointsPerBeat));
    if (beat) m_pointEff->Fire();

    CActionHActManager* hact = MssgHAct();
    // A request taken by name is only reserved at first and loads on the manager's next frames: the massage
    // lasts until that heat action has come and gone, not until the first frame the manager is idle.
    if (hact != nullptr && !hact->IsActiveOrReserved()) {
        // Tested first, so a heat action that ends in the same frame as the gauge empties or tops
        // out still leads to the finish phase. Without the managers only the gauge can end the
        // massage.
        m_outcome = kMssgRanToEnd;
        EndMassage();
    } else if (m_standGauge->IsEmpty()) {
        m_outcome = kMssgLevelEmpty;
        EndMassage();
    } else if (over >= 1.0f) {
        m_outcome = kMssgLevelTop;
        EndMassage();
    }
    if (m_startEffect >= 0) {
        if (hact != nullptr && hact->IsPlaying()) {
            StopEffect(kMssgStartEffect, &m_startEffect);
        } else if (CScreenEffectManager* effects = GetScreenEffectManager()) {
            effects->SetParam(kMssgStartEffect, m_startEffect, 0.0f);
        }
    }
}

void CActionMssgGame::EndMassage() {
    m_standGauge->FadeOut();
    StopEffect(kMssgStartEffect, &m_startEffect);
    if (m_overloadSound != 0xFFFFFFFFu) snd_cue::Stop(m_overloadSound, 0);
    m_overloadSound = 0xFFFFFFFFu;
    if (m_outcome == kMssgRanToEnd) {
        m_pic->Show(1, 0.0f);
        StartFinish();
    } else {
        Fail();
    }
}

void CActionMssgGame::StartFinish() {
    // Set before the rest because a course without a finish action goes through EndFinish and
    // Succeed within this call, which replaces 3 with 4.
    m_nextState = 3;
    m_score->ShowFinishItem();
    m_finishGauge->Start();
    m_finishTimer->Start(MssgCurrentCourse(), MssgCourseValue(kMssgFinishSeconds));
    const MassageCourseRecord* record = MssgCourseRecord();
    static constexpr int32_t kNoTiers[3] = {};
    m_finishGauge->SetStrength(m_score->GetPoints(), record != nullptr ? record->v + kMssgStrokeTier0 : kNoTiers);
    StopEffect(kMssgFinishEffect, &m_finishEffect);
    if (CScreenEffectManager* effects = GetScreenEffectManager()) {
        ScreenEffectTiming timing;
        timing.fadeIn = 30;
        const GradationParams record = MssgFinishEffectRecord();
        m_finishEffect = effects->Request(kMssgFinishEffect, timing, &record, 0.0f, 30.0f);
    }
    m_finishEffectTime = 0.0f;
    if (CActionHActManager* hact = MssgHAct()) {
        const MssgCourseInfo& course = MssgCourse(MssgCurrentCourse());
        if (MssgIsNull(course.finishAction)) {
            m_outcome = kMssgRanToEnd;
            EndFinish();
        } else {
            const float zero[4] = {};
            hact->RequestByName(course.finishAction, zero, 0);
        }
    }
}

void CActionMssgGame::UpdateFinish() {
    m_finishGauge->Step(m_listener);
    m_finishTimer->Step();
    // The finish animation loops for as long as the phase lasts: past its section's end it starts again.
    if (CActionHActManager* hact = MssgHAct(); hact != nullptr && hact->IsPlaying())
        if (const CHActPlayData* play = hact->GetPlayData(); play != nullptr && play->IsPastEnd(play->GetCurrentFrame()))
            hact->RequestClockJump(0.0f);
    m_heart->Step(0, false);
    // A full gauge is tested before the timer, so filling it on the frame the time runs out counts
    // as success.
    if (m_finishGauge->IsFull()) {
        m_outcome = kMssgRanToEnd;
        EndFinish();
    } else if (m_finishTimer->GetRemainingFrames() <= 0) {
        m_outcome = kMssgFinishTimeout;
        EndFinish();
    }
    if (m_finishEffect >= 0) {
        CScreenEffectManager* effects = GetScreenEffectManager();
        // The time runs from 0 to 30 by the scaled frame time; at one unit a frame it sends 0 to
        // 29 and the effect is stopped on the 31st frame.
        if (m_finishEffectTime < 30.0f) {
            if (effects != nullptr) effects->SetParam(kMssgFinishEffect, m_finishEffect, m_finishEffectTime);
            m_finishEffectTime +=
                g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(GetTimeGroup()) : 1.0f;
        } else {
            StopEffect(kMssgFinishEffect, &m_finishEffect);
        }
    }
}

void CActionMssgGame::EndFinish() {
    m_finishGauge->Stop();
    m_finishTimer->FadeOut();
    StopEffect(kMssgFinishEffect, &m_finishEffect);
    if (m_outcome == kMssgRanToEnd)
        Succeed();
    else
        Fail();
}

void CActionMssgGame::EndCommon(int32_t nextState) {
    m_nextState = nextState;
    m_heart->FadeOut();
    m_score->FadeOut();
    if (CActionMssgMan* manager = MssgManager()) manager->StopBgm();
    // Silences all sounds, so Succeed and Fail call EndCommon before they play their own cue; in
    // the other order that cue would be cut off too.
    snd_cue::StopAll(0, 0);
    if (CActionHActManager* hact = GetHActManager()) hact->m_flags |= kMssgHActEndedFlag;
    snd_cue::ReleaseSheet(kMssgPlayCueSheet, 0, 1);
    m_frameCount = 0;
}

void CActionMssgGame::Succeed() {
    EndCommon(4);
    m_picIndex = 3;
    m_picAlpha = 0.0f;
    mssg::PlayCue(0x4100000);
    CScenarioState::SetNamedFlag(mssg_flags::kSucceeded, 1);
}

void CActionMssgGame::Fail() {
    EndCommon(5);
    struct FailRow {
        int32_t picture;
        uint32_t cue;
        int32_t vibration;
        int32_t flag;
    };
    static constexpr FailRow kRows[4] = {{3, 0x4100000, -1, mssg_flags::kSucceeded},
                                         {0, 0x4100003, 4, mssg_flags::kLevelEmpty},
                                         {1, 0x4100004, 1, mssg_flags::kOtherEnd},
                                         {2, 0x4100006, 4, mssg_flags::kOtherEnd}};
    // The outcome is the row index, and a value outside 1 to 3 takes the last row. kMssgLevelTop
    // (2) gives picture 1, the one UpdateMassage has been fading in.
    const FailRow& row = kRows[m_outcome >= 1 && m_outcome <= 3 ? m_outcome : 3];
    m_picIndex = row.picture;
    // After the gauge tops out the picture starts from the ratio already reached, at least 1, so
    // it stays up instead of fading in from 0 again.
    m_picAlpha = m_outcome == kMssgLevelTop ? m_standGauge->GetOverRatio() : 0.0f;
    mssg::PlayCue(row.cue);
    RequestPadVibration(row.vibration, 2, 1, 0, 0);
    CScenarioState::SetNamedFlag(row.flag, 1);
}

void CActionMssgGame::UpdateSuccessPicture() {
    m_picAlpha = m_picAlpha + 1.0f / 15.0f > 1.0f ? 1.0f : m_picAlpha + 1.0f / 15.0f;
    m_pic->Show(m_picIndex, m_picAlpha);
    if (++m_frameCount > 180) ShowResult();
}

void CActionMssgGame::UpdateFailurePicture() {
    m_picAlpha = m_picAlpha + 1.0f / 15.0f > 1.0f ? 1.0f : m_picAlpha + 1.0f / 15.0f;
    m_pic->Show(m_picIndex, m_picAlpha);
    if (++m_frameCount > 120) ShowResult();
}

void CActionMssgGame::ShowResult() {
    m_nextState = 6;
    const int32_t course = MssgCurrentCourse();
    MassageMarkPlayed(course);
    const int32_t points = m_score->GetPoints();
    // Course values come from data: the bonus and the total saturate rather than wrap.
    const int64_t rawBonus = m_outcome == kMssgRanToEnd ? (int64_t(m_finishTimer->GetRemainingSeconds()) + 1) *
                                                              MssgCourseValue(kMssgBonusPerSecond)
                                                        : 0;
    // One second is added before multiplying: 12 remaining seconds at 50 each give 13 x 50 = 650.
    // An outcome other than kMssgRanToEnd has no bonus.
    const int32_t bonus = MssgSaturate(rawBonus);
    const int32_t total = MssgSaturate(int64_t(points) + bonus);
    // The best is compared on the full sum; only the panel caps what it shows.
    m_newBest = total > MassageBestTotal(course);
    // A tie is no new best: 3000 points and a bonus of 650 against a best of 3650 leave it alone.
    // A failed massage takes part too, with its points only.
    if (m_newBest) MassageSetBestTotal(course, total);
    m_result->Set(points, bonus, m_outcome == kMssgRanToEnd, m_newBest);
    m_result->Show();
}

void CActionMssgGame::UpdateResult() {
    m_result->Step(m_listener);
    if (!m_result->IsConfirmed()) return;
    // Leaving state 6 here means the fade is started once; UpdateExit drives it from the next
    // frame.
    m_nextState = 7;
    ScreenFadeReset();
    ScreenFadeStart(30, 1.0f, -1);
}

void CActionMssgGame::UpdateExit() {
    ScreenFadeUpdate();
    if (!ScreenFadeIsDone() || (m_flags & 1u) != 0) return;
    if (CMission* mission = GetCurrentMission()) mission->Finish(true);
    // State 7 has no successor, so this bit keeps later updates from finishing the mission again.
    m_flags |= 1u;
}

int32_t CActionMssgGame::RegisterPush(const MssgPushKey& key, const MssgPushParams& params) {
    if (m_standGauge == nullptr || m_pushKeys == nullptr || m_pushKeyCount >= kMssgPushKeys) return 0;
    // A key already taken is refused for the rest of the play, since entries are not removed, so
    // an event reported on several frames pushes once.
    for (int32_t i = 0; i < m_pushKeyCount; ++i)
        if (std::memcmp(m_pushKeys[i].words, key.words, sizeof key.words) == 0) return 0;
    // The indices come from timeline data: one outside its table is refused rather than read past it.
    if (params.strength < 0 || params.strength >= 5 || params.step < 0 || params.step >= 5 || params.drift < 0 ||
        params.drift >= 10)
        return 0;
    // Stored after the range checks, so a refused push uses up none of the 128 slots and its key
    // stays free.
    m_pushKeys[m_pushKeyCount++] = key;
    m_standGauge->QueuePush(kMssgPushStrengths[params.strength], kMssgPushSteps[params.step],
                            kMssgPushDrifts[params.drift]);
    return 1;
}

void CActionMssgGame::Draw() {
    // The state tested is the one Update adopted at its end, so the first Draw after ShowResult
    // has run already shows the panel.
    if (m_state == 6 || m_state == 7) m_result->Draw();
    if (m_state >= 2 && m_state <= 5) m_standGauge->DrawPushes();
    if (m_state >= 3 && m_state <= 5) m_finishGauge->Draw();
}
