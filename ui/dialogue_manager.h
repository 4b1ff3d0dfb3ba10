#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

/// Owns every modal dialogue: clones them once, opens and closes them by name or by panel with
/// a scale animation, and turns the back key into the quit or pause dialogue. The dialogue that
/// opened last is drawn on top, and its dim keeps taps from everything below.
class DialogueManager : public platform::Component {
public:
    /// The live dialogue manager, or null.
    static DialogueManager* Instance();

    /// Dialogue templates, by template name; each clone bears its template's name.
    std::vector<std::string> m_DialogueData;
    /// The clones, in template order.
    std::vector<platform::Ref<platform::GameObject>> m_DialogueList;
    /// Seconds of every open and close animation.
    float durationScale = 0.5f;
    /// Ease of those animations.
    platform::Ease easeStyle = platform::Ease::Linear;

    /// Clones the dialogues; once, on the first frame.
    void InitDialogue();
    /// The root of the named dialogue, or null.
    platform::GameObject* GetDialogueTransform(const std::string& strDlg) const;
    /// Activates the dialogue's root.
    void ShowDialogue(platform::GameObject& dialog) { dialog.SetActive(true); }
    /// Deactivates the dialogue's root.
    void HideDialogue(platform::GameObject& dialog) { dialog.SetActive(false); }
    /// True while the named dialogue's root is itself active.
    bool CheckEnableDialogue(const std::string& strDlg) const;
    /// Opens (`delta` 1) or closes (`delta` 0) a dialogue by name; `callback` runs after a close.
    void DisplayDialogue(const std::string& dialogueName, float delta,
                         std::function<void()> callback = {});
    /// Opens or closes the dialogue whose panel is `dialogue` (the root is its parent).
    void DisplayDialogue(platform::GameObject& dialogue, float delta);
    /// True while some dialogue is opening or closing.
    bool IsAnimating() const;

protected:
    void OnFirstFrame() override { InitDialogue(); }
    void OnUpdate() override;

private:
    void ScalePanel(platform::GameObject& panel, float delta, std::function<void()> onDone);
    static void BringToFront(platform::GameObject& root);

    // The running open and close animations.
    std::vector<platform::Ref<platform::Tween>> m_Animations;
};
