#include "LedgerHtmlReport.h"

#include <QStringList>

#include <cmath>

namespace {

// Distinct in print and for the common colour-vision deficiencies.
const QStringList kPalette = {QStringLiteral("#0072b2"), QStringLiteral("#e69f00"), QStringLiteral("#009e73"),
                              QStringLiteral("#cc79a7"), QStringLiteral("#56b4e9"), QStringLiteral("#d55e00"),
                              QStringLiteral("#f0e442"), QStringLiteral("#000000")};

QString esc(const QString &text) { return text.toHtmlEscaped(); }

QString colourOf(int index) { return kPalette.at(index % kPalette.size()); }

// The gridline step for four steps up to at least highest: 1, 2, 3, 4, 5, 6
// or 8 times a power of ten, so that the scale reads in round numbers.
int gridStep(int highest)
{
    for (int power = 1;; power *= 10) {
        for (int factor : {1, 2, 3, 4, 5, 6, 8}) {
            if (4 * factor * power >= highest)
                return factor * power;
        }
    }
}

QString svgText(double x, double y, const QString &anchor, const QString &text,
                const QString &extra = QString())
{
    return QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\"%4>%5</text>\n")
        .arg(x, 0, 'f', 1)
        .arg(y, 0, 'f', 1)
        .arg(anchor, extra, esc(text));
}

// Stacked bars, one per clock hour from the first to the last, a colour per station.
QString hourChart(const LedgerSummary &summary)
{
    if (summary.perHour.isEmpty())
        return QStringLiteral("<p>No units in this period.</p>\n");
    const QStringList stations = summary.perStation.keys();
    const QDateTime first = summary.perHour.firstKey();
    const QDateTime last = summary.perHour.lastKey();
    QList<QDateTime> hours;
    for (QDateTime hour = first; hour <= last; hour = hour.addSecs(3600))
        hours << hour;
    int highest = 1;
    for (const auto &perStation : summary.perHour) {
        int total = 0;
        for (int units : perStation)
            total += units;
        highest = qMax(highest, total);
    }
    const int step = gridStep(highest);
    const int top = 4 * step;
    const double left = 48, right = 12, plotTop = 12, plotHeight = 220, bottom = 40;
    const double width = 760, plotWidth = width - left - right;
    const double slot = plotWidth / hours.size();
    const double bar = qMax(1.0, slot * 0.7);
    const double height = plotTop + plotHeight + bottom;
    QString svg
        = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                         "height=\"%2\" role=\"img\" aria-label=\"Units per hour per station\">\n")
              .arg(width)
              .arg(height);
    for (int i = 0; i <= 4; ++i) {
        const double y = plotTop + plotHeight - plotHeight * i / 4;
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" class=\"grid\"/>\n")
                   .arg(left)
                   .arg(y, 0, 'f', 1)
                   .arg(width - right);
        svg += svgText(left - 6, y + 4, QStringLiteral("end"), QString::number(step * i));
    }
    const int labelEvery = int(std::ceil(hours.size() / 12.0));
    for (int i = 0; i < hours.size(); ++i) {
        const double x = left + slot * i + (slot - bar) / 2;
        double y = plotTop + plotHeight;
        const auto perStation = summary.perHour.value(hours.at(i));
        for (int s = 0; s < stations.size(); ++s) {
            const int units = perStation.value(stations.at(s));
            if (units == 0)
                continue;
            const double h = plotHeight * units / top;
            y -= h;
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                                  "<title>%6, %7: %8</title></rect>\n")
                       .arg(x, 0, 'f', 1)
                       .arg(y, 0, 'f', 1)
                       .arg(bar, 0, 'f', 1)
                       .arg(h, 0, 'f', 1)
                       .arg(colourOf(s), esc(hours.at(i).toString(QStringLiteral("yyyy-MM-dd HH:00"))),
                            esc(stations.at(s)))
                       .arg(units);
        }
        if (i % labelEvery == 0) {
            const bool newDay = i == 0 || hours.at(i).date() != hours.at(i - labelEvery).date();
            svg += svgText(x + bar / 2, plotTop + plotHeight + 16, QStringLiteral("middle"),
                           hours.at(i).toString(QStringLiteral("HH:00")));
            if (newDay) {
                svg += svgText(x + bar / 2, plotTop + plotHeight + 32, QStringLiteral("middle"),
                               hours.at(i).toString(QStringLiteral("MM-dd")));
            }
        }
    }
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" class=\"axis\"/>\n")
               .arg(left)
               .arg(plotTop + plotHeight)
               .arg(width - right);
    svg += QStringLiteral("</svg>\n");
    QString legend = QStringLiteral("<p class=\"legend\">");
    for (int s = 0; s < stations.size(); ++s) {
        legend += QStringLiteral("<span><i style=\"background:%1\"></i>%2</span> ")
                      .arg(colourOf(s), esc(stations.at(s)));
    }
    return svg + legend + QStringLiteral("</p>\n");
}

QString row(const QStringList &cells, const QString &tag = QStringLiteral("td"))
{
    QString html = QStringLiteral("<tr>");
    for (const QString &cell : cells)
        html += QStringLiteral("<%1>%2</%1>").arg(tag, cell);
    return html + QStringLiteral("</tr>\n");
}

QString figures(const LedgerSummary &summary, const ReportFrame &frame)
{
    QString html = QStringLiteral("<table class=\"figures\">\n");
    auto add = [&](const QString &key, const QString &value) { html += row({esc(key), esc(value)}); };
    add(QStringLiteral("Units"), QString::number(summary.units));
    add(QStringLiteral("Verified"), QString::number(summary.verified));
    add(QStringLiteral("Yield"), yieldText(summary.yield()));
    add(QStringLiteral("Units per working hour"), QString::number(summary.unitsPerWorkingHour(), 'f', 1));
    add(QStringLiteral("First unit"), localSecond(summary.firstTime));
    add(QStringLiteral("Last unit"), localSecond(summary.lastTime));
    add(QStringLiteral("First MMSI"), summary.firstMmsi < 0 ? QString() : QString::number(summary.firstMmsi));
    add(QStringLiteral("Last MMSI"), summary.lastMmsi < 0 ? QString() : QString::number(summary.lastMmsi));
    add(QStringLiteral("Next free MMSI"),
        frame.nextFree < 0 ? QStringLiteral("none") : QString::number(frame.nextFree));
    if (frame.rangeKnown)
        add(QStringLiteral("Range"),
            QStringLiteral("%1 – %2").arg(frame.firstOfRange).arg(frame.lastOfRange));
    html += QStringLiteral("</table>\n<table class=\"statuses\">\n");
    html += row({QStringLiteral("Outcome"), QStringLiteral("Units"), QStringLiteral("Meaning")},
                QStringLiteral("th"));
    for (auto it = summary.perStatus.cbegin(); it != summary.perStatus.cend(); ++it)
        html += row({esc(it.key()), QString::number(it.value()), esc(statusMeaning(it.key()))});
    return html + QStringLiteral("</table>\n");
}

QString stationTable(const LedgerSummary &summary)
{
    QString html = QStringLiteral("<table>\n");
    html += row({QStringLiteral("Station"), QStringLiteral("Units"), QStringLiteral("Verified"),
                 QStringLiteral("Yield")},
                QStringLiteral("th"));
    for (auto it = summary.perStation.cbegin(); it != summary.perStation.cend(); ++it) {
        const int verified = summary.verifiedPerStation.value(it.key());
        html += row({esc(it.key()), QString::number(it.value()), QString::number(verified),
                     yieldText(double(verified) / it.value())});
    }
    return html + QStringLiteral("</table>\n");
}

QString failedTable(const LedgerSummary &summary)
{
    if (summary.failed.isEmpty())
        return QStringLiteral("<p>None.</p>\n");
    QString html = QStringLiteral("<table class=\"failed\">\n");
    html += row({QStringLiteral("Time"), QStringLiteral("Station"), QStringLiteral("Port"),
                 QStringLiteral("MMSI"), QStringLiteral("Outcome"), QStringLiteral("Reason")},
                QStringLiteral("th"));
    for (const LedgerUnit &unit : summary.failed) {
        html += row({esc(localSecond(unitTime(unit))), esc(unit.station), esc(unit.port),
                     unit.mmsi < 0 ? QString() : QString::number(unit.mmsi), esc(unit.status),
                     esc(failureReason(unit))});
    }
    return html + QStringLiteral("</table>\n");
}

const char *const kStyle = R"(
body { font-family: "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Microsoft YaHei", "PingFang SC", sans-serif;
       margin: 24px; color: #222; max-width: 60em; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin-top: 1.6em; border-bottom: 1px solid #bbb; }
p.meta { color: #555; margin-top: 0; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #ccc; padding: 3px 8px; text-align: left; vertical-align: top; }
th { background: #f0f0f0; }
table.figures td:first-child { font-weight: bold; }
.wrap { display: flex; gap: 2em; flex-wrap: wrap; align-items: flex-start; }
svg { max-width: 100%; height: auto; font-size: 11px; }
svg text { fill: #333; }
svg .grid { stroke: #ddd; } svg .axis { stroke: #333; }
.legend span { margin-right: 1.2em; white-space: nowrap; }
.legend i { display: inline-block; width: 0.9em; height: 0.9em; margin-right: 0.3em; vertical-align: -0.1em; }
@media print { body { margin: 0; } h2 { break-after: avoid; } tr { break-inside: avoid; } }
)";

} // namespace

QString ledgerHtmlReport(const LedgerSummary &summary, const ReportFrame &frame)
{
    const LedgerFilter &filter = frame.filter;
    QStringList scope;
    scope << QStringLiteral("From %1 to %2 (local time, %3)")
                 .arg(filter.since.isValid() ? localMinute(filter.since) : QStringLiteral("the start"),
                      filter.until.isValid() ? localMinute(filter.until) : localMinute(frame.made),
                      utcOffsetText(frame.made));
    scope << QStringLiteral("station: %1")
                 .arg(filter.station.isEmpty() ? QStringLiteral("all") : filter.station);
    scope << QStringLiteral("port: %1").arg(filter.port.isEmpty() ? QStringLiteral("all") : filter.port);
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                  "<title>Production report %1</title>\n<style>%2</style>\n</head>\n<body>\n")
                       .arg(esc(localMinute(frame.made)), QLatin1String(kStyle));
    html += QStringLiteral("<h1>Production report</h1>\n<p class=\"meta\">%1<br>Ledger %2, made %3</p>\n")
                .arg(esc(scope.join(QStringLiteral(" · "))), esc(frame.ledgerName),
                     esc(localMinute(frame.made)));
    html += QStringLiteral("<h2>Figures</h2>\n<div class=\"wrap\">\n") + figures(summary, frame)
        + QStringLiteral("</div>\n");
    html += QStringLiteral("<h2>Units per hour and station</h2>\n") + hourChart(summary)
        + stationTable(summary);
    html += QStringLiteral("<h2>Failed units (%1)</h2>\n").arg(summary.failed.size()) + failedTable(summary);
    return html + QStringLiteral("</body>\n</html>\n");
}
