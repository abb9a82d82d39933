// The error report: the error list and the server-side log rows of one log session under the
// company's header, shown as a preview.
#include "library/UGnLibre.h"
#include "platform/rtl/sysutils.h"

void TDtmGnLibre::GenerarRptError(int32_t pInSessionID, YClientDataSet& pQryGnEmpre, bool pBoCliente) {
    (void)pBoCliente;
    // The link is rebuilt over the caller's dataset; the report must not keep the old one meanwhile.
    RptErrores.removeDataLink("QryGnEmpre");
    frxDtsGnEmpre.emplace("QryGnEmpre", pQryGnEmpre);
    RptErrores.setDataLink(*frxDtsGnEmpre);

    QryGnDloge.RemoteServer = pQryGnEmpre.RemoteServer;
    QryGnDloge.Close();
    QryGnDloge.ParamByName("PSM_COD_EMPR").SetAsSmallInt(gSmCodigoEmpresa);
    QryGnDloge.ParamByName("PIN_RMT_LOGP").SetAsInteger(pInSessionID);
    QryGnDloge.Open();

    // An error list that no log has started prints empty rather than failing for want of rows.
    if (!CdsRptErrores.Active()) CdsRptErrores.CreateDataSet();

    RptErrores.showReport();
}

void TDtmGnLibre::RptErroresGetValue(const std::string& VarName, rtl::Variant& Value) {
    if (rtl::SameText(VarName, "gStCodUsua"))
        Value = rtl::Variant(gStCodUsua);
    else if (rtl::SameText(VarName, "gStNomProg"))
        Value = rtl::Variant(gStCodProg);
    else if (rtl::SameText(VarName, "gStTituloReporte"))
        Value = rtl::Variant(gStTituloRpt == " " ? std::string("Reporte Errores") : gStTituloRpt);
    else if (rtl::SameText(VarName, "gStRptDefinicion"))
        Value = rtl::Variant(gStRptDefinicion);
}
