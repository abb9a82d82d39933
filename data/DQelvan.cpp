// The report data module's life, its served datasets and their connection, the per-bank totals, the
// selection it reads from the parameters form, and the employee list's calculated fields.
#include <algorithm>

#include "data/DQelvan.h"
#include "data/parametros_reporte.h"
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

// Builds the report data module, connects its datasets and fills the calculated fields of the
// employee list. Construction runs the design steps and hooks OnCreate, whose handler declares
// script functions on the reports. The calculated-fields handler takes its dates and flags from
// whichever parameters object is registered at that moment. Its lookups share one scratch dataset,
// QryTemporal, so what a lookup leaves there has to be copied out before the next one runs. The
// per-code totals are a separate container with range-checked access.
TDtmQelvan* DtmQelvan = nullptr;

namespace {
// Borrowed pointer: assigning replaces it and nothing here frees it. It is null until an object is
// registered, which SeleccionActual allows for.
IParametrosReporte* gParametros = nullptr;
}

IParametrosReporte* ParametrosReporte() {
    return gParametros;
}

void AsignarParametrosReporte(IParametrosReporte* parametros) {
    gParametros = parametros;
}

// ---- TRcEntidades

namespace {

[[noreturn]] void entidadFueraDeRango(int codigo) {
    throw rtl::ERangeError("El código de entidad " + std::to_string(codigo) + " está fuera del rango " +
                           std::to_string(TRcEntidades::kMinimo) + " a " +
                           std::to_string(TRcEntidades::kMaximo) + " de los totales por entidad");
}

} // namespace

// Codes start at kMinimo, so that code lands in slot 0. A code outside the range raises
// ERangeError before the array is touched.
TRcEntidad& TRcEntidades::operator[](int codigo) {
    if (!Valido(codigo)) entidadFueraDeRango(codigo);
    return items_[static_cast<size_t>(codigo - kMinimo)];
}

const TRcEntidad& TRcEntidades::operator[](int codigo) const {
    if (!Valido(codigo)) entidadFueraDeRango(codigo);
    return items_[static_cast<size_t>(codigo - kMinimo)];
}

// Clears from kMinimo up to and including hasta; entries above hasta keep their totals. A hasta
// beyond kMaximo is capped instead of raising, and one below kMinimo clears nothing.
void TRcEntidades::Reiniciar(int hasta) {
    const int tope = std::min(hasta, kMaximo);
    for (int c = kMinimo; c <= tope; ++c)
        items_[static_cast<size_t>(c - kMinimo)] = TRcEntidad{};
}

// ---- the module

TDtmQelvan::TDtmQelvan(vcl::TComponent* AOwner) : vcl::TDataModule(AOwner) {
    SetName("DtmQelvan");
    disenoDatasets();
    disenoLotes();
    disenoReportes();
    AsignarManejadoresReportes();
    // The handler dereferences the report pointers, so they must be set before OnCreate fires.
    OnCreate = [this](vcl::TObject* Sender) { DataModuleCreate(Sender); };
}

TDtmQelvan::~TDtmQelvan() {
    // The layouts hold the links over this module's datasets: they go first.
    DestroyComponents();
    // Another instance may have taken over the global, and destroying this one must not blank that
    // pointer.
    if (DtmQelvan == this) DtmQelvan = nullptr;
}

// The pointers refer to members of this module and are valid only while it lives. AsignarConexion
// reaches just the datasets listed here, so a new remote dataset has to be added; QryTemporal is
// included because the lookups run through it.
std::vector<YClientDataSet*> TDtmQelvan::DatasetsRemotos() {
    return {&QryNmRpren,     &QryEmplLiquP,        &QryEmplLiquA,  &QryEmpleado,  &QryNombresEmpleados,
            &QryNmConce,     &QryNombresConceptos, &QryNmBepro,    &QryNmNcrcc,   &QryNmParco,
            &QryNmProto,     &QryEmplAcum,         &QryEmplProp,   &QryAcumEmpls, &QryEntidades,
            &QryGnPapai,     &QryAboEmpl,          &QryNmAcumPren, &QryNmCuent,   &QryNmBases,
            &QryNmParen,     &QryNmPcesa,          &QryTemporal,   &QryNmDiasn,   &QryBaseAporte,
            &QryBaseAporte2, &QryGnEmpre,          &QryBiCargo};
}

void TDtmQelvan::AsignarConexion(YDCOMConnection* conexion) {
    for (YClientDataSet* ds : DatasetsRemotos())
        ds->RemoteServer = conexion;
}

void TDtmQelvan::DataModuleCreate(vcl::TObject* /*Sender*/) {
    // Pairs each report with the function names to be declared on it.
    const std::pair<TfrxReport*, std::vector<const char*>> funciones[] = {
        {frxRptNmConpl, {"BeforePrintfrxRptNmConpl", "BeforePrintGrppHeadNmConpl", "BeforeSumaryNmConpl"}},
        {frxRptNmRcomp, {"BeforeSumaryNmRcomp"}},
        {frxRptNmRresu,
         {"BeforePrintfrxRptNmRresu", "BeforeMasterData1RptNmRresu", "GrpBeforeRptNmRresuPrint",
          "BeforeSumaryRresu"}},
        {frxRptNmRicts, {"BeforePageHeaderRptNmRicts", "BeforeMasterData1RptNmRicts"}},
        {frxRptNmMects,
         {"BeforePageHeaderRptNmMects", "BeforeMasterData1RptNmMects", "BeforerGrpFooterRptNmMects",
          "BeforeSumaryRptNmMects"}},
    };
    // Each name becomes a declaration with a Boolean result, for example "function
    // BeforeSumaryNmRcomp: Boolean;".
    for (const auto& [rpt, nombres] : funciones)
        for (const char* nombre : nombres)
            rpt->Report.addFunction(std::string("function ") + nombre + ": Boolean;");
}

// With no parameters object registered, the selection keeps its default values except guardada,
// which comes from the module's own SentenciaGuardada.
TSeleccionReporte TDtmQelvan::SeleccionActual() const {
    if (IParametrosReporte* f = ParametrosReporte()) return f->SeleccionReporte();
    TSeleccionReporte s;
    s.guardada = SentenciaGuardada;
    return s;
}

void TDtmQelvan::QryAcumEmplsCalcFields(data::TDataSet& DataSet) {
    // A true result ends the handler here; otherwise the row is worked out below with its own
    // queries.
    if (calcularPorLote(DataSet)) return;
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime inicio = rtl::StrToDate(seleccion.fechaInicio1);
    const rtl::TDateTime fin = rtl::StrToDate(seleccion.fechaFin1);
    const std::string empresa = std::to_string(vcl::Application().Tag);
    auto campo = [&](const char* name) -> data::TField& { return DataSet.FieldByName(name); };

    if (!campo("COD_EMPL").IsNull()) {
        const std::string empleado = rtl::FloatToStr(campo("COD_EMPL").AsFloat());
        // The contract is compared as text, so it is quoted before being joined to the SQL, while
        // the employee code goes in as a bare number.
        const std::string contrato = rtl::QuotedStr(campo("NRO_CONT").AsString());

        QryTemporal.Close();
        QryTemporal.SQL().Clear();
        QryTemporal.SQL().Add("SELECT NOM_EMPL, APE_EMPL, COD_INTE FROM BI_EMPLE");
        QryTemporal.SQL().Add("WHERE COD_EMPR = " + empresa);
        QryTemporal.SQL().Add("AND COD_EMPL = " + empleado);
        QryTemporal.Open();
        // With no matching employee the four fields become empty strings.
        if (QryTemporal.IsEmpty()) {
            campo("DtfNomEmpl").SetAsString("");
            campo("DtfApeEmpl").SetAsString("");
            campo("DtfCodInte").SetAsString("");
            campo("DtfApeNomb").SetAsString("");
        } else {
            campo("DtfNomEmpl").SetAsString(rtl::Trim(QryTemporal.FieldByName("NOM_EMPL").AsString()));
            campo("DtfApeEmpl").SetAsString(rtl::Trim(QryTemporal.FieldByName("APE_EMPL").AsString()));
            campo("DtfCodInte").SetAsString(rtl::Trim(QryTemporal.FieldByName("COD_INTE").AsString()));
            // Surname first. The outer Trim drops the joining space when one part is empty:
            // "PEREZ" and "" give "PEREZ", not "PEREZ ".
            campo("DtfApeNomb")
                .SetAsString(
                    rtl::Trim(campo("DtfApeEmpl").AsString() + " " + campo("DtfNomEmpl").AsString()));
        }

        campo("DtfCategoria")
            .SetValue(
                Buscar(" SELECT B.TIP_CARG FROM AC_PLANT A, AC_TIPCA B  WHERE B.COD_EMPR = A.COD_EMPR AND "
                       "B.TIP_CARG = A.TIP_CARG    AND A.COD_EMPR = " +
                           empresa + "   AND A.COD_EMPL = " + empleado,
                       {}));

        const rtl::Variant vFin = rtl::Variant::FromDateTime(fin);
        // The result is read from QryTemporal, not from the return value. Descending order puts
        // the latest salary not after the end date first: with changes on 1 January, 1 May and 1
        // July and an end date of 30 June, the May row is used.
        Buscar(" SELECT SUE_BASI, CON_FIJ1, CON_FIJ2, CON_FIJ3 FROM NM_HSUEL  WHERE COD_EMPR = " + empresa +
                   "   AND COD_EMPL = " + empleado + "   AND NRO_CONT = " + contrato +
                   "   AND FEC_NOVE <= :FEC_FINA " + " ORDER BY FEC_NOVE DESC ",
               {vFin});
        // These amounts must be copied before the bank lookup below reuses QryTemporal.
        campo("DtfSueBasi").SetAsFloat(QryTemporal.FieldByName("SUE_BASI").AsFloat());
        campo("DtfConFij1")
            .SetAsFloat(QryTemporal.FieldByName("CON_FIJ1").AsFloat() +
                        QryTemporal.FieldByName("CON_FIJ2").AsFloat() +
                        QryTemporal.FieldByName("CON_FIJ3").AsFloat());

        // Same latest-first rule as the salary, limited to entities of type 'BAN'.
        campo("DtfCodEnti")
            .SetValue(Buscar(" SELECT COD_ENTI FROM NM_HCUEN  WHERE TIP_ENTI = 'BAN'    AND COD_EMPR = " +
                                 empresa + "   AND COD_EMPL = " + empleado + "   AND NRO_CONT = " + contrato +
                                 "   AND FEC_MOVI <= :FEC_FINA " + " ORDER BY FEC_MOVI DESC ",
                             {vFin}));

        // Cleared up front so both stay null when neither flag is set or the lookup yields null.
        campo("DtfBasVari").Clear();
        campo("DtfDiaNotr").Clear();
        const bool cesantias = seleccion.cesantias;
        const bool prima = seleccion.prima;
        if (cesantias || prima) {
            // The values follow the order of the parameters in the SQL: :FEC_INIC, then :FEC_FINA.
            const std::vector<rtl::Variant> fechas = {rtl::Variant::FromDateTime(inicio), vFin};
            // When both flags are set, cesantias wins and NM_PRIMA is not queried.
            if (cesantias)
                Buscar(" SELECT BAS_LIQU, VAL_CESA, DIA_NOTR FROM NM_CESAN  WHERE COD_EMPR = " + empresa +
                           "   AND COD_EMPL = " + empleado + "   AND NRO_CONT = " + contrato +
                           "  AND FEC_CESA BETWEEN :FEC_INIC AND :FEC_FINA",
                       fechas);
            else
                Buscar(" SELECT BAS_LIQU, VAL_PRIM, DIA_NOTR FROM NM_PRIMA  WHERE COD_EMPR = " + empresa +
                           "   AND COD_EMPL = " + empleado + "   AND NRO_CONT = " + contrato +
                           "   AND FEC_PAGO BETWEEN :FEC_INIC AND :FEC_FINA",
                       fechas);
            QryTemporal.First();
            const data::TField& base = QryTemporal.FieldByName("BAS_LIQU");
            // The variable part is what remains of the base after salary and fixed concepts: 1500
            // - 1000 - 200 gives 300. It relies on DtfSueBasi and DtfConFij1 having been filled
            // above.
            if (!base.IsNull())
                campo("DtfBasVari")
                    .SetAsFloat(base.AsFloat() - campo("DtfSueBasi").AsFloat() -
                                campo("DtfConFij1").AsFloat());
            const data::TField& dias = QryTemporal.FieldByName("DIA_NOTR");
            if (!dias.IsNull()) campo("DtfDiaNotr").SetAsFloat(dias.AsFloat());
        }
    }
    // Outside the employee block, so a row without an employee code still gets its cost centre
    // name.
    if (!campo("COD_CCOS").IsNull())
        campo("DtfNomCcos")
            .SetValue(BuscarDato("NOM_CCOS", "GN_CCOST", {"COD_CCOS"}, {campo("COD_CCOS").Value()}));
}

void TDtmQelvan::QryAcumEmplsReconcileError(data::TDataSet& DataSet, const rtl::Exception& E,
                                            data::TUpdateKind UpdateKind, data::TReconcileAction& Action) {
    // The choice of Action is left to NovarReconcileError, which is called on QryAcumEmpls
    // whatever DataSet was passed.
    QryAcumEmpls.NovarReconcileError(DataSet, E, UpdateKind, Action);
}
