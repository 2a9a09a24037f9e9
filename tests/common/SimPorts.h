#pragma once

// Helpers shared by the tests: simulated locators on pseudo-terminals,
// presented to the port search through the port-list seam.

#include "PortListScope.h"
#include "PortSource.h"
#include "Serial.h"
#include "SimulatedLocator.h"

#include <QSerialPort>
#include <QStringList>

#include <memory>
#include <time.h>
#include <vector>

inline std::unique_ptr<SimulatedLocator> startedLocator(const SimFaults &faults = {},
                                                        const QString &password = {})
{
    auto locator = std::make_unique<SimulatedLocator>();
    locator->setFaults(faults);
    locator->setPassword(password);
    if (!locator->start())
        return nullptr;
    return locator;
}

inline bool openOn(Serial &channel, const QString &path)
{
    return channel.openPort(path, 115200, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
                            QSerialPort::NoFlowControl);
}

// True when nobody holds the port: a fresh QSerialPort can take it.
inline bool portIsFree(const QString &path)
{
    QSerialPort probe(path);
    const bool opened = probe.open(QIODevice::ReadWrite);
    probe.close();
    return opened;
}

// CPU time this process has used so far, in seconds.
inline double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline QString hexOf(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }
