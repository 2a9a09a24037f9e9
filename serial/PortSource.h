#pragma once

#include <QStringList>

#include <functional>

// Where the port search gets its list of port names. By default it asks the
// system (QSerialPortInfo::availablePorts(), in the order given there). Tests,
// the demo and the command-line tool's --port replace it, for instance with
// the device paths of pseudo-terminals, which the system never lists.
// A name may be a system name ("ttyUSB0", "COM3") or a full device path.
using PortLister = std::function<QStringList()>;

// The port names the current source gives; an empty list when there are none.
QStringList listPortNames();

// Replaces the source; an empty function restores the system's list.
void setPortLister(PortLister lister);
