// NetworkGameGraphicsTest.cpp - the session link's graphics (the player's avatar) in a window: here
// beside the screens, whose tests have the window, so the session's own tests need no toolkit.
#include "NetworkGame.h"
#include "SessionLinkHost.h"

#include "../../Engine/Graphics/GraphicsTestWindow.h"
#include "EngFile.h"
#include "EngTexture.h"
#include "TestSupport.h"

#include <lodepng.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The link's graphics begin with the player's avatar, made with the account's blend when the account
// and a loaded profile have one: no avatar is no failure, a missing picture is. They go with the link's.
TEST(GameLink, ItsGraphicsAreTheAccountsAvatar)
{
  if (!GraphicsTestWindow::Open())
    GTEST_SKIP() << "needs a display";
  {
    LinkHost host;
    Account& account = host.account;
    ASSERT_TRUE(account.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, "Bob", "HASH", nullptr, "b@example.com", "DE", 1));
    NetworkGame link(&host, 0, "ZorvikR3", 3.0f, 2, 2, 0);
    EngTexture* texture = account.GetAvatarTexture();
    EXPECT_TRUE(link.CreateGraphics());  // no avatar
    EXPECT_FALSE(texture->IsCreated());

    account.UpdateAvatar("png");
    const std::string path = account.GetAvatarFullFilename();
    EngFileDeleteIfExists(path.c_str(), 0);
    EXPECT_FALSE(link.CreateGraphics());  // its picture is missing
    EXPECT_FALSE(texture->IsCreated());

    std::vector<unsigned char> rgba(64 * 64 * 4, 255);
    ASSERT_EQ(lodepng_encode32_file(path.c_str(), rgba.data(), 64, 64), 0u);
    EXPECT_TRUE(link.CreateGraphics());
    EXPECT_TRUE(texture->IsCreated());
    link.DestroyGraphics();
    EXPECT_FALSE(texture->IsCreated());

    host.hasAccount = false;  // without an account there is nothing to make
    EXPECT_TRUE(link.CreateGraphics());
    EXPECT_FALSE(texture->IsCreated());
    EngFileDeleteIfExists(path.c_str(), 0);
  }
  GraphicsTestWindow::Close();
  EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
}
}  // namespace
