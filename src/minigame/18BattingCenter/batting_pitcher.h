// The pitchers: the machine that shows a filmed pitcher and lets the ball go at the film's release frame,
// and the pitcher character of the story challenge who winds up and throws.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/18BattingCenter/batting_vec.h"

class MGBattingFilmScreen;
class MGBattingHumanPitcher;
class IStagePartMesh;
struct MGBattingTextureRemap;

class MGBattingPitcher {
public:
    virtual ~MGBattingPitcher() = default;
    virtual void Update(float) {}
    virtual void PrepareDraw() {}
    virtual void DrawOpaque() {}
    virtual void Draw() {}
    virtual void DrawExtra() {}
    virtual bool StartPitch() = 0;
    virtual bool IsReleased() = 0;
    virtual MGBattingVec GetReleasePoint() = 0;
    virtual void AfterRelease() {}
    virtual bool IsCharacter() const { return false; }
};

class MGBattingPitcherMovie final : public MGBattingPitcher {
public:
    // Null when the film player cannot be made.
    static MGBattingPitcherMovie* Create(const MGBattingPlacement& placement);
    ~MGBattingPitcherMovie() override;

    void Update(float step) override;
    // The film's picture goes into the screen's texture list at the entry of "rendertex01".
    void PrepareDraw() override;
    void DrawOpaque() override;
    void Draw() override;
    void DrawExtra() override;
    bool StartPitch() override;
    bool IsReleased() override { return (flags & 2u) != 0; }
    MGBattingVec GetReleasePoint() override;

    int32_t sequence = 1;
    uint32_t flags = 0;
    IStagePartMesh* screen = nullptr;  // stage mesh 105 of the cage
    MGBattingTextureRemap* screenRemap = nullptr;  // its texture list, null when the mesh has none
    MGBattingFilmScreen* film = nullptr;
    MGBattingPlacement placement;
};

class MGBattingPitcherHuman final : public MGBattingPitcher {
public:
    static constexpr int32_t kStanceMotion = 2220;
    static constexpr int32_t kPitchMotion = 6647;
    static MGBattingPitcherHuman* Create(const MGBattingPlacement& placement);
    ~MGBattingPitcherHuman() override;

    void Update(float step) override;
    bool StartPitch() override;
    bool IsReleased() override;
    MGBattingVec GetReleasePoint() override;
    void AfterRelease() override;
    bool IsCharacter() const override { return true; }

    MGBattingHumanPitcher* character = nullptr;
    int32_t windUp = 0;
};
