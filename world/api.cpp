/*
 * Answers HTTP requests already taken apart into a Request: paths under /v1/ are answered with the
 * help of a PostgreSQL database, the rest from the site's folder. handle() first charges POSTs to
 * the rate limits, then borrows a connection from a shared pool, lets route() pick the answer and
 * puts the connection back; one mutex guards both the pool and the flag that says the database is
 * away. Handlers that write open their own transaction and must commit it, so an early return
 * undoes their work. Database exceptions pass up to handle(), which turns them into 500 or 503.
 */
#include "world/api.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "engine/high_scores/file/record.hpp"
#include "engine/high_scores/listing.hpp"
#include "world/secrets.hpp"
#include "world/store.hpp"
#include "world/submission.hpp"
#include "world/text.hpp"

namespace kavelmir::world {
namespace {

using nlohmann::json;

Response jsonResponse(int status, const json& value) {
    return {status, "application/json; charset=utf-8", jsonText(value), {}};
}

Response errorResponse(int status, std::string_view reason) {
    return {status, "application/json; charset=utf-8", errorJson(reason), {}};
}

Response unavailable() { return errorResponse(503, "the database does not answer; try again soon"); }

struct Target {
    std::string path;
    std::string edition;  // the query's edition=, if any
};

// Cuts the target at the first question mark and looks through the query for edition=. Nothing is
// percent-decoded, and with edition= given twice the last one wins. For
// "/v1/best?a=1&edition=gravolta" the path is "/v1/best", the pair a=1 is passed over and edition
// becomes "gravolta".
Target splitTarget(const std::string& target) {
    Target split;
    const std::size_t question = target.find('?');
    split.path = target.substr(0, question);
    if (question == std::string::npos) {
        return split;
    }
    std::string_view query = std::string_view(target).substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (pair.substr(0, 8) == "edition=") {
            split.edition = pair.substr(8);
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return split;
}

bool isEdition(std::string_view edition) { return edition == "kavelmir" || edition == "gravolta"; }

// "2026-12-26", a real date of the years 2000 to 9999.
bool isDayText(std::string_view day) {
    // The length comes first, so the fixed positions read below exist; the digit check after it
    // keeps std::stoi from throwing.
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') {
        return false;
    }
    for (const std::size_t i : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U}) {
        if (day[i] < '0' || day[i] > '9') {
            return false;
        }
    }
    const int year = std::stoi(std::string(day.substr(0, 4)));
    const int month = std::stoi(std::string(day.substr(5, 2)));
    const int date = std::stoi(std::string(day.substr(8, 2)));
    static constexpr std::array<int, 12> lengths{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before it indexes the table, which gives February 29 days. 2026-02-29
    // fails against 28, 2028-02-29 passes, and 2100-02-29 fails because 2100 divides by 100 but
    // not by 400.
    return year >= 2000 && month >= 1 && month <= 12 && date >= 1 &&
           date <= (month == 2 && !leap ? 28 : lengths[static_cast<std::size_t>(month - 1)]);
}

// "12-26-2026", as the table writes dates, of "2026-12-26".
std::string tableDate(std::string_view day) {
    return std::string(day.substr(5, 2)) + "-" + std::string(day.substr(8, 2)) + "-" + std::string(day.substr(0, 4));
}

// The best twenty above 0, as the table file holds them.
HighScoreTable boardTable(const Board& board) {
    HighScoreTable table{};
    std::size_t filled = 0;
    for (const BoardEntry& entry : board.entries) {
        // Stops at the first score of 0 or less instead of skipping it, so the entries must come
        // best first. Rows not reached stay zeroed.
        if (filled == table.size() || entry.netWorth <= 0) {
            break;
        }
        HighScoreEntry& row = table[filled++];
        // The name field has a fixed width: shorter names are padded with blanks, longer ones cut.
        row.name.fill(' ');
        std::copy_n(entry.player.begin(), std::min(entry.player.size(), row.name.size()), row.name.begin());
        row.score = entry.netWorth;
        const std::string date = tableDate(entry.day);
        std::copy_n(date.begin(), row.date.size(), row.date.begin());
        row.dead = entry.dead ? std::int16_t{-1} : std::int16_t{0};
    }
    return table;
}

enum class BoardForm { structured, text, table };

// The head is used only by the JSON form. The other two are built from boardTable(), so they leave
// out scores of 0 or less that the JSON entries still show.
Response boardResponse(const Board& board, BoardForm form, json head) {
    if (form == BoardForm::table) {
        const ScoreFileBytes bytes = encodeHighScoreTable(boardTable(board));
        return {200, "application/octet-stream", std::string(bytes.begin(), bytes.end()), {}};
    }
    if (form == BoardForm::text) {
        std::string text = highScoreListing(boardTable(board));
        return {200, "text/plain; charset=utf-8", text.empty() ? "no high scores yet\n" : text, {}};
    }
    json entries = json::array();
    for (const BoardEntry& entry : board.entries) {
        json row{{"place", entry.place},
                 {"player", entry.player},
                 {"net_worth", entry.netWorth},
                 {"dead", entry.dead},
                 {"run", entry.run}};
        // A daily board names its day once, in the head; without a day there, each row has to
        // carry its own.
        if (!head.contains("day")) {
            row["day"] = entry.day;
        }
        entries.push_back(std::move(row));
    }
    head["entries"] = std::move(entries);
    return jsonResponse(200, head);
}

// The form a board is asked for in: a path ending in .sco or .txt, else the
// Accept header.
BoardForm boardForm(std::string& name, const std::string& accept) {
    // Cuts the suffix off the caller's name as well as reporting it, so "2026-12-26.sco" is left
    // as the bare day for the check that the caller makes next.
    const auto strip = [&](std::string_view suffix) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.resize(name.size() - suffix.size());
            return true;
        }
        return false;
    };
    if (strip(".sco")) {
        return BoardForm::table;
    }
    if (strip(".txt")) {
        return BoardForm::text;
    }
    // Here application/json anywhere in the header wins, whatever its place or weight. A header
    // naming none of the three types also gets JSON.
    if (accept.find("application/json") == std::string::npos) {
        if (accept.find("text/plain") != std::string::npos) {
            return BoardForm::text;
        }
        if (accept.find("application/octet-stream") != std::string::npos) {
            return BoardForm::table;
        }
    }
    return BoardForm::structured;
}

// Gives nothing both when the scheme is missing and when the rest fails isSecretText(), so callers
// can't tell the two apart. Malformed text is dropped before it is hashed or looked up.
std::optional<std::string> bearerSecret(const std::string& authorization) {
    constexpr std::string_view scheme = "Bearer ";
    if (!authorization.starts_with(scheme)) {
        return std::nullopt;
    }
    std::string secret = authorization.substr(scheme.size());
    if (!isSecretText(secret)) {
        return std::nullopt;
    }
    return secret;
}

std::optional<std::int64_t> runNumber(std::string_view text) {
    std::int64_t number = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), number);
    // An empty text already fails in from_chars, so front() is never reached on it. Trailing
    // characters ("7x"), numbers too big for 64 bits and leading zeros ("07") are refused, which
    // leaves one spelling for a run.
    if (fault != std::errc{} || end != text.data() + text.size() || number < 1 || text.front() == '0') {
        return std::nullopt;
    }
    return number;
}

json optionalJson(const auto& value) {
    if (value) {
        return json(*value);
    }
    return nullptr;
}

Response runResponse(const RunView& view) {
    std::optional<std::string> reason = view.reason;
    // A queued run whose rules have no worker gets its reason here, at reading time, in place of
    // the stored one. For rules 2 it reads "no worker verifies rules 2 yet; it waits for one".
    if (view.state == "queued" && !view.workerForRules) {
        reason = "no worker verifies rules " + std::to_string(view.rules) + " yet; it waits for one";
    }
    return jsonResponse(200, json{{"run", view.run},
                                  {"edition", view.edition},
                                  {"state", view.state},
                                  {"reason", optionalJson(reason)},
                                  {"rules", view.rules},
                                  {"net_worth", optionalJson(view.netWorth)},
                                  {"dead", optionalJson(view.dead)},
                                  {"end", optionalJson(view.end)},
                                  {"player", view.player},
                                  {"name", optionalJson(view.name)},
                                  {"day", optionalJson(view.day)},
                                  {"counted", view.counted},
                                  {"place", optionalJson(view.place)}});
}

Response claim(const Request& request, pqxx::connection& connection) {
    // The last argument turns parse exceptions off: a malformed body comes back as a discarded
    // value and is answered with 400.
    const json body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return errorResponse(400, "the body is not a JSON object");
    }
    const auto name = body.find("name");
    if (name == body.end() || !name->is_string()) {
        return errorResponse(400, "a name is wanted: {\"name\": \"...\"}");
    }
    const std::string text = name->get<std::string>();
    if (!isPlayerName(text)) {
        return errorResponse(400, "a name is 1 to 30 characters of codes 32 to 126, with no blank at either end");
    }
    const std::string secret = newSecret();
    pqxx::work work{connection};
    // claimPlayer() is handed only the hash of the secret. The secret itself goes out in the 201
    // answer below, and this function keeps no copy to show again.
    const std::optional<Player> player = claimPlayer(work, text, sha256(secret));
    if (!player) {
        return errorResponse(409, "that name is taken");
    }
    work.commit();
    return jsonResponse(201, json{{"player", player->name}, {"secret", secret}});
}

// The checks run in order: the form of the secret, the size, the player, then the recording's
// contents. An oversized body thus never reaches the database, and an unknown secret costs no
// inspection.
Response submit(const Request& request, pqxx::connection& connection) {
    const std::optional<std::string> secret = bearerSecret(request.authorization);
    if (!secret) {
        Response refused = errorResponse(401, "a submission needs the player's secret: Authorization: Bearer SECRET");
        refused.headers.emplace_back("WWW-Authenticate", "Bearer");
        return refused;
    }
    if (request.body.size() > kLongestSubmission) {
        return errorResponse(413, "a recording is at most 64 KiB");
    }
    pqxx::work work{connection};
    const std::optional<Player> player = playerBySecret(work, sha256(*secret));
    if (!player) {
        Response refused = errorResponse(401, "no player has that secret");
        refused.headers.emplace_back("WWW-Authenticate", "Bearer");
        return refused;
    }
    const InspectedSubmission inspected = inspectSubmission(request.body);
    if (!inspected.submission) {
        return errorResponse(400, inspected.error);
    }
    const Submitted submitted = submitRun(work, player->id, *inspected.submission, request.body);
    // Left uncommitted, so whatever submitRun() wrote before it reported the other player is
    // undone.
    if (submitted.otherPlayer) {
        return errorResponse(409, "another player submitted this recording");
    }
    work.commit();
    return jsonResponse(202, json{{"run", submitted.run}, {"state", "queued"}});
}

Response recordingResponse(const Request& request, std::int64_t run, pqxx::connection& connection) {
    pqxx::work work{connection};
    const std::optional<StoredRecording> stored = storedRecording(work, run);
    if (!stored) {
        return errorResponse(404, "no such run");
    }
    // While this is set, the recording goes only to the player who submitted it; a missing,
    // malformed, unknown or other player's secret gets the same 403. Otherwise no secret is asked
    // for.
    if (stored->open) {
        const std::optional<std::string> secret = bearerSecret(request.authorization);
        const std::optional<Player> player = secret ? playerBySecret(work, sha256(*secret)) : std::nullopt;
        if (!player || player->id != stored->player) {
            return errorResponse(403, "the recording is shown once its day has closed (and to its player)");
        }
    }
    return {200, "text/plain; charset=utf-8", stored->text, {}};
}

}  // namespace

Api::Api(std::string database, std::optional<std::filesystem::path> site, const ApiLimits& limits)
    : database_(std::move(database)),
      site_(std::move(site)),
      claims_(limits.claimsPerMinute, limits.claimsBurst),
      runs_(limits.runsPerMinute, limits.runsBurst) {}

Api::~Api() = default;

Response Api::handle(const Request& request) {
    if (!request.target.starts_with("/v1/")) {
        return siteFile(request);
    }
    if (request.method == "POST") {
        const std::string path = splitTarget(request.target).path;
        // Only these two POST paths are limited, each with its own allowance. The path is compared
        // without its query, so "/v1/runs?x=y" counts as well.
        RateLimit* limit = path == "/v1/players" ? &claims_ : path == "/v1/runs" ? &runs_ : nullptr;
        if (limit != nullptr) {
            if (const long wait = limit->take(request.client); wait > 0) {
                Response slow = errorResponse(429, "too many requests from this address; try again later");
                slow.headers.emplace_back("Retry-After", std::to_string(wait));
                return slow;
            }
        }
    }
    std::unique_ptr<pqxx::connection> connection;
    {
        // The lock covers only the taking; connecting and answering run outside it, so a slow
        // statement in one thread doesn't hold up the others.
        const std::lock_guard lock{poolMutex_};
        if (!pool_.empty()) {
            connection = std::move(pool_.back());
            pool_.pop_back();
        }
    }
    try {
        if (!connection) {
            connection = std::make_unique<pqxx::connection>(database_);
            // The SET holds for the session, so it is done once per connection. This transaction
            // object must be gone before route() opens its own, since libpqxx allows one at a time
            // on a connection; the end of the block sees to that.
            pqxx::nontransaction setup{*connection};
            setup.exec("SET statement_timeout = '10s'");
        }
        Response response = route(request, *connection);
        // Put back only after route() has returned and its transaction has ended. The flag is read
        // under the same lock, so one thread reports the recovery.
        const std::lock_guard lock{poolMutex_};
        pool_.push_back(std::move(connection));
        if (databaseAway_) {
            databaseAway_ = false;
            std::fprintf(stderr, "kavelmir-world: the database answers again\n");
        }
        return response;
    } catch (const pqxx::sql_error& fault) {
        // A statement refused by a database that is there: a fault of this
        // service, said in its log; the connection stays of use.
        const std::string& state = fault.sqlstate();
        // By SQLSTATE class: 08 is a connection fault, 53 a lack of resources, 57 an intervention
        // by the server. The last includes 57014, which a statement stopped by the 10-second limit
        // raises, so that is answered with 503 too and its connection dropped.
        const bool away = state.starts_with("08") || state.starts_with("57") || state.starts_with("53");
        if (!away && connection && connection->is_open()) {
            std::fprintf(stderr, "kavelmir-world: a statement failed (%s): %s\n", loggedText(state).c_str(),
                         loggedText(fault.what(), 300).c_str());
            const std::lock_guard lock{poolMutex_};
            pool_.push_back(std::move(connection));
            return errorResponse(500, "the service failed; it is said in its log");
        }
        const std::lock_guard lock{poolMutex_};
        databaseAway_ = true;
        return unavailable();
    } catch (const pqxx::failure& fault) {
        // The connection is not put back here; it closes with its unique_ptr, and a request that
        // finds the pool empty opens a new one.
        const std::lock_guard lock{poolMutex_};
        // Logged only when the flag changes, so a long outage doesn't add a line here for each
        // request.
        if (!databaseAway_) {
            databaseAway_ = true;
            std::fprintf(stderr, "kavelmir-world: database: %s\n", loggedText(fault.what(), 300).c_str());
        }
        return unavailable();
    }
}

// Exact paths are tried before prefixes: "/v1/daily/today" has to come before "/v1/daily/", or
// "today" would be refused as a malformed day. Methods are checked path by path, so a known path
// with the wrong method gets 405 and an unknown one 404.
Response Api::route(const Request& request, pqxx::connection& connection) {
    Target target = splitTarget(request.target);
    const std::string& path = target.path;
    const bool get = request.method == "GET" || request.method == "HEAD";
    const auto wrongMethod = [] { return errorResponse(405, "that method is not taken here"); };
    const auto needEdition = [&]() -> std::optional<Response> {
        if (!isEdition(target.edition)) {
            return errorResponse(400, "edition=kavelmir or edition=gravolta is wanted");
        }
        return std::nullopt;
    };

    if (path == "/v1/health") {
        if (!get) {
            return wrongMethod();
        }
        return databaseAnswers(connection) ? jsonResponse(200, json{{"database", "ok"}}) : unavailable();
    }
    if (path == "/v1/players") {
        return request.method == "POST" ? claim(request, connection) : wrongMethod();
    }
    if (path == "/v1/runs") {
        return request.method == "POST" ? submit(request, connection) : wrongMethod();
    }
    if (path.starts_with("/v1/runs/")) {
        if (!get) {
            return wrongMethod();
        }
        // Nine is the length of "/v1/runs/": from "/v1/runs/7.rec" the id is "7.rec", then "7".
        // The view points into target, which outlives it.
        std::string_view id = std::string_view(path).substr(9);
        const bool recording = id.ends_with(".rec");
        if (recording) {
            id.remove_suffix(4);
        }
        const std::optional<std::int64_t> run = runNumber(id);
        if (!run) {
            return errorResponse(404, "no such run");
        }
        if (recording) {
            return recordingResponse(request, *run, connection);
        }
        pqxx::work work{connection};
        const std::optional<RunView> view = runView(work, *run);
        return view ? runResponse(*view) : errorResponse(404, "no such run");
    }
    if (path == "/v1/daily/today") {
        if (!get) {
            return wrongMethod();
        }
        if (auto refused = needEdition()) {
            return *refused;
        }
        pqxx::work work{connection};
        // A seed is drawn for each request, but the answer carries the one today() gives back. The
        // commit keeps whatever today() wrote.
        const Today day = today(work, target.edition, drawSeed());
        work.commit();
        return jsonResponse(
            200, json{{"edition", target.edition}, {"day", day.day}, {"seed", day.seed}, {"closes", day.closes}});
    }
    if (path.starts_with("/v1/daily/") || path.starts_with("/v1/best")) {
        if (!get) {
            return wrongMethod();
        }
        const bool best = path.starts_with("/v1/best");
        std::string name = best ? path.substr(8) : path.substr(10);
        const BoardForm form = boardForm(name, request.accept);
        if (best ? !name.empty() : !isDayText(name)) {
            return errorResponse(404, best ? "no such board" : "a day is YYYY-MM-DD");
        }
        if (auto refused = needEdition()) {
            return *refused;
        }
        pqxx::work work{connection};
        const Board found = board(work, target.edition, name);
        json head{{"edition", target.edition}};
        if (!best) {
            head["day"] = name;
            head["open"] = found.open;
        }
        return boardResponse(found, form, std::move(head));
    }
    return errorResponse(404, "no such thing here");
}

Response Api::siteFile(const Request& request) const {
    if (request.method != "GET" && request.method != "HEAD") {
        return errorResponse(405, "that method is not taken here");
    }
    std::string name = splitTarget(request.target).path.substr(1);
    if (name.empty()) {
        name = "index.html";
    }
    // Doubles as the list of what may be served: a file whose ending is not here is not found,
    // even if the folder holds it.
    static const std::vector<std::pair<std::string_view, std::string_view>> types{
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".wasm", "application/wasm"},
        {".font", "application/octet-stream"}, {".png", "image/png"},
        {".txt", "text/plain; charset=utf-8"}};
    // Only plain names of the site's own folder: no path, nothing hidden.
    const bool plain = name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
                           std::string::npos &&
                       name.front() != '.';
    const auto type = std::find_if(types.begin(), types.end(), [&](const auto& t) { return name.ends_with(t.first); });
    // Without a site folder nothing is served, and this test has to come before site_ is
    // dereferenced below. The three refusals share one answer with a file that can't be opened.
    if (!site_ || !plain || type == types.end()) {
        return errorResponse(404, "no such page");
    }
    // Opened at its end so that tellg() gives the size; the seek back to 0 has to come before the
    // read.
    std::ifstream file(*site_ / name, std::ios::binary | std::ios::ate);
    if (!file) {
        return errorResponse(404, "no such page");
    }
    std::string body(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    file.read(body.data(), static_cast<std::streamsize>(body.size()));
    Response response{200, std::string(type->second), std::move(body), {}};
    response.headers.emplace_back("Content-Security-Policy", kSitePolicy);
    // With no-cache a browser may keep a copy but has to ask again before using it.
    response.headers.emplace_back("Cache-Control", "no-cache");
    return response;
}

}  // namespace kavelmir::world
