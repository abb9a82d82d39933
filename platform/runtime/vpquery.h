#pragma once
// TVPQuery: the query picker button; it takes the server connection and the program and user codes.
#include <string>

#include "platform/runtime/ydcom_connection.h"
#include "platform/vcl/buttons.h"

namespace runtime {

class TVPQuery : public vcl::TSpeedButton {
    VCL_CLASS(TVPQuery, vcl::TSpeedButton)
    explicit TVPQuery(vcl::TComponent* AOwner) : vcl::TSpeedButton(AOwner) {}
    // Not owned.
    void SetServidor(YDCOMConnection* servidor) { servidor_ = servidor; }
    YDCOMConnection* Servidor() const { return servidor_; }
    std::string Programa;
    std::string Usuario;

private:
    YDCOMConnection* servidor_ = nullptr;
};

} // namespace runtime

using runtime::TVPQuery;
