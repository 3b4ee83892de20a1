// The face of a person's part: the facial channels' records are blended into one face pose, which then
// places the bones below the "face" bone (or only the eyelids), and the face-offset entry is handed back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/matrix_affine.h"
#include "engine/model/model_instance.h"
#include "src/face_table.h"
#include "src/fighter/name_key.h"
#include "src/human_draw_object.h"
#include "src/human_draw_skin.h"
#include "src/mesh_human.h"

namespace {
namespace human_draw_skin_face {

// Byte offsets inside one 112-byte entry. They are applied to channel records and pose entries
// alike, so the two layouts must stay identical.
constexpr uint32_t kRotation = 64, kTranslation = 80, kBone = 96;
constexpr uint32_t kChannelSlots = 20;

// Copied out with memcpy because the entry is a plain byte pointer, which promises no alignment
// for an int32_t read.
int32_t BoneOf(const uint8_t* entry) {
    int32_t b;
    std::memcpy(&b, entry + kBone, 4);
    return b;
}
void Load4(float out[4], const uint8_t* p) { std::memcpy(out, p, 16); }
void Store4(uint8_t* p, const float v[4]) { std::memcpy(p, v, 16); }

// These two numbers name no model node. Such entries carry plain offset values, mixed linearly and
// starting from zero, and must not be used to index the model's nodes.
bool IsOffsetBone(int32_t b) { return b == kFaceNodeNone || b == kFaceNodeLimit; }
// A bone number the model can place.
bool IsModelBone(int32_t b, const vqd::cgs_model* model) {
    return model != nullptr && model->nodes != nullptr && b >= 0 && uint32_t(b) < model->node_count;
}

void Normalise(float q[4]) {
    const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A zero quaternion stays zero; dividing by its length would fill the matrix with NaN.
    if (l > 0.0f)
        for (int i = 0; i < 4; ++i) q[i] /= l;
}

// A node's local matrix (rows, translation last) from a translation and a rotation quaternion.
void LocalMatrix(float out[16], const float t[4], const float q[4]) {
    float r[4][4];
    vqd::MatrixFromQuat(r, q);
    // The fourth element is forced to 1, whatever t[3] holds, so stored translations need no valid
    // w.
    r[3][0] = t[0], r[3][1] = t[1], r[3][2] = t[2], r[3][3] = 1.0f;
    std::memcpy(out, r, sizeof r);
}

int32_t FindNode(const vqd::cgs_model* model, const char* name) {
    vqd::gs_name_key key;
    MakeNameKey(key.bytes, name);
    uint32_t index = 0, subtree = 0;
    return vqd::cgs_model_find_node(model, &index, &subtree, key) < 0 ? -1 : int32_t(index);
}

// The pose's translation and rotation for a bone, else its rest pose.
void PoseOrRest(const FacePose& pose, const vqd::cgs_model* model, int32_t bone, float t[4], float q[4]) {
    if (const uint8_t* e = pose.Find(bone)) {
        Load4(q, e + kRotation);
        Load4(t, e + kTranslation);
        return;
    }
    // The bone is not range-checked here, so callers must pass a node number that exists in the
    // model.
    std::memcpy(t, model->nodes[bone].vectors[0], 16);
    std::memcpy(q, model->nodes[bone].vectors[1], 16);
}

// Places one bone below its parent's matrix and writes it out at its bone number.
void PlaceFaceBone(const FacePose& pose, const vqd::cgs_model* model, int32_t bone, const float parent[16],
                   float (*out)[16], uint32_t outCount, float placed[16]) {
    float t[4], q[4], local[16];
    PoseOrRest(pose, model, bone, t, q);
    LocalMatrix(local, t, q);
    // Row-vector order, local times parent. The result reaches the caller even when the bone lies
    // outside the output, because its children still need it as their parent.
    vqd::MulMatrixAffine(reinterpret_cast<float(*)[4]>(placed), reinterpret_cast<const float(*)[4]>(local),
                         reinterpret_cast<const float(*)[4]>(parent));
    if (uint32_t(bone) < outCount) std::memcpy(out[bone], placed, sizeof(float[16]));
}

// Every bone below the face bone, depth first (first child, then next sibling), each below its parent.
void PlaceFaceSubtree(const FacePose& pose, const vqd::cgs_model* model, int32_t face, float (*out)[16],
                      uint32_t outCount) {
    constexpr uint32_t kDepth = 64;
    struct Frame {
        uint16_t node;
        float matrix[16];
    };
    // One stack per thread, 64 frames of 68 bytes, kept off the call stack. The walk must not be
    // re-entered on the same thread while it runs.
    static thread_local Frame stack[kDepth];
    uint32_t top = 0;
    // The face bone itself is not posed: its matrix must already be in the output, and every bone
    // below is built on it.
    const float* faceMatrix = out[face];
    uint16_t child = model->nodes[face].first_child;
    uint32_t visits = 0;
    // Walks siblings in a loop and children through the stack; a visit bound keeps bad links finite.
    const float* parent = faceMatrix;
    // Each node costs one visit to push and one to pop, plus a last visit that returns: 3 nodes
    // below the face take 7. A sound tree therefore ends before this bound, and only looping links
    // reach it.
    while (visits++ < 2 * model->node_count + 2) {
        // Any link at or beyond the node count means there is no child or sibling.
        if (child >= model->node_count) {
            if (top == 0) return;
            --top;
            // The popped frame still names the finished node, so its sibling link can be read.
            // That sibling hangs from the frame beneath, or from the face matrix when the stack is
            // empty.
            child = model->nodes[stack[top].node].next_sibling;
            parent = top == 0 ? faceMatrix : stack[top - 1].matrix;
            continue;
        }
        // A chain deeper than 64 ends the whole walk; bones not yet reached keep the matrices they
        // had in the output.
        if (top >= kDepth) return;
        stack[top].node = child;
        PlaceFaceBone(pose, model, child, parent, out, outCount, stack[top].matrix);
        parent = stack[top].matrix;
        ++top;
        child = model->nodes[child].first_child;
    }
}

void BlendRecord(FacePose& pose, const void* record, const vqd::cgs_model* model, float weight) {
    if (record == nullptr) return;
    const auto* b = static_cast<const uint8_t*>(record);
    const uint32_t count = FaceTableCount(record);
    for (uint32_t i = 0; i < count; ++i) pose.Blend(b + kFaceTableHeaderBytes + i * kFaceRecordBytes, model, weight);
}

}  // namespace human_draw_skin_face
}  // namespace

// ---- quaternions and matrices

void human_draw::QuaternionSlerp(float out[4], const float a[4], const float b[4], float t) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // A dot product within rounding of zero is taken as exactly zero, so noise cannot flip the
    // sign of b below.
    if (std::fabs(d) <= 1.1920929e-7f) d = 0.0f;
    float wa, wb;
    const float ad = std::fabs(d);
    // Near 1 the sine approaches zero and the division would lose its precision, hence the linear
    // weights. At a right angle with t = 0.5, s is 1, theta is pi/2 and both weights are about
    // 0.707.
    if (ad < 0.9999847412109375f) {
        const float s = std::sqrt(1.0f - d * d);
        const float theta = std::atan2(s, ad);
        wa = std::sin(theta * (1.0f - t)) / s;
        wb = std::sin(theta * t) / s;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    // q and -q are the same rotation, so negating b's weight matches the angle taken from the
    // absolute dot product and gives the shorter arc.
    if (d < 0.0f) wb = -wb;
    for (int i = 0; i < 4; ++i) out[i] = wa * a[i] + wb * b[i];
}

void RotateMatrixX16(float out[16], int32_t angle, const float in[16]) {
    vqd::MatrixRotateX16(reinterpret_cast<float(*)[4]>(out), reinterpret_cast<const float(*)[4]>(in), angle);
}

// ---- face pose

uint32_t FacePose::Count() const {
    uint32_t n = 0;
    if (data != nullptr) std::memcpy(&n, data + 16, 4);
    return n;
}

void FacePose::Clear() {
    // Only the header is zeroed. Old entries stay in the buffer but are out of reach once the
    // count is 0.
    if (data != nullptr) std::memset(data, 0, kFacePoseHeaderBytes);
}

uint8_t* FacePose::Find(int32_t bone) const {
    const uint32_t n = Count();
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* e = data + kFacePoseHeaderBytes + i * kFacePoseEntryBytes;
        if (human_draw_skin_face::BoneOf(e) == bone) return e;
    }
    return nullptr;
}

bool FacePose::Append(const uint8_t* entry) {
    const uint32_t n = Count();
    if (data == nullptr || n >= room) return false;
    std::memcpy(data + kFacePoseHeaderBytes + n * kFacePoseEntryBytes, entry, kFacePoseEntryBytes);
    const uint32_t next = n + 1;
    std::memcpy(data + 16, &next, 4);
    return true;
}

uint32_t FacePose::AppendAll(const FacePose& other) {
    // The count is fixed before the loop and capped by the other pose's room. Bones are not
    // compared, so an entry for a bone already present becomes a second one, which Find does not
    // reach.
    const uint32_t n = other.data != nullptr ? std::min(other.Count(), other.room) : 0;
    uint32_t appended = 0;
    for (uint32_t i = 0; i < n && Append(other.data + kFacePoseHeaderBytes + i * kFacePoseEntryBytes); ++i) ++appended;
    return appended;
}

void FacePose::AddRest(const uint8_t* entry, const vqd::cgs_model* model) {
    using namespace human_draw_skin_face;
    const int32_t b = BoneOf(entry);
    if (Find(b) != nullptr || !(IsOffsetBone(b) || IsModelBone(b, model))) return;
    uint8_t e[kFacePoseEntryBytes];
    // The whole entry is copied first so that the name keys and bone number survive; only rotation
    // and translation are replaced.
    std::memcpy(e, entry, sizeof e);
    float t[4] = {}, q[4] = {};
    if (!IsOffsetBone(b)) {
        std::memcpy(t, model->nodes[b].vectors[0], 16);
        std::memcpy(q, model->nodes[b].vectors[1], 16);
    }
    Store4(e + kRotation, q);
    Store4(e + kTranslation, t);
    Append(e);
}

void FacePose::Blend(const uint8_t* entry, const vqd::cgs_model* model, float x) {
    using namespace human_draw_skin_face;
    const int32_t b = BoneOf(entry);
    const bool offset = IsOffsetBone(b);
    // Entries for bones the model does not have are not placed.
    if (!offset && !IsModelBone(b, model)) return;
    float et[4], eq[4];
    Load4(et, entry + kTranslation);
    Load4(eq, entry + kRotation);
    // Blending replaces part of the earlier result instead of adding to it, so the order of calls
    // matters. With x = 0.25, an old value of 2 and an entry of 6 give 2 * 0.75 + 6 * 0.25 = 3.
    if (uint8_t* old = Find(b)) {
        float t[4], q[4], r[4];
        Load4(t, old + kTranslation);
        Load4(q, old + kRotation);
        for (int i = 0; i < 4; ++i) t[i] = t[i] * (1.0f - x) + et[i] * x;
        if (offset) {
            for (int i = 0; i < 4; ++i) r[i] = q[i] * (1.0f - x) + eq[i] * x;
        } else {
            // The arguments run from the new entry to the old one, so the factor is 1 - x: x = 1
            // yields the entry, x = 0 the old rotation.
            human_draw::QuaternionSlerp(r, eq, q, 1.0f - x);
            Normalise(r);
        }
        Store4(old + kTranslation, t);
        Store4(old + kRotation, r);
        return;
    }
    uint8_t e[kFacePoseEntryBytes];
    std::memcpy(e, entry, sizeof e);
    float t[4], r[4];
    // The first entry for a bone is blended from its rest value, which is zero for offsets: a 4 at
    // weight 0.5 is stored as 2, and blending the same entry again gives 3.
    if (offset) {
        for (int i = 0; i < 4; ++i) t[i] = et[i] * x, r[i] = eq[i] * x;
    } else {
        const float* rt = model->nodes[b].vectors[0];
        const float* rq = model->nodes[b].vectors[1];
        for (int i = 0; i < 4; ++i) t[i] = rt[i] * (1.0f - x) + et[i] * x;
        human_draw::QuaternionSlerp(r, eq, rq, 1.0f - x);
        Normalise(r);
    }
    Store4(e + kTranslation, t);
    Store4(e + kRotation, r);
    Append(e);
}

void FacePose::Merge(FacePose& other, const vqd::cgs_model* model, float weight) {
    // Both counts are taken before either pose grows, so each loop passes on only the original
    // entries.
    const uint32_t mine = Count(), theirs = other.Count();
    for (uint32_t i = 0; i < mine; ++i) other.AddRest(data + kFacePoseHeaderBytes + i * kFacePoseEntryBytes, model);
    for (uint32_t i = 0; i < theirs; ++i) AddRest(other.data + kFacePoseHeaderBytes + i * kFacePoseEntryBytes, model);
    // Counted again to include the rest entries just added: a bone that only this pose had now
    // moves towards rest by the weight. The other pose keeps those additions afterwards.
    const uint32_t all = other.Count();
    for (uint32_t i = 0; i < all; ++i) Blend(other.data + kFacePoseHeaderBytes + i * kFacePoseEntryBytes, model, weight);
}

// ---- the draw object's face

namespace human_draw {

void* CDrawObject::GetChannelData(uint32_t slot) const {
    return model != nullptr && slot < human_draw_skin_face::kChannelSlots ? model->parts[slot] : nullptr;
}

bool CDrawObject::HasChannelData(uint32_t slot) const { return GetChannelData(slot) != nullptr; }

bool CDrawObject::HasBoneMap() const { return model != nullptr && model->nodeRemap != nullptr; }

void CDrawObject::SetChannelData(uint32_t slot, void* record) {
    // Only the pointer is stored. The previous record is not released here, and the new one must
    // outlive its use in the slot.
    if (model != nullptr && slot < human_draw_skin_face::kChannelSlots) model->parts[slot] = record;
}

void CDrawObject::SetChannelDataPrepared(uint32_t slot, void* record, uint32_t size, int32_t swap) {
    // A null record skips the checks and empties the slot. Otherwise the size check or swap must
    // come before the bones are resolved, and a refused record leaves the slot as it was.
    if (record != nullptr) {
        // A record whose entries do not fit its bytes is refused.
        if (swap != 0 ? SwapFaceChannelData(record, size) == nullptr : !FaceTableFits(record, size)) return;
        const CHumanMesh* m = Mesh();
        ResolveFaceChannelBones(record, m != nullptr ? m->model : nullptr);
    }
    SetChannelData(slot, record);
}

void CDrawObject::BindChannelData() {
    const CHumanMesh* m = Mesh();
    if (m == nullptr || m->model == nullptr) return;
    // Bone numbers belong to one model, so the records already in the slots are resolved against
    // the current mesh's model.
    for (uint32_t s = 0; s < human_draw_skin_face::kChannelSlots; ++s)
        if (model->parts[s] != nullptr) ResolveFaceChannelBones(model->parts[s], m->model);
}

void CDrawObject::Skin(float (*out)[16], uint32_t outCount, FacePose* pose, const float weights[20],
                           uint8_t faceOn, uint8_t eyelidsOn, float outTranslation[4], float outRotation[4],
                           const void* eyelidRecord) const {
    using namespace human_draw_skin_face;
    const CHumanMesh* m = Mesh();
    if (m == nullptr || m->model == nullptr || pose == nullptr || out == nullptr) return;
    const vqd::cgs_model* mdl = m->model;
    pose->Clear();
    if (faceOn != 0) {
        // Slots are blended in a fixed order, and a later one pulls the result of the earlier ones
        // towards itself. Slots 5 and 11 are held back for their own steps, and slot 17 is not
        // blended here.
        for (uint32_t s = 0; s <= 16; ++s)
            if (s != 5 && s != 11 && weights[s] != 0.0f) BlendRecord(*pose, GetChannelData(s), mdl, weights[s]);
        for (uint32_t s : {11u, 18u})
            if (weights[s] != 0.0f) BlendRecord(*pose, GetChannelData(s), mdl, weights[s]);
    }
    if (eyelidsOn != 0) {
        // At full weight this record replaces whatever the face channels gave its bones, so slot 5
        // has to follow it to have an effect.
        BlendRecord(*pose, eyelidRecord, mdl, 1.0f);
        if (weights[5] != 0.0f) BlendRecord(*pose, GetChannelData(5), mdl, weights[5]);
    }
    // Blended last, so at weight 1 it overrides all earlier channels for the bones it contains.
    if (faceOn != 0 && weights[19] != 0.0f) BlendRecord(*pose, GetChannelData(19), mdl, weights[19]);

    const int32_t face = FindNode(mdl, "face");
    if (face >= 0 && uint32_t(face) < outCount) {
        if (faceOn != 0) {
            PlaceFaceSubtree(*pose, mdl, face, out, outCount);
        } else if (eyelidsOn != 0) {
            // With the face off, just these two bones are placed, directly on the face matrix; the
            // rest of the output is left untouched.
            for (const char* name : {"_eyelid_r", "_eyelid_l"}) {
                const int32_t b = FindNode(mdl, name);
                float placed[16];
                if (b >= 0) PlaceFaceBone(*pose, mdl, b, out[face], out, outCount, placed);
            }
        }
    }
    // Zeroed first, so the caller gets a zero offset when no blended record had such an entry. The
    // early return at the top leaves both outputs unwritten.
    for (int i = 0; i < 4; ++i) outTranslation[i] = outRotation[i] = 0.0f;
    const uint32_t n = pose->Count();
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = pose->data + kFacePoseHeaderBytes + i * kFacePoseEntryBytes;
        if (BoneOf(e) != kFaceNodeNone) continue;
        Load4(outTranslation, e + kTranslation);
        Load4(outRotation, e + kRotation);
    }
}

}  // namespace human_draw
