// The arena stage's own screens (action 208): the tournament's title picture and round caption played in
// the layout "pjs_tougijyou_csetex" and handed to the stage meshes as a render texture, the disco-ball lights
// of the final round, and for the traditional Chinese and Korean texts a subtitle with the tournament's name
// and round for a few seconds.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/scene/draw_node.h"

class CCSEObjAll;
class CFileTexture;
class CRenderTexture;
struct DiscoballFactor;

constexpr int32_t kTougijyoCseTexActionId = 208;
constexpr uint32_t kCseTexCaptionBytes = 256;

// The tournament's picture and name for the stage screens (the title match for 0 and 13 up).
struct ArenaTournamentTitle {
    const char* picture;
    const char* name;
    bool titleMatch;
};
ArenaTournamentTitle GetArenaTournamentTitle(int32_t kind, bool allStar);

class CActionTougijyoCseTex final : public CActionBase {
public:
    CActionTougijyoCseTex(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Releases the layout, the picture and the override record and gives the stage meshes their textures back.
    ~CActionTougijyoCseTex() override;
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;

    void SetRound(int32_t round);
    void SetDiscoBall();
    void DisableDiscoBall();
    void SetTournament(int32_t kind);
    // Whether the subtitle shows now, for a language index (0-3).
    bool CaptionShown(int32_t language) const;
    // The layout of the last update drawn into its render texture (the draw of the screens' node).
    void DrawScreens();
    // The subtitle overlay (the draw of its own node).
    void DrawCaption();

    CCSEObjAll* layout = nullptr;
    CFileTexture* picture = nullptr;
    DiscoballFactor* discoBall = nullptr;
    CRenderTexture* screen = nullptr;  // the layout's render texture (the layout owns it)
    int32_t round = 0;
    int32_t kind = 0;
    bool titleMatch = false;
    char caption[kCseTexCaptionBytes] = {};
    float clock = 0.0f;
    int32_t noCaption = 0;
    bool pictureLoaded = false;
    bool layoutBound = false;
};

// The subtitle's draw node (draw-order word 0): its draw is the caption overlay.
class CDrawTougijyoCseTex final : public CDrawBase {
public:
    explicit CDrawTougijyoCseTex(CActionTougijyoCseTex* owner);
    void Draw() override;

private:
    CActionTougijyoCseTex* m_tex;
};
