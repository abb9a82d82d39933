#include "platform/vcl/classes.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace vcl {

namespace {

std::vector<TComponent*>& releaseQueue() {
    static std::vector<TComponent*> queue;
    return queue;
}

void eraseFrom(std::vector<TComponent*>& list, TComponent* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

} // namespace

bool IsValidIdent(std::string_view name) {
    if (name.empty()) return false;
    auto alpha = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; };
    if (!alpha(name[0])) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char ch) { return alpha(ch) || (ch >= '0' && ch <= '9'); });
}

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    DestroyComponents();
    unlinkComponent();
}

void TComponent::unlinkComponent() {
    eraseFrom(releaseQueue(), this);
    // Those that asked about this component forget it; this one forgets those it asked about.
    std::vector<TComponent*> notifies;
    notifies.swap(freeNotifies_);
    for (TComponent* c : notifies) {
        eraseFrom(c->freeNotifies_, this);
        c->Notification(this, TOperation::Remove);
    }
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Free() {
    if (destroying_) return;
    destroying_ = true;
    BeforeDestruction();
    DestroyChildren();
    DestroyComponents();
    // Leave the parent, the owner and the watchers while the whole object is still alive.
    Unlink();
    delete this;
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    if (!name.empty()) {
        if (!IsValidIdent(name)) throw rtl::EComponentError("'" + name + "' no es un nombre de componente válido");
        if (owner_) {
            TComponent* other = owner_->FindComponent(name);
            if (other && other != this)
                throw rtl::EComponentError("Ya existe un componente llamado " + name);
        }
    }
    name_ = name;
}

TComponent* TComponent::Components(int index) const {
    rtl::CheckListIndex(index, ComponentCount());
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (rtl::SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->owner_ == this) return;
    if (!component->name_.empty() && FindComponent(component->name_))
        throw rtl::EComponentError("Ya existe un componente llamado " + component->name_);
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->setOwner(this);
    Notification(component, TOperation::Insert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    Notification(component, TOperation::Remove);
    eraseFrom(components_, component);
    component->setOwner(nullptr);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Take it out first so a failing or re-entrant destructor cannot free it twice.
        RemoveComponent(last);
        last->Free();
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    eraseFrom(freeNotifies_, component);
    eraseFrom(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::Remove) RemoveFreeNotification(component);
    // Iterate over a copy: a receiver may change the list.
    std::vector<TComponent*> owned = components_;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (*it != component) (*it)->Notification(component, operation);
}

void QueueRelease(TComponent* component) {
    auto& q = releaseQueue();
    if (component && std::find(q.begin(), q.end(), component) == q.end()) q.push_back(component);
}

void ProcessReleases() {
    auto& q = releaseQueue();
    while (!q.empty()) {
        TComponent* c = q.front();
        q.erase(q.begin());
        c->Free();
    }
}

} // namespace vcl
