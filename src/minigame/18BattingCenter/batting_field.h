// The board at the far end of the cage and everything on it: the course's targets and placement, the board
// model that shows the targets' markers, the hit movie played inside a hit target's marker and, on the
// hardest course, the card of flaps drawn into a render texture. It answers the rules' per-pitch queries,
// casts the swing and the flying ball against the targets and the world, and bends weak swings away from
// the targets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/minigame/18BattingCenter/batting_film_player.h"
#include "src/minigame/18BattingCenter/batting_target.h"
#include "src/minigame/18BattingCenter/batting_vec.h"

struct MGBattingTextureRemap;
namespace vqd {
struct render_context;
}

struct MGBattingHitList {
    MGBattingVec endPoint;
    int32_t count = 0;
    struct Entry {
        MGBattingTarget* target;
        MGBattingVec point;
    } entries[4] = {};
    MGBattingVec plane{0, 1, 0, 0};
    MGBattingVec finalPoint;

    uint32_t CountHitsOfClass(int32_t c) const;
    uint32_t CountStandingHits() const;
    uint32_t CountBonusHits() const;
    MGBattingTarget* FindBonusHit() const;
    bool Append(MGBattingTarget* target, const MGBattingVec& point);
};

// The collision filter of the casts.
constexpr uint32_t kBattingCastFilter = 64;
constexpr int32_t kBattingDisplaySlots = 9;
constexpr int32_t kBattingLayoutCount = 4;

enum : int32_t { kBattingFieldMoviePending = 1, kBattingFieldNoOverlay = 2, kBattingFieldMoviesOn = 4 };

class MGBattingField {
public:
    MGBattingField();
    ~MGBattingField();
    MGBattingField(const MGBattingField&) = delete;
    MGBattingField& operator=(const MGBattingField&) = delete;

    void Clear();
    void ClearAndEnable() {
        Clear();
        flags |= kBattingFieldMoviesOn;
    }
    // Fills the field with the targets of layout 0 Easy, 1 Normal, 2 Hard or 3 UltraHard; 0 when the
    // hardest course's card cannot get its render texture (nothing is placed then).
    int32_t BuildLayout(int32_t layout, const float (*placement)[4]);
    // Takes a target into the field's list (the layouts' way in).
    MGBattingTarget* Adopt(std::unique_ptr<MGBattingTarget> target);

    void KnockDownBonus();
    void ReviveClass(int32_t c);
    bool AnyStanding(int32_t c) const { return CountStanding(c) != 0; }
    uint32_t CountStanding(int32_t c) const;
    uint32_t CountDownBonus() const;
    void RaiseRandomBonus(int32_t n);
    void ResetDisplays();
    MGBattingTarget* FindByNumber(int32_t n) const;
    MGBattingTarget* FindStandingBonus() const;
    MGBattingTarget* FindFirstOfClass(int32_t c) const { return FindNextOfClass(c, nullptr); }
    MGBattingTarget* FindNextOfClass(int32_t c, const MGBattingTarget* after) const;
    void StartShine() {
        shineActive = 1;
        shineTime = 0.0f;
    }
    void CloseFlaps();
    void ShowPicture();
    void HidePicture();
    MGBattingVec BoardPoint(float u, float v) const;

    bool CastSegment(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to);
    bool CastSphere(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to, float radius);
    bool JudgeSwing(MGBattingHitList& list, const MGBattingVec& origin, const MGBattingVec& direction);
    // Pushes a swing aimed inside the standing targets' box away from its centre by `strength`.
    MGBattingVec AimAssist(const MGBattingVec& origin, const MGBattingVec& direction, float strength);

    void Update(float dt);
    // The opaque pass: the board, the markers scaled for the display, then every target.
    void Draw();
    // The main pass (the board's opaque layers under the shadow map) and the extra pass (its glow groups):
    // the board alone, each with the material groups of its own pass.
    void DrawMain();
    void DrawExtra();
    void Draw2D();

    // The targets' hit-movie records and the card's flaps.
    void HandOverRecord(MGBattingHitMovieRecord* record);
    void DropRecord(MGBattingHitMovieRecord* record);
    void AddFlap(MGBattingFlap* flap) { flaps.push_back(flap); }
    void DropFlap(MGBattingFlap* flap);
    bool HitMoviePlaying() const;

    // The game's one film player lives with the board (both last the whole visit); the pitching machine
    // reaches it through the globals.
    MGBattingFilmPlayer filmPlayer;
    CMesh* boardModel = nullptr;
    // The board's nine texture slots (the entries of its texture list that the display slots fill); null
    // while no course is built or when the board has no replaceable entries.
    MGBattingTextureRemap* boardTextures = nullptr;
    int32_t flags = kBattingFieldMoviesOn;
    std::vector<MGBattingHitMovieRecord*> pendingRecords;
    std::vector<MGBattingHitMovieRecord*> slotRecords[kBattingDisplaySlots];
    MGBattingFilmClip* hitMovie = nullptr;
    MGBattingMatrix placement;
    std::vector<std::unique_ptr<MGBattingTarget>> targets;
    int32_t slotTextures[kBattingDisplaySlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t overlayTexture = -1;
    int32_t pictureIndex = 0;
    int32_t shineActive = 0;
    float shineTime = -1.0f;
    float lastPanelPoint[2] = {};
    std::vector<MGBattingFlap*> flaps;
    int32_t lastLayout = -1;

private:
    template <typename HitFn>
    bool CastTargets(MGBattingHitList& list, const MGBattingVec& from, const MGBattingVec& to, HitFn hit);
    void PlaceTarget(std::unique_ptr<MGBattingTarget> target, const MGBattingTargetDesc& desc);
    void DrawCard();
    void ScaleMarkersForDisplay();
    void DrawHitMovie();
    void StoreBoardTextures();
    void SetShine(vqd::render_context* c, int32_t picture) const;
};
