// The boss: a skinned four-legged beast of 14 bones and its nine animations.
//
// Bone 0 is the body (the root, moved by the animations' root position); the
// neck, head and jaw hang off it, each leg is an upper and a lower bone, then
// the tail, and bone 13 is the plate on its back that carries the two turrets
// (its up vector points to the side, so the turret frame is level). Every
// other bone is carried by its parent's transform. Key orientations are whole
// mesh-space directions: a pose is written as pitch angles about the x axis,
// summed down each chain.
#include <cmath>
#include <vector>

#include "content/lib/mesh_write.h"
#include "content/lib/registry.h"

namespace {

constexpr int kBones = 14;

struct BoneShape {
    int parent;     // -1 for the root
    Vect origin;    // bind base point
    Vect up;        // bind up (forward is +y for every bone)
    Vect lo, hi;    // the box the bone moves
};

const BoneShape kShape[kBones] = {
    {-1, Vect(0, 0, 1.2f), Vect(0, 0, 1), Vect(-1.0f, -1.3f, 0.8f), Vect(1.0f, 1.3f, 1.8f)},     // 0 body
    {0, Vect(0, 1.2f, 1.5f), Vect(0, 0, 1), Vect(-0.4f, 1.2f, 1.3f), Vect(0.4f, 1.8f, 1.8f)},     // 1 neck
    {1, Vect(0, 1.8f, 1.6f), Vect(0, 0, 1), Vect(-0.6f, 1.8f, 1.35f), Vect(0.6f, 2.6f, 2.0f)},    // 2 head
    {2, Vect(0, 1.9f, 1.35f), Vect(0, 0, 1), Vect(-0.5f, 1.9f, 1.1f), Vect(0.5f, 2.6f, 1.35f)},   // 3 jaw
    {0, Vect(1.0f, 0.9f, 1.1f), Vect(0, 0, 1), Vect(1.0f, 0.7f, 0.55f), Vect(1.4f, 1.1f, 1.3f)},  // 4 front left upper
    {4, Vect(1.2f, 0.9f, 0.55f), Vect(0, 0, 1), Vect(1.0f, 0.7f, 0), Vect(1.4f, 1.1f, 0.55f)},    // 5 front left lower
    {0, Vect(-1.0f, 0.9f, 1.1f), Vect(0, 0, 1), Vect(-1.4f, 0.7f, 0.55f), Vect(-1.0f, 1.1f, 1.3f)},
    {6, Vect(-1.2f, 0.9f, 0.55f), Vect(0, 0, 1), Vect(-1.4f, 0.7f, 0), Vect(-1.0f, 1.1f, 0.55f)},
    {0, Vect(1.0f, -0.9f, 1.1f), Vect(0, 0, 1), Vect(1.0f, -1.1f, 0.55f), Vect(1.4f, -0.7f, 1.3f)},
    {8, Vect(1.2f, -0.9f, 0.55f), Vect(0, 0, 1), Vect(1.0f, -1.1f, 0), Vect(1.4f, -0.7f, 0.55f)},
    {0, Vect(-1.0f, -0.9f, 1.1f), Vect(0, 0, 1), Vect(-1.4f, -1.1f, 0.55f), Vect(-1.0f, -0.7f, 1.3f)},
    {10, Vect(-1.2f, -0.9f, 0.55f), Vect(0, 0, 1), Vect(-1.4f, -1.1f, 0), Vect(-1.0f, -0.7f, 0.55f)},
    {0, Vect(0, -1.3f, 1.3f), Vect(0, 0, 1), Vect(-0.2f, -2.5f, 1.2f), Vect(0.2f, -1.3f, 1.5f)},   // 12 tail
    {0, Vect(0, 0, 1.8f), Vect(1, 0, 0), Vect(-0.7f, -0.7f, 1.8f), Vect(0.7f, 0.7f, 2.0f)},       // 13 back plate
};

// Pitch (radians, about the x axis) of each bone relative to its parent, and
// the root's height offset.
struct PoseSpec {
    float body = 0, neck = 0, head = 0, jaw = 0;
    float frontLeft = 0, frontRight = 0, backLeft = 0, backRight = 0;  // upper legs; lower legs bend back by half
    float tail = 0;
    float rise = 0;  // root height change
    float lean = 0;  // root forward shift
};

Vect PitchX(const Vect& v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Vect(v.x, v.y * c - v.z * s, v.y * s + v.z * c);
}

AnimBuilder::Key Key(float time, const PoseSpec& p) {
    float local[kBones] = {p.body, p.neck, p.head, p.jaw, p.frontLeft, -0.5f * p.frontLeft, p.frontRight,
                           -0.5f * p.frontRight, p.backLeft, -0.5f * p.backLeft, p.backRight, -0.5f * p.backRight,
                           p.tail, 0};
    float total[kBones];
    AnimBuilder::Key key;
    key.time = time;
    key.root = Vect(0, p.lean, 1.2f + p.rise);
    for (int i = 0; i < kBones; ++i) {
        total[i] = local[i] + (kShape[i].parent >= 0 ? total[kShape[i].parent] : 0);
        AnimBuilder::BonePose pose;
        pose.forward = PitchX(Vect(0, 1, 0), total[i]);
        pose.up = PitchX(kShape[i].up, total[i]);
        pose.scale = Vect(1, 1, 1);
        key.bones.push_back(pose);
    }
    return key;
}

AnimBuilder Anim(std::initializer_list<std::pair<float, PoseSpec>> keys) {
    AnimBuilder a;
    a.boneCount = kBones;
    a.secondsPerUnit = 1.0f;
    for (const auto& k : keys) a.keys.push_back(Key(k.first, k.second));
    return a;
}

MeshBuilder BossMesh() {
    MeshBuilder b;
    b.materials[0] = "TEX_BOSS01";
    for (int i = 0; i < kBones; ++i) {
        const BoneShape& s = kShape[i];
        MeshBuilder::Bone bone;
        bone.origin = s.origin;
        bone.forward = Vect(0, 1, 0);
        bone.up = s.up;
        bone.length = 0.5f;
        bone.link = s.parent < 0 ? BONELINK_ROOT : (BONELINK_CARRIED | s.parent);
        b.bones.push_back(bone);
        const size_t first = b.vertices.size();
        b.BeginPart(0);
        b.AddBox(s.lo, s.hi);
        b.EndPart();
        for (size_t v = first; v < b.vertices.size(); ++v) b.skin.push_back({{i, -1, -1, -1}, {1, 0, 0, 0}});
    }
    // Collision is the rigid box around the body; the boss collides as a sphere.
    b.collisionPositions.clear();
    b.collisionTriangles.clear();
    b.withCollision = false;
    b.radius = 2.5f;
    return b;
}

PoseSpec Stand() { return PoseSpec{}; }
PoseSpec Step(float swing) {
    PoseSpec p;
    p.frontLeft = swing, p.backRight = swing;
    p.frontRight = -swing, p.backLeft = -swing;
    p.tail = 0.5f * swing;
    return p;
}

}  // namespace

CONTENT_GENERATOR(BossMesh) {
    MeshBuilder boss = BossMesh();
    sink.Add("BFM_BOSS01", boss.Write());

    PoseSpec breathe;
    breathe.rise = 0.06f, breathe.jaw = 0.1f, breathe.tail = 0.15f;
    PoseSpec rear;
    rear.body = 0.45f, rear.head = -0.2f, rear.jaw = 0.5f, rear.rise = 0.4f, rear.frontLeft = 0.6f, rear.frontRight = 0.6f;
    PoseSpec crouch;
    crouch.body = -0.15f, crouch.rise = -0.45f, crouch.tail = 0.4f, crouch.head = 0.2f;
    PoseSpec leap;
    leap.body = 0.1f, leap.rise = 0.5f, leap.lean = 0.6f, leap.frontLeft = 0.9f, leap.frontRight = 0.9f,
    leap.backLeft = -0.7f, leap.backRight = -0.7f, leap.jaw = 0.6f;
    PoseSpec land;
    land.body = -0.1f, land.rise = -0.3f, land.lean = 0.3f, land.jaw = 0.3f;
    PoseSpec lay;
    lay.body = -0.25f, lay.rise = -0.35f, lay.tail = 0.9f, lay.head = 0.3f;

    // Loops end on the pose they start from; the others end where the next one begins.
    sink.Add("PAN_BOSS01_WAIT", Anim({{1.0f, breathe}, {2.0f, Stand()}}).Write());
    sink.Add("PAN_BOSS01_ENCOUNTER", Anim({{0.6f, rear}, {1.4f, rear}, {2.2f, Stand()}}).Write());
    sink.Add("PAN_BOSS01_WALK", Anim({{0.3f, Step(0.35f)}, {0.6f, Stand()}, {0.9f, Step(-0.35f)}, {1.2f, Stand()}}).Write());
    sink.Add("PAN_BOSS01_WALKBACK",
             Anim({{0.4f, Step(-0.3f)}, {0.8f, Stand()}, {1.2f, Step(0.3f)}, {1.6f, Stand()}}).Write());
    sink.Add("PAN_BOSS01_CROUCH", Anim({{0.4f, crouch}, {0.8f, crouch}}).Write());
    sink.Add("PAN_BOSS01_POUNCE", Anim({{0.25f, leap}, {0.5f, leap}}).Write());
    sink.Add("PAN_BOSS01_POUNCED", Anim({{0.2f, land}, {0.8f, Stand()}}).Write());
    sink.Add("PAN_BOSS01_LAY", Anim({{0.5f, lay}, {1.0f, lay}, {1.5f, lay}, {2.0f, lay}}).Write());
    sink.Add("PAN_BOSS01_LAYED", Anim({{0.6f, Stand()}, {1.0f, Stand()}}).Write());
}
