/*
 * Builds the vertex buffers of the gallery pieces from fixed outlines and a few random measures.
 * The block pieces write box grids straight into a buffer; the others collect triangles in a
 * maker, which computes normals and then makes the buffer. The kind functions choose the measures
 * and call the SetUp functions, and two tables map a kind number to its function. The result is 1
 * with holder->buffer set, or 0 on failure, where the holder and a buffer already stored in it
 * stay with the caller to free.
 */
#include "src/minigame/26Shooting/shooting_piece_shapes.h"

#include <cmath>
#include <memory>

#include "engine/gs/vb_draw.h"
#include "src/minigame/26Shooting/shooting_cube_mesh_maker.h"
#include "src/minigame/26Shooting/shooting_save_record.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
constexpr float kPieceBottom = -0.45f;
constexpr float kPieceTop = 0.45f;

float PieceRandom() { return float(Random15()) / 32767.0f; }

struct MakerDeleter {
    void operator()(MGShootingCubeMeshMaker* m) const { delete m; }
};

ShootingMeshVec At(float x, float y, float z) { return {x, y, z, 1.0f}; }
ShootingMeshVec Moved(ShootingMeshVec p, const float* offset) {
    p.x += offset[0], p.y += offset[1], p.z += offset[2];
    return p;
}

// An outline point in (x, z) with an offset its top and bottom take.
struct OutlinePoint {
    // The offset is borrowed, not copied, and must point to at least three floats that outlive the
    // point. It moves bottom and top alike, so the piece keeps its height of 0.9 there.
    float x, z;
    const float* offset;
};
const float kNoOffset[4] = {};

ShootingMeshVec Bottom(const OutlinePoint& p) { return Moved(At(p.x, kPieceBottom, p.z), p.offset); }
ShootingMeshVec Top(const OutlinePoint& p) { return Moved(At(p.x, kPieceTop, p.z), p.offset); }

// Bottom and top caps of the triangles given by outline indices, then a wall along every outline edge.
void Extrude(MGShootingCubeMeshMakerEZ& m, const OutlinePoint* outline, int32_t n, const int32_t (*caps)[3],
             int32_t capCount) {
    for (int32_t i = 0; i < capCount; ++i)
        m.AddTriangle(Bottom(outline[caps[i][0]]), Bottom(outline[caps[i][1]]), Bottom(outline[caps[i][2]]));
    for (int32_t i = 0; i < capCount; ++i)
        m.AddTriangle(Top(outline[caps[i][0]]), Top(outline[caps[i][1]]), Top(outline[caps[i][2]]));
    // Only the first n points get walls; a point after them, such as the centre of the bracket's
    // middle part, serves the caps alone. The modulo joins the last point to the first.
    for (int32_t i = 0; i < n; ++i) {
        const OutlinePoint& p = outline[i];
        const OutlinePoint& q = outline[(i + 1) % n];
        m.AddQuad(Bottom(p), Bottom(q), Top(p), Top(q));
    }
}

int32_t FinishMaker(MGShootingPieceMesh* holder, MGShootingCubeMeshMaker& m) {
    m.ComputeFaceNormals();
    holder->buffer = m.BuildVertexBuffer();
    return holder->buffer != nullptr ? 1 : 0;
}

int32_t BuildBoxes(MGShootingPieceMesh* holder, const BoxGridDesc* boxes, int32_t n) {
    uint32_t count = 0;
    for (int32_t i = 0; i < n; ++i) count += BoxGridVertexCount(boxes[i].nx, boxes[i].ny, boxes[i].nz);
    vqd::cgs_vertex_buffer* vb = vqd::gs_create_vertex_buffer(kPieceVertexFormat, count);
    if (vb == nullptr) return 0;
    // Stored before the update begins, so that CreatePieceMesh can release it if this function
    // fails below.
    holder->buffer = vb;
    auto* out = static_cast<PieceVertex*>(vqd::gs_vb_update_begin(vb));
    if (out == nullptr) return 0;
    uint32_t written = 0;
    for (int32_t i = 0; i < n; ++i) written += BuildBoxGrid(out + written, boxes[i]);
    WriteCornerWeights(out, written);
    vqd::gs_vb_update_end(vb);
    return 1;
}

// As r goes from 0 to 1, these four give 0.85 to 0.95, 0.1 to 0.3, 0.2 to 0.4 and -0.2 to -0.3.
float HexScale(float r) { return 0.85f + 0.099999964f * r; }
float BracketA(float r) { return 0.1f + 0.20000002f * r; }
float BracketB(float r) { return 0.2f + 0.2f * r; }
float Sunk(float r) { return -0.2f - 0.1f * r; }

// The parity of the play count picks the split: a count of 4 gives two blocks, 5 gives four.
int32_t KindTwoOrFour(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record) {
    return (MGShootingSaveRecord::GetPlayCount() & 1) == 0 ? SetUpShootingTwoBlocks(holder, record)
                                                           : SetUpShootingFourBlocks(holder, record);
}

// Kinds 1-5: the hex piece with its draws in the table's order.
int32_t KindHex1(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingHexPieceParams p;
    p.s = HexScale(PieceRandom());
    return SetUpShootingHexPiece(h, p);
}
int32_t KindHex2(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingHexPieceParams p;
    p.s = HexScale(PieceRandom());
    p.apex[1] = Sunk(PieceRandom());
    return SetUpShootingHexPiece(h, p);
}
int32_t KindHex3(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingHexPieceParams p;
    const float r1 = PieceRandom();
    // One draw sets both heights, so the middle stays 0.6 above the corners: r1 = 0.5 gives 0.3
    // and -0.3. The scale takes the second draw.
    p.apex[1] = 0.6f * r1;
    p.corner[1] = 0.6f * r1 - 0.6f;
    p.s = HexScale(PieceRandom());
    return SetUpShootingHexPiece(h, p);
}
int32_t KindHex4(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingHexPieceParams p;
    p.s = HexScale(PieceRandom());
    p.corner[1] = Sunk(PieceRandom());
    return SetUpShootingHexPiece(h, p);
}
int32_t KindHex5(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingHexPieceParams p;
    const float r1 = PieceRandom();
    // The reverse of kind 3: the corners stand 0.6 above the middle.
    p.corner[1] = 0.6f * r1;
    p.s = HexScale(PieceRandom());
    p.apex[1] = 0.6f * r1 - 0.6f;
    return SetUpShootingHexPiece(h, p);
}

// Kinds 6-10: the bracket piece.
int32_t KindBracket6(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingBracketParams p;
    p.a = BracketA(PieceRandom());
    p.b = BracketB(PieceRandom());
    return SetUpShootingBracketPiece(h, p);
}
int32_t KindBracket7(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingBracketParams p;
    p.a = BracketA(PieceRandom());
    p.b = BracketB(PieceRandom());
    p.outer[1] = Sunk(PieceRandom());
    return SetUpShootingBracketPiece(h, p);
}
int32_t KindBracket8(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingBracketParams p;
    const float r1 = PieceRandom();
    // The ridge lies 0.6 above the outer edge. r1 is drawn before a and b, so moving that draw
    // would change all three measures for the same random sequence.
    p.ridge[1] = 0.6f * r1;
    p.a = BracketA(PieceRandom());
    p.b = BracketB(PieceRandom());
    p.outer[1] = 0.6f * r1 - 0.6f;
    return SetUpShootingBracketPiece(h, p);
}
int32_t KindBracket9(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingBracketParams p;
    p.a = BracketA(PieceRandom());
    p.b = BracketB(PieceRandom());
    p.ridge[1] = Sunk(PieceRandom());
    return SetUpShootingBracketPiece(h, p);
}
int32_t KindBracket10(MGShootingPieceMesh* h, const MGShootingPieceKindRecord&) {
    ShootingBracketParams p;
    const float r1 = PieceRandom();
    p.ridge[1] = 0.6f * r1 - 0.6f;
    p.outer[1] = 0.6f * r1;
    p.a = BracketA(PieceRandom());
    p.b = BracketB(PieceRandom());
    return SetUpShootingBracketPiece(h, p);
}

int32_t Kind2HexDisc(MGShootingPieceMesh* h, const MGShootingPieceKindRecord& record) {
    return SetUpShooting2HexDisc(h, record.variant);
}
}  // namespace

int32_t SetUpShootingTwoBlocks(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record) {
    (void)record;
    const BoxGridDesc halves[2] = {{2, 1, 4, -0.45f, -0.01f, -0.45f, 0.45f, -0.45f, 0.45f},
                                   {2, 1, 4, 0.01f, 0.45f, -0.45f, 0.45f, -0.45f, 0.45f}};
    return BuildBoxes(holder, halves, 2);
}

int32_t SetUpShootingFourBlocks(MGShootingPieceMesh* holder, const MGShootingPieceKindRecord& record) {
    (void)record;
    const float r = PieceRandom();
    // For r = 0.5, g is 0.05, e is 0.1, c is 0.45 and x0 is -0.275, so the middle pair spans
    // -0.225 to 0.225 in x. The widths c / 2, g, c, g and c / 2 add up to 1. As r grows, the gaps
    // in x widen and the gap in z narrows.
    const float g = 0.025f + 0.05f * r, e = 0.05f + 0.1f * (1.0f - r), c = (1.0f - 2.0f * g) / 2.0f;
    const float x0 = c / 2.0f - 0.5f;
    const BoxGridDesc boxes[4] = {
        {1, 1, 4, -0.5f, x0, -0.45f, 0.45f, e / 2.0f - 0.5f, 0.5f - e / 2.0f},
        {1, 1, 4, x0 + g + c + g, 0.5f, -0.45f, 0.45f, e / 2.0f - 0.5f, 0.5f - e / 2.0f},
        {2, 1, 2, x0 + g, x0 + g + c, -0.45f, 0.45f, -0.5f, -e / 2.0f},
        {2, 1, 2, x0 + g, x0 + g + c, -0.45f, 0.45f, e / 2.0f, 0.5f},
    };
    return BuildBoxes(holder, boxes, 4);
}

int32_t SetUpShootingHexPiece(MGShootingPieceMesh* holder, const ShootingHexPieceParams& params) {
    std::unique_ptr<MGShootingCubeMeshMakerEZ, MakerDeleter> m(MGShootingCubeMeshMakerEZ::Create(1024, 512));
    if (m == nullptr) return 0;
    static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    static const int32_t kWedgeCaps[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& sign : kSigns) {
        const float sx = sign[0], sz = sign[1];
        // Only the cube's outer corner takes the offset, so the slanted side facing the hexagon
        // keeps its height. That side is parallel to the hexagon's edge, so scaling the hexagon
        // changes the width of the gap and not its shape.
        const OutlinePoint wedge[4] = {{-0.5f * sx, -0.5f * sz, params.corner},
                                       {-0.05f * sx, -0.5f * sz, kNoOffset},
                                       {-0.05f * sx, -0.33377087f * sz, kNoOffset},
                                       {-0.5f * sx, -0.16754174f * sz, kNoOffset}};
        Extrude(*m, wedge, 4, kWedgeCaps, 2);
    }
    const float P = 0.45f * params.s, Q = 0.33245826f * params.s;
    const OutlinePoint hex[6] = {{0.0f, -Q, kNoOffset}, {P, -Q / 2.0f, kNoOffset}, {P, Q / 2.0f, kNoOffset},
                                 {0.0f, Q, kNoOffset},  {-P, Q / 2.0f, kNoOffset}, {-P, -Q / 2.0f, kNoOffset}};
    const ShootingMeshVec bottomCentre = Moved(At(0.0f, kPieceBottom, 0.0f), params.apex);
    const ShootingMeshVec topCentre = Moved(At(0.0f, kPieceTop, 0.0f), params.apex);
    for (int32_t i = 0; i < 6; ++i) m->AddTriangle(bottomCentre, Bottom(hex[i]), Bottom(hex[(i + 1) % 6]));
    for (int32_t i = 0; i < 6; ++i) m->AddTriangle(topCentre, Top(hex[i]), Top(hex[(i + 1) % 6]));
    for (int32_t i = 0; i < 6; ++i) {
        const OutlinePoint& p = hex[i];
        const OutlinePoint& q = hex[(i + 1) % 6];
        m->AddQuad(Bottom(p), Bottom(q), Top(p), Top(q));
    }
    return FinishMaker(holder, *m);
}

int32_t SetUpShootingBracketPiece(MGShootingPieceMesh* holder, const ShootingBracketParams& params) {
    std::unique_ptr<MGShootingCubeMeshMakerEZ, MakerDeleter> m(MGShootingCubeMeshMakerEZ::Create(1024, 512));
    if (m == nullptr) return 0;
    const float a = params.a, b = params.b;
    // For a = 0.2 and b = 0.3, l is 0.3, k is -0.4, h is 0.2 and z1 to z4 are -0.35, -0.15, 0.15
    // and 0.35. Since 2b + 2h is 1, the outline is symmetric about z = 0.
    const float l = (1.0f - (a + 0.2f)) / 2.0f, k = a / 2.0f - 0.5f, z1 = b / 2.0f - 0.5f;
    const float h = (1.0f - 2.0f * b) / 2.0f, z2 = z1 + h, z3 = z2 + b, z4 = z3 + h;
    // A B C D E F G H I.
    static const int32_t kSideCaps[7][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 8}, {3, 4, 8}, {7, 6, 5}, {7, 5, 4}, {7, 4, 8}};
    for (const float sx : {1.0f, -1.0f}) {
        const OutlinePoint side[9] = {
            {-0.5f * sx, -0.5f, params.outer},       {(l - 0.5f) * sx, -0.5f, params.sideInner},
            {(l - 0.5f) * sx, z1, params.sideInner}, {k * sx, z2, params.sideInner},
            {k * sx, z3, params.sideInner},          {(l - 0.5f) * sx, z4, params.sideInner},
            {(l - 0.5f) * sx, 0.5f, params.sideInner}, {-0.5f * sx, 0.5f, params.outer},
            {-0.5f * sx, 0.0f, params.outer},
        };
        Extrude(*m, side, 9, kSideCaps, 7);
    }
    // For a = 0.2, mm is 0.15 and n is 0.35, while the sides' inner edges lie at 0.2 and 0.4. The
    // gap of 0.05 in x holds for other values of a too, as both parts are derived from it.
    const float mm = a / 2.0f + 0.05f, n = l + 0.05f;
    // The three points at x = 0 take the ridge offset, which folds the middle part along z.
    const float* r = params.ridge;
    const float* o = params.middleOther;
    // Around the outline from (m, -0.5); 14 is the centre.
    const OutlinePoint middle[15] = {
        {mm, -0.5f, o}, {mm, z1, o}, {n, z2, o},    {n, z3, o},     {mm, z4, o},  {mm, 0.5f, o},  {0.0f, 0.5f, r},
        {-mm, 0.5f, o}, {-mm, z4, o}, {-n, z3, o}, {-n, z2, o},   {-mm, z1, o}, {-mm, -0.5f, o}, {0.0f, -0.5f, r},
        {0.0f, 0.0f, r},
    };
    static const int32_t kMiddleCaps[14][3] = {
        {0, 1, 13}, {1, 13, 14}, {1, 2, 14}, {2, 3, 14}, {3, 4, 14}, {4, 6, 14}, {4, 5, 6},
        {12, 11, 13}, {11, 13, 14}, {11, 10, 14}, {10, 9, 14}, {9, 8, 14}, {8, 6, 14}, {8, 7, 6},
    };
    Extrude(*m, middle, 14, kMiddleCaps, 14);
    return FinishMaker(holder, *m);
}

int32_t SetUpShooting2HexDisc(MGShootingPieceMesh* holder, int32_t variantFlag) {
    int32_t v = 0;
    // The flag steps a shared counter whose value picks the shape; without it v is 0, the plain
    // profile with a quarter turn. The combinations repeat after 72: v = 45 gives no turn, profile
    // 1, S and t of 0.5, and lift 1.
    if (variantFlag != 0) v = ++g_Shooting2DiscVariant;
    // Two halves of 31 vertices make 62; two caps of 42 triangles and 18 walls of two triangles
    // make 120.
    std::unique_ptr<MGShooting2CubeMeshMaker, MakerDeleter> m(MGShooting2CubeMeshMaker::Create(62, 120));
    if (m == nullptr) return 0;
    // The first letter is the top or bottom half; the second is the centre (c), the inner hexagon
    // (h), the cube corner (k) or the rest of the corner patch (p).
    float tc = 0.2f, th = 0.2f, tk = 0.2f, tp = 0.2f, bc = -0.2f, bh = -0.2f, bk = -0.2f, bp = -0.2f;
    float top = 0.2f, bottom = -0.2f;
    // Profile 1 sets the hexagon higher than the corner patches and profile 2 sets it lower, both
    // with a thickness of 0.25 instead of 0.4.
    const int32_t profile = (v / 2) % 3;
    if (profile == 1) {
        tc = th = 0.2f, tk = tp = 0.05f, bc = bh = -0.05f, bk = bp = -0.2f;
        top = 0.2f, bottom = -0.05f;
    } else if (profile == 2) {
        tc = th = 0.05f, tk = tp = 0.2f, bc = bh = -0.2f, bk = bp = -0.05f;
        top = 0.05f, bottom = -0.2f;
    }
    const float S = (v / 6) % 2 == 1 ? 0.5f : 0.8f;
    const float t = (v / 12) % 2 == 1 ? 0.5f : 0.8f;
    const int32_t lift = (v / 24) % 3;
    if (lift == 1) {
        const float f = 0.2f * PieceRandom();
        tc = top + f;
        bc = bottom - f;
    } else if (lift == 2) {
        const float f = 0.2f * PieceRandom();
        // In each profile -bottom equals the unlifted tk, and -top equals the unlifted bk. In
        // profile 1, f = 0.1 gives 0.1 + 0.05 = 0.15 and -0.2 - 0.1 = -0.3.
        tk = f - bottom;
        bk = -top - f;
    }
    const bool rotate = v % 2 == 0;
    const float hexagon[6][2] = {{0.0f, -2.0f / 6.0f}, {0.5f, -1.0f / 6.0f}, {0.5f, 1.0f / 6.0f},
                                 {0.0f, 2.0f / 6.0f},  {-0.5f, 1.0f / 6.0f}, {-0.5f, -1.0f / 6.0f}};
    for (int32_t half = 0; half < 2; ++half) {
        // Both halves are numbered alike: 0 is the centre, 1-6 the inner hexagon, 7-12 the outer
        // one, 13-28 the corner patches and 29-30 the middles of two cube edges. The index tables
        // below depend on this order.
        const uint32_t base = half == 0 ? 0u : 31u;
        const float hc = half == 0 ? tc : bc, hh = half == 0 ? th : bh, hk = half == 0 ? tk : bk, hp = half == 0 ? tp : bp;
        const float ring = half == 0 ? 0.1f : -0.1f;
        m->SetVertex(base, At(0.0f, hc, 0.0f));
        for (uint32_t i = 0; i < 6; ++i) {
            m->SetVertex(base + 1 + i, At(hexagon[i][0] * S, hh, hexagon[i][1] * S));
            m->SetVertex(base + 7 + i, At(hexagon[i][0], ring, hexagon[i][1]));
        }
        static const float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
        for (uint32_t c = 0; c < 4; ++c) {
            const float cx = kCorners[c][0], cz = kCorners[c][1];
            const float sx = cx < 0.0f ? 1.0f : -1.0f, sz = cz < 0.0f ? 1.0f : -1.0f;  // toward the middle
            const uint32_t p = base + 13 + 4 * c;
            m->SetVertex(p, At(cx, hk, cz));
            // For t = 0.8 at corner (-0.5, -0.5), the patch reaches x = -0.1, and its slanted edge
            // runs from z = -0.367 to -0.233, parallel to the outer hexagon's edge.
            m->SetVertex(p + 1, At(cx + sx * t / 2.0f, hp, cz));
            m->SetVertex(p + 2, At(cx + sx * t / 2.0f, hp, cz + sz * t / 6.0f));
            m->SetVertex(p + 3, At(cx, hp, cz + sz * t / 3.0f));
        }
        m->SetVertex(base + 29, At(0.0f, ring, -0.5f));
        m->SetVertex(base + 30, At(0.0f, ring, 0.5f));
    }
    static const uint8_t kTop[42][3] = {
        {0, 1, 2},    {0, 2, 3},    {0, 3, 4},    {0, 4, 5},    {0, 5, 6},    {0, 6, 1},    {1, 7, 2},
        {8, 2, 7},    {2, 8, 3},    {9, 3, 8},    {3, 9, 4},    {10, 4, 9},   {4, 10, 5},   {11, 5, 10},
        {5, 11, 6},   {12, 6, 11},  {6, 12, 1},   {7, 1, 12},   {13, 14, 15}, {13, 15, 16}, {14, 29, 15},
        {7, 15, 29},  {15, 7, 16},  {12, 16, 7},  {18, 17, 19}, {19, 17, 20}, {29, 18, 19}, {19, 7, 29},
        {7, 19, 20},  {20, 8, 7},   {22, 21, 23}, {23, 21, 24}, {30, 22, 23}, {23, 10, 30}, {10, 23, 24},
        {24, 11, 10}, {25, 26, 27}, {25, 27, 28}, {26, 30, 27}, {10, 27, 30}, {27, 10, 28}, {9, 28, 10},
    };
    for (const auto& tri : kTop) {
        m->AddTriangle(tri[0], tri[1], tri[2]);
        // The bottom half swaps two indices, which reverses the winding so that its faces point
        // the other way.
        m->AddTriangle(tri[0] + 31u, tri[2] + 31u, tri[1] + 31u);
    }
    static const uint8_t kWall[18][2] = {{14, 13}, {29, 14}, {18, 29}, {17, 18}, {20, 17}, {8, 20},
                                         {9, 8},   {28, 9},  {25, 28}, {26, 25}, {30, 26}, {22, 30},
                                         {21, 22}, {24, 21}, {11, 24}, {12, 11}, {16, 12}, {13, 16}};
    // The 18 edges form one closed loop round the rim. Edge {14, 13} gives the triangles 14, 13,
    // 45 and 13, 44, 45.
    for (const auto& e : kWall) {
        const uint32_t u = e[0], w = e[1];
        m->AddTriangle(u, w, u + 31u);
        m->AddTriangle(w, w + 31u, u + 31u);
    }
    // The turn about y has to come before FinishMaker, so that the normals are computed from the
    // turned positions.
    if (rotate) {
        const float c = std::cos(1.5707964f), s = std::sin(1.5707964f);
        const float turn[16] = {c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        m->Transform(turn);
    }
    return FinishMaker(holder, *m);
}

// The index is the kind number, so the order must be kept. CreatePieceMesh called without a table
// accepts kinds 0 to 10 of it.
const ShootingPieceSetUp kShootingPieceKindTable[13] = {
    KindTwoOrFour, KindHex1,     KindHex2,     KindHex3,      KindHex4,
    KindHex5,      KindBracket6, KindBracket7, KindBracket8,  KindBracket9,
    KindBracket10, SetUpShootingTwoBlocks, SetUpShootingFourBlocks,
};

// A caller handing this table to CreatePieceMesh must give a kind count of at most 2.
const ShootingPieceSetUp kShooting2PieceKindTable[2] = {Kind2HexDisc, SetUpShootingTwoBlocks};

}  // namespace MGShooting
