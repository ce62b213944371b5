// DirectClientCollectionController.h - the layout "DirectClient" (screen 'mpDC'): 13 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class DirectClientW : int
{
  SelectText, Search, IpList, Status, EnterText, Ip, IpAdd, IpDel, Paste, Port, PortText, Title, Quit, Count,
};

// Widget members; the hand-written controller (DirectClientCC) derives from this class.
class DirectClientCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(DirectClient, 13)
};
