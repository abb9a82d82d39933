// Re-query of parameterised datasets: the values are bound by position and the dataset goes back to
// its server only when it is closed, a value changed, or the caller forces it.
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

using data::TFieldType;
using rtl::VarType;

// Assigns a value by the variant's own kind (parameters of a type without a typed setter of its own).
void asignarPorClase(data::TParam& p, const rtl::Variant& v) {
    switch (v.Type()) {
    case VarType::SmallInt:
        p.SetAsSmallInt(v.AsInteger());
        break;
    case VarType::Integer:
        p.SetAsInteger(v.AsInteger());
        break;
    case VarType::Double:
    case VarType::Currency:
        p.SetAsFloat(v.AsDouble());
        break;
    case VarType::Date:
        p.SetAsDateTime(v.AsDateTime());
        break;
    case VarType::String:
        p.SetAsString(v.AsString());
        break;
    default: // Boolean, 64-bit integers, blobs, arrays: the variant itself
        p.SetValue(v);
        break;
    }
}

// Assigns a value typed by the parameter's data type. A value that does not convert raises the
// runtime's conversion error.
void asignar(data::TParam& p, const rtl::Variant& v) {
    switch (p.DataType()) {
    case TFieldType::String:
        p.SetAsString(v.AsString());
        break;
    case TFieldType::SmallInt:
        // Converted to an integer, then cut to its low 16 bits (70000 gives 4464).
        p.SetAsSmallInt(static_cast<int>(static_cast<uint32_t>(v.AsInt64())));
        break;
    case TFieldType::Integer:
    case TFieldType::Word:
        p.SetAsInteger(v.AsInteger());
        break;
    case TFieldType::Float:
    case TFieldType::Currency:
        p.SetAsFloat(v.AsDouble());
        break;
    case TFieldType::Date:
        p.SetAsDate(v.AsDateTime());
        break;
    case TFieldType::DateTime:
        p.SetAsDateTime(v.AsDateTime());
        break;
    default:
        asignarPorClase(p, v);
        break;
    }
}

// Whether the parameter already holds the value, as this operation would assign it: a value compares
// against what assigning it would store, so a value assigned on one call is recognised as unchanged on
// the next (also when the assignment converts or cuts it).
bool mismoValor(const data::TParam& p, const rtl::Variant& v) {
    data::TParam asignado = p;
    try {
        asignar(asignado, v);
    } catch (const rtl::Exception&) {
        return false; // the reopening raises the conversion error
    }
    return p.Value() == asignado.Value();
}

bool MismosParametros(const data::TParams& params, const std::vector<rtl::Variant>& valores) {
    if (valores.empty()) return false;
    for (size_t i = 0; i < valores.size(); ++i) {
        if (valores[i].IsEmptyOrNull()) return false;
        if (!mismoValor(params.Items(static_cast<int>(i)), valores[i])) return false;
    }
    return true;
}

} // namespace

void TDtmGnLibre::reConsultar(data::TDataSet& dataset, data::TParams& params,
                              const std::vector<rtl::Variant>& valores, bool forzar) {
    if (static_cast<int>(valores.size()) > params.Count())
        throw rtl::Exception(rtl::Format("La consulta %s tiene %d parámetros y se le dieron %d valores",
                                         {rtl::Variant(dataset.Name), rtl::Variant(params.Count()),
                                          rtl::Variant(static_cast<int>(valores.size()))}));
    if (forzar || !dataset.Active() || !MismosParametros(params, valores)) {
        dataset.Close();
        for (size_t i = 0; i < valores.size(); ++i)
            if (!valores[i].IsEmptyOrNull()) asignar(params.Items(static_cast<int>(i)), valores[i]);
        for (int i = 0; i < params.Count(); ++i) {
            const data::TParam& p = params.Items(i);
            if (p.ParamType() == data::TParamType::Input && p.IsNull())
                throw rtl::Exception(rtl::Format("No se ha asignado el parámetro %d de la consulta %s",
                                                 {rtl::Variant(i + 1), rtl::Variant(dataset.Name)}));
        }
        dataset.Open();
    }
    if (dataset.Active() && !dataset.IsEmpty()) dataset.First();
}

void TDtmGnLibre::ReConsultar(YClientDataSet& pQuery, const std::vector<rtl::Variant>& pVaValores) {
    reConsultar(pQuery, pQuery.Params(), pVaValores, false);
}

void TDtmGnLibre::ReConsultar(YClientDataSet& pQuery, const std::vector<rtl::Variant>& pVaValores,
                              bool pBoForzar) {
    reConsultar(pQuery, pQuery.Params(), pVaValores, pBoForzar);
}

void TDtmGnLibre::ReConsultar(YQuery& pQuery, const std::vector<rtl::Variant>& pVaValores) {
    reConsultar(pQuery, pQuery.Params(), pVaValores, false);
}

void TDtmGnLibre::ReConsultar(YQuery& pQuery, const std::vector<rtl::Variant>& pVaValores, bool pBoForzar) {
    reConsultar(pQuery, pQuery.Params(), pVaValores, pBoForzar);
}
