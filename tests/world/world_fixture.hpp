#pragma once
// What the world table's tests need around the real thing: the service and
// workers started as the programs they are (kavelmir-world serve and work)
// against the test's PostgreSQL cluster (with_world.sh makes it), a plain
// HTTP client, and the database reached as its owner to look and to
// arrange days.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kavelmir::world::test {

// The environment with_world.sh gives: the program and the roles' connections.
std::string environment(const char* name);

// A program of the world table running in the background, stopped with
// SIGTERM (and waited for) when it goes.
class Process {
public:
    explicit Process(const std::vector<std::string>& arguments, bool keepOutput = false);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // The first line it writes on standard output (when kept), or nothing
    // after `wait`.
    [[nodiscard]] std::optional<std::string> firstLine(std::chrono::milliseconds wait);
    void kill(int signal);
    [[nodiscard]] pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// `kavelmir-world serve` with the given options besides the database and
// --port=0; its port once it listens.
class Service {
public:
    explicit Service(const std::vector<std::string>& options = {});
    [[nodiscard]] unsigned short port() const { return port_; }

private:
    Process process_;
    unsigned short port_ = 0;
};

// `kavelmir-world work` with the given options besides the database.
std::vector<std::string> workerCommand(const std::vector<std::string>& options = {});

struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct Call {
    std::string method = "GET";
    std::string target;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string from;  // the local address to connect from (127.0.0.x); any when empty
};

// One request on a connection of its own; status 0 when it could not be
// made or answered.
Reply request(unsigned short port, const Call& call);

// The database as its owner, for what a test looks at or arranges.
std::vector<std::vector<std::string>> query(const std::string& sql, const std::vector<std::string>& parameters = {});

// A JSON body's field, as text ("" when absent or null).
std::string field(const std::string& json, const std::string& name);

// A new player with a name of its own; its secret.
std::string claimPlayer(unsigned short port, const std::string& stem);

// The header that names the player whose secret it is.
std::pair<std::string, std::string> bearer(const std::string& secret);

// `recording` submitted as the player whose secret is `secret`.
Reply submit(unsigned short port, const std::string& secret, const std::string& recording);

// Told of a program that ended badly when it was asked to stop (a
// sanitizer's finding at its end included): defined by what the fixture is
// linked into, the tests failing, the benchmark saying so.
void reportBadEnd(const std::string& what);

}  // namespace kavelmir::world::test
