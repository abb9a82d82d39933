#pragma once
// Objects and components: class names and class tests, names, owners and ownership.
//
// A component is freed with Free(): it runs BeforeDestruction (a form's or data module's OnDestroy) while
// the whole object is still alive, frees what it owns (last created first) and deletes itself. A
// component freed by hand leaves its owner's list. `delete` also works but skips BeforeDestruction.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace vcl {

// Gives a class its runtime class name and class test. Put it first in the class body.
#define VCL_CLASS(Name, Base)                                                                                \
public:                                                                                                      \
    const char* ClassName() const override {                                                                 \
        return #Name;                                                                                        \
    }                                                                                                        \
    bool InheritsFrom(std::string_view className) const override {                                           \
        return className == #Name || Base::InheritsFrom(className);                                          \
    }                                                                                                        \
                                                                                                             \
public:

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
    // Whether this object is of the named class or derives from it (the runtime's "is" by class name).
    virtual bool InheritsFrom(std::string_view className) const { return className == "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TOperation { Insert, Remove };

class TComponent : public TObject {
    VCL_CLASS(TComponent, TObject)
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Runs BeforeDestruction, frees the owned components (last first) and deletes the object.
    void Free();
    bool Destroying() const { return destroying_; }

    const std::string& Name() const { return name_; }
    // A name must be an identifier and unique (without case) among the owner's components;
    // otherwise EComponentError. An empty name is allowed.
    virtual void SetName(const std::string& name);

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    const std::vector<TComponent*>& ComponentList() const { return components_; }
    int ComponentIndex() const;
    // The owned component of that name (compared without case), or nullptr.
    TComponent* FindComponent(std::string_view name) const;
    template <class T> T* FindComponentAs(std::string_view name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last created first.
    void DestroyComponents();

    // Asks to be told (Notification with Remove) when `component` is freed, also across owners.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    int Tag = 0;

protected:
    // Runs first in Free(), while the whole object is alive.
    virtual void BeforeDestruction() {}
    // Told when a component is inserted into or removed from this one's tree or when a component this
    // one asked about is freed; the default passes it down to the owned components.
    virtual void Notification(TComponent* component, TOperation operation);
    // Frees the children of this object before the owned components (controls override it).
    virtual void DestroyChildren() {}
    // Leaves the trees this object belongs to (controls also leave their parent); runs in Free().
    virtual void Unlink() { unlinkComponent(); }

private:
    void unlinkComponent();
    void setOwner(TComponent* owner) { owner_ = owner; }
    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    bool destroying_ = false;
};

// True when `name` can be a component name (letters, digits and "_", not starting with a digit).
bool IsValidIdent(std::string_view name);

// Frees `component` later, from Application().ProcessMessages() (the runtime's Release).
void QueueRelease(TComponent* component);
// Frees the components queued by QueueRelease. Called by ProcessMessages.
void ProcessReleases();

} // namespace vcl
