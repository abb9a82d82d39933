#pragma once
// TFrmGnAcerc: the About box. The caller creates it, calls PGn_Acercade and shows it modally.
#include <string>

#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

namespace runtime {

class TFrmGnAcerc : public vcl::TForm {
    VCL_CLASS(TFrmGnAcerc, vcl::TForm)
    explicit TFrmGnAcerc(vcl::TComponent* AOwner);
    ~TFrmGnAcerc() override;

    // Report title, program code, version date, version, server date, server version.
    void PGn_Acercade(const std::string& titulo, const std::string& programa, const std::string& fechaVersion,
                      const std::string& version, const std::string& fechaServidor,
                      const std::string& versionServidor);

    vcl::TLabel* LblTitulo;
    vcl::TLabel* LblPrograma;
    vcl::TLabel* LblFechaVersion;
    vcl::TLabel* LblVersion;
    vcl::TLabel* LblFechaServidor;
    vcl::TLabel* LblVersionServidor;
    vcl::TBitBtn* BitBtnAceptar; // modal result OK
};

// The About box being shown (set by whoever creates it; cleared when it is freed).
extern TFrmGnAcerc* FrmGnAcerc;

} // namespace runtime

using runtime::FrmGnAcerc;
using runtime::TFrmGnAcerc;
