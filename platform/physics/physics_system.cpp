/*
 * Mirrors active colliders into a Box2D world and runs one fixed step at a time. Each step matches
 * bodies and fixtures to the scene, copies transforms in, simulates, copies dynamic results back,
 * then calls the contact hooks. Objects without a dynamic Rigidbody2D drive their bodies; dynamic
 * ones are driven by theirs. Collider records and body records are separate maps joined by the
 * body pointer, so whatever destroys a body must also clear the records that point to it.
 */
#include "platform/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/physics/collider_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/game_time.h"

namespace platform {

namespace {

// Transforms use degrees and Box2D radians: divide on the way in (90 becomes about 1.571),
// multiply on the way out.
constexpr float DegreesPerRadian = 180 / std::numbers::pi_v<float>;
// Box2D never pairs two kinematic bodies, and the penguin and the obstacles all follow their
// transforms. So such bodies are dynamic ones of great mass, put in place before every step.
constexpr float FollowerMass = 1e6f;

Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// Box2D may present the same two colliders in either order; sorting gives both orders one key.
// std::less is used because plain < on unrelated pointers has no guaranteed order.
std::pair<const Collider2D*, const Collider2D*> PairKey(const Collider2D* a, const Collider2D* b) {
    if (std::less<const Collider2D*>{}(b, a)) std::swap(a, b);
    return {a, b};
}

bool WantsBody(const Collider2D& c) {
    const GameObject& o = c.Object();
    return c.IsEnabled() && o.ActiveInHierarchy() && !o.IsDestroying();
}

bool IsDynamic(const GameObject& object) {
    const Rigidbody2D* rb = object.GetComponent<Rigidbody2D>();
    return rb && rb->bodyType == Rigidbody2D::BodyType::Dynamic;
}

}  // namespace

// Counts touching fixture pairs per collider pair, since a collider may have several pieces. If
// two pieces of one collider touch another, the count goes 0, 1, 2 and just the first is queued.
// Hooks cannot run here: Box2D is locked during its step, and a hook may destroy bodies.
void PhysicsSystem::ContactListener::BeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (m_Touching[PairKey(a, b)]++ > 0) return;
    began.push_back(
        {a, b, contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()});
}

// Also runs when a touching fixture or its body is destroyed, which keeps the counts balanced. At
// zero the pair is forgotten, so the next touch is reported as new. The collider pointers serve as
// keys here and are not dereferenced.
void PhysicsSystem::ContactListener::EndContact(b2Contact* contact) {
    auto it = m_Touching.find(
        PairKey(ColliderOf(contact->GetFixtureA()), ColliderOf(contact->GetFixtureB())));
    if (it != m_Touching.end() && --it->second <= 0) m_Touching.erase(it);
}

PhysicsSystem::PhysicsSystem(World& world, const PhysicsSystemDef& def)
    : m_World(world), m_Physics(b2Vec2(def.gravity.x, def.gravity.y)) {
    m_Physics.SetContactListener(&m_Listener);
}

PhysicsSystem::~PhysicsSystem() {
    // The bodies go with the Box2D world; no contact may be reported on the way out.
    m_Physics.SetContactListener(nullptr);
}

void PhysicsSystem::SetGravity(Vector2 gravity) {
    m_Physics.SetGravity(b2Vec2(gravity.x, gravity.y));
}

Vector2 PhysicsSystem::Gravity() const {
    const b2Vec2 g = m_Physics.GetGravity();
    return {g.x, g.y};
}

// The order matters: placing needs the bodies that Sync made, and hooks run last so that they see
// the transforms of this step and may change the scene while Box2D is unlocked.
void PhysicsSystem::OnPhysicsStep() {
    Sync();
    PlaceBodies();
    m_Physics.Step(static_cast<float>(GameTime::FixedDeltaTime), 8, 3);
    ReadBackBodies();
    Deliver();
}

void PhysicsSystem::Sync() {
    std::vector<Collider2D*>& live = m_Live;
    m_World.FindComponents(live);
    std::erase_if(live, [](const Collider2D* c) { return !WantsBody(*c); });
    // Colliders that stopped working first, so that a rebuilt body starts clean.
    for (auto& [collider, record] : m_Colliders) {
        if (std::find(live.begin(), live.end(), collider) == live.end()) DropFixtures(record);
    }
    // Rebuilt each step in the order the world lists the colliders, with an object entered once
    // however many colliders it has. Placing and reading back follow this list instead of the
    // map's order.
    m_Order.clear();
    for (Collider2D* c : live) {
        ColliderRecord& record = m_Colliders[c];
        if (!record.collider) record.collider = c;
        SyncCollider(*c, record);
        if (record.body && std::find(m_Order.begin(), m_Order.end(), &c->Object()) == m_Order.end())
            m_Order.push_back(&c->Object());
    }
    // A body whose last fixture went away has no further use; erase returns the next iterator, so
    // the walk stays valid.
    for (auto it = m_Bodies.begin(); it != m_Bodies.end();) {
        if (it->second.body->GetFixtureList()) {
            ++it;
        } else {
            m_Physics.DestroyBody(it->second.body);
            it = m_Bodies.erase(it);
        }
    }
}

// Brings one collider's fixtures up to date by the cheapest means that fits: nothing if the
// outlines are equal, a reshape in place if their number is the same, new fixtures otherwise.
void PhysicsSystem::SyncCollider(Collider2D& collider, ColliderRecord& record) {
    GameObject& object = collider.Object();
    const bool dynamic = IsDynamic(object);
    // A switch between follower and dynamic needs a new body, because rotation locking and gravity
    // are set at creation. This also clears the records of the object's other colliders, which
    // then rebuild on the new body.
    if (auto it = m_Bodies.find(&object); it != m_Bodies.end() && it->second.dynamic != dynamic)
        DropBody(object);
    const Vector3 scale = object.GetTransform().LossyScale();
    const std::vector<Collider2D::Piece>& pieces = collider.Pieces(scale.XY());
    // New fixtures end the old contacts, so a lasting overlap is reported again. That is wanted
    // after a switch of state or trigger kind, and unavoidable when the number of pieces changes.
    if (record.revision != collider.m_Revision || record.trigger != collider.isTrigger ||
        pieces.size() != record.fixtures.size()) {
        DropFixtures(record);
    }
    record.revision = collider.m_Revision;
    if (pieces.empty()) return;
    b2Body& body = BodyFor(object, dynamic);
    const bool fresh = record.fixtures.empty();
    if (!fresh && pieces == record.pieces) return;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Pieces has already dropped outlines with more points than this array holds or fewer than
        // Set needs.
        b2Vec2 points[b2_maxPolygonVertices];
        for (size_t k = 0; k < pieces[i].size(); ++k) points[k].Set(pieces[i][k].x, pieces[i][k].y);
        b2PolygonShape shape;
        shape.Set(points, static_cast<int32>(pieces[i].size()));
        if (fresh) {
            b2FixtureDef def;
            def.shape = &shape;
            def.density = 1;
            def.isSensor = collider.isTrigger;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
            record.fixtures.push_back(body.CreateFixture(&def));
        } else {
            // Reshaped in place (a scale tween): the contact goes on and is not reported again.
            *static_cast<b2PolygonShape*>(record.fixtures[i]->GetShape()) = shape;
        }
    }
    // Box2D does not notice a shape edited in place. Setting the same transform again refreshes
    // the fixtures' bounds in the broad phase, without which new overlaps could be missed.
    if (!fresh) body.SetTransform(body.GetPosition(), body.GetAngle());
    record.body = &body;
    record.pieces = pieces;
    record.trigger = collider.isTrigger;
    body.ResetMassData();
}

b2Body& PhysicsSystem::BodyFor(GameObject& object, bool dynamic) {
    if (auto it = m_Bodies.find(&object); it != m_Bodies.end()) return *it->second.body;
    const Transform& t = object.GetTransform();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(t.Position().x, t.Position().y);
    def.angle = t.RotationZ() / DegreesPerRadian;
    // Followers are moved by SetTransform, which does not wake a sleeping body.
    def.allowSleep = false;
    // Followers must not be turned by collisions; dynamic bodies may be.
    def.fixedRotation = !dynamic;
    def.gravityScale = 0;
    BodyRecord record;
    record.body = m_Physics.CreateBody(&def);
    record.dynamic = dynamic;
    // The new body already stands at the transform, so PlaceBodies sees no outside move.
    record.placedAt = t.Position();
    record.placedAngle = t.RotationZ();
    return *m_Bodies.emplace(&object, record).first->second.body;
}

void PhysicsSystem::DropFixtures(ColliderRecord& record) {
    for (b2Fixture* f : record.fixtures) record.body->DestroyFixture(f);
    record.fixtures.clear();
    record.pieces.clear();
    record.body = nullptr;
}

// DestroyBody frees the fixtures as well, so the records are just cleared; destroying the fixtures
// again through them would use freed memory. The object leaves m_Order too, because the loops over
// it look up its body with at(), which throws if there is none.
void PhysicsSystem::DropBody(const GameObject& object) {
    auto it = m_Bodies.find(&object);
    if (it == m_Bodies.end()) return;
    for (auto& [collider, record] : m_Colliders) {
        if (record.body == it->second.body) {
            record.fixtures.clear();
            record.pieces.clear();
            record.body = nullptr;
        }
    }
    m_Physics.DestroyBody(it->second.body);
    m_Bodies.erase(it);
    std::erase(m_Order, &object);
}

void PhysicsSystem::PlaceBodies() {
    for (GameObject* object : m_Order) {
        BodyRecord& record = m_Bodies.at(object);
        b2Body& body = *record.body;
        const Transform& t = object->GetTransform();
        const Vector3 position = t.Position();
        const float angle = t.RotationZ();
        if (!record.dynamic) {
            body.SetTransform(b2Vec2(position.x, position.y), angle / DegreesPerRadian);
            // Velocity gained from a push in the last step would otherwise carry the follower away
            // from its transform during this one.
            body.SetLinearVelocity(b2Vec2_zero);
            body.SetAngularVelocity(0);
            // Set every step, because ResetMassData in SyncCollider replaces it with a mass
            // computed from density and area.
            b2MassData mass{FollowerMass, b2Vec2_zero, FollowerMass};
            body.SetMassData(&mass);
            continue;
        }
        // A difference from the last read-back means something else moved the object, so the body
        // is moved to match. Otherwise Box2D keeps its own position, free of rounding through
        // degrees.
        if (position != record.placedAt || angle != record.placedAngle)
            body.SetTransform(b2Vec2(position.x, position.y), angle / DegreesPerRadian);
        auto* rb = object->GetComponent<Rigidbody2D>();
        body.SetGravityScale(rb->gravityScale);
        // A velocity set from outside is applied once; after that the simulation's own velocity
        // carries on.
        if (rb->m_VelocitySet) {
            body.SetLinearVelocity(b2Vec2(rb->m_Velocity.x, rb->m_Velocity.y));
            rb->m_VelocitySet = false;
        }
    }
}

void PhysicsSystem::ReadBackBodies() {
    for (GameObject* object : m_Order) {
        BodyRecord& record = m_Bodies.at(object);
        if (!record.dynamic) continue;
        const b2Body& body = *record.body;
        Transform& t = object->GetTransform();
        t.SetPosition({body.GetPosition().x, body.GetPosition().y, t.Position().z});
        const float parentAngle = t.Parent() ? t.Parent()->RotationZ() : 0;
        // The body's angle is in world space and the field is local: a body at 90 degrees under a
        // parent at 30 gets 60.
        t.localEulerAngles.z = body.GetAngle() * DegreesPerRadian - parentAngle;
        // Read from the transform rather than the body, since PlaceBodies compares exactly and a
        // rounding difference would look like an outside move.
        record.placedAt = t.Position();
        record.placedAngle = t.RotationZ();
        if (auto* rb = object->GetComponent<Rigidbody2D>())
            rb->m_Velocity = {body.GetLinearVelocity().x, body.GetLinearVelocity().y};
    }
}

void PhysicsSystem::Deliver() {
    std::vector<ContactListener::Began> began;
    // Emptying the queue before any hook runs means each contact is handed out once.
    began.swap(m_Listener.began);
    struct Side {
        Ref<Collider2D> collider;
        Ref<GameObject> object;
    };
    std::vector<std::pair<Side, Side>> pairs;
    // Refs are taken for all pairs before the first hook, since a hook for one pair may destroy
    // objects named in a later one.
    for (const auto& b : began) pairs.push_back({{b.a, &b.a->Object()}, {b.b, &b.b->Object()}});
    auto stillThere = [](const Side& s) {
        return s.collider && s.object && WantsBody(*s.collider.Get());
    };
    auto tell = [&](const Side& to, const Side& from, bool trigger) {
        GameObject& object = *to.object.Get();
        // A hook may add components or switch either object off; look again before each call.
        const size_t count = object.Components().size();
        // The count is fixed beforehand, so a component added by a hook is not told of this
        // contact.
        for (size_t i = 0; i < count; ++i) {
            if (!stillThere(to) || !stillThere(from)) return;
            Component& c = *object.Components()[i];
            if (!c.m_Live || c.m_Dead) continue;
            if (trigger) {
                c.OnTriggerContact(*from.object.Get());
            } else {
                c.OnCollision(*from.object.Get());
            }
        }
    };
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [a, b] = pairs[i];
        if (!stillThere(a) || !stillThere(b)) continue;
        tell(a, b, began[i].trigger);
        tell(b, a, began[i].trigger);
    }
}

void PhysicsSystem::OnObjectDeactivated(GameObject& object) {
    DropBody(object);
}

void PhysicsSystem::OnObjectDestroyed(GameObject& object) {
    DropBody(object);
    // Records are keyed by raw pointer, so they must go with their colliders; a later collider at
    // the same address would inherit a stale one.
    for (const auto& c : object.Components()) {
        if (auto* collider = dynamic_cast<const Collider2D*>(c.get())) m_Colliders.erase(collider);
    }
}

}  // namespace platform
