#pragma once

#include <functional>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {

class Button;
class TextLabel;
class World;

/// The simulated store's purchase sheet: a canvas of its own over everything, labelled
/// "Test purchase", with the product, its price, and Buy and Cancel. While it is shown it takes
/// every tap and the back key. It survives scene loads, so a purchase open during a load still
/// ends.
class TestPurchaseSheet : public Component {
public:
    /// Sorting order of the sheet's canvas, above every game canvas.
    static constexpr int kSortingOrder = 30000;

    /// Builds the sheet for `productId` at `price`; `answer` runs once, with true for Buy and false
    /// for Cancel. The store closes the sheet.
    static TestPurchaseSheet& Open(World& world, const std::string& productId,
                                   const std::string& price, std::function<void(bool)> answer);
    /// Removes the sheet at the end of the frame; `answer` no longer runs.
    void Close();
    /// Answers as the player would (Buy when `buy`); later answers are ignored.
    void Answer(bool buy);
    /// The Buy button.
    Ref<Button> btnBuy;
    /// The Cancel button.
    Ref<Button> btnCancel;
    /// The label showing the product id.
    Ref<TextLabel> txtProduct;
    /// The label showing the price.
    Ref<TextLabel> txtPrice;

protected:
    // While it is up, the sheet takes the back key, as a phone's store sheet does.
    void OnEnable() override;
    void OnDisable() override;

private:
    std::function<void(bool)> m_Answer;
};

}  // namespace platform
