#include "src/minigame/06Karaoke/karaoke_singer.h"

#include <cmath>

#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"

namespace mng_karaoke {

namespace {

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
constexpr SingerMotion kPlayerPhone[2] = {{"MnG06KA_P_phone_lp", 3632}, {"MnG06KA_P_phone_ed", 3631}};

constexpr uint32_t kShotLocators[5][2] = {{0x1630031, 0x1630032}, {0x1630039, 0x163003A}, {0x163003B, 0x163003C},
                                          {0x163003D, 0x163003E}, {0x163000C, 0x163000E}};

Entity* FindEntity(uint32_t id) { return g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr; }

}  // namespace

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
        const SingerMotion& m = kind == 0 && r >= 7 ? kPlayerPhone[r - 7] : kSingerMotions[r < 7 ? r : 6][kind];
        use(m.name, m.id, kKaraokeNoProp);
        if (r >= 2 && r <= 5) {
            p.blend = true;
            p.fromCurrentFrame = true;
            p.hand = kind == 1 ? 3 : 1;
            p.prop = kind != 0 ? 2 : (song == 8 ? 3 : 2);
        } else if (r >= 6) {
            p.turn = true;
            p.prop = 1;
            p.hand = 0;
            p.blend = r >= 7;
        }
    }
    // The player holds the song catalogue and the duet microphone in both hands.
    if (kind == 0 && (p.prop == 0 || r == 9)) p.hand = 3;
    return p;
}

float KaraokeWrapMotionFrame(float frame, float length) {
    if (length <= 0.0f || frame <= length) return frame;
    return frame - std::trunc(frame / length) * length;
}

KaraokeSinger::KaraokeSinger(int32_t kind, uint32_t model) : m_kind(kind), m_model(model) {
    m_human = FindEntity(model);
    m_ownsHuman = 0;
}

void KaraokeSinger::SetReaction(int32_t reaction) {
    if (reaction == m_reaction) return;
    m_previousMotionId = m_motionId;
    const MiniGameKaraoke* game = MiniGameKaraoke::Instance();
    const int32_t song = game != nullptr ? static_cast<int32_t>(game->songIndex) : 0;
    const bool freeVisit = game != nullptr && game->ContextForRecord(1) > 14;
    const KaraokeReactionPlan plan = KaraokeReactionFor(m_kind, reaction, song, freeVisit);
    if (plan.motion == nullptr) return;
    m_talkEmotionActive = reaction >= 3 && reaction <= 5 ? 1 : 0;
    if (plan.turn && m_human != nullptr) m_human->SetAngle(0xC000);
    m_reaction = reaction;
    m_prop = plan.prop;
    m_hand = plan.hand;
    m_motionId = plan.motionId;
    if (!plan.fromCurrentFrame) m_motionTime = 0.0f;
    m_skipTime = true;
}

void KaraokeSinger::SetMotionTime(float frame) {
    if (m_skipTime) {
        m_skipTime = false;
        return;
    }
    m_motionTime = KaraokeWrapMotionFrame(frame, m_motionLength);
}

void KaraokeSinger::PlaceAt(uint32_t locator, int32_t facing) {
    m_locator = locator;
    m_facing = facing;
    Entity* spot = FindEntity(locator);
    if (spot == nullptr || m_human == nullptr) return;
    EntityVec4 at;
    spot->GetPosition(&at);
    m_human->SetPosition(at);
    m_human->SetAngle(facing & 0xFFFF);
}

// An entity without a loaded human's face is looked at where it stands.
void KaraokeSinger::LookAtFace(uint32_t entity, float distance) {
    m_lookAt = entity;
    m_lookWeight = distance;
    if (Entity* target = FindEntity(entity)) {
        EntityVec4 at;
        target->GetPosition(&at);
        m_lookTarget[0] = at.x;
        m_lookTarget[1] = at.y;
        m_lookTarget[2] = at.z;
    }
}

// ---- the room camera

void KaraokeCamera::ShotLocators(int32_t shot, uint32_t* eye, uint32_t* target) {
    const int32_t row = shot >= 1 && shot <= 4 ? shot : 0;
    *eye = kShotLocators[row][0];
    *target = kShotLocators[row][1];
}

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
        camera->SetFovAngle16(target->GetAngle() & 0xFFFF);
    }
    camera->UpdateView();
    if (g_pActionCameraManager != nullptr && g_pActionCameraManager->GetCurrentCamera(0) != camera)
        g_pActionCameraManager->RequestSwitch(cameraId, 1, 0);
}

}  // namespace mng_karaoke
