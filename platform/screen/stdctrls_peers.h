#pragma once
// The button peer, shared by the standard buttons and the bitmap buttons.
#include <QPushButton>

#include "platform/screen/peer_base.h"
#include "platform/vcl/stdctrls.h"

namespace screen {

class ButtonPeer : public ControlPeer {
public:
    explicit ButtonPeer(vcl::TButton& button);

protected:
    QPushButton* push() const;
    void applyText() override;

    vcl::TButton& button_;
};

} // namespace screen
