/*
 * Opens the in-memory dataset on a packet, either a rowless one built from field definitions or
 * the caller's own, closing it first.
 */
#include "platform/data/client_dataset.h"

namespace data {

void TClientDataSet::CreateDataSet() {
    DataPacket packet;
    if (FieldCount() > 0 && !Active()) {
        for (int i = 0; i < FieldCount(); ++i) {
            const TField& f = Fields(i);
            if (!f.IsCalculated()) packet.fields.push_back({f.FieldName, f.DataType, f.Size, f.Required});
        }
    } else {
        packet.fields = FieldDefs();
    }
    // Closing waits until here because the choice above depends on Active().
    Close();
    openWithPacket(packet);
}

void TClientDataSet::LoadFromPacket(const DataPacket& packet) {
    Close();
    openWithPacket(packet);
}

DataPacket TClientDataSet::fetchPacket() {
    databaseError("Falta el proveedor o el paquete de datos");
}

} // namespace data
