// ReplayCollectionController.cpp - the widget table of the layout "Replay".
#include "ReplayCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Edit", PUSH, "Start", "Edit", 48, 436, 60, 17, T1, "Boards_Edit", nullptr, READ},
  {"Save", PUSH, "Option", "Save", 7, 452, 60, 17, T1, "SAVE", nullptr, READ},
  {"Scroll", SCROLL, "Option", "", 71, 452, 254, 17, T1, nullptr, nullptr, READ},
  {"Pause", PUSH, "Option", "Playing", 329, 452, 63, 17, T1, "PLAYING", nullptr, READ},
  {"Speed", LABEL, "Option", "Normal Speed", 416, 452, 96, 17, T1, "NORMAL_SPEED", nullptr, READ},
  {"SpeedDecrease", PUSH, "Option", "<", 396.5f, 452, 20, 17, T1, nullptr, nullptr, READ},
  {"SpeedIncrease", PUSH, "Option", ">", 511, 452, 20, 17, T1, nullptr, nullptr, READ},
  {"Done", PUSH, "Option", "Done", 535, 452, 50, 17, T1, "DONE", nullptr, READ},
  {"Hide", PUSH, "Option", "Hide", 589, 452, 45, 17, T1, nullptr, nullptr, READ},
  {"SaveNameText", LABEL, "MWIN_TEXBUT_NONE", "Enter Name Of Replay File", 186, 125, 278, 15, S(1, 0.6f, 0.2f, 1, 1, 1, ALIGN_C), "ENTER_NAME_OF_REPLAY_FILE", nullptr, READ},
  {"SaveName", EDIT, "Option", "", 175, 143, 300, 40, T8, nullptr, nullptr, READ},
  {"SaveNameOk", PUSH, "Start", "Ok", 250, 201, 70, 20, T1, "OK", nullptr, READ},
  {"SaveNameCancel", PUSH, "Stop", "Cancel", 340, 201, 70, 20, T1, "CANCEL", nullptr, READ},
  {"Status", LABEL, "Back", "Status", 175, 260, 300, 70, S(0.5f, 1, 0.5f, 1, 1, 1, ALIGN_C), nullptr, "unset", READ},
  {"DelAfter", PUSH, "Stop", "Delete All Shots After Current Point", 7, 423, 224, 17, T1, nullptr, nullptr, READ},
  {"DelThis", PUSH, "Stop", "Delete Current Point", 7, 402, 224, 17, T1, nullptr, nullptr, READ},
  {"DelBefore", PUSH, "Stop", "Delete All Points Before Current Point", 7, 381, 224, 17, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The 17 rows follow the order of ReplayW, so table, enum and the count in the header change
// together. Most of the controls share the line at y 452 and are placed by hand: the "<" button
// ends at 416.5, where the speed label starts at 416, and the label ends at 512 against 511 for
// ">". Widening one means shifting its neighbours.
ZORVIK_LAYOUT_SPEC(Replay, rows)
ZORVIK_LAYOUT_CREATE(Replay)
ZORVIK_LAYOUT_REMOVE_VARS(Replay)

char ReplayCollectionControllerCreateCollection(MWin* mwin)
{
  // The controller must have been made before its widgets can be. Without it the call logs an
  // error code and returns 0; otherwise the caller gets the controller's own result.
  if (!ReplayCollectionController::singleton)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  return ReplayCollectionController::singleton->CreateCollection(mwin);
}
