/*
 * Executes a parsed script against one Session, command by command, and stops at the first
 * failure. Execute picks the session call for each Action alternative; problems travel up as
 * exceptions, and Run turns them into a RunFailure with the line to blame. Checks go through
 * Check, which evaluates an expression on a newly made dump, either once for `require` or
 * repeatedly while frames are stepped for `until`.
 */
#include "cli/scenario_runner.h"

#include "online/scripted_online_service.h"

namespace bloom::scenario {

namespace {

// A failure that belongs to another line than the command's (a row of a `pieces` grid).
struct LineFailure {
    int line;
    std::string message;
};

// Thrown when a `require` or `until` does not hold. Like LineFailure it does not derive from
// std::exception, so the general handler in Run cannot swallow it.
struct RequireFailure {
    std::string message;
};

// Merges the lambdas into one object whose call operators std::visit chooses between by argument
// type. There is no catch-all, so a new alternative in Action does not compile until Execute
// handles it.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::optional<RunFailure> Runner::Run(const Script& script) {
    for (const Command& command : script.commands) {
        // Counted before execution, so the total includes a command that fails.
        ++commandsRun_;
        try {
            Execute(command);
        } catch (const LineFailure& f) {
            return RunFailure{f.line, f.message, false};
        } catch (const RequireFailure& f) {
            // The last field is true only here: it separates a check that did not hold from a
            // command that could not be carried out.
            return RunFailure{command.line, f.message, true};
        } catch (const SessionError& e) {
            return RunFailure{command.line, e.what(), false};
        } catch (const std::bad_alloc&) {
            // Must stay above the std::exception handler, which would otherwise catch bad_alloc as
            // an internal error.
            return RunFailure{command.line, "out of memory", false};
        } catch (const std::exception& e) {
            return RunFailure{command.line, std::string("internal error: ") + e.what(), false};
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
                   [&](const Level& c) {
                       if (c.play) {
                           s.EnterLevel(c.file, c.number);
                       } else {
                           s.ChooseLevel(c.file, c.number);
                       }
                   },
                   [&](const Pieces& c) { PutPieces(c); },
                   [&](const Press& c) { s.Press(c.cell); },
                   [&](const Drag& c) { s.Drag(c.cell); },
                   [&](const Release&) { s.Release(); },
                   [&](const Chain& c) {
                       // A chain of three cells becomes one press, two drags and one release.
                       // front() needs at least one cell; with exactly one, this does the same as
                       // Tap.
                       s.Press(c.cells.front());
                       for (std::size_t i = 1; i < c.cells.size(); ++i) s.Drag(c.cells[i]);
                       s.Release();
                   },
                   [&](const Tap& c) {
                       s.Press(c.cell);
                       s.Release();
                   },
                   [&](const MapTap& c) { s.TapMapLevel(c.number); },
                   [&](const MapDrag& c) {
                       // The Cell values hold pixels here, not board positions: col is passed as
                       // the first coordinate and row as the second.
                       s.DragScreen(
                           {static_cast<float>(c.from.col), static_cast<float>(c.from.row)},
                           {static_cast<float>(c.to.col), static_cast<float>(c.to.row)});
                   },
                   [&](const Wheel& c) { s.ScrollWheel(static_cast<float>(c.steps)); },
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
                   [&](const Account& c) { s.Account(c.signUp, c.name, c.password); },
                   [&](const Sync&) { s.Sync(); },
                   [&](const Cloud& c) {
                       if (c.kind == Cloud::Kind::Refuse) {
                           s.CloudRefuse();
                       } else if (c.kind == Cloud::Kind::Level) {
                           s.CloudLevel(c.level, c.stars, c.score);
                       } else if (c.kind == Cloud::Kind::Invitable) {
                           s.Cloud().AddInvitable(c.key, c.avatar);
                       } else if (c.kind == Cloud::Kind::Board) {
                           s.Cloud().AddBoardRow(c.level, c.key, c.score, c.avatar);
                       } else {
                           s.CloudValue(c.key, c.value);
                       }
                   },
                   [&](const Remote& c) { s.DeliverRemote(c.key, c.value); },
                   [&](const SettingsFile& c) { s.UseSettingsFile(c.file); },
                   [&](const AdsInterstitial& c) { s.ads().SetInterstitialFill(c.fill); },
                   [&](const AdsVideo& c) {
                       using Mode = AdsVideo::Mode;
                       using Video = ScriptedAdNetwork::Video;
                       // Translates the script's own mode into the network's enum; the amount is
                       // passed along in all three modes.
                       const Video video = c.mode == Mode::Watch  ? Video::Watch
                                           : c.mode == Mode::Skip ? Video::Skip
                                                                  : Video::None;
                       s.ads().SetVideo(video, c.amount);
                   },
                   [&](const Pause&) { s.Pause(); },
                   [&](const Resume&) { s.Resume(); },
                   [&](const Restart& c) { s.Restart(c.seconds); },
                   [&](const Dump& c) { out_ << DumpLine(s.Dump(c.what)) << "\n"; },
                   [&](const Require& c) { CheckRequire(c.expr); },
                   [&](const Until& c) { WaitUntil(c.expr); },
               },
               command.action);
}

// Checks the grid's shape against the current board before handing it to the session, so a grid of
// the wrong size changes nothing. Failures point at the offending row of the grid where one can be
// named, otherwise at the command.
void Runner::PutPieces(const Pieces& pieces) {
    const auto [cols, rows] = session_.BoardSize();
    if (static_cast<int>(pieces.rows.size()) != rows) {
        // With a board of 9 rows, a grid of 11 is blamed on rows[9], the first one too many; a
        // grid of 7 is blamed on its last row, where more should have followed.
        const int line = static_cast<int>(pieces.rows.size()) > rows
                             ? pieces.rows[static_cast<std::size_t>(rows)].line
                             : pieces.rows.back().line;
        throw LineFailure{line, "pieces: the board has " + std::to_string(rows) +
                                    " rows, the grid " + std::to_string(pieces.rows.size())};
    }
    std::vector<std::vector<PieceToken>> grid;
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
        // gridRow is a 0-based index into the grid. The row count was matched above, so an index
        // below `rows` is also valid in pieces.rows.
        if (e.gridRow >= 0 && e.gridRow < rows) {
            throw LineFailure{pieces.rows[static_cast<std::size_t>(e.gridRow)].line, e.what()};
        }
        // Rethrows the same SessionError, which Run then reports on the line of the `pieces`
        // command.
        throw;
    }
}

Verdict Runner::Check(const RequireExpr& expr) const {
    // The dump is made anew on every call, so repeated checks see the session as it is at that
    // moment.
    return Evaluate(expr, session_.Dump(expr.dump));
}

// Rebuilds the expression for messages. The `state` dump is the default and gets no prefix, even
// if the script wrote one.
std::string Runner::Describe(const RequireExpr& expr) {
    const std::string prefix = expr.dump == "state" ? "" : expr.dump + ":";
    return prefix + expr.field + " " + ToString(expr.op) + " " + expr.valueText;
}

void Runner::CheckRequire(const RequireExpr& expr) {
    const Verdict verdict = Check(expr);
    if (!verdict.holds) {
        throw RequireFailure{"require failed: " + Describe(expr) + " (" + verdict.reason + ")"};
    }
}

void Runner::WaitUntil(const RequireExpr& expr) {
    // A field that does not exist yet merely counts as not holding, so `until` can wait for it to
    // appear. If it never does, the timeout message carries that reason.
    if (session_.StepUntil([&] { return Check(expr).holds; }, kUntilLimit)) return;
    // Checks once more after the wait, because the predicate passes on only `holds` and drops the
    // reason.
    throw RequireFailure{"until: " + Describe(expr) + " did not hold within " +
                         std::to_string(static_cast<int>(kUntilLimit)) + " s (" +
                         Check(expr).reason + ")"};
}

}  // namespace bloom::scenario
