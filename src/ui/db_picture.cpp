#include "db_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace korban::ui {

QImage PictureFromBytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

QPixmap ScaledPicture(const QByteArray& bytes, QSize size, qreal devicePixelRatio) {
    const QImage image = PictureFromBytes(bytes);
    if (image.isNull() || size.isEmpty()) return {};
    const QSize device = size * devicePixelRatio;
    const QImage fitted = image.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap out(device);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage((device.width() - fitted.width()) / 2, (device.height() - fitted.height()) / 2, fitted);
    p.end();
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

DbPicture::DbPicture(QWidget* parent) : QWidget(parent) { setMinimumSize(64, 48); }

DbPicture::~DbPicture() { bind(nullptr, {}); }

void DbPicture::bind(store::TTzDbf* dataSet, const QString& field) {
    if (dataSet_ && listener_) dataSet_->RemoveDataListener(listener_);
    dataSet_ = dataSet;
    field_ = field;
    listener_ = 0;
    if (dataSet_) listener_ = dataSet_->AddDataListener([this](store::DataEvent) { reload(); });
    reload();
}

void DbPicture::reload() {
    QByteArray bytes;
    store::TTzField* f = dataSet_ && dataSet_->Active() ? dataSet_->FindField(field_.toStdString()) : nullptr;
    const bool empty = !f || (dataSet_->IsEmpty() && dataSet_->State() == store::DataSetState::Browse);
    if (!empty) {
        const std::string stored = f->AsBytes();
        bytes = QByteArray(stored.data(), static_cast<qsizetype>(stored.size()));
    }
    if (bytes == bytes_) return;
    bytes_ = bytes;
    image_ = PictureFromBytes(bytes_);
    scaled_ = {};
    update();
}

void DbPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scaled_ = {};
}

void DbPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (image_.isNull()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   bytes_.isEmpty() ? QStringLiteral("Sin imagen") : QStringLiteral("Imagen no reconocida"));
        return;
    }
    const QSize area = size() - QSize(4, 4);
    if (scaled_.isNull()) {
        const qreal ratio = devicePixelRatioF();
        const QImage fitted = image_.scaled(area * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled_ = QPixmap::fromImage(fitted);
        scaled_.setDevicePixelRatio(ratio);
    }
    const QSizeF shown = scaled_.deviceIndependentSize();
    p.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), scaled_);
}

}  // namespace korban::ui
