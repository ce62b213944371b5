// LobbyServerPlayer.h - a scripted player of the lobby server program's tests: connects, logs in
// and keeps the names of the players listed.
#pragma once

#include "LobbySamples.h"
#include "LobbyServerProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Connects, INIT, LOGIN and LIST; the table id, with the names of the listed players kept.
struct ServerPlayer
{
  LobbyPeerClient peer;
  KRsLoginMsg login;
  uint16_t tableId = 0;
  std::map<uint16_t, std::string> names;

  explicit ServerPlayer(const std::string& name) : login(SampleLogin(name)) {}
  void LogIn(uint16_t port, const std::string& news, const char* bindIp = "127.0.0.1")
  {
    ASSERT_TRUE(peer.Connect(port, 10000, bindIp));
    LobbyBytes m;
    ASSERT_TRUE(peer.Send(LobbyBuildInitRequest({login.userId})));
    ASSERT_TRUE(peer.WaitFor(KRS_INIT_RESPONSE, &m));
    ASSERT_TRUE(peer.Send(LobbyBuildLogin(login)));
    ASSERT_TRUE(peer.WaitFor(KRS_LOGIN_ACCEPTED, &m));
    KRsLoginAcceptedMsg accepted;
    ASSERT_TRUE(LobbyParseLoginAccepted(m, &accepted));
    EXPECT_EQ(accepted.news, news);
    tableId = accepted.tableId;
    ASSERT_TRUE(peer.Send(LobbyBuildList({login.loginProgram, login.room, login.gameType})));
    ASSERT_TRUE(peer.WaitFor(KRS_LIST_RESPONSE_V3to6, &m));
    std::vector<KRsPlayerRecord> list;
    ASSERT_TRUE(LobbyParseListResponse(m, &list));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].tableId, tableId);
    EXPECT_EQ(list[0].name, MpSytemFormatName(login.userName));
    for (const KRsPlayerRecord& r : list)
      names[r.tableId] = r.name;
  }
};
