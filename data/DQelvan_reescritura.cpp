// The main selection's events: the rewriting before every open, the record count after open and
// close, the calculated names, and the statements derived from the rewriting.
#include "data/DQelvan.h"
#include "data/reescritura.h"
#include "library/UGnLibre.h"
#include "platform/rtl/sysutils.h"
#include "selection/UQelvan.h"

using data::TFieldType;

namespace {

// The choices of the parameters form and the company's vacation concepts, as they stand now.
qelvan::OpcionesSeleccion opcionesActuales(TDtmQelvan& dm) {
    qelvan::OpcionesSeleccion op;
    op.pais = gSmPais;
    op.tipoReporte = gSmTipoReporte;
    if (FrmQelvan == nullptr) return op;
    op.codigosTipos = FrmQelvan->TiposDeNominaSeleccionados();
    op.tiempo = FrmQelvan->chkTiempo->Checked();
    op.dinero = FrmQelvan->chkDinero->Checked();
    op.acumulados = FrmQelvan->CmbBoxTabla->ItemIndex() == 1;
    if (!rtl::Trim(op.codigosTipos).empty() && (op.tiempo || op.dinero)) {
        // The concepts of the current company: re-queried when the company changed since they were read
        // (ReConsultar asks the server only then).
        if (DtmGnLibre != nullptr)
            DtmGnLibre->ReConsultar(dm.QryNmParco, {rtl::Variant(vcl::Application().Tag)});
        if (dm.QryNmParco.Active() && !dm.QryNmParco.IsEmpty()) {
            if (const data::TField* f = dm.QryNmParco.FindField("COD_VACT")) op.codVact = f->Value();
            if (const data::TField* f = dm.QryNmParco.FindField("COD_VACD")) op.codVacd = f->Value();
        }
    }
    return op;
}

const char* kCantidadCero = "Selección de Empleados (0 Reg.)";

} // namespace

void TDtmQelvan::QryNmRprenBeforeOpen(data::TDataSet& /*DataSet*/) {
    const qelvan::SentenciaReescrita r =
        qelvan::reescribirSentencia(QryNmRpren.CommandText(), opcionesActuales(*this));
    gStFiltroTipos = r.filtroTipos;
    gStFiltroVacac = r.filtroVacac;
    gStSentencia = r.filtrada;
    QryNmRpren.SetCommandText(gStSentencia);
    gStWhereBase = r.whereBase;
    if (r.conProvisiones) {
        gStUnionPropa = r.unionPropa;
        QryNmRpren.SQL().Add(gStUnionPropa);
        gStSentencia += r.parteOrder;
        if (r.conBaseAporte) ArmarSentenciaBaseAporte(r.antes, r.filtrada, r.whereProvisiones);
    }
    QryNmRpren.SQL().Add(r.parteOrder);
}

void TDtmQelvan::QryNmRprenAfterOpen(data::TDataSet& DataSet) {
    if (FrmQelvan != nullptr)
        FrmQelvan->LblCantidadRegistros->SetCaption("Selección de Empleados (" +
                                                    std::to_string(DataSet.RecordCount()) + " Reg.)");
    gStTiposNomina = DescTiposNomina();
}

void TDtmQelvan::QryNmRprenAfterClose(data::TDataSet& /*DataSet*/) {
    if (FrmQelvan != nullptr) FrmQelvan->LblCantidadRegistros->SetCaption(kCantidadCero);
}

void TDtmQelvan::QryNmRprenCalcFields(data::TDataSet& DataSet) {
    if (DtmGnLibre == nullptr) return;
    const rtl::Variant empresa(vcl::Application().Tag);
    const data::TField& empleado = DataSet.FieldByName("cod_empl");
    if (!empleado.IsNull()) {
        DtmGnLibre->ReConsultar(QryEmpleado, {empresa, rtl::Variant(empleado.AsFloat()),
                                              rtl::Variant(DataSet.FieldByName("nro_cont").AsString())});
        if (!QryEmpleado.IsEmpty())
            DataSet.FieldByName("DtfNmbEmple")
                .SetAsString(QryEmpleado.FieldByName("nom_empl").AsString() + " " +
                             QryEmpleado.FieldByName("ape_empl").AsString());
    }
    const data::TField& concepto = DataSet.FieldByName("cod_conc");
    if (!concepto.IsNull()) {
        const rtl::Variant codigo(concepto.AsInteger());
        if (rtl::Trim(DataSet.FieldByName("tip_nomi").AsString()) != "Z") {
            DtmGnLibre->ReConsultar(QryNmConce, {empresa, codigo});
            if (!QryNmConce.IsEmpty())
                DataSet.FieldByName("DtfNmbConcepto")
                    .SetAsString(QryNmConce.FieldByName("nom_conc").AsString());
        } else {
            // A provision row: its code is the provision's.
            DtmGnLibre->ReConsultar(QryNmBepro, {empresa, codigo});
            if (!QryNmBepro.IsEmpty())
                DataSet.FieldByName("DtfNmbConcepto")
                    .SetAsString(QryNmBepro.FieldByName("NOM_PROV").AsString());
        }
    }
}

void TDtmQelvan::GenerarFiltro() {
    bool sinWhere = false;
    gStQuerySQL = qelvan::filtroComparativo(QryNmRpren.SQL().Text(), sinWhere);
    if (sinWhere) gStFiltroSQL.clear();
}

void TDtmQelvan::ArmarSentenciaBaseAporte(const std::string& pStSentencia,
                                          const std::string& pStSentenciaFiltrada,
                                          const std::string& pStWhere) {
    const bool acumulados = FrmQelvan != nullptr && FrmQelvan->CmbBoxTabla->ItemIndex() == 1;
    const qelvan::SentenciasBaseAporte s =
        qelvan::sentenciasBaseAporte(pStSentencia, pStSentenciaFiltrada, pStWhere, acumulados);
    auto preparar = [](YClientDataSet& ds, const std::string& texto) {
        ds.SQL().Clear();
        ds.SetCommandText(texto);
        ds.ParamByName("FecInic1").SetDataType(TFieldType::DateTime);
        ds.ParamByName("FecFina1").SetDataType(TFieldType::DateTime);
        ds.ParamByName("COD_PROT").SetDataType(TFieldType::SmallInt);
        ds.ParamByName("COD_PROV").SetDataType(TFieldType::SmallInt);
    };
    preparar(QryBaseAporte, s.baseAporte);
    preparar(QryBaseAporte2, s.baseAporte2);
}

std::string TDtmQelvan::DescTiposNomina() {
    std::string texto;
    auto AgregarTexto = [&texto](const std::string& caption) {
        if (!texto.empty()) texto += ", ";
        texto += caption;
    };
    if (FrmQelvan == nullptr) return texto;
    for (vcl::TCheckBox* chk :
         {FrmQelvan->chkNormal, FrmQelvan->chkExtranomina, FrmQelvan->chkAdicional, FrmQelvan->chkCesantias,
          FrmQelvan->chkPrima, FrmQelvan->chkPrimaExtra, FrmQelvan->chkVacaciones, FrmQelvan->chkDefinitiva})
        if (chk->Checked()) AgregarTexto(chk->Caption());
    return texto;
}
