// Fixture of the catalogue form tests: the data module fixture (private folders, fixed clock,
// the year's control record), the catalogue settings of a workstation in it, the off-screen
// application, the recording message boxes, and small helpers to add families, providers,
// clients and articles through the data module and to read the messages shown.
#pragma once

#include "catalogue/catalogue_settings.h"
#include "ui/message_service.h"

#include "data/data_test_util.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <QTest>

// Failures show texts as text, not as arrays of UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list) *out << "\n  \"" << text.toStdString() << '"';
    *out << " }";
}

namespace korban::testing {

inline QApplication& catalogueApp() {
    static int argc = 1;
    static char name[] = "catalogue_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a QApplication torn down among the static destructors crashes at exit.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

inline QByteArray pictureBytes(QSize size, QColor color, const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Types text key by key as a keyboard does. QTest::keyClicks only knows ASCII keys, and the
// catalogue's names have Ñ and accents: those go as a key event carrying the letter.
inline void typeKeys(QWidget* box, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1());
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

class CatalogueTest : public DataTest {
protected:
    void SetUp() override {
        catalogueApp();
        DataTest::SetUp();
        makeControl();
        settings.dataFolder = QString::fromStdString(state.dataFolder().string());
        settings.appFolder = QString::fromStdString(state.appFolder().string());
        settings.vatRates = state.vat_rates;
        settings.priceMode = state.price_mode;
        settings.searchMode = "A";
        settings.workDate = QDate(2026, 3, 14);
    }

    // Every message shown since the last call, as "title / text".
    QStringList texts() {
        QStringList out;
        for (const ui::Message& m : messages.shown()) out << m.title + " / " + m.text;
        messages.clear();
        return out;
    }
    // A record through the data module (its code from the counter); the table stays as it was.
    std::int64_t addParty(store::TTzDbf& t, const std::string& name, const char* codeField = "CODIGO") {
        OpenForTest open(t);
        t.Append();
        t.FieldByName(t.Name() == "TB_FAMILIAS" ? "FAMILIA" : "NOMBRE").SetAsString(name);
        EXPECT_TRUE(t.Post());
        return std::stoll(t.FieldByName(codeField).AsString());
    }
    std::int64_t addFamily(const std::string& name) { return addParty(dm->TB_FAMILIAS, name, "CODIGO_F"); }

    catalogue::CatalogueSettings settings;
    ui::RecordingMessageService messages;
};

}  // namespace korban::testing
