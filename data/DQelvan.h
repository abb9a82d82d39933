#pragma once
// The report data module. Minimal for now: the class and its constructor, so that the program's
// entries can create and free it; its datasets and layouts come with the report data.
#include "platform/vcl/forms.h"

class TDtmQelvan : public vcl::TDataModule {
    VCL_CLASS(TDtmQelvan, vcl::TDataModule)
    explicit TDtmQelvan(vcl::TComponent* AOwner);
};

extern TDtmQelvan* DtmQelvan;
