// The crash test: a process that saves a large form again and again is killed at random
// moments; after each kill both stores are readable and hold all of one Save.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "ZorRegCoFixture.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Registry.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace {

#ifdef _WIN32
// NOTE: the saver is killed by a POSIX signal, and the Windows registry has no transaction
// that a killed writer's changes would roll back with.
TEST(ZorRegCoCrash, AKilledSaveLeavesAllOfOneSave) { GTEST_SKIP() << "kills a POSIX child process mid-write"; }
#else

const int EditCount = 400;

// The section holds the values of one whole Save: every edit, all of the same round.
void ExpectOneSave(TStrings& AValues, const char* AStore) {
  std::set<std::string> Rounds;
  for (int I = 0; I < AValues.Count(); ++I) Rounds.insert(AValues.ValueFromIndex(I));
  EXPECT_EQ(AValues.Count(), EditCount) << AStore;
  EXPECT_EQ(Rounds.size(), 1u) << AStore << ": values of " << Rounds.size() << " Saves";
}

// Starts the saver with its output on a pipe; gives its process id and the pipe's read end.
pid_t StartSaver(const std::string& AIni, int& AOutput) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return -1;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
  const std::string Count = std::to_string(EditCount);
  char* Argv[] = {const_cast<char*>(ZOR_CRASH_SAVER), const_cast<char*>(AIni.c_str()),
                  const_cast<char*>(Count.c_str()), nullptr};
  pid_t Child = -1;
  if (posix_spawn(&Child, ZOR_CRASH_SAVER, &Actions, nullptr, Argv, environ) != 0) Child = -1;
  posix_spawn_file_actions_destroy(&Actions);
  close(Pipe[1]);
  AOutput = Pipe[0];
  return Child;
}

// Waits for the saver's first finished round; false when it ended without one.
bool WaitForFirstRound(int AOutput) {
  char C = 0;
  while (read(AOutput, &C, 1) == 1)
    if (C == '\n') return true;
  return false;
}

TEST(ZorRegCoCrash, AKilledSaveLeavesAllOfOneSave) {
  TZorTestEnv Env("crash");
  const std::string Ini = Env.Dir() + "/crash.ini";
  const char* Wanted = std::getenv("ZOR_CRASH_TRIALS");
  const int Trials = Wanted ? std::atoi(Wanted) : 30;
  std::mt19937 Random(12345);
  std::uniform_int_distribution<int> Delay(0, 40000);  // microseconds: a few Saves
  for (int Trial = 0; Trial < Trials; ++Trial) {
    SCOPED_TRACE("trial " + std::to_string(Trial));
    int Output = -1;
    const pid_t Child = StartSaver(Ini, Output);
    ASSERT_GT(Child, 0);
    const bool Saved = WaitForFirstRound(Output);
    std::this_thread::sleep_for(std::chrono::microseconds(Delay(Random)));
    kill(Child, SIGKILL);
    close(Output);
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(Saved && WIFSIGNALED(Status)) << "the saver ended by itself";
    {
      TRegIniFile Reg("Software\\ZOR\\Crash");
      TStringList L;
      Reg.ReadSectionValues("Test", &L);
      ExpectOneSave(L, "registry");
    }
    TIniFile File(Ini);
    TStringList L;
    File.ReadSectionValues("Test", &L);
    ExpectOneSave(L, "INI file");
  }
}

#endif

}  // namespace
