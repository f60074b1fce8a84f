// The SQL Server path through the FreeTDS driver, against a loopback port where nothing listens.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/main_pool.hpp"
#include "shared/services.hpp"
#include "support/captured_services.hpp"

namespace vesk::db {
namespace {

// A loopback port that was free a moment ago and on which nothing listens now.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

TEST(FreeTds, ClosedPortGivesCleanErrorWithoutPassword) {
    base::Settings st;
    st.server = "127.0.0.1";
    st.port = ClosedPort();
    st.user = "sa";
    st.password = "Secret-Pa55";
    st.database = "Veskora";
    test::CapturedServices s(st);

    EXPECT_FALSE(shared::InitSqlPool(*s));
    const std::string out = s.Output();
    EXPECT_EQ(out.rfind("sql open: ", 0), 0u) << out;
    EXPECT_NE(out.find("{08"), std::string::npos) << out;
    EXPECT_EQ(out.find("Secret-Pa55"), std::string::npos) << out;
    EXPECT_EQ(out.find("PWD"), std::string::npos) << out;

    try {
        s->main.Query("SELECT 1");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.sqlstate().substr(0, 2), "08") << e.what();
        EXPECT_EQ(std::string(e.what()).find("Secret-Pa55"), std::string::npos);
    }

    // A well pool opens without connecting; its first query fails the same way.
    auto well = WellOpener(s->settings, s->log).Open("SB51");
    ASSERT_NE(well, nullptr);
    EXPECT_THROW(well->Query("SELECT 1"), Error);
}

}  // namespace
}  // namespace vesk::db
