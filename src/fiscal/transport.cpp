#include "fiscal/transport.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <openssl/provider.h>

namespace korban::fiscal {

namespace {

// Certificates exported by older tools (and by many a certificate authority's own export)
// protect the PKCS#12 file with RC2 or 3DES, which OpenSSL 3 keeps in its "legacy" provider:
// without it such a file does not open even with the right password. Loading "legacy" by name
// stops OpenSSL from loading "default" by itself, so both are loaded, once per process; Qt's
// OpenSSL backend shares the same library and so reads them too.
void AllowLegacyPkcs12() {
    static const bool loaded = [] {
        OSSL_PROVIDER_load(nullptr, "default");
        return OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
    }();
    (void)loaded;
}

}  // namespace

std::string ServiceUrl(Environment environment, bool seal) {
    const bool production = environment == Environment::Production;
    std::string host = production ? (seal ? "https://www10.agenciatributaria.gob.es" : "https://www1.agenciatributaria.gob.es")
                                  : (seal ? "https://prewww10.aeat.es" : "https://prewww1.aeat.es");
    return host + "/wlpl/TIKE-CONT/ws/SistemaFacturacion/VerifactuSOAP";
}

HttpsTransport::HttpsTransport(const std::string& pkcs12Path, const std::string& password,
                               const std::string& extraCaFile, int timeoutMs)
    : timeoutMs_(timeoutMs) {
    QFile file(QString::fromStdString(pkcs12Path));
    if (pkcs12Path.empty() || !file.open(QIODevice::ReadOnly)) {
        loadError_ = "No se puede leer el certificado " + pkcs12Path + ".";
    } else if (AllowLegacyPkcs12(), !QSslCertificate::importPkcs12(&file, &key_, &certificate_, &chain_,
                                              QByteArray::fromStdString(password))) {
        // The password is never repeated in the message.
        loadError_ = "El certificado " + pkcs12Path + " no se puede abrir: compruebe el fichero y su contraseña.";
    }
    if (!extraCaFile.empty()) extraCa_ = QSslCertificate::fromPath(QString::fromStdString(extraCaFile));
}

HttpAnswer HttpsTransport::post(const std::string& url, const std::string& soapMessage) {
    HttpAnswer answer;
    if (!loadError_.empty()) {
        answer.error = loadError_;
        return answer;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", "\"\"");
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificate_);
    ssl.setPrivateKey(key_);
    if (!chain_.isEmpty()) ssl.setLocalCertificateChain(QList<QSslCertificate>{certificate_} + chain_);
    if (!extraCa_.isEmpty()) ssl.setCaCertificates(ssl.caCertificates() + extraCa_);
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(ssl);

    QNetworkReply* reply = manager.post(request, QByteArray::fromStdString(soapMessage));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs_);
    if (!reply->isFinished()) loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.body = reply->readAll().toStdString();
    if (status.isValid()) {
        answer.delivered = true;
        answer.status = status.toInt();
    } else {
        answer.error = timedOut ? "La Agencia Tributaria no ha contestado a tiempo."
                                : "No se ha podido conectar con la Agencia Tributaria: " +
                                      reply->errorString().toStdString();
    }
    reply->deleteLater();
    return answer;
}

}  // namespace korban::fiscal
