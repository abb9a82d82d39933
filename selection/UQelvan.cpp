/*
 * Builds the form where the user picks origin, dates, payroll types and report kind, and turns
 * those choices into a selection that the data module and the report launchers can read. The
 * constructor creates the controls, FormCreate binds them to DtmQelvan and fills the dates, and a
 * company change loads the values that depend on the company. A change of kind or origin rebuilds
 * the statement of QryNmRpren, whose date parameters are taken from the edits. SeleccionReporte
 * then gathers the controls, the company values and the saved statement into one structure. The
 * handlers share pais_ and tipoReporte_, so a company change has to come before anything that
 * depends on the country.
 */
#include <cmath>
#include <tuple>

#include "data/DQelvan.h"
#include "data/reescritura.h"
#include "library/UGnLibre.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "selection/UQelvan.h"
#include "shell/crear_componente.h"

TFrmQelvan* FrmQelvan = nullptr;

namespace {

// An empty caption leaves the control with whatever shell::crear gave it. The owner passed here is
// the form, which under the VCL ownership rule frees its components, so the destructor deletes
// none of them.
template <class T>
T* crear(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
         const std::string& caption = {}) {
    T* c = shell::crear<T>(owner, parent, name);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

} // namespace

TFrmQelvan::TFrmQelvan(vcl::TComponent* AOwner) : TfrmFormaReporte(AOwner) {
    // The data module's events reach the form already while the form is shown during its creation.
    FrmQelvan = this;
    // Registers this form as the source of the report parameters. The registration is a plain
    // pointer, so the destructor has to withdraw it.
    AsignarParametrosReporte(this);
    SetName("FrmQelvan");
    SetCaption(
        "GESTION Y ADMON. DE REC. HUMANOS - Nómina - Reporte Prenóm. o Acum. Inter-Fechas por Concepto");
    NotasTolvex->TituloForma = "Reporte de Prenómina o Acum. Interfechas por Concepto";
    NotasTolvex->Forma = "FrmQelvan";
    crearControles();
    asignarComandos();
    // The form is designed visible: it is shown, and its start-up runs, while it is being created.
    VisibleOnCreate = true;
}

TFrmQelvan::~TFrmQelvan() {
    // Both pointers are cleared only while they still name this instance. If a second form has
    // been created meanwhile, its registration survives the destruction of the first.
    if (FrmQelvan == this) FrmQelvan = nullptr;
    if (ParametrosReporte() == this) AsignarParametrosReporte(nullptr);
}

// Returns a copy of the state at this moment, so a launcher that holds it is not affected by later
// clicks. The dates travel as the raw text of the edits, because RevisarDatos is what checks them.
// The code list and the name list have different orders: with "Definitiva" and "Cesantias"
// checked, the codes are 'D', 'C' but the names are "Cesantias", "Definitiva". They must not be
// paired by position.
TSeleccionReporte TFrmQelvan::SeleccionReporte() {
    TSeleccionReporte s;
    s.tipoReporte = tipoReporte_;
    s.pais = pais_;
    s.acumulados = CmbBoxTabla->ItemIndex() == 1;
    s.fechaInicio1 = EdtFecIni1->Text();
    s.fechaFin1 = EdtFecFin1->Text();
    s.fechaInicio2 = EdtFecIni2->Text();
    s.fechaFin2 = EdtFecFin2->Text();
    s.titulo = EdtTitulo->Text();
    s.usuario = gStUsuario;
    s.mascaraIdent = mascaraIdent_;
    s.codigosTipos = TiposDeNominaSeleccionados();
    s.nombresTipos = NombresTiposNomina();
    s.cesantias = chkCesantias->Checked();
    s.prima = chkPrima->Checked();
    s.vacacionesTiempo = chkTiempo->Checked();
    s.vacacionesDinero = chkDinero->Checked();
    // This flag does not follow the radio group by itself. It changes through
    // AsignarLlevarCantidad, while EleccionLlevarCantidad gives the group's current choice.
    s.llevarCantidad = gBoLlevarCant;
    s.codSueldo = codSueldo_;
    s.maxEntidad = maxEntidad_;
    // Without a data module the saved statement keeps its default value and the rest of the
    // selection is still filled.
    if (DtmQelvan != nullptr) s.guardada = DtmQelvan->SentenciaGuardada;
    return s;
}

// Gives the raw index: 0 for "Si", 1 for "No" and, as in any VCL radio group, -1 while nothing is
// chosen. A caller must treat -1 apart from "No".
int TFrmQelvan::EleccionLlevarCantidad() const {
    return grpRgrLlevarCant->ItemIndex();
}

// In the order of the description of the payroll types: N, E, A, C, P, X, V, D.
std::vector<std::string> TFrmQelvan::NombresTiposNomina() const {
    std::vector<std::string> nombres;
    for (const vcl::TCheckBox* chk : {chkNormal, chkExtranomina, chkAdicional, chkCesantias, chkPrima,
                                      chkPrimaExtra, chkVacaciones, chkDefinitiva})
        if (chk->Checked()) nombres.push_back(chk->Caption());
    // The captions are read from the boxes, so they follow the renaming that cmbEmpresaChange does
    // for country 6, for example "Gratificación" instead of "Prima".
    return nombres;
}

void TFrmQelvan::MostrarCantidadRegistros(const std::string& texto) {
    LblCantidadRegistros->SetCaption(texto);
}

void TFrmQelvan::crearControles() {
    Panel1 = crear<vcl::TPanel>(this, this, "Panel1");

    Label2 = crear<vcl::TLabel>(this, Panel1, "Label2", "Origen Datos");
    CmbBoxTabla = crear<vcl::TComboBox>(this, Panel1, "CmbBoxTabla");
    CmbBoxTabla->Style = vcl::TComboBoxStyle::csDropDownList;
    // The position of these two items carries meaning: index 1 is what SeleccionReporte and
    // ArmarSentenciaSeleccion test to choose the accumulated data. A new item must go after them.
    CmbBoxTabla->Items().Add("Prenómina");
    CmbBoxTabla->Items().Add("Acumulados");
    CmbBoxTabla->SetItemIndex(0);
    CmbBoxTabla->OnChange = [this](vcl::TObject* s) { CmbBoxTablaChange(s); };

    // Creates one interval group and hands its controls back through the reference parameters,
    // which are the form's own fields. Name and field arguments run in the same order, initial
    // before final, so swapping two of them would attach a calendar to the wrong edit without any
    // compile error.
    auto intervalo = [this](const char* grupo, const std::string& caption, const char* lblIni,
                            const char* lblFin, const char* edtIni, const char* edtFin, const char* jxIni,
                            const char* jxFin, vcl::TGroupBox*& g, vcl::TLabel*& li, vcl::TLabel*& lf,
                            vcl::TEdit*& ei, vcl::TEdit*& ef, TJxFecha*& ji, TJxFecha*& jf) {
        g = crear<vcl::TGroupBox>(this, Panel1, grupo, caption);
        li = crear<vcl::TLabel>(this, g, lblIni, "Inicial");
        lf = crear<vcl::TLabel>(this, g, lblFin, "Final");
        ei = crear<vcl::TEdit>(this, g, edtIni);
        ef = crear<vcl::TEdit>(this, g, edtFin);
        ji = crear<TJxFecha>(this, g, jxIni);
        jf = crear<TJxFecha>(this, g, jxFin);
        li->FocusControl = ei;
        lf->FocusControl = ef;
        for (TJxFecha* j : {ji, jf}) {
            j->Hint = "Fecha";
            j->ShowHint = true;
        }
        // Each calendar opens on the date in its edit.
        ji->EditFecha = ei;
        jf->EditFecha = ef;
    };
    intervalo("GrpBoxPrimerIntervalo", " Primer Intervalo", "LblFecIni1", "LblFecFin1", "EdtFecIni1",
              "EdtFecFin1", "JxFecIni1", "JxFecFin1", GrpBoxPrimerIntervalo, LblFecIni1, LblFecFin1,
              EdtFecIni1, EdtFecFin1, JxFecIni1, JxFecFin1);
    intervalo("GrpBoxSegundoIntervalo", " Segundo Intervalo ", "LblFecIni2", "LblFecFin2", "EdtFecIni2",
              "EdtFecFin2", "JxFecIni2", "JxFecFin2", GrpBoxSegundoIntervalo, LblFecIni2, LblFecFin2,
              EdtFecIni2, EdtFecFin2, JxFecIni2, JxFecFin2);
    // These bindings need the fields that the two calls above have just filled.
    JxFecIni1->OnClick = [this](vcl::TObject* s) { JxFecIni1Click(s); };
    JxFecFin1->OnClick = [this](vcl::TObject* s) { JxFecFin1Click(s); };
    JxFecIni2->OnClick = [this](vcl::TObject* s) { JxFecIni2Click(s); };
    JxFecFin2->OnClick = [this](vcl::TObject* s) { JxFecFin2Click(s); };
    EdtFecIni1->OnDblClick = [this](vcl::TObject* s) { EdtFecIni1DblClick(s); };
    EdtFecFin1->OnDblClick = [this](vcl::TObject* s) { EdtFecFin1DblClick(s); };
    EdtFecIni2->OnDblClick = [this](vcl::TObject* s) { EdtFecIni2DblClick(s); };
    EdtFecFin2->OnDblClick = [this](vcl::TObject* s) { EdtFecFin2DblClick(s); };
    // The second interval starts in the active colour because the starting kind is the
    // comparative, the one kind that uses it. GroupBox1Click applies the same rule afterwards.
    EdtFecIni2->SetColor(kColorIntervaloActivo);
    EdtFecFin2->SetColor(kColorIntervaloActivo);

    grpTiposNomina = crear<vcl::TGroupBox>(this, Panel1, "grpTiposNomina", "Tipos de Nómina");
    chkNormal = crear<vcl::TCheckBox>(this, grpTiposNomina, "chkNormal", "Normal");
    chkExtranomina = crear<vcl::TCheckBox>(this, grpTiposNomina, "chkExtranomina", "Extranómina");
    chkAdicional = crear<vcl::TCheckBox>(this, grpTiposNomina, "chkAdicional", "Adicional");
    chkDefinitiva = crear<vcl::TCheckBox>(this, grpTiposNomina, "chkDefinitiva", "Definitiva");
    chkCesantias = crear<vcl::TCheckBox>(this, grpTiposNomina, "chkCesantias", "Cesantias");
    chkVacaciones = crear<vcl::TCheckBox>(this, grpTiposNomina, "chkVacaciones", "Vacaciones");
    chkPrima = crear<vcl::TCheckBox>(this, grpTiposNomina, "chkPrima", "Prima");
    chkPrimaExtra = crear<vcl::TCheckBox>(this, grpTiposNomina, "chkPrimaExtra", "Prima Extralegal");
    // Payroll types do not apply to the comparative, so they start disabled until GroupBox1Click
    // sees a kind that accepts them.
    for (vcl::TCheckBox* chk : CajasTiposNomina())
        chk->SetEnabled(false);
    chkVacaciones->OnClick = [this](vcl::TObject* s) { chkVacacionesClick(s); };

    GroupBox1 = crear<vcl::TGroupBox>(this, Panel1, "GroupBox1", "Reporte Planilla");
    rbComparativo = crear<vcl::TRadioButton>(this, GroupBox1, "rbComparativo", "Comparativo");
    rbResAbonos = crear<vcl::TRadioButton>(this, GroupBox1, "rbResAbonos", "Resumen Abonos");
    rbControlPlanilla = crear<vcl::TRadioButton>(this, GroupBox1, "rbControlPlanilla", "Control Planilla");
    rbEmpleado = crear<vcl::TRadioButton>(this, GroupBox1, "rbEmpleado", "Empleado");
    rbResumen = crear<vcl::TRadioButton>(this, GroupBox1, "rbResumen", "Resumen");
    rbCTS = crear<vcl::TRadioButton>(this, GroupBox1, "rbCTS", "CTS");
    rbVacaciones = crear<vcl::TRadioButton>(this, GroupBox1, "rbVacaciones", "Vacaciones");
    // Checked as designed, before any click handler is bound.
    rbComparativo->SetChecked(true);
    GroupBox1->OnClick = [this](vcl::TObject* s) { GroupBox1Click(s); };
    // The group and its buttons share one handler, which ignores the sender and looks for the
    // checked button itself.
    for (vcl::TRadioButton* rb : BotonesTipoReporte())
        rb->OnClick = [this](vcl::TObject* s) { GroupBox1Click(s); };

    grpTipoVacac = crear<vcl::TGroupBox>(this, Panel1, "grpTipoVacac", "Tip. Vacac.");
    chkTiempo = crear<vcl::TCheckBox>(this, grpTipoVacac, "chkTiempo", "Tiempo");
    chkDinero = crear<vcl::TCheckBox>(this, grpTipoVacac, "chkDinero", "Dinero");
    chkTiempo->SetEnabled(false);
    chkDinero->SetEnabled(false);

    grpRgrLlevarCant =
        crear<vcl::TRadioGroup>(this, Panel1, "grpRgrLlevarCant", "  Llevar cantidad al reporte");
    grpRgrLlevarCant->Columns = 2;
    grpRgrLlevarCant->Items().Add("Si");
    grpRgrLlevarCant->Items().Add("No");
    // Only the employee kind enables this group, in GroupBox1Click.
    grpRgrLlevarCant->SetEnabled(false);

    LblCantidadRegistros = crear<vcl::TLabel>(this, this, "LblCantidadRegistros");
    BtnExcel = crear<vcl::TSpeedButton>(this, this, "BtnExcel", "&Excel");
    BtnExcel->Hint = "Exportación a Excel";
    BtnExcel->ShowHint = true;
    BtnExcel->OnClick = [this](vcl::TObject* s) { BtnExcelClick(s); };

    DBQbe1->Tag = 1;
    // Fields kept out of the selection control for every company. cmbEmpresaChange adds two more
    // for country 6.
    for (const char* campo :
         {"cod_cenp", "fec_acum", "TIP_CONC", "SEC_CONC", "AFE_DIAN", "NOM_EMPL", "APE_EMPL", "NOM_CONC"})
        DBQbe1->ExcluirCampos().Add(campo);
    DBQbe1->OnSetupParametros = [this](vcl::TObject* s) { DBQbe1SetupParametros(s); };

    DBGFrm->Columns().Clear();
    // The list order is the column order in the grid. DtfNmbEmple and DtfNmbConcepto are present
    // as columns but stay hidden.
    for (const char* campo :
         {"cod_empl", "NOM_EMPL", "APE_EMPL", "DtfNmbEmple", "nro_cont",       "cod_carg", "tip_sala",
          "cod_tnom", "cod_cenp", "cod_conc", "NOM_CONC",    "DtfNmbConcepto", "cod_ccos", "tip_nomi",
          "rmt_nive", "can_acum", "val_acum", "fec_acum",    "cod_gpro",       "cod_arbo", "ide_arbo",
          "cod_niv1", "cod_niv2", "cod_niv3", "cod_niv4",    "cod_niv5",       "cod_niv6", "cod_niv7"}) {
        vcl::TColumn& col = DBGFrm->Columns().Add();
        col.FieldName = campo;
        col.Visible = std::string(campo) != "DtfNmbEmple" && std::string(campo) != "DtfNmbConcepto";
    }

    // Positions and sizes as designed: the choices in Panel1 between the title row and the grid, which
    // this form moves down under them.
    Panel1->SetBounds(8, 50, 726, 212);
    Label2->SetBounds(8, 8, 120, 16);
    CmbBoxTabla->SetBounds(8, 26, 130, 22);
    // Both groups share the same inner layout and differ only in the left edge. The first spans
    // 146 to 328 and the second 336 to 518, which leaves 8 pixels before the report kinds at 526.
    for (auto [g, li, lf, ei, ef, ji, jf, left] :
         {std::tuple{GrpBoxPrimerIntervalo, LblFecIni1, LblFecFin1, EdtFecIni1, EdtFecFin1, JxFecIni1,
                     JxFecFin1, 146},
          std::tuple{GrpBoxSegundoIntervalo, LblFecIni2, LblFecFin2, EdtFecIni2, EdtFecFin2, JxFecIni2,
                     JxFecFin2, 336}}) {
        g->SetBounds(left, 4, 182, 84);
        li->SetBounds(8, 24, 42, 16);
        lf->SetBounds(8, 56, 42, 16);
        ei->SetBounds(52, 20, 90, 22);
        ef->SetBounds(52, 52, 90, 22);
        ji->SetBounds(146, 17, 28, 28);
        jf->SetBounds(146, 49, 28, 28);
    }
    GroupBox1->SetBounds(526, 4, 194, 204);
    // Seven buttons at steps of 23 put the last one at 20 + 6 * 23 = 158. It ends at 178, inside
    // the group's height of 204, and one more button would end at 201.
    int top = 20;
    for (vcl::TRadioButton* rb : BotonesTipoReporte()) {
        rb->SetBounds(10, top, 176, 20);
        top += 23;
    }
    grpTiposNomina->SetBounds(8, 92, 510, 68);
    const std::vector<vcl::TCheckBox*> cajas{chkNormal,    chkExtranomina, chkAdicional, chkDefinitiva,
                                             chkCesantias, chkVacaciones,  chkPrima,     chkPrimaExtra};
    // Four boxes per row, filled from left to right. Index 5, "Vacaciones", has column 5 % 4 = 1
    // and row 5 / 4 = 1, so it lands at left 132 and top 44.
    for (size_t i = 0; i < cajas.size(); ++i)
        cajas[i]->SetBounds(8 + static_cast<int>(i % 4) * 124, 20 + static_cast<int>(i / 4) * 24, 120, 20);
    grpTipoVacac->SetBounds(8, 162, 170, 46);
    chkTiempo->SetBounds(8, 20, 70, 20);
    chkDinero->SetBounds(82, 20, 70, 20);
    grpRgrLlevarCant->SetBounds(186, 162, 332, 46);
    LblCantidadRegistros->SetBounds(8, 266, 300, 16);
    DBGFrm->SetBounds(8, 284, 790, 142);
    BtnExcel->SetBounds(716, 434, 82, 28);
    // "Excel" keeps to the bottom right corner, beside the command panel.
    BtnExcel->Anchors = vcl::akRight | vcl::akBottom;

    // Tab goes as the eye reads: the subtitle and the company, the choices (origin, the intervals,
    // the payroll types with their options, then the report kinds at the right), the grid, the buttons.
    Panel1->SetTabOrder(cmbEmpresa->TabOrder() + 1);
    // This group was created before the vacation and quantity groups. Taking the tab position of
    // the quantity group, the last one, moves it behind both.
    GroupBox1->SetTabOrder(grpRgrLlevarCant->TabOrder());
}

// The order is a contract with TiposDeNominaSeleccionados, which pairs position k here with
// position k of its code table. Reordering one list without the other would select the wrong
// payroll types.
std::vector<vcl::TCheckBox*> TFrmQelvan::CajasTiposNomina() const {
    return {chkNormal,    chkExtranomina, chkAdicional, chkDefinitiva,
            chkCesantias, chkVacaciones,  chkPrima,     chkPrimaExtra};
}

// The position of a button is its report kind: GroupBox1Click casts the index straight to
// TTipoReporte. The list must therefore follow the order of that enumeration.
std::vector<vcl::TRadioButton*> TFrmQelvan::BotonesTipoReporte() const {
    return {rbComparativo, rbResAbonos, rbControlPlanilla, rbEmpleado, rbResumen, rbCTS, rbVacaciones};
}

// ---- show

void TFrmQelvan::FormCreate(vcl::TObject* Sender) {
    // The form can be created without the data module. In that case the grid and the selection
    // control get no dataset here, and the rest of the start-up still runs.
    if (DtmQelvan != nullptr) {
        DtsFrm->SetDataSet(&DtmQelvan->QryNmRpren);
        DBQbe1->SetDataset(&DtmQelvan->QryNmRpren);
        DtmQelvan->AsignarConexion(DCOMCnction.get());
    }
    // Set before the base start-up runs and before the copy into DtmGnLibre below, so both find
    // this program's name.
    gStPrograma = "VQelvan";
    CmbBoxTabla->SetItemIndex(0);

    TfrmFormaReporte::FormCreate(Sender);

    // Floor removes the time of day, so the date arithmetic works on whole days. Opened on
    // 15/03/2024, the form proposes 01/03 to 31/03 for the first interval and 01/02 to 29/02 for
    // the second.
    const rtl::TDateTime hoy = std::floor(rtl::Now());
    const rtl::TDateTime mesAnterior = DtmGnLibre->SumaAFecha(-1, 'm', hoy, false);
    EdtFecIni1->SetText(rtl::DateToStr(DtmGnLibre->PrimerDiaDelMes(hoy)));
    EdtFecFin1->SetText(rtl::DateToStr(DtmGnLibre->UltimoDiaDelMes(hoy)));
    EdtFecIni2->SetText(rtl::DateToStr(DtmGnLibre->PrimerDiaDelMes(mesAnterior)));
    EdtFecFin2->SetText(rtl::DateToStr(DtmGnLibre->UltimoDiaDelMes(mesAnterior)));

    tipoReporte_ = trComparativo;

    DtmGnLibre->gStCodUsua = gStUsuario;
    DtmGnLibre->gStCodProg = gStPrograma;
    DtmGnLibre->gStTituloRpt = "Reporte de Errores";
    DtmGnLibre->gStRptDefinicion.clear();

    if (DtmQelvan != nullptr) CvAsignarRptPreview({DtmQelvan});
}

// ---- company change

int TFrmQelvan::PaisEmpresa() {
    // QryTemporal is a shared scratch dataset that BuscarDato also fills, so the value has to be
    // taken before the next lookup. The integer result, not the dataset, is what callers may keep.
    YClientDataSet& q = DtmQelvan->QryTemporal;
    q.Close();
    q.SetCommandText("SELECT * FROM GN_EMPRE WHERE COD_EMPR = " + std::to_string(vcl::Application().Tag));
    q.Open();
    if (q.IsEmpty()) return 0;
    const data::TField* pais = q.FindField("PAI_EMPR");
    return pais == nullptr ? 0 : pais->AsInteger();
}

void TFrmQelvan::cmbEmpresaChange(vcl::TObject* Sender) {
    TfrmFormaReporte::cmbEmpresaChange(Sender);
    // Read after the base handler, so this is the company number as that handler leaves it. From
    // here on the method uses DtmQelvan without a null test and needs the data module to exist.
    const int empresa = vcl::Application().Tag;
    TDtmQelvan& dm = *DtmQelvan;

    dm.QryGnEmpre.Close();
    dm.QryGnEmpre.ParamByName("PSM_COD_EMPR").SetAsSmallInt(empresa);
    dm.QryGnEmpre.Open();

    pais_ = static_cast<int16_t>(PaisEmpresa());
    const bool pais6 = pais_ == 6;
    if (pais6) {
        DBQbe1->ExcluirCampos().Add("tip_nomi");
        DBQbe1->ExcluirCampos().Add("can_acum");
    }
    // These three kinds are offered for country 6 only. Hiding the buttons does not change
    // tipoReporte_, and lanzarReporteElegido tests the country again before it starts the
    // "Resumen" and "CTS" reports.
    for (vcl::TRadioButton* rb : {rbResumen, rbCTS, rbVacaciones})
        rb->SetVisible(pais6);
    chkPrima->SetCaption(pais6 ? "Gratificación" : "Prima");
    chkPrimaExtra->SetCaption(pais6 ? "Grati. Extralegal" : "Prima Extralegal");

    const std::vector<rtl::Variant> clave = {rtl::Variant(empresa)};
    // All of these are queried again with the company as their single key value. It has to happen
    // before the lines below, which read the salary concept from QryNmParen and the number of
    // digits from QryGnPapai.
    for (YClientDataSet* ds : {&dm.QryNmNcrcc, &dm.QryNmParco, &dm.QryNmProto, &dm.QryEntidades,
                               &dm.QryGnPapai, &dm.QryNmParen, &dm.QryNmPcesa})
        DtmGnLibre->ReConsultar(*ds, clave);

    // Reset first, so a company without a parameter row or with a null concept gets 0 and not the
    // concept of the previous company.
    codSueldo_ = 0;
    if (!dm.QryNmParen.IsEmpty()) {
        const data::TField* sueldo = dm.QryNmParen.FindField("COD_SUEL");
        if (sueldo != nullptr && !sueldo->IsNull()) codSueldo_ = static_cast<int16_t>(sueldo->AsInteger());
    }

    int digitos = 0;
    if (!dm.QryGnPapai.IsEmpty())
        if (const data::TField* f = dm.QryGnPapai.FindField("IDE_NDIG")) digitos = f->AsInteger();
    // With 8 digits the mask is "00000000", and as a display format it shows the code 1234 as
    // 00001234. Without a row the length passed is 0.
    mascaraIdent_ = DtmGnLibre->CorregirLongitud(static_cast<int16_t>(digitos), "", 'D', '0', 'D');

    dm.QryNmRpren.FieldByName("cod_empl").DisplayFormat = mascaraIdent_;
    dm.QryAcumEmpls.FieldByName("COD_EMPL").DisplayFormat = mascaraIdent_;

    // The result arrives in QryTemporal and replaces the country row read by PaisEmpresa, which
    // pais_ already holds by now.
    dm.BuscarDato("max(cod_enti) cod_enti", "nm_entid", {}, {});
    if (!dm.QryTemporal.IsEmpty())
        maxEntidad_ = static_cast<int16_t>(dm.QryTemporal.FieldByName("cod_enti").AsInteger());
}

// ---- report kind, origin, vacation box

void TFrmQelvan::GroupBox1Click(vcl::TObject* /*Sender*/) {
    // The kind is settled first because everything after it, including the statement built at the
    // end, depends on it. If no button is checked, the previous kind stays.
    const std::vector<vcl::TRadioButton*> botones = BotonesTipoReporte();
    for (size_t k = 0; k < botones.size(); ++k)
        if (botones[k]->Checked()) tipoReporte_ = static_cast<TTipoReporte>(k);
    const int tipo = tipoReporte_;

    const bool segundo = tipo == trComparativo;
    for (vcl::TEdit* e : {EdtFecIni2, EdtFecFin2}) {
        e->SetColor(segundo ? kColorIntervaloActivo : kColorIntervaloInactivo);
        e->SetEnabled(segundo);
    }
    JxFecIni2->SetEnabled(segundo);
    JxFecFin2->SetEnabled(segundo);

    // A range test on the kind: "Resumen Abonos", "Control Planilla", "Empleado" and "Resumen"
    // accept payroll types. It relies on these four being consecutive.
    const bool tipos = tipo >= trResAbonos && tipo <= trResumen;
    for (vcl::TCheckBox* chk : CajasTiposNomina())
        chk->SetEnabled(tipos);
    grpRgrLlevarCant->SetEnabled(tipo == trEmpleado);
    // SeleccionReporte looks at the checked state and not at the enabled one, so a disabled box
    // left checked would still filter the report.
    if (!tipos)
        for (vcl::TCheckBox* chk : CajasTiposNomina())
            chk->SetChecked(false);

    // "Empleado" loses both buttons, as lanzarReporteElegido has no branch for it. "Control
    // Planilla" and "CTS" keep only the preview.
    BitBtnImprimir->SetVisible(tipo != trControlPlanilla && tipo != trEmpleado && tipo != trCTS);
    BitBtnPrelimin->SetEnabled(tipo != trEmpleado);

    ArmarSentenciaSeleccion();
}

void TFrmQelvan::CmbBoxTablaChange(vcl::TObject* /*Sender*/) {
    ArmarSentenciaSeleccion();
}

void TFrmQelvan::chkVacacionesClick(vcl::TObject* /*Sender*/) {
    // Both options are cleared whichever way the box changes, so checking "Vacaciones" again
    // starts with neither "Tiempo" nor "Dinero" chosen.
    const bool vacaciones = chkVacaciones->Checked();
    for (vcl::TCheckBox* chk : {chkTiempo, chkDinero}) {
        chk->SetEnabled(vacaciones);
        chk->SetChecked(false);
    }
}

// ---- date pickers

void TFrmQelvan::copiarFecha(TJxFecha* picker, vcl::TEdit* edit) {
    // A calendar without a chosen date reports kFechaDesconocida, and the edit then keeps its
    // text. The calendar clicks and the double clicks on the edits both end here, so a double
    // click puts back the calendar's date over whatever was typed.
    if (picker->Fecha() != runtime::kFechaDesconocida) edit->SetText(picker->Fecha());
}

void TFrmQelvan::JxFecIni1Click(vcl::TObject*) {
    copiarFecha(JxFecIni1, EdtFecIni1);
}
void TFrmQelvan::JxFecFin1Click(vcl::TObject*) {
    copiarFecha(JxFecFin1, EdtFecFin1);
}
void TFrmQelvan::JxFecIni2Click(vcl::TObject*) {
    copiarFecha(JxFecIni2, EdtFecIni2);
}
void TFrmQelvan::JxFecFin2Click(vcl::TObject*) {
    copiarFecha(JxFecFin2, EdtFecFin2);
}
void TFrmQelvan::EdtFecIni1DblClick(vcl::TObject*) {
    copiarFecha(JxFecIni1, EdtFecIni1);
}
void TFrmQelvan::EdtFecFin1DblClick(vcl::TObject*) {
    copiarFecha(JxFecFin1, EdtFecFin1);
}
void TFrmQelvan::EdtFecIni2DblClick(vcl::TObject*) {
    copiarFecha(JxFecIni2, EdtFecIni2);
}
void TFrmQelvan::EdtFecFin2DblClick(vcl::TObject*) {
    copiarFecha(JxFecFin2, EdtFecFin2);
}

// ---- selection parameters

void TFrmQelvan::DBQbe1SetupParametros(vcl::TObject* /*Sender*/) {
    YClientDataSet& q = DtmQelvan->QryNmRpren;
    // The first interval applies to every kind. The second pair is added for the comparative
    // alone, the same kind for which GroupBox1Click enables those edits.
    std::vector<std::pair<const char*, vcl::TEdit*>> pares = {{"FecInic1", EdtFecIni1},
                                                              {"FecFina1", EdtFecFin1}};
    if (tipoReporte_ == trComparativo) {
        pares.emplace_back("FecInic2", EdtFecIni2);
        pares.emplace_back("FecFina2", EdtFecFin2);
    }
    for (const auto& [nombre, edit] : pares) {
        data::TParamGroup p = q.ParamByName(nombre);
        // The type is set even when the edit is empty, which leaves a typed parameter without a
        // new value. StrToDate raises on text that is not a date, with its own message and not the
        // one from RevisarDatos.
        p.SetDataType(data::TFieldType::DateTime);
        if (!edit->Text().empty()) p.SetAsDateTime(rtl::StrToDate(edit->Text()));
    }
}

// Builds a comma-separated list of quoted codes: with "Normal" and "Vacaciones" checked it returns
// 'N', 'V'. With nothing checked it returns an empty string, which the reader of the list must
// handle as its own case.
std::string TFrmQelvan::TiposDeNominaSeleccionados() {
    static const char* const codigos[] = {"N", "E", "A", "D", "C", "V", "P", "X"};
    std::string texto;
    auto AgregarTipoNomina = [&texto](const std::string& codigo) {
        if (!texto.empty()) texto += ", ";
        texto += "'" + codigo + "'";
    };
    const std::vector<vcl::TCheckBox*> cajas = CajasTiposNomina();
    for (size_t k = 0; k < cajas.size(); ++k)
        if (cajas[k]->Checked()) AgregarTipoNomina(codigos[k]);
    return texto;
}

// ---- statement and checks

void TFrmQelvan::ArmarSentenciaSeleccion() {
    YClientDataSet& q = DtmQelvan->QryNmRpren;
    // The dataset is closed before its text is replaced. The selection control is initialised only
    // once the new statement is complete.
    q.Close();
    q.SQL().Clear();
    for (const std::string& linea : qelvan::lineasSeleccion(CmbBoxTabla->ItemIndex() == 1, tipoReporte_))
        q.SQL().Add(linea);
    DBQbe1->Inicializar(gBoAdministrador);
    // The condition is false for every row, so the selection opens without records until the user
    // makes a real one.
    DBQbe1->Vquery(" AND 1=0 ");
}

// Checks the four edits in screen order and throws at the first bad one, so the user sees one
// message at a time. The second interval is checked for every kind, even while its edits are
// disabled.
void TFrmQelvan::RevisarDatos() {
    const std::pair<vcl::TEdit*, const char*> revisiones[] = {
        {EdtFecIni1, "La Fecha Inicial para el Primer Intervalo es Inválida"},
        {EdtFecFin1, "La Fecha Final para el Primer Intervalo es Inválida"},
        {EdtFecIni2, "La Fecha Inicial para el Segundo Intervalo es Inválida"},
        {EdtFecFin2, "La Fecha Final para el Segundo Intervalo es Inválida"},
    };
    // The launchers read the edits as dates alone: a text with a time of day ("30/11/2024 10:00")
    // passes EsFecha but would fail there, so it is refused here with the edit's message.
    rtl::TDateTime fecha;
    for (const auto& [edit, mensaje] : revisiones)
        if (!DtmGnLibre->EsFecha(rtl::Variant(edit->Text())) || !rtl::TryStrToDate(edit->Text(), fecha))
            throw rtl::Exception(mensaje);
}

// Uses the country stored by the last company change. Before the first one pais_ is still 0.
std::string TFrmQelvan::sSqlParafiscales(const std::string& lSqlNmRpren) {
    return qelvan::sentenciaParafiscales(lSqlNmRpren, pais_);
}

void TFrmQelvan::BitBtnCancelarClick(vcl::TObject* Sender) {
    // The form closes only after the base handler returns; an exception thrown there leaves it
    // open.
    TfrmFormaReporte::BitBtnCancelarClick(Sender);
    Close();
}
