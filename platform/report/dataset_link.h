#pragma once
// A report link over a dataset of the data layer.
#include "platform/data/dataset.h"
#include "platform/report/data_link.h"

namespace report {

// Opens the dataset when a run starts on it closed and never closes it; the dataset's controls are
// disabled for the length of a run.
class DataSetLink : public DataLink {
public:
    DataSetLink(std::string userName, data::TDataSet& dataSet)
        : DataLink(std::move(userName)), ds_(dataSet) {}
    data::TDataSet& dataSet() const { return ds_; }

    void first() override;
    void next() override { ds_.Next(); }
    bool eof() const override { return !ds_.Active() || ds_.Eof(); }
    int recordCount() const override { return ds_.Active() ? ds_.RecordCount() : 0; }
    int fieldIndex(std::string_view name) const override;
    rtl::Variant fieldValue(int index) const override { return ds_.Fields(index).Value(); }
    const rtl::Variant& fieldValueRef(int index, rtl::Variant&) const override {
        return ds_.Fields(index).ValueInPlace();
    }
    std::string fieldDisplayText(int index) const override { return ds_.Fields(index).DisplayText(); }
    int64_t bookmark() const override { return ds_.GetBookmark().id; }
    void gotoBookmark(int64_t bookmark) override { ds_.GotoBookmark(data::TBookmark{bookmark}); }
    void beginRun() override { ds_.DisableControls(); }
    void endRun() override { ds_.EnableControls(); }

private:
    data::TDataSet& ds_;
};

} // namespace report
