#pragma once
// The package's picker buttons. TVPField (field picker) takes the server connection; TJxDivPol
// (political division), TJxHora (time) and TVNivel (level) are glyph buttons whose glyph, size and
// hover events the form sets.
#include "platform/runtime/ydcom_connection.h"
#include "platform/vcl/buttons.h"

namespace runtime {

class TVPField : public vcl::TSpeedButton {
    VCL_CLASS(TVPField, vcl::TSpeedButton)
    explicit TVPField(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}
    // Not owned.
    void SetServidor(YDCOMConnection* servidor) { servidor_ = servidor; }
    YDCOMConnection* Servidor() const { return servidor_; }

private:
    YDCOMConnection* servidor_ = nullptr;
};

class TJxDivPol : public vcl::TSpeedButton {
    VCL_CLASS(TJxDivPol, vcl::TSpeedButton)
    explicit TJxDivPol(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}
};

class TJxHora : public vcl::TSpeedButton {
    VCL_CLASS(TJxHora, vcl::TSpeedButton)
    explicit TJxHora(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}
};

class TVNivel : public vcl::TSpeedButton {
    VCL_CLASS(TVNivel, vcl::TSpeedButton)
    explicit TVNivel(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}
};

} // namespace runtime

using runtime::TJxDivPol;
using runtime::TJxHora;
using runtime::TVNivel;
using runtime::TVPField;
