#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/scene/vector3.h"
#include "platform/scene/world_system.h"

namespace platform {

/// Phase of a touch in this frame.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen, in pixels with the origin at the top left.
struct Touch {
    int64_t fingerId = 0;
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
};

/// The pointer state of the current frame, fed with SDL events by the application. A mouse on a
/// desktop stands for one finger; SDL's mouse events made from touches are ignored, since the
/// touches arrive as finger events already.
class Input final : public WorldSystem {
public:
    /// Output size in pixels, to turn SDL's normalised finger positions into pixels.
    void SetOutputSize(int width, int height);
    /// Moves the frame on: ended touches go, began ones become stationary; before the events.
    void BeginFrame();
    /// Takes one SDL event of this frame.
    void HandleEvent(const SDL_Event& event);

    /// Touches of this frame (the mouse appears as finger id -1).
    const std::vector<Touch>& Touches() const { return m_Touches; }
    /// True while mouse button `button` (0 = left) is held.
    bool GetMouseButton(int button) const { return button == 0 && m_MouseHeld; }
    /// True in the frame mouse button `button` went down.
    bool GetMouseButtonDown(int button) const { return button == 0 && m_MouseDown; }
    /// True in the frame mouse button `button` went up.
    bool GetMouseButtonUp(int button) const { return button == 0 && m_MouseUp; }
    /// Mouse position in pixels.
    Vector2 MousePosition() const { return m_Mouse; }
    /// True in the frame the back key (Escape, Android back) was pressed; never while a sheet
    /// holds the key.
    bool BackPressed() const { return m_Back && !BackKeyTaken(); }
    /// True in every frame while the back key is held (from its press to its release); never
    /// while a sheet holds the key.
    bool BackHeld() const { return (m_BackHeld || m_Back) && !BackKeyTaken(); }
    /// A sheet over the game (a full-screen advertisement, a store's purchase sheet) takes the
    /// back key while it is up, as on a phone: from now until ReleaseBackKey(`holder`) the game
    /// sees no back key, nor later the rest of a press that began meanwhile.
    void CaptureBackKey(const void* holder);
    /// Gives back the capture of `holder`; unknown holders are ignored.
    void ReleaseBackKey(const void* holder);
    /// True while some sheet holds the back key.
    bool BackKeyCaptured() const { return !m_BackHolders.empty(); }
    /// Text typed in this frame (UTF-8), in order; empty when none.
    const std::string& TextInput() const { return m_Text; }
    /// How often Backspace went down in this frame, key repeats included.
    int BackspaceCount() const { return m_Backspaces; }
    /// True in the frame Return (or the keypad's Enter) was pressed.
    bool ReturnPressed() const { return m_Return; }
    /// Mouse wheel movement of this frame in notches; y > 0 is away from the player.
    Vector2 MouseWheel() const { return m_Wheel; }
    /// Output width in pixels, as last set.
    int OutputWidth() const { return m_Width; }
    /// Output height in pixels, as last set.
    int OutputHeight() const { return m_Height; }

private:
    Touch* Find(int64_t id);
    void Press(int64_t id, Vector2 at);
    void MoveTo(int64_t id, Vector2 at);
    void Release(int64_t id, Vector2 at, TouchPhase phase);
    bool BackKeyTaken() const { return BackKeyCaptured() || m_BackSwallowed; }

    std::vector<Touch> m_Touches;
    Vector2 m_Mouse;
    Vector2 m_Wheel;
    std::string m_Text;
    int m_Backspaces = 0;
    bool m_Return = false;
    int m_Width = 540;
    int m_Height = 960;
    bool m_MouseHeld = false;
    bool m_MouseDown = false;
    bool m_MouseUp = false;
    bool m_Back = false;
    bool m_BackHeld = false;
    // The press went to a sheet; the game sees none of it until the key is released.
    bool m_BackSwallowed = false;
    std::vector<const void*> m_BackHolders;
};

}  // namespace platform
