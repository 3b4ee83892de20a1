#include "src/human.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/effect/human_talk_emotion.h"
#include "src/fighter/name_key.h"
#include "src/mesh_human.h"
#include "src/wanderer/random15.h"

namespace {
namespace human_entity {

// Per-thread copy of a model name that fills its key (30 bytes, no terminator inside).
thread_local char t_longName[31];

const char* NameOfKey(const uint8_t* key) {
    std::memcpy(t_longName, key + 2, 30);
    t_longName[30] = 0;
    return t_longName;
}

}  // namespace human_entity
}  // namespace

HumanMotionServices g_HumanMotionServices;

Human::Human(const EntityVec4& position, int32_t heading, int32_t /*exactPosition*/, const char* modelName,
             uint16_t variation, int32_t value)
    : Human() {
    m_prevLive = LiveHumanList.last;
    m_nextLive = nullptr;
    if (LiveHumanList.last != nullptr)
        LiveHumanList.last->m_nextLive = this;
    else
        LiveHumanList.first = this;
    LiveHumanList.last = this;
    ++LiveHumanList.count;
    m_liveListed = true;
    m_position = position;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    uint8_t key[32];
    MakeNameKey(key, modelName != nullptr ? modelName : "");
    CreateDrawByName(human_entity::NameOfKey(key), 0, variation, value);
    vqd::heap_pop_category();
    m_angle = heading;
    // The talk emotion and the motion module (bound to the motion once the set-up creates it).
    uint8_t moduleKey[32];
    if (auto* talk = new (std::nothrow) HumanTalkEmotion()) {
        AttachEntityModule(this, moduleKey, kHumanTalkEmotionName, talk);
        m_ownModules[0] = talk;
    }
    if (g_HumanMotionServices.createMotionModule != nullptr)
        if (EntityModule* module = g_HumanMotionServices.createMotionModule()) {
            AttachEntityModule(this, moduleKey, kHumanMotionModuleName, module);
            m_ownModules[1] = module;
        }
}

Motion::HumanMotion* Human::CreateMotion() {
    return g_HumanMotionServices.createMotion != nullptr ? g_HumanMotionServices.createMotion(this) : nullptr;
}

void Human::CreateRenderPasses() {
    if (m_motion == nullptr) m_motion = CreateMotion();
    if (m_motion == nullptr) return;
    if (g_HumanMotionServices.placeMotion != nullptr) {
        float p[4];
        GetRootPosition(p);
        g_HumanMotionServices.placeMotion(m_motion, p, m_angle);
    }
    if (g_HumanMotionServices.bindMotionModule != nullptr)
        g_HumanMotionServices.bindMotionModule(FindModuleByName(kHumanMotionModuleName), this, m_motion);
}

Human::~Human() {
    // The chips let go of the human while it is still whole.
    DeleteController();
    // The modules point at the motion: they go first.
    static const char* const kOwnModuleNames[2] = {kHumanTalkEmotionName, kHumanMotionModuleName};
    for (int i = 0; i < 2; ++i) {
        if (m_ownModules[i] == nullptr) continue;
        // Take out exactly this module: others of the same name go back. One taken out by somebody else
        // belongs to whoever took it.
        EntityModule* others[4];
        uint32_t otherCount = 0;
        bool found = false;
        while (EntityModule* removed = RemoveModuleByName(kOwnModuleNames[i])) {
            if (removed == m_ownModules[i]) {
                found = true;
                break;
            }
            if (otherCount == 4) break;
            others[otherCount++] = removed;
        }
        for (uint32_t k = 0; k < otherCount; ++k) {
            uint8_t key[32];
            AttachEntityModule(this, key, kOwnModuleNames[i], others[k]);
        }
        if (found) delete m_ownModules[i];
        m_ownModules[i] = nullptr;
    }
    if (m_motion != nullptr) {
        if (g_HumanMotionServices.destroyMotion != nullptr) g_HumanMotionServices.destroyMotion(m_motion);
        m_motion = nullptr;
    }
    delete m_humanDraw;
    m_humanDraw = nullptr;
    if (!m_liveListed) return;
    if (m_prevLive != nullptr)
        m_prevLive->m_nextLive = m_nextLive;
    else if (LiveHumanList.first == this)
        LiveHumanList.first = m_nextLive;
    if (m_nextLive != nullptr)
        m_nextLive->m_prevLive = m_prevLive;
    else if (LiveHumanList.last == this)
        LiveHumanList.last = m_prevLive;
    if (LiveHumanList.count != 0) --LiveHumanList.count;
}

void Human::CreateDrawByName(const char* name, int32_t /*loadNow*/, uint16_t variation, int32_t value) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    auto* draw = new CHumanDraw(name != nullptr ? name : "", 0, variation, value, 1, this, 0);
    vqd::heap_pop_category();
    m_classNumber = uint32_t(draw->GetInfoClass());
    m_classBit = 1u << m_classNumber;
    m_info = draw->m_info;
    if (m_info != nullptr) std::memcpy(m_charaName, m_info->nameKey + 2, sizeof m_charaName);
    CHumanDraw* old = m_humanDraw;
    m_humanDraw = draw;
    delete old;
}

uint8_t Human::SetVoiceKind(uint32_t v) {
    m_kindByte = v < 104 ? uint8_t(v) : 0;
    return m_kindByte;
}

int32_t Human::SetInterestLevel(int32_t n) {
    if (n == -1) n = Random15() % 100;
    m_interestLevel = n >= 0 && n <= 99 ? n : 100;
    return m_interestLevel;
}

bool Human::IsDrawnInMainPasses(float* depth) const {
    if (depth != nullptr) *depth = m_cameraDepth;
    return (m_passFlags & 3) == 3;
}

bool Human::IsDrawnInShadowPasses(float* depth) const {
    if (depth != nullptr) *depth = m_cameraDepth;
    return (m_passFlags & 6) == 6;
}

void Human::RunVisibility(CCameraBase* camera, uint32_t r, int32_t crowd) {
    // 1. Opacity of the frame.
    if (m_oneShotAlphaFlag != 0) {
        m_alpha = m_oneShotAlpha;
        if ((m_stateFlagsB & 0x10000) == 0) {
            m_oneShotAlphaFlag = 0;
            m_oneShotAlpha = 1.0f;
        }
    } else {
        m_alpha = 1.0f;
    }
    m_cameraDepth = 0.0f;
    m_passFlags = 0;
    m_shadowLayer = 1;
    // 2. Draw-skip requests are consumed here.
    bool skipped = false;
    if (m_drawSkip[0] != 0 || m_drawSkip[1] != 0) {
        m_drawSkip[0] = m_drawSkip[1] = 0;
        m_drawSkipped = 1;
        skipped = true;
    } else {
        m_drawSkipped = 0;
    }
    // 3-5. Not drawn without a ready draw, nor after a skip request.
    CHumanDraw* draw = m_humanDraw;
    if (draw == nullptr) return;
    if (draw->m_state != CHumanDraw::kReady) {
        m_fade = ScreenFadeIsBlack() ? 1.0f : 0.0f;
        return;
    }
    if (skipped) return;
    // 6. Which fades apply.
    if (crowd != 0 && camera != nullptr && camera->GetKind() == 5) r &= ~1u;
    if (crowd == 0) {
        r &= ~2u;
        r |= 16u;
        if (CanFadeNearCamera() == 0) r &= ~1u;
    }
    if (camera == nullptr) r &= ~0xFu;
    // 7. Camera test: the draw's bounding sphere in view space.
    int32_t level = 1;
    float centre[4] = {0, 0, 0, 1}, radius = 0.0f;
    if ((r & 4) != 0) {
        centre[0] = m_position.x + draw->m_bounds[0];
        centre[1] = m_position.y + draw->m_bounds[1];
        centre[2] = m_position.z + draw->m_bounds[2];
        radius = draw->m_bounds[3];
        const float* v = camera->m_view;
        m_cameraDepth = centre[0] * v[2] + centre[1] * v[6] + centre[2] * v[10] + v[14];
        const auto* projection = reinterpret_cast<const float (*)[4]>(camera->m_projection);
        level = HumanMeshLodLevel(m_lodLevel, m_cameraDepth, projection, (m_stateFlagsB & 0x400000) != 0);
    }
    // 9. Only a fully opaque human near enough casts a shadow.
    const bool shadowAllowed =
        m_noShadow == 0 && m_alpha == 1.0f && (level < 4 || (level == 4 && m_cameraDepth >= -30.0f));
    // 10-12. Clamps and fades.
    if ((r & 1) == 0 && level == 0) level = 1;
    if ((r & 2) == 0 && level == 5) level = 4;
    if (level == 0 || level == 5) {
        m_fade = m_fade - 0.25f < 0.0f ? 0.0f : m_fade - 0.25f;
        if (m_fade > 0.0f) level = level == 0 ? 1 : 4;
    } else {
        m_fade = m_fade + 0.25f > 1.0f ? 1.0f : m_fade + 0.25f;
    }
    if ((r & 16) != 0 && level != 0 && level != 5) level = 1;
    m_lodLevel = uint8_t(level);
    if (draw->m_detailLevel != level) draw->SetClothLevelOfDetail(level);
    draw->m_detailLevel = level;
    // 14. Main passes.
    if (level >= 1 && level <= 4) {
        if ((r & 4) == 0)
            m_passFlags |= 3;
        else if (m_cameraDepth - radius < 0.0f)  // in front of the camera; no occlusion set here
            m_passFlags |= 3;
    }
    // 15. Shadow passes.
    if (!shadowAllowed) return;
    if ((r & 4) == 0) {
        m_passFlags |= 4;
        return;
    }
    if ((r & 8) != 0 && centre[1] - radius > camera->GetEye()[1]) return;
    if ((m_passFlags & 3) == 3) m_passFlags |= 4;
}

void Human::PrepareDraw(CCameraBase* camera, uint32_t viewFlags) {
    if (m_humanDraw == nullptr) return;
    UpdateVisibility(camera, viewFlags);
    if (IsDrawnInMainPasses() || IsDrawnInShadowPasses()) {
        m_humanDraw->UpdateEffectChannels();
        float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, m_position.x, m_position.y, m_position.z, 1};
        m_humanDraw->PrepareDraw(nullptr, 0, world, 0);
        m_humanDraw->m_flags = (m_humanDraw->m_flags & ~CHumanDraw::kFlagOverlay) |
                               ((m_stateFlagsA & 0x100) != 0 ? CHumanDraw::kFlagOverlay : 0u);
    } else {
        m_humanDraw->ClearQueued();
    }
    m_humanDraw->m_flags &= ~CHumanDraw::kFlagKeepChannelSpeeds;
}

void Human::ChangeModel(const char* modelName, int32_t loadNow, uint16_t variation, int32_t value,
                        int32_t /*motionId*/) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    uint8_t key[32];
    MakeNameKey(key, modelName != nullptr ? modelName : "");
    CreateDrawByName(human_entity::NameOfKey(key), loadNow, variation, value);
    RequestDrawSkip();
    vqd::heap_pop_category();
}
