#include "selection/UQelvan.h"

TFrmQelvan* FrmQelvan = nullptr;

TFrmQelvan::TFrmQelvan(vcl::TComponent* AOwner) : TfrmFormaReporte(AOwner) {
    SetName("FrmQelvan");
    SetCaption(
        "GESTION Y ADMON. DE REC. HUMANOS - Nómina - Reporte Prenóm. o Acum. Inter-Fechas por Concepto");
    NotasTolvex->TituloForma = "Reporte de Prenómina o Acum. Interfechas por Concepto";
    NotasTolvex->Forma = "FrmQelvan";
    // The form is designed visible: it is shown, and its start-up runs, while it is being created.
    VisibleOnCreate = true;
}

void TFrmQelvan::FormCreate(vcl::TObject* Sender) {
    gStPrograma = "VQelvan";
    TfrmFormaReporte::FormCreate(Sender);
}
