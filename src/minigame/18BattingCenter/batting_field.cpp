#include "src/minigame/18BattingCenter/batting_field.h"

#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/wanderer/random15.h"

uint32_t MGBattingHitList::CountHitsOfClass(int32_t c) const {
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].target->standing != 0 && entries[i].target->Class() == c) ++n;
    return n;
}

uint32_t MGBattingHitList::CountStandingHits() const {
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].target->standing != 0) ++n;
    return n;
}

uint32_t MGBattingHitList::CountBonusHits() const {
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].target->standing != 0 && entries[i].target->number == -2) ++n;
    return n;
}

MGBattingTarget* MGBattingHitList::FindBonusHit() const {
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].target->number == -2) return entries[i].target;
    return nullptr;
}

bool MGBattingHitList::Append(MGBattingTarget* target, const MGBattingVec& point) {
    if (count >= 4) return false;
    entries[count++] = {target, point};
    return true;
}

MGBattingField::MGBattingField() { g_Batting.field = this; }

MGBattingField::~MGBattingField() {
    Clear();
    if (g_Batting.field == this) g_Batting.field = nullptr;
}

void MGBattingField::Clear() { targets.clear(); }

void MGBattingField::BuildLayout(int32_t layout, const float (*matrix)[4]) {
    lastLayout = layout;
    if (matrix != nullptr)
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c) placement[r][c] = matrix[r][c];
}

MGBattingTarget* MGBattingField::Adopt(std::unique_ptr<MGBattingTarget> target) {
    targets.push_back(std::move(target));
    return targets.back().get();
}

void MGBattingField::KnockDownBonus() {
    for (auto& t : targets)
        if (t->number == -2) t->standing = 0;
}

void MGBattingField::ReviveClass(int32_t c) {
    for (auto& t : targets)
        if (t->Class() == c) t->Revive();
}

uint32_t MGBattingField::CountStanding(int32_t c) const {
    uint32_t n = 0;
    for (const auto& t : targets)
        if (t->Class() == c && t->standing != 0) ++n;
    return n;
}

uint32_t MGBattingField::CountDownBonus() const {
    uint32_t n = 0;
    for (const auto& t : targets)
        if (t->number == -2 && t->standing == 0) ++n;
    return n;
}

void MGBattingField::RaiseRandomBonus(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t down = CountDownBonus();
        if (down == 0) return;
        uint32_t pick = static_cast<uint32_t>(Random15()) % down;
        for (auto& t : targets) {
            if (t->number != -2 || t->standing != 0) continue;
            if (pick-- == 0) {
                t->Revive();
                break;
            }
        }
    }
}

void MGBattingField::ResetDisplays() {
    for (auto& t : targets) t->ResetDisplay();
    shineActive = 0;
    shineTime = -1.0f;
}

MGBattingTarget* MGBattingField::FindByNumber(int32_t n) const {
    for (const auto& t : targets)
        if (t->number == n) return t.get();
    return nullptr;
}

MGBattingTarget* MGBattingField::FindStandingBonus() const {
    for (const auto& t : targets)
        if (t->number == -2 && t->standing != 0) return t.get();
    return nullptr;
}

MGBattingVec MGBattingField::BoardPoint(float u, float v) const {
    const auto row = [&](int32_t r) { return MGBattingVec{placement[r][0], placement[r][1], placement[r][2], 0.0f}; };
    const MGBattingVec across = row(0) * (-6.885f + 13.77f * u) + row(2) * 0.38f + row(3);
    const MGBattingVec bottom = across + row(1) * -1.7f, top = across + row(1) * 3.6f;
    return bottom + (top - bottom) * v;
}

bool MGBattingField::CastSegment(MGBattingHitList& list, const MGBattingVec&, const MGBattingVec& to) {
    list.count = 0;
    list.endPoint = list.finalPoint = to;
    list.plane = {0, 1, 0, 0};
    return false;
}

bool MGBattingField::CastSphere(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to, float) {
    return CastSegment(list, from, to);
}

bool MGBattingField::JudgeSwing(MGBattingHitList& list, const MGBattingVec& origin, const MGBattingVec& direction) {
    return CastSegment(list, origin, origin + direction * 64.0f);
}

MGBattingVec MGBattingField::AimAssist(const MGBattingVec&, const MGBattingVec& direction, float) { return direction; }

void MGBattingField::Update(float dt) {
    if (shineActive != 0) shineTime += dt;
}
