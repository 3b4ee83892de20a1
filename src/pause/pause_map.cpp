#include "src/pause/pause_map.h"

#include <algorithm>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/map/action_map.h"
#include "src/map/action_map_manager.h"
#include "src/mission/mission_flags.h"
#include "src/pause/pause_sound.h"
#include "src/pause/pause_texts.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace map_page {
constexpr int32_t kListenerRow = 7;
constexpr uint32_t kCueZoomIn = 0x1000D, kCueZoomOut = 0x1000E;
constexpr uint32_t kPadUp = 0x1000, kPadDown = 0x2000, kPadLeft = 0x4000, kPadRight = 0x8000;
constexpr int32_t kTargetValue = 256;
constexpr int32_t kHighlightShops = 13;
constexpr int32_t kPlaceKinds[4] = {12, 9, 11, 21};
}  // namespace map_page
}  // namespace

CPauseMap::CPauseMap() {
    if (CActionMapManager* m = Manager()) {
        m->SetTarget(Map(), map_page::kTargetValue);
        m->Open();
        m_savedMap = m->GetCurrentMap();
        m->m_cursorMap = m_savedMap;
    }
    COwnedSIXAXISListener::Attach(&m_listener, 0, map_page::kListenerRow);
    if (CActionMap* map = Map()) {
        map->SetViewMode(2);
        map->SetHighlightKind(-1);
    }
}

CPauseMap::~CPauseMap() {
    if (CActionMapManager* m = Manager()) {
        m->SetTarget(nullptr, 0);
        m->m_selecting = 0;
        m->SelectMap(m_savedMap);
        m->Reset();
    }
    if (m_view != kSelecting) m_shops.Hide();
    delete m_layout;
    COwnedSIXAXISListener::Release(&m_listener);
    if (CActionMap* map = Map()) {
        map->SetHighlightKind(-1);
        map->ResetView();
        map->ClearShopHighlight();
    }
}

CActionMap* CPauseMap::Map() const { return dynamic_cast<CActionMap*>(GetActionById(kActionMapId)); }
CActionMapManager* CPauseMap::Manager() const {
    return dynamic_cast<CActionMapManager*>(GetActionById(kActionMapManagerId));
}

bool CPauseMap::CanSelectMap() const {
    const CActionMapManager* m = Manager();
    return IsMissionFlagBit30() == 0 && m != nullptr && m->GetMapCount() > 1;
}

void CPauseMap::Open() {
    m_shopFocused = 0;
    if (m_layout == nullptr) m_layout = new CCSEObjAll("pjs_pause_map", 1);
    m_closing = 0;
    m_shops.Open();
    if (CActionMapManager* m = Manager()) {
        m->SetPauseView(1);
        if (m->m_modeFlag != 0) m->m_cursorMap = m_savedMap;
    }
    if (CActionMap* map = Map()) map->SetHighlightKind(-1);
    SetPauseRootBusy(1);
}

void CPauseMap::Close() {
    m_flags &= ~0x40000000u;
    m_shops.Close();
    if (CActionMapManager* m = Manager()) m->SelectMap(m_savedMap);
    if (CActionMap* map = Map()) map->SetHighlightKind(-1);
    delete m_layout;
    m_layout = nullptr;
    m_flags &= ~kLayoutReady;
}

void CPauseMap::StartClosing() {
    m_shops.Hide();
    m_shops.Close();
    m_closing = 1;
}

void CPauseMap::Update() {
    if ((m_flags & kLayoutReady) == 0) {
        if (m_layout != nullptr && m_layout->Setup(1) != 0) {
            for (int32_t n = 0; n < m_layout->GetObjCount(); ++n)
                if (CSEObj* o = m_layout->GetObj(n)) o->SetHidden(n == 10 || n == 11 ? 1 : 0);
            m_flags |= kLayoutReady;
            SetPauseRootBusy(0);
        }
    }
    if (m_closing != 0) return;
    if (CActionPauseRoot* root = GetPauseRoot(); root != nullptr && root->GetState() != 0) {
        if (CActionMap* map = Map()) map->SetViewMode(0);
        if ((m_flags & kLayoutReady) != 0) {
            m_flags = kLayoutReady;
            m_shopMode = 0;
            StartClosing();
        }
        return;
    }
    int32_t words[4];
    GuideWords(words);
    SubmitPauseGuide(words[0], words[1], words[2], words[3]);
    HandleInput(ReadPauseInput(m_listener));
}

void CPauseMap::GuideWords(int32_t words[4]) const {
    for (int32_t i = 0; i < 4; ++i) words[i] = 0;
    words[1] = 15;
    const bool bit30 = IsMissionFlagBit30() != 0;
    const CActionMapManager* m = Manager();
    if (m_view == kZoomed) {
        if (m_shopMode == 0) {
            if (!bit30 && m_shops.GetEntryCount() > 0) words[3] = 37;
            words[2] = 25;
        } else if (m_shopTouched == 0) {
            words[0] = 22;
        }
    } else if (m_view == kOverview) {
        if (m_shopMode != 0) {
            words[0] = m_shopFocused != 0 ? 25 : 24;
        } else {
            if (m != nullptr && m->GetMapCount() > 0) words[0] = 24;
            if (!bit30) {
                if (CanSelectMap()) words[2] = 67;
                if (!m_shops.IsHidden()) words[3] = 37;
            }
        }
    } else {
        words[0] = 22;
    }
}

void CPauseMap::ApplyHighlight() {
    if (CActionMap* map = Map())
        map->SetShopHighlight(m_shops.GetSelectedCategory(), map_page::kHighlightShops, m_shops.GetSelectedEntry());
}

bool CPauseMap::ShopInput(const PauseInput& in) {
    CActionMap* map = Map();
    if (m_shops.IsHidden() || IsMissionFlagBit30() != 0 || map == nullptr) return false;
    if (in.Pressed(kTriangle)) {
        PlayPauseCue(kPauseCueDecide);
        if (m_view == kZoomed) {
            m_view = kOverview;
            map->SetViewMode(2);
        }
        m_shopMode ^= 1;
        if (m_shopMode != 0) {
            m_shops.Show();
            ApplyHighlight();
        } else {
            map->ClearShopHighlight();
            map->SetViewMode(2);
            m_shopFocused = 0;
        }
        return true;
    }
    if (m_shopMode == 0) return false;
    if (in.confirm) {
        PlayPauseCue(kPauseCueDecide);
        ApplyHighlight();
        if (m_shopFocused != 0) {
            map->SetViewMode(2);
            m_shopFocused = 0;
        } else {
            map->SetViewMode(3);
            map->FocusPlace(m_shops.GetSelectedCategory(), m_shops.GetSelectedEntry());
            m_shopFocused = 1;
        }
        m_shopTouched = 1;
        return true;
    }
    int32_t step = 0, page = 0;
    if (in.Pressed(kPadMenuUp) || in.Repeated(kPadMenuUp)) step = -1;
    else if (in.Pressed(kPadMenuDown) || in.Repeated(kPadMenuDown)) step = 1;
    else if (in.Pressed(0x40)) page = -1;
    else if (in.Pressed(0x80)) page = 1;
    if (step == 0 && page == 0) return false;
    if (step != 0) m_shops.Move(step);
    else m_shops.Page(page);
    PlayPauseCue(kPauseCueListCursor);
    ApplyHighlight();
    m_shopTouched = 1;
    if (m_shopFocused != 0) map->FocusPlace(m_shops.GetSelectedCategory(), m_shops.GetSelectedEntry());
    else if (page != 0) map->SetViewMode(2);
    return true;
}

bool CPauseMap::ScrollInput(const PauseInput& in, float stickX, float stickY) {
    CActionMap* map = Map();
    float x = std::clamp(stickX * 1.5f, -1.0f, 1.0f), z = std::clamp(-stickY * 1.5f, -1.0f, 1.0f);
    if (stickX == 0.0f) x = in.Pressed(map_page::kPadLeft) || in.Repeated(map_page::kPadLeft) ? -1.0f : (in.Pressed(map_page::kPadRight) ? 1.0f : 0.0f);
    if (stickY == 0.0f) z = in.Pressed(map_page::kPadUp) ? 1.0f : (in.Pressed(map_page::kPadDown) ? -1.0f : 0.0f);
    if (map != nullptr) map->Scroll(x, z);
    if (!in.Pressed(kZoomOutButtons)) return false;
    PlayPauseCue(map_page::kCueZoomOut);
    m_view = kOverview;
    if (map != nullptr) map->SetViewMode(2);
    return true;
}

bool CPauseMap::OverviewInput(const PauseInput& in) {
    CActionMapManager* m = Manager();
    if (in.confirm || in.Pressed(kZoomInButtons)) {
        if (m == nullptr || m->GetMapCount() <= 0) return false;
        PlayPauseCue(map_page::kCueZoomIn);
        m_view = kZoomed;
        if (CActionMap* map = Map()) {
            map->SetViewMode(1);
            if (m->GetCurrentMap() != m_savedMap) map->SetViewCentre(0.0f, 0.0f);
        }
        return true;
    }
    if (!in.Pressed(kZoomOutButtons)) return false;
    // Used, but nothing happens, when the maps cannot be chosen.
    if (!CanSelectMap() || m->m_cursorReady == 0) return true;
    m->m_selecting = 1;
    m->m_cursorOpen = 1;
    m_shops.Hide();
    PlayPauseCue(map_page::kCueZoomOut);
    m_view = kSelecting;
    return true;
}

bool CPauseMap::SelectionInput(const PauseInput& in) {
    CActionMapManager* m = Manager();
    if (m == nullptr) return true;
    if ((m_flags & kChoiceWaiting) != 0) {
        if (m->m_cursorReady != 0) {
            m->m_selecting = 0;
            m_view = kOverview;
            m_shops.Show();
            m_flags &= ~kChoiceWaiting;
        }
        return true;
    }
    if (in.confirm || in.Pressed(kZoomInButtons)) {
        PlayPauseCue(map_page::kCueZoomIn);
        m->m_cursorOpen = 0;
        m->SelectMap(m->m_cursorMap);
        m_flags |= kChoiceWaiting;
    }
    return true;
}

void CPauseMap::HandleInput(const PauseInput& in, float stickX, float stickY) {
    bool used = false;
    switch (m_view) {
    case kZoomed: used = ShopInput(in) || ScrollInput(in, stickX, stickY); break;
    case kOverview: used = ShopInput(in) || OverviewInput(in); break;
    default: used = SelectionInput(in); break;
    }
    if (used || !in.cancel) return;
    CActionMap* map = Map();
    if (map != nullptr && (m_view == kZoomed || (m_shopMode != 0 && m_shopTouched != 0))) {
        map->ClearShopHighlight();
        map->SetViewMode(2);
    }
    PlayPauseCue(kPauseCueCancel);
    if (map != nullptr) map->SetViewMode(2);
    if (CActionMapManager* m = Manager()) {
        m->m_cursorOpen = 0;
        m->m_cursorMap = m_savedMap;
    }
    m_view = kOverview;
    m_shopMode = 0;
    StartClosing();
}

const char* CPauseMap::HelpLine() const {
    const CActionMapManager* m = Manager();
    if (m == nullptr || m->GetMapCount() < 1) return nullptr;
    if (m_shopMode != 0) return PauseText(PauseTextId::kMapShopHelp);
    if (m_view == kOverview) return PauseText(CanSelectMap() ? PauseTextId::kMapZoomAndSelectHelp : PauseTextId::kMapZoomHelp);
    if (m_view == kSelecting) return PauseText(PauseTextId::kMapZoomHelp);
    if (IsMissionFlagBit30() != 0) return PauseText(PauseTextId::kMapZoomOutHelp);
    for (int32_t kind : map_page::kPlaceKinds)
        if (const char* name = m->GetPlaceName(kind)) return name;
    if (const char* name = m->GetPlaceName(13)) return name;
    return m->GetPlaceName(252);
}

void CPauseMap::Draw() {
    if (CActionMap* map = Map()) map->SetHighlightKind(-1);
    if (m_closing != 0 || (m_flags & kLayoutReady) == 0) return;
    // The help line goes on the pause root's prompt line, which the root's layout holds.
}
