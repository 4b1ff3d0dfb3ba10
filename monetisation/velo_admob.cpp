#include "monetisation/velo_admob.h"

#include "app/current_world.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"

platform::Ref<Velo_Admob> Velo_Admob::instance;

Velo_Admob* Velo_Admob::Instance() {
    return platform::ResolveInstance(instance, CurrentWorld());
}

void Velo_Admob::ShowInterstitial() {
    platform::Log::Info("ShowInterstitial: no ad network yet");
}

void Velo_Admob::RequestBanner() {
    platform::Log::Info("RequestBanner: no ad network yet");
}

void Velo_Admob::OnFirstFrame() {
    platform::KeepSingleInstance(instance, Instance(), *this);
}
