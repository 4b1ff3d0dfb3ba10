#pragma once

#include <box2d/box2d.h>

#include <map>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"
#include "platform/scene/world_system.h"

namespace platform {

class Collider2D;
class GameObject;
class World;

/// Settings of a physics system.
struct PhysicsSystemDef {
    /// Acceleration of dynamic bodies in world units per second squared; none in space.
    Vector2 gravity;
};

/// Owns the Box2D world. At every physics step it brings the bodies in line with the colliders
/// and transforms, steps Box2D by the fixed 0.02 s, and then tells both objects of every contact
/// that began in that step. Added to its World by the application; the World owns it.
class PhysicsSystem : public WorldSystem {
public:
    /// A system for the objects of `world`, which owns it.
    explicit PhysicsSystem(World& world, const PhysicsSystemDef& def = {});
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    /// Gravity for dynamic bodies, in world units per second squared.
    void SetGravity(Vector2 gravity);
    /// Gravity for dynamic bodies, in world units per second squared.
    Vector2 Gravity() const;
    /// How many Box2D bodies exist now (one per object with a working collider).
    int BodyCount() const { return m_Physics.GetBodyCount(); }

    /// Syncs bodies, steps Box2D and delivers the contacts that began; called by the world.
    void OnPhysicsStep() override;
    /// Removes the object's body at once.
    void OnObjectDeactivated(GameObject& object) override;
    /// Removes the object's body and forgets its colliders.
    void OnObjectDestroyed(GameObject& object) override;

private:
    // Box2D calls it inside a step; it only counts touching pairs and notes the new ones.
    class ContactListener : public b2ContactListener {
    public:
        void BeginContact(b2Contact* contact) override;
        void EndContact(b2Contact* contact) override;

        struct Began {
            Collider2D* a;
            Collider2D* b;
            bool trigger;
        };
        std::vector<Began> began;

    private:
        // Several fixtures of one collider (a split polygon) touch as one.
        std::map<std::pair<const Collider2D*, const Collider2D*>, int> m_Touching;
    };

    struct ColliderRecord {
        Ref<Collider2D> collider;
        b2Body* body = nullptr;
        std::vector<b2Fixture*> fixtures;
        std::vector<std::vector<Vector2>> pieces;
        bool trigger = false;
        unsigned revision = 0;
    };

    struct BodyRecord {
        b2Body* body = nullptr;
        bool dynamic = false;
        // Where the last step left a dynamic body's transform; a change means the game moved it.
        Vector3 placedAt;
        float placedAngle = 0;
    };

    void Sync();
    void SyncCollider(Collider2D& collider, ColliderRecord& record);
    b2Body& BodyFor(GameObject& object, bool dynamic);
    void DropFixtures(ColliderRecord& record);
    void DropBody(const GameObject& object);
    void PlaceBodies();
    void ReadBackBodies();
    void Deliver();

    World& m_World;
    ContactListener m_Listener;
    b2World m_Physics;
    std::map<const Collider2D*, ColliderRecord> m_Colliders;
    std::map<const GameObject*, BodyRecord> m_Bodies;
    // The working colliders of this step; kept so that a step allocates nothing.
    std::vector<Collider2D*> m_Live;
    // Objects with a body, in scene order, so that runs with the same input stay the same.
    std::vector<GameObject*> m_Order;
};

}  // namespace platform
