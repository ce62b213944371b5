// WebServiceMain.cpp - the tests' web service as a program of its own, to try the game against it.
//
//   ZorvikTestWebService [--account NAME:PASSWORD:EMAIL]... [--out-of-date TEXT_AND_LINK]
//
// Prints "WebServiceAddress=http://127.0.0.1:<port>" (the line to put into Zorvik.cfg) and serves on
// loopback until it is interrupted (Ctrl+C) or terminated. Accounts live in memory only.
#include "TestWebService.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Blocked before the service's threads start, so only sigwait below receives them.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  TestWebService service;
  for (int i = 1; i + 1 < argc; i += 2)
  {
    std::string value = argv[i + 1];
    if (strcmp(argv[i], "--account") == 0)
    {
      size_t a = value.find(':'), b = value.find(':', a == std::string::npos ? 0 : a + 1);
      if (a == std::string::npos || b == std::string::npos)
      {
        fprintf(stderr, "--account wants NAME:PASSWORD:EMAIL\n");
        return 2;
      }
      service.AddAccount(value.substr(0, a), value.substr(a + 1, b - a - 1), value.substr(b + 1));
    }
    else if (strcmp(argv[i], "--out-of-date") == 0)
      service.SetVersionReply(value);
    else
    {
      fprintf(stderr, "Unknown option %s\n", argv[i]);
      return 2;
    }
  }
  printf("WebServiceAddress=%s\n", service.Url().c_str());
  fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
