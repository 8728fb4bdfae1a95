/*
 * Runs the world table's programs as child processes, speaks HTTP to them and reads their database
 * directly, so that a test meets them from outside. Service builds a command line, hands it to a
 * Process that keeps standard output, and learns from the first line written there which port the
 * system chose. That port then goes to request, on which claimPlayer and submit are built. Program
 * path and connection strings come from environment variables, looked up at each use, and a
 * missing one throws.
 */
#include "tests/world/world_fixture.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

namespace kavelmir::world::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        throw std::runtime_error(std::string(name) + " is not set: run the tests through with_world.sh");
    }
    return value;
}

// execv does no PATH search, so the first argument must be a path. When execv fails, the
// constructor still returns normally: the child leaves with 127, which shows only as an end of
// output in firstLine or as a bad end in the destructor.
Process::Process(const std::vector<std::string>& arguments, bool keepOutput) {
    int pipeEnds[2] = {-1, -1};
    // Both ends close by themselves at exec, while the copy that dup2 makes does not inherit the
    // flag, so the program keeps nothing but its standard output.
    if (keepOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("no fork");
    }
    if (pid_ == 0) {
        // A test that dies takes its programs with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (keepOutput) {
            dup2(pipeEnds[1], STDOUT_FILENO);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // The child is a copy of the test process: a plain exit would run the test's exit handlers
        // and flush its copied buffers a second time.
        _exit(127);
    }
    if (keepOutput) {
        // While the parent held a write end, read would report no end of file after the program's
        // death, and firstLine would wait out its whole time.
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
}

Process::~Process() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        // Asked to stop, the service and the workers finish what they hold
        // and end well (a one-off step may still be ended by the signal
        // itself); anything else, a sanitizer's finding at the end included,
        // is the test's failure.
        const bool endedWell = WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGTERM;
        if (!endedWell) {
            reportBadEnd("the world table's program ended badly when asked to stop: status " + std::to_string(status));
        }
    }
    if (output_ >= 0) {
        close(output_);
    }
}

void Process::kill(int signal) {
    // After a SIGKILL has been reaped pid_ is -1, and passing -1 to ::kill would signal every
    // process the user may signal. The same value makes the destructor skip its wait, so a
    // deliberate SIGKILL is not reported as a bad end. Other signals leave the pid for the
    // destructor to reap.
    if (pid_ > 0) {
        ::kill(pid_, signal);
        if (signal == SIGKILL) {
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
}

std::optional<std::string> Process::firstLine(std::chrono::milliseconds wait) {
    std::string line;
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
        pollfd wanted{output_, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at the deadline again, so the call can
        // overrun `wait` by about one slice.
        if (poll(&wanted, 1, 100) <= 0) {
            continue;
        }
        char c = 0;
        // Reading one byte at a time leaves what follows the newline in the pipe. An end of output
        // before a newline gives nothing, even when part of a line was read.
        if (read(output_, &c, 1) != 1) {
            return std::nullopt;
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return std::nullopt;
}

Service::Service(const std::vector<std::string>& options)
    : process_(
          [&] {
              std::vector<std::string> command{environment("WORLD_PROGRAM"), "serve",
                                               "--database=" + environment("WORLD_SERVICE_URL"), "--port=0"};
              command.insert(command.end(), options.begin(), options.end());
              return command;
          }(),
          true) {
    const std::optional<std::string> line = process_.firstLine(std::chrono::seconds{20});
    const std::string lead = "kavelmir-world: listening on http://127.0.0.1:";
    if (!line || !line->starts_with(lead)) {
        // process_ is already built when this throws, so its destructor still stops the program.
        throw std::runtime_error("the service did not start");
    }
    port_ = static_cast<unsigned short>(std::stoi(line->substr(lead.size())));
}

std::vector<std::string> workerCommand(const std::vector<std::string>& options) {
    std::vector<std::string> command{environment("WORLD_PROGRAM"), "work",
                                     "--database=" + environment("WORLD_WORKER_URL")};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

Reply request(unsigned short port, const Call& call) {
    Reply reply;
    try {
        asio::io_context context;
        tcp::socket socket{context};
        socket.open(tcp::v4());
        if (!call.from.empty()) {
            // Binding must come between open and connect; port 0 lets the system choose the local
            // port.
            socket.bind(tcp::endpoint{asio::ip::make_address(call.from), 0});
        }
        socket.connect(tcp::endpoint{asio::ip::make_address("127.0.0.1"), port});
        http::request<http::string_body> message{http::string_to_verb(call.method), call.target, 11};
        message.set(http::field::host, "127.0.0.1");
        for (const auto& [name, value] : call.headers) {
            message.set(name, value);
        }
        message.body() = call.body;
        // Sets Content-Length from the body, so it has to follow the body's assignment and precede
        // the write.
        message.prepare_payload();
        http::write(socket, message);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(std::size_t{16} << 20);
        http::read(socket, buffer, parser);
        const auto& answer = parser.get();
        reply.status = static_cast<int>(answer.result_int());
        for (const auto& header : answer) {
            std::string name(header.name_string());
            for (char& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            // Lower-case keys let tests look up "content-type" whatever the service's spelling; of
            // a repeated header the last value stays.
            reply.headers[name] = std::string(header.value());
        }
        reply.body = answer.body();
    } catch (const std::exception&) {
        reply.status = 0;
    }
    return reply;
}

std::vector<std::vector<std::string>> query(const std::string& sql, const std::vector<std::string>& parameters) {
    pqxx::connection connection{environment("WORLD_OWNER_URL")};
    pqxx::work work{connection};
    pqxx::result rows;
    if (parameters.empty()) {
        rows = work.exec(sql);
    } else {
        rows = work.exec_params(sql, pqxx::prepare::make_dynamic_params(parameters));
    }
    // Without the commit, an UPDATE made by a test would be rolled back when `work` goes.
    work.commit();
    std::vector<std::vector<std::string>> out;
    for (const pqxx::row& row : rows) {
        std::vector<std::string> values;
        for (const pqxx::field& value : row) {
            values.push_back(value.is_null() ? std::string() : value.as<std::string>());
        }
        out.push_back(std::move(values));
    }
    return out;
}

std::string field(const std::string& json, const std::string& name) {
    // With exceptions turned off, a body that is not JSON parses to a discarded value, which is no
    // object and so gives "". A number comes back as its JSON text: 99 as "99".
    const nlohmann::json value = nlohmann::json::parse(json, nullptr, false);
    if (!value.is_object() || !value.contains(name) || value[name].is_null()) {
        return {};
    }
    return value[name].is_string() ? value[name].get<std::string>() : value[name].dump();
}

std::string claimPlayer(unsigned short port, const std::string& stem) {
    static std::atomic<int> counter{0};
    // The process id keeps apart test programs running side by side, the counter the calls within
    // one: "Twice 4711-3" is the third claim of process 4711.
    const std::string name = stem + " " + std::to_string(getpid()) + "-" + std::to_string(++counter);
    const Reply reply = request(port, {"POST", "/v1/players", nlohmann::json{{"name", name}}.dump(), {}, {}});
    if (reply.status != 201) {
        throw std::runtime_error("could not claim " + name + ": " + std::to_string(reply.status) + " " + reply.body);
    }
    return field(reply.body, "secret");
}

std::pair<std::string, std::string> bearer(const std::string& secret) { return {"Authorization", "Bearer " + secret}; }

Reply submit(unsigned short port, const std::string& secret, const std::string& recording) {
    return request(port, {"POST", "/v1/runs", recording, {bearer(secret), {"Content-Type", "text/plain"}}, {}});
}

}  // namespace kavelmir::world::test
