/*
 * Writes a JSON snapshot of the active scene, for reading or comparing outside the program. Make
 * records the time, frame, scene and size, then lets DumpObject walk down from each root. Write
 * saves that result as indented text and reports failure through its return value and the log.
 * Nothing in the world is changed.
 */
#include "platform/scene/scene_dump.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace platform {

namespace {

// Hundredths of a pixel are plenty, and keep the dumps short and stable.
double Round(float v) {
    // Widened to double before scaling, so 12.346f gives 12.35 without float noise in the output.
    return std::round(static_cast<double>(v) * 100) / 100;
}

// Adds parents before children to one flat array; "path" keeps the nesting. An inactive object
// ends its whole branch.
void DumpObject(const GameObject& o, nlohmann::ordered_json& out) {
    if (!o.ActiveInHierarchy()) return;
    nlohmann::ordered_json entry;
    entry["name"] = o.Name();
    entry["path"] = o.Path();
    entry["tag"] = o.Tag();
    // Ordered JSON stores its members in a vector, so this reference holds only until the next key
    // is added; fill the array first.
    auto& components = entry["components"] = nlohmann::ordered_json::array();
    for (const auto& c : o.Components()) components.push_back(c->TypeName());
    if (const auto* rect = o.GetComponent<RectTransform>(); rect && rect->GetCanvas()) {
        const UIRect r = rect->ScreenRect();
        entry["rect"] = {Round(r.x), Round(r.y), Round(r.width), Round(r.height)};
    }
    if (const auto* label = o.GetComponent<TextLabel>()) entry["text"] = label->Text();
    if (const auto* image = o.GetComponent<Image>()) entry["sprite"] = image->sprite;
    if (const auto* widget = o.GetComponent<Selectable>())
        entry["interactable"] = widget->IsInteractable();
    out.push_back(std::move(entry));
    for (const Transform* child : o.GetTransform().Children()) DumpObject(child->Object(), out);
}

}  // namespace

nlohmann::ordered_json SceneDump::Make(const World& world, int width, int height) {
    nlohmann::ordered_json dump;
    dump["time"] = world.Time().Time();
    dump["frame"] = world.Time().FrameCount();
    dump["scene"] = world.ActiveSceneIndex();
    dump["size"] = {width, height};
    auto& objects = dump["objects"] = nlohmann::ordered_json::array();
    for (const GameObject* root : world.Roots()) DumpObject(*root, objects);
    return dump;
}

bool SceneDump::Write(const World& world, int width, int height,
                      const std::filesystem::path& file) {
    // The error code only prevents an exception; a missing directory shows up below as a failed
    // stream.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << Make(world, width, height).dump(1) << '\n';
    if (!out) {
        Log::Error("UI dump " + file.string() + " not written");
        return false;
    }
    return true;
}

}  // namespace platform
