#include "PortSource.h"

#include <QSerialPortInfo>

namespace {
PortLister &currentLister()
{
    static PortLister lister;
    return lister;
}
}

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

void setPortLister(PortLister lister)
{
    currentLister() = std::move(lister);
}
