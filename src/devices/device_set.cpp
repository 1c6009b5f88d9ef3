/*
 * Wires together one workstation's printing parts: a port writer, the printer channel over a
 * PortMap of the settings file, and a ticket printer and drawer that share that channel. When no
 * writer is given, the system port writer is used. Customer displays are made separately, each
 * with its own serial line.
 */
#include "device_set.h"

#include "ticket_reports.h"


namespace korban::devices {

namespace {
std::unique_ptr<PortWriter> orSystem(std::unique_ptr<PortWriter> writer) {
    return writer ? std::move(writer) : std::make_unique<SystemPortWriter>();
}
}  // namespace

Devices::Devices(const app::WorkstationState& state, ui::MessageService& messages, std::unique_ptr<PortWriter> writer,
                 TicketReports* reports)
    : state_(state),
      writer_(orSystem(std::move(writer))),
      ownReports_(reports ? nullptr : std::make_unique<EngineTicketReports>()),
      channel_(PortMap(state.settingsFile()), *writer_),
      tickets_(channel_, messages, reports ? reports : ownReports_.get()),
      drawer_(channel_, messages) {}

Devices::~Devices() = default;

std::unique_ptr<CustomerDisplay> Devices::makeDisplay() const {
    return std::make_unique<CustomerDisplay>(state_.display_port, PortMap(state_.settingsFile()), MakeSerialLine());
}

}  // namespace korban::devices
