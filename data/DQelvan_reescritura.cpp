// The main selection's events: the rewriting before every open, the record count after open and
// close, the calculated names, and the statements derived from the rewriting.
#include "data/DQelvan.h"
#include "data/parametros_reporte.h"
#include "data/reescritura.h"
#include "library/UGnLibre.h"
#include "platform/rtl/sysutils.h"

using data::TFieldType;

namespace {

// The company's vacation concepts (Null when not defined), read only when the selection's filter needs
// them: payroll types checked with "Tiempo" or "Dinero".
std::pair<rtl::Variant, rtl::Variant> conceptosVacaciones(TDtmQelvan& dm,
                                                          const TSeleccionReporte& seleccion) {
    // Null is the answer in every case that finds no concept: filter not in use, dataset closed or
    // empty, or column absent.
    std::pair<rtl::Variant, rtl::Variant> conceptos{rtl::Variant::Null(), rtl::Variant::Null()};
    if (rtl::Trim(seleccion.codigosTipos).empty() ||
        !(seleccion.vacacionesTiempo || seleccion.vacacionesDinero))
        return conceptos;
    // The concepts of the current company: re-queried when the company changed since they were read
    // (ReConsultar asks the server only then).
    if (DtmGnLibre != nullptr) DtmGnLibre->ReConsultar(dm.QryNmParco, {rtl::Variant(vcl::Application().Tag)});
    if (dm.QryNmParco.Active() && !dm.QryNmParco.IsEmpty()) {
        if (const data::TField* f = dm.QryNmParco.FindField("COD_VACT")) conceptos.first = f->Value();
        if (const data::TField* f = dm.QryNmParco.FindField("COD_VACD")) conceptos.second = f->Value();
    }
    return conceptos;
}

// The same caption that QryNmRprenAfterOpen builds with the real count; a change of wording has to
// be made in both.
const char* kCantidadCero = "Selección de Empleados (0 Reg.)";

} // namespace

void TDtmQelvan::QryNmRprenBeforeOpen(data::TDataSet& /*DataSet*/) {
    // Names live for one open only, so a name changed in the database shows at the next one. The
    // -1 marks that no company has been read yet, which makes the first record load the names in
    // bulk.
    nombresEmpleado_.clear();
    nombresConcepto_.clear();
    empresaNombresLeidos_ = -1;
    empresaConceptosLeidos_ = -1;
    // These are pointers to the dataset's fields from the previous open; QryNmRprenCalcFields
    // looks them up again at its first record.
    camposNmRpren_.reset();
    // The selection as the form holds it at this open.
    const TSeleccionReporte seleccion = SeleccionActual();
    const auto [codVact, codVacd] = conceptosVacaciones(*this, seleccion);
    const qelvan::SentenciaReescrita r =
        qelvan::reescribirSentencia(QryNmRpren.CommandText(), seleccion, codVact, codVacd);
    TSentenciaGuardada& g = SentenciaGuardada;
    g.filtroTipos = r.filtroTipos;
    g.filtroVacac = r.filtroVacac;
    g.sentencia = r.filtrada;
    // The statement is put together in order: filtered text, then the union of the provisions if
    // there is one, then the ordering. ORDER BY applies to the whole union, so it has to be added
    // last.
    QryNmRpren.SetCommandText(g.sentencia);
    g.whereBase = r.whereBase;
    if (r.conProvisiones) {
        g.unionPropa = r.unionPropa;
        QryNmRpren.SQL().Add(g.unionPropa);
        // The saved statement receives the ordering but not the union, which is kept by itself in
        // unionPropa.
        g.sentencia += r.parteOrder;
        if (r.conBaseAporte) ArmarSentenciaBaseAporte(seleccion, r.antes, r.filtrada, r.whereProvisiones);
    }
    QryNmRpren.SQL().Add(r.parteOrder);
}

void TDtmQelvan::QryNmRprenAfterOpen(data::TDataSet& DataSet) {
    IParametrosReporte* f = ParametrosReporte();
    if (f != nullptr)
        f->MostrarCantidadRegistros("Selección de Empleados (" + std::to_string(DataSet.RecordCount()) +
                                    " Reg.)");
    // Taken from the form after each successful open; without a form the description is left
    // empty.
    SentenciaGuardada.tiposNomina = f != nullptr ? DescTiposNomina(f->SeleccionReporte()) : std::string();
}

void TDtmQelvan::QryNmRprenAfterClose(data::TDataSet& /*DataSet*/) {
    if (IParametrosReporte* f = ParametrosReporte()) f->MostrarCantidadRegistros(kCantidadCero);
}

void TDtmQelvan::QryNmRprenCalcFields(data::TDataSet& DataSet) {
    if (DtmGnLibre == nullptr) return;
    // This event runs for each record, so the six fields are looked up by name once per open and
    // reused.
    if (!camposNmRpren_)
        camposNmRpren_ =
            CamposNmRpren{&DataSet.FieldByName("cod_empl"),    &DataSet.FieldByName("nro_cont"),
                          &DataSet.FieldByName("cod_conc"),    &DataSet.FieldByName("tip_nomi"),
                          &DataSet.FieldByName("DtfNmbEmple"), &DataSet.FieldByName("DtfNmbConcepto")};
    const CamposNmRpren& f = *camposNmRpren_;
    const int empresa = static_cast<int>(vcl::Application().Tag);
    if (!f.codEmpl->IsNull()) {
        // The bulk reading comes first and normally fills the map; the query further down serves
        // only contracts it didn't bring. A change of company triggers a new reading, and the
        // company in the key keeps both sets of names apart.
        if (empresaNombresLeidos_ != empresa) leerNombresEmpleados(empresa);
        const double codigo = f.codEmpl->AsFloat();
        auto clave = std::make_tuple(empresa, codigo, f.nroCont->AsString());
        auto it = nombresEmpleado_.find(clave);
        if (it == nombresEmpleado_.end()) {
            DtmGnLibre->ReConsultar(
                QryEmpleado, {rtl::Variant(empresa), rtl::Variant(codigo), rtl::Variant(std::get<2>(clave))});
            // An empty optional is stored when the contract has no name, so a missing one costs a
            // single query and not one per row. The calculated field is then not written.
            std::optional<std::string> nombre;
            if (!QryEmpleado.IsEmpty())
                nombre = QryEmpleado.FieldByName("nom_empl").AsString() + " " +
                         QryEmpleado.FieldByName("ape_empl").AsString();
            it = nombresEmpleado_.emplace(std::move(clave), std::move(nombre)).first;
        }
        if (it->second) f.nombreEmpleado->SetAsString(*it->second);
    }
    if (!f.codConc->IsNull()) {
        const int codigo = f.codConc->AsInteger();
        // A provision row ("Z") carries the provision's code.
        const bool provision = rtl::Trim(f.tipNomi->AsString()) == "Z";
        // Only concepts are read in bulk. A provision's name is queried the first time its code
        // appears and then comes from the map.
        if (!provision && empresaConceptosLeidos_ != empresa) leerNombresConceptos(empresa);
        // The flag is part of the key because concept 10 and provision 10 can both occur and have
        // different names.
        auto clave = std::make_tuple(empresa, provision, codigo);
        auto it = nombresConcepto_.find(clave);
        if (it == nombresConcepto_.end()) {
            YClientDataSet& q = provision ? QryNmBepro : QryNmConce;
            DtmGnLibre->ReConsultar(q, {rtl::Variant(empresa), rtl::Variant(codigo)});
            std::optional<std::string> nombre;
            if (!q.IsEmpty()) nombre = q.FieldByName(provision ? "NOM_PROV" : "nom_conc").AsString();
            it = nombresConcepto_.emplace(std::move(clave), std::move(nombre)).first;
        }
        if (it->second) f.nombreConcepto->SetAsString(*it->second);
    }
}

// Every contract's employee name of the company in one statement: the rows of an open then find
// theirs without a statement each. A contract it does not list is looked up on its own as before.
void TDtmQelvan::leerNombresEmpleados(int empresa) {
    // Noted before the reading, so a reading that fails is not started again at each following row
    // of this open.
    empresaNombresLeidos_ = empresa;
    DtmGnLibre->ReConsultar(QryNombresEmpleados, {rtl::Variant(empresa)}, true);
    data::TField& codigo = QryNombresEmpleados.FieldByName("cod_empl");
    data::TField& contrato = QryNombresEmpleados.FieldByName("nro_cont");
    data::TField& nombre = QryNombresEmpleados.FieldByName("nom_empl");
    data::TField& apellido = QryNombresEmpleados.FieldByName("ape_empl");
    for (QryNombresEmpleados.First(); !QryNombresEmpleados.Eof(); QryNombresEmpleados.Next())
        if (!codigo.IsNull())
            nombresEmpleado_.emplace(std::make_tuple(empresa, codigo.AsFloat(), contrato.AsString()),
                                     nombre.AsString() + " " + apellido.AsString());
    QryNombresEmpleados.Close();
}

// Every concept name of the company in one statement, as leerNombresEmpleados does for the employees.
void TDtmQelvan::leerNombresConceptos(int empresa) {
    empresaConceptosLeidos_ = empresa;
    DtmGnLibre->ReConsultar(QryNombresConceptos, {rtl::Variant(empresa)}, true);
    data::TField& codigo = QryNombresConceptos.FieldByName("cod_conc");
    data::TField& nombre = QryNombresConceptos.FieldByName("nom_conc");
    for (QryNombresConceptos.First(); !QryNombresConceptos.Eof(); QryNombresConceptos.Next())
        if (!codigo.IsNull())
            nombresConcepto_.emplace(std::make_tuple(empresa, false, codigo.AsInteger()), nombre.AsString());
    QryNombresConceptos.Close();
}

void TDtmQelvan::GenerarFiltro() {
    bool sinWhere = false;
    // BeforeSumaryNmRcomp places this text right after "AND(", so it has to bring the closing
    // parenthesis. It is also the only piece there that can contain FECINIC2 and FECFINA2, without
    // which that function stops. It is derived from the statement as it stands now, so it must be
    // generated again after a rewriting.
    gStQuerySQL = qelvan::filtroComparativo(QryNmRpren.SQL().Text(), sinWhere);
    if (sinWhere) gStFiltroSQL.clear();
}

void TDtmQelvan::ArmarSentenciaBaseAporte(const TSeleccionReporte& seleccion, const std::string& pStSentencia,
                                          const std::string& pStSentenciaFiltrada,
                                          const std::string& pStWhere) {
    const qelvan::SentenciasBaseAporte s =
        qelvan::sentenciasBaseAporte(pStSentencia, pStSentenciaFiltrada, pStWhere, seleccion.acumulados);
    // The types are set after the text, on the parameters that belong to it. Both statements must
    // name all four, since ParamByName is called without testing whether they exist.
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

std::string TDtmQelvan::DescTiposNomina(const TSeleccionReporte& seleccion) {
    std::string texto;
    auto AgregarTexto = [&texto](const std::string& caption) {
        // The separator goes before every caption except the first: "A" and "B" give "A, B", and
        // no names give an empty text.
        if (!texto.empty()) texto += ", ";
        texto += caption;
    };
    for (const std::string& nombre : seleccion.nombresTipos)
        AgregarTexto(nombre);
    return texto;
}
