#pragma once
// The report data module: every client dataset through which the program reads the payroll
// database, the report links over them and the report layouts, and the public fields through which
// the launchers and the workbooks hand counts, totals and texts to the layouts.
//
// Every dataset except CdsTotales is served by the parameters form's connection DCOMCnction
// (AsignarConexion); none is opened before the form exists.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "data/parametros_reporte.h"
#include "library/report_component.h"
#include "platform/data/client_dataset.h"
#include "platform/report/dataset_link.h"
#include "platform/report/report.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"
#include "platform/runtime/yclient_dataset.h"
#include "platform/runtime/ydcom_connection.h"
#include "platform/vcl/forms.h"

// One bank entity's payment totals.
struct TRcEntidad {
    int16_t CodigoEntidad = 0;
    std::string NombreEntidad;
    int16_t NroEmpleados = 0;
    long double Total = 0;
};

// The per-bank totals, indexed by the entity code 1 to 36000. A code outside that range is refused
// with rtl::ERangeError and a Spanish message; nothing is ever written outside the table.
class TRcEntidades {
public:
    static constexpr int kMinimo = 1;
    static constexpr int kMaximo = 36000;

    TRcEntidades() : items_(kMaximo) {}
    static bool Valido(int codigo) { return codigo >= kMinimo && codigo <= kMaximo; }
    TRcEntidad& operator[](int codigo);
    const TRcEntidad& operator[](int codigo) const;
    // Every element from 1 to `hasta` (cut to the table) back to zero.
    void Reiniciar(int hasta);

private:
    std::vector<TRcEntidad> items_;
};

// A client dataset whose opens the report data module may answer from rows it read for every
// employee of the report in one statement (TDtmQelvan::LeerPorLotes); any other open asks the provider.
class YClientDataSetLote : public YClientDataSet {
public:
    using YClientDataSet::YClientDataSet;
    // Fills the packet of an open in place of the provider and returns true, or returns false.
    std::function<bool(YClientDataSetLote&, data::DataPacket&)> Responder;

protected:
    data::DataPacket fetchPacket() override {
        data::DataPacket packet;
        if (Responder && Responder(*this, packet)) return packet;
        return YClientDataSet::fetchPacket();
    }
};

class TDtmQelvan : public vcl::TDataModule {
    VCL_CLASS(TDtmQelvan, vcl::TDataModule)
    explicit TDtmQelvan(vcl::TComponent* AOwner);
    ~TDtmQelvan() override;

    // ---- datasets, in the order of the module
    YClientDataSet QryNmRpren{"QryNmRpren"};
    YClientDataSet QryEmplLiquP{"QryEmplLiquP"};
    YClientDataSet QryEmplLiquA{"QryEmplLiquA"};
    YClientDataSet QryEmpleado{"QryEmpleado"};
    YClientDataSet QryNombresEmpleados{"QryNombresEmpleados"};
    YClientDataSet QryNmConce{"QryNmConce"};
    YClientDataSet QryNombresConceptos{"QryNombresConceptos"};
    YClientDataSet QryNmBepro{"QryNmBepro"};
    YClientDataSet QryNmNcrcc{"QryNmNcrcc"};
    YClientDataSet QryNmParco{"QryNmParco"};
    YClientDataSet QryNmProto{"QryNmProto"};
    YClientDataSetLote QryEmplAcum{"QryEmplAcum"};
    YClientDataSetLote QryEmplProp{"QryEmplProp"};
    YClientDataSet QryAcumEmpls{"QryAcumEmpls"};
    YClientDataSet QryEntidades{"QryEntidades"};
    YClientDataSet QryGnPapai{"QryGnPapai"};
    YClientDataSetLote QryAboEmpl{"QryAboEmpl"};
    YClientDataSetLote QryNmAcumPren{"QryNmAcumPren"};
    YClientDataSetLote QryNmCuent{"QryNmCuent"};
    YClientDataSetLote QryNmBases{"QryNmBases"};
    YClientDataSet QryNmParen{"QryNmParen"};
    YClientDataSet QryNmPcesa{"QryNmPcesa"};
    YClientDataSetLote QryTemporal{"QryTemporal"};
    YClientDataSet QryNmDiasn{"QryNmDiasn"};
    YClientDataSet QryBaseAporte{"QryBaseAporte"};
    YClientDataSet QryBaseAporte2{"QryBaseAporte2"};
    YClientDataSet QryGnEmpre{"QryGnEmpre"};
    YClientDataSetLote QryBiCargo{"QryBiCargo"};
    // The statements that read the rows of every employee of a report at once, on the provider of
    // the dataset they stand for.
    YClientDataSet QryLote{"QryLote"};

    // The per-employee lookups of the employee list's calculated fields and the per-employee opens
    // of QryEmplAcum, QryEmplProp, QryAboEmpl, QryNmAcumPren, QryNmCuent, QryNmBases and QryBiCargo
    // are answered from rows read for all the employees of the open employee list QryAcumEmpls in
    // one statement, grouped by employee and contract: the same rows, in the same order, as each
    // employee's own statement returns. False asks the server once per employee and lookup.
    bool LeerPorLotes = true;
    data::TClientDataSet CdsTotales{"CdsTotales"};

    // The served datasets, in module order (every one but CdsTotales).
    std::vector<YClientDataSet*> DatasetsRemotos();
    // Points every served dataset at the connection (not owned).
    void AsignarConexion(YDCOMConnection* conexion);

    // ---- report links: the layouts reach the datasets by these user names
    report::DataSetLink frxDBNmRpren{"QryNmRpren", QryNmRpren};
    report::DataSetLink frxDBGnEmpre{"QryGnEmpre", QryGnEmpre};
    report::DataSetLink frxDBEntidades{"QryEntidades", QryEntidades};
    report::DataSetLink frxDBAcumEmpls{"QryAcumEmpls", QryAcumEmpls};
    report::DataSetLink frxDBNmCuent{"QryNmCuent", QryNmCuent};

    // ---- report layouts (components of the module), loaded by name with their links
    TfrxReport* frxRptQelvan = nullptr;
    TfrxReport* frxRptNmAbono = nullptr;
    TfrxReport* frxRptNmConpl = nullptr;
    TfrxReport* frxRptNmRcomp = nullptr;
    TfrxReport* frxRptNmRresu = nullptr;
    TfrxReport* frxRptNmRicts = nullptr;
    TfrxReport* frxRptNmMects = nullptr;

    // ---- public fields
    // What the last open of the main selection saved: the statement and filters that the launchers,
    // the layouts and the workbooks derive theirs from, until the next open.
    TSentenciaGuardada SentenciaGuardada;
    std::string gStQuerySQL;
    std::string gStFiltroSQL;
    int32_t gInCantEmpl1 = 0;
    int32_t gInCantEmpl2 = 0;
    int32_t gInVarEmpl = 0;
    double gDoPorEmpl = 0;
    double gDoTotalCheques = 0;
    double gDoNroEmplCheques = 0;
    TRcEntidades RcEntidad;
    std::string gStDescAbono;
    std::string gStDescConpl;
    std::string gStNitAbono;
    bool lBoTuboIng = false;
    int16_t SmCodConcRc = 0;
    int16_t SmCodPri1Rc = 0;
    int16_t SmCodConcRm = 0;
    int16_t SmCodPri1Rm = 0;
    long double ExTotalRm = 0;
    long double TotalMetaRm = 0;
    long double ExValTotaRc = 0;
    // Payment-summary rows whose bank entity code lay outside the table, left out of the per-bank
    // totals by the last run.
    int32_t gInEntidadesFueraRango = 0;

    // ---- handlers and methods
    // Declares the layouts' script functions to the layouts that call them.
    void DataModuleCreate(vcl::TObject* Sender);
    // The report's selection as the parameters form holds it now, with the saved statement; without a
    // form, the defaults with the saved statement.
    TSeleccionReporte SeleccionActual() const;
    // Rebuilds the statement of QryEmplAcum for the selection's origin and saved filters; leaves it
    // closed for the caller to bind and open.
    void SentenciaQryEmplAcum(const TSeleccionReporte& seleccion);
    void QryAcumEmplsCalcFields(data::TDataSet& DataSet);
    void QryAcumEmplsReconcileError(data::TDataSet& DataSet, const rtl::Exception& E,
                                    data::TUpdateKind UpdateKind, data::TReconcileAction& Action);

    // The first column of the first row of a statement with positional values (null when no row);
    // QryTemporal stays open on that row.
    rtl::Variant Buscar(const std::string& pStSql, const std::vector<rtl::Variant>& pVaValores);
    // The first column of "SELECT column FROM table WHERE key = value AND ..." for the current company.
    rtl::Variant BuscarDato(const std::string& pStCampo, const std::string& pStTabla,
                            const std::vector<std::string>& pArCampos,
                            const std::vector<rtl::Variant>& pVaValores);
    void AddGroupBy(YClientDataSet& pQuery, const std::string& pStGroupBy);
    void AddOrderBy(YClientDataSet& pQuery, const std::string& pStOrderBy);

    // The main selection's events.
    void QryNmRprenBeforeOpen(data::TDataSet& DataSet);
    void QryNmRprenAfterOpen(data::TDataSet& DataSet);
    void QryNmRprenAfterClose(data::TDataSet& DataSet);
    void QryNmRprenCalcFields(data::TDataSet& DataSet);
    // The condition that the comparative counts reuse, from the statement lines of QryNmRpren.
    void GenerarFiltro();
    void ArmarSentenciaBaseAporte(const TSeleccionReporte& seleccion, const std::string& pStSentencia,
                                  const std::string& pStSentenciaFiltrada, const std::string& pStWhere);
    // The captions of the selection's checked payroll types, joined by ", ".
    std::string DescTiposNomina(const TSeleccionReporte& seleccion);
    // The names in `tabla` (payroll groups NM_GPROT, payroll classes NM_TNOMI) of the contracts of the
    // saved selection's rows in interval 1, in name order, joined by ", " (empty when none).
    std::string NombresDeLosContratos(const TSeleccionReporte& seleccion, const std::string& tabla,
                                      const std::string& codigo, const std::string& nombre,
                                      const rtl::Variant& inicio, const rtl::Variant& fin);

    // ---- layouts: value and function handlers (DQelvan_reportes.cpp), band functions (a file per
    // layout: DQelvan_conpl, _rcomp, _rresu, _cts)
    // Hooks every layout's handlers and sends the engine's files to the host.
    void AsignarManejadoresReportes();
    // The variables every value handler answers; true when `VarName` is one of them.
    bool ValoresComunes(const std::string& VarName, rtl::Variant& Value);
    void frxRptQelvanGetValue(const std::string& VarName, rtl::Variant& Value);
    void frxRptNmAbonoGetValue(const std::string& VarName, rtl::Variant& Value);
    void frxRptNmConplGetValue(const std::string& VarName, rtl::Variant& Value);
    void frxRptNmRcompGetValue(const std::string& VarName, rtl::Variant& Value);
    void frxRptNmRresuGetValue(const std::string& VarName, rtl::Variant& Value);
    void frxRptNmRictsGetValue(const std::string& VarName, rtl::Variant& Value);
    void frxRptNmMectsGetValue(const std::string& VarName, rtl::Variant& Value);
    void frxRptNmConplUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>& Params,
                                   rtl::Variant& Result);
    void frxRptNmRcompUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>& Params,
                                   rtl::Variant& Result);
    void frxRptNmRresuUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>& Params,
                                   rtl::Variant& Result);
    void frxRptNmRictsUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>& Params,
                                   rtl::Variant& Result);
    void frxRptNmMectsUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>& Params,
                                   rtl::Variant& Result);

    // Control Planilla
    bool BeforePrintfrxRptNmConpl();
    bool BeforePrintGrppHeadNmConpl();
    bool BeforeSumaryNmConpl();
    bool IniciarLabels();
    bool ImprimirLabels();
    // Country-6 comparative
    bool BeforeSumaryNmRcomp();
    // Resumen
    bool BeforePrintfrxRptNmRresu();
    bool BeforeMasterData1RptNmRresu();
    bool GrpBeforeRptNmRresuPrint();
    bool BeforeSumaryRresu();
    // CTS detailed and by goals
    bool BeforePageHeaderRptNmRicts();
    bool BeforeMasterData1RptNmRicts();
    bool BeforePageHeaderRptNmMects();
    bool BeforeMasterData1RptNmMects();
    bool BeforerGrpFooterRptNmMects();
    bool BeforeSumaryRptNmMects();

    // Payroll computations over one contract and a date range, for the current company
    // (DQelvan_calculos.cpp).
    std::string DiaTomaContrato(long double ExCodEmpl, const std::string& StNroCont);
    long double DiasNoTrabajados(long double ExCodEmpl, const std::string& StNroCont, rtl::TDateTime DtFecIni,
                                 rtl::TDateTime DtFecFin);
    long double ValConcepto(int InCodConc, long double ExCodEmpl, const std::string& StNroCont,
                            rtl::TDateTime DtFecInic, rtl::TDateTime DtFecFina);
    long double NmCalBaseEspecial(int InCodProt, long double ExCodEmpl, const std::string& StNroCont,
                                  rtl::TDateTime DtFecIni, rtl::TDateTime DtFecFin);

private:
    // Names the main selection's calculated fields looked up during the current open, by company,
    // employee and contract, and by company, payroll-type class and concept: the rows of one open
    // ask the server once per key.
    // A key whose lookup found no row is remembered as nullopt.
    std::map<std::tuple<int, double, std::string>, std::optional<std::string>> nombresEmpleado_;
    std::map<std::tuple<int, bool, int>, std::optional<std::string>> nombresConcepto_;
    // The company whose employee names were read in one statement during the current open, or -1.
    int empresaNombresLeidos_ = -1;
    void leerNombresEmpleados(int empresa);
    // The same for the concept names.
    int empresaConceptosLeidos_ = -1;
    void leerNombresConceptos(int empresa);
    // The fields the calculated-fields pass reads and writes, found once per open.
    struct CamposNmRpren {
        data::TField *codEmpl, *nroCont, *codConc, *tipNomi, *nombreEmpleado, *nombreConcepto;
    };
    std::optional<CamposNmRpren> camposNmRpren_;

    // ---- reading by batches (LeerPorLotes)
    // A per-employee statement that can be read for every employee at once: the parameters that
    // carry the employee (first) and the contract, with the columns they are compared with, and
    // whether it gives one row whatever the rows it sums (an aggregate without GROUP BY).
    // A key without a parameter is a column compared with a literal (a number, a quoted text).
    // `comienzo`, when given, is how the statement begins (a dataset that runs other statements too).
    // A `filtro` is a date condition of the statement ("COLUMNA <= :PARAMETRO" or ">="), left out of
    // the batch and applied to each employee's rows, whose field of that column it compares with the
    // employee's own value: the employees then share one batch whatever their dates.
    struct FiltroLote {
        std::string parametro, columna, operador, campo;
    };
    struct DefinicionLote {
        std::vector<std::pair<std::string, std::string>> claves;
        bool unaFila = false;
        std::string comienzo;
        std::vector<FiltroLote> filtros = {};
    };
    // The rows of one batch, grouped by the employee's keys (their row numbers, in the order read).
    struct Lote {
        data::DataPacket filas;
        size_t claves = 0;
        bool unaFila = false;
        std::map<std::string, std::vector<size_t>> grupos;
    };
    // The employees of the open employee list: the texts of their codes, and the open they belong to.
    uint64_t aperturaEmpleados_ = 0;
    uint64_t aperturaLista_ = ~0ULL;
    std::vector<std::string> empleadosLote_;
    std::set<std::string> conjuntoEmpleados_;
    std::map<std::string, Lote> lotes_; // by dataset, statement and the values of the other parameters
    bool empleadosDelListado();
    // Reads the statement for every employee of the list (in parts of a bounded number of
    // employees) with the key columns first; false when the statement does not take the keys.
    bool leerLote(const YClientDataSet& origen, const std::string& plantilla, const data::TParams& params,
                  const DefinicionLote& def, Lote& lote);
    bool responderLote(YClientDataSetLote& ds, const DefinicionLote& def, data::DataPacket& out);
    // The calculated fields' lookups, read for every employee at once.
    struct CalculadosLote;
    std::shared_ptr<CalculadosLote> calculados_;
    bool calcularPorLote(data::TDataSet& DataSet);
    void disenoLotes();

    // ---- design (DQelvan_diseno.cpp): the layouts with their links, and the datasets in steps
    void disenoReportes();
    void disenoDatasets();
    void disenoProveedores();
    void disenoSeleccion();
    void disenoConsultas();
    void disenoListaEmpleados();
    void disenoEmpresa();
};

extern TDtmQelvan* DtmQelvan;
