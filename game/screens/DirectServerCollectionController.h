// DirectServerCollectionController.h - the layout "DirectServer" (screen 'mpDS'): 18 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class DirectServerW : int
{
  PlayersText, CopyLIP1, LIP1, Status, LIP1Text, CopyIIP, IIP, IIPText, Port, PortText, Host, CopyLIP2, LIP2,
  LIP2Text, IIPTextNote, ExternalIPPage, Title, Quit, Count,
};

// Widget members; the hand-written controller (DirectServerCC) derives from this class.
class DirectServerCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(DirectServer, 18)
};
