/*
 * Writes the state of a world as JSON for tools outside the program. Make fills in the header
 * values, readies the main camera and walks the roots depth first; DumpObject adds one entry per
 * active object to a single flat array, parents before their children. The nesting shows only in
 * each entry's path. Write saves that result to a file.
 */
#include "platform/ui/scene_dump.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace platform {

namespace {

// Hundredths of a pixel are plenty, and keep the dumps short and stable.
double Round(float v) {
    // 12.3456 becomes 1234.56, then 1235, then 12.35. The result stays a double, because a float
    // 12.35 would print with a long tail of digits.
    return std::round(static_cast<double>(v) * 100) / 100;
}

void DumpObject(const GameObject& o, const Camera* camera, nlohmann::ordered_json& out) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!o.ActiveInHierarchy()) return;
    nlohmann::ordered_json entry;
    entry["name"] = o.Name();
    entry["path"] = o.Path();
    entry["tag"] = o.Tag();
    // ordered_json stores its members in a vector, so adding a key can move this array. The
    // reference must be used up before the next key is added.
    auto& components = entry["components"] = nlohmann::ordered_json::array();
    for (const auto& c : o.Components()) components.push_back(c->TypeName());
    // A RectTransform without a canvas falls through to the sprite branch.
    if (const auto* rect = o.GetComponent<RectTransform>(); rect && rect->GetCanvas()) {
        const UIRect r = rect->ScreenRect();
        entry["rect"] = {Round(r.x), Round(r.y), Round(r.width), Round(r.height)};
    } else if (const auto* sprite = o.GetComponent<SpriteRenderer>(); sprite && camera) {
        // Where a world sprite stands on screen, so that a script can steer to it; a sprite of
        // its own size (no size set) shows as its centre.
        const SpriteRenderer::Bounds b = sprite->GetBounds(nullptr);
        const Vector3 topLeft =
            camera->WorldToScreenPoint({b.center.x - b.extents.x, b.center.y + b.extents.y, 0});
        const Vector3 bottomRight =
            camera->WorldToScreenPoint({b.center.x + b.extents.x, b.center.y - b.extents.y, 0});
        entry["rect"] = {Round(topLeft.x), Round(topLeft.y), Round(bottomRight.x - topLeft.x),
                         Round(bottomRight.y - topLeft.y)};
        entry["sprite"] = sprite->sprite;
    }
    if (const auto* label = o.GetComponent<TextLabel>()) entry["text"] = label->Text();
    // Replaces the name set by a SpriteRenderer above if the object has both.
    if (const auto* image = o.GetComponent<Image>()) entry["sprite"] = image->sprite;
    // Objects without a Selectable get no key at all, which differs from false.
    if (const auto* widget = o.GetComponent<Selectable>())
        entry["interactable"] = widget->IsInteractable();
    out.push_back(std::move(entry));
    for (const Transform* child : o.GetTransform().Children())
        DumpObject(child->Object(), camera, out);
}

}  // namespace

nlohmann::ordered_json SceneDump::Make(const World& world, int width, int height) {
    nlohmann::ordered_json dump;
    dump["time"] = world.Time().Time();
    dump["frame"] = world.Time().FrameCount();
    dump["scene"] = world.ActiveSceneIndex();
    dump["size"] = {width, height};
    // Keep this the last key added, since another one could move the array that `objects` refers
    // to.
    auto& objects = dump["objects"] = nlohmann::ordered_json::array();
    Camera* camera = Camera::Main(world);
    // Must come before the walk, which projects sprites through this camera. The size stays set on
    // it afterwards. Without a camera, sprites get no rectangle.
    if (camera) camera->SetOutputSize(width, height);
    for (const GameObject* root : world.Roots()) DumpObject(*root, camera, objects);
    return dump;
}

bool SceneDump::Write(const World& world, int width, int height,
                      const std::filesystem::path& file) {
    std::error_code ec;
    // Taking `ec` keeps this from throwing; if the folder is missing, opening the file fails
    // instead.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // A label may hold bytes that are not UTF-8; the dump shows them as U+FFFD, not a throw.
    out << Make(world, width, height)
               .dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << '\n';
    // A failed open leaves the stream in a failed state that the output above does not clear, so
    // it is caught here too.
    if (!out) {
        Log::Error("UI dump " + file.string() + " not written");
        return false;
    }
    return true;
}

}  // namespace platform
