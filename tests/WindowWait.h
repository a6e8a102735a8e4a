// Waiting for a window in a test: always with a deadline, so a window that never comes up
// (a busy X server, a lost expose event) fails the test instead of hanging the run.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/vcl/Forms.h"

namespace TestEnv {

// Handles events until AForm has been painted, or fails after ALimit.
inline ::testing::AssertionResult WaitPainted(TCustomForm* AForm,
                                              std::chrono::seconds ALimit = std::chrono::seconds(20)) {
  const auto Deadline = std::chrono::steady_clock::now() + ALimit;
  // Polled rather than blocking in the event loop: with no event coming a blocking wait
  // would never look at the clock again.
  while (!AForm->Painted()) {
    if (std::chrono::steady_clock::now() >= Deadline)
      return ::testing::AssertionFailure() << "the form was not painted within " << ALimit.count() << " s";
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Application->ProcessMessages();
  return ::testing::AssertionSuccess();
}

}  // namespace TestEnv
