// Feeds arbitrary bytes to the heat-action event-file path: the loader's conversion, then, when accepted, a
// whole play-data set-up and a few frames over it (sets, timelines, walks, the clock step). The same bytes
// also go in raw as a timeline block and as a cut list. Any read or write outside the buffers is a finding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/file/file_hact.h"
#include "src/hact/hact_effect_list.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_element.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/hact_tev_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

struct FuzzOwner {
    void Bind(EffectListEntry&) {}
};


// Event files with a node tree (transform, camera with effect elements, a human with a timeline, a bone), a
// sound list and collision boxes, and a cut list.
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    TevSpec s;
    TevNodeSpec root;
    root.id = 100;
    root.name = "root";
    root.kind = kHActNodeTransform;
    TevNodeSpec cam;
    cam.id = 101;
    cam.name = "camera0";
    cam.kind = kHActNodeCamera;
    cam.parent = 0;
    TevElementSpec e;
    e.type = kHActElemEffect;
    e.subKind = 1019;
    e.effectName = "start_here";
    e.start = 1.0f;
    e.end = 40.0f;
    TevElementSpec motion;
    motion.fileName = "motion.gmt";
    motion.end = 3.0f;
    cam.elements = {e, motion};
    TevNodeSpec human;
    human.id = 102;
    human.name = "performer";
    human.model = "model";
    human.kind = kHActNodeActor;
    human.subKind = kHActSubHuman;
    human.parent = 0;
    human.timeline = true;
    human.records.resize(2);
    human.records[0].payloadBytes = 8;
    TevNodeSpec bone;
    bone.id = 103;
    bone.kind = kHActNodeBone;
    bone.parent = 2;
    bone.boneIndex = 7;
    s.nodes = {root, cam, human, bone};
    s.sounds = {1, 2};
    s.boxes = {TevBoxSpec{}};
    TevSpec single;
    single.nodes = {root};
    return {write_tev(s), write_tev(single), write_cutdata({125, 300})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // Caption and other effects start actions of their own; the game's action manager owns them.
    static CActionManager* manager = [] {
        auto* m = new CActionManager();
        g_pActionManager = m;
        return m;
    }();
    (void)manager;
    // An allocation of exactly the file's size (the heap's alignment serves the word reads).
    std::unique_ptr<uint8_t[]> file(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(file.get(), data, size);

    // Raw timeline block.
    {
        FuzzOwner owner;
        TVEffectListCustom<FuzzOwner, 100> list;
        list.owner = &owner;
        list.binder = &PlaceByMember<FuzzOwner, &FuzzOwner::Bind>;
        list.AddElements(file.get(), static_cast<uint32_t>(size), 0);
        list.Update(1.0f, nullptr, nullptr, 1, nullptr, 1);
        list.Disable(1);
        list.Update(2.0f, nullptr, nullptr, 1, nullptr, 1);
    }

    float current = 0.0f, next = 0.0f, previous = -kHActFrameEpsilon;
    int32_t whole = 0, active = 1;
    uint32_t flags = 0, conditions = 0, pending = 0;
    HActClockRef clock{&current, &next, &previous, &whole, &flags, &conditions, &pending, &active};

    uint8_t* bytes = file.get();
    if (!HactTevPrepare(bytes, static_cast<uint32_t>(size))) return 0;
    CHActPlayData play(0, nullptr, nullptr);
    play.SetClock(clock);
    play.SetEventData(bytes, static_cast<uint32_t>(size));
    play.frameRateMode = 1;
    // The same bytes as a cut list.
    play.cutList = reinterpret_cast<const uint32_t*>(bytes);
    play.cutCount = static_cast<uint32_t>(size / 4);
    play.CreateSets();
    play.ChooseCameraPlain();
    play.Start();
    for (int frame = 0; frame < 4; ++frame) {
        play.StepClock();
        previous = current;
        current = next;
        flags = 0;
        play.Update();
        play.UpdateElements();
        play.Draw(4);
    }
    (void)play.IsReady();
    (void)play.IsPastEnd(current);
    return 0;
}
