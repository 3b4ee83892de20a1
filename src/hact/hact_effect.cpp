/*
 * Turns a type-9 record into a bound effect element and decides whether, and on whom, that effect
 * acts. CreateTevEffect splits on the record's sub-kind: a named record is looked up in the play
 * data and its definition's type picks a creator, while the built-in sub-kinds use a small table
 * of their own. Registered creators live in file-wide tables that take precedence over the
 * defaults, so a registration reaches only the effects made after it. The condition masks are
 * tested in the start and jump paths here, not in the arms effect's per-frame update.
 */
#include "src/hact/hact_effect.h"

#include <cstring>

#include "src/hact/hact_play_data.h"

namespace {
namespace hact_effect {

// Copies the word out by byte offset, so the definition needs no particular alignment; the caller
// must keep offset + 4 inside the definition.
uint32_t DefWord(const HActEffectDef* def, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(def) + offset, 4);
    return v;
}

template <typename T>
HActTevEffectBase* Make(const HActEffectDef* def) {
    return new T(def);
}
// This creator and MakeStartFrame drop the definition because their classes have no constructor
// that takes one, so Make<T> cannot build them.
HActTevEffectBase* MakeDummy(const HActEffectDef*) { return new HActTevEffectDummy(); }
HActTevEffectBase* MakeStartFrame(const HActEffectDef*) { return new HActEffectStartFrame(); }
HActTevEffectBase* MakeArmsControl(const HActEffectDef* def) { return new HActEffectArmsControl(def); }

// The classes the framework knows for each definition type. The timed templates do nothing until the class
// that gives a type its work is registered; the types without an effect class stay dummies.
constexpr HActEffectCreator kDefaultCreators[kHActEffectTypeCount] = {
    &Make<HActFighterEffect<0, 1>>,   // 0
    &Make<HActEffectSimple<1, 1>>,    // 1
    &Make<HActFighterEffect<2, 1>>,   // 2
    &MakeDummy,                       // 3
    &Make<HActFighterEffect<4, 1>>,   // 4
    &Make<HActEffectBase>,            // 5 button effect (its class registers itself)
    &Make<HActEffectBase>,            // 6
    &Make<HActEffectBranchT<7>>,      // 7
    &Make<HActEffectBranchHAct>,      // 8
    &Make<HActEffectBranchBefore>,    // 9
    &Make<HActEffectSimple<10, 1>>,   // 10
    &Make<HActFighterEffect<11, 0>>,  // 11
    &Make<HActFighterEffect<12, 1>>,  // 12
    &MakeDummy,                       // 13
    &Make<HActEffectSimple<14, 1>>,   // 14
    &Make<HActEffectSimple<15, 1>>,   // 15
    &Make<HActEffectLastT<16>>,       // 16
    &MakeDummy,                       // 17
    &Make<HActEffectSimple<18, 1>>,   // 18
    &Make<HActEffectBase>,            // 19 arms effects (registered with the weapon effects)
    &Make<HActEffectBase>,            // 20
    &Make<HActHumanEffect<21, 1>>,    // 21
    &Make<HActEffectSimple<22, 1>>,   // 22
    &Make<HActHumanEffect<23, 1>>,    // 23
    &MakeArmsControl,                 // 24
    &MakeDummy,                       // 25
    &MakeArmsControl,                 // 26
    &MakeDummy,                       // 27
    &Make<HActEffectSimple<28, 1>>,   // 28
    &Make<HActEffectSimple<29, 1>>,   // 29
    &Make<HActEffectSimple<30, 1>>,   // 30 quiz
    &Make<HActEffectSimple<31, 1>>,   // 31
    &Make<HActEffectSimple<32, 1>>,   // 32
    &Make<HActEffectSimple<33, 1>>,   // 33
    &Make<HActEffectSimple<34, 1>>,   // 34
    &Make<HActEffectBase>,            // 35 hand IK off
    &Make<HActEffectSimple<36, 0>>,   // 36
    &Make<HActEffectSimple<37, 1>>,   // 37
    &Make<HActEffectSimple<38, 1>>,   // 38
    &Make<HActEffectSimple<39, 1>>,   // 39
    &MakeStartFrame,                  // 40
    &Make<HActEffectSimple<41, 1>>,   // 41
    &Make<HActEffectSimple<42, 1>>,   // 42
    &Make<HActEffectSimple<43, 0>>,   // 43
    &Make<HActFighterEffect<44, 0>>,  // 44
    &Make<HActEffectSimple<45, 1>>,   // 45
    &Make<HActEffectSimple<46, 1>>,   // 46
    &Make<HActEffectSimple<47, 1>>,   // 47
    &Make<HActEffectSimple<48, 1>>,   // 48
    &MakeDummy,                       // 49
    &Make<HActEffectSimple<50, 1>>,   // 50
    &Make<HActEffectSimple<51, 1>>,   // 51
    &Make<HActEffectBase>,            // 52 2-D layout effect
};

// A null entry means the default creator. The table is initialised before any dynamic initialiser
// runs, so a static object in another source file can register a type without depending on
// start-up order.
HActEffectCreator g_creators[kHActEffectTypeCount] = {};

struct SubKindCreator {
    int32_t subKind;
    HActSubKindEffectCreator creator;
};
SubKindCreator g_subKinds[3] = {{kHActEffectForceShadow, nullptr},
                                {kHActEffectVibration, nullptr},
                                {kHActEffectDrawOff, nullptr}};

}  // namespace hact_effect
}  // namespace

// The owning set's Update visits an element only in the pass whose number equals m_phase.
HActTevEffectBase::HActTevEffectBase() { m_phase = kHActPhaseEffect; }

float HActEffectStartFrame::GetStartJumpFrame() const { return GetStartFrame(); }

bool HActTestConditionFlags(uint32_t conditions, uint32_t required, uint32_t excluded) {
    // A zero mask switches its test off, and one shared bit is enough to satisfy or to block. With
    // conditions 0x6, required 0x3 shares 0x2 and passes; excluded 0x8 shares nothing, so the
    // result is true, while excluded 0x4 would make it false.
    return (required == 0 || (required & conditions) != 0) && (excluded == 0 || (excluded & conditions) == 0);
}

bool HActEffectBase::IsEnabled() const {
    if (m_def == nullptr) return false;
    // Without play data the flags count as 0: a definition with any required bit is then off, and
    // one with only excluded bits is on.
    const uint32_t c = m_playData != nullptr ? m_playData->GetConditionFlags() : 0;
    return HActTestConditionFlags(c, hact_effect::DefWord(m_def, 8), hact_effect::DefWord(m_def, 12));
}

Fighter* HActEffectBase::FindTargetFighter() const {
    // GetNodeId answers 0 when there is no node, so m_node is tested first to keep that 0 from
    // being looked up as an actor's id.
    return m_playData != nullptr && m_node != nullptr ? m_playData->FindActorFighter(GetNodeId()) : nullptr;
}

Human* HActEffectBase::FindTargetHuman() const {
    return m_playData != nullptr && m_node != nullptr ? m_playData->FindActorHuman(GetNodeId()) : nullptr;
}

void HActEffectLast::OnStart() {
    if (!IsEnabled()) return;
    // The conditions are tested at the start frame in both cases. Without play data there is
    // nowhere to register, so even a deferred effect acts at once.
    if (m_deferred != 0 && m_playData != nullptr) m_playData->RegisterEffect(this);
    else ApplyAtEnd();
}

void HActEffectBranchBase::TryJump() {
    // The first jump of a frame wins: a later effect leaves it alone, even if its own conditions
    // hold.
    if (m_playData != nullptr && m_playData->IsJumpPending()) return;
    if (IsEnabled()) Jump();
}

HActEventBase* HActEffectArmsControl::FindArmsSet() const {
    return m_playData != nullptr && m_node != nullptr ? m_playData->FindSet(HActSetKind::kArms, GetNodeId()) : nullptr;
}

void HActEffectArmsControl::OnStart() {
    if (!IsEnabled()) return;
    if (HActEventBase* set = FindArmsSet()) Acquire(set);
}

void HActEffectArmsControl::Update() {
    // The set is looked up again on each call instead of being kept from OnStart, so no pointer to
    // it is held between frames.
    if (HActEventBase* set = FindArmsSet()) Place(set);
}

bool RegisterHActEffectType(int32_t type, HActEffectCreator creator) {
    if (type < 0 || type >= kHActEffectTypeCount) return false;
    hact_effect::g_creators[type] = creator;
    return true;
}

bool RegisterHActSubKindEffect(int32_t subKind, HActSubKindEffectCreator creator) {
    for (auto& s : hact_effect::g_subKinds) {
        if (s.subKind == subKind) {
            s.creator = creator;
            return true;
        }
    }
    return false;
}

HActTevEffectBase* CreateHActEffectOfType(int32_t type, const HActEffectDef* def) {
    // The type comes straight from definition data, so negative values and 53 upwards must be
    // caught before they index the tables.
    if (type < 0 || type >= kHActEffectTypeCount) return new HActTevEffectDummy();
    HActEffectCreator c = hact_effect::g_creators[type];
    if (c == nullptr) c = hact_effect::kDefaultCreators[type];
    HActTevEffectBase* made = c(def);
    return made;
}

HActTevEffectBase* CHActPlayData::CreateEffectByName(const uint8_t* record) {
    // The name is stored in the record (+20, at most 252 bytes); a name without a terminator is no name.
    char name[kHActEffectNameBytes + 1];
    // The field covers record bytes 20 to 271 and so ends just before the start frame at 272. The
    // buffer's extra byte bounds a name that fills all 252.
    std::memcpy(name, record + kHActEffectNameOffset, kHActEffectNameBytes);
    name[kHActEffectNameBytes] = '\0';
    const HActEffectDef* def = FindEffectDefinition(name);
    if (def == nullptr) return new HActTevEffectDummy();
    return CreateHActEffectOfType(static_cast<int32_t>(hact_effect::DefWord(def, 4)), def);
}

HActElementBase* CreateTevEffect(HActDrawObjectBase* owner, CHActPlayData* playData, const uint8_t* node,
                                 const uint8_t* record) {
    if (record == nullptr) return nullptr;
    HActTevEffectBase* made = nullptr;
    const int32_t subKind = HActRecordSubKind(record);
    if (subKind == kHActEffectNamed) {
        made = playData != nullptr ? playData->CreateEffectByName(record) : new HActTevEffectDummy();
    } else {
        for (const auto& s : hact_effect::g_subKinds) {
            if (s.subKind == subKind) {
                made = s.creator != nullptr ? s.creator(owner) : new CHActTevEffectSet();
                break;
            }
        }
        // Reached for an unlisted sub-kind and also when a registered creator returned null, so a
        // non-null record still gets an element.
        if (made == nullptr) made = new CHActTevEffectSet();
    }
    // Binding runs the effect's Setup, so it has to follow construction, and callers must not bind
    // the returned element again.
    HActEventBase::Bind(made, playData, node, record);
    return made;
}
