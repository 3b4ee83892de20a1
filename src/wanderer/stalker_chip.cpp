#include "src/wanderer/stalker_chip.h"

#include <cmath>

#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/story_chip_start.h"

namespace {

EntityVec4 StalkerPositionOf(Entity* e) {
    EntityVec4 p{};
    if (e != nullptr) e->GetPosition(&p);
    return p;
}

int32_t StalkerHActActive() {
    StalkerChipHooks& h = GetStalkerChipHooks();
    return h.hactActive != nullptr ? h.hactActive() : (IsHActActive() ? 1 : 0);
}

Human* g_smokingHuman = nullptr;
bool SmokingHasKey(int32_t key) {
    StalkerChipHooks& h = GetStalkerChipHooks();
    return h.hasKey != nullptr ? h.hasKey(g_smokingHuman, key) != 0 : true;
}

}  // namespace

StalkerChipHooks& GetStalkerChipHooks() {
    static StalkerChipHooks hooks;
    return hooks;
}

// ---- voice

void AIChip_StalkAimVoice::Begin(int32_t voiceType) {
    m_player.reset(GetPlayerFighter());
    m_voiceType = voiceType;
    m_nearPending = 0;
    m_timer = (Random15() % 5) * 60;
    m_cueBase = voiceType >= 0 && voiceType < 4 ? kStalkVoiceCueBases[voiceType] : 0u;
}

void AIChip_StalkAimVoice::Call(uint32_t cue) {
    const EntityVec4 p = StalkerPositionOf(m_owner);
    const float at[4] = {p.x, p.y, p.z, 0.0f};
    StalkerChipHooks& h = GetStalkerChipHooks();
    if (h.playCueAt != nullptr) {
        h.playCueAt(cue, at);
    } else {
        snd_cue::PlayAtPosition(cue, at, nullptr, kStalkVoiceFlags, kStalkVoiceCategory);
    }
}

int32_t AIChip_StalkAimVoice::Update() {
    Entity* player = m_player.get();
    // A type without a voice (cue base 0) stays silent: cue 0 of sheet 0 is no voice of this character.
    if (player != nullptr && m_cueBase != 0 && StoryTalkActive() == 0 && StalkerHActActive() == 0) {
        const EntityVec4 a = StalkerPositionOf(m_owner), b = StalkerPositionOf(player);
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < kStalkVoiceNear) {
            if (m_nearPending != 0) {
                Call(m_cueBase | 1u);
                m_nearPending = 0;
                m_timer = kStalkVoiceInterval;
            }
        } else if (m_timer == 0) {
            if (m_voiceType != 0) {
                Call(m_cueBase);
                m_nearPending = 1;
            } else if (d < kStalkVoiceCallNear) {
                Call(m_cueBase);
            } else {
                Call(m_cueBase | (d < kStalkVoiceCallMid ? 5u : d < kStalkVoiceCallFar ? 6u : 7u));
                m_nearPending = 1;
            }
            m_timer = kStalkVoiceInterval;
        }
    }
    if (m_timer > 0) --m_timer;
    return kAIChipRunning;
}

// ---- smoking

int32_t TalkSmokingGestureKey(int32_t type, int32_t index, bool (*hasKey)(int32_t key)) {
    // Types past the table (data may name any number) play nothing.
    if (type < 0 || type >= int32_t(sizeof kTalkSmokingGestures / sizeof kTalkSmokingGestures[0]))
        return kTalkSmokingNoKey;
    const TalkSmokingGesture& g = kTalkSmokingGestures[type];
    if (index != 0) return g.end;
    if (g.start != kTalkSmokingNoKey && (hasKey == nullptr || hasKey(g.start))) return g.start;
    return g.fallbackStart;
}

void AIChip_TalkSmoking::Begin(int32_t variants) {
    m_set = 1;
    m_variants = m_current = m_next = variants;
    m_firstPass = 1;
}

bool AIChip_TalkSmoking::PlayGesture(int32_t index) {
    g_smokingHuman = m_owner;
    const int32_t key = TalkSmokingGestureKey(m_current, index, &SmokingHasKey);
    if (key == kTalkSmokingNoKey || !SmokingHasKey(key)) return false;
    StalkerChipHooks& h = GetStalkerChipHooks();
    if (h.playGesture != nullptr) h.playGesture(m_owner, key);
    return true;
}

// Resume points: 156 a gesture starts, 204 it plays, 210 the conversation finishes, 224 counting to the end.
int32_t AIChip_TalkSmoking::Update() {
    StalkerChipHooks& h = GetStalkerChipHooks();
    if (m_set == 0 && m_begun) Begin(int32_t(m_setup.w[0]));
    if (m_variants == 0) return StoryTalkActive() != 0 ? kAIChipRunning : kAIChipDone;
    const bool talking = h.talking != nullptr ? h.talking(m_owner) != 0 : true;
    const bool finishing = StoryTalkActive() == 0 || (h.talkFinishing != nullptr && h.talkFinishing() != 0);
    if (State() == kAIChipStateBegin || State() == 156 || State() == 204) {
        if (!talking) return kAIChipDone;
        if (finishing) {
            PlayGesture(1);
            if (h.gestureDone != nullptr) h.gestureDone();
            m_timer = 0.0f;
            SetState(224);
            return kAIChipRunning;
        }
    }
    switch (State()) {
    case kAIChipStateBegin:
    case 156:
        m_current = m_next;
        PlayGesture(0);
        m_timer = (20.0f + 20.0f * float(Random15()) / 32767.0f) * 60.0f;
        m_firstPass = 0;
        SetState(204);
        return kAIChipRunning;
    case 204: {
        m_timer -= 1.0f;
        if (m_timer >= 0.0f || StoryMotionEnded(m_owner) == 0) return kAIChipRunning;
        if (m_current == 5 && h.countSmoke != nullptr) h.countSmoke();
        PlayGesture(1);
        int32_t a = Random15() % (m_variants + 1);
        if (a == 4 && h.protagonist != nullptr && h.protagonist() == 2) a = 3;
        m_next = a != m_current ? a : 0;
        SetState(156);
        return kAIChipRunning;
    }
    default:
        if (!talking) return kAIChipDone;
        m_timer += 1.0f;
        if (m_timer >= float(kTalkSmokingFinishSteps) && StoryTalkActive() == 0) return kAIChipDone;
        return kAIChipRunning;
    }
}

void AIChip_TalkSmoking::Exit() {
    if (StoryTalkActive() == 0) return;
    StalkerChipHooks& h = GetStalkerChipHooks();
    if (h.gestureDone != nullptr) h.gestureDone();
    if (h.smokerDone != nullptr) h.smokerDone();
    if (h.playEmotion == nullptr) return;
    if (m_current == 4) {
        h.playEmotion(m_owner, 1);
    } else if (m_current == 5) {
        h.playEmotion(m_owner, 3);
        h.playEmotion(m_owner, 2);
    }
}

AIChip* CreateAIChipStalkAimVoice() { return CreateAIChipOfKind<AIChip_StalkAimVoice>(AIChip_StalkAimVoice::kKind); }
