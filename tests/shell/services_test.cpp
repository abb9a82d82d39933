// The base form's window services, grid colours, closing and text export, and the capture dialog.
#include <fstream>
#include <sstream>

#include "platform/os/inifiles.h"
#include "platform/os/paths.h"
#include "platform/report/output.h"
#include "platform/runtime/frm_gn_acerc.h"
#include "shell/DLLUFORM.h"
#include "shell_fixture.h"
#include "tests/file_size_limit.h"

namespace {

// Binary mode keeps the \r\n pairs that the export tests compare. A file that cannot be opened
// reads as an empty string, just as an empty file does.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Left is half of the client width less the panel width, truncated toward zero: (806 - 317) / 2
// gives 244, and (300 - 317) / 2 gives -8, where rounding down would give -9. A window narrower
// than the panel therefore yields a negative Left and no clamping to 0.
TEST_F(ShellTest, CommandPanelStaysCentred) {
    Start("12CSSSSS");
    TfrmFormaReporte& f = *Form();
    f.SetClientWidth(806);
    EXPECT_EQ(f.PnlOkCancel->Width(), 317);
    EXPECT_EQ(f.PnlOkCancel->Left(), 244);
    f.SetClientWidth(300);
    EXPECT_EQ(f.PnlOkCancel->Left(), -8);
}

TEST_F(ShellTest, HintsFollowTheMouseAndTheApplication) {
    Start("12CSSSSS");
    TfrmFormaReporte& f = *Form();
    f.DBQbe1->MouseEnter();
    EXPECT_EQ(f.PnlHint->Caption(), "Selección y ordenamientos");
    // With its own hint empty, the button must leave the text of the previously entered control on
    // the panel. Only MouseLeave brings back the default text.
    f.BitBtnImprimir->Hint.clear();
    f.BitBtnImprimir->MouseEnter();
    EXPECT_EQ(f.PnlHint->Caption(), "Selección y ordenamientos");
    f.BitBtnImprimir->MouseLeave();
    EXPECT_EQ(f.PnlHint->Caption(), kTextoHintDefecto);
    // An application hint lands on the same panel, without any control being entered.
    vcl::Application().SetHint("Ayuda de la aplicación");
    EXPECT_EQ(f.PnlHint->Caption(), "Ayuda de la aplicación");
}

TEST_F(ShellTest, TabMovesTheFocusExceptInsideTheGrid) {
    Start("12CSSSSS");
    TfrmFormaReporte& f = *Form();
    f.SetActiveControl(f.EdtTitulo);
    f.UserKeyPress('\t');
    EXPECT_EQ(f.ActiveControl(), f.cmbEmpresa);
    bool shift = true;
    // EstadoShift is replaced so that the test decides whether Shift counts as held. It stays held
    // for the rest of the test, so the grid check below runs with Shift as well.
    f.EstadoShift = [&] { return shift; };
    f.UserKeyPress('\t');
    EXPECT_EQ(f.ActiveControl(), f.EdtTitulo);
    f.SetActiveControl(f.DBGFrm);
    // FormKeyPress takes the key by reference and could consume it. An unchanged '\t' together
    // with unchanged focus shows that the grid still receives its own Tab.
    char key = '\t';
    f.FormKeyPress(&f, key);
    EXPECT_EQ(key, '\t');
    EXPECT_EQ(f.ActiveControl(), f.DBGFrm);
}

TEST_F(ShellTest, RunTimeMenuItemsAndModalLock) {
    Start("12CSSSSS");
    TfrmFormaReporte& f = *Form();
    vcl::TMenuItem* qbe = f.Exportar1->Find("QBE");
    ASSERT_NE(qbe, nullptr);
    EXPECT_EQ(vcl::ShortCutToText(qbe->ShortCut), "Ctrl+Q");
    ASSERT_NE(f.Exportar1->Find("Administrador de Tareas"), nullptr);
    EXPECT_EQ(f.pnlPrograma->Caption(), "VQelvan");
    // The count may already be above zero after start-up, so the click is measured against this
    // starting value.
    const int dialogs = f.DBQbe1->DialogosMostrados();
    qbe->Click();
    EXPECT_EQ(f.DBQbe1->DialogosMostrados(), dialogs + 1);

    bool disabledDuringModal = false;
    // The answerer runs while the message is open, the one moment at which the lock can be
    // observed. Once ShowMessage returns, the form and the grid must be enabled again.
    vcl::SetDialogAnswerer([&](const vcl::TDialogRequest&) {
        disabledDuringModal = !f.Enabled() && !f.DBGFrm->Enabled();
        return vcl::TDialogAnswer{"OK", "", 0};
    });
    vcl::ShowMessage("modal");
    EXPECT_TRUE(disabledDuringModal);
    EXPECT_TRUE(f.Enabled());
    EXPECT_TRUE(f.DBGFrm->Enabled());
}

// The three stages build on each other in the same private folder: no help.ini, then a file with
// an entry for another module only, then one with the entry for QE. Reordering them would lose the
// first two cases, because the file and its entries stay once written.
TEST_F(ShellTest, ModuleHelpComesFromHelpIni) {
    Start("12CSSSSS");
    TfrmFormaReporte& f = *Form();
    const std::string file = os::VersionFile("help.ini");
    vcl::ClearDialogHistory();
    f.BitBtnAyudaClick(&f);
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{"Archivo " + file + "\rNo Existe en el Disco Duro!!"});

    // Writing a key creates the file, so the next click gets past the missing-file message and
    // fails on the module's entry instead.
    os::TIniFile(file).WriteString("AYUDAS", "OTRO", "otro.chm");
    vcl::ClearDialogHistory();
    f.BitBtnAyudaClick(&f);
    EXPECT_EQ(DialogTexts(),
              std::vector<std::string>{"No Existe Seccion en Archivo " + file + "\rPara Modulo QE"});

    os::TIniFile(file).WriteString("AYUDAS", "QE", "qelvan.chm");
    f.BitBtnAyudaClick(&f);
    EXPECT_EQ(vcl::Application().HelpFile, "qelvan.chm");
}

TEST_F(ShellTest, AboutBoxGetsTheSessionTexts) {
    Start("12CSSSSS", "LOCAL", "ana", "3.1;15/01/2027");
    TfrmFormaReporte& f = *Form();
    std::string shownTitle;
    // The driver stands in for the user: it reads the title while the box exists and then sets a
    // modal result to end it. The cast lets any other modal form pass through without touching
    // shownTitle.
    vcl::TModalDriver old = vcl::SetModalDriver([&](vcl::TCustomForm& form) {
        if (auto* about = dynamic_cast<TFrmGnAcerc*>(&form)) shownTitle = about->LblTitulo->Caption();
        form.SetModalResult(vcl::mrOk);
    });
    f.ImgTolvex->UserClick();
    // The driver refers to the local shownTitle, so the previous one must be back before this test
    // returns.
    vcl::SetModalDriver(old);
    // The text searched for is the beginning of the TituloForma that TFrmPrueba sets in its
    // constructor.
    EXPECT_NE(shownTitle.find("Reporte de Prenómina"), std::string::npos);
    // The global pointer must be null again once the box has been closed and freed.
    EXPECT_EQ(FrmGnAcerc, nullptr);
}

TEST_F(ShellTest, PreviewWindowsTakeTheApplicationTitle) {
    Start("12CSSSSS");
    vcl::TDataModule module(nullptr);
    // The module owns the report component, so DestroyComponents at the end frees it and the test
    // must not delete it.
    auto* rpt = new TfrxReport(&module);
    Form()->CvAsignarRptPreview({&module});
    ASSERT_TRUE(rpt->OnPreview);
    rpt->Report.loadFromJson(R"({"name":"prueba","pages":[]})");
    // The preview is shown (and nothing written): the window has its caption when it reaches the sink.
    std::string shownCaption;
    // The sink is called in place of real output and copies the caption at that moment, which
    // proves that OnPreview ran before the window was handed over. Checking only after showReport
    // would not prove that order.
    report::setPreviewSink(
        [&](report::Report& r, const report::PreparedReport&) { shownCaption = r.previewForm()->caption; });
    rpt->Report.showReport();
    // The sink holds a reference to a local string, so it is cleared as soon as the report has
    // been shown.
    report::setPreviewSink({});
    EXPECT_EQ(shownCaption, vcl::Application().Title);
    ASSERT_NE(rpt->Report.previewForm(), nullptr);
    EXPECT_EQ(rpt->Report.previewForm()->caption, vcl::Application().Title);
    EXPECT_EQ(rpt->Report.previewForm()->borderIcons,
              std::set<report::BorderIcon>{report::BorderIcon::SystemMenu});
    module.DestroyComponents();
}

TEST_F(ShellTest, ColourCommandsAskAtCloseAndSaveTheColours) {
    Start("12CSSSSS");
    TfrmFormaReporte& f = *Form();
    // This flag is global and outlives the form, so the test resets it before it starts and again
    // at the end.
    gBoColoresCambiados = false;
    // The fixture's answerer takes this entry for the first colour dialog. A cancelled choice must
    // not mark the colours as changed.
    answers = {"Cancel"};
    f.ColorFilaA1Click(f.ColorFilaA1);
    EXPECT_FALSE(gBoColoresCambiados);
    // From here on this answerer replaces the fixture's queue: colour dialogs get OK with
    // 0x123456, and message dialogs get Yes, which accepts the question about saving at close.
    vcl::SetDialogAnswerer([](const vcl::TDialogRequest& r) {
        vcl::TDialogAnswer a{"OK", "", 0x123456};
        if (r.Kind == vcl::TDialogKind::MessageDialog) a.Button = "Yes";
        return a;
    });
    f.ColorFilaB1Click(f.ColorFilaB1);
    EXPECT_EQ(f.DBGFrm->ColorFilaB, 0x123456);
    EXPECT_TRUE(gBoColoresCambiados);
    // Saving happens while the form closes, so the ini file can be checked only after Stop.
    Stop();
    const os::TIniFile ini(os::VersionFile("textos.ini"));
    // A colour without a name is stored as $ and eight hex digits, so 0x123456 becomes $00123456.
    // Row A was cancelled and keeps its named colour.
    EXPECT_EQ(ini.ReadString("GRILLA", "ColorFilaB", ""), "$00123456");
    EXPECT_EQ(ini.ReadString("GRILLA", "ColorFilaA", ""), "clWhite");
    // Closing also reports the program's exit to the server, exactly once.
    EXPECT_EQ(sessions[0]->exits, std::vector<std::string>{"VQelvan"});
    gBoColoresCambiados = false;
}

TEST_F(ShellTest, TextExportWritesEveryRowWithTheSameColumns) {
    Start("12CSSSSS");
    TfrmFormaReporte& f = *Form();
    data::TClientDataSet ds("Cds");
    ds.FieldDefs() = {{"COD_EMPL", data::TFieldType::Integer, 0, false},
                      {"NOMBRE", data::TFieldType::String, 20, false},
                      {"act_usua", data::TFieldType::String, 10, false},
                      {"ACT_HORA", data::TFieldType::String, 10, false}};
    ds.CreateDataSet();
    // COD_EMPL is left null in this row and the text fields are left null in the next. Null values
    // must still produce their tabs, so both lines keep three columns: an empty one, Muñoz and
    // 10:00, then 2 and two empty ones.
    ds.Append();
    ds.FieldByName("NOMBRE").SetAsString("Muñoz");
    ds.FieldByName("act_usua").SetAsString("ana");
    ds.FieldByName("ACT_HORA").SetAsString("10:00");
    ds.Post();
    ds.Append();
    ds.FieldByName("COD_EMPL").SetAsInteger(2);
    ds.Post();
    f.DtsFrm->SetDataSet(&ds);
    gBoAdministrador = false;
    f.DBQbe1->Mayusculas = false;
    const auto file = home_ / "grilla.txt";
    f.ExportarDatos(1, file.string());
    // act_usua leaves (exact name); ACT_HORA stays while the control is not in upper case.
    EXPECT_EQ(readFile(file), "\tMuñoz\t10:00\r\n2\t\t\r\n");

    // A write that fails raises, naming the file, and leaves it as it was, with no temporary beside it.
    try {
        // The full text takes 20 bytes in UTF-8, so a limit of 8 makes the write fail partway. The
        // limit's scope ends with the try block, before the file is read again below.
        FileSizeLimit limit(8);
        f.ExportarDatos(1, file.string());
        ADD_FAILURE() << "written";
    } catch (const rtl::EInOutError& e) {
        EXPECT_NE(e.Message().find("\"" + file.string() + "\""), std::string::npos) << e.Message();
    }
    EXPECT_EQ(readFile(file), "\tMuñoz\t10:00\r\n2\t\t\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(home_))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".grilla")) << entry.path();

    // Without rows the export replaces the old content with nothing; there is no header line.
    ds.EmptyDataSet();
    f.ExportarDatos(1, file.string());
    EXPECT_EQ(readFile(file), "");
    // The form lives until TearDown but ds ends with this function, so the data source must let go
    // of it first.
    f.DtsFrm->SetDataSet(nullptr);
}

// ---- capture dialog -------------------------------------------------------------------------------------

class CapturaTest : public ShellTest {
protected:
    // Each test starts with the cursor on 5/Ana, with 9/Berta after it, and with an open target
    // that has the same fields but no rows. The base SetUp runs first so that the dialog is built
    // with the test's folder and dialog answers in place. No report form is started here.
    void SetUp() override {
        ShellTest::SetUp();
        dlg = new TCaptura(nullptr);
        dlg->CdsTmp->FieldDefs() = {{"COD_EMPL", data::TFieldType::Integer, 0, false},
                                    {"NOM_EMPL", data::TFieldType::String, 30, false}};
        dlg->CdsTmp->CreateDataSet();
        for (auto [code, name] : {std::pair{5, "Ana"}, std::pair{9, "Berta"}}) {
            dlg->CdsTmp->Append();
            dlg->CdsTmp->FieldByName("COD_EMPL").SetAsInteger(code);
            dlg->CdsTmp->FieldByName("NOM_EMPL").SetAsString(name);
            dlg->CdsTmp->Post();
        }
        dlg->CdsTmp->First();
        target.FieldDefs() = {{"COD_EMPL", data::TFieldType::Integer, 0, false},
                              {"NOM_EMPL", data::TFieldType::String, 30, false}};
        target.CreateDataSet();
    }
    // The dialog has no owner, so it is freed here, while the target it may point to still exists.
    // The two permission strings are global and would otherwise carry over into the next test.
    void TearDown() override {
        dlg->Free();
        gStPermiteEditar.clear();
        gStPermiteInsertar.clear();
        ShellTest::TearDown();
    }
    TCaptura* dlg = nullptr;
    data::TClientDataSet target{"Destino"};
};

TEST_F(CapturaTest, SearchLabelsNameTheirEditsAndTheSecondPanelHoldsLogoMakerAndVersion) {
    // Each label is paired with the control that its FocusControl must name; the captions below
    // follow the same order.
    const std::pair<vcl::TLabel*, vcl::TWinControl*> etiquetas[] = {
        {dlg->LblCampo, dlg->CmbCampos}, {dlg->LblBusqueda, dlg->edtBusqueda}, {dlg->LblValor, dlg->edtValor}};
    const char* textos[] = {"Campo", "Busqueda Incremental", "Busqueda por Valor"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(etiquetas[i].first->Caption(), textos[i]);
        EXPECT_EQ(etiquetas[i].first->FocusControl, etiquetas[i].second);
        EXPECT_TRUE(etiquetas[i].first->Visible());
    }
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{dlg->ImgTolvex, dlg->LblFabricante, dlg->LblVersion})
        EXPECT_EQ(c->Parent(), dlg->PnlTolvex) << c->Name();
    EXPECT_EQ(dlg->ImgTolvex->Hint, "Acerca de TolveX");
    EXPECT_FALSE(dlg->LblFabricante->Caption().empty());
    // The panel and the labels lie inside the client area and clear of the grid.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{dlg->PnlTolvex, dlg->LblCampo, dlg->LblValor}) {
        EXPECT_LE(c->Left() + c->Width(), dlg->ClientWidth()) << c->Name();
        EXPECT_LE(c->Top() + c->Height(), dlg->DBGrid1->Top()) << c->Name();
    }
}

TEST_F(CapturaTest, AcceptCopiesTheRowIntoTheValuesAndTheTarget) {
    // The quoted entry keeps its surrounding spaces in the list. Accepting must trim the names and
    // put them in upper case, as the check on Variables shows.
    dlg->Variables().SetCommaText("cod_empl,\" NOM_EMPL \"");
    dlg->Destino().SetCommaText("cod_empl,nom_empl");
    dlg->DataSet() = &target;
    // The target is empty, so the copy needs a new row, and this permission allows it.
    gStPermiteInsertar = "S";
    dlg->BitBtnAceptarClick(dlg);
    EXPECT_EQ(dlg->Variables().Items(), (std::vector<std::string>{"COD_EMPL", "NOM_EMPL"}));
    EXPECT_EQ(dlg->Valores().Items(), (std::vector<std::string>{"5", "Ana"}));
    // The new row stays in Insert state: the dialog fills it but does not post it.
    ASSERT_EQ(target.State(), data::TDataSetState::Insert);
    EXPECT_EQ(target.FieldByName("NOM_EMPL").AsString(), "Ana");
    EXPECT_EQ(target.FieldByName("COD_EMPL").Tag, 0);
}

TEST_F(CapturaTest, ConfigurationErrorsStopTheAccept) {
    dlg->Variables().SetCommaText("cod_empl,\" \"");
    vcl::ClearDialogHistory();
    dlg->BitBtnAceptarClick(dlg);
    // Values read before the faulty entry are kept, and the message counts entries from 1, so the
    // blank second one is Linea (2).
    EXPECT_EQ(dlg->Valores().Items(), std::vector<std::string>{"5"});
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{"[Error en VARIABLES][Linea (2) vacia ]"});

    // Editing not allowed: values are collected but not written.
    target.Append();
    target.FieldByName("COD_EMPL").SetAsInteger(1);
    target.Post();
    dlg->Variables().SetCommaText("NOM_EMPL");
    dlg->Destino().SetCommaText("NOM_EMPL");
    dlg->DataSet() = &target;
    dlg->BitBtnAceptarClick(dlg);
    EXPECT_EQ(target.State(), data::TDataSetState::Browse);
    // Accepting adds to Valores without clearing it: the 5 from the first accept is still there
    // when Ana is added.
    EXPECT_EQ(dlg->Valores().Count(), 2);
}

TEST_F(CapturaTest, IncrementalSearchMovesOrRestoresThePreviousText) {
    dlg->CmbCampos->Codigos().SetCommaText("COD_EMPL,NOM_EMPL");
    dlg->CmbCampos->Items().SetCommaText("COD_EMPL,NOM_EMPL");
    dlg->CmbCampos->SetItemIndex(1);
    // Setting the text triggers the search. It ignores case and matches a beginning, so "ber"
    // moves the cursor to Berta, code 9.
    dlg->edtBusqueda->SetText("ber");
    EXPECT_EQ(dlg->CdsTmp->FieldByName("COD_EMPL").AsInteger(), 9);
    dlg->CmbCampos->SetItemIndex(0);
    // This is the text to fall back to. "x" cannot be a value of the integer field COD_EMPL, so
    // the edit must return to "9" and the cursor must not move.
    gStBusquedaAnterior = "9";
    // The rejection may surface as a silent abort; the test accepts it with or without the
    // exception.
    try {
        dlg->edtBusqueda->SetText("x");
    } catch (const rtl::EAbort&) {
    }
    EXPECT_EQ(dlg->edtBusqueda->Text(), "9");
    EXPECT_EQ(dlg->CdsTmp->FieldByName("COD_EMPL").AsInteger(), 9);
}

TEST_F(CapturaTest, TitleCountMismatchKeepsTheFieldNames) {
    rtl::TStringList titles;
    // Three titles against two fields is a mismatch, so none of them is applied and the labels
    // stay equal to the field names.
    titles.SetCommaText("Uno,Dos,Tres");
    gSlTitulos = &titles;
    vcl::ClearDialogHistory();
    dlg->CdsTmpAfterOpen(*dlg->CdsTmp);
    // The global points to a local list and must be cleared before that list is destroyed.
    gSlTitulos = nullptr;
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{"[Error en TITULOS][Falta definicion de titulos]"});
    EXPECT_EQ(dlg->CdsTmp->FieldByName("NOM_EMPL").DisplayLabel(), "NOM_EMPL");
}

} // namespace
