/*
 * Gathers every placed tile terrain into one list, builds a binary tree of world-space boxes over
 * them, and answers sphere sweeps, rays and downward height tests against the whole board.
 * Instances are added first and then Build numbers the tree; the queries walk that tree through
 * TerrainTreeQuery. Each leaf reached maps, through m_nodeItems, to one instance, and the query is
 * carried into that instance's local frame through its stored inverse. Across instances the
 * nearest sweep or ray hit wins, and for height the highest world height wins. Build must run
 * again after instances change, and Clear drops everything.
 */
#include "game/TileTerrainCollision.h"

#include <cmath>

namespace
{
// Starting value for the best sweep time and ray distance; a hit must beat it to count. Its
// negative is the floor for the highest height.
constexpr float kNoHitDistance = 1e9f;
// Past this depth the split halves the items by count, so the walk's
// 64-entry stack holds any board however its tiles lie.
constexpr int kSplitByCentreDepth = 40;

struct Box
{
    // The box starts inverted, so the first Grow sets it to that item's box exactly.
    Vec3 min = Vec3(1e9f, 1e9f, 1e9f);
    Vec3 max = Vec3(-1e9f, -1e9f, -1e9f);

    void Grow(const Vec3& centre, const Vec3& half)
    {
        const Vec3 lo = centre - half, hi = centre + half;
        min = Vec3(std::fmin(min.x, lo.x), std::fmin(min.y, lo.y), std::fmin(min.z, lo.z));
        max = Vec3(std::fmax(max.x, hi.x), std::fmax(max.y, hi.y), std::fmax(max.z, hi.z));
    }
};

float Axis(const Vec3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

int LargestAxis(const Vec3& half)
{
    // Ties go to x first and then to y, so a cube splits on x.
    if (half.x >= half.y && half.x >= half.z)
        return 0;
    return half.y >= half.z ? 1 : 2;
}

// Half of one side's items, from the back of its list, move to the other.
void MoveHalf(std::vector<uint32_t>& from, std::vector<uint32_t>& to)
{
    // Rounds down, so 5 items move 2 and leave 3. BuildNode only calls this for a node with at
    // least two items, all on one side, so at least one item moves and neither child is left
    // empty.
    const size_t moving = from.size() / 2;
    to.insert(to.end(), from.end() - long(moving), from.end());
    from.resize(from.size() - moving);
}
} // namespace

TileTerrainCollision::~TileTerrainCollision()
{
    Clear();
}

void TileTerrainCollision::AddInstance(const Terrain* terrain, const Mat4& matrix, bool axisAligned)
{
    if (!terrain)
        return;
    TileCollisionInstance instance;
    instance.terrain = terrain;
    instance.matrix = matrix;
    // The inverse is stored once here so each query can carry points into the local frame without
    // inverting again.
    Mat4Inverse(instance.inverse, matrix);
    instance.axisAligned = axisAligned ? 1 : 0;
    Vec3 centre(0.0f, 0.0f, 0.0f), half(0.0f, 0.0f, 0.0f);
    // The terrain's own tree root gives its local box. An empty tree leaves a zero-size box at the
    // local origin.
    if (!terrain->m_data.tree.Empty())
    {
        const TerrainTreeNode& root = terrain->m_data.tree.nodes[0];
        centre = Vec3(root.center[0], root.center[1], root.center[2]);
        half = Vec3(root.halfExtent[0], root.halfExtent[1], root.halfExtent[2]);
    }
    instance.boxCentre = Mat4TransformPoint(matrix, centre);
    if (!axisAligned)
    {
        // Turned or mirrored: a cube that holds the box however it turns.
        const float size = Vec3Length(half);
        // The box diagonal's half-length bounds the box in any turn or mirror. A half extent of
        // (3, 4, 0) becomes a cube with 5 on each side.
        half = Vec3(size, size, size);
    }
    instance.boxHalfExtent = half;
    m_instances.push_back(instance);
}

void TileTerrainCollision::Clear()
{
    m_instances.clear();
    m_tree.nodes.clear();
    m_nodeItems.clear();
}

void TileTerrainCollision::Build()
{
    m_tree.nodes.clear();
    m_nodeItems.clear();
    if (m_instances.empty())
        return;
    // Items start as instance indices 0 to n-1 in the order they were added.
    std::vector<uint32_t> items(m_instances.size());
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = uint32_t(i);
    BuildNode(items, 0);
}

// Pre-order: the node takes its number before its subtrees take theirs.
uint32_t TileTerrainCollision::BuildNode(std::vector<uint32_t>& items, int depth)
{
    Box box;
    for (const uint32_t item : items)
        box.Grow(m_instances[item].boxCentre, m_instances[item].boxHalfExtent);
    // The node box is the union of the item boxes, so every descendant's box fits inside its
    // parent's box.
    const Vec3 centre = (box.min + box.max) * 0.5f;
    const Vec3 half = box.max - centre;

    const uint32_t number = uint32_t(m_tree.nodes.size());
    TerrainTreeNode node = {
        {centre.x, centre.y, centre.z}, {half.x, half.y, half.z}, uint32_t(items.size()), number, 0, 0};
    m_tree.nodes.push_back(node);
    // For a leaf this is its only instance. An inner node stores its first item, but is numbered
    // the same way, so m_nodeItems lines up with the node numbers.
    m_nodeItems.push_back(items.empty() ? kTerrainNoItem : items[0]);
    if (items.size() < 2)
        return number;

    std::vector<uint32_t> left, right;
    const int axis = LargestAxis(half);
    for (const uint32_t item : items)
    {
        const bool goesRight =
            depth < kSplitByCentreDepth && Axis(m_instances[item].boxCentre, axis) > Axis(centre, axis);
        (goesRight ? right : left).push_back(item);
    }
    if (right.empty())
        MoveHalf(left, right);
    else if (left.empty())
        MoveHalf(right, left);
    // The parent's list is freed before recursing, so memory held at any time stays near one copy
    // of the items across the deep call chain.
    items.clear();
    items.shrink_to_fit();

    const uint32_t leftChild = BuildNode(left, depth + 1);
    const uint32_t rightChild = BuildNode(right, depth + 1);
    // Written by index rather than through a reference, because the recursive push_backs can
    // reallocate m_tree.nodes.
    m_tree.nodes[number].leftChild = leftChild;
    m_tree.nodes[number].rightChild = rightChild;
    return number;
}

const TileCollisionInstance* TileTerrainCollision::InstanceOfItem(uint32_t item) const
{
    // Rejects node numbers past the table and entries holding kTerrainNoItem.
    if (item >= m_nodeItems.size() || m_nodeItems[item] >= m_instances.size())
        return nullptr;
    return &m_instances[m_nodeItems[item]];
}

const TileCollisionInstance* TileTerrainCollision::SweepSphere(const Vec3& start, float radius,
                                                               const Vec3& motion, float& t, Vec3& normal,
                                                               uint32_t& face) const
{
    TerrainTreeQuery query(m_tree);
    query.StartSweep(start, motion, radius);
    const TileCollisionInstance* found = nullptr;
    t = kNoHitDistance;
    for (uint32_t item = query.Next(); item != kTerrainNoItem; item = query.Next())
    {
        const TileCollisionInstance* instance = InstanceOfItem(item);
        if (!instance)
            continue;
        float hitT = 0.0f;
        Vec3 hitNormal;
        uint32_t hitFace = 0;
        // The start point goes through the full inverse and the motion through its rotation only,
        // so each terrain is swept in its own frame. The hitT values are then compared directly
        // across instances.
        if (TerrainSweepSphere(*instance->terrain, Mat4TransformPoint(instance->inverse, start), radius,
                               Mat4RotateVec3(instance->inverse, motion), hitT, hitNormal, hitFace) &&
            hitT < t)
        {
            t = hitT;
            normal = hitNormal;
            face = hitFace;
            found = instance;
        }
    }
    return found;
}

const TileCollisionInstance* TileTerrainCollision::RayCast(const Vec3& origin, const Vec3& direction,
                                                           Vec3& point) const
{
    TerrainTreeQuery query(m_tree);
    query.StartRay(origin, direction);
    const TileCollisionInstance* found = nullptr;
    float nearest = kNoHitDistance;
    for (uint32_t item = query.Next(); item != kTerrainNoItem; item = query.Next())
    {
        const TileCollisionInstance* instance = InstanceOfItem(item);
        if (!instance)
            continue;
        const Vec3 localOrigin = Mat4TransformPoint(instance->inverse, origin);
        Vec3 hit;
        if (!TerrainRayCast(*instance->terrain, localOrigin, Mat4RotateVec3(instance->inverse, direction),
                            hit))
            continue;
        // The distance is measured in the instance's local frame, and point is also left in that
        // frame.
        const float distance = Vec3Length(hit - localOrigin);
        if (distance < nearest)
        {
            nearest = distance;
            point = hit;
            found = instance;
        }
    }
    return found;
}

const TileCollisionInstance* TileTerrainCollision::HeightHits(const Vec3& point,
                                                              TerrainHeightHit hits[kTerrainHeightHits]) const
{
    TerrainTreeQuery query(m_tree);
    query.StartDownward(point);
    const TileCollisionInstance* found = nullptr;
    float highest = -kNoHitDistance;
    for (uint32_t item = query.Next(); item != kTerrainNoItem; item = query.Next())
    {
        const TileCollisionInstance* instance = InstanceOfItem(item);
        if (!instance)
            continue;
        const Vec3 local = Mat4TransformPoint(instance->inverse, point);
        TerrainHeightHit local4[kTerrainHeightHits];
        if (!TerrainHeightHits(*instance->terrain, local, local4))
            continue;
        // Only the first local hit is lifted to world height for the comparison. The hits copied
        // out stay in the winning instance's local frame.
        const float worldHeight =
            Mat4TransformPoint(instance->matrix, Vec3(local.x, local4[0].height, local.z)).y;
        if (worldHeight > highest)
        {
            highest = worldHeight;
            for (int i = 0; i < kTerrainHeightHits; ++i)
                hits[i] = local4[i];
            found = instance;
        }
    }
    return found;
}
