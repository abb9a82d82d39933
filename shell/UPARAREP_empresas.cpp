// The companies of the session: the company list, the company chosen at the start-up and the company
// change, with the server told, the company header read again and the language texts applied.
#include "shell/UPARAREP.h"

#include "platform/rtl/sysutils.h"

using rtl::Variant;

void TfrmFormaReporte::LlenarEmpresas(const rtl::TStringList& codigos, const rtl::TStringList& nombres) {
    cmbEmpresa->Codigos().Clear();
    cmbEmpresa->Items().Clear();
    for (int i = 0; i < codigos.Count(); ++i) {
        cmbEmpresa->Codigos().Add(codigos[i]);
        cmbEmpresa->Items().Add(nombres[i]);
    }
}

void TfrmFormaReporte::SeleccionarEmpresa() {
    int index = cmbEmpresa->IndiceDeCodigo(gStEmpresa);
    if (index < 0) index = 0;
    cmbEmpresa->SetItemIndex(index);
    vcl::Application().Tag = rtl::StrToInt(cmbEmpresa->CodigoActual());
}

void TfrmFormaReporte::InicializarQBE() {
    // A form without a selection dataset has no selection to initialise.
    if (DBQbe1->Dataset()) DBQbe1->Inicializar(gBoAdministrador);
    if (cmbEmpresa->OnChange) cmbEmpresa->OnChange(cmbEmpresa);
}

void TfrmFormaReporte::cmbEmpresaChange(vcl::TObject*) {
    vcl::TApplication& app = vcl::Application();
    gStEmpresa = cmbEmpresa->CodigoActual();
    app.Tag = rtl::StrToInt(gStEmpresa);
    Variant empresa = Variant::CreateArray(0, 0);
    empresa[0] = Variant(static_cast<int>(app.Tag));
    DCOMCnction->AppServer().Call("AsignaEmpresa", {&empresa});
    DBQbe1->Empresa = gStEmpresa;
    if (DBQbe1->Dataset()) DBQbe1->Vquery(" AND 1=0 ");
    CdsGnEmpre->Close();
    CdsGnEmpre->ParamByName("PSM_COD_EMPR").SetAsSmallInt(app.Tag);
    CdsGnEmpre->Open();
    ColorearBarraEstado(gStEmpresaInicial != gStEmpresa ? vcl::clInfoBk : vcl::clBtnFace);
    InicializarIdioma();
}

void TfrmFormaReporte::ColorearBarraEstado(vcl::TColor color) {
    PnlHint->SetColor(color);
    pnlUsuario->SetColor(color);
    pnlPrograma->SetColor(color);
    pnlEmpresa->SetColor(color);
}

void TfrmFormaReporte::InicializarIdioma() {
    try {
        YClientDataSet cds("CdsIdioma");
        cds.RemoteServer = DCOMCnction.get();
        InicLanguage(&cds, static_cast<int16_t>(vcl::Application().Tag), gStPrograma);
        Traducir(this);
        for (vcl::TComponent* c : vcl::Application().ComponentList())
            if (c->InheritsFrom("TDataModule")) Traducir(c);
    } catch (...) {
        // The language texts are optional: a failure never stops the company change.
    }
}
