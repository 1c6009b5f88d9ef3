// The real transport against a local HTTPS server that, like the agency, requires a client
// certificate: a test certificate authority made with openssl signs the server's and the
// client's certificates, the client's kept in a PKCS#12 file with a password. The queue ends
// right whether the server accepts, rejects, faults, asks for another waiting time or never
// answers; a workstation without the certificate is refused by the server.
#include "fake_agency.h"
#include "fiscal_fixture.h"
#include "fiscal/message.h"
#include "fiscal/sender.h"
#include "fiscal/transport.h"

#include <QCoreApplication>
#include <QSslServer>
#include <QSslSocket>
#include <QFile>
#include <QSslKey>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace korban::fiscal;
using namespace korban::fiscal::testing;

namespace {

// Qt networking needs a QCoreApplication. It is created once and kept for all tests, and argc and
// argv are static because the application keeps references to them.
void ensureApp() {
    static int argc = 1;
    static char name[] = "fiscal_https_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// The test authority, the server's certificate for 127.0.0.1 and the client's PKCS#12.
struct TestPki {
    // Runs every openssl step in the key folder, which is quoted for the shell. The client
    // certificate carries the issuer's name and NIF from writeSettings. legacy.p12 holds the same
    // key exported with -legacy, and stranger is self-signed, not issued by the test authority.
    // All three PKCS#12 files share one password.
    explicit TestPki(const korban::testing::TempFolder& f) : folder(f) {
        const std::string d = "'" + f.path().string() + "'/";
        const std::string script =
            "cd " + d + " && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=KORBAN CA de prueba' && "
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=127.0.0.1' && "
            "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost' > san.ext && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile san.ext && "
            "openssl req -newkey rsa:2048 -nodes -keyout client.key -out client.csr -subj '/CN=BAR PEPE S.L./serialNumber=B12345678' && "
            "openssl x509 -req -in client.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out client.pem -days 2 && "
            "openssl pkcs12 -export -inkey client.key -in client.pem -certfile ca.pem -out client.p12 -passout pass:S3creta && "
            "openssl pkcs12 -export -legacy -inkey client.key -in client.pem -certfile ca.pem -out legacy.p12 -passout pass:S3creta && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.pem -days 2 -subj '/CN=Otro' && "
            "openssl pkcs12 -export -inkey stranger.key -in stranger.pem -out stranger.p12 -passout pass:S3creta";
        int status = -1;
        // Stderr is merged into the log so a failed step shows why; `ok` is true only if every
        // step chained with && succeeded.
        log = korban::testing::run("(" + script + ") 2>&1", &status);
        ok = status == 0;
    }
    std::string file(const char* name) const { return folder.file(name); }
    // Held by reference, so the folder must outlive this object; HttpsTest declares `keys` before
    // `pki` for that reason.
    const korban::testing::TempFolder& folder;
    bool ok = false;
    std::string log;
};

// A small HTTPS server: reads one POST, answers with what the handler gives (no answer when the
// handler returns nullopt), then closes.
class LocalAgency {
public:
    using Handler = std::function<std::optional<std::pair<int, std::string>>(const std::string& body)>;

    LocalAgency(const TestPki& pki, Handler handler) : handler_(std::move(handler)) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        QFile cert(QString::fromStdString(pki.file("server.pem"))), key(QString::fromStdString(pki.file("server.key")));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        ssl.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
        ssl.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
        // Only certificates from the test authority are trusted, so the stranger's self-signed
        // certificate fails the handshake.
        ssl.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(pki.file("ca.pem"))));
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);   // no client certificate, no service
        server_.setSslConfiguration(ssl);
        // Drains every connection waiting at each signal.
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
        });
        // Port 0 lets the system pick a free port; url() reads it back.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    std::string url() const {
        return "https://127.0.0.1:" + std::to_string(server_.serverPort()) + "/wlpl/TIKE-CONT/ws/SistemaFacturacion/VerifactuSOAP";
    }
    // Counted only once a full request has arrived, so a connection refused at the handshake
    // leaves it at zero.
    int requests = 0;
    std::string lastClientSubject;

private:
    void serve(QTcpSocket* socket) {
        // One buffer per connection, freed together with the socket when it disconnects.
        auto* buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            // Headers are lowercased so the Content-Length match ignores case.
            const QByteArray head = buffer->left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // Skips the 15 characters of "content-length:" and reads the number up to the line
            // end; with no header the body is taken as empty.
            const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            // Waits for more data until the whole body has arrived; e.g. with headers ending at
            // 300 and a length of 512, it needs 816 bytes.
            if (buffer->size() < end + 4 + length) return;
            ++requests;
            if (auto* ssl = qobject_cast<QSslSocket*>(socket))
                lastClientSubject = ssl->peerCertificate().subjectDisplayName().toStdString();
            const auto answer = handler_(buffer->mid(end + 4, length).toStdString());
            if (!answer) return;   // keeps the connection open and silent
            const QByteArray body = QByteArray::fromStdString(answer->second);
            // The status text is OK only for 200 and Error otherwise; the reply asks to close and
            // the server then disconnects.
            socket->write("HTTP/1.1 " + QByteArray::number(answer->first) + (answer->first == 200 ? " OK" : " Error") +
                          "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }

    Handler handler_;
    QSslServer server_;
};

class HttpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        writeSettings(data.folder());
        // Stops the test before any sending when the certificates could not be made.
        ASSERT_TRUE(pki.ok) << pki.log;
        Verifactu vf(data.folder(), 2026, clock.source());
        vf.issueTicket(ticket(1, "10.00", "1.00", "11.00"));
        // Two unsent records in the shared data folder for the tests that use `send`.
        vf.issueTicket(ticket(2, "20.00", "2.00", "22.00"));
    }
    Sender::Result send(Transport& transport, LocalAgency& agency) {
        Sender sender(data.folder(), transport, clock.source());
        sender.setServiceUrl(agency.url());
        return sender.runOnce(true);
    }
    // Opens the chain again on each call so the state is read from the folder after the sender has
    // written it.
    SendState stateOf(std::uint32_t position) { return FiscalChain(data.folder()).at(position)->state; }

    korban::testing::TempFolder keys, data;
    TestPki pki{keys};
    TestClock clock;
};

// Answers 200 with a reply that gives every submitted record `state` and announces `wait` seconds
// as the waiting time.
LocalAgency::Handler answering(const char* state, int wait = 60) {
    return [=](const std::string& envelope) -> std::optional<std::pair<int, std::string>> {
        return std::make_pair(200, soapAnswer(agencyAnswer(bodyOf(envelope), [=](const SubmittedRecord&) { return state; }, wait)));
    };
}

}  // namespace

TEST_F(HttpsTest, AnswersEndTheQueueRight) {
    const struct {
        const char* what;
        LocalAgency::Handler handler;
        Sender::Outcome outcome;
        SendState state;
        int wait;
    } cases[] = {
        {"rejected", answering("Incorrecto"), Sender::Outcome::Sent, SendState::Rejected, 60},
        {"accepted with errors", answering("AceptadoConErrores"), Sender::Outcome::Sent, SendState::AcceptedWithErrors, 60},
        {"fault", [](const std::string&) -> std::optional<std::pair<int, std::string>> {
             // A server fault with status 500: the send fails and the record stays pending for the
             // next try.
             return std::make_pair(500, soapFault("env:Server", "Servicio no disponible"));
         }, Sender::Outcome::Failed, SendState::Pending, 60},
        {"accepted, new waiting time", answering("Correcto", 90), Sender::Outcome::Sent, SendState::Accepted, 90},
    };
    for (const auto& c : cases) {
        // Each case starts from unsent records.
        korban::testing::TempFolder fresh;
        writeSettings(fresh.folder());
        Verifactu vf(fresh.folder(), 2026, clock.source());
        vf.issueTicket(ticket(1, "10.00", "1.00", "11.00"));
        LocalAgency agency(pki, c.handler);
        HttpsTransport transport(pki.file("client.p12"), "S3creta", pki.file("ca.pem"), 10000);
        ASSERT_EQ(transport.loadError(), "");
        Sender sender(fresh.folder(), transport, clock.source());
        sender.setServiceUrl(agency.url());
        const Sender::Result r = sender.runOnce(true);
        EXPECT_EQ(r.outcome, c.outcome) << c.what << " " << r.error;
        EXPECT_EQ(FiscalChain(fresh.folder()).at(1)->state, c.state) << c.what;
        // Exactly one request per case: the sender does not retry within one run.
        EXPECT_EQ(agency.requests, 1) << c.what;
        EXPECT_NE(agency.lastClientSubject.find("BAR PEPE"), std::string::npos) << c.what;
        // The waiting time is checked only when the answer arrived; the last case shows the sender
        // adopting 90 over 60.
        if (c.outcome == Sender::Outcome::Sent) EXPECT_EQ(sender.state().waitSeconds, c.wait) << c.what;
    }
}

// Exported with the old encryption (RC2 and 3DES, as older tools and many certificate
// authorities still do): opened and presented like any other.
TEST_F(HttpsTest, ACertificateWithTheOldEncryptionIsPresented) {
    LocalAgency agency(pki, answering("Correcto"));
    // Same key and password as client.p12, exported with -legacy.
    HttpsTransport transport(pki.file("legacy.p12"), "S3creta", pki.file("ca.pem"), 10000);
    ASSERT_EQ(transport.loadError(), "");
    EXPECT_EQ(send(transport, agency).outcome, Sender::Outcome::Sent);
    EXPECT_NE(agency.lastClientSubject.find("BAR PEPE"), std::string::npos);
    EXPECT_EQ(stateOf(1), SendState::Accepted);
}

TEST_F(HttpsTest, NoAnswerLeavesTheRecordsForTheNextTry) {
    LocalAgency silent(pki, [](const std::string&) { return std::nullopt; });
    // A shorter timeout than the other tests so the silent server is given up on quickly.
    HttpsTransport transport(pki.file("client.p12"), "S3creta", pki.file("ca.pem"), 1500);
    const Sender::Result r = send(transport, silent);
    EXPECT_EQ(r.outcome, Sender::Outcome::Failed);
    EXPECT_NE(r.error.find("no ha contestado"), std::string::npos) << r.error;
    EXPECT_EQ(stateOf(1), SendState::Pending);
    // Both records stay pending, not only the first.
    EXPECT_EQ(stateOf(2), SendState::Pending);
}

TEST_F(HttpsTest, WithoutTheCertificateNothingIsSent) {
    LocalAgency agency(pki, answering("Correcto"));
    // Wrong password: the certificate is not opened, the password never shows in the message.
    HttpsTransport wrong(pki.file("client.p12"), "otra", pki.file("ca.pem"), 5000);
    // The loading error names the password problem without echoing the password given.
    EXPECT_NE(wrong.loadError().find("contraseña"), std::string::npos);
    EXPECT_EQ(wrong.loadError().find("otra"), std::string::npos);
    EXPECT_EQ(send(wrong, agency).outcome, Sender::Outcome::Failed);
    // A certificate the server's authority did not issue: the server refuses the connection.
    HttpsTransport stranger(pki.file("stranger.p12"), "S3creta", pki.file("ca.pem"), 5000);
    // Loads without error locally; only the server's check refuses it.
    ASSERT_EQ(stranger.loadError(), "");
    EXPECT_EQ(send(stranger, agency).outcome, Sender::Outcome::Failed);
    // Covers both attempts: neither got a request through to the server.
    EXPECT_EQ(agency.requests, 0);
    EXPECT_EQ(stateOf(1), SendState::Pending);
}
