#pragma once
// TVNotas: the notes button of a report form. It names the form and its report title and asks the
// application server whether notes exist for the form. The notes themselves live on the server.
#include <string>

#include "platform/runtime/ydcom_connection.h"
#include "platform/vcl/buttons.h"

namespace runtime {

class TVNotas : public vcl::TSpeedButton {
    VCL_CLASS(TVNotas, vcl::TSpeedButton)
    explicit TVNotas(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}

    std::string TituloForma; // the report title shown in titles
    std::string Forma;       // the form's component name
    std::string Usuario;     // the session's user code

    // The connection that answers ExistenNotas; not owned.
    void SetServidor(YDCOMConnection* servidor) { servidor_ = servidor; }
    YDCOMConnection* Servidor() const { return servidor_; }

    // Asks the server method "ExistenNotas" (arguments: Forma, Usuario, by reference) and reads its
    // result as a Boolean. No connection, a closed one, or a server without that method: false.
    // Other server failures are raised.
    bool ExistenNotas() const;

private:
    YDCOMConnection* servidor_ = nullptr;
};

} // namespace runtime

using runtime::TVNotas;
