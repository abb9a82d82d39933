#include <algorithm>

#include "data/DQelvan.h"
#include "data/layouts/layouts.h"
#include "data/parametros_reporte.h"
#include "data/reescritura.h"
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using data::TFieldKind;
using data::TFieldType;

TDtmQelvan* DtmQelvan = nullptr;

namespace {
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

void setLines(YClientDataSet& ds, const std::vector<std::string>& lines) {
    ds.SQL().Clear();
    for (const std::string& l : lines)
        ds.SQL().Add(l);
}

void typeParams(YClientDataSet& ds, const std::vector<std::pair<const char*, TFieldType>>& types) {
    for (const auto& [name, type] : types)
        ds.ParamByName(name).SetDataType(type);
}

} // namespace

TRcEntidad& TRcEntidades::operator[](int codigo) {
    if (!Valido(codigo)) entidadFueraDeRango(codigo);
    return items_[static_cast<size_t>(codigo - kMinimo)];
}

const TRcEntidad& TRcEntidades::operator[](int codigo) const {
    if (!Valido(codigo)) entidadFueraDeRango(codigo);
    return items_[static_cast<size_t>(codigo - kMinimo)];
}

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
    OnCreate = [this](vcl::TObject* Sender) { DataModuleCreate(Sender); };
}

TDtmQelvan::~TDtmQelvan() {
    // The layouts hold the links over this module's datasets: they go first.
    DestroyComponents();
    if (DtmQelvan == this) DtmQelvan = nullptr;
}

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

void TDtmQelvan::disenoReportes() {
    RegisterQelvanLayouts();
    struct Diseno {
        TfrxReport*& report;
        const char* name;
        std::vector<report::DataSetLink*> links;
    };
    const Diseno disenos[] = {
        {frxRptQelvan, "frxRptQelvan", {&frxDBGnEmpre, &frxDBNmRpren}},
        {frxRptNmAbono, "frxRptNmAbono", {&frxDBEntidades, &frxDBGnEmpre}},
        {frxRptNmConpl, "frxRptNmConpl", {&frxDBAcumEmpls, &frxDBGnEmpre}},
        {frxRptNmRcomp, "frxRptNmRcomp", {&frxDBGnEmpre, &frxDBNmRpren}},
        {frxRptNmRresu, "frxRptNmRresu", {&frxDBGnEmpre, &frxDBNmRpren}},
        {frxRptNmRicts, "frxRptNmRicts", {&frxDBAcumEmpls, &frxDBGnEmpre, &frxDBNmCuent, &frxDBNmRpren}},
        {frxRptNmMects, "frxRptNmMects", {&frxDBAcumEmpls, &frxDBGnEmpre}},
    };
    for (const Diseno& d : disenos) {
        d.report = new TfrxReport(this);
        d.report->SetName(d.name);
        d.report->Report.loadEmbedded(d.name);
        for (report::DataSetLink* link : d.links)
            d.report->Report.setDataLink(*link);
    }
}

void TDtmQelvan::DataModuleCreate(vcl::TObject* /*Sender*/) {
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
    for (const auto& [rpt, nombres] : funciones)
        for (const char* nombre : nombres)
            rpt->Report.addFunction(std::string("function ") + nombre + ": Boolean;");
}

void TDtmQelvan::disenoDatasets() {
    for (YClientDataSet* ds : DatasetsRemotos()) {
        ds->Company = 0;
        ds->YAuditFields = false;
        // Every provider is named after its dataset: QryNmRpren -> DtsPNmRpren.
        ds->ProviderName = "DtsP" + ds->Name.substr(3);
    }
    QryGnEmpre.ProviderName = "DtsGnEmpre";

    // Main selection: the statement as designed, until the parameters form first rebuilds it.
    setLines(QryNmRpren, qelvan::lineasSeleccionInicial());
    typeParams(QryNmRpren, {{"FecInic1", TFieldType::DateTime},
                            {"FecFina1", TFieldType::DateTime},
                            {"FecInic2", TFieldType::DateTime},
                            {"FecFina2", TFieldType::DateTime}});
    disenoCamposNmRpren();
    QryNmRpren.BeforeOpen = [this](data::TDataSet& ds) { QryNmRprenBeforeOpen(ds); };
    QryNmRpren.AfterOpen = [this](data::TDataSet& ds) { QryNmRprenAfterOpen(ds); };
    QryNmRpren.AfterClose = [this](data::TDataSet& ds) { QryNmRprenAfterClose(ds); };
    QryNmRpren.OnCalcFields = [this](data::TDataSet& ds) { QryNmRprenCalcFields(ds); };
    // The names are looked up for the rows whose names are read: the comparative layout reads none.
    QryNmRpren.CalcFieldsWhenRead = true;

    // Names of an employee.
    setLines(QryEmpleado,
             {"select nom_empl, ape_empl", "from bi_emple a, nm_contr b", "where a.cod_empr = b.cod_empr and",
              "           a.cod_empl = b.cod_empl and", "           a.cod_empr = :cod_empr and",
              "           a.cod_empl = :cod_empl and", "           b.nro_cont = :nro_cont"});
    typeParams(QryEmpleado, {{"cod_empr", TFieldType::SmallInt},
                             {"cod_empl", TFieldType::Float},
                             {"nro_cont", TFieldType::String}});
    QryEmpleado.AddField("nom_empl", TFieldType::FixedChar, 25);
    QryEmpleado.AddField("ape_empl", TFieldType::FixedChar, 25);
    // The same names for every contract of a company, read once for the rows of one open.
    setLines(QryNombresEmpleados,
             {"select a.cod_empl, b.nro_cont, nom_empl, ape_empl", "from bi_emple a, nm_contr b",
              "where a.cod_empr = b.cod_empr and", "           a.cod_empl = b.cod_empl and",
              "           a.cod_empr = :cod_empr"});
    typeParams(QryNombresEmpleados, {{"cod_empr", TFieldType::SmallInt}});
    QryNombresEmpleados.AddField("cod_empl", TFieldType::Float);
    QryNombresEmpleados.AddField("nro_cont", TFieldType::FixedChar, 12);
    QryNombresEmpleados.AddField("nom_empl", TFieldType::FixedChar, 25);
    QryNombresEmpleados.AddField("ape_empl", TFieldType::FixedChar, 25);

    // Name, type and base mark of a concept.
    setLines(QryNmConce, {"select nom_conc, tip_conc, man_base", "from nm_conce",
                          "where cod_empr = :cod_empr and", "           cod_conc = :cod_conc"});
    typeParams(QryNmConce, {{"cod_empr", TFieldType::SmallInt}, {"cod_conc", TFieldType::SmallInt}});
    QryNmConce.AddField("nom_conc", TFieldType::FixedChar, 40);
    QryNmConce.AddField("tip_conc", TFieldType::FixedChar, 1);
    QryNmConce.AddField("man_base", TFieldType::FixedChar, 1);
    // The names of every concept of a company, read once for the rows of one open.
    setLines(QryNombresConceptos,
             {"select cod_conc, nom_conc", "from nm_conce", "where cod_empr = :cod_empr"});
    typeParams(QryNombresConceptos, {{"cod_empr", TFieldType::SmallInt}});
    QryNombresConceptos.AddField("cod_conc", TFieldType::SmallInt);
    QryNombresConceptos.AddField("nom_conc", TFieldType::FixedChar, 40);

    // A provision's definition.
    setLines(QryNmBepro, {"SELECT * FROM NM_BEPRO WHERE COD_EMPR = :COD_EMPR AND COD_PROV = :COD_PROV"});
    typeParams(QryNmBepro, {{"COD_EMPR", TFieldType::SmallInt}, {"COD_PROV", TFieldType::SmallInt}});
    QryNmBepro.AddField("COD_PROV", TFieldType::SmallInt);
    QryNmBepro.AddField("NOM_PROV", TFieldType::String, 40);
    QryNmBepro.AddField("IND_PROV", TFieldType::FixedChar, 1);
    QryNmBepro.AddField("TIP_PROV", TFieldType::FixedChar, 1);
    QryNmBepro.AddField("COD_PROT", TFieldType::SmallInt);
    QryNmBepro.AddField("COD_PROI", TFieldType::SmallInt);
    QryNmBepro.AddField("POR_PROV", TFieldType::Float);
    QryNmBepro.AddField("COD_CONC", TFieldType::SmallInt);
    QryNmBepro.AddField("TIP_BENE", TFieldType::FixedChar, 1);
    QryNmBepro.AddField("TIP_PAGO", TFieldType::FixedChar, 3);
    QryNmBepro.AddField("NIT_BENE", TFieldType::Float);
    QryNmBepro.AddField("POR_PROI", TFieldType::Float);
    QryNmBepro.AddField("GRA_BASE", TFieldType::FixedChar, 1);
    QryNmBepro.AddField("PRO_VALN", TFieldType::FixedChar, 1);

    // Accounting accounts of the concepts.
    setLines(QryNmNcrcc, {"SELECT COD_CUEN, COD_CTRP, COD_CONC, TIP_CONT FROM NM_NCRCC ",
                          "WHERE COD_EMPR = :COD_EMPR AND CAM_RELA = '1'"});
    typeParams(QryNmNcrcc, {{"COD_EMPR", TFieldType::SmallInt}});
    QryNmNcrcc.AddField("COD_CUEN", TFieldType::String, 30);
    QryNmNcrcc.AddField("COD_CTRP", TFieldType::String, 30);
    QryNmNcrcc.AddField("COD_CONC", TFieldType::SmallInt);
    QryNmNcrcc.AddField("TIP_CONT", TFieldType::FixedChar, 1);

    // Payroll concept parameters: the company's 28 concept codes come as the table has them.
    setLines(QryNmParco, {"SELECT * FROM NM_PARCO WHERE COD_EMPR = :COD_EMPR"});
    typeParams(QryNmParco, {{"COD_EMPR", TFieldType::SmallInt}});

    // Lateness concepts.
    setLines(QryNmProto,
             {"SELECT COD_CONC FROM NM_PROTO", "WHERE COD_EMPR = :COD_EMPR",
              "  AND COD_PROT IN (SELECT PRO_TARD FROM NM_PCESA WHERE COD_EMPR = NM_PROTO.COD_EMPR)"});
    typeParams(QryNmProto, {{"COD_EMPR", TFieldType::SmallInt}});

    // Built by SentenciaQryEmplAcum before every use.
    SentenciaQryEmplAcum(TSeleccionReporte{});

    // Provisions of one employee contract.
    setLines(QryEmplProp,
             {"SELECT COD_EMPL, NRO_CONT, SUM (VAL_LIQU) VAL_LIQU", "FROM NM_PROPA",
              "WHERE COD_EMPR = :COD_EMPR ", "  AND COD_EMPL = :COD_EMPL", "  AND NRO_CONT = :NRO_CONT",
              "  AND FEC_LIQU BETWEEN :FEC_INIC AND :FEC_FINA", "GROUP BY COD_EMPL, NRO_CONT"});
    typeParams(QryEmplProp, {{"COD_EMPR", TFieldType::SmallInt},
                             {"COD_EMPL", TFieldType::Float},
                             {"NRO_CONT", TFieldType::String},
                             {"FEC_INIC", TFieldType::DateTime},
                             {"FEC_FINA", TFieldType::DateTime}});

    // The employee list: its statement comes from the launcher or workbook that uses it.
    disenoCamposAcumEmpls();
    QryAcumEmpls.OnCalcFields = [this](data::TDataSet& ds) { QryAcumEmplsCalcFields(ds); };
    QryAcumEmpls.OnReconcileError = [this](data::TDataSet& ds, const rtl::Exception& e, data::TUpdateKind k,
                                           data::TReconcileAction& a) {
        QryAcumEmplsReconcileError(ds, e, k, a);
    };

    // Banks of the company.
    setLines(QryEntidades, {"SELECT * FROM NM_ENTID ", "WHERE TIP_ENTI = 'BAN' AND COD_SUCU = 0",
                            "  AND COD_EMPR = :COD_EMPR", "ORDER BY COD_ENTI"});
    typeParams(QryEntidades, {{"COD_EMPR", TFieldType::SmallInt}});

    // Parameters of the company's country.
    setLines(QryGnPapai, {"SELECT * FROM GN_PAPAI ",
                          "WHERE COD_INTE = (SELECT pai_empr FROM gn_empre WHERE cod_empr = :COD_INTE)"});
    typeParams(QryGnPapai, {{"COD_INTE", TFieldType::SmallInt}});

    // Net pay of one contract.
    setLines(QryAboEmpl,
             {"SELECT SUM(CASE WHEN B.TIP_CONC = 'I' THEN A.VAL_ACUM ELSE (-1 * A.VAL_ACUM) END) VAL_ACUM",
              "FROM NM_PRENO A, NM_CONCE B", "WHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC",
              "  AND A.COD_EMPR = :COD_EMPR ", "  AND A.COD_EMPL = :COD_EMPL", "  AND A.NRO_CONT = :NRO_CONT",
              "  AND A.FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA"});
    typeParams(QryAboEmpl, {{"COD_EMPR", TFieldType::SmallInt},
                            {"COD_EMPL", TFieldType::Float},
                            {"NRO_CONT", TFieldType::String},
                            {"FEC_INIC", TFieldType::DateTime},
                            {"FEC_FINA", TFieldType::DateTime}});
    QryAboEmpl.AddField("VAL_ACUM", TFieldType::Float).ReadOnly = true;

    // The CTS row of one contract.
    setLines(QryNmAcumPren, {"SELECT COD_EMPL, NRO_CONT, FEC_INIC, FEC_FINA, CAN_ACUM, NUM_DIAS, VAL_TOTA, "
                             "NUM_DIAR, VAL_ACUM",
                             "FROM NM_PRENO", "WHERE COD_EMPR = :COD_EMPR", "  AND COD_EMPL = :COD_EMPL",
                             "  AND NRO_CONT = :NRO_CONT", "  AND COD_CONC = :COD_CONC",
                             "  AND FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA", "ORDER BY COD_CONC"});
    typeParams(QryNmAcumPren, {{"COD_EMPR", TFieldType::SmallInt},
                               {"COD_EMPL", TFieldType::Float},
                               {"NRO_CONT", TFieldType::String},
                               {"COD_CONC", TFieldType::SmallInt},
                               {"FEC_INIC", TFieldType::DateTime},
                               {"FEC_FINA", TFieldType::DateTime}});
    QryNmAcumPren.AddField("COD_EMPL", TFieldType::Float);
    QryNmAcumPren.AddField("NRO_CONT", TFieldType::FixedChar, 12);
    QryNmAcumPren.AddField("FEC_INIC", TFieldType::DateTime);
    QryNmAcumPren.AddField("FEC_FINA", TFieldType::DateTime);
    for (const char* f : {"CAN_ACUM", "NUM_DIAS", "VAL_TOTA", "NUM_DIAR", "VAL_ACUM"})
        QryNmAcumPren.AddField(f, TFieldType::Float);

    // Accounts of an employee.
    setLines(QryNmCuent, {"SELECT B.NOM_ENTI, A.NRO_CUEN, A.TIP_MONE FROM NM_CUENT A, NM_ENTID B",
                          "WHERE A.COD_EMPR = B.COD_EMPR", "  AND A.COD_ENTI = B.COD_ENTI",
                          "  AND A.TIP_ENTI = B.TIP_ENTI", "  AND B.COD_SUCU = 0",
                          "  AND A.COD_EMPR = :COD_EMPR", "  AND A.COD_EMPL = :COD_EMPL",
                          "  AND A.NRO_CONT = :NRO_CONT", "  AND A.TIP_ENTI = :TIP_ENTI"});
    typeParams(QryNmCuent, {{"COD_EMPR", TFieldType::SmallInt},
                            {"COD_EMPL", TFieldType::Float},
                            {"NRO_CONT", TFieldType::String},
                            {"TIP_ENTI", TFieldType::String}});
    QryNmCuent.AddField("NOM_ENTI", TFieldType::FixedChar, 40);
    QryNmCuent.AddField("NRO_CUEN", TFieldType::FixedChar, 20);
    QryNmCuent.AddField("TIP_MONE", TFieldType::FixedChar, 3);

    // Liquidation bases.
    setLines(QryNmBases, {"SELECT SUM(VAL_BASE) VAL_BASE", "FROM NM_BASES", "WHERE COD_EMPR = :COD_EMPR",
                          "      AND COD_EMPL = :COD_EMPL", "      AND NRO_CONT = :NRO_CONT",
                          "      AND PRO_CESO = :PRO_CESO", "      AND FEC_LIQU = :FEC_LIQU",
                          "      AND CON_LIQU = :CON_LIQU", "      AND COD_CONC = :COD_CONC"});
    typeParams(QryNmBases, {{"COD_EMPR", TFieldType::SmallInt},
                            {"COD_EMPL", TFieldType::Float},
                            {"NRO_CONT", TFieldType::String},
                            {"PRO_CESO", TFieldType::String},
                            {"FEC_LIQU", TFieldType::DateTime},
                            {"CON_LIQU", TFieldType::SmallInt},
                            {"COD_CONC", TFieldType::SmallInt}});

    // General payroll and severance parameters.
    setLines(QryNmParen, {"SELECT *", "FROM NM_PAREN", "WHERE COD_EMPR = :COD_EMPR"});
    typeParams(QryNmParen, {{"COD_EMPR", TFieldType::SmallInt}});
    setLines(QryNmPcesa, {"SELECT * FROM NM_PCESA WHERE COD_EMPR = :COD_EMPR"});
    typeParams(QryNmPcesa, {{"COD_EMPR", TFieldType::SmallInt}});

    // Non-worked days.
    setLines(
        QryNmDiasn,
        {"SELECT sum(NUM_DIAS) NUM_DIAS ", "FROM NM_DIASN ", "WHERE COD_EMPR = :COD_EMPR ",
         "  AND COD_EMPL = :COD_EMPL", "  AND NRO_CONT = :NRO_CONT", "  AND (",
         "       FEC_DESD BETWEEN :FEC_INIC AND :FEC_HAST", "       OR ",
         "       FEC_HAST BETWEEN :FEC_INIC AND :FEC_HAST", "      )",
         "  AND COD_CONC IN (SELECT COD_CONC FROM NM_CONCE WHERE COD_EMPR = :COD_EMPR AND INT_CONT = 'S')"});
    typeParams(QryNmDiasn, {{"COD_EMPR", TFieldType::SmallInt},
                            {"COD_EMPL", TFieldType::Float},
                            {"NRO_CONT", TFieldType::String},
                            {"FEC_INIC", TFieldType::DateTime},
                            {"FEC_HAST", TFieldType::DateTime}});

    // The company row: the provider runs its own statement; only its parameter travels.
    QryGnEmpre.Params().CreateParam(TFieldType::SmallInt, "PSM_COD_EMPR");
    QryGnEmpre.AddField("COD_EMPR", TFieldType::SmallInt);
    QryGnEmpre.AddField("INI_EMPR", TFieldType::FixedChar, 10);
    QryGnEmpre.AddField("NOM_EMPR", TFieldType::FixedChar, 80);
    QryGnEmpre.AddField("BMP_REPO", TFieldType::Blob);
    QryGnEmpre.AddField("NIT_EMPR", TFieldType::Float);
    QryGnEmpre.AddField("PAI_EMPR", TFieldType::SmallInt);

    // Position of an employee.
    setLines(QryBiCargo, {"SELECT A.COD_CARG, B.NOM_CARG ", "FROM NM_CONTR A, BI_CARGO B",
                          "WHERE A.COD_EMPR = B.COD_EMPR", "  AND A.COD_CARG = B.COD_CARG",
                          "  AND A.COD_EMPR = :P_COD_EMPR", "  AND A.COD_EMPL = :P_COD_EMPL",
                          "  AND A.NRO_CONT = :P_NRO_CONT"});
    typeParams(QryBiCargo, {{"P_COD_EMPR", TFieldType::SmallInt},
                            {"P_COD_EMPL", TFieldType::Float},
                            {"P_NRO_CONT", TFieldType::String}});
    QryBiCargo.AddField("COD_CARG", TFieldType::FixedChar, 6);
    QryBiCargo.AddField("NOM_CARG", TFieldType::String, 40);

    // The column totals of the Employee workbook: in memory, open and empty from the start.
    CdsTotales.AddField("NRO_COLU", TFieldType::Integer);
    CdsTotales.AddField("VAL_TOTA", TFieldType::Float);
    CdsTotales.CreateDataSet();
}

void TDtmQelvan::disenoCamposNmRpren() {
    struct Campo {
        const char* name;
        TFieldType type;
        int size;
        const char* label;
    };
    const Campo campos[] = {
        {"cod_empr", TFieldType::SmallInt, 0, "Código Empresa"},
        {"cod_empl", TFieldType::Float, 0, "Identificación"},
        {"nro_cont", TFieldType::FixedChar, 12, "Nro. Contrato"},
        {"cod_carg", TFieldType::FixedChar, 6, "Cargo"},
        {"tip_sala", TFieldType::FixedChar, 1, "Tipo Salario"},
        {"cod_tnom", TFieldType::SmallInt, 0, "Clase Nómina"},
        {"cod_cenp", TFieldType::SmallInt, 0, "Centro de Pago"},
        {"cod_conc", TFieldType::SmallInt, 0, "Concepto"},
        {"cod_ccos", TFieldType::SmallInt, 0, "Centro de Costo"},
        {"rmt_nive", TFieldType::Integer, 0, "Dependencia"},
        {"can_acum", TFieldType::Float, 0, "Cantidad"},
        {"val_acum", TFieldType::Float, 0, "Valor"},
        {"tip_nomi", TFieldType::FixedChar, 1, "Tipo de Nómina"},
        {"act_usua", TFieldType::FixedChar, 8, "Usuario"},
        {"act_hora", TFieldType::DateTime, 0, "Fecha"},
        {"act_esta", TFieldType::FixedChar, 1, "Operación"},
        {"fec_acum", TFieldType::DateTime, 0, "Fecha Acumulado"},
        {"cod_gpro", TFieldType::SmallInt, 0, "Grupo de Prototipos"},
        {"cod_arbo", TFieldType::SmallInt, 0, "Arbol"},
        {"ide_arbo", TFieldType::FixedChar, 2, "Identificador de Arbol"},
        {"cod_niv1", TFieldType::Integer, 0, "Nivel 1"},
        {"cod_niv2", TFieldType::Integer, 0, "Nivel 2"},
        {"cod_niv3", TFieldType::Integer, 0, "Nivel 3"},
        {"cod_niv4", TFieldType::Integer, 0, "Nivel 4"},
        {"cod_niv5", TFieldType::Integer, 0, "Nivel 5"},
        {"cod_niv6", TFieldType::Integer, 0, "Nivel 6"},
        {"cod_niv7", TFieldType::Integer, 0, "Nivel 7"},
        {"TIP_CONC", TFieldType::FixedChar, 1, ""},
        {"SEC_CONC", TFieldType::Integer, 0, ""},
        {"AFE_DIAN", TFieldType::FixedChar, 1, ""},
        {"NOM_EMPL", TFieldType::String, 40, "Nombres"},
        {"APE_EMPL", TFieldType::String, 40, "Apellidos"},
        {"NOM_CONC", TFieldType::FixedChar, 40, "Nombre del Concepto"},
    };
    for (const Campo& c : campos)
        QryNmRpren.AddField(c.name, c.type, c.size, c.label);
    QryNmRpren.FieldByName("val_acum").Currency = true;
    QryNmRpren.AddField("DtfNmbConcepto", TFieldType::String, 40, "Nombre del Concepto", "",
                        TFieldKind::Calculated);
    QryNmRpren.AddField("DtfNmbEmple", TFieldType::String, 50, "Nombres", "", TFieldKind::Calculated);
}

void TDtmQelvan::disenoCamposAcumEmpls() {
    QryAcumEmpls.AddField("COD_EMPL", TFieldType::Float);
    QryAcumEmpls.AddField("NRO_CONT", TFieldType::String, 12);
    QryAcumEmpls.AddField("COD_CCOS", TFieldType::SmallInt);
    QryAcumEmpls.AddField("FEC_INGR", TFieldType::DateTime);
    QryAcumEmpls.AddField("FOR_PAGO", TFieldType::FixedChar, 1);
    const auto calc = TFieldKind::Calculated;
    QryAcumEmpls.AddField("DtfNomEmpl", TFieldType::String, 40, "", "", calc);
    QryAcumEmpls.AddField("DtfApeEmpl", TFieldType::String, 40, "", "", calc);
    QryAcumEmpls.AddField("DtfNomCcos", TFieldType::String, 40, "", "", calc);
    QryAcumEmpls.AddField("DtfCodInte", TFieldType::String, 20, "", "", calc);
    QryAcumEmpls.AddField("DtfCategoria", TFieldType::String, 40, "", "", calc);
    QryAcumEmpls.AddField("DtfSueBasi", TFieldType::Float, 0, "", "#,#0.00", calc);
    QryAcumEmpls.AddField("DtfConFij1", TFieldType::Float, 0, "", "#,#0.00", calc);
    QryAcumEmpls.AddField("DtfCodEnti", TFieldType::SmallInt, 0, "", "", calc);
    QryAcumEmpls.AddField("DtfApeNomb", TFieldType::String, 80, "", "", calc);
    QryAcumEmpls.AddField("DtfBasVari", TFieldType::Float, 0, "", "", calc);
    QryAcumEmpls.AddField("DtfDiaNotr", TFieldType::Float, 0, "", "##0.00", calc);
    QryAcumEmpls.Params().CreateParam(TFieldType::DateTime, "FECINIC1");
    QryAcumEmpls.Params().CreateParam(TFieldType::DateTime, "FECFINA1");
}

TSeleccionReporte TDtmQelvan::SeleccionActual() const {
    if (IParametrosReporte* f = ParametrosReporte()) return f->SeleccionReporte();
    TSeleccionReporte s;
    s.guardada = SentenciaGuardada;
    return s;
}

void TDtmQelvan::SentenciaQryEmplAcum(const TSeleccionReporte& seleccion) {
    QryEmplAcum.Close();
    QryEmplAcum.SQL().Clear();
    QryEmplAcum.SetCommandText(qelvan::sentenciaEmplAcum(
        seleccion.guardada.filtroTipos, seleccion.guardada.filtroVacac, seleccion.acumulados));
    QryEmplAcum.Close();
    typeParams(QryEmplAcum, {{"COD_EMPR", TFieldType::SmallInt},
                             {"COD_EMPL", TFieldType::Float},
                             {"NRO_CONT", TFieldType::String},
                             {"FEC_INIC", TFieldType::DateTime},
                             {"FEC_FINA", TFieldType::DateTime},
                             {"TIP_CONC", TFieldType::String}});
}

void TDtmQelvan::QryAcumEmplsCalcFields(data::TDataSet& DataSet) {
    if (calcularPorLote(DataSet)) return;
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime inicio = rtl::StrToDate(seleccion.fechaInicio1);
    const rtl::TDateTime fin = rtl::StrToDate(seleccion.fechaFin1);
    const std::string empresa = std::to_string(vcl::Application().Tag);
    auto campo = [&](const char* name) -> data::TField& { return DataSet.FieldByName(name); };

    if (!campo("COD_EMPL").IsNull()) {
        const std::string empleado = rtl::FloatToStr(campo("COD_EMPL").AsFloat());
        const std::string contrato = rtl::QuotedStr(campo("NRO_CONT").AsString());

        QryTemporal.Close();
        QryTemporal.SQL().Clear();
        QryTemporal.SQL().Add("SELECT NOM_EMPL, APE_EMPL, COD_INTE FROM BI_EMPLE");
        QryTemporal.SQL().Add("WHERE COD_EMPR = " + empresa);
        QryTemporal.SQL().Add("AND COD_EMPL = " + empleado);
        QryTemporal.Open();
        if (QryTemporal.IsEmpty()) {
            campo("DtfNomEmpl").SetAsString("");
            campo("DtfApeEmpl").SetAsString("");
            campo("DtfCodInte").SetAsString("");
            campo("DtfApeNomb").SetAsString("");
        } else {
            campo("DtfNomEmpl").SetAsString(rtl::Trim(QryTemporal.FieldByName("NOM_EMPL").AsString()));
            campo("DtfApeEmpl").SetAsString(rtl::Trim(QryTemporal.FieldByName("APE_EMPL").AsString()));
            campo("DtfCodInte").SetAsString(rtl::Trim(QryTemporal.FieldByName("COD_INTE").AsString()));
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
        Buscar(" SELECT SUE_BASI, CON_FIJ1, CON_FIJ2, CON_FIJ3 FROM NM_HSUEL  WHERE COD_EMPR = " + empresa +
                   "   AND COD_EMPL = " + empleado + "   AND NRO_CONT = " + contrato +
                   "   AND FEC_NOVE <= :FEC_FINA " + " ORDER BY FEC_NOVE DESC ",
               {vFin});
        campo("DtfSueBasi").SetAsFloat(QryTemporal.FieldByName("SUE_BASI").AsFloat());
        campo("DtfConFij1")
            .SetAsFloat(QryTemporal.FieldByName("CON_FIJ1").AsFloat() +
                        QryTemporal.FieldByName("CON_FIJ2").AsFloat() +
                        QryTemporal.FieldByName("CON_FIJ3").AsFloat());

        campo("DtfCodEnti")
            .SetValue(Buscar(" SELECT COD_ENTI FROM NM_HCUEN  WHERE TIP_ENTI = 'BAN'    AND COD_EMPR = " +
                                 empresa + "   AND COD_EMPL = " + empleado + "   AND NRO_CONT = " + contrato +
                                 "   AND FEC_MOVI <= :FEC_FINA " + " ORDER BY FEC_MOVI DESC ",
                             {vFin}));

        campo("DtfBasVari").Clear();
        campo("DtfDiaNotr").Clear();
        const bool cesantias = seleccion.cesantias;
        const bool prima = seleccion.prima;
        if (cesantias || prima) {
            const std::vector<rtl::Variant> fechas = {rtl::Variant::FromDateTime(inicio), vFin};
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
            if (!base.IsNull())
                campo("DtfBasVari")
                    .SetAsFloat(base.AsFloat() - campo("DtfSueBasi").AsFloat() -
                                campo("DtfConFij1").AsFloat());
            const data::TField& dias = QryTemporal.FieldByName("DIA_NOTR");
            if (!dias.IsNull()) campo("DtfDiaNotr").SetAsFloat(dias.AsFloat());
        }
    }
    if (!campo("COD_CCOS").IsNull())
        campo("DtfNomCcos")
            .SetValue(BuscarDato("NOM_CCOS", "GN_CCOST", {"COD_CCOS"}, {campo("COD_CCOS").Value()}));
}

void TDtmQelvan::QryAcumEmplsReconcileError(data::TDataSet& DataSet, const rtl::Exception& E,
                                            data::TUpdateKind UpdateKind, data::TReconcileAction& Action) {
    QryAcumEmpls.NovarReconcileError(DataSet, E, UpdateKind, Action);
}
