/*
 * Builds the menus' UI objects in steps that rest on one another. A Place says where an object
 * goes, Rect creates the object from it, and the image, label and button helpers add components to
 * that object. DialogueFrame and SlidingPage combine these into whole frames that callers fill
 * with their own content. Nothing is kept between calls: the objects go into the world passed in,
 * and callers get references or pointers to them.
 */
#include "ui/ui_factory.h"

#include "platform/ui/cover_fit.h"
#include "platform/ui/outline.h"
#include "platform/ui/ui_objects.h"
#include "ui/convert_language.h"

using platform::GameObject;
using platform::Vector2;

// Both anchors are the same point, so `size` is the object's real size; the pivot stays at the
// centre.
UiFactory::Place UiFactory::At(Vector2 anchor, Vector2 position, Vector2 size) {
    Place p;
    p.anchorMin = p.anchorMax = anchor;
    p.position = position;
    p.size = size;
    return p;
}

// Here `size` is added to the span between the anchors, so a negative value leaves a margin. On an
// axis where both anchors are equal it is the plain length.
UiFactory::Place UiFactory::Stretch(Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                                    Vector2 size, Vector2 pivot) {
    Place p;
    p.anchorMin = anchorMin;
    p.anchorMax = anchorMax;
    p.position = position;
    p.size = size;
    p.pivot = pivot;
    return p;
}

// Size must be set to zero, because Place defaults to 100 by 100, which would overshoot the parent
// by that much.
UiFactory::Place UiFactory::Fill() {
    Place p;
    p.anchorMin = {0, 0};
    p.anchorMax = {1, 1};
    p.size = {0, 0};
    return p;
}

GameObject& UiFactory::Rect(platform::World& world, GameObject* parent, std::string name,
                            const Place& place) {
    return platform::MakeUIObject(
               world, parent, std::move(name),
               {place.anchorMin, place.anchorMax, place.position, place.size, place.pivot})
        .Object();
}

platform::Image& UiFactory::AddImage(GameObject& object, std::string sprite, platform::Color color,
                                     bool raycast) {
    auto& image = object.AddComponent<platform::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.raycastTarget = raycast;
    return image;
}

platform::TextLabel& UiFactory::AddLabel(GameObject& object, std::string text, float fontSize,
                                         platform::Color color, bool bold) {
    return platform::AddTextLabel(object, std::move(text), fontSize, color, bold);
}

platform::TextLabel& UiFactory::Caption(platform::World& world, GameObject& parent,
                                        std::string name, std::string text, float fontSize,
                                        platform::Color color, const Place& place) {
    GameObject& o = Rect(world, &parent, std::move(name), place);
    auto& label = AddLabel(o, std::move(text), fontSize, color, true);
    // The outline goes on the label's own object, so it needs no object or placement of its own.
    auto& outline = o.AddComponent<platform::Outline>();
    outline.effectColor = platform::Color::FromRGBA8(20, 14, 60, 200);
    outline.effectDistance = {3, -3};
    outline.eightDirections = true;
    return label;
}

platform::Button& UiFactory::MakeButton(platform::World& world, GameObject* parent,
                                        std::string name, std::string sprite, const Place& place) {
    GameObject& o = Rect(world, parent, std::move(name), place);
    // Raycast is on because AddImage leaves it off by default, and taps would then fall through
    // the button.
    auto& image = AddImage(o, std::move(sprite), platform::Color::White(), true);
    auto& button = o.AddComponent<platform::Button>();
    button.targetGraphic = &image;
    return button;
}

platform::TextLabel& UiFactory::Localized(platform::World& world, platform::GameObject& parent,
                                          std::string name, const Language& text, float fontSize,
                                          platform::Color color, const Place& place) {
    platform::TextLabel& label =
        Caption(world, parent, std::move(name), text.english, fontSize, color, place);
    // The caption starts in English; ConvertLanguage holds the label and its texts, and
    // UIsManager::SetLanguage finds these components to refresh them.
    auto& convert = label.Object().AddComponent<ConvertLanguage>();
    convert.contents = &label;
    convert.languages = text;
    return label;
}

GameObject& UiFactory::DialogueFrame(platform::World& world, std::string name,
                                     const Language& title, float height, float dimAlpha,
                                     GameObject*& panel) {
    GameObject& root = Rect(world, nullptr, std::move(name), Fill());
    AddImage(root, "dim", platform::Color{0, 0, 0, dimAlpha}, true);
    // The panel has to be created before any other child of the root, since the dialogue manager
    // expects it as the first one.
    panel = &Rect(world, &root, "panel", At({0.5f, 0.5f}, {0, 0}, {900, height}));
    panel->GetTransform().localScale = {0, 0, 0};
    // The panel takes raycasts too, so a tap on it does not fall through to the dim behind.
    AddImage(*panel, "dialog_panel", platform::Color::White(), true);
    // The wide ribbon: long titles and Vietnamese ones stay on its flat part.
    GameObject& header = Rect(world, panel, "header", At({0.5f, 1}, {0, -40}, {860, 150}));
    AddImage(header, "dialog_header_wide");
    Localized(world, header, "txtTitle", title, 60, Cream, At({0.5f, 0.5f}, {0, 10}, {620, 110}));
    // The frame is handed over hidden; showing it takes both activating the root and scaling the
    // panel up from 0.
    root.SetActive(false);
    return root;
}

UiFactory::SlidingPageParts UiFactory::SlidingPage(platform::World& world, GameObject& screen,
                                                   int direction, std::string panelSprite,
                                                   const Language& title, float titleSize,
                                                   const Place& titlePlace) {
    SlidingPageParts parts;
    // The slide moves the whole height; the panel inside sits under the top bar.
    parts.slider =
        &Rect(world, &screen, "slider",
              Stretch({0.5f, 0}, {0.5f, 1}, {static_cast<float>(direction), 0}, {1080, 0}));
    // The backdrop comes before the panel so that it is the slider's first child and lies behind
    // the page's art.
    MenuBackdrop(world, *parts.slider);
    // The panel is 40 narrower and 230 shorter than the slider and sits 95 lower. That leaves 20
    // at each side, 115 + 95 = 210 at the top for the bar, and 115 - 95 = 20 at the bottom.
    parts.panel =
        &Rect(world, parts.slider, "panel", Stretch({0, 0}, {1, 1}, {0, -95}, {-40, -230}));
    AddImage(*parts.panel, std::move(panelSprite), platform::Color::White(), true);
    Localized(world, *parts.panel, "txtTitle", title, titleSize, Gold, titlePlace);
    parts.back =
        &MakeButton(world, parts.panel, "btnBack", "btn_back", At({0, 1}, {100, -115}, {140, 140}));
    return parts;
}

GameObject& UiFactory::MenuBackdrop(platform::World& world, GameObject& slider) {
    // The menu's camera shows its picture over the window's full height, centred: covering the
    // slider's column at the picture's own shape puts it on the same pixels.
    GameObject& backdrop = Rect(world, &slider, "backdrop", At({0.5f, 0.5f}, {0, 0}, {1080, 1920}));
    // Raycast stays off: the backdrop is only a picture and takes no taps.
    AddImage(backdrop, "menu_background");
    backdrop.AddComponent<platform::CoverFit>();
    return backdrop;
}
