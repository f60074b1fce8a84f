// The live push at /ws through the real server: the opening handshake, the subscription's
// messages and every way a subscription ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "support/route_server.hpp"
#include "support/test_server.hpp"
#include "support/ws_client.hpp"

namespace vesk {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kHeartbeat = R"({"id":"","type":1,"msg":null})";
constexpr std::string_view kEmptyBatch = R"({"id":"","type":0,"msg":null})";

std::string Handshake(std::uint16_t port, const std::string& method, const test::Headers& headers) {
    std::string req = method + " /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& [name, value] : headers) req += name + ": " + value + "\r\n";
    return test::RawExchange(port, req + "\r\n");
}

TEST(WsHandshake, RefusalsInOrderAndTheAcceptedUpgradeOnBothPorts) {
    test::TestServer server;
    const test::Headers good = {{"Upgrade", "websocket"},
                                {"Connection", "keep-alive, Upgrade"},
                                {"Sec-WebSocket-Key", std::string(test::kWsExampleKey)},
                                {"Sec-WebSocket-Version", "13"},
                                {"Origin", "http://elsewhere.example"}};
    const auto without = [&](std::string_view name) {
        test::Headers h;
        for (const auto& entry : good) {
            if (entry.first != name) h.push_back(entry);
        }
        return h;
    };
    const auto with = [&](std::string_view name, const std::string& value) {
        test::Headers h = without(name);
        h.emplace_back(std::string(name), value);
        return h;
    };
    struct Case {
        const char* what;
        std::string method;
        test::Headers headers;
        std::string answer;
    };
    const std::string bad = "HTTP/1.1 400 Bad Request\r\n\r\n";
    const Case cases[] = {
        {"wrong method", "POST", good, "HTTP/1.1 405 Method Not Allowed\r\n\r\nbad method"},
        {"no upgrade", "GET", without("Upgrade"), bad + "not websocket protocol"},
        {"upgrade to another protocol", "GET", with("Upgrade", "h2c"), bad + "not websocket protocol"},
        {"connection without upgrade", "GET", with("Connection", "keep-alive"), bad + "not websocket protocol"},
        {"no key", "GET", without("Sec-WebSocket-Key"), bad + "mismatch challenge/response"},
        {"empty key", "GET", with("Sec-WebSocket-Key", ""), bad + "mismatch challenge/response"},
        {"no version", "GET", without("Sec-WebSocket-Version"),
         "HTTP/1.1 400 Bad Request\r\nSec-WebSocket-Version: 13\r\n\r\nmissing or bad WebSocket Version"},
        {"version 8", "GET", with("Sec-WebSocket-Version", "8"),
         "HTTP/1.1 400 Bad Request\r\nSec-WebSocket-Version: 13\r\n\r\nmissing or bad WebSocket Version"},
        {"no origin", "GET", without("Origin"), "HTTP/1.1 403 Forbidden\r\n\r\n"},
        {"null origin", "GET", with("Origin", "null"), "HTTP/1.1 403 Forbidden\r\n\r\n"},
        {"two sub-protocols", "GET", with("Sec-WebSocket-Protocol", "chat, superchat"), bad},
    };
    for (const auto port : {server.api_port(), server.download_port()}) {
        for (const Case& c : cases) {
            EXPECT_EQ(Handshake(port, c.method, c.headers), c.answer) << c.what << " on " << port;
        }
        // Upgrade and Connection compare without regard to case; the key is checked before the version.
        test::Headers mixed = {{"upgrade", "WebSocket"}, {"CONNECTION", "UPGRADE"}, {"Sec-WebSocket-Version", "8"}};
        EXPECT_EQ(Handshake(port, "GET", mixed), bad + "mismatch challenge/response");

        test::WsClient accepted(port, {{"Sec-WebSocket-Protocol", " chat "}});
        EXPECT_EQ(accepted.status(), 101) << accepted.head();
        EXPECT_EQ(accepted.Header("Sec-WebSocket-Accept"), test::kWsExampleAccept);
        EXPECT_EQ(accepted.Header("Sec-WebSocket-Protocol"), "chat");
        EXPECT_EQ(accepted.Header("Upgrade"), "websocket");

        test::WsClient plain(port);
        EXPECT_EQ(plain.status(), 101);
        EXPECT_EQ(plain.Header("Sec-WebSocket-Protocol"), "");
    }
}

TEST(WsHandshake, TheHostAndTargetMustFormAUri) {
    test::TestServer server;
    std::string req =
        "GET /ws HTTP/1.1\r\nHost: bad host\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: " +
        std::string(test::kWsExampleKey) + "\r\nSec-WebSocket-Version: 13\r\nOrigin: /page\r\n\r\n";
    EXPECT_EQ(test::RawExchange(server.api_port(), req),
              "HTTP/1.1 400 Bad Request\r\n\r\nparse \"ws://bad host/ws\": invalid character \" \" in host name");
}

/// A server over a main database naming well W1 (database W1_DB, newest row 2024-03-07 09:00:00),
/// with timers that beat only when the test says so.
class WsSubscription : public ::testing::Test {
  protected:
    WsSubscription()
        : server_([](test::SqliteFolder& db) {
              const auto main = db.CreateMain();
              test::ExecSqlite(main, "INSERT INTO WellInformation (WELLNameSource, WELLName) VALUES ('W1', 'W1_DB');");
              test::ExecSqlite(db.CreateWell("W1_DB"),
                               "INSERT INTO DECODETABLE ([4301],[4303],[4304],[4305],[4306],"
                               "[4307],[4311]) VALUES ('7', 100, '2024-03-07 09:00:00', 1, 1, "
                               "0.5, 0);");
          }) {
        shared::Subscriptions::Timing timing;
        timing.heartbeat = 1h;
        timing.poll = 1h;
        subs().set_timing(timing);
    }

    shared::Subscriptions& subs() { return server_.services().ws_subscriptions; }

    void Insert(const std::string& well_db, const std::string& values) {
        test::ExecSqlite(
            server_.db().dir() / (well_db + ".db"),
            "INSERT INTO DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311]) VALUES " + values + ";");
    }

    /// Subscribes and waits until the subscription runs.
    std::unique_ptr<test::WsClient> Subscribe(const std::string& command) {
        auto client = std::make_unique<test::WsClient>(server_.api_port());
        EXPECT_EQ(client->status(), 101);
        client->SendText(command);
        EXPECT_TRUE(subs().WaitLive(1, 10s));
        return client;
    }

    /// One beat: the heartbeat and the poll's batch, in either order.
    std::multiset<std::string> BeatAndRead(test::WsClient& client) {
        subs().BeatAll();
        std::multiset<std::string> got;
        for (int i = 0; i < 2; ++i) {
            const auto frame = client.Read();
            EXPECT_EQ(frame.opcode, 1) << frame.payload;
            got.insert(frame.payload);
        }
        return got;
    }

    /// The rows of the next batch, skipping heartbeats, each as its time and value ("" after a frame
    /// that is no batch, or none in time).
    std::vector<std::string> NextBatch(test::WsClient& client) {
        for (;;) {
            const auto frame = client.Read();
            if (frame.opcode != 1) return {""};
            const auto msg = nlohmann::json::parse(frame.payload);
            if (msg["type"] == 1) continue;
            std::vector<std::string> rows;
            if (msg["msg"].is_null()) return rows;
            for (const auto& row : msg["msg"]) {
                rows.push_back(row["time"].get<std::string>() + " " + row["decodevalue"].get<std::string>());
            }
            return rows;
        }
    }

    /// Rows of the time `base` plus seconds (in whole seconds) and the value, three rows a second
    /// from `first`: row x at second x / 3 + 1 with the value x + 1.
    std::string ThreeASecond(int first, int count) {
        return test::InsertRows("DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311])", count, [&](int i) {
            const int x = first + i;
            return "('7', 1, '" + test::TimePlus("2024-03-08 00:00:00", x / 3 + 1) + "', 1, " + std::to_string(x + 1) +
                   ", 1, 0)";
        });
    }

    void SetBounds(std::size_t poll_rows, std::size_t queue_bytes) {
        shared::Subscriptions::Timing timing = subs().timing();
        timing.poll_rows = poll_rows;
        timing.queue_bytes = queue_bytes;
        subs().set_timing(timing);
    }

    /// Expects a close frame with status 1000, then the end of the connection and of the subscription.
    void ExpectClosed(test::WsClient& client) {
        const auto frame = client.Read();
        EXPECT_EQ(frame.opcode, 8) << frame.payload;
        EXPECT_EQ(frame.CloseCode(), 1000);
        EXPECT_EQ(client.Read().opcode, -1);
        EXPECT_TRUE(subs().WaitLive(0, 10s));
    }

    std::string LogText() {
        std::stringstream s;
        s << std::ifstream(server_.folder() / "logs" / "veskora.log").rdbuf();
        return s.str();
    }

    test::TestServer server_;
};

TEST_F(WsSubscription, PushesNewRowsOldestFirstUntilTheClientIsGone) {
    auto client = Subscribe(R"({"id":"W1","USER":"amy","lang":"en"})");
    EXPECT_EQ(BeatAndRead(*client), (std::multiset<std::string>{std::string(kHeartbeat), std::string(kEmptyBatch)}));

    // Stored after the subscription began: two new rows in reverse order, one at the start time
    // itself, one older and one with a NULL value (never sent).
    Insert("W1_DB",
           "('7', 1234.5, '2024-03-07 10:00:03', 25, 2.5, 0.1, 1),"
           "('7', 1234.5, '2024-03-07 10:00:01', 1, 12.345, 0.1, 0),"
           "('7', 1234.5, '2024-03-07 10:00:02', 8, NULL, 0.1, 0),"
           "('7', 1234.5, '2024-03-07 09:00:00', 5, 1.00005, 0.1, 0),"
           "('7', 1234.5, '2024-03-07 08:00:00', 1, 3, 0.1, 0)");
    const std::string batch =
        R"({"id":"","type":0,"msg":[)"
        R"({"time":"2024-03-07 10:00:01","welldepth":1234.5,"paraname":"INC","decodevalue":"12.35","precision":0.1,)"
        R"("wellname":"W1","wellnum":"7","ifWarning":0,"unit":"deg"},)"
        R"({"time":"2024-03-07 10:00:03","welldepth":1234.5,"paraname":"ZV-APWD-Inner","decodevalue":"2.50",)"
        R"("precision":0.1,"wellname":"W1","wellnum":"7","ifWarning":1,"unit":"MPa"}]})";
    EXPECT_EQ(BeatAndRead(*client), (std::multiset<std::string>{std::string(kHeartbeat), batch}));

    // A row of the same second as the last one sent is not pushed; nothing new gives an empty batch.
    Insert("W1_DB", "('7', 1234.5, '2024-03-07 10:00:03', 1, 9, 0.1, 0)");
    EXPECT_EQ(BeatAndRead(*client), (std::multiset<std::string>{std::string(kHeartbeat), std::string(kEmptyBatch)}));
    EXPECT_NE(LogText().find("receive cmd : {W1 amy en}"), std::string::npos);

    client->Abort();
    for (int i = 0; i < 100 && subs().Live() > 0; ++i) {
        subs().BeatAll();
        subs().WaitLive(0, 100ms);
    }
    EXPECT_EQ(subs().Live(), 0);
    EXPECT_NE(LogText().find("ws send failed!"), std::string::npos);
}

// The bound of the next poll keeps the milliseconds of the newest row, so a row whose time has a
// fraction of a second is pushed once, and the newest row at the start is not pushed at all.
TEST_F(WsSubscription, ARowWithMillisecondsIsPushedOnce) {
    Insert("W1_DB", "('7', 1, '2024-03-07 09:30:00.500', 1, 1, 1, 0)");
    auto client = Subscribe(R"({"id":"W1","lang":"en"})");
    EXPECT_EQ(BeatAndRead(*client), (std::multiset<std::string>{std::string(kHeartbeat), std::string(kEmptyBatch)}));

    Insert("W1_DB", "('7', 1, '2024-03-07 10:00:00.250', 1, 1, 1, 0)");
    auto got = BeatAndRead(*client);
    ASSERT_EQ(got.erase(std::string(kHeartbeat)), 1u);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got.begin()->find(R"("time":"2024-03-07 10:00:00")"), std::string::npos) << *got.begin();
    EXPECT_EQ(BeatAndRead(*client), (std::multiset<std::string>{std::string(kHeartbeat), std::string(kEmptyBatch)}));
}

// A poll reads a window of rows at a time and the next follows at once while one fills: a time
// is never split between two batches, a window of rows that do not scan is passed (each logged
// once), and a poll that finds nothing after a full window sends nothing.
TEST_F(WsSubscription, APollReadsAWindowAtATimeAndNeverSplitsATime) {
    SetBounds(3, 1 << 20);
    auto client = Subscribe(R"({"id":"W1","lang":"en"})");
    BeatAndRead(*client);
    Insert("W1_DB",
           "('7', 1, '2024-03-07 10:00:01', 1, 1, 1, 0), ('7', 1, '2024-03-07 10:00:01', 1, 2, 1, 0),"
           "('7', 1, '2024-03-07 10:00:01', 1, 3, 1, 0), ('7', 1, '2024-03-07 10:00:01', 1, 4, 1, 0),"
           "('7', 1, '2024-03-07 10:00:02', 1, NULL, 1, 0), ('7', 1, '2024-03-07 10:00:03', 1, NULL, 1, 0),"
           "('7', 1, '2024-03-07 10:00:04', 1, NULL, 1, 0), ('7', 1, '2024-03-07 10:00:05', 1, 5, 1, 0)");
    subs().BeatAll();
    EXPECT_EQ(NextBatch(*client), (std::vector<std::string>{"2024-03-07 10:00:01 1.00", "2024-03-07 10:00:01 2.00",
                                                            "2024-03-07 10:00:01 3.00", "2024-03-07 10:00:01 4.00"}));
    EXPECT_EQ(NextBatch(*client), (std::vector<std::string>{"2024-03-07 10:00:05 5.00"}));

    // Exactly a window: one batch, and the next beat's batch is the next row.
    Insert("W1_DB",
           "('7', 1, '2024-03-07 10:00:06', 1, 6, 1, 0), ('7', 1, '2024-03-07 10:00:07', 1, 7, 1, 0),"
           "('7', 1, '2024-03-07 10:00:08', 1, 8, 1, 0)");
    subs().BeatAll();
    EXPECT_EQ(NextBatch(*client), (std::vector<std::string>{"2024-03-07 10:00:06 6.00", "2024-03-07 10:00:07 7.00",
                                                            "2024-03-07 10:00:08 8.00"}));
    Insert("W1_DB", "('7', 1, '2024-03-07 10:00:09', 1, 9, 1, 0)");
    subs().BeatAll();
    EXPECT_EQ(NextBatch(*client), (std::vector<std::string>{"2024-03-07 10:00:09 9.00"}));
    EXPECT_EQ(BeatAndRead(*client), (std::multiset<std::string>{std::string(kHeartbeat), std::string(kEmptyBatch)}));

    EXPECT_EQ(test::Occurrences(LogText(), "wsGetWellRealTimeData Query Error"), 3u) << LogText();
}

// A client that stops reading while rows are stored: the producer waits at the queue's bound in
// bytes and the rows wait in the database; once the client reads again it gets every row, oldest
// first, none twice, though the polls' windows end inside seconds.
TEST_F(WsSubscription, ASlowReaderGetsEveryRowOnceAndTheQueueKeepsToItsBytes) {
    constexpr std::size_t kBound = 256 * 1024;  // two windows of 400 rows and a half (94 KB each)
    SetBounds(400, kBound);
    auto client = Subscribe(R"({"id":"W1","lang":"en"})");
    BeatAndRead(*client);
    // About 1.3 MB of messages, far more than the socket buffers of both ends take; then more rows
    // while the producer waits.
    constexpr int kFirst = 8000;
    constexpr int kRows = 12000;
    const auto well = server_.db().dir() / "W1_DB.db";
    test::ExecSqlite(well, ThreeASecond(0, kFirst));
    subs().BeatAll();
    EXPECT_TRUE(subs().WaitQueuedBytes(kBound / 2, 120s)) << subs().QueuedBytesPeak();
    test::ExecSqlite(well, ThreeASecond(kFirst, kRows - kFirst));
    subs().BeatAll();

    std::vector<std::string> expected;
    for (int x = 0; x < kRows; ++x) {
        expected.push_back(test::TimePlus("2024-03-08 00:00:00", x / 3 + 1) + " " + std::to_string(x + 1) + ".00");
    }
    std::vector<std::string> got;
    while (got.size() < expected.size()) {
        const auto batch = NextBatch(*client);
        if (batch == std::vector<std::string>{""}) break;  // nothing more came
        got.insert(got.end(), batch.begin(), batch.end());
    }
    const auto [at_got, at_expected] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    EXPECT_TRUE(at_got == got.end() && at_expected == expected.end())
        << got.size() << " rows of " << expected.size() << ", the first difference at row " << (at_got - got.begin());
    EXPECT_LE(subs().QueuedBytesPeak(), kBound);
}

TEST_F(WsSubscription, ChineseNamesUnlessTheLanguageIsExactlyEn) {
    auto client = Subscribe(R"({"id":"W1","lang":"EN"})");
    BeatAndRead(*client);
    Insert("W1_DB", "('7', 1, '2024-03-07 10:00:01', 1, 1, 1, 0)");
    auto got = BeatAndRead(*client);
    ASSERT_EQ(got.erase(std::string(kHeartbeat)), 1u);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got.begin()->find(R"("paraname":"井斜")"), std::string::npos) << *got.begin();
}

TEST_F(WsSubscription, UnknownWellClosesWithNormalStatus) {
    for (const auto port : {server_.api_port(), server_.download_port()}) {
        test::WsClient client(port);
        client.SendText(R"({"id":"nowhere"})");
        ExpectClosed(client);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("wsGetWellRealTimeData wellsourcename: nowhere not exist!"), std::string::npos) << log;
    EXPECT_NE(log.find("msg chan err!"), std::string::npos);
}

TEST_F(WsSubscription, AWellAddedLaterIsFoundOnceTheNameTableIsOverAMinuteOld) {
    test::ExecSqlite(server_.db().dir() / "WellNameInformation.db",
                     "INSERT INTO WellInformation (WELLNameSource, WELLName) VALUES ('W2', 'W1_DB');");
    server_.clock().Advance(60s);
    {
        test::WsClient client(server_.api_port());
        client.SendText(R"({"id":"W2"})");
        ExpectClosed(client);
    }
    server_.clock().Advance(1s);
    auto client = Subscribe(R"({"id":"W2"})");
    EXPECT_EQ(BeatAndRead(*client), (std::multiset<std::string>{std::string(kHeartbeat), std::string(kEmptyBatch)}));
}

// A command cut inside a surrogate pair still subscribes: the lone escape reads as U+FFFD, and
// the well of that name is followed.
TEST_F(WsSubscription, ALoneSurrogateEscapeInTheCommandReadsAsAReplacementCharacter) {
    const std::string well = "W\xEF\xBF\xBD";
    test::ExecSqlite(server_.db().dir() / "WellNameInformation.db",
                     "INSERT INTO WellInformation (WELLNameSource, WELLName) VALUES ('" + well + "', 'W1_DB');");
    server_.clock().Advance(61s);  // the name table is read again once it is over a minute old
    auto client = Subscribe(R"({"id":"W\ud83d","lang":"\uDC00en"})");
    EXPECT_EQ(BeatAndRead(*client), (std::multiset<std::string>{std::string(kHeartbeat), std::string(kEmptyBatch)}));
    Insert("W1_DB", "('7', 1, '2024-03-07 10:00:01', 1, 1, 1, 0)");
    auto got = BeatAndRead(*client);
    ASSERT_EQ(got.erase(std::string(kHeartbeat)), 1u);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got.begin()->find(R"("wellname":")" + well + R"(")"), std::string::npos) << *got.begin();
    EXPECT_NE(got.begin()->find(R"("paraname":"井斜")"), std::string::npos) << *got.begin();  // not exactly "en"
    EXPECT_NE(LogText().find("receive cmd : {" + well + "  \xEF\xBF\xBD" + "en}"), std::string::npos) << LogText();
}

TEST_F(WsSubscription, ABadFirstFrameEndsTheConnectionWithoutSubscribing) {
    struct Case {
        const char* what;
        std::string payload;
        bool masked;
    };
    const Case cases[] = {
        {"not JSON", "hello", true},
        {"a number as the well", R"({"id":5})", true},
        {"a list", R"([{"id":"W1"}])", true},
        {"an unmasked frame", R"({"id":"W1"})", false},
    };
    for (const Case& c : cases) {
        test::WsClient client(server_.api_port());
        client.SendFrame(1, c.payload, c.masked);
        const auto frame = client.Read();
        EXPECT_EQ(frame.opcode, 8) << c.what;
        EXPECT_EQ(client.Read().opcode, -1) << c.what;
    }
    EXPECT_EQ(subs().Live(), 0);
}

TEST_F(WsSubscription, APingBeforeTheCommandIsAnswered) {
    test::WsClient client(server_.api_port());
    client.SendFrame(9, "are you there");
    const auto pong = client.Read();
    EXPECT_EQ(pong.opcode, 10);
    EXPECT_EQ(pong.payload, "are you there");
}

TEST_F(WsSubscription, ASendThatCannotFinishInTimeEndsTheSubscription) {
    shared::Subscriptions::Timing timing = subs().timing();
    timing.send_timeout = 0ms;  // the first send that would have to wait fails
    subs().set_timing(timing);
    auto client = Subscribe(R"({"id":"W1"})");
    BeatAndRead(*client);
    // The client reads nothing more while several megabytes of batches are sent.
    test::ExecSqlite(
        server_.db().dir() / "W1_DB.db",
        test::InsertRows("DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311])", 100000, [](int x) {
            return "('7', 1, '" + test::TimePlus("2024-03-08 00:00:00", x + 1) + "', 1, " + std::to_string(x + 1) +
                   ", 1, 0)";
        }));
    subs().BeatAll();
    EXPECT_TRUE(subs().WaitLive(0, 60s));
    EXPECT_NE(LogText().find("ws send failed!" + std::string(std::strerror(ETIMEDOUT))), std::string::npos);
}

}  // namespace
}  // namespace vesk
