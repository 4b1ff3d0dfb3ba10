/*
 * Connects a component to the world its object lives in: tasks go to the world's Tasks() and
 * delayed calls to its Calls(). Both are reached through m_Object, which is null until
 * GameObject::Attach sets it, so none of this can be used in a component's constructor.
 */
#include "platform/scene/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return m_Object->GetTransform();
}

World& Component::GetWorld() const {
    return m_Object->GetWorld();
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts the namespace, so `platform::TextRenderer` becomes `TextRenderer`.
    if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

TaskHandle Component::StartTask(Task task) {
    if (!m_Object->ActiveInHierarchy() || m_Dead) {
        Log::Warning("Task not started: " + m_Object->Path() + " is inactive");
        return {};
    }
    return GetWorld().Tasks().Start(*this, std::move(task));
}

void Component::StopTask(TaskHandle handle) {
    GetWorld().Tasks().Stop(handle);
}

void Component::StopAllTasks() {
    GetWorld().Tasks().StopAll(*this);
}

void Component::Invoke(std::string name, double seconds, std::function<void()> call) {
    GetWorld().Calls().Schedule(*this, std::move(name), seconds, 0, std::move(call));
}

void Component::InvokeRepeating(std::string name, double seconds, double repeatSeconds,
                                std::function<void()> call) {
    GetWorld().Calls().Schedule(*this, std::move(name), seconds, repeatSeconds, std::move(call));
}

bool Component::IsInvoking(std::string_view name) const {
    return GetWorld().Calls().IsPending(*this, name);
}

void Component::CancelInvoke() {
    GetWorld().Calls().Cancel(*this);
}

void Component::CancelInvoke(std::string_view name) {
    // An empty name cancels nothing; cancelling everything takes the overload without an argument.
    if (!name.empty()) GetWorld().Calls().Cancel(*this, name);
}

void Component::HandleMessage(std::string name, std::function<void()> handler) {
    // The wrapper drops the argument, so this handler also runs when the message is sent with one.
    // Handlers are appended, so several of one name run in the order they were registered.
    m_Handlers.push_back({std::move(name), [handler](const std::any*) { handler(); }});
}

}  // namespace platform
