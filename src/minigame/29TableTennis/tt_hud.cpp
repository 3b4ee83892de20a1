#include "src/minigame/29TableTennis/tt_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "src/cse/sprite.h"
#include "src/minigame/29TableTennis/tt_ball.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_player.h"
#include "src/minigame/29TableTennis/tt_sound.h"
#include "src/wanderer/random15.h"

namespace {
constexpr float kTTennisGaugeRate = 0.016666668f;
TTennisLayoutObject* TTennisHudObject(int32_t n) {
    return g_TTennis.infos != nullptr && n >= 0 && n < 11 ? &g_TTennis.infos->objects[n] : nullptr;
}
}  // namespace

bool (*MGTTennisInfoServePower::stopPressed)() = [] { return g_TTennisInput.confirmPressed; };

MGTTennisInfoBase::MGTTennisInfoBase() {
    if (g_TTennis.infos != nullptr) g_TTennis.infos->elements.push_back(this);
}
MGTTennisInfoBase::~MGTTennisInfoBase() {
    if (g_TTennis.infos != nullptr) g_TTennis.infos->elements.remove(this);
}

MGTTennisInfoList::MGTTennisInfoList() { g_TTennis.infos = this; }
MGTTennisInfoList::~MGTTennisInfoList() {
    while (!elements.empty()) delete elements.front();
    if (g_TTennis.infos == this) g_TTennis.infos = nullptr;
}
void MGTTennisInfoList::Update(float dt) {
    for (MGTTennisInfoBase* e : std::list<MGTTennisInfoBase*>(elements))
        if (!e->Update(dt)) delete e;
}
void MGTTennisInfoList::Draw2DDepth() {
    for (MGTTennisInfoBase* e : elements) e->Draw2DDepth();
}
void MGTTennisInfoList::Draw2D() {
    for (MGTTennisInfoBase* e : elements) e->Draw2D();
}

void ShowTTennisRallyCount(int32_t* shownWord, uint32_t n, TTennisLayoutObject& c) {
    if (*shownWord == 0 || n == 10 || n == 100) {
        c.Play(0, 1);
        c.shown = true;
        *shownWord = 1;
    }
    n = std::min<uint32_t>(n, 999);
    const auto place = [&](int32_t node, uint32_t digit, bool used) {
        if (used) c.Freeze(node, static_cast<float>(digit));
        else c.Hide(node);
    };
    if (n < 10) {
        for (int32_t node : {8, 10, 11, 17, 19, 20, 21}) c.Hide(node);
        c.Freeze(1, 0.0f);
        c.Freeze(3, static_cast<float>(n));
        c.Freeze(6, static_cast<float>(n));
    } else if (n < 100) {
        for (int32_t node : {1, 3, 17, 19, 20, 21}) c.Hide(node);
        c.Freeze(8, 0.0f);
        place(10, n % 10, true);
        place(11, n / 10, true);
        place(14, n % 10, true);
        place(15, n / 10, true);
    } else {
        for (int32_t node : {1, 3, 8, 10, 11}) c.Hide(node);
        c.Freeze(17, 0.0f);
        place(19, n % 10, true);
        place(20, n / 10 % 10, true);
        place(21, n / 100, true);
        place(24, n % 10, true);
        place(25, n / 10 % 10, true);
        place(26, n / 100, true);
    }
}

void HideTTennisRallyCount(int32_t* shownWord, TTennisLayoutObject& c) {
    if (*shownWord == 0) return;
    c.Play(2);
    *shownWord = 0;
}

MGTTennisInfoHeat::~MGTTennisInfoHeat() {
    if (g_TTennis.heat == this) g_TTennis.heat = nullptr;
}

MGTTennisInfoHeat* MGTTennisInfoHeat::Show() {
    if (g_TTennis.heat == nullptr) {
        g_TTennis.heat = new (std::nothrow) MGTTennisInfoHeat;
        if (g_TTennis.heat == nullptr) return nullptr;
    }
    g_TTennis.heat->ShowOnce();
    return g_TTennis.heat;
}

void MGTTennisInfoHeat::ShowOnce() {
    if ((shown & 1u) != 0) return;
    shown |= 1u;
    if (TTennisLayoutObject* o = TTennisHudObject(0)) o->Play(0, 1), o->shown = true;
    if (TTennisLayoutObject* o = TTennisHudObject(2)) o->Play(1, 4), o->shown = true;
    if (target >= 1.0f) {
        if (TTennisLayoutObject* o = TTennisHudObject(4)) o->Play(0, 3), o->shown = true;
        shown |= 2u;
    }
}

void MGTTennisInfoHeat::Hide() {
    MGTTennisInfoHeat* h = g_TTennis.heat;
    if (h == nullptr) return;
    if ((h->shown & 1u) != 0) {
        if (TTennisLayoutObject* o = TTennisHudObject(0)) o->Play(2);
        if (TTennisLayoutObject* o = TTennisHudObject(2)) o->Play(2);
    }
    if ((h->shown & 4u) != 0)
        if (TTennisLayoutObject* o = TTennisHudObject(1)) o->shown = false;
    if ((h->shown & 2u) != 0)
        if (TTennisLayoutObject* o = TTennisHudObject(4)) o->Play(2);
    h->shown = 0;
}

void MGTTennisInfoHeat::SetLevel(float x) {
    if (x > target && (shown & 4u) == 0) {
        if (TTennisLayoutObject* o = TTennisHudObject(1)) o->Play(3), o->shown = true;
        shown |= 4u;
    }
    target = x;
    if (x < 1.0f && (shown & 2u) != 0) {
        if (TTennisLayoutObject* o = TTennisHudObject(4)) o->Play(2);
        shown &= ~2u;
    } else if (x >= 1.0f && (shown & 2u) == 0) {
        if (TTennisLayoutObject* o = TTennisHudObject(4)) o->Play(0, 3), o->shown = true;
        shown |= 2u;
    }
}

bool MGTTennisInfoHeat::Update(float) {
    // A step that leaves less than a rounding error of the rate arrives: 60 calls cross the whole bar.
    const float reach = kTTennisGaugeRate * 1.0001f;
    if (std::fabs(target - displayed) <= reach) displayed = target;
    else displayed += displayed < target ? kTTennisGaugeRate : -kTTennisGaugeRate;
    if (displayed == target && (shown & 4u) != 0) {
        if (TTennisLayoutObject* o = TTennisHudObject(1)) o->shown = false;
        shown &= ~4u;
    }
    if (TTennisLayoutObject* bar = TTennisHudObject(2))
        if (bar->animation == 4 || bar->nextAnimation == 4) bar->Freeze(1, displayed * 310.0f);
    return true;
}

void SetTTennisPointDigits(TTennisLayoutObject& d, uint32_t n) {
    if (n < 10) {
        d.Freeze(2, static_cast<float>(n));
        d.Hide(4);
        d.Hide(5);
        return;
    }
    d.Hide(2);
    d.Freeze(4, static_cast<float>(n % 10));
    const uint32_t tens = n / 10 % 10;
    if (tens != 0) d.Freeze(5, static_cast<float>(tens));
    else d.Hide(5);
}

MGTTennisInfoServePower::MGTTennisInfoServePower() { phase = static_cast<float>(Random15()) / 32767.0f; }

void MGTTennisInfoServePower::Start(float framesPeriod) {
    period = framesPeriod;
    charging = 1;
    elapsed = 0.0f;
    if (g_TTennis.sound != nullptr) g_TTennis.sound->PlayServeGaugeStart();
}

float MGTTennisInfoServePower::GetLevel() const {
    const float u = period > 0.0f ? std::clamp(elapsed / period, 0.0f, 1.0f) : 0.0f;
    return std::clamp(std::sin(3.14159265f * u), 0.0f, 1.0f);
}

bool MGTTennisInfoServePower::Update(float dt) {
    phase += (GetLevel() + 1.0f) * dt / 30.0f;
    alpha = std::clamp(alpha + (visible != 0 ? dt / 6.0f : -dt / 6.0f), 0.0f, 1.0f);
    if (charging != 0) {
        if (stopPressed != nullptr && stopPressed()) {
            charging = 0;
            if (g_TTennis.sound != nullptr) g_TTennis.sound->PlayServeGaugeStop();
            pulse = 4.0f;
        } else {
            elapsed = std::min(elapsed + dt, period);
        }
    }
    pulse = (pulse - 1.0f) * 0.86f + 1.0f;
    pop = std::max(1.0f, pop - 1.0f / 12.0f);
    return visible != 0 || alpha > 0.0f;
}

MGTTennisInfoPoint* MGTTennisInfoPoint::Create() { return new (std::nothrow) MGTTennisInfoPoint; }

void MGTTennisInfoPoint::RefreshBadges() {
    for (int32_t side = 0; side < 2; ++side)
        for (uint32_t k = 0; k < 2; ++k) badges[side][k].shown = (shown & 1u) != 0 && k < std::min<uint32_t>(games[side], 2);
}

void MGTTennisInfoPoint::Show() {
    if ((shown & 1u) == 0 && g_TTennis.infos != nullptr) {
        shown |= 1u;
        g_TTennis.infos->objects[5].shown = true;
        RefreshBadges();
        for (TTennisLayoutObject& d : g_TTennis.infos->digits) d.Play(0, 1), d.shown = true;
    }
    if (TTennisLayoutObject* mark = TTennisHudObject(8)) mark->shown = true;
}

void MGTTennisInfoPoint::Hide() {
    if ((shown & 1u) != 0 && g_TTennis.infos != nullptr) {
        shown &= ~1u;
        g_TTennis.infos->objects[5].shown = false;
        RefreshBadges();
        for (TTennisLayoutObject& d : g_TTennis.infos->digits) d.Play(2);
    }
    if (TTennisLayoutObject* mark = TTennisHudObject(8)) mark->shown = false;
}

void MGTTennisInfoPoint::SetPoints(int32_t side, uint32_t n) {
    if (g_TTennis.infos != nullptr) SetTTennisPointDigits(g_TTennis.infos->digits[side & 1], n);
}

void MGTTennisInfoPoint::SetGames(int32_t side, uint32_t n) {
    games[side & 1] = n;
    RefreshBadges();
}

void MGTTennisInfoPoint::SetServer(int32_t side) {
    server = side;
    if (TTennisLayoutObject* mark = TTennisHudObject(8)) {
        // The serve mark stands at the side's place on the board (nodes 327701 and 327702).
        mark->Freeze(side == 0 ? 327701 : 327702, 0.0f);
        mark->shown = true;
    }
}

MGTTennisInfoRankingPoint* MGTTennisInfoRankingPoint::Create() { return new (std::nothrow) MGTTennisInfoRankingPoint; }

void MGTTennisInfoRankingPoint::Show() {
    if ((shown & 1u) != 0 || g_TTennis.infos == nullptr) return;
    shown |= 1u;
    g_TTennis.infos->ranking.Play(0, 1);
    g_TTennis.infos->ranking.shown = true;
}

void MGTTennisInfoRankingPoint::Hide() {
    if ((shown & 1u) == 0 || g_TTennis.infos == nullptr) return;
    shown &= ~1u;
    g_TTennis.infos->ranking.Play(2);
}

void MGTTennisInfoRankingPoint::SetCount(uint32_t n) { std::snprintf(text, sizeof text, "%u", n); }

MGTTennisInfoButton* MGTTennisInfoButton::Create(MGTTennisHumanPlayer* p) {
    auto* button = new (std::nothrow) MGTTennisInfoButton;
    if (button != nullptr) button->player = p;
    return button;
}

bool MGTTennisInfoButton::Update(float) {
    if (shown == 0) return true;
    CSpriteCommand command;
    const MGTTennisHumanPlayer* p = player;
    if (p != nullptr && (p->flags & (kTTennisMayUseHeat | kTTennisInPlay)) == (kTTennisMayUseHeat | kTTennisInPlay) &&
        p->heat >= 1.0f && GetTTennisBallClock() < p->pathEndTime - 0.06666667f && p->result == kTTennisResultNone)
        command.SetParam(3, 35);
    if (prompt != 0) command.SetParam(5, 3);
    command.Submit();
    return true;
}
