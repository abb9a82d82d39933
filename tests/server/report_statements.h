#pragma once
// Statements that the report program and the general library send to the server, as the program
// builds them (company 1 where the program puts the company code in the text). Every one must run on
// the demo schema of both engines.
#include <string>
#include <tuple>
#include <vector>

namespace server_test {

struct ReportStatement {
    const char* name;
    std::string sql;
    // What the demo database gives (company 1, country 6): 0 no rows expected, 1 rows whatever the
    // parameters, 2 rows when the parameters name a demo contract (see the database tests).
    int rowsOnDemo;
};

// The main selection over pre-payroll, as rebuilt for the comparative kind, restricted to company 1.
inline std::string mainSelection(const std::string& table, bool twoIntervals) {
    return "select p.cod_empr, p.cod_empl, p.nro_cont              \n"
           "     , c.cod_carg, c.tip_sala, c.cod_tnom, c.cod_cenp           \n"
           "     , p.cod_conc, c.cod_ccos, c.rmt_nive                       \n"
           "     , p.can_acum, p.val_acum, p.tip_nomi                       \n"
           "     , p.act_usua, p.act_hora, p.act_esta, p.fec_acum\n"
           "     , c.cod_gpro, c.cod_arbo, c.ide_arbo, c.cod_niv1\n"
           "     , c.cod_niv2, c.cod_niv3, c.cod_niv4, c.cod_niv5\n"
           "     , c.cod_niv6, c.cod_niv7, a.TIP_CONC, P.SEC_CONC, a.AFE_DIAN, b.nom_empl, b.ape_empl, "
           "A.NOM_CONC\n"
           "from " +
           table +
           " p, nm_contr c, nm_conce a, bi_emple b     \n"
           "where p.cod_empl = c.cod_empl and                               \n"
           "      p.nro_cont = c.nro_cont and                               \n"
           "      p.cod_empr = c.cod_empr and                               \n"
           "      b.cod_empr = c.cod_empr and b.cod_empl = c.cod_empl and   \n"
           " A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND        \n"
           "      ((p.fec_acum >= :FecInic1 and p.fec_acum <= :FecFina1)    \n" +
           (twoIntervals ? std::string("      or (p.fec_acum >= :FecInic2 and p.fec_acum <= :FecFina2))")
                         : std::string(")")) +
           " AND P.COD_EMPR = 1";
}

// The saved selection's tail from FROM (upper case, one interval), as the launchers use it.
inline std::string selectionTail(const std::string& table) {
    return " FROM " + table +
           " P, NM_CONTR C, NM_CONCE A, BI_EMPLE B     WHERE P.COD_EMPL = C.COD_EMPL AND P.NRO_CONT = "
           "C.NRO_CONT "
           "AND P.COD_EMPR = C.COD_EMPR AND B.COD_EMPR = C.COD_EMPR AND B.COD_EMPL = C.COD_EMPL AND "
           " A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND ((P.FEC_ACUM >= :FECINIC1 AND "
           "P.FEC_ACUM <= "
           ":FECFINA1) ) AND P.COD_EMPR = 1 AND P.TIP_NOMI IN ('N', 'V', 'C', 'P') ";
}

// The provisions WHERE part derived from the one-interval selection.
inline std::string provisionsWhere() {
    return " WHERE P.COD_EMPL = C.COD_EMPL AND P.NRO_CONT = C.NRO_CONT AND P.COD_EMPR = C.COD_EMPR AND "
           "B.COD_EMPR = C.COD_EMPR AND B.COD_EMPL = C.COD_EMPL AND   ((P.FEC_LIQU >= :FECINIC1 AND "
           "P.FEC_LIQU <= "
           ":FECFINA1) ) AND P.COD_EMPR = 1 AND P.IND_PROV = 'A'";
}

inline std::vector<ReportStatement> reportStatements() {
    std::vector<ReportStatement> s;
    // Report data module (company datasets and lookups).
    s.push_back({"QryEmpleado",
                 "select nom_empl, ape_empl\nfrom bi_emple a, nm_contr b\nwhere a.cod_empr = b.cod_empr and\n"
                 "           a.cod_empl = b.cod_empl and\n           a.cod_empr = :cod_empr and\n"
                 "           a.cod_empl = :cod_empl and\n           b.nro_cont = :nro_cont",
                 2});
    s.push_back({"QryNmConce",
                 "select nom_conc, tip_conc, man_base\nfrom nm_conce\nwhere cod_empr = :cod_empr and\n"
                 "           cod_conc = :cod_conc",
                 2});
    s.push_back(
        {"QryNmBepro", "SELECT * FROM NM_BEPRO WHERE COD_EMPR = :COD_EMPR AND COD_PROV = :COD_PROV", 2});
    s.push_back({"QryNmNcrcc",
                 "SELECT COD_CUEN, COD_CTRP, COD_CONC, TIP_CONT FROM NM_NCRCC \n"
                 "WHERE COD_EMPR = 1 AND CAM_RELA = '1'",
                 true});
    s.push_back({"QryNmParco", "SELECT * FROM NM_PARCO WHERE COD_EMPR = 1", true});
    s.push_back({"QryNmProto",
                 "SELECT COD_CONC FROM NM_PROTO\nWHERE COD_EMPR = 1\n"
                 "  AND COD_PROT IN (SELECT PRO_TARD FROM NM_PCESA WHERE COD_EMPR = NM_PROTO.COD_EMPR)",
                 true});
    s.push_back(
        {"QryEmplProp",
         "SELECT COD_EMPL, NRO_CONT, SUM (VAL_LIQU) VAL_LIQU\nFROM NM_PROPA\nWHERE COD_EMPR = :COD_EMPR \n"
         "  AND COD_EMPL = :COD_EMPL\n  AND NRO_CONT = :NRO_CONT\n"
         "  AND FEC_LIQU BETWEEN :FEC_INIC AND :FEC_FINA\nGROUP BY COD_EMPL, NRO_CONT",
         2});
    s.push_back({"QryEntidades",
                 "SELECT * FROM NM_ENTID \nWHERE TIP_ENTI = 'BAN' AND COD_SUCU = 0\n  AND COD_EMPR = 1\n"
                 "ORDER BY COD_ENTI",
                 true});
    s.push_back(
        {"QryGnPapai",
         "SELECT * FROM GN_PAPAI \nWHERE COD_INTE = (SELECT pai_empr FROM gn_empre WHERE cod_empr = 1)",
         true});
    s.push_back(
        {"QryAboEmpl",
         "SELECT SUM(CASE WHEN B.TIP_CONC = 'I' THEN A.VAL_ACUM ELSE (-1 * A.VAL_ACUM) END) VAL_ACUM\n"
         "FROM NM_PRENO A, NM_CONCE B\nWHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC\n"
         "  AND A.COD_EMPR = :COD_EMPR \n  AND A.COD_EMPL = :COD_EMPL\n  AND A.NRO_CONT = :NRO_CONT\n"
         "  AND A.FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA",
         2});
    s.push_back(
        {"QryNmAcumPren",
         "SELECT COD_EMPL, NRO_CONT, FEC_INIC, FEC_FINA, CAN_ACUM, NUM_DIAS, VAL_TOTA, NUM_DIAR, VAL_ACUM\n"
         "FROM NM_ACUMU\nWHERE COD_EMPR = 1\n  AND COD_CONC = 140\nORDER BY COD_CONC",
         true});
    s.push_back(
        {"QryNmCuent",
         "SELECT B.NOM_ENTI, A.NRO_CUEN, A.TIP_MONE FROM NM_CUENT A, NM_ENTID B\n"
         "WHERE A.COD_EMPR = B.COD_EMPR\n  AND A.COD_ENTI = B.COD_ENTI\n  AND A.TIP_ENTI = B.TIP_ENTI\n"
         "  AND B.COD_SUCU = 0\n  AND A.COD_EMPR = 1\n  AND A.TIP_ENTI = 'AFC'",
         true});
    s.push_back(
        {"QryNmBases",
         "SELECT SUM(VAL_BASE) VAL_BASE\nFROM NM_BASES\nWHERE COD_EMPR = :COD_EMPR\n"
         "      AND COD_EMPL = :COD_EMPL\n      AND NRO_CONT = :NRO_CONT\n      AND PRO_CESO = :PRO_CESO\n"
         "      AND FEC_LIQU = :FEC_LIQU\n      AND CON_LIQU = :CON_LIQU\n      AND COD_CONC = :COD_CONC",
         2});
    s.push_back({"QryNmParen", "SELECT *\nFROM NM_PAREN\nWHERE COD_EMPR = 1", true});
    s.push_back({"QryNmPcesa", "SELECT * FROM NM_PCESA WHERE COD_EMPR = 1", true});
    s.push_back(
        {"QryNmDiasn",
         "SELECT sum(NUM_DIAS) NUM_DIAS \nFROM NM_DIASN \nWHERE COD_EMPR = :COD_EMPR \n"
         "  AND COD_EMPL = :COD_EMPL\n  AND NRO_CONT = :NRO_CONT\n  AND (\n"
         "       FEC_DESD BETWEEN :FEC_INIC AND :FEC_HAST\n       OR \n"
         "       FEC_HAST BETWEEN :FEC_INIC AND :FEC_HAST\n      )\n"
         "  AND COD_CONC IN (SELECT COD_CONC FROM NM_CONCE WHERE COD_EMPR = :COD_EMPR AND INT_CONT = 'S')",
         false});
    s.push_back(
        {"QryBiCargo",
         "SELECT A.COD_CARG, B.NOM_CARG \nFROM NM_CONTR A, BI_CARGO B\nWHERE A.COD_EMPR = B.COD_EMPR\n"
         "  AND A.COD_CARG = B.COD_CARG\n  AND A.COD_EMPR = 1",
         true});
    s.push_back({"company row", "SELECT * FROM GN_EMPRE WHERE COD_EMPR = 1", true});
    s.push_back(
        {"language texts",
         "SELECT NOM_FORM, NOM_COMP, TXT_TRAD FROM GN_TRADU WHERE COD_EMPR = 1 AND COD_PROG = 'VQelvan'",
         false});
    s.push_back(
        {"highest bank", "SELECT max(cod_enti) cod_enti FROM nm_entid WHERE COD_EMPR = 1 AND 1 = 1", true});
    s.push_back({"cost centre name",
                 "SELECT NOM_CCOS FROM GN_CCOST WHERE \nCOD_CCOS = 10 AND \n COD_EMPR = 1 AND \n 1 = 1 ",
                 true});

    // Employee list lookups of the calculated fields.
    s.push_back(
        {"employee names", "SELECT NOM_EMPL, APE_EMPL, COD_INTE FROM BI_EMPLE\nWHERE COD_EMPR = 1", true});
    s.push_back(
        {"category",
         " SELECT B.TIP_CARG FROM AC_PLANT A, AC_TIPCA B  WHERE B.COD_EMPR = A.COD_EMPR AND B.TIP_CARG = "
         "A.TIP_CARG    AND A.COD_EMPR = 1",
         true});
    s.push_back(
        {"salary",
         " SELECT SUE_BASI, CON_FIJ1, CON_FIJ2, CON_FIJ3 FROM NM_HSUEL  WHERE COD_EMPR = 1   AND FEC_NOVE <= "
         ":FEC_FINA  ORDER BY FEC_NOVE DESC ",
         true});
    s.push_back(
        {"bank account",
         " SELECT COD_ENTI FROM NM_HCUEN  WHERE TIP_ENTI = 'BAN'    AND COD_EMPR = 1   AND FEC_MOVI <= "
         ":FEC_FINA  ORDER BY FEC_MOVI DESC ",
         true});
    s.push_back(
        {"severance",
         " SELECT BAS_LIQU, VAL_CESA, DIA_NOTR FROM NM_CESAN  WHERE COD_EMPR = 1  AND FEC_CESA BETWEEN "
         ":FEC_INIC AND :FEC_FINA",
         true});
    s.push_back(
        {"bonus",
         " SELECT BAS_LIQU, VAL_PRIM, DIA_NOTR FROM NM_PRIMA  WHERE COD_EMPR = 1   AND FEC_PAGO BETWEEN "
         ":FEC_INIC AND :FEC_FINA",
         true});

    // Main selection, both origins, and what the launchers derive from it.
    s.push_back({"main selection preno", mainSelection("nm_preno", true), true});
    s.push_back({"main selection acumu", mainSelection("nm_acumu", false), true});
    s.push_back(
        {"provisions union",
         mainSelection("NM_PRENO", false) +
             "\n UNION ALL SELECT p.cod_empr, p.cod_empl, p.nro_cont       , c.cod_carg, c.tip_sala, "
             "c.cod_tnom, c.cod_cenp       , p.cod_prov COD_CONC, c.cod_ccos, c.rmt_nive       , 0 can_acum, "
             "p.val_liqu, 'Z' tip_nomi       , p.act_usua, p.act_hora, p.act_esta, p.fec_liqu FEC_ACUM       "
             ", c.cod_gpro, c.cod_arbo, c.ide_arbo, c.cod_niv1       , c.cod_niv2, c.cod_niv3, c.cod_niv4, "
             "c.cod_niv5       , c.cod_niv6, c.cod_niv7, 'A' TIP_CONC, 0 SEC_CONC, 'N' AFE_DIAN, b.nom_empl, "
             "b.ape_empl, a.nom_prov NOM_CONC  from NM_PROPA p, nm_contr c, nm_bepro a, bi_emple b " +
             provisionsWhere() + " AND A.COD_EMPR = P.COD_EMPR AND A.COD_PROV = P.COD_PROV",
         true});
    s.push_back({"provision concepts",
                 " SELECT DISTINCT p.cod_prov COD_CONC  from NM_PROPA p, nm_contr c , bi_emple b " +
                     provisionsWhere() + " ORDER BY COD_CONC",
                 true});
    s.push_back(
        {"employee count",
         "SELECT COUNT(P.COD_EMPL)LIQUIDADOS\nFROM NM_ACUMU P, NM_CONTR C\nWHERE P.COD_EMPL = C.COD_EMPL\n"
         "  AND P.NRO_CONT = C.NRO_CONT\n  AND P.COD_EMPR = C.COD_EMPR\n  AND P.COD_EMPR = 1\n"
         "  AND P.COD_EMPL > 0\nAND  ((P.FEC_ACUM >= :FECINIC2 AND P.FEC_ACUM <= :FECFINA2)) \n"
         "GROUP BY P.COD_EMPL",
         true});
    s.push_back({"employee list",
                 "SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, C.FOR_PAGO, B.NOM_EMPL, "
                 "B.APE_EMPL " +
                     selectionTail("NM_ACUMU") + " ORDER BY B.APE_EMPL, B.NOM_EMPL, P.COD_EMPL, P.NRO_CONT",
                 true});
    // The names of the groups and classes of the selection's contracts, the selection as a subquery.
    for (const auto& [name, table, code, column] :
         {std::tuple{"payroll groups", "NM_GPROT", "COD_GPRO", "NOM_GPRO"},
          std::tuple{"payroll classes", "NM_TNOMI", "COD_TNOM", "NOM_TNOM"}})
        s.push_back({name,
                     std::string("SELECT DISTINCT G.") + column + " FROM " + table +
                         " G WHERE G.COD_EMPR = 1 AND G." + code + " IN (SELECT C." + code + " " +
                         selectionTail("NM_PRENO") + ") ORDER BY G." + column,
                     true});
    s.push_back({"concept list",
                 "SELECT DISTINCT P.COD_CONC, A.NOM_CONC, A.TIP_CONC " + selectionTail("NM_PRENO") +
                     "ORDER BY A.TIP_CONC DESC, P.COD_CONC",
                 true});
    s.push_back(
        {"employee sums",
         "SELECT A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC, SUM(A.VAL_ACUM) VAL_ACUM,\n"
         "SUM(A.CAN_ACUM) AS CAN_ACUM\nFROM NM_ACUMU A, NM_CONCE B\n"
         "WHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC\n  AND A.COD_EMPR = 1\n"
         "  AND A.FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA\n  AND B.TIP_CONC = 'I'  AND A.TIP_NOMI IN ('N', "
         "'V') AND ((A.TIP_NOMI = 'V' AND (A.COD_CONC in (120) ))       OR        (A.COD_CONC <> 121 AND "
         "A.COD_CONC <> 120) )\nGROUP BY A.COD_EMPL, A.NRO_CONT, A.COD_CONC, B.TIP_CONC\nORDER BY A.COD_CONC",
         true});
    s.push_back({"employee provisions",
                 " SELECT COD_EMPL, NRO_CONT, VAL_LIQU, COD_PROV  FROM NM_PROPA  WHERE COD_EMPR = 1    AND "
                 "IND_PROV = "
                 "'A'    AND FEC_LIQU BETWEEN :FEC_INIC AND :FEC_FINA  ORDER BY COD_PROV",
                 true});
    s.push_back(
        {"contribution base",
         " SELECT SUM(CASE WHEN A.TIP_CONC = 'I' THEN P.VAL_ACUM ELSE (P.VAL_ACUM * -1) END) VAL_ACUM  FROM "
         "NM_PRENO P, NM_CONTR C, NM_CONCE A, BI_EMPLE B " +
             selectionTail("NM_PRENO").substr(selectionTail("NM_PRENO").find("WHERE")) +
             " AND P.COD_CONC IN (SELECT COD_CONC FROM NM_PROTO WHERE COD_EMPR = P.COD_EMPR AND COD_PROT = "
             ":COD_PROT)  AND P.COD_EMPL IN ( \t\t\t\t\t\t\t\t\t   SELECT DISTINCT P.COD_EMPL "
             "\t\t\t\t\t\t\t\t\t"
             "   from NM_PROPA p, nm_contr c, bi_emple b " +
             provisionsWhere() + "                    AND P.COD_PROV = :COD_PROV )",
         false});
    // Non-worked days and prototype bases.
    s.push_back({"calendar type",
                 "SELECT c.dia_toma\nFROM NM_CONTR a, nm_gprot b, nm_pares c\n"
                 "WHERE a.cod_empr = b.cod_empr AND a.cod_gpro = b.cod_gpro\n"
                 "  AND b.cod_empr = c.cod_empr AND b.cod_pare = c.cod_pare\n  AND a.cod_empr = 1",
                 true});
    s.push_back(
        {"absences",
         "SELECT A.COD_EMPR, A.RMT_DIAS, A.FEC_DESD, A.FEC_HAST,\nA.NUM_DIAS, A.UNI_AUSE, B.INT_CONT,\n"
         "A.COD_EMPL, A.NRO_CONT, A.COD_CONC\nFROM NM_DIASN A, NM_CONCE B\nWHERE A.COD_EMPR = B.COD_EMPR "
         "AND\n"
         "A.COD_CONC = B.COD_CONC AND\nA.COD_EMPR = 1 AND\nA.FEC_DESD <= :PDTFECLIQU AND\n"
         "A.FEC_HAST >= :PDTFECINIC\nORDER BY A.FEC_DESD",
         true});
    s.push_back(
        {"concept quantity",
         " SELECT SUM(CAN_ACUM) CAN_ACUM FROM NM_PRENO  WHERE cod_empr = 1    AND cod_conc = 100    AND "
         "fec_acum BETWEEN :FEC_INIC AND :FEC_FINA ",
         true});
    s.push_back(
        {"prototype concepts",
         "SELECT c.cod_conc, c.tip_conc, a.por_base, b.por_prom\nFROM nm_tprot a, nm_proto b, nm_conce c\n"
         "WHERE b.cod_empr = a.cod_empr AND b.cod_prot = a.cod_prot\n"
         " AND c.cod_empr = b.cod_empr AND c.cod_conc = b.cod_conc\n AND a.cod_empr = 1\n AND a.cod_prot = 1",
         true});
    // General library.
    s.push_back({"countries", "select * from gn_paise", true});
    s.push_back(
        {"departments", "select  cod_pais,cod_dpto,nom_mpio from gn_divip where  cod_mpio =  0", true});
    s.push_back(
        {"municipalities",
         "select   cod_pais,cod_dpto,cod_mpio,nom_mpio from gn_divip where   cod_mpio  >  0 and cod_loca = 0",
         true});
    s.push_back({"localities",
                 "select cod_pais,cod_dpto,cod_mpio,cod_loca,nom_mpio from gn_divip where cod_loca > 0",
                 true});
    s.push_back(
        {"program", "SELECT COD_PROG\nFROM GN_PROGR\nWHERE UPPER (COD_PROG) = UPPER ('vqelvan')", true});
    s.push_back({"log rows",
                 "SELECT *\nFROM GN_DLOGE \nWHERE COD_EMPR = 1\n  AND RMT_LOGP = 1\n"
                 "  AND UPPER(LTRIM(RTRIM(COD_USUA))) = UPPER(RTRIM(LTRIM('nomina')))\n"
                 "  AND UPPER(LTRIM(RTRIM(COD_PROG))) = UPPER(RTRIM(LTRIM('VQELVAN')))\n  AND RMT_THRD = 1",
                 true});
    s.push_back({"log count",
                 "SELECT COUNT(COD_EMPR) AS CONTEO\nFROM GN_DLOGE\nWHERE COD_EMPR = 1\n  AND RMT_LOGP = 1\n"
                 "  AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA)\n  AND UPPER(RTRIM(COD_PROG)) = "
                 "UPPER(:PST_COD_PROG)\n"
                 "  AND RMT_THRD = :PIN_RMT_THRD",
                 false});
    s.push_back({"log cache",
                 "SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\nCOD_EMPR, RMT_LOGP, COD_USUA,\n"
                 "COD_PROG, FEC_PROC, RMT_ERRO,\nRMT_THRD, TXT_ERRO\nFROM GN_DLOGE\nWHERE 1 = 0",
                 false});
    s.push_back({"counter",
                 " SELECT RMT_MAXI  FROM GN_CORMT  WHERE (COD_EMPR = 1) AND  (UPPER (NOM_TABL) = UPPER "
                 "('gn_dlogf')) ",
                 true});
    s.push_back(
        {"largest flag", " SELECT MAX (RMT_FLAG) AS SECUENCIAL  FROM GN_DLOGF WHERE (COD_EMPR = 1) ", true});
    return s;
}

// Statements that change data: they must be accepted by the schema (run inside a transaction that is
// rolled back).
inline std::vector<ReportStatement> writeStatements() {
    return {
        {"flag insert",
         "INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      COD_EMPR, RMT_LOGP, "
         "COD_USUA, "
         "COD_PROG,                      FEC_PROC, RMT_FLAG, TXT_FLAG )               VALUES(:PSTACT_USUA, "
         ":PDTACT_HORA,                      :PSTACT_ESTA, :PSMCOD_EMPR,                      :PINRMT_LOGP,  "
         "    "
         "                              :PSTCOD_USUA, :PSTCOD_PROG,                      :PDTFEC_PROC, "
         ":PINRMT_FLAG, "
         "                     :PSTTXT_FLAG ) ",
         false},
        {"log insert",
         " INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA,                        COD_EMPR, RMT_LOGP, "
         "COD_USUA, "
         "                        COD_PROG, FEC_PROC,                        RMT_THRD, TXT_ERRO   )  VALUES "
         "(:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA,          :PSM_COD_EMPR, :PIN_RMT_LOGP, "
         ":PST_COD_USUA,     "
         "     :PST_COD_PROG, :PDT_FEC_PROC,          :PIN_RMT_THRD, :PST_TXT_ERRO   ) ",
         false},
        {"counter insert", " INSERT INTO GN_CORMT  VALUES (:P_COD_EMPR, UPPER (:P_NOM_TABL), :P_RMT_MAXI) ",
         false},
        {"counter update",
         " UPDATE GN_CORMT SET RMT_MAXI = :P_RMT_MAXI  WHERE (COD_EMPR = :P_COD_EMPR) AND  (UPPER (NOM_TABL) "
         "= UPPER "
         "(:P_NOM_TABL)) ",
         false},
        {"log detail delete",
         " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
         "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
         "UPPER(RTRIM(:PST_COD_PROG))) ",
         false},
        {"log header delete",
         " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
         "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
         "UPPER(RTRIM(:PST_COD_PROG))) ",
         false},
        {"process register delete",
         " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = :PIN_RMT_IPRO) AND  "
         "      "
         "(UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        (UPPER (COD_PROG) = UPPER (:PST_COD_PROG)) ",
         false},
    };
}

} // namespace server_test
