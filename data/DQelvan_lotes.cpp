// Reading by batches: the lookups that the reports make once per employee of the employee list
// QryAcumEmpls, read for all its employees in one statement (a part of at most kEmpleadosPorParte
// employees) and handed out per employee and contract. Each batch statement is the employee's own
// statement over the list of employees, with the key columns first; its rows keep the order of the
// statement, so each employee's rows come in the order that the employee's own statement gives.
#include <algorithm>
#include <cctype>
#include <optional>

#include "data/DQelvan.h"
#include "data/parametros_reporte.h"
#include "data/sentencias_texto.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

// Both leerLote and calcularPorLote cut the list by this size. With 2500 employees they send three
// statements, for positions 0 to 999, 1000 to 1999 and 2000 to 2499.
constexpr size_t kEmpleadosPorParte = 1000;

// The text that identifies a value of a parameter, with its kind.
std::string valorTexto(const rtl::Variant& v) {
    // Null and empty give the same text. The other kinds carry a prefix, so that the number 5 and
    // the text "5" don't end up in the same batch identity in responderLote.
    if (v.IsEmptyOrNull()) return "null";
    if (v.Type() == rtl::VarType::Date) return "d" + rtl::FloatToStr(v.AsDateTime());
    return std::to_string(static_cast<int>(v.Type())) + ":" + rtl::VarToStr(v);
}

// An employee's code as the statements write it.
std::string codigoEmpleado(const rtl::Variant& v) {
    // Going through a double gives an integer and a floating value of the same code the same text.
    // That text is both what goes into the IN list and the key of the lookups, so the two must not
    // be formatted differently.
    return rtl::FloatToStr(v.AsDouble());
}

std::string contratoTexto(const rtl::Variant& v) {
    // Trailing blanks are dropped, so a contract that arrives padded from one column and unpadded
    // from another still matches. Null, empty and blank contracts all become the empty text.
    return v.IsEmptyOrNull() ? std::string() : rtl::TrimRight(rtl::VarToStr(v));
}

std::string claveContrato(const rtl::Variant& empleado, const rtl::Variant& contrato) {
    // The separator keeps the two parts apart: employee 1 with contract "23" and employee 12 with
    // contract "3" would otherwise both give "123".
    return codigoEmpleado(empleado) + '\x1f' + contratoTexto(contrato);
}

// The dot and the colon count as part of a name, so a search for "COD_EMPL = :COD_EMPL" does not
// stop inside "A.COD_EMPL = :COD_EMPL". The cast is needed because isalnum is undefined for
// negative char values.
bool letraDeNombre(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == ':';
}

// The position of "COLUMNA = :PARAMETRO" as a whole (not inside a longer name), outside quotes and
// without case; kNoEncontrado when absent.
size_t buscarCondicion(const std::string& texto, const std::string& condicion) {
    for (size_t at = qelvan::findOutsideQuotes(texto, condicion, 0, true); at != qelvan::kNoEncontrado;
         at = qelvan::findOutsideQuotes(texto, condicion, at + 1, true)) {
        const size_t fin = at + condicion.size();
        // Both neighbours are checked: the one before rejects a qualified or longer column, the
        // one after rejects a longer parameter such as :COD_EMPL2. The start and the end of the
        // text count as boundaries.
        if ((at == 0 || !letraDeNombre(texto[at - 1])) && (fin >= texto.size() || !letraDeNombre(texto[fin])))
            return at;
    }
    return qelvan::kNoEncontrado;
}

// The last occurrence of a keyword outside quotes (without case), or kNoEncontrado.
size_t ultima(const std::string& texto, const std::string& palabra) {
    // Each hit overwrites the one before, so when a subquery and the outer statement that follows
    // it both have the keyword, the outer one is returned.
    size_t found = qelvan::kNoEncontrado;
    for (size_t at = qelvan::findOutsideQuotes(texto, palabra, 0, true); at != qelvan::kNoEncontrado;
         at = qelvan::findOutsideQuotes(texto, palabra, at + 1, true))
        found = at;
    return found;
}

// Joins the codes of the half-open range from `desde` up to but not including `hasta`. They are
// written without quotes, which works because empleadosDelListado admits numeric values only.
std::string lista(const std::vector<std::string>& empleados, size_t desde, size_t hasta) {
    std::string out;
    for (size_t i = desde; i < hasta; ++i)
        out += (i > desde ? ", " : "") + empleados[i];
    return out;
}

void copiarParametros(const data::TParams& desde, data::TParams& hacia) {
    // The loop goes over the target's parameters, not the source's. A key or filter parameter that
    // the batch text no longer names is therefore skipped without error, and a target parameter
    // unknown to the source keeps what it had.
    for (int i = 0; i < hacia.Count(); ++i) {
        data::TParam& p = hacia.Items(i);
        if (const data::TParam* q = desde.FindParam(p.Name())) {
            p.SetDataType(q->DataType());
            p.SetValue(q->Value());
        }
    }
}

} // namespace

// The employees of the open employee list, read again when it was opened again; false when it is
// not open or has no employee.
bool TDtmQelvan::empleadosDelListado() {
    if (!QryAcumEmpls.Active()) return false;
    // The handlers set in disenoLotes raise aperturaEmpleados_ at each open and close of the list.
    // A different number means that the codes, the batches and the calculated values belong to a
    // former list, so they are dropped together.
    if (aperturaLista_ != aperturaEmpleados_) {
        aperturaLista_ = aperturaEmpleados_;
        empleadosLote_.clear();
        conjuntoEmpleados_.clear();
        lotes_.clear();
        calculados_.reset();
        const data::DataPacket filas = QryAcumEmpls.ToPacket();
        // The field count stands for "not found". In that case the collections were already
        // emptied and the opening noted, so later calls also return false through the empty list.
        size_t columna = filas.fields.size();
        for (size_t i = 0; i < filas.fields.size(); ++i)
            if (rtl::SameText(filas.fields[i].name, "COD_EMPL")) columna = i;
        if (columna == filas.fields.size()) return false;
        for (const auto& fila : filas.rows) {
            const rtl::Variant& v = fila[columna];
            if (v.IsEmptyOrNull() || !v.IsNumeric()) continue;
            const std::string codigo = codigoEmpleado(v);
            // An employee with several contracts appears in several rows but goes into the list
            // once. The vector keeps the order that the parts are cut from, and the set answers
            // whether an employee is covered by the batches.
            if (conjuntoEmpleados_.insert(codigo).second) empleadosLote_.push_back(codigo);
        }
    }
    return !empleadosLote_.empty();
}

// Turns the template of marcarClaves into the batch statement, runs it part by part and indexes
// the rows by key. For example "SELECT X FROM T WHERE" with two marks becomes "SELECT COD_EMPL AS
// LOTE_CLAVE1, NRO_CONT AS LOTE_CLAVE2, X FROM T WHERE COD_EMPL IN (...) AND 1 = 1". It returns
// false when the statement can't be converted; database errors pass through to responderLote,
// which handles them.
bool TDtmQelvan::leerLote(const YClientDataSet& origen, const std::string& plantilla,
                          const data::TParams& params, const DefinicionLote& def, Lote& lote) {
    // The statement over a list of employees: the employee's condition becomes a list, the
    // contract's is dropped, the key columns come first and group the rows where the statement
    // groups or sums them.
    std::string base = plantilla;
    std::string columnas;
    for (size_t i = 0; i < def.claves.size(); ++i) {
        // The mark is two characters, the second a single digit, so it must be built exactly as
        // marcarClaves builds it and a definition can have at most ten keys.
        const std::string marca = {'\x02', static_cast<char>('0' + i)};
        const size_t at = base.find(marca);
        if (at == std::string::npos) return false;
        // The first key takes the place of the list, itself still a mark until the parts are cut.
        // The others become a condition that is true, which keeps the WHERE valid and brings the
        // rows of every contract, told apart later by their key.
        base.replace(at, marca.size(), i == 0 ? def.claves[i].second + " IN (\x01)" : "1 = 1");
        columnas += (i ? ", " : "") + def.claves[i].second;
    }
    const size_t select = qelvan::findOutsideQuotes(base, "SELECT", 0, true);
    // Only blanks may stand before the first SELECT, since the key columns are inserted right
    // behind it.
    if (select == qelvan::kNoEncontrado || !rtl::Trim(base.substr(0, select)).empty()) return false;
    // The key columns would land in front of the word DISTINCT and break the statement, so such a
    // statement is left to run per employee.
    if (rtl::UpperCase(rtl::Trim(base.substr(select + 6, 10))).rfind("DISTINCT", 0) == 0) return false;
    std::string seleccion;
    for (size_t i = 0; i < def.claves.size(); ++i)
        seleccion += " " + def.claves[i].second + " AS LOTE_CLAVE" + std::to_string(i + 1) + ",";
    base.insert(select + 6, seleccion);
    const size_t agrupa = ultima(base, "GROUP BY");
    if (agrupa != qelvan::kNoEncontrado) {
        // The keys go in front of the statement's own grouping: "GROUP BY X" becomes "GROUP BY
        // A.COD_EMPL, A.NRO_CONT, X". The columns themselves are named here, not their LOTE_CLAVE
        // aliases.
        base.insert(agrupa + 8, " " + columnas + ",");
    } else if (def.unaFila) {
        // An aggregate without grouping would add up all the employees together, so the keys
        // become its grouping. SQL wants GROUP BY ahead of ORDER BY, hence the insertion before
        // the latter when there is one.
        const size_t ordena = ultima(base, "ORDER BY");
        if (ordena != qelvan::kNoEncontrado)
            base.insert(ordena, " GROUP BY " + columnas + " ");
        else
            base += " GROUP BY " + columnas;
    }
    // Searched only now because the insertions above move the text. The position then holds for
    // every part, as each part starts from a fresh copy of `base`.
    const size_t hueco = base.find('\x01');

    lote = Lote{};
    lote.claves = def.claves.size();
    // An aggregate with no GROUP BY of its own returns one row even when nothing matches, while a
    // grouped one returns none. The flag lets responderLote reproduce that row for an employee the
    // batch has no rows for.
    lote.unaFila = def.unaFila && agrupa == qelvan::kNoEncontrado;
    // QryLote is shared by all batches and by calcularPorLote, so it must be pointed at the server
    // and provider of the dataset being answered before each reading.
    QryLote.RemoteServer = origen.RemoteServer;
    QryLote.ProviderName = origen.ProviderName;
    for (size_t desde = 0; desde < empleadosLote_.size(); desde += kEmpleadosPorParte) {
        const size_t hasta = std::min(empleadosLote_.size(), desde + kEmpleadosPorParte);
        std::string texto = base;
        texto.replace(hueco, 1, lista(empleadosLote_, desde, hasta));
        QryLote.Close();
        QryLote.SetCommandText(texto);
        // Comes after the text is set, because copiarParametros fills whatever parameters QryLote
        // has at that moment.
        copiarParametros(params, QryLote.Params());
        QryLote.Open();
        data::DataPacket parte = QryLote.ToPacket();
        QryLote.Close();
        if (lote.filas.fields.empty()) lote.filas.fields = parte.fields;
        for (const data::RowRef fila : parte.rows) {
            if (fila.size() < lote.claves) continue;
            const std::string clave =
                claveContrato(fila[0], lote.claves > 1 ? fila[1] : rtl::Variant::Null());
            // The group stores positions in the common row list, which runs on across the parts.
            // The position is the size before the row is added, so this line must stay ahead of
            // the next one.
            lote.grupos[clave].push_back(lote.filas.rows.size());
            lote.filas.rows.push_back(fila.values());
        }
    }
    return lote.filas.fields.size() >= lote.claves;
}

namespace {

// The literal at `at` (a number, or a quoted text with its quotes doubled inside) as a value, and
// where it ends; nothing when there is none.
std::optional<rtl::Variant> literal(const std::string& texto, size_t at, size_t& fin) {
    // `fin` is written only on success and points just past the literal. The text 'A''B' gives the
    // value A'B, and a quote that is never closed gives nothing.
    while (at < texto.size() && texto[at] == ' ')
        ++at;
    if (at < texto.size() && texto[at] == '\'') {
        std::string valor;
        for (size_t i = at + 1; i < texto.size(); ++i) {
            if (texto[i] != '\'') {
                valor += texto[i];
            } else if (i + 1 < texto.size() && texto[i + 1] == '\'') {
                valor += '\'';
                ++i;
            } else {
                fin = i + 1;
                return rtl::Variant(valor);
            }
        }
        return std::nullopt;
    }
    size_t i = at;
    // The scan merely collects characters that can occur in a number; TryStrToFloat decides
    // whether they form one. "12 AND" stops at the blank and gives 12, while "1-2" is collected
    // whole and then refused.
    while (i < texto.size() && (std::isdigit(static_cast<unsigned char>(texto[i])) || texto[i] == '.' ||
                                texto[i] == '-' || texto[i] == 'E' || texto[i] == 'e' || texto[i] == '+'))
        ++i;
    double d = 0;
    if (i == at || !rtl::TryStrToFloat(texto.substr(at, i - at), d)) return std::nullopt;
    fin = i;
    return rtl::Variant(d);
}

// The statement with the condition of each key replaced by a mark ("\x02" and the key's number),
// and the value each key is compared with; nothing when a condition is not there.
std::optional<std::string> marcarClaves(const std::string& sentencia, const data::TParams& params,
                                        const std::vector<std::pair<std::string, std::string>>& claves,
                                        std::vector<rtl::Variant>& valores) {
    // Taking the employee's value out of the text makes the template equal for every employee,
    // which is what lets them share one batch. `valores` follows the order of the keys, so callers
    // find the employee first and the contract second.
    std::string out = sentencia;
    valores.clear();
    for (size_t i = 0; i < claves.size(); ++i) {
        const std::string marca = {'\x02', static_cast<char>('0' + i)};
        const auto& [parametro, columna] = claves[i];
        if (!parametro.empty()) {
            const data::TParam* p = params.FindParam(parametro);
            const std::string condicion = columna + " = :" + parametro;
            const size_t at = buscarCondicion(out, condicion);
            if (!p || at == qelvan::kNoEncontrado) return std::nullopt;
            out.replace(at, condicion.size(), marca);
            valores.push_back(p->Value());
        } else {
            const std::string condicion = columna + " = ";
            // The search is for the column alone: with " = " included, the first digit of the
            // literal would count as a continuing name and the match would be rejected. The
            // operator is checked separately, and only the first whole occurrence of the column is
            // considered.
            const size_t at = buscarCondicion(out, columna);
            size_t fin = 0;
            if (at == qelvan::kNoEncontrado || !rtl::SameText(out.substr(at, condicion.size()), condicion))
                return std::nullopt;
            const std::optional<rtl::Variant> v = literal(out, at + condicion.size(), fin);
            if (!v) return std::nullopt;
            // The mark replaces everything from the column to the end of the literal. "a.cod_empl
            // = 1234 AND" leaves the mark followed by " AND", and 1234 goes to `valores`.
            out.replace(at, fin - at, marca);
            valores.push_back(*v);
        }
    }
    return out;
}

// A date-time as the drivers bind it (to the second), for comparisons made here as the database
// makes them; nothing for a value that is not a date-time.
std::optional<double> instante(const rtl::Variant& v) {
    if (v.IsEmptyOrNull()) return std::nullopt;
    rtl::TDateTime dt = 0;
    if (v.Type() == rtl::VarType::Date) {
        dt = v.AsDateTime();
    } else if (!v.IsString() || !data::TryParseIsoDateTime(v.AsString(), dt)) {
        return std::nullopt;
    }
    rtl::TDateTime exacto = 0;
    // Limits and row values both make this round trip through text, so they lose the same
    // precision and a comparison of two equal seconds holds for "<=" and ">=" alike.
    if (!data::TryParseIsoDateTime(data::IsoDateTimeText(dt), exacto)) return std::nullopt;
    return exacto;
}

} // namespace

// Answers a dataset's open from a batch, reading that batch the first time it is needed. The
// result is true also when the employee has no rows; false means that this definition can't answer
// and the dataset's own statement has to run.
bool TDtmQelvan::responderLote(YClientDataSetLote& ds, const DefinicionLote& def, data::DataPacket& out) {
    if (!LeerPorLotes) return false;
    const std::string sentencia = ds.CommandText();
    // One dataset can carry several definitions, and the beginning of the text tells which one
    // applies. Leading blanks and case are ignored, and an empty `comienzo` accepts any statement.
    if (!def.comienzo.empty() &&
        !rtl::SameText(rtl::TrimLeft(sentencia).substr(0, def.comienzo.size()), def.comienzo))
        return false;
    // Must run before conjuntoEmpleados_ and lotes_ are consulted, since it is the call that
    // empties them when the list was opened again.
    if (!empleadosDelListado()) return false;
    const data::TParams& params = ds.Params();
    std::vector<rtl::Variant> valores;
    std::optional<std::string> plantilla = marcarClaves(sentencia, params, def.claves, valores);
    if (!plantilla) return false;
    // The date conditions left out, and each employee's own dates.
    std::vector<std::optional<double>> limites;
    // These dates differ per employee, so in the batch their conditions become "1 = 1" and the
    // rows are filtered when they are handed out. `limites` stays parallel to def.filtros. A
    // missing condition or a limit that is not a date-time gives up the batch.
    for (const FiltroLote& filtro : def.filtros) {
        const std::string condicion = filtro.columna + " " + filtro.operador + " :" + filtro.parametro;
        const size_t at = buscarCondicion(*plantilla, condicion);
        const data::TParam* p = params.FindParam(filtro.parametro);
        if (at == qelvan::kNoEncontrado || !p) return false;
        plantilla->replace(at, condicion.size(), "1 = 1");
        limites.push_back(instante(p->Value()));
        if (!limites.back()) return false;
    }
    const rtl::Variant& empleado = valores.front();
    if (empleado.IsEmptyOrNull() || !empleado.IsNumeric()) return false;
    // The batch holds only employees of the list. Without this check an employee outside it would
    // be reported as having no rows.
    if (!conjuntoEmpleados_.count(codigoEmpleado(empleado))) return false;
    const rtl::Variant contrato = valores.size() > 1 ? valores[1] : rtl::Variant::Null();

    // Two requests share a batch when dataset, template and remaining parameters are equal.
    // Another company or period therefore reads a new batch, while keys and filter dates are left
    // out because they change from employee to employee.
    std::string identidad = ds.Name + '\x1f' + *plantilla;
    for (int i = 0; i < params.Count(); ++i) {
        const data::TParam& p = params.Items(i);
        bool clave = false;
        for (const auto& c : def.claves)
            clave = clave || rtl::SameText(c.first, p.Name());
        for (const FiltroLote& filtro : def.filtros)
            clave = clave || rtl::SameText(filtro.parametro, p.Name());
        if (!clave)
            identidad += '\x1f' + p.Name() + "=" + std::to_string(static_cast<int>(p.DataType())) + "/" +
                         valorTexto(p.Value());
    }
    auto it = lotes_.find(identidad);
    if (it == lotes_.end()) {
        // Keeps at most 16 batches in memory by dropping them all at once. This has to happen
        // before the emplace below, so that no iterator or reference into the map is in use.
        if (lotes_.size() >= 16) lotes_.clear();
        Lote lote;
        bool leido = false;
        try {
            leido = leerLote(ds, *plantilla, params, def, lote);
        } catch (const rtl::EDatabaseError&) {
            leido = false; // a batch the server refuses: each employee's own statement runs instead
        }
        it = lotes_.emplace(identidad, std::move(lote)).first;
        // The refusal is stored under the identity with zero keys, so the next employees don't
        // repeat the failing batch. It also keeps a half-read batch from being used after an error
        // in a later part.
        if (!leido) it->second.claves = 0; // this statement is asked per employee
    }
    const Lote& lote = it->second;
    if (lote.claves == 0) return false;

    out = data::DataPacket();
    // The key columns at the front are cut off, so the dataset receives just the columns its own
    // statement would return.
    out.fields.assign(lote.filas.fields.begin() + static_cast<std::ptrdiff_t>(lote.claves),
                      lote.filas.fields.end());
    const auto grupo = lote.grupos.find(claveContrato(empleado, contrato));
    std::vector<size_t> columnasFiltro;
    for (const FiltroLote& filtro : def.filtros) {
        // The field is looked for among the outgoing columns and then shifted by the keys:
        // position 2 there is position 4 in a batch row with two keys.
        size_t c = 0;
        while (c < out.fields.size() && !rtl::SameText(out.fields[c].name, filtro.campo))
            ++c;
        if (c == out.fields.size()) return false;
        columnasFiltro.push_back(c + lote.claves);
    }
    // A key without a group means the batch found nothing for this contract. `out` then keeps its
    // fields and no rows, unless the statement is a plain aggregate.
    if (grupo != lote.grupos.end()) {
        for (size_t r : grupo->second) {
            const std::vector<rtl::Variant> fila = lote.filas.rows[r].values();
            bool pasa = true;
            for (size_t f = 0; f < def.filtros.size() && pasa; ++f) {
                const std::optional<double> v = instante(fila[columnasFiltro[f]]);
                // A null or unreadable date in the row fails the filter, as a comparison with null
                // does in SQL. Any operator other than "<=" is applied as ">=".
                pasa = v && (def.filtros[f].operador == "<=" ? *v <= *limites[f] : *v >= *limites[f]);
            }
            if (!pasa) continue;
            out.rows.push_back(std::vector<rtl::Variant>(
                fila.begin() + static_cast<std::ptrdiff_t>(lote.claves), fila.end()));
        }
    } else if (lote.unaFila) {
        out.rows.push_back(
            std::vector<rtl::Variant>(out.fields.size(), rtl::Variant::Null())); // a sum over no rows
    }
    return true;
}

void TDtmQelvan::disenoLotes() {
    // Opening and closing both count, so whatever was read for one opening of the list is never
    // taken for another.
    QryAcumEmpls.AfterOpen = [this](data::TDataSet&) { ++aperturaEmpleados_; };
    QryAcumEmpls.AfterClose = [this](data::TDataSet&) { ++aperturaEmpleados_; };
    // Each pair is the parameter's name and the column as the statement writes it. The alias
    // matters, because marcarClaves searches for the literal text "A.COD_EMPL = :COD_EMPL".
    const std::pair<std::string, std::string> empleado{"COD_EMPL", "COD_EMPL"},
        contrato{"NRO_CONT", "NRO_CONT"}, empleadoA{"COD_EMPL", "A.COD_EMPL"},
        contratoA{"NRO_CONT", "A.NRO_CONT"};
    // After the dataset come the keys, whether it is a one-row aggregate, the required beginning
    // and the date filters (parameter, column, operator, result field). The two filters keep rows
    // whose interval meets the employee's: with dates from 1 to 31 March, a row from 20 February
    // to 5 March passes both. An empty parameter name means that the key is a literal in the text.
    const struct {
        YClientDataSetLote& ds;
        DefinicionLote def;
    } lotes[] = {
        {QryEmplAcum, {{empleadoA, contratoA}, false, ""}},
        {QryEmplProp, {{empleado, contrato}, false, ""}},
        {QryAboEmpl, {{empleadoA, contratoA}, true, ""}},
        {QryNmAcumPren, {{empleado, contrato}, false, ""}},
        {QryNmCuent, {{empleadoA, contratoA}, false, ""}},
        {QryNmBases, {{empleado, contrato}, true, ""}},
        {QryBiCargo, {{{"P_COD_EMPL", "A.COD_EMPL"}, {"P_NRO_CONT", "A.NRO_CONT"}}, false, ""}},
        // The scratch dataset, for the per-contract statements of the non-worked days.
        {QryTemporal, {{{"", "a.cod_empl"}, {"", "a.nro_cont"}}, false, "SELECT c.dia_toma"}},
        {QryTemporal,
         {{{"CODEMPL", "A.COD_EMPL"}, {"NROCONT", "A.NRO_CONT"}},
          false,
          "SELECT A.COD_EMPR, A.RMT_DIAS",
          {{"PDTFECLIQU", "A.FEC_DESD", "<=", "FEC_DESD"}, {"PDTFECINIC", "A.FEC_HAST", ">=", "FEC_HAST"}}}},
        {QryTemporal, {{empleado, contrato}, false, "SELECT * FROM NM_CONTR WHERE"}},
    };
    // A dataset has a single Responder, so its definitions are gathered first and tried in the
    // order of the table. Assigning one by one would leave QryTemporal with the last definition
    // only.
    std::map<YClientDataSetLote*, std::vector<DefinicionLote>> porDataset;
    for (const auto& l : lotes)
        porDataset[&l.ds].push_back(l.def);
    for (auto& [ds, defs] : porDataset)
        ds->Responder = [this, defs = defs](YClientDataSetLote& d, data::DataPacket& out) {
            for (const DefinicionLote& def : defs)
                if (responderLote(d, def, out)) return true;
            return false;
        };
}

// ---- the calculated fields of the employee list

struct TDtmQelvan::CalculadosLote {
    // Down to the two flags, these fields say what the values were read for. calcularPorLote
    // compares them at each record and reads everything again when one differs.
    uint64_t apertura = 0;
    int empresa = 0;
    rtl::TDateTime inicio = 0, fin = 0;
    bool cesantias = false, prima = false;
    std::map<std::string, std::vector<rtl::Variant>> nombres;     // by employee: NOM_EMPL, APE_EMPL, COD_INTE
    std::map<std::string, rtl::Variant> categoria;                // by employee
    std::map<std::string, std::vector<rtl::Variant>> sueldo;      // by contract: SUE_BASI, CON_FIJ1..3
    std::map<std::string, rtl::Variant> banco;                    // by contract
    std::map<std::string, std::vector<rtl::Variant>> liquidacion; // by contract: BAS_LIQU, DIA_NOTR
    std::map<int, rtl::Variant> centros;                          // by cost centre
    bool fallido = false; // the server refused a batch: each record's own lookups run instead
};

namespace {

// A null amount counts as zero, so one missing fixed concept does not spoil the sum of the three.
double comoNumero(const rtl::Variant& v) {
    return v.IsEmptyOrNull() ? 0.0 : v.AsDouble();
}

std::string comoTexto(const rtl::Variant& v) {
    return v.IsEmptyOrNull() ? std::string() : rtl::VarToStr(v);
}

} // namespace

bool TDtmQelvan::calcularPorLote(data::TDataSet& DataSet) {
    // empleadosDelListado can discard calculados_, so it must be called before the pointer to the
    // stored values is taken below.
    if (!LeerPorLotes || &DataSet != &QryAcumEmpls || !empleadosDelListado()) return false;
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime inicio = rtl::StrToDate(seleccion.fechaInicio1);
    const rtl::TDateTime fin = rtl::StrToDate(seleccion.fechaFin1);
    const int empresa = static_cast<int>(vcl::Application().Tag);
    const bool cesantias = seleccion.cesantias, prima = seleccion.prima;
    CalculadosLote* c = calculados_.get();
    if (!c || c->apertura != aperturaEmpleados_ || c->empresa != empresa || c->inicio != inicio ||
        c->fin != fin || c->cesantias != cesantias || c->prima != prima) {
        auto nuevo = std::make_shared<CalculadosLote>();
        nuevo->apertura = aperturaEmpleados_;
        nuevo->empresa = empresa;
        nuevo->inicio = inicio;
        nuevo->fin = fin;
        nuevo->cesantias = cesantias;
        nuevo->prima = prima;
        // Stored before the reading starts, so that a refusal is remembered too and is not tried
        // again at each record. calculados_ owns the object, which keeps `c` valid.
        calculados_ = nuevo;
        c = nuevo.get();
        const std::string e = std::to_string(empresa);
        QryLote.RemoteServer = QryTemporal.RemoteServer;
        QryLote.ProviderName = QryTemporal.ProviderName;
        // Runs a statement over every part of the list (a "\x01" stands for the list) with the
        // interval's dates and hands each row to `fila`, in the statement's order.
        auto leer = [&](const std::string& sentencia,
                        const std::function<void(const std::vector<rtl::Variant>&)>& fila) {
            // A statement without the list mark, such as that of the cost centres, does not depend
            // on the employees and runs once instead of once per part.
            const size_t hueco = sentencia.find('\x01');
            for (size_t desde = 0; desde < empleadosLote_.size(); desde += kEmpleadosPorParte) {
                std::string texto = sentencia;
                if (hueco != std::string::npos)
                    texto.replace(hueco, 1,
                                  lista(empleadosLote_, desde,
                                        std::min(empleadosLote_.size(), desde + kEmpleadosPorParte)));
                QryLote.Close();
                QryLote.SetCommandText(texto);
                // Set only when the statement names them: the salary query has FEC_FINA alone, and
                // the names query has neither.
                if (data::TParam* p = QryLote.Params().FindParam("FEC_INIC")) p->SetAsDateTime(inicio);
                if (data::TParam* p = QryLote.Params().FindParam("FEC_FINA")) p->SetAsDateTime(fin);
                QryLote.Open();
                const data::DataPacket filas = QryLote.ToPacket();
                QryLote.Close();
                for (const data::RowRef r : filas.rows)
                    fila(r.values());
                if (hueco == std::string::npos) break;
            }
        };
        // The first row of each key is the row that the employee's own lookup stands on.
        try {
            leer("SELECT COD_EMPL, NOM_EMPL, APE_EMPL, COD_INTE FROM BI_EMPLE WHERE COD_EMPR = " + e +
                     " AND COD_EMPL IN (\x01)",
                 [&](const auto& r) {
                     nuevo->nombres.emplace(codigoEmpleado(r[0]),
                                            std::vector<rtl::Variant>(r.begin() + 1, r.end()));
                 });
            leer(" SELECT A.COD_EMPL, B.TIP_CARG FROM AC_PLANT A, AC_TIPCA B  WHERE B.COD_EMPR = A.COD_EMPR "
                 "AND "
                 "B.TIP_CARG = A.TIP_CARG    AND A.COD_EMPR = " +
                     e + "   AND A.COD_EMPL IN (\x01)",
                 [&](const auto& r) { nuevo->categoria.emplace(codigoEmpleado(r[0]), r[1]); });
            // Newest first, and emplace ignores a key that is already there, so the salary kept is
            // the latest one not after the interval's end. With changes on 1 January and 1 May and
            // an end of 30 June, the May row stays. Removing the ORDER BY would keep an arbitrary
            // one.
            leer(" SELECT COD_EMPL, NRO_CONT, SUE_BASI, CON_FIJ1, CON_FIJ2, CON_FIJ3 FROM NM_HSUEL  WHERE "
                 "COD_EMPR = " +
                     e + "   AND COD_EMPL IN (\x01)   AND FEC_NOVE <= :FEC_FINA  ORDER BY FEC_NOVE DESC ",
                 [&](const auto& r) {
                     nuevo->sueldo.emplace(claveContrato(r[0], r[1]),
                                           std::vector<rtl::Variant>(r.begin() + 2, r.end()));
                 });
            leer(" SELECT COD_EMPL, NRO_CONT, COD_ENTI FROM NM_HCUEN  WHERE TIP_ENTI = 'BAN'    AND COD_EMPR "
                 "= " +
                     e + "   AND COD_EMPL IN (\x01)   AND FEC_MOVI <= :FEC_FINA  ORDER BY FEC_MOVI DESC ",
                 [&](const auto& r) { nuevo->banco.emplace(claveContrato(r[0], r[1]), r[2]); });
            // When both flags are set, NM_CESAN is read and NM_PRIMA is not.
            if (cesantias || prima)
                leer(cesantias
                         ? " SELECT COD_EMPL, NRO_CONT, BAS_LIQU, DIA_NOTR FROM NM_CESAN  WHERE COD_EMPR = " +
                               e + "   AND COD_EMPL IN (\x01)  AND FEC_CESA BETWEEN :FEC_INIC AND :FEC_FINA"
                         : " SELECT COD_EMPL, NRO_CONT, BAS_LIQU, DIA_NOTR FROM NM_PRIMA  WHERE COD_EMPR = " +
                               e + "   AND COD_EMPL IN (\x01)   AND FEC_PAGO BETWEEN :FEC_INIC AND :FEC_FINA",
                     [&](const auto& r) {
                         nuevo->liquidacion.emplace(claveContrato(r[0], r[1]),
                                                    std::vector<rtl::Variant>(r.begin() + 2, r.end()));
                     });
            leer("SELECT COD_CCOS, NOM_CCOS FROM GN_CCOST WHERE COD_EMPR = " + e, [&](const auto& r) {
                if (!r[0].IsEmptyOrNull()) nuevo->centros.emplace(r[0].AsInteger(), r[1]);
            });
        } catch (const rtl::EDatabaseError&) {
            nuevo->fallido = true;
        }
    }
    // Also discards maps that were only partly filled when the error came, for each record until
    // the list, company, dates or flags change.
    if (c->fallido) return false;

    auto campo = [&](const char* name) -> data::TField& { return DataSet.FieldByName(name); };
    if (!campo("COD_EMPL").IsNull()) {
        const rtl::Variant empleado = rtl::Variant(campo("COD_EMPL").AsFloat());
        // The contract arrives here as the field's text and in the maps as a column value;
        // claveContrato trims both alike, so they meet.
        const std::string clave = claveContrato(empleado, rtl::Variant(campo("NRO_CONT").AsString()));
        const std::string codigo = codigoEmpleado(empleado);
        if (!conjuntoEmpleados_.count(codigo)) return false;

        const auto nombres = c->nombres.find(codigo);
        if (nombres == c->nombres.end()) {
            campo("DtfNomEmpl").SetAsString("");
            campo("DtfApeEmpl").SetAsString("");
            campo("DtfCodInte").SetAsString("");
            campo("DtfApeNomb").SetAsString("");
        } else {
            campo("DtfNomEmpl").SetAsString(rtl::Trim(comoTexto(nombres->second[0])));
            campo("DtfApeEmpl").SetAsString(rtl::Trim(comoTexto(nombres->second[1])));
            campo("DtfCodInte").SetAsString(rtl::Trim(comoTexto(nombres->second[2])));
            // Built from the two fields set just above, so it must follow them. The outer Trim
            // removes the blank left over when the surname or the name is empty.
            campo("DtfApeNomb")
                .SetAsString(
                    rtl::Trim(campo("DtfApeEmpl").AsString() + " " + campo("DtfNomEmpl").AsString()));
        }
        const auto categoria = c->categoria.find(codigo);
        campo("DtfCategoria")
            .SetValue(categoria == c->categoria.end() || categoria->second.IsEmpty() ? rtl::Variant::Null()
                                                                                     : categoria->second);
        const auto sueldo = c->sueldo.find(clave);
        // Stands in for a contract without a salary row, whose four nulls then become zeros. `s`
        // refers to it, so it must live as long as `s`.
        const std::vector<rtl::Variant> ceros(4, rtl::Variant::Null());
        const std::vector<rtl::Variant>& s = sueldo == c->sueldo.end() ? ceros : sueldo->second;
        campo("DtfSueBasi").SetAsFloat(comoNumero(s[0]));
        campo("DtfConFij1").SetAsFloat(comoNumero(s[1]) + comoNumero(s[2]) + comoNumero(s[3]));
        const auto banco = c->banco.find(clave);
        campo("DtfCodEnti")
            .SetValue(banco == c->banco.end() || banco->second.IsEmpty() ? rtl::Variant::Null()
                                                                         : banco->second);
        // Cleared first, so a record without a liquidation row, or with a null in it, shows null
        // and not zero.
        campo("DtfBasVari").Clear();
        campo("DtfDiaNotr").Clear();
        if (cesantias || prima) {
            const auto l = c->liquidacion.find(clave);
            if (l != c->liquidacion.end()) {
                // What remains of the liquidated base after basic salary and fixed concepts: 1500
                // - 1000 - 200 gives 300. It reads DtfSueBasi and DtfConFij1 back, so both must be
                // set beforehand.
                if (!l->second[0].IsEmptyOrNull())
                    campo("DtfBasVari")
                        .SetAsFloat(l->second[0].AsDouble() - campo("DtfSueBasi").AsFloat() -
                                    campo("DtfConFij1").AsFloat());
                if (!l->second[1].IsEmptyOrNull()) campo("DtfDiaNotr").SetAsFloat(l->second[1].AsDouble());
            }
        }
    }
    if (!campo("COD_CCOS").IsNull()) {
        const rtl::Variant v = campo("COD_CCOS").Value();
        // The centres are keyed by integer, so a code of another type is left to the record's own
        // lookup, even though the employee's fields are already filled by then.
        if (v.Type() != rtl::VarType::SmallInt && v.Type() != rtl::VarType::Integer) return false;
        const auto centro = c->centros.find(v.AsInteger());
        campo("DtfNomCcos")
            .SetValue(centro == c->centros.end() || centro->second.IsEmpty() ? rtl::Variant::Null()
                                                                             : centro->second);
    }
    return true;
}
