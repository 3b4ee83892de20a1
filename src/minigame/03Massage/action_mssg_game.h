// The massage play (action 178): the stand gauge phase while the massage heat action plays, the finish phase
// of stick strokes against a timer, the outcome picture, the result panel and the exit fade.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/minigame/03Massage/mssg_heart.h"
#include "src/minigame/03Massage/mssg_push.h"
#include "src/minigame/03Massage/mssg_stand_gauge.h"
#include "src/minigame/03Massage/mssg_widgets.h"

class CSIXAXISListener;

constexpr int32_t kMssgPushKeys = 128;


enum MssgOutcome : int32_t { kMssgRanToEnd = 0, kMssgLevelEmpty = 1, kMssgLevelTop = 2, kMssgFinishTimeout = 3 };

class CActionMssgGame final : public CActionBase, public CMssgPushReceiver {
public:
    CActionMssgGame(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMssgGame() override;

    int32_t GetKind() override { return m_state == 6 ? kPauseBlocked : kPauseNoOpinion; }
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void RequestStart();
    // A push event of the playing heat action. 1 when the key was new and its push was queued; 0 when it
    // was refused (no gauge, 128 keys taken, key already taken, an index outside its table).
    int32_t RegisterPush(const MssgPushKey& key, const MssgPushParams& params) override;

    void StartMassage();
    void UpdateMassage();
    void EndMassage();
    void StartFinish();
    void UpdateFinish();
    void EndFinish();
    void Succeed();
    void Fail();
    void UpdateSuccessPicture();
    void UpdateFailurePicture();
    void ShowResult();
    void UpdateResult();
    void UpdateExit();

    uint32_t m_flags = 0;
    int32_t m_state = 0;
    int32_t m_nextState = 0;
    int32_t m_frameCount = 0;
    int32_t m_outcome = 0;
    CSIXAXISListener* m_listener = nullptr;
    CMssgStandGauge* m_standGauge = nullptr;
    CMssgHeart* m_heart = nullptr;
    CMssgScore* m_score = nullptr;
    CMssgPointEff* m_pointEff = nullptr;
    CMssgFinishGauge* m_finishGauge = nullptr;
    CMssgFinishTimer* m_finishTimer = nullptr;
    CMssgPic* m_pic = nullptr;
    float m_picAlpha = 0.0f;
    int32_t m_picIndex = 0;
    CMssgResult* m_result = nullptr;
    MssgPushKey* m_pushKeys = nullptr;
    int32_t m_pushKeyCount = 0;
    uint32_t m_overloadSound = 0xFFFFFFFFu;
    int32_t m_startEffect = -1;
    int32_t m_finishEffect = -1;
    float m_finishEffectTime = 0.0f;
    // Whether the last result set a new best total.
    bool m_newBest = false;

private:
    void EndCommon(int32_t nextState);
    void StopEffect(int32_t kind, int32_t* slot);
};
