// The single-value lookups on the scratch dataset QryTemporal and the statement-tail editors.
#include "data/DQelvan.h"
#include "data/sentencias_texto.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

// Binds a lookup value to a parameter by the value's own kind. Returns false for a value that the
// lookups do not take (a blank text, null, Boolean, 64-bit integers, arrays, blobs): the parameter
// then gets `sustituto`.
bool bindValue(data::TParam& param, const rtl::Variant& value, const rtl::Variant& sustituto) {
    switch (value.Type()) {
    case rtl::VarType::SmallInt:
    case rtl::VarType::Integer:
        param.SetAsInteger(value.AsInteger());
        return true;
    case rtl::VarType::Double:
    case rtl::VarType::Currency:
        param.SetAsFloat(value.AsDouble());
        return true;
    case rtl::VarType::Date:
        param.SetAsDateTime(value.AsDateTime());
        return true;
    case rtl::VarType::String:
        if (!rtl::Trim(value.AsString()).empty()) {
            param.SetAsString(value.AsString());
            return true;
        }
        break;
    default:
        break;
    }
    if (sustituto.IsString())
        param.SetAsString(sustituto.AsString());
    else
        param.SetAsInteger(sustituto.AsInteger());
    return false;
}

rtl::Variant firstValue(YClientDataSet& ds) {
    if (ds.IsEmpty() || ds.FieldCount() == 0) return rtl::Variant::Null();
    rtl::Variant v = ds.Fields(0).Value();
    return v.IsEmpty() ? rtl::Variant::Null() : v;
}

// Replaces the tail of a statement from the first `palabra` (found in capitals, outside quoted
// literals) by `clausula`; without the keyword the clause follows the whole text.
void replaceTail(YClientDataSet& ds, const std::string& palabra, const std::string& clausula) {
    const std::string texto = ds.CommandText();
    const size_t pos = qelvan::findOutsideQuotes(qelvan::upperCaseOutsideQuotes(texto), palabra);
    const std::string kept = pos == qelvan::kNoEncontrado ? texto : texto.substr(0, pos);
    ds.SetCommandText(kept + clausula);
}

} // namespace

rtl::Variant TDtmQelvan::Buscar(const std::string& pStSql, const std::vector<rtl::Variant>& pVaValores) {
    QryTemporal.Close();
    QryTemporal.SetCommandText(pStSql);
    data::TParams& params = QryTemporal.Params();
    if (params.Count() != static_cast<int>(pVaValores.size()))
        throw rtl::Exception("El número de parametros es diferente al número de valores");
    for (size_t i = 0; i < pVaValores.size(); ++i)
        bindValue(params.Items(static_cast<int>(i)), pVaValores[i], rtl::Variant(0));
    QryTemporal.Open();
    return firstValue(QryTemporal);
}

rtl::Variant TDtmQelvan::BuscarDato(const std::string& pStCampo, const std::string& pStTabla,
                                    const std::vector<std::string>& pArCampos,
                                    const std::vector<rtl::Variant>& pVaValores) {
    if (pArCampos.size() != pVaValores.size())
        throw rtl::Exception("El número de campos es diferente al número de valores");
    QryTemporal.Close();
    QryTemporal.SetCommandText("SELECT " +
                               qelvan::upperCaseOutsideQuotes(pStCampo + " FROM " + pStTabla + " WHERE "));
    bool vacia = false;
    for (size_t i = 0; i < pArCampos.size(); ++i) {
        QryTemporal.SQL().Add(qelvan::upperCaseOutsideQuotes(pArCampos[i] + " = :" + pArCampos[i] + " AND "));
        if (!bindValue(QryTemporal.Params().Items(static_cast<int>(i)), pVaValores[i], rtl::Variant("0")))
            vacia = true;
    }
    // Every lookup stays within the current company unless it names the company itself.
    if (!qelvan::containsOutsideQuotes(QryTemporal.CommandText(), "COD_EMPR"))
        QryTemporal.SQL().Add(" COD_EMPR = " + std::to_string(vcl::Application().Tag) + " AND ");
    QryTemporal.SQL().Add(vacia ? " 1 = 0 " : " 1 = 1 ");
    QryTemporal.Open();
    return firstValue(QryTemporal);
}

void TDtmQelvan::AddGroupBy(YClientDataSet& pQuery, const std::string& pStGroupBy) {
    replaceTail(pQuery, "GROUP BY", pStGroupBy);
}

void TDtmQelvan::AddOrderBy(YClientDataSet& pQuery, const std::string& pStOrderBy) {
    replaceTail(pQuery, "ORDER BY", pStOrderBy);
}
