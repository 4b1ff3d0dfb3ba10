#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The advertisements. The advertising network comes later; for now it logs what it would show.
class Velo_Admob : public platform::Component {
public:
    /// The live ads component, or null.
    static Velo_Admob* Instance();
    /// Same as Instance.
    static Velo_Admob* GetInstance() { return Instance(); }
    /// Set when a rewarded advertisement earned its reward; the revival clears it.
    bool rewarded = false;

    /// Shows a full-screen advertisement between runs.
    void ShowInterstitial();
    /// Asks for the banner shown during runs.
    void RequestBanner();

protected:
    void OnFirstFrame() override;

private:
    static platform::Ref<Velo_Admob> instance;
};
