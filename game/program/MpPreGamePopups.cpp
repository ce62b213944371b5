// MpPreGamePopups.cpp - the pre-game's popups on the toolkit (MpPreGamePopups.h).
#include "MpPreGamePopups.h"

#include "MWin.h"

#include <cstdio>
#include <utility>

bool MpPreGamePopups::PopupShown() { return mwin && mwin->IsPopupOn(); }

void MpPreGamePopups::ClosePopup()
{
  if (mwin)
    mwin->PopupCloseIfOn();
}

// Returns whether the question was shown; the answer comes later through the callback. One answer
// is kept at a time, so a new question replaces the earlier callback, and this object must outlive
// the popup that holds its pointer.
bool MpPreGamePopups::AskYesNo(const char* message, std::function<void(char answer)> answered)
{
  if (!mwin)
    return false;
  // Stored before the popup opens, since the popup's callback finds it only through this object.
  pendingAnswer = std::move(answered);
  return mwin->PopupYesNo(nullptr, message, [](MWin*, char answer, void* self) {
    // Moved out before the call, so the callback can ask another question without overwriting the
    // function that is running.
    auto callback = std::move(static_cast<MpPreGamePopups*>(self)->pendingAnswer);
    if (callback)
      callback(answer);
  }, this) != 0;
}

bool MpPreGamePopups::AskResumeOwn(std::function<void(char answer)> answered)
{
  return AskYesNo("Do you wish to continue a previous game you were playing?", std::move(answered));
}

bool MpPreGamePopups::AskResumeRequest(const char* requester, std::function<void(char answer)> answered)
{
  char text[256];
  // A long name is cut to fit the buffer, and the text stays terminated.
  std::snprintf(text, sizeof(text), "%s wishes to resume a previous game.\n\nDo you want to resume it?", requester);
  return AskYesNo(text, std::move(answered));
}

void MpPreGamePopups::ResumeFailed(const char* player, int error)
{
  char text[256];
  std::snprintf(text, sizeof(text), "An error (%s:%d) occurred while trying to resume the game.", player, error);
  if (mwin)
    mwin->PopupMessageNoTitle(text);
}

void MpPreGamePopups::ResumeNotWanted(const char* player)
{
  char text[256];
  std::snprintf(text, sizeof(text), "%s does not want to resume the game.", player);
  if (mwin)
    mwin->PopupMessageNoTitle(text);
}

void MpPreGamePopups::SavedMatchNotReceived(double seconds)
{
  ShowForTime(mwin, "There was a problem receiving the saved game", seconds);
}

bool MpPreGamePopups::ShowForTime(MWin* mwin, const char* message, double seconds)
{
  if (!mwin || !mwin->PopupMessageNoButtons(nullptr, message))
    return false;
  // The closing time is set only once the message is up, so it applies to this popup.
  mwin->PopupSetAutoClose(seconds);
  return true;
}
