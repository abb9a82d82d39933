/*
 * Keeps a grid's columns numbered by their position and ties the grid to a data source that may be
 * freed before it.
 */
#include "platform/vcl/dbgrids.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace vcl {

TColumn& TDBGridColumns::Add() {
    columns_.push_back(std::make_unique<TColumn>());
    columns_.back()->Index = Count() - 1;
    return *columns_.back();
}

TColumn& TDBGridColumns::Items(int index) {
    rtl::CheckListIndex(index, Count());
    return *columns_[static_cast<size_t>(index)];
}

void TDBGridColumns::Delete(int index) {
    // Called only for its range check, because erase has undefined behaviour for an index outside
    // the list.
    Items(index);
    columns_.erase(columns_.begin() + index);
    // Later columns have moved down: deleting 1 from 0, 1, 2 leaves the old column 2 with Index 1.
    for (int i = 0; i < Count(); ++i)
        columns_[static_cast<size_t>(i)]->Index = i;
}

TColumn* TDBGridColumns::FindByFieldName(const std::string& fieldName) {
    for (auto& c : columns_)
        if (rtl::SameText(c->FieldName, fieldName)) return c.get();
    return nullptr;
}

TCustomDBGrid::TCustomDBGrid(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    SetColor(clWindow);
}

void TCustomDBGrid::SetDataSource(TDataSource* source) {
    if (source == dataSource_) return;
    if (dataSource_) RemoveFreeNotification(dataSource_);
    dataSource_ = source;
    if (source) FreeNotification(source);
    PeerChanged(TPeerChange::Items);
}

void TCustomDBGrid::Notification(TComponent* component, TOperation operation) {
    // The source is going away, so the pointer is dropped before it can dangle.
    if (operation == TOperation::Remove && dataSource_ && static_cast<TComponent*>(dataSource_) == component)
        dataSource_ = nullptr;
    TWinControl::Notification(component, operation);
}

} // namespace vcl
