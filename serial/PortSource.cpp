#include "PortSource.h"

#include <QSerialPortInfo>

namespace {
// One source per thread: each line of a factory station pins its own port.
PortLister &currentLister()
{
    thread_local PortLister lister;
    return lister;
}
} // namespace

QStringList listPortNames()
{
    if (const PortLister &lister = currentLister())
        return lister();
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    names.reserve(ports.size());
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}

void setPortLister(PortLister lister) { currentLister() = std::move(lister); }
