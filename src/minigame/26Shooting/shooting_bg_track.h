// The wakes on the first gallery's sea: generators follow the gun and the soft cubes, lay tracks of nodes
// from a fixed pool while their target flies low over the water, and the tracks spread and fade within a
// second as the world drifts past.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShootingCube;

class MGShootingBGTrack {
public:
    static constexpr int32_t kNodes = 512;
    static constexpr int32_t kMaxCubeGens = 132;
    static constexpr uint32_t kStripLimit = 877;

    struct Node {
        float birth = 0.0f;
        float u = 0.0f;
        float angle = 0.0f;
        float angleRate = 0.0f;
        float position[4] = {};
        float side[4] = {};
        float growth[4] = {};
        Node* next = nullptr;  // older
    };

    struct Track {
        float time = 0.0f;
        float u = 0.0f;
        float uRate = 0.0f;
        float emission = 0.0f;
        float position[4] = {};
        float side[4] = {};
        float growth[4] = {};
        Node* nodes = nullptr;  // newest first
        Track* prev = nullptr;
        Track* next = nullptr;
        Track* orphanNext = nullptr;
        bool orphaned = false;
        int32_t NodeCount() const;
    };

    class Gen {
    public:
        explicit Gen(MGShootingBGTrack* owner) : m_owner(owner) {}
        virtual ~Gen();
        Gen(const Gen&) = delete;
        Gen& operator=(const Gen&) = delete;
        // Samples the target and lays this frame's part of the wake.
        virtual void Update(const float* drift, float time);
        virtual MGShootingCube* GetTarget() const { return nullptr; }

        float m_sample[4] = {};
        Track* m_track = nullptr;
        Gen* m_prev = nullptr;
        Gen* m_next = nullptr;
        MGShootingBGTrack* m_owner;

    protected:
        void Lay(const float* drift, float time);
    };

    class GenCube final : public Gen {
    public:
        GenCube(MGShootingBGTrack* owner, MGShootingCube* cube);
        ~GenCube() override;
        void Update(const float* drift, float time) override;
        MGShootingCube* GetTarget() const override { return m_cube; }
        MGShootingCube* m_cube;
        static inline int32_t s_count = 0;
    };

    class GenPlayer final : public Gen {
    public:
        explicit GenPlayer(MGShootingBGTrack* owner);
        ~GenPlayer() override;
        void Update(const float* drift, float time) override;
        static inline GenPlayer* s_instance = nullptr;
    };

    MGShootingBGTrack();
    ~MGShootingBGTrack();
    MGShootingBGTrack(const MGShootingBGTrack&) = delete;
    MGShootingBGTrack& operator=(const MGShootingBGTrack&) = delete;
    static MGShootingBGTrack* Instance() { return s_instance; }

    // 0 (nothing made) when 132 cube generators live or it cannot be allocated.
    int32_t AddCubeGen(MGShootingCube* cube);
    void RemoveCubeGen(MGShootingCube* cube);
    int32_t AddPlayerGen();
    void DeletePlayerGen();

    void Update(const float* drift);
    void Draw();

    int32_t FreeNodeCount() const;
    Gen* FirstGen() const { return m_gens; }
    Track* FirstTrack() const { return m_tracks; }

    float m_time = 0.0f;

private:
    friend class Gen;
    Track* NewTrack(const float* at, float time);
    void Orphan(Track* track);
    void Sample(Track* track, const float* q, float y, float c, const float* drift, float time);
    void Advance(Track* track, const float* drift, float time);
    void FreeTrack(Track* track);
    void AppendGen(Gen* gen);
    void UnlinkGen(Gen* gen);

    Gen* m_gens = nullptr;
    Track* m_tracks = nullptr;
    Track* m_orphans = nullptr;
    Node* m_free = nullptr;
    Node m_pool[kNodes];

    static inline MGShootingBGTrack* s_instance = nullptr;
};

}  // namespace MGShooting
