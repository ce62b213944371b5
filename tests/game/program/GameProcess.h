// GameProcess.h - running the game program itself in a private home, for the end-to-end tests.
#pragma once

#include "MatchContext.h"
#include "Screenshots.h"
#include "TestSpawn.h"
#include "TestSupport.h"
#include "TestTimeScale.h"
#include "User.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// The screen of the X servers the games get (width x height x depth); GameDisplayScreen changes it for
// its lifetime, for a test of a window larger than the usual screen.
inline std::string& GameDisplayScreenSize()
{
  static std::string size = "1280x1024x24";
  return size;
}
struct GameDisplayScreen
{
  explicit GameDisplayScreen(const std::string& size) : kept(GameDisplayScreenSize()) { GameDisplayScreenSize() = size; }
  ~GameDisplayScreen() { GameDisplayScreenSize() = kept; }
  GameDisplayScreen(const GameDisplayScreen&) = delete;
  GameDisplayScreen& operator=(const GameDisplayScreen&) = delete;
  std::string kept;
};

// An X server of one game's own: games started side by side on one display change its mode and take
// each other's graphics device away. Stopped with the object; display is empty when none started.
// A game in another network namespace reaches it too: its abstract socket is this namespace's, and the
// X library then takes the socket file in /tmp/.X11-unix.
struct GamePrivateDisplay
{
  // The server's own error output goes to errorsFile (none: nowhere), to tell why it ended if it does.
  explicit GamePrivateDisplay(const std::string& errorsFile = "")
  {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      return;
    // The server writes its display number to the pipe's write end, which it inherits as it is. It ends
    // with this test program (SIGTERM, so that it removes its lock file), however that ends.
    TestSpawnOptions options;
    options.errorsPath = errorsFile.empty() ? "/dev/null" : errorsFile;
    options.keepFd = fds[1];
    options.deathSignal = SIGTERM;
    const std::string fd = std::to_string(fds[1]);
    // -noreset: the game opens and closes more than one connection while it starts, and a server that
    // resets as its last client leaves can drop the connection that comes in during the reset.
    pid = TestSpawn({"Xvfb", "-displayfd", fd, "-screen", "0", GameDisplayScreenSize(), "-nolisten", "tcp", "-noreset"},
                    options);
    if (pid < 0)
      pid = 0;
    close(fds[1]);
    // The number comes in two writes, the digits and then a line feed: the pipe is read to the line feed
    // (or its end). Closed after the digits alone, the server's second write failed and the server ended
    // at once ("Cannot write display number to fd N"), and the game lost its X server.
    std::string number;
    char buffer[32];
    ssize_t n = 0;
    while (pid && number.find('\n') == std::string::npos &&
           ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
      number.append(buffer, size_t(n > 0 ? n : 0));
    close(fds[0]);
    if (!number.empty())
      display = ":" + number.substr(0, number.find('\n'));
    this->errorsFile = errorsFile;
  }
  ~GamePrivateDisplay()
  {
    if (pid > 0)
    {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  GamePrivateDisplay(const GamePrivateDisplay&) = delete;
  GamePrivateDisplay& operator=(const GamePrivateDisplay&) = delete;
  pid_t pid = 0;
  std::string display;
  std::string errorsFile;
};

struct GameProcess
{
  // Starts exe (the built game by default) with one argument; HOME and the XDG folders point into home,
  // extraEnv ("NAME=value") is added. Without a display, DISPLAY is left out.
  bool Start(const std::string& home, const char* argument, const std::vector<std::string>& extraEnv = {},
             bool withDisplay = true, std::string exe = std::string(ZORVIK_BUILD_DIR) + "/Zorvik")
  {
    // With a display the game gets an X server of its own (the test's display when none can start).
    const bool haveHome = std::filesystem::is_directory(home);
    if (withDisplay && getenv("DISPLAY"))
      privateDisplay = std::make_unique<GamePrivateDisplay>(haveHome ? home + "/xserver-errors.txt" : "");
    const bool ownDisplay = privateDisplay && !privateDisplay->display.empty();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
      std::string v = *e;
      if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0 ||
          v.rfind("ZORVIK_STARTUP_DIALOG=", 0) == 0 || v.rfind("LANG=", 0) == 0 || v.rfind("LC_ALL=", 0) == 0 ||
          v.rfind("LC_MESSAGES=", 0) == 0 || v.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0 ||
          ((!withDisplay || ownDisplay) && v.rfind("DISPLAY=", 0) == 0))
        continue;
      env.push_back(v);
    }
    if (ownDisplay)
      env.push_back("DISPLAY=" + privateDisplay->display);
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/data");
    env.push_back("XDG_CONFIG_HOME=" + home + "/config");
    // Leak reports of the display drivers at exit are not the game's: keep them out of its exit code.
    // A test may give its own sanitizer options (for an exit code of their own) in extraEnv.
    bool ownAsanOptions = false;
    for (const std::string& e : extraEnv)
      ownAsanOptions = ownAsanOptions || e.rfind("ASAN_OPTIONS=", 0) == 0;
    if (!ownAsanOptions)
      env.push_back("ASAN_OPTIONS=detect_leaks=0");
    // The locale names the local country, which a new player takes: British English unless the test
    // gives its own (the machine's own locale may name none).
    bool ownLocale = false;
    for (const std::string& e : extraEnv)
      ownLocale = ownLocale || e.rfind("LANG=", 0) == 0;
    if (!ownLocale)
      env.push_back("LANG=en_GB.UTF-8");
    // No session bus: without an address the video start-up's D-Bus client forks to launch one, and the
    // fork of the running (sanitized, threaded) game can hang for good on a lock another thread held
    // (seen: a game stuck at its start inside "dbus-launch --autolaunch"). An address that is not
    // there fails at once instead.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zorvik-test-session-bus");
    for (const std::string& e : extraEnv)
      env.push_back(e);
    std::vector<char*> envp;
    for (std::string& v : env)
      envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = wrapper;
    words.push_back(exe);
    words.push_back(argument);
    // The game's error output is kept (and passed on when it ends) to tell a lost X connection. The game
    // ends with this test program, however that ends.
    errorsFile = haveHome ? home + "/game-errors.txt" : "";
    TestSpawnOptions options;
    options.errorsPath = errorsFile;
    pid = TestSpawn(words, options, envp.data());
    const bool started = pid > 0;
    if (!started)
      pid = 0;
    return started;
  }
  // The exit status (-1: killed by a signal).
  int Wait()
  {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    errors = errorsFile.empty() ? "" : TestReadFile(errorsFile);
    fputs(errors.c_str(), stderr);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs to the end: the exit status, or -2 when the program could not be started. A run that lost its
  // X server (seen now and then on a loaded machine, up to three times in a row: the server ends or
  // drops the game, which then ends with "X connection to :N broken") is run again on a new server
  // after a pause that grows with each loss, up to kRuns runs in all; the game's own failures are never
  // repeated, and each loss is reported with what the server said.
  static constexpr int kRuns = 5;
  int Run(const std::string& home, const char* argument, const std::vector<std::string>& extraEnv = {},
          bool withDisplay = true, std::string exe = std::string(ZORVIK_BUILD_DIR) + "/Zorvik")
  {
    for (int attempt = 1;; ++attempt)
    {
      if (!Start(home, argument, extraEnv, withDisplay, exe))
        return -2;
      const int status = Wait();
      const std::string ended = DisplayEnded();
      const bool lost = !ended.empty() || (errors.find("X connection to") != std::string::npos &&
                                           errors.find("broken") != std::string::npos);
      if (status == 0 || attempt == kRuns || !lost)
        return status;
      const std::string said = privateDisplay ? TestReadFile(privateDisplay->errorsFile) : "";
      fprintf(stderr, "GameProcess: the game lost its X server during run %d of %d (%s)%s%s; running it again\n",
              attempt, kRuns, !ended.empty() ? ended.c_str() : privateDisplay ? "its server still runs" : "not its own server",
              said.empty() ? "" : ", the server said:\n", said.substr(said.size() > 2000 ? said.size() - 2000 : 0).c_str());
      std::this_thread::sleep_for(std::chrono::duration<double>(lossPause * attempt));
    }
  }
  double lossPause = 2.0;  // the pause after a first lost X server, in seconds; twice that after a second, ...
  // How the game's own X server has ended ("" while it runs or when there is none); it is reaped here.
  std::string DisplayEnded()
  {
    int status = 0;
    if (!privateDisplay || privateDisplay->pid <= 0 || waitpid(privateDisplay->pid, &status, WNOHANG) != privateDisplay->pid)
      return "";
    privateDisplay->pid = 0;
    if (WIFSIGNALED(status))
      return "the server was ended by signal " + std::to_string(WTERMSIG(status));
    return "the server ended with status " + std::to_string(WEXITSTATUS(status));
  }
  ~GameProcess()
  {
    if (pid > 0)
    {
      kill(pid, SIGKILL);
      Wait();
    }
  }
  pid_t pid = 0;
  std::vector<std::string> wrapper;  // a command the game runs through ("ip netns exec NAME"; none: directly)
  std::unique_ptr<GamePrivateDisplay> privateDisplay;
  std::string errorsFile, errors;  // where the game's error output goes, and that of the last run
};

// The script steps that make a new player named name on the first start's new-player screen and go on
// to the start screen. The screen offers the computer's user name when the players' rules accept it;
// otherwise it asks for a name at once.
inline std::string GameNewPlayerScript(const std::string& name)
{
  std::string system;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
    system = pw->pw_name;
  const bool offered = !system.empty() && system.size() < USER_NAME_SIZE && !UserCheckNameIsAcceptable(system.c_str());
  // Name (320, 217) opens the name popup when none is open; Continue (320, 447) makes the player.
  return std::string("screen uNEW\nwait 0.5\n") + (offered ? "click 320 217\nwait 0.3\n" : "") + "type " + name +
         "\nkey Return\nwait 0.5\nclick 320 447\nscreen STAR\n";
}

// The script steps of every later start of that home: Continue as the player the first start made, on to
// the start screen.
inline std::string GameContinueAsPlayerScript() { return "screen uUSR\nclick 320 447\nscreen STAR\n"; }

// Runs the game once in home with script (saved as home/script<tag>.txt): its screenshots go to shots
// (home/shots when empty), the start-up dialog is answered automatically, and the log of the run is
// returned. The exit status goes to status; without one it is expected to be 0.
// The script with every step's time limit (the "timeout" lines and the 60 s a step has without one)
// stretched by TestTimeScale() when it is above 1 (few cores, or a machine loaded with other work). The
// waits themselves stay.
inline std::string GameScaleScriptLimits(const std::string& script, double scale = TestTimeScale())
{
  if (!(scale > 1.0))
    return script;
  auto limit = [scale](double seconds) { return "timeout " + std::to_string(int(std::ceil(seconds * scale))) + "\n"; };
  std::string out = limit(60.0), line;
  std::istringstream in(script);
  while (std::getline(in, line))
  {
    double seconds = 0;
    if (line.rfind("timeout ", 0) == 0 && (seconds = std::atof(line.c_str() + 8)) > 0)
      out += limit(seconds);
    else
      out += line + "\n";
  }
  return out;
}

inline std::string GameRunScript(const std::string& home, const std::string& script, std::string shots = "",
                                 int* status = nullptr, const std::string& tag = "",
                                 const std::vector<std::string>& wrapper = {},
                                 const std::vector<std::string>& extraEnv = {})
{
  const std::string folder = home + "/data/Korrin/ZorvikLite";
  if (shots.empty())
    shots = home + "/shots";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(shots);
  const std::string file = home + "/script" + tag + ".txt";
  // The start-up logo is skipped as a player skips it, with Escape while it shows: every run would
  // otherwise wait out its 4.4 s (the logo's own tests drive it on the test clock).
  TestWriteFile(file, GameScaleScriptLimits("state " + std::to_string(GAME_STATE_LOGO) + "\nkey Escape " + std::to_string(GAME_STATE_LOGO) + "\n" + script));
  std::filesystem::remove(folder + "/LogFile.txt");
  GameProcess game;
  game.wrapper = wrapper;
  std::vector<std::string> env = {"ZORVIK_SCRIPT=" + file, "ZORVIK_SCRIPT_SHOTS=" + shots, "ZORVIK_STARTUP_DIALOG=auto",
                                  "SDL_AUDIODRIVER=dummy"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  const int exit = game.Run(home, "", env);
  if (status)
    *status = exit;
  else
    EXPECT_EQ(exit, 0);
  return TestReadFile(folder + "/LogFile.txt");
}

// The log's ERROR lines, one a line.
inline std::string GameLogErrorLines(const std::string& log)
{
  std::istringstream lines(log);
  std::string errors;
  for (std::string line; std::getline(lines, line);)
    if (line.find("ERROR") != std::string::npos)
      errors += line + "\n";
  return errors;
}

// A run of the game on its own (no server, no network) logs no ERROR line: a player who meets no fault
// leaves none in the log. what names the run in the failure.
inline void ExpectNoErrorLines(const std::string& log, const std::string& what)
{
  EXPECT_EQ(GameLogErrorLines(log), "") << what;
}

// GameRunScript for a run of the game on its own: its log holds no ERROR line.
inline std::string GameRunScriptOffline(const std::string& home, const std::string& script, const std::string& shots = "")
{
  const std::string log = GameRunScript(home, script, shots);
  ExpectNoErrorLines(log, "the run in " + home);
  return log;
}

// A home of its own for several runs of the game as the player "Tester", whom the first Play gives it.
// An offline one (OfflineGameRun) expects no ERROR line in the log of any of its runs.
struct GameRun
{
  std::string home, folder, shots, log;
  explicit GameRun(const char* name)
    : home(TestMakeTempDir(name)), folder(home + "/data/Korrin/ZorvikLite"), shots(home + "/shots")
  {
  }
  // Runs the game with script as the player; the script starts on the start screen. The exit status.
  int Play(const std::string& script, int pass)
  {
    if (!havePlayer)
    {
      const int made = MakePlayer();
      if (made != 0)
        return made;
    }
    return Run(GameContinueAsPlayerScript() + "wait 1\n" + script, std::to_string(pass));
  }
  // Gives the home what a first start that made the player leaves: the files of one such start, made
  // once a test process in a home of its own (a start of the game is the dearest step of these tests;
  // the new-player screens have tests of their own). The exit status of that start.
  int MakePlayer()
  {
    static std::string made, madeLog;
    static int status = -1;
    if (made.empty())
    {
      made = TestMakeTempDir("newplayer");
      madeLog = GameRunScript(made, GameNewPlayerScript(kPlayer) + "quit\n", made + "/shots", &status, "player");
      // A script that timed out still ends the game normally, but this one then made no player: every
      // run of the home would stop at the new-player screen, far from what its test checks.
      if (status == 0 && madeLog.find("Script> timed out") != std::string::npos)
        status = 1;
    }
    if (status != 0)
      ADD_FAILURE() << "the first start that made the player did not get through (status " << status << "):\n" << madeLog;
    if (offline)
      ExpectNoErrorLines(madeLog, "the first start that made the player");
    if (status != 0)
    {
      log = madeLog;
      return status;
    }
    for (const char* part : {"/data", "/config"})
      if (std::filesystem::exists(made + part))
        std::filesystem::copy(made + part, home + part,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(folder + "/LogFile.txt");
    havePlayer = true;
    return 0;
  }
  // One run of script as it is; its log is kept in log.
  int Run(const std::string& script, const std::string& pass)
  {
    int status = 0;
    log = GameRunScript(home, script, shots, &status, pass, wrapper, env);
    if (offline)
      ExpectNoErrorLines(log, "run " + pass + " in " + home);
    return status;
  }
  // The last run's script went through without a step that timed out, and its log holds lines in order.
  void ExpectLog(const std::vector<std::string>& lines) const
  {
    const size_t timedOut = log.find("Script> timed out");
    EXPECT_EQ(timedOut, std::string::npos) << LinesBefore(timedOut, 40) << "\n--- the whole log ---\n" << log;
    ExpectInOrder(log, lines);
  }
  // The log's last lines up to and with the one at position at (what led to a step that timed out comes
  // first in a failure's report, before the whole log).
  std::string LinesBefore(size_t at, int count) const
  {
    if (at == std::string::npos)
      return {};
    const size_t end = log.find('\n', at);
    size_t start = at;
    for (int n = 0; n <= count && start > 0; ++n)
    {
      const size_t previous = log.rfind('\n', start - 1);
      start = previous == std::string::npos ? 0 : previous;
    }
    return "--- the last lines up to the step that timed out ---\n" +
           log.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  // Each named screenshot of the runs is a picture of more than minColours colours.
  void ExpectShots(const std::vector<std::string>& names, size_t minColours = 4) const
  {
    for (const std::string& name : names)
      EXPECT_GT(CountColours(shots + "/" + name + ".png"), minColours) << name;
  }
  // The screenshots and the last log stay in the build folder's TestShots/<under> for a look.
  void KeepShots(const char* under) const
  {
    const std::filesystem::path kept = std::filesystem::path(ZORVIK_BUILD_DIR) / "TestShots" / under;
    std::filesystem::create_directories(kept);
    for (const auto& e : std::filesystem::directory_iterator(shots))
      std::filesystem::copy_file(e.path(), kept / e.path().filename(), std::filesystem::copy_options::overwrite_existing);
    TestWriteFile((kept / (std::filesystem::path(home).filename().string() + ".log")).string(), log);
  }
  static constexpr const char* kPlayer = "Tester";
  bool havePlayer = false;
  std::vector<std::string> wrapper;  // see GameProcess::wrapper
  std::vector<std::string> env;      // "NAME=value" added to the game's environment (LANG: the player's country)
  bool offline = false;              // each run's log is expected to hold no ERROR line
};

// The runs of the game on its own, with no server: none of their logs holds an ERROR line.
struct OfflineGameRun : GameRun
{
  explicit OfflineGameRun(const char* name) : GameRun(name) { offline = true; }
};
