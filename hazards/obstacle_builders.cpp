/*
 * Turns the table kArt into world templates, and builds the obstacle pool and the wave spawner.
 * Registration reads the hit outlines once, shares them among the template builders, and notes
 * each template's kind in the world's ObstacleBook, where ObstacleTemplateKind finds it.
 * BuildObstacleSystem takes its waves from a cache in the same book and filters them by the
 * templates the world has, so registration must come first.
 */
#include "hazards/obstacle_builders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <utility>
#include <vector>

#include "hazards/obstacle.h"
#include "hazards/obstacle_spin.h"
#include "hazards/obstacles_manager.h"
#include "hazards/tags.h"
#include "hazards/wave_data.h"
#include "hazards/waves_manager.h"
#include "platform/json/data_file.h"
#include "platform/log/log.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/svg_size.h"
#include "platform/scene/game_object.h"
#include "run/offset_movement.h"

namespace fs = std::filesystem;
using platform::GameObject;
using platform::Vector2;
using platform::World;

namespace {

using Json = nlohmann::json;
using Outline = std::vector<Vector2>;

// What a world knows of its obstacles: the kind of each template, and the waves of each file,
// read once however often the run scene is built.
struct ObstacleBook final : platform::WorldSystem {
    // The transparent comparator lets ObstacleTemplateKind search with a string_view without
    // building a string.
    std::map<std::string, ObstacleKind, std::less<>> kinds;
    // Keyed by file path. A map's values stay put as others are added, so CachedWaves can hand out
    // references to them.
    std::map<std::string, std::vector<ObstacleData>> waves;

    static ObstacleBook& Of(World& world) {
        if (ObstacleBook* book = world.GetSystem<ObstacleBook>()) return *book;
        return world.AddSystem(std::make_unique<ObstacleBook>());
    }
};

// One obstacle template as the designers set it up. The scale fits the art to the 10.8-unit-wide
// screen so that, within a kind, a bigger level is a bigger thing to dodge, as drawn and as hit
// (the moon's art is drawn larger than the ringed planet's body, so it is scaled well down).
struct ObstacleArt {
    const char* name;
    ObstacleKind kind;
    // Names both the picture under assets/sprites, without its extension, and the entry in the
    // outline file.
    const char* sprite;
    float scale;
    // When false, no ObstacleSpin is added and the two fields below are ignored.
    bool spins;
    ObstacleSpin::Style style;
    float degrees;
};

// The builders keep references to these entries, which works because the table lives as long as
// the program.
constexpr ObstacleArt kArt[] = {
    {"Meteorite_Small",
     {ObstacleName::Meteorite, Level::Small},
     "meteorite_1",
     0.75f,
     true,
     ObstacleSpin::Style::Rock,
     6},
    {"Meteorite_Normal",
     {ObstacleName::Meteorite, Level::Normal},
     "meteorite_2",
     0.85f,
     true,
     ObstacleSpin::Style::Rock,
     5},
    {"Meteorite_Super",
     {ObstacleName::Meteorite, Level::Super},
     "meteorite_3",
     1.0f,
     true,
     ObstacleSpin::Style::Rock,
     4},
    {"Ice_Small",
     {ObstacleName::Ice, Level::Small},
     "ice_1",
     0.7f,
     true,
     ObstacleSpin::Style::Tumble,
     20},
    {"Ice_Normal",
     {ObstacleName::Ice, Level::Normal},
     "ice_2",
     0.8f,
     true,
     ObstacleSpin::Style::Tumble,
     14},
    {"Ice_Super",
     {ObstacleName::Ice, Level::Super},
     "ice_3",
     0.95f,
     true,
     ObstacleSpin::Style::Tumble,
     10},
    {"Planet_Small", {ObstacleName::Planet, Level::Small}, "planet_3", 0.5f, false, {}, 0},
    {"Planet_Normal", {ObstacleName::Planet, Level::Normal}, "planet_1", 0.8f, false, {}, 0},
    {"Planet_Super", {ObstacleName::Planet, Level::Super}, "planet_2", 0.9f, false, {}, 0},
    {"BlackHole_Small", {ObstacleName::BlackHole, Level::Small}, "blackhole_1", 0.6f, false, {}, 0},
    {"BlackHole_Normal",
     {ObstacleName::BlackHole, Level::Normal},
     "blackhole_1",
     0.9f,
     false,
     {},
     0},
    {"BlackHole_Super",
     {ObstacleName::BlackHole, Level::Super},
     "blackhole_super",
     1.0f,
     false,
     {},
     0},
};

// The convex hull, so that a dent in an outline never leaves an obstacle without a hit shape.
Outline ConvexHull(Outline points) {
    // Monotone chain: one pass builds the lower edge from left to right, a second the upper edge
    // back again. The corners (0,0), (2,0), (2,2), (0,2) with (1,1) inside come out as the four
    // corners, counterclockwise. Sorting also puts equal points side by side, which `unique`
    // needs.
    std::sort(points.begin(), points.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return {};
    const auto cross = [](Vector2 o, Vector2 a, Vector2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Room for both passes, whose ends overlap until the final resize.
    Outline hull(points.size() * 2);
    size_t k = 0;
    // A cross product above 0 is a left turn; right turns and points on a straight line are
    // dropped, leaving only true corners.
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The test lowers `i` before the body runs, so the rightmost point, already on the hull, is
    // skipped and index 0 is still visited. `lower` keeps this pass from removing points of the
    // lower edge.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The second pass ends on the starting point again, so that repeat is cut. Points all on one
    // line leave just two and give an empty outline.
    hull.resize(k - 1);
    return hull.size() >= 3 ? hull : Outline{};
}

// Eight corners 45 degrees apart; the middle of each side lies about 8 percent inside the radius.
Outline Circle(Vector2 centre, float radius) {
    Outline points;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

// The hit outline of `sprite` in local units, from the designers' outline in the sprite's own
// pixels (origin top left, y down); empty when there is none to read.
Outline ReadOutline(const Json& outlines, const std::string& sprite, Vector2 size) {
    // A unit is 100 pixels, measured from the picture's centre with y turned upward: in a 200 by
    // 100 picture the pixel (150, 25) becomes (0.5, 0.25).
    const auto local = [size](double px, double py) {
        return Vector2{static_cast<float>((px - size.x / 2) / 100),
                       static_cast<float>((size.y / 2 - py) / 100)};
    };
    const auto entry = outlines.find(sprite);
    if (entry == outlines.end() || !entry->is_object()) return {};
    // Three numbers in pixels: centre x, centre y, radius. A circle takes precedence, and a
    // malformed one gives an empty outline even if a polygon is there too.
    if (const auto circle = entry->find("circle"); circle != entry->end()) {
        if (!circle->is_array() || circle->size() != 3) return {};
        for (const Json& n : *circle) {
            if (!n.is_number()) return {};
        }
        const float radius = (*circle)[2].get<float>() / 100;
        if (!(radius > 0)) return {};
        return Circle(local((*circle)[0].get<double>(), (*circle)[1].get<double>()), radius);
    }
    if (const auto polygon = entry->find("polygon"); polygon != entry->end()) {
        if (!polygon->is_array()) return {};
        Outline points;
        for (const Json& p : *polygon) {
            // One bad point refuses the whole outline, since a hull of the rest could leave out
            // part of the obstacle.
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return {};
            points.push_back(local(p[0].get<double>(), p[1].get<double>()));
        }
        return ConvexHull(std::move(points));
    }
    return {};
}

// Every obstacle sprite's hit outline, read once for all the templates.
std::map<std::string, Outline> ReadOutlines(World& world) {
    const fs::path assets = world.Services().assets;
    const fs::path file = assets / "data" / "art_outlines.json";
    const std::optional<Json> read = platform::ReadJsonObject<Json>(
        file, {.reader = "Obstacles", .fallback = "obstacles hit as round shapes"});
    // An unreadable file becomes an empty object, so every sprite takes the round shape below.
    const Json outlines = read.value_or(Json::object());
    std::map<std::string, Outline> shapes;
    for (const ObstacleArt& art : kArt) {
        // Two black holes share a sprite; its outline is read, and warned about, only once.
        if (shapes.count(art.sprite)) continue;
        const std::optional<Vector2> size =
            platform::SvgFileSize(assets / "sprites" / (std::string(art.sprite) + ".svg"));
        Outline outline = size ? ReadOutline(outlines, art.sprite, *size) : Outline{};
        // Without the file this warning would repeat the same failure for every sprite, so it is
        // kept for files that were read.
        if (outline.empty() && read) {
            platform::Log::Warning("Obstacles: no usable outline of " + std::string(art.sprite) +
                                   " in " + file.string() + "; it hits as a round shape");
        }
        if (outline.empty()) {
            // A round shape a little inside the picture, so a missing outline never hits unfairly.
            const float radius = size ? std::min(size->x, size->y) * 0.35f / 100 : 0.5f;
            // A 200 by 100 picture gets a radius of 0.35 units, against half its height of 0.5.
            outline = Circle({0, 0}, radius);
        }
        shapes.emplace(art.sprite, std::move(outline));
    }
    return shapes;
}

GameObject& BuildObstacle(World& world, const ObstacleArt& art, const Outline& outline) {
    GameObject& root = world.CreateObject(art.name);
    root.SetTag(Tags::obstacle);
    root.GetTransform().localScale = {art.scale, art.scale, 1};
    // Kind and level are left unset here; the wrapper in RegisterObstacleTemplate writes them.
    root.AddComponent<Obstacle>();
    auto& sprite = root.AddComponent<platform::SpriteRenderer>();
    sprite.sprite = art.sprite;
    // Above the space background, below the penguin.
    sprite.sortingOrder = 5;
    auto& hit = root.AddComponent<platform::PolygonCollider2D>();
    // The outline is unscaled, and the root's scale applies to it as to the picture, so one
    // outline serves templates of different sizes.
    hit.points = outline;
    hit.isTrigger = true;
    if (art.spins) {
        auto& spin = root.AddComponent<ObstacleSpin>();
        spin.style = art.style;
        spin.degrees = art.degrees;
    }
    return root;
}

const std::vector<ObstacleData>& CachedWaves(World& world, const fs::path& file) {
    auto& cache = ObstacleBook::Of(world).waves;
    auto it = cache.find(file.string());
    // Later builds in the same world reuse this list, so a change to the file is not picked up.
    if (it == cache.end()) it = cache.emplace(file.string(), wave_data::Load(file)).first;
    return it->second;
}

}  // namespace

void RegisterObstacleTemplate(World& world, std::string name, ObstacleKind kind,
                              World::TemplateBuilder builder) {
    // Must come before the name is moved away below. Registering a name again replaces its kind.
    ObstacleBook::Of(world).kinds[name] = kind;
    world.RegisterTemplate(std::move(name),
                           [kind, builder = std::move(builder)](World& w) -> GameObject& {
                               GameObject& root = builder(w);
                               // Written after the builder has run, so these values win over its
                               // own and agree with the book. A root without an Obstacle is passed
                               // on as it is.
                               if (Obstacle* obstacle = root.GetComponent<Obstacle>()) {
                                   obstacle->m_Type = kind.type;
                                   obstacle->m_Level = kind.level;
                               }
                               return root;
                           });
}

std::optional<ObstacleKind> ObstacleTemplateKind(const World& world, std::string_view name) {
    const ObstacleBook* book = world.GetSystem<ObstacleBook>();
    // No book yet means no obstacle template was registered, which gets the same answer as an
    // unknown name.
    if (!book) return std::nullopt;
    const auto it = book->kinds.find(name);
    if (it == book->kinds.end()) return std::nullopt;
    return it->second;
}

void RegisterObstacleTemplates(World& world) {
    // The builders outlive this call, and each one's copy of the pointer keeps the single map
    // alive.
    const auto shapes = std::make_shared<const std::map<std::string, Outline>>(ReadOutlines(world));
    for (const ObstacleArt& art : kArt) {
        // The lookup with `at` cannot miss, because ReadOutlines stores a shape for every sprite
        // in the table.
        RegisterObstacleTemplate(world, art.name, art.kind,
                                 [&art, shapes](World& w) -> GameObject& {
                                     return BuildObstacle(w, art, shapes->at(art.sprite));
                                 });
    }
}

void BuildObstacleSystem(World& world, OffsetMovement* background) {
    world.CreateObject("ObstaclesManager").AddComponent<ObstaclesManager>();
    auto& waves = world.CreateObject("WavesManager").AddComponent<WavesManager>();
    const fs::path file = world.Services().assets / "data" / "waves.json";
    // Filtering happens at each build and not in the cache, so it follows the templates registered
    // by then.
    waves.m_Datalist = wave_data::KeepKnownTemplates(
        CachedWaves(world, file),
        [&world](std::string_view name) { return world.HasTemplate(name); }, file.string());
    waves.offsetMovement = background;
}
