/*
 * Stages the people, props and camera of the karaoke room. A singer wraps a human that is either
 * borrowed from the stage or created here, and a change of reaction first works out a plan
 * (motion, prop, hand, blending) from kind, reaction and song, then applies it to cloth, talk
 * gestures, hands and motion. Motion time is set from outside afterwards, wrapped to the motion's
 * length. The props live in four slots of the minigame that the singers share, so a singer hands
 * its prop back before taking another. The camera takes its shots from pairs of locator entities
 * found by id.
 */
#include "src/minigame/06Karaoke/karaoke_singer.h"

#include <cmath>
#include <cstring>

#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/06Karaoke/karaoke_talk_module.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "engine/base/angle.h"
#include "src/action/act_arms_dispose.h"
#include "src/effect/human_talk_emotion.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/cloth_human.h"
#include "src/cloth_obj.h"
#include "src/fighter/name_key.h"
#include "src/action/listed_entity_managers.h"

namespace mng_karaoke {

namespace {

// The name travels to the human in a command record while the id goes to its HumanMotion, so an
// entry supplies both halves of one motion change.
struct SingerMotion {
    const char* name;
    int32_t id;
};
// By reaction 0-6 and kind; reactions 7 and 8 of kinds 1-3 are those of reaction 6.
constexpr SingerMotion kSingerMotions[7][4] = {
    {{"MnG06KA_P_sitchr", 3085}, {"MnG06KA_QEV_sitchr", 3267}, {"MnG06KA_F_cab_sitchr", 3261}, {"MnG06KA_F_cab_sitchr", 3261}},
    {{"MnG06KA_P_cheer_pop", 3080}, {"MnG06KA_QEV_cheer_enka", 3262}, {"MnG06KA_F_cab_cheer_enka", 3255}, {"MnG06KA_F_cab_cheer_enka", 3255}},
    {{"MnG06KA_P_sing_kamae", 3083}, {"MnG06KA_QEV_sing_kamae", 3265}, {"MnG06KA_F_cab_sing_kamae", 3259}, {"MnG06KA_ZOR_sing_kamae", 7266}},
    {{"MnG06KA_P_sing_good", 3082}, {"MnG06KA_QEV_sing_good", 3264}, {"MnG06KA_F_cab_sing_good", 3257}, {"MnG06KA_ZOR_sing_good", 7265}},
    {{"MnG06KA_P_sing_nml", 3084}, {"MnG06KA_QEV_sing_nml", 3266}, {"MnG06KA_F_cab_sing_nml", 3260}, {"MnG06KA_F_cab_sing_nml", 7267}},
    {{"MnG06KA_P_sing_bad", 3081}, {"MnG06KA_QEV_sing_bad", 3263}, {"MnG06KA_F_cab_sing_bad", 3256}, {"MnG06KA_ZOR_sing_nml", 7263}},
    {{"MnG06KA_P_phone_st", 3633}, {"MnG06KA_QEV_sing_bad", 3263}, {"MnG06KA_QEV_sing_bad", 3256}, {"MnG06KA_ZOR_sing_bad", 7263}},
};
// Indexed by reaction minus 7 and used for kind 0 only: reaction 7 takes the first entry, reaction
// 8 the second.
constexpr SingerMotion kPlayerPhone[2] = {{"MnG06KA_P_phone_lp", 3632}, {"MnG06KA_P_phone_ed", 3631}};

// Each row is an eye locator and a target locator. Rows 1-4 belong to the shots of those numbers;
// row 0 serves every other shot number.
constexpr uint32_t kShotLocators[5][2] = {{0x1630031, 0x1630032}, {0x1630039, 0x163003A}, {0x163003B, 0x163003C},
                                          {0x163003D, 0x163003E}, {0x163000C, 0x163000E}};

// Gives null without an entity manager too, so callers need only the one test.
Entity* FindEntity(uint32_t id) { return g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr; }


constexpr uint32_t kPlayerModelId = 0x630035;
// The index is the prop number of a reaction plan. Slots 2 and 3 name the same object on purpose
// of the duet: the player holds slot 2 while the partner holds slot 3, which takes two separate
// objects.
constexpr const char* kPropNames[4] = {"ACMAT0008", "ACYAM7017", "ACYAM7000", "ACYAM7000"};

struct SingerModelRow {
    uint32_t id;
    KaraokeSingerModel model;
};
constexpr int32_t kHostessSet = 2324;
constexpr SingerModelRow kSingerModels[] = {
    {0x63004C, {"c_at_hostess01", kHostessSet}}, {0x63004A, {"c_at_hostess02", kHostessSet}},
    {0x63004E, {"c_at_hostess03", kHostessSet}}, {0x630050, {"c_at_hostess04", kHostessSet}},
    {0x63004D, {"c_at_hostess05", kHostessSet}}, {0x63002F, {"c_at_hostess06", kHostessSet}},
    {0x63002E, {"c_at_hostess07", kHostessSet}}, {0x63004F, {"c_at_hostess08", kHostessSet}},
    {0x630051, {"c_at_hostess09", kHostessSet}}, {0x630052, {"c_at_hostess10", kHostessSet}},
    {0x630035, {"c_am_hodan", 2156}},            {0x630036, {"c_ck_tamsel13", 1491}},
    {0xA90008, {"c_ck_tamsel13", 1491}},         {0xA90002, {"c_aw_lumira_diet_last", 2324}},
    {0xA90006, {"c_aw_lumira_diet_last", 2324}}, {0xA90007, {"c_aw_lumira_diet_last", 2324}},
    {0xA90003, {"c_aw_lumira", 2158}},           {0xA90004, {"c_am_sekimon", 2156}},
    {0xA90005, {"c_cm_minegawa", 2156}},
};

// The point `distance` ahead of a loaded human's "face" bone along its heading; false for anything that is
// not a loaded human with a face.
bool FacePoint(Entity* entity, float distance, float out[4]) {
    // A null entity fails the cast and ends here as well, so callers may pass a lookup's result
    // unchecked. Bone number 0 counts as having no face.
    auto* human = dynamic_cast<Human*>(entity);
    if (human == nullptr || !human->IsDrawReady() || human->m_faceBone == 0) return false;
    float face[4];
    if (!human->GetBonePosition(int32_t(human->m_faceBone), face)) return false;
    const int32_t heading = human->GetAngle();
    // Heading 0 moves the point along +z and a quarter turn, 0x4000, along +x. The height stays
    // that of the face, and distance 0 gives the face itself.
    out[0] = face[0] + distance * vqd::angle16_sin(heading);
    out[1] = face[1];
    out[2] = face[2] + distance * vqd::angle16_cos(heading);
    out[3] = 1.0f;
    return true;
}

// A cloth part's pose block: its four parameters and its switch.
struct ClothPose {
    float p[4];
    uint8_t on;
};
// For ordinary skirts the switch is off when standing and on when seated; the second skirt's
// blocks further down have it the other way round.
constexpr ClothPose kSkirtStanding = {{0.2f, 0.75f, 0.0f, 0.0f}, 0};
constexpr ClothPose kSkirtSeated = {{0.0f, 0.0f, 0.04f, 0.04f}, 1};
// The long-skirted hostess: a heavier first skirt when seated, and a second skirt part with blocks of its
// own that only moves while she stands.
constexpr float kLongSkirtSeatedWeight = 0.36f;
constexpr ClothPose kSecondSkirtStanding = {{0.2f, 0.75f, 0.0f, 0.0f}, 1};
constexpr ClothPose kSecondSkirtSeated = {{0.0f, 0.0f, 0.36f, 0.36f}, 0};
constexpr float kHairStandingWeight = 0.2f;

void SetClothPose(CClothObjChara* part, const ClothPose& pose) {
    for (int32_t i = 0; i < 4; ++i) part->m_poseParams[i] = pose.p[i];
    part->m_poseSwitch = pose.on;
}

}  // namespace

// Works from general to particular: all skirt parts first get the common pose, then the
// long-skirted hostess has parts of it overwritten. Swapping the two steps would lose her values.
void KaraokeRetuneCloth(CClothHuman* cloth, const uint8_t modelKey[32], bool seated) {
    if (cloth == nullptr) return;
    for (int32_t n = 0; CClothObjChara* skirt = cloth->GetCloth(kKaraokeClothSkirt, n); ++n)
        SetClothPose(skirt, seated ? kSkirtSeated : kSkirtStanding);
    uint8_t hostess[32];
    MakeNameKey(hostess, kKaraokeLongSkirtHostess);
    // The keys are compared over all 32 bytes. Every other model, or a null key, stops here, so
    // the hair below is retuned for this hostess alone.
    if (modelKey == nullptr || std::memcmp(modelKey, hostess, sizeof hostess) != 0) return;
    // Standing needs nothing more for the first skirt, since the common pose has already set
    // parameters 2 and 3 to 0.
    if (CClothObjChara* first = cloth->GetCloth(kKaraokeClothSkirt, 0); first != nullptr && seated)
        first->m_poseParams[2] = first->m_poseParams[3] = kLongSkirtSeatedWeight;
    if (CClothObjChara* second = cloth->GetCloth(kKaraokeClothSkirt, 1))
        SetClothPose(second, seated ? kSecondSkirtSeated : kSecondSkirtStanding);
    for (int32_t n = 0; CClothObjChara* hair = cloth->GetCloth(kKaraokeClothHair, n); ++n)
        hair->m_poseParams[2] = hair->m_poseParams[3] = seated ? 0.0f : kHairStandingWeight;
}

WandererCommandBlock KaraokeMotionRecord(const char* motionName) {
    WandererCommandBlock record{};
    record.data = motionName;
    return record;
}

// The current owner is set on the class, not in the record, so it has to be set before each
// command; it is still this human when the function returns.
void KaraokeHumanCommand(Human* human, const WandererCommandBlock& record) {
    if (human == nullptr) return;
    AIChipRunner::SetCurrentOwner(human);
    human->TranslatorCommand(kKaraokeIdleCommand, &record);
}

// With a nonzero start the motion id is set and playback is asked to begin at value; with 0 the
// motion is changed and begins at frame 0, whatever value holds. The start frame is written after
// the motion call in both cases. A human without a motion object still receives the command.
void KaraokeHumanMotion(Human* human, int32_t motion, const WandererCommandBlock& record, int32_t start, float value) {
    if (human == nullptr) return;
    KaraokeHumanCommand(human, record);
    Motion::HumanMotion* played = human->m_motion;
    if (played == nullptr) return;
    if (start != 0) {
        played->SetMotionId(motion);
        played->requestedStartFrame = value;
    } else {
        played->ChangeMotion(motion);
        played->requestedStartFrame = 0.0f;
    }
}

// Only computes and changes nothing. The special cases must be tested before the table, because
// most of their reactions also have a table entry: kind 0, reaction 3 gives the rock motion for
// song 7 and the ordinary one otherwise. They keep the defaults of no blend and no turn, so they
// start at frame 0. A combination that matches nothing leaves motion null, which SetReaction takes
// as "do nothing".
KaraokeReactionPlan KaraokeReactionFor(int32_t kind, int32_t r, int32_t song, bool freeVisit) {
    KaraokeReactionPlan p{nullptr, 0, kKaraokeNoProp, 1, false, false, false};
    const auto use = [&p](const char* name, int32_t id, int32_t prop) {
        p.motion = name;
        p.motionId = id;
        p.prop = prop;
    };
    if (kind == 0 && r == 1 && song == 3) {
        use("MnG06KA_P_cheer_balade", 3079, kKaraokeNoProp);
    } else if (kind == 0 && r == 0 && freeVisit) {
        use("MnG06KA_P_look_denmoku", 6473, 0);
    } else if (kind == 0 && r == 3 && song == 7) {
        use("MnG06KA_P_sing_rock", 5559, 2);
    } else if (kind == 2 && r == 3 && song == 3) {
        use("MnG06KA_F_cab_sing_goodB", 3258, 2);
    } else if (kind == 0 && r == 9) {
        use("MnG06KA_P_sing_duet", 5558, 2);
    } else if (kind == 3 && r == 9) {
        use("MnG06KA_ZOR_sing_duet", 7264, 3);
    } else if ((kind == 1 || kind == 2) && r == 9) {
        use("MnG06KA_F_cab_sing_duet", 5556, 3);
    } else if (kind >= 0 && kind <= 3 && r >= 0 && r <= 8) {
        // The table has seven rows, so reactions 7 and 8 must be redirected: kind 0 goes to the
        // phone entries, the other kinds fall back to row 6. Kind 2 with reaction 8 reads row 6,
        // column 2.
        const SingerMotion& m = kind == 0 && r >= 7 ? kPlayerPhone[r - 7] : kSingerMotions[r < 7 ? r : 6][kind];
        use(m.name, m.id, kKaraokeNoProp);
        // Reactions 2-5 carry the pose's frame over into the next motion. The player normally
        // takes slot 2, but slot 3 for song 8.
        if (r >= 2 && r <= 5) {
            p.blend = true;
            p.fromCurrentFrame = true;
            p.hand = kind == 1 ? 3 : 1;
            p.prop = kind != 0 ? 2 : (song == 8 ? 3 : 2);
        } else if (r >= 6) {
            p.turn = true;
            p.prop = 1;
            p.hand = 0;
            // Reactions 7 and 8 blend without fromCurrentFrame, so they take the SetMotionId path
            // but with a start frame of 0.
            p.blend = r >= 7;
        }
    }
    // The player holds the song catalogue and the duet microphone in both hands.
    if (kind == 0 && (p.prop == 0 || r == 9)) p.hand = 3;
    return p;
}

// With length 100, frame 250 becomes 50 and 200 becomes 0, while 100 itself stays 100. A length of
// 0, as reported when there is no motion, returns the frame untouched instead of dividing by it.
// Negative frames pass through unchanged too.
float KaraokeWrapMotionFrame(float frame, float length) {
    if (length <= 0.0f || frame <= length) return frame;
    return frame - std::trunc(frame / length) * length;
}

// The result points into the constant table, so it stays valid and must not be freed. An unknown
// id gives null.
const KaraokeSingerModel* KaraokeSingerModelOf(uint32_t model) {
    for (const SingerModelRow& row : kSingerModels)
        if (row.id == model) return &row.model;
    return nullptr;
}

// Looks for a person already in the world before creating one, so the same id never gets a second
// body here. If the entity found is not a Human, or the id is neither present nor in the model
// table, m_human stays null; the other methods test for that and do nothing or return defaults.
KaraokeSinger::KaraokeSinger(int32_t kind, uint32_t model) : m_model(model), m_kind(kind) {
    if (Entity* existing = FindEntity(model)) {
        // The stage's own person: borrowed, moved and animated, never deleted here.
        m_human = dynamic_cast<Human*>(existing);
        m_ownsHuman = 0;
    } else if (const KaraokeSingerModel* row = KaraokeSingerModelOf(model)) {
        // The motion set is requested and the queue flushed before the human is created, because
        // ResetPose below already poses it from that set.
        if (MotionManager* motions = MotionManager::Get()) {
            motions->RequestMotionSet(row->motionSet);
            motions->FlushArchiveQueue();
        }
        m_human = new Human(EntityVec4{10.0f, 0.0f, 0.0f, 1.0f}, 0x8000, 0, row->modelName, 0, -1);
        m_ownsHuman = 1;
        m_human->SetNameAndRegister("Human");
        if (m_human->m_motion != nullptr) m_human->m_motion->ResetPose(row->motionSet);
    }
    // A partner talks with the emotion of the room.
    if (kind >= 1 && kind <= 3)
        if (HumanTalkEmotion* talk = TalkEmotion()) talk->SetEmotion(4);
}

KaraokeSinger::~KaraokeSinger() {
    if (m_human == nullptr) return;
    // The hands let go before the prop is removed, since RemoveProp deletes the object and the
    // human would otherwise still be holding it. The minigame instance may already be gone by now,
    // hence its test.
    if (m_prop != kKaraokeNoProp) {
        m_human->DropHeldObjects();
        if (MiniGameKaraoke* game = MiniGameKaraoke::Instance()) game->RemoveProp(m_prop);
    }
    if (m_ownsHuman == 0) {
        // A borrowed person goes back to the stage with its usual talk gestures: the room's talk module
        // stays in the room.
        if (dynamic_cast<KaraokeTalkModule*>(m_human->FindModuleByName(kTalkModuleName)) != nullptr)
            delete m_human->RemoveModuleByName(kTalkModuleName);
        return;
    }
    DestroyWorldEntity(m_human);
    m_human = nullptr;
}

HumanTalkEmotion* KaraokeSinger::TalkEmotion() const {
    return m_human != nullptr ? dynamic_cast<HumanTalkEmotion*>(m_human->FindModuleByName(kHumanTalkEmotionName))
                              : nullptr;
}

// The flag is turned round on the way: nonzero calls SetPlaying(0), zero calls SetPlaying(1).
// SetReaction passes 1 for reactions 3-5, so the talk gestures are switched off during those and
// on in the others.
void KaraokeSinger::SetTalkEmotionActive(int32_t on) {
    if (HumanTalkEmotion* talk = TalkEmotion()) talk->SetPlaying(on != 0 ? 0 : 1);
}

void KaraokeSinger::SaveTalkEmotion() {
    if (HumanTalkEmotion* talk = TalkEmotion()) m_savedEmotion = talk->emotion;
}

// Sets whatever SaveTalkEmotion last stored, so a save has to come first. Both do nothing for a
// human without the emotion module.
void KaraokeSinger::RestoreTalkEmotion() {
    if (HumanTalkEmotion* talk = TalkEmotion()) talk->SetEmotion(m_savedEmotion);
}

// Asking for the current reaction again returns at once, so it can be repeated without restarting
// the motion or respawning the prop.
void KaraokeSinger::SetReaction(int32_t reaction) {
    if (reaction == m_reaction) return;
    MiniGameKaraoke* game = MiniGameKaraoke::Instance();
    const int32_t song = game != nullptr ? static_cast<int32_t>(game->songIndex) : 0;
    const bool freeVisit = game != nullptr && game->ContextForRecord(1) > 14;
    const KaraokeReactionPlan plan = KaraokeReactionFor(m_kind, reaction, song, freeVisit);
    // Leaves before any member is written: an unknown reaction keeps the old motion, prop and
    // reaction number.
    if (plan.motion == nullptr) return;
    m_previousMotionId = m_motionId;
    Motion::HumanMotion* motion = m_human != nullptr ? m_human->m_motion : nullptr;
    // The frame has to be read here, while the old motion is still playing; after the change below
    // it would be lost.
    const float startFrame = plan.fromCurrentFrame && motion != nullptr ? motion->GetFrame() : 0.0f;
    // 0xC000 is three quarters of a full turn, which by the heading used in FacePoint faces along
    // -x.
    if (plan.turn && m_human != nullptr) m_human->SetAngle(0xC000);
    // The partners' skirts settle when they sit down and swing again when they stand.
    if ((m_kind == 1 || m_kind == 2) && m_human != nullptr && m_human->m_humanDraw != nullptr)
        KaraokeRetuneCloth(m_human->m_humanDraw->m_cloth, m_human->m_humanDraw->m_modelKey, reaction == 0);
    SetTalkEmotionActive(reaction >= 3 && reaction <= 5 ? 1 : 0);
    // The hands: what no longer belongs to the reaction goes back to the room, the new prop comes in.
    if (m_human != nullptr && plan.prop != m_prop) {
        if (m_prop != kKaraokeNoProp) {
            m_human->DropHeldObjects();
            if (game != nullptr) game->RemoveProp(m_prop);
        }
        if (plan.prop != kKaraokeNoProp && game != nullptr)
            if (reactive_object* prop = game->GetProp(plan.prop)) {
                m_human->HoldObject(prop, plan.hand, 1);
                // The room's props wait hidden until they are in a hand.
                prop->SetVisible(true);
            }
    }
    m_reaction = reaction;
    m_prop = plan.prop;
    m_hand = plan.hand;
    m_motionId = plan.motionId;
    // A blended reaction carries on at the frame the pose had reached.
    KaraokeHumanMotion(m_human, m_motionId, KaraokeMotionRecord(plan.motion), plan.blend ? 1 : 0, startFrame);
    m_skipTime = true;
}

// The first call after a change of reaction is swallowed, so that it does not overwrite the start
// frame just requested for the new motion. Later calls set the frame directly, wrapped to the
// motion's length.
void KaraokeSinger::SetMotionTime(float frame) {
    if (m_skipTime) {
        m_skipTime = false;
        return;
    }
    if (m_human == nullptr || m_human->m_motion == nullptr) return;
    m_human->m_motion->SetFrame(KaraokeWrapMotionFrame(frame, GetMotionLength()));
}

float KaraokeSinger::GetMotionFrame() const {
    return m_human != nullptr && m_human->m_motion != nullptr ? m_human->m_motion->GetFrame() : 0.0f;
}

float KaraokeSinger::GetMotionLength() const {
    return m_human != nullptr && m_human->m_motion != nullptr ? m_human->m_motion->GetLength() : 0.0f;
}

// A singer without a human counts as ready, so waiting for it does not go on forever.
bool KaraokeSinger::IsModelReady() const { return m_human == nullptr || m_human->IsDrawReady(); }

EntityVec4 KaraokeSinger::GetPosition() const {
    EntityVec4 at{};
    if (m_human != nullptr) m_human->GetPosition(&at);
    return at;
}

int32_t KaraokeSinger::GetHeading() const { return m_human != nullptr ? m_human->GetAngle() : 0; }

// Only the position comes from the locator; the heading is the caller's. The locator id is
// remembered even when the entity is not found and nobody is moved.
void KaraokeSinger::PlaceAt(uint32_t locator, int32_t facing) {
    m_locator = locator;
    Entity* spot = FindEntity(locator);
    if (spot == nullptr || m_human == nullptr) return;
    EntityVec4 at;
    spot->GetPosition(&at);
    PlaceAtPosition(at, facing);
}

void KaraokeSinger::PlaceAtPosition(const EntityVec4& position, int32_t facing) {
    if (m_human == nullptr) return;
    m_human->SetPosition(position);
    // The mask brings any angle into one 16-bit turn: -0x4000 becomes 0xC000.
    m_human->SetAngle(facing & 0xFFFF);
}

// An entity without a loaded human's face is looked at where it stands.
void KaraokeSinger::LookAtFace(uint32_t entity, float distance) {
    m_lookAt = entity;
    Entity* target = FindEntity(entity);
    if (target == nullptr || m_human == nullptr || m_human->m_motion == nullptr) return;
    float point[4];
    if (!FacePoint(target, distance, point)) {
        EntityVec4 at;
        target->GetPosition(&at);
        point[0] = at.x, point[1] = at.y, point[2] = at.z, point[3] = 1.0f;
    }
    Motion::HumanMotion* motion = m_human->m_motion;
    // Every solver gets its target before the solvers are switched on, so none starts out on an
    // old point.
    for (Motion::ILookSolver* solver : motion->lookSolvers)
        if (solver != nullptr) solver->SetTarget(point);
    motion->SetLookSolvers(true);
    m_human->SetMotionBlendValue(3, 1.0f);
}

// Clears the targets that LookAtFace gave the solvers; the id in m_lookAt is kept.
void KaraokeSinger::ResetBlend() {
    if (m_human == nullptr) return;
    m_human->SetMotionBlendValue(2, 2.0f);
    if (m_human->m_motion != nullptr)
        for (Motion::ILookSolver* solver : m_human->m_motion->lookSolvers)
            if (solver != nullptr) solver->ClearTargetFlag();
}

// Applies only to partners, kinds 1-3, in reaction 0. Nothing happens while the player is absent
// or not yet loaded, because FacePoint then fails. The partner's world matrix goes along with the
// face position, which is in world space.
void KaraokeSinger::UpdateLookAtPlayer() {
    if (m_kind < 1 || m_kind > 3 || m_reaction != 0 || m_human == nullptr || m_human->m_humanDraw == nullptr) return;
    float face[4];
    if (!FacePoint(FindEntity(kPlayerModelId), 0.0f, face)) return;
    float frame[16];
    m_human->GetWorldMatrix(frame);
    m_human->m_humanDraw->LookAtPoint(face, frame);
}

// ---- the room's props

reactive_object* MiniGameKaraoke::GetProp(int32_t k) {
    // Spawns on first use and afterwards returns the object kept in the slot. A failed spawn
    // leaves the slot empty, so the next call tries again; callers must expect null.
    if (k < 0 || k >= 4) return nullptr;
    if (Entity* held = props[k].get()) return static_cast<reactive_object*>(held);
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return nullptr;
    uint32_t id = kEntityNoId;
    reactive_object* object = arms->SpawnObjectByName(kPropNames[k], 5, 1, 1, &id);
    props[k].reset(object);
    return object;
}

// The flag pairs each round of requests with one round of releases, however often either is
// called. The name used by slots 2 and 3 is requested twice and, in ReleasePropResources, released
// twice.
void MiniGameKaraoke::RequestPropResources() {
    if (propResourcesRequested) return;
    for (const char* name : kPropNames) RequestReactiveObjectByName(name, 0, 1);
    propResourcesRequested = true;
}

void MiniGameKaraoke::ReleasePropResources() {
    if (!propResourcesRequested) return;
    for (const char* name : kPropNames) ReleaseReactiveObjectByName(name, 0, 0);
    propResourcesRequested = false;
}

// GetProp also returns objects that already exist, so calling this once a prop is in someone's
// hand would hide it there. It belongs before the first reaction that hands one out.
void MiniGameKaraoke::SpawnPropsHidden() {
    if (GetArmsDispose() == nullptr) return;
    for (int32_t k = 0; k < 4; ++k)
        if (reactive_object* prop = GetProp(k)) prop->SetVisible(false);
}

void MiniGameKaraoke::RemoveProp(int32_t k) {
    if (k < 0 || k >= 4) return;
    Entity* prop = props[k].get();
    if (prop == nullptr) return;
    // The slot is emptied before the object is deleted, so it never refers to a dead entity, and a
    // later GetProp spawns a fresh one.
    props[k].reset(nullptr);
    if (CActArmsDispose* arms = GetArmsDispose()) arms->DeleteEntity(prop);
}

// ---- the room camera

void KaraokeCamera::ShotLocators(int32_t shot, uint32_t* eye, uint32_t* target) {
    const int32_t row = shot >= 1 && shot <= 4 ? shot : 0;
    *eye = kShotLocators[row][0];
    *target = kShotLocators[row][1];
}

// Without a camera manager, or when it refuses the camera, camera ends up null and SetShot only
// records the shot number. A refused camera is deleted here because the manager has not taken it
// over.
KaraokeCamera::KaraokeCamera() {
    if (g_pActionCameraManager == nullptr) return;
    camera = new CCameraStatic();
    camera->SetNameAndRegister("CCameraStatic");
    const uint32_t id = g_pActionCameraManager->AddCamera(camera);
    if (id == kCameraIdFailure) {
        delete camera;
        camera = nullptr;
        return;
    }
    cameraId = static_cast<int32_t>(id);
}

// The camera is not deleted here but removed through the manager, and only if the manager still
// knows the id.
KaraokeCamera::~KaraokeCamera() {
    if (g_pActionCameraManager != nullptr && cameraId != -1 && g_pActionCameraManager->FindCamera(cameraId) != nullptr)
        g_pActionCameraManager->RequestRemove(cameraId, 0, 0);
    camera = nullptr;
}

void KaraokeCamera::SetShot(int32_t shot) {
    m_shot = shot;
    if (camera == nullptr) return;
    uint32_t eyeId = 0, targetId = 0;
    ShotLocators(shot, &eyeId, &targetId);
    Entity* eye = FindEntity(eyeId);
    Entity* target = FindEntity(targetId);
    // Eye and target are handled separately: if one locator is missing, that half of the view
    // keeps its earlier value.
    if (eye != nullptr) {
        EntityVec4 at;
        eye->GetPosition(&at);
        const float p[4] = {at.x, at.y, at.z, 1.0f};
        camera->SetEye(p);
    }
    if (target != nullptr) {
        EntityVec4 at;
        target->GetPosition(&at);
        const float p[4] = {at.x, at.y, at.z, 1.0f};
        camera->SetTarget(p);
        // The target locator's heading serves as the field of view, in 16-bit angle units: a
        // heading of 0x2000 gives 45 degrees.
        camera->SetFovAngle16(target->GetAngle() & 0xFFFF);
    }
    camera->UpdateView();
    // The switch is requested only while another camera is current, so going from shot to shot
    // moves this camera without a new request.
    if (g_pActionCameraManager != nullptr && g_pActionCameraManager->GetCurrentCamera(1) != camera)
        g_pActionCameraManager->RequestSwitch(cameraId, 1, 0);
}

}  // namespace mng_karaoke
