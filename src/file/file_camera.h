// CFileCamera: one stage camera file, a short keyword text ("ID", "NAME", a kind keyword, per point "CAM",
// "PERS", "PX" .. "IZ", then optional tuning keys), parsed by the data hook into the fields below. When
// the stage's cameras are set up the camera manager asks each loaded file to create its camera, which
// the file builds, registers and hands its values to. The loader keeps no camera.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr int32_t kCameraFileNoKind = 27;
constexpr uint32_t kCameraFilePoints = 16;
constexpr float kCameraFileNoFov = -1000.0f;

// Bits of `given`: the optional keys the file gave.
constexpr uint32_t kCameraGivenPers = 0x80000000u;
constexpr uint32_t kCameraGivenMinH = 0x40000000u;
constexpr uint32_t kCameraGivenMaxH = 0x20000000u;
constexpr uint32_t kCameraGivenIniH = 0x04000000u;
constexpr uint32_t kCameraGivenIniD = 0x02000000u;
constexpr uint32_t kCameraGivenMinT = 0x01000000u;
constexpr uint32_t kCameraGivenMaxT = 0x00800000u;
constexpr uint32_t kCameraGivenOfsY = 0x00400000u;
constexpr uint32_t kCameraGivenFollow = 0x00200000u;
constexpr uint32_t kCameraGivenInitDeg = 0x00100000u;
constexpr uint32_t kCameraGivenRangeIn = 0x00080000u;
constexpr uint32_t kCameraGivenNoChain = 0x00040000u;

// Skips the rest of the token at the position (if any), then every separator: the start of the next token
// or the terminating zero. Tokens are runs of '-', '.', digits and upper-case letters.
const char* CameraFileNextToken(const char* position);

class CFileCamera : public CFileBase {
public:
    CFileCamera(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Creates, names and registers the camera of the file's kind and hands it every value: its id, or 0
    // when the kind is none or the camera manager gives no id.
    uint32_t CreateCamera();
    // Parses a camera text of size bytes (the data hook's work).
    void Parse(const char* text, uint32_t size);

    uint32_t id = 0;
    int32_t kind = kCameraFileNoKind;
    uint32_t point_count = 0;
    uint32_t point_index = 0;
    float point_fov[kCameraFilePoints];
    float point_eye[kCameraFilePoints][4];
    float point_target[kCameraFilePoints][4];
    uint32_t given = 0;
    float min_h = 0.0f, max_h = 0.0f, ini_h = 0.0f, ini_d = 0.0f, min_t = 0.0f, max_t = 0.0f;
    float offset_y[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float follow = 0.0f;
    float init_deg = -1000.0f;
    uint32_t range_in = 0;
    uint32_t chain = 1;
    int32_t move_mode = 4;  // 0 linear, 1 curve, 2 linear by speed, 3 curve by speed, 4 none
    float move_value = 0.0f;
    float move_speed = 0.0f;

private:
    // One pass over the keys at the position; false when the parse must end (no kind read yet).
    bool Pass(const char*& position);
};
