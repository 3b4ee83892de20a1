// The HUD's layouts: their set-up as they load, the per-frame reset, and the drawings that place texts and
// badges at the layouts' nodes (the prompts, the round indicator, the seat plates, the menus, the rule page).
#include "src/minigame/17Mahjong/mj_hud.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "src/cse/sprite_window.h"
#include "src/action/action_manager.h"
#include "src/fighter/name_key.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/texture_handle.h"
#include "engine/input/input_keyboard.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/human_draw.h"
#include "src/light_manager/light_manager.h"
#include "src/render_target/render_target.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/msg/language_index.h"
#include "src/minigame/17Mahjong/mj_com.h"
#include "src/minigame/17Mahjong/mj_player.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/minigame/17Mahjong/mj_manual.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"
#include "src/util/number_text.h"

namespace {
constexpr uint16_t kHudDepthFront = 0xE000;
constexpr uint16_t kHudDepthPanel = 0xC000;
// The yes/no question's window: one line of size-24 text with its margins.
constexpr float kHudDialogHeight = 48.0f;
constexpr uint16_t kHudDepthBoard = 0xA000;
constexpr uint16_t kHudDepthBack = 0x9000;
constexpr int32_t kHudSlotBadgeObject = 25;
constexpr int32_t kHudSeatBadgeObject = 4;
constexpr int32_t kHudHandSlotObject = 14;
constexpr int32_t kHudKeptObject = 24;
constexpr float kHudRoundTextDepth = 53248.0f;
constexpr int32_t kHudEmptyPoints = -1000000;
// The layouts' own numbering of the nodes the HUD writes into.
constexpr uint32_t kHudBadgeNode = 1;
constexpr uint32_t kHudPromptTextNode = 17;
constexpr uint32_t kHudPromptAltNode = 18;
constexpr int32_t kHudConfirmObject = 18;
constexpr int32_t kHudCancelObject = 19;
// The input context of the mahjong table: while it is in use its own bindings give the prompts' buttons.
constexpr int32_t kHudMahjongInputContext = 19;
constexpr uint32_t kHudPlateNameNode = 0x101;
constexpr uint32_t kHudPlateWindNode = 0x102;
constexpr uint32_t kHudPlatePointsNode = 0x103;
constexpr uint32_t kHudRuleLabelNode = 0x101;  // + row
constexpr uint32_t kHudRuleOnNode = 0x111;     // + row
constexpr uint32_t kHudRuleOffNode = 0x121;    // + row
constexpr uint32_t kHudQuitNode = 0x10E;
constexpr const char* kHudRoundNames[16] = {"東一局", "東二局", "東三局", "東四局", "南一局", "南二局", "南三局", "南四局",
                                            "西一局", "西二局", "西三局", "西四局", "北一局", "北二局", "北三局", "北四局"};
constexpr const char* kHudRuleLabels[4] = {"喰いタン", "裏ドラ", "カンドラ", "カン裏ドラ"};
constexpr const char* kHudYesText = "はい";
constexpr const char* kHudNoText = "いいえ";
constexpr const char* kHudQuitText = "<Action:Button_Circle@Mahjong>やめる";
// Where the quit text sits in the string table's mahjong unit list.
constexpr int32_t kHudQuitUnitEntry = 7;
// The string table's text, or the built-in one while the table has none.
const char* HudTableText(const char* bound, const char* builtin) {
    return BoundOrBuiltIn(bound, builtin);
}

uint16_t HudMainDepth(int32_t i) {
    if (i <= 4) return kHudDepthFront;
    if (i <= 6) return kHudDepthBack;
    if (i == 7) return kHudDepthPanel;
    if (i <= 16) return kHudDepthFront;
    if (i == 17) return kHudDepthPanel;
    if (i <= 20) return kHudDepthBack;
    if (i <= 23) return kHudDepthPanel;
    if (i == 24) return kHudDepthBoard;
    return kHudDepthPanel;
}

// Prints a text at a node of an object: the node sets the font's place, size and colour.
void HudPrintAt(CSEObj* o, uint32_t node, float depth, const char* text) {
    if (o == nullptr || g_pFont == nullptr || text == nullptr) return;
    g_pFont->m_z = depth;
    o->SetupFontFromNode(node, 0);
    g_pFont->DrawText(text);
}

// A node's evaluated centre (false when the object has no such node).
bool HudNodeCentre(CSEObj* o, uint32_t node, float& x, float& y) {
    if (o == nullptr) return false;
    float at[2] = {-1.0e9f, -1.0e9f};
    o->AttachNodePosition(node, at, 1);
    o->Evaluate();
    if (at[0] == -1.0e9f) return false;
    x = at[0];
    y = at[1];
    return true;
}

void HudPlace(CSEObj* o, float x, float y, uint16_t depth) {
    if (o == nullptr) return;
    o->SetPosition(x, y);
    o->m_priority = depth;
    o->SetHidden(0);
}

// Tiles are drawn into a render texture between binding it (cleared, colour and depth) and giving the
// caller's target back, as a layout drawn into its texture does.
class HudTextureScope {
public:
    explicit HudTextureScope(const CRenderTexture* texture) {
        c_ = vqd::gs_current_render_context();
        if (c_ == nullptr || texture == nullptr || texture->m_colourId < 0) return;
        previous_ = c_->bound_target_key;
        vqd::gs_bind_render_target(texture->m_colourId, 0);
        vqd::gs_clear(7, 0);
        bound_ = true;
    }
    ~HudTextureScope() {
        if (!bound_) return;
        // A context that had bound nothing yet gets the display's target, as at the start of a frame.
        if (previous_ == ~uint64_t{0}) vqd::gs_bind_render_target(0, 0);
        else vqd::gs_bind_render_target(int32_t(uint32_t(previous_ >> 32)), int32_t(uint32_t(previous_)));
    }
    HudTextureScope(const HudTextureScope&) = delete;
    HudTextureScope& operator=(const HudTextureScope&) = delete;
    bool bound() const { return bound_; }

private:
    vqd::render_context* c_ = nullptr;
    uint64_t previous_ = 0;
    bool bound_ = false;
};
// A tile at full size at a pixel of a render texture.
void HudTileInto(const CRenderTexture* texture, int32_t tile, float x, float y, int32_t angle) {
    const float size[2] = {float(texture->m_width), float(texture->m_height)};
    MjDrawTileOnScreen(size, tile, x, y, false, angle, 1.0f);
}
// A render texture on the screen at half size: anchored at its top-left corner or at its centre.
void HudShowTexture(const CRenderTexture* texture, float x, float y, uint16_t depth, bool centred) {
    if (texture == nullptr || texture->m_colourId < 0) return;
    CSprite sprite;
    sprite.SetTextureHandle(texture->m_colourId);
    sprite.SetUvMode(centred ? kSpriteUvCentred : 0);
    sprite.SetSize(float(texture->m_width) * 0.5f, float(texture->m_height) * 0.5f);
    sprite.SetPosition(x, y, depth);
    sprite.Draw();
}
constexpr uint16_t kHudDepthStrip = 0xB000;
}  // namespace

namespace mng_mahjong {

CMj2D::~CMj2D() {
    for (CSEObj*& o : slotBadges) delete o, o = nullptr;
    for (CSEObj*& o : seatBadges) delete o, o = nullptr;
    for (CSEObj*& o : handSlots) delete o, o = nullptr;
    for (CCSEObjAll*& l : layouts) delete l, l = nullptr;
    for (CRenderTexture** t : {&doraTexture, &uraDoraTexture, &waitsTexture, &handTexture}) delete *t, *t = nullptr;
    for (CRenderTexture*& t : portraits) delete t, t = nullptr;
    for (CHumanDraw*& m : portraitModels) delete m, m = nullptr;
    delete cursor;
    cursor = nullptr;
}

void CMj2D::Refresh() {
    for (int32_t i = 0; i < kLayouts; ++i)
        if (layouts[i] == nullptr) layouts[i] = new CCSEObjAll(kLayoutNames[i], 0);
    struct Made {
        CRenderTexture** texture;
        float width, height;
        const char* name;
    };
    for (const Made& m : {Made{&doraTexture, 512, 128, "mj_dora"}, Made{&uraDoraTexture, 512, 128, "mj_uradora"},
                          Made{&waitsTexture, 512, 512, "mj_waits"}, Made{&handTexture, 2048, 128, "mj_hand"}})
        if (*m.texture == nullptr) *m.texture = new CRenderTexture(m.width, m.height, kTextureFormat, 0, 0, m.name);
    if (cursor == nullptr) cursor = new CSpriteCursor(1);
}

CSEObj* CMj2D::LayoutObject(int32_t layout, int32_t index) const {
    if (layout < 0 || layout >= kLayouts || layouts[layout] == nullptr || !layoutReady[layout]) return nullptr;
    return layouts[layout]->GetObj(index);
}
CSEObj* CMj2D::MainObject(int32_t index) const { return LayoutObject(0, index); }

bool CMj2D::IsReady() {
    if (setUp) return true;
    Refresh();
    for (int32_t i = 0; i < kLayouts; ++i) {
        if (layoutReady[i]) continue;
        if (layouts[i]->Setup(1) == 0) continue;
        layoutReady[i] = true;
        if (i == 0) {
            ResetFrame();
            if (CSEObj* kept = MainObject(kHudKeptObject)) kept->SetHidden(1);
        }
    }
    for (bool r : layoutReady)
        if (!r) return false;
    for (int32_t i = 0; i < kMainObjects; ++i)
        if (CSEObj* o = MainObject(i)) {
            o->m_priority = HudMainDepth(i);
            o->m_flags &= ~kCseRunPaused;
        }
    for (int32_t i = 0; i <= 6; ++i)
        if (CSEObj* o = LayoutObject(1, i)) {
            o->m_priority = kHudDepthBoard;
            o->m_flags &= ~kCseRunPaused;
        }
    // The draw panel (object 6) waits for a plain exhaustive draw's result screen.
    if (CSEObj* o = LayoutObject(1, 6)) o->SetHidden(1);
    for (int32_t i : {kHudKeptObject, kHudSlotBadgeObject, kHudSeatBadgeObject, kHudHandSlotObject})
        if (CSEObj* o = MainObject(i)) o->SetHidden(1);
    // The templates of the badges, hand slots and counts are posed by frame, never by time.
    for (int32_t i : {kHudSeatBadgeObject, kHudHandSlotObject, 16})
        if (CSEObj* o = MainObject(i)) o->m_flags |= kCseHeld;
    if (CSEObj* o = LayoutObject(2, 0)) o->m_flags |= kCseHeld;
    const int32_t slot = layouts[0]->GetSlot();
    for (int32_t k = 0; k < 4; ++k) {
        slotBadges[k] = new CSEObj(slot, kHudSlotBadgeObject, 0);
        slotBadges[k]->SetNodeTime(kHudBadgeNode, 0.0f);
        slotBadges[k]->m_priority = kHudDepthPanel;
        seatBadges[k] = new CSEObj(slot, kHudSeatBadgeObject, 0);
        seatBadges[k]->SetNodeTime(kHudBadgeNode, float(k));
        seatBadges[k]->m_priority = kHudDepthFront;
    }
    for (int32_t i = 0; i < kHandSlots; ++i) {
        handSlots[i] = new CSEObj(slot, kHudHandSlotObject, 0);
        handSlots[i]->SetPosition(357.0f + 37.153847f * float(i), 608.0f);
        handSlots[i]->m_priority = kHudDepthFront;
    }
    setUp = true;
    return true;
}

void CMj2D::ResetFrame() {
    for (int32_t i = 0; i < kMainObjects; ++i) {
        shown[i] = false;
        if (i == kHudKeptObject) continue;
        if (CSEObj* o = MainObject(i)) o->SetHidden(1);
    }
    for (CSEObj* o : slotBadges)
        if (o != nullptr) o->SetHidden(1);
    for (CSEObj* o : seatBadges)
        if (o != nullptr) o->SetHidden(1);
    for (CSEObj* o : handSlots)
        if (o != nullptr) o->SetHidden(1);
}

CSEObj* CMj2D::ShowObject(int32_t index) {
    CSEObj* o = MainObject(index);
    if (o == nullptr) return nullptr;
    o->SetHidden(0);
    shown[index] = true;
    return o;
}

void CMj2D::Draw2D() {
    ++draws2D;
    ResetFrame();
    DrawPrompts();
}

void CMj2D::DrawPrompts() {
    // A table set aside (its main task skipped) shows no prompts or plates.
    void* main = g_MjTable.tasks[kMjSlotMain];
    if (main != nullptr && (MjTaskHeader(main)->flags & kMjTaskSkipped) != 0) return;
    const uint32_t p = g_MjTable.promptFlags;
    const bool confirm = (p & 0x400) != 0, cancel = (p & 0x800) != 0;
    // The button-glyph set of the mahjong table draws its own buttons; elsewhere the interface's.
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    const bool mahjongGlyphs = keyboard != nullptr && keyboard->m_context == kHudMahjongInputContext;
    const char* const confirmText = mahjongGlyphs ? "<Action:Button_Cross,Mahjong>" : "<Action:Button_Cross,UI>";
    const char* const cancelText = mahjongGlyphs ? "<Action:Button_Circle,Mahjong>" : "<Action:Button_Circle,UI>";
    if (confirm) HudPrintAt(ShowObject(kHudConfirmObject), kHudPromptTextNode, kHudDepthFront, confirmText);
    if (cancel)
        HudPrintAt(ShowObject(confirm ? kHudCancelObject : kHudConfirmObject), confirm ? kHudPromptAltNode : kHudPromptTextNode,
                   kHudDepthFront, cancelText);
    const mng_mahjong::CMjManual* manual = g_MjVisit.manual;
    if (manual != nullptr && manual->state == CMjManual::kRanking) return;
    if ((p & 0x4) != 0 && (p & 0x8) == 0) {
        const int32_t base = (p & (0x1 | 0x2 | 0x10)) != 0 ? 10 : 0;
        for (int32_t k = 0; k < 4; ++k) ShowObject(base + k);
    }
    if ((p & 0x10) != 0) ShowObject(21);
    if ((p & 0x2) != 0) ShowObject(7);
    if ((p & 0x3E0) != 0) ShowObject(8);
}

void CMj2D::DrawRoundIndicator(int32_t round, int32_t a, int32_t b, int32_t c) {
    ++roundInfoDraws;
    CSEObj* o = ShowObject(15);
    if (o == nullptr) return;
    const int32_t r = ((round % 16) + 16) % 16;
    HudPrintAt(o, 0x101, kHudRoundTextDepth, HudTableText(MahjongRoundNameTexts[r], kHudRoundNames[r]));
    const int32_t values[3] = {a, b, c};
    constexpr uint32_t kNodes[3] = {0x104, 0x103, 0x102};
    for (int32_t i = 0; i < 3; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", values[i] % 100);
        HudPrintAt(o, kNodes[i], kHudRoundTextDepth, text);
    }
}

void CMj2D::DrawSeatPlate(int32_t points, int32_t seat) {
    const uint32_t p = g_MjTable.promptFlags;
    if (seat < 0 || seat > 3 || (p & 0x4) == 0 || (p & 0x8) != 0 || points == kHudEmptyPoints) return;
    const MjPlayer* player = MjSeatPlayer(seat);
    if (player == nullptr) return;
    ++pointsDraws;
    const int32_t slot = player->tablePosition & 3;
    const bool small = (p & (0x1 | 0x2 | 0x10)) != 0;
    CSEObj* plate = ShowObject(small ? 10 + slot : slot);
    if (plate == nullptr) return;
    HudPrintAt(plate, kHudPlateNameNode, kHudDepthFront, GetStrTbl14Text(0, g_MjTable.seatInfo[seat].character));
    // The large plates show the seat's portrait at half size by the name: 16 left of the name node, and
    // 248 further right on the plates of slots 1 and 2.
    float nx = 0.0f, ny = 0.0f;
    if (!small && HudNodeCentre(plate, kHudPlateNameNode, nx, ny))
        ShowPortrait(g_MjTable.seatInfo[seat].character, nx - 16.0f + (slot == 1 || slot == 2 ? 248.0f : 0.0f), ny, 0.5f,
                     kHudDepthFront);
    const int32_t wind = ((seat - g_MjTable.dealerSeat) % 4 + 4) % 4;
    float x = 0.0f, y = 0.0f;
    if (seatBadges[wind] != nullptr && HudNodeCentre(plate, kHudPlateWindNode, x, y)) HudPlace(seatBadges[wind], x, y, kHudDepthFront);
    char amount[20], text[24];
    FormatLargeNumber(amount, sizeof amount, points < 0 ? -points : points, kMjPointsAmountKind, false);
    std::snprintf(text, sizeof text, points < 0 ? "-%s" : "%s", amount);
    HudPrintAt(plate, kHudPlatePointsNode, kHudDepthFront, text);
}

void CMj2D::DrawMenu(const char* const* texts, int32_t count, int32_t selected, bool withQuit) {
    const int32_t entries = count + (withQuit ? 1 : 0);
    uint32_t nodes[5];
    const int32_t n = MenuNodes(entries, nodes);
    menuCursorNode = 0;
    if (n == 0) return;
    CSEObj* menu = ShowObject(8);
    CSEObj* cursor = ShowObject(9);
    for (int32_t i = 0; i < n; ++i) {
        const bool quit = withQuit && i == n - 1;
        const char* text = quit ? HudTableText(MahjongScoreUnitTexts[kHudQuitUnitEntry], kHudQuitText) : texts != nullptr ? texts[i] : nullptr;
        if (menu == nullptr || g_pFont == nullptr || text == nullptr) continue;
        g_pFont->m_z = kHudDepthFront;
        menu->SetupFontFromNode(quit ? kHudQuitNode : nodes[i], 0);
        // Language 2's menu texts are set a size smaller.
        g_pFont->SetSize(g_LanguageIndex == 2 ? 24 : 26);
        g_pFont->m_align = 18;
        g_pFont->m_colour = GetUiColor(3);
        g_pFont->DrawText(text);
    }
    if (selected < 0 || selected >= n) return;
    menuCursorNode = withQuit && selected == n - 1 ? kHudQuitNode : nodes[selected];
    float x = 0.0f, y = 0.0f;
    if (cursor != nullptr && HudNodeCentre(menu, menuCursorNode, x, y)) cursor->SetPosition(x, y);
}

void CMj2D::DrawDialog(const char* text, int32_t selected) {
    if (text == nullptr) return;
    if (g_pFont != nullptr) {
        g_pFont->ResetDrawState();
        g_pFont->m_z = kHudDepthFront;
        g_pFont->m_x = 640;
        g_pFont->m_y = 360;
        g_pFont->m_align = kFontAlignCentreX | kFontAlignCentreY;
        g_pFont->SetSize(24);
        dialogWidth = g_pFont->GetTextWidth(text) + 32.0f;
        g_pFont->DrawText(text);
        CSprPopupWindow window;
        window.SetSize(dialogWidth, kHudDialogHeight);
        window.SetPosition(640.0f, 360.0f, kHudDepthPanel);
        window.Draw();
    }
    const char* const answers[2] = {kHudYesText, kHudNoText};
    DrawMenu(answers, 2, selected, false);
}

void CMj2D::DrawRulePage(int32_t selected, const uint8_t* rules) {
    CSEObj* page = ShowObject(5);
    ShowObject(6);
    ruleCursorRow = -1;
    if (page == nullptr || rules == nullptr) return;
    float widest = 0.0f;
    for (int32_t r = 0; r < 4; ++r) {
        const float width = float(TextUnits(HudTableText(MahjongRuleLabelTexts[r], kHudRuleLabels[r])));
        widest = width > widest ? width : widest;
        page->SetNodeTime(kHudRuleOnNode + uint32_t(r), rules[r] != 0 ? 1.0f : 0.0f);
        page->SetNodeTime(kHudRuleOffNode + uint32_t(r), rules[r] != 0 ? 0.0f : 1.0f);
        if (g_pFont == nullptr) continue;
        g_pFont->m_z = kHudDepthFront;
        page->SetupFontFromNode(kHudRuleLabelNode + uint32_t(r), 0);
        g_pFont->m_colour = GetUiColor(r == selected ? 3 : 2);
        g_pFont->DrawText(HudTableText(MahjongRuleLabelTexts[r], kHudRuleLabels[r]));
    }
    if (selected < 0 || selected > 3) return;
    ruleCursorRow = selected;
    ruleCursorWidth = widest / 2.0f * 24.0f + 96.0f;
    // The selection frame spans the widest label, centred on the selected row's label.
    float lx = 0.0f, ly = 0.0f;
    if (cursor == nullptr || !HudNodeCentre(page, kHudRuleLabelNode + uint32_t(selected), lx, ly)) return;
    cursor->SetUvMode(kSpriteUvCentred);
    cursor->SetPosition(lx, ly, kHudDepthFront);
    cursor->SetSize(ruleCursorWidth, 40.0f);
    cursor->Draw();
}

void CMj2D::ShowWinnerFrame() {
    winnerFrameShown = true;
    if (CSEObj* o = MainObject(kHudKeptObject)) o->SetHidden(0);
}

void CMj2D::DrawGauge(int32_t value, int32_t max) {
    lastGauge = Gauge{};
    if (max <= 9) return;
    CSEObj* o = ShowObject(17);
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    if (!HudNodeCentre(o, 0x101, x0, y0) || !HudNodeCentre(o, 0x102, x1, y1)) return;
    value = value < 0 ? 0 : value > max - 9 ? max - 9 : value;
    Gauge& g = lastGauge;
    g.drawn = true;
    g.left = x0 < x1 ? x0 : x1;
    g.right = x0 < x1 ? x1 : x0;
    g.top = y0 < y1 ? y0 : y1;
    g.bottom = y0 < y1 ? y1 : y0;
    const float span = g.bottom - g.top;
    g.thumbTop = g.top + span * float(value) / float(max);
    g.thumbBottom = g.top + span * float(value + 9) / float(max);
    struct GaugeVertex {
        float x, y, z;
        uint32_t colour;
    };
    auto* v = static_cast<GaugeVertex*>(vqd::gs_begin_quads(8, sizeof(GaugeVertex)));
    if (v == nullptr) return;
    const float boxes[2][4] = {{g.left, g.top, g.right, g.bottom}, {g.left, g.thumbTop, g.right, g.thumbBottom}};
    const uint32_t colours[2] = {0xFF808080u, 0xFFD8D8D8u};
    for (int32_t b = 0; b < 2; ++b) {
        const float* r = boxes[b];
        v[b * 4 + 0] = {r[0], r[1], 0.5f, colours[b]};
        v[b * 4 + 1] = {r[2], r[1], 0.5f, colours[b]};
        v[b * 4 + 2] = {r[2], r[3], 0.5f, colours[b]};
        v[b * 4 + 3] = {r[0], r[3], 0.5f, colours[b]};
    }
    vqd::gs_end_quads();
}

void CMj2D::DrawHandStrip(int32_t seat, float x, float y) {
    handStripCount = 0;
    if (seat < 0 || seat > 3) return;
    const MjSeatTiles& tiles = g_MjTable.seatTiles[seat];
    const MjPlayer* player = MjSeatPlayer(seat);
    const int32_t position = (player != nullptr ? player->tablePosition : seat) & 3;
    // Along the seat's row as the table lays it: x for the near side, y to the right, and back again.
    auto along = [position](const MjDisplaySlot& s) {
        return position == 0 ? s.x : position == 1 ? s.y : position == 2 ? -s.x : -s.y;
    };
    const int32_t first = tiles.hand.count > 0 ? tiles.hand.entries[0] : -1;
    if (first < 0 || first >= kMjTileCount) return;
    const float start = along(g_MjDisplaySlots[first]);
    const int32_t rowAngle = g_MjDisplaySlots[first].angle;
    // The row is drawn at full size into the hand texture, the first tile at its centre, and the texture is
    // shown at half size centred on (x, y): 64 texture pixels (32 on the screen) a tile step of the row.
    HudTextureScope into(handTexture);
    const float cx = handTexture != nullptr ? float(handTexture->m_width) * 0.5f : 0.0f;
    const float cy = handTexture != nullptr ? float(handTexture->m_height) * 0.5f : 0.0f;
    const MjTileList* lists[2] = {&tiles.hand, &tiles.melds};
    for (int32_t l = 0; l < 2; ++l)
        for (int32_t i = 0; i < lists[l]->count && handStripCount < kMjHandStripTiles; ++i) {
            const int32_t tile = lists[l]->entries[i] & 0xFF;
            if (tile < 0 || tile >= kMjTileCount) continue;
            const MjDisplaySlot& s = g_MjDisplaySlots[tile];
            const int32_t turn = l == 1 ? int32_t(int16_t(uint16_t(s.angle - rowAngle))) : 0;
            const MjTile& record = g_MjTable.tiles[tile];
            // The turned ends of a concealed kan lie face down.
            const bool faceDown = l == 1 && record.meldKind == 3 && record.turned != 0;
            const float steps = (along(s) - start) / 1.57f;
            StripTile& t = handStrip[handStripCount++];
            t.tile = tile;
            t.x = x + steps * 32.0f;
            t.y = y + (turn != 0 ? 1.0f : 0.0f);
            t.angle = turn;
            if (into.bound()) HudTileInto(handTexture, faceDown ? kMjTileCount : tile, cx + steps * 64.0f, cy + (turn != 0 ? 2.0f : 0.0f), turn);
        }
    if (into.bound()) HudShowTexture(handTexture, x, y, kHudDepthStrip, true);
}

void CMj2D::DrawStripTiles(uint32_t labelNode, const int32_t* tiles, int32_t count, int32_t labelChars) {
    CSEObj* panel = MainObject(7);
    if (panel == nullptr || count <= 0) return;
    float lx = 0.0f, ly = 0.0f;
    if (!HudNodeCentre(panel, labelNode, lx, ly)) return;
    CRenderTexture* texture = labelNode == 0x115 ? uraDoraTexture : doraTexture;
    {
        HudTextureScope into(texture);
        if (!into.bound()) return;
        for (int32_t i = 0; i < count && i < 5; ++i) HudTileInto(texture, tiles[i], 48.0f + 64.0f * float(i), 56.0f, 0);
    }
    // At half size the tiles stand 32 pixels apart and end left of the label; the first tile's centre lies
    // 24 pixels into the texture, its row 28 pixels down.
    const float right = lx - (28.0f * float(labelChars) - 8.0f);
    HudShowTexture(texture, right - 32.0f * float(count) - 8.0f, ly - 28.0f, kHudDepthPanel, false);
}

void CMj2D::Draw3D() {
    ++draws3D;
    // The waits the player's riichi hand was last worked out to have (the human seat's frame fills them).
    DrawWaits();
}

void CMj2D::DrawWaits() {
    lastWaits = WaitsPanel{};
    if (!hasWaits || waitCount <= 0) return;
    constexpr float kLeft = 1023.0f, kTop = 46.0f, kWidth = 4.0f * 34.0f + 32.0f;
    constexpr float kTextureX = 1032.0f, kTextureY = 56.0f;
    const float height = float(WaitsPanelHeight());
    CSprPopupWindow window;
    window.SetSize(kWidth, height);
    window.SetPosition(kLeft + kWidth * 0.5f, kTop + height * 0.5f, kHudDepthPanel);
    window.Draw();
    lastWaits.drawn = true;
    lastWaits.height = height;
    const int32_t count = waitCount < 34 ? waitCount : 34;
    {
        HudTextureScope into(waitsTexture);
        for (int32_t i = 0; i < count && into.bound(); ++i) {
            HudTileInto(waitsTexture, waits[i].tile, 48.0f + 68.0f * float(i % 4), 56.0f + 88.0f * float(i / 4), 0);
            ++lastWaits.tiles;
        }
    }
    // Each tile's unseen copies: a copy of main object 16 at that frame by the tile's lower right corner.
    if (CSEObj* counter = MainObject(16)) {
        for (int32_t i = 0; i < count; ++i) {
            const float x = 48.0f + 68.0f * float(i % 4), y = 56.0f + 88.0f * float(i / 4);
            counter->SetPosition(kTextureX + (x + 34.0f) * 0.5f, kTextureY + (y + 44.0f) * 0.5f);
            counter->m_time = float(waits[i].unseen);
            counter->Evaluate();
            counter->QueueQuads(true);
        }
    }
    HudShowTexture(waitsTexture, kTextureX, kTextureY, kHudDepthFront, false);
}

bool CMj2D::NodeCentre(CSEObj* o, uint32_t node, float& x, float& y) { return HudNodeCentre(o, node, x, y); }

void CMj2D::ShowPortrait(int32_t character, float x, float y, float scale, uint16_t depth) {
    if (!portraitsReady || character < 0 || character >= kPortraits) return;
    const CRenderTexture* texture = portraits[character];
    if (texture == nullptr || texture->m_colourId < 0) return;
    CSprite sprite;
    sprite.SetTextureHandle(texture->m_colourId);
    sprite.SetUvMode(kSpriteUvCentred);
    sprite.SetSize(float(texture->m_width) * scale, float(texture->m_height) * scale);
    sprite.SetPosition(x, y, depth);
    sprite.Draw();
}

// Drawn at once, first in the table's opaque pass: the overlay lies behind the tiles, not in the 2-D batch
// that is drawn over the 3-D table. Stage textures that stay resident are found in registry 1.
void CMj2D::DrawOverlay() {
    CActionStage* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr || stage->IsLoaded() == 0) return;
    uint8_t key[32];
    const int32_t texture = vqd::gs_find_resource_by_key(MakeNameKey(key, "s_sak_mahjong_always"), 1);
    if (texture < 0) return;
    CSprite sprite;
    sprite.SetUvMode(0);  // anchored at its top-left corner, the screen's
    sprite.SetSize(1280.0f, 720.0f);
    sprite.SetTextureHandle(texture);
    sprite.SetBlendMode(1);
    sprite.m_x = 0.0f;
    sprite.m_y = 0.0f;
    sprite.DrawDirect(1);
    vqd::gs_set_blend_mode(0);
    ++overlayDraws;
}

void CMj2D::DrawPortraits() {
    if (portraitsReady) return;
    // Building a character model may draw from the shared generator; the table's deals must not notice.
    const uint32_t saved = g_Random15State;
    for (int32_t i = 0; i < kPortraits; ++i) {
        if (portraits[i] == nullptr) portraits[i] = new CRenderTexture(128, 128, kTextureFormat, 0, 0, "mj_portrait");
        if (portraitModels[i] == nullptr) portraitModels[i] = new CHumanDraw(MjOpponentTable[i].model, 0, 185, -1, 0, nullptr, 0);
    }
    g_Random15State = saved;
    bool loaded = true;
    for (CHumanDraw* model : portraitModels) {
        CHumanDraw::UpdateDrawObjects(model);
        if (CHumanDraw::UpdateLoadState(model) < CHumanDraw::kReady) loaded = false;
    }
    vqd::render_context* c = vqd::gs_current_render_context();
    if (!loaded || c == nullptr) return;
    // One head-and-shoulders view and the character light for every portrait; the caller's view comes back.
    const vqd::matrix4 view = c->transform.view, projection = c->transform.projection;
    const float eye[3] = {0.0f, 1.55f, 1.1f}, look[3] = {0.0f, 1.5f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    vqd::gs_set_view_look_at(eye, look, up);
    vqd::gs_set_perspective_radians(0.5f, 0.1f, 10.0f, 1.0f);
    if (CActLightManager* lights = GetLightManager()) lights->BindCharaDirLight();
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t i = 0; i < kPortraits; ++i) {
        HudTextureScope into(portraits[i]);
        if (!into.bound()) continue;
        CHumanDraw* model = portraitModels[i];
        model->PrepareDraw(nullptr, 0, kIdentity, 0);
        model->DrawOpaque(1.0f);
        model->DrawOpaqueLuminanceMap(1.0f);
        model->DrawSort(1.0f);
        model->DrawSortLuminanceMap(1.0f);
    }
    vqd::gs_set_view_matrix(&view.m[0][0]);
    vqd::gs_set_projection_matrix(&projection.m[0][0]);
    portraitsReady = true;
}

void CMj2D::DrawHandOfSeat(int32_t seat) {
    float nx = 0.0f, ny = 0.0f;
    const float y = HudNodeCentre(MainObject(7), 0x10B, nx, ny) ? ny - 108.0f : 500.0f;
    DrawHandStrip(seat, 608.0f, y);
}

}  // namespace mng_mahjong
