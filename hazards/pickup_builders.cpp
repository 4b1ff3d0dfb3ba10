#include "hazards/pickup_builders.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hazards/foods.h"
#include "hazards/foods_manager.h"
#include "hazards/laser.h"
#include "hazards/laser_glow.h"
#include "hazards/laser_system.h"
#include "hazards/tags.h"
#include "platform/json/data_file.h"
#include "platform/log/log.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_renderer.h"
#include "platform/scene/game_object.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::ParticleSystem;
using platform::SpriteRenderer;
using platform::Vector2;
using platform::World;

// Draw order of the run: background -100, obstacles 5, fish 6, penguin 10, laser 20, effects 25.
constexpr int kFishOrder = 6;
constexpr int kLaserOrder = 20;
constexpr int kEffectOrder = 25;

constexpr const char* kPopUpTemplate = "FishPopUp";
constexpr const char* kEatEffectTemplate = "FishEatEffect";
constexpr const char* kLaserTemplate = "Laser";
constexpr const char* kLaserShotTemplate = "LaserShot";

// The fish art is 120 x 80 px, the beam art 120 px wide; 100 px make one unit.
constexpr float kFishArtWidth = 120;
constexpr float kFishArtHeight = 80;
constexpr float kBeamArtWidth = 120;
// Long enough, at the laser's charged scale of 1.5, to cross the whole screen from the top edge
// at any angle, and from the penguin up and down.
constexpr float kBeamLength = 30;

struct FishKind {
    const char* name;
    const char* sprite;
    FoodIDs id;
    int32_t points;
};

// The bigger and shinier the fish, the more gold it pays.
constexpr std::array<FishKind, 4> kFish{{
    {"Fish_1", "fish_1", FoodIDs::fish_1, 1},
    {"Fish_2", "fish_2", FoodIDs::fish_2, 2},
    {"Fish_3", "fish_3", FoodIDs::fish_3, 3},
    {"Fish_4", "fish_4", FoodIDs::fish_4, 5},
}};

// Collision outlines in the art's own pixels (origin top left, y down).
struct PickupOutlines {
    float fishX = 66;
    float fishY = 42;
    float fishRadius = 34;
    float beamLeft = 36;
    float beamRight = 84;
};

std::optional<nlohmann::json> ReadObject(const std::filesystem::path& file) {
    return platform::ReadJsonObject<nlohmann::json>(
        file, {.reader = "Pickups", .fallback = "built-in values used"});
}

// Numbers of `entry[key]` when it is an array of exactly `count` numbers.
std::optional<std::vector<float>> Numbers(const nlohmann::json& entry, const char* key,
                                          size_t count) {
    if (!entry.is_object()) return std::nullopt;
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_array() || it->size() != count) return std::nullopt;
    std::vector<float> values;
    for (const auto& v : *it) {
        if (!v.is_number()) return std::nullopt;
        values.push_back(v.get<float>());
    }
    return values;
}

PickupOutlines ReadOutlines(const std::filesystem::path& file) {
    PickupOutlines outlines;
    const std::optional<nlohmann::json> root = ReadObject(file);
    if (!root) return outlines;
    std::string bad;
    const auto circle = Numbers(root->value("fish", nlohmann::json()), "circle", 3);
    if (circle && (*circle)[2] > 0) {
        outlines.fishX = (*circle)[0];
        outlines.fishY = (*circle)[1];
        outlines.fishRadius = (*circle)[2];
    } else {
        bad += " fish.circle";
    }
    const auto band = Numbers(root->value("laser_beam", nlohmann::json()), "band_x", 2);
    if (band && (*band)[1] > (*band)[0]) {
        outlines.beamLeft = (*band)[0];
        outlines.beamRight = (*band)[1];
    } else {
        bad += " laser_beam.band_x";
    }
    if (!bad.empty()) {
        platform::Log::Warning(file.string() + " has no usable" + bad + "; built-in outline used");
    }
    return outlines;
}

// Gold per fish template: {"Fish_1": {"points": 1}, ...}. Missing fish keep their built-in points.
std::array<int32_t, kFish.size()> ReadPoints(const std::filesystem::path& file) {
    std::array<int32_t, kFish.size()> points{};
    for (size_t i = 0; i < kFish.size(); ++i) points[i] = kFish[i].points;
    const std::optional<nlohmann::json> root = ReadObject(file);
    if (!root) return points;
    std::string bad;
    for (size_t i = 0; i < kFish.size(); ++i) {
        const auto entry = root->find(kFish[i].name);
        if (entry == root->end()) continue;
        const nlohmann::json value =
            entry->is_object() ? entry->value("points", nlohmann::json()) : nlohmann::json();
        if (value.is_number_integer() && value.get<int64_t>() >= 0 &&
            value.get<int64_t>() <= 1000000) {
            points[i] = value.get<int32_t>();
        } else {
            bad += std::string(" ") + kFish[i].name;
        }
    }
    if (!bad.empty()) {
        platform::Log::Warning(file.string() + ": no whole, non-negative points for" + bad +
                               "; built-in points used");
    }
    return points;
}

SpriteRenderer& AddSprite(GameObject& object, const char* sprite, Vector2 size, int order) {
    auto& renderer = object.AddComponent<SpriteRenderer>();
    renderer.sprite = sprite;
    renderer.size = size;
    renderer.sortingOrder = order;
    return renderer;
}

GameObject& BuildPopUp(World& world) {
    GameObject& popUp = world.CreateObject(kPopUpTemplate);
    // The art's own size at 1080 x 1920, so the number reads on a phone's smallest screens.
    AddSprite(popUp, "popup_plus", {1.6f, 0.8f}, kEffectOrder);
    // The fish's gold, filled in when it is eaten, in the outline ink of the capsule; a hair
    // left and up of the middle, where the capsule sits above its shadow.
    GameObject& number = world.CreateObject("txtPoints", &popUp);
    number.GetTransform().localPosition = {-0.02f, 0.03f, 0};
    auto& text = number.AddComponent<platform::TextRenderer>();
    text.size = 0.62f;
    text.bold = true;
    text.color = Color::FromRGBA8(26, 20, 64);
    return popUp;
}

GameObject& BuildEatEffect(World& world) {
    GameObject& object = world.CreateObject(kEatEffectTemplate);
    ParticleSystem::Def def;
    def.sprite = "eat_sparkle";
    def.sortingOrder = kEffectOrder;
    def.duration = 0.6f;
    def.looping = false;
    def.playOnStart = false;
    def.rateOverTime = 0;
    def.bursts = {{0, 12}};
    def.maxParticles = 24;
    def.startLifetimeMin = 0.35f;
    def.startLifetimeMax = 0.6f;
    def.startSpeedMin = 1.5f;
    def.startSpeedMax = 3.5f;
    def.coneAngle = 180;
    def.startSize = 0.5f;
    def.sizeOverLifeEnd = 0.2f;
    def.endColor = Color{1, 0.95f, 0.6f, 0};
    // Its own seed, so that eating never shifts the run's random rolls.
    def.seed = 0x5eed0001;
    object.AddComponent<ParticleSystem>(def);
    return object;
}

// A convex 8-point outline of the circle, in the fish's local units.
std::vector<Vector2> FishOutline(const PickupOutlines& art) {
    const Vector2 centre{(art.fishX - kFishArtWidth / 2) / SpriteRenderer::PixelsPerUnit,
                         (kFishArtHeight / 2 - art.fishY) / SpriteRenderer::PixelsPerUnit};
    const float r = art.fishRadius / SpriteRenderer::PixelsPerUnit;
    std::vector<Vector2> points;
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 4;
        points.push_back(centre + Vector2{r * std::cos(a), r * std::sin(a)});
    }
    return points;
}

GameObject& BuildFish(World& world, const FishKind& kind, int32_t points,
                      const PickupOutlines& art) {
    GameObject& fish = world.CreateObject(kind.name);
    fish.SetTag(Tags::fish);
    auto& sprite = fish.AddComponent<SpriteRenderer>();
    sprite.sprite = kind.sprite;
    sprite.sortingOrder = kFishOrder;
    auto& collider = fish.AddComponent<platform::PolygonCollider2D>();
    collider.isTrigger = true;
    collider.points = FishOutline(art);
    auto& food = fish.AddComponent<Foods>();
    food.foodID = kind.id;
    food.points = points;

    // The pop-up waits, hidden, just above the fish; each one shown is a fresh copy of it.
    GameObject& popUp = BuildPopUp(world);
    popUp.SetParent(&fish);
    popUp.GetTransform().localPosition = {0, 0.6f, 0};
    popUp.SetActive(false);
    food.effect = &popUp;
    food.effectTemplate = kPopUpTemplate;

    GameObject& eat = BuildEatEffect(world);
    eat.SetParent(&fish);
    eat.SetActive(false);
    food.eatEffect = &eat;
    return fish;
}

// Colours across a band of light, from the centre line out to the edge.
using Profile = std::vector<platform::LineRenderer::Stop>;

platform::LineRenderer& AddLine(World& world, GameObject& parent, const char* name, float width,
                                Profile profile) {
    auto& line = world.CreateObject(name, &parent).AddComponent<platform::LineRenderer>();
    line.length = kBeamLength;
    line.width = width;
    line.profile = std::move(profile);
    line.enabled = false;
    return line;
}

GameObject& BuildLaser(World& world, const PickupOutlines& art) {
    GameObject& root = world.CreateObject(kLaserTemplate);
    // Carries the charge's fade and draws nothing itself: the glow draws the warning from it,
    // smooth at any angle.
    AddSprite(root, "", {0.7f, kBeamLength}, kLaserOrder);
    // A hot line with a wide red halo, a little wider than the deadly band: seen at a glance.
    auto& warning = AddLine(world, root, "Warning", 0.9f,
                            {{0, Color::FromRGBA8(255, 236, 242)},
                             {0.12f, Color::FromRGBA8(255, 120, 150)},
                             {0.3f, Color::FromRGBA8(255, 40, 90, 200)},
                             {0.6f, Color::FromRGBA8(255, 30, 80, 70)},
                             {1, Color::FromRGBA8(255, 30, 80, 0)}});
    // Grows out from the emitter along with the charge instead of ending square.
    warning.endFade = 4;
    // A white-hot core as wide as the deadly band, in a pink glow that lights what lies under it.
    auto& beam = AddLine(world, root, "Beam", 1.3f,
                         {{0, Color::White()},
                          {0.3f, Color::FromRGBA8(255, 225, 235)},
                          {0.42f, Color::FromRGBA8(255, 80, 130, 230)},
                          {0.7f, Color::FromRGBA8(255, 40, 100, 90)},
                          {1, Color::FromRGBA8(255, 40, 100, 0)}});
    beam.endFade = 2;
    beam.additive = true;
    // The deadly band is the bright core of the beam art.
    auto& box = root.AddComponent<platform::BoxCollider2D>();
    box.isTrigger = true;
    box.size = {(art.beamRight - art.beamLeft) / SpriteRenderer::PixelsPerUnit, kBeamLength};
    box.offset = {
        ((art.beamLeft + art.beamRight) / 2 - kBeamArtWidth / 2) / SpriteRenderer::PixelsPerUnit,
        0};
    box.SetEnabled(false);
    auto& laser = root.AddComponent<Laser>();
    // Long enough to see it and steer away, short enough to stay a threat; a whole number of
    // frames at 60 and 100 frames a second.
    laser.timeScale = 1.25f;

    GameObject& emitter = world.CreateObject("Emitter", &root);
    // Undo the beam's stretch, so the emitter grows round with the charge.
    emitter.GetTransform().localScale = {1 / laser.scaleTo.x, 1 / laser.scaleTo.y, 1};
    laser.centerSpriteLaser = &AddSprite(emitter, "laser_emitter", {0.9f, 0.9f}, kLaserOrder);

    auto& glow = root.AddComponent<LaserGlow>();
    glow.laser = &laser;
    glow.warning = &warning;
    glow.beam = &beam;

    // Asleep until the first emission.
    root.GetTransform().localScale = {0, 0, 0};
    root.SetActive(false);
    return root;
}

GameObject& BuildLaserShot(World& world) {
    GameObject& object = world.CreateObject(kLaserShotTemplate);
    ParticleSystem::Def def;
    def.sprite = "laser_shot";
    def.sortingOrder = kEffectOrder;
    def.duration = 0.45f;
    def.looping = false;
    def.playOnStart = false;
    def.rateOverTime = 0;
    // Sparks sent both ways along the beam: the beam itself is a smooth line of the laser.
    def.bursts = {{0, 60}};
    def.maxParticles = 64;
    def.startLifetimeMin = 0.3f;
    def.startLifetimeMax = 0.45f;
    // Racing out along the beam, off the screen within their life.
    def.startSpeedMin = -60;
    def.startSpeedMax = 60;
    def.coneAngle = 0;
    def.startSize = 0.45f;
    def.sizeOverLifeEnd = 0.3f;
    def.endColor = Color{1, 0.35f, 0.5f, 0};
    def.seed = 0x5eed0002;
    object.AddComponent<ParticleSystem>(def);
    return object;
}

}  // namespace

void RegisterPickupTemplates(World& world) {
    const std::filesystem::path data = world.Services().assets / "data";
    const PickupOutlines art = ReadOutlines(data / "art_outlines.json");
    const std::array<int32_t, kFish.size()> points = ReadPoints(data / "fish.json");
    for (size_t i = 0; i < kFish.size(); ++i) {
        const FishKind kind = kFish[i];
        const int32_t pay = points[i];
        world.RegisterTemplate(kind.name, [kind, pay, art](World& w) -> GameObject& {
            return BuildFish(w, kind, pay, art);
        });
    }
    world.RegisterTemplate(kPopUpTemplate, BuildPopUp);
    world.RegisterTemplate(kEatEffectTemplate, BuildEatEffect);
    world.RegisterTemplate(kLaserTemplate,
                           [art](World& w) -> GameObject& { return BuildLaser(w, art); });
    world.RegisterTemplate(kLaserShotTemplate, BuildLaserShot);
}

void BuildFoodsSystem(World& world) {
    World::BuildScope scope(world);
    auto& pool = world.CreateObject("FoodsManager").AddComponent<FoodsManager>();
    for (const FishKind& kind : kFish) pool.m_ListObjFoods.emplace_back(kind.name);
}

void BuildLaserSystem(World& world) {
    // Hooks run once everything is wired, also outside a scene build.
    World::BuildScope scope(world);
    GameObject& root = world.CreateObject("LaserSystem");
    auto& system = root.AddComponent<LaserSystem>();
    // The floor of the pause between lasers, scaled by the wave's speed value.
    system.realRandomInterval = 2;
    GameObject* shot = world.Clone(kLaserShotTemplate, &root);
    GameObject* laserObject = world.Clone(kLaserTemplate, &root);
    Laser* laser = laserObject ? laserObject->GetComponent<Laser>() : nullptr;
    if (laser && shot) laser->effect = shot->GetComponent<ParticleSystem>();
    system.laser = laser;
}
