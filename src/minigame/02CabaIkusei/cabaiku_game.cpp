/*
 * Runs the lesson screen: the player picks a lesson, its effect on the hostess's stats is worked
 * out at once, and three talks then play one after another. Update is the driver, and the bits in
 * m_flags record which steps are done while countdowns space them out. Choosing a lesson stores
 * the outcome as flags, which later select the second and third talks. The stat arithmetic in
 * CabaikuApplyLesson is kept apart from the screen and works on a copy that ApplyLesson reads from
 * the hostess record and writes back. The screen is over once the finished flag is set.
 */
#include "src/minigame/02CabaIkusei/cabaiku_game.h"

#include <cstring>

#include "engine/base/heap_category.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_fade_length.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_cabaiku.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_menu.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace {

// The name doubles as the row key for the training table, so it must match the table's text
// exactly. Talk bases are three apart because each lesson owns three talk numbers.
struct CabaikuLessonInfo {
    const char* name;
    int32_t talkBase;
};
constexpr CabaikuLessonInfo kCabaikuLessonInfo[kCabaikuLessons] = {
    {"身だしなみ", 3}, {"雑学", 6}, {"会話", 9}, {"自由", 12}, {"説教", 15}, {"リラクゼーション", 18}, {"励ます", 21}};

constexpr uint32_t kCabTrainDecideCue = 0x3A80006;
constexpr uint32_t kCabTrainMoveCue = 0x3A80005;
constexpr uint32_t kCabTrainNextBit = 1u << 29;
constexpr uint32_t kCabTrainPreviousBit = 1u << 28;

// Takes 32 bits so that a sum is limited before it is narrowed: 9800 + 500 gives 10000.
int16_t CabaikuClamp(int32_t v) { return int16_t(v < 0 ? 0 : (v > 10000 ? 10000 : v)); }

// A change scaled by the clock's modifier: v + trunc(|v| / 10000 x modifier), in 16-bit arithmetic.
int16_t CabaikuScaled(int16_t v, float factor) {
    // With a modifier of 1000, a change of 5000 becomes 5500 and one of -5000 becomes -4500, so a
    // positive modifier strengthens gains and softens losses.
    return int16_t(v + int16_t(float(v < 0 ? -v : v) / 10000.0f * factor));
}

}  // namespace

const char* CabaikuLessonName(int32_t lesson) {
    return lesson >= 0 && lesson < kCabaikuLessons ? kCabaikuLessonInfo[lesson].name : nullptr;
}

// An unknown lesson gives 0, which is not the base of a real one.
int32_t CabaikuLessonTalkBase(int32_t lesson) {
    return lesson >= 0 && lesson < kCabaikuLessons ? kCabaikuLessonInfo[lesson].talkBase : 0;
}

void CabaikuReadTrainingEffects(const CFileCabaikuTrainingParam& param, CabaikuLessonEffect out[4][kCabaikuLessons]) {
    // Column 3 first, then 4 to 12: outcome A's five changes, then outcome B's.
    using Reader = uint16_t (CFileCabaikuTrainingParam::*)(int32_t, const char*) const;
    // The order must match the values array below. Entry 7, GetParam10, for example, lands in
    // b[2], the looks change of outcome B.
    static constexpr Reader kColumns[10] = {
        &CFileCabaikuTrainingParam::GetParam3,  &CFileCabaikuTrainingParam::GetParam4,
        &CFileCabaikuTrainingParam::GetParam5,  &CFileCabaikuTrainingParam::GetParam6,
        &CFileCabaikuTrainingParam::GetParam7,  &CFileCabaikuTrainingParam::GetParam8,
        &CFileCabaikuTrainingParam::GetParam9,  &CFileCabaikuTrainingParam::GetParam10,
        &CFileCabaikuTrainingParam::GetParam11, &CFileCabaikuTrainingParam::GetParam12};
    for (int32_t h = 0; h < 4; ++h)
        for (int32_t j = 0; j < kCabaikuLessons; ++j) {
            int16_t* values[10];
            for (int32_t k = 0; k < 5; ++k) {
                values[k] = &out[h][j].a[k];
                values[5 + k] = &out[h][j].b[k];
            }
            // The table keeps 16 bits of each value; the lessons read them as signed changes.
            for (int32_t c = 0; c < 10; ++c) *values[c] = int16_t((param.*kColumns[c])(h, kCabaikuLessonInfo[j].name));
        }
}

// Each effect row holds the changes in the order motivation, stress, looks, intelligence, talk.
// Luck only weighs on the odds and is left unchanged.
CabaikuLessonResult CabaikuApplyLesson(int32_t lesson, const CabaikuLessonEffect* effects, CabaikuLessonStats* stats,
                                       uint8_t* lastLesson) {
    CabaikuLessonResult result;
    // Must be read before the next line overwrites the stored lesson, or every lesson would count
    // as a repeat. The store also happens for a lesson that is then rejected.
    const bool same = lastLesson != nullptr && int32_t(*lastLesson) == lesson;
    if (lastLesson != nullptr) *lastLesson = uint8_t(lesson);
    if (lesson < 0 || lesson >= kCabaikuLessons || stats == nullptr || effects == nullptr) return result;
    int16_t mods[kCabaikuFactorCount];
    // Read once up front, so the clock stress added further down can't affect the modifiers used
    // for this lesson.
    for (int32_t f = 0; f < kCabaikuFactorCount; ++f) mods[f] = CabaikuClockModifier(CabaikuFactor(f));
    int32_t removal = -1;
    if (same) {
        // Repeating the previous lesson gives outcome B with no roll, lesson 3 included, which
        // then keeps all of its changes.
        result.outcomeB = true;
    } else if (lesson == 3) {
        // Lesson 3 stays on outcome A, and the draw decides which one of the three skills it
        // trains.
        removal = Random15() % 3;
    } else {
        const int32_t x = Random15();
        int32_t threshold;
        if (lesson <= 2) {
            static constexpr int32_t kModifier[3] = {kCabaikuLooksFactor, kCabaikuIntelligenceFactor,
                                                     kCabaikuConversationFactor};
            // The chance of outcome B in ten-thousandths. Motivation 6000, modifier 500 and luck
            // 1000 give 10000 - 3000 - 500 - 1000 = 5500, or about 55 percent.
            threshold = 10000 - stats->motivation / 2 - mods[kModifier[lesson]] - stats->luck;
        } else {
            // Here low stress takes the modifier's place. Motivation 6000, stress 4000 and luck
            // 1000 give 10000 - 3000 - 3000 - 1000 = 3000, about 30 percent; more stress makes B
            // likelier.
            threshold = 10000 - stats->motivation / 2 - (10000 - stats->stress) / 2 - stats->luck;
        }
        // A threshold of zero or less can't exceed the roll, so outcome A is then certain.
        result.outcomeB = float(threshold) / 10000.0f > float(x) / 32767.0f;
    }
    int16_t v[5];
    // Copied because the zeroing below must not alter the table, which is shared by later calls.
    std::memcpy(v, result.outcomeB ? effects[lesson].b : effects[lesson].a, sizeof v);
    if (removal >= 0) {
        // Each row names the two skills to drop: draw 0 keeps looks, 1 keeps intelligence and 2
        // keeps talk.
        static constexpr int32_t kZeroed[3][2] = {{3, 4}, {2, 4}, {2, 3}};
        v[kZeroed[removal][0]] = 0;
        v[kZeroed[removal][1]] = 0;
    }
    result.throughEntry = lesson != 3 && lesson != 5;
    stats->motivation = CabaikuClamp(stats->motivation + CabaikuScaled(v[0], mods[kCabaikuMotivationFactor]));
    const int16_t s = v[1];
    // Stress uses its own formula. With modifier 0, a change of 5000 becomes 4500 and -5000
    // becomes -5500; at modifier 10000 the change passes unaltered.
    const int16_t stressChange = int16_t(
        s + int16_t(float(s < 0 ? -s : s) / 10000.0f * float(10000 - mods[kCabaikuStressFactor]) * -0.1f));
    stats->stress = CabaikuClamp(stats->stress + stressChange);
    // The clock receives the scaled change as it was before clamping, even if the stat itself hit
    // a limit.
    AddCabaikuClockStressEx(stressChange);
    int16_t* skills[3] = {&stats->looks, &stats->intelligence, &stats->talk};
    static constexpr int32_t kSkillModifier[3] = {kCabaikuLooksFactor, kCabaikuIntelligenceFactor,
                                                  kCabaikuConversationFactor};
    for (int32_t k = 0; k < 3; ++k) {
        // A skill that has reached 10000 is left out altogether, so a negative change can't lower
        // it again.
        if (*skills[k] == 10000) continue;
        *skills[k] = CabaikuClamp(*skills[k] + CabaikuScaled(v[2 + k], mods[kSkillModifier[k]]));
    }
    return result;
}

// Lesson 1 has base 6: its first talk is 6, the second is the shared 24 or 25, and the third is 7
// for outcome A or 8 for B.
int32_t CabaikuLessonTalkNumber(int32_t lesson, int32_t n, uint32_t flags) {
    const int32_t base = CabaikuLessonTalkBase(lesson);
    if (n == 0) return base;
    if (n == 1) return (flags & kCabTrainThroughEntry) != 0 ? 25 : 24;
    return base + 1 + ((flags & kCabTrainOutcomeB) != 0 ? 1 : 0);
}

// ---- the lesson screen

CCabaikuTraining::CCabaikuTraining(CCameraCabaiku* camera, CCSEObjAll* layout, const void*)
    : m_camera(camera), m_menu(new CCabaikuEditCse(layout, nullptr, 1)) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, 7);
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(-1);
    if (m_camera != nullptr) m_camera->SetPreset(24);
    m_menu->OpenPanel();
    m_menu->OpenMenu(m_cursor, 0, 1, 0, LessonCount());
    // Update checks each frame whether this table is loaded, and takes no input before then.
    m_param = new CFileCabaikuTrainingParam(kCabaikuTrainingParamPath, vqd::eHEAP_CATEGORY_INSTANCE, 0);
}

CCabaikuTraining::~CCabaikuTraining() {
    // Gives back the pause and select menus that the first talk may have locked. It runs however
    // the screen ends, so a cancelled lesson passes here too.
    if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId))) pause->m_pauseAllowed = 1;
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId))) {
        select->m_menuKind = 1;
        select->m_menuFlag = 1;
    }
    delete m_menu;
    COwnedSIXAXISListener::Release(&m_listener);
    delete m_param;
}

int32_t CCabaikuTraining::LessonCount() const {
    // The count cuts the lesson list from the end, so lessons that depend on the flag must stay
    // last in the table.
    return CScenarioState::TestNamedFlag(954, 1) != 0 ? kCabaikuLessons : kCabaikuBasicLessons;
}

void CCabaikuTraining::Draw() { m_menu->Draw(); }

// The lessons' talks play with the hostesses of the club: each of them that is in the world is shown at full
// opacity, whatever fade she and every part of her were left with.
void CCabaikuTraining::ShowHostesses() {
    if (g_pEntityManager == nullptr) return;
    for (uint32_t id : kCabaikuHostessEntities)
        if (auto* hostess = dynamic_cast<Human*>(g_pEntityManager->FindById(id))) {
            hostess->m_fade = 1.0f;
            hostess->m_alpha = 1.0f;
            for (human_draw::CDrawObject* part = hostess->GetDraw()->m_first; part != nullptr; part = part->next)
                part->blend[0] = part->blend[1] = 1.0f;
        }
}

// In this screen target 0 opens the picture and target 1 closes it.
void CCabaikuTraining::Fade(int32_t frames, float target) { ScreenFadeStart(frames, target, -1); }

// Each call advances one talk, and the flags tell which is next. The cursor still names the chosen
// lesson, because input stays locked after the choice.
void CCabaikuTraining::RequestNextTalk() {
    CCCC* talk = GetMsgConversation();
    if (talk == nullptr) return;
    const uint32_t speaker = kCabaikuHostessEntities[cabaiku_data::HostessIndex()];
    int32_t number;
    if ((m_flags & kCabTrainFirstTalk) == 0) {
        number = CabaikuLessonTalkNumber(m_cursor, 0, m_flags);
        m_flags |= kCabTrainFirstTalk;
        // Pausing is blocked from the first talk on, and for the pause manager only when the
        // mission flag is set.
        if (auto* pause = dynamic_cast<CActionPauseMan*>(GetActionById(kPauseManagerId));
            pause != nullptr && IsMissionFlagBit27() != 0)
            pause->m_pauseAllowed = 0;
        if (CActionBase* select = GetActionById(kSelectPauseActionId)) SetActionPauseMenu(select, 0);
    } else if ((m_flags & kCabTrainSecondTalk) == 0) {
        number = CabaikuLessonTalkNumber(m_cursor, 1, m_flags);
        m_flags |= kCabTrainSecondTalk;
    } else {
        number = CabaikuLessonTalkNumber(m_cursor, 2, m_flags);
        m_flags |= kCabTrainThirdTalk;
        // The third talk opens the picture right here, while Update times the second talk's fades
        // from the talk timer.
        m_inputWait = ActionStandardFadeFrames;
        Fade(ActionStandardFadeFrames, 0.0f);
    }
    talk->RequestTalk(int32_t(speaker), uint16_t(number), 16, int32_t(kCabaikuTalkPartner), 1);
    // Counts down once per update that isn't held up by a delay.
    m_talkTimer = 150;
}

void CCabaikuTraining::MoveCursor(int32_t step) { SetCursor(m_cursor + step); }

void CCabaikuTraining::SetCursor(int32_t lesson) {
    const int32_t n = LessonCount();
    // Blocks input for the next three updates, which limits how fast the cursor can run.
    m_inputWait = 4;
    // The remainder of a negative number is negative in C++, hence the second step: with 5
    // lessons, -1 becomes -1 + 5 = 4, and 5 becomes 0.
    m_cursor = (lesson % n + n) % n;
    m_menu->MoveCursor(0);
    snd_cue::Play(kCabTrainMoveCue, nullptr, 0, 0);
}

bool CCabaikuTraining::MouseCursor() {
    InputMouse* mouse = ActiveMouse();
    if (mouse == nullptr) return false;
    // One column of rows 204 x 33 from (51, 86), 35 apart.
    int32_t row = m_cursor;
    const bool hit = mouse->HitTestList(86, 51, 204, 33, 2, LessonCount(), &row);
    mouse->UpdateClickCommand();
    // Only a real change of row counts, so a mouse resting on the current row doesn't hold back
    // the pad.
    if (!hit || row == m_cursor) return false;
    SetCursor(row);
    return true;
}

// The early returns are ordered gates: font and table first, then the running delays, then the
// talk, and input last. A countdown placed below a return stands still while that gate is closed.
void CCabaikuTraining::Update() {
    m_menu->Update();
    if (g_pFont != nullptr && g_pFont->IsPageSetLoaded(0) == 0) return;
    if (m_param == nullptr || !m_param->IsLoaded() || m_param->table == nullptr) return;
    // 2. The table once, then the opening fade on the next frame.
    if ((m_flags & kCabTrainTableRead) == 0) {
        m_flags |= kCabTrainTableRead;
        CabaikuReadTrainingEffects(*m_param, m_effects);
        ShowHostesses();
        return;
    }
    if ((m_flags & kCabTrainFadeStarted) == 0) {
        m_flags |= kCabTrainFadeStarted;
        m_inputWait = ActionStandardFadeFrames;
        Fade(ActionStandardFadeFrames, 0.0f);
    }
    if ((m_flags & kCabTrainFinished) != 0) return;
    if (m_talkDelay > 0) {
        // When the delay runs out the code carries on below with the talk just requested.
        if (--m_talkDelay > 0) return;
        RequestNextTalk();
    }
    if (m_closeDelay > 0) {
        if (--m_closeDelay == 0) m_flags |= kCabTrainFinished;
        return;
    }
    if (m_inputWait > 0) --m_inputWait;
    if (m_talkTimer > 0) --m_talkTimer;
    if (CCCC* talk = GetMsgConversation()) {
        // A talk record means a talk is still playing; once it is gone, the branches below pick
        // the next step.
        if (talk->talkRecord != nullptr) {
            if ((m_flags & kCabTrainSecondTalk) != 0 && (m_flags & kCabTrainThirdTalk) == 0) {
                // The second talk is shown for a limited time: the picture opens about 30 updates
                // after the request and starts to close at 30 left.
                if (m_talkTimer == 120) Fade(30, 0.0f);
                if (m_talkTimer == 30) Fade(30, 1.0f);
            }
            return;
        }
        // The talk flags add up, so the latest must be tested first; testing the first talk at the
        // top would match on every round.
        if ((m_flags & kCabTrainThirdTalk) != 0) {
            if (m_camera != nullptr) m_camera->SetPreset(25);
            m_closeDelay = 30;
            Fade(30, 1.0f);
        } else if ((m_flags & kCabTrainSecondTalk) != 0) {
            m_talkDelay = 10;
        } else if ((m_flags & kCabTrainFirstTalk) != 0) {
            if (m_camera != nullptr) m_camera->SetPreset(25);
            m_talkDelay = ActionStandardFadeFrames / 2;
            Fade(ActionStandardFadeFrames / 2, 1.0f);
        }
    }
    // The chosen flag isn't cleared again, so this screen accepts one decision. It also ends
    // updates during the talk sequence here.
    if ((m_flags & kCabTrainChosen) != 0 || m_inputWait != 0) return;
    const PadButtonState* pad = m_listener != nullptr ? m_listener->GetInputState() : nullptr;
    if (pad == nullptr) return;
    if (PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0) {
        m_flags |= kCabTrainChosen;
        m_talkDelay = 19;
        snd_cue::Play(kCabTrainDecideCue, nullptr, 0, 0);
        m_menu->ClosePanel();
        m_menu->ConfirmItem();
        // Applied before any talk is requested, because the second and third talk numbers depend
        // on the flags it sets.
        ApplyLesson(m_cursor);
        return;
    }
    if (PadTestButtons(pad, 1u << CancelButtonIndex) != 0) {
        // Setting the chosen flag as well locks input. No talk flag is set, so the close delay
        // leads straight to the finished flag.
        m_flags |= kCabTrainCancelled | kCabTrainChosen;
        snd_cue::Play(kCabTrainDecideCue, nullptr, 0, 0);
        m_menu->ClosePanel();
        m_menu->CloseMenu();
        m_closeDelay = ActionStandardFadeFrames / 2;
        Fade(ActionStandardFadeFrames / 2, 1.0f);
        return;
    }
    if (MouseCursor()) return;
    const uint32_t next = pad->GetRepeat(kCabTrainNextBit, 30, 2);
    const uint32_t previous = pad->GetRepeat(kCabTrainPreviousBit, 30, 2);
    const uint32_t held = pad->held & (kCabTrainNextBit | kCabTrainPreviousBit);
    if (held == 0) m_flags &= ~kCabTrainHeldAtEnd;
    // Holding a direction stops at the end of the list until both directions are released. With 5
    // lessons a held press halts on 4, and a fresh one wraps to 0.
    if ((m_flags & kCabTrainHeldAtEnd) != 0) return;
    const int32_t n = LessonCount();
    if (next != 0) {
        MoveCursor(1);
        if (m_cursor == n - 1) m_flags |= kCabTrainHeldAtEnd;
    } else if (previous != 0) {
        MoveCursor(-1);
        if (m_cursor == 0) m_flags |= kCabTrainHeldAtEnd;
    }
}

void CCabaikuTraining::ApplyLesson(int32_t lesson) {
    using namespace cabaiku_data;
    uint8_t* record = Hostess();
    uint8_t* state = State();
    const int32_t h = HostessIndex();
    CabaikuLessonStats stats = {Get16(record, kMotivationAt), Get16(record, kStressAt),        Get16(record, kLooksAt),
                                Get16(record, kIntelligenceAt), Get16(record, kTalkAt), Get16(record, kLuckAt)};
    // Without a state block 255 stands for no previous lesson, as it matches none of the indices.
    uint8_t last = state != nullptr ? state[kLastLessonAt] : 255;
    // The row is the current hostess's, read from the table by Update before input is allowed.
    const CabaikuLessonResult r = CabaikuApplyLesson(lesson, m_effects[h], &stats, &last);
    if (state != nullptr) state[kLastLessonAt] = last;
    if (r.throughEntry) m_flags |= kCabTrainThroughEntry;
    if (r.outcomeB) m_flags |= kCabTrainOutcomeB;
    // Luck isn't written back because the lesson doesn't change it.
    Put16(record, kMotivationAt, stats.motivation);
    Put16(record, kStressAt, stats.stress);
    Put16(record, kLooksAt, stats.looks);
    Put16(record, kIntelligenceAt, stats.intelligence);
    Put16(record, kTalkAt, stats.talk);
}
