#pragma once
// Runs a parsed scenario against a Session, command by command, and prints the dumps it
// asks for. The first command that fails stops the run.

#include <optional>
#include <ostream>
#include <string>

#include "cli/scenario.h"
#include "session/session.h"

namespace bloom::scenario {

struct RunFailure {
    int line = 0;
    std::string message;
    bool requireFailed = false;  // a `require` that did not hold (not a broken command)
};

class Runner {
  public:
    /// Longest `until` waits, in seconds of game time.
    static constexpr float kUntilLimit = 120.0f;

    Runner(Session& session, std::ostream& out) : session_(session), out_(out) {}

    /// Runs every command; nothing when all of them succeed.
    std::optional<RunFailure> Run(const Script& script);

    /// Commands run so far (the failing one included).
    int commandsRun() const { return commandsRun_; }

  private:
    void Execute(const Command& command);
    void PutPieces(const Pieces& pieces);
    Verdict Check(const RequireExpr& expr) const;
    static std::string Describe(const RequireExpr& expr);
    void CheckRequire(const RequireExpr& expr);
    void WaitUntil(const RequireExpr& expr);

    Session& session_;
    std::ostream& out_;
    int commandsRun_ = 0;
};

}  // namespace bloom::scenario
