// "Preliminar" and "Imprimir": reopen the saved selection in the report's order, check the dates
// and start the report that the country and the report kind select.
#include "data/DQelvan.h"
#include "data/reescritura.h"
#include "data/sentencias_texto.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "selection/UNmRMenu.h"
#include "selection/UQelvan.h"

void TFrmQelvan::asignarComandos() {
    BitBtnPrelimin->OnClick = [this](vcl::TObject* s) { BitBtnPreliminClick(s); };
    BitBtnImprimir->OnClick = [this](vcl::TObject* s) { BitBtnImprimirClick(s); };
    PresentacionPreliminar1->OnClick = [this](vcl::TObject* s) { PresentacinPreliminar1Click(s); };
    Imprimir1->OnClick = [this](vcl::TObject* s) { Imprimir1Click(s); };
    PrepararPagina1->OnClick = [this](vcl::TObject* s) { PrepararPgina1Click(s); };
}

void TFrmQelvan::reabrirSeleccion() {
    const std::string s = DtmQelvan->SentenciaGuardada.sentencia;
    YClientDataSet& q = DtmQelvan->QryNmRpren;
    q.Close();
    if (rtl::Trim(s).empty()) throw rtl::Exception("No se ha realizado la selección");
    if (qelvan::containsOutsideQuotes(s, "ORDER BY "))
        throw rtl::Exception("No es  Necesario Ordenar la Selección.");
    q.SetCommandText(s);
    DtmQelvan->GenerarFiltro();
    q.SQL().Add(pais_ == 6 ? qelvan::kOrdenPais6 : qelvan::kOrdenGeneral);
    // The selection's parameters keep the dates of the user's last selection.
    q.Open();
}

// Starts the report of the chosen kind. Only the comparative differs: "Preliminar" shows the
// country-6 layout directly, "Imprimir" always goes through the comparative launcher.
void TFrmQelvan::lanzarReporteElegido(bool imprimir) {
    // The selection with the statement that the reopen saved.
    const TSeleccionReporte s = SeleccionReporte();
    switch (s.tipoReporte) {
    case trComparativo:
        if (!imprimir && s.pais == 6)
            lanzar(DtmQelvan->frxRptNmRcomp);
        else
            ReporteComparativo(s, imprimir);
        break;
    case trResAbonos:
        ReporteResumenAbonos(s);
        break;
    case trControlPlanilla:
        ReporteControlPlanilla(s);
        break;
    case trResumen:
        if (s.pais == 6) ReporteResumen();
        break;
    case trCTS:
        if (s.pais == 6 && FrmMenu != nullptr && FrmMenu->ShowModal() == vcl::mrOk) {
            if (FrmMenu->RdGrpOpciones->ItemIndex() == 1)
                ReporteCtsPorMetas(s);
            else
                ReporteCtsDetallado(s);
        }
        break;
    default:
        break;
    }
}

void TFrmQelvan::BitBtnPreliminClick(vcl::TObject* /*Sender*/) {
    imprimiendo_ = false;
    reabrirSeleccion();
    RevisarDatos();
    lanzarReporteElegido(false);
    DtmQelvan->QryNmRpren.Close();
}

// Kind 0 prints the comparative layout in every country; any other kind prints the layout that
// "Preliminar" shows for it.
void TFrmQelvan::BitBtnImprimirClick(vcl::TObject* /*Sender*/) {
    RevisarDatos();
    reabrirSeleccion();
    RevisarDatos();
    imprimiendo_ = true;
    try {
        lanzarReporteElegido(true);
    } catch (...) {
        imprimiendo_ = false;
        throw;
    }
    imprimiendo_ = false;
}

void TFrmQelvan::PresentacinPreliminar1Click(vcl::TObject* Sender) {
    BitBtnPreliminClick(Sender);
}

void TFrmQelvan::Imprimir1Click(vcl::TObject* Sender) {
    BitBtnImprimirClick(Sender);
}

void TFrmQelvan::PrepararPgina1Click(vcl::TObject* /*Sender*/) {}
