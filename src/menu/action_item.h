// The item action (action 73): the item HUD beside the battle HUD. It keeps the weapon gauge, the icon of
// the held hand slot, the item name display, the fight mode the mission writes and the style indicators,
// and takes up a display request made while it did not exist. Its layout "pjs_hud_item" holds the weapon
// panel (object 0: node 1 the held-hand icon, its pattern the icon number; node 2 the weapon name; node 3 the
// durability and uses) and the name display (object 1: node 1 the name).
#pragma once

#include <cstdint>
#include <cstdio>

#include "src/cse/cse_reload_base.h"
#include "src/menu/item_window_layout.h"
#include "src/menu/item_window_request.h"

constexpr int32_t kItemActionId = 73;
// Bits of the global item state word.
constexpr uint32_t kItemStateRequestPending = 1u << 0;
constexpr uint32_t kItemStateHeldIconPending = 1u << 1;
inline uint32_t g_ItemStateWord = 0;
// The held mask ShowHeldItemIcon remembered while the action did not exist.
inline int32_t g_PendingHeldMask = 0;
// The fighter kind of the arena bout's trained fighter, read by the item windows.
inline int32_t ArenaFighterKind = 0;
inline void SetArenaFighterKind(int32_t kind) { ArenaFighterKind = kind; }

class CActionItem : public CActionCseReloadBase {
public:
    // Flag bits.
    static constexpr uint32_t kFlagReapplyEquipment = 1u << 2;
    static constexpr uint32_t kFlagHeatActionHud = 1u << 19;

    static constexpr const char* kLayoutName = "pjs_hud_item";
    static constexpr int32_t kWeaponObject = 0, kNameObject = 1;
    static constexpr uint32_t kHeldIconNode = 1, kWeaponNameNode = 2, kWeaponCountNode = 3, kNameNode = 1;

    CActionItem(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    void Update() override;
    void CreateDrawNode() override;
    // The weapon panel while a weapon is held, the battle HUD's item flag is set and no heat action hides the
    // HUD, and the name display.
    void Draw() override;
    bool IsLayoutReady() const { return m_layoutReady; }
    // The weapon panel's durability text: "%d/%d" uses when counted, else the durability shown.
    void FormatWeaponCount(char* out, size_t size) const;

    // The weapon gauge: an empty name and zeros clear it.
    void SetWeaponGauge(const char* name, int32_t durabilityShown, int32_t uses, int32_t useCount, int32_t weaponType) {
        std::snprintf(weaponName, sizeof weaponName, "%s", name != nullptr ? name : "");
        weaponDurability = durabilityShown;
        weaponUses = uses;
        weaponUseCount = useCount;
        weaponKind = weaponType;
    }
    // Shows an item name with its four values.
    void ShowText(const char* name, int32_t v0, int32_t v1, int32_t v2, int32_t v3);
    void ForgetSelection(int32_t value) {
        m_selection = -1;
        m_forgotten = value;
    }
    void ReapplyEquipment() { m_flags |= kFlagReapplyEquipment; }
    // The style of a direction key (0x1000, 0x4000 or 0x8000); any other key leaves it.
    void SetDirectionStyle(int32_t key);
    // The HUD icon of a held mask: 0x4000 icon 1, 0x8000 icon 0, 0x1000 icon 2, anything else icon 3.
    void SetHeldIcon(int32_t heldMask);
    static int32_t HeldIconOf(int32_t heldMask);

    char weaponName[32] = {};
    int32_t weaponDurability = 0, weaponUses = 0, weaponUseCount = 0, weaponKind = 0;
    ItemWindowRequest m_shown;  // the name display
    uint32_t m_flags = 0;
    int32_t m_fightMode = 0;  // 0 or 1, written by the mission
    int32_t m_fightFlag = 0;
    int32_t m_battleItemShown = 1;  // the battle HUD's item flag: 0 hides the weapon panel
    int32_t m_arenaStyle = 0;       // 3, 2, 1 or 0
    int32_t m_directionStyle = 0;
    int32_t m_heldIcon = 3;
    int32_t m_selection = -1;
    int32_t m_forgotten = 0;
    int32_t m_iconsChanged = 0;
    bool m_layoutReady = false;
    CItemWindowLayout m_layout;
};

// Shows an item name on the item action, or parks the request until the action exists.
void RequestItemWindowText(const char* name, int32_t v0, int32_t v1, int32_t v2, int32_t v3);
inline void ItemWindowShowText(const char* name, int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
    RequestItemWindowText(name, v0, v1, v2, v3);
}
// Selects the HUD icon of the held hand slot; remembered while the action does not exist.
void ShowHeldItemIcon(int32_t heldMask);
// What the player tells the item HUD each frame: the battle HUD's item flag (0 hidden, 1 shown) and, when
// the arena style switches, the style indicator (3, 2, 1 or 0). Nothing while the item action does not exist.
void SetBattleHudItemShown(int32_t shown);
void SetArenaStyleIndicator(int32_t style);
