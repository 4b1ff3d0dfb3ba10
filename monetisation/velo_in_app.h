#pragma once

#include <mutex>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The in-app purchases. The store comes later; the accessor is already the locked one.
class Velo_InApp : public platform::Component {
public:
    /// The live purchases component, or null; looked up under a lock.
    static Velo_InApp* Instance();
    /// Same as Instance.
    static Velo_InApp* GetInstance() { return Instance(); }

protected:
    void OnFirstFrame() override;

private:
    static platform::Ref<Velo_InApp> instance;
    static std::mutex m_Singleton;
};
