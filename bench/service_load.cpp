// Load on bloomchain-server over loopback: simulated players sign up, then upload level
// results, update their profile and read leaderboards at once, against 1 or more copies
// of the service on one database. Bounded in requests and in time; prints requests per
// second and latency percentiles.
//
//   scripts/pg-throwaway.sh run build/bin/service_load --copies 4 --players 200

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/service_process.h"

using bloom::test::ServiceClient;
using bloom::test::ServiceProcess;
using bloom::test::TestDatabase;
using Clock = std::chrono::steady_clock;

namespace {

// Defaults for a run. The play phase ends at whichever comes first, the request count or the
// seconds; sign-up and friend requests are bounded by the number of players instead.
struct Options {
    int copies = 1;
    int players = 200;
    int clients = 64;
    int requests = 40000;
    double seconds = 20;
    int threads = 96;
};

// Picks one real sample, without interpolation, by cutting p * (size - 1) down to an index: with
// 200 samples, p = 0.99 gives 197.01, so index 197 in sorted order. nth_element puts only that
// position in its sorted place, which is cheaper than a full sort but reorders the caller's
// vector. An empty vector gives 0.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i];
}

// Latencies are in milliseconds and wall in seconds: 8,000 samples over 4 s print as 2,000 req/s.
// The vector is not const because Percentile reorders it.
void Report(const char* phase, std::vector<double>& ms, double wall, int failures) {
    std::printf("%-12s %7zu requests %8.0f req/s  p50 %6.2f ms  p99 %7.2f ms  failures %d\n", phase,
                ms.size(), static_cast<double>(ms.size()) / wall, Percentile(ms, 0.5),
                Percentile(ms, 0.99), failures);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Options are read in name and value pairs. A last name without a value is ignored, as is a
    // pair with an unknown name. atoi turns text that is no number into 0, which the clamp then
    // raises to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--copies")) o.copies = std::clamp(v, 1, 16);
        if (!std::strcmp(argv[i], "--players")) o.players = std::clamp(v, 1, 5000);
        if (!std::strcmp(argv[i], "--clients")) o.clients = std::clamp(v, 1, 512);
        if (!std::strcmp(argv[i], "--requests")) o.requests = std::clamp(v, 1, 1000000);
        if (!std::strcmp(argv[i], "--seconds")) o.seconds = std::clamp(v, 1, 120);
        if (!std::strcmp(argv[i], "--threads")) o.threads = std::clamp(v, 1, 64);
    }
    // Declared before the copies, so it is destroyed after them and the database object outlives
    // the service processes that were given its URL.
    TestDatabase db;
    std::vector<std::unique_ptr<ServiceProcess>> copies;
    for (int i = 0; i < o.copies; ++i) {
        copies.push_back(std::make_unique<ServiceProcess>(
            db.url(), std::vector<std::string>{"--threads", std::to_string(o.threads)}));
        // Copies are started one after another, and the first that fails ends the run before any
        // load is sent.
        if (!copies.back()->Start()) {
            std::fprintf(stderr, "service_load: copy %d did not start\n", i);
            return 1;
        }
    }
    std::printf("service_load: %d copies, %d players, %d clients\n", o.copies, o.players,
                o.clients);

    // Sign-up: argon2id makes it deliberately slow; measured on its own.
    std::vector<std::string> tokens(static_cast<std::size_t>(o.players));
    {
        std::vector<double> ms;
        std::mutex m;
        // next hands out player numbers: each fetch-and-add gives a number to exactly one thread,
        // so no name is signed up twice.
        std::atomic<int> next{0}, failures{0};
        auto start = Clock::now();
        std::vector<std::thread> pool;
        // At most 16 threads sign up, however many clients the play phase will use.
        for (int c = 0; c < std::min(o.clients, 16); ++c)
            pool.emplace_back([&, c] {
                // Each thread keeps one client and is bound to one copy by its number: with 4
                // copies, threads 0, 4, 8 and 12 use copy 0.
                ServiceClient client(copies[static_cast<std::size_t>(c % o.copies)]->port());
                for (int p; (p = next++) < o.players;) {
                    auto t0 = Clock::now();
                    auto a = client.SignUp("player" + std::to_string(p), "password1");
                    // The time is taken before the lock, so waiting for other threads to store
                    // their samples does not count as latency.
                    double d = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    if (a.status != 201) ++failures;
                    std::lock_guard lock(m);
                    ms.push_back(d);
                    // The play phase acts as this player through the token, so it is filed under
                    // the player's number and not in order of completion.
                    tokens[static_cast<std::size_t>(p)] = client.token;
                }
            });
        // All threads must be done before the report reads the samples and before the friend
        // requests read the tokens.
        for (auto& t : pool) t.join();
        Report("sign-up", ms, std::chrono::duration<double>(Clock::now() - start).count(),
               failures);
    }
    // Friends: each player befriends the next few, so leaderboards have rows to rank.
    for (int p = 0; p < o.players; ++p) {
        // Sent one at a time through the first copy and not timed, so this step appears in neither
        // report.
        ServiceClient client(copies[0]->port());
        client.token = tokens[static_cast<std::size_t>(p)];
        nlohmann::json names = nlohmann::json::array();
        // The modulo wraps at the end of the list: of 200 players, number 198 names 199, 0, 1, 2
        // and 3.
        for (int k = 1; k <= 5; ++k)
            names.push_back("player" + std::to_string((p + k) % o.players));
        client.Post("/friends/requests", {{"names", names}});
    }

    // Play: upload a result, update the profile, read the level's leaderboard.
    std::vector<double> ms;
    std::mutex m;
    std::atomic<int> issued{0}, failures{0};
    const auto deadline = Clock::now() + std::chrono::duration<double>(o.seconds);
    auto start = Clock::now();
    std::vector<std::thread> pool;
    for (int c = 0; c < o.clients; ++c)
        pool.emplace_back([&, c] {
            // Seeding with the client number gives each client its own sequence of choices,
            // repeated from run to run.
            std::mt19937 rng(static_cast<unsigned>(c));
            ServiceClient client(copies[static_cast<std::size_t>(c % o.copies)]->port());
            // Samples are gathered per thread and merged once at the end, so the clients do not
            // contend for the mutex between requests.
            std::vector<double> mine;
            // issued is shared, so the limit is for all clients together: 40,000 requests over 64
            // clients is about 625 each. The deadline is checked only between requests, so one
            // already under way is completed and counted.
            while (issued++ < o.requests && Clock::now() < deadline) {
                // A client changes player for each request by swapping the token, so several
                // clients can act as the same player at once.
                int player = static_cast<int>(rng() % static_cast<unsigned>(o.players));
                client.token = tokens[static_cast<std::size_t>(player)];
                int level = 1 + static_cast<int>(rng() % 60);
                auto t0 = Clock::now();
                bloom::test::Answer a;
                // About a third of the requests go to each kind. Uploads carry a score of 0 to
                // 4999 and 0 to 3 stars for a level from 1 to 60, the same range the leaderboard
                // reads draw from.
                switch (rng() % 3) {
                    case 0:
                        a = client.Post("/levels", {{"results",
                                                     {{{"level", level},
                                                       {"score", static_cast<int>(rng() % 5000)},
                                                       {"stars", static_cast<int>(rng() % 4)}}}}});
                        break;
                    case 1:
                        a = client.Post("/profile",
                                        {{"values", {{"Gems_", std::to_string(rng() % 500)}}}});
                        break;
                    default:
                        a = client.Get("/leaderboard/" + std::to_string(level));
                        break;
                }
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // The counter rises only for an answer other than 200, and the atomic increment
                // lets just one thread see the 0, so a failing run prints one example instead of
                // thousands of lines.
                if (a.status != 200 && failures++ == 0)
                    std::fprintf(stderr, "service_load: first failure: %d %s\n", a.status,
                                 a.body.dump().c_str());
            }
            std::lock_guard lock(m);
            ms.insert(ms.end(), mine.begin(), mine.end());
        });
    for (auto& t : pool) t.join();
    // The wall time runs until the last client has joined, so it includes requests that finished
    // after the deadline.
    Report("play", ms, std::chrono::duration<double>(Clock::now() - start).count(), failures);
    return 0;
}
