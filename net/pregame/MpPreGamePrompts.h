// MpPreGamePrompts.h - what the pre-game asks and tells the player about resuming a saved match
// (MpPreGameResume.cpp), and the interface's state it reads first. The pre-game says what happened; the
// pre-game screen opens the popups and owns their texts (game/program's MpPreGamePopups). Without
// prompts nothing is shown and nothing can be asked.
#pragma once

#include <functional>

class MpPgPrompts
{
public:
  virtual ~MpPgPrompts() = default;

  virtual bool PopupShown() = 0;
  virtual void ClosePopup() = 0;  // the popup shown, if any

  // A question with Yes (1) and No (0); answered(answer) once the player answered. False when it could
  // not be shown.
  // Whether the player continues the saved match they hold.
  virtual bool AskResumeOwn(std::function<void(char answer)> answered) = 0;
  // Whether the player resumes the match requester wishes to resume.
  virtual bool AskResumeRequest(const char* requester, std::function<void(char answer)> answered) = 0;

  // The resume ended: an error of a player (name, code), or a player who does not want it.
  virtual void ResumeFailed(const char* player, int error) = 0;
  virtual void ResumeNotWanted(const char* player) = 0;
  // The saved match that arrived could not be taken: a word that closes by itself after the seconds
  // (the frame goes on meanwhile).
  virtual void SavedMatchNotReceived(double seconds) = 0;
};
