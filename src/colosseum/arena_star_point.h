// The arena record card (action 196): a pause dialog with the protagonist's fame title and stars, the arena
// record and win rate, the tournaments won, the points still needed for the next fame level, the fame gauge
// and the protagonist's picture. It changes nothing; any confirm or cancel press closes it.
#pragma once

#include <cstdint>
#include <string>

#include "src/action/action_pause.h"
#include "src/scene/draw_node.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CFileTougijyo;
class CFileTougijyoTournament;
class CSIXAXISListener;

constexpr int32_t kTougijyoStarPointActionId = 196;

// The card's second overlay node, sorted after the plain one; the card shows no figure, so it draws nothing.
class CDrawTougijyoStarPointMannequin final : public CDrawBase {
public:
    static constexpr int32_t kSortKey = 3;
    CDrawTougijyoStarPointMannequin(CActionBase* owner, uint32_t passMask);
    void Draw() override {}
};

class CActionTougijyoStarPoint final : public CActionPauseBase {
public:
    CActionTougijyoStarPoint(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTougijyoStarPoint() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    int32_t ResumesWithDialogs() override { return 1; }

    void Step(bool close);

    // The record card's texts: the win rate ("%d%%", 0 without matches) and the points still needed.
    std::string RateText() const;
    std::string PointsNeededText() const;
    // The gauge value 0-100 of the record's fame points.
    float GaugeValue() const;
    // Wins and losses over every singles fighter and tag pair.
    void CountRecord(int32_t* wins, int32_t* losses) const;

    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layout = nullptr;
    CSEObj* header = nullptr;
    CSEObj* card = nullptr;
    CSEObj* gauge = nullptr;
    CFileTougijyo* fighters = nullptr;
    CFileTougijyoTournament* tournaments = nullptr;
    CFileTexture* picture = nullptr;
    bool setupDone = false, drawable = false;
    bool fightersLoaded = false, tournamentsLoaded = false, pictureLoaded = false;
    bool modePushed = false;
    float gaugePosition[2] = {};
    float picturePosition[2] = {};
};
