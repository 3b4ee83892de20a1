// The skinning side of a person's draw: the frame's skinning-palette jobs (one per drawn part, run by the
// job workers and waited for by the draw), the face pose that the facial channels build on the face bones,
// and the register layout of the person's shader constants.
#pragma once

#include <cstdint>

namespace vqd {
struct cgs_model;
}

// ---- skinning-palette jobs
// Entries of the frame's ticket list: every part drawn in a frame takes one; beyond that a part is skinned
// at once on the calling thread.
constexpr int32_t kSkinJobCapacity = 4096;

// Opens the job list of the frame's human walk (the counter starts again at 0).
void BeginSkinJobs();
// Closes it: the counter becomes the previous batch count.
void EndSkinJobs();
// Clears the previous batch count and the open flag.
void ClearSkinJobs();
// At the frame close, after every job has finished: the counter starts again.
void ResetSkinJobCounter();
// Computes the palette of a part: for each of the model's bones, the first three rows of the transpose of
// B x N x W (B the bone's inverse bind matrix when the model has one, N the bone's matrix of the source,
// W the world matrix), 48 bytes per bone.
void ComputeSkinPalette(const vqd::cgs_model* model, float (*out)[12], const float (*nodes)[16], const float world[16]);
// Queues ComputeSkinPalette on the job workers (the world matrix is copied) and returns the list index the
// part keeps, or -1 when the palette was computed at once (no job system, or the list or job table full).
int32_t SubmitSkinningJob(const float world[16], float (*out)[12], const float (*nodes)[16],
                             const vqd::cgs_model* model);
// Waits for the job of a list index and clears the entry; nothing for -1 or an index outside the list.
void WaitSkinPaletteJob(int32_t index);
// Jobs issued since the list opened, the previous batch's count, and whether the list is open.
int32_t SkinJobsIssued();
int32_t SkinJobsPrevious();
bool SkinJobsOpen();

// ---- face pose
// A face pose record: a 32-byte header with the entry count at bytes 16-19, then 112-byte entries laid out as
// the face-channel records (name keys, rotation quaternion at 64, translation at 80, bone number at 96).
constexpr uint32_t kFacePoseHeaderBytes = 32;
constexpr uint32_t kFacePoseEntryBytes = 112;
// Bytes of one work pose for a part of n bones, and of the three work poses a part's face skinning takes.
constexpr uint32_t FacePoseBytes(uint32_t bones) { return bones * kFacePoseEntryBytes + kFacePoseHeaderBytes; }

struct FacePose {
    uint8_t* data = nullptr;  // header and entries
    uint32_t room = 0;        // entries the buffer holds

    uint32_t Count() const;
    void Clear();
    // The entry of a bone number, or null.
    uint8_t* Find(int32_t bone) const;
    // Appends a copy of an entry; false when the pose is full.
    bool Append(const uint8_t* entry);
    // Appends a copy of every entry of another pose, in its order, while there is room; the number appended.
    uint32_t AppendAll(const FacePose& other);
    // Adds the rest pose of an entry's bone when the pose has no entry for it (zero for bone numbers -1, -2).
    void AddRest(const uint8_t* entry, const vqd::cgs_model* model);
    // Moves the pose's entry for the bone towards the given entry by the weight (see the .cpp).
    void Blend(const uint8_t* entry, const vqd::cgs_model* model, float weight);
    // Adds the rest entries of both poses to each other, then blends every entry of the other pose.
    void Merge(FacePose& other, const vqd::cgs_model* model, float weight);
};

namespace human_draw {
// Spherical blend of two quaternions (x, y, z, w) along the shorter arc; linear weights when they are nearly
// parallel. Not normalised.
void QuaternionSlerp(float out[4], const float a[4], const float b[4], float t);
}  // namespace human_draw

// out = Rx(angle) x in: rows 1 and 2 mixed by the sine and cosine of the 16-bit angle, rows 0 and 3 copied.
void RotateMatrixX16(float out[16], int32_t angle, const float in[16]);

// ---- shader constants
// The person's 16 constant rows go to these vertex and pixel registers; a hostess's dress colours to the
// pixel registers from kHumanDressRegister.
constexpr uint32_t kHumanConstantRegister = 36;
constexpr uint32_t kHumanConstantRows = 16;
constexpr uint32_t kHumanDressRegister = 68;
