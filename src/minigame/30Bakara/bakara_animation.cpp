/*
 * Keeps one block of bone matrices: a SimpleMotion writes its pose into the first half, and the
 * placed node matrices are computed from it into the second. The constructor acquires the motions,
 * binds them and evaluates a first pose. SetFrame then poses and recomputes in one go, while
 * CalcMatrices alone places the current pose against a new base. That base is stored in `world`,
 * which UpdateVisibility reads, so culling follows the last base given.
 */
#include "src/minigame/30Bakara/bakara_animation.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_resource.h"
#include "src/entity/entity.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/file/file_base.h"
#include "src/motion/simple_motion.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bakara {

CBakaraAnimation::CBakaraAnimation(IStagePartMesh* mesh, const CFileBase* motionFile) : model(mesh) {
    vqd::cgs_model* m = mesh != nullptr ? mesh->Model() : nullptr;
    // One matrix per node (the bones are the first nodes), the block split in two halves.
    boneCount = m != nullptr ? (m->node_count & 0xFFFF) : 0;
    // With 20 bones the block holds 40 matrices and secondMatrices starts at index 20. If the
    // allocation fails, boneCount returns to 0, which keeps the motion from being created and
    // CalcMatrices from touching null pointers.
    if (boneCount != 0) {
        firstMatrices = new (std::nothrow) float[size_t(boneCount) * 2][16];
        if (firstMatrices != nullptr) {
            std::memset(firstMatrices, 0, sizeof(float) * 16 * size_t(boneCount) * 2);
            secondMatrices = firstMatrices + boneCount;
        } else {
            boneCount = 0;
        }
    }
    if (motionFile != nullptr && motionFile->result == 1 && motionFile->buffer != nullptr && motionFile->size != 0)
        motions = vqd::cgs_gmt_resource_acquire(motionFile->buffer, motionFile->size);
    if (m != nullptr && boneCount != 0) {
        // One slot is requested even when no motions were acquired, so a pose can still be
        // evaluated with nothing playing.
        const uint32_t slots = motions != nullptr && motions->motion_count != 0 ? motions->motion_count : 1;
        motion = new (std::nothrow) Motion::SimpleMotion(m, slots);
        if (motion != nullptr) {
            motion->AttachBoneMatrices(&firstMatrices[0][0], boneCount, boneCount);
            motion->Initialize();
            if (motions != nullptr && motion->AddMotions(motions)) motion->PlayMotion(0);
            // Evaluated here so that the matrices hold a pose, not the zeros of the memset, before
            // the first SetFrame.
            motion->EvaluatePose(0);
            motion->SetPlayMode(true);
        }
    }
    float centre[4] = {};
    float half[4] = {};
    if (mesh != nullptr) mesh->GetBoundingBox(centre, half);
    halfExtents = BkVec4{half[0] * kAnimationBoundsScale, half[1] * kAnimationBoundsScale, half[2] * kAnimationBoundsScale,
                         0.0f};
    // Half extents of 3, 4 and 0 are enlarged to 4.8, 6.4 and 0, which gives a radius of 8.
    const float radius = std::sqrt(halfExtents.x * halfExtents.x + halfExtents.y * halfExtents.y +
                                   halfExtents.z * halfExtents.z);
    bounds = BkVec4{centre[0], centre[1], centre[2], radius};
    visible = 1;
}

CBakaraAnimation::~CBakaraAnimation() {
    // secondMatrices points into this same block, so it is cleared but not deleted.
    delete[] firstMatrices;
    firstMatrices = nullptr;
    secondMatrices = nullptr;
    // The motion was given `motions`, so it is destroyed before that resource is released.
    delete motion;
    motion = nullptr;
    if (motions != nullptr) vqd::cgs_gmt_resource_release(motions);
    motions = nullptr;
}

int32_t CBakaraAnimation::UpdateVisibility() {
    // The box is the model's own: it is placed by the matrix the card is drawn with (row vectors), so that
    // the card held at the seat and turned with its holder is culled where it is seen.
    float depth = 0.0f;
    const float* m = world;
    const float c[3] = {bounds.x, bounds.y, bounds.z};
    float placed[3];
    for (int j = 0; j < 3; ++j) placed[j] = c[0] * m[j] + c[1] * m[4 + j] + c[2] * m[8 + j] + m[12 + j];
    const EntityVec4 centre{placed[0], placed[1], placed[2], 1.0f};
    const EntityVec4 half{halfExtents.x, halfExtents.y, halfExtents.z, 0.0f};
    const float axes[4][4] = {{m[0], m[1], m[2], 0}, {m[4], m[5], m[6], 0}, {m[8], m[9], m[10], 0}, {0, 0, 0, 1}};
    visible = IsBoxInViewFrustum(&depth, centre, half, axes) != 0 ? 1 : 0;
    return visible;
}

void CBakaraAnimation::SetFrame(float frame) {
    if (motion == nullptr) return;
    motion->SetFrame(frame);
    motion->EvaluatePose(0);
    CalcMatrices(world);
}

void CBakaraAnimation::CalcMatrices(const float* base) {
    // SetFrame passes `world` itself, and memcpy must not copy a block onto itself. The base is
    // stored before the early return below, so the visibility test follows the card even when it
    // has no matrices.
    if (base != world) std::memcpy(world, base, sizeof world);
    vqd::cgs_model* m = model != nullptr ? model->Model() : nullptr;
    if (m == nullptr || boneCount == 0 || firstMatrices == nullptr) return;
    // Against the base, so that the card sits where its holder puts it rather than at the model's origin.
    vqd::gs_model_calc_node_matrices_pair(m, world, secondMatrices, firstMatrices);
}

void CBakaraAnimation::SetTimeScale(float factor) {
    if (motion != nullptr) motion->playSpeed = factor;
}

float CBakaraAnimation::GetFrame() const { return motion != nullptr ? motion->GetFrame() : 0.0f; }

}  // namespace mng_bakara
