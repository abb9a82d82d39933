#pragma once
// YClientDataSet: a client dataset whose rows come from a provider of the application server. At
// Open (after the before-open event) it sends the provider its command text and parameters through
// RemoteServer and loads the packet it gets back.
//
// The statement rule comes from the client dataset: setting the command text replaces the lines SQL;
// any change of the lines rewrites the command text as the lines joined, each followed by a line
// break; the parameter list follows the statement's markers and keeps the values of same-named
// parameters.
#include <functional>
#include <string>

#include "platform/data/client_dataset.h"
#include "platform/runtime/ydcom_connection.h"

namespace runtime {

// Sees every request a client dataset sends to its provider, before it goes: the provider's name, the
// command text and the parameters with their values. One observer for the process (tests record the
// program's statements with it); an empty function removes it.
using ProviderRequestObserver =
    std::function<void(const std::string& provider, const std::string& commandText, const data::TParams& params)>;
void SetProviderRequestObserver(ProviderRequestObserver observer);

class YClientDataSet : public data::TClientDataSet {
public:
    explicit YClientDataSet(std::string name = {}) : data::TClientDataSet(std::move(name)) {}

    // The connection that serves the provider; not owned. Opening connects it when it is closed.
    YDCOMConnection* RemoteServer = nullptr;

    int Company = 0;
    bool YAuditFields = false;

    int ParamCount() { return Params().Count(); }

    // The package's handling of a failed update: the dataset's reconcile event hands its four
    // arguments here. The update is never dropped in silence: Action becomes Abort, which stops the
    // apply and leaves the change pending, so the failure counts as an error for the caller.
    void NovarReconcileError(data::TDataSet& DataSet, const rtl::Exception& E, data::TUpdateKind UpdateKind,
                             data::TReconcileAction& Action);

protected:
    // Missing connection or provider name raise EDatabaseError; a refused statement raises what the
    // server raised.
    data::DataPacket fetchPacket() override;
};

} // namespace runtime

using runtime::YClientDataSet;
