// The statement text work of the report data module: quote-aware searches, the rewriting of the main
// selection before it opens (filters, ordering, provisions union, contribution bases), the comparative
// condition, the per-employee sums statement and the selection lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/reescritura.h"
#include "data/sentencias_texto.h"
#include "platform/rtl/exceptions.h"

using namespace qelvan;

namespace {

// A small selection as the selection control leaves it: base, company line, a user condition.
const std::string kSeleccion = "select p.cod_empl from nm_preno p, nm_contr c\n"
                               "where p.cod_empl = c.cod_empl and\n"
                               " A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND \n"
                               " ((p.fec_acum >= :FecInic1 and p.fec_acum <= :FecFina1) \n"
                               ")\n"
                               " AND p.cod_empr = 1\n"
                               " AND p.can_acum > 0\n";
// The same text in upper case, with blanks and line breaks untouched. Expected results are built
// by appending to it, so it must stay in step with kSeleccion character by character.
const std::string kSeleccionMayus = "SELECT P.COD_EMPL FROM NM_PRENO P, NM_CONTR C\n"
                                    "WHERE P.COD_EMPL = C.COD_EMPL AND\n"
                                    " A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND \n"
                                    " ((P.FEC_ACUM >= :FECINIC1 AND P.FEC_ACUM <= :FECFINA1) \n"
                                    ")\n"
                                    " AND P.COD_EMPR = 1\n"
                                    " AND P.CAN_ACUM > 0\n";
// Its provisions WHERE part: active provisions, no concept join, liquidation date, no quantity.
const std::string kWhereProvisiones = "WHERE P.COD_EMPL = C.COD_EMPL AND\n"
                                      "  \n"
                                      " ((P.FEC_LIQU >= :FECINIC1 AND P.FEC_LIQU <= :FECFINA1) \n"
                                      ")\n"
                                      " AND P.COD_EMPR = 1\n"
                                      " AND P.IND_PROV = 'A'";

// Starts with a blank and AND, so it can be appended directly to a statement that already has a
// WHERE part.
const std::string kTipos = " AND P.TIP_NOMI IN ('N', 'V')";
// A row of concept 120 passes only with payroll type V, a row of concept 121 never passes, and
// rows of other concepts pass whatever their type. The lower-case "in" and the run of blanks are
// part of the exact text compared.
const std::string kVacTiempo = " AND ((P.TIP_NOMI = 'V' AND (P.COD_CONC in (120) ))       OR        "
                               "(P.COD_CONC <> 121 AND P.COD_CONC <> 120) )";
// With both choices on, concepts 120 and 121 each pass, but still only for payroll type V.
const std::string kVacAmbos = " AND ((P.TIP_NOMI = 'V' AND (P.COD_CONC in (120,121) ))       OR        "
                              "(P.COD_CONC <> 121 AND P.COD_CONC <> 120) )";

// What an open reads: the selection and the company's vacation concepts (120 time, 121 money).
struct Opciones {
    // The default codes match the numbers written in the expected filters; a test overwrites them
    // to simulate a company without these concepts.
    TSeleccionReporte seleccion;
    rtl::Variant codVact = rtl::Variant(int16_t{120});
    rtl::Variant codVacd = rtl::Variant(int16_t{121});
};

// pais and tipo are plain ints to keep the calls short and are cast to the selection's own types
// here. The defaults, country 1 and type 1, give a rewriting without provisions.
Opciones opciones(const std::string& tipos, bool tiempo, bool dinero, int pais = 1, int tipo = 1) {
    Opciones o;
    o.seleccion.codigosTipos = tipos;
    o.seleccion.vacacionesTiempo = tiempo;
    o.seleccion.vacacionesDinero = dinero;
    o.seleccion.pais = static_cast<int16_t>(pais);
    o.seleccion.tipoReporte = static_cast<TTipoReporte>(tipo);
    return o;
}

SentenciaReescrita reescribir(const std::string& entrada, const Opciones& o) {
    return reescribirSentencia(entrada, o.seleccion, o.codVact, o.codVacd);
}

// Compares counts only: the order of the parentheses is not checked, and those inside literals
// count too.
bool balanced(const std::string& s) {
    return std::count(s.begin(), s.end(), '(') == std::count(s.begin(), s.end(), ')');
}

} // namespace

TEST(TextoSentencias, QuotedLiteralsAreNeitherChangedNorSearched) {
    // Text in single or double quotes keeps its case, and the doubled quote in 'it''s' does not
    // end the literal early.
    EXPECT_EQ(upperCaseOutsideQuotes("where b.ape = 'Muñoz' and x = \"dq\" or y = 'it''s'"),
              "WHERE B.APE = 'Muñoz' AND X = \"dq\" OR Y = 'it''s'");
    // Positions count from 0 in the whole text, literals included: 4 characters, the 9 of the
    // quoted value and a blank put ORDER at 14. The ORDER inside BORDERS is skipped.
    EXPECT_EQ(findOutsideQuotes("A = 'BORDERS' ORDER BY A", "ORDER"), 14u);
    EXPECT_EQ(findOutsideQuotes("A = 'BORDERS'", "ORDER"), kNoEncontrado);
    // Outside quotes a word is still found inside a longer one.
    EXPECT_EQ(findOutsideQuotes("X.BORDERS = 1", "ORDER"), 3u);
    // The last argument makes the search ignore case, so p.c becomes A.c, while P.B inside the
    // literal stays.
    EXPECT_EQ(replaceOutsideQuotes("P.A = 'P.B' and p.c", "P.", "A.", true), "A.A = 'P.B' and A.c");
    // A doubled quote keeps the literal open.
    EXPECT_EQ(findOutsideQuotes("'a''ORDER' ORDER", "ORDER"), 11u);
}

// The rewriting at an open: input statement and choices against the saved statement and filters.
struct CasoReescritura {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores, as GoogleTest requires.
    const char* nombre;
    std::string entrada;
    Opciones opciones;
    std::string sentencia;
    // The filter texts are expected apart from the statement too, as they were appended to it;
    // empty means that no such filter was built.
    std::string filtroTipos;
    std::string filtroVacac;
    // The ordering as cut from the input, in upper case and with its line break; empty when the
    // input has none.
    std::string parteOrder;
};

class Reescritura : public ::testing::TestWithParam<CasoReescritura> {};

// Runs once per case. None of the cases calls for provisions, so the ordering must be missing from
// the saved statement and appear only in parteOrder.
TEST_P(Reescritura, SavedStatementAndFilters) {
    const CasoReescritura& c = GetParam();
    const SentenciaReescrita r = reescribir(c.entrada, c.opciones);
    EXPECT_EQ(r.sentencia, c.sentencia);
    EXPECT_EQ(r.filtroTipos, c.filtroTipos);
    EXPECT_EQ(r.filtroVacac, c.filtroVacac);
    EXPECT_EQ(r.parteOrder, c.parteOrder);
    EXPECT_FALSE(r.conProvisiones);
    // The WHERE part as read, before this open's filters.
    EXPECT_EQ(r.whereBase, r.antes.substr(r.antes.find("WHERE")));
}

// The cases go from no payroll types, where the vacation choices have no effect, through the
// filter combinations to orderings. A value such as 'BORDERS' must not be taken for the start of
// the ordering, the blanks around '  N  ' are trimmed away, and country 6 with report type 2 must
// not get the provisions union.
INSTANTIATE_TEST_SUITE_P(
    Casos, Reescritura,
    ::testing::Values(
        CasoReescritura{"SinTipoNiConTiempo", kSeleccion, opciones("", true, true), kSeleccionMayus, "", "",
                        ""},
        CasoReescritura{"NormalYVacacionesConTiempo", kSeleccion, opciones("'N', 'V'", true, false),
                        kSeleccionMayus + kTipos + kVacTiempo, kTipos, kVacTiempo, ""},
        CasoReescritura{"AmbasCajasDeVacaciones", kSeleccion, opciones("'N', 'V'", true, true),
                        kSeleccionMayus + kTipos + kVacAmbos, kTipos, kVacAmbos, ""},
        CasoReescritura{"TiposSinVacaciones", kSeleccion, opciones("  'N'  ", false, false),
                        kSeleccionMayus + " AND P.TIP_NOMI IN ('N')", " AND P.TIP_NOMI IN ('N')", "", ""},
        CasoReescritura{"OrdenDelUsuario", kSeleccion + "ORDER BY p.cod_empl DESC\n",
                        opciones("", false, false), kSeleccionMayus, "", "", "ORDER BY P.COD_EMPL DESC\n"},
        CasoReescritura{"OrderDentroDeUnValor",
                        kSeleccion +
                            " AND b.ape_empl = 'BORDERS'\n AND b.nom_empl = 'Muñoz'\nORDER BY p.cod_empl\n",
                        opciones("", false, false),
                        kSeleccionMayus + " AND B.APE_EMPL = 'BORDERS'\n AND B.NOM_EMPL = 'Muñoz'\n", "", "",
                        "ORDER BY P.COD_EMPL\n"},
        CasoReescritura{"Pais6ControlPlanillaSinUnion", kSeleccion + "order by cod_conc\n",
                        opciones("'N'", false, false, 6, 2), kSeleccionMayus + " AND P.TIP_NOMI IN ('N')",
                        " AND P.TIP_NOMI IN ('N')", "", "ORDER BY COD_CONC\n"}),
    [](const ::testing::TestParamInfo<CasoReescritura>& info) { return std::string(info.param.nombre); });

// In this case the ordering stays at the end of sentencia, unlike in the cases above, while
// filtrada stops before it. In SQL an ORDER BY for a union must follow its last SELECT, so the
// union text cannot simply be appended to sentencia.
TEST(ReescrituraProvisiones, Pais6Tipo0AddsTheUnionAndKeepsTheOrderingInTheSavedStatement) {
    const SentenciaReescrita r =
        reescribir(kSeleccion + "order by TIP_CONC DESC\n", opciones("'N', 'V'", true, false, 6, 0));
    ASSERT_TRUE(r.conProvisiones);
    // Derived from the WHERE part: FEC_ACUM becomes FEC_LIQU, the join with the concepts leaves
    // two blanks, and the quantity condition goes together with its AND. The payroll type and
    // vacation filters of this open are not in it.
    EXPECT_EQ(r.whereProvisiones, kWhereProvisiones);
    // rfind with start position 0 can match only at the beginning, so this tests a prefix.
    EXPECT_EQ(r.unionPropa.rfind(" UNION ALL SELECT p.cod_empr, p.cod_empl, p.nro_cont", 0), 0u);
    // Both halves of a union need the same number of columns, so constants fill those without a
    // source here: quantity 0 and payroll type 'Z'.
    EXPECT_NE(r.unionPropa.find(", 0 can_acum, p.val_liqu, 'Z' tip_nomi"), std::string::npos);
    EXPECT_NE(r.unionPropa.find("'A' TIP_CONC, 0 SEC_CONC, 'N' AFE_DIAN"), std::string::npos);
    // Each provision row joined to its own definition.
    EXPECT_EQ(r.unionPropa.substr(r.unionPropa.find("from NM_PROPA")),
              "from NM_PROPA p, nm_contr c, nm_bepro a, bi_emple b " + kWhereProvisiones +
                  " AND A.COD_EMPR = P.COD_EMPR AND A.COD_PROV = P.COD_PROV");
    EXPECT_EQ(r.filtrada, kSeleccionMayus + kTipos + kVacTiempo);
    EXPECT_EQ(r.sentencia, r.filtrada + "ORDER BY TIP_CONC DESC\n");
    EXPECT_FALSE(r.conBaseAporte);
}

// The output of one rewriting is fed into the next, so the filters of the first open are already
// part of the second one's input.
TEST(ReescrituraProvisiones, ReopenWithAnotherVacationChoiceLeavesNoEarlierFilterInTheUnion) {
    const SentenciaReescrita primera = reescribir(kSeleccion, opciones("'N', 'V'", true, false, 6, 0));
    // "Preliminar" reopens with the saved statement; meanwhile the user chose "Dinero" instead.
    const SentenciaReescrita segunda = reescribir(primera.sentencia, opciones("'N', 'V'", false, true, 6, 0));
    // Only this open's filter keeps the lower-case "in"; the earlier one was converted to upper
    // case with the rest of the input. That is why the expected text below spells the two
    // differently.
    const std::string vacDinero = " AND ((P.TIP_NOMI = 'V' AND (P.COD_CONC in (121) ))       OR        "
                                  "(P.COD_CONC <> 121 AND P.COD_CONC <> 120) )";
    // The saved statement carries the earlier filters and this open's again.
    EXPECT_EQ(segunda.filtrada, kSeleccionMayus + kTipos +
                                    " AND ((P.TIP_NOMI = 'V' AND (P.COD_CONC IN (120) ))"
                                    "       OR        (P.COD_CONC <> 121 AND P.COD_CONC <> 120) )" +
                                    kTipos + vacDinero);
    // Both sets of filters have to be dropped from the provisions part, which must come out the
    // same as after a single open.
    EXPECT_EQ(segunda.whereProvisiones, kWhereProvisiones);
    // The vacation filter has nested parentheses, so removing just a piece of it would leave some
    // of them unmatched.
    EXPECT_TRUE(balanced(segunda.unionPropa));
}

// Both texts sum the contribution base; they differ in the table they read and in whether this
// open's payroll type filter applies.
TEST(ReescrituraProvisiones, Pais6Tipo4PreparesTheContributionBases) {
    Opciones o = opciones("'N'", false, false, 6, 4);
    const SentenciaReescrita r = reescribir(kSeleccion, o);
    ASSERT_TRUE(r.conBaseAporte);
    const std::string cabeza =
        " SELECT SUM(CASE WHEN A.TIP_CONC = 'I' THEN P.VAL_ACUM ELSE (P.VAL_ACUM * -1) END) "
        "VAL_ACUM  FROM NM_ACUMU P, NM_CONTR C, NM_CONCE A, BI_EMPLE B ";
    // Nine tabs and three blanks, needed because the texts are compared exactly.
    const std::string sangria = std::string(9, '\t') + "   ";
    // Limits the sum to the concepts listed for :COD_PROT and to employees with an active
    // provision :COD_PROV in the liquidation dates. The subquery uses the aliases p, c and b
    // again, and inside it they refer to its own tables.
    const std::string cola =
        " AND P.COD_CONC IN (SELECT COD_CONC FROM NM_PROTO WHERE COD_EMPR = P.COD_EMPR AND "
        "COD_PROT = :COD_PROT)  AND P.COD_EMPL IN ( " +
        sangria + "SELECT DISTINCT P.COD_EMPL " + sangria + "from NM_PROPA p, nm_contr c, bi_emple b " +
        kWhereProvisiones + "                    AND P.COD_PROV = :COD_PROV )";
    // Taken from the selection before filters, so the first text holds no payroll type condition;
    // the second adds it between this part and the tail.
    const std::string where = kSeleccionMayus.substr(kSeleccionMayus.find("WHERE"));
    EXPECT_EQ(r.baseAporte, cabeza + where + cola);
    // The second one reads the origin's table and keeps this open's filters.
    std::string cabezaPreno = cabeza;
    // The 8 is the length of the table name being replaced.
    cabezaPreno.replace(cabezaPreno.find("NM_ACUMU"), 8, "NM_PRENO");
    EXPECT_EQ(r.baseAporte2, cabezaPreno + where + " AND P.TIP_NOMI IN ('N')" + cola);

    // With accumulated data as the origin both texts read NM_ACUMU, and the type filter is the one
    // difference left.
    o.seleccion.acumulados = true;
    EXPECT_EQ(reescribir(kSeleccion, o).baseAporte2, cabeza + where + " AND P.TIP_NOMI IN ('N')" + cola);
}

// The AND inside 'SANDERS' must not be taken as a separator between conditions, or the literal
// would be cut in two.
TEST(ReescrituraProvisiones, WherePartDropsConditionsOnTypeAndQuantityWithTheirAnd) {
    EXPECT_EQ(
        zonaWhereProvisiones("WHERE P.COD_EMPL = 1 AND P.TIP_NOMI = 'N' AND P.CAN_ACUM > 0 AND P.FEC_ACUM "
                             "> :F AND B.APE_EMPL = 'SANDERS'"),
        "WHERE P.COD_EMPL = 1 AND P.FEC_LIQU > :F AND B.APE_EMPL = 'SANDERS' AND P.IND_PROV = 'A'");
}

TEST(ReescrituraVacaciones, MissingVacationConceptsGiveAClearMessage) {
    Opciones o = opciones("'V'", true, false);
    // Only the money concept is missing, while the choice is time. It is needed all the same,
    // since the second half of the filter excludes both concepts by number.
    o.codVacd = rtl::Variant::Null();
    try {
        reescribir(kSeleccion, o);
        // Reached only if nothing was thrown; FAIL ends the test there.
        FAIL() << "se esperaba el mensaje";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(e.Message().find("conceptos de vacaciones"), std::string::npos) << e.Message();
    }
    // Without a payroll type no filter is built, so nothing is missing.
    o.seleccion.codigosTipos.clear();
    EXPECT_NO_THROW(reescribir(kSeleccion, o));
}

TEST(FiltroComparativo, KindZeroStartsAtTheSecondIntervalAndOtherTextsKeepTheirWhole) {
    // Starts as true, so the first call must actively set it to false for the check below to pass.
    bool sinWhere = true;
    // The result starts right after the OR between the two intervals and runs to the end of the
    // text. The parenthesis that closed the pair therefore remains without its opening one, and
    // the 'OR' in the literal is not taken for the separator.
    EXPECT_EQ(
        filtroComparativo("SELECT X FROM T P\nWHERE P.A = 1 AND ((P.FEC_ACUM >= :FECINIC1 AND P.FEC_ACUM <= "
                          ":FECFINA1)\n OR (P.FEC_ACUM >= :FECINIC2 AND P.FEC_ACUM <= :FECFINA2))\n AND "
                          "B.APE_EMPL = 'OR'\n",
                          sinWhere),
        "(P.FEC_ACUM >= :FECINIC2 AND P.FEC_ACUM <= :FECFINA2))\n AND B.APE_EMPL = 'OR'\n");
    EXPECT_FALSE(sinWhere);
    // A text without a WHERE comes back whole, and the flag tells the caller so.
    EXPECT_EQ(filtroComparativo("SELECT 1 FROM T", sinWhere), "SELECT 1 FROM T");
    EXPECT_TRUE(sinWhere);
}

// The origin flag changes just the table name; the filters go after the concept type condition and
// before the grouping.
TEST(SentenciaEmplAcum, BothOriginsWithAndWithoutFilters) {
    const std::string comun =
        "SELECT A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC, SUM(A.VAL_ACUM) VAL_ACUM,\n"
        "SUM(A.CAN_ACUM) AS CAN_ACUM\n";
    const std::string resto = "WHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC\n"
                              "  AND A.COD_EMPR = :COD_EMPR\n"
                              "  AND A.COD_EMPL = :COD_EMPL\n"
                              "  AND A.NRO_CONT = :NRO_CONT\n"
                              "  AND A.FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA\n";
    const std::string fin = "GROUP BY A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC\nORDER BY A.COD_CONC\n";
    EXPECT_EQ(sentenciaEmplAcum("", "", false),
              comun + "FROM NM_PRENO A, NM_CONCE B\n" + resto + "  AND B.TIP_CONC = :TIP_CONC \n" + fin);
    // The filters arrive written for alias P, but here the movements table is A, so each P. must
    // become A. or the statement would name an unknown alias.
    EXPECT_EQ(sentenciaEmplAcum(kTipos, kVacTiempo, true),
              comun + "FROM NM_ACUMU A, NM_CONCE B\n" + resto +
                  "  AND B.TIP_CONC = :TIP_CONC  AND A.TIP_NOMI IN ('N', 'V') AND ((A.TIP_NOMI = 'V' AND "
                  "(A.COD_CONC in (120) ))       OR        (A.COD_CONC <> 121 AND A.COD_CONC <> 120) )\n" +
                  fin);
}

TEST(LineasSeleccion, LinesKeepTheirTrailingBlanksForBothOriginsAndKinds) {
    // Lengths of the first 15 lines, trailing blanks included. One list serves both origins
    // because nm_acumu and nm_preno are equally long; the last line depends on the report type and
    // is compared as text below.
    const std::vector<size_t> largos = {55, 64, 64, 64, 53, 53, 53, 101, 56, 64, 64, 64, 64, 64, 64};
    for (bool acumulados : {false, true})
        for (int tipo : {0, 1, 4}) {
            const std::vector<std::string> l = lineasSeleccion(acumulados, tipo);
            // An assertion rather than an expectation, because the code below indexes up to l[15].
            ASSERT_EQ(l.size(), 16u);
            for (size_t i = 0; i < largos.size(); ++i)
                EXPECT_EQ(l[i].size(), largos[i]) << "línea " << i + 1;
            EXPECT_EQ(l[8], std::string("from ") + (acumulados ? "nm_acumu" : "nm_preno") +
                                " p, nm_contr c, nm_conce a, bi_emple b     ");
            // Type 0 compares two intervals, so its last line adds the second range and closes
            // both its own parenthesis and the outer one. Types 1 and 4 have one range and need
            // just the outer one closed.
            EXPECT_EQ(l[15],
                      tipo == 0 ? "      or (p.fec_acum >= :FecInic2 and p.fec_acum <= :FecFina2))" : ")");
        }
    const std::vector<std::string> inicial = lineasSeleccionInicial();
    ASSERT_EQ(inicial.size(), 13u);
    EXPECT_EQ(inicial[3], "  FROM NM_PRENO P, NM_CONTR C, NM_CONCE A, BI_EMPLE B");
    EXPECT_EQ(inicial[12], "");
}

// Other countries get an empty text, not an error.
TEST(Parafiscales, OnlyCountry6AndWithoutTheOrdering) {
    EXPECT_EQ(sentenciaParafiscales(kSeleccionMayus + "ORDER BY X", 1), "");
    // The input's ORDER BY X is discarded and the result sorts by its own COD_CONC. The concept
    // table leaves the FROM part, in line with the provisions WHERE, which no longer has the join
    // with it.
    EXPECT_EQ(sentenciaParafiscales("SELECT X FROM NM_PRENO P, NM_CONTR C, NM_CONCE A, BI_EMPLE B " +
                                        kSeleccionMayus.substr(kSeleccionMayus.find("WHERE")) + "ORDER BY X",
                                    6),
              " SELECT DISTINCT p.cod_prov COD_CONC  from NM_PROPA p, nm_contr c , bi_emple b " +
                  kWhereProvisiones + " ORDER BY COD_CONC");
}
