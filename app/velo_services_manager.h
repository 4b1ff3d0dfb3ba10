#pragma once

#include <functional>
#include <mutex>

#include "app/user_profile.h"
#include "monetisation/velo_admob.h"
#include "monetisation/velo_in_app.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The start-up services holder: runs the profile check a second time, half a second in.
class Velo_ServicesManager : public platform::Component {
public:
    /// A callback with no arguments and no result.
    using ServicesDefine = std::function<void()>;

    /// The live component, or null; looked up under a lock.
    static Velo_ServicesManager* Instance();
    /// Same as Instance.
    static Velo_ServicesManager* GetInstance() { return Instance(); }

    /// The profile component; set in the start-up scene.
    platform::Ref<UserProfile> profiles;
    /// The ads component; set in the start-up scene.
    platform::Ref<Velo_Admob> ads_Admob;
    /// The purchases component; set in the start-up scene.
    platform::Ref<Velo_InApp> store_InApp;
    bool quitRequired = false;
    ServicesDefine myServices;

    /// The start-up task: wait 0.5 s, run the profile check, wait 1 s.
    platform::Task Define();

protected:
    void OnFirstFrame() override;

private:
    static std::mutex m_Singleton;
};
