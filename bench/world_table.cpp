// The world table's figures, against a PostgreSQL cluster that
// tests/world/with_world.sh makes (run it with --workers=0: this program
// starts the service and the workers itself):
//
//   tests/world/with_world.sh build/bench - --workers=0 -- build/bench/bench/world_table
//
//   verified/s      2,000 recordings of 40 players queued, then 1, 2 and 4
//                   workers started:
//                   recordings verified a second from the first worker's start
//                   to the empty queue (each replay in a forked
//                   child, each batch of 16 completed in one transaction)
//   submit->listed  100 submissions a second for 10 s with 2 workers up: the
//                   time from a run's arrival to its verification, both by the
//                   database's clock; median and 99th percentile
//   board reads     32 keep-alive connections from 127.0.0.2 to 127.0.0.33, as
//                   fast as they are answered, for 10 s: reads a second and the
//                   99th percentile latency

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include "console/scripted/controls.hpp"
#include "engine/recording/seed.hpp"
#include "engine/state/draws.hpp"
#include "support/whole_game.hpp"
#include "tests/world/world_fixture.hpp"
#include "themes/theme.hpp"
#include "verify/verify.hpp"

namespace {

using namespace kavelmir;
using namespace kavelmir::world::test;
using Clock = std::chrono::steady_clock;

// One whole game on `seed`, recorded, with `date` in its header.
std::string wholeGame(const std::string& seed) {
    RandomSource random;
    seedRandom(random, seedValue(*parseSeed(seed)));
    const WholeGameRun run = playWholeGame(kKavelmirTheme, random.state);
    std::vector<Key> keys;
    for (const std::string& text : run.keys) {
        keys.push_back(scripted::keyFromText(text));
    }
    return recordKeys("kavelmir", seed, "01-01-2000", keys);
}

// The same game under `count` dates of its own: as many distinct runs.
std::vector<std::string> copies(const std::string& game, int count) {
    static int serial = 0;
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i, ++serial) {
        const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
        std::string one = game;
        one.replace(one.find("01-01-2000"), 10,
                    two(serial % 12 + 1) + "-" + two(serial / 12 % 28 + 1) + "-" + std::to_string(2000 + serial / 336));
        out.push_back(std::move(one));
    }
    return out;
}

std::string submitAll(unsigned short port, const std::string& secret, const std::vector<std::string>& recordings) {
    std::string last;
    for (const std::string& recording : recordings) {
        const Reply reply = request(port, {"POST", "/v1/runs", recording, {{"Authorization", "Bearer " + secret}}, {}});
        last = field(reply.body, "run");
    }
    return last;
}

long queuedCount() { return std::stol(query("SELECT count(*) FROM runs WHERE state = 'queued'")[0][0]); }

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

void verifiedPerSecond(unsigned short port, const std::string& game) {
    for (const int workers : {1, 2, 4}) {
        // Forty players' games, as a day's queue holds many players'.
        const std::vector<std::string> recordings = copies(game, 2000);
        for (std::size_t from = 0; from < recordings.size(); from += 50) {
            submitAll(port, claimPlayer(port, "Bench"),
                      std::vector<std::string>(recordings.begin() + static_cast<long>(from),
                                               recordings.begin() + static_cast<long>(from + 50)));
        }
        const auto start = Clock::now();
        std::vector<std::unique_ptr<Process>> running;
        for (int i = 0; i < workers; ++i) {
            running.push_back(std::make_unique<Process>(workerCommand()));
        }
        while (queuedCount() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds{20});
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("verified/s with %d worker%s: %.0f (2000 in %.2f s)\n", workers, workers == 1 ? "" : "s",
                    2000 / seconds, seconds);
    }
}

void submitToListed(unsigned short port, const std::string& game) {
    const Process one(workerCommand());
    const Process two(workerCommand());
    const std::string secret = claimPlayer(port, "Steady");
    const std::vector<std::string> recordings = copies(game, 1000);
    const std::string first = submitAll(port, secret, {recordings.front()});
    const auto start = Clock::now();
    for (std::size_t i = 1; i < recordings.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds{10 * i});
        (void)request(port, {"POST", "/v1/runs", recordings[i], {{"Authorization", "Bearer " + secret}}, {}});
    }
    while (queuedCount() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
    }
    std::vector<double> waits;
    for (const auto& row :
         query("SELECT extract(epoch FROM verified - arrived) FROM runs WHERE id >= $1::bigint", {first})) {
        waits.push_back(std::stod(row[0]));
    }
    std::printf("submit->listed at 100/s with 2 workers: median %.1f ms, p99 %.1f ms (%zu runs)\n",
                percentile(waits, 0.5) * 1000, percentile(waits, 0.99) * 1000, waits.size());
}

void boardReads(unsigned short port) {
    namespace asio = boost::asio;
    namespace http = boost::beast::http;
    const std::string day = query("SELECT max(day)::text FROM runs WHERE counted")[0][0];
    const std::string target = "/v1/daily/" + (day.empty() ? std::string("2026-12-26") : day) + "?edition=kavelmir";
    std::atomic<bool> stop{false};
    std::vector<std::vector<double>> latencies(32);
    std::vector<std::thread> clients;
    for (int c = 0; c < 32; ++c) {
        clients.emplace_back([&, c] {
            asio::io_context context;
            asio::ip::tcp::socket socket{context};
            socket.open(asio::ip::tcp::v4());
            socket.bind({asio::ip::make_address("127.0.0." + std::to_string(2 + c)), 0});
            socket.connect({asio::ip::make_address("127.0.0.1"), port});
            boost::beast::flat_buffer buffer;
            http::request<http::empty_body> ask{http::verb::get, target, 11};
            ask.set(http::field::host, "127.0.0.1");
            while (!stop) {
                const auto sent = Clock::now();
                http::write(socket, ask);
                http::response<http::string_body> answer;
                http::read(socket, buffer, answer);
                latencies[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds{10});
    stop = true;
    for (std::thread& client : clients) {
        client.join();
    }
    std::vector<double> all;
    for (const auto& one : latencies) {
        all.insert(all.end(), one.begin(), one.end());
    }
    std::printf("board reads: %.0f a second, p99 %.2f ms, median %.2f ms (32 keep-alive connections, 10 s)\n",
                static_cast<double>(all.size()) / 10, percentile(all, 0.99), percentile(all, 0.5));
}

}  // namespace

// A world program that ends badly under the benchmark is said, not hidden.
void kavelmir::world::test::reportBadEnd(const std::string& what) {
    std::fprintf(stderr, "world_table: %s\n", what.c_str());
}

int main() {
    const std::string game = wholeGame("43200");
    const Service service(
        {"--claims-per-minute=1000000", "--runs-per-minute=1000000", "--threads=4", "--database-connections=16"});
    verifiedPerSecond(service.port(), game);
    submitToListed(service.port(), game);
    // Some counted games for the board to show.
    const Process worker(workerCommand());
    const std::string seed =
        field(request(service.port(), {"GET", "/v1/daily/today?edition=kavelmir", {}, {}, {}}).body, "seed");
    for (int i = 0; i < 20; ++i) {
        submitAll(service.port(), claimPlayer(service.port(), "Board"), {copies(wholeGame(seed), 1).front()});
    }
    while (queuedCount() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
    }
    boardReads(service.port());
    return 0;
}
