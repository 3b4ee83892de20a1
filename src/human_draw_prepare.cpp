// The per-frame preparation of a person's draw: frame registration, position, the bone matrices of every
// part and the face channels' modulation around them, and the look smoothing.
#include <cstring>

#include "engine/model/model_instance.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_draw_registry.h"
#include "src/mesh_human.h"

int32_t CHumanDraw::PrepareDraw(const float (*pose)[16], uint32_t poseCount, const float world[16], uint8_t eyelidFlag) {
    m_frameFlags |= 1;
    HumanDrawRegistry* registry = HumanDrawRegistry::Get();
    if (registry != nullptr && m_detailLevel <= 2) registry->AddVisible(m_registryId);
    if ((m_frameFlags & 2) == 0) {
        if (registry != nullptr && m_detailLevel <= 2) registry->QueueNew(m_registryId);
        m_frameFlags |= 2;
    }
    m_faceOn = 0;
    m_eyelidsOn = 0;
    for (int32_t n = 0; n < kFaceChannels; ++n)
        if (n != kFaceBlinkChannel && m_face.values[n] > 0.0f) m_faceOn = 1;
    if (m_groundFlag != 0)
        m_materialMask |= 0x100;
    else
        m_materialMask &= ~uint64_t(0x100);
    if (world != nullptr) std::memcpy(m_position, world + 12, sizeof m_position);

    // Skinning: the parts' bone matrices, with the face channels modulated while they are built.
    if (m_skeleton != nullptr && m_boneMatrices != nullptr) {
        const bool facial = m_bodyClass <= 55 && m_detailLevel <= 2;
        if (facial) {
            m_face.Modulate();
            if (m_face.lookYawOffset != 0 || m_face.lookPitchOffset != 0 || m_face.values[kFaceBlinkChannel] > 0.0f)
                m_eyelidsOn = 1;
            if (m_face.values[kFaceTalkChannel] > 0.0f) m_faceOn = 1;
            if (eyelidFlag == 0) m_faceOn = m_eyelidsOn = 1;
        }
        // The skeleton's matrices: the pose when given, else the rest pose below the world matrix.
        if (pose != nullptr) {
            const uint32_t n = poseCount < m_boneCount ? poseCount : m_boneCount;
            std::memcpy(m_boneMatrices, pose, sizeof(float[16]) * n);
        }
        for (human_draw::CDrawObject* o = m_first; o != nullptr; o = o->next) {
            o->jobSlot = -1;
            const uint32_t n = o->BoneCount();
            if (n == 0) continue;
            if (o->bones != nullptr && o->boneCount == n)
                o->CopySkin(m_boneMatrices, m_boneCount, world, o->bones);
            o->palette = o->bones != nullptr ? o->bones : m_boneMatrices;
        }
        if (facial) m_face.RestoreModulated();
        // The parts are skinned on this thread, so the cloth can take this frame's palettes now.
        PrepareCloth();
    }
    m_flags &= ~kFlagFreezeExpressions;
    m_face.SmoothLookOffsets();
    m_lightCount = 0;  // the light manager finds no character lights here
    return m_lightCount;
}
