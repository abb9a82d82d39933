#pragma once
// The statements that the report program and the general library send to the server, taken from the
// program itself: the data module's datasets as designed, with the provider of each; the main
// selection of every report kind and origin with what the program's rewriting derives from it (the
// provisions union, the provision concepts, the contribution bases, the per-employee sums); and the
// general library's named statements. Every one must run on the demo schema of both engines.
//
// The statements that the program builds while a report runs (employee lists and counts, the names
// of groups and classes, the lookups of the calculated fields) are recorded from the running program
// and run again on both engines by tests/selection/sentencias_test.cpp.
#include <set>
#include <string>
#include <vector>

#include "data/DQelvan.h"
#include "data/reescritura.h"
#include "library/sentencias_gnlibre.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"

namespace server_test {

struct ReportStatement {
    std::string name;
    std::string sql;
    // What the demo database gives: 0 no rows expected, 1 rows whatever the parameters, 2 rows when
    // the parameters name a demo contract (see demo_binding.h).
    int rowsOnDemo;
    // The data module's provider that serves it; empty for the statements that go through the
    // scratch provider or the library's own connection.
    std::string provider;
};

// The main selection as the parameters form sets it for an origin and a report kind (kind 0 has both
// intervals), and as the program opens it: the lines of the origin and kind, rewritten for
// pre-payroll types N and V in a country-6 company, the provisions union added where the kind has one.
inline std::string selectionLines(bool acumulados, int tipoReporte) {
    std::string text;
    for (const std::string& l : qelvan::lineasSeleccion(acumulados, tipoReporte))
        text += l + "\n";
    return text;
}
inline qelvan::SentenciaReescrita rewrittenSelection(bool acumulados, int tipoReporte) {
    TSeleccionReporte o;
    o.codigosTipos = "'N', 'V'";
    o.pais = 6;
    o.tipoReporte = static_cast<TTipoReporte>(tipoReporte);
    o.acumulados = acumulados;
    return qelvan::reescribirSentencia(selectionLines(acumulados, tipoReporte), o);
}
inline std::string mainSelection(bool acumulados, int tipoReporte) {
    const qelvan::SentenciaReescrita r = rewrittenSelection(acumulados, tipoReporte);
    return r.conProvisiones ? r.filtrada + "\n" + r.unionPropa : r.filtrada;
}

// The data module's statements as designed: every remote dataset with a statement of its own (the
// main selection is rebuilt before it opens, and the company row is the server's own provider).
inline std::vector<ReportStatement> designStatements() {
    // A contract on unpaid leave is needed for rows of the non-worked days (see the server tests).
    const std::set<std::string> withoutRows = {"QryNmDiasn"};
    TDtmQelvan dm(nullptr);
    std::vector<ReportStatement> s;
    for (YClientDataSet* ds : dm.DatasetsRemotos()) {
        if (ds == &dm.QryNmRpren || ds == &dm.QryGnEmpre || rtl::Trim(ds->CommandText()).empty()) continue;
        s.push_back({ds->Name, ds->CommandText(), withoutRows.count(ds->Name) ? 0 : 2, ds->ProviderName});
    }
    return s;
}

// The read statements, with the conditional text kept for `driver` ("SQLITE" or "PG").
inline std::vector<ReportStatement> reportStatements(const std::string& driver = "SQLITE") {
    std::vector<ReportStatement> s = designStatements();

    // Main selection of every kind and origin, and what the program derives from it.
    std::set<std::string> seen;
    auto add = [&](const std::string& name, const std::string& sql, int rows) {
        if (!sql.empty() && seen.insert(sql).second) s.push_back({name, sql, rows, {}});
    };
    for (bool acumulados : {false, true})
        for (int kind = 0; kind <= 6; ++kind) {
            const std::string origin = acumulados ? " acumu kind " : " preno kind ";
            const qelvan::SentenciaReescrita r = rewrittenSelection(acumulados, kind);
            add("main selection" + origin + std::to_string(kind), mainSelection(acumulados, kind), 1);
            add("provision concepts" + origin + std::to_string(kind),
                qelvan::sentenciaParafiscales(r.filtrada, 6), 1);
            // Sums over a prototype's concepts: a row even when nothing matches.
            add("contribution base" + origin + std::to_string(kind), r.baseAporte, 0);
            add("contribution base 2" + origin + std::to_string(kind), r.baseAporte2, 0);
            add("employee sums" + origin + std::to_string(kind),
                qelvan::sentenciaEmplAcum(r.filtroTipos, r.filtroVacac, acumulados), 2);
        }

    // General library: the log of a key, the program master, the political divisions and the flags'
    // largest number.
    const std::string rows = sql::ApplyConditionalText(gnlibre::kSqlFilasLog, driver);
    s.push_back({"log rows", rows, 2, {}});
    s.push_back({"log count", gnlibre::kSqlConteoLog, 2, {}});
    s.push_back({"log batch", gnlibre::kSqlLogEnLotes, 0, {}});
    s.push_back({"program", gnlibre::kSqlPrograma, 2, {}});
    s.push_back({"countries", gnlibre::kSqlPaises, 1, {}});
    s.push_back({"departments", gnlibre::kSqlDepartamentos, 1, {}});
    s.push_back({"municipalities", gnlibre::kSqlMunicipios, 1, {}});
    s.push_back({"localities", gnlibre::kSqlLocalidades, 1, {}});
    s.push_back({"largest flag", gnlibre::SentenciaMayorNumero("GN_DLOGF", "RMT_FLAG"), 1, {}});
    return s;
}

// The general library's statements that change data (run inside a transaction that is rolled back),
// in the order a process sends them: its flag, its first log row and the text added to it, the first
// draw of a counter and the next one, and the server-side clean-up.
inline std::vector<ReportStatement> writeStatements(const std::string& driver = "SQLITE") {
    return {
        {"flag insert", gnlibre::kSqlInsertarBandera, 0, {}},
        {"log insert", gnlibre::SentenciaInsertarLog(driver == "ORA"), 0, {}},
        {"log update", gnlibre::SentenciaActualizarLog(driver), 0, {}},
        {"counter insert", gnlibre::kSqlCrearContador, 0, {}},
        {"counter update", gnlibre::kSqlIncrementarContador, 0, {}},
        {"log detail delete", gnlibre::kSqlBorrarDetalleLog, 0, {}},
        {"log header delete", gnlibre::kSqlBorrarLog, 0, {}},
        {"process register delete", gnlibre::kSqlBorrarRegistroProc, 0, {}},
    };
}

} // namespace server_test
