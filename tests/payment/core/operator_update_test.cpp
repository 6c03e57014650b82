// The operator list from the update server: a real HTTP server on the loopback.
#include <gtest/gtest.h>

#include "common/win1251.h"
#include "http_server.h"
#include "payment/core/operator_update.h"

namespace {

using payment::core::TCellOperators;
using payment::core::UpdateOperators;

// The list is encoded to Win-1251, and "bad" has percent 101, outside 0..100.
std::string Published() {
  return common::Utf8ToWin1251(
      "<?xml version=\"1.0\" encoding=\"ISO8859-1\" ?>\r\n<ServiceProviders>\r\n"
      "  <ServiceProvider name=\"mts\" caption=\"МТС\" percent=\"9\"/>\r\n"
      "  <ServiceProvider name=\"tele2\" caption=\"Теле2\" percent=\"1.5\"/>\r\n"
      "  <ServiceProvider name=\"bad\" caption=\"Плохой\" percent=\"101\"/>\r\n"
      "</ServiceProviders>\n\r");
}

// std::to_string prints six decimals, giving entries such as "mts 2.500000".
std::vector<std::string> Names(const TCellOperators& list) {
  std::vector<std::string> names;
  for (size_t i = 0; i < list.Count(); ++i) {
    names.push_back(list.Item(i).Name() + " " + std::to_string(list.Item(i).Percent()));
  }
  return names;
}

class OperatorUpdateTest : public ::testing::Test {
 protected:
  OperatorUpdateTest() { payment::core::SetOperator(list_.Add(), "mts", "МТС", 2.5); }
  // The failure's text, or empty.
  std::string Update(const std::string& host) {
    try {
      UpdateOperators(list_, host);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }
  TCellOperators list_;
};

// Merging keeps the local mts at 2.5 even though the server says 9, adds tele2 with its downloaded
// percent, and drops bad. Exactly one GET of the fixed path is sent.
TEST_F(OperatorUpdateTest, DownloadedListIsMergedKeepingLocalPercents) {
  testing_support::THttpServer server(200, Published());
  EXPECT_EQ(Update(server.Host()), "");
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"mts 2.500000", "tele2 1.500000"}));
  EXPECT_EQ(list_.Item(1).Caption(), "Теле2");
  EXPECT_EQ(server.Requests(),
            std::vector<std::string>{"GET /data/Velmar/ServiceProviders.xml HTTP/1.1"});
}

TEST_F(OperatorUpdateTest, FailuresAreReportedAndLeaveTheListUnchanged) {
  int freePort = 0;
  {
    testing_support::THttpServer closed(200, "");
    freePort = std::stoi(closed.Host().substr(10));
  }
  testing_support::THttpServer empty(200, "");
  testing_support::THttpServer missing(404, "<html>Not found</html>");
  testing_support::THttpServer moved(301, "<html>Moved</html>");
  testing_support::THttpServer broken(200, "<a></a></b><c>");
  testing_support::THttpServer huge(200,
                                    std::string(payment::core::kMaxOperatorListBytes + 1, ' '));
  const std::string noServer = "127.0.0.1:" + std::to_string(freePort);
  // An empty body gives no error. Statuses 404 and 301 both report the file as not found. A body
  // one byte over kMaxOperatorListBytes is refused with the size message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {empty.Host(), ""},
      {missing.Host(), "Файл 'http://" + missing.Host() +
                           "/data/Velmar/ServiceProviders.xml' не найден на сервере"},
      {moved.Host(),
       "Файл 'http://" + moved.Host() + "/data/Velmar/ServiceProviders.xml' не найден на сервере"},
      {noServer, "Не удалось установить соединение с сервером " + noServer},
      {broken.Host(), "Ошибка в XML файле. Строка 1"},
      {huge.Host(), "Файл 'http://" + huge.Host() +
                        "/data/Velmar/ServiceProviders.xml' на сервере больше 4194304 байт"},
  };
  for (const auto& [host, expected] : cases) {
    EXPECT_EQ(Update(host), expected);
    // Every case, including the empty body, must leave the list exactly as it was.
    EXPECT_EQ(Names(list_), std::vector<std::string>{"mts 2.500000"}) << host;
  }
}

}  // namespace
