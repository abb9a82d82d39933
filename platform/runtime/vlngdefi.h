#pragma once
// TVLngDefi: the language-definition component a client form keeps (named "VLngDefiTolvex"). It
// holds the language texts last loaded for the form: one entry per component caption.
#include <string>
#include <vector>

#include "platform/vcl/classes.h"

namespace runtime {

struct TTextoIdioma {
    std::string Forma;      // the form or data module's name
    std::string Componente; // the component's name ("" for the form's own caption)
    std::string Texto;
};

class TVLngDefi : public vcl::TComponent {
    VCL_CLASS(TVLngDefi, vcl::TComponent)
    explicit TVLngDefi(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}
    int Empresa = 0;
    std::string Programa;
    std::vector<TTextoIdioma> Textos;
};

} // namespace runtime

using runtime::TVLngDefi;
