// The grid's colours, chosen from its pop-up menu and kept in the version folder, and the export of the
// grid's rows as text or as a data packet.
#include "shell/UPARAREP.h"

#include <exception>

#include "platform/os/inifiles.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using rtl::Variant;

namespace {

// Writes `content` next to `path` and renames it into place, so that a reader never sees half a file.
void escribirArchivo(const std::string& path, const std::string& content) {
    os::WriteFileAtomically(path, content);
}

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string ColorATexto(vcl::TColor color) {
    return vcl::ColorToString(color);
}

void TfrmFormaReporte::CustomColor(vcl::TObject* Sender) {
    if (!ColorGrilla->Execute()) return;
    const Variant color(static_cast<int>(ColorGrilla->Color));
    if (Sender == ColorFoco1)
        DBGFrm->EstablecerColores(false, 'F', color);
    else if (Sender == ColorFilaA1)
        DBGFrm->EstablecerColores(false, 'A', color);
    else if (Sender == ColorFilaB1)
        DBGFrm->EstablecerColores(false, 'B', color);
    gBoColoresCambiados = true;
}

void TfrmFormaReporte::ColorFoco1Click(vcl::TObject* Sender) {
    CustomColor(Sender);
}
void TfrmFormaReporte::ColorFilaA1Click(vcl::TObject* Sender) {
    CustomColor(Sender);
}
void TfrmFormaReporte::ColorFilaB1Click(vcl::TObject* Sender) {
    CustomColor(Sender);
}

void TfrmFormaReporte::ColoresDefault1Click(vcl::TObject*) {
    DBGFrm->EstablecerColores(false, 'G', Variant::Null());
    gBoColoresCambiados = true;
}

void TfrmFormaReporte::DesactivarColores1Click(vcl::TObject*) {
    DBGFrm->EstablecerColores(true, 'G', Variant::Null());
    gBoColoresCambiados = true;
}

void TfrmFormaReporte::GuardarColoresGrilla() {
    os::ForceDirectories(os::VersionFolder());
    os::TIniFile ini(os::VersionFile("textos.ini"));
    ini.WriteString("GRILLA", "ColorFilaA", ColorATexto(DBGFrm->ColorFilaA));
    ini.WriteString("GRILLA", "ColorFilaB", ColorATexto(DBGFrm->ColorFilaB));
    ini.WriteString("GRILLA", "ColorFoco", ColorATexto(DBGFrm->ColorFoco));
}

void TfrmFormaReporte::Texto1Click(vcl::TObject*) {
    Exportar->DefaultExt = "txt";
    Exportar->Filter = "Texto|*.txt";
    if (Exportar->Execute()) ExportarDatos(1, Exportar->FileName);
}

bool TfrmFormaReporte::CampoExportable(const data::TField& Campo) const {
    if (Campo.FieldKind == data::TFieldKind::Calculated || Campo.FieldKind == data::TFieldKind::Lookup)
        return false;
    if (gBoAdministrador) return true;
    const bool mayusculas = DBQbe1->Mayusculas;
    for (const char* auditoria : {"act_usua", "act_hora", "act_esta"}) {
        const std::string nombre = mayusculas ? rtl::UpperCase(auditoria) : std::string(auditoria);
        if (Campo.FieldName == nombre) return false;
    }
    return true;
}

void TfrmFormaReporte::ExportarDatos(int pInTipo, const std::string& pStArchivo) {
    data::TDataSet* ds = DtsFrm->DataSet();
    if (pInTipo == 1) {
        rtl::TStringList lineas;
        vcl::Screen().SetCursor(vcl::crHourGlass);
        std::exception_ptr fallo;
        data::TBookmark marca;
        bool congelado = false;
        try {
            if (!ds) throw rtl::EDatabaseError("La grilla no tiene datos para exportar");
            ds->DisableControls();
            congelado = true;
            marca = ds->GetBookmark();
            ds->First();
            while (!ds->Eof()) {
                std::string linea;
                bool primero = true;
                for (int i = 0; i < ds->FieldCount(); ++i) {
                    const data::TField& campo = ds->Fields(i);
                    if (!CampoExportable(campo)) continue;
                    if (!primero) linea += '\t';
                    linea += campo.DisplayText();
                    primero = false;
                }
                lineas.Add(linea);
                ds->Next();
            }
        } catch (...) {
            fallo = std::current_exception();
        }
        // What was collected is written also after a failure, then the failure goes on.
        try {
            std::string contenido;
            for (const std::string& l : lineas.Items())
                contenido += l + "\r\n";
            escribirArchivo(pStArchivo, contenido);
        } catch (...) {
            if (!fallo) fallo = std::current_exception();
        }
        if (ds && congelado) {
            try {
                if (marca.Valid() && ds->BookmarkValid(marca)) ds->GotoBookmark(marca);
            } catch (...) {
            }
            ds->FreeBookmark(marca);
            ds->EnableControls();
        }
        vcl::Screen().SetCursor(vcl::crDefault);
        if (fallo) std::rethrow_exception(fallo);
    } else if (pInTipo == 2) {
        vcl::Screen().SetCursor(vcl::crHourGlass);
        try {
            if (!ds) throw rtl::EDatabaseError("La grilla no tiene datos para exportar");
            const data::DataPacket packet = ds->ToPacket();
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<DATAPACKET "
                              "Version=\"2.0\"><METADATA><FIELDS>";
            for (const data::FieldDef& f : packet.fields)
                xml += "<FIELD attrname=\"" + xmlEscape(f.name) + "\" fieldtype=\"" +
                       std::to_string(static_cast<int>(f.type)) + "\" WIDTH=\"" + std::to_string(f.size) +
                       "\"/>";
            xml += "</FIELDS></METADATA><ROWDATA>";
            for (const auto& row : packet.rows) {
                xml += "<ROW";
                for (size_t i = 0; i < packet.fields.size() && i < row.size(); ++i)
                    if (!row[i].IsEmptyOrNull())
                        xml += " " + xmlEscape(packet.fields[i].name) + "=\"" + xmlEscape(row[i].AsString()) +
                               "\"";
                xml += "/>";
            }
            xml += "</ROWDATA></DATAPACKET>\r\n";
            escribirArchivo(pStArchivo, xml);
        } catch (...) {
            vcl::Screen().SetCursor(vcl::crDefault);
            throw;
        }
        vcl::Screen().SetCursor(vcl::crDefault);
    }
}
