// MpPreGamePopups.h - the pre-game's popups on the toolkit: the resume questions and words the pre-game
// says (MpPgPrompts, net/pregame) with their texts, and a word of the pre-game screen's own that closes by
// itself. Main thread only.
#pragma once

#include "MpPreGamePrompts.h"

#include <functional>

class MWin;

class MpPreGamePopups : public MpPgPrompts
{
public:
  explicit MpPreGamePopups(MWin* mwin) : mwin(mwin) {}
  MpPreGamePopups(const MpPreGamePopups&) = delete;
  MpPreGamePopups& operator=(const MpPreGamePopups&) = delete;

  // MpPgPrompts (without a toolkit nothing is shown and every question answers false)
  bool PopupShown() override;
  void ClosePopup() override;
  bool AskResumeOwn(std::function<void(char answer)> answered) override;
  bool AskResumeRequest(const char* requester, std::function<void(char answer)> answered) override;
  void ResumeFailed(const char* player, int error) override;
  void ResumeNotWanted(const char* player) override;
  void SavedMatchNotReceived(double seconds) override;

  // A message without buttons that closes by itself after the seconds; not the toolkit's blocking timed
  // popup: it is shown from inside the network's tick, which must not stop. False when not shown.
  static bool ShowForTime(MWin* mwin, const char* message, double seconds);

private:
  bool AskYesNo(const char* message, std::function<void(char answer)> answered);

  MWin* mwin;
  std::function<void(char)> pendingAnswer;  // the question shown
};
