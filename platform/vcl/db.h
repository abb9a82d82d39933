#pragma once
// The data source that joins data-aware controls to a dataset. The dataset layer (platform/data)
// provides data::TDataSet; this layer only holds a pointer to it and passes its notifications on.
#include <functional>

#include "platform/vcl/classes.h"

namespace data {
class TDataSet;
class TField;
} // namespace data

namespace vcl {

using TDataChangeEvent = std::function<void(TObject* Sender, data::TField* Field)>;

class TDataSource : public TComponent {
    VCL_CLASS(TDataSource, TComponent)
    explicit TDataSource(TComponent* AOwner) : TComponent(AOwner) {}
    data::TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(data::TDataSet* dataSet) { dataSet_ = dataSet; }
    bool Enabled = true;
    bool AutoEdit = true;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    // Called by the dataset when its data (or one field) or its state changes.
    void DataChanged(data::TField* field = nullptr) {
        if (Enabled && OnDataChange) OnDataChange(this, field);
    }
    void StateChanged() {
        if (OnStateChange) OnStateChange(this);
    }

private:
    data::TDataSet* dataSet_ = nullptr;
};

} // namespace vcl
