#include "cli/cli.h"

#include <exception>
#include <functional>
#include <new>
#include <streambuf>
#include <string_view>

namespace bloom::cli {

namespace {

struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    std::function<int(const Args&, std::ostream&, std::ostream&)> run;
};

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"levels", "levels [--json] FILE...", "check level files and print what each one sets",
         Levels},
        {"run", "run [--json] [--store FILE] SCENARIO",
         "play a scripted session headless and print the dumps it asks for", Run},
        {"autoplay", "autoplay [--plays N] [--seed S] [--policy NAME] [--json] FILE...",
         "play levels many times with a policy and report how hard each one is", Autoplay},
        {"report",
         "report [--plays N] [--seed S] [--jobs J] [--svg FILE] [--pacing FILE] [--check] FILE...",
         "the difficulty curve of a level set: a table, an SVG chart, the pacing targets", Report},
    };
    return commands;
}

void PrintHelp(std::ostream& out) {
    out << "usage: bloomchain-cli <command> [options]\n\n"
           "The headless Bloomchain tool: checks levels, replays scripted sessions and\n"
           "measures how hard levels are, with the same rules as the game.\n\ncommands:\n";
    for (const Command& c : Commands()) {
        out << "  " << c.usage << "\n      " << c.summary << "\n";
    }
    out << "\n  --help       this text\n  --version    the tool's version\n\n"
           "Exit status: 0 success, 1 a level or scenario failed, 2 wrong usage.\n";
}

}  // namespace

namespace {

int Dispatch(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintHelp(err);
        return 2;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintHelp(out);
        return 0;
    }
    if (first == "--version") {
        out << "bloomchain-cli " << BLOOM_VERSION << "\n";
        return 0;
    }
    for (const Command& c : Commands()) {
        if (c.name == first) return c.run(Args(args.begin() + 1, args.end()), out, err);
    }
    err << "bloomchain-cli: error: unknown command '" << first << "' (see bloomchain-cli --help)\n";
    return 2;
}

// Messages quote what a file or the command line said. A control byte in it (an escape
// sequence, a carriage return, a NUL) reaches standard error as \xNN, never raw: a
// scenario cannot rewrite the terminal or hide its own error line.
class EscapingBuffer : public std::streambuf {
  public:
    explicit EscapingBuffer(std::streambuf* to) : to_(to) {}

  protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return Put(&c, 1) ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override { return Put(s, n) ? n : 0; }
    int sync() override { return to_->pubsync(); }

  private:
    bool Put(const char* s, std::streamsize n) {
        std::streamsize plain = 0;  // bytes of s before the next one to escape
        for (std::streamsize i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if ((c >= 0x20 && c != 0x7f) || c == '\n') continue;
            static constexpr char kHex[] = "0123456789abcdef";
            const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            if (to_->sputn(s + plain, i - plain) != i - plain || to_->sputn(escaped, 4) != 4)
                return false;
            plain = i + 1;
        }
        return to_->sputn(s + plain, n - plain) == n - plain;
    }

    std::streambuf* to_;
};

}  // namespace

int Main(const Args& args, std::ostream& out, std::ostream& errStream) {
    EscapingBuffer escaping(errStream.rdbuf());
    std::ostream err(&escaping);
    err.copyfmt(errStream);  // unit-buffered as standard error is
    // The commands report what they can pin on a file and line; whatever escapes them
    // still ends in an error line and exit 1, never in an abort.
    int code = 1;
    try {
        code = Dispatch(args, out, err);
    } catch (const std::bad_alloc&) {
        err << "bloomchain-cli: error: out of memory\n";
    } catch (const std::exception& e) {
        err << "bloomchain-cli: error: internal error: " << e.what() << "\n";
    } catch (...) {
        err << "bloomchain-cli: error: internal error\n";
    }
    err.flush();
    return code;
}

}  // namespace bloom::cli
