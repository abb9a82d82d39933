/*
 * Builds the capture dialog in code and runs its three stages: query, search and accept. The query
 * control, the grid's data source and the searches all share the one dataset CdsTmp, so a search
 * moves the row that accepting reads. Showing the form runs the query first and then fills the
 * column list from the fields it returned. Accepting walks FVariables by position, appends each
 * column's text to FValores and, with a target dataset, writes it to the field at the same
 * position in FDestino. The caller fills those lists and the unit globals before the accept.
 */
#include "shell/DLLUFORM.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "shell/crear_componente.h"

TCaptura* Captura = nullptr;

bool gBoSeleccion = false;
// "S" lets the accept start an insert when the target dataset is empty; with another value an
// empty target not already in edit stays unwritten.
std::string gStPermiteInsertar;
// "S" lets the accept put a non-empty target dataset into edit.
std::string gStPermiteEditar;
// Column titles matched to the fields by position; null or empty leaves the field names in use.
// The dialog only reads the list and does not free it.
rtl::TStringList* gSlTitulos = nullptr;
// Optional lookup component filled during the accept; null skips that step.
TCmpLookup* gCmpLookup = nullptr;
// Search text to return to when the new text does not convert to the column's type.
std::string gStBusquedaAnterior;

namespace {

using shell::crear;

void mensaje(const std::string& text) {
    vcl::ShowMessage(text);
}

bool enEdicion(const data::TDataSet& ds) {
    return ds.State() == data::TDataSetState::Edit || ds.State() == data::TDataSetState::Insert;
}

int cantidadTitulos() {
    return gSlTitulos ? gSlTitulos->Count() : 0;
}

} // namespace

TCaptura::TCaptura(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    using namespace vcl;
    SetName("Captura");
    SetCaption(";");
    BorderStyle = TFormBorderStyle::bsDialog;
    BorderIcons = 0;
    Position = TPosition::poScreenCenter;
    SetClientWidth(721);
    SetClientHeight(409);

    CdsTmp = std::make_unique<YClientDataSet>("CdsTmp");
    CdsTmp->ProviderName = "DtsPTemporal";
    CdsTmp->AfterOpen = [this](data::TDataSet& ds) { CdsTmpAfterOpen(ds); };
    Datos1 = crear<TDataSource>(this, nullptr, "Datos1");
    Datos1->SetDataSet(CdsTmp.get());
    Datos1->OnDataChange = [this](TObject* s, data::TField*) { Datos1DataChange(s); };
    // The data source hears of every change of the dataset.
    CdsTmp->AddDataLink([this](data::TDataSet&, data::TDataEvent) { Datos1->DataChanged(); });

    DBGrid1 = crear<TTolvexDBgrid>(this, this, "DBGrid1");
    DBGrid1->SetBounds(8, 96, 705, 260);
    DBGrid1->SetDataSource(Datos1);
    DBGrid1->Options &= ~static_cast<TDBGridOptions>(dgEditing);
    DBGrid1->ReadOnly = true;
    DBGrid1->ColorFilaA = clWhite;
    DBGrid1->ColorFilaB = clInfoBk;
    DBGrid1->ColorFoco = clHighlight;
    DBGrid1->OnDblClick = [this](TObject* s) { DBGrid1DblClick(s); };

    VNavegador1 = crear<TVNavegador>(this, this, "VNavegador1");
    VNavegador1->DataSource = Datos1;
    VNavegador1->SetVisibleButtons(NavButtonBit(TNavigateBtn::nbFirst) | NavButtonBit(TNavigateBtn::nbPrior) |
                                   NavButtonBit(TNavigateBtn::nbNext) | NavButtonBit(TNavigateBtn::nbLast));

    // The search row: each edit under its label.
    const auto etiqueta = [this](const char* nombre, const char* texto, TWinControl* control, int x) {
        auto* label = crear<TLabel>(this, this, nombre);
        label->SetCaption(texto);
        label->FocusControl = control;
        label->SetBounds(x, 8, 160, 13);
        return label;
    };
    CmbCampos = crear<TJxCmbCodigo>(this, this, "CmbCampos");
    CmbCampos->Style = TComboBoxStyle::csDropDownList;
    CmbCampos->SetBounds(8, 24, 200, 21);
    CmbCampos->OnClick = [this](TObject* s) { CmbCamposClick(s); };
    edtBusqueda = crear<TEdit>(this, this, "edtBusqueda");
    edtBusqueda->SetBounds(216, 24, 180, 21);
    edtBusqueda->OnChange = [this](TObject* s) { edtBusquedaChange(s); };
    edtBusqueda->OnKeyPress = [this](TObject* s, char& k) { edtBusquedaKeyPress(s, k); };
    edtValor = crear<TEdit>(this, this, "edtValor");
    edtValor->SetBounds(404, 24, 180, 21);
    SpeedButton1 = crear<TSpeedButton>(this, this, "SpeedButton1");
    SpeedButton1->SetBounds(586, 23, 23, 23);
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    // The labels come after the edits and the combo because each one takes its control as
    // FocusControl.
    LblCampo = etiqueta("LblCampo", "Campo", CmbCampos, 8);
    LblBusqueda = etiqueta("LblBusqueda", "Busqueda Incremental", edtBusqueda, 216);
    LblValor = etiqueta("LblValor", "Busqueda por Valor", edtValor, 404);
    VNavegador1->SetBounds(116, 56, 100, 25);

    JXDBQbe1 = crear<TJXDBQbe>(this, this, "JXDBQbe1");
    JXDBQbe1->SetBounds(8, 56, 100, 25);
    JXDBQbe1->SetCaption("Query     ");
    JXDBQbe1->Hint = "Query By Example";
    JXDBQbe1->Mayusculas = true;
    JXDBQbe1->SetDataset(CdsTmp.get());

    BitBtnAceptar = crear<TBitBtn>(this, this, "BitBtnAceptar");
    BitBtnAceptar->SetCaption("Aceptar");
    BitBtnAceptar->Default = true;
    BitBtnAceptar->ModalResult = mrOk;
    BitBtnAceptar->OnClick = [this](TObject* s) { BitBtnAceptarClick(s); };
    BitBtn2 = crear<TBitBtn>(this, this, "BitBtn2");
    BitBtn2->SetCaption("Cancelar");
    BitBtn2->Cancel = true;
    BitBtn2->ModalResult = mrCancel;
    BitBtn3 = crear<TBitBtn>(this, this, "BitBtn3");
    BitBtn3->SetCaption("Ayuda");
    BitBtnAceptar->SetBounds(397, 368, 100, 28);
    BitBtn2->SetBounds(505, 368, 100, 28);
    BitBtn3->SetBounds(613, 368, 100, 28);

    // The second panel: the product's logo, its maker and the version.
    PnlTolvex = crear<TPanel>(this, this, "PnlTolvex");
    PnlTolvex->SetBounds(621, 4, 92, 86);
    ImgTolvex = crear<TImage>(this, PnlTolvex, "ImgTolvex");
    ImgTolvex->SetBounds(4, 4, 84, 40);
    ImgTolvex->Hint = "Acerca de TolveX";
    ImgTolvex->ShowHint = true;
    LblFabricante = crear<TLabel>(this, PnlTolvex, "LblFabricante");
    LblFabricante->SetCaption("TolveX");
    LblFabricante->SetBounds(4, 48, 84, 13);
    LblVersion = crear<TLabel>(this, PnlTolvex, "LblVersion");
    LblVersion->SetBounds(4, 66, 84, 13);

    OnShow = [this](TObject* s) { FormShow(s); };

    // The form owns these three lists. The accessors dereference them, so they must exist from
    // construction until the destructor.
    FVariables = new rtl::TStringList();
    FValores = new rtl::TStringList();
    FDestino = new rtl::TStringList();
}

TCaptura::~TCaptura() {
    delete FVariables;
    delete FValores;
    delete FDestino;
    // The global is cleared only when it points to this instance, so destroying another dialog
    // leaves it alone.
    if (Captura == this) Captura = nullptr;
}

void TCaptura::FormShow(vcl::TObject*) {
    JXDBQbe1->Flat = false;
    const rtl::TDateTime hoy = rtl::Date();
    // The version follows today's date: in 2031 the label reads "Versión 31.0 2031".
    LblVersion->SetCaption("Versión " + rtl::FormatDateTime("yy", hoy) + ".0 " +
                           rtl::FormatDateTime("yyyy", hoy));
    // With Abrir set, the query runs at once with an empty condition, after initialising the
    // control if the dataset is closed and has no base statement. Otherwise the control's own
    // click starts the query.
    if (FBoAbrir) {
        if (!JXDBQbe1->Dataset()->Active() && JXDBQbe1->SentenciaBase().empty()) JXDBQbe1->Inicializar(false);
        JXDBQbe1->Vquery("");
    } else {
        JXDBQbe1->Click();
    }
    // Filled after the query, since the columns are known only then. Codigos holds the field name
    // and Items the visible text at the same index, so both lists must grow together.
    CmbCampos->Codigos().Clear();
    CmbCampos->Items().Clear();
    if (CdsTmp->Active()) {
        for (int i = 0; i < CdsTmp->FieldCount(); ++i) {
            const data::TField& f = CdsTmp->Fields(i);
            CmbCampos->Codigos().Add(f.FieldName);
            // With two titles and three fields, the third entry falls back to its field name.
            CmbCampos->Items().Add(cantidadTitulos() > 0 && i < gSlTitulos->Count() ? (*gSlTitulos)[i]
                                                                                    : f.FieldName);
        }
    }
    if (CmbCampos->Items().Count() > 0) CmbCampos->SetItemIndex(0);
    edtBusqueda->SetText("");
    edtValor->SetText("");
}

void TCaptura::CdsTmpAfterOpen(data::TDataSet& ds) {
    const int titulos = cantidadTitulos();
    // Titles are applied only when there is exactly one per field; on a mismatch the message
    // appears and the dataset stays open with its labels unchanged.
    if (titulos > 0 && titulos != ds.FieldCount()) {
        mensaje("[Error en TITULOS][Falta definicion de titulos]");
    } else if (titulos > 0) {
        for (int i = 0; i < ds.FieldCount(); ++i)
            ds.Fields(i).SetDisplayLabel((*gSlTitulos)[i]);
    }
    // The grid lays its columns out again.
    DBGrid1->SetWidth(DBGrid1->Width() + 1);
    DBGrid1->SetWidth(DBGrid1->Width() - 1);
}

void TCaptura::Datos1DataChange(vcl::TObject*) {
    BitBtnAceptar->SetEnabled(CdsTmp->Active() && CdsTmp->RecordCount() > 0);
}

void TCaptura::DBGrid1DblClick(vcl::TObject* Sender) {
    // The double click calls the accept handler directly, so it repeats the row check that
    // otherwise disables the button.
    if (!CdsTmp->Active() || CdsTmp->RecordCount() == 0) return;
    BitBtnAceptarClick(Sender);
    if (Captura) Captura->Close();
    // Reached only if the accept raised nothing. The flag is not reset here, so a caller that
    // reads it must clear it beforehand.
    gBoSeleccion = true;
}

void TCaptura::CmbCamposClick(vcl::TObject*) {
    // Text typed for the previous column must not be carried over to the new one.
    edtBusqueda->SetText("");
    edtValor->SetText("");
}

void TCaptura::edtBusquedaKeyPress(vcl::TObject*, char&) {
    // Runs before the key changes the edit, so it keeps the text as it was before that key.
    gStBusquedaAnterior = edtBusqueda->Text();
}

bool TCaptura::buscar(const std::string& campo, const std::string& valor, bool parcial) {
    // Nothing to search in is not a conversion failure, so the caller keeps the typed text.
    if (!CdsTmp->Active() || campo.empty()) return true;
    const data::TField& f = CdsTmp->FieldByName(campo);
    rtl::Variant clave(valor);
    // The text takes the type of the value the column holds in the current record.
    const rtl::Variant actual = f.Value();
    try {
        // For an integer column "12" becomes the number 12, while "12x" raises EConvertError and
        // returns false. Other types, including an empty value in the current record, keep the key
        // as text.
        switch (actual.Type()) {
        case rtl::VarType::SmallInt:
        case rtl::VarType::Integer:
        case rtl::VarType::Int64:
            clave = rtl::Variant(static_cast<long long>(rtl::StrToInt64(valor)));
            break;
        case rtl::VarType::Double:
        case rtl::VarType::Currency:
            clave = rtl::Variant(rtl::StrToFloat(valor));
            break;
        case rtl::VarType::Date:
            clave = rtl::Variant::FromDateTime(rtl::StrToDateTime(valor));
            break;
        default:
            break;
        }
    } catch (const rtl::EConvertError&) {
        return false;
    }
    data::TLocateOptions options;
    options.CaseInsensitive = true;
    options.PartialKey = parcial;
    // The result of Locate is not passed on: a value that is not found still returns true.
    CdsTmp->Locate(campo, clave, options);
    return true;
}

void TCaptura::edtBusquedaChange(vcl::TObject*) {
    const std::string texto = edtBusqueda->Text();
    if (texto.empty()) return;
    // On an integer column holding "12", typing "x" gives "12x"; the conversion fails, the edit
    // goes back to "12" and Abort ends the event.
    if (!buscar(CmbCampos->CodigoActual(), texto, true)) {
        edtBusqueda->SetText(gStBusquedaAnterior);
        edtValor->SetText("");
        rtl::Abort();
    }
}

void TCaptura::SpeedButton1Click(vcl::TObject*) {
    gStBusquedaAnterior = edtBusqueda->Text();
    // No search is called here: it relies on the edit's OnChange, so a search by value also
    // matches partially. The text saved above is restored if the value does not convert.
    edtBusqueda->SetText(edtValor->Text());
}

void TCaptura::BitBtnAceptarClick(vcl::TObject*) {
    for (int i = 0; i < FVariables->Count(); ++i) {
        // Messages count lines from 1, while the lists count from 0.
        const std::string linea = rtl::IntToStr(i + 1);
        std::string nombre = rtl::UpperCase(rtl::Trim((*FVariables)[i]));
        (*FVariables)[i] = nombre;
        if (nombre.empty()) {
            mensaje("[Error en VARIABLES][Linea (" + linea + ") vacia ]");
            return;
        }
        if (FDataSet && !CdsTmp->FindField(nombre)) {
            mensaje("[Error en VARIABLES][no existe variable <" + nombre + "> en Query ]");
            return;
        }
        const data::TField& origen = CdsTmp->FieldByName(nombre);
        // Takes the text as displayed, with the field's formatting. It is added before the target
        // is checked, so a later error leaves this value in the list.
        FValores->Add(origen.DisplayText());
        // Without a target dataset the accept only collects values, and FDestino is not consulted.
        if (!FDataSet) continue;

        // A list shorter than FVariables gives an empty target, which stops the loop with the
        // message below; fields copied in earlier passes keep their new values.
        std::string destino =
            i < FDestino->Count() ? rtl::UpperCase(rtl::Trim((*FDestino)[i])) : std::string();
        if (i < FDestino->Count()) (*FDestino)[i] = destino;
        if (destino.empty()) {
            mensaje("[Error en DESTINO][Linea (" + linea + ") vacia ]");
            return;
        }
        if (!enEdicion(*FDataSet)) {
            if (!FDataSet->IsEmpty() && gStPermiteEditar == "S")
                FDataSet->Edit();
            else if (FDataSet->IsEmpty() && gStPermiteInsertar == "S")
                FDataSet->Insert();
        }
        // When the permissions allow neither edit nor insert, the field is skipped but the
        // remaining values are still collected.
        if (!enEdicion(*FDataSet)) continue;

        if (gCmpLookup) {
            const std::string columna = rtl::Trim(gCmpLookup->LookUpField);
            if (!columna.empty()) {
                if (const data::TField* f = CdsTmp->FindField(columna))
                    gCmpLookup->Valor = f->DisplayText();
                else
                    vcl::MessageDlg(" Error de parametrización de componente [" + gCmpLookup->Name() +
                                        "] campo LookUpField [" + columna +
                                        "] no encontrado en query de consulta ",
                                    vcl::mtError, {vcl::mbOK}, 0);
            } else {
                gCmpLookup->Valor.clear();
            }
        }
        data::TField& campo = FDataSet->FieldByName(destino);
        const int tag = campo.Tag;
        // The raised tag marks the field during the assignment: a tag of 7 reads 1007 to any
        // handler that runs meanwhile, then returns to 7. The record is not posted here and stays
        // in edit.
        campo.Tag = tag + 1000;
        try {
            campo.SetAsString(origen.DisplayText());
        } catch (...) {
            // Restores the tag before the exception goes on; otherwise the next accept would add
            // another 1000.
            campo.Tag = tag;
            throw;
        }
        campo.Tag = tag;
    }
}
