/*
 * Takes one model part from request to a state in which it can be drawn, then poses it. Creation
 * attaches a model container and a colour set, found by key or newly made, and the object holds a
 * reference on each until Release. StepLoad must be called repeatedly: it waits until both
 * resources reach state 3, builds the object's own bone matrices and texture table, and then
 * attaches the model to the draw. Substitute textures go into that own table, so the shared colour
 * set stays as loaded. CopySkin does nothing until the mesh is available.
 */
#include "src/human_draw_object.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/matrix_affine.h"
#include "engine/base/heap_category.h"
#include "engine/gs/texture_handle.h"
#include "engine/model/model_instance.h"
#include "src/file/file_human_mesh.h"
#include "src/file/texture_variation_table.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_draw_hostess.h"
#include "src/mesh_human.h"

namespace {
namespace human_draw_object {

constexpr const char* kSource = "src/human_draw_object";

// Column 0 is the name matched against a model's texture slot; the tone number, 1 to 3, is the
// column of its substitute. Reordering the columns would change which tone each number selects.
const char* const kSkinTones[4][5] = {
    {"c_am_com_body_di", "c_am_com_body_hiyake_di", "c_am_com_body_white_di", "c_am_com_body_black_di",
     "c_am_com_body_asia_di"},
    {"c_aw_com_body_di", "c_aw_com_body_hiyake_di", "c_aw_com_body_white_di", "", "c_aw_com_body_asia_di"},
    {"c_am_com_neck_joint_di", "c_am_com_neck_joint_di_hiyake", "c_am_com_neck_joint_di_white",
     "c_am_com_neck_joint_di_black", ""},
    {"c_aw_com_neck_joint_di", "c_aw_com_neck_joint_h_di", "c_aw_com_neck_joint_w_di", "", ""},
};

// A texture handle (public id + 1) of a name, or 0 when no texture has it.
uint32_t TextureByName(const char* name) {
    // A key has room for 30 characters after its first two bytes, so a longer name gets 0 here.
    // Callers take 0 as a sign to keep the texture they have.
    if (name == nullptr || name[0] == 0 || std::strlen(name) > 30) return 0;
    uint8_t key[32];
    MakeNameKey(key, name);
    const int32_t id = vqd::gs_find_resource_by_key(key, kHumanTextureRegistry);
    // Ids start at 0, so one is added to leave 0 free to mean no texture.
    return id >= 0 ? uint32_t(id) + 1 : 0;
}

// The text starts at byte 2 of the key and may fill all 30 bytes, hence the terminator written
// separately at out[30].
void KeyText(const uint8_t* key, char out[31]) {
    std::memcpy(out, key + 2, 30);
    out[30] = 0;
}

// An absent resource counts as loaded, so a part without a colour set or model does not hold up
// the load states.
int32_t StateOf(const human_draw::CHumanMeshContainer* m) { return m != nullptr ? m->state : 3; }
int32_t StateOf(const human_draw::CHumanColor* c) { return c != nullptr ? c->state : 3; }

void MulAffine(const float* a, const float* b, float* out) {
    // The product is built in r because out may be one of the inputs: CopySkin passes the stack
    // top as both b and out.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                           a[i * 4 + 3] * b[3 * 4 + j];
    std::memcpy(out, r, sizeof r);
}

// Local rest matrix (rows, translation in the last row) from a translation and a unit quaternion.
void RestMatrix(const float* t, const float* q, float* m) {
    float r[4][4];
    vqd::MatrixFromQuat(r, q);
    r[3][0] = t[0], r[3][1] = t[1], r[3][2] = t[2];
    std::memcpy(m, r, sizeof r);
}

}  // namespace human_draw_object
}  // namespace

namespace human_draw {

const char* FindSkinToneTexture(const uint8_t slotKey[32], int32_t hostess, uint32_t flags) {
    int32_t tone;
    switch (hostess) {
    case 0: case 1: case 4: case 6: case 7: case 8: case 9: case 10: tone = 2; break;
    // Bits 10 and 11 hold the tone: flags 0x0C00 give 3, which turns c_am_com_body_di into
    // c_am_com_body_black_di.
    default: tone = int32_t((flags >> 10) & 3); break;
    }
    if (tone < 1 || tone > 3) return nullptr;
    for (const auto& row : human_draw_object::kSkinTones) {
        uint8_t key[32];
        if (std::memcmp(MakeNameKey(key, row[0]), slotKey, 32) != 0) continue;
        return row[tone][0] != 0 ? row[tone] : nullptr;
    }
    return nullptr;
}

// The first texture name equal to the slot decides the result, and its position k picks the
// selection byte. With edit set, the names and selections come from the working entry, but hostess
// must still be in range.
bool MakeHostessTextureName(const uint8_t slotKey[32], int32_t hostess, bool edit, char* out, size_t outSize) {
    if (hostess < 0 || hostess >= kHostessCount) return false;
    const HostessParam& p = GetHostessParam(edit ? kHostessEditEntry : hostess);
    // Ten texture names with one selection byte each, then the spare key.
    for (int32_t k = 0; k < 10; ++k) {
        if (std::memcmp(p.textures[k], slotKey, 32) != 0) continue;
        const uint8_t v = p.selections[k];
        // Selection 0 is a real choice only for the first texture, where it gives the suffix _00.
        // For the other nine it keeps the plain texture, as 255 does for all ten.
        if ((k != 0 && v == 0) || v == 255) return false;
        char name[31];
        human_draw_object::KeyText(slotKey, name);
        std::snprintf(out, outSize, "%s_%02d", name, v);
        return true;
    }
    return false;
}

CDrawObjectBase::~CDrawObjectBase() { Release(); }

// Clearing both pointers makes a second call harmless, which matters because the destructor calls
// this again after an explicit Release.
void CDrawObjectBase::Release() {
    if (colour != nullptr) HumanColorRelease(colour);
    if (model != nullptr) HumanMeshContainerRelease(model);
    colour = nullptr;
    model = nullptr;
}

void CDrawObjectBase::StartLoad(int32_t mode) {
    if (colour != nullptr) colour->StartLoad(mode);
    if (model != nullptr) model->StartLoad(mode);
}

int32_t CDrawObjectBase::ModelState() const { return human_draw_object::StateOf(model); }
int32_t CDrawObjectBase::ColourState() const { return human_draw_object::StateOf(colour); }

bool CDrawObjectBase::IsLoaded() const { return ModelState() == 3 && ColourState() == 3; }

// The object must not hold resources yet, since both pointers are overwritten without a release. A
// resource that is found gains a reference here and keeps its present load state; loadMode only
// reaches one that is created.
void AttachDrawResources(CDrawObjectBase* object, int32_t kind, const uint8_t key[32], CHumanMesh* skeleton,
                         int32_t colourCode, int32_t colourTotal, int32_t loadMode) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    if (colourCode != 255) {
        // With fewer than two colours the search uses code 0, so requests with different colour
        // codes look for the same set.
        CHumanColor* c = HumanColorFind(key, colourTotal >= 2 ? colourCode : 0);
        if (c != nullptr)
            ++c->refCount;
        else
            c = HumanColorCreate(key, kind, colourCode, loadMode, colourTotal);
        object->colour = c;
    }
    CHumanMeshContainer* m = HumanMeshContainerFind(key);
    if (m != nullptr)
        ++m->refCount;
    else
        m = HumanMeshContainerCreate(key, kind, skeleton, loadMode);
    object->model = m;
    vqd::heap_pop_category();
}

CDrawObjectBase* CreateDrawObjectBase(int32_t kind, const uint8_t key[32], int32_t colourCode, int32_t colourTotal) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* o = new CDrawObjectBase();
    vqd::heap_pop_category();
    AttachDrawResources(o, kind, key, nullptr, colourCode, colourTotal, 0);
    return o;
}

CDrawObject* CDrawObject::Create(int32_t kindArg, const uint8_t key[32], CHumanMesh* skeleton, int32_t colourCode,
                                 int32_t colourTotal, int32_t variationArg, int32_t loadMode, uint32_t partMask) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* o = new CDrawObject();
    vqd::heap_pop_category();
    o->kind = kindArg;
    std::memcpy(o->nameKey, key, 32);
    // Kept in one byte, so only variations 0 to 255 survive unchanged.
    o->variation = uint8_t(variationArg);
    o->value = partMask;
    AttachDrawResources(o, kindArg, key, skeleton, colourCode, colourTotal, loadMode);
    return o;
}

// Frees only what the object owns alone. The base destructor runs afterwards and drops the
// references on the shared model and colour set, so they must not be freed here.
CDrawObject::~CDrawObject() {
    vqd::heap_free(bones);
    vqd::heap_free(textures);
    bones = nullptr;
    textures = nullptr;
}

// Can be null even in state 3, because a model may finish loading without a mesh; callers have to
// test the result.
CHumanMesh* CDrawObject::Mesh() const { return model != nullptr && model->state == 3 ? model->mesh : nullptr; }

uint32_t CDrawObject::BoneCount() const {
    const CHumanMesh* m = Mesh();
    return m != nullptr && m->model != nullptr ? m->model->bone_count : 0;
}

uint32_t CDrawObject::TextureOf(uint32_t slot) const { return textures != nullptr && slot < textureCount ? textures[slot] : 0; }

void CDrawObjectBase::ContinueLoad() {
    // The model goes first so that a mesh finished in this call can be handed to the colour set at
    // once.
    if (model != nullptr) model->Update();
    if (colour != nullptr) {
        const CHumanMesh* m = model != nullptr && model->state == 3 ? model->mesh : nullptr;
        colour->Update(m);
        // A model that loaded without a mesh leaves its colour set nothing to apply to.
        if (model != nullptr && model->state == 3 && m == nullptr && colour->state == 1) colour->state = 3;
    }
}

int32_t CDrawObjectBase::IsLoadStarted() {
    const int32_t m = ModelState(), c = ColourState();
    if ((m != 1 && c != 1) || m == 0 || c == 0) return 1;
    ContinueLoad();
    return ModelState() == 1 || ColourState() == 1 ? 0 : 1;
}

int32_t CDrawObject::IsModelInView(float* depth) const {
    const CHumanMesh* mesh = Mesh();
    if (mesh == nullptr || mesh->model == nullptr) return 0;
    return HumanSphereVisible(mesh->model->bounds[0], depth);
}

// Moves at most one state per call, so going from 0 to 3 takes at least three calls. State 0 waits
// for both requests, 1 for the loading, 2 for the attachment to the draw.
bool CDrawObject::StepLoad(CHumanDraw* draw) {
    const int32_t before = loadState;
    switch (loadState) {
    case 0:
        if (ModelState() != 0 && ColourState() != 0) loadState = 1;
        break;
    case 1:
        if (ModelState() == 1 || ColourState() == 1) ContinueLoad();
        if (ModelState() == 3 && ColourState() == 3) {
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
            // These steps need the loaded mesh, and the texture table also needs the finished
            // colour set, so they wait for state 3 of both. Leaving state 1 afterwards makes them
            // run once.
            BindChannelData();
            PrepareDrawObjectBones(draw);
            AssignDrawObjectTextures(draw);
            vqd::heap_pop_category();
            loadState = 2;
        }
        break;
    case 2:
        // Tried again on each call until it succeeds; ready stays 0 until then. An object without
        // a model passes straight through.
        if (model == nullptr || model->AttachToDraw(draw)) {
            ready = 1;
            loadState = 3;
        }
        break;
    default: break;
    }
    return loadState != before;
}

void CDrawObject::PrepareDrawObjectBones(CHumanDraw* draw) {
    const uint32_t n = BoneCount();
    const uint32_t main = draw != nullptr ? draw->m_boneCount : 0;
    // A part with as many bones as the person's skeleton needs no matrices of its own, as DrawMask
    // then uses the person's. With a skeleton of 60 bones, a part of 60 allocates nothing and a
    // part of 42 gets 42 matrices of 64 bytes.
    if (n == 0 || (draw != nullptr && draw->m_skeleton != nullptr && main == n)) return;
    vqd::heap_free(bones);
    bones = static_cast<float (*)[16]>(vqd::heap_alloc_aligned_tagged(sizeof(float[16]) * n, 64,
                                                                      human_draw_object::kSource, __LINE__));
    boneCount = bones != nullptr ? n : 0;
}

void CDrawObject::AssignDrawObjectTextures(CHumanDraw* draw) {
    using namespace human_draw_object;
    const CHumanMesh* m = Mesh();
    if (m == nullptr || m->model == nullptr || colour == nullptr || colour->state != 3) return;
    const uint32_t n = m->model->texture_count;
    // The counts must agree because n handles are copied from the colour set below. On a mismatch
    // no own table is made.
    if (colour->textureCount != n || n == 0 || m->model->texture_keys == nullptr) return;
    vqd::heap_free(textures);
    textures = static_cast<uint32_t*>(vqd::heap_alloc_tagged(sizeof(uint32_t) * n, kSource, __LINE__));
    if (textures == nullptr) return;
    textureCount = n;
    // Every slot starts with the colour set's handle, so a substitute that cannot be found leaves
    // a usable default.
    std::memcpy(textures, colour->newHandles, sizeof(uint32_t) * n);
    const int32_t hostess = draw != nullptr ? draw->m_hostess : CHumanDraw::kNoHostess;
    const uint32_t flags = draw != nullptr ? draw->m_flags : 0;
    const bool edit = (flags & CHumanDraw::kFlagEditHostess) != 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* slot = m->model->texture_keys[i].bytes;
        char name[31];
        KeyText(slot, name);
        // Skin tone takes precedence: a slot with a tone substitute skips the later rules even
        // when that texture is not found.
        if (const char* sub = FindSkinToneTexture(slot, hostess, flags)) {
            if (const uint32_t h = TextureByName(sub)) textures[i] = h;
            continue;
        }
        if (hostess >= 0 && hostess < kHostessCount) {
            char made[48];
            if (MakeHostessTextureName(slot, hostess, edit, made, sizeof made))
                if (const uint32_t h = TextureByName(made)) textures[i] = h;
            // Ends the work for every slot of a hostess, so the variation table below applies only
            // to other persons.
            continue;
        }
        const TextureVariationEntry* e = FindTextureVariation(slot);
        if (e == nullptr) continue;
        char made[48];
        // Direct entries try the full number from 50 up, then fall back to the remainder.
        // Variation 52 with a count of 5 tries _52, then _02; with a count of 4 the remainder is 0
        // and the default stays.
        if (e->direct && variation >= 50) {
            std::snprintf(made, sizeof made, "%s_%02d", name, variation);
            if (const uint32_t h = TextureByName(made)) {
                textures[i] = h;
                continue;
            }
        }
        // A count of 0 has no variations (and divides nothing).
        if (e->count > 0 && variation % e->count != 0) {
            std::snprintf(made, sizeof made, "%s_%02d", name, variation % e->count);
            if (const uint32_t h = TextureByName(made)) textures[i] = h;
        }
    }
}

// Walks the bones in order with a matrix stack in place of parent indexes, so parents must come
// before their children. The out array needs room for one matrix per bone of the part. Motion
// matrices are copied without applying world, so they must already include that placement.
void CDrawObject::CopySkin(const float (*motion)[16], uint32_t motionCount, const float world[16],
                           float (*out)[16]) const {
    using namespace human_draw_object;
    const CHumanMesh* m = Mesh();
    if (m == nullptr || m->model == nullptr || out == nullptr) return;
    const vqd::cgs_model* mdl = m->model;
    // The bone map against the person's skeleton: null when every bone maps to itself.
    const uint8_t* boneMap = model->nodeRemap;
    float stack[64][16];
    int32_t top = 0;
    std::memcpy(stack[0], world, sizeof stack[0]);
    for (uint32_t b = 0; b < mdl->bone_count; ++b) {
        const uint8_t flags = mdl->bone_flags != nullptr ? mdl->bone_flags[b] : 0;
        // Bit 0 saves the current matrix before the bone changes it, and bit 1 drops a level after
        // the bone. For a bone A with flag 1 and its only child B with flag 2, A works on a copy
        // of world, B replaces A's matrix, and the drop brings world back. The limits keep top
        // between 0 and 63.
        if ((flags & 1) != 0 && top < 63) {
            std::memcpy(stack[top + 1], stack[top], sizeof stack[0]);
            ++top;
        }
        const uint8_t mapped = boneMap != nullptr ? boneMap[b] : uint8_t(b < motionCount ? b : 255);
        // 255 marks a bone without a motion bone. It is placed by its rest pose relative to the
        // stack top, so it still follows a parent that the motion moves.
        if (mapped == 255 || mapped >= motionCount || motion == nullptr) {
            float local[16];
            const float* t = mdl->nodes[b].vectors[0];
            const float* q = mdl->nodes[b].vectors[1];
            RestMatrix(t, q, local);
            MulAffine(local, stack[top], stack[top]);
            // With restOutput set the caller's matrix is left alone, but the stack has already
            // been updated, so the bones below are still placed correctly.
            if (restOutput == 0) std::memcpy(out[b], stack[top], sizeof out[b]);
        } else {
            std::memcpy(stack[top], motion[mapped], sizeof stack[top]);
            std::memcpy(out[b], motion[mapped], sizeof out[b]);
        }
        if ((flags & 2) != 0 && top > 0) --top;
    }
}

}  // namespace human_draw
