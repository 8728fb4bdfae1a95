// kavelmir-world: the world table's service, its verification workers and
// the migrate step, one program:
//
//   kavelmir-world migrate [--database=URL]
//   kavelmir-world serve [--database=URL] [--listen=ADDRESS] [--port=N] [--site=DIR] ...
//   kavelmir-world work [--database=URL] ...
//
// --database defaults to $DATABASE_URL. Run with --help for every option.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <pqxx/pqxx>

#include "world/api.hpp"
#include "world/replay.hpp"
#include "world/server.hpp"
#include "world/store.hpp"
#include "world/text.hpp"
#include "world/worker.hpp"

namespace {

using namespace kavelmir::world;

// Printed to standard output for help and to standard error after a bad command line. The defaults
// named here are only text: the values in force stand in serveMode and workMode, or in the option
// structures those two fill, so a changed default must be changed in both places.
constexpr const char* kUsage = R"(usage:
  kavelmir-world migrate [--database=URL]
      applies the schema's migrations, as the database's owner role
  kavelmir-world serve [options]
      --database=URL              the service role's connection (default: $DATABASE_URL)
      --listen=ADDRESS            the address to listen on (default 127.0.0.1)
      --port=N                    the port (default 8026; 0: any free one)
      --site=DIR                  the built browser site, served beside the API
      --trusted-proxy=ADDRESS     the one peer whose X-Forwarded-For is believed
      --body-limit=BYTES          the longest body (default 65536)
      --header-limit=BYTES        the longest header (default 8192)
      --header-deadline=SECONDS   for a whole header (default 10)
      --request-deadline=SECONDS  for a whole request and its answer (default 30)
      --idle=SECONDS              between requests on a connection (default 15)
      --connections-per-address=N (default 64)
      --connections=N             in all (default 10000)
      --claims-per-minute=N       names claimed per address (default 6, as many at once)
      --runs-per-minute=N         submissions per address (default 60, as many at once)
      --threads=N                 network threads (default 2)
      --database-connections=N    threads and connections for the API (default 8)
  kavelmir-world work [options]
      --database=URL              the worker role's connection (default: $DATABASE_URL)
      --name=NAME                 the worker's name in the database (default host:pid)
      --lease=SECONDS             how long a claimed job is held (default 30)
      --batch=N                   jobs claimed at once (default 16)
      --wake=SECONDS              the longest sleep without a wake-up (default 5, at least 1)
      --replay-deadline=SECONDS   for one replay (default 10)
      --replay-memory=MIB         for one replay (default 1024)
)";

// The command line taken apart but not yet interpreted: values stay text until number, seconds or
// a mode function reads them. When error is not empty, reading stopped at that point and values
// may be incomplete, so main looks at error before anything else.
struct Arguments {
    std::string mode;
    std::map<std::string, std::string> values;
    std::string error;
};

// Takes options in the form --name=value only, so a known name without '=' is refused like an
// unknown one. The mode is stored unchecked; main judges it.
Arguments readArguments(int argc, char** argv, const std::vector<std::string>& known) {
    Arguments arguments;
    if (argc < 2) {
        arguments.error = "a mode is wanted: migrate, serve or work";
        return arguments;
    }
    arguments.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        // The first '=' splits the argument, so a value may hold more of them: --database=a=b
        // gives the name --database and the value a=b. Without any '=', substr takes the whole
        // argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        if (equals == std::string::npos || std::find(known.begin(), known.end(), name) == known.end()) {
            arguments.error = "unknown option: " + loggedText(argument);
            return arguments;
        }
        // An option given twice keeps its last value, and one with nothing after the '=' still
        // counts as given.
        arguments.values[name] = argument.substr(equals + 1);
    }
    return arguments;
}

// The option's number, or `fallback` when not given; exits on a bad one.
double number(const Arguments& arguments, const std::string& name, double fallback, double least) {
    // The fallback is returned without being checked against the range.
    const auto found = arguments.values.find(name);
    if (found == arguments.values.end()) {
        return fallback;
    }
    double value = 0;
    const std::string& text = found->second;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: for "30s" from_chars stops before the s, so end is short of
    // the text's end and the value is refused. The ceiling of 1e9 is shared by all numeric options
    // and lies below the largest 32-bit int, 2147483647, which the casts to int rely on.
    if (fault != std::errc{} || end != text.data() + text.size() || value < least || value > 1e9) {
        std::fprintf(stderr, "kavelmir-world: %s wants a number from %g: %s\n", name.c_str(), least,
                     loggedText(text).c_str());
        std::exit(2);
    }
    return value;
}

// Fractions are allowed and cut to whole milliseconds: 2.5 gives 2500 and 0.0015 gives 1. The
// least value, 0.001, is one millisecond, so that a given deadline cannot be cut down to zero.
std::chrono::milliseconds seconds(const Arguments& arguments, const std::string& name, double fallback) {
    return std::chrono::milliseconds{static_cast<long>(number(arguments, name, fallback, 0.001) * 1000)};
}

// The option wins over the environment. getenv returns null for an unset variable, and a
// std::string must not be built from null, hence the test.
std::string database(const Arguments& arguments) {
    const auto found = arguments.values.find("--database");
    if (found != arguments.values.end()) {
        return found->second;
    }
    const char* url = std::getenv("DATABASE_URL");
    return url != nullptr ? url : "";
}

// Both pqxx's broken_connection and its sql_error derive from pqxx::failure, so a connection that
// cannot be made and a statement that fails end alike: one line on standard error and exit status
// 1.
int migrateMode(const Arguments& arguments) {
    try {
        pqxx::connection connection{database(arguments)};
        const int applied = migrate(connection);
        std::printf("kavelmir-world: %d migration%s applied\n", applied, applied == 1 ? "" : "s");
        return 0;
    } catch (const pqxx::failure& fault) {
        std::fprintf(stderr, "kavelmir-world: migrate: %s\n", loggedText(fault.what(), 300).c_str());
        return 1;
    }
}

// Fills the server's options and the API's limits, fits the connection limit to the open files the
// system grants, then builds the Api and serves until stopped. A bad number exits the process from
// within number, before the Api is built.
int serveMode(const Arguments& arguments) {
    ServerOptions options;
    // Tells an option not given from one that was, so that the listening address keeps its default
    // and the trusted proxy stays unset.
    const auto text = [&](const std::string& name) -> std::optional<std::string> {
        const auto found = arguments.values.find(name);
        return found == arguments.values.end() ? std::nullopt : std::optional(found->second);
    };
    options.listen = text("--listen").value_or(options.listen);
    // Zero is let through on purpose: the system then picks a free port, and serve prints the one
    // it got.
    options.port = static_cast<unsigned short>(number(arguments, "--port", options.port, 0));
    options.trustedProxy = text("--trusted-proxy");
    ServerLimits& limits = options.limits;
    limits.bodyBytes = static_cast<std::size_t>(number(arguments, "--body-limit", 65536, 1));
    limits.headerBytes = static_cast<std::size_t>(number(arguments, "--header-limit", 8192, 256));
    limits.headerDeadline = seconds(arguments, "--header-deadline", 10);
    limits.requestDeadline = seconds(arguments, "--request-deadline", 30);
    limits.idle = seconds(arguments, "--idle", 15);
    limits.connectionsPerAddress = static_cast<std::size_t>(number(arguments, "--connections-per-address", 64, 1));
    limits.connections = static_cast<std::size_t>(number(arguments, "--connections", 10000, 1));
    options.networkThreads = static_cast<int>(number(arguments, "--threads", 2, 1));
    options.apiThreads = static_cast<int>(number(arguments, "--database-connections", 8, 1));
    ApiLimits api;
    api.claimsPerMinute = number(arguments, "--claims-per-minute", 6, 0);
    // A token bucket holds no more than its burst and a request takes a whole token, so a burst
    // under 1 would refuse everything. At 0.5 claims a minute the burst is therefore 1, while at 6
    // it is 6.
    api.claimsBurst = std::max(1.0, api.claimsPerMinute);
    api.runsPerMinute = number(arguments, "--runs-per-minute", 60, 0);
    api.runsBurst = std::max(1.0, api.runsPerMinute);

    // Every connection is a descriptor: the limit in all must fit in them.
    const std::size_t files = raiseOpenFilesLimit();
    // 64 descriptors are set aside for what is not a client connection. With 1024 files and 10000
    // connections asked for, 10064 does not fit and the limit becomes 960. A count of 0 means the
    // limit could not be read, and the setting is left as it was.
    if (files != 0 && limits.connections + 64 > files) {
        limits.connections = files > 128 ? files - 64 : 64;
        std::fprintf(stderr, "kavelmir-world: only %zu open files; at most %zu connections\n", files,
                     limits.connections);
    }
    std::optional<std::filesystem::path> site;
    if (const auto folder = text("--site")) {
        site = *folder;
    }
    // serve keeps a reference to the handler and its threads call into it; it can live on this
    // stack because serve joins those threads before it returns.
    Api handler{database(arguments), site, api};
    return serve(handler, options);
}

int workMode(const Arguments& arguments) {
    WorkerOptions options;
    options.database = database(arguments);
    // Set only when given, so that the default name in WorkerOptions survives.
    if (const auto found = arguments.values.find("--name"); found != arguments.values.end()) {
        options.name = found->second;
    }
    options.leaseSeconds = static_cast<int>(number(arguments, "--lease", 30, 1));
    options.batch = static_cast<int>(number(arguments, "--batch", 16, 1));
    // Whole seconds only: 5.9 becomes 5, and the least value of 1 keeps the sleep from becoming
    // zero.
    options.wake = std::chrono::seconds{static_cast<long>(number(arguments, "--wake", 5, 1))};
    options.limits.deadline = seconds(arguments, "--replay-deadline", 10);
    // The cast drops any fraction of a MiB before multiplying: 1024 gives 1073741824 bytes, the
    // same as the default in IsolationLimits.
    options.limits.memoryBytes =
        static_cast<std::size_t>(number(arguments, "--replay-memory", 1024, 16)) * (std::size_t{1} << 20);
    // The rules version is computed here, while replayOutcome is handed over uncalled for the
    // worker to run on recordings.
    return runWorker(options, replayRules(), replayOutcome);
}

}  // namespace

// Exits with 2 for a command line it cannot use and otherwise with what the chosen mode returns.
int main(int argc, char** argv) {
    // Help is recognized only as the sole argument; after a mode, --help is an unknown option,
    // which prints the same text to standard error.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "help")) {
        std::cout << kUsage;
        return 0;
    }
    // These names must match the ones serveMode and database look up: an option read there but not
    // listed here is refused, and one listed here but not read there is accepted without effect.
    const std::vector<std::string> serveOptions{"--database",
                                                "--listen",
                                                "--port",
                                                "--site",
                                                "--trusted-proxy",
                                                "--body-limit",
                                                "--header-limit",
                                                "--header-deadline",
                                                "--request-deadline",
                                                "--idle",
                                                "--connections-per-address",
                                                "--connections",
                                                "--claims-per-minute",
                                                "--runs-per-minute",
                                                "--threads",
                                                "--database-connections"};
    const std::vector<std::string> workOptions{"--database",        "--name",         "--lease", "--batch", "--wake",
                                               "--replay-deadline", "--replay-memory"};
    const std::string mode = argc > 1 ? argv[1] : "";
    // An unknown mode is read with migrate's list, so its options may be complained of before the
    // mode itself is.
    const Arguments arguments = readArguments(argc, argv,
                                              mode == "serve"  ? serveOptions
                                              : mode == "work" ? workOptions
                                                               : std::vector<std::string>{"--database"});
    if (!arguments.error.empty() || (mode != "migrate" && mode != "serve" && mode != "work")) {
        std::fprintf(stderr, "kavelmir-world: %s\n%s",
                     arguments.error.empty() ? "unknown mode" : arguments.error.c_str(), kUsage);
        return 2;
    }
    if (mode == "migrate") {
        return migrateMode(arguments);
    }
    if (mode == "serve") {
        return serveMode(arguments);
    }
    return workMode(arguments);
}
