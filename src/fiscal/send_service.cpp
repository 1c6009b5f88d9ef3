/*
 * Drives the send queue from a timer. On each tick, step starts one Sender run on a low-priority
 * thread unless the previous run is still busy. The worker loads the folder's settings, builds the
 * HTTPS transport from the stored certificate and its password, runs the Sender once and logs the
 * outcome to standard error, where its exceptions also end.
 */
#include "fiscal/send_service.h"

#include "fiscal/sender.h"

#include <QThread>

#include <cstdio>

namespace korban::fiscal {

SendService::SendService(std::function<std::string()> dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)) {
    connect(&timer_, &QTimer::timeout, this, &SendService::step);
}

SendService::~SendService() {
    timer_.stop();
    if (worker_) {
        // A worker still sending is waited for before its thread is deleted, because Qt does not
        // allow destroying a QThread that is still running.
        worker_->wait();
        delete worker_;
    }
}

void SendService::start(int intervalMs) {
    timer_.start(intervalMs);
    step();
}

void SendService::step() {
    // A run still in progress turns this tick into a no-op, so at most one worker exists at a
    // time. A finished worker is deleted here before the next one starts.
    if (worker_ && !worker_->isFinished()) return;
    delete worker_;
    worker_ = nullptr;
    const std::string folder = dataFolder_();
    if (folder.empty()) return;
    worker_ = QThread::create([folder] {
        try {
            const SettingsStore store(folder);
            const FiscalSettings settings = store.load();
            if (!settings.enabled || settings.certificatePath.empty()) return;
            HttpsTransport transport(settings.certificatePath, store.certificatePassword());
            Sender sender(folder, transport);
            const Sender::Result r = sender.runOnce();
            // The program's log (standard error) keeps what happened; never the password.
            if (r.outcome == Sender::Outcome::Failed) std::fprintf(stderr, "VERI*FACTU: %s\n", r.error.c_str());
            else if (r.outcome == Sender::Outcome::Sent)
                std::fprintf(stderr, "VERI*FACTU: enviados %u, aceptados %u, con errores %u, rechazados %u\n", r.sent,
                             r.accepted, r.withErrors, r.rejected);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "VERI*FACTU: %s\n", e.what());
        }
    });
    worker_->start(QThread::LowPriority);
}

}  // namespace korban::fiscal
