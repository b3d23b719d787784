// The form posts against a local web server started for each test.
#include "webmailer/net/gateway_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>

#include "platform/testing/server_process.h"
#include "platform/testing/testing.h"
#include "tavel/files.h"
#include "tavel/text.h"

namespace tavel::webmailer {
namespace {

// One request as the test server recorded it.
struct Request {
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

class SiteProcess {
 public:
  // Starts the local HTTP server script in the given mode, which chooses how it answers. These
  // tests use "ok" and "fail".
  explicit SiteProcess(const std::string& mode) : process_(TAVEL_TEST_PYTHON, TAVEL_TEST_HTTP_SERVER, mode) {}
  int port() const { return process_.port(); }
  // Both hosts point at the same local server, one by IP address and one by name. Gateway and site
  // requests are therefore told apart only by their URL paths.
  GatewayHosts Hosts() const {
    GatewayHosts hosts;
    hosts.gatewayHost = "127.0.0.1:" + std::to_string(port());
    hosts.siteHost = "localhost:" + std::to_string(port());
    return hosts;
  }
  // Rebuilds requests from the server's record lines. A PATH line starts a new request, HEADER and
  // BODY lines attach to the latest one, and lines before the first PATH are dropped. Bodies
  // arrive hex-encoded.
  std::vector<Request> Requests() const {
    std::vector<Request> requests;
    for (const std::string& line : process_.RecordLines()) {
      if (line.starts_with("PATH ")) requests.push_back({line.substr(5), {}, {}});
      if (requests.empty()) continue;
      if (line.starts_with("HEADER ")) {
        const size_t colon = line.find(": ");
        // The header name is the text between "HEADER " (7 characters) and ": ", and the value is
        // everything after. For example, "HEADER Accept: text/html" maps accept to text/html.
        requests.back().headers[LowerCase(line.substr(7, colon - 7))] = line.substr(colon + 2);
      }
      if (line.starts_with("BODY ")) requests.back().body = testing::ServerProcess::FromHex(line.substr(5));
    }
    return requests;
  }

 private:
  testing::ServerProcess process_;
};

// The parts of a multipart/form-data body, each as its Content-Disposition name and bytes;
// any other part header is reported as a field of its own so that it fails the comparison.
Form ParseMultipart(const std::string& body, const std::string& contentType) {
  Form parts;
  const size_t b = contentType.find("boundary=");
  if (b == std::string::npos) return parts;
  std::string boundary = contentType.substr(b + 9);
  // A quoted boundary loses its first and last characters.
  if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  const std::string delimiter = "--" + boundary;
  size_t pos = body.find(delimiter);
  while (pos != std::string::npos) {
    pos += delimiter.size();
    // A "--" right after a delimiter marks the closing delimiter, which ends the body.
    if (body.compare(pos, 2, "--") == 0) break;
    pos += 2;  // CR LF after the delimiter
    const size_t headersEnd = body.find("\r\n\r\n", pos);
    // A part's value ends at the CR LF before the next delimiter, so the value itself may contain
    // CR LF.
    const size_t next = body.find("\r\n" + delimiter, headersEnd);
    if (headersEnd == std::string::npos || next == std::string::npos) break;
    FormField field;
    for (const std::string& header : SplitLinesCopied(body.substr(pos, headersEnd - pos))) {
      const std::string prefix = "content-disposition: form-data; name=\"";
      if (StartsWithIgnoringCase(header, prefix)) {
        // The name is everything after name=" except the final character, the closing quote.
        field.name = header.substr(prefix.size(), header.size() - prefix.size() - 1);
      } else {
        parts.push_back({"unexpected part header", header});
      }
    }
    field.value = body.substr(headersEnd + 4, next - headersEnd - 4);
    parts.push_back(field);
    // Steps past that CR LF so pos sits on the next delimiter, which the loop then skips.
    pos = next + 2;
  }
  return parts;
}

class GatewayClientTest : public ::testing::Test {
 protected:
  // Qt networking needs a QCoreApplication. The statics create one for the whole suite and keep
  // argc and argv alive as long as it lives.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "webmailer_gateway_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
  const ClientIdentification id_{"Ver 0.1.0.0", "1.0.0.0", "1.0.0.1", "Linux 6.1"};
};

TEST_F(GatewayClientTest, MessagePostCarriesEveryPartUnchangedInOrder) {
  SiteProcess site("ok");
  ASSERT_GT(site.port(), 0) << "test web server did not start";
  OutgoingMessage m;
  m.subject = "100% \xC1\xA2";
  m.recipientText = " \xBE\xA1 (News Desk)";
  m.recipientAddress = "news@nuvofm.com";
  m.forStation = true;
  m.sender = {"Ravi", "ravi@example.org", "555", std::string(CountryList()[2]), "Chennai"};
  m.body = "line one\r\n\xC1\xA2\xC4 = 50%\r\n";
  // The romaniser prefixes "r:" so its output can be seen in the form.
  const Form form = MessageForm(id_, m, [](std::string_view t) -> std::optional<std::string> {
    return "r:" + std::string(t);
  });

  GatewayClient client;
  std::vector<std::string> statuses;
  // The callback collects each status line reported during the post. The test only requires
  // "Connected." among them.
  auto reply = PostMessage(client, site.Hosts(), form, [&](std::string_view s) { statuses.emplace_back(s); });
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(*reply, "\xBE\xA1 Thank you, your message reached Nuvo.");
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Connected."), statuses.end());

  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const Request& r = requests[0];
  EXPECT_EQ(r.path, "/nuvo/w2nuvo.php");
  EXPECT_EQ(r.headers.at("accept"), "text/html, */*");
  EXPECT_EQ(r.headers.at("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
  ASSERT_TRUE(r.headers.at("content-type").starts_with("multipart/form-data; boundary="));
  // Parsing the sent body back into parts and comparing it with the built form shows every field
  // went out in order, with its bytes unchanged and no extra part headers.
  EXPECT_EQ(ParseMultipart(r.body, r.headers.at("content-type")), form);
}

TEST_F(GatewayClientTest, ContactListUpdateAndUpdateCheck) {
  SiteProcess site("ok");
  ASSERT_GT(site.port(), 0);
  testing::TempDir dir;
  const auto station = dir.Write("NuvoMailerAddressBook.txt", "old@nuvofm.com, x (Old)\r\n");
  GatewayClient client;
  // The station file is overwritten with exactly the list the server sent, mixed line endings
  // included.
  ASSERT_TRUE(UpdateStationList(client, site.Hosts(), id_, station, nullptr).ok());
  EXPECT_EQ(dir.Read("NuvoMailerAddressBook.txt"), "# NuvoFM\r\nstudio@nuvofm.com, \xC1\xA2 (Studio)\n");

  // The outer result reports whether the check succeeded. The inner optional holds a notice only
  // when an update is offered.
  auto update = CheckForUpdate(client, site.Hosts(), id_, nullptr);
  ASSERT_TRUE(update.ok()) << update.error().message;
  ASSERT_TRUE(update->has_value());
  EXPECT_EQ((*update)->note, "Version 2 is here");
  EXPECT_EQ((*update)->link, "https://nuvofm.example/get");

  const auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/nuvo/w2nuvo_getaddr.php");
  EXPECT_EQ(requests[1].path, "/nuvo/w2nuvo_getupdate.php");
  for (const auto& r : requests) {
    // The list fetch and the update check both send only the identification fields.
    EXPECT_EQ(ParseMultipart(r.body, r.headers.at("content-type")), IdentificationForm(id_));
  }
}

TEST_F(GatewayClientTest, FailuresAreErrorValuesAndChangeNothing) {
  SiteProcess broken("fail");
  ASSERT_GT(broken.port(), 0);
  testing::TempDir dir;
  const std::string before = "old@nuvofm.com, x (Old)\r\n";
  const auto station = dir.Write("NuvoMailerAddressBook.txt", before);
  GatewayClient client;

  // A failing server reply becomes an error whose message includes the server's text, and the
  // station file keeps its old contents.
  auto status = UpdateStationList(client, broken.Hosts(), id_, station, nullptr);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("Gateway broken"), std::string::npos) << status.error().message;
  EXPECT_EQ(dir.Read("NuvoMailerAddressBook.txt"), before);

  auto sent = PostMessage(client, broken.Hosts(), IdentificationForm(id_), nullptr);
  EXPECT_FALSE(sent.ok());

  GatewayHosts nowhere;
  {
    SiteProcess gone("ok");
    nowhere = gone.Hosts();
  }  // the server has stopped: its port is closed now
  // A refused connection gives an error with a non-empty message.
  auto refused = CheckForUpdate(client, nowhere, id_, nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused.error().message.empty());
  // Names under .invalid are reserved and never resolve, so this lookup has to fail. A malformed
  // URL also fails instead of being sent.
  nowhere.siteHost = "no-such-host.invalid";
  EXPECT_FALSE(CheckForUpdate(client, nowhere, id_, nullptr).ok());
  EXPECT_FALSE(client.Post("not a url", {}, nullptr).ok());
}

}  // namespace
}  // namespace tavel::webmailer
