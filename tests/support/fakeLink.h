#pragma once
// A channel to the service that reaches no service: it writes down every
// command the client tries to send and hands back the answer the test set,
// so that a test drives the dispatcher or the main window answer by answer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/session.h"
#include "shell/dispatcher.h"

namespace velmora::testing {

class FakeLink : public CommandLink {
 public:
  struct Sent {
    int command = 0;
    std::string data;
    bool operator==(const Sent&) const = default;
    friend void PrintTo(const Sent& s, std::ostream* os) { *os << s.command << " \"" << s.data << '"'; }
  };

  // Every attempt, refused ones included, in order.
  std::vector<Sent> sent;
  // The answer the next OnAnswer reads.
  std::string text;
  int status = kAnswerCompleted;
  // False: the channel refuses every command (as while it is busy).
  bool accept = true;
  // When set, a sent command becomes the session's last command, as the
  // window's own channel makes it.
  Session* session = nullptr;
  // When set, a command sent before the current answer was taken is a
  // failure: a chained command must wait until the channel is free.
  bool chainOnlyAfterTaken = false;
  // AnswerTaken calls since the last SetAnswer.
  int taken = 0;

  // The answer of the last command arrives.
  void SetAnswer(std::string answer, int answerStatus = kAnswerCompleted) {
    text = std::move(answer);
    status = answerStatus;
    taken = 0;
  }

  bool SendCommand(int command, std::string_view data) override {
    if (chainOnlyAfterTaken && taken == 0) ADD_FAILURE() << "command " << command << " sent before the answer was taken";
    sent.push_back({command, std::string(data)});
    if (!accept) return false;
    if (session) session->lastCommand = command;
    return true;
  }
  std::string answerText() const override { return text; }
  int answerStatus() const override { return status; }
  void AnswerTaken() override { ++taken; }
};

}  // namespace velmora::testing
