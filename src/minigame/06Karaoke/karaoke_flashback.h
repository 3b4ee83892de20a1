// The spot performances' pieces: the heat action and spot vocal of a (context, song), the screen-tint fader
// that whitens the screen around a heat action, the frame of a heat action that follows the song clock, and
// the flashback list of the performances already seen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/minigame/06Karaoke/karaoke_cse.h"
#include "src/minigame/06Karaoke/karaoke_ranking.h"

class CSEObj;
class CSIXAXISListener;

namespace mng_karaoke {

struct KaraokeMenuInput;

constexpr int32_t kKaraokeFlashbackRows = 7;

// The heat-action archive of (context, song), 0 none; the name it plays by ("MGM_" and its number; context 14
// with song 10 plays "MGM_20733" from archive 20730). False (empty name) when there is none.
int32_t KaraokeSpotArchive(int32_t context, int32_t song);
bool KaraokeSpotActionName(int32_t context, int32_t song, char* out, size_t size);
// The heat action a (context, song) plays as its spot performance: song 1 takes row 15 in every context.
bool KaraokeSpotRequestName(int32_t context, int32_t song, char* out, size_t size);
// The spot time of a song in milliseconds (0 outside the songs).
float KaraokeSpotTime(int32_t song);
// "data/sound/stream/karaoke/<name>.adx" for the spot vocal of a performance index.
bool KaraokeSpotVocalPath(int32_t performance, char* out, size_t size);

// A full-screen tint that fades between colours over 30 frames: state 0 idle, 1 fading and then held, 2 fading
// and then idle, 3 held at the target.
struct KaraokeFader {
    void Start(int32_t state, uint32_t target);
    void Update();
    void Draw() const;
    int32_t state = 0;
    int32_t elapsed = 0;
    int32_t duration = 1;
    uint32_t current = 0, target = 0, start = 0;
};

// The heat-action frame (at 30 per second) that matches the song clock past the spot time; accumulator keeps
// the previous answer doubled in frames.
float KaraokeHActFrame(float songTime, float lastSongTime, float spotTime, float* accumulator);

// The performances seen, by partner and song, to watch one again.
class KaraokeCSEFlashBack : public KaraokeCSEBase {
public:
    static constexpr int32_t kObjects = 16;
    explicit KaraokeCSEFlashBack(int32_t layout);
    ~KaraokeCSEFlashBack() override;
    void Hide() override;
    // Lists the performances whose bit is set in the mask, in the gallery's order.
    void Show() override;
    void ShowMask(uint32_t mask);
    void Update();
    void Step(const KaraokeMenuInput& in);
    void Draw();
    int32_t ChosenEntry() const { return top + cursor; }

    int32_t state = 3;
    int32_t cursor = 0;
    int32_t top = 0;
    int32_t maxTop = 0;
    int32_t count = 0;
    int32_t cancelled = 0;
    int32_t entries[23][2] = {};
    CSEObj* objects[kObjects] = {};
    CSIXAXISListener* listener = nullptr;
    KaraokeScrollBar scrollBar;
};

}  // namespace mng_karaoke
