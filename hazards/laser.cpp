#include "hazards/laser.h"

// First version; the charge and the shot follow.
void Laser::EmitMe() {}
void Laser::ResumeLaser() {}
void Laser::Sleep() {}
void Laser::AwakeAgain() {}
void Laser::OnCreate() {}
void Laser::OnDisable() {}
void Laser::OnTriggerContact(platform::GameObject& other) {
    (void)other;
}
platform::Task Laser::ScaleDownTheLaser(float time) {
    (void)time;
    co_return;
}
platform::Task Laser::SleepAfter(float seconds) {
    (void)seconds;
    co_return;
}
