/*
 * Builds a modal dialog from UI objects in code and routes both of its buttons into one stored
 * callback. Open creates the root with its canvas and component, then nests the dimmer, the panel,
 * the labels and the buttons below it. A button press reaches Answer, which hands over the choice
 * once and leaves the dialog on screen; Close takes it down.
 */
#include "platform/store/test_purchase_sheet.h"

#include "platform/input/input.h"
#include "platform/render/color.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_objects.h"

namespace platform {

namespace {

// Equal anchors pin the object to a point of its parent, while anchors {0, 0} to {1, 1} with zero
// position and size stretch it over the whole parent.
GameObject& Rect(World& world, GameObject& parent, std::string name, Vector2 anchorMin,
                 Vector2 anchorMax, Vector2 position, Vector2 size) {
    return MakeUIObject(world, &parent, std::move(name), {anchorMin, anchorMax, position, size})
        .Object();
}

GameObject& Centered(World& world, GameObject& parent, std::string name, Vector2 position,
                     Vector2 size) {
    return Rect(world, parent, std::move(name), {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

Button& SheetButton(World& world, GameObject& parent, std::string name, std::string sprite,
                    std::string caption, Vector2 position) {
    GameObject& o = Centered(world, parent, std::move(name), position, {330, 130});
    auto& image = o.AddComponent<Image>();
    image.sprite = std::move(sprite);
    auto& button = o.AddComponent<Button>();
    // The button and the image it drives sit on the same object; the caption is a separate child
    // stretched over it.
    button.targetGraphic = &image;
    GameObject& text = Rect(world, o, "txt", {0, 0}, {1, 1}, {}, {});
    AddTextLabel(text, std::move(caption), 52, Color::White(), true);
    return button;
}

}  // namespace

TestPurchaseSheet& TestPurchaseSheet::Open(World& world, const std::string& productId,
                                           const std::string& price,
                                           std::function<void(bool)> answer) {
    // Light ink on the dark panel; the price in gold so it reads first.
    const Color ink = Color::White();
    const Color note = Color::FromRGBA8(200, 200, 235);
    const Color gold = Color::FromRGBA8(255, 214, 90);
    World::BuildScope scope(world);
    GameObject& root = world.CreateObject("TestPurchaseSheet");
    world.KeepAcrossScenes(root);
    root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    auto& sheet = root.AddComponent<TestPurchaseSheet>();
    sheet.m_Answer = std::move(answer);

    // A dimmer over the whole screen that keeps every tap from the game below.
    GameObject& blocker = Rect(world, root, "Blocker", {0, 0}, {1, 1}, {}, {});
    auto& dim = blocker.AddComponent<Image>();
    dim.color = Color::FromRGBA8(0, 0, 0, 170);

    // The panel is a child of the dimmer, so the whole dialog hangs below one full-screen object.
    GameObject& panel = Centered(world, blocker, "Panel", {0, 0}, {880, 780});
    panel.AddComponent<Image>().sprite = "dialog_panel";
    AddTextLabel(Centered(world, panel, "txtTitle", {0, 270}, {800, 100}), "Test purchase", 66, ink,
                 true);
    sheet.txtProduct = &AddTextLabel(Centered(world, panel, "txtProduct", {0, 130}, {800, 80}),
                                     productId, 46, ink, false);
    sheet.txtPrice = &AddTextLabel(Centered(world, panel, "txtPrice", {0, 30}, {800, 90}), price,
                                   60, gold, true);
    AddTextLabel(Centered(world, panel, "txtNote", {0, -70}, {800, 60}),
                 "Simulated store: nothing is charged", 32, note, false);
    // The two positions are 380 apart and each button is 330 wide, which leaves a gap of 50
    // between them.
    sheet.btnBuy = &SheetButton(world, panel, "btnBuy", "btn_primary", "Buy", {-190, -250});
    sheet.btnCancel =
        &SheetButton(world, panel, "btnCancel", "btn_secondary", "Cancel", {190, -250});
    // The listeners capture a raw pointer to the sheet, whose root object is an ancestor of both
    // buttons.
    sheet.btnBuy->AddListener([s = &sheet] { s->Answer(true); });
    sheet.btnCancel->AddListener([s = &sheet] { s->Answer(false); });
    return sheet;
}

// The back key is claimed under `this`, the same key OnDisable releases it with. A world without
// an Input system is skipped.
void TestPurchaseSheet::OnEnable() {
    if (Input* input = GetWorld().GetSystem<Input>()) input->CaptureBackKey(this);
}

void TestPurchaseSheet::OnDisable() {
    if (Input* input = GetWorld().GetSystem<Input>()) input->ReleaseBackKey(this);
}

// The callback goes first because the object lives on until the end of the frame; a tap in between
// finds it null and does nothing.
void TestPurchaseSheet::Close() {
    m_Answer = nullptr;
    GetWorld().Destroy(Object());
}

void TestPurchaseSheet::Answer(bool buy) {
    if (!m_Answer) return;
    // Moving the callback into a local lets it call Close or Answer again without destroying the
    // function that is running.
    auto answer = std::move(m_Answer);
    // A moved-from std::function has an unspecified state, so only this explicit null makes the
    // check above reject a second answer.
    m_Answer = nullptr;
    answer(buy);
}

}  // namespace platform
