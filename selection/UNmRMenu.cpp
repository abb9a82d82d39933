#include "selection/UNmRMenu.h"

TFrmMenu* FrmMenu = nullptr;

TFrmMenu::TFrmMenu(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetName("FrmMenu");
    SetCaption("Reportes CTS");
}
