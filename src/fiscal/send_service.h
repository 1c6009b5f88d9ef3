// The program's sender of fiscal records: every minute, while the records are on and a
// certificate is set, one step of the send queue in a thread of its own, so a slow or absent
// connection never holds the terminal up. The Sender itself decides whether a message is due
// and keeps to one sender across workstations. Owned by the application object.
#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>

class QThread;

namespace korban::fiscal {

class SendService : public QObject {
    Q_OBJECT
public:
    // `dataFolder` is asked at each step (the workstation may change folder).
    explicit SendService(std::function<std::string()> dataFolder, QObject* parent = nullptr);
    ~SendService() override;
    void start(int intervalMs = 60000);
    // One step now (when none is running).
    void step();

private:
    std::function<std::string()> dataFolder_;
    QTimer timer_;
    QThread* worker_ = nullptr;
};

}  // namespace korban::fiscal
