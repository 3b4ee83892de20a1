// The talk-emotion module's props: which world object each prop kind is, how it is handed into the owner's
// hands (spawned by the human, hidden until the talk motion shows it) and taken back; and the talk prop the
// module spawns and removes itself.
#include "src/effect/human_talk_emotion.h"

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"
#include "src/human.h"
#include "src/human_info.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace talk_emotion_props {

constexpr int32_t kBothHands = 3;
// While this named scenario flag is set every kind-1 prop is the one model.
constexpr int32_t kKind1FixedFlag = 1067;

struct Prop {
    const char* model;
    int32_t hand;
};

Human* OwnerOf(const HumanTalkEmotion* m) { return dynamic_cast<Human*>(m->m_owner); }

// The kind-1 prop by the owner's human-info kind code (the phone or the like each character carries).
const char* Kind1Model(const Human* owner) {
    if (CScenarioState::TestNamedFlag(kKind1FixedFlag, 1)) return "ACSAI0028";
    const human_draw::CHumanInfo* info = owner != nullptr ? const_cast<Human*>(owner)->GetDraw()->m_info : nullptr;
    switch (info != nullptr ? human_draw::CHumanInfo::GetKindCode(info) : -1) {
        case 0: return "ACYAM0000";
        case 3: return "ACSAI0008";
        case 5: return "ACSAI0028";
        case 137: return "ACYAM0100";
        default:
            return owner != nullptr && owner->IsTalkPropQueryA() && owner->IsTalkPropQueryB() ? "ACYAM0000"
                                                                                            : "ACQEB0101";
    }
}

Prop PropOf(int32_t kind, const Human* owner) {
    switch (kind) {
        case 1: return {Kind1Model(owner), 0};
        case 2: return {"ACQEB0001", 1};
        case 3: return {"ACYAM0103", 0};
        case 4:
        case 5: return {"WEMAT0009", 1};
        case 6: return {"ACYAM0500", 0};
        default: return {nullptr, kBothHands};
    }
}

}  // namespace talk_emotion_props
}  // namespace

HumanTalkEmotion::~HumanTalkEmotion() {
    if (talkProp) SetTalkProp(0);
}

void HumanTalkEmotion::Play(int32_t kind, int32_t give, int32_t swap, int32_t keep) {
    using namespace talk_emotion_props;
    Human* owner = OwnerOf(this);
    CActArmsDispose* arms = GetArmsDispose();
    if (g_pActionManager == nullptr || arms == nullptr || owner == nullptr) return;
    Prop prop = PropOf(kind, owner);
    if (kind == 3 && swap != 0 && give == 0) {
        prop.model = "ACYAM7009";
        give = 1;
    }
    if (swap != 0 && prop.hand != kBothHands) prop.hand = 1 - prop.hand;
    if (give != 0) {
        // Hidden in the hand until the talk motion shows it.
        if (prop.model != nullptr)
            if (reactive_object* object = owner->SpawnHeldObject(prop.model, prop.hand, 1)) object->SetVisible(false);
        propMask |= PropBit(kind);
        return;
    }
    if (keep == 0) {
        if (prop.hand == kBothHands)
            owner->DropHeldObjects();
        else
            owner->DropHand(prop.hand);
    }
    propMask &= ~PropBit(kind);
}

void HumanTalkEmotion::SetTalkProp(int32_t on) {
    using namespace talk_emotion_props;
    Human* owner = OwnerOf(this);
    CActArmsDispose* arms = GetArmsDispose();
    if (on != 0) {
        if (talkProp || arms == nullptr || owner == nullptr) return;
        reactive_object* object = owner->SpawnHeldObject(kTalkPropModel, 1, 1);
        if (object != nullptr) object->SetVisible(false);
        talkProp.reset(object);
        return;
    }
    if (talkProp.get() == nullptr) return;
    if (owner != nullptr) owner->DropHeldObjects();
    // Letting go may already have disposed of it (the link then reads null).
    Entity* prop = talkProp.get();
    talkProp.reset(nullptr);
    if (prop != nullptr && arms != nullptr) arms->DeleteEntity(prop);
}

bool IsHumanInfoKind137(const CHumanDraw* draw) {
    const human_draw::CHumanInfo* info = draw != nullptr ? draw->m_info : nullptr;
    return info != nullptr && human_draw::CHumanInfo::GetKindCode(info) == 137;
}
