/*
 * Places and plays one-shot particles around a fixed standing point, keeps one shared hint text in
 * step with its layout box, and packs outfit choices into a 64-bit word. A particle's transform is
 * built on the thread's matrix stack just before the manager is asked to play it by id. The hint
 * functions are static and work on one static layout pointer and text buffer, which the newest box
 * object takes over. The dress functions read and write the hostess record directly, so a change
 * is there for the next reader at once.
 */
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"

#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_data.h"
#include "src/ptc/ptc_manager.h"
#include "src/wanderer/random15.h"

namespace {

enum CabEffTurn : uint8_t { kCabEffNone, kCabEffVertical, kCabEffX };

struct CabEffPlacement {
    uint32_t id;
    float height;
    float x, y, z;
    CabEffTurn turn;
};

constexpr CabEffPlacement kCabEffPlacements[kCabaikuEffectTypes] = {
    {112390001, 0.99f, 0, 0, 0, kCabEffVertical},          {112390002, 1.65f, 0, 0, 0, kCabEffVertical},
    {112390003, 1.65f, 0, 0, 0, kCabEffVertical},          {112390004, 1.65f, -0.02f, 0.097f, 0.1f, kCabEffX},
    {112390004, 1.65f, -0.025f, 0.082f, 0.09f, kCabEffX},  {112390005, 1.65f, -0.04f, 0.04f, 0.1f, kCabEffVertical},
    {112390004, 1.65f, 0.01f, 0.015f, 0.095f, kCabEffX},   {112390006, 1.65f, 0, 0.2f, 0, kCabEffNone},
    {112390006, 1.65f, 0, 0.2f, 0, kCabEffNone},           {112390007, 1.65f, 0, 0.065f, 0.065f, kCabEffX},
    {112390011, 1.65f, 0.1f, 0, -0.02f, kCabEffX},         {112390012, 1.65f, 0.07f, -0.04f, 0, kCabEffVertical},
    {112390023, 1.65f, 0.07f, -0.04f, 0, kCabEffNone},     {112390013, 1.65f, 0, -0.13f, 0.05f, kCabEffX},
    {112390014, 1.65f, 0.15f, -0.16f, 0.12f, kCabEffVertical}, {112390024, 0.825f, 0, 0.19f, 0.18f, kCabEffX},
    {112390012, 0.825f, 0.01f, 0.25f, 0.23f, kCabEffVertical}, {112390012, 0.825f, 0.14f, 0.34f, 0.15f, kCabEffVertical},
    {112390008, 0.99f, 0, 0, 0, kCabEffNone},              {112390009, 0.99f, 0, 0, 0, kCabEffNone},
};
// The second particle of types 3, 4 and 5.
constexpr CabEffPlacement kCabEffPairs[3] = {{112390004, 1.65f, 0.035f, 0.097f, 0.1f, kCabEffX},
                                             {112390004, 1.65f, 0.04f, 0.082f, 0.09f, kCabEffX},
                                             {112390005, 1.65f, 0.07f, 0.04f, 0.1f, kCabEffVertical}};
constexpr float kCabEffStandZ = -25.0f;

// Translation comes before rotation, so the particle spins about its own position and not about
// the world origin. Type 3, for example, lands at x -0.02, y 1.65 + 0.097 = 1.747, z -25 + 0.1 =
// -24.9.
void CabEffPlace(vqd::cmm_matrix_stack* stack, const CabEffPlacement& p, float dy, int32_t angle, float* out) {
    stack->load_identity();
    stack->translate(p.x, p.height + p.y + dy, kCabEffStandZ + p.z);
    if (p.turn == kCabEffVertical) stack->rotate_y16(angle);
    if (p.turn == kCabEffX) stack->rotate_x16(angle);
    std::memcpy(out, stack->top, sizeof(float) * 16);
}

// The masks of each group, option 0 first (bit numbers).
struct CabDressGroup {
    // Entries past count are zero, which is also a valid bit number, so loops must stop at count.
    uint8_t count;
    uint8_t bits[9];
};
constexpr CabDressGroup kCabDressGroups[kCabaikuDressGroups] = {
    {5, {30, 55, 56, 54, 53}}, {2, {51, 52}}, {9, {32, 33, 34, 35, 36, 37, 38, 39, 40}}, {6, {41, 42, 43, 44, 45, 46}},
    {3, {60, 61, 62}},         {3, {63, 18, 19}}, {3, {57, 58, 59}}, {4, {47, 48, 49, 50}}};

// A null record reads as no bits set. The copy avoids a 64-bit load from a byte offset that may
// not be aligned.
uint64_t CabDressBits(const uint8_t* record) {
    uint64_t bits = 0;
    if (record != nullptr) std::memcpy(&bits, record + cabaiku_data::kDressBitsAt, 8);
    return bits;
}

}  // namespace

// ---- sparkles

CCabaikuEditEffect::~CCabaikuEditEffect() { KillParticles(); }

void CCabaikuEditEffect::KillParticles() {
    CActionPtcMan* ptc = GetPtcManager();
    for (PtcLink* link : {&m_particleA, &m_particleB}) {
        // The kill needs the pointer that the reset drops, so it goes first. The links are cleared
        // even when there is no manager.
        if (ptc != nullptr && *link) ptc->Kill(link->get());
        link->reset(nullptr);
    }
}

void CCabaikuEditEffect::Play(int32_t type, int32_t variant) {
    if (variant != -1) m_variant = variant;
    CActionPtcMan* ptc = GetPtcManager();
    if (ptc == nullptr) return;
    // Runs before the range check, so a type outside the table simply stops what is playing and
    // leaves m_lastType as it was.
    KillParticles();
    if (type < 0 || type >= kCabaikuEffectTypes) return;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr) return;
    const CabEffPlacement& p = kCabEffPlacements[type];
    m_lastType = type;
    // Only type 10 shifts with the variant: its height of 1.65 becomes 1.638 for variant 1 and
    // 1.662 for variant 2.
    const float dy = type == 10 ? (m_variant == 1 ? -0.012f : (m_variant == 2 ? 0.012f : 0.0f)) : 0.0f;
    const int32_t angle = p.turn != kCabEffNone ? Random15() : 0;
    CabEffPlace(stack, p, dy, angle, m_lastPlacement);
    m_particleA.reset(ptc->Play(p.id));
    if (type >= 3 && type <= 5) {
        const CabEffPlacement& pair = kCabEffPairs[type - 3];
        // Draws its own angle, offset by a quarter turn, so the two particles of a pair don't
        // share one orientation. The pair table starts at type 3, so type 4 reads entry 1.
        CabEffPlace(stack, pair, 0.0f, Random15() + 0x4000, m_lastPlacement);
        m_particleB.reset(ptc->Play(pair.id));
    }
}

// ---- hint box

CCabaikuInfo::CCabaikuInfo(CCSEObjAll* layout) : m_layout(layout) {
    s_layout = layout;
    s_text[0] = '\0';
}

CCabaikuInfo::~CCabaikuInfo() {
    // If a newer box has already taken over the shared layout, destroying the older one must not
    // clear it.
    if (s_layout == m_layout) {
        s_layout = nullptr;
        s_text[0] = '\0';
    }
}

void CCabaikuInfo::ShowInfo(const char* text) {
    size_t n = text != nullptr ? std::strlen(text) : 0;
    if (n > kTextBytes - 1) {
        // With three-byte characters, byte 127 is the middle of the 43rd one, so the cut moves
        // back to 126 and keeps 42 whole characters.
        n = kTextBytes - 1;
        // Never leave half a UTF-8 character at the cut.
        while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    }
    if (n > 0) std::memcpy(s_text, text, n);
    s_text[n] = '\0';
    CSEObj* box = s_layout != nullptr && s_layout->IsBuilt() ? s_layout->GetObj(50) : nullptr;
    if (box != nullptr) box->Restart(0);
}

void CCabaikuInfo::CloseInfo() {
    CSEObj* box = s_layout != nullptr && s_layout->IsBuilt() ? s_layout->GetObj(50) : nullptr;
    // The text goes with the box once its closing animation has ended (the draw sees it stop); without a box
    // to close there is nothing to wait for.
    if (box == nullptr) {
        s_text[0] = '\0';
        return;
    }
    // Repeated calls leave a closing animation running instead of starting it over.
    if (box->m_animId != 2) box->SetAnim(2, 0x10);
}

bool CCabaikuInfo::IsInfoClosing() {
    CSEObj* box = s_layout != nullptr && s_layout->IsBuilt() ? s_layout->GetObj(50) : nullptr;
    return box != nullptr && box->m_animId == 2;
}

void CCabaikuInfo::Draw() {
    if (s_layout == nullptr || !s_layout->IsBuilt()) return;
    CSEObj* box = s_layout->GetObj(50);
    if (box == nullptr) return;
    // The text lives only as long as the box plays. IsInfoShown therefore stays true after the
    // animation ends until a draw has run.
    if (!box->IsPlaying()) s_text[0] = '\0';
    if (s_text[0] == '\0' || g_pFont == nullptr) return;
    box->SetupFontFromNode(50u << 16 | 4u, 0);
    g_pFont->m_z = 16384.0f;
    // Passing the text as an argument keeps a percent sign in it from being read as a format.
    g_pFont->Printf("%s", s_text);
}

// ---- dress bits

uint64_t CabaikuDressGroupMask(int32_t group) {
    if (group < 0 || group >= kCabaikuDressGroups) return 0;
    uint64_t mask = 0;
    // The one must be 64 bits wide, since most groups use bits above 31. Group 1 gives bits 51 and
    // 52, or 0x18000000000000.
    for (uint8_t i = 0; i < kCabDressGroups[group].count; ++i) mask |= uint64_t(1) << kCabDressGroups[group].bits[i];
    return mask;
}

int32_t GetCabaikuDressOption(int32_t group, const uint8_t* record) {
    if (group < 0 || group >= kCabaikuDressGroups) return -1;
    const uint64_t bits = CabDressBits(record != nullptr ? record : cabaiku_data::Hostess());
    // Option order decides when several bits are set, not bit order: in group 0, bits 54 and 55
    // together give option 1, because 55 is listed before 54.
    for (uint8_t i = 0; i < kCabDressGroups[group].count; ++i)
        if ((bits & (uint64_t(1) << kCabDressGroups[group].bits[i])) != 0) return i;
    return -1;
}

void SetCabaikuDressOption(int32_t group, int32_t option) {
    uint8_t* record = cabaiku_data::Hostess();
    if (record == nullptr || group < 0 || group >= kCabaikuDressGroups) return;
    // Clearing the whole group first keeps its options exclusive and leaves the other groups' bits
    // alone. An option outside the group then just leaves it empty.
    uint64_t bits = CabDressBits(record) & ~CabaikuDressGroupMask(group);
    if (option >= 0 && option < kCabDressGroups[group].count) bits |= uint64_t(1) << kCabDressGroups[group].bits[option];
    std::memcpy(record + cabaiku_data::kDressBitsAt, &bits, 8);
}
