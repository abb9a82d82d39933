/*
 * Turns the report's selection statement into the statements that depend on it, working on the SQL
 * as text. reescribirSentencia drives the main path: it puts the text in capitals, cuts off the
 * ordering, appends the payroll-type and vacation filters and, for country 6, derives the
 * provisions union and the contribution-base statements from the same WHERE. A reopened statement
 * may already carry filters, so the recognisers at the top must follow the exact text that the
 * filter builders write. Searches go through findOutsideQuotes, which leaves quoted literals
 * alone.
 */
#include "data/reescritura.h"

#include <algorithm>

#include "data/sentencias_texto.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace qelvan {

namespace {

// These pieces are the text of filtroVacaciones in capitals, blanks included. A change to the
// wording or spacing there needs the same change here, or an older filter is no longer recognised
// and stays in the provisions WHERE.
constexpr std::string_view kPrefijoVacac = " AND ((P.TIP_NOMI = 'V' AND (P.COD_CONC IN (";
constexpr std::string_view kMedioVacac = ") ))       OR        (P.COD_CONC <> ";
constexpr std::string_view kEnlaceVacac = " AND P.COD_CONC <> ";
constexpr std::string_view kFinVacac = ") )";
constexpr std::string_view kPrefijoTipos = " AND P.TIP_NOMI IN (";

bool literalAt(const std::string& s, size_t& pos, std::string_view what) {
    // pos moves only on a match, so a caller can try one literal and then another at the same
    // place. It must not be past the end of s, or compare throws.
    if (s.compare(pos, what.size(), what) != 0) return false;
    pos += what.size();
    return true;
}

// A run of at least one character of `allowed`.
bool runAt(const std::string& s, size_t& pos, std::string_view allowed) {
    const size_t start = pos;
    while (pos < s.size() && allowed.find(s[pos]) != std::string_view::npos)
        ++pos;
    return pos > start;
}

// The end of a vacation filter that starts at `pos` (in capitals), or kNoEncontrado.
size_t endOfVacationFilter(const std::string& s, size_t pos) {
    constexpr std::string_view numero = "-0123456789";
    if (!literalAt(s, pos, kPrefijoVacac)) return kNoEncontrado;
    // The concept list may hold one code or several, such as 12 or 12,15; a blank inside it makes
    // the filter unrecognised.
    if (!runAt(s, pos, "-0123456789,")) return kNoEncontrado;
    if (!literalAt(s, pos, kMedioVacac) || !runAt(s, pos, numero)) return kNoEncontrado;
    if (!literalAt(s, pos, kEnlaceVacac) || !runAt(s, pos, numero)) return kNoEncontrado;
    if (!literalAt(s, pos, kFinVacac)) return kNoEncontrado;
    return pos;
}

// The end of a payroll-type filter that starts at `pos`: quoted codes separated by ", ".
size_t endOfTypesFilter(const std::string& s, size_t pos) {
    if (!literalAt(s, pos, kPrefijoTipos)) return kNoEncontrado;
    for (;;) {
        // At least one quoted code is required, so an empty list is not taken for a filter. For
        // ('N', 'E') the loop runs twice: the ", " after 'N' leads to the next code and the ")"
        // after 'E' ends the filter.
        if (pos >= s.size() || s[pos] != '\'') return kNoEncontrado;
        const size_t close = s.find('\'', pos + 1);
        if (close == std::string::npos) return kNoEncontrado;
        pos = close + 1;
        if (literalAt(s, pos, ")")) return pos;
        if (!literalAt(s, pos, ", ")) return kNoEncontrado;
    }
}

// Every filter that starts with `prefix` and that `endAt` recognises, replaced by a blank.
std::string removeFilters(const std::string& text, std::string_view prefix,
                          size_t (*endAt)(const std::string&, size_t)) {
    std::string s = text;
    size_t from = 0;
    for (;;) {
        const size_t hit = findOutsideQuotes(s, prefix, from);
        if (hit == kNoEncontrado) return s;
        const size_t end = endAt(s, hit);
        if (end == kNoEncontrado) {
            // Only the prefix matched, so the text stays; moving one character on keeps the loop
            // from finding the same place again.
            from = hit + 1;
            continue;
        }
        // The prefix begins with a blank, which goes with the filter; the blank put back keeps the
        // words on both sides apart. The search resumes right after it, so a second filter that
        // follows directly is found too.
        s.replace(hit, end - hit, " ");
        from = hit + 1;
    }
}

// Whether `what` starts outside quotes inside [begin, end) of the text and ends there.
bool pieceContains(const std::string& text, size_t begin, size_t end, std::string_view what) {
    // Looking at the first hit is enough: if that one ends beyond the piece, so does every later
    // one.
    const size_t hit = findOutsideQuotes(text, what, begin);
    return hit != kNoEncontrado && hit + what.size() <= end;
}

// From the first WHERE to the end; the whole text when there is none (as a copy from position 0).
std::string fromFirstWhere(const std::string& s) {
    const size_t w = findOutsideQuotes(s, "WHERE");
    return w == kNoEncontrado ? s : s.substr(w);
}

std::string conceptText(const rtl::Variant& v) {
    return rtl::VarToStr(v);
}

} // namespace

std::string filtroTiposNomina(const std::string& codigos) {
    // No codes means no restriction; an empty IN () would not be valid SQL.
    if (codigos.empty()) return {};
    return " AND P.TIP_NOMI IN (" + codigos + ")";
}

std::string filtroVacaciones(bool tiempo, bool dinero, const rtl::Variant& codVact,
                             const rtl::Variant& codVacd) {
    // Comes before the concept check, so a company without vacation concepts is refused only when
    // one of the boxes is checked.
    if (!tiempo && !dinero) return {};
    // The filter names both concepts, whichever box is checked: without them the statement is refused.
    if (rtl::Trim(conceptText(codVact)).empty() || rtl::Trim(conceptText(codVacd)).empty())
        throw rtl::Exception(
            "La empresa no tiene definidos los conceptos de vacaciones en tiempo y en dinero "
            "(COD_VACT y COD_VACD de NM_PARCO). Desmarque \"Tiempo\" y \"Dinero\" o defina "
            "esos conceptos para la empresa.");
    // The list holds the concepts of the checked boxes, while the second half of the filter names
    // both. With codes 12 (time) and 15 (money) and only time checked, type V rows of concept 12
    // pass, rows of 15 do not, and rows of any other concept pass through the OR.
    std::string lista;
    if (tiempo) lista = conceptText(codVact);
    if (dinero) {
        if (!lista.empty()) lista += ",";
        lista += conceptText(codVacd);
    }
    return " AND ((P.TIP_NOMI = 'V' AND (P.COD_CONC in (" + lista + ") )) " + "      OR  " +
           "      (P.COD_CONC <> " + conceptText(codVacd) + " AND P.COD_CONC <> " + conceptText(codVact) +
           ") )";
}

std::string zonaWhereProvisiones(const std::string& W) {
    // Added at the end so that it forms the last piece in the loop below. That piece is kept, so
    // dropping the conditions before it does not leave a loose AND at the end.
    std::string w = W + " AND P.IND_PROV = 'A'";
    // Filters that earlier rewrites left in the statement (a reopen carries them), whatever their
    // vacation list was.
    w = removeFilters(w, kPrefijoVacac, endOfVacationFilter);
    // Both removals must come before the renaming and the cutting at AND. The rename would change
    // the COD_CONC that the vacation recogniser looks for, and cutting inside that filter's nested
    // parentheses would leave them unbalanced.
    w = removeFilters(w, kPrefijoTipos, endOfTypesFilter);
    // The join to the concept table goes because the provisions statements do not read it: the
    // union uses alias A for NM_BEPRO and adds its own join, and the other two have no A at all.
    // It must precede the COD_CONC rename, which would alter the text searched for.
    w = replaceOutsideQuotes(w, "A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND", "");
    w = replaceOutsideQuotes(w, "FEC_ACUM", "FEC_LIQU");
    w = replaceOutsideQuotes(w, "COD_CONC", "COD_PROV");

    // Pieces up to each AND and the character after it; those on payroll type or quantity go, and
    // with them the AND that follows the condition.
    std::string out;
    // Example: "X = 1 AND P.TIP_NOMI = 'N' AND Y = 2" is cut into "X = 1 AND ", "P.TIP_NOMI = 'N'
    // AND " and "Y = 2"; the middle piece goes and "X = 1 AND Y = 2" remains.
    size_t pos = 0;
    auto keep = [&](size_t begin, size_t end) {
        if (!pieceContains(w, begin, end, "TIP_NOMI") && !pieceContains(w, begin, end, "CAN_ACUM"))
            out.append(w, begin, end - begin);
    };
    for (;;) {
        const size_t hit = findOutsideQuotes(w, "AND", pos);
        if (hit == kNoEncontrado) break;
        // Takes the AND and the character after it; the limit covers an AND that ends the text.
        const size_t end = std::min(hit + 4, w.size());
        keep(pos, end);
        pos = end;
    }
    keep(pos, w.size());
    return out;
}

std::string unionProvisiones(const std::string& w) {
    // UNION ALL pairs columns by position, so this list must keep the order and number of those in
    // lineasSeleccion. Provisions have no quantity, payroll type or sequence of their own here, so
    // constants fill those places; the 'A' in TIP_CONC puts them under APORTES in the summary
    // layout. w must begin with WHERE, since more conditions follow it.
    return " UNION ALL SELECT p.cod_empr, p.cod_empl, p.nro_cont       , c.cod_carg, c.tip_sala, c.cod_tnom, "
           "c.cod_cenp       , p.cod_prov COD_CONC, c.cod_ccos, c.rmt_nive       , 0 can_acum, p.val_liqu, "
           "'Z' "
           "tip_nomi       , p.act_usua, p.act_hora, p.act_esta, p.fec_liqu FEC_ACUM       , c.cod_gpro, "
           "c.cod_arbo, c.ide_arbo, c.cod_niv1       , c.cod_niv2, c.cod_niv3, c.cod_niv4, c.cod_niv5       "
           ", "
           "c.cod_niv6, c.cod_niv7, 'A' TIP_CONC, 0 SEC_CONC, 'N' AFE_DIAN, b.nom_empl, b.ape_empl, "
           "a.nom_prov "
           "NOM_CONC  from NM_PROPA p, nm_contr c, nm_bepro a, bi_emple b " +
           w + " AND A.COD_EMPR = P.COD_EMPR AND A.COD_PROV = P.COD_PROV";
}

std::string sentenciaBaseAporte(const std::string& x, const std::string& w) {
    const std::string sangria = std::string(9, '\t') + "   ";
    // Sums the movements with incomes positive and every other type negative: an income of 1000
    // and a deduction of 200 give 800. x is the WHERE over the movements, and w the provisions
    // WHERE that limits the sum to employees who have the provision :COD_PROV. The caller supplies
    // :COD_PROT and :COD_PROV besides the parameters already in x and w.
    return " SELECT SUM(CASE WHEN A.TIP_CONC = 'I' THEN P.VAL_ACUM ELSE (P.VAL_ACUM * -1) END) VAL_ACUM  "
           "FROM "
           "NM_ACUMU P, NM_CONTR C, NM_CONCE A, BI_EMPLE B " +
           x +
           " AND P.COD_CONC IN (SELECT COD_CONC FROM NM_PROTO WHERE COD_EMPR = P.COD_EMPR AND COD_PROT = "
           ":COD_PROT) " +
           " AND P.COD_EMPL IN ( " + sangria + "SELECT DISTINCT P.COD_EMPL " + sangria +
           "from NM_PROPA p, nm_contr c, bi_emple b " + w +
           "                    AND P.COD_PROV = :COD_PROV )";
}

SentenciasBaseAporte sentenciasBaseAporte(const std::string& antes, const std::string& filtrada,
                                          const std::string& w, bool acumulados) {
    SentenciasBaseAporte b;
    // The first statement uses the WHERE without this open's filters and reads NM_ACUMU whatever
    // the origin; the second uses the filtered WHERE and reads the table of the chosen origin.
    b.baseAporte = sentenciaBaseAporte(fromFirstWhere(antes), w);
    // Put in capitals again because the vacation filter is appended with a lower-case "in".
    const std::string aporte2 = sentenciaBaseAporte(fromFirstWhere(upperCaseOutsideQuotes(filtrada)), w);
    b.baseAporte2 = acumulados ? replaceOutsideQuotes(aporte2, "NM_PRENO", "NM_ACUMU")
                               : replaceOutsideQuotes(aporte2, "NM_ACUMU", "NM_PRENO");
    return b;
}

SentenciaReescrita reescribirSentencia(const std::string& commandText, const TSeleccionReporte& seleccion,
                                       const rtl::Variant& codVact, const rtl::Variant& codVacd) {
    SentenciaReescrita r;
    std::string s = upperCaseOutsideQuotes(commandText);
    // The ordering is cut off first, since the filters are appended at the end and must land
    // inside the WHERE.
    const size_t order = findOutsideQuotes(s, "ORDER");
    if (order != kNoEncontrado) {
        r.parteOrder = s.substr(order);
        s.erase(order);
    }
    const std::string antes = s; // the statement before this open's filters
    r.antes = antes;

    const std::string codigos = rtl::Trim(seleccion.codigosTipos);
    // With no payroll type checked neither filter is added, so the vacation boxes have no effect
    // and their concepts are not checked.
    if (!codigos.empty()) {
        r.filtroTipos = filtroTiposNomina(codigos);
        s += r.filtroTipos;
        r.filtroVacac =
            filtroVacaciones(seleccion.vacacionesTiempo, seleccion.vacacionesDinero, codVact, codVacd);
        s += r.filtroVacac;
    }
    r.sentencia = s;
    r.filtrada = s;
    // Taken from the text before this open's filters; filters of earlier opens may still be in it,
    // and zonaWhereProvisiones removes those.
    r.whereBase = fromFirstWhere(antes);

    if (seleccion.pais == 6 && seleccion.tipoReporte != trControlPlanilla) {
        r.conProvisiones = true;
        const std::string w = zonaWhereProvisiones(r.whereBase);
        r.unionPropa = unionProvisiones(w);
        // The ordering returns to sentencia only in this branch, while filtrada stays without it
        // for the statements built below. In the other cases the caller finds it in parteOrder.
        // The union is handed over separately, in unionPropa.
        r.sentencia += r.parteOrder;
        r.whereProvisiones = w;
        if (seleccion.tipoReporte == trResumen) {
            r.conBaseAporte = true;
            const SentenciasBaseAporte b = sentenciasBaseAporte(antes, r.filtrada, w, seleccion.acumulados);
            r.baseAporte = b.baseAporte;
            r.baseAporte2 = b.baseAporte2;
        }
    }
    return r;
}

std::string sentenciaParafiscales(const std::string& lSqlNmRpren, int pais) {
    std::string s = lSqlNmRpren;
    // The incoming ordering must go before the WHERE is taken, because the statement below ends
    // with its own ORDER BY.
    const size_t order = findOutsideQuotes(s, "ORDER");
    if (order != kNoEncontrado) s.erase(order);
    const std::string W = fromFirstWhere(upperCaseOutsideQuotes(s));
    // Countries other than 6 get an empty statement, which the caller has to expect.
    if (pais != 6) return {};
    // The alias COD_CONC lets the provision codes be read under the name of the concept column,
    // and the ORDER BY relies on it.
    return " SELECT DISTINCT p.cod_prov COD_CONC  from NM_PROPA p, nm_contr c , bi_emple b " +
           zonaWhereProvisiones(W) + " " + "ORDER BY COD_CONC";
}

std::string filtroComparativo(const std::string& texto, bool& sinWhere) {
    std::string q = texto;
    const size_t where = findOutsideQuotes(q, "WHERE");
    // Tells the caller that no WHERE was found; the search for OR then runs over the whole text.
    sinWhere = where == kNoEncontrado;
    if (!sinWhere) q = q.substr(where + 5);
    const size_t orPos = findOutsideQuotes(q, "OR");
    // Skips the OR and the character after it: "WHERE (A = 1 OR B = 2)" becomes "B = 2)", with the
    // closing parenthesis kept. Without an OR, everything after WHERE is returned.
    if (orPos != kNoEncontrado) q = q.substr(std::min(orPos + 3, q.size()));
    return q;
}

std::string sentenciaEmplAcum(const std::string& filtroTipos, const std::string& filtroVacac,
                              bool acumulados) {
    // The filters close the WHERE part, ahead of GROUP BY. Alias A is the movements table here and
    // B the concepts, unlike the main selection, where they are P and A.
    const std::vector<std::string> lineas = {
        "SELECT A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC, SUM(A.VAL_ACUM) VAL_ACUM,",
        "SUM(A.CAN_ACUM) AS CAN_ACUM",
        "FROM NM_PRENO A, NM_CONCE B",
        "WHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC",
        "  AND A.COD_EMPR = :COD_EMPR",
        "  AND A.COD_EMPL = :COD_EMPL",
        "  AND A.NRO_CONT = :NRO_CONT",
        "  AND A.FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA",
        "  AND B.TIP_CONC = :TIP_CONC " + filtroTipos + filtroVacac,
        "GROUP BY A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC",
        "ORDER BY A.COD_CONC",
    };
    std::string texto;
    for (const std::string& l : lineas)
        texto += l + "\n";
    // The saved filters are written for the alias P of the main selection.
    texto = replaceOutsideQuotes(texto, "P.", "A.", true);
    // The lines above name NM_PRENO, so the accumulated origin needs the table name changed.
    return acumulados ? replaceOutsideQuotes(texto, "NM_PRENO", "NM_ACUMU")
                      : replaceOutsideQuotes(texto, "NM_ACUMU", "NM_PRENO");
}

std::vector<std::string> lineasSeleccion(bool acumulados, int tipoReporte) {
    // Keep the line that joins A to P as it is, with single blanks and its final AND:
    // zonaWhereProvisiones looks for that text in capitals to remove it. A change to the columns
    // must also be made in unionProvisiones.
    std::vector<std::string> l = {
        "select p.cod_empr, p.cod_empl, p.nro_cont              ",
        "     , c.cod_carg, c.tip_sala, c.cod_tnom, c.cod_cenp           ",
        "     , p.cod_conc, c.cod_ccos, c.rmt_nive                       ",
        "     , p.can_acum, p.val_acum, p.tip_nomi                       ",
        "     , p.act_usua, p.act_hora, p.act_esta, p.fec_acum",
        "     , c.cod_gpro, c.cod_arbo, c.ide_arbo, c.cod_niv1",
        "     , c.cod_niv2, c.cod_niv3, c.cod_niv4, c.cod_niv5",
        "     , c.cod_niv6, c.cod_niv7, a.TIP_CONC, P.SEC_CONC, a.AFE_DIAN, b.nom_empl, b.ape_empl, "
        "A.NOM_CONC",
        std::string("from ") + (acumulados ? "nm_acumu" : "nm_preno") +
            " p, nm_contr c, nm_conce a, bi_emple b     ",
        "where p.cod_empl = c.cod_empl and                               ",
        "      p.nro_cont = c.nro_cont and                               ",
        "      p.cod_empr = c.cod_empr and                               ",
        "      b.cod_empr = c.cod_empr and b.cod_empl = c.cod_empl and   ",
        " A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND        ",
        "      ((p.fec_acum >= :FecInic1 and p.fec_acum <= :FecFina1)    ",
    };
    // The last line above leaves one parenthesis open. Kind 0, the comparative, adds the second
    // interval and closes it; the other kinds just close it, so their statement has no :FecInic2
    // or :FecFina2.
    l.push_back(tipoReporte == 0 ? "      or (p.fec_acum >= :FecInic2 and p.fec_acum <= :FecFina2))" : ")");
    return l;
}

std::vector<std::string> lineasSeleccionInicial() {
    // Has the same columns in the same order as lineasSeleccion, but is fixed to NM_PRENO and to
    // both intervals, so all four date parameters are present.
    return {
        "SELECT P.COD_EMPR, P.COD_EMPL, P.NRO_CONT, C.COD_CARG, C.TIP_SALA, C.COD_TNOM, C.COD_CENP, "
        "P.COD_CONC, "
        "P.COD_CCOS, C.RMT_NIVE, P.CAN_ACUM, P.VAL_ACUM,",
        "       P.TIP_NOMI, P.ACT_USUA, P.ACT_HORA, P.ACT_ESTA, P.FEC_ACUM, C.COD_GPRO, C.COD_ARBO, "
        "C.IDE_ARBO, "
        "C.COD_NIV1, C.COD_NIV2, C.COD_NIV3, C.COD_NIV4,",
        "       C.COD_NIV5, C.COD_NIV6, C.COD_NIV7, A.TIP_CONC, P.SEC_CONC, A.AFE_DIAN, B.NOM_EMPL, "
        "B.APE_EMPL, "
        "A.NOM_CONC",
        "  FROM NM_PRENO P, NM_CONTR C, NM_CONCE A, BI_EMPLE B",
        "  WHERE P.COD_EMPL = C.COD_EMPL",
        "    AND P.NRO_CONT = C.NRO_CONT",
        "    AND P.COD_EMPR = C.COD_EMPR",
        "    AND B.COD_EMPR = C.COD_EMPR",
        "    AND B.COD_EMPL = C.COD_EMPL",
        "    AND A.COD_EMPR = P.COD_EMPR",
        "    AND A.COD_CONC = P.COD_CONC",
        "    AND ((P.FEC_ACUM >= :FecInic1 AND P.FEC_ACUM <= :FecFina1) OR (P.FEC_ACUM >= :FecInic2 AND "
        "P.FEC_ACUM <= :FecFina2))",
        "",
    };
}

} // namespace qelvan
