// Result checks and the surface-format table.
#include "EngUtilsGL.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(UtilsGL, ResultCheckLogsCallAndText)
{
  // Cleared so that the empty-log check below proves a passing result writes nothing; later lines
  // accumulate, told apart by their call names.
  TestClearLog();
  EXPECT_TRUE(EngUtilsGL_ErrorCheck("Caller", "Call", ENG_GL_OK));
  EXPECT_TRUE(TestLogLines().empty());
  EXPECT_FALSE(EngUtilsGL_ErrorCheck("Caller", "Present", ENG_GL_ERR_DEVICELOST));
  EXPECT_TRUE(TestLogContains(
    "Present: The device has been lost but cannot be reset at this time. Therefore, rendering is not possible."));
  // 0x0502 is GL_INVALID_OPERATION: raw GL error codes get a text too, not just the ENG_GL values.
  EXPECT_FALSE(EngUtilsGL_WarningCheck("Caller", "glDrawArrays", 0x0502));
  EXPECT_TRUE(TestLogContains("glDrawArrays: The operation is not allowed in the current state."));
  EXPECT_FALSE(EngUtilsGL_ErrorCheck("Caller", "X", 0x12345));
  EXPECT_TRUE(TestLogContains("X: Unknown error <0x12345>"));
}

TEST(UtilsGL, FormatTable)
{
  // Neither 0 nor 1, so both alpha results below must have been written by the call.
  char alpha = 9;
  EXPECT_EQ(EngUtilsGL_GetBitdepthFromFormat(ENG_FMT_A8R8G8B8, &alpha, 1), 32);
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(EngUtilsGL_GetBitdepthFromFormat(ENG_FMT_R5G6B5, &alpha, 1), 16);
  EXPECT_EQ(alpha, 0);
  // The alpha output is optional.
  EXPECT_EQ(EngUtilsGL_GetBitdepthFromFormat(ENG_FMT_R8G8B8, nullptr, 1), 24);
  TestClearLog();
  // A last argument of 0 keeps an unknown format quiet; with 1 the same 0 result is also logged.
  EXPECT_EQ(EngUtilsGL_GetBitdepthFromFormat(ENG_FMT_A2R10G10B10, &alpha, 0), 0);
  EXPECT_TRUE(TestLogLines().empty());
  EXPECT_EQ(EngUtilsGL_GetBitdepthFromFormat(ENG_FMT_A2R10G10B10, &alpha, 1), 0);
  EXPECT_TRUE(TestLogContains("Unrecognised format [35]"));
  EXPECT_FALSE(EngUtilsGL_FindFormat(ENG_FMT_L8, nullptr, nullptr));
}
