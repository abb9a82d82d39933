#include "data/DQelvan.h"

TDtmQelvan* DtmQelvan = nullptr;

TDtmQelvan::TDtmQelvan(vcl::TComponent* AOwner) : vcl::TDataModule(AOwner) {
    SetName("DtmQelvan");
}
