// CActTrackManager (action 45): the owner of every ribbon track, in 32 slots (-1 means none). Cut-scene
// effect playback, reactive objects and heat actions create, feed, end and kill ribbons through it; it
// names the ribbon styles from the track parameter file and keeps the ribbon textures resident, at most
// eight columns per texture row.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/effect/track_data_table.h"
#include "src/effect/track_ribbon.h"

constexpr int32_t kTrackManagerActionId = 45;
constexpr int32_t kTrackSlots = 32;
constexpr int32_t kTrackDataRow = 6;
constexpr int32_t kTrackTextureRows = 6;
constexpr int32_t kTrackResidentColumns = 8;
constexpr uint32_t kTrackPassMask = 0xC2000;  // scene passes 13, 18 and 19
constexpr uint8_t kTrackNoColumn = 0xFF;

class CActTrackManager final : public CActionBase {
public:
    CActTrackManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Destroys every ribbon and releases the ribbon texture rows.
    ~CActTrackManager() override;

    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t* out) override;
    void CreateDrawNode() override;

    // A ribbon from a style record; with tag 1 not 0 a ribbon of the same tags, texture column and style
    // that ended at most 2 frames ago is revived instead. The slot, or -1.
    int32_t CreateTrack(uint32_t n, const float (*points)[4], const TrackParam& param, uint8_t tag1, uint8_t tag2);
    // A ribbon from the style of a 16-byte name (upper case, each 8-byte half reversed), the texture set from
    // the fighter slot; -1 without a free slot or before the parameter file has loaded.
    int32_t CreateTrackByName(uint32_t n, const float (*points)[4], const char* name16, int32_t fighterSlot,
                              uint8_t tag, int32_t parity);
    // The same for a thrown or swung object: parity 0, both spreads 1, tags 0, every sample a control entry.
    int32_t CreateTrackForObject(uint32_t n, const float (*points)[4], const char* name16, int32_t fighterSlot);
    // Adds the sample and rebuilds at once; a sample of another point count destroys the ribbon.
    void AddPoints(int32_t slot, uint32_t n, const float (*points)[4]);
    // Ends the ribbon: it scrolls and fades every frame by itself.
    void EndTrack(int32_t slot);
    // Lets the ribbon scroll and fade at the rebuilds its owner's samples cause.
    void ReleaseTrack(int32_t slot);
    // Lets the ribbon grow again: held (no scrolling) and, if it was let go, no longer fading.
    void FreezeTrack(int32_t slot);
    bool KillTrack(int32_t slot);
    bool IsTrackFree(int32_t slot) const;
    void KillAllTracks();
    // The style of a name in the parameter file (even entries for parity 1, odd for 0); the default style
    // when the file has not loaded or has no such name.
    TrackParam FindParam(const char* name16, int32_t parity) const;
    // Whether a fighter slot draws with the first texture set.
    static bool UsesFirstTextureSet(int32_t fighterSlot);

    TrackSetup MakeSetup(const TrackParam& param, uint32_t n, bool firstSet);
    void RequestTextures(const TrackParam& param, bool firstSet);
    void TouchTextures(int32_t row, uint8_t column);

    CTrack* TrackAt(int32_t slot) const { return slot >= 0 && slot < kTrackSlots ? tracks[slot] : nullptr; }

    CTrack* tracks[kTrackSlots] = {};
    int32_t nextSlot = 0;
    uint8_t textureLists[kTrackTextureRows][kTrackResidentColumns];
    int32_t liveCount = 0;

private:
    int32_t TakeFreeSlot();
    int32_t Place(int32_t slot, uint32_t n, const float (*points)[4], const TrackSetup& setup, uint8_t tag1,
                  uint8_t tag2);
    void Destroy(int32_t slot);
};

// The live track manager, or null.
CActTrackManager* GetTrackManager();
