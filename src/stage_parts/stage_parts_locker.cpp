/*
 * Runs banks of numbered lockers whose doors swing, whose plates show a row and a column, and
 * which can show a key, a blink or a selection frame. A bank sorts the parts of two meshes by name
 * into models, gives each layout point a locker, and enters itself in a table by bank number. The
 * free functions at the end find lockers through that table and mostly just set flags. Update
 * turns the door flags into matrices, and one draw routine serves all passes by filtering parts on
 * their material bits.
 */
#include "src/stage_parts/stage_parts_locker.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/matrix_affine.h"
#include "src/action/action_manager.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_elevator_draw.h"
#include "src/stage_parts/stage_parts_layout.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_parts_locker_bank {

// Plain pointers without ownership. The latest bank built with a number holds the entry, and it is
// null while there is none.
CStagePartsLockerGeometry* g_banks[kLockerBanks] = {nullptr, nullptr};

// Door swing per update while opening (times the scaled frame time) and while closing (times the game speed).
constexpr float kDoorStep = 1000.0f;
// The phase wraps at 0x10000, so one blink cycle takes 65536 / 512 = 128 updates.
constexpr uint32_t kBlinkStep = 512;
constexpr float kKeyOffset = 0.15f;

// The pass a locker is drawn in, with the material bits a part needs to be drawn there.
enum Pass { kPassOpaque, kPassLuminance, kPassSort, kPassSortLuminance, kPassGlare };
// Indexed by Pass, so the order must match the enum. A part with attribute 0x02 is drawn in the
// sort pass (0xEE) and the sort luminance pass (0x22), but not in the opaque one (0x11).
constexpr uint32_t kPassBits[5] = {0x11, 0x11, 0xEE, 0x22, 0x3300};

void Identity(float m[4][4]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
}

// Null for a bank number out of range, an empty table entry or an index past the bank's lockers,
// so callers need a single test.
CLockerMesh* Find(int32_t bank, int32_t index) {
    if (bank < 0 || bank >= kLockerBanks || g_banks[bank] == nullptr) return nullptr;
    return g_banks[bank]->Locker(index);
}

void DrawPart(IStagePartMesh* mesh, int32_t part, int32_t pass) {
    // A negative index draws nothing, so callers can pass a model's part slots without testing
    // them.
    if (part < 0 || uint32_t(part) >= mesh->PartCount()) return;
    if ((mesh->PartMaterialAttribute(uint32_t(part)) & kPassBits[pass]) == 0) return;
    // The two luminance passes apply the part's texture alone, the others its whole material.
    if (pass == kPassLuminance || pass == kPassSortLuminance)
        mesh->ApplyPartTexture(uint32_t(part));
    else
        mesh->ApplyPartMaterial(uint32_t(part));
    mesh->DrawPartItems(uint32_t(part));
}

}  // namespace stage_parts_locker_bank
}  // namespace

// ---- the models

void LockerModel::Setup(IStagePartMesh* mesh) {
    m_mesh = mesh;
    m_commonCount = 0;
    if (mesh == nullptr) return;
    const auto* names = dynamic_cast<const IStagePartNames*>(mesh);
    const uint32_t parts = mesh->PartCount();
    for (uint32_t p = 0; p < parts; ++p) {
        const char* name = names != nullptr ? names->PartName(p) : nullptr;
        // A mesh that offers no names is treated as having empty ones: its parts match no pattern
        // and count as common parts, up to the limit.
        if (name == nullptr) name = "";
        const int32_t index = int32_t(p);
        if (const char* t = std::strstr(name, "ten_")) {
            // A plate digit outside 1-6 names no slot; the part is left out.
            const long n = std::strtol(t + 4, nullptr, 10);
            // Plates count from 1 and slots from 0: "ten_4" fills slot 3. Text without a number
            // reads as 0 and is left out.
            if (n >= 1 && n <= 6) m_tens[n - 1] = index;
        } else if (const char* o = std::strstr(name, "one_")) {
            // The letter gives the column: "one_a" fills slot 0 and "one_j" slot 9.
            if (o[4] >= 'a' && o[4] <= 'j') m_ones[o[4] - 'a'] = index;
        } else if (std::strstr(name, "harigami_") != nullptr) {
            // never drawn
        } else if (std::strstr(name, "door_cm") != nullptr) {
            m_door = index;
        } else if (std::strstr(name, "key") != nullptr) {
            m_key = index;
        } else if (std::strstr(name, "huti01") != nullptr) {
            // The numbered names are tested before the bare "huti" below, which would match them
            // too and fill both frame slots.
            m_frame[0] = index;
        } else if (std::strstr(name, "huti02") != nullptr) {
            m_frame[1] = index;
        } else if (std::strstr(name, "huti") != nullptr) {
            m_frame[0] = m_frame[1] = index;
        } else if (m_commonCount < kLockerMaxCommonParts) {
            // Parts with no known name are drawn with each locker of the model. Those past the
            // array's limit are dropped.
            m_common[m_commonCount++] = index;
        }
    }
}

CLockerMesh::CLockerMesh() {
    // Gives both matrices defined contents until Update writes the real placement.
    stage_parts_locker_bank::Identity(m_doorTransform);
    stage_parts_locker_bank::Identity(m_bodyTransform);
}

// ---- the part

void CStagePartsLocker::SetupFromRecord(uint16_t id, StagePartRecord* record) {
    m_record = record;
    IStagePartMesh* mesh = FindStagePartMesh(id);
    if (mesh == nullptr || record == nullptr) return;
    // The early return stands before the two pushes, so each push is matched by its pop.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    vqd::bool_stack_push(1);
    CreateGeometry(mesh, record);
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
}

void CStagePartsLocker::CreateGeometry(IStagePartMesh* mesh, StagePartRecord* record) {
    // The record's mesh id decides the bank number: one particular id means bank 1, any other bank
    // 0.
    auto* bank = new CStagePartsLockerGeometry(mesh, record, record->id == kLockerBank1MeshId ? 1 : 0);
    AttachStagePartGeometry(this, bank);
    CreateRenderNodes(mesh);
}

void CStagePartsLocker::CreateRenderNodes(IStagePartMesh* mesh) {
    // The passes follow the record's own mesh. Model B's lockers are drawn in these same passes,
    // whatever its mesh holds.
    const uint32_t word = mesh->AttributeWord();
    if ((word & kStageAttrTranslucent) != 0) AttachStagePartRender<CStagePartsRenderSort>(this);
    if ((word & 0x22) != 0) AttachStagePartRender<CStagePartsRenderSortLuminance>(this);
    if ((word & kStageAttrOpaque) != 0) {
        AttachStagePartRender<CStagePartsRenderOpaque>(this);
        AttachStagePartRender<CStagePartsRenderLuminance>(this);
    }
    if ((word & kStageAttrGlare) != 0) AttachStagePartRender<CStagePartsRenderGlare>(this);
}

// ---- the bank

CStagePartsLockerGeometry::CStagePartsLockerGeometry(IStagePartMesh* mesh, const StagePartRecord* record,
                                                     int32_t bank)
    : m_bank(bank == 1 ? 1 : 0) {
    if (const StagePartBounds* bounds = GetPartBounds(record)) {
        std::memcpy(m_bankCentre, bounds->centre, sizeof m_bankCentre);
        // The half extents go on the diagonal, where IsVisible reads them back.
        for (int i = 0; i < 3; ++i) m_bankHalfAxes[i][i] = bounds->halfExtents[i];
    }
    // A bank has room for five rows of ten; points beyond them are not used.
    m_lockerCount = record != nullptr ? record->pointCount : 0;
    // The clamp comes before the allocation and the loops, so they all share one count.
    if (m_lockerCount > kLockerMaxCount) m_lockerCount = kLockerMaxCount;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    vqd::bool_stack_push(1);
    m_lockers = m_lockerCount != 0 ? new CLockerMesh[m_lockerCount] : nullptr;
    vqd::bool_stack_pop();
    vqd::heap_pop_category();

    m_modelA.Setup(mesh);
    // Model B's mesh is named by parameter 0, in the area being placed.
    m_modelB.Setup(GetPartParamCount(record) >= 1 ? FindStagePartMesh(uint16_t(GetPartParamInt(record, 0))) : nullptr);

    for (uint32_t i = 0; i < m_lockerCount; ++i) {
        CLockerMesh& l = m_lockers[i];
        GetPartPointPosition(record, l.m_position, i);
        GetPartPointRotation(record, l.m_rotation, i);
        // The pointer leads into this bank object, so the bank must not be copied or moved while
        // its lockers are in use.
        l.m_model = i < kLockerModelBFrom ? &m_modelA : &m_modelB;
        uint16_t ids[2];
        l.m_lightCount = uint32_t(StagePartsFindNearestLights(l.m_position, ids));
        l.m_lightIds[0] = ids[0], l.m_lightIds[1] = ids[1];
        // Locker 37 gets row 3 and column 7, which draw the plates "ten_4" and "one_h".
        l.m_row = int32_t(i / 10);
        l.m_column = int32_t(i % 10);
        // Each bank owns 50 save bits: locker 7 of bank 1 reads bit 57. The bit is read here once,
        // and without save data the key starts hidden.
        l.m_keyShown = g_pSaveData != nullptr ? uint32_t(g_pSaveData->TestBit(int32_t(i) + 50 * m_bank)) : 0;
    }
    // Entered last, when the lockers are filled in and ready for the free functions.
    stage_parts_locker_bank::g_banks[m_bank] = this;
}

CStagePartsLockerGeometry::~CStagePartsLockerGeometry() {
    delete[] m_lockers;
    // A later bank of the same number may have taken the entry; it stays.
    if (stage_parts_locker_bank::g_banks[m_bank] == this) stage_parts_locker_bank::g_banks[m_bank] = nullptr;
}

CLockerMesh* CStagePartsLockerGeometry::Locker(int32_t index) {
    if (index < 0 || uint32_t(index) >= m_lockerCount) return nullptr;
    return &m_lockers[index];
}

int32_t CStagePartsLockerGeometry::IsVisible(int32_t) {
    const EntityVec4 centre{m_bankCentre[0], m_bankCentre[1], m_bankCentre[2], 0.0f};
    const EntityVec4 half{m_bankHalfAxes[0][0], m_bankHalfAxes[1][1], m_bankHalfAxes[2][2], 0.0f};
    const float axes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // One box stands for the whole bank; its lockers are not tested one by one.
    return IsBoxInViewFrustum(&m_viewDepth, centre, half, axes);
}

void CStagePartsLockerGeometry::Update() {
    using namespace stage_parts_locker_bank;
    const float frameTime = g_pActionManager != nullptr ? g_pActionManager->GetScaledDeltaTime(0) : 1.0f;
    // Without an action manager, or at game speed 0, closing runs at speed 1.
    const uint32_t speed = g_pActionManager != nullptr && g_pActionManager->m_gameSpeed != 0 ? g_pActionManager->m_gameSpeed : 1;
    for (uint32_t i = 0; i < m_lockerCount; ++i) {
        CLockerMesh& l = m_lockers[i];
        // A settled door keeps its matrices, so a changed position or rotation shows only after
        // the door is set moving again.
        if (l.m_doorSettled == 0) {
            if (l.m_doorOpen != 0) {
                // The step is cut to a whole number: a frame time of 0.5 adds 500. The limit test
                // is strict, so a door landing exactly on the open angle settles one update later.
                l.m_doorAngle += int32_t(kDoorStep * frameTime);
                if (l.m_doorAngle > kLockerDoorOpenAngle) {
                    l.m_doorAngle = kLockerDoorOpenAngle;
                    l.m_doorSettled = 1;
                }
            } else {
                // Closing counts in whole game-speed steps: at speed 2 an angle of 1500 falls to
                // -500, is clamped to 0 and settles.
                l.m_doorAngle -= int32_t(kDoorStep) * int32_t(speed);
                if (l.m_doorAngle < 0) {
                    l.m_doorAngle = 0;
                    l.m_doorSettled = 1;
                }
            }
            // Still reached in the update that settles the door, so the clamped angle makes it
            // into the matrices.
            float identity[4][4];
            Identity(identity);
            vqd::MatrixRotateByQuat(l.m_bodyTransform, identity, l.m_rotation);
            for (int c = 0; c < 3; ++c) l.m_bodyTransform[3][c] = l.m_position[c];
            l.m_bodyTransform[3][3] = 1.0f;
            // The door matrix starts from the body matrix and so carries the locker's placement;
            // at angle 0 the door lies flush with the body's axes.
            vqd::MatrixRotateY16(l.m_doorTransform, l.m_bodyTransform, -l.m_doorAngle);
        }
        // Runs for lockers that do not blink as well, so a blink starts wherever the phase happens
        // to be.
        l.m_blinkPhase += kBlinkStep;
        if (l.m_blinkPhase >= 0x10000) l.m_blinkPhase = 0;
    }
}

void CStagePartsLockerGeometry::DrawLockers(int32_t pass) {
    using namespace stage_parts_locker_bank;
    for (uint32_t i = 0; i < m_lockerCount; ++i) {
        CLockerMesh& l = m_lockers[i];
        LockerModel* model = l.m_model;
        // Lockers of a model without a mesh are skipped, such as model B's when the record has no
        // parameter 0.
        if (model == nullptr || model->m_mesh == nullptr) continue;
        IStagePartMesh* mesh = model->m_mesh;
        if (pass == kPassOpaque || pass == kPassSort) StagePartsBindLights(l.m_position, l.m_lightIds, int32_t(l.m_lightCount));
        // Common parts, number plates and door share the door matrix, so they swing together.
        StagePartsSetWorldMatrix(l.m_doorTransform);
        if (pass == kPassOpaque) {
            // Brightness runs between 0 and 1: phase 0 gives 0.5 and phase 0x4000 gives 1. A
            // locker that does not blink sends zeros, so it does not keep its predecessor's
            // colour.
            const float b = l.m_blink != 0 ? 0.5f * (1.0f + vqd::angle16_sin(int32_t(l.m_blinkPhase))) : 0.0f;
            const float colour[4] = {b, b, b, l.m_blink != 0 ? 0.5f : 0.0f};
            StagePartsSetColourConstant(colour);
        }
        for (uint32_t c = 0; c < model->m_commonCount; ++c) DrawPart(mesh, model->m_common[c], pass);
        if (l.m_row >= 0 && l.m_row < 6) DrawPart(mesh, model->m_tens[l.m_row], pass);
        if (l.m_column >= 0 && l.m_column < 10) DrawPart(mesh, model->m_ones[l.m_column], pass);
        if (pass == kPassOpaque) {
            // Set before the door is drawn. Both branches below pass the model flag, so no locker
            // relies on what the one before it left.
            StagePartsSetDrawPair(float(l.m_column), float(l.m_row));
            if (i >= kLockerModelBFrom)
                StagePartsSetRenderFlags(kLockerRenderFlagModelB, 0);
            else
                StagePartsSetRenderFlags(0, kLockerRenderFlagModelB);
        }
        DrawPart(mesh, model->m_door, pass);
        if (l.m_keyShown != 0) {
            // The key takes the body matrix and stays in place while the door swings.
            StagePartsSetWorldMatrix(l.m_bodyTransform);
            DrawPart(mesh, model->m_key, pass);
        }
        if (l.m_selected != 0) {
            // Set again because the door matrix is still current when no key was drawn.
            StagePartsSetWorldMatrix(l.m_bodyTransform);
            DrawPart(mesh, model->m_frame[l.m_blink != 0 ? 1 : 0], pass);
        }
    }
}

void CStagePartsLockerGeometry::DrawOpaque() { DrawLockers(stage_parts_locker_bank::kPassOpaque); }
void CStagePartsLockerGeometry::DrawLuminance() { DrawLockers(stage_parts_locker_bank::kPassLuminance); }
void CStagePartsLockerGeometry::DrawSort() { DrawLockers(stage_parts_locker_bank::kPassSort); }
void CStagePartsLockerGeometry::DrawSortLuminance() { DrawLockers(stage_parts_locker_bank::kPassSortLuminance); }
void CStagePartsLockerGeometry::DrawGlare() { DrawLockers(stage_parts_locker_bank::kPassGlare); }

// ---- the key hunt

CStagePartsLockerGeometry* LockerBank(int32_t bank) {
    return bank >= 0 && bank < kLockerBanks ? stage_parts_locker_bank::g_banks[bank] : nullptr;
}

void LockerClearSelection(int32_t bank) {
    CStagePartsLockerGeometry* g = LockerBank(bank);
    // The null test sits in the loop condition, so a missing bank simply ends the loop.
    for (uint32_t i = 0; g != nullptr && i < g->m_lockerCount; ++i) g->m_lockers[i].m_selected = 0;
}

void LockerSelect(int32_t bank, int32_t index) {
    CLockerMesh* l = stage_parts_locker_bank::Find(bank, index);
    // Tested before clearing, so a bad index leaves the current selection alone. Otherwise the
    // bank ends up with a single selected locker.
    if (l == nullptr) return;
    LockerClearSelection(bank);
    l->m_selected = 1;
}

void LockerSetBlink(int32_t bank, int32_t index) {
    // Blinking is independent of selection and may be on for several lockers, but the blink frame
    // is drawn just for a selected one.
    if (CLockerMesh* l = stage_parts_locker_bank::Find(bank, index)) l->m_blink = 1;
}
void LockerClearBlink(int32_t bank, int32_t index) {
    if (CLockerMesh* l = stage_parts_locker_bank::Find(bank, index)) l->m_blink = 0;
}
void LockerShowKey(int32_t bank, int32_t index) {
    // Changes the shown state alone; the save data is not written.
    if (CLockerMesh* l = stage_parts_locker_bank::Find(bank, index)) l->m_keyShown = 1;
}
void LockerHideKey(int32_t bank, int32_t index) {
    if (CLockerMesh* l = stage_parts_locker_bank::Find(bank, index)) l->m_keyShown = 0;
}

int32_t LockerOpenDoor(int32_t bank, int32_t index) {
    CLockerMesh* l = stage_parts_locker_bank::Find(bank, index);
    // Returns 1 only when the door's state changes, so a repeated call gives 0.
    if (l == nullptr || l->m_doorOpen != 0) return 0;
    l->m_doorOpen = 1;
    // Wakes the swing in Update, which goes on from the current angle, even when the door was half
    // closed.
    l->m_doorSettled = 0;
    l->m_opened = 1;
    return 1;
}

int32_t LockerCloseDoor(int32_t bank, int32_t index) {
    CLockerMesh* l = stage_parts_locker_bank::Find(bank, index);
    if (l == nullptr || l->m_doorOpen == 0) return 0;
    // The door's opened mark stays set; closing changes just the target and the swing.
    l->m_doorOpen = 0;
    l->m_doorSettled = 0;
    return 1;
}

void LockerPlayDoorSound(int32_t open) {
    // Opening and closing a door play nothing themselves, so the caller has to ask for the sound.
    snd_cue::Play(open != 0 ? kLockerDoorOpenCue : kLockerDoorCloseCue, nullptr, 0, 18);
}

void LockerGetKeyPoint(int32_t bank, int32_t index, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const CLockerMesh* l = stage_parts_locker_bank::Find(bank, index);
    if (l == nullptr) return;
    float r[4][4];
    vqd::MatrixFromQuat(r, l->m_rotation);
    // Moves along the locker's own X axis: with no rotation, a locker at (2, 1, 5) gives (2.15, 1,
    // 5). The door's angle plays no part, and w stays 0.
    for (int c = 0; c < 3; ++c) out[c] = l->m_position[c] + stage_parts_locker_bank::kKeyOffset * r[0][c];
}
