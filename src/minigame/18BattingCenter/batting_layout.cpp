// The course target layouts: which targets each of the four courses puts on the board and where.
#include <memory>
#include <new>

#include "engine/gs/target_packets.h"
#include "src/minigame/18BattingCenter/batting_field.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_resource.h"

namespace {

// Corners in the order (x0, y0, x1, y1). The values pass through unsorted, so the order written in
// a table is the order the target receives.
struct LayoutRect {
    float x0, y0, x1, y1;
};

// Main targets of the three panel courses: one or two rectangles (board coordinates), and a priority.
struct LayoutPanel {
    // With a rectCount of 1 the second rectangle is left zero-filled by the initialiser. It is
    // never read, because BuildLayout copies just the first rectCount entries.
    LayoutRect rects[2];
    int32_t rectCount;
    int32_t priority;
};

// Outer x of the board for the Easy and Hard tables. The Normal table has its own literal, a hair
// smaller, so changing one does not move the other.
constexpr float kLayoutEdge = 6.9615f;
constexpr float kNormalEdge = 6.9614997f;

// Three columns over one band of y. Neighbours share a strip 0.15 wide: the left panel ends at
// -2.2205 and the middle one begins at -2.3705. A change to one edge needs the matching change
// next door to keep that strip.
const LayoutPanel kEasyPanels[] = {
    {{{-kLayoutEdge, 0.07849996f, -2.2205f, 2.0214999f}}, 1, 2},
    {{{-2.3705f, 0.07849996f, 2.3705f, 2.0214999f}}, 1, 2},
    {{{2.2205f, 0.07849996f, kLayoutEdge, 2.0214999f}}, 1, 2},
};

// The four corner panels are L-shaped, each built from two overlapping rectangles, and the fifth
// fills the gap in the middle. The corners meet around x = 0, where one ends at 0.075 and the
// other begins at -0.075.
const LayoutPanel kNormalPanels[] = {
    {{{-kNormalEdge, 0.114999965f, -2.2205f, 0.996f}, {-kNormalEdge, 0.846f, 0.075f, 2.0579998f}}, 2, 2},
    {{{2.2205f, 0.114999965f, kNormalEdge, 0.996f}, {-0.075f, 0.846f, kNormalEdge, 2.0579998f}}, 2, 2},
    {{{-kNormalEdge, -1.6780001f, 0.075f, -0.46600002f}, {-kNormalEdge, -0.616f, -2.2205f, 0.265f}}, 2, 2},
    {{{-0.075f, -1.6780001f, kNormalEdge, -0.46600002f}, {2.2205f, -0.616f, kNormalEdge, 0.265f}}, 2, 2},
    {{{-2.3705f, -0.616f, 2.3705f, 0.996f}}, 1, 2},
};

// Nine panels, row by row from the top, so the index gives the cell: row = index / 3, column =
// index % 3. The centre one is smaller and has priority 1 instead of 2; its edges are drawn in by
// 0.075, so it overlaps its neighbours by 0.075 rather than 0.15.
const LayoutPanel kHardPanels[] = {
    {{{-kLayoutEdge, 0.45600003f, -2.2205f, 1.6680001f}}, 1, 2},
    {{{-2.3705f, 0.45600003f, 2.3705f, 1.6680001f}}, 1, 2},
    {{{2.2205f, 0.45600003f, kLayoutEdge, 1.6680001f}}, 1, 2},
    {{{-kLayoutEdge, -0.606f, -2.2205f, 0.606f}}, 1, 2},
    {{{-2.2955f, -0.531f, 2.2955f, 0.531f}}, 1, 1},
    {{{2.2205f, -0.606f, kLayoutEdge, 0.606f}}, 1, 2},
    {{{-kLayoutEdge, -1.6680001f, -2.2205f, -0.45600003f}}, 1, 2},
    {{{-2.3705f, -1.6680001f, 2.3705f, -0.45600003f}}, 1, 2},
    {{{2.2205f, -1.6680001f, kLayoutEdge, -0.45600003f}}, 1, 2},
};

// Bonus boards: class (0 Easy board, 1 left, 2 right), model, rectangle in the board's own frame, pivot.
struct LayoutBonus {
    // Picks the class in BuildLayout; a value other than 0 or 1 gives the right-hand one.
    int32_t side;
    int32_t model;
    LayoutRect rect;
    MGBattingVec pivot;
};

// A 0.55 square centred on (0, 1.7) and shared by all the side boards, whose positions therefore
// differ by pivot alone. The Easy board is larger but centred on the same point.
constexpr LayoutRect kSideBonusRect{-0.275f, 1.425f, 0.275f, 1.975f};

const LayoutBonus kEasyBonus[] = {{0, 11, {-0.341667f, 1.358333f, 0.341667f, 2.041667f}, {0.0f, 1.9465f, 0.2f, 1}}};
const LayoutBonus kNormalBonus[] = {{1, 9, kSideBonusRect, {-6.0f, 0.19f, 0.2f, 1}},
                                    {2, 9, kSideBonusRect, {6.0f, 0.19f, 0.2f, 1}}};
const LayoutBonus kHardBonus[] = {{1, 9, kSideBonusRect, {-6.0f, 1.062f, 0.18f, 1}},
                                  {1, 9, kSideBonusRect, {-6.0f, -1.062f, 0.18f, 1}},
                                  {2, 9, kSideBonusRect, {6.0f, 1.062f, 0.18f, 1}},
                                  {2, 9, kSideBonusRect, {6.0f, -1.062f, 0.18f, 1}}};
const LayoutBonus kUltraBonus[] = {{1, 9, kSideBonusRect, {-6.0f, -0.11f, 0.18f, 1}},
                                   {1, 9, kSideBonusRect, {-6.0f, 0.95f, 0.18f, 1}},
                                   {1, 9, kSideBonusRect, {-6.0f, 2.01f, 0.18f, 1}},
                                   {2, 9, kSideBonusRect, {6.0f, -0.11f, 0.18f, 1}},
                                   {2, 9, kSideBonusRect, {6.0f, 0.95f, 0.18f, 1}},
                                   {2, 9, kSideBonusRect, {6.0f, 2.01f, 0.18f, 1}}};

// Taking the array by reference makes the compiler reject a destination that is not exactly four
// floats.
void LayoutSetRect(float (&out)[4], const LayoutRect& r) {
    out[0] = r.x0;
    out[1] = r.y0;
    out[2] = r.x1;
    out[3] = r.y1;
}

// Common start for panels and card cells. Slot equals number here, which gives each panel its own
// display slot; the card cells overwrite both the slot and the movie rectangle afterwards.
MGBattingTargetDesc LayoutMainDesc(int32_t number, float depth, const MGBattingMatrix& placement) {
    MGBattingTargetDesc desc;
    desc.number = number;
    desc.depth = depth;
    desc.slot = number;
    desc.matrix = placement;
    desc.movieRect[2] = desc.movieRect[3] = 1.0f;
    return desc;
}

template <typename T>
std::unique_ptr<MGBattingTarget> LayoutMake() {
    // Without memory this yields null instead of throwing, and PlaceTarget drops a null target.
    return std::unique_ptr<MGBattingTarget>(new (std::nothrow) T);
}

}  // namespace

// Takes ownership: a target that fails Init is destroyed when this returns. Init has to come
// before MarkerNumber is read and before the target joins the list.
void MGBattingField::PlaceTarget(std::unique_ptr<MGBattingTarget> target, const MGBattingTargetDesc& desc) {
    // A target whose marker or model is missing is left out; the layout goes on without it.
    if (target == nullptr || !target->Init(desc)) return;
    if (auto* marked = dynamic_cast<MGBattingTargetMarked*>(target.get()); marked != nullptr) {
        const int32_t n = marked->MarkerNumber();
        if (desc.slot >= 0 && desc.slot < kBattingDisplaySlots && g_Batting.resource != nullptr)
            slotTextures[desc.slot] = g_Batting.resource->markerTextures[n];
    }
    // Must stay last, since the move empties `target` while `marked` still points at the same
    // object.
    targets.push_back(std::move(target));
}

// Returns 0 for an unknown course or when the card texture cannot be made, and 1 otherwise.
// Targets are appended to the list, which is not cleared here. The course number is stored before
// it is checked, so a refused one is remembered too.
int32_t MGBattingField::BuildLayout(int32_t layout, const float (*matrix)[4]) {
    lastLayout = layout;
    if (layout < 0 || layout >= kBattingLayoutCount) return 0;
    if (layout == 3) {
        // Made before anything is placed, so a failure leaves the target list and the placement as
        // they were.
        const int32_t texture = vqd::gs_create_render_texture(512, 512, nullptr, 0, 1, "batting_card");
        if (texture < 0) return 0;
        overlayTexture = slotTextures[0] = texture;
        flags &= ~(kBattingFieldNoOverlay | kBattingFieldMoviesOn);
    }
    // A null matrix keeps the placement the field already has.
    if (matrix != nullptr)
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) placement.m[r][c] = matrix[r][c];
    boardModel = g_Batting.resource != nullptr ? g_Batting.resource->boardModels[layout] : nullptr;
    boardTextures = g_Batting.resource != nullptr ? g_Batting.resource->BoardTextures(layout) : nullptr;

    const LayoutPanel* panels = nullptr;
    int32_t panelCount = 0;
    float depth = 0.4f;
    // Stays null for course 3, which is harmless because panelCount stays 0 and the panel loop
    // never calls it.
    std::unique_ptr<MGBattingTarget> (*makePanel)() = nullptr;
    const LayoutBonus* bonus = nullptr;
    int32_t bonusCount = 0;
    switch (layout) {
        case 0:
            panels = kEasyPanels, panelCount = 3, makePanel = LayoutMake<MGBattingTargetHomerun01>;
            bonus = kEasyBonus, bonusCount = 1;
            break;
        case 1:
            panels = kNormalPanels, panelCount = 5, makePanel = LayoutMake<MGBattingTargetHomerun02>;
            bonus = kNormalBonus, bonusCount = 2;
            break;
        case 2:
            panels = kHardPanels, panelCount = 9, depth = 0.38f, makePanel = LayoutMake<MGBattingTargetBingo>;
            bonus = kHardBonus, bonusCount = 4;
            break;
        default:
            bonus = kUltraBonus, bonusCount = 6;
            break;
    }
    for (int32_t i = 0; i < panelCount; ++i) {
        MGBattingTargetDesc desc = LayoutMainDesc(i, depth, placement);
        desc.rectCount = panels[i].rectCount;
        desc.priority = panels[i].priority;
        for (int32_t r = 0; r < panels[i].rectCount; ++r) LayoutSetRect(desc.rects[r], panels[i].rects[r]);
        PlaceTarget(makePanel(), desc);
    }
    if (layout == 3) {
        // The card: 5 x 5 cells of 2.754 x 1.06 overlapping their neighbours by 0.15, all shown in slot 0.
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = 0; j < 5; ++j) {
                // Row i counts from the top and j from the left. For i = 1, j = 2 the number is 7,
                // x = 5.508 - 6.885 = -1.377 and y = 3.18 - 1.7 = 1.48, so the grown rectangle
                // runs from (-1.452, 1.405) to (1.452, 2.615).
                MGBattingTargetDesc desc = LayoutMainDesc(5 * i + j, 0.38f, placement);
                desc.slot = 0;
                const float x = 2.754f * static_cast<float>(j) - 6.885f, y = 1.06f * static_cast<float>(4 - i) - 1.7f;
                LayoutSetRect(desc.rects[0], {x - 0.075f, y - 0.075f, x + 2.754f + 0.075f, y + 1.06f + 0.075f});
                const float fi = static_cast<float>(i), fj = static_cast<float>(j);
                // Each cell shows its own fifth of the shared texture in both directions, without
                // the overlap: i = 1, j = 2 gives (0.4, 0.2, 0.6, 0.4).
                LayoutSetRect(desc.movieRect, {0.2f * fj, 0.2f * fi, 0.2f * (fj + 1.0f), 0.2f * (fi + 1.0f)});
                PlaceTarget(LayoutMake<MGBattingTargetPannel>(), desc);
            }
    }
    for (int32_t i = 0; i < bonusCount; ++i) {
        MGBattingTargetDesc desc;
        // All bonus boards of a course share this number; fields not set here keep the
        // descriptor's defaults.
        desc.number = -2;
        desc.matrix = placement;
        desc.model = bonus[i].model;
        desc.pivot = bonus[i].pivot;
        LayoutSetRect(desc.rects[0], bonus[i].rect);
        PlaceTarget(bonus[i].side == 0   ? LayoutMake<MGBattingTargetBonus>()
                    : bonus[i].side == 1 ? LayoutMake<MGBattingTargetBonusL>()
                                         : LayoutMake<MGBattingTargetBonusR>(),
                    desc);
    }
    // The billboard stands in world coordinates, whatever the course placement.
    MGBattingTargetDesc board;
    board.number = -3;
    board.depth = -29.4f;
    board.priority = 0;
    LayoutSetRect(board.rects[0], {3.0f, 13.7f, 18.95f, 9.9f});
    PlaceTarget(LayoutMake<MGBattingTargetBillboard>(), board);
    // Success means the course was accepted, not that every target was placed.
    return 1;
}
