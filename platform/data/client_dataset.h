#pragma once
// The in-memory client dataset. It is opened from a packet (LoadFromPacket), created empty from its
// field definitions (CreateDataSet), or, in a subclass, fetched at Open through fetchPacket().
#include <string>

#include "platform/data/dataset.h"
#include "platform/data/params.h"
#include "platform/data/statement_text.h"

namespace data {

class TClientDataSet : public TDataSet {
public:
    explicit TClientDataSet(std::string name = {}) : TDataSet(std::move(name)) {}

    std::string ProviderName;

    // The statement as lines and as command text (see StatementText); its parameters follow its markers.
    rtl::TStringList& SQL() { return statement_.Lines(); }
    std::string CommandText() const { return statement_.Text(); }
    void SetCommandText(const std::string& text) { statement_.SetText(text); }
    TParams& Params() { return statement_.Params(); }
    TParamGroup ParamByName(const std::string& name) { return Params().ParamByName(name); }

    // Opens empty with the fields declared (AddField) or, without them, with FieldDefs().
    void CreateDataSet();
    // Opens on the packet's rows (BeforeOpen and AfterOpen run).
    void LoadFromPacket(const DataPacket& packet);

protected:
    // The rows for Open. A subclass that reads from a server overrides this: it reads CommandText()
    // and Params() and returns the provider's packet. The in-memory dataset has no source and raises
    // EDatabaseError "Missing data provider or data packet".
    DataPacket fetchPacket() override;

private:
    StatementText statement_;
};

} // namespace data
