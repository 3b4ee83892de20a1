// The per-frame preparation of a person's draw: frame registration, position, the skinning of every part
// with the face channels modulated around it, the wind, the look smoothing and the character lights.
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/matrix_stack.h"
#include "src/human_draw.h"
#include "src/human_draw_registry.h"
#include "src/light_manager/light_manager.h"

int32_t CHumanDraw::PrepareDraw(const float (*pose)[16], uint32_t poseCount, const float world[16], uint8_t eyelidFlag,
                                const void* eyelidRecord) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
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

    // The person's matrix: the given one, else the top of the thread's matrix stack.
    if (world != nullptr) {
        std::memcpy(m_world, world, sizeof m_world);
    } else if (const vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack(); stack != nullptr && stack->top != nullptr) {
        std::memcpy(m_world, stack->top, sizeof m_world);
    } else {
        static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m_world, kIdentity, sizeof m_world);
    }
    // The position: the root bone's translation in the world when there is a pose, else the matrix's own.
    if (pose != nullptr && poseCount != 0) {
        const float* r = pose[0] + 12;
        for (int c = 0; c < 3; ++c)
            m_position[c] = r[0] * m_world[c] + r[1] * m_world[4 + c] + r[2] * m_world[8 + c] + m_world[12 + c];
        m_position[3] = 1.0f;
    } else {
        std::memcpy(m_position, m_world + 12, sizeof m_position);
    }

    Skin(pose, poseCount, m_world, eyelidFlag, eyelidRecord);

    m_flags &= ~kFlagFreezeExpressions;
    UpdateWindVector();
    SmoothLookAngles();

    m_lightCount = 0;
    m_lightIndices[0] = m_lightIndices[1] = 0xFFFF;
    if (const CActLightManager* lights = GetLightManager()) {
        const int32_t n = lights->FindLightsAt(0, m_position, m_lightIndices);
        m_lightCount = n < 0 ? 0 : (n > 2 ? 2 : n);
    }
    vqd::heap_pop_category();
    return m_lightCount;
}
