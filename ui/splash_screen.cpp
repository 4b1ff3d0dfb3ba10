#include "ui/splash_screen.h"

#include "platform/scene/game_object.h"
#include "ui/uis_manager.h"

SplashScreen::SplashScreen() {
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

platform::Task SplashScreen::Wait3Seconds() {
    co_await platform::WaitSeconds{duration};
    if (UIsManager* screens = UIsManager::Instance()) screens->SplashToMain();
}

void SplashScreen::StopAnimation() {
    Object().SetActive(false);
}
