/*
 * Plays a parsed script against one session, command after command, and stops at the first
 * failure. Execute picks the handler for each command's type; most go straight to the session,
 * while a `pieces` grid and a `require` have helpers of their own. Those helpers report trouble by
 * throwing, and Run turns each of the three exception types it catches into a RunFailure with the
 * right script line and a flag that is true only for a requirement that did not hold.
 */
#include "headless/scenario_runner.h"

namespace bloom::scenario {

namespace {

// A failure that belongs to another line than the command's (a row of a `pieces` grid).
struct LineFailure {
    int line;
    std::string message;
};

struct RequireFailure {
    std::string message;
};

// Inherits the call operator of every lambda it is built from, so std::visit chooses the handler
// by the command's type. A command type that no handler accepts fails to compile instead of being
// skipped at run time.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::optional<RunFailure> Runner::Run(const Script& script) {
    for (const Command& command : script.commands) {
        // Counted before it runs, so the total includes the command that failed.
        ++commandsRun_;
        try {
            Execute(command);
        } catch (const LineFailure& f) {
            return RunFailure{f.line, f.message, false};
        } catch (const RequireFailure& f) {
            return RunFailure{command.line, f.message, true};
        } catch (const SessionError& e) {
            return RunFailure{command.line, e.what(), false};
        }
    }
    return std::nullopt;
}

void Runner::Execute(const Command& command) {
    Session& s = session_;
    std::visit(Overloaded{
                   [&](const Seed& c) { s.SetSeed(c.value); },
                   [&](const Screen& c) { s.SetScreen(c.width, c.height); },
                   [&](const StoreWrite& c) { s.WriteStore(c.key, c.value); },
                   [&](const Start&) { s.Start(); },
                   [&](const Level& c) { s.EnterLevel(c.file, c.number); },
                   [&](const Pieces& c) { PutPieces(c); },
                   [&](const Press& c) { s.Press(c.cell); },
                   [&](const Drag& c) { s.Drag(c.cell); },
                   [&](const Release&) { s.Release(); },
                   [&](const Chain& c) {
                       // Needs at least one cell. The first is the press and the drags start from
                       // index 1, so a chain of one cell is the same as a tap.
                       s.Press(c.cells.front());
                       for (std::size_t i = 1; i < c.cells.size(); ++i) s.Drag(c.cells[i]);
                       s.Release();
                   },
                   [&](const Tap& c) {
                       s.Press(c.cell);
                       s.Release();
                   },
                   [&](const Settle&) { s.Settle(); },
                   [&](const Wait& c) { s.Wait(c.seconds); },
                   [&](const KeyPress& c) { s.PressKey(c.key); },
                   [&](const Click& c) { s.Click(c.path); },
                   [&](const Invoke& c) { s.Invoke(c.path, c.operation, c.args); },
                   [&](const ClockChange& c) {
                       if (c.absolute) {
                           s.SetClock(c.at);
                       } else {
                           s.AdvanceClock(c.seconds);
                       }
                   },
                   [&](const Online& c) { s.SetOnline(c.on); },
                   [&](const Pause&) { s.Pause(); },
                   [&](const Resume&) { s.Resume(); },
                   [&](const Restart& c) { s.Restart(c.seconds); },
                   [&](const Dump& c) { out_ << s.Dump(c.what).Dump() << "\n"; },
                   [&](const Require& c) { CheckRequire(c); },
               },
               command.action);
}

void Runner::PutPieces(const Pieces& pieces) {
    const auto [cols, rows] = session_.BoardSize();
    // The line reported is the one to look at: on a board of 9 rows a grid of 11 points at its
    // tenth row, the first one too many, and a grid of 7 points at its last row.
    if (static_cast<int>(pieces.rows.size()) != rows) {
        const int line = static_cast<int>(pieces.rows.size()) > rows
                             ? pieces.rows[static_cast<std::size_t>(rows)].line
                             : pieces.rows.back().line;
        throw LineFailure{line, "pieces: the board has " + std::to_string(rows) +
                                    " rows, the grid " + std::to_string(pieces.rows.size())};
    }
    std::vector<std::vector<PieceToken>> grid;
    // The whole grid is checked for width before the session is called, so a row of the wrong
    // length leaves the board as it was.
    for (const PiecesRow& row : pieces.rows) {
        if (static_cast<int>(row.tokens.size()) != cols) {
            throw LineFailure{row.line, "pieces: the board has " + std::to_string(cols) +
                                            " columns, this row " +
                                            std::to_string(row.tokens.size())};
        }
        grid.push_back(row.tokens);
    }
    try {
        session_.PutPieces(grid);
    } catch (const SessionError& e) {
        // A session error that names a grid row is moved to that row's script line. Any other is
        // rethrown unchanged, and Run reports it on the line of the command.
        if (e.gridRow >= 0 && e.gridRow < rows) {
            throw LineFailure{pieces.rows[static_cast<std::size_t>(e.gridRow)].line, e.what()};
        }
        throw;
    }
}

void Runner::CheckRequire(const Require& require) {
    // Compare against the dump as printed, so that 13.53 in the output is 13.53 here.
    const std::string printed = session_.Dump(require.expr.dump).Dump();
    const auto doc = Json::Parse(printed);
    // A SessionError, not a RequireFailure: a dump that can't be read says nothing about whether
    // the condition holds.
    if (!doc) throw SessionError("require: the " + require.expr.dump + " dump is not valid JSON");
    const Verdict verdict = Evaluate(require.expr, *doc);
    if (!verdict.holds) {
        // A field `score` of the state dump is printed as `score`; the same field of a dump named
        // `x` would read `x:score`.
        const std::string prefix = require.expr.dump == "state" ? "" : require.expr.dump + ":";
        throw RequireFailure{"require failed: " + prefix + require.expr.field + " " +
                             ToString(require.expr.op) + " " + require.expr.valueText + " (" +
                             verdict.reason + ")"};
    }
}

}  // namespace bloom::scenario
