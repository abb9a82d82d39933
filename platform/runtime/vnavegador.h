#pragma once
// TVNavegador: the product's navigator, and the package's 12 button hints in button order (first,
// prior, next, last, insert, delete, edit, post, cancel, refresh, apply updates, cancel updates).
#include <array>
#include <string>

#include "platform/vcl/dbctrls.h"

namespace runtime {

extern const std::array<std::string, vcl::NavigatorButtonCount> BtnHintOpcion;

class TVNavegador : public vcl::TDBNavigator {
    VCL_CLASS(TVNavegador, vcl::TDBNavigator)
    explicit TVNavegador(vcl::TComponent* AOwner) : vcl::TDBNavigator(AOwner) {}
    // Fills Hints() with BtnHintOpcion when it is empty, and applies the hints to the buttons.
    void AsignarHints();
};

} // namespace runtime

using runtime::BtnHintOpcion;
using runtime::TVNavegador;
