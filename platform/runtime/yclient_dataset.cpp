#include "platform/runtime/yclient_dataset.h"

#include "platform/rtl/sysutils.h"

namespace runtime {

void YClientDataSet::NovarReconcileError(data::TDataSet& /*DataSet*/, const rtl::Exception& /*E*/,
                                         data::TUpdateKind /*UpdateKind*/, data::TReconcileAction& Action) {
    Action = data::TReconcileAction::Abort;
}

data::DataPacket YClientDataSet::fetchPacket() {
    if (!RemoteServer) databaseError("Falta la conexión con el servidor de aplicaciones (RemoteServer)");
    if (rtl::Trim(ProviderName).empty()) databaseError("Falta el nombre del proveedor (ProviderName)");
    return RemoteServer->GetProviderData(ProviderName, CommandText(), Params());
}

} // namespace runtime
