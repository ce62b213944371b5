// The lobby's news line on the Info label: it waits while the status label lies over it (the login's
// "Login Successful." comes with the news and hid most of its 5 s), and a single line stays longer.
#include "NetworkScreens.h"

#include <gtest/gtest.h>

TEST(NetworkNews, ALineWaitsUnderTheStatusLabelAndASingleLineStaysLonger)
{
  const float frame = 1.0f / 60;
  const struct
  {
    const char* what;
    size_t lines;
    bool covered;
    float seconds;  // from the line's start until its phase reaches 8 (the next line)
  } cases[] = {
    {"one of several lines", 3, false, 5},
    {"a single line", 1, false, 15},
    {"under the status label", 3, true, -1},
    {"a single line under the status label", 1, true, -1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    float phase = 0, t = 0;
    while (phase < 8.0f && t < 60)
    {
      phase += NetworkCC::NewsPhaseStep(frame, c.lines, c.covered);
      t += frame;
    }
    if (c.seconds < 0)
      EXPECT_EQ(phase, 0);  // it has not started fading in
    else
      EXPECT_NEAR(t, c.seconds, 0.05);
  }
  // Once the status label has gone, the line shows fully for more than 3 s.
  float phase = 0, visible = 0;
  for (int i = 0; i < 180; ++i)
    phase += NetworkCC::NewsPhaseStep(frame, 2, true);
  while (phase < 8.0f)
  {
    phase += NetworkCC::NewsPhaseStep(frame, 2, false);
    visible += NetworkCC::NewsAlpha(phase) >= 1 ? frame : 0;
  }
  EXPECT_GT(visible, 3.2f);
}
