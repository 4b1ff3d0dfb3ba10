/*
 * Takes a typed name through a local check to the game server, with the submit button as the lock.
 * Submit disables the button before the request, and ShowWarning or RequestEnded must follow to
 * enable it again. A name that fails the local check never locks it.
 */
#include "ui/dialgoue_create_username.h"

#include "app/current_world.h"
#include "online/user_name.h"
#include "online/velo_services.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text_label.h"
#include "ui/game_texts.h"

DialgoueCreateUsername* DialgoueCreateUsername::Instance() {
    return platform::Instance<DialgoueCreateUsername>(CurrentWorld());
}

void DialgoueCreateUsername::OnFirstFrame() {
    if (warningObj) warningObj->SetActive(false);
    if (btnSubmit) btnSubmit->AddListener([this] { Submit(); });
}

void DialgoueCreateUsername::Submit() {
    if (!txtUsername) return;
    const UserNameCheck check = CheckUserName(txtUsername->Text());
    if (check.problem != UserNameProblem::None) {
        platform::Log::Info("The name is not sent: it must have 1 to " +
                            std::to_string(kUserNameMaxCharacters) + " characters");
        if (txtWarning) txtWarning->SetText(GameTexts::Of(GetWorld()).Text("username.rule"));
        if (warningObj) warningObj->SetActive(true);
        return;
    }
    // The field takes the checked form, so the player sees exactly the name that is sent.
    txtUsername->SetText(check.name);
    // One request at a time: a second tap waits for the answer.
    if (btnSubmit) btnSubmit->SetInteractable(false);
    if (Velo_Services* services = Velo_Services::Instance()) {
        services->AddUser(check.name);
    } else {
        // With no service there is no request to end, so the button is released here or it would
        // stay disabled.
        RequestEnded();
    }
}

void DialgoueCreateUsername::ShowWarning() {
    if (txtWarning) txtWarning->SetText(GameTexts::Of(GetWorld()).Text("username.taken"));
    if (warningObj) warningObj->SetActive(true);
    // A refusal is an answer too, so it releases the button for another name.
    RequestEnded();
}

void DialgoueCreateUsername::RequestEnded() {
    if (btnSubmit) btnSubmit->SetInteractable(true);
}
