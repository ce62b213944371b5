// ScoresFileFuzz.cpp - libFuzzer target for the high-score files and replies. The first byte chooses
// what the rest is: 0 a local list file (LocalScores_<set>.sco, read by ScoresLocal::Setup), 1 a reply
// of the web service to a world list (its kind, then its entries). A list that is read holds at most its
// maximum of scores, each valid with its texts terminated; a local list then takes a new score and reads
// back with it.
#include "GameFuzzSupport.h"
#include "Scores.h"

#include <vector>

namespace
{
constexpr unsigned short kVersion = 300;
constexpr int kMaximum = 20;

void CheckScore(const _ScoresScore& s)
{
  FuzzCheck(FuzzTerminated(s.name) && FuzzTerminated(s.cc) && FuzzTerminated(s.fb));
}

void ReadLocal(const uint8_t* data, size_t size)
{
  const std::string path = FuzzGameHome() + "/LocalScores_7.sco";
  FuzzPutFile(path, data, size);
  ScoresLocal list;
  // Scores of every year are kept (a filter by today's date would hide most of the fuzzer's dates).
  FuzzCheck(list.Setup(kVersion, 1, kMaximum, 7, SCORES_RANGE_ALL, path.c_str()));
  FuzzCheck(list.GetNumScores() >= 0 && list.GetNumScores() <= kMaximum);
  for (int i = 0; i < list.GetNumScores(); ++i)
  {
    CheckScore(list.GetScoresList()[i]);
    FuzzCheck(ScoresMainIsScoreValid(&list.GetScoresList()[i], 1));
  }
  // A new score goes into whatever was accepted (a refused file was moved aside first).
  FuzzCheck(list.ReadScoresFromFile(0));
  const int before = list.GetNumScores();
  FuzzCheck(list.SetUsersDetails("Fuzz", 3, "GB", ""));
  const int at = list.AddScore(1 << 30, 0, 0, 0, 0);
  FuzzCheck(at >= 0);
  FuzzCheck(list.ReadScoresFromFile(0));
  FuzzCheck(list.GetNumScores() == std::min(before + 1, kMaximum));
}

void ReadReply(const uint8_t* data, size_t size)
{
  const char* text = reinterpret_cast<const char*>(data);
  const ScoresReplyKind kind = ScoresMainGetReplyKind(text, unsigned(size));
  FuzzCheck(kind >= SCORES_REPLY_INVALID && kind <= SCORES_REPLY_VERSION);
  std::vector<_ScoresScore> out(kMaximum);
  const int count = ScoresMainParseList(text, unsigned(size), out.data(), kMaximum);
  FuzzCheck(count >= 0 && count <= kMaximum);
  FuzzCheck(count == 0 || kind == SCORES_REPLY_LIST);
  for (int i = 0; i < count; ++i)
    CheckScore(out[size_t(i)]);
}
}  // namespace

// Seeds: a local list of three scores written by the list itself, and a world-list reply of two entries.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  const std::string path = FuzzGameHome() + "/LocalScores_7.sco";
  EngFileDeleteIfExists(path.c_str(), 0);
  ScoresLocal list;
  FuzzCheck(list.Setup(kVersion, 1, kMaximum, 7, SCORES_RANGE_ALL, path.c_str()));
  FuzzCheck(list.SetUsersDetails("Ann", 5, "GB", ""));
  for (int score : {300, 900, 120})
    FuzzCheck(list.AddScore(score, 2, 0, 0, 0) >= 0);
  FuzzWriteSeed("local.sco", 0, FuzzFileBytes(path));
  FuzzWriteSeed("reply.txt", 1,
                "Y \n900 2 0 0 5 Ann_Lee GB x 2026-03-14 W\n300 0 1 2 9 Bob FR fb 2025-12-01 W\n");
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzGameHome();
  if (size == 0)
    return 0;
  if (data[0] == 0)
    ReadLocal(data + 1, size - 1);
  else
    ReadReply(data + 1, size - 1);
  return 0;
}
