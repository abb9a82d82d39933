// The package's other controls and client forms: code combo, date picker, grid colours, notes button,
// navigator hints, component list, glyph resources, language texts, remote functions, About box.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/app_server.h"
#include "platform/runtime/frm_cli_ancestro.h"
#include "platform/runtime/frm_gn_acerc.h"
#include "platform/runtime/jxcmbcodigo.h"
#include "platform/runtime/jxfecha.h"
#include "platform/runtime/rntm_comps.h"
#include "platform/runtime/tolvex_dbgrid.h"
#include "platform/runtime/vnavegador.h"
#include "platform/runtime/vnotas.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/menus.h"

namespace {

using rtl::Variant;

// The combo is created with the form as its owner, so form->Free() at the end disposes of both,
// and cmb must not be used after it.
TEST(JxCmbCodigo, CodesAndItemsCorrespondByPosition) {
    auto* form = new vcl::TForm(nullptr);
    TJxCmbCodigo& cmb = *new TJxCmbCodigo(form);
    cmb.SetParent(form);
    form->Show();
    cmb.Style = vcl::TComboBoxStyle::csDropDownList;
    for (auto [code, name] : {std::pair{"1", "Alfa S.A."}, {"2", "Beta Ltda."}, {"3", "Alfa S.A."}}) {
        cmb.Codigos().Add(code);
        cmb.Items().Add(name);
    }
    // Counts the change events, so that a selection set by code can be told from one made by the
    // user.
    int changes = 0;
    cmb.OnChange = [&](vcl::TObject* sender) {
        EXPECT_EQ(sender, &cmb);
        ++changes;
    };
    // With nothing selected the code is an empty string and no exception is raised.
    EXPECT_EQ(cmb.CodigoActual(), "");

    // Code "3" is the third entry, so IndiceDeCodigo gives 2 and CodigoActual reads position 2 of
    // Codigos. A search by text would have stopped at position 0, which shows the same name.
    cmb.SetItemIndex(cmb.IndiceDeCodigo("3")); // from code: no event
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(cmb.CodigoActual(), "3"); // two companies of one name: the index tells them apart
    EXPECT_EQ(cmb.Text(), "Alfa S.A.");

    // UserChoose selects by the text shown and runs OnChange, unlike SetItemIndex. "Beta Ltda." is
    // at index 1, which gives code "2".
    cmb.UserChoose("Beta Ltda.");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cmb.CodigoActual(), "2");

    EXPECT_EQ(cmb.IndiceDeCodigo("01"), -1); // a text comparison
    // Items now has four entries and Codigos still three, so index 3 is a valid item without a
    // code. Reading it throws instead of passing for an empty selection.
    cmb.Items().Add("Sin código");
    cmb.SetItemIndex(3);
    EXPECT_THROW(cmb.CodigoActual(), rtl::EStringListError);
    form->Free();
}

// The picker reads and writes dates through the global rtl::FormatSettings, so the fixture sets a
// known format and puts the old one back for the tests that follow.
class JxFechaTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = rtl::FormatSettings();
        rtl::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        rtl::FormatSettings().DateSeparator = '/';
        // Reading Fecha inside the handler shows that the new date is already in place when the
        // click event runs.
        picker.OnClick = [this](vcl::TObject*) { seen.push_back(picker.Fecha()); };
    }
    void TearDown() override { rtl::FormatSettings() = saved; }
    rtl::TFormatSettings saved;
    TJxFecha picker{nullptr};
    std::vector<std::string> seen; // the date text as the click handler reads it
};

TEST_F(JxFechaTest, HoldsThePickedDateOrUnknown) {
    EXPECT_EQ(picker.Fecha(), "Unknown");
    // Under dd/mm/yyyy this is the 5th of March, and it reads back padded as 05/03/2024. The bare
    // Click that follows drops that date, so the handler sees Unknown.
    picker.PickDate("5/3/2024");
    picker.Click(); // a later click with no answer picks nothing
    picker.PickDate("unknown");
    EXPECT_EQ(seen, (std::vector<std::string>{"05/03/2024", "Unknown", "Unknown"}));

    // 2024 is a leap year, so the 29th is accepted and the 30th is refused. The refusal comes
    // before anything is stored, so the earlier date stays.
    picker.PickDate("29/02/2024");
    EXPECT_THROW(picker.PickDate("30/02/2024"), rtl::EConvertError);
    EXPECT_EQ(picker.Fecha(), "29/02/2024");
    // Three entries from the calls above plus one for 29/02/2024.
    EXPECT_EQ(seen.size(), 4u); // the refused answer ran no click

    // The format is looked up at each call, so a change made after the picker was built takes
    // effect at once.
    rtl::FormatSettings().ShortDateFormat = "yyyy-mm-dd";
    rtl::FormatSettings().DateSeparator = '-';
    picker.PickDate("2024-03-15");
    EXPECT_EQ(picker.Fecha(), "2024-03-15");
}

TEST(TolvexDBgrid, EstablecerColores) {
    TTolvexDBgrid grid(nullptr);
    EXPECT_EQ(grid.ColorFilaA, vcl::clWhite);
    EXPECT_EQ(grid.ColorFilaB, vcl::clWhite);
    EXPECT_EQ(grid.ColorFoco, vcl::clBlue);

    // The letter chooses the colour to set: A and B for the alternating rows, F for the focus.
    // Lower case is accepted too.
    grid.EstablecerColores(false, 'A', Variant(0x00E0FFFF));
    grid.EstablecerColores(false, 'B', Variant(static_cast<int>(vcl::clSilver)));
    grid.EstablecerColores(false, 'f', Variant(static_cast<int>(vcl::clRed)));
    EXPECT_EQ(grid.ColorFilaA, 0x00E0FFFF);
    EXPECT_EQ(grid.ColorFilaB, vcl::clSilver);
    EXPECT_EQ(grid.ColorFoco, vcl::clRed);
    // Odd rows take colour A and even rows colour B. The focus wins over both: row 2 is silver
    // without it and red with it.
    EXPECT_EQ(grid.ColorDeFila(1, false), 0x00E0FFFF);
    EXPECT_EQ(grid.ColorDeFila(2, false), vcl::clSilver);
    EXPECT_EQ(grid.ColorDeFila(2, true), vcl::clRed);

    // G acts on the whole scheme and needs no colour, hence the null. The flag decides what it
    // does: true switches colouring off, false brings back the initial colours.
    grid.EstablecerColores(true, 'G', Variant::Null()); // off
    EXPECT_FALSE(grid.ColoresActivos);
    EXPECT_EQ(grid.ColorDeFila(1, false), vcl::clWindow);
    EXPECT_EQ(grid.ColorDeFila(2, false), vcl::clWindow);

    grid.EstablecerColores(false, 'B', Variant(static_cast<int>(vcl::clYellow))); // colouring on again
    EXPECT_TRUE(grid.ColoresActivos);
    EXPECT_EQ(grid.ColorDeFila(2, false), vcl::clYellow);

    grid.EstablecerColores(false, 'G', Variant::Null()); // defaults
    EXPECT_EQ(grid.ColorFilaA, vcl::clWhite);
    EXPECT_EQ(grid.ColorFilaB, vcl::clWhite);
    EXPECT_EQ(grid.ColorFoco, vcl::clBlue);

    // An unknown letter and a value that is not a colour number both throw, and colour A keeps its
    // white after the failed call.
    EXPECT_THROW(grid.EstablecerColores(false, 'X', Variant(1)), rtl::EConvertError);
    EXPECT_THROW(grid.EstablecerColores(false, 'A', Variant("rojo")), rtl::Exception);
    EXPECT_EQ(grid.ColorFilaA, vcl::clWhite);
}

TEST(VNavegador, TakesThePackagesHintsOnlyWhenItHasNone) {
    TVNavegador nav(nullptr);
    nav.AsignarHints();
    // There are twelve hints, one per button in the order of TNavigateBtn, so entry 0 belongs to
    // nbFirst and entry 11 to nbCancelUpdates.
    ASSERT_EQ(nav.Hints().Count(), 12);
    EXPECT_EQ(nav.Buttons(vcl::TNavigateBtn::nbFirst)->Hint, BtnHintOpcion[0]);
    EXPECT_EQ(nav.Buttons(vcl::TNavigateBtn::nbCancelUpdates)->Hint, BtnHintOpcion[11]);

    TVNavegador own(nullptr);
    // One entry is enough to count as the caller's own list. AsignarHints then adds none of the
    // package's texts and only hands the given one to its button.
    own.Hints().Add("Inicio");
    own.AsignarHints();
    EXPECT_EQ(own.Hints().Count(), 1);
    EXPECT_EQ(own.Buttons(vcl::TNavigateBtn::nbFirst)->Hint, "Inicio");
}

TEST(RntmComps, ListHoldsWithoutOwning) {
    // A component that tells when it is freed.
    struct Watched : TVLngDefi {
        // The flag is held by reference because it is read after the component is gone, so it has
        // to outlive the component.
        Watched(vcl::TComponent* owner, bool& freed) : TVLngDefi(owner), freed_(freed) {}
        ~Watched() override { freed_ = true; }
        bool& freed_;
    };
    bool freed = false;
    TVListComponents list;
    // A null entry is allowed and reserves a place: Add returns its index, 0, and SetItems fills
    // it later.
    EXPECT_EQ(list.Add(nullptr), 0);
    auto* owner = new vcl::TComponent(nullptr);
    auto* lng = new Watched(owner, freed);
    list.SetItems(0, lng);
    lng->SetName("VLngDefiTolvex");
    EXPECT_EQ(list.Items(0)->Name(), "VLngDefiTolvex");
    // Only index 0 exists, so 1 is just past the end and -1 just before the start. Both throw, on
    // reading and on writing.
    EXPECT_THROW(list.Items(1), rtl::EListError);
    EXPECT_THROW(list.SetItems(-1, nullptr), rtl::EListError);
    list.Clear(); // the list forgets the component and leaves it alive
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(freed);
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner->Free(); // its owner frees it
    EXPECT_TRUE(freed);
}

TEST(PackageResources, GlyphsAreThereAndTheHelpCursorIsNot) {
    runtime::RegisterPackageResources(); // a second call changes nothing
    for (const char* name :
         {"VPFIELD", "NOTAS", "NOTASB", "Fecha", "VPQUERY", "JxDivPol", "JxHora", "QBE", "VNivel"}) {
        vcl::TBitmap bmp;
        ASSERT_NO_THROW(bmp.LoadFromResourceName(name)) << name;
        EXPECT_EQ(bmp.Width, 56) << name;
        EXPECT_EQ(bmp.Height, 28) << name;
        EXPECT_EQ(bmp.Data.substr(0, 2), "BM") << name;
        // A 24-bit bitmap has 54 bytes of headers and three bytes per pixel. A row is 56 * 3 = 168
        // bytes, already a multiple of four, so no padding is added: 54 + 168 * 28 = 4758.
        EXPECT_EQ(bmp.Data.size(), 54u + 56u * 28u * 3u) << name;
    }
    // A cursor that is not there gives a zero handle and no exception, unlike a bitmap name, which
    // is loaded under a no-throw check above.
    EXPECT_EQ(vcl::LoadCursorResource("AYUDA"), 0u);
}

// A server for the notes button and the client form: a notes method, a remote function and,
// when given texts, the language provider.
struct ControlsSession {
    std::vector<std::string> notesAsked; // "form/user" at each ExistenNotas
    std::vector<std::vector<Variant>> texts;
    bool withNotesMethod = true;
};

class ControlsServer : public runtime::AppServerBase {
public:
    explicit ControlsServer(std::shared_ptr<ControlsSession> s) : s_(std::move(s)) {
        // The flag is read only while the server is being built. Changing it later has no effect
        // until a new connection creates another server.
        if (s_->withNotesMethod)
            DefineMethod("ExistenNotas", 2, [this](const runtime::CallArgs& a) {
                s_->notesAsked.push_back(a[0]->AsString() + "/" + a[1]->AsString());
                return Variant(a[0]->AsString() == "FrmQelvan");
            });
        // The arguments are the input, the answer and the error text, and the handler writes the
        // last two through the pointers. 21 gives 42 and returns 0; a negative input leaves the
        // answer alone, sets the message and returns 1.
        DefineMethod("Duplicar", 3, [](const runtime::CallArgs& a) {
            if ((*a[0]).AsInteger() < 0) {
                *a[2] = Variant("Valor negativo");
                return Variant(1);
            }
            *a[1] = Variant((*a[0]).AsInteger() * 2);
            return Variant(0);
        });
    }
    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        // An empty text list is treated as if the provider did not exist, which is how a test gets
        // a server without translations.
        if (request.provider != runtime::kProveedorTraducciones || s_->texts.empty())
            throw rtl::EDatabaseError("Proveedor desconocido: " + request.provider);
        data::DataPacket p;
        p.fields = {{"NOM_FORM", data::TFieldType::String, 40, false},
                    {"NOM_COMP", data::TFieldType::String, 40, false},
                    {"TXT_TRAD", data::TFieldType::String, 200, false}};
        p.rows = s_->texts;
        return p;
    }

private:
    std::shared_ptr<ControlsSession> s_;
};

class ClientFormTest : public ::testing::Test {
protected:
    static constexpr const char* kIdentity = "Tolvex.PruebaControles";
    void SetUp() override {
        // Each connection gets a new server, but they all share the fixture's session.
        runtime::RegisterAppServerFactory(kIdentity, [this](const runtime::AppServerContext&) {
            return std::make_unique<ControlsServer>(session);
        });
        conn.ServerName = kIdentity;
        cds.RemoteServer = &conn;
        form = new TFrmCliAncestro(nullptr);
        // The name is the key that the NOM_FORM column of the translations is compared with.
        form->SetName("FrmQelvan");
        form->SetCaption("Reporte");
        label = new vcl::TLabel(form);
        label->SetName("Label2");
        label->SetParent(form);
        label->SetCaption("Origen Datos");
        // The menu item has no parent and is tied to the form only by ownership.
        item = new vcl::TMenuItem(form);
        item->SetName("Texto1");
        item->Caption = "Texto";
    }
    void TearDown() override {
        // The form goes first, then the connection, and the factory is removed last because it
        // captures this fixture.
        form->Free();
        conn.Close();
        runtime::UnregisterAppServerFactory(kIdentity);
    }
    std::shared_ptr<ControlsSession> session = std::make_shared<ControlsSession>();
    YDCOMConnection conn{"DCOMCnction"};
    YClientDataSet cds{"CdsIdioma"};
    TFrmCliAncestro* form = nullptr;
    vcl::TLabel* label = nullptr;
    vcl::TMenuItem* item = nullptr;
};

TEST_F(ClientFormTest, WithoutTranslationsNothingChanges) {
    // The provider's exception does not reach the caller: the result is 0 texts and the dataset
    // stays closed. A null dataset gives 0 as well.
    EXPECT_EQ(form->InicLanguage(&cds, 1, "VQelvan"), 0); // the server has no language provider
    EXPECT_FALSE(cds.Active());
    form->Traducir(form);
    form->Traducir(nullptr);
    EXPECT_EQ(form->Caption(), "Reporte");
    EXPECT_EQ(label->Caption(), "Origen Datos");
    EXPECT_EQ(form->InicLanguage(nullptr, 1, "VQelvan"), 0);
}

TEST_F(ClientFormTest, TranslationsApplyToTheNamedComponentsOfTheNamedForm) {
    // An empty NOM_COMP means the form itself, and form names match without regard to case. The
    // row for NoExiste finds no component and is passed over; the one for DtmQelvan belongs to
    // another form, so Label2 does not become "otro".
    session->texts = {{Variant("FrmQelvan"), Variant(""), Variant("Report")},
                      {Variant("frmqelvan"), Variant("Label2"), Variant("Data source")},
                      {Variant("FrmQelvan"), Variant("Texto1"), Variant("Text")},
                      {Variant("FrmQelvan"), Variant("NoExiste"), Variant("x")},
                      {Variant("DtmQelvan"), Variant("Label2"), Variant("otro")}};
    // The result counts the rows received, including the two that change nothing here.
    EXPECT_EQ(form->InicLanguage(&cds, 1, "VQelvan"), 5);
    EXPECT_EQ(cds.ParamByName("PSM_COD_EMPR").AsInteger(), 1);
    EXPECT_EQ(cds.ParamByName("PST_COD_PROG").AsString(), "VQelvan");
    form->Traducir(form);
    EXPECT_EQ(form->Caption(), "Report");
    EXPECT_EQ(label->Caption(), "Data source");
    EXPECT_EQ(item->Caption, "Text");
}

TEST_F(ClientFormTest, ExecRemoteFunctionForwardsToTheServerMethod) {
    // Both outputs start with old values to show that each call replaces them: success empties the
    // error, and failure empties the answer, which held 42 by then.
    Variant out("viejo");
    std::string error = "viejo";
    EXPECT_EQ(form->ExecRemoteFunction(conn, "Duplicar", Variant(21), out, error), 0);
    EXPECT_EQ(out.AsInteger(), 42);
    EXPECT_EQ(error, "");
    EXPECT_EQ(form->ExecRemoteFunction(conn, "Duplicar", Variant(-1), out, error), 1);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(error, "Valor negativo");
    // -1 marks a call that the server has no method for, as distinct from the 1 that Duplicar
    // itself returns.
    EXPECT_EQ(form->ExecRemoteFunction(conn, "NoExiste", Variant(1), out, error), -1);
    EXPECT_FALSE(error.empty());
}

TEST_F(ClientFormTest, NotesAreAskedOfTheServerWhenItCanAnswer) {
    TVNotas notas(nullptr);
    notas.Forma = "FrmQelvan";
    notas.Usuario = "ADMIN";
    EXPECT_FALSE(notas.ExistenNotas()); // no connection
    notas.SetServidor(&conn);
    EXPECT_FALSE(notas.ExistenNotas()); // not connected: not asked, not connected by the button
    EXPECT_FALSE(conn.Connected());
    conn.Open();
    EXPECT_TRUE(notas.ExistenNotas());
    notas.Forma = "OtraForma";
    EXPECT_FALSE(notas.ExistenNotas());
    // Only the two calls made while connected appear here; the earlier ones never reached the
    // server.
    EXPECT_EQ(session->notesAsked, (std::vector<std::string>{"FrmQelvan/ADMIN", "OtraForma/ADMIN"}));

    // Reconnecting is what makes the new flag count, since the methods are defined when the server
    // is created.
    conn.Close();
    session->withNotesMethod = false;
    conn.Open();
    notas.Forma = "FrmQelvan";
    EXPECT_FALSE(notas.ExistenNotas()); // a server without notes
}

TEST(FrmGnAcerc, ShowsTheSixTexts) {
    // The form is kept in the global pointer, which is null again after Free, so the labels have
    // to be checked before that.
    FrmGnAcerc = new TFrmGnAcerc(nullptr);
    FrmGnAcerc->PGn_Acercade("Reporte de Prenómina", "VQelvan", "15/03/2024", "8.1.0", "16/03/2024", "8.1.2");
    EXPECT_EQ(FrmGnAcerc->LblTitulo->Caption(), "Reporte de Prenómina");
    EXPECT_NE(FrmGnAcerc->LblPrograma->Caption().find("VQelvan"), std::string::npos);
    EXPECT_NE(FrmGnAcerc->LblFechaVersion->Caption().find("15/03/2024"), std::string::npos);
    EXPECT_NE(FrmGnAcerc->LblVersion->Caption().find("8.1.0"), std::string::npos);
    EXPECT_NE(FrmGnAcerc->LblFechaServidor->Caption().find("16/03/2024"), std::string::npos);
    EXPECT_NE(FrmGnAcerc->LblVersionServidor->Caption().find("8.1.2"), std::string::npos);
    EXPECT_EQ(FrmGnAcerc->BitBtnAceptar->ModalResult, vcl::mrOk);
    FrmGnAcerc->Free();
    EXPECT_EQ(FrmGnAcerc, nullptr);
}

} // namespace
