#pragma once
// Creation of the forms' components in code: named, owned, and placed on their parent.
#include <string>
#include <type_traits>

#include "platform/vcl/controls.h"

namespace shell {

// A new component of `owner` with the given name; a control is placed on `parent` when one is given.
template <class T> T* crear(vcl::TComponent* owner, vcl::TWinControl* parent, const std::string& name) {
    auto* c = new T(owner);
    c->SetName(name);
    if constexpr (std::is_base_of_v<vcl::TControl, T>) {
        if (parent) c->SetParent(parent);
    }
    return c;
}

} // namespace shell
