#include "src/colosseum/arena_preview.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/action/action_fighter_manager.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_state.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/cse/sprite.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_kind_table.h"
#include "src/fighter/name_key.h"
#include "src/human_draw.h"
#include "src/human_draw_object.h"
#include "src/human_render.h"
#include "src/mesh_human.h"
#include "src/entity/geom_rigid_mesh.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "src/scene/preview_render_state.h"
#include "src/file/file_tougijyo.h"
#include "src/light_manager/light_manager.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/render_target/render_target.h"

namespace {

constexpr float kPreviewZ = -100.0f;
constexpr int32_t kPreviewLightSet = 1;
constexpr int32_t kPreviewLightMode = 0;  // the characters' light state
constexpr int32_t kPreviewFov = 128;
constexpr int32_t kPreviewTarget = 12;
constexpr int32_t kPreviewMinSpin = 64;
constexpr int32_t kPreviewSpinSlowdown = 128;
constexpr uint32_t kPreviewHeldLeft = 0x40000000u, kPreviewHeldRight = 0x80000000u;
constexpr uint32_t kPreviewPressedUp = 0x10000000u, kPreviewPressedDown = 0x20000000u;
// The motion-set columns of a row: the idle, and the poses of up and down.
constexpr uint32_t kPreviewIdleColumn = 17, kPreviewUpColumn = 18, kPreviewDownColumn = 19;
constexpr int32_t kPreviewPositionMode = 2;
// The pair stands side by side: each figure this far from the centre, along its own heading.
constexpr float kPreviewPairOffset = 0.25f;
// The light over figure A: a pre-lit point light on the characters, 5 in front of the figure.
constexpr uint32_t kPreviewLightColour = 0xFFC8C8C8u;
constexpr float kPreviewLightRadius = 10.0f, kPreviewLightIntensity = 1.0f, kPreviewLightAhead = 5.0f;
constexpr char kPreviewNoName[] = "\x96\xBC\x96\xB3\x82\xB5";  // "no name" in Shift-JIS
// The scene's lighting terms while the figure is filmed.
constexpr float kPreviewLighting[4] = {0.3f, 0.3f, 0.3f, 1.0f};

// Calls f for each object in the figure's two hands.
template <typename F>
void ForEachHeldObject(Fighter* figure, F f) {
    if (const HumanArmsSlots* hands = figure->GetHands())
        for (int32_t hand = 0; hand < 2; ++hand)
            if (reactive_object* held = hands->GetHeldObject(hand)) f(held);
}

// The hidden material id on every mesh of the figure's parts and of the objects in its hands.
void GiveHiddenMaterial(Fighter* f, PreviewMeshMaterials& meshes) {
    if (const CHumanDraw* look = f->GetDraw())
        for (const human_draw::CDrawObject* o = look->m_first; o != nullptr; o = o->next)
            if (const CHumanMesh* mesh = o->Mesh()) meshes.Apply(mesh->model, PreviewRenderState::kMeshHidden);
    ForEachHeldObject(f, [&](reactive_object* held) {
        if (const CMesh* mesh = held->GetResource()) meshes.Apply(mesh->model, PreviewRenderState::kMeshHidden);
    });
}

}  // namespace

void FormatArenaWeaponItem(char* out, size_t size, int32_t number) {
    if (out == nullptr || size == 0) return;
    std::snprintf(out, size, "%s%04d", ArenaWeaponItemPrefix != nullptr ? ArenaWeaponItemPrefix : "", number);
}

int32_t GetArenaPreviewWeapon(int32_t kind) {
    switch (kind) {
        case 91: return 3000;
        case 95: return 3001;
        case 100: return 3002;
        case 109: return 3003;
        case 121: return 3004;
        case 123: return 3006;
        case 142: return 9007;
        default: return 0;
    }
}

float ArenaPreviewY(uint32_t height) { return -(float(height < 185 ? 185 : height) * 0.5f / 100.0f); }

FighterSpawnRecord BuildArenaPreviewRecord(const CFileTougijyo* table, int32_t row, bool second, bool facing) {
    FighterSpawnRecord r{};
    r.flags = 0x10000000u;
    std::memcpy(r.displayName, kPreviewNoName, sizeof kPreviewNoName);
    MakeNameKey(r.modelKey, "c_em_default");
    r.baseValueA = 300;  // the figure's health: a fighter set up with none would stand as knocked out
    r.baseFlags = 0;
    r.baseValueB = 100;
    r.classValue = 1;
    r.role = 5;
    r.level = 10;
    r.kind = 1;
    r.byte97 = 255;
    std::strncpy(r.eventMotionName, "eMID_NONE", sizeof r.eventMotionName - 1);
    r.entityNumber = -1;
    const char* name = table != nullptr && row >= 0 ? table->GetCell(0, uint32_t(row)) : nullptr;
    const int32_t found = FindArenaFighterKindByName(name);
    const int32_t kind = found >= 0 ? found : 1;
    r.kind = uint8_t(kind);
    uint32_t height = 185;
    if (const FighterKindEntry* e = GetFighterKindEntry(uint32_t(kind))) {
        MakeNameKey(r.modelKey, e->modelName);
        height = e->height;
    }
    r.height = uint16_t(height);
    // The weapon name field runs 10 bytes, through the word after the starting object's name.
    std::memset(r.subName, 0, sizeof r.subName);
    r.word80 = 0;
    r.baseValueA = 300;
    if (const int32_t weapon = GetArenaPreviewWeapon(kind); weapon != 0) {
        // The weapon name field is 10 bytes (through the word after it): the name is cut to fit.
        char item[10];
        FormatArenaWeaponItem(item, sizeof item, weapon);
        std::memcpy(reinterpret_cast<char*>(&r) + offsetof(FighterSpawnRecord, subName), item, sizeof item);
    }
    r.position[0] = 0.0f;
    r.position[1] = ArenaPreviewY(height);
    r.position[2] = second ? kPreviewZ + 0.1f : kPreviewZ;
    r.position[3] = 1.0f;
    r.heading = !facing ? 0x1000 : second ? 0xC000 : 0x4000;
    return r;
}

ArenaFighterPreview::ArenaFighterPreview(const CFileTougijyo* t, int32_t step) : table(t), spinStep(step) {}

ArenaFighterPreview::~ArenaFighterPreview() { Remove(); }

void ArenaFighterPreview::Remove() {
    CActionFighterManager* m = GetFighterManager();
    for (int32_t* slot : {&fighterA, &fighterB}) {
        if (*slot >= 0 && m != nullptr) m->RequestRemoval(*slot);
        *slot = -1;
    }
    RemoveLight();
}

void ArenaFighterPreview::RemoveLight() {
    if (hasLight)
        if (CActLightManager* lights = GetLightManager()) lights->RemoveOneshotLight(lightId);
    hasLight = false;
    lightId = 0;
}

void ArenaFighterPreview::AddLight(const float position[4]) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr) return;
    SOneshotPLightDesc desc{};
    desc.point.light.kind = 1;
    std::memcpy(desc.point.light.colour, &kPreviewLightColour, 4);
    desc.point.light.radius = kPreviewLightRadius;
    desc.point.light.intensity = kPreviewLightIntensity;
    desc.point.light.position[0] = position[0];
    desc.point.light.position[1] = position[1];
    desc.point.light.position[2] = position[2] + kPreviewLightAhead;
    desc.point.enabled = 1;
    desc.point.mask = 1;
    desc.point.animId = -1;
    const int32_t id = lights->AddPointLight(desc);
    hasLight = id >= 0;
    lightId = hasLight ? id : 0;
}

void ArenaFighterPreview::Spawn(int32_t row, bool second, bool facing) {
    const int32_t taken = testSlotB ? fighterB : (second ? fighterB : fighterA);
    if (taken >= 0) return;
    (second ? rowB : rowA) = row;
    if (!second) {
        // A new figure A: its idle is looked up afresh and given to it even where it is the last figure's.
        idleSetA = -1;
        idleLookupRow = INT32_MIN;
    }
    const FighterSpawnRecord r = BuildArenaPreviewRecord(table, row, second, facing);
    fov = kPreviewFov;
    nearPlane = -r.position[2] - 3.0f;
    farPlane = 3.0f - r.position[2];
    const int32_t slot = RequestFighter(r);
    if (second) {
        fighterB = slot;
        headingB = r.heading;
        yB = r.position[1];
    } else {
        fighterA = slot;
        headingA = r.heading;
        yA = r.position[1];
        RemoveLight();
        AddLight(r.position);
        fadeFrames = 0;
    }
}

bool ArenaFighterPreview::MotionsIdle() {
    const MotionManager* motions = MotionManager::Get();
    return motions == nullptr || motions->IsIdle();
}

int32_t ArenaFighterPreview::FindMotionSet(uint32_t column, int32_t row) const {
    if (table == nullptr) return INT32_MAX;
    uint32_t c = column, r = 0;
    ChooseMotionColumn(column, row, &c, &r);
    const MotionManager* motions = MotionManager::Get();
    const CFileMotionSet* sets = motions != nullptr ? motions->GetActionSetFile() : nullptr;
    const char* name = table->GetCell(c, r);
    return sets != nullptr && name != nullptr ? sets->FindSet(name) : -1;
}

int32_t ArenaFighterPreview::Update(bool pair, uint32_t held, uint32_t pressed, int32_t row) {
    Fighter* a = fighterA >= 0 ? GetFighterBySlot(fighterA) : nullptr;
    Fighter* b = pair && fighterB >= 0 ? GetFighterBySlot(fighterB) : nullptr;
    for (Fighter* f : {a, b})
        if (f != nullptr && f->m_motion != nullptr) f->m_motion->SetGroundCollision(true);
    if (!MotionsIdle()) return spinSpeed;
    const int32_t shownRow = row >= 0 ? row : rowA;
    Motion::HumanMotion* motionA = a != nullptr ? a->m_motion : nullptr;
    if (!pair && motionA != nullptr) {
        if (shownRow != idleLookupRow || idleLookupSet == -1) {
            idleLookupSet = FindMotionSet(kPreviewIdleColumn, shownRow);
            idleLookupRow = shownRow;
        }
        const int32_t idle = idleLookupSet;
        if (idle >= 0 && idle != INT32_MAX && idle != idleSetA) {
            idleSetA = idle;
            motionA->SetActionSet(idle);
        }
        motionA->SetPositionMode(kPreviewPositionMode);
    }
    // A turn goes to the figure's motion; the heading keeps the sum for the draw's pair offsets.
    auto turn = [](Fighter* f, uint16_t& heading, int32_t delta) {
        heading = uint16_t(heading + delta);
        if (f != nullptr && f->m_motion != nullptr) f->m_motion->Turn(delta);
    };
    auto steer = [&](Fighter* f, uint16_t& heading) {
        if ((held & kPreviewHeldLeft) != 0) {
            turn(f, heading, -spinStep);
            spinSign = 0;
            spinSpeed = spinStep;
        } else if ((held & kPreviewHeldRight) != 0) {
            turn(f, heading, spinStep);
            spinSign = 1;
            spinSpeed = spinStep;
        }
    };
    steer(a, headingA);
    if (!pair && motionA != nullptr) {
        const uint32_t column = (pressed & kPreviewPressedUp) != 0     ? kPreviewUpColumn
                                : (pressed & kPreviewPressedDown) != 0 ? kPreviewDownColumn
                                                                       : 0;
        if (column != 0) {
            const int32_t set = FindMotionSet(column, shownRow);
            if (set >= 0 && set != INT32_MAX && motionA->actionSet != set) motionA->SetActionSet(set);
        }
    }
    const int32_t spin = spinSign != 0 ? spinSpeed : -spinSpeed;
    turn(a, headingA, spin);
    if (pair) {
        steer(b, headingB);
        turn(b, headingB, spin);
    }
    spinSpeed = spinSpeed - kPreviewSpinSlowdown > kPreviewMinSpin ? spinSpeed - kPreviewSpinSlowdown : kPreviewMinSpin;
    return spinSpeed;
}

void ArenaFighterPreview::ChooseMotionColumn(uint32_t column, int32_t fighter, uint32_t* outColumn, uint32_t* outRow) const {
    *outColumn = column;
    *outRow = uint32_t(fighter);
    if (CountArenaWinsVs(fighter) + CountArenaLossesVs(fighter) == 0) *outRow = kTougijyoPlaceholderRow;
    else if (IsArenaVeteranFighter(fighter)) *outColumn = column + 3;
}

void ArenaFighterPreview::Draw(bool pair) {
    Fighter* a = fighterA >= 0 ? GetFighterBySlot(fighterA) : nullptr;
    if (!MotionsIdle() || a == nullptr || a->IsHuman() == 0) return;
    ++fadeFrames;
    const int32_t previous = CRenderTarget::Select(kPreviewTarget);
    // The figure is lit by the character lights of light set 1 while it is filmed; the drawing slot's own
    // set and light state come back afterwards.
    CActLightManager* lights = GetLightManager();
    const uint32_t slot = vqd::gs_worker_slot();
    const bool lit = lights != nullptr && slot < kLightSlots;
    int32_t savedSet = 0, savedMode = 0;
    if (lit) {
        lights->PushLightState();
        savedSet = lights->lightSet[slot];
        lights->SetLightSet(kPreviewLightSet);
        savedMode = lights->SetLightStateMode(kPreviewLightMode);
        lights->BindCharaDirLight();
        const float at[3] = {0.0f, yA, kPreviewZ};
        lights->BindCharaLightsAt(at);
    }
    // The private telephoto camera: from the origin down -z, rolled so that the figure stands along the
    // target's long side.
    static constexpr float kEye[3] = {0.0f, 0.0f, 0.0f}, kLook[3] = {0.0f, 0.0f, -1.0f}, kUp[3] = {1.0f, 0.0f, 0.0f};
    vqd::gs_set_view_look_at(kEye, kLook, kUp);
    const float height = CRenderTarget::GetHeight(kPreviewTarget);
    const float aspect = height > 0.0f ? CRenderTarget::GetWidth(kPreviewTarget) / height : 1.0f;
    vqd::gs_set_perspective(fov, nearPlane, farPlane, aspect);
    // The figure stands at its height-based y in front of the camera; a pair side by side.
    Fighter* b = pair && fighterB >= 0 ? GetFighterBySlot(fighterB) : nullptr;
    const struct {
        Fighter* f;
        uint16_t heading;
        float y;
    } figures[2] = {{a, headingA, yA}, {b, headingB, yB}};
    // A fighter not yet fought (or locked) shows in the hidden-fighter look: its materials take the
    // hidden value for as long as it is so; the figure is display-only, so nothing else sets this.
    const int32_t state = GetArenaFighterState(rowA, pair);
    const bool hidden = state == 2 || state == 3;
    // The scene's words for this draw: the preview's lighting terms, and in the hidden-fighter look its
    // material word and the hidden material id on every mesh of the figure and of what it holds.
    PreviewRenderState& scene = GetPreviewRenderState();
    const PreviewRenderState savedScene = scene;
    std::copy(std::begin(kPreviewLighting), std::end(kPreviewLighting), scene.lighting);
    scene.materialWord = hidden ? PreviewRenderState::kMaterialHidden : PreviewRenderState::kMaterialNormal;
    PreviewMeshMaterials meshes;
    for (const auto& fig : figures) {
        if (fig.f == nullptr) continue;
        CHumanDraw* look = fig.f->GetDraw();
        if (hidden) {
            look->m_flags |= CHumanDraw::kFlagMaterialOverride;
            look->m_materialOverride[0] = kPreviewHiddenMaterial;
        } else {
            look->m_flags &= ~CHumanDraw::kFlagMaterialOverride;
            look->m_materialOverride[0] = 1.0f;
        }
        EntityVec4 at{0.0f, fig.y, kPreviewZ, 1.0f};
        if (pair) {
            const float angle = float(fig.heading) * (6.28318530718f / 65536.0f);
            at.x += std::sin(angle) * kPreviewPairOffset;
            at.z += std::cos(angle) * kPreviewPairOffset;
        }
        fig.f->SetPosition(at);
        if (hidden) GiveHiddenMaterial(fig.f, meshes);
    }
    // The figures are filmed with the human draw's opaque and sorted passes, the objects in their hands
    // with their render records' opaque and sorted routines.
    for (const auto& fig : figures) {
        if (fig.f == nullptr) continue;
        CHumanDraw* look = fig.f->GetDraw();
        if (g_HumanDrawPasses.drawOpaque != nullptr) g_HumanDrawPasses.drawOpaque(look, 1.0f);
        if (g_HumanDrawPasses.drawSort != nullptr) g_HumanDrawPasses.drawSort(look, 1.0f);
        ForEachHeldObject(fig.f, [](reactive_object* held) {
            if (geomRigidMesh* g = held->RenderRecord()) {
                g->DrawOpaque10();
                g->DrawSorted12();
            }
        });
    }
    meshes.Restore();
    scene = savedScene;
    if (lit) {
        lights->UnbindCharaLights();
        lights->SetLightStateMode(savedMode);
        lights->SetLightSet(savedSet);
        lights->PopLightState();
    }
    CRenderTarget::Select(previous);
    DrawComposite(state);
}

void ArenaFighterPreview::DrawComposite(int32_t state) {
    CSprite quad;
    quad.Reset();
    quad.SetRenderTexture(kPreviewTarget);
    quad.SetUvMode(0);
    quad.SetPosition(180.0f, 100.0f, 0x9000);
    quad.SetSize(235.0f, 492.0f);
    quad.SetUv(0.0f, 0.0f, 1.0f, 1.0f);
    const int32_t alpha = fadeFrames * 32 > 255 ? 255 : fadeFrames * 32;
    // The quad's material: the fought look for a fighter fought but never beaten, the default otherwise; the
    // 2-D batch carries it as the quad's colour.
    compositeParam = int32_t(state == 1 ? PreviewRenderState::kMaterialFought : PreviewRenderState::kMaterialNormal);
    const uint32_t rgb = compositeParam == int32_t(PreviewRenderState::kMaterialFought) ? kPreviewFoughtCompositeRgb : kPreviewCompositeRgb;
    quad.SetColor(uint32_t(alpha) << 24 | rgb);
    quad.Draw();
}
