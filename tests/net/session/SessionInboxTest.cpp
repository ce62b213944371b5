// What the lobby's worker records for the main thread: one frame's take gets everything in order and
// empties the queues; while another thread holds the mutex (the worker filling a connected-game
// record) the main thread's try-operations give up at once and lose nothing; on the holder's own thread
// a second lock is refused and the hand-over's callback records without the lock.
#include "SessionInbox.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

TEST(SessionInbox, OneTakeGetsEveryRecordInOrderAndEmptiesTheQueues)
{
  SessionInbox inbox;
  inbox.QueueSound(3);
  inbox.QueueSound(7);
  inbox.QueueChatLine("Ann", "hello");
  inbox.QueueChatLine(nullptr, nullptr);
  inbox.SetPendingScreen(SessionInbox::PENDING_SCREEN_OPTIONS);
  inbox.SetConnectionState(SessionInbox::CONNECTION_COMPLETE);
  inbox.RecordLoggedInOrOut(1, false);

  SessionInbox::Take take;
  ASSERT_TRUE(inbox.TakeForTick(&take));
  EXPECT_EQ(take.sounds, (std::deque<int>{3, 7}));
  ASSERT_EQ(take.lines.size(), 2u);
  EXPECT_EQ(take.lines[0], std::make_pair(std::string("Ann"), std::string("hello")));
  EXPECT_EQ(take.lines[1], std::make_pair(std::string(), std::string()));
  EXPECT_EQ(take.screenWanted, SessionInbox::PENDING_SCREEN_OPTIONS);
  EXPECT_EQ(take.connection, SessionInbox::CONNECTION_COMPLETE);
  EXPECT_EQ(take.event, 2);  // logged out, plus one

  // The queues and the wanted screen are taken once; the connection state and the event stay until
  // acted on.
  SessionInbox::Take again;
  ASSERT_TRUE(inbox.TakeForTick(&again));
  EXPECT_TRUE(again.sounds.empty());
  EXPECT_TRUE(again.lines.empty());
  EXPECT_EQ(again.screenWanted, SessionInbox::PENDING_SCREEN_NONE);
  EXPECT_EQ(again.connection, SessionInbox::CONNECTION_COMPLETE);
  EXPECT_EQ(again.event, 2);
  ASSERT_TRUE(inbox.TryClearLoggedInOrOut());
  ASSERT_TRUE(inbox.TakeForTick(&again));
  EXPECT_EQ(again.event, 0);

  // The session ends: everything queued is dropped.
  inbox.QueueSound(1);
  inbox.SetPendingScreen(SessionInbox::PENDING_SCREEN_LOBBY);
  inbox.Clear();
  SessionInbox::Take cleared;
  ASSERT_TRUE(inbox.TakeForTick(&cleared));
  EXPECT_TRUE(cleared.sounds.empty());
  EXPECT_EQ(cleared.screenWanted, SessionInbox::PENDING_SCREEN_NONE);
  EXPECT_EQ(cleared.connection, SessionInbox::CONNECTION_NONE);
}

TEST(SessionInbox, WhileAnotherThreadHoldsItTheMainThreadGivesUpAtOnceAndLosesNothing)
{
  SessionInbox inbox;
  inbox.QueueSound(5);
  inbox.QueueChatLine("Bob", "hi");
  inbox.RequestWake(1);
  std::promise<void> held, release;
  std::future<void> releaseSeen = release.get_future();
  std::thread worker([&] {
    // As the worker does while it fills the connected-game record.
    ASSERT_TRUE(inbox.Lock());
    held.set_value();
    releaseSeen.wait();
    inbox.Unlock();
  });
  held.get_future().wait();

  SessionInbox::Take take;
  EXPECT_FALSE(inbox.TakeForTick(&take));
  EXPECT_TRUE(take.sounds.empty());
  char wake = 0;
  SessionInbox::ChatLines lines;
  EXPECT_FALSE(inbox.TakeForSleep(&wake, &lines));
  EXPECT_EQ(inbox.TryGetConnectionState(), -1);
  inbox.TrySetConnectionState(SessionInbox::CONNECTION_STARTED);  // given up, not waited for
  char failed = 1;
  char message[16] = "unchanged";
  EXPECT_FALSE(inbox.TryReadLoginFailure(&failed, message, sizeof(message)));
  EXPECT_STREQ(message, "unchanged");

  release.set_value();
  worker.join();
  ASSERT_TRUE(inbox.TakeForSleep(&wake, &lines));
  EXPECT_EQ(wake, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].second, "hi");
  ASSERT_TRUE(inbox.TakeForTick(&take));
  EXPECT_EQ(take.sounds, std::deque<int>{5});
  EXPECT_EQ(take.connection, SessionInbox::CONNECTION_NONE);
  EXPECT_EQ(inbox.WakeWindowRestored(), 1);
}

TEST(SessionInbox, OnTheHoldersThreadASecondLockIsRefusedAndTheHandOversCallbackRecordsWithoutIt)
{
  TestClearLog();
  SessionInbox inbox;
  ASSERT_TRUE(inbox.TryLock());
  EXPECT_TRUE(inbox.HeldByThisThread());
  EXPECT_EQ(inbox.TryLock(), 0);
  EXPECT_EQ(inbox.Lock(), 0);
  EXPECT_TRUE(TestLogContains("Already locked"));
  // The hand-over sets the state and hears the worker's login event while it holds the mutex.
  inbox.SetConnectionStateHeld(SessionInbox::CONNECTION_HANDED_OVER);
  inbox.RecordLoggedInOrOut(0, true);
  inbox.Unlock();
  EXPECT_FALSE(inbox.HeldByThisThread());

  SessionInbox::Take take;
  ASSERT_TRUE(inbox.TakeForTick(&take));
  EXPECT_EQ(take.connection, SessionInbox::CONNECTION_HANDED_OVER);
  EXPECT_EQ(take.event, 1);
  // An unlock without the lock is an error that changes nothing.
  inbox.Unlock();
  EXPECT_TRUE(TestLogContains("Mutex not locked."));
  EXPECT_TRUE(inbox.TakeForTick(&take));
  TestClearLog();
}

TEST(SessionInbox, ALoginFailureKeepsItsTextCutToThePopupsSizeUntilCleared)
{
  SessionInbox inbox;
  const std::string longText(400, 'x');
  inbox.RecordLoginFailure(longText);
  char failed = 0;
  char message[256] = "";
  ASSERT_TRUE(inbox.TryReadLoginFailure(&failed, message, sizeof(message)));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(std::string(message), std::string(255, 'x'));
  EXPECT_EQ(std::string(inbox.LoginMessageUnlocked()), std::string(255, 'x'));
  // Read again: the failure stays until the main thread acted on it.
  ASSERT_TRUE(inbox.TryReadLoginFailure(&failed, message, sizeof(message)));
  EXPECT_EQ(failed, 1);
  inbox.TryClearLoginFailure();
  ASSERT_TRUE(inbox.TryReadLoginFailure(&failed, message, sizeof(message)));
  EXPECT_EQ(failed, 0);
  // A new thread starts with no text.
  inbox.SetLoginMessage("");
  EXPECT_STREQ(inbox.LoginMessageUnlocked(), "");
}
