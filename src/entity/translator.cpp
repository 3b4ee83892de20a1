/*
 * Turns command numbers with parameter blocks, or placement records, into AI chips, and runs them
 * as one tree per entity. A record is parsed into a static block and then takes the same route as
 * a direct command: a chip is created, set up by kind, and made the root, pushed or appended. Step
 * then advances the tree and IsBusy reports on its root. The chip runner keeps one current owner
 * for everybody, so the entry points that create, step or release chips first make this
 * translator's entity current.
 */
#include "src/entity/translator.h"

#include <cstdio>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/talk_module.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_follow.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"

// The base translator refuses each command and is never busy; the working behaviour is in the
// override.
void translator::Release() {}
bool translator::Set(int32_t, const void*) { return false; }
bool translator::Push(int32_t, const void*) { return false; }
bool translator::Append(int32_t, const void*) { return false; }
void translator::Step() {}
bool translator::IsBusy() { return false; }

// Without a human or a motion the answer is -1, which IsBusy reads as finished.
float WandererTranslator::DefaultMotionEndValue(Human* human) {
    return human != nullptr && human->m_motion != nullptr ? human->m_motion->speedBlendParameter : -1.0f;
}
// A replaceable hook: IsBusy calls through this pointer and treats null as not busy.
float (*WandererTranslator::MotionEndValue)(Human* human) = WandererTranslator::DefaultMotionEndValue;

namespace {

// Slightly below zero, so a motion value of exactly 0 still counts as busy while -1 does not.
constexpr float kTranslatorMotionEndEpsilon = -1.1920929e-7f;
constexpr float kTranslatorTargetW = 0.06f;
constexpr float kTranslatorMoveValue = 10.0f;
constexpr float kTranslatorToEntitySpeed = 1.2f;
constexpr float kTranslatorToEntityRange = 10.0f;

// The two static parameter blocks: one for the set path, one for the append path.
WandererCommandBlock g_translatorSetBlock;
// Both blocks are shared by all translators and zeroed by the next parse on their path, so their
// contents hold only until then. Keeping two means that parsing a record to append leaves the last
// set block intact.
WandererCommandBlock g_translatorAppendBlock;

// A missing block reads as zeros, here and in TranslatorFloat, so callers need no null test of
// their own.
int32_t TranslatorWord(const WandererCommandBlock* b, int i) { return b != nullptr ? int32_t(b->w[i]) : 0; }
float TranslatorFloat(const WandererCommandBlock* b, int i) {
    float f = 0;
    // Takes the word's bits as a float instead of converting its value: 0x3F800000 reads as 1.0.
    if (b != nullptr) std::memcpy(&f, &b->w[i], 4);
    return f;
}

// A zero-terminated text at a self-relative offset stored at `field` of a record with `size` readable
// bytes; null when the offset is 0, lands outside or the text runs past the end. Every reader of the
// record's data takes it as a name, so a broken one is no name at all rather than a read past the record.
const char* TranslatorRecordText(const uint8_t* record, size_t size, size_t field) {
    // The offset itself must fit in the record before it can be read.
    if (size < field + 4) return nullptr;
    int32_t offset;
    std::memcpy(&offset, record + field, 4);
    if (offset == 0) return nullptr;
    // Relative to the field, not to the record's start: offset 12 stored at field 8 means a text
    // at 20. The sum is made in 64 bits so that a large offset cannot wrap back into range.
    const int64_t at = int64_t(field) + offset;
    if (at < 0 || uint64_t(at) >= size) {
        vqd::debug_print("chip command record: the text at +%zu lies outside the record; read as none\n", field);
        return nullptr;
    }
    const auto* text = reinterpret_cast<const char*>(record + at);
    if (std::memchr(text, 0, size - size_t(at)) == nullptr) {
        vqd::debug_print("chip command record: the text at +%zu runs past the record's end; read as none\n", field);
        return nullptr;
    }
    return text;
}

void TranslatorStopGestures(Entity* owner) {
    if (owner == nullptr) return;
    // Owners without a talk module are passed over silently.
    if (auto* talk = dynamic_cast<TalkModule*>(owner->FindModuleByName("TalkModule"))) talk->StopGestures();
}

AIChip* TranslatorCreateToEntity(int32_t command, const WandererCommandBlock* b) {
    // These readings serve commands 2, 11 and 39. The default case reads the same three words
    // again as the floats of a target position.
    const int32_t id = TranslatorWord(b, 0), mode = TranslatorWord(b, 1);
    const float distance = TranslatorFloat(b, 2);
    switch (command) {
    case 2:
        if (auto* c = static_cast<AIChip_RunToEntity*>(CreateAIChipRunToEntity()))
            c->BeginById(id, mode, distance, kTranslatorToEntitySpeed, kTranslatorToEntityRange, 0);
        break;
    case 11:
        if (auto* c = static_cast<AIChip_WalkToEntity*>(CreateAIChipWalkToEntity()))
            c->BeginById(id, mode, distance, kTranslatorToEntitySpeed, kTranslatorToEntityRange);
        break;
    case 39:
        if (auto* c = static_cast<AIChip_DashToEntity*>(CreateAIChipDashToEntity()))
            c->BeginById(id, mode, distance, kTranslatorToEntitySpeed, kTranslatorToEntityRange);
        break;
    default: {
        auto* c = static_cast<AIChip_MoveToEntity*>(CreateAIChipMoveToEntity());
        if (c == nullptr) break;
        AIChipMoveRecord r;
        r.target[0] = TranslatorFloat(b, 0);
        r.target[1] = TranslatorFloat(b, 1);
        r.target[2] = TranslatorFloat(b, 2);
        r.target[3] = kTranslatorTargetW;
        r.value = kTranslatorMoveValue;
        r.words[0] = b != nullptr ? b->w[3] : 0;
        r.words[1] = b != nullptr ? b->w4 : 0;
        r.fixed[0] = 1;
        Entity* target = nullptr;
        // The word at +20 is a talk id (0 the player, 1 the talk partner), as the talk staging writes it.
        if (b != nullptr && b->w6 != 0) target = FindTalkEntityById(int32_t(b->w5));
        int32_t flag = 1;
        if (b != nullptr && b->pair != nullptr) {
            r.pairValue = b->pair[0];
            // A second value of 1.0 gives flag 0, while 0.5 or less gives 1, the same as having no
            // pair.
            flag = b->pair[1] > 0.5f ? 0 : 1;
        }
        c->Begin(r, target, flag);
        break;
    }
    }
    return AIChipRunner::LastCreated();
}

}  // namespace

// m_human stays null when the owner is not a Human, so each use of it is guarded.
WandererTranslator::WandererTranslator(Entity* owner) : m_owner(owner), m_human(dynamic_cast<Human*>(owner)) {}

WandererTranslator::~WandererTranslator() {
    WandererTranslator::Release();
    // Chips made later must not take a dead owner.
    if (AIChipRunner::CurrentOwnerEntity() == m_owner) AIChipRunner::SetCurrentOwner(nullptr);
}

void WandererTranslator::MakeOwnerCurrent() { AIChipRunner::SetCurrentOwner(m_owner); }

void WandererTranslator::Release() {
    if (m_root == nullptr) return;
    MakeOwnerCurrent();
    AIChipRunner::ReleaseTree(&m_root);
}

// There are three routes. Commands 2, 11, 39 and 53 give a mover chained to an idle chip; 0, 47
// and numbers beyond the name table give a plain idle; the rest are created by number and set up
// by kind. The result is not yet part of the tree: Set, Push or Append must attach it.
AIChip* WandererTranslator::CreateCommandChip(int32_t command, const WandererCommandBlock* b) {
    if (command < 0) return nullptr;
    const auto* data = b != nullptr ? static_cast<const char*>(b->data) : nullptr;
    if (command == 2 || command == 11 || command == 39 || command == 53) {
        // Gestures are stopped before the move is built, for these four commands only.
        TranslatorStopGestures(m_owner);
        AIChip* idle = CreateAIChipDummyIdle();
        if (idle == nullptr) return nullptr;
        AIChip* mover = TranslatorCreateToEntity(command, b);
        if (mover == nullptr) {
            delete idle;
            // The runner's slot may still point at the idle chip just deleted, so it is cleared
            // with it.
            AIChipRunner::LastCreated() = nullptr;
            return nullptr;
        }
        // The mover runs first; the idle chip takes over, unnotified, when it arrives (a quiet push in front
        // of the idle, linked here so that chips a running step has queued stay where they are).
        mover->m_next = idle;
        // The slot must name the head of the pair, not the idle chip behind it.
        AIChipRunner::LastCreated() = mover;
        return mover;
    }
    if (command == 0 || command == 47 || command >= kAIChipNameCount) {
        auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
        if (idle != nullptr) idle->BeginByName(data);
        return idle;
    }
    AIChip* chip = CreateAIChip(command);
    if (chip == nullptr) return nullptr;
    // Kinds with a set-up of their own get it here; the others keep the block and set themselves up from it.
    if (command == 6) {
        AIChip_Stalk::Begin(static_cast<AIChip_Stalk*>(chip), m_owner);
    } else if (command == AIChip_Approach::kKind) {
        // No target named: the approach is toward the player.
        static_cast<AIChip_Approach*>(chip)->Begin(nullptr, TranslatorFloat(b, 0));
    } else if (command == AIChip_ButukariMember::kKind) {
        static_cast<AIChip_ButukariMember*>(chip)->Begin(TranslatorWord(b, 0), TranslatorWord(b, 1));
    } else if (command == AIChip_StalkHaveBag::kKind) {
        static_cast<AIChip_StalkHaveBag*>(chip)->Begin();
    } else if (command == AIChip_SetScenarioState::kKind) {
        static_cast<AIChip_SetScenarioState*>(chip)->Begin(b != nullptr ? int32_t(b->w[0]) : 0,
                                                           b != nullptr ? int32_t(b->w[1]) : 0,
                                                           b != nullptr ? int32_t(b->w[2]) : 0);
    } else if (command == AIChip_Talk::kKind) {
        static_cast<AIChip_Talk*>(chip)->Begin();
    } else if (command == AIChip_TroskWalkToEntity::kKind || command == AIChip_DamageWalkToEntity::kKind ||
               command == AIChip_DamageRunToEntity::kKind) {
        const int32_t id = TranslatorWord(b, 0);
        const uint32_t group = uint32_t(TranslatorWord(b, 1));
        const float value = TranslatorFloat(b, 2);
        if (command == AIChip_TroskWalkToEntity::kKind)
            static_cast<AIChip_TroskWalkToEntity*>(chip)->Begin(id, group, value);
        else if (command == AIChip_DamageWalkToEntity::kKind)
            static_cast<AIChip_DamageWalkToEntity*>(chip)->Begin(id, group, value);
        else
            static_cast<AIChip_DamageRunToEntity*>(chip)->Begin(id, group, value);
    } else if (command == AIChip_WalkOnPath::kKind) {
        static_cast<AIChip_WalkOnPath*>(chip)->BeginInGroup(uint32_t(TranslatorWord(b, 0)), nullptr, 0.0f, nullptr, 1.0f);
    } else if (command == AIChip_Wandering::kKind) {
        static_cast<AIChip_Wandering*>(chip)->BeginWithRandomOffset();
    } else if (command == AIChip_WallReturn::kKind) {
        static_cast<AIChip_WallReturn*>(chip)->BeginFromData(static_cast<const char*>(b != nullptr ? b->data : nullptr));
    } else if (command == AIChip_WalkUp::kKind) {
        static_cast<AIChip_WalkUp*>(chip)->Begin(TranslatorFloat(b, 0), TranslatorFloat(b, 1), TranslatorFloat(b, 2));
    } else if (command == AIChip_DamageWalkOnPath::kKind) {
        static_cast<AIChip_DamageWalkOnPath*>(chip)->Begin(uint32_t(TranslatorWord(b, 0)));
    } else if (command == AIChip_Fall::kKind) {
        static_cast<AIChip_Fall*>(chip)->Begin();
    } else if (command == AIChip_Wait::kKind) {
        // A seconds count and a motion name: the name is the block's second pointer, where the record parse
        // puts a wait record's data.
        static_cast<AIChip_Wait*>(chip)->BeginWithMotionName(TranslatorFloat(b, 0),
                                                             static_cast<const char*>(b != nullptr ? b->data2 : nullptr));
    } else if (command == AIChip_RandomEncountApproach::kKind) {
        static_cast<AIChip_RandomEncountApproach*>(chip)->BeginForPlayer(TranslatorFloat(b, 0));
    } else if (command == AIChip_EncountAround::kKind) {
        static_cast<AIChip_EncountAround*>(chip)->Begin(TranslatorFloat(b, 0), b != nullptr ? b->data2 : nullptr);
    } else if (command == AIChip_EncountIdle::kKind) {
        static_cast<AIChip_EncountIdle*>(chip)->BeginByName(data);
    } else if (OnlookerBeginFromCommand(command, chip, b)) {
    } else if (auto* minimal = dynamic_cast<AIChipMinimalBase*>(chip); minimal != nullptr && b != nullptr) {
        // Reached only when no kind above matched and the onlooker set-up declined the command.
        // Without a block such a chip gets no set-up in this chain.
        minimal->BeginWithBlock(*b);
    }
    // Runs for each chip made by number, whichever branch above was taken; the mover and plain
    // idle routes have returned before this.
    BeginStreetChipFromCommand(chip, command, b);
    // Stored after the set-up calls, so the slot ends on this chip even if one of them created
    // another.
    AIChipRunner::LastCreated() = chip;
    return chip;
}

bool WandererTranslator::Set(int32_t command, const void* parameters) {
    MakeOwnerCurrent();
    // The old tree goes before the new chip exists, so a command that cannot be created still ends
    // the previous one.
    Release();
    // Repeated in case the release left another owner current; the new chip must be made for this
    // one.
    MakeOwnerCurrent();
    AIChip* chip = CreateCommandChip(command, static_cast<const WandererCommandBlock*>(parameters));
    if (chip == nullptr) return false;
    m_root = chip;
    // Push and Append record their command here only when an empty tree sends them through Set.
    if (m_human != nullptr) m_human->m_translatorCommand = command;
    return true;
}

bool WandererTranslator::Push(int32_t command, const void* parameters) {
    // With no tree there is nothing to interrupt, so the push becomes a plain set.
    if (m_root == nullptr) return Set(command, parameters);
    MakeOwnerCurrent();
    AIChip* chip = CreateCommandChip(command, static_cast<const WandererCommandBlock*>(parameters));
    if (chip == nullptr) return false;
    // Marks the chip that is the root now, before the push below is given the chance to replace
    // it.
    m_root->m_flags |= kAIChipNoSuspend;
    // Attaching takes two stages: the chip is queued with the runner, then the queue is applied to
    // this tree. The root goes by address because the runner may change it.
    if (!AIChipRunner::AddPendingPush(chip)) return false;
    AIChipRunner::PushPendingChips(&m_root);
    return true;
}

bool WandererTranslator::Append(int32_t command, const void* parameters) {
    if (m_root == nullptr) return Set(command, parameters);
    MakeOwnerCurrent();
    AIChip* chip = CreateCommandChip(command, static_cast<const WandererCommandBlock*>(parameters));
    if (chip == nullptr) return false;
    // The same two stages as Push, but the root's flags are left alone.
    if (!AIChipRunner::AddPendingAppend(chip)) return false;
    AIChipRunner::AppendPendingChips(&m_root);
    return true;
}

void WandererTranslator::Step() {
    if (m_root == nullptr) return;
    // Translators step in turn and share the runner's owner, so it is switched on each step; chips
    // created during the step then belong to this entity.
    MakeOwnerCurrent();
    AIChipRunner::Step(&m_root);
}

bool WandererTranslator::IsBusy() {
    if (m_root == nullptr) return false;
    // Only a plain idle answers by its motion: the placeholder a moving command leaves behind is busy until
    // it has turned into that idle.
    if (m_root->m_kind != AIChip_Idle::kKind) return true;
    // An idle root with no human to ask counts as free.
    if (MotionEndValue == nullptr || m_human == nullptr) return false;
    return MotionEndValue(m_human) > kTranslatorMotionEndEpsilon;
}

int32_t WandererTranslator::ParseCommandRecord(const uint8_t* record, size_t size, WandererCommandBlock* block) {
    // A record fills at most four words and one text, so the other fields must start at zero.
    // Command 53 from a record therefore has w6 = 0 and no pair, giving no target entity and flag
    // 1.
    std::memset(block, 0, sizeof *block);
    if (record == nullptr || size < kCommandRecordSize) return -1;
    const char* chipName = TranslatorRecordText(record, size, kCommandRecordChipName);
    const int32_t n = AIChipNameLookup(chipName);
    // Leaves before the action set is touched, so a record with an unknown chip name changes
    // nothing on the human.
    if (n == kAIChipNoName) return -1;

    // The action set is applied during parsing. On the append path it therefore changes at once,
    // not when the appended chip starts to run.
    if (const char* set = TranslatorRecordText(record, size, kCommandRecordActionSet); set != nullptr && set[0] != 0) {
        // A name may come with or without the prefix; it is added only when absent, so both
        // spellings look up the same set.
        const size_t prefix = std::strlen(kActionSetPrefix);
        if (std::strncmp(set, kActionSetPrefix, prefix) != 0) {
            // Bounded: an over-long name is cut at the buffer's end rather than written past it.
            std::snprintf(m_actionSetName, sizeof m_actionSetName, "%s%s", kActionSetPrefix, set);
        } else {
            std::snprintf(m_actionSetName, sizeof m_actionSetName, "%s", set);
        }
        const MotionManager* manager = MotionManager::Get();
        // Without a manager the index is -1, and it is still handed to the motion.
        const int32_t index = manager != nullptr ? manager->FindActionSet(m_actionSetName) : -1;
        if (m_human != nullptr && m_human->m_motion != nullptr) m_human->m_motion->SetActionSet(index);
    }

    // The record's data reaches the chips only as a text that ends inside the record.
    if (n == 0 || n == 17 || n == 47) {
        // The idle kinds are set up by the name in the record's data ("DummyIdle" too: it becomes an idle).
        block->data = TranslatorRecordText(record, size, kCommandRecordData);
    } else if (n == 14) {
        // Only the first word is taken for this kind; the other three stay zero.
        std::memcpy(&block->w[0], record + kCommandRecordWords, 4);
        block->data2 = TranslatorRecordText(record, size, kCommandRecordData);
    } else {
        // Copied as raw bits because the kinds read them differently: command 2 takes word 0 as an
        // integer id, command 53 as a float coordinate.
        std::memcpy(block->w, record + kCommandRecordWords, 16);
        // The wait and wall-return kinds read a name too: they get the record's data.
        if (n == 44) block->data = TranslatorRecordText(record, size, kCommandRecordData);
        if (n == 55) block->data2 = TranslatorRecordText(record, size, kCommandRecordData);
    }
    return n;
}

bool WandererTranslator::SetFromRecordRef(const PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    if (payload == nullptr) return false;
    return SetFromRecord(payload, size);
}

bool WandererTranslator::SetFromRecord(const uint8_t* record, size_t size) {
    MakeOwnerCurrent();
    const int32_t n = ParseCommandRecord(record, size, &g_translatorSetBlock);
    // A record that does not parse returns before Set, so the running tree is kept, unlike a chip
    // that fails to be created inside Set.
    if (n < 0) return false;
    return Set(n, &g_translatorSetBlock);
}

bool WandererTranslator::AppendFromRecordRef(const PlacementRecord* record) {
    size_t size = 0;
    const uint8_t* payload = GetRecordPayload(record, &size);
    if (payload == nullptr) return false;
    return AppendFromRecord(payload, size);
}

bool WandererTranslator::AppendFromRecord(const uint8_t* record, size_t size) {
    MakeOwnerCurrent();
    // Parsing into the append block keeps the set block readable for a chip that still refers to
    // it.
    const int32_t n = ParseCommandRecord(record, size, &g_translatorAppendBlock);
    if (n < 0) return false;
    return Append(n, &g_translatorAppendBlock);
}

WandererTranslator* EnsureWandererTranslator(Entity* entity) {
    if (entity == nullptr) return nullptr;
    if (auto* t = dynamic_cast<WandererTranslator*>(entity->GetTranslator())) return t;
    // An entity that already has a translator of another type keeps it, and the caller gets null,
    // so the result must be checked even for a valid entity.
    if (entity->GetTranslator() != nullptr) return nullptr;
    auto* t = new WandererTranslator(entity);
    entity->SetTranslator(t);
    return t;
}
