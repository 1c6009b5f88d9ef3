// How a submission reaches the tax agency: one HTTPS POST of a SOAP 1.1 message, the issuer's
// qualified certificate (a PKCS#12 file) presented as the TLS client certificate. Tests put a
// transport of their own, or this one pointed at a local server, in its place.
#pragma once

#include "fiscal/qr_url.h"

#include <QSslCertificate>
#include <QSslKey>

#include <QList>
#include <string>

namespace korban::fiscal {

struct HttpAnswer {
    bool delivered = false;   // an HTTP answer came back (any status)
    int status = 0;
    std::string body;
    std::string error;        // why nothing came back (Spanish or the network layer's words)
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual HttpAnswer post(const std::string& url, const std::string& soapMessage) = 0;
};

// The agency's service for submissions.
std::string ServiceUrl(Environment environment, bool sealCertificate);

class HttpsTransport : public Transport {
public:
    // Reads the certificate; `loadError()` says why it could not. `extraCaFile` adds authorities
    // to the system's (a local test server's).
    HttpsTransport(const std::string& pkcs12Path, const std::string& password, const std::string& extraCaFile = {},
                   int timeoutMs = 60000);
    const std::string& loadError() const { return loadError_; }
    HttpAnswer post(const std::string& url, const std::string& soapMessage) override;

private:
    QSslCertificate certificate_;
    QSslKey key_;
    QList<QSslCertificate> chain_;
    QList<QSslCertificate> extraCa_;
    std::string loadError_;
    int timeoutMs_;
};

}  // namespace korban::fiscal
