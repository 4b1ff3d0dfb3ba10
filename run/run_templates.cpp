#include "run/run_templates.h"

#include "hazards/foods_manager.h"
#include "hazards/obstacle_builders.h"
#include "hazards/obstacles_manager.h"
#include "hazards/pickup_builders.h"
#include "hazards/tags.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "run/follow_object.h"
#include "run/game.h"
#include "run/game_play.h"
#include "run/offset_movement.h"
#include "run/penguin.h"
#include "run/player.h"
#include "run/surf.h"
#include "ui/screens.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::ParticleSystem;
using platform::SpriteRenderer;
using platform::Vector2;
using platform::World;
using F = UiFactory;

const char* const kDeathBurst = "DeathBurst";

// The penguin's parts sit where they sit on the menu penguin; the whole penguin is scaled down
// to its size in the run.
constexpr float kPenguinScale = 0.41f;

SpriteRenderer& AddSprite(World& world, GameObject& parent, const char* name,
                          const std::string& sprite, Vector2 size, int order) {
    auto& r = world.CreateObject(name, &parent).AddComponent<SpriteRenderer>();
    r.sprite = sprite;
    r.size = size;
    r.sortingOrder = order;
    return r;
}

// A counter of the HUD: a panel with its icon and a bold number.
platform::TextLabel& Counter(World& world, GameObject& screen, const char* name, const char* icon,
                             Vector2 anchor, Vector2 position, float width) {
    GameObject& box = F::Rect(world, &screen, name, F::At(anchor, position, {width, 120}));
    F::AddImage(box, "hud_panel");
    GameObject& glyph = F::Rect(world, &box, "icon", F::At({0, 0.5f}, {70, 0}, {96, 96}));
    F::AddImage(glyph, icon);
    F::Place text = F::At({0, 0.5f}, {140, 0}, {width - 170, 90});
    text.pivot = {0, 0.5f};
    GameObject& number = F::Rect(world, &box, "txtValue", text);
    auto& label = F::AddLabel(number, "0", 56, F::Cream, true);
    label.alignment = platform::TextAlignment::MiddleLeft;
    return label;
}

GameObject& BuildHud(World& world) {
    GameObject& screen = F::Rect(world, nullptr, Screens::gamePlay, F::Fill());
    auto& hud = screen.AddComponent<GamePlay>();
    hud.m_TxtFishItems = &Counter(world, screen, "fish", "icon_fish", {0, 1}, {250, -110}, 420);
    hud.m_TxtCoins = &Counter(world, screen, "gold", "icon_gold", {0, 1}, {250, -250}, 420);
    hud.m_TxtDistance =
        &Counter(world, screen, "distance", "icon_distance", {1, 1}, {-400, -110}, 440);
    hud.btnPause = &F::MakeButton(world, &screen, "btnPause", "btn_pause",
                                  F::At({1, 1}, {-100, -110}, {140, 140}));
    screen.SetActive(false);
    return screen;
}

GameObject& BuildDeathBurst(World& world) {
    GameObject& root = world.CreateObject(kDeathBurst);
    // A flash of the burst picture, then ice shards flying off.
    ParticleSystem::Def flash;
    flash.sprite = "death_burst";
    flash.sortingOrder = 25;
    flash.looping = false;
    flash.rateOverTime = 0;
    flash.bursts = {{0, 1}};
    flash.startLifetimeMin = flash.startLifetimeMax = 0.45f;
    flash.startSpeedMin = flash.startSpeedMax = 0;
    flash.startSize = 2.2f;
    flash.sizeOverLifeStart = 0.6f;
    flash.sizeOverLifeEnd = 1.6f;
    flash.endColor = Color{1, 1, 1, 0};
    root.AddComponent<ParticleSystem>(flash);
    ParticleSystem::Def shards;
    shards.sprite = "trail_dot";
    shards.sortingOrder = 26;
    shards.looping = false;
    shards.rateOverTime = 0;
    shards.bursts = {{0, 36}};
    shards.startLifetimeMin = 0.5f;
    shards.startLifetimeMax = 1.0f;
    shards.startSpeedMin = 3;
    shards.startSpeedMax = 8;
    shards.coneAngle = 180;
    shards.startSize = 0.28f;
    shards.sizeOverLifeEnd = 0.2f;
    shards.startColor = Color::FromRGBA8(200, 240, 255);
    shards.endColor = Color{0.5f, 0.8f, 1, 0};
    world.CreateObject("shards", &root).AddComponent<ParticleSystem>(shards);
    return root;
}

Player& BuildPenguin(World& world, const OutfitSprites& outfit) {
    GameObject& root = world.CreateObject("Player");
    root.GetTransform().localPosition = {0, -13, 0};  // below the screen; it flies in
    root.GetTransform().localScale = {kPenguinScale, kPenguinScale, 1};
    auto& player = root.AddComponent<Player>();
    player.deathParticle = kDeathBurst;

    // The board carries the penguin's one collider, shaped around board and body.
    GameObject& board = world.CreateObject("Surf", &root);
    board.SetTag(Tags::player);
    board.GetTransform().localPosition = {0, -1.3f, 0};
    auto& boardSprite = board.AddComponent<SpriteRenderer>();
    boardSprite.size = Vector2{5.6f, 1.6f};
    boardSprite.sortingOrder = 10;
    auto& surf = board.AddComponent<Surf>();
    surf.images = outfit.surfs;
    auto& hitbox = board.AddComponent<platform::PolygonCollider2D>();
    hitbox.isTrigger = true;
    // A little inside the art, so near misses feel fair.
    hitbox.points = {{-2.5f, -0.55f}, {2.5f, -0.55f},  {2.7f, 0.1f},   {1.55f, 3.5f},
                     {0.75f, 4.75f},  {-0.75f, 4.75f}, {-1.55f, 3.5f}, {-2.7f, 0.1f}};

    ParticleSystem::Def trail;
    trail.sprite = "trail_dot";
    trail.sortingOrder = 9;
    trail.rateOverTime = 45;
    trail.startLifetimeMin = 0.35f;
    trail.startLifetimeMax = 0.6f;
    trail.startSpeedMin = 1.5f;
    trail.startSpeedMax = 2.5f;
    trail.coneAngle = 12;
    trail.radius = 0.5f;
    trail.startSize = 0.3f;
    trail.sizeOverLifeEnd = 0.2f;
    trail.startColor = Color::FromRGBA8(140, 230, 255, 230);
    trail.endColor = Color::FromRGBA8(120, 120, 255, 0);
    GameObject& trailObject = world.CreateObject("Trail", &board);
    trailObject.GetTransform().localPosition = {0, -0.4f, 0};
    trailObject.GetTransform().localEulerAngles = {0, 0, 180};  // it streams down, behind
    surf.childParticle = &trailObject.AddComponent<ParticleSystem>(trail);
    player.surf = &surf;

    GameObject& body = world.CreateObject("Penguin", &root);
    body.GetTransform().localPosition = {0.02f, 1.44f, 0};
    auto& penguin = body.AddComponent<Penguin>();
    penguin.sprHeadItems = outfit.headItems;
    penguin.sprScarfs = outfit.scarves;
    for (int variant = 0; variant < 2; ++variant) {
        const std::string name = "penguin_" + std::to_string(variant);
        GameObject& look = world.CreateObject(name, &body);
        auto& sprite = look.AddComponent<SpriteRenderer>();
        sprite.sprite = name;
        sprite.size = Vector2{4.2f, 5.2f};
        sprite.sortingOrder = 11;
        // Every scarf and head item is drawn for these slots; their sizes tell the steering how
        // far the penguin reaches, whatever it wears.
        auto& scarf = AddSprite(world, look, "scarf", "", {3.0f, 1.6f}, 12);
        scarf.GetTransform().localPosition = {0, -0.36f, 0};
        auto& head = AddSprite(world, look, "headItem", "", {3.0f, 2.4f}, 13);
        head.GetTransform().localPosition = {0, 2.68f, 0};
        look.SetActive(false);
        penguin.penguins.push_back(&look);
        penguin.control_body.push_back(&look.GetTransform());
        penguin.sprScarf.push_back(&scarf);
        penguin.sprHeadItem.push_back(&head);
    }
    player.penguin = &penguin;

    auto& shield = AddSprite(world, root, "Shield", "shield", {7.4f, 7.4f}, 14);
    shield.GetTransform().localPosition = {0, 1.2f, 0};
    shield.color = Color{1, 1, 1, 0.85f};
    shield.Object().SetActive(false);
    player.m_Shield = &shield.Object();
    return player;
}

}  // namespace

void RegisterRunTemplates(World& world) {
    world.RegisterTemplate(Screens::gamePlay, BuildHud);
    UiCatalogue::Of(world).AddScreen(Screens::gamePlay);
    world.RegisterTemplate(kDeathBurst, BuildDeathBurst);
    RegisterObstacleTemplates(world);
    RegisterPickupTemplates(world);
}

void BuildRunScene(World& world, const OutfitSprites& outfit) {
    GameObject& cameraObject = world.CreateObject("Main Camera");
    auto& camera = cameraObject.AddComponent<platform::Camera>();
    camera.orthographicSize = 9.6f;
    camera.backgroundColor = Color::FromRGBA8(8, 8, 30);

    // Space scrolls behind everything. Wide windows see copies beside it, mirrored next to
    // the middle one so that the edges meet without a seam.
    GameObject& background = world.CreateObject("Background");
    auto& scroll = background.AddComponent<OffsetMovement>();
    for (int i = -2; i <= 2; ++i) {
        GameObject& piece = i == 0 ? background : world.CreateObject("Side", &background);
        // A hair of overlap hides the soft edge column of the art.
        piece.GetTransform().localPosition = {10.8f * static_cast<float>(i), 0, 0};
        auto& space = piece.AddComponent<SpriteRenderer>();
        space.sprite = "bg_space_tile";
        space.size = Vector2{10.8f, 19.2f};
        space.tiled = true;
        space.sortingOrder = -100;
        space.flipX = i % 2 != 0;
        if (i == 0) {
            scroll.mat = &space;
        } else {
            scroll.sharedWith.push_back(&space);
        }
    }

    // Beside the column nothing falls: the space there is shaded, fading in from the column's
    // edges so that no line marks them.
    for (const float side : {-1.0f, 1.0f}) {
        auto& shade = world.CreateObject("SideShade", &background).AddComponent<SpriteRenderer>();
        shade.sprite = "side_shade";
        shade.size = Vector2{40, 19.2f};
        shade.flipX = side < 0;
        shade.sortingOrder = -99;
        shade.GetTransform().localPosition = {side * (5.4f + 20), 0, 0};
    }

    Player& player = BuildPenguin(world, outfit);
    GameObject& controller = world.CreateObject("Game");
    controller.AddComponent<Game>().m_Player = &player;

    // Obstacles and fish that fall past the penguin go back to their pools here.
    GameObject& boundary = world.CreateObject("Boundary");
    boundary.SetTag(Tags::boundary);
    boundary.GetTransform().localPosition = {0, -13.5f, 0};
    auto& area = boundary.AddComponent<platform::BoxCollider2D>();
    area.isTrigger = true;
    area.size = {40, 2};

    BuildObstacleSystem(world, &scroll);
    BuildFoodsSystem(world);
    BuildLaserSystem(world);
    // The pools stay level with the penguin, as the designers set them up.
    if (GameObject* pool = world.FindObject("ObstaclesManager")) {
        pool->AddComponent<FollowObject>().type = FollowObject::EType::obstacle_manager;
    }
    if (GameObject* pool = world.FindObject("FoodsManager")) {
        pool->AddComponent<FollowObject>().type = FollowObject::EType::food_manager;
    }
}
