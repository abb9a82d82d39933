/*
 * Fetches a client dataset's rows through its server connection, showing each request to a
 * process-wide observer first, and answers failed updates with Abort.
 */
#include "platform/runtime/yclient_dataset.h"

#include "platform/rtl/sysutils.h"

namespace runtime {

namespace {
// A function-local static is built on first use, so it is ready even during static initialisation.
ProviderRequestObserver& observador() {
    static ProviderRequestObserver o;
    return o;
}
} // namespace

void SetProviderRequestObserver(ProviderRequestObserver observer) {
    observador() = std::move(observer);
}

void YClientDataSet::NovarReconcileError(data::TDataSet& /*DataSet*/, const rtl::Exception& /*E*/,
                                         data::TUpdateKind /*UpdateKind*/, data::TReconcileAction& Action) {
    Action = data::TReconcileAction::Abort;
}

data::DataPacket YClientDataSet::fetchPacket() {
    if (!RemoteServer) databaseError("Falta la conexión con el servidor de aplicaciones (RemoteServer)");
    if (rtl::Trim(ProviderName).empty()) databaseError("Falta el nombre del proveedor (ProviderName)");
    // Runs after both checks, so requests rejected here are not observed.
    if (observador()) observador()(ProviderName, CommandText(), Params());
    return RemoteServer->GetProviderData(ProviderName, CommandText(), Params());
}

} // namespace runtime
