// The design of the report data module: its layouts with their links, and its datasets, each with its
// provider, its statement lines, the types of its parameters and its persistent fields, written as
// tables. The statement of QryEmplAcum, rebuilt before every use, is here too.
#include "data/DQelvan.h"
#include "data/layouts/layouts.h"
#include "data/reescritura.h"

using data::TFieldKind;
using data::TFieldType;

namespace {

// A persistent field of a dataset.
struct Campo {
    // The tables fill this struct by position, so a new member belongs at the end, with a default.
    // {"NOM_EMPL", kTexto, 40, "Nombres"} gives a size of 40 and a title, and leaves an empty
    // format, a data field and write access.
    const char* nombre;
    TFieldType tipo;
    // The length of text fields. Numbers, dates and blobs keep 0, which must still be written out
    // when a title or format follows it.
    int tamano = 0;
    const char* etiqueta = "";
    const char* formato = "";
    // Calculated fields have no column in the statement; the OnCalcFields handler of their dataset
    // supplies their values.
    TFieldKind clase = TFieldKind::Data;
    bool soloLectura = false;
};

using TiposParametros = std::vector<std::pair<const char*, TFieldType>>;

// Creates the fields in the order of the list, so that order is also their order in the dataset.
// AddField returns the new field, which lets the read-only mark be set in the same expression.
// Existing fields are not cleared first, so each dataset should pass through here once.
void agregarCampos(data::TDataSet& ds, const std::vector<Campo>& campos) {
    for (const Campo& c : campos)
        ds.AddField(c.nombre, c.tipo, c.tamano, c.etiqueta, c.formato, c.clase).ReadOnly = c.soloLectura;
}

// Replaces the whole statement. Each string becomes a line of its own, so the line break separates
// the last word of one string from the first word of the next, and no trailing space is needed.
void asignarLineas(YClientDataSet& ds, const std::vector<std::string>& lineas) {
    ds.SQL().Clear();
    for (const std::string& l : lineas)
        ds.SQL().Add(l);
}

// Parameters are found by name, so they must exist already: callers set the statement first. The
// order of the pairs has no effect here, unlike the order of the values handed to ReConsultar.
void tiparParametros(YClientDataSet& ds, const TiposParametros& tipos) {
    for (const auto& [nombre, tipo] : tipos)
        ds.ParamByName(nombre).SetDataType(tipo);
}

// Short names that keep each field of the tables below on a single line.
const auto kFloat = TFieldType::Float;
const auto kSmall = TFieldType::SmallInt;
const auto kInt = TFieldType::Integer;
const auto kFijo = TFieldType::FixedChar;
const auto kTexto = TFieldType::String;
const auto kFecha = TFieldType::DateTime;
const auto kCalculado = TFieldKind::Calculated;

// The fields of the main selection, in the grid's order, with the grid's titles.
const std::vector<Campo> kCamposNmRpren = {
    {"cod_empr", kSmall, 0, "Código Empresa"},
    {"cod_empl", kFloat, 0, "Identificación"},
    {"nro_cont", kFijo, 12, "Nro. Contrato"},
    {"cod_carg", kFijo, 6, "Cargo"},
    {"tip_sala", kFijo, 1, "Tipo Salario"},
    {"cod_tnom", kSmall, 0, "Clase Nómina"},
    {"cod_cenp", kSmall, 0, "Centro de Pago"},
    {"cod_conc", kSmall, 0, "Concepto"},
    {"cod_ccos", kSmall, 0, "Centro de Costo"},
    {"rmt_nive", kInt, 0, "Dependencia"},
    {"can_acum", kFloat, 0, "Cantidad"},
    {"val_acum", kFloat, 0, "Valor"},
    {"tip_nomi", kFijo, 1, "Tipo de Nómina"},
    {"act_usua", kFijo, 8, "Usuario"},
    {"act_hora", kFecha, 0, "Fecha"},
    {"act_esta", kFijo, 1, "Operación"},
    {"fec_acum", kFecha, 0, "Fecha Acumulado"},
    {"cod_gpro", kSmall, 0, "Grupo de Prototipos"},
    {"cod_arbo", kSmall, 0, "Arbol"},
    {"ide_arbo", kFijo, 2, "Identificador de Arbol"},
    {"cod_niv1", kInt, 0, "Nivel 1"},
    {"cod_niv2", kInt, 0, "Nivel 2"},
    {"cod_niv3", kInt, 0, "Nivel 3"},
    {"cod_niv4", kInt, 0, "Nivel 4"},
    {"cod_niv5", kInt, 0, "Nivel 5"},
    {"cod_niv6", kInt, 0, "Nivel 6"},
    {"cod_niv7", kInt, 0, "Nivel 7"},
    {"TIP_CONC", kFijo, 1},
    {"SEC_CONC", kInt, 0},
    {"AFE_DIAN", kFijo, 1},
    {"NOM_EMPL", kTexto, 40, "Nombres"},
    {"APE_EMPL", kTexto, 40, "Apellidos"},
    {"NOM_CONC", kFijo, 40, "Nombre del Concepto"},
    {"DtfNmbConcepto", kTexto, 40, "Nombre del Concepto", "", kCalculado},
    {"DtfNmbEmple", kTexto, 50, "Nombres", "", kCalculado},
};

// The employee list: the columns of the launchers' and workbooks' statements, then the calculated fields.
const std::vector<Campo> kCamposAcumEmpls = {
    {"COD_EMPL", kFloat},
    {"NRO_CONT", kTexto, 12},
    {"COD_CCOS", kSmall},
    {"FEC_INGR", kFecha},
    {"FOR_PAGO", kFijo, 1},
    {"DtfNomEmpl", kTexto, 40, "", "", kCalculado},
    {"DtfApeEmpl", kTexto, 40, "", "", kCalculado},
    {"DtfNomCcos", kTexto, 40, "", "", kCalculado},
    {"DtfCodInte", kTexto, 20, "", "", kCalculado},
    {"DtfCategoria", kTexto, 40, "", "", kCalculado},
    {"DtfSueBasi", kFloat, 0, "", "#,#0.00", kCalculado},
    {"DtfConFij1", kFloat, 0, "", "#,#0.00", kCalculado},
    {"DtfCodEnti", kSmall, 0, "", "", kCalculado},
    {"DtfApeNomb", kTexto, 80, "", "", kCalculado},
    {"DtfBasVari", kFloat, 0, "", "", kCalculado},
    {"DtfDiaNotr", kFloat, 0, "", "##0.00", kCalculado},
};

} // namespace

// Creates the report objects that the band functions write to, so it has to run before a band or a
// launcher uses one of the frxRpt pointers.
void TDtmQelvan::disenoReportes() {
    // Registration comes first because loadEmbedded below asks for each layout by name.
    RegisterQelvanLayouts();
    struct Diseno {
        // A reference to the module's pointer, not a copy. Assigning to it in the loop therefore
        // fills the member itself, even though the table is const.
        TfrxReport*& report;
        // Serves twice, as the component name and as the key of the embedded layout, so renaming
        // one means renaming the other.
        const char* name;
        // Addresses of link objects that belong to the module; the table only points to them and
        // is gone when the function returns. A layout that reads fields of another dataset needs
        // that dataset's link added here.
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
        // The module is passed as owner of the report, so nothing in this function deletes it.
        d.report = new TfrxReport(this);
        d.report->SetName(d.name);
        d.report->Report.loadEmbedded(d.name);
        // The links are set on the layout that has just been loaded, one call for each dataset in
        // the table.
        for (report::DataSetLink* link : d.links)
            d.report->Report.setDataLink(*link);
    }
}

// Prepares every dataset of the module in one pass. Providers, statements, parameter types and
// fields are put in place here, and the launchers and bands then supply values and open the
// datasets.
void TDtmQelvan::disenoDatasets() {
    // The naming rule for providers is applied to the whole list at once, before the individual
    // designs, which do not touch ProviderName again.
    disenoProveedores();
    disenoSeleccion();
    disenoConsultas();
    // Built by SentenciaQryEmplAcum before every use.
    SentenciaQryEmplAcum(TSeleccionReporte{});
    disenoListaEmpleados();
    disenoEmpresa();
    // The column totals of the Employee workbook: in memory, open and empty from the start.
    agregarCampos(CdsTotales, {{"NRO_COLU", kInt}, {"VAL_TOTA", kFloat}});
    // The structure of this dataset comes from the two fields just added, so they have to exist
    // before it is created. There is no provider behind it: its rows are those the program
    // appends.
    CdsTotales.CreateDataSet();
}

void TDtmQelvan::disenoProveedores() {
    // The provider name is derived from the component name by dropping its first three characters,
    // so each dataset in the list must already be named, with at least three characters; substr
    // throws on a shorter name.
    for (YClientDataSet* ds : DatasetsRemotos()) {
        ds->Company = 0;
        ds->YAuditFields = false;
        // Every provider is named after its dataset: QryNmRpren -> DtsPNmRpren.
        ds->ProviderName = "DtsP" + ds->Name.substr(3);
    }
    // The exception to the rule, which would give "DtsPGnEmpre". It stands after the loop so that
    // the loop cannot overwrite it.
    QryGnEmpre.ProviderName = "DtsGnEmpre";
}

// Main selection: the statement as designed, until the parameters form first rebuilds it.
void TDtmQelvan::disenoSeleccion() {
    // The initial statement has to contain the four date parameters typed next. They form two
    // ranges, FecInic1 to FecFina1 and FecInic2 to FecFina2.
    asignarLineas(QryNmRpren, qelvan::lineasSeleccionInicial());
    tiparParametros(QryNmRpren,
                    {{"FecInic1", kFecha}, {"FecFina1", kFecha}, {"FecInic2", kFecha}, {"FecFina2", kFecha}});
    // The last two fields of the list, DtfNmbConcepto and DtfNmbEmple, are calculated: they are
    // not columns of the statement and get their values through the OnCalcFields handler set
    // below.
    agregarCampos(QryNmRpren, kCamposNmRpren);
    // Shows the value as money. It must follow agregarCampos, because the field does not exist
    // until then.
    QryNmRpren.FieldByName("val_acum").Currency = true;
    // The events forward to methods of the module. Each lambda captures the module itself, so the
    // dataset must not raise events after the module is gone.
    QryNmRpren.BeforeOpen = [this](data::TDataSet& ds) { QryNmRprenBeforeOpen(ds); };
    QryNmRpren.AfterOpen = [this](data::TDataSet& ds) { QryNmRprenAfterOpen(ds); };
    QryNmRpren.AfterClose = [this](data::TDataSet& ds) { QryNmRprenAfterClose(ds); };
    QryNmRpren.OnCalcFields = [this](data::TDataSet& ds) { QryNmRprenCalcFields(ds); };
    // The names are looked up for the rows whose names are read: the comparative layout reads none.
    QryNmRpren.CalcFieldsWhenRead = true;
}

// The datasets with a statement of their own, in module order: its lines, the types of its
// parameters, and its persistent fields (none: the fields come from the data packet).
void TDtmQelvan::disenoConsultas() {
    // One row of the table below. The dataset is held by reference, so the loop at the end
    // configures the module's own object; the default for campos lets a row stop after its
    // parameters.
    struct Consulta {
        YClientDataSet& ds;
        std::vector<std::string> lineas;
        TiposParametros parametros;
        std::vector<Campo> campos = {};
    };
    // Parameter lists shared by several rows. Most of the statements filtered by company alone use
    // this one.
    const TiposParametros empresa = {{"COD_EMPR", kSmall}};
    // The three values that identify a contract. The date list below repeats them and adds the
    // range.
    const TiposParametros contrato = {{"COD_EMPR", kSmall}, {"COD_EMPL", kFloat}, {"NRO_CONT", kTexto}};
    // Shared by QryEmplProp and QryAboEmpl, whose statements mention the parameters in this same
    // order. QryAboEmpl nets the amounts of that range: concepts of type 'I' add and the others
    // subtract, so 3,000 of type 'I' and 400 of another type give 2,600.
    const TiposParametros contratoFechas = {{"COD_EMPR", kSmall},
                                            {"COD_EMPL", kFloat},
                                            {"NRO_CONT", kTexto},
                                            {"FEC_INIC", kFecha},
                                            {"FEC_FINA", kFecha}};
    // To add a query, keep three things in step: the parameter names in the statement, the same
    // names in its type list, and the selected columns in its field list. A column left out of a
    // non-empty field list has no field to read it by. Callers pass their values by position, so
    // moving a parameter within a statement means changing those calls too. Aggregates need an
    // alias, such as SUM(VAL_BASE) VAL_BASE, because the code reads them by that name.
    const Consulta consultas[] = {
        // Names of an employee.
        {QryEmpleado,
         {"select nom_empl, ape_empl", "from bi_emple a, nm_contr b", "where a.cod_empr = b.cod_empr and",
          "           a.cod_empl = b.cod_empl and", "           a.cod_empr = :cod_empr and",
          "           a.cod_empl = :cod_empl and", "           b.nro_cont = :nro_cont"},
         {{"cod_empr", kSmall}, {"cod_empl", kFloat}, {"nro_cont", kTexto}},
         {{"nom_empl", kFijo, 25}, {"ape_empl", kFijo, 25}}},
        // The same names for every contract of a company, read once for the rows of one open.
        {QryNombresEmpleados,
         {"select a.cod_empl, b.nro_cont, nom_empl, ape_empl", "from bi_emple a, nm_contr b",
          "where a.cod_empr = b.cod_empr and", "           a.cod_empl = b.cod_empl and",
          "           a.cod_empr = :cod_empr"},
         {{"cod_empr", kSmall}},
         {{"cod_empl", kFloat}, {"nro_cont", kFijo, 12}, {"nom_empl", kFijo, 25}, {"ape_empl", kFijo, 25}}},
        // Name, type and base mark of a concept.
        {QryNmConce,
         {"select nom_conc, tip_conc, man_base", "from nm_conce", "where cod_empr = :cod_empr and",
          "           cod_conc = :cod_conc"},
         {{"cod_empr", kSmall}, {"cod_conc", kSmall}},
         {{"nom_conc", kFijo, 40}, {"tip_conc", kFijo, 1}, {"man_base", kFijo, 1}}},
        // The names of every concept of a company, read once for the rows of one open.
        {QryNombresConceptos,
         {"select cod_conc, nom_conc", "from nm_conce", "where cod_empr = :cod_empr"},
         {{"cod_empr", kSmall}},
         {{"cod_conc", kSmall}, {"nom_conc", kFijo, 40}}},
        // A provision's definition.
        {QryNmBepro,
         {"SELECT * FROM NM_BEPRO WHERE COD_EMPR = :COD_EMPR AND COD_PROV = :COD_PROV"},
         {{"COD_EMPR", kSmall}, {"COD_PROV", kSmall}},
         {{"COD_PROV", kSmall},
          {"NOM_PROV", kTexto, 40},
          {"IND_PROV", kFijo, 1},
          {"TIP_PROV", kFijo, 1},
          {"COD_PROT", kSmall},
          {"COD_PROI", kSmall},
          {"POR_PROV", kFloat},
          {"COD_CONC", kSmall},
          {"TIP_BENE", kFijo, 1},
          {"TIP_PAGO", kFijo, 3},
          {"NIT_BENE", kFloat},
          {"POR_PROI", kFloat},
          {"GRA_BASE", kFijo, 1},
          {"PRO_VALN", kFijo, 1}}},
        // Accounting accounts of the concepts.
        {QryNmNcrcc,
         {"SELECT COD_CUEN, COD_CTRP, COD_CONC, TIP_CONT FROM NM_NCRCC ",
          "WHERE COD_EMPR = :COD_EMPR AND CAM_RELA = '1'"},
         empresa,
         {{"COD_CUEN", kTexto, 30}, {"COD_CTRP", kTexto, 30}, {"COD_CONC", kSmall}, {"TIP_CONT", kFijo, 1}}},
        // Payroll concept parameters: the company's 28 concept codes come as the table has them.
        {QryNmParco, {"SELECT * FROM NM_PARCO WHERE COD_EMPR = :COD_EMPR"}, empresa},
        // Lateness concepts.
        {QryNmProto,
         {"SELECT COD_CONC FROM NM_PROTO", "WHERE COD_EMPR = :COD_EMPR",
          "  AND COD_PROT IN (SELECT PRO_TARD FROM NM_PCESA WHERE COD_EMPR = NM_PROTO.COD_EMPR)"},
         empresa},
        // Provisions of one employee contract.
        {QryEmplProp,
         {"SELECT COD_EMPL, NRO_CONT, SUM (VAL_LIQU) VAL_LIQU", "FROM NM_PROPA",
          "WHERE COD_EMPR = :COD_EMPR ", "  AND COD_EMPL = :COD_EMPL", "  AND NRO_CONT = :NRO_CONT",
          "  AND FEC_LIQU BETWEEN :FEC_INIC AND :FEC_FINA", "GROUP BY COD_EMPL, NRO_CONT"},
         contratoFechas},
        // Banks of the company.
        {QryEntidades,
         {"SELECT * FROM NM_ENTID ", "WHERE TIP_ENTI = 'BAN' AND COD_SUCU = 0", "  AND COD_EMPR = :COD_EMPR",
          "ORDER BY COD_ENTI"},
         empresa},
        // Parameters of the company's country.
        {QryGnPapai,
         {"SELECT * FROM GN_PAPAI ",
          "WHERE COD_INTE = (SELECT pai_empr FROM gn_empre WHERE cod_empr = :COD_INTE)"},
         {{"COD_INTE", kSmall}}},
        // Net pay of one contract.
        {QryAboEmpl,
         {"SELECT SUM(CASE WHEN B.TIP_CONC = 'I' THEN A.VAL_ACUM ELSE (-1 * A.VAL_ACUM) END) VAL_ACUM",
          "FROM NM_PRENO A, NM_CONCE B", "WHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC",
          "  AND A.COD_EMPR = :COD_EMPR ", "  AND A.COD_EMPL = :COD_EMPL", "  AND A.NRO_CONT = :NRO_CONT",
          "  AND A.FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA"},
         contratoFechas,
         {{"VAL_ACUM", kFloat, 0, "", "", TFieldKind::Data, true}}},
        // The CTS row of one contract.
        {QryNmAcumPren,
         {"SELECT COD_EMPL, NRO_CONT, FEC_INIC, FEC_FINA, CAN_ACUM, NUM_DIAS, VAL_TOTA, NUM_DIAR, VAL_ACUM",
          "FROM NM_PRENO", "WHERE COD_EMPR = :COD_EMPR", "  AND COD_EMPL = :COD_EMPL",
          "  AND NRO_CONT = :NRO_CONT", "  AND COD_CONC = :COD_CONC",
          "  AND FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA", "ORDER BY COD_CONC"},
         {{"COD_EMPR", kSmall},
          {"COD_EMPL", kFloat},
          {"NRO_CONT", kTexto},
          {"COD_CONC", kSmall},
          {"FEC_INIC", kFecha},
          {"FEC_FINA", kFecha}},
         {{"COD_EMPL", kFloat},
          {"NRO_CONT", kFijo, 12},
          {"FEC_INIC", kFecha},
          {"FEC_FINA", kFecha},
          {"CAN_ACUM", kFloat},
          {"NUM_DIAS", kFloat},
          {"VAL_TOTA", kFloat},
          {"NUM_DIAR", kFloat},
          {"VAL_ACUM", kFloat}}},
        // Accounts of an employee.
        {QryNmCuent,
         {"SELECT B.NOM_ENTI, A.NRO_CUEN, A.TIP_MONE FROM NM_CUENT A, NM_ENTID B",
          "WHERE A.COD_EMPR = B.COD_EMPR", "  AND A.COD_ENTI = B.COD_ENTI", "  AND A.TIP_ENTI = B.TIP_ENTI",
          "  AND B.COD_SUCU = 0", "  AND A.COD_EMPR = :COD_EMPR", "  AND A.COD_EMPL = :COD_EMPL",
          "  AND A.NRO_CONT = :NRO_CONT", "  AND A.TIP_ENTI = :TIP_ENTI"},
         {{"COD_EMPR", kSmall}, {"COD_EMPL", kFloat}, {"NRO_CONT", kTexto}, {"TIP_ENTI", kTexto}},
         {{"NOM_ENTI", kFijo, 40}, {"NRO_CUEN", kFijo, 20}, {"TIP_MONE", kFijo, 3}}},
        // Liquidation bases.
        {QryNmBases,
         {"SELECT SUM(VAL_BASE) VAL_BASE", "FROM NM_BASES", "WHERE COD_EMPR = :COD_EMPR",
          "      AND COD_EMPL = :COD_EMPL", "      AND NRO_CONT = :NRO_CONT",
          "      AND PRO_CESO = :PRO_CESO", "      AND FEC_LIQU = :FEC_LIQU",
          "      AND CON_LIQU = :CON_LIQU", "      AND COD_CONC = :COD_CONC"},
         {{"COD_EMPR", kSmall},
          {"COD_EMPL", kFloat},
          {"NRO_CONT", kTexto},
          {"PRO_CESO", kTexto},
          {"FEC_LIQU", kFecha},
          {"CON_LIQU", kSmall},
          {"COD_CONC", kSmall}}},
        // General payroll and severance parameters.
        {QryNmParen, {"SELECT *", "FROM NM_PAREN", "WHERE COD_EMPR = :COD_EMPR"}, empresa},
        {QryNmPcesa, {"SELECT * FROM NM_PCESA WHERE COD_EMPR = :COD_EMPR"}, empresa},
        // Non-worked days.
        {QryNmDiasn,
         {"SELECT sum(NUM_DIAS) NUM_DIAS ", "FROM NM_DIASN ", "WHERE COD_EMPR = :COD_EMPR ",
          "  AND COD_EMPL = :COD_EMPL", "  AND NRO_CONT = :NRO_CONT", "  AND (",
          "       FEC_DESD BETWEEN :FEC_INIC AND :FEC_HAST", "       OR ",
          "       FEC_HAST BETWEEN :FEC_INIC AND :FEC_HAST", "      )",
          "  AND COD_CONC IN (SELECT COD_CONC FROM NM_CONCE WHERE COD_EMPR = :COD_EMPR AND INT_CONT = 'S')"},
         {{"COD_EMPR", kSmall},
          {"COD_EMPL", kFloat},
          {"NRO_CONT", kTexto},
          {"FEC_INIC", kFecha},
          {"FEC_HAST", kFecha}}},
        // Position of an employee.
        {QryBiCargo,
         {"SELECT A.COD_CARG, B.NOM_CARG ", "FROM NM_CONTR A, BI_CARGO B", "WHERE A.COD_EMPR = B.COD_EMPR",
          "  AND A.COD_CARG = B.COD_CARG", "  AND A.COD_EMPR = :P_COD_EMPR", "  AND A.COD_EMPL = :P_COD_EMPL",
          "  AND A.NRO_CONT = :P_NRO_CONT"},
         {{"P_COD_EMPR", kSmall}, {"P_COD_EMPL", kFloat}, {"P_NRO_CONT", kTexto}},
         {{"COD_CARG", kFijo, 6}, {"NOM_CARG", kTexto, 40}}},
    };
    // Each row goes through the same three steps.
    for (const Consulta& c : consultas) {
        asignarLineas(c.ds, c.lineas);
        // Needs the parameters of the statement assigned just before, so these two calls cannot
        // change places.
        tiparParametros(c.ds, c.parametros);
        // An empty list adds nothing, and the dataset then takes its fields from the data it
        // receives, as QryNmParco and QryNmBases do.
        agregarCampos(c.ds, c.campos);
    }
}

// The employee list: its statement comes from the launcher or workbook that uses it.
void TDtmQelvan::disenoListaEmpleados() {
    // The statement that fills this list has to return the five data columns COD_EMPL, NRO_CONT,
    // COD_CCOS, FEC_INGR and FOR_PAGO. The Dtf fields are calculated, and the CTS bands read
    // several of them, among them DtfSueBasi, DtfConFij1 and DtfNomCcos.
    agregarCampos(QryAcumEmpls, kCamposAcumEmpls);
    // With no statement at this point there is nothing to take parameters from, so the two dates
    // are created by hand, type included. A statement that uses them must spell the names this
    // way, without underscores.
    QryAcumEmpls.Params().CreateParam(kFecha, "FECINIC1");
    QryAcumEmpls.Params().CreateParam(kFecha, "FECFINA1");
    // Runs for the rows of whichever statement is in use, so the handler can rely on no more than
    // the data columns of the field list.
    QryAcumEmpls.OnCalcFields = [this](data::TDataSet& ds) { QryAcumEmplsCalcFields(ds); };
    // The action is a reference, so what the module's method chooses goes back to the dataset.
    QryAcumEmpls.OnReconcileError = [this](data::TDataSet& ds, const rtl::Exception& e, data::TUpdateKind k,
                                           data::TReconcileAction& a) {
        QryAcumEmplsReconcileError(ds, e, k, a);
    };
}

// The company row: the provider runs its own statement; only its parameter travels.
void TDtmQelvan::disenoEmpresa() {
    // Created by hand because this dataset holds no SQL text that would declare it. The name has
    // to match the one the provider expects, and it differs from the COD_EMPR used by the other
    // queries.
    QryGnEmpre.Params().CreateParam(kSmall, "PSM_COD_EMPR");
    // The columns the layouts can read through the company link. BMP_REPO is a blob and so carries
    // no length.
    agregarCampos(QryGnEmpre, {{"COD_EMPR", kSmall},
                               {"INI_EMPR", kFijo, 10},
                               {"NOM_EMPR", kFijo, 80},
                               {"BMP_REPO", TFieldType::Blob},
                               {"NIT_EMPR", kFloat},
                               {"PAI_EMPR", kSmall}});
}

// Rebuilds the statement from the two saved filters and the accumulated set of the selection.
// Since the text depends on the selection, a caller must run this after choosing a selection and
// before giving values to the parameters. The design step calls it with a default selection, so
// the dataset has a statement and typed parameters from the start.
void TDtmQelvan::SentenciaQryEmplAcum(const TSeleccionReporte& seleccion) {
    // Rows read with the previous statement are dropped before its text is replaced.
    QryEmplAcum.Close();
    QryEmplAcum.SQL().Clear();
    QryEmplAcum.SetCommandText(qelvan::sentenciaEmplAcum(
        seleccion.guardada.filtroTipos, seleccion.guardada.filtroVacac, seleccion.acumulados));
    QryEmplAcum.Close();
    // The types are set again on each rebuild, because they belong to the parameters of the
    // statement just assigned. The sentence built for any selection must therefore contain all six
    // names.
    tiparParametros(QryEmplAcum, {{"COD_EMPR", kSmall},
                                  {"COD_EMPL", kFloat},
                                  {"NRO_CONT", kTexto},
                                  {"FEC_INIC", kFecha},
                                  {"FEC_FINA", kFecha},
                                  {"TIP_CONC", kTexto}});
}
